// The main window's commands "Premie" and "Nagrody jubileuszowe" open their
// windows over the session's payroll repository and selected company.
#include "app/uPayrollWindows.h"
#include "app/uPelvoSession.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "tests/app/SessionTestSupport.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Opens the bonuses and jubilee windows through their registered commands, over a freshly migrated
// SQLite database with one company. The session carries the database, repository and company, and
// the context adds a user who may only view payrolls. Both windows must therefore come up
// read-only and show the data of that session.
class BonusesCommandsTest : public SessionTest {};

TEST_F(BonusesCommandsTest, CommandsOpenTheWindowsOverTheSession)
{
    // Declared first so that it outlives the repository, which gets only a raw pointer to it, and
    // the windows.
    auto db = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                    Dir.filePath(QStringLiteral("Premie.db"))));
    QString error;
    // The migration creates the tables, so it has to precede the insert into firma.
    ASSERT_TRUE(TDbMigrator::Global().Migrate(db.get(), error)) << error.toStdString();
    db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                               "'5260250274')"));
    TPelvoSession session;
    session.Database = db;
    session.Payroll = std::make_shared<TPayrollRepository>(db.get(), nullptr, nullptr);
    // The highest id is that of the company just inserted; loading it through the repository fills
    // session.Company as the windows need it.
    ASSERT_TRUE(session.Payroll->Companies().FindById(
        qint32(ReadInt64(db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))), session.Company));
    TModuleWindowContext context;
    context.Session = &session;
    context.PayrollAccess.UserName = QStringLiteral("kadry");
    // Viewing is the only right granted, which is what the status text and CanEdit are checked
    // against below.
    context.PayrollAccess.Payrolls = {upView};

    const QList<TWindowCommand> commands = PayrollWindowCommands();
    // Gives null when no command with a window matches, so a missing registration fails at the
    // ASSERT_TRUE after the cast.
    auto open = [&](const QString& command) -> std::unique_ptr<QWidget> {
        for (const TWindowCommand& c : commands)
            if (c.Command == command && c.Window)
                return std::unique_ptr<QWidget>(c.Window(context));
        return nullptr;
    };
    const std::unique_ptr<QWidget> bonuses = open(PelvoCommand::Bonuses);
    auto* bonusesForm = qobject_cast<TfrmBonuses*>(bonuses.get());
    ASSERT_TRUE(bonusesForm);
    // The number stored as 5260250274 is shown grouped as 526-025-02-74.
    EXPECT_EQ(bonusesForm->SubtitleLabel()->text(), QStringLiteral("Alfa (NIP 526-025-02-74)"));
    // Viewing only: the window says so.
    EXPECT_EQ(bonusesForm->StatusText(), S(u"Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_EQ(bonusesForm->YearCombo()->currentText(), QString::number(QDate::currentDate().year()));

    const std::unique_ptr<QWidget> jubilee = open(PelvoCommand::Jubilee);
    auto* jubileeForm = qobject_cast<TfrmJubilee*>(jubilee.get());
    ASSERT_TRUE(jubileeForm);
    EXPECT_FALSE(jubileeForm->CanEdit());
    // No thresholds were entered in the new database, so the forecast must ask for them instead of
    // showing a summary.
    EXPECT_EQ(jubileeForm->ForecastSummary()->text(),
              S(u"Brak progów nagród jubileuszowych - wpisz je w zakładce „Progi” (regulamin wynagradzania)."));
}

}  // namespace
