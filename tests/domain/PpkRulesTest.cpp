/*
 * Checks the PPK rules that work on single records and lists: codes, choice of the settings and
 * entry in force, ages and deadlines, contribution rates and validation. The date rules are tested
 * on the last day before a change and the first day after it. The rates test joins most of them,
 * as it combines a member's entry, the company's settings and the person's age on one day.
 * Validation starts from a valid record and breaks one rule per row. The file's helper functions
 * hold no shared state, so the tests can run in any order.
 */
#include "domain/uPpkRules.h"

#include <gtest/gtest.h>

namespace {

// Percentages are stored as amounts with four decimals: Pct(1, 50) is fromParts(1, 5000), that is
// 1.50 %.
Currency Pct(qint64 units, qint64 hundredths) { return Currency::fromParts(units, hundredths * 100); }

// Sets no account of its own; settings without one still pass validation, as the edge case further
// down shows.
TPpkSettings Settings(qint32 id, QDate from, Currency employerExtra = {}, QString institution = QStringLiteral("Alfa TFI"))
{
    TPpkSettings s = NewPpkSettings(1, from);
    s.Id = id;
    s.Institution = institution;
    s.EmployerExtra = employerExtra;
    return s;
}

// An invalid resignation date, the default, means that the person has not resigned.
TPpkMember Member(qint32 id, qint32 person, QDate from, QDate resign = {})
{
    TPpkMember m = NewPpkMember(1, person, from);
    m.Id = id;
    m.ResignDate = resign;
    return m;
}

TContractPerson Person(qint32 id, QDate birth)
{
    TContractPerson p;
    p.Id = id;
    p.BirthDate = birth;
    return p;
}

// An invalid end date leaves the contract open-ended.
TEmploymentContract Contract(qint32 person, QDate start, QDate end = {})
{
    TEmploymentContract c;
    c.PersonId = person;
    c.StartDate = start;
    c.EndDate = end;
    return c;
}

// Gives readable dates in failure messages. An invalid date becomes an empty string, so "no date"
// can be compared in the same way as a real one.
std::string Iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

}  // namespace

// Reading a stored code never fails here: 0, 3, -1 and 99 fall back to the same value as code 1,
// and 2 alone selects the other one. Writing gives back the fixed numbers, which must stay stable
// if stored data is to keep its meaning.
TEST(PpkRules, CodesAreLenientAndCaptionsFixed)
{
    EXPECT_EQ(TPpkFileFormatHelper::FromCode(2), pffCsv);
    for (int code : {0, 1, 3, -1, 99}) {
        // The code is streamed into the message because the loop has no SCOPED_TRACE to tell which
        // value failed.
        EXPECT_EQ(TPpkFileFormatHelper::FromCode(code), pffXml) << code;
        EXPECT_EQ(TPpkIncomeMomentHelper::FromCode(code), pimNextMonth) << code;
    }
    EXPECT_EQ(TPpkIncomeMomentHelper::FromCode(2), pimSameMonth);
    EXPECT_EQ(TPpkFileFormatHelper::Code(pffCsv), 2);
    EXPECT_EQ(TPpkIncomeMomentHelper::Code(pimNextMonth), 1);
    EXPECT_EQ(TPpkFileFormatHelper::Extension(pffXml), QStringLiteral(".PPK"));
    EXPECT_EQ(TPpkFileFormatHelper::Extension(pffCsv), QStringLiteral(".csv"));
    EXPECT_EQ(TPpkFileFormatHelper::Caption(pffCsv), QStringLiteral("CSV (średnik, Windows-1250, wiersz nagłówków)"));
}

// Both lists follow one rule: the entry with the latest start not after the given day wins, and on
// equal starts the higher id does.
TEST(PpkRules, SettingsInForceAndEntryInForce)
{
    // Id 7 stands before id 5 with the same start, so choosing the last one in the list would give
    // 5 instead of 7.
    const TPpkSettingsList settings{Settings(3, QDate(2025, 1, 1)), Settings(7, QDate(2025, 3, 1)),
                                    Settings(5, QDate(2025, 3, 1))};
    // Before the first start a default record with Id 0 comes back, so a caller can tell by the id
    // that no settings are in force.
    EXPECT_EQ(TPpkSettingsArrayHelper::ValidOn(settings, QDate(2024, 12, 31)).Id, 0);
    EXPECT_EQ(TPpkSettingsArrayHelper::ValidOn(settings, QDate(2025, 2, 28)).Id, 3);
    EXPECT_EQ(TPpkSettingsArrayHelper::ValidOn(settings, QDate(2025, 3, 1)).Id, 7);  // same day: higher id
    // Returns the position in the list, not the id, and -1 when the id is absent.
    EXPECT_EQ(TPpkSettingsArrayHelper::IndexOf(settings, 5), 2);
    EXPECT_EQ(TPpkSettingsArrayHelper::IndexOf(settings, 9), -1);

    // Ids 4 and 3 start on the same day, again with the higher one first. Person 20 is there to
    // show that another person's entry is left out.
    const TPpkMembers members{Member(1, 10, QDate(2025, 1, 1)), Member(2, 20, QDate(2025, 2, 1)),
                              Member(4, 10, QDate(2025, 5, 1)), Member(3, 10, QDate(2025, 5, 1))};
    TPpkMember m;
    EXPECT_FALSE(TPpkMemberArrayHelper::InForce(members, 10, QDate(2024, 12, 31), m));
    // After a failed search the record still has Id 0, so it holds no entry that could be used by
    // mistake.
    EXPECT_EQ(m.Id, 0);
    ASSERT_TRUE(TPpkMemberArrayHelper::InForce(members, 10, QDate(2025, 4, 30), m));
    EXPECT_EQ(m.Id, 1);
    // Latest takes no day, so it finds the entry of 1 May even though the search for 30 April
    // above gave entry 1.
    ASSERT_TRUE(TPpkMemberArrayHelper::Latest(members, 10, m));
    EXPECT_EQ(m.Id, 4);
    EXPECT_EQ(TPpkMemberArrayHelper::OfPerson(members, 10).size(), 3);
    EXPECT_FALSE(TPpkMemberArrayHelper::InForce(members, 30, QDate(2030, 1, 1), m));
}

TEST(PpkRules, AgeAndReenrolmentDays)
{
    // Without a birth date the age counts as not reached, however late the day is.
    EXPECT_FALSE(PpkAgeReached(QDate(), QDate(2090, 1, 1), 55));
    // The birthday itself counts as reached; one day before it, as in the next line, does not.
    EXPECT_TRUE(PpkAgeReached(QDate(1970, 4, 1), QDate(2025, 4, 1), 55));
    EXPECT_FALSE(PpkAgeReached(QDate(1970, 4, 2), QDate(2025, 4, 1), 55));
    // A birthday on 29 February is reached on 28 February of a common year.
    EXPECT_TRUE(PpkAgeReached(QDate(1972, 2, 29), QDate(2027, 2, 28), 55));
    EXPECT_FALSE(PpkAgeReached(QDate(1972, 2, 29), QDate(2027, 2, 27), 55));

    // Re-enrolment falls on 1 April of 2023, 2027, 2031 and so on, four years apart. The last day
    // of February is the limit: a resignation on 28 February 2027 lasts until 1 April of that
    // year, one on 1 March 2027 until 2031.
    struct Row { QDate resign, reenrol; };
    const Row rows[] = {
        {QDate(2022, 5, 1), QDate(2023, 4, 1)},  {QDate(2023, 2, 28), QDate(2023, 4, 1)},
        {QDate(2023, 3, 1), QDate(2027, 4, 1)},  {QDate(2025, 3, 10), QDate(2027, 4, 1)},
        {QDate(2027, 2, 28), QDate(2027, 4, 1)}, {QDate(2027, 3, 1), QDate(2031, 4, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Iso(r.resign));
        EXPECT_EQ(PpkReenrolmentDate(r.resign), r.reenrol);
    }
    // The notice day is the last day of February, so it has to follow leap years: the 28th in 2027
    // and the 29th in 2028.
    EXPECT_EQ(PpkReenrolmentNoticeDate(QDate(2027, 4, 1)), QDate(2027, 2, 28));
    EXPECT_EQ(PpkReenrolmentNoticeDate(QDate(2028, 4, 1)), QDate(2028, 2, 29));
    // The deadline is the 10th of the month after the given day, and a day in December carries it
    // into January of the next year.
    EXPECT_EQ(PpkEnrolmentDeadline(QDate(2025, 4, 14)), QDate(2025, 5, 10));
    EXPECT_EQ(PpkEnrolmentDeadline(QDate(2025, 12, 31)), QDate(2026, 1, 10));
}

// Follows one resigned member through time: active, resigned, then active again by re-enrolment.
// The rates must come back as zeros with no member id whenever the person is not active.
TEST(PpkRules, RatesOfAPersonOnADay)
{
    // The resignation of 10 March works from 1 March, the first day of its month, so 28 February
    // is the last active day. The rates set below differ from zero to show that the entry's own
    // values are used.
    TPpkMember resigned = Member(11, 10, QDate(2025, 1, 1), QDate(2025, 3, 10));
    resigned.EmployeeBasic = Pct(1, 0);
    resigned.EmployeeExtra = Pct(0, 50);
    const TPpkSettingsList settings{Settings(4, QDate(2024, 1, 1), Pct(1, 0))};
    const TContractPerson young = Person(10, QDate(1990, 6, 1));
    // 55 on 1 April 2027 exactly: no automatic re-enrolment.
    const TContractPerson older = Person(10, QDate(1972, 4, 1));

    // The person is part of the row because the birth date alone decides the re-enrolment on 1
    // April 2027; the entry and the settings are the same throughout.
    struct Row { const char* name; TContractPerson person; QDate day; bool active, reenrolled; };
    const Row rows[] = {
        {"before the month of the resignation", young, QDate(2025, 2, 28), true, false},
        {"first day of that month", young, QDate(2025, 3, 1), false, false},
        {"until the re-enrolment", young, QDate(2027, 3, 31), false, false},
        {"re-enrolled", young, QDate(2027, 4, 1), true, true},
        {"55 on the re-enrolment day", older, QDate(2027, 4, 1), false, false},
        {"before the entry", young, QDate(2024, 12, 31), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The entry is passed even for days when it does not apply; the function has to leave it
        // out by its dates.
        const TPpkRates rates = PpkRatesForPerson({resigned}, settings, r.person, r.day);
        EXPECT_EQ(rates.Active, r.active);
        EXPECT_EQ(rates.Reenrolled, r.reenrolled);
        if (r.active) {
            // After re-enrolment the member's entry still supplies the rates, so the reduced 1.00
            // % and the extra 0.50 % are expected again. The extra 1.00 % of the employer comes
            // from the settings, while the basic 1.50 % is set by neither record in this test.
            EXPECT_EQ(rates.MemberId, 11);
            EXPECT_EQ(rates.SettingsId, 4);
            EXPECT_EQ(rates.EmployeeBasic, Pct(1, 0));
            EXPECT_EQ(rates.EmployeeExtra, Pct(0, 50));
            EXPECT_EQ(rates.EmployerBasic, Pct(1, 50));
            EXPECT_EQ(rates.EmployerExtra, Pct(1, 0));
        } else {
            EXPECT_EQ(rates.MemberId, 0);
            EXPECT_TRUE(rates.EmployerBasic.isZero());
        }
    }

    // A resignation before enrolment gives nothing until its re-enrolment day.
    const TPpkMember before = Member(12, 10, QDate(2025, 6, 5), QDate(2025, 6, 5));
    EXPECT_TRUE(TPpkMemberHelper::ResignedBeforeStart(before));
    EXPECT_FALSE(PpkRatesForPerson({before}, settings, young, QDate(2025, 6, 5)).Active);
    EXPECT_FALSE(PpkRatesForPerson({before}, settings, young, QDate(2027, 3, 31)).Active);
    EXPECT_TRUE(PpkRatesForPerson({before}, settings, young, QDate(2027, 4, 1)).Reenrolled);
    // This entry was active for two months before its resignation, so it must not be treated as
    // one that never started.
    EXPECT_FALSE(TPpkMemberHelper::ResignedBeforeStart(resigned));
}

// Settles where the employer's extra rate comes from: the entry if it has its own rate, otherwise
// the settings, otherwise zero.
TEST(PpkRules, EmployerExtraOfTheRates)
{
    const TContractPerson p = Person(10, QDate(1990, 1, 1));
    TPpkMember own = Member(1, 10, QDate(2025, 1, 1));
    own.EmployerExtraOwn = true;  // own rate 0 beats the settings' 1.00
    TPpkMember plain = Member(2, 10, QDate(2025, 1, 1));
    const TPpkSettingsList settings{Settings(4, QDate(2025, 1, 1), Pct(1, 0))};
    const QDate day(2025, 2, 1);
    // The flag decides and not the amount, because an own rate of 0 would otherwise look like a
    // rate that was not given.
    EXPECT_TRUE(PpkRatesForPerson({own}, settings, p, day).EmployerExtra.isZero());
    EXPECT_EQ(PpkRatesForPerson({plain}, settings, p, day).EmployerExtra, Pct(1, 0));
    // Missing settings do not end the membership: the person stays active with the basic 1.50 %,
    // and only the extra rate is lost.
    const TPpkRates noSettings = PpkRatesForPerson({plain}, {}, p, day);
    EXPECT_TRUE(noSettings.Active);
    EXPECT_EQ(noSettings.SettingsId, 0);
    EXPECT_TRUE(noSettings.EmployerExtra.isZero());
    EXPECT_EQ(noSettings.EmployerBasic, Pct(1, 50));
}

// Checks the day on which the required period of employment is complete, together with the start
// of the current employment, which comes back through the last argument. Without earlier
// employment to count, three calendar months apply; with it, 90 days are counted and the earlier
// days are taken off.
TEST(PpkRules, ObligationDate)
{
    // The start of the current contract in most rows; the expected dates are written as offsets
    // from it.
    const QDate s(2025, 1, 15);
    struct Row { const char* name; TEmploymentContracts contracts; QDate day, obligation, start; };
    // 27 November to 26 December is 30 days, so the rest ends on s + 90 - 30 - 1 = s + 59. Of the
    // contract ending on 19 January 2024, only the 5 days from the 15th lie within the 12 months
    // before s. Overlapping contracts of 30 and 20 days count as 50. Contracts that follow without
    // a gap are one employment: from 1 December 2024, three months end on 28 February 2025. A
    // start on 30 November is moved to 28 February first and then back a day, to the 27th.
    const Row rows[] = {
        {"three calendar months", {Contract(1, s)}, QDate(2025, 4, 20), QDate(2025, 4, 14), s},
        {"month end clamps", {Contract(1, QDate(2024, 11, 30))}, QDate(2024, 12, 1), QDate(2025, 2, 27),
         QDate(2024, 11, 30)},
        {"30 earlier days ended 10 days before", {Contract(1, QDate(2024, 11, 27), QDate(2024, 12, 26)), Contract(1, s)},
         QDate(2025, 2, 1), s.addDays(59), s},
        {"90 earlier days or more", {Contract(1, QDate(2024, 6, 1), QDate(2024, 12, 31)), Contract(1, s)},
         QDate(2025, 2, 1), s, s},
        {"earlier days only within the last 12 months",
         {Contract(1, QDate(2023, 12, 1), QDate(2024, 1, 19)), Contract(1, s)}, QDate(2025, 2, 1),
         s.addDays(90 - 5 - 1), s},
        {"each earlier contract counts on its own",
         {Contract(1, QDate(2024, 9, 1), QDate(2024, 9, 30)), Contract(1, QDate(2024, 9, 21), QDate(2024, 10, 10)),
          Contract(1, s)}, QDate(2025, 2, 1), s.addDays(90 - 50 - 1), s},
        {"a contract ending the day before joins", {Contract(1, QDate(2024, 12, 1), s.addDays(-1)), Contract(1, s)},
         QDate(2025, 2, 1), QDate(2025, 2, 28), QDate(2024, 12, 1)},
        {"joined chain of three", {Contract(1, QDate(2024, 10, 1), QDate(2024, 11, 30)),
                                   Contract(1, QDate(2024, 12, 1), s.addDays(-1)), Contract(1, s)},
         QDate(2025, 2, 1), QDate(2024, 12, 31), QDate(2024, 10, 1)},
        {"no contract in force", {Contract(1, QDate(2024, 1, 1), QDate(2024, 12, 31))}, QDate(2025, 2, 1), QDate(),
         QDate()},
        {"other person's contract", {Contract(2, s)}, QDate(2025, 2, 1), QDate(), QDate()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A date unlike any expected start, so the rows without a contract in force prove that the
        // function clears it and does not leave the caller's value.
        QDate start(2000, 1, 1);
        EXPECT_EQ(Iso(PpkObligationDate(r.contracts, 1, r.day, start)), Iso(r.obligation));
        EXPECT_EQ(Iso(start), Iso(r.start));
    }
}

// Normalisation trims the ends of texts and also removes the blanks inside the account, which
// people type in groups of digits.
TEST(PpkRules, NormalisationAndValidationOfSettings)
{
    TPpkSettings s = Settings(1, QDate(2025, 1, 1));
    s.Institution = QStringLiteral("  Alfa TFI\t");
    s.Account = QStringLiteral(" 61 1090 1014 0000 0712 1981 2874 ");
    s.ContractNumber = QStringLiteral(" U/1 ");
    const TPpkSettings n = TPpkSettingsHelper::Normalized(s);
    EXPECT_EQ(n.Institution, QStringLiteral("Alfa TFI"));
    EXPECT_EQ(n.Account, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(n.ContractNumber, QStringLiteral("U/1"));
    // Gets the record as typed, not the normalised copy, so spaces alone must not make validation
    // fail.
    EXPECT_TRUE(ValidatePpkSettings(s).Valid);

    // The field tells which input the message belongs to; pfNone in a row means that the text
    // alone has to explain the error.
    struct Row { const char* name; std::function<void(TPpkSettings&)> change; TPayrollField field; QString message; };
    // The changed account differs from the valid one in its last digit, so the check digits and
    // not the length must catch it. The extra rate 2.5001 is the smallest step above the limit,
    // which a comparison rounded to two decimals would let through. An institution of spaces
    // counts as empty.
    const Row rows[] = {
        {"no day", [](TPpkSettings& x) { x.ValidFrom = QDate(); }, pfValidFrom,
         QStringLiteral("Podaj dzień, od którego obowiązują ustawienia (umowa o zarządzanie PPK albo jej zmiana).")},
        {"no institution", [](TPpkSettings& x) { x.Institution = QStringLiteral(" "); }, pfInstitution,
         QStringLiteral("Podaj instytucję finansową (umowa o zarządzanie PPK).")},
        {"institution too long", [](TPpkSettings& x) { x.Institution = QString(201, QLatin1Char('A')); },
         pfInstitution, QStringLiteral("Instytucja finansowa - najwyżej 200 znaków.")},
        {"bad account", [](TPpkSettings& x) { x.Account = QStringLiteral("61109010140000071219812875"); }, pfAccount,
         QStringLiteral("Rachunek do wpłat: 26 cyfr (NRB) z poprawną liczbą kontrolną.")},
        {"contract number too long", [](TPpkSettings& x) { x.ContractNumber = QString(51, QLatin1Char('1')); },
         pfNone, QStringLiteral("Numer umowy o zarządzanie PPK - najwyżej 50 znaków.")},
        {"employer extra above 2.5", [](TPpkSettings& x) { x.EmployerExtra = Currency::fromParts(2, 5001); },
         pfPpkRate, QStringLiteral("Wpłata dodatkowa pracodawcy: 0-2,5% wynagrodzenia (art. 26 ust. 2 ustawy o PPK).")},
        {"employer extra negative", [](TPpkSettings& x) { x.EmployerExtra = -Pct(0, 1); }, pfPpkRate,
         QStringLiteral("Wpłata dodatkowa pracodawcy: 0-2,5% wynagrodzenia (art. 26 ust. 2 ustawy o PPK).")},
        {"notes too long", [](TPpkSettings& x) { x.Notes = QString(501, QLatin1Char('x')); }, pfNone,
         QStringLiteral("Uwagi - najwyżej 500 znaków.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts again from the normalised record, so the errors of the rows do not add up.
        TPpkSettings x = n;
        r.change(x);
        const TPayrollValidationResult v = ValidatePpkSettings(x);
        EXPECT_FALSE(v.Valid);
        EXPECT_EQ(v.Field, r.field);
        EXPECT_EQ(v.Message, r.message);
    }
    // Puts three limits in one record: no account at all, the highest extra rate and a name of
    // exactly 200 characters.
    TPpkSettings edge = n;
    edge.Account.clear();
    edge.EmployerExtra = Pct(2, 50);
    edge.Institution = QString(200, QLatin1Char('A'));
    EXPECT_TRUE(ValidatePpkSettings(edge).Valid);
}

// Treats the employer's extra rate as meaningful only together with its flag: normalisation clears
// a rate without the flag.
TEST(PpkRules, NormalisationAndValidationOfEntries)
{
    TPpkMember m = Member(1, 10, QDate(2025, 1, 1));
    m.EmployerExtra = Pct(1, 0);  // without an own rate it is cleared
    m.Notes = QStringLiteral(" uwaga ");
    const TPpkMember n = TPpkMemberHelper::Normalized(m);
    EXPECT_TRUE(n.EmployerExtra.isZero());
    EXPECT_EQ(n.Notes, QStringLiteral("uwaga"));
    EXPECT_TRUE(ValidatePpkMember(m).Valid);

    // Holds the beginning of the message, so the end of a long text can change without touching
    // the table.
    struct Row { const char* name; std::function<void(TPpkMember&)> change; TPayrollField field; QString prefix; };
    // The rates miss their range by one hundredth: 0.49 and 2.01 for the basic part, 2.01 for the
    // extra. The row with the employer's rate must also set the flag, since otherwise the 2.51
    // would be cleared and the record accepted.
    const Row rows[] = {
        {"no person", [](TPpkMember& x) { x.PersonId = 0; }, pfPerson, QStringLiteral("Wybierz pracownika.")},
        {"no day", [](TPpkMember& x) { x.DateFrom = QDate(); }, pfDateFrom, QStringLiteral("Podaj dzień od (umowa")},
        {"resignation before the entry", [](TPpkMember& x) { x.ResignDate = QDate(2024, 12, 31); }, pfDateTo,
         QStringLiteral("Deklaracja rezygnacji nie może być wcześniejsza")},
        {"basic below 0.5", [](TPpkMember& x) { x.EmployeeBasic = Pct(0, 49); }, pfPpkRate,
         QStringLiteral("Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2%")},
        {"basic above 2", [](TPpkMember& x) { x.EmployeeBasic = Pct(2, 1); }, pfPpkRate,
         QStringLiteral("Wpłata podstawowa pracownika")},
        {"extra above 2", [](TPpkMember& x) { x.EmployeeExtra = Pct(2, 1); }, pfPpkRate,
         QStringLiteral("Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK).")},
        {"own employer rate above 2.5", [](TPpkMember& x) { x.EmployerExtraOwn = true; x.EmployerExtra = Pct(2, 51); },
         pfPpkRate, QStringLiteral("Wpłata dodatkowa pracodawcy: 0-2,5% (art. 26 ust. 2 ustawy o PPK).")},
        {"notes too long", [](TPpkMember& x) { x.Notes = QString(501, QLatin1Char('x')); }, pfNone,
         QStringLiteral("Uwagi - najwyżej 500 znaków.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from the record before normalisation, whose leftover employer rate of 1.00
        // without the flag must not disturb any of the rows.
        TPpkMember x = m;
        r.change(x);
        const TPayrollValidationResult v = ValidatePpkMember(x);
        EXPECT_FALSE(v.Valid);
        EXPECT_EQ(v.Field, r.field);
        EXPECT_TRUE(v.Message.startsWith(r.prefix)) << v.Message.toStdString();
    }
    // Inclusive bounds; a resignation on the entry's own day is allowed.
    TPpkMember edge = m;
    edge.EmployeeBasic = Pct(0, 50);
    edge.EmployeeExtra = Pct(2, 0);
    edge.EmployerExtraOwn = true;
    edge.EmployerExtra = Pct(2, 50);
    edge.ResignDate = edge.DateFrom;
    EXPECT_TRUE(ValidatePpkMember(edge).Valid);
    // Without an own rate an out-of-range value is cleared, not refused.
    TPpkMember cleared = m;
    cleared.EmployerExtra = Pct(9, 0);
    EXPECT_TRUE(ValidatePpkMember(cleared).Valid);
}

// Only the letters A to Z are compared without regard to case. Names that differ in "Ł" and "ł"
// count as two institutions, and a trailing space is significant too, so names should be
// normalised before they are compared. Two empty names are the same.
TEST(PpkRules, SameInstitutionFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(PpkSameInstitution(QStringLiteral("Alfa TFI"), QStringLiteral("ALFA tfi")));
    EXPECT_FALSE(PpkSameInstitution(QStringLiteral("Łódź TFI"), QStringLiteral("łódź TFI")));
    EXPECT_FALSE(PpkSameInstitution(QStringLiteral("Alfa"), QStringLiteral("Alfa ")));
    EXPECT_TRUE(PpkSameInstitution(QString(), QString()));
}
