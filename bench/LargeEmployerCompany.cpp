/*
 * Creates and caches a database file with a large employer: its staff, a run of approved monthly
 * payrolls and one open draft month. CompanyFile returns the cached file or has Generate write it,
 * and Generate opens a program session and lets TGenerator fill it through the program's own
 * repositories. The company and staff come first, then the months in order, since each month adds
 * to counters and sets kept from the earlier ones. Random choices draw from one seeded sequence,
 * so adding or removing a draw changes the choices after it. The draft month follows today's date,
 * so a new month leads to a new file.
 */
#include "LargeEmployerCompany.h"

#include "LargeEmployerSession.h"
#include "PayrollBenchDatabase.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "transfers/uTransferFormat.h"
#include "users/uPasswordHash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace LargeEmployer {

QDate DraftMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

int Employees()
{
    // The variable is read once and the answer kept, so the size can't change during a run. A
    // missing value, one that isn't a number, or one below 100 gives 2000.
    static const int employees = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("PELVO_BENCH_EMPLOYEES", &ok);
        return ok && n >= 100 ? n : 2000;
    }();
    return employees;
}

namespace {

// A count of the company of 2,000 in proportion to the size run.
int Scaled(int atTwoThousand) { return int(qint64(atTwoThousand) * Employees() / 2000); }

}  // namespace

// This count and the four below are given for 2,000 employees and scaled with rounding down: with
// 500 employees there are 300 * 500 / 2000 = 75 titles. At the minimum of 100 employees the
// smallest count, the monthly awards, is still 2.
int DeductionTitles() { return Scaled(300); }
int QuarterlyBonusPersons() { return Scaled(400); }
int AbsencesPerMonth() { return Scaled(150); }
int DraftBonuses() { return Scaled(100); }
int MonthlyAwards() { return Scaled(40); }

QString AdminPassword() { return QStringLiteral("Kadry-2026!"); }

QString AwardTypeName() { return QStringLiteral("Nagroda uznaniowa"); }

namespace {

const QString Clerk = QStringLiteral("kadry");

// SplitMix64: the same numbers on every machine and compiler.
class TSeededNumbers {
public:
    explicit TSeededNumbers(quint64 seed) : FState(seed) {}
    // 0 .. bound - 1.
    int Below(int bound)
    {
        // The state moves by a fixed step and the mixing below works on a copy, so the sequence
        // depends on the seed and the number of calls alone. The bound must be above zero, because
        // it is the divisor at the end.
        FState += 0x9E3779B97F4A7C15ull;
        quint64 z = FState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return int((z ^ (z >> 31)) % quint64(bound));
    }
    // Takes one draw whatever the answer, so 0 is never true and 100 always is.
    bool Percent(int percent) { return Below(100) < percent; }
    // Takes the array by reference so that its length is known at compile time; a plain pointer
    // won't match.
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below(int(N))];
    }

private:
    quint64 FState;
};

const char16_t* const MenNames[] = {u"Jan", u"Piotr", u"Krzysztof", u"Andrzej", u"Tomasz", u"Paweł", u"Michał",
                                    u"Marcin", u"Grzegorz", u"Józef", u"Łukasz", u"Adam", u"Zbigniew", u"Jerzy",
                                    u"Tadeusz", u"Mateusz", u"Dariusz", u"Mariusz", u"Wojciech", u"Ryszard",
                                    u"Jakub", u"Henryk", u"Robert", u"Kazimierz", u"Jacek", u"Maciej", u"Kamil",
                                    u"Stanisław", u"Rafał", u"Sławomir"};
const char16_t* const WomenNames[] = {u"Anna", u"Maria", u"Katarzyna", u"Małgorzata", u"Agnieszka", u"Barbara",
                                      u"Ewa", u"Krystyna", u"Elżbieta", u"Magdalena", u"Joanna", u"Zofia",
                                      u"Aleksandra", u"Monika", u"Teresa", u"Danuta", u"Natalia", u"Karolina",
                                      u"Marta", u"Beata", u"Dorota", u"Halina", u"Jadwiga", u"Justyna", u"Paulina",
                                      u"Grażyna", u"Iwona", u"Renata", u"Sylwia", u"Alicja"};
// The men's forms; the women's follow from them (-ski/-cki/-dzki: -ska/-cka/-dzka).
const char16_t* const Surnames[] = {
    u"Nowak", u"Kowalski", u"Wiśniewski", u"Wójcik", u"Kowalczyk", u"Kamiński", u"Lewandowski", u"Zieliński",
    u"Szymański", u"Woźniak", u"Dąbrowski", u"Kozłowski", u"Jankowski", u"Mazur", u"Wojciechowski", u"Kwiatkowski",
    u"Krawczyk", u"Kaczmarek", u"Piotrowski", u"Grabowski", u"Zając", u"Pawłowski", u"Michalski", u"Król",
    u"Wieczorek", u"Jabłoński", u"Wróbel", u"Nowakowski", u"Majewski", u"Olszewski", u"Stępień", u"Malinowski",
    u"Jaworski", u"Adamczyk", u"Dudek", u"Nowicki", u"Pawlak", u"Górski", u"Witkowski", u"Walczak", u"Sikora",
    u"Baran", u"Rutkowski", u"Michalak", u"Szewczyk", u"Ostrowski", u"Tomaszewski", u"Pietrzak", u"Zalewski",
    u"Wróblewski"};
const char16_t* const Streets[] = {u"Piotrkowska", u"Długa", u"Kościuszki", u"Mickiewicza", u"Słowackiego",
                                   u"Kwiatowa", u"Polna", u"Leśna", u"Ogrodowa", u"Lipowa", u"Zgierska",
                                   u"Pabianicka", u"Rzgowska", u"Narutowicza", u"Piłsudskiego"};
// City, postal code and tax office are picked together as one row, so that an address never mixes
// towns.
struct TTown {
    const char16_t* City;
    const char16_t* PostalCode;
    const char16_t* TaxOffice;
};
// Five of the seven rows are districts of the same city, so about five employees in seven live
// there.
const TTown Towns[] = {{u"Łódź", u"90-001", u"1013"}, {u"Łódź", u"91-001", u"1008"}, {u"Łódź", u"92-001", u"1014"},
                       {u"Łódź", u"93-001", u"1010"}, {u"Łódź", u"94-001", u"1012"}, {u"Zgierz", u"95-100", u"1026"},
                       {u"Pabianice", u"95-200", u"1016"}};
const char16_t* const Positions[] = {u"Operator maszyn", u"Pracownik produkcji", u"Magazynier", u"Monter",
                                     u"Spawacz", u"Elektryk", u"Kierowca", u"Kontroler jakości", u"Technolog",
                                     u"Mistrz zmiany", u"Specjalista ds. kadr", u"Księgowa", u"Handlowiec",
                                     u"Informatyk", u"Logistyk"};

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// Only the last letter changes, so Górski gives Górska, while Nowak and Zając stay as they are.
QString WomanSurname(const QString& man)
{
    if (man.endsWith(QStringLiteral("ski")) || man.endsWith(QStringLiteral("cki")) ||
        man.endsWith(QStringLiteral("dzki")))
        return man.left(man.size() - 1) + u'a';
    return man;
}

// A PESEL of the birth day with the serial's three digits and the sex digit.
QString Pesel(const QDate& birth, int serial, bool woman)
{
    // The century is coded in the month: March 2001 gives 23, March 1971 gives 03. Two cases are
    // enough for births from 1900 to 2099.
    const int monthCode = birth.month() + (birth.year() >= 2000 ? 20 : 0);
    QString digits = QStringLiteral("%1%2%3%4")
                         .arg(birth.year() % 100, 2, 10, QChar(u'0'))
                         .arg(monthCode, 2, 10, QChar(u'0'))
                         .arg(birth.day(), 2, 10, QChar(u'0'))
                         .arg(serial % 1000, 3, 10, QChar(u'0'));
    // The tenth digit is odd for a man and even for a woman, which leaves five values to carry the
    // thousands of the serial. Serial 3217 of a man gives 217 and then 3 * 2 + 1 = 7, so 5,000
    // serials stay distinct for each birth date and sex.
    digits += QString::number((serial / 1000 % 5) * 2 + (woman ? 0 : 1));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digits.at(i).digitValue() * weights[i];
    // The check digit brings the weighted sum up to a multiple of ten: a sum of 87 gives 3. The
    // outer remainder turns the 10 that a sum of 80 would give into 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

// A valid account number in a bank of the area.
QString Account(TSeededNumbers& numbers)
{
    // The number is put together from an eight-digit bank number and 16 random digits. Each
    // account uses 17 draws, which matters to the choices that follow it.
    static const char16_t* const banks[] = {u"10205561", u"11402004", u"10901014", u"12401037", u"10501461"};
    QString rest;
    for (int i = 0; i < 16; ++i)
        rest += QChar(u'0' + numbers.Below(10));
    return SampleAccountNumber(Text(numbers.Pick(banks)), rest);
}

// Expects the first day of a month: 2026-02-01 goes to 2026-03-01 and back to 2026-02-28.
QDate MonthEnd(const QDate& month) { return month.addMonths(1).addDays(-1); }

// What the later months need to know of an employee, kept in memory so that they needn't read it
// back. Person and Contract are the ids given when the records were saved.
struct TEmployee {
    qint32 Person = 0;
    qint32 Contract = 0;
    QString Name;
    QDate Start;
    bool Hourly = false;
    bool PartTime = false;
};

// Plays the history through in time order. AddCompany sets the ids that the other steps use,
// AddStaff fills Staff and BonusGroup, and PayMonth then works on both, once for each month from
// First to Draft, the draft included.
class TGenerator {
public:
    TGenerator(TPelvoSession& session, const QDate& draft) : S(session), Draft(draft), First(draft.addMonths(-ApprovedMonths)) {}

    void Run()
    {
        QElapsedTimer clock;
        clock.start();
        // The repository asks this function for the time, so setting Now moves the program to the
        // simulated day. The function refers to this object, so it is replaced at the end of the
        // run.
        Payroll().SetClock([this] { return Now; });
        // The company and staff are entered a month before the first list, and Now must be set
        // before the first record is saved.
        Now = QDateTime(First.addMonths(-1), QTime(8, 0));
        S.IndicatorRepository->SaveCatalogValues(IndicatorValuesFrom2019());
        AddCompany();
        AddStaff();
        for (QDate month = First; month <= Draft; month = month.addMonths(1)) {
            PayMonth(month);
            std::fprintf(stderr, "\r  %s: %lld s", qPrintable(month.toString(QStringLiteral("yyyy-MM"))),
                         clock.elapsed() / 1000);
        }
        std::fprintf(stderr, "\n");
        Payroll().SetClock({});
    }

private:
    TPayrollRepository& Payroll() { return *S.Payroll; }
    TCivilContractRepository& Persons() { return *S.Contracts; }

    void AddCompany()
    {
        TCompany c = NewCompany(ckBusiness);
        c.ShortName = QStringLiteral("Zakłady Wisła");
        c.Name = QStringLiteral("Zakłady Mechaniczne Wisła sp. z o.o.");
        c.Nip = QStringLiteral("7272731402");
        c.Regon = QStringLiteral("471122333");
        c.AddressLine1 = QStringLiteral("ul. Zakładowa 12");
        c.AddressLine2 = QStringLiteral("92-402 Łódź");
        c.Email = QStringLiteral("kadry@wisla.example.pl");
        c.StartDate = QDate(1991, 3, 1);
        S.Companies->Save(c);
        // Save has put the new id into the record; the settings, bonus types and staff below all
        // refer to it.
        CompanyId = c.Id;

        // The present settings are read and changed rather than built anew, so that the fields not
        // named here keep their values.
        TContractPayerSettings payer = Persons().GetPayerSettings(CompanyId);
        payer.TaxOfficeCode = QStringLiteral("1013");
        payer.ZusAccount = SampleAccountNumber(QStringLiteral("60000002"), QStringLiteral("0267272731402000"));
        payer.PayerKind = TZusPayerKind::zpkLegalPerson;
        payer.PayerKindProposed = false;
        Persons().SavePayerSettings(payer, Clerk);

        TPayrollBonusRepository bonuses(&Payroll());
        TJubileeThresholds thresholds;
        // Only the first pair spells out its type, and the others take theirs from it; without it
        // the list would have no type to deduce.
        for (const auto& [years, percent] : {std::pair{20, 75}, {25, 100}, {30, 150}, {35, 200}, {40, 300}, {45, 400}})
            thresholds.append({years, Currency::fromInt(percent)});
        bonuses.SaveJubileeThresholds(CompanyId, thresholds, Clerk);

        TBonusType quarterly = NewBonusType(CompanyId);
        quarterly.Name = QStringLiteral("Premia kwartalna");
        quarterly.Kind = bkRegulation;
        quarterly.Period = bnpQuarterly;
        quarterly.Method = bmPercent;
        quarterly.Value = Currency::fromInt(10);
        quarterly.ReducedForSickness = true;
        quarterly.Zus = quarterly.Pit = quarterly.Active = true;
        bonuses.SaveBonusType(quarterly, Clerk);
        // The id is kept for GrantQuarterlyBonus, as AwardType below is for the one-off awards.
        QuarterlyType = quarterly.Id;
        TBonusType award = NewBonusType(CompanyId);
        award.Name = AwardTypeName();
        award.Kind = bkDiscretionary;
        award.Period = bnpNone;
        award.Method = bmAmount;
        award.Value = Currency::fromInt(1000);
        award.Zus = award.Pit = award.Active = true;
        bonuses.SaveBonusType(award, Clerk);
        AwardType = award.Id;

        TPpkSettings ppk = NewPpkSettings(CompanyId, QDate(2019, 7, 1));
        ppk.Institution = QStringLiteral("PFR Towarzystwo Funduszy Inwestycyjnych S.A.");
        ppk.Account = Account(Numbers);
        ppk.ContractNumber = QStringLiteral("PPK/2019/0412");
        Payroll().SavePpkSettings(ppk, Clerk);
    }

    void AddStaff()
    {
        // Everybody starts before the first list, so that every list holds
        // all of them; the starts spread evenly from January 2020 on.
        const int startDays = int(QDate(2020, 1, 1).daysTo(First.addMonths(-1)));
        TPayrollBonusRepository bonuses(&Payroll());
        for (int i = 0; i < Employees(); ++i) {
            const bool woman = Numbers.Percent(48);
            TContractPerson p = NewContractPerson(CompanyId);
            p.FirstName = Text(woman ? Numbers.Pick(WomenNames) : Numbers.Pick(MenNames));
            const QString surname = Text(Numbers.Pick(Surnames));
            p.LastName = woman ? WomanSurname(surname) : surname;
            // Days stop at 28 so that the date is valid in any month. The years run from 1962 to
            // 2001.
            p.BirthDate = QDate(1962 + Numbers.Below(40), 1 + Numbers.Below(12), 1 + Numbers.Below(28));
            p.Pesel = Pesel(p.BirthDate, i, woman);
            // The serial repeats every 5,000 people: past that a day later
            // keeps every PESEL of the company its own.
            while (Pesels.contains(p.Pesel)) {
                p.BirthDate = p.BirthDate.addDays(1);
                p.Pesel = Pesel(p.BirthDate, i, woman);
            }
            // The number is noted once it is known to be new, so that the loop above can compare
            // later people with it.
            Pesels.insert(p.Pesel);
            const TTown& town = Numbers.Pick(Towns);
            p.City = Text(town.City);
            p.PostalCode = Text(town.PostalCode);
            p.TaxOfficeCode = Text(town.TaxOffice);
            p.Street = Text(Numbers.Pick(Streets));
            p.HouseNumber = QString::number(1 + Numbers.Below(150));
            if (Numbers.Percent(60))
                p.FlatNumber = QString::number(1 + Numbers.Below(80));
            p.NfzBranch = QStringLiteral("05R");
            if (Numbers.Percent(90))
                p.BankAccount = Account(Numbers);
            Persons().SavePerson(p, Clerk);

            TEmployee e;
            e.Person = p.Id;
            e.Name = p.LastName + u' ' + p.FirstName;
            // Start dates rise with the index: of 2,000 employees, number 1000 starts halfway
            // through the span. The product is taken in 64 bits, so a larger staff can't overflow
            // it.
            e.Start = QDate(2020, 1, 1).addDays(qint64(i) * startDays / Employees());
            // Weekends move to Monday: Saturday is day 6 and gets 2 days, Sunday is day 7 and gets
            // 1.
            if (e.Start.dayOfWeek() > 5)
                e.Start = e.Start.addDays(8 - e.Start.dayOfWeek());
            // The adult's first job came at 19 at the earliest.
            e.Start = std::max(e.Start, p.BirthDate.addYears(19));
            // The weekend shift and the age rule can move a start to the first list's month or
            // later; this brings it back, because every list is to hold the whole staff.
            if (e.Start >= First)
                e.Start = First.addMonths(-1);

            if (Numbers.Percent(80)) {
                TPersonStatement st;
                st.PersonId = p.Id;
                st.ValidFrom = e.Start;
                st.Pit2 = TPit2Fraction::p2Twelfth;
                Persons().SaveStatement(st, Clerk);
            }

            TEmploymentContract c = NewEmploymentContract(CompanyId, p.Id, e.Start);
            c.ConclusionDate = e.Start.addDays(-7);
            // Numbering restarts each year: a year not yet in the table counts from zero, so its
            // first contract is UP/1 followed by the year.
            c.Number = QStringLiteral("UP/%1/%2").arg(++ContractNumbers[e.Start.year()]).arg(e.Start.year());
            c.Position = Text(Numbers.Pick(Positions));
            c.SicknessInsuredFrom = e.Start;
            c.Education = TEducationLevel(1 + Numbers.Below(5));
            // One draw settles the kind of pay: 0 to 4 is hourly, 5 to 14 part-time, and the other
            // 85 in a hundred full-time on a monthly salary.
            const int kind = Numbers.Below(100);
            if (kind < 5) {
                e.Hourly = true;
                c.PayKind = epkHourly;
                c.HourlyRate = Currency::fromParts(34 + Numbers.Below(12), 2500 * Numbers.Below(4));
            } else if (kind < 15) {
                e.PartTime = true;
                // Half of the part-timers work 1/2 and half 3/4; the denominator follows from the
                // numerator, so no other fraction arises.
                c.WorkTimeNumerator = Numbers.Percent(50) ? 1 : 3;
                c.WorkTimeDenominator = c.WorkTimeNumerator == 1 ? 2 : 4;
                c.MonthlySalary = Currency::fromInt(3000 + 50 * Numbers.Below(60));
            } else {
                // Most earn near the middle; a few much more.
                int salary = 5200 + 50 * (Numbers.Below(60) + Numbers.Below(60));
                // The sum of two draws above gives 5,200 to 11,100 with the middle values the most
                // frequent. Six in a hundred get 3,000 to 10,900 more, so the highest salary
                // possible is 22,000.
                if (Numbers.Percent(6))
                    salary += 3000 + 100 * Numbers.Below(80);
                c.MonthlySalary = Currency::fromInt(salary);
            }
            Payroll().SaveContract(c, Clerk);
            e.Contract = c.Id;

            // Half brought earlier employment: it counts towards the jubilee
            // awards (the company keeps no periods before the program's).
            const QDate adult = p.BirthDate.addYears(20);
            // The year required between turning 20 and the start leaves at least 366 days, so the
            // bound passed to Below two lines into the period can't be zero.
            if (Numbers.Percent(50) && adult.addYears(1) < e.Start) {
                TSeniorityPeriod earlier;
                earlier.CompanyId = CompanyId;
                earlier.PersonId = p.Id;
                // The earlier job begins in the first half of the time between the 20th birthday
                // and this job, and ends 1 to 60 days before the start, so it never overlaps the
                // present contract.
                earlier.DateFrom = adult.addDays(Numbers.Below(int(adult.daysTo(e.Start)) / 2));
                earlier.DateTo = e.Start.addDays(-1 - Numbers.Below(60));
                earlier.Employer = QStringLiteral("Przedsiębiorstwo poprzednie nr %1").arg(1 + Numbers.Below(40));
                if (earlier.DateTo > earlier.DateFrom)
                    bonuses.SaveSeniorityPeriod(earlier, Clerk);
            }

            // PPK after the three months of employment, for 55 in a hundred.
            if (Numbers.Percent(55)) {
                // Membership begins on the first of the month after the three months end: a start
                // on 2021-03-15 gives 2021-06-15, then 2021-06-01, then 2021-07-01.
                QDate from = e.Start.addMonths(3);
                from = QDate(from.year(), from.month(), 1).addMonths(1);
                TPpkMember m = NewPpkMember(CompanyId, p.Id, std::max(from, QDate(2019, 7, 1)));
                if (Numbers.Percent(10))
                    m.EmployeeExtra = Currency::fromInt(1);
                Payroll().SavePpkMember(m, Clerk);
            }
            // Appended last, when both ids are known. The position in Staff equals i, and the
            // loops below and LeaveYears rely on positions.
            Staff.append(e);
        }
        // The bonus group: one employee in five, on monthly pay.
        for (int i = 0; i < Staff.size() && BonusGroup.size() < QuarterlyBonusPersons(); ++i)
            if (!Staff[i].Hourly && i % 5 == 0)
                BonusGroup.append(Staff[i].Person);
        // The first pass leaves out hourly staff and so usually ends short of the target. This one
        // fills up from positions 1, 6, 11 and so on, which the first never touches, so nobody
        // enters the group twice.
        for (int i = 1; i < Staff.size() && BonusGroup.size() < QuarterlyBonusPersons(); i += 5)
            if (!Staff[i].Hourly)
                BonusGroup.append(Staff[i].Person);
    }

    // One month as the clerk works it: the titles served and the absences
    // entered, the quarter's bonuses granted, the list made and, before the
    // draft month, approved.
    void PayMonth(const QDate& month)
    {
        // The work of a month is dated its third day at nine; the approval below moves the clock
        // on towards the month's end.
        Now = QDateTime(month.addDays(2), QTime(9, 0));
        AddDeductions(month);
        AddAbsences(month);
        // True for January, April, July and October, the months just after a quarter has ended.
        if ((month.month() - 1) % 3 == 0)
            GrantQuarterlyBonus(month);
        if (month == Draft)
            GrantAwards(month);
        TPayroll list = Payroll().NewPayroll(CompanyId, month.year(), month.month());
        list.Description = QStringLiteral("Wynagrodzenia za %1").arg(month.toString(QStringLiteral("MM.yyyy")));
        // Saving gives the list its id, which AddEmployees and ApprovePayroll need.
        Payroll().SavePayroll(list, Clerk);
        Payroll().AddEmployees(list.Id);
        // The draft month stops here, with its list filled but not approved and without a second
        // list.
        if (month < Draft) {
            // Three days before the month's end: for January the 28th at 14:00. PaySecondList then
            // takes the 29th, so the two lists keep their order in time.
            Now = QDateTime(MonthEnd(month).addDays(-3), QTime(14, 0));
            Payroll().ApprovePayroll(list.Id, Clerk);
            PaySecondList(month);
        }
    }

    // After the month's list is approved, awards of the month for a few
    // employees, paid on a second list of the month that holds only them.
    void PaySecondList(const QDate& month)
    {
        Now = QDateTime(MonthEnd(month).addDays(-2), QTime(10, 0));
        TPayroll second = Payroll().NewPayroll(CompanyId, month.year(), month.month());
        second.Description = QStringLiteral("Nagrody za %1").arg(month.toString(QStringLiteral("MM.yyyy")));
        // Saved while still empty, because each grant below has to carry the id of this list.
        Payroll().SavePayroll(second, Clerk);
        TPayrollBonusRepository bonuses(&Payroll());
        QList<qint32> contracts;
        const int first = Numbers.Below(int(Staff.size()));
        for (int i = 0; i < MonthlyAwards(); ++i) {
            // Walks round the staff in steps of 53 from a random place: in a staff of 2,000, from
            // 1990 the next are 43 and 96. Should the walk meet somebody again, that turn is
            // skipped, so there may be fewer awards than MonthlyAwards says.
            const TEmployee& e = Staff[(first + i * 53) % Staff.size()];
            if (contracts.contains(e.Contract))
                continue;
            TBonusGrant grant = NewBonusGrant(CompanyId, AwardType, e.Person);
            grant.ForFrom = month;
            grant.ForTo = MonthEnd(month);
            grant.PayYear = month.year();
            grant.PayMonth = month.month();
            // The month's first list is approved: the award goes on the second.
            grant.PayrollId = second.Id;
            grant.Amount = Currency::fromInt(300 + 100 * Numbers.Below(20));
            grant.Notes = QStringLiteral("Za realizację zlecenia");
            bonuses.SaveBonusGrant(grant, Clerk);
            contracts.append(e.Contract);
        }
        // Employees join the list only after all the grants are saved, one item for each contract,
        // and the list is approved last.
        for (qint32 contract : contracts)
            Payroll().AddItem(second.Id, contract, Clerk);
        Payroll().ApprovePayroll(second.Id, Clerk);
    }

    void AddDeductions(const QDate& month)
    {
        // A sixth of the titles were served before the history begins; the
        // others arrive evenly over its months.
        const int index = (month.year() - First.year()) * 12 + month.month() - First.month();
        // Of 300 titles, 50 are early ones and fall into the first month's turn together with that
        // month's share.
        const int early = DeductionTitles() / 6;
        // The total that should exist after this month, not the number to add. In the draft month
        // index equals ApprovedMonths, so the fraction is 1 and every title has been made;
        // rounding is evened out on the way.
        const int until = early + (DeductionTitles() - early) * (index + 1) / (ApprovedMonths + 1);
        while (DeductionsMade < until) {
            // A step of 37 spreads the titles over the staff: positions 11, 48, 85 and so on. In a
            // staff of 2,000 the 300 titles all fall to different people.
            const TEmployee& e = Staff[(DeductionsMade * 37 + 11) % Staff.size()];
            TDeductionTitle t = NewDeductionTitle(CompanyId, e.Person, DeductionsMade < early ? First.addMonths(-3) : month);
            t.ServedDate = t.DateFrom.addDays(-10);
            // The kinds repeat in tens by the running number and not by chance: four for alimony,
            // three for enforcement, two advances and one voluntary deduction.
            const int kind = DeductionsMade % 10;
            if (kind < 4) {
                t.Kind = dkAlimony;
                t.Creditor = Text(Numbers.Pick(WomenNames)) + u' ' + WomanSurname(Text(Numbers.Pick(Surnames)));
                t.Reference = QStringLiteral("III RC %1/%2").arg(100 + Numbers.Below(800)).arg(t.DateFrom.year() % 100);
                t.MonthlyAmount = Currency::fromInt(500 + 100 * Numbers.Below(11));
            } else if (kind < 7) {
                t.Kind = dkEnforcement;
                t.Creditor = QStringLiteral("Komornik Sądowy przy Sądzie Rejonowym dla Łodzi-Śródmieścia");
                t.Reference = QStringLiteral("Km %1/%2").arg(1000 + Numbers.Below(8000)).arg(t.DateFrom.year() % 100);
                t.Debt = Currency::fromInt(3000 + 500 * Numbers.Below(70));
            } else if (kind < 9) {
                t.Kind = dkAdvance;
                t.Debt = Currency::fromInt(1000 + 500 * Numbers.Below(5));
                t.MonthlyAmount = Currency::fromInt(500);
            } else {
                t.Kind = dkVoluntaryOther;
                t.Creditor = QStringLiteral("NSZZ Pracowników Zakładów Wisła");
                t.MonthlyAmount = Currency::fromInt(40 + 10 * Numbers.Below(6));
            }
            // The address and account belong to the creditor; the branch for advances names none.
            if (!t.Creditor.isEmpty()) {
                t.Address1 = QStringLiteral("ul. %1 %2").arg(Text(Numbers.Pick(Streets))).arg(1 + Numbers.Below(90));
                t.Address2 = QStringLiteral("90-%1 Łódź").arg(100 + Numbers.Below(800));
                t.Account = Account(Numbers);
            }
            Payroll().SaveDeduction(t, Clerk);
            // The count lives on between the months, so the next call carries on from the title
            // after this one.
            ++DeductionsMade;
        }
    }

    // 150 distinct employees: two in three take leave (some a day on
    // demand), the rest are sick.
    void AddAbsences(const QDate& month)
    {
        // Holds everybody tried this month, also those turned down below, so nobody is drawn into
        // the same month twice.
        QSet<int> taken;
        const int days = month.daysInMonth();
        int made = 0;
        // Only a saved absence counts; every other turn ends in continue and draws somebody else.
        // The loop needs a staff well above the target, and the target is about 7.5 in a hundred
        // of it.
        while (made < AbsencesPerMonth()) {
            const int who = Numbers.Below(int(Staff.size()));
            if (taken.contains(who))
                continue;
            taken.insert(who);
            const TEmployee& e = Staff[who];
            // Decided by the absences already saved, so refusals don't upset the shares: of 150,
            // the first 100 are leave and the other 50 sickness.
            const bool leave = made < AbsencesPerMonth() * 2 / 3;
            TAbsenceKind kind = akSickness;
            // Sick leave lasts 3 to 14 days. The draw is made for leave as well, which then sets
            // its own length.
            int length = 3 + Numbers.Below(12);
            if (leave) {
                kind = Numbers.Percent(15) ? akLeaveOnDemand : akLeave;
                length = kind == akLeaveOnDemand ? 1 : 1 + Numbers.Below(10);
                // One leave a year each, so that nobody runs past the limit.
                if (LeaveYears.contains({who, month.year()}))
                    continue;
            }
            // Leave starts on a working day.
            QDate from = month.addDays(Numbers.Below(days - length));
            // Drawn again until the day is Monday to Friday. Leave lasts at most 10 days and a
            // month has at least 28, so there are 18 or more days to choose from and a working day
            // is among them.
            while (leave && from.dayOfWeek() > 5)
                from = month.addDays(Numbers.Below(days - length));
            TAbsence a = NewAbsence(CompanyId, e.Person, kind, from, std::min(from.addDays(length - 1), MonthEnd(month)));
            if (kind == akSickness)
                a.Certificate = QStringLiteral("ZLA %1").arg(1000000 + Numbers.Below(9000000));
            // The repository itself decides whether the leave is still available. A refused
            // employee isn't put in LeaveYears and may be tried again in a later month; a refused
            // sickness isn't expected and ends the run.
            try {
                Payroll().SaveAbsence(a, Clerk);
            } catch (const EPayrollError&) {
                // Leave beyond what is left of the year (new employees have
                // only part of it): somebody else takes leave.
                if (!leave)
                    throw;
                continue;
            }
            if (leave)
                LeaveYears.insert({who, month.year()});
            ++made;
        }
    }

    // The quarter before the month, for the bonus group.
    void GrantQuarterlyBonus(const QDate& month)
    {
        // A day in the quarter just ended, from which the year and quarter follow: April gives
        // March and (3 - 1) / 3 + 1 = 1, and January gives December, quarter 4 of the year before.
        const QDate inQuarter = month.addMonths(-1);
        // The grant is a pattern with no person of its own; GrantToGroup gets the people
        // separately in BonusGroup.
        TBonusGrant grant = NewBonusGrant(CompanyId, QuarterlyType, 0);
        BonusPeriodDates(bnpQuarterly, inQuarter.year(), (inQuarter.month() - 1) / 3 + 1, grant.ForFrom, grant.ForTo);
        grant.PayYear = month.year();
        grant.PayMonth = month.month();
        TPayrollBonusRepository(&Payroll()).GrantToGroup(grant, BonusGroup, Clerk);
    }

    // The draft's one-off awards, each of its own amount, for employees
    // outside the bonus group.
    void GrantAwards(const QDate& month)
    {
        TPayrollBonusRepository bonuses(&Payroll());
        // Positions go 3, 22, 41 and so on; when the employee found is in the bonus group, the
        // next one in Staff is taken. No PayrollId is set, unlike in PaySecondList, because the
        // draft's list is made only after these grants.
        for (int i = 0; i < DraftBonuses(); ++i) {
            TBonusGrant grant = NewBonusGrant(CompanyId, AwardType, Staff[(i * 19 + 3) % Staff.size()].Person);
            if (BonusGroup.contains(grant.PersonId))
                grant.PersonId = Staff[(i * 19 + 4) % Staff.size()].Person;
            grant.ForFrom = month;
            grant.ForTo = MonthEnd(month);
            grant.PayYear = month.year();
            grant.PayMonth = month.month();
            grant.Amount = Currency::fromInt(500 + 100 * Numbers.Below(16));
            grant.Notes = QStringLiteral("Za wyniki pracy");
            bonuses.SaveBonusGrant(grant, Clerk);
        }
    }

    TPelvoSession& S;
    const QDate Draft;
    const QDate First;
    // The simulated time; the function given to SetClock reads it at each call.
    QDateTime Now;
    // The single source of chance for the whole company, which is why the order of the calls
    // matters.
    TSeededNumbers Numbers{20261201};
    qint32 CompanyId = 0;
    qint32 QuarterlyType = 0;
    qint32 AwardType = 0;
    QList<TEmployee> Staff;
    QList<qint32> BonusGroup;
    // The last contract number given out in each year.
    QHash<int, int> ContractNumbers;
    // Pairs of a position in Staff and a year in which that employee has already had leave.
    QSet<QPair<int, int>> LeaveYears;
    QSet<QString> Pesels;
    int DeductionsMade = 0;
};

// Makes the file under a temporary name beside it, renamed when whole.
bool Generate(const QString& file, QString& error)
{
    const QString partial = file + QStringLiteral(".tworzony");
    // A run that failed or was broken off can leave its partial file, and the session must start
    // from an empty one.
    QFile::remove(partial);
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "Tworzenie firmy dużego pracodawcy: %s\n", qPrintable(file));
    {
        // The session lives only inside this block, so that it is gone before the file is measured
        // and renamed.
        TLargeEmployerSessionScope scope;
        TPelvoSession& session = scope.Session;
        // The iteration count is a setting of the whole program and not an argument, so it is
        // lowered just for the call that needs it and put back straight after, before the result
        // is looked at. The same is done round SetPassword below.
        SetPasswordHashIterations(MinPasswordHashIterations);
        const bool opened = OpenProgramSession(session, scope.Modules, partial, error);
        SetPasswordHashIterations(DefaultPasswordHashIterations);
        if (!opened)
            return false;
        try {
            TUser admin;
            session.Users->FindByLogin(QStringLiteral("Admin"), admin);
            SetPasswordHashIterations(MinPasswordHashIterations);
            admin.SetPassword(AdminPassword());
            SetPasswordHashIterations(DefaultPasswordHashIterations);
            admin.MustChangePassword = false;
            session.Users->Save(admin);
            TGenerator(session, DraftMonth()).Run();
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
            // The partial file stays behind, but under a name that CompanyFile never looks for,
            // and the next run removes it.
            return false;
        }
    }
    std::fprintf(stderr, "Gotowe po %lld s, %lld MB.\n", clock.elapsed() / 1000,
                 QFileInfo(partial).size() / (1024 * 1024));
    // QFile::rename doesn't replace an existing file, so the target has to be out of the way
    // first.
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        error = QStringLiteral("Nie można zapisać pliku %1.").arg(file);
        return false;
    }
    return true;
}

}  // namespace

QString CompanyFile()
{
    // The name holds everything the cache goes by: the version, the number of employees and the
    // draft month. A change in one of them leads to a new file, while a change to the generator
    // alone goes unnoticed as long as Version stays the same.
    const QString folder = QStringLiteral(PELVO_BENCH_CACHE_DIR);
    const QString file = QDir(folder).filePath(QStringLiteral("duzy-pracodawca-v%1-%2-%3.db")
                                                   .arg(Version)
                                                   .arg(Employees())
                                                   .arg(DraftMonth().toString(QStringLiteral("yyyy-MM"))));
    // A file under this name is complete, because Generate gives it the name only at the very end.
    if (QFile::exists(file))
        return file;
    QString error;
    // Without the company no benchmark can run, so a failure ends the program with the reason
    // instead of returning a path.
    if (!Generate(file, error))
        qFatal("Nie można utworzyć firmy dużego pracodawcy: %s", qPrintable(error));
    return file;
}

}  // namespace LargeEmployer
