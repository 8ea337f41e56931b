/*
 * Gathers the staff and payroll data of one employee and turns it into a Z-3 record. The
 * TZ3Builder constructor loads and sorts the data once; ForAbsence or ForDate then sets the
 * benefit, its first ZUS day and the start of incapacity, and Fill completes the rest. The steps
 * pass results to each other through the record, so their order matters: employment comes before
 * the bonuses, and the months before the income from other contracts. A missing person, company or
 * employment contract raises EZ3CertificateError, while details the user can still supply become
 * warnings.
 */
#include "documents/uZ3Certificate.h"

#include "base/uDateTexts.h"
#include "base/uPrintDocument.h"
#include "domain/uCivilContractHelpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

// Keeps the digits 0 to 9 and drops separators and letters, so "12-34 AB" gives "1234"; text
// without digits gives an empty string.
QString DigitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

// Lower case of the letters A to Z only; Polish letters stay as they are.
QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// Works from the absence kind rather than from TZ3Benefit, because Z3BenefitOfKind folds a work
// accident into zbSickness and its separate wording would be lost.
QString Z3BenefitText(TAbsenceKind kind)
{
    switch (kind) {
    case akWorkAccident: return QStringLiteral("zasiłek chorobowy (wypadek przy pracy)");
    case akCare: return QStringLiteral("zasiłek opiekuńczy");
    case akMaternity: return QStringLiteral("zasiłek macierzyński");
    case akRehabilitation: return QStringLiteral("świadczenie rehabilitacyjne");
    default: return QStringLiteral("zasiłek chorobowy");
    }
}

}  // namespace

QString Z3BenefitCaption(TZ3Benefit benefit)
{
    // There is no default branch, so a number cast to the enum but matching no member reaches the
    // throw instead of yielding an empty caption.
    switch (benefit) {
    case zbSickness: return QStringLiteral("zasiłek chorobowy");
    case zbCare: return QStringLiteral("zasiłek opiekuńczy");
    case zbMaternity: return QStringLiteral("zasiłek macierzyński");
    case zbRehabilitation: return QStringLiteral("świadczenie rehabilitacyjne");
    }
    throw ERangeError(QStringLiteral("Nieznany rodzaj świadczenia (%1).").arg(int(benefit)));
}

QString Z3CauseCaption(TZ3Cause cause)
{
    switch (cause) {
    case zcNone: return QStringLiteral("NIE");
    case zcWorkAccident: return QStringLiteral("wypadek przy pracy (albo choroba zawodowa)");
    case zcCommute: return QStringLiteral("wypadek w drodze do pracy lub z pracy");
    }
    throw ERangeError(QStringLiteral("Nieznana przyczyna niezdolności (%1).").arg(int(cause)));
}

// Kinds without a case of their own, unpaid leave included, come out as zbSickness. The result
// therefore means something only for a day or absence already known to carry a benefit, which is
// why ForAbsence also tests IsBenefitKind or apZus when it compares neighbouring days.
TZ3Benefit Z3BenefitOfKind(TAbsenceKind kind)
{
    switch (kind) {
    case akCare: return zbCare;
    case akMaternity: return zbMaternity;
    case akRehabilitation: return zbRehabilitation;
    default: return zbSickness;
    }
}

QString Z3DayText(const TAbsenceDay& day)
{
    // How the day is paid decides first; the absence kind matters only for days paid by ZUS and
    // for unpaid days.
    switch (day.Pay) {
    case apWaiting: return QStringLiteral("choroba - okres wyczekiwania");
    case apEmployer: return QStringLiteral("wynagrodzenie chorobowe");
    case apZus: return Z3BenefitText(day.Kind);
    case apExhausted: return QStringLiteral("choroba po okresie zasiłkowym");
    case apNone:
        switch (day.Kind) {
        case akUnpaidLeave: return QStringLiteral("urlop bezpłatny");
        case akUnexcused: return QStringLiteral("nieobecność nieusprawiedliwiona");
        case akCarerLeave: return QStringLiteral("urlop opiekuńczy (art. 173¹ KP)");
        case akParentalLeave: return QStringLiteral("urlop wychowawczy");
        default: return QStringLiteral("nieobecność usprawiedliwiona niepłatna");
        }
    default: return {};
    }
}

// A zero or negative denominator makes the fractions differ, even from themselves. The products
// are taken in 64 bits because two int factors could overflow.
bool SameFraction(int a, int b, int c, int d) { return b > 0 && d > 0 && qint64(a) * d == qint64(b) * c; }

void SplitStreetAddress(const QString& line, QString& street, QString& house, QString& flat)
{
    // The street part is lazy but the pattern is anchored at the end, so a number inside the name
    // stays there: "3 Maja 5/7" gives "3 Maja", "5" and "7". A line such as "Długa 5-7" does not
    // match and goes to the street whole, with house and flat cleared.
    static const QRegularExpression re(QStringLiteral("^(.*?)\\s+(\\d+[A-Za-z]?)(?:\\s*(?:/|m\\.|lok\\.)\\s*(\\w+))?$"));
    const QString trimmed = line.trimmed();
    const QRegularExpressionMatch m = re.match(trimmed);
    if (m.hasMatch()) {
        street = m.captured(1).trimmed();
        house = m.captured(2);
        flat = m.captured(3);
    } else {
        street = trimmed;
        house.clear();
        flat.clear();
    }
}

TZ3Certificate BuildZ3ForAbsence(IEmploymentDocumentSource* source, qint32 absenceId, const QDate& today)
{
    // Tested here as well as in the constructor, because the source is used to find the absence
    // before a builder exists.
    if (!source)
        throw EArgumentNullException(QStringLiteral("Zaświadczenie Z-3 wymaga repozytorium kadr i płac."));
    TAbsence absence;
    if (!source->FindAbsence(absenceId, absence))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
    TZ3Builder builder(source, absence.PersonId, today);
    return builder.ForAbsence(absence);
}

// The person is loaded first, since the person's CompanyId leads to the company and both limit the
// later queries. The source pointer is kept and used again while filling, so it must outlive the
// builder.
TZ3Builder::TZ3Builder(IEmploymentDocumentSource* source, qint32 personId, const QDate& today)
    : FSource(source), FToday(today.isValid() ? today : QDate::currentDate())
{
    if (!FSource)
        throw EArgumentNullException(QStringLiteral("Zaświadczenie Z-3 wymaga repozytorium kadr i płac."));
    if (!FSource->FindPerson(personId, FPerson))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono pracownika - mógł zostać usunięty."));
    if (!FSource->FindCompany(FPerson.CompanyId, FCompany))
        throw EZ3CertificateError(QStringLiteral("Nie znaleziono firmy pracownika."));
    FContracts = FSource->GetContracts(FCompany.Id, personId);
    // ContractIndexOn, FillEmployment and FillProgramInfo rely on this order by start date; the Id
    // settles equal starts so that the result does not depend on the order of the source.
    std::stable_sort(FContracts.begin(), FContracts.end(), [](const TEmploymentContract& a, const TEmploymentContract& b) {
        return a.StartDate != b.StartDate ? a.StartDate < b.StartDate : a.Id < b.Id;
    });
    // Must run after the sort: FChanges holds one entry per contract at the same index, and
    // TermsOn reads both lists with that index.
    for (const TEmploymentContract& c : std::as_const(FContracts))
        FChanges.append(FSource->GetChanges(c.Id));
    FAbsences = FSource->GetAbsences(FCompany.Id, personId, QDate(), QDate());
    FDays = FSource->AbsenceDays(personId);
    // Date order lets the loops over FDays build periods from earlier to later days.
    std::stable_sort(FDays.begin(), FDays.end(), [](const TAbsenceDay& a, const TAbsenceDay& b) { return a.Date < b.Date; });
    // Items with company 0 are accepted too; those of another company are left out so that they
    // cannot enter the base, the bonuses or the insurance code.
    for (const TPayrollItem& item : FSource->GetPersonItems(personId))
        if (item.CompanyId == 0 || item.CompanyId == FCompany.Id)
            FItems.append(item);
    FSettings = FSource->SicknessSettings(personId);
}

// Searches from the latest start backwards, so of two contracts active on the same day the later
// one wins. Returns -1 when none is active.
int TZ3Builder::ContractIndexOn(const QDate& day) const
{
    for (qsizetype i = FContracts.size() - 1; i >= 0; --i)
        if (TEmploymentContractHelper::ActiveOn(FContracts.at(i), day))
            return int(i);
    return -1;
}

// Combines the contract active on the day with its changes. On a day without a contract the output
// is reset, so a caller reusing the variable does not see earlier terms.
bool TZ3Builder::TermsOn(const QDate& day, TEmploymentTerms& terms) const
{
    const int i = ContractIndexOn(day);
    if (i < 0) {
        terms = {};
        return false;
    }
    terms = TEmploymentChangeArrayHelper::TermsOn(FChanges.at(i), FContracts.at(i), day);
    return true;
}

// Steps back one day at a time, with both ends included. An invalid limit, or a range without a
// contract day, gives a null date.
QDate TZ3Builder::LastContractDay(const QDate& high, const QDate& low) const
{
    if (!high.isValid() || !low.isValid())
        return {};
    for (QDate d = high; d >= low; d = d.addDays(-1))
        if (HasContractOn(d))
            return d;
    return {};
}

bool TZ3Builder::FindDay(const QDate& day, TAbsenceDay& found) const
{
    return TAbsenceDayArrayHelper::Find(FDays, day, found);
}

// First day of the month twelve months before the month of the reference date: 15 May 2024 gives 1
// May 2023.
QDate TZ3Builder::WindowStart(const TZ3Certificate& c)
{
    const QDate ref = c.ReferenceDate;
    return QDate(ref.year(), ref.month(), 1).addMonths(-12);
}

// Needs at least one day paid by ZUS. The dates and the benefit are settled first because
// FillEmployment and the steps of Fill read them; the warnings follow in the order in which they
// are added.
TZ3Certificate TZ3Builder::ForAbsence(const TAbsence& absence)
{
    const TAbsenceDays days = TAbsenceDayArrayHelper::OfAbsence(FDays, absence.Id);
    TZ3Periods benefitPeriods;
    for (const TAbsenceDay& day : days)
        if (day.Pay == apZus)
            TZ3PeriodArrayHelper::AddDay(benefitPeriods, day.Date, absence.Certificate);
    if (benefitPeriods.isEmpty()) {
        QStringList counts;
        // Lists the days by way of payment, so the message shows why no ZUS day was found. The
        // loop needs the values from apNone to apPaidLeave to be consecutive.
        for (int pay = apNone; pay <= apPaidLeave; ++pay) {
            const int n = TAbsenceDayArrayHelper::CountOfPay(days, TAbsencePay(pay));
            if (n > 0)
                counts << TAbsencePayHelper::Caption(TAbsencePay(pay)) + QLatin1Char(' ') + DaysText(n);
        }
        throw EZ3CertificateError(
            QStringLiteral("Nieobecność %1 (%2, %3 - %4) nie ma dni zasiłku wypłacanego przez ZUS - zaświadczenia Z-3 nie "
                           "składa się (%5).")
                .arg(TContractPersonHelper::NameLastFirst(FPerson), TAbsenceKindHelper::Caption(absence.Kind),
                     FormatAppDate(absence.DateFrom), FormatAppDate(absence.DateTo),
                     counts.isEmpty() ? QStringLiteral("brak dni") : counts.join(QStringLiteral("; "))));
    }
    TZ3Certificate c;
    c.AbsenceId = absence.Id;
    c.AbsenceKind = absence.Kind;
    c.AbsenceFrom = absence.DateFrom;
    c.AbsenceTo = absence.DateTo;
    c.Certificate = absence.Certificate;
    c.Benefit = Z3BenefitOfKind(absence.Kind);
    c.BenefitPeriods = benefitPeriods;
    c.ZusFrom = benefitPeriods.first().DateFrom;
    // The recorded chain start is preferred. Without it the start moves back while the day before
    // carries the same benefit: with sickness on 1 to 9 March and an absence from 10 March,
    // incapacity starts on 1 March. A single day without an absence ends the walk.
    if (!days.isEmpty() && days.first().ChainStart.isValid()) {
        c.IncapacityStart = days.first().ChainStart;
    } else {
        c.IncapacityStart = absence.DateFrom;
        TAbsenceDay before;
        while (FindDay(c.IncapacityStart.addDays(-1), before) && IsBenefitKind(before.Kind) &&
               Z3BenefitOfKind(before.Kind) == c.Benefit)
            c.IncapacityStart = c.IncapacityStart.addDays(-1);
    }
    TAbsenceDay previous;
    // A continuation needs the day just before the first ZUS day to be paid by ZUS for the same
    // benefit under another absence; an earlier ZUS period that ended sooner does not count.
    c.Continuation = FindDay(c.ZusFrom.addDays(-1), previous) && previous.Pay == apZus &&
                     previous.AbsenceId != absence.Id && Z3BenefitOfKind(previous.Kind) == c.Benefit;
    FillPayer(c);
    FillEmployment(c, c.IncapacityStart);
    c.CauseApplies = IsSicknessKind(absence.Kind);
    c.Cause = absence.Kind == akWorkAccident ? zcWorkAccident : absence.Kind == akCommute ? zcCommute : zcNone;
    // Leave is cut to the dates of the absence: leave on 1 to 20 May against an absence on 10 to
    // 31 May gives 10 to 20 May.
    for (const TAbsence& a : FAbsences)
        if ((a.Kind == akUnpaidLeave || a.Kind == akCarerLeave || a.Kind == akParentalLeave) &&
            AbsenceOverlaps(a, absence.DateFrom, absence.DateTo))
            c.LeavePeriods.append({std::max(a.DateFrom, absence.DateFrom), std::min(a.DateTo, absence.DateTo),
                                   AsciiLower(TAbsenceKindHelper::Caption(a.Kind))});
    if (c.Benefit == zbMaternity) {
        c.MaternityPeriods.append({absence.DateFrom, absence.DateTo, AsciiLower(TAbsenceKindHelper::Caption(absence.Kind))});
        c.Warnings << QStringLiteral("Informacje o pracowniku, pkt 6-7: zaznacz rodzaj urlopu (macierzyński, rodzicielski, "
                                     "na warunkach urlopu macierzyńskiego, uzupełniający, ojcowski), podaj datę złożenia "
                                     "wniosku i informację o pracy w czasie urlopu rodzicielskiego - program ich nie "
                                     "rozróżnia.");
    }
    if (c.Cause == zcWorkAccident)
        c.Warnings << QStringLiteral("Informacje o pracowniku, pkt 4: zaznacz wypadek przy pracy albo chorobę zawodową i "
                                     "podaj dokument (protokół / karta wypadku / decyzja), numer i datę sporządzenia; "
                                     "dołącz dokument.");
    else if (c.Cause == zcCommute)
        c.Warnings << QStringLiteral("Informacje o pracowniku, pkt 4: podaj dokument potwierdzający wypadek w drodze (karta "
                                     "wypadku), numer i datę sporządzenia; dołącz dokument.");
    // One pregnancy day is enough to raise the limit for the whole absence from 182 to 270 days.
    // BenefitDay is the highest day number reached, and while it is 0 the limit stays 0 as well.
    bool pregnancy = false;
    for (const TAbsenceDay& day : days) {
        c.BenefitDay = std::max(c.BenefitDay, int(day.BenefitDay));
        pregnancy = pregnancy || day.Kind == akPregnancy;
    }
    if (c.BenefitDay > 0)
        c.BenefitLimit = pregnancy ? 270 : 182;
    if (absence.Certificate.trimmed().isEmpty())
        c.Warnings << QStringLiteral("Pracownik występuje o: brak serii i numeru zaświadczenia lekarskiego (nieobecność) - "
                                     "podaj, jeśli znasz.");
    if (c.Continuation)
        c.Warnings << QStringLiteral("Kontynuacja świadczenia - wystarczy zaświadczenie wypełnione do pkt 1 i pkt 5 sekcji "
                                     "„Informacje o pracowniku” albo ZAS-12.");
    Fill(c);
    return c;
}

// An absence covering the date is used if it has a ZUS day anywhere, not necessarily on that date,
// and the first match in FAbsences wins. Otherwise a sickness certificate is started from the date
// alone, with no benefit periods and a warning naming what the user must supply.
TZ3Certificate TZ3Builder::ForDate(const QDate& date)
{
    for (const TAbsence& a : FAbsences)
        if (AbsenceOverlaps(a, date, date) &&
            TAbsenceDayArrayHelper::CountOfPay(TAbsenceDayArrayHelper::OfAbsence(FDays, a.Id), apZus) > 0)
            return ForAbsence(a);
    TZ3Certificate c;
    c.Benefit = zbSickness;
    c.IncapacityStart = date;
    c.ZusFrom = date;
    c.CauseApplies = true;
    FillPayer(c);
    FillEmployment(c, date);
    c.Warnings << QStringLiteral("Pracownik występuje o: w programie nie ma nieobecności z zasiłkiem ZUS w dniu %1 - podaj "
                                 "rodzaj zasiłku, okres oraz serię i numer zaświadczenia lekarskiego.")
                      .arg(FormatPrintDate(date));
    Fill(c);
    return c;
}

// Both entry points end here after setting ZusFrom, IncapacityStart and the employment.
// FillPeriodicBonuses and FillProgramInfo read the reference date, and FillOtherContracts reads
// the months, so those steps must stay behind the ones that provide them.
void TZ3Builder::Fill(TZ3Certificate& c)
{
    FillReferenceDate(c);
    FillSickPay(c);
    FillInsured(c);
    FillMonths(c);
    FillPeriodicBonuses(c);
    FillOtherContracts(c);
    FillProgramInfo(c);
    c.FillDate = FToday;
}

void TZ3Builder::FillPayer(TZ3Certificate& c)
{
    c.PayerNip = DigitsOf(FCompany.Nip);
    c.PayerRegon = DigitsOf(FCompany.Regon);
    const QString first = FCompany.FirstName.trimmed(), last = FCompany.LastName.trimmed();
    // With both names present the payer is treated as a natural person and the owner's PESEL is
    // filled in. Otherwise the short name is used, or the full name if that is blank, and
    // PayerPesel stays empty.
    if (!first.isEmpty() && !last.isEmpty()) {
        c.PayerName = first + QLatin1Char(' ') + last;
        c.PayerPesel = DigitsOf(FSource->GetPayerSettings(FCompany.Id).OwnerPesel);
    } else {
        c.PayerName = FCompany.ShortName.trimmed().isEmpty() ? FCompany.Name.trimmed() : FCompany.ShortName.trimmed();
    }
    SplitStreetAddress(FCompany.AddressLine1, c.PayerStreet, c.PayerHouse, c.PayerFlat);
    SplitPostalAddress(FCompany.AddressLine2, c.PayerPostalCode, c.PayerCity);
    c.PayerPhone = FCompany.Phone.trimmed();
    c.Person = FPerson;
    if (c.PayerNip.isEmpty())
        c.Warnings << QStringLiteral("Płatnik: brak NIP-u firmy (dane firmy) - podaj REGON albo PESEL płatnika.");
    if (FPerson.Pesel.trimmed().isEmpty())
        c.Warnings << QStringLiteral("Pracownik: brak numeru PESEL - podaj datę urodzenia oraz rodzaj, serię i numer "
                                     "dokumentu tożsamości.");
}

// Picks the contract for the day, joins adjoining contracts into one employment and finds since
// when the present work time applies. Throws when the employee has no employment contract at all.
void TZ3Builder::FillEmployment(TZ3Certificate& c, const QDate& day)
{
    if (FContracts.isEmpty())
        throw EZ3CertificateError(
            QStringLiteral("Pracownik %1 nie ma umowy o pracę - zaświadczenia Z-3 nie można przygotować.")
                .arg(TContractPersonHelper::NameLastFirst(FPerson)));
    int index = ContractIndexOn(day);
    c.AfterEmployment = index < 0;
    // With no contract active on the day, the latest one started by then is taken. If all start
    // later, the earliest serves, so index is valid from here on.
    if (index < 0) {
        for (qsizetype i = FContracts.size() - 1; i >= 0 && index < 0; --i)
            if (FContracts.at(i).StartDate <= day)
                index = int(i);
        if (index < 0)
            index = 0;
    }
    const TEmploymentContract& chosen = FContracts.at(index);
    c.ContractKind = chosen.Kind;
    QDate from = chosen.StartDate, to = chosen.EndDate;
    // Repeated until nothing changes, because each contract joined can bring another into reach.
    // Contracts join when they overlap or follow on the next day: for one starting on 1 April,
    // another that ended on 31 March moves the start back, while one that ended on 30 March does
    // not. The loop ends because the start only moves earlier and the end only later or to null.
    for (bool changed = true; changed;) {
        changed = false;
        for (const TEmploymentContract& k : FContracts) {
            if (k.StartDate < from && (!k.EndDate.isValid() || k.EndDate >= from.addDays(-1))) {
                from = k.StartDate;
                changed = true;
            }
            // A null end means open-ended employment. Once an open-ended contract is joined the
            // end stays null and is not extended again.
            if (to.isValid() && k.StartDate <= to.addDays(1) && (!k.EndDate.isValid() || k.EndDate > to)) {
                to = k.EndDate;
                changed = true;
            }
        }
    }
    c.EmploymentFrom = from;
    c.EmploymentTo = to;
    c.SicknessInsuredFrom = from;
    // Only a contract that opens the joined employment can move the insurance date, and only to an
    // earlier day.
    for (const TEmploymentContract& k : FContracts)
        if (k.StartDate == from && k.SicknessInsuredFrom.isValid() && k.SicknessInsuredFrom < from)
            c.SicknessInsuredFrom = k.SicknessInsuredFrom;
    // After employment the terms come from the last contract day within the joined period, as the
    // day itself has none.
    const QDate termsDay = c.AfterEmployment ? LastContractDay(day, from) : day;
    TEmploymentTerms terms;
    if (termsDay.isValid() && TermsOn(termsDay, terms)) {
        c.WorkTimeNumerator = terms.WorkTimeNumerator;
        c.WorkTimeDenominator = terms.WorkTimeDenominator;
        c.WorkTimeFrom = termsDay;
        TEmploymentTerms before;
        // Walks back while the fraction stays equal in value, so a change from 1/2 to 2/4 does not
        // restart the date. With full time until the end of February and half time from 1 March, a
        // day in May gives 1 March.
        while (c.WorkTimeFrom > from && TermsOn(c.WorkTimeFrom.addDays(-1), before) &&
               SameFraction(before.WorkTimeNumerator, before.WorkTimeDenominator, terms.WorkTimeNumerator,
                            terms.WorkTimeDenominator))
            c.WorkTimeFrom = c.WorkTimeFrom.addDays(-1);
    }
    if (c.AfterEmployment)
        c.Warnings << QStringLiteral("Zasiłek za okres po ustaniu zatrudnienia (zatrudnienie do %1): w tabeli wszystkie "
                                     "składniki z podstawy składki na ubezpieczenie chorobowe.")
                          .arg(FormatPrintDate(c.EmploymentTo));
}

// Collects the days of sick pay from the employer up to the last benefit day and counts those in
// the year of the first ZUS day. Needs ZusFrom and BenefitPeriods.
void TZ3Builder::FillSickPay(TZ3Certificate& c)
{
    const int year = c.ZusFrom.year();
    QDate end = c.ZusFrom;
    for (const TZ3Period& p : std::as_const(c.BenefitPeriods))
        end = std::max(end, p.DateTo);
    // Latest day numbered 1 in the benefit count, on or before the first ZUS day. It stays null
    // for other benefits, which keeps days of earlier years out of the list below.
    QDate chainStart;
    if (c.Benefit == zbSickness)
        for (const TAbsenceDay& d : FDays)
            if (d.BenefitDay == 1 && d.Date <= c.ZusFrom && (!chainStart.isValid() || d.Date > chainStart))
                chainStart = d.Date;
    c.SickPayDays = 0;
    for (const TAbsenceDay& d : FDays) {
        if (d.Pay != apEmployer || d.Date > end)
            continue;
        const QString code = d.Kind == akPregnancy ? QStringLiteral("B") : QString();
        if (d.Date.year() == year) {
            ++c.SickPayDays;
            TZ3PeriodArrayHelper::AddDay(c.SickPayPeriods, d.Date, code);
        } else if (d.Date.year() < year && chainStart.isValid() && d.Date >= chainStart) {
            TZ3PeriodArrayHelper::AddDay(c.SickPayPeriods, d.Date, code);
        }
    }
    c.SickPayLimit = EmployerSickDaysLimit(FSettings.BirthDate, year);
    c.PreviousSickDays = 0;
    // Days entered by hand for the same year: those with the same employer add to the count above,
    // those with others are kept apart.
    for (const TPreviousSickDays& p : std::as_const(FSettings.Previous))
        if (p.Year == year) {
            if (p.SameEmployer)
                c.SickPayDays += p.Days;
            else
                c.PreviousSickDays += p.Days;
        }
    c.PaidSicknessBenefit = false;
    c.PaidMaternityBenefit = false;
}

// Counts persons, not contracts: the set takes someone with two contracts once. The day that
// matters is 30 November of the year before the first ZUS day.
void TZ3Builder::FillInsured(TZ3Certificate& c)
{
    const TEmploymentContracts all = FSource->GetContracts(FCompany.Id, 0);
    const QDate countDay(c.ZusFrom.year() - 1, 11, 30);
    std::set<qint32> persons;
    for (const TEmploymentContract& k : all)
        if (k.StartDate <= countDay && (!k.EndDate.isValid() || k.EndDate >= countDay))
            persons.insert(k.PersonId);
    // When nobody had a contract on that day, the month of the first later start is used, and a
    // contract touching any day of it counts. If the first contract starts on 10 March, that is
    // everyone employed at some time in March.
    if (persons.empty()) {
        QDate earliest;
        for (const TEmploymentContract& k : all)
            if (k.StartDate > countDay && (!earliest.isValid() || k.StartDate < earliest))
                earliest = k.StartDate;
        if (earliest.isValid()) {
            const QDate first(earliest.year(), earliest.month(), 1);
            const QDate last(earliest.year(), earliest.month(), earliest.daysInMonth());
            for (const TEmploymentContract& k : all)
                if (k.StartDate <= last && (!k.EndDate.isValid() || k.EndDate >= first))
                    persons.insert(k.PersonId);
        }
    }
    c.InsuredCount = int(persons.size());
    // Exactly 20 persons are not over the limit; 21 are.
    c.Over20 = c.InsuredCount > 20;
    if (c.Over20)
        c.Warnings << QStringLiteral("Pozostałe informacje: %1 zgłoszonych do ubezpieczenia chorobowego - płatnik powyżej 20 "
                                     "ubezpieczonych sam wypłaca zasiłki (art. 61 ustawy zasiłkowej); Z-3 składa się wtedy "
                                     "tylko w sprawach, w których zasiłek wypłaca ZUS.")
                          .arg(c.InsuredCount);
}

void TZ3Builder::FillProgramInfo(TZ3Certificate& c)
{
    const int incapacityMonth = c.IncapacityStart.year() * 12 + c.IncapacityStart.month() - 1;
    int bestMonth = -1;
    for (const TPayrollItem& item : std::as_const(FItems)) {
        if (item.PayrollStatus != prsApproved || item.InsuranceCode.isEmpty())
            continue;
        const int month = item.Year * 12 + item.Month - 1;
        // Takes the latest approved month not after the incapacity month. The >= lets a later item
        // of the same month replace an earlier one.
        if (month <= incapacityMonth && month >= bestMonth) {
            bestMonth = month;
            c.InsuranceCode = item.InsuranceCode;
        }
    }
    // Without a suitable approved item, the last code found in the list is used, whatever its
    // status or month.
    if (bestMonth < 0)
        for (const TPayrollItem& item : std::as_const(FItems))
            if (!item.InsuranceCode.isEmpty())
                c.InsuranceCode = item.InsuranceCode;

    // The window ends on the day before the reference date: for 15 May 2024 it runs from 1 May
    // 2023 to 14 May 2024.
    const QDate windowStart = WindowStart(c);
    const QDate last = c.ReferenceDate.addDays(-1);
    TZ3Periods breaks;
    for (const TAbsenceDay& d : FDays)
        if (d.Date >= windowStart && d.Date <= last && (d.Pay == apNone || d.Pay == apWaiting || d.Pay == apExhausted))
            TZ3PeriodArrayHelper::AddDay(breaks, d.Date, Z3DayText(d));
    if (!FContracts.isEmpty()) {
        TZ3Periods gaps;
        // Starts no earlier than the first contract, so time before the employee was first hired
        // is not reported as a break. This relies on FContracts being sorted by start.
        for (QDate d = std::max(windowStart, FContracts.first().StartDate); d <= last; d = d.addDays(1))
            if (!HasContractOn(d))
                TZ3PeriodArrayHelper::AddDay(gaps, d, QStringLiteral("brak umowy o pracę (przerwa w ubezpieczeniu)"));
        breaks += gaps;
    }
    // Absence breaks and contract gaps were built as two separate runs, so they are put into one
    // date order here.
    std::stable_sort(breaks.begin(), breaks.end(), [](const TZ3Period& a, const TZ3Period& b) { return a.DateFrom < b.DateFrom; });
    c.Breaks = breaks;
    FillProgramBase(c);
}
