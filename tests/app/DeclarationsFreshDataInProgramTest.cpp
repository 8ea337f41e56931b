// The payer's declarations window as the program opens it, over a prepared
// SQLite file, while the data it shows change elsewhere: on a second
// workstation (its own connection to the file, which sends this program no
// notice) and in other windows of this program (their writes, followed by
// the change notice those windows send). Files, printouts and transfers are
// made of what is stored when the clerk presses the button; the tabs follow
// the notices without "Odśwież".
#include "InProgramTestSupport.h"

#include "app/uTransfersCommand.h"
#include "base/uDateTexts.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uMoney.h"
#include "tests/declarations/ZusFixture.h"
#include "tests/transfers_windows/TransferWindowsTestSupport.h"
#include "transfers/uTransferService.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridView.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

class DeclarationsFreshData : public InProgramTest {
protected:
    void SetUp() override
    {
        InProgramTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("d.db")));
        Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                                 "'Alfa sp. z o.o.', '5260250274')"));
        ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));
        Session.User.Login = QStringLiteral("kasia");
        Session.User.IsAdmin = true;
        ASSERT_TRUE(Session.Indicators);
        Session.Indicators->UpdateFromCatalog();
        AddCompanyBankAccount();
        TContractPayerSettings settings = Session.Contracts->GetPayerSettings(1);
        settings.PayerKind = TZusPayerKind::zpkLegalPerson;
        settings.TaxOfficeCode = QStringLiteral("0202");
        settings.ZusAccount = QStringLiteral("78101010230000261395200000");
        Session.Contracts->SavePayerSettings(settings, QStringLiteral("kasia"));

        Anna = AddEmployee(QDate(2026, 1, 1), QStringLiteral("10105000997603123456789123"));
        // What PIT-11 asks of the taxpayer.
        Anna.BirthDate = QDate(1995, 5, 10);
        Anna.TaxOfficeCode = QStringLiteral("0202");
        Anna.CountryCode = QStringLiteral("PL");
        Anna.Voivodeship = QStringLiteral("ŁÓDZKIE");
        Anna.County = QStringLiteral("Łódź");
        Anna.Commune = QStringLiteral("Łódź");
        Session.Contracts->SavePerson(Anna, QStringLiteral("kasia"));
        // March's list paid on 10 April and a second one paid on 30 April:
        // both are April's for ZUS and both count in the year's PIT.
        March = ApprovedList(3, QDate(2026, 4, 10));
        April = ApprovedList(4, QDate(2026, 4, 30));
    }
    void TearDown() override
    {
        if (Other.Database)
            TPelvoApp::EndSession(Other);
        InProgramTest::TearDown();
    }

    TPayroll ApprovedList(int month, const QDate& paid)
    {
        TPayroll list = Session.Payroll->NewPayroll(1, 2026, month);
        list.PaymentDate = paid;
        Session.Payroll->SavePayroll(list, QStringLiteral("kasia"));
        EXPECT_EQ(Session.Payroll->AddEmployees(list.Id), 1);
        Session.Payroll->ApprovePayroll(list.Id, QStringLiteral("kasia"));
        return list;
    }

    // The second workstation: its own session on the same file.
    TPelvoSession& OtherWorkstation()
    {
        if (!Other.Database) {
            Other.Database = std::make_shared<TdmDatabase>();
            EXPECT_TRUE(Other.Database->Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("d.db")))));
            bool adminCreated = false;
            QString error;
            EXPECT_TRUE(TPelvoApp::PrepareDatabase(Other, Modules, adminCreated, error)) << error.toStdString();
        }
        return Other;
    }

    std::unique_ptr<TfrmPayerDeclarations> OpenOnApril()
    {
        std::unique_ptr<TfrmPayerDeclarations> form = OpenDeclarationsWindow();
        if (!form)
            return form;
        form->show();
        // The clerk picks the month in the combos of the tabs.
        form->ZusYearCombo()->setCurrentText(QStringLiteral("2026"));
        form->ZusMonthCombo()->setCurrentIndex(3);
        form->PaymentYearCombo()->setCurrentText(QStringLiteral("2026"));
        form->PaymentMonthCombo()->setCurrentIndex(3);
        form->Pit11YearCombo()->setCurrentText(QStringLiteral("2026"));
        form->SaveXml = [this](const QString& name, const QString& xml) {
            const QString path = Dir.filePath(name);
            return TfrmPayerDeclarations::WriteXmlFile(path, xml) ? path : QString();
        };
        return form;
    }

    static QPushButton* Button(TfrmPayerDeclarations& form, int tab, const QString& text)
    {
        for (QPushButton* b : form.Tabs()->widget(tab)->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    static void Click(TfrmPayerDeclarations& form, int tab, const QString& text)
    {
        form.Tabs()->setCurrentIndex(tab);
        if (QPushButton* b = Button(form, tab, text))
            QTest::mouseClick(b, Qt::LeftButton);
    }

    static QString FileText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TTransfers StoredTransfers()
    {
        TTransferFilter filter;
        filter.CompanyId = 1;
        return Session.TransferRepository->GetTransfers(filter);
    }

    TContractPerson Anna;
    TPayroll March;
    TPayroll April;
    TPelvoSession Other;
};

}  // namespace

// The approval of April's list is withdrawn on the second workstation while
// the window shows the month. The KEDU file, the draft transfers and the
// PIT-11 asked for then are not made of the shown figures: the tabs show the
// fresh ones and say so; pressed again, they make them of the month without
// the withdrawn list. The KEDU file written is valid against its schema.
TEST_F(DeclarationsFreshData, WithdrawalOnAnotherWorkstationIsNotFiledFromTheOldScreen)
{
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnApril();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Zus().Reports.size(), 1);
    const Currency bothLists = form->Zus().Reports[0].Report.PensionBase;
    EXPECT_EQ(bothLists, Currency::fromInt(12000));
    ASSERT_GE(form->Payments().size(), 4) << form->PaymentSummary()->text().toStdString();

    OtherWorkstation().Payroll->UnapprovePayroll(April.Id, QStringLiteral("ola"));

    // KEDU: shown again, nothing written.
    const QString file = Dir.filePath(QStringLiteral("KEDU_DRA_2026-04.xml"));
    Click(*form, 0, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dane ZUS za kwiecień 2026 zmieniono od czasu ich wyświetlenia w innym oknie "
                                                 "lub na innym stanowisku - zakładka pokazuje je już po zmianie; sprawdź je i "
                                                 "zapisz plik KEDU ponownie."));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(form->Zus().Reports.size(), 1);
    EXPECT_EQ(form->Zus().Reports[0].Report.PensionBase, Currency::fromInt(6000));
    EXPECT_EQ(GetGridValue(form->ZusView(), 0, 6).value<Currency>(), Currency::fromInt(6000));
    // Looked at and pressed again: the file of the month as it is now.
    Click(*form, 0, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik KEDU_DRA_2026-04.xml (DRA i raporty RCA: 1 osoba). Import: "
                                                 "eZUS / Płatnik - podpis i wysyłka w ZUS."));
    const QString kedu = FileText(file);
    EXPECT_TRUE(kedu.contains(QStringLiteral("<p4>6000.00</p4>"))) << kedu.toStdString();
    EXPECT_FALSE(kedu.contains(QStringLiteral("12000.00"))) << kedu.toStdString();
    EXPECT_EQ(ZusTest::SchemaErrors(file), QString());

    // Draft transfers: none of the shown month, then those of the month now.
    Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Płatności za kwiecień 2026 zmieniono od czasu ich wyświetlenia")))
        << form->StatusText().toStdString();
    EXPECT_TRUE(StoredTransfers().isEmpty());
    Currency zusDue;
    QStringList keys;
    for (const TPayerPayment& p : form->Payments()) {
        keys << p.Key;
        if (p.Kind == TPayerPaymentKind::ppkZus)
            zusDue = p.Amount;
    }
    Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Utworzono przelewy robocze: "))) << form->StatusText().toStdString();
    QStringList made;
    for (const TTransfer& t : StoredTransfers()) {
        made << t.Notes;
        if (t.Notes.startsWith(QStringLiteral("Pelvo/ZUS/"))) {
            EXPECT_EQ(t.Amount, zusDue);
        }
    }
    made.sort();
    keys.sort();
    EXPECT_EQ(made, keys);
    const TPayrollItems aprilItems = Session.Payroll->GetItems(April.Id);
    ASSERT_EQ(aprilItems.size(), 1);
    EXPECT_FALSE(made.contains(QStringLiteral("Pelvo/LP/%1").arg(aprilItems[0].Id)));

    // PIT-11: the year's revenue without the withdrawn list.
    form->Tabs()->setCurrentIndex(3);
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), Anna.Id, 0));
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Dane PIT-11 za 2026 r. zmieniono od czasu ich wyświetlenia")))
        << form->StatusText().toStdString();
    const QString pit11 = Dir.filePath(QStringLiteral("PIT-11_2026_95051012340.xml"));
    EXPECT_FALSE(QFile::exists(pit11));
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik PIT-11_2026_95051012340.xml. Wysyłka do e-Deklaracji - po "
                                                 "sprawdzeniu pliku."));
    EXPECT_TRUE(FileText(pit11).contains(QStringLiteral(">6000.00<"))) << FileText(pit11).toStdString();
    EXPECT_FALSE(FileText(pit11).contains(QStringLiteral(">12000.00<")));
}

// Two declarations windows and the transfers window are open. A draft made
// on another workstation, unheard, stops the first window's run until the
// clerk has looked; its drafts then reach the transfers window by the
// notice; the second window, told too, makes none twice; a draft cancelled
// in the transfers window may be made again, once.
TEST_F(DeclarationsFreshData, DraftTransfersAreMadeOnceWhateverWindowAsks)
{
    const std::unique_ptr<TfrmPayerDeclarations> first = OpenOnApril();
    const std::unique_ptr<TfrmPayerDeclarations> second = OpenOnApril();
    ASSERT_TRUE(first && second);
    TModuleWindowContext context;
    context.CanEdit = true;
    const std::unique_ptr<TfrmTransfers> window = OpenModuleWindow<TfrmTransfers>(PelvoCommand::Transfers, context);
    TfrmTransfers* transfers = window.get();
    ASSERT_NE(transfers, nullptr);
    transfers->ConfirmFunc = [](const QString&) { return true; };
    transfers->StatusCombo()->setCurrentIndex(transfers->StatusCombo()->count() - 1);  // "Wszystkie"
    transfers->DateFrom()->Clear();
    transfers->FilterChange();
    ASSERT_TRUE(transfers->Transfers().isEmpty());

    // The ZUS payment made into a draft elsewhere; no notice comes of it.
    const int payments = int(first->Payments().size());
    ASSERT_EQ(payments, 4);
    for (const TPayerPayment& p : first->Payments())
        if (p.Kind == TPayerPaymentKind::ppkZus)
            first->CreatePayment(p);
    Click(*first, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_TRUE(first->StatusText().startsWith(QStringLiteral("Płatności za kwiecień 2026 zmieniono")))
        << first->StatusText().toStdString();
    EXPECT_EQ(StoredTransfers().size(), 1);
    Click(*first, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_EQ(first->StatusText(), QStringLiteral("Utworzono przelewy robocze: %1.").arg(payments - 1));
    EXPECT_EQ(transfers->Transfers().size(), payments);  // without "Odśwież"
    // The second window heard the notice too and shows them made.
    EXPECT_FALSE(second->PaymentButton()->isEnabled());
    EXPECT_EQ(second->CreatePayments(), 0);
    EXPECT_EQ(StoredTransfers().size(), payments);

    // A draft cancelled in the transfers window: its payment may be made again.
    SelectIds(*transfers, {transfers->Transfers().first().Id});
    transfers->CancelSelected();
    EXPECT_TRUE(second->PaymentButton()->isEnabled());
    Click(*second, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_EQ(second->StatusText(), QStringLiteral("Utworzono przelewy robocze: 1."));
    EXPECT_EQ(StoredTransfers().size(), payments + 1);
    // The first window, told of it, has nothing left to make.
    EXPECT_EQ(first->CreatePayments(), 0);
    EXPECT_EQ(StoredTransfers().size(), payments + 1);
}

// Writes of other windows, each followed by its notice, show in the tabs
// without "Odśwież": an approval and its withdrawal, the payer's kind and
// ZUS account, the end of an employment contract.
TEST_F(DeclarationsFreshData, TabsFollowOtherWindowsWrites)
{
    TContractPayerSettings settings = Session.Contracts->GetPayerSettings(1);
    settings.ZusAccount.clear();
    Session.Contracts->SavePayerSettings(settings, QStringLiteral("kasia"));
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnApril();
    ASSERT_NE(form, nullptr);
    form->Tabs()->setCurrentIndex(0);

    Session.Payroll->UnapprovePayroll(April.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    EXPECT_EQ(form->Zus().Reports[0].Report.PensionBase, Currency::fromInt(6000));
    Session.Payroll->UnapprovePayroll(March.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    EXPECT_TRUE(form->ZusSummaryText().startsWith(QStringLiteral("Brak zatwierdzonych rachunków i list płac w miesiącu.")));
    Session.Payroll->ApprovePayroll(March.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    EXPECT_EQ(form->Zus().Reports.size(), 1);
    EXPECT_EQ(form->ZusMonthCombo()->currentIndex(), 3);

    // The payer's kind and ZUS account, saved in the payer settings.
    const auto zusPayment = [&form]() -> TPayerPayment {
        for (const TPayerPayment& p : form->Payments())
            if (p.Kind == TPayerPaymentKind::ppkZus)
                return p;
        ADD_FAILURE() << "no ZUS payment";
        return {};
    };
    EXPECT_EQ(zusPayment().DueDate, QDate(2026, 5, 15));
    EXPECT_EQ(zusPayment().Problem, QStringLiteral("Wpisz numer rachunku składkowego ZUS (NRS) w ustawieniach płatnika."));
    settings = Session.Contracts->GetPayerSettings(1);
    settings.PayerKind = TZusPayerKind::zpkBudgetUnit;
    settings.ZusAccount = QStringLiteral("78101010230000261395200000");
    Session.Contracts->SavePayerSettings(settings, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayer);
    EXPECT_EQ(zusPayment().DueDate, QDate(2026, 5, 5));
    EXPECT_EQ(zusPayment().Problem, QString());
    EXPECT_TRUE(form->ZusSummaryText().contains(QStringLiteral("Termin opłacenia i złożenia DRA: ") +
                                                FormatAppDate(QDate(2026, 5, 5))));

    // The contract ends: its deregistration is listed with its due date.
    form->SetPendingOnly(false);
    const auto zwua = [&form]() {
        for (const TPayerRegistration& r : form->Registrations())
            if (r.Kind == TZusRegistrationKind::crkZwua)
                return r;
        return TPayerRegistration();
    };
    EXPECT_FALSE(zwua().EventDate.isValid());
    TEmploymentContract contract = Session.Payroll->GetContracts(1, Anna.Id).first();
    contract.EndDate = QDate(2026, 6, 30);
    Session.Payroll->SaveContract(contract, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkEmployment);
    EXPECT_EQ(zwua().EventDate, QDate(2026, 7, 1));
    EXPECT_TRUE(zwua().DueDate.isValid());

    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(1280, 640);
        form->Tabs()->setCurrentIndex(4);
        QTest::qWait(50);
        form->grab().save(dir + QStringLiteral("/payer_payments_after_notice.png"));
    }
}
