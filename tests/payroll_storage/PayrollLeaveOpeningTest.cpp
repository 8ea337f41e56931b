// Leave adjustments, leave limits, the leave equivalent, opening data and who
// pays sickness benefits, stored through the payroll repository on a real
// SQLite file.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uPayrollLeave.h"

// Drives the payroll repository through leave corrections, absences, contracts and opening data,
// then checks what it computes or refuses afterwards. A test stores its rows first and reads the
// result back through LeaveYear, SicknessSettings or a payroll item, so the figures come from
// stored data. Refusals are compared by message, and the values tried sit on both sides of a
// limit. Several tests build on the rows they saved earlier, so the order of their steps matters.
class PayrollLeave : public TPayrollItemsTest {
protected:
    TAbsence Absence(TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        return NewAbsence(CompanyId, Employee, kind, from, to);
    }
    // The record is dropped after saving, so a caller sees only whether the save throws. That
    // suits the limit tests, which read the effect through the next save or LeaveYear.
    void Save(TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        TAbsence a = Absence(kind, from, to);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
    }
    // The correction belongs to 2025 and to the fixture's employee. Hours arrive as decimal text,
    // so edge values such as 1000.01 can be given to the hundredth.
    TLeaveAdjustment Adjustment(const char* hours, const QString& text = QStringLiteral("urlop zaległy"))
    {
        TLeaveAdjustment k;
        k.CompanyId = CompanyId;
        k.PersonId = Employee;
        k.Year = 2025;
        k.Hours = M(hours);
        k.Description = text;
        return k;
    }
};

TEST_F(PayrollLeave, AdjustmentHoursAndDescription)
{
    Hire("6000");
    const QString hoursError = Q("Korekta urlopu: godziny różne od zera, najwyżej 1000 (ujemne - zmniejszenie).");
    // The accepted rows feed the checks after the loop: four pass, and their hours add up to 0.5 +
    // 1000 - 1000 + 8 = 8.5. Adding or changing an accepted row means changing those two figures
    // as well.
    struct TCase {
        const char* Hours;
        QString Text;
        QString Error;
    } cases[] = {
        {"0.5", Q("zaległy"), {}},
        {"1000", Q("zaległy"), {}},
        {"-1000", Q("zaległy"), {}},
        {"0", Q("zaległy"), hoursError},
        {"1000.01", Q("zaległy"), hoursError},
        {"-1000.01", Q("zaległy"), hoursError},
        {"8", QString(200, u'x'), {}},
        {"8", QStringLiteral("  ") + QString(201, u'x'), Q("Opis korekty - najwyżej 200 znaków.")},
        {"8", Q("   "), Q("Podaj opis korekty (np. urlop zaległy z poprzedniego programu).")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Hours);
        TLeaveAdjustment k = Adjustment(c.Hours, c.Text);
        if (c.Error.isEmpty()) {
            // The repository writes back into k: the new id, the user without the blanks around
            // the name, and the person's name, which the helper never set.
            Payroll->AddLeaveAdjustment(k, QStringLiteral(" kadry "));
            EXPECT_GT(k.Id, 0);
            EXPECT_EQ(k.CreatedBy, QStringLiteral("kadry"));
            EXPECT_EQ(k.PersonName, QStringLiteral("Kowalska Anna"));
        } else {
            ExpectErrorMessage<EPayrollError>([&] { Payroll->AddLeaveAdjustment(k, QStringLiteral("kadry")); }, c.Error);
        }
    }
    const TLeaveAdjustments stored = Payroll->PersonLeaveAdjustments(Employee);
    // Stops the test here when the count is wrong, because first() below needs a list that is not
    // empty.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(Payroll->LeaveYear(Employee, 2025).AdjustHours, M("8.5"));
    // The list was read before the deletion, so first() names the same id both times. The second
    // call finds no such row and must not throw, which leaves three of the four corrections.
    Payroll->DeleteLeaveAdjustment(stored.first().Id);
    Payroll->DeleteLeaveAdjustment(stored.first().Id);  // gone: nothing to do
    EXPECT_EQ(Payroll->GetLeaveAdjustments(CompanyId, Employee, 2025).size(), 3);
    EXPECT_TRUE(Payroll->PersonLeaveAdjustments(Employee + 100).isEmpty());
}

TEST_F(PayrollLeave, LimitsOfTheYear)
{
    Hire("6000");
    // Four days on demand are allowed, the fifth is not.
    for (int day : {3, 4, 5, 6})
        Save(akLeaveOnDemand, QDate(2025, 3, day), QDate(2025, 3, day));
    // 3-6 March were saved as four separate absences, so the limit has to be summed over the
    // stored rows of the year and not checked within one absence. 10 March is a Monday, so it
    // would count as a fifth day.
    ExpectErrorMessage<EPayrollError>([&] { Save(akLeaveOnDemand, QDate(2025, 3, 10), QDate(2025, 3, 10)); },
                                      Q("Urlop na żądanie w 2025 r.: najwyżej 4 dni (art. 167² KP)."));
    // Two days of child care are 16 hours; a third day is refused.
    Save(akChildCare, QDate(2025, 4, 1), QDate(2025, 4, 2));
    ExpectErrorMessage<EPayrollError>([&] { Save(akChildCare, QDate(2025, 4, 3), QDate(2025, 4, 3)); },
                                      Q("Opieka nad dzieckiem (art. 188 KP) w 2025 r.: najwyżej 2 dni albo 16 godz."));
    // Monday to Friday uses up all five days in a single absence. The next attempt is on Monday 12
    // May, because a weekend day would not show that the limit is reached.
    Save(akCarerLeave, QDate(2025, 5, 5), QDate(2025, 5, 9));
    ExpectErrorMessage<EPayrollError>([&] { Save(akCarerLeave, QDate(2025, 5, 12), QDate(2025, 5, 12)); },
                                      Q("Urlop opiekuńczy (art. 173¹ KP) w 2025 r.: najwyżej 5 dni."));
}

TEST_F(PayrollLeave, LeaveAcrossNewYearIsCheckedAgainstBothYears)
{
    // Data in the program from 2025 only: nothing is carried into 2025, and
    // 2026 carries what is left of 2025.
    Hire("6000");
    const TLeaveYear year = Payroll->LeaveYear(Employee, 2025);
    EXPECT_EQ(year.CarryHours, Currency());
    // Use up all of 2025 but the last two working days of the year.
    const Currency entitlement = LeaveAvailableHours(year);
    // The hours given here are overwritten by the next line, which needs the computed entitlement.
    TLeaveAdjustment k = Adjustment("-1");
    // Leaves exactly 16 hours whatever the entitlement is: with 160 hours available the correction
    // would be -144. The available hours were read before the correction is stored, so it does not
    // affect its own size.
    k.Hours = -(entitlement - M("16"));
    Payroll->AddLeaveAdjustment(k, QStringLiteral("kadry"));
    // 29-31 December are three working days: 2025 fails first.
    try {
        // Three days of 8 hours make 24, over the 16 left in 2025. The catch looks at the start
        // and the end of the message only, so the wording between them is not pinned down.
        Save(akLeave, QDate(2025, 12, 29), QDate(2026, 1, 2));
        ADD_FAILURE() << "no error";
    } catch (const EPayrollError& e) {
        EXPECT_TRUE(e.message().startsWith(Q("Urlop wypoczynkowy w 2025 r. przekracza wymiar: do wykorzystania 16 godz.")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(Q("Urlop zaległy sprzed programu wpisz jako korektę urlopu.")));
    }
    // 30 and 31 December take 16 hours, exactly what is left, so reaching the limit is allowed.
    // The part after New Year is charged to 2026: 1 January is a holiday, which leaves the 8 hours
    // of 2 January. The refused attempt above adds nothing to them.
    EXPECT_NO_THROW(Save(akLeave, QDate(2025, 12, 30), QDate(2026, 1, 2)));
    const TLeaveYear next = Payroll->LeaveYear(Employee, 2026);
    EXPECT_EQ(next.UsedHours, M("8"));  // 2 January
}

TEST_F(PayrollLeave, LeaveEquivalentOnlyWhenEmploymentEnds)
{
    // The first contract ends on 30 June in each case. A start on 1 July continues the employment
    // and nothing is paid out, while a start on 2 July leaves 1 July uncovered and the equivalent
    // is due.
    struct TCase {
        const char* Name;
        QDate NextStart;  // null: no later contract
        bool Equivalent;
    } cases[] = {
        {"employment ends", QDate(), true},
        {"a new contract the next day", QDate(2025, 7, 1), false},
        {"a new contract after a one-day gap", QDate(2025, 7, 2), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new person for each case keeps the contracts of one case from deciding the result of
        // another.
        const qint32 person = AddEmployee(QString::fromUtf8(c.Name).left(20));
        TEmploymentContract first = MakeContract(QStringLiteral("UP/%1/2025").arg(++NextContract), QDate(2025, 1, 1), 6000, person);
        first.Kind = ekFixedTerm;
        first.EndDate = QDate(2025, 6, 30);
        Payroll->SaveContract(first, QStringLiteral("kadry"));
        if (c.NextStart.isValid())
            AddContract(QStringLiteral("UP/%1/2025").arg(++NextContract), c.NextStart, 6000, person);
        const TPayroll june = List(2025, 6);
        // The later contract has to be stored before this call, because the June item is worked
        // out here and depends on whether employment goes on.
        Payroll->AddEmployees(june.Id);
        const TPayrollItem item = ItemOf(june, first);
        const bool paid = std::any_of(item.Components.begin(), item.Components.end(),
                                      [](const TPayComponent& p) { return p.Kind == pckLeaveEquivalent; });
        EXPECT_EQ(paid, c.Equivalent);
        // Removes the list so that the next case begins with a new one for June.
        Payroll->DeletePayroll(june.Id);
    }
}

TEST_F(PayrollLeave, OpeningDataValidatedKeptAndRecalculated)
{
    Hire("6000");
    // One record is carried through the whole test and corrected step by step, so each refusal
    // comes from the value changed just before it.
    TPayrollOpening o = NewPayrollOpening(CompanyId, Employee, 2025, QDate(2025, 1, 1));
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveOpening(o, QStringLiteral("kadry")); },
        Q("Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się."));
    o.TransitionDate = QDate(2025, 4, 1);
    o.SickPayDays = 34;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveOpening(o, QStringLiteral("kadry")); },
                                      Q("Dni wynagrodzenia chorobowego w roku: 0-33."));
    o.SickPayDays = 33;
    // The day of transition itself is refused. 31 March, set further down, is the latest start
    // accepted for a transition on 1 April.
    o.IncapacityFrom = QDate(2025, 4, 1);
    o.BenefitDays = 10;
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveOpening(o, QStringLiteral("kadry")); },
        Q("Niezdolność do pracy z poprzedniego programu musi zaczynać się przed dniem przejścia."));
    o.IncapacityFrom = QDate(2025, 3, 31);
    o.Revenue = M("18000");
    o.Notes = QStringLiteral("  z programu X ");
    Payroll->SaveOpening(o, QStringLiteral(" kadry "));
    EXPECT_GT(o.Id, 0);
    EXPECT_EQ(o.Notes, QStringLiteral("z programu X"));
    EXPECT_EQ(o.ModifiedBy, QStringLiteral("kadry"));

    // The sick days and the running incapacity reach the sickness settings.
    const TSicknessSettings settings = Payroll->SicknessSettings(Employee);
    EXPECT_EQ(settings.PriorIncapacityFrom, QDate(2025, 3, 31));
    // The earlier incapacity runs to the day before the transition, 1 April less one day. As it
    // also starts on 31 March, it is one day long.
    EXPECT_EQ(settings.PriorIncapacityTo, QDate(2025, 3, 31));
    EXPECT_EQ(settings.PriorBenefitDays, 10);
    ASSERT_EQ(settings.Previous.size(), 1);
    EXPECT_TRUE(settings.Previous.first().SameEmployer);

    // A second row of the year is refused; saving the row again is not.
    TPayrollOpening second = NewPayrollOpening(CompanyId, Employee, 2025, QDate(2025, 5, 1));
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveOpening(second, QStringLiteral("kadry")); },
        Q("Dane z poprzedniego programu pracownika Kowalska Anna na 2025 r. są już zapisane - popraw je."));
    // An update never moves the row to another company or person.
    const qint32 other = AddEmployee(QStringLiteral("Lis"));
    // The copy keeps the id of the stored row, so saving it is an update. The new revenue is
    // written and the changed person is ignored.
    TPayrollOpening moved = o;
    moved.PersonId = other;
    moved.Revenue = M("19000");
    Payroll->SaveOpening(moved, QStringLiteral("kadry"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT id_umowa_wykonawca || '|' || przychod FROM pracownik_dane_poczatkowe")),
              QStringLiteral("%1|19000").arg(Employee));

    // A row deleted meanwhile is not written back.
    Db->ExecSQL(QStringLiteral("DELETE FROM pracownik_dane_poczatkowe"));
    // The record still carries its id, so the save has to fail. Inserting it again would bring
    // back data that someone else deleted.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveOpening(o, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono danych początkowych - mogły zostać usunięte."));
    Payroll->DeleteOpening(o.Id);  // gone: nothing to do
}

TEST_F(PayrollLeave, OpeningRevenueCountsInTheYearAndDeleteRecalculates)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll may = List(2025, 5);
    Payroll->AddEmployees(may.Id);
    const Currency before = ItemOf(may, c).Net;
    TPayrollOpening o = NewPayrollOpening(CompanyId, Employee, 2025, QDate(2025, 5, 1));
    // The three amounts agree with each other: 1000000 of revenue less 1000 of costs gives the
    // base of 999000.
    o.Revenue = M("1000000");
    o.Costs = M("1000");
    o.TaxBase = M("999000");
    Payroll->SaveOpening(o, QStringLiteral("kadry"));
    // Far over the tax threshold: the May advance is taxed higher.
    EXPECT_LT(ItemOf(may, c).Net, before);
    // The list is not recalculated by the test. Saving and deleting the opening data must each
    // refresh the May item, and the net pay has to return to exactly the earlier amount.
    Payroll->DeleteOpening(o.Id);
    EXPECT_EQ(ItemOf(may, c).Net, before);
}

TEST_F(PayrollLeave, WhoPaysBenefitsByTheInsuredOnThe30thOfNovember)
{
    for (int n = 0; n < 20; ++n)
        AddContract(QStringLiteral("UP/%1/2024").arg(n + 1), QDate(2024, 1, 1), 6000, AddEmployee(QStringLiteral("P%1").arg(n)));
    // Exactly 20 insured is not over 20, so ZUS still pays. The fixture's own employee has no
    // contract here and is not counted.
    TPayrollBenefitsPayer payer = Payroll->BenefitsPayer(CompanyId, 2025);
    EXPECT_EQ(payer.Insured, 20);
    EXPECT_EQ(payer.CountDate, QDate(2024, 11, 30));
    EXPECT_FALSE(payer.PayerPays);
    EXPECT_EQ(payer.Text(), Q("Zasiłki w 2025 r. wypłaca ZUS (zgłoszonych do ubezpieczenia chorobowego 20 - stan na "
                              "30.11.2024; płatnik wypłaca przy ponad 20)."));
    // One more starting on 30 November counts; a second contract of a person does not.
    const qint32 last = AddEmployee(QStringLiteral("P20"));
    AddContract(QStringLiteral("UP/21/2024"), QDate(2024, 11, 30), 6000, last);
    EXPECT_EQ(Payroll->BenefitsPayer(CompanyId, 2025).Insured, 21);
    EXPECT_TRUE(Payroll->BenefitsPayer(CompanyId, 2025).PayerPays);
    // A company with nobody insured then counts on its first start of the year.
    const TPayrollBenefitsPayer fresh = Payroll->BenefitsPayer(CompanyId, 2024);
    EXPECT_EQ(fresh.CountDate, QDate(2024, 1, 1));
    EXPECT_EQ(fresh.Insured, 20);
}
