// The tabs of "ZUS i PIT płatnika" as a clerk meets them: a read that waits
// for another workstation's lock shows the hourglass and says the database
// is busy, with advice the tab can follow, and the sentence goes once a read
// succeeds; the ZUS and payments tabs keep one month; the payments tab lists
// the money sent for payments the month no longer has.
#include "PayerDeclarationsTestSupport.h"

#include "contracts/uCivilContractSchema.h"
#include "declarations/uKeduWriter.h"
#include "payroll/storage/uPayrollSchema.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uZusStorageSource.h"
#include "ui/uAppGridView.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// Another program's connection to the same file, holding its write lock
// until released.
class TOtherWorkstationLock {
public:
    explicit TOtherWorkstationLock(const QString& file) : FName(QStringLiteral("other-workstation"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    void Release()
    {
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    ~TOtherWorkstationLock()
    {
        Release();
        QSqlDatabase::removeDatabase(FName);
    }

private:
    QString FName;
};

}  // namespace

TEST_F(PayerDeclarationsForm, AReadWaitingForALockSaysTheDatabaseIsBusyAndGoesWhenARead)
{
    auto form = Make();
    int reads = 0;
    bool hourglass = false;
    // The PIT-11 tab reads the real file, as the program's read does.
    form->ReadPit11 = [&](int) {
        ++reads;
        hourglass = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM firma"));
        return TPayerPit11Rows{};
    };
    form->show();
    TOtherWorkstationLock lock(Dir.filePath(QStringLiteral("p.db")));
    form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptPit11);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->StatusIsError());
    // The PIT-11 tab has no "Odśwież": the advice is what it can do.
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Baza danych jest zajęta pracą innego użytkownika (zapis na innym stanowisku albo w innym "
                             "programie) - nie odczytano danych zakładki „PIT-11”. Za chwilę przejdź na inną zakładkę "
                             "i wróć na „PIT-11” - dane zostaną odczytane ponownie."));
    EXPECT_TRUE(form->IsTabStale(TfrmPayerDeclarations::ptPit11));

    // Done on the other workstation: the advice followed reads, and the
    // sentence goes.
    lock.Release();
    form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptZus);
    form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptPit11);
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(form->IsTabStale(TfrmPayerDeclarations::ptPit11));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("zajęta"))) << form->StatusText().toStdString();
}

TEST_F(PayerDeclarationsForm, ATabsReadOverTheStoredDataWaitsForALockOnceAndItsNextReadTakesTheSentenceAway)
{
    TDbMigrator migrator;
    RegisterCivilContractSchemaSteps(migrator);
    RegisterPayrollModuleSchemaSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&Db, error)) << error.toStdString();
    // Short, so that the test is quick: the verdict counts the waits.
    Db.SetBusyTimeout(30);
    auto form = Make();
    // The reads the program wires: the kept ZUS month, the year's tax and
    // PIT-11 data, the sendings of a year.
    TZusStorageSource zus(Payroll.get(), nullptr);
    zus.KeepReads();
    TKeptZusMonth months;
    form->ReadZusMonth = [&](int year, int month) { return months.Get(zus, Company.Id, year, month); };
    form->ReadTaxTable = [&](int year) { return TPayerDeclarations::PitMonthTable(*Payroll, Company.Id, year); };
    form->ReadPit11 = [&](int year) {
        TPayerPit11Rows rows;
        for (const TPayerPit11& pit : TPayerDeclarations::PitYear(*Payroll, Company.Id, year)) {
            TPayerPit11Row row;
            row.Person = pit.Person;
            rows.append(row);
        }
        return rows;
    };
    form->SendRepository = Sends.get();
    form->show();
    struct TCase {
        TfrmPayerDeclarations::TTab Tab;
        QComboBox* Year;
        const char* Caption;
    };
    const TCase cases[] = {
        {TfrmPayerDeclarations::ptZus, form->ZusYearCombo(), "ZUS za miesiąc"},
        {TfrmPayerDeclarations::ptTax, form->TaxYearCombo(), "PIT za rok"},
        {TfrmPayerDeclarations::ptPit11, form->Pit11YearCombo(), "PIT-11"},
        {TfrmPayerDeclarations::ptSends, form->SendYearCombo(), "e-Deklaracje"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        form->Tabs()->setCurrentIndex(c.Tab);
        ASSERT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
        {
            TOtherWorkstationLock lock(Dir.filePath(QStringLiteral("p.db")));
            const int waits = Db.LockWaits();
            c.Year->setCurrentIndex(c.Year->currentIndex() + 1);
            // The first statement that met the lock ended the read; the
            // log's rows of the failure did not wait for it either.
            EXPECT_EQ(Db.LockWaits() - waits, 1);
            EXPECT_TRUE(form->StatusIsError());
            EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Baza danych jest zajęta pracą innego użytkownika")))
                << form->StatusText().toStdString();
            EXPECT_TRUE(form->StatusText().contains(QString::fromUtf8(c.Caption))) << form->StatusText().toStdString();
        }
        // The lock is gone: the next read by the year box goes through and
        // the sentence goes with it.
        c.Year->setCurrentIndex(c.Year->currentIndex() - 1);
        EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
        EXPECT_FALSE(form->StatusText().contains(QStringLiteral("zajęta"))) << form->StatusText().toStdString();
    }
}

TEST_F(PayerDeclarationsForm, TheZusAndPaymentsTabsKeepTheMonthLastChosenInEither)
{
    auto form = Make(QDate(2026, 12, 10));
    QList<int> zusMonths, paymentMonths;
    form->ReadZusMonth = [&](int year, int month) {
        zusMonths << month;
        TPayerZusMonth m;
        m.Year = year;
        m.Month = month;
        return m;
    };
    form->ReadPayments = [&](int, int month, const TPayerOwnerZus&) {
        paymentMonths << month;
        return TPayerPaymentArray{};
    };
    form->show();
    form->ZusMonthCombo()->setCurrentIndex(3);  // kwiecień
    EXPECT_EQ(form->PaymentMonthCombo()->currentIndex(), 3);
    form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptPayments);
    ASSERT_FALSE(paymentMonths.isEmpty());
    EXPECT_EQ(paymentMonths.last(), 4);

    form->PaymentMonthCombo()->setCurrentIndex(10);  // listopad
    EXPECT_EQ(paymentMonths.last(), 11);
    EXPECT_EQ(form->ZusMonthCombo()->currentIndex(), 10);
    form->Tabs()->setCurrentIndex(TfrmPayerDeclarations::ptZus);
    EXPECT_EQ(zusMonths.last(), 11);
    EXPECT_EQ(form->Zus().Month, 11);
}

TEST_F(PayerDeclarationsForm, MoneySentForPaymentsTheMonthNoLongerHasIsShownAsExcess)
{
    auto form = Make();
    // The list was withdrawn: of its payments only ZUS is still due.
    TPayerPayment zus = Payment("Pelvo/ZUS/2026-12", "900");
    zus.Kind = TPayerPaymentKind::ppkZus;
    form->ReadPayments = [&](int, int, const TPayerOwnerZus&) { return TPayerPaymentArray{zus}; };
    TPayerPayment salary = Payment("Pelvo/LP/7", "4430.06");
    TPayerPayment pit = Payment("Pelvo/PIT-4R/2026-12", "674");
    pit.Kind = TPayerPaymentKind::ppkPit4R;
    pit.RecipientName = QStringLiteral("URZĄD SKARBOWY");
    TPayerPayment sentZus = zus;
    form->SentPayments = [&](int, int) { return TPayerPaymentArray{sentZus, salary, pit}; };
    const TPayerPaymentTotals stored{{QStringLiteral("PELVO/ZUS/2026-12"), M("1000")},
                                     {QStringLiteral("PELVO/LP/7"), M("4430.06")},
                                     {QStringLiteral("PELVO/PIT-4R/2026-12"), M("674")}};
    form->PaymentTotals = [&] { return stored; };
    int made = 0;
    form->CreatePayment = [&](const TPayerPayment&) { ++made; };
    form->SetPaymentPeriod(2026, 12);
    ASSERT_EQ(form->Payments().size(), 3);
    EXPECT_EQ(GetGridValue(form->PaymentView(), 0, 7).toString(),
              QStringLiteral("przelewy przekraczają należność o 100,00 zł (razem 1\u00A0000,00 zł)"));
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(form->Payments()[row].Amount, Currency());
        EXPECT_EQ(GetGridValue(form->PaymentView(), row, 4).value<Currency>(), Currency());
    }
    EXPECT_EQ(GetGridValue(form->PaymentView(), 1, 7).toString(),
              QStringLiteral("przelewy przekraczają należność o 4\u00A0430,06 zł (razem 4\u00A0430,06 zł) - płatności już nie ma w "
                             "tym miesiącu"));
    EXPECT_EQ(GetGridValue(form->PaymentView(), 2, 7).toString(),
              QStringLiteral("przelewy przekraczają należność o 674,00 zł (razem 674,00 zł) - płatności już nie ma w tym "
                             "miesiącu"));
    EXPECT_EQ(GetGridValue(form->PaymentView(), 2, 3).toString(),
              QStringLiteral("mikrorachunek podatkowy (NIP 5250001233)"));
    // Nothing is made of them.
    EXPECT_EQ(form->CreatePayments(), 0);
    EXPECT_EQ(made, 0);
}

TEST(PayerPaymentKey, KindAndMonthOfEveryKeyThePaymentsMake)
{
    struct TRow {
        const char* Key;
        bool Valid;
        TPayerPaymentKind Kind;
        int Year, Month;
        qint32 Item, Bill;
    };
    const TRow rows[] = {
        {"Pelvo/ZUS/2026-03", true, TPayerPaymentKind::ppkZus, 2026, 3, 0, 0},
        {"pelvo/pit-4r/2026-12", true, TPayerPaymentKind::ppkPit4R, 2026, 12, 0, 0},
        {"Pelvo/PIT-8AR/2025-01", true, TPayerPaymentKind::ppkPit8AR, 2025, 1, 0, 0},
        {"Pelvo/PPK/2026-04", true, TPayerPaymentKind::ppkPpk, 2026, 4, 0, 0},
        {"Pelvo/POT/12/2026-04", true, TPayerPaymentKind::ppkDeduction, 2026, 4, 0, 0},
        {"Pelvo/LP/17", true, TPayerPaymentKind::ppkSalary, 0, 0, 17, 0},
        {"Pelvo/R/5", true, TPayerPaymentKind::ppkSalary, 0, 0, 0, 5},
        {"Pelvo/ZUS/2026-13", false, TPayerPaymentKind::ppkSalary, 0, 0, 0, 0},
        {"Pelvo/LP/x", false, TPayerPaymentKind::ppkSalary, 0, 0, 0, 0},
        {"Inny/ZUS/2026-03", false, TPayerPaymentKind::ppkSalary, 0, 0, 0, 0},
        {"Pelvo/VAT/2026-03", false, TPayerPaymentKind::ppkSalary, 0, 0, 0, 0},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Key);
        TPayerPaymentKey k;
        ASSERT_EQ(TPayerPaymentKey::Parse(QString::fromLatin1(r.Key), k), r.Valid);
        EXPECT_EQ(k.Kind, r.Kind);
        EXPECT_EQ(k.Year, r.Year);
        EXPECT_EQ(k.Month, r.Month);
        EXPECT_EQ(k.ItemId, r.Item);
        EXPECT_EQ(k.BillId, r.Bill);
    }
}

// The ZUS form holds 31 characters of the payer's short name: the file keeps
// to that (as its schema asks), and the clerk is told what ZUS will read.
TEST_F(PayerDeclarationsForm, AShortNameCutForKeduIsSaidSo)
{
    EXPECT_EQ(KeduShortNameNotice(QStringLiteral("Alfa sp. z o.o.")), QString());
    const QString longName = QStringLiteral("Przedsiębiorstwo Handlowe Alfa sp. z o.o.");
    EXPECT_EQ(KeduShortNameNotice(longName),
              QStringLiteral(" Uwaga: nazwa skrócona firmy ma 41 znaków, a formularz ZUS mieści 31 - w pliku zapisano "
                             "„PRZEDSIĘBIORSTWO HANDLOWE ALFA”. Skróć nazwę skróconą w danych firmy, aby ZUS widział ją "
                             "całą."));
    Company.ShortName = longName;
    auto form = Make();
    form->ReadZusMonth = [](int year, int month) {
        TPayerZusMonth m;
        m.Year = year;
        m.Month = month;
        TPayerZusReport line;
        line.Report.Person.Id = 1;
        line.Report.InsuranceCode = QStringLiteral("011000");
        m.Reports << line;
        return m;
    };
    form->KeduMonthXml = [](const TPayerZusMonth&, const TPayerOwnerZus&) { return QStringLiteral("<KEDU/>"); };
    form->SaveXml = [&](const QString& name, const QString&) { return Dir.filePath(name); };
    form->SetZusPeriod(2026, 12);
    ASSERT_TRUE(form->SaveKedu()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().endsWith(KeduShortNameNotice(longName))) << form->StatusText().toStdString();
}
