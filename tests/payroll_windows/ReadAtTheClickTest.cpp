// What a window produces at the clerk's click (an award paid, a statement or
// a time card printed, a list printed) is built from what is stored then, not
// from what the window read earlier: after a change made in another window,
// and after one made on another workstation, which sends the window no notice.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "tests/common/DataChangesDelivery.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uWorkTimeRecord.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"
#include "payroll/windows/uWorkTimePrint.h"

namespace {

// The cells of the first row of the document's first section whose first
// cell is the text.
QStringList RowOf(const TPrintDocument& document, const QString& first)
{
    for (const TPrintRow& row : document.Sections.value(0).Rows)
        if (row.Cells.value(0) == first)
            return row.Cells;
    return {};
}

}  // namespace

class TReadAtTheClickTest : public TPayrollWindowTest {
protected:
    // Another workstation: a connection of its own to the same file and a
    // repository over it; its writes reach no window of this program.
    TPayrollRepository& Station()
    {
        if (!OtherRepository) {
            OtherDb = Connect();
            OtherRepository = std::make_unique<TPayrollRepository>(OtherDb.get(), Rates, nullptr);
            OtherRepository->SetClock([this] { return Now; });
        }
        return *OtherRepository;
    }

    TEmploymentContract Employ(qint32 personId, const QDate& from, const char* salary)
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/R").arg(++NextContract), from, 0, personId);
        c.MonthlySalary = M(salary);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    std::unique_ptr<TdmDatabase> OtherDb;
    std::unique_ptr<TPayrollRepository> OtherRepository;
};

// The forecast shown before a raise priced the award at 4 500,00 zł; the
// award is paid from the raised salary whichever way the raise was made.
TEST_F(TReadAtTheClickTest, JubileeAwardIsPaidFromTheSalaryStoredAtTheClick)
{
    struct TRaise {
        const char* Name;
        bool OnOtherStation;
    };
    const TRaise raises[] = {{"a raise saved in the employment contracts window", false},
                             {"a raise saved on another workstation", true}};
    QList<qint32> persons;
    QList<TEmploymentContract> contracts;
    for (int i = 0; i < 2; ++i) {
        persons << AddEmployee(QStringLiteral("Jubilatka%1").arg(i));
        contracts << Employ(persons.last(), QDate(2005, 3, 1), "6000");
    }
    TPayrollBonusRepository(Payroll.get()).SaveJubileeThresholds(CompanyId, {{20, M("75")}}, QStringLiteral("kadry"));
    TfrmJubilee jubilee(nullptr, Payroll.get(), Company, Access, Today);
    jubilee.show();
    TfrmEmploymentContracts employment(nullptr, Payroll.get(), Company, Access, Today);
    ASSERT_EQ(jubilee.Forecast().size(), 2);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(raises[i].Name);
        int row = -1;
        for (int r = 0; r < jubilee.Forecast().size(); ++r)
            if (jubilee.Forecast()[r].PersonId == persons[i])
                row = r;
        ASSERT_GE(row, 0);
        ASSERT_TRUE(LocateGridValue(jubilee.ForecastView(), row + 1, 0));
        EXPECT_EQ(jubilee.Forecast()[row].Amount, M("4500"));

        if (raises[i].OnOtherStation) {
            TEmploymentContract c;
            ASSERT_TRUE(Station().FindContract(contracts[i].Id, c));
            c.MonthlySalary = M("7000");
            Station().SaveContract(c, QStringLiteral("ewa"));
        } else {
            employment.Editor = [&](TEmploymentContract& c) {
                TfrmEmploymentContract dialog(nullptr, Payroll.get(), Company, c, Access);
                dialog.SalaryEdit()->SetValue(M("7000"));
                EXPECT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
                c = dialog.Contract();
                return true;
            };
            employment.SetFilter(3);
            ASSERT_TRUE(employment.SelectContract(contracts[i].Id));
            ASSERT_TRUE(employment.EditContract());
            DeliverPendingDataChanges();
        }

        Currency offered;
        jubilee.AwardEditor = [&](TJubileeAward& award) {
            TfrmJubileeAward d(nullptr, jubilee.Bonuses(), Company, award, Access.UserName, true, Today);
            offered = d.AmountEdit()->CurrencyValue().value_or(Currency());
            if (!d.Save()) {
                ADD_FAILURE() << d.StatusText().toStdString();
                return false;
            }
            award = d.Award();
            return true;
        };
        ASSERT_TRUE(jubilee.PayButton()->isEnabled());
        jubilee.PayButton()->click();
        EXPECT_EQ(offered, M("5250"));
        EXPECT_EQ(Sqlite3(QStringLiteral("SELECT podstawa || ' ' || kwota FROM nagroda_jubileuszowa WHERE "
                                         "id_umowa_wykonawca = %1")
                              .arg(persons[i])),
                  QStringLiteral("7000 5250"));
        // Only the workstation's raise was news to the window when the clerk clicked.
        EXPECT_EQ(jubilee.StatusText().contains(QStringLiteral("zmieniła się od wyświetlenia")), raises[i].OnOtherStation)
            << jubilee.StatusText().toStdString();
    }
}

// A right date typed by hand recomputes nothing: the salary and the amount
// stay as shown. The salary of the day the dialog worked out is read again
// when the clerk saves, so that a raise made on another workstation while
// the dialog is open is shown before anything is saved.
TEST_F(TReadAtTheClickTest, AwardDialogKeepsItsFiguresOnATypedRightDateAndRereadsTheSalaryWhenItSaves)
{
    const TEmploymentContract contract = Employ(Employee, QDate(2005, 3, 1), "6000");
    TPayrollBonusRepository bonuses(Payroll.get());
    bonuses.SaveJubileeThresholds(CompanyId, {{20, M("75")}}, QStringLiteral("kadry"));
    TEmploymentChange raise =
        NewEmploymentChange(contract, Payroll->TermsOn(contract, QDate(2025, 3, 1)), QDate(2025, 3, 1));
    raise.MonthlySalary = M("7000");
    Payroll->SaveChange(raise, QStringLiteral("kadry"));

    const TJubileeForecasts forecast = bonuses.JubileeForecast(CompanyId, Today, 2);
    ASSERT_EQ(forecast.size(), 1);
    // The award as the forecast of the right date (28 February) proposes it,
    // from the salary before the raise.
    TJubileeAward award = JubileeAwardOfForecast(forecast[0], CompanyId, Today);
    ASSERT_EQ(award.RightDate, QDate(2025, 2, 28));
    award.BaseSalary = M("6000");
    award.Amount = M("4500");
    TfrmJubileeAward d(nullptr, &bonuses, Company, award, Access.UserName, true, Today);
    d.show();
    QApplication::processEvents();
    d.RightDateEdit()->setFocus();
    QTest::keyClick(d.RightDateEdit(), Qt::Key_Home);
    QTest::keyClicks(d.RightDateEdit(), QStringLiteral("03.03.2025"));
    QTest::keyClick(d.RightDateEdit(), Qt::Key_Tab);
    ASSERT_EQ(d.RightDateEdit()->Date(), QDate(2025, 3, 3));
    EXPECT_EQ(d.BaseEdit()->CurrencyValue(), M("6000"));
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("4500"));

    // Another workstation raises the salary of 28 February while the dialog is open.
    TEmploymentChange february =
        NewEmploymentChange(contract, Station().TermsOn(contract, QDate(2025, 2, 1)), QDate(2025, 2, 1));
    february.MonthlySalary = M("6400");
    Station().SaveChange(february, QStringLiteral("ewa"));
    const QString before = Sqlite3(QStringLiteral(".dump"));
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Wynagrodzenie pracownika na dzień %1 zmieniło się od otwarcia okna (było "
                                             "6\u00A0000,00 zł, jest 6\u00A0400,00 zł) - kwota nagrody przeliczona; sprawdź ją i "
                                             "zapisz ponownie.")
                                  .arg(FormatAppDate(QDate(2025, 2, 28))));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before) << "nothing is stored before the clerk looked";
    EXPECT_EQ(d.BaseEdit()->CurrencyValue(), M("6400"));
    EXPECT_EQ(d.AmountEdit()->CurrencyValue(), M("4800"));
    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT date(data_nabycia) || ' ' || podstawa || ' ' || kwota FROM nagroda_jubileuszowa")),
              QStringLiteral("2025-03-03 6400 4800"));

    // Without a change elsewhere a typed right date saves the figures shown.
    TJubileeAward second = JubileeAwardOfForecast(forecast[0], CompanyId, Today);
    second.BaseSalary = M("6400");
    second.Amount = M("4800");
    TfrmJubileeAward e(nullptr, &bonuses, Company, second, Access.UserName, true, Today);
    e.RightDateEdit()->SetDate(QDate(2025, 3, 10));
    EXPECT_EQ(e.BaseEdit()->CurrencyValue(), M("6400"));
    EXPECT_EQ(e.AmountEdit()->CurrencyValue(), M("4800"));
}

// The statement holds the grants as stored at the click, each change made on
// another workstation after the window read them.
TEST_F(TReadAtTheClickTest, BonusStatementHoldsTheGrantsStoredAtTheClick)
{
    Hire("6000");
    const qint32 other = AddEmployee(QStringLiteral("Nowicka"));
    Hire("5000", other);
    TPayrollBonusRepository bonuses(Payroll.get());
    const TBonusType type = MonthlyBonusType(QStringLiteral("Premia frekwencyjna"), "500");
    const auto grantOf = [&](qint32 person) {
        TBonusGrant g = NewBonusGrant(CompanyId, type.Id, person);
        g.ForFrom = QDate(2025, 3, 1);
        g.ForTo = QDate(2025, 3, 31);
        g.PayYear = 2025;
        g.PayMonth = 3;
        return g;
    };
    TBonusGrant kowalska = grantOf(Employee);
    bonuses.SaveBonusGrant(kowalska, QStringLiteral("kadry"));

    TfrmBonuses window(nullptr, Payroll.get(), Company, Access, Today);
    QList<TPrintDocument> shown;
    window.ShowDocument = [&](const TPrintDocument& d) { shown << d; };
    ASSERT_EQ(window.Grants().size(), 1);
    TPayrollBonusRepository station(&Station());

    struct TChange {
        const char* Name;
        std::function<void()> Make;
        QStringList Amounts;  // the "Kwota" cells of the statement's rows, in its order
    };
    const QList<TChange> changes = {
        {"the amount of a grant changed",
         [&] {
             TBonusGrant g = station.GetBonusGrants(CompanyId, 2025, Employee).first();
             g.Amount = M("800");
             station.SaveBonusGrant(g, QStringLiteral("ewa"));
         },
         {QStringLiteral("800,00")}},
        {"a grant added",
         [&] {
             TBonusGrant g = grantOf(other);
             g.Amount = M("300");
             station.SaveBonusGrant(g, QStringLiteral("ewa"));
         },
         {QStringLiteral("800,00"), QStringLiteral("300,00")}},
        {"a grant deleted", [&] { station.DeleteBonusGrant(kowalska.Id); }, {QStringLiteral("300,00")}},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        change.Make();
        shown.clear();
        ButtonOf(&window, QStringLiteral("Zestawienie"))->click();
        ASSERT_EQ(shown.size(), 1);
        QStringList amounts;
        for (const TPrintRow& row : shown[0].Sections[0].Rows)
            amounts << row.Cells[4];
        QStringList expected = change.Amounts;
        std::sort(expected.begin(), expected.end());
        std::sort(amounts.begin(), amounts.end());
        EXPECT_EQ(amounts, expected);
        EXPECT_EQ(GridColumnTexts(window.GrantView(), 7).size(), change.Amounts.size()) << "the window shows them too";
        EXPECT_EQ(window.StatusText(),
                  QStringLiteral("Premie zmieniły się od wyświetlenia - lista i zestawienie pokazują ich stan bieżący."));
    }
}

// Leave entered after the card was shown is on the card printed.
TEST_F(TReadAtTheClickTest, TimeCardPrintedHoldsAnAbsenceEnteredElsewhere)
{
    Hire("6000");
    TfrmWorkSchedules worktime(nullptr, Payroll.get(), Company, Access, Today);
    QList<TPrintDocument> printed;
    worktime.ShowDocument = [&](const TPrintDocument& d) { printed << d; };
    TfrmAbsences absences(nullptr, Payroll.get(), Company, Access, Today);
    absences.Editor = [&](TAbsence& a) {
        TfrmAbsence d(nullptr, Payroll.get(), Company, a, Access);
        d.PersonCombo()->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(d.Persons(), Employee)));
        d.KindCombo()->setCurrentIndex(int(akLeave));
        d.FromEdit()->setDate(QDate(2025, 3, 4));
        d.ToEdit()->setDate(QDate(2025, 3, 4));
        if (!d.Save()) {
            ADD_FAILURE() << d.StatusText().toStdString();
            return false;
        }
        a = d.Absence();
        return true;
    };
    struct TEntry {
        const char* Name;
        QDate Day;
        std::function<void(const QDate&)> Enter;
    };
    const QList<TEntry> entries = {
        {"in the absences window", QDate(2025, 3, 4), [&](const QDate&) { ASSERT_TRUE(absences.AddAbsence()); }},
        {"on another workstation", QDate(2025, 3, 6),
         [&](const QDate& day) {
             TAbsence a = NewAbsence(CompanyId, Employee, akLeave, day, day);
             Station().SaveAbsence(a, QStringLiteral("ewa"));
         }},
    };
    for (const TEntry& entry : entries) {
        SCOPED_TRACE(entry.Name);
        ASSERT_TRUE(RowOf(WorkTimeCardDocument(Company, QString(), worktime.Settings(), worktime.Card()),
                          FormatPrintDate(entry.Day))
                        .value(9)
                        .isEmpty());
        entry.Enter(entry.Day);
        printed.clear();
        ASSERT_TRUE(worktime.PrintCardButton()->isEnabled());
        worktime.PrintCardButton()->click();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(RowOf(printed[0], FormatPrintDate(entry.Day)).value(9), AbsenceCardSymbol(akLeave));
    }
    // The window's own card shows both days as well.
    EXPECT_TRUE(worktime.StatusText().contains(QStringLiteral("zmieniła się od wyświetlenia")))
        << worktime.StatusText().toStdString();
}

// A list deleted on another workstation is not printed from the window's copy.
TEST_F(TReadAtTheClickTest, ListPrintoutOfAListGoneOrChangedOnAnotherWorkstation)
{
    Hire("6000");
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TPayroll april = List(2025, 4);
    Payroll->AddEmployees(april.Id);
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    QList<qint32> printed;
    lists.SetPrintProc([&](const TPayroll& p) { printed << p.Id; });

    // Recalculated there with a raise: printed, and the window says it changed.
    TEmploymentContract c = Payroll->GetContracts(CompanyId, Employee).first();
    c.MonthlySalary = M("6500");
    Station().SaveContract(c, QStringLiteral("ewa"));
    ASSERT_TRUE(lists.SelectPayroll(march.Id));
    const QString shownGross = lists.View()->DisplayText(lists.View()->FocusedRecord(), 6);
    EXPECT_TRUE(lists.PrintPayroll());
    EXPECT_EQ(printed, QList<qint32>{march.Id});
    EXPECT_NE(lists.View()->DisplayText(lists.View()->FocusedRecord(), 6), shownGross);
    EXPECT_EQ(lists.StatusText(), QStringLiteral("Lista płac %1 zmieniła się od wyświetlenia - okno i wydruk pokazują "
                                                 "jej stan bieżący.")
                                      .arg(march.Number));

    // Deleted there: nothing printed, the clerk is told.
    printed.clear();
    ASSERT_TRUE(lists.SelectPayroll(april.Id));
    Station().DeletePayroll(april.Id);
    EXPECT_FALSE(lists.PrintPayroll());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(lists.StatusText(), QStringLiteral("Listy płac %1 już nie ma - usunięto ją w innym oknie albo na innym "
                                                 "stanowisku.")
                                      .arg(april.Number));
    EXPECT_EQ(TPayrollArrayHelper::IndexOfId(lists.Items(), april.Id), -1);
}

// Approved here, withdrawn on another workstation: the printout reads the
// list as a draft, and so do the grid and the status line after it.
TEST_F(TReadAtTheClickTest, ListsWindowShowsWhatTheListPrintoutReadAfterAWithdrawalOnAnotherWorkstation)
{
    Hire("6000");
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.show();
    QList<TPayroll> printed;
    lists.SetPrintProc([&](const TPayroll& p) { printed << p; });
    ASSERT_TRUE(lists.SelectPayroll(march.Id));
    ASSERT_TRUE(lists.ApprovePayroll());
    ASSERT_EQ(lists.StatusText(), QStringLiteral("Zatwierdzono listę płac %1.").arg(march.Number));
    const int stateColumn = lists.View()->ColumnCount() - 1;
    ASSERT_EQ(lists.View()->DisplayText(lists.View()->FocusedRecord(), stateColumn), QStringLiteral("Zatwierdzona"));

    Station().UnapprovePayroll(march.Id, QStringLiteral("ewa"));
    ASSERT_TRUE(lists.PrintPayroll());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Status, prsDraft);
    EXPECT_EQ(lists.View()->DisplayText(lists.View()->FocusedRecord(), stateColumn), QStringLiteral("Robocza"));
    EXPECT_EQ(lists.Items()[lists.SelectedIndex()].Status, prsDraft);
    EXPECT_NE(lists.StatusText(), QStringLiteral("Zatwierdzono listę płac %1.").arg(march.Number));
    EXPECT_EQ(lists.StatusText(), QStringLiteral("Lista płac %1 zmieniła się od wyświetlenia - okno i wydruk pokazują "
                                                 "jej stan bieżący.")
                                      .arg(march.Number));
    // The commands follow what was read: a draft is approved, not withdrawn.
    EXPECT_TRUE(lists.ApproveButton()->isEnabled());
}

// The same printed from the list's own window over the lists window: the
// list window says the list changed, and the lists window behind it shows
// the list as the printout read it, its "Zatwierdzono …" gone.
TEST_F(TReadAtTheClickTest, ListWindowPrintoutAfterAWithdrawalOnAnotherWorkstationLeavesTheListsWindowShowingIt)
{
    Hire("6000");
    TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, Today);
    lists.show();
    ASSERT_TRUE(lists.SelectPayroll(march.Id));
    ASSERT_TRUE(lists.ApprovePayroll());
    ASSERT_EQ(lists.StatusText(), QStringLiteral("Zatwierdzono listę płac %1.").arg(march.Number));
    DeliverPendingDataChanges();
    ASSERT_TRUE(Payroll->FindPayroll(march.Id, march));

    TfrmPayroll dialog(nullptr, Payroll.get(), Company, march, Access, Today);
    QList<TPayroll> printed;
    dialog.SetPrintProc([&](const TPayroll& p) { printed << p; });
    dialog.show();
    Station().UnapprovePayroll(march.Id, QStringLiteral("ewa"));
    ASSERT_TRUE(dialog.PrintPayroll());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Status, prsDraft);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Lista płac %1 zmieniła się od wyświetlenia - okno i wydruk "
                                                  "pokazują jej stan bieżący.")
                                       .arg(march.Number));
    DeliverPendingDataChanges();
    const int stateColumn = lists.View()->ColumnCount() - 1;
    const int row = TPayrollArrayHelper::IndexOfId(lists.Items(), march.Id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(lists.View()->DisplayText(row, stateColumn), QStringLiteral("Robocza"));
    EXPECT_NE(lists.StatusText(), QStringLiteral("Zatwierdzono listę płac %1.").arg(march.Number));
}
