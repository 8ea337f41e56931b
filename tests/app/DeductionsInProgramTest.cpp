// The deductions window joined to the program: the main window's command
// makes it over the session's payroll repository and the selected company,
// read-only for a user without the right to change payroll lists.
#include "SessionTestSupport.h"

#include "core/uDataModule.h"
#include "payroll/windows/deductions/uDeductionsForm.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

// Builds the window twice through the registered command from one context, changing only the
// payroll rights in between, so the differing button state and status text come from those rights
// alone.
TEST_F(SessionTest, DeductionsWindowOpensFromItsCommand)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("d.db")));
    ASSERT_TRUE(Session.Payroll);
    Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, "
                                             "'Alfa', 'Alfa Sp. z o.o.', '5260250274')"));
    // The insert names no id, so this lookup relies on the new row being company 1 in the freshly
    // prepared database.
    ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));

    const TWindowCommand* command = Modules.FindWindowCommand(PelvoCommand::Deductions);
    ASSERT_TRUE(command && command->Window);
    TModuleWindowContext context;
    context.Session = &Session;
    context.PayrollAccess.UserName = QStringLiteral("kasia");
    context.PayrollAccess.Payrolls = {upView, upAdd, upEdit};
    std::unique_ptr<QWidget> window(command->Window(context));
    // The command returns a plain QWidget that the unique_ptr owns; the cast pointer only borrows
    // it and also proves which window was made.
    auto* deductions = qobject_cast<TfrmDeductions*>(window.get());
    ASSERT_NE(deductions, nullptr);
    // The NIP is stored as bare digits and shown grouped 3-3-2-2: 5260250274 becomes
    // 526-025-02-74.
    EXPECT_EQ(deductions->SubtitleLabel()->text(), QStringLiteral("Alfa (NIP 526-025-02-74)"));
    EXPECT_TRUE(deductions->NewButton()->isEnabled());
    EXPECT_EQ(deductions->StatusText(), QString());

    // The session and user name stay in the context; only adding and editing are taken away.
    context.PayrollAccess.Payrolls = {upView};
    std::unique_ptr<QWidget> viewer(command->Window(context));
    auto* readOnly = qobject_cast<TfrmDeductions*>(viewer.get());
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(readOnly->NewButton()->isEnabled());
    EXPECT_EQ(readOnly->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
}
