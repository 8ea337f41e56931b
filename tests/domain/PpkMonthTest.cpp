/*
 * Checks what is derived from PPK records for a day or a month: notices about people and company
 * settings, the month's contribution lines with their groups, and the employer's contributions
 * that count as a person's income. Small factories build the settings, persons, contracts, payroll
 * items and bills with fixed amounts, so the expected sums can be worked out by hand. The payment
 * day links the records: it picks the month a line belongs to and the settings in force for it.
 * Approved and draft records are mixed on purpose, since drafts are shown in the month but give no
 * transfer.
 */
#include "domain/uPpkMonth.h"

#include "base/uDateTexts.h"

#include <gtest/gtest.h>

namespace {

// The second argument of fromParts counts ten-thousandths, hence the factor 100: Amt(7, 50)
// becomes fromParts(7, 5000), which is 7.50.
Currency Amt(qint64 units, qint64 hundredths = 0) { return Currency::fromParts(units, hundredths * 100); }

// Has an account and the next-month moment by default, so a test passes {} or another moment only
// where that is its subject. With an account present, the notice about a missing one stays out of
// the other tests.
TPpkSettings Settings(qint32 id, QDate from, QString institution, QString account = QStringLiteral("61109010140000071219812874"),
                      TPpkIncomeMoment moment = pimNextMonth)
{
    TPpkSettings s = NewPpkSettings(1, from);
    s.Id = id;
    s.Institution = institution;
    s.Account = account;
    s.IncomeMoment = moment;
    return s;
}

// The default birth date makes the person 35 in the middle of 2025, well below the ages 55 and 70
// at which the notices change.
TContractPerson Person(qint32 id, QString last, QDate birth = QDate(1990, 5, 5))
{
    TContractPerson p;
    p.Id = id;
    p.FirstName = QStringLiteral("Jan");
    p.LastName = last;
    p.BirthDate = birth;
    return p;
}

// Leaves the end date unset, so the contract is open-ended and in force on any day from its start.
TEmploymentContract Contract(qint32 person, QDate start)
{
    TEmploymentContract c;
    c.PersonId = person;
    c.StartDate = start;
    return c;
}

// Derives the payroll id and number from the item id, which lets a line be traced back to its
// item. The base is 1000 and the employee's part 20 unless given, so a default item with an
// employer's part of 15 adds 35 to a group.
TPayrollItem Item(qint32 id, qint32 person, QDate paid, bool approved, Currency employer, Currency employee = Amt(20))
{
    TPayrollItem i;
    i.Id = id;
    i.PersonId = person;
    i.PersonName = QStringLiteral("Osoba %1").arg(person);
    i.PayrollId = 100 + id;
    i.PayrollNumber = QStringLiteral("LP/%1").arg(id);
    i.PaymentDate = paid;
    i.PayrollStatus = approved ? prsApproved : prsDraft;
    i.PpkBase = Amt(1000);
    i.PpkEmployee = employee;
    i.PpkEmployer = employer;
    i.InsuranceCode = QStringLiteral("0110");
    i.WorkTimeNumerator = 1;
    i.WorkTimeDenominator = 1;
    return i;
}

// Sets no work time, unlike Item; a transfer made from a bill is expected to show a numerator of
// 0. The employee's part is fixed at 10, half of an item's default.
TContractBill Bill(qint32 id, qint32 person, QDate paid, bool approved, Currency employer)
{
    TContractBill b;
    b.Id = id;
    b.PersonId = person;
    b.Number = QStringLiteral("R/%1").arg(id);
    b.PaymentDate = paid;
    b.Status = approved ? TContractBillStatus::cbsApproved : TContractBillStatus::cbsDraft;
    b.PpkBase = Amt(500);
    b.PpkEmployee = Amt(10);
    b.PpkEmployer = employer;
    b.InsuranceCode = QStringLiteral("0411");
    return b;
}

// Formats through the same function as the application, so the expected texts follow its date
// format instead of repeating it.
QString D(int y, int m, int d) { return FormatAppDate(QDate(y, m, d)); }

}  // namespace

// Covers the notices that concern the company and not a person, which carry PersonId 0.
TEST(PpkNotices, CompanySettingsNotices)
{
    // Belongs to person 99, for whom no contract or person record is passed. The entry alone has
    // to be enough to ask for settings.
    const TPpkMember entry = NewPpkMember(1, 99, QDate(2025, 1, 1));
    // Nothing at all: no notice.
    EXPECT_TRUE(BuildPpkNotices({}, {}, {}, {}, QDate(2025, 3, 1)).isEmpty());
    // An entry but no settings in force: one company-wide notice.
    const TPpkNotices missing = BuildPpkNotices({}, {}, {entry}, {}, QDate(2025, 3, 1));
    // ASSERT and not EXPECT, because the lines below index the list and must not run when it is
    // empty.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].Kind, pnkSettings);
    EXPECT_EQ(missing[0].PersonId, 0);
    EXPECT_TRUE(missing[0].Text.startsWith(QStringLiteral("Wpisz ustawienia PPK firmy")));
    // Settings without an account name the institution.
    const TPpkNotices noAccount =
        BuildPpkNotices({}, {}, {}, {Settings(1, QDate(2025, 1, 1), QStringLiteral("Beta PTE"), {})}, QDate(2025, 3, 1));
    ASSERT_EQ(noAccount.size(), 1);
    EXPECT_EQ(noAccount[0].Text,
              QStringLiteral("Ustawienia PPK bez rachunku do wpłat - przelew wpłat do Beta PTE niemożliwy."));
}

// Follows one new employee across the enrolment deadline, next to people whose age or lack of a
// contract changes the outcome.
TEST(PpkNotices, EnrolmentAndAgeNotices)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), QStringLiteral("Alfa"))};
    // Person 1 starts on 15 January 2025, so three months end on 14 April and the deadline is the
    // 10th of the next month, 10 May. The other two have been employed since 2020, which leaves
    // their age to decide.
    const TEmploymentContracts contracts{Contract(1, QDate(2025, 1, 15)), Contract(2, QDate(2020, 1, 1)),
                                         Contract(3, QDate(2020, 1, 1))};
    // On 20 April 2025 the second person is 56 and the third is 70. The fourth has no contract in
    // the list above.
    const TContractPersons persons{Person(1, QStringLiteral("Nowak")), Person(2, QStringLiteral("Starszy"), QDate(1969, 1, 1)),
                                   Person(3, QStringLiteral("Senior"), QDate(1955, 1, 1)),
                                   Person(4, QStringLiteral("Bezumowy"))};

    // The 20th of April lies after the three months but before the deadline, so the notice is
    // still pnkEnrol.
    const TPpkNotices onTime = BuildPpkNotices(contracts, persons, {}, settings, QDate(2025, 4, 20));
    ASSERT_EQ(onTime.size(), 2);  // the 70-year-old and the person without a contract get nothing
    EXPECT_EQ(onTime[0].Kind, pnkEnrol);
    EXPECT_EQ(onTime[0].PersonId, 1);
    EXPECT_EQ(onTime[0].PersonName, QStringLiteral("Nowak Jan"));
    EXPECT_EQ(onTime[0].Date, QDate(2025, 5, 10));
    // The earliest day in the text is 29 January, 14 days after the start on the 15th.
    EXPECT_EQ(onTime[0].Text, QStringLiteral("3 miesiące zatrudnienia upływają %1. Umowa o prowadzenie PPK - nie "
                                             "wcześniej niż %2, najpóźniej do %3 (art. 16 ust. 1), chyba że pracownik "
                                             "złoży deklarację rezygnacji (wpis z dniem od równym dniu deklaracji).")
                                  .arg(D(2025, 4, 14), D(2025, 1, 29), D(2025, 5, 10)));
    EXPECT_EQ(onTime[1].Kind, pnkOnRequest);
    // Enrolment on request has no deadline, so the date stays invalid.
    EXPECT_FALSE(onTime[1].Date.isValid());

    // The first day after the deadline turns the kind into pnkEnrolLate while the date stays 10
    // May. Contracts 2 and 3 have no person record in this call and give no notice.
    const TPpkNotices late = BuildPpkNotices(contracts, {persons[0]}, {}, settings, QDate(2025, 5, 11));
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].Kind, pnkEnrolLate);
    EXPECT_EQ(late[0].Date, QDate(2025, 5, 10));
    EXPECT_TRUE(late[0].Text.contains(D(2025, 5, 10)));
}

// Covers a person who resigned on 10 March 2025 and is next due for re-enrolment on 1 April 2027,
// with the notice dated 28 February 2027.
TEST(PpkNotices, ReenrolmentNotices)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), QStringLiteral("Alfa"))};
    TPpkMember first = NewPpkMember(1, 1, QDate(2024, 1, 1));
    first.Id = 1;
    TPpkMember resigned = NewPpkMember(1, 1, QDate(2025, 1, 1));
    resigned.Id = 2;
    resigned.ResignDate = QDate(2025, 3, 10);
    const TEmploymentContracts contracts{Contract(1, QDate(2020, 1, 1)), Contract(2, QDate(2020, 1, 1))};

    // Age is taken on the re-enrolment day, not on the day of the call. The kind is compared only
    // when a notice is expected, so its value in the last row has no effect.
    struct Row { const char* name; QDate birth; int count; TPpkNoticeKind kind; };
    const Row rows[] = {
        {"under 55", QDate(1990, 1, 1), 1, pnkReenrol},
        {"55 on 1 April 2027", QDate(1972, 4, 1), 1, pnkReenrolOnRequest},
        {"70 on 1 April 2027", QDate(1957, 4, 1), 0, pnkReenrol},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContractPerson p = Person(1, QStringLiteral("Kowal"), r.birth);
        // The later entry is passed first, so the latest one has to be found by its data and not
        // by its place in the list.
        const TPpkNotices n = BuildPpkNotices(contracts, {p}, {resigned, first}, settings, QDate(2025, 6, 1));
        ASSERT_EQ(n.size(), r.count);
        if (r.count) {
            EXPECT_EQ(n[0].Kind, r.kind);
            EXPECT_EQ(n[0].Date, QDate(2027, 2, 28));
            EXPECT_TRUE(n[0].Text.startsWith(QStringLiteral("Deklaracja rezygnacji z %1: ").arg(D(2025, 3, 10))));
            EXPECT_TRUE(n[0].Text.contains(D(2027, 4, 1)));
        }
    }
    // The latest entry without a resignation: nothing; not employed: nothing.
    const TContractPerson p = Person(1, QStringLiteral("Kowal"));
    EXPECT_TRUE(BuildPpkNotices(contracts, {p}, {first}, settings, QDate(2025, 6, 1)).isEmpty());
    EXPECT_TRUE(BuildPpkNotices({Contract(2, QDate(2020, 1, 1))}, {p}, {resigned}, settings, QDate(2025, 6, 1)).isEmpty());
}

// Traces mixed payments through March 2025: which ones become lines, which settings each falls
// under and how the sums split between approved and draft.
TEST(PpkMonth, LinesGroupsAndDueDate)
{
    // The first two differ in letter case alone and share an account; the third keeps the
    // institution but changes the account. Payments on 10 and 21 March thus belong together, while
    // those from 25 March on go to another group.
    const TPpkSettingsList settings{Settings(1, QDate(2025, 1, 1), QStringLiteral("Alfa TFI")),
                                    Settings(2, QDate(2025, 3, 20), QStringLiteral("ALFA tfi")),
                                    Settings(3, QDate(2025, 3, 25), QStringLiteral("Alfa TFI"),
                                             QStringLiteral("83109010140000071219812875"))};
    // Has a base of 1000 but no contributions, and must not become a line.
    TPayrollItem noPpk = Item(9, 3, QDate(2025, 3, 10), true, {}, {});
    const TPayrollItems items{Item(1, 1, QDate(2025, 3, 10), true, Amt(15)), Item(2, 2, QDate(2025, 3, 21), false, Amt(15)),
                              Item(3, 1, QDate(2025, 2, 28), true, Amt(15)), noPpk,
                              Item(4, 4, QDate(2025, 3, 28), true, Amt(15))};
    // Bill 7 is paid on the last day of March and counts; bill 8, paid a day later, belongs to
    // April.
    const TContractBills bills{Bill(7, 5, QDate(2025, 3, 31), true, Amt(7, 50)), Bill(8, 5, QDate(2025, 4, 1), true, Amt(1))};
    const TPpkMonth m = BuildPpkMonth(items, bills, settings, 2025, 3);
    EXPECT_EQ(m.DueDate, QDate(2025, 4, 15));
    // Items 1, 2 and 4 and bill 7 remain; bills follow the items, which puts bill 7 at index 3.
    ASSERT_EQ(m.Lines.size(), 4);
    EXPECT_EQ(m.Lines[0].ItemId, 1);
    EXPECT_EQ(m.Lines[3].BillId, 7);
    EXPECT_EQ(m.Lines[3].PayrollNumber, QStringLiteral("R/7"));
    EXPECT_EQ(m.Lines[3].ItemId, 0);
    // The approved and the draft line of "Alfa TFI"/"ALFA tfi" share a group;
    // the other account makes a second one.
    ASSERT_EQ(m.Groups.size(), 2);
    EXPECT_EQ(m.Groups[0].Institution, QStringLiteral("Alfa TFI"));
    // Count takes in the draft line, but the Employee and Employer sums hold the approved item
    // alone. The draft's 20 + 15 = 35 goes to Draft.
    EXPECT_EQ(m.Groups[0].Count, 2);
    EXPECT_EQ(m.Groups[0].Employee, Amt(20));
    EXPECT_EQ(m.Groups[0].Employer, Amt(15));
    EXPECT_EQ(m.Groups[0].Draft, Amt(35));
    EXPECT_EQ(m.Groups[1].Count, 2);
    // Item 4 gives 20 and 15, bill 7 gives 10 and 7.50: 30 and 22.50, together 52.50.
    EXPECT_EQ(m.Groups[1].Employee, Amt(30));
    EXPECT_EQ(m.Groups[1].Employer, Amt(22, 50));
    EXPECT_EQ(PpkMonthGroupTotal(m.Groups[1]), Amt(52, 50));
    // The due date is set even for a month without lines, and December moves it into the next
    // year.
    EXPECT_EQ(BuildPpkMonth({}, {}, {}, 2025, 12).DueDate, QDate(2026, 1, 15));

    // Lines paid when no settings were in force form a group of their own.
    const TPpkMonth early = BuildPpkMonth({Item(1, 1, QDate(2024, 12, 10), true, Amt(15))}, {}, settings, 2024, 12);
    ASSERT_EQ(early.Groups.size(), 1);
    EXPECT_TRUE(early.Groups[0].Institution.isEmpty());
    EXPECT_TRUE(early.Groups[0].Account.isEmpty());
}

// 60 of 3000 is the full 2 %, while 15 of 3000 is 0.5 % and counts as reduced. A base of zero
// gives false even with a contribution still set.
TEST(PpkMonth, ReducedLine)
{
    TPpkMonthLine line;
    line.Base = Amt(3000);
    line.EmployeeBasic = Amt(60);
    EXPECT_FALSE(TPpkMonthLineHelper::IsReduced(line));
    line.EmployeeBasic = Amt(15);
    EXPECT_TRUE(TPpkMonthLineHelper::IsReduced(line));
    line.Base = Currency();
    EXPECT_FALSE(TPpkMonthLineHelper::IsReduced(line));
}

// The month passed in is the month of income, not of payment; the settings' moment decides how the
// two relate. A payment of 28 February is therefore found under March with one setting and under
// February with the other.
TEST(PpkMonth, EmployerTransfersByIncomeMonth)
{
    const TPpkSettingsList next{Settings(1, QDate(2025, 1, 1), QStringLiteral("Alfa"))};
    const TPpkSettingsList same{Settings(1, QDate(2025, 1, 1), QStringLiteral("Alfa"), {}, pimSameMonth)};
    const TPayrollItems feb{Item(1, 1, QDate(2025, 2, 28), true, Amt(15)), Item(2, 2, QDate(2025, 2, 28), false, Amt(15))};
    EXPECT_TRUE(PpkEmployerTransfers(feb, {}, next, 2025, 2).isEmpty());
    const TPpkEmployerTransfers march = PpkEmployerTransfers(feb, {}, next, 2025, 3);
    ASSERT_EQ(march.size(), 1);  // the draft item never gives a transfer
    EXPECT_EQ(march[0].PersonId, 1);
    EXPECT_EQ(march[0].Amount, Amt(15));
    EXPECT_EQ(PpkEmployerTransfers(feb, {}, same, 2025, 2).size(), 1);
    EXPECT_TRUE(PpkEmployerTransfers(feb, {}, same, 2025, 3).isEmpty());
    // Without settings the contribution is income of the next month.
    EXPECT_EQ(PpkEmployerTransfers(feb, {}, {}, 2025, 3).size(), 1);

    // Two items of one person merge; the later payment gives the code and work
    // time whatever the list order; an item and a bill stay apart.
    TPayrollItem later = Item(3, 1, QDate(2025, 2, 20), true, Amt(10), Amt(0));
    later.InsuranceCode = QStringLiteral("0111");
    later.WorkTimeNumerator = 1;
    later.WorkTimeDenominator = 2;
    TPayrollItem earlier = Item(4, 1, QDate(2025, 2, 5), true, Amt(5));
    // The extra part is added to the basic one: 10 + 5 + 2 = 17 for the two items together.
    earlier.PpkEmployerExtra = Amt(2);
    const TContractBills bills{Bill(7, 1, QDate(2025, 2, 10), true, Amt(3)), Bill(8, 1, QDate(2025, 2, 11), false, Amt(3))};
    // The later payment comes first in the list, so taking the code from the last item visited
    // would give the wrong one.
    const TPpkEmployerTransfers merged = PpkEmployerTransfers({later, earlier}, bills, next, 2025, 3);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_FALSE(merged[0].FromBill);
    EXPECT_EQ(merged[0].Amount, Amt(17));
    EXPECT_EQ(merged[0].InsuranceCode, QStringLiteral("0111"));
    EXPECT_EQ(merged[0].WorkTimeDenominator, 2);
    EXPECT_EQ(merged[0].PaymentDate, QDate(2025, 2, 20));
    EXPECT_TRUE(merged[1].FromBill);
    EXPECT_EQ(merged[1].Amount, Amt(3));
    EXPECT_EQ(merged[1].InsuranceCode, QStringLiteral("0411"));
    EXPECT_EQ(merged[1].WorkTimeNumerator, 0);

    // On equal days the later one in list order wins.
    TPpkEmployerTransfers list;
    AddPpkEmployerTransfer(list, {1, false, QStringLiteral("A"), 1, 1, QDate(2025, 2, 1), Amt(1)});
    AddPpkEmployerTransfer(list, {1, false, QStringLiteral("B"), 1, 1, QDate(2025, 2, 1), Amt(1)});
    // An older payment still adds its amount, 1 + 1 + 1 = 3, but must not replace the code taken
    // from B.
    AddPpkEmployerTransfer(list, {1, false, QStringLiteral("C"), 1, 1, QDate(2025, 1, 31), Amt(1)});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].InsuranceCode, QStringLiteral("B"));
    EXPECT_EQ(list[0].Amount, Amt(3));

    // The persons' items interleaved (a month of several lists): each
    // person's entry takes the person's own items, in the order the persons
    // first come.
    TPayrollItem second = Item(5, 2, QDate(2025, 2, 12), true, Amt(4));
    // Person 1 comes back after person 2, so comparing with the last entry alone would split the
    // person in two. The sum is 10 + 1 = 11, and the code is this item's because 25 February is
    // later than the 20th.
    TPayrollItem third = Item(6, 1, QDate(2025, 2, 25), true, Amt(1));
    third.InsuranceCode = QStringLiteral("0112");
    const TPpkEmployerTransfers interleaved = PpkEmployerTransfers({later, second, third}, {}, next, 2025, 3);
    ASSERT_EQ(interleaved.size(), 2);
    EXPECT_EQ(interleaved[0].PersonId, later.PersonId);
    EXPECT_EQ(interleaved[0].Amount, Amt(11));
    EXPECT_EQ(interleaved[0].InsuranceCode, QStringLiteral("0112"));
    EXPECT_EQ(interleaved[1].PersonId, 2);
    EXPECT_EQ(interleaved[1].Amount, Amt(4));
}
