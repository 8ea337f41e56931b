// January 2027 with the indicators the program ships: the forecast average
// wage of 2027 and the annual limit that follows from it are not known yet.
// The lists still pay with the last limit in force (282,600.00 of 2026), and
// the items and the list say so; once the clerk enters the 2027 limit, a
// recalculated draft takes it while the approved list stays as stored.
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "tests/payroll_storage/IndicatorPayroll.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

namespace {

const QString LimitNote = QString::fromUtf8(
    "Brak wartości wskaźnika „Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)” od 01.01.2027 - "
    "przyjęto ostatnią wartość 282\u00A0600,00 zł (od 01.01.2026); wpisz nową wartość w oknie „Wskaźniki”.");

class PayrollIndicatorGaps : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Indicator.Open(Db.get(), [] { return QDateTime(QDate(2027, 1, 20), QTime(10, 0)); }));
        Indicators = Indicator.Service.get();
        Update = Indicators->UpdateFromCatalog();
        ASSERT_TRUE(TIndicatorUpdateResultHelper::Succeeded(Update)) << Update.Error.toStdString();
        Payroll = Indicator.NewPayroll(Db.get());
        Payroll->SetClock([this] { return Now; });
        Now = QDateTime(QDate(2027, 1, 20), QTime(10, 0));
    }

    void TearDown() override
    {
        Payroll.reset();
        TPayrollItemsTest::TearDown();
    }

    // Every stored row of the list, its items, their components and deductions, as sqlite3 reads the file.
    QString ListRows(qint32 payrollId)
    {
        const QString id = QString::number(payrollId);
        return Sqlite3(QStringLiteral("SELECT * FROM lista_plac WHERE id = %1; SELECT * FROM lista_plac_pozycja WHERE "
                                      "id_lista_plac = %1; SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja "
                                      "p ON p.id = s.id_lista_plac_pozycja WHERE p.id_lista_plac = %1 ORDER BY s.id; "
                                      "SELECT d.* FROM lista_plac_potracenie d JOIN lista_plac_pozycja p ON p.id = "
                                      "d.id_lista_plac_pozycja WHERE p.id_lista_plac = %1 ORDER BY d.id;")
                           .arg(id));
    }

    TIndicatorPayroll Indicator;
    TIndicatorService* Indicators = nullptr;
    TIndicatorUpdateResult Update;
};

TEST_F(PayrollIndicatorGaps, ListsOfJanuary2027NameTheMissingLimitUntilItIsEntered)
{
    // The catalogue update of 20 January 2027 names what it cannot supply.
    const QString summary = TIndicatorUpdateResultHelper::Summary(Update);
    EXPECT_NE(summary, QStringLiteral("Wskaźniki są aktualne."));
    EXPECT_TRUE(summary.contains(Q("„Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)” od "
                                   "01.01.2027 (stosowana jest wartość 282\u00A0600,00 zł od 01.01.2026)")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(Q("„Prognozowane przeciętne wynagrodzenie (ustawa budżetowa)” od 01.01.2027")));

    // 300,000.00 a month: December's list paid on 10 January reaches the
    // annual limit, so January's pays no pension contribution at all.
    const TEmploymentContract c = Hire("300000");
    const TPayroll december = List(2026, 12, QDate(2027, 1, 10));
    Payroll->AddEmployees(december.Id);
    const TPayroll january = List(2027, 1, QDate(2027, 1, 29));
    Payroll->AddEmployees(january.Id);

    TPayrollItem dec = ItemOf(december, c), jan = ItemOf(january, c);
    EXPECT_EQ(dec.PensionBase, M("282600"));
    EXPECT_EQ(jan.PensionBase, M("0"));
    EXPECT_EQ(dec.IndicatorNotes, LimitNote);
    EXPECT_EQ(jan.IndicatorNotes, LimitNote);
    EXPECT_TRUE(Payroll->ItemWarnings(jan).contains(LimitNote));
    EXPECT_EQ(TPayrollItemArrayHelper::IndicatorNotes(Payroll->GetItems(january.Id)), QStringList{LimitNote});
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT braki_wskaznikow FROM lista_plac_pozycja WHERE id = %1").arg(jan.Id)),
              LimitNote);

    Payroll->ApprovePayroll(december.Id, QStringLiteral("kadry"));
    const QString approvedRows = ListRows(december.Id);

    // The clerk enters the 2027 limit by hand (a value typed for the test).
    TIndicatorValue limit;
    limit.Code = IndicatorCodes::ZUS_LIMIT_ROCZNY;
    limit.ValidFrom = QDate(2027, 1, 1);
    limit.Value = M("290000");
    Indicators->SaveManualValue(limit);
    for (const TIndicatorGap& gap : Indicators->CurrentGaps())
        EXPECT_NE(gap.Definition.Code, IndicatorCodes::ZUS_LIMIT_ROCZNY);

    Payroll->RecalculatePayroll(january.Id);
    jan = ItemOf(january, c);
    // 290,000.00 less the 282,600.00 of December's approved list.
    EXPECT_EQ(jan.PensionBase, M("7400"));
    EXPECT_TRUE(jan.IndicatorNotes.isEmpty()) << jan.IndicatorNotes.toStdString();
    EXPECT_FALSE(Payroll->ItemWarnings(jan).contains(LimitNote));
    EXPECT_TRUE(TPayrollItemArrayHelper::IndicatorNotes(Payroll->GetItems(january.Id)).isEmpty());

    // The approved list keeps its figures and the note of what it was paid with.
    EXPECT_EQ(ListRows(december.Id), approvedRows);
    EXPECT_EQ(ItemOf(december, c).IndicatorNotes, LimitNote);
}

TEST_F(PayrollIndicatorGaps, ListsOf2026AndMarch2027NoteOnlyWhatTheItemNeeds)
{
    const TEmploymentContract c = Hire("6000");
    // A list of 2026 paid in 2026 has every value it needs.
    const TPayroll june = List(2026, 6);
    Payroll->AddEmployees(june.Id);
    EXPECT_TRUE(ItemOf(june, c).IndicatorNotes.isEmpty());

    // From 1 March 2027 the free amounts of benefit deductions are due as well,
    // and the 2027 limit is still missing; neither can change the pay of a
    // person without deductions whose year stays far below the limit.
    const TPayroll march = List(2027, 3);
    Payroll->AddEmployees(march.Id);
    EXPECT_TRUE(ItemOf(march, c).IndicatorNotes.isEmpty()) << ItemOf(march, c).IndicatorNotes.toStdString();
    EXPECT_TRUE(TPayrollItemArrayHelper::IndicatorNotes(Payroll->GetItems(march.Id)).isEmpty());
}

}  // namespace
