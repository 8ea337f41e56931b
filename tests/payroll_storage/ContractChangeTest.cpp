// Changes of contract terms, the terms in force on a day and the warnings
// shown beside a contract.
#include "tests/payroll_storage/PayrollTestDatabase.h"

#include "domain/uMoney.h"
#include "domain/uWorkSchedule.h"

namespace {

class ContractChanges : public TPayrollContractsTest {};

// Takes a change through insert, refusal and update in turn. SaveChange works on the caller's
// record: it fills in the id, trims the texts and clears the pay amount that the contract's pay
// kind does not use.
TEST_F(ContractChanges, SaveRulesAndTheAmountThePayKindDoesNotUse)
{
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    // A change has to begin after the contract does: 1 January, the contract's own first day, is
    // refused, and 2 January just below is accepted.
    TEmploymentChange onStart = MakeChange(c, QDate(2025, 1, 1), 5500);
    EXPECT_THROW(Payroll->SaveChange(onStart, QStringLiteral("kadry")), EPayrollError);

    TEmploymentChange z = MakeChange(c, QDate(2025, 1, 2), 5500);
    z.Position = QStringLiteral("  Główna księgowa ");
    // The contract is paid monthly, so this rate must come out as zero both in z and in the stored
    // row.
    z.HourlyRate = Currency::fromInt(40);
    Payroll->SaveChange(z, QStringLiteral(" kadry "));
    EXPECT_NE(z.Id, 0);
    EXPECT_EQ(z.Position, Q("Główna księgowa"));
    EXPECT_EQ(z.HourlyRate, Currency());
    const TEmploymentChanges stored = Payroll->GetChanges(c.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].ValidFrom, QDate(2025, 1, 2));
    EXPECT_EQ(stored[0].MonthlySalary, Currency::fromInt(5500));
    EXPECT_EQ(stored[0].HourlyRate, Currency());
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(stored[0].CreatedAt, Now);

    // A separate record for a day already taken. The refusal goes by contract and day, not by what
    // the change contains, so the different salary does not help.
    TEmploymentChange twin = MakeChange(c, QDate(2025, 1, 2), 6000);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveChange(twin, QStringLiteral("kadry")); },
                                      Q("Zmiana warunków od tego dnia już jest - popraw ją zamiast dodawać nową."));
    z.MonthlySalary = Currency::fromInt(5600);  // the same change again, with its own date
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    EXPECT_EQ(Payroll->GetChanges(c.Id).first().MonthlySalary, Currency::fromInt(5600));

    TEmploymentChange orphan = MakeChange(c, QDate(2025, 3, 1), 6000);
    // The only contract stored so far is c, so this id belongs to none.
    orphan.ContractId = c.Id + 100;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveChange(orphan, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono umowy o pracę - zapisz najpierw umowę."));

    // An hourly contract keeps no monthly salary in its changes.
    TEmploymentContract h = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 0);
    h.PayKind = epkHourly;
    h.HourlyRate = Currency::fromInt(35);
    Payroll->SaveContract(h, QStringLiteral("kadry"));
    // The mirror of the monthly case: the 9000 passed as monthly salary is dropped and the hourly
    // 38 set below is kept.
    TEmploymentChange hz = MakeChange(h, QDate(2025, 6, 1), 9000);
    hz.HourlyRate = Currency::fromInt(38);
    Payroll->SaveChange(hz, QStringLiteral("kadry"));
    EXPECT_EQ(Payroll->GetChanges(h.Id).first().MonthlySalary, Currency());
    EXPECT_EQ(Payroll->GetChanges(h.Id).first().HourlyRate, Currency::fromInt(38));
}

// A change deleted by another user while this one edits it is not written
// again, and the save says so instead of reporting success.
TEST_F(ContractChanges, SavingAChangeDeletedMeanwhileIsRefused)
{
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    TEmploymentChange z = MakeChange(c, QDate(2025, 4, 1), 5500);
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    // The other user gets a connection and a repository of their own, so Payroll learns of the
    // deletion only from the database.
    auto other = Connect();
    TPayrollRepository theirs(other.get(), nullptr, nullptr);
    theirs.DeleteChange(z.Id);

    // z still carries the id of the deleted row, so this save is an update. Treating the missing
    // row as a new change would bring back what the other user removed.
    z.MonthlySalary = Currency::fromInt(5800);
    const QString deleted = Q("Nie znaleziono zmiany warunków - mogła zostać usunięta.");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveChange(z, QStringLiteral("kadry")); }, deleted);
    EXPECT_TRUE(Payroll->GetChanges(c.Id).isEmpty());
    Payroll->DeleteChange(z.Id);  // gone already: nothing to do

    // Deleted after the save's checks, just before its update: the update
    // changes no row, and that is a refusal too.
    TEmploymentChange late = MakeChange(c, QDate(2025, 5, 1), 5500);
    Payroll->SaveChange(late, QStringLiteral("kadry"));
    // The clock serves as a hook into the middle of SaveChange: it is asked for the time after the
    // checks have passed and before the update runs. If the time were read before the checks, they
    // would give the same message and the update that changes no row would go untested. The lambda
    // refers to locals of this test, so it must not be called once they are gone.
    Payroll->SetClock([&] {
        theirs.DeleteChange(late.Id);
        return Now;
    });
    late.MonthlySalary = Currency::fromInt(5900);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveChange(late, QStringLiteral("kadry")); }, deleted);
    EXPECT_TRUE(Payroll->GetChanges(c.Id).isEmpty());
}

// A change stays with the contract it was stored for, whatever the record says.
TEST_F(ContractChanges, ChangeKeepsItsContract)
{
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    const TEmploymentContract d = AddContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 4000);
    TEmploymentChange z = MakeChange(c, QDate(2025, 4, 1), 5500);
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    // The record now names contract d, but its id is that of a change of c. The save goes by the
    // stored row, puts c back into z.ContractId and updates the salary there, leaving d without
    // changes.
    z.ContractId = d.Id;
    z.MonthlySalary = Currency::fromInt(5600);
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    EXPECT_EQ(z.ContractId, c.Id);
    EXPECT_EQ(Payroll->GetChanges(c.Id).first().MonthlySalary, Currency::fromInt(5600));
    EXPECT_TRUE(Payroll->GetChanges(d.Id).isEmpty());
}

// TermsOn gives the latest change that has begun by the day asked about, or the contract's own
// terms when none has.
TEST_F(ContractChanges, TermsOnADay)
{
    TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    TEmploymentChange april = MakeChange(c, QDate(2025, 4, 1), 5500);
    april.WorkTimeNumerator = 1;
    april.WorkTimeDenominator = 2;
    april.Position = QStringLiteral("Kasjerka");
    Payroll->SaveChange(april, QStringLiteral("kadry"));

    // One day before the change: the terms come from the contract itself, and ValidFrom is its
    // start date.
    TEmploymentTerms before = Payroll->TermsOn(c, QDate(2025, 3, 31));
    EXPECT_EQ(before.ValidFrom, QDate(2025, 1, 1));
    EXPECT_EQ(before.MonthlySalary, Currency::fromInt(5000));
    EXPECT_EQ(before.WorkTimeDenominator, 1);
    // A change counts from its own first day, so 1 April already has the new salary, the half-time
    // fraction and the new position.
    TEmploymentTerms from = Payroll->TermsOn(c, QDate(2025, 4, 1));
    EXPECT_EQ(from.ValidFrom, QDate(2025, 4, 1));
    EXPECT_EQ(from.MonthlySalary, Currency::fromInt(5500));
    EXPECT_EQ(from.WorkTimeDenominator, 2);
    EXPECT_EQ(from.Position, QStringLiteral("Kasjerka"));
    EXPECT_EQ(from.PayKind, epkMonthly);

    // Two changes of one day written outside these rules: the later id wins.
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od, stanowisko, "
                               "wynagrodzenie) VALUES (:u, '2025-04-01', 'Kierownik', 7000)"),
                {{QStringLiteral("u"), c.Id}});
    // SaveChange would refuse a second change for 1 April, hence the direct insert. Both rows are
    // in force on 31 December, and the inserted one gives 7000 where the earlier one would give
    // 5500.
    EXPECT_EQ(Payroll->TermsOn(c, QDate(2025, 12, 31)).MonthlySalary, Currency::fromInt(7000));
}

// Runs the contract tests with a repository that has payroll rates, since the check of the salary
// against the minimum wage needs a figure to compare with.
class ContractWarnings : public TPayrollContractsTest {
protected:
    void SetUp() override
    {
        TPayrollContractsTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on with a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // Released first because the assignment below builds the new repository before it drops
        // the old one, and two of them would share one connection for a moment.
        Payroll.reset();
        Payroll = std::make_unique<TPayrollRepository>(Db.get(), std::make_shared<TTestPayrollRates>(), nullptr);
        // The new repository does not know the clock given to the old one. The lambda reads Now at
        // each call, so a test can move the time by changing that field.
        Payroll->SetClock([this] { return Now; });
    }

    TEmploymentContract Dated(const char* number, TEmploymentKind kind, const QDate& start, const QDate& end)
    {
        TEmploymentContract c = MakeContract(Q(number), start, 6000);
        c.Kind = kind;
        c.EndDate = end;
        Payroll->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
};

// The contract c is never saved here: the warnings are worked out from the record passed in, which
// lets a test change one field and ask again.
TEST_F(ContractWarnings, EquivalentSystemAndMinimumWageForTheFraction)
{
    TEmploymentContract c = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 6000);
    EXPECT_TRUE(Payroll->ContractWarnings(c, QDate()).isEmpty());
    c.WorkTimeSystem = wtsEquivalent;
    EXPECT_TRUE(Payroll->ContractWarnings(c, QDate()).isEmpty());
    // The equivalent system alone gives no warning, as the check above shows; together with a
    // settlement period of 2 months it does.
    c.SettlementMonths = 2;
    EXPECT_EQ(Payroll->ContractWarnings(c, QDate()),
              QStringList{Q("System równoważny z okresem rozliczeniowym 2 mies. - tylko w szczególnie uzasadnionych "
                            "przypadkach (do 3 miesięcy) albo przy pracach sezonowych lub zależnych od warunków "
                            "atmosferycznych (do 4) - art. 135 § 2-3 KP.")});

    // A third of 4666 zł is 1555,33 zł to the grosz.
    struct TCase {
        const char* Name;
        int Numerator, Denominator;
        Currency Salary;
        TEmploymentPayKind PayKind;
        bool Warned;
    };
    // The limit is 4666 times the fraction, rounded to the grosz. Half time gives 2333.00, which
    // is itself enough. A third gives 1555.3333, rounded to 1555.33, so 1555.33 passes and 1555.32
    // is warned about; against an unrounded limit 1555.33 would fail too. The second argument of
    // fromParts is in ten-thousandths, so 3300 means 33 groszy. A zero salary and hourly pay are
    // not compared at all.
    const QList<TCase> cases{
        {"half time below half", 1, 2, Currency::fromInt(2000), epkMonthly, true},
        {"half time at half", 1, 2, Currency::fromInt(2333), epkMonthly, false},
        {"third exactly at the minimum", 1, 3, Currency::fromParts(1555, 3300), epkMonthly, false},
        {"third a grosz below", 1, 3, Currency::fromParts(1555, 3200), epkMonthly, true},
        {"no salary", 1, 2, Currency(), epkMonthly, false},
        {"hourly paid", 1, 2, Currency::fromInt(1), epkHourly, false},
    };
    for (const TCase& k : cases) {
        TEmploymentContract t = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 0);
        t.WorkTimeNumerator = k.Numerator;
        t.WorkTimeDenominator = k.Denominator;
        t.MonthlySalary = k.Salary;
        t.PayKind = k.PayKind;
        // Only the number of warnings is checked here; the wording is checked once, on the
        // half-time contract below.
        EXPECT_EQ(Payroll->ContractWarnings(t, QDate()).size(), k.Warned ? 1 : 0) << k.Name;
    }
    TEmploymentContract half = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 2000);
    // The numerator stays at 1, which makes this half time: 2000 is below 2333.
    half.WorkTimeDenominator = 2;
    EXPECT_EQ(Payroll->ContractWarnings(half, QDate()),
              QStringList{Q("Wynagrodzenie %1 jest niższe niż minimalne przy etacie 1/2 (%2).")
                              .arg(FormatMoney(Currency::fromInt(2000)), FormatMoney(Currency::fromInt(2333)))});
    // The terms in force on the day count: a change to full time.
    Payroll->SaveContract(half, QStringLiteral("kadry"));
    // The salary stays at 2000 and only the fraction changes, so the two days asked about below
    // differ in nothing but the work time.
    TEmploymentChange full = MakeChange(half, QDate(2025, 7, 1), 2000);
    full.WorkTimeDenominator = 1;
    Payroll->SaveChange(full, QStringLiteral("kadry"));
    EXPECT_EQ(Payroll->ContractWarnings(half, QDate(2025, 6, 30)).size(), 1);
    // The record passed in still says half time. The 1/1 in the message comes from the stored
    // change, which is in force from this very day.
    EXPECT_TRUE(Payroll->ContractWarnings(half, QDate(2025, 7, 1)).first().contains(Q("przy etacie 1/1")));

    // No minimum wage on the day: its error is a warning, not a failure.
    EXPECT_EQ(Payroll->ContractWarnings(half, QDate(2024, 12, 31)),
              QStringList{Q("Brak wartości wskaźnika „Minimalne wynagrodzenie” na dzień 2024-12-31.")});
}

// The allowed probation depends on the length of the fixed-term contract that begins the day after
// it: 1 month when that contract is shorter than 6 months, 2 months from 6 months up to less than
// 12, and no warning for the 10 weeks tried here from 12 months on.
TEST_F(ContractWarnings, ProbationLongerThanTheFollowingFixedTermAllows)
{
    const QString one = Q("Okres próbny przekracza 1 mies. dopuszczalne przy umowie na czas określony, która po nim "
                          "następuje (art. 25 § 2 Kodeksu pracy).");
    const QString two = Q("Okres próbny przekracza 2 mies. dopuszczalne przy umowie na czas określony, która po nim "
                          "następuje (art. 25 § 2 Kodeksu pracy).");
    struct TCase {
        const char* Name;
        QDate ProbationEnd;  // probation from 1 January 2025
        QDate FixedStart, FixedEnd;
        // Empty when no warning is expected.
        QString Warning;
    };
    // Both ends of a period count. 12 February to 11 June is 4 months, so 1 month is allowed and a
    // probation lasting until 11 February is too long. 12 February to 11 August is exactly 6
    // months, which already allows 2, and the same probation fits. In the last row 12 February is
    // left free, so the fixed term does not follow the probation directly and the rule does not
    // apply.
    const QList<TCase> cases{
        {"6 weeks before 4 months", QDate(2025, 2, 11), QDate(2025, 2, 12), QDate(2025, 6, 11), one},
        {"exactly a month before 4 months", QDate(2025, 1, 31), QDate(2025, 2, 1), QDate(2025, 5, 31), QString()},
        {"6 weeks before exactly 6 months", QDate(2025, 2, 11), QDate(2025, 2, 12), QDate(2025, 8, 11), QString()},
        {"10 weeks before 8 months", QDate(2025, 3, 11), QDate(2025, 3, 12), QDate(2025, 11, 11), two},
        {"exactly 2 months before 8 months", QDate(2025, 2, 28), QDate(2025, 3, 1), QDate(2025, 10, 31), QString()},
        {"10 weeks before a year", QDate(2025, 3, 11), QDate(2025, 3, 12), QDate(2026, 3, 11), QString()},
        {"a day between them", QDate(2025, 2, 11), QDate(2025, 2, 13), QDate(2025, 6, 11), QString()},
    };
    int n = 0;
    for (const TCase& k : cases) {
        // A person for each case, so that contracts of earlier cases are not taken for neighbours
        // of this one. n grows by two per case, which keeps both the person's digits and the
        // contract numbers different: UP/1 and UP/2, then UP/3 and UP/4.
        const qint32 person = AddPersonRow(QStringLiteral("Osoba"), QStringLiteral("9001010%1").arg(1000 + n, 4, 10, QLatin1Char('0')));
        TEmploymentContract probation = MakeContract(QStringLiteral("UP/%1/2025").arg(++n), QDate(2025, 1, 1), 6000, person);
        probation.Kind = ekProbation;
        probation.EndDate = k.ProbationEnd;
        Payroll->SaveContract(probation, QStringLiteral("kadry"));
        TEmploymentContract fixed = MakeContract(QStringLiteral("UP/%1/2025").arg(++n), k.FixedStart, 6000, person);
        fixed.Kind = ekFixedTerm;
        fixed.EndDate = k.FixedEnd;
        Payroll->SaveContract(fixed, QStringLiteral("kadry"));
        // Only the probation is passed in; the contract that follows it has to be found in
        // storage, so both are saved before this call.
        const QStringList warnings = Payroll->ContractWarnings(probation, QDate());
        if (k.Warning.isEmpty())
            EXPECT_TRUE(warnings.isEmpty()) << k.Name << ": " << warnings.join(u'|').toStdString();
        else
            EXPECT_EQ(warnings, QStringList{k.Warning}) << k.Name;
        // The same warning stands beside the fixed-term contract.
        EXPECT_EQ(Payroll->ContractWarnings(fixed, QDate()), warnings) << k.Name;
    }
    // A probation being edited, not yet saved, is checked too.
    const qint32 person = AddPersonRow(QStringLiteral("Nowa"), QStringLiteral("92050512345"));
    TEmploymentContract fixed = MakeContract(QStringLiteral("UP/99/2025"), QDate(2025, 2, 12), 6000, person);
    fixed.Kind = ekFixedTerm;
    fixed.EndDate = QDate(2025, 6, 11);
    Payroll->SaveContract(fixed, QStringLiteral("kadry"));
    // Only the fixed-term contract is stored. The draft ends on 11 February, the day before that
    // one starts, so the limit of 1 month applies to it as in the first case above.
    TEmploymentContract draft = MakeContract(QStringLiteral("UP/100/2025"), QDate(2025, 1, 1), 6000, person);
    draft.Kind = ekProbation;
    draft.EndDate = QDate(2025, 2, 11);
    EXPECT_EQ(Payroll->ContractWarnings(draft, QDate()), QStringList{one});
}

}  // namespace
