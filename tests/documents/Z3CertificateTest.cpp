/*
 * Checks the Z-3 certificate, which gives ZUS the pay and employment data for a sickness benefit.
 * TZ3Fixture supplies a salary of 6,000 on monthly lists and adds absences day by day, and
 * BuildZ3ForAbsence turns one absence into a TZ3Certificate. The tests follow its parts: whether a
 * certificate is due, the benefit periods and the payer, the number of insured, the table of
 * monthly pay and the other contracts. The last test runs whole scenarios against the base the
 * program computes and the rule it names for it.
 */
#include "documents/uZ3Certificate.h"

#include "tests/documents/FakeDocumentSource.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Marks the component as subject to ZUS contributions and part of the sickness base, so it counts
// in the pay table; fixed and period decide where.
TPayComponent Component(TPayComponentKind kind, const char* amount, bool fixed, TBonusPeriod period = bnpNone)
{
    TPayComponent c;
    c.Kind = kind;
    c.Name = QStringLiteral("składnik");
    c.Amount = M(amount);
    c.Fixed = fixed;
    c.Zus = true;
    c.SicknessBase = true;
    c.BonusPeriod = period;
    return c;
}

struct TZ3Fixture : TFakeSource {
    // Raised before use, so the first list gets 101. It is initialized before the constructor body
    // runs, and the constructor already calls AddItem.
    qint32 NextId = 100;
    TZ3Fixture()
    {
        Person.Pesel = QStringLiteral("85010112345");
        Company.Phone = QStringLiteral(" 22 111 22 33 ");
        Company.AddressLine1 = QStringLiteral("Kościuszki 12A m. 3");
        AddContract(1, ekIndefinite, D(2024, 1, 1), QDate());
        // Approved lists from January 2024 to March 2025, one fixed component.
        for (QDate m = D(2024, 1, 1); m <= D(2025, 3, 1); m = m.addMonths(1))
            AddItem(m.year(), m.month(), prsApproved, {Component(pckBasic, "6000", true)});
    }
    // Leaves the period and the days worked unset; WholeMonths fills them for the tests of the
    // base. The reference holds until the next list is added.
    TPayrollItem& AddItem(int year, int month, TPayrollStatus status, const TPayComponents& components)
    {
        TPayrollItem item;
        item.Id = ++NextId;
        item.ContractId = 1;
        item.PersonId = 7;
        item.Year = year;
        item.Month = month;
        item.PayrollStatus = status;
        item.PayrollNumber = QStringLiteral("LP/%1/%2").arg(month).arg(year);
        item.Components = components;
        item.InsuranceCode = QStringLiteral("011000");
        Items.append(item);
        return Items.last();
    }
    // An absence with its classified days: the employer's first, then ZUS's.
    TAbsence& AddSickness(qint32 id, const QDate& from, const QDate& to, int employerDays, TAbsenceKind kind = akSickness,
                          const QDate& chainStart = QDate())
    {
        // The absence and its days are stored apart and tied by the id, so changing the dates of
        // the returned absence would not move its days.
        TAbsence a = NewAbsence(1, 7, kind, from, to);
        a.Id = id;
        a.Certificate = QStringLiteral("ZY 123");
        Absences.append(a);
        int n = 0;
        for (QDate d = from; d <= to; d = d.addDays(1), ++n) {
            TAbsenceDay day;
            day.Date = d;
            day.AbsenceId = id;
            day.Kind = kind;
            // n counts from 0, so with 3 employer days the first three are paid by the employer
            // and the fourth is the first one paid by ZUS.
            day.Pay = n < employerDays ? apEmployer : apZus;
            // Without a date of its own the absence starts a new chain on its first day.
            day.ChainStart = chainStart.isValid() ? chainStart : from;
            day.BenefitDay = n + 1;
            day.Hours = IsWorkingDayLike(d) ? M("8") : Currency();
            Days.append(day);
        }
        return Absences.last();
    }
    // Monday to Friday count as working; public holidays are not taken out.
    static bool IsWorkingDayLike(const QDate& d) { return d.dayOfWeek() <= 5; }
    // Returns an empty string when the certificate can be built.
    QString ErrorOf(qint32 absence)
    {
        try {
            BuildZ3ForAbsence(this, absence, D(2025, 5, 1));
        } catch (const EZ3CertificateError& e) {
            return e.message();
        }
        return QString();
    }
};

}  // namespace

TEST(Z3Certificate, OnlyAbsencesWithDaysPaidByZusGetACertificate)
{
    TZ3Fixture s;
    // All three days are paid by the employer, so nothing is left for ZUS and the certificate is
    // refused. The message ends with the days that were found.
    s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 12), 3);
    EXPECT_TRUE(s.ErrorOf(1).startsWith(QStringLiteral("Nieobecność Nowak Anna (")));
    EXPECT_TRUE(s.ErrorOf(1).endsWith(QStringLiteral(" - zaświadczenia Z-3 nie składa się (") +
                                      TAbsencePayHelper::Caption(apEmployer) + QLatin1Char(' ') + DaysText(3) +
                                      QStringLiteral(").")));
    // An absence without any day records is refused too, with a wording of its own.
    TAbsence empty = NewAbsence(1, 7, akSickness, D(2025, 1, 1), D(2025, 1, 2));
    empty.Id = 2;
    s.Absences.append(empty);
    EXPECT_TRUE(s.ErrorOf(2).endsWith(QStringLiteral("(brak dni).")));
    EXPECT_EQ(s.ErrorOf(99), QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
}

TEST(Z3Certificate, PeriodsPayerEmploymentAndWarnings)
{
    TZ3Fixture s;
    s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
    // A day of the absence not paid by ZUS splits the benefit periods.
    s.Days[s.Days.size() - 5].Pay = apNone;
    // With the certificate number gone, a warning must ask for it.
    s.Absences.last().Certificate.clear();
    const TZ3Certificate c = BuildZ3ForAbsence(&s, 1, D(2025, 5, 1));
    // The 11 days run from 10 to 20 April, the first three paid by the employer. The fifth from
    // the end is the 16th; unpaid by ZUS, it leaves 13 to 15 April and 17 to 20 April.
    ASSERT_EQ(c.BenefitPeriods.size(), 2);
    EXPECT_EQ(c.BenefitPeriods[0].DateFrom, D(2025, 4, 13));
    EXPECT_EQ(c.BenefitPeriods[0].DateTo, D(2025, 4, 15));
    // The benefit starts on the first day paid by ZUS, while the incapacity and the reference date
    // go back to 10 April.
    EXPECT_EQ(c.ZusFrom, D(2025, 4, 13));
    EXPECT_EQ(c.IncapacityStart, D(2025, 4, 10));
    EXPECT_EQ(c.ReferenceDate, D(2025, 4, 10));
    // One address line, "Kościuszki 12A m. 3", is taken apart into street, house and flat.
    EXPECT_EQ(c.PayerStreet, QStringLiteral("Kościuszki"));
    EXPECT_EQ(c.PayerHouse, QStringLiteral("12A"));
    EXPECT_EQ(c.PayerFlat, QStringLiteral("3"));
    EXPECT_EQ(c.PayerPostalCode, QStringLiteral("00-950"));
    EXPECT_EQ(c.PayerCity, QStringLiteral("Warszawa"));
    EXPECT_EQ(c.PayerPhone, QStringLiteral("22 111 22 33"));
    EXPECT_EQ(c.EmploymentFrom, D(2024, 1, 1));
    // An invalid date stands for employment without an end.
    EXPECT_FALSE(c.EmploymentTo.isValid());
    EXPECT_EQ(c.SickPayDays, 3);
    EXPECT_EQ(c.SickPayLimit, 33);
    EXPECT_EQ(c.BenefitLimit, 182);
    EXPECT_EQ(c.InsuranceCode, QStringLiteral("011000"));
    EXPECT_TRUE(c.Warnings.contains(QStringLiteral(
        "Pracownik występuje o: brak serii i numeru zaświadczenia lekarskiego (nieobecność) - podaj, jeśli znasz.")));

    // The flat number may follow a slash or "lok."; a line without any number is all street and
    // leaves the house empty.
    QString street, house, flat;
    for (const char* line : {"Długa 5/7", "Długa 5 lok. 7"}) {
        SplitStreetAddress(QString::fromUtf8(line), street, house, flat);
        EXPECT_EQ(flat, QStringLiteral("7")) << line;
    }
    SplitStreetAddress(QStringLiteral("Rynek"), street, house, flat);
    EXPECT_EQ(street, QStringLiteral("Rynek"));
    EXPECT_TRUE(house.isEmpty());
}

TEST(Z3Certificate, TheInsuredCountDecidesWhoPays)
{
    // The insured person counts as well: 19 others make 20, which is not over 20, and 20 others
    // make 21, which is.
    for (int others : {19, 20}) {
        TZ3Fixture s;
        s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
        for (int i = 0; i < others; ++i) {
            TEmploymentContract c = s.Contracts.first();
            // Copies of the first contract get ids and persons of their own, so they count as
            // other people.
            c.Id = 50 + i;
            c.PersonId = 500 + i;
            s.OtherContracts.append(c);
        }
        const TZ3Certificate c = BuildZ3ForAbsence(&s, 1, D(2025, 5, 1));
        EXPECT_EQ(c.InsuredCount, others + 1);
        EXPECT_EQ(c.Over20, others + 1 > 20);
        // Compares two yes or no answers: the closing remark on the insured must be last among the
        // warnings with 21 insured and not be there with 20.
        EXPECT_EQ(c.Warnings.value(c.Warnings.size() - 1).startsWith(QStringLiteral("Pozostałe informacje: 21 zgłoszonych")), others + 1 > 20);
    }
}

TEST(Z3Certificate, ThePayTableOfTwelveMonths)
{
    TZ3Fixture s;
    s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
    // January 2025 has no list, February 2025 only a draft one.
    s.Items.erase(std::remove_if(s.Items.begin(), s.Items.end(),
                                 [](const TPayrollItem& i) { return i.Year == 2025 && i.Month <= 2; }),
                  s.Items.end());
    // Added after the list of March, so the items are no longer in order of months.
    s.AddItem(2025, 2, prsDraft, {Component(pckBasic, "6000", true)});
    // March 2025: a deduction for absence, overtime, a monthly and a quarterly bonus.
    for (TPayrollItem& i : s.Items)
        if (i.Year == 2025 && i.Month == 3) {
            // Each component goes its own way: the basic pay is fixed, the overtime counts as
            // actually paid, the monthly bonus in proportion to the time worked, and the quarterly
            // bonus leaves the months for a list of its own.
            i.Components = {Component(pckBasic, "4200", true), Component(pckOvertime, "300", false),
                            Component(pckBonus, "500", false), Component(pckBonus, "900", false, bnpQuarterly)};
            // The bonus was paid in March 2025 but earned from October to December 2024, so it
            // must be reported for quarter 4.
            i.Components.last().ForFrom = D(2024, 10, 1);
            i.Components.last().ForTo = D(2024, 12, 31);
            i.JustifiedDeduction = M("800");
        }
    const TZ3Certificate c = BuildZ3ForAbsence(&s, 1, D(2025, 5, 1));
    ASSERT_EQ(c.Months.size(), 10);  // April 2024 - March 2025 less two
    EXPECT_EQ(c.Months.first().Year, 2024);
    EXPECT_EQ(c.Months.first().Month, 4);
    EXPECT_EQ(c.SkippedMonths, (QStringList{QStringLiteral("01.2025 - brak listy płac"),
                                            QStringLiteral("02.2025 - lista płac niezatwierdzona")}));
    // Each of the two skipped months is also warned of.
    EXPECT_EQ(c.Warnings.filter(QStringLiteral("miesiąc pominięty w tabeli")).size(), 2);
    const TZ3Month& march = c.Months.last();
    // The deduction is added back: 4,200 paid and 800 deducted give the full 5,000.
    EXPECT_EQ(march.Fixed, M("5000"));
    EXPECT_EQ(march.Actual, M("300"));
    EXPECT_EQ(march.Proportional, M("500"));
    ASSERT_EQ(c.PeriodicBonuses.size(), 1);
    EXPECT_EQ(c.PeriodicBonuses[0].Quarter, 4);
    EXPECT_EQ(c.PeriodicBonuses[0].Amount, M("900"));
}

TEST(Z3Certificate, TheBaseOfAnEarlierPeriodContinues)
{
    TZ3Fixture s;
    s.AddSickness(1, D(2025, 1, 10), D(2025, 1, 15), 6);   // sick pay only
    s.AddSickness(2, D(2025, 2, 28), D(2025, 3, 10), 2);
    const TZ3Certificate c = BuildZ3ForAbsence(&s, 2, D(2025, 5, 1));
    // The break from 16 January to 27 February holds no whole calendar month, so the base of
    // January goes on and its first day stays the reference date.
    EXPECT_EQ(c.ReferenceDate, D(2025, 1, 10));
    ASSERT_EQ(c.Remarks.size(), 1);
    EXPECT_TRUE(c.Remarks[0].contains(QStringLiteral("Poprzednie okresy: 10.01.2025 - 15.01.2025 wynagrodzenie chorobowe.")))
        << c.Remarks[0].toStdString();
    // The months of pay end before January 2025, not before February, when the second absence
    // began.
    EXPECT_TRUE(c.Remarks[0].endsWith(QStringLiteral("przed miesiącem 01.2025.")));

    // With the whole of February between them, the base is set anew.
    TZ3Fixture t;
    t.AddSickness(1, D(2025, 1, 10), D(2025, 1, 15), 6);
    t.AddSickness(2, D(2025, 3, 1), D(2025, 3, 10), 2);
    EXPECT_EQ(BuildZ3ForAbsence(&t, 2, D(2025, 5, 1)).ReferenceDate, D(2025, 3, 1));
}

TEST(Z3Certificate, OtherContractsInForceOnTheFirstDay)
{
    TZ3Fixture s;
    s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
    TCivilContract mandate;
    mandate.Kind = TContractKind::ckMandate;
    mandate.Number = QStringLiteral("UZ/1/2025");
    mandate.StartDate = D(2025, 3, 1);
    // Ends on 9 April, the day before the sickness begins, and so must not be named.
    TCivilContract ended = mandate;
    ended.Number = QStringLiteral("UZ/2/2025");
    ended.EndDate = D(2025, 4, 9);
    s.CivilContracts = {mandate, ended};
    TContractBill bill;
    bill.Status = TContractBillStatus::cbsApproved;
    bill.PaymentDate = D(2025, 3, 10);
    bill.Gross = M("1000");
    bill.SocialBase = M("1000");
    TContractBill noBase = bill;
    // Without a social base the bill carries no contributions, and its gross amount must not count
    // as income.
    noBase.SocialBase = Currency();
    // Two equal bills of 1,000 from the same contract data add up to a single entry of 2,000; the
    // third one adds nothing.
    s.Bills = {bill, bill, noBase};
    const TZ3Certificate c = BuildZ3ForAbsence(&s, 1, D(2025, 5, 1));
    EXPECT_TRUE(c.OtherContract);
    EXPECT_EQ(c.OtherContractText, QStringLiteral("UZ/1/2025 (") + TContractKindHelper::Caption(TContractKind::ckMandate).toLower() +
                                       QStringLiteral(") od 01.03.2025 bez daty zakończenia"));
    ASSERT_EQ(c.OtherIncome.size(), 1);
    EXPECT_EQ(c.OtherIncome[0].Amount, M("2000"));
}

namespace {
QString Q(const char* text) { return QString::fromUtf8(text); }

// Gives the same rates on any day. The employee's contributions add up to 9.76 + 1.50 + 2.45 =
// 13.71 %, the part taken off the pay in the bases below.
class TMinimumWageRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(const QDate& date) override
    {
        TPayrollRates r;
        r.Date = date;
        r.PensionInsured = M("9.76");
        r.DisabilityInsured = M("1.5");
        r.Sickness = M("2.45");
        r.MinimumWage = M("4666");
        return r;
    }
};

// Every item of the fixture covers its whole month, worked whole.
void WholeMonths(TZ3Fixture& s)
{
    // Overwrites the days worked, so a scenario that needs a partial month must set it after this
    // call.
    for (TPayrollItem& i : s.Items) {
        i.PeriodFrom = D(i.Year, i.Month, 1);
        // Needs PeriodFrom, set just before, to know the length of the month.
        i.PeriodTo = D(i.Year, i.Month, i.PeriodFrom.daysInMonth());
        i.WorkTimeNumerator = i.WorkTimeDenominator = 1;
        i.RequiredDays = i.WorkedDays = 20;
    }
}
}  // namespace

// The base the program computes for comparison: the sick-pay base of the
// period carried over (art. 43), the average of the months (art. 36) with the
// fixed pay counted whole, the minimum (art. 45), or the contract when the
// program holds no pay of the months before.
TEST(Z3Certificate, TheProgramBase)
{
    struct Row {
        const char* name;
        // Prepares a fresh fixture for the row, including the absence that the row then names by
        // its id.
        std::function<void(TZ3Fixture&)> setup;
        qint32 absence;
        Currency base;
        QString rule;
    };
    const Row rows[] = {
        {"twelve whole months of 6,000.00: the average less 13.71 %",
         [](TZ3Fixture& s) {
             // Every month brings 6,000, so the average is 6,000 too, and less 13.71 % it is
             // 5,177.40.
             WholeMonths(s);
             s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
         },
         1, M("5177.40"), Q("przeciętne wynagrodzenie z 12 mies. przed miesiącem niezdolności (art. 36)")},
        {"a month cut only for sickness on days off counts its salary whole",
         [](TZ3Fixture& s) {
             WholeMonths(s);
             for (TPayrollItem& i : s.Items)
                 if (i.Year == 2024 && i.Month == 11) {
                     // The 5,600 paid and the 400 deducted make 6,000 again, so November does not
                     // lower the average.
                     i.Components = {Component(pckBasic, "5600", true)};
                     i.JustifiedDeduction = M("400");
                 }
             s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
         },
         1, M("5177.40"), Q("przeciętne wynagrodzenie z 12 mies. przed miesiącem niezdolności (art. 36)")},
        {"under half worked in every month: the months' pay topped up to the whole month (art. 38 ust. 2)",
         [](TZ3Fixture& s) {
             WholeMonths(s);
             for (TPayrollItem& i : s.Items) {
                 // With 5 of 20 days worked the fixed pay is restored by its deduction, 1,500 +
                 // 4,500 = 6,000, and the bonus is scaled up, 375 × 20 / 5 = 1,500. Together that
                 // is 7,500, or 6,471.75 less 13.71 %.
                 i.Components = {Component(pckBasic, "1500", true), Component(pckBonus, "375", false)};
                 i.JustifiedDeduction = M("4500");
                 i.WorkedDays = 5;
                 i.JustifiedDays = 15;
             }
             s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
         },
         1, M("6471.75"),
         Q("wynagrodzenie uzupełnione do pełnego miesiąca z 12 mies. (art. 38 ust. 2 - w każdym miesiącu przepracowano "
           "mniej niż połowę czasu pracy)")},
        {"the sick-pay base of the earlier period goes on after a short break (art. 43)",
         [](TZ3Fixture& s) {
             WholeMonths(s);
             s.AddSickness(1, D(2025, 1, 10), D(2025, 1, 15), 6);
             s.AddSickness(2, D(2025, 2, 28), D(2025, 3, 10), 2);
             // The base is written on the employer's days of both absences. It is taken as it
             // stands, with no average and no deduction, and the rule quotes the text kept on the
             // days.
             for (TAbsenceDay& d : s.Days)
                 if (d.Pay == apEmployer) {
                     d.Base = M("4000");
                     d.BaseRule = QStringLiteral("podstawa wpisana w nieobecności");
                 }
         },
         2, M("4000"), Q("podstawa wynagrodzenia chorobowego - podstawa wpisana w nieobecności")},
        {"a base below the minimum wage less contributions is raised to it (art. 45)",
         [](TZ3Fixture& s) {
             WholeMonths(s);
             // 2,000 less 13.71 % is 1,725.80. The minimum wage of 4,666 less the same share is
             // 4,026.29, so the minimum wins.
             for (TPayrollItem& i : s.Items)
                 i.Components = {Component(pckBasic, "2000", true)};
             s.RatesProvider = std::make_shared<TMinimumWageRates>();
             s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
         },
         1, M("4026.29"), Q("minimalne wynagrodzenie po odliczeniu składek pracownika (art. 45)")},
        {"employed from January 2024 and no lists in the program: the contract, and where to enter the pay",
         [](TZ3Fixture& s) {
             // With no lists left the contract's salary of 6,000 serves instead, and less 13.71 %
             // it gives the same 5,177.40 as the average would.
             s.Items.clear();
             s.AddSickness(1, D(2025, 4, 10), D(2025, 4, 20), 3);
         },
         1, M("5177.40"),
         Q("wynagrodzenie z umowy za pełny miesiąc - brak zatwierdzonych list płac za miesiące przed "
           "niezdolnością (zatrudnienie od 01.01.2024); podstawę z wynagrodzeń z poprzedniego programu wpisz w "
           "nieobecności w polu \"Podstawa wymiaru wpisana ręcznie\"")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Made anew for every row, because the scenarios rewrite lists and add absences.
        TZ3Fixture s;
        r.setup(s);
        const TZ3Certificate c = BuildZ3ForAbsence(&s, r.absence, D(2025, 5, 1));
        EXPECT_EQ(c.ProgramBase, r.base);
        EXPECT_EQ(c.ProgramBaseRule, r.rule);
        // The pay table shows each counted month as the base takes it.
        for (const TZ3Month& m : c.Months) {
            // Applies to the row with topped-up pay, recognized by its base; a second row with the
            // same base would be checked here too. Its months are all alike, so each counted one
            // must equal the average.
            if (m.Counted && r.base == M("6471.75")) {
                EXPECT_EQ(m.BaseWage, M("6471.75"));
            }
        }
    }
}
