// The payer's declarations window as the program opens it, over a prepared
// SQLite file, while the data it shows change elsewhere: on a second
// workstation (its own connection to the file, which sends this program no
// notice) and in other windows of this program (their writes, followed by
// the change notice those windows send). Files, printouts and transfers are
// made of what is stored when the clerk presses the button; the tabs follow
// the notices without "Odśwież".
#include "InProgramTestSupport.h"
#include "ui/uAppDialog.h"
#include "tests/common/DataChangesDelivery.h"

#include "app/uTransfersCommand.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/windows/uPayrollsForm.h"
#include "tests/common/ModalScript.h"
#include "ui/uAppDateRange.h"
#include "base/uDateTexts.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uMoney.h"
#include "tests/declarations/ZusFixture.h"
#include "tests/transfers_windows/TransferWindowsTestSupport.h"
#include "transfers/uTransferService.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridView.h"
#include "ui/uAppMdi.h"

#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QScopeGuard>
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
        // The payments tab follows the ZUS month and reads it when shown:
        // the clerk looks at it once, then goes back to ZUS.
        form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptPayments);
        form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptZus);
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
            if (StripAccelerator(b->text()) == text)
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

    // Live transfers stored now, added up by their payment key.
    QHash<QString, Currency> StoredByKey()
    {
        QHash<QString, Currency> sums;
        for (const TTransfer& t : StoredTransfers())
            if (t.Status != tsCancelled)
                sums[t.Notes] += t.Amount;
        return sums;
    }

    // Every stored transfer approved and written to a bank file.
    void ExportAll()
    {
        TTransferIds ids;
        for (const TTransfer& t : StoredTransfers()) {
            Session.Transfers->Approve(t.Id);
            ids << t.Id;
        }
        TTransferFileFormat elixir;
        ASSERT_TRUE(Session.TransferRepository->FindFormatByName(QStringLiteral("Elixir-O (PLI)"), elixir));
        const TTransferExportResult r =
            Session.Transfers->ExportToFile(1, ids, elixir.Id, Dir.filePath(QStringLiteral("bank.pli")), true);
        ASSERT_TRUE(r.Succeeded()) << r.Summary().toStdString();
    }

    // The window on April, its four payments made into transfers and sent to
    // the bank; `sent` gets what each of them holds.
    std::unique_ptr<TfrmPayerDeclarations> OpenOnAprilAndSendItsMoney(QHash<QString, Currency>& sent)
    {
        std::unique_ptr<TfrmPayerDeclarations> form = OpenOnApril();
        if (!form)
            return form;
        Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
        EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono przelewy robocze: 4."));
        ExportAll();
        sent = StoredByKey();
        return form;
    }

    // The lists window as the program opens it, listing every year.
    std::unique_ptr<TfrmPayrolls> OpenLists()
    {
        TModuleWindowContext context;
        context.PayrollAccess = TPelvoApp::PayrollAccess(Session);
        std::unique_ptr<TfrmPayrolls> lists = OpenModuleWindow<TfrmPayrolls>(PelvoCommand::Payrolls, context);
        if (lists)
            lists->DateFilter()->SetPreset(TAppDateRangePreset::drpAll);
        return lists;
    }

    // A bonus of the amount, subject to contributions and tax, granted to
    // Anna on the list (which must be a draft).
    TBonusGrant GrantBonus(const TPayroll& list, const char* amount)
    {
        TPayrollBonusRepository bonuses(Session.Payroll.get());
        TBonusType type = NewBonusType(1);
        type.Name = QStringLiteral("Premia uznaniowa %1").arg(QString::fromLatin1(amount));
        type.Period = bnpMonthly;
        type.Method = bmAmount;
        type.Value = Currency::fromString(QString::fromLatin1(amount));
        type.Zus = true;
        type.Pit = true;
        type.Active = true;
        bonuses.SaveBonusType(type, QStringLiteral("kasia"));
        TBonusGrant grant;
        grant.CompanyId = 1;
        grant.TypeId = type.Id;
        grant.PersonId = Anna.Id;
        grant.ForFrom = QDate(list.Year, list.Month, 1);
        grant.ForTo = grant.ForFrom.addMonths(1).addDays(-1);
        grant.PayYear = list.Year;
        grant.PayMonth = list.Month;
        grant.PayrollId = list.Id;
        bonuses.SaveBonusGrant(grant, QStringLiteral("kasia"));
        return grant;
    }

    // The payments tab's "Stan" of the payment of the key.
    static QString PaymentState(TfrmPayerDeclarations& form, const QString& key)
    {
        for (int i = 0; i < form.Payments().size(); ++i)
            if (form.Payments()[i].Key == key)
                for (int row = 0; row < GridRowCount(form.PaymentView()); ++row)
                    if (GetGridValue(form.PaymentView(), row, 0).toInt() == i + 1)
                        return GetGridValue(form.PaymentView(), row, 7).toString();
        ADD_FAILURE() << "no payment " << key.toStdString();
        return {};
    }

    static Currency PaymentAmount(const TfrmPayerDeclarations& form, const QString& key)
    {
        for (const TPayerPayment& p : form.Payments())
            if (p.Key == key)
                return p.Amount;
        ADD_FAILURE() << "no payment " << key.toStdString();
        return {};
    }

    // April's list withdrawn in the lists window, every question answered
    // yes; the questions asked.
    QStringList WithdrawApril(TfrmPayrolls& lists)
    {
        QStringList questions;
        lists.Confirm = [&questions](const QString& q) {
            questions << q;
            return true;
        };
        EXPECT_TRUE(lists.SelectPayroll(April.Id));
        EXPECT_TRUE(lists.UnapprovePayroll()) << lists.StatusText().toStdString();
        lists.Confirm = [](const QString&) { return true; };
        return questions;
    }

    // What the withdrawal tells of April's transfers sent to the bank.
    static QString SentTransfersText(int count, Currency total)
    {
        return QStringLiteral("Przelewy tej listy i płatności miesiąca jej wypłaty (04/2026) zostały już wyeksportowane do "
                              "banku lub zatwierdzone: %1 na kwotę %2. Gdy po zmianach i ponownym zatwierdzeniu lista da "
                              "inne kwoty, zakładka „Przelewy” w oknie „ZUS i PIT płatnika” pokaże dopłatę do utworzenia "
                              "albo nadpłatę.")
            .arg(count)
            .arg(FormatMoney(total));
    }

    QString AprilSalaryKey()
    {
        const TPayrollItems items = Session.Payroll->GetItems(April.Id);
        return items.size() == 1 ? QStringLiteral("Pelvo/LP/%1").arg(items[0].Id) : QString();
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
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik KEDU_DRA_2026-04.xml (DRA i 1 raport RCA - 1 osoba). Import: "
                                                 "eZUS / Płatnik - podpis i wysyłka w ZUS."));
    const QString kedu = FileText(file);
    EXPECT_TRUE(kedu.contains(QStringLiteral("<p4>6000.00</p4>"))) << kedu.toStdString();
    EXPECT_FALSE(kedu.contains(QStringLiteral("12000.00"))) << kedu.toStdString();
    EXPECT_EQ(ZusTest::SchemaErrors(file), QString());

    // Draft transfers: the refused file left the payments tab out of date,
    // so shown it reads the month as it is now, and its transfers are made
    // of that.
    form->Tabs()->setCurrentIndex(4);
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

// A clerk saves the PIT-11 of one person after another. While nothing the
// year's forms are made of changed, a click reads no year again. A change
// on the second workstation between the showing and the click is noticed:
// of this person's name, the click refuses and shows the year again; of
// another person only, this person's form, read alone, is still the one
// shown and is saved.
TEST_F(DeclarationsFreshData, APit11ClickReadsTheYearAgainOnlyWhenWhatItIsMadeOfChanged)
{
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnApril();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->ReadPit11Stamp && form->ReadPit11Person);
    int yearReads = 0;
    const TPayerPit11Func readYear = form->ReadPit11;
    form->ReadPit11 = [&yearReads, readYear](int year) {
        ++yearReads;
        return readYear(year);
    };
    // The KEDU file of the month shown, nothing written since: one build,
    // the month not read again.
    int monthReads = 0, builds = 0;
    const TPayerZusMonthFunc readMonth = form->ReadZusMonth;
    form->ReadZusMonth = [&monthReads, readMonth](int year, int month) {
        ++monthReads;
        return readMonth(year, month);
    };
    const auto build = form->KeduMonthXml;
    form->KeduMonthXml = [&builds, build](const TPayerZusMonth& month, const TPayerOwnerZus& owner) {
        ++builds;
        return build(month, owner);
    };
    Click(*form, 0, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano plik KEDU_DRA_2026-04.xml"))) << form->StatusText().toStdString();
    EXPECT_EQ(monthReads, 0);
    EXPECT_EQ(builds, 1);

    form->Tabs()->setCurrentIndex(3);
    yearReads = 0;
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), Anna.Id, 0));
    const QString file = Dir.filePath(QStringLiteral("PIT-11_2026_95051012340.xml"));
    const QString saved = QStringLiteral("Zapisano plik PIT-11_2026_95051012340.xml. Wysyłka do e-Deklaracji - po "
                                         "sprawdzeniu pliku.");
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_EQ(form->StatusText(), saved);
    EXPECT_EQ(yearReads, 0);
    EXPECT_TRUE(FileText(file).contains(QStringLiteral("Żak")));

    // Another person hired on the second workstation: Anna's form stays.
    TContractPerson other = NewContractPerson(1);
    other.FirstName = QStringLiteral("Jan");
    other.LastName = QStringLiteral("Nowicki");
    other.Pesel = QStringLiteral("90010112349");
    other.Street = QStringLiteral("Krótka");
    other.HouseNumber = QStringLiteral("2");
    other.PostalCode = QStringLiteral("90-002");
    other.City = QStringLiteral("Łódź");
    OtherWorkstation().Contracts->SavePerson(other, QStringLiteral("ola"));
    QFile::remove(file);
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_EQ(form->StatusText(), saved);
    EXPECT_EQ(yearReads, 0);
    EXPECT_TRUE(QFile::exists(file));

    // Anna's name changed there: refused, the year shown again.
    TContractPerson anna;
    ASSERT_TRUE(OtherWorkstation().Contracts->FindPerson(Anna.Id, anna));
    anna.LastName = QStringLiteral("Żak-Nowicka");
    OtherWorkstation().Contracts->SavePerson(anna, QStringLiteral("ola"));
    QFile::remove(file);
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Dane PIT-11 za 2026 r. zmieniono od czasu ich wyświetlenia")))
        << form->StatusText().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(yearReads, 1);
    // Looked at and pressed again: the form with the new name, no year read.
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), Anna.Id, 0));
    Click(*form, 3, QStringLiteral("Zapisz PIT-11..."));
    EXPECT_EQ(form->StatusText(), saved);
    EXPECT_EQ(yearReads, 1);
    EXPECT_TRUE(FileText(file).contains(QStringLiteral("Żak-Nowicka")));

    // The KEDU file after the other workstation's writes: the month is read
    // again to compare with the screen.
    monthReads = 0;
    Click(*form, 0, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."));
    EXPECT_EQ(monthReads, 1);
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
    second->Tabs()->setCurrentIndex(4);  // the clerk looks at its payments
    TModuleWindowContext context;
    context.CanEdit = true;
    const std::unique_ptr<TfrmTransfers> window = OpenModuleWindow<TfrmTransfers>(PelvoCommand::Transfers, context);
    TfrmTransfers* transfers = window.get();
    ASSERT_NE(transfers, nullptr);
    // The clerk looks at it: a window nobody sees reads its data when shown.
    transfers->show();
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
    DeliverPendingDataChanges();
    EXPECT_EQ(transfers->Transfers().size(), payments);  // without "Odśwież"
    // The second window heard the notice too and shows them made.
    EXPECT_FALSE(second->PaymentButton()->isEnabled());
    EXPECT_EQ(second->CreatePayments(), 0);
    EXPECT_EQ(StoredTransfers().size(), payments);

    // A draft cancelled in the transfers window: its payment may be made again.
    SelectIds(*transfers, {transfers->Transfers().first().Id});
    transfers->CancelSelected();
    DeliverPendingDataChanges();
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
    DeliverPendingDataChanges();
    EXPECT_EQ(form->Zus().Reports[0].Report.PensionBase, Currency::fromInt(6000));
    Session.Payroll->UnapprovePayroll(March.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_TRUE(form->ZusSummaryText().startsWith(QStringLiteral("Brak zatwierdzonych rachunków i list płac w miesiącu.")));
    Session.Payroll->ApprovePayroll(March.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_EQ(form->Zus().Reports.size(), 1);
    EXPECT_EQ(form->ZusMonthCombo()->currentIndex(), 3);

    // The payer's kind and ZUS account, saved in the payer settings.
    const auto zusPayment = [&form]() -> TPayerPayment {
        form->Tabs()->setCurrentIndex(4);  // a tab behind reads when shown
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
    DeliverPendingDataChanges();
    EXPECT_EQ(zusPayment().DueDate, QDate(2026, 5, 5));
    EXPECT_EQ(zusPayment().Problem, QString());
    form->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(form->ZusSummaryText().contains(QStringLiteral("Termin opłacenia i złożenia DRA: ") +
                                                FormatAppDate(QDate(2026, 5, 5))));

    // The contract ends: its deregistration is listed with its due date.
    form->SetPendingOnly(false);
    const auto zwua = [&form]() {
        form->Tabs()->setCurrentIndex(1);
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
    DeliverPendingDataChanges();
    EXPECT_EQ(zwua().EventDate, QDate(2026, 7, 1));
    EXPECT_TRUE(zwua().DueDate.isValid());

    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(1280, 640);
        form->Tabs()->setCurrentIndex(4);
        QTest::qWait(50);
        form->grab().save(dir + QStringLiteral("/payer_payments_after_notice.png"));
    }
}

// The list's money went to the bank; its approval was withdrawn, a bonus
// granted and the list approved again. The withdrawal's question named the
// transfers already sent, the tab shows what each payment still lacks, and
// "Utwórz przelewy robocze" makes those top-ups once.
TEST_F(DeclarationsFreshData, MoneySentToTheBankIsToppedUpAfterTheListChanges)
{
    QHash<QString, Currency> sent;
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnAprilAndSendItsMoney(sent);
    ASSERT_TRUE(form && !HasFailure());
    const QString salary = AprilSalaryKey(), zus = QStringLiteral("Pelvo/ZUS/2026-04"), pit = QStringLiteral("Pelvo/PIT-4R/2026-04");
    const QStringList grown{salary, zus, pit};
    ASSERT_FALSE(salary.isEmpty());
    for (const QString& key : grown)
        ASSERT_GT(sent.value(key), Currency()) << key.toStdString();

    // The withdrawal names what of the list went to the bank: its pay and
    // the month's contributions and tax, not March's pay.
    const std::unique_ptr<TfrmPayrolls> lists = OpenLists();
    ASSERT_NE(lists, nullptr);
    const QStringList questions = WithdrawApril(*lists);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], SentTransfersText(3, sent.value(salary) + sent.value(zus) + sent.value(pit)) +
                                QStringLiteral("\n\nCofnąć zatwierdzenie listy płac %1?").arg(April.Number));

    GrantBonus(April, "6500");
    ASSERT_TRUE(lists->SelectPayroll(April.Id));
    ASSERT_TRUE(lists->ApprovePayroll()) << lists->StatusText().toStdString();
    DeliverPendingDataChanges();

    // The tab heard the approval: each payment shows what its transfers lack.
    EXPECT_EQ(AprilSalaryKey(), salary);
    for (const QString& key : grown) {
        SCOPED_TRACE(key.toStdString());
        const Currency due = PaymentAmount(*form, key);
        ASSERT_GT(due, sent.value(key));
        EXPECT_EQ(PaymentState(*form, key), QStringLiteral("do dopłaty %1 (przelewy: %2)")
                                                .arg(FormatMoney(due - sent.value(key)), FormatMoney(sent.value(key))));
    }
    const QString march = QStringLiteral("Pelvo/LP/%1").arg(Session.Payroll->GetItems(March.Id).first().Id);
    EXPECT_EQ(PaymentState(*form, march), QStringLiteral("przelew utworzony"));
    EXPECT_TRUE(form->PaymentSummary()->text().contains(QStringLiteral("do utworzenia przelewów roboczych: 3.")))
        << form->PaymentSummary()->text().toStdString();
    EXPECT_TRUE(form->PaymentButton()->isEnabled());
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form->resize(1400, 640);
        form->Tabs()->setCurrentIndex(4);
        QTest::qWait(50);
        form->grab().save(dir + QStringLiteral("/payer_payments_top_ups.png"));
    }

    Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono przelewy robocze: 3, w tym dopłaty: 3."));
    TTransfers topUps;
    for (const TTransfer& t : StoredTransfers())
        if (t.Status == tsDraft)
            topUps << t;
    ASSERT_EQ(topUps.size(), 3);
    for (const TTransfer& t : topUps) {
        SCOPED_TRACE(t.Notes.toStdString());
        EXPECT_TRUE(grown.contains(t.Notes));
        EXPECT_EQ(t.Amount, PaymentAmount(*form, t.Notes) - sent.value(t.Notes));
        EXPECT_TRUE(t.Title.endsWith(QStringLiteral(" - dopłata"))) << t.Title.toStdString();
    }
    for (const TPayerPayment& p : form->Payments()) {
        EXPECT_EQ(StoredByKey().value(p.Key), p.Amount) << p.Key.toStdString();
        EXPECT_EQ(PaymentState(*form, p.Key), QStringLiteral("przelew utworzony"));
    }

    // A second click makes nothing more.
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
    Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
    EXPECT_EQ(form->CreatePayments(), 0);
    EXPECT_EQ(StoredTransfers().size(), 7);
}

// The withdrawal's question counts only what of the list went to the bank,
// one kind of payment sent after another: March's pay is not April's, the
// month's contributions are, and so is April's own pay.
TEST_F(DeclarationsFreshData, WithdrawalCountsOnlyTheListsOwnPaymentsSent)
{
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnApril();
    ASSERT_TRUE(form && !HasFailure());
    Click(*form, 4, QStringLiteral("Utwórz przelewy robocze"));
    ASSERT_EQ(form->StatusText(), QStringLiteral("Utworzono przelewy robocze: 4."));
    const QHash<QString, Currency> drafts = StoredByKey();
    const QString march = QStringLiteral("Pelvo/LP/%1").arg(Session.Payroll->GetItems(March.Id).first().Id);
    const QString zus = QStringLiteral("Pelvo/ZUS/2026-04"), salary = AprilSalaryKey();
    ASSERT_TRUE(drafts.contains(march) && drafts.contains(zus) && drafts.contains(salary));

    const std::unique_ptr<TfrmPayrolls> lists = OpenLists();
    ASSERT_NE(lists, nullptr);
    const QString withdraw = QStringLiteral("Cofnąć zatwierdzenie listy płac %1?").arg(April.Number);
    const struct {
        QString Sent;
        QString Question;
    } steps[] = {
        {march, withdraw},
        {zus, SentTransfersText(1, drafts.value(zus)) + QStringLiteral("\n\n") + withdraw},
        {salary, SentTransfersText(2, drafts.value(zus) + drafts.value(salary)) + QStringLiteral("\n\n") + withdraw},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Sent.toStdString());
        for (const TTransfer& t : StoredTransfers())
            if (t.Notes == step.Sent)
                Session.Transfers->Approve(t.Id);
        const QStringList questions = WithdrawApril(*lists);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], step.Question);
        ASSERT_TRUE(lists->SelectPayroll(April.Id));
        ASSERT_TRUE(lists->ApprovePayroll()) << lists->StatusText().toStdString();
    }
}

// The bonus on the list whose money went to the bank is taken back: the list
// dialog's withdrawal names the transfers sent, and the tab shows by how much
// they exceed what is due now, offering nothing to make.
TEST_F(DeclarationsFreshData, LessDueThanSentShowsTheExcess)
{
    Session.Payroll->UnapprovePayroll(April.Id, QStringLiteral("kasia"));
    const TBonusGrant bonus = GrantBonus(April, "6500");
    Session.Payroll->ApprovePayroll(April.Id, QStringLiteral("kasia"));
    QHash<QString, Currency> sent;
    const std::unique_ptr<TfrmPayerDeclarations> form = OpenOnAprilAndSendItsMoney(sent);
    ASSERT_TRUE(form && !HasFailure());
    const QString salary = AprilSalaryKey();

    const std::unique_ptr<TfrmPayrolls> lists = OpenLists();
    ASSERT_NE(lists, nullptr);
    ASSERT_TRUE(lists->SelectPayroll(April.Id));
    QString question;
    TModalScript script;
    script.Then<TfrmPayroll>([&question](TfrmPayroll* d) {
        d->Confirm = [&question](const QString& q) {
            question = q;
            return true;
        };
        EXPECT_TRUE(d->Unapprove()) << d->StatusText().toStdString();
        d->reject();
    });
    lists->OpenPayroll();
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Przelewy tej listy i płatności miesiąca jej wypłaty (04/2026) zostały "
                                                   "już wyeksportowane do banku lub zatwierdzone: 3 na kwotę ")))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("\n\nCofnąć zatwierdzenie listy płac %1?").arg(April.Number)));

    TPayrollBonusRepository(Session.Payroll.get()).DeleteBonusGrant(bonus.Id);
    ASSERT_TRUE(lists->SelectPayroll(April.Id));
    ASSERT_TRUE(lists->ApprovePayroll()) << lists->StatusText().toStdString();
    DeliverPendingDataChanges();

    for (const QString& key : {salary, QStringLiteral("Pelvo/ZUS/2026-04"), QStringLiteral("Pelvo/PIT-4R/2026-04")}) {
        SCOPED_TRACE(key.toStdString());
        const Currency due = PaymentAmount(*form, key);
        ASSERT_LT(due, sent.value(key));
        EXPECT_EQ(PaymentState(*form, key), QStringLiteral("przelewy przekraczają należność o %1 (razem %2)")
                                                .arg(FormatMoney(sent.value(key) - due), FormatMoney(sent.value(key))));
    }
    EXPECT_TRUE(form->PaymentSummary()->text().contains(QStringLiteral("do utworzenia przelewów roboczych: 0.")));
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
    EXPECT_EQ(form->CreatePayments(), 0);
    EXPECT_EQ(StoredTransfers().size(), 4);
}

// The lists window and the declarations window as tabs of the main window.
// The notices of a command reach the lists window, a tab behind the other,
// when the clerk brings it forward: it reads once however many notices it
// missed, and shows the figures stored then. Visible, it reads once after a
// command of several notices.
TEST_F(DeclarationsFreshData, AListsTabBehindAnotherReadsOnceWhenShownWhateverTheNoticesItMissed)
{
    QMainWindow main;
    QTabWidget* host = TAppMdi::Initialize(&main);
    main.setCentralWidget(host);
    const auto unhost = qScopeGuard([] {
        TAppMdi::FreeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TAppMdi::Finalize();
    });
    main.resize(1200, 700);
    main.show();
    QCoreApplication::processEvents();
    auto* lists = qobject_cast<TfrmPayrolls*>(TAppMdi::Open(QStringLiteral("lists"), [this] { return OpenLists().release(); }));
    ASSERT_NE(lists, nullptr);
    ASSERT_TRUE(lists->SelectPayroll(April.Id));
    int reads = 0;
    QObject::connect(lists->View(), &TAppGridView::DataRefreshed, lists, [&] { ++reads; });
    lists->LoadPayrolls(0);
    const int oneRead = reads;
    ASSERT_GT(oneRead, 0);
    QWidget* declarations = TAppMdi::Open(QStringLiteral("declarations"), [this] { return OpenOnApril().release(); });
    ASSERT_NE(declarations, nullptr);
    ASSERT_FALSE(lists->isVisible());
    const int stateColumn = lists->View()->ColumnCount() - 1;
    const auto aprilRow = [&] { return TPayrollArrayHelper::IndexOfId(lists->Items(), April.Id); };
    ASSERT_EQ(lists->View()->DisplayText(aprilRow(), stateColumn), QStringLiteral("Zatwierdzona"));

    // One command of three notices: April withdrawn, a bonus granted on it.
    reads = 0;
    Session.Payroll->UnapprovePayroll(April.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    GrantBonus(April, "1000");
    NotifyDataChanged({TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls});
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 0) << "a tab nobody sees read its data";

    host->setCurrentWidget(lists);
    ASSERT_TRUE(lists->isVisible());
    EXPECT_EQ(reads, oneRead) << "the tab read once for each notice, not once for all";
    TPayroll stored;
    ASSERT_TRUE(Session.Payroll->FindPayroll(April.Id, stored));
    EXPECT_EQ(lists->View()->DisplayText(aprilRow(), stateColumn), QStringLiteral("Robocza"));
    EXPECT_EQ(lists->Items()[aprilRow()].Gross, stored.Gross);
    EXPECT_EQ(stored.Gross, Currency::fromInt(7000));

    // Visible: the same once, after the command has returned.
    reads = 0;
    Session.Payroll->ApprovePayroll(April.Id, QStringLiteral("kasia"));
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    NotifyDataChanged({TAppDataKind::adkPayrolls, TAppDataKind::adkTransfers});
    EXPECT_EQ(reads, 0) << "read inside the writer's call";
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, oneRead);
    EXPECT_EQ(lists->View()->DisplayText(aprilRow(), stateColumn), QStringLiteral("Zatwierdzona"));
}
