// How an absence's days read in the windows: the preview rows, the pay in
// one line, the day count of the list and the summary sentences. Pure
// functions of the days the repository priced.
#include "payroll/windows/uAbsencesForm.h"

#include "base/uDateTexts.h"
#include "domain/uMoney.h"

#include <algorithm>

namespace {

// Hours and days as "0.##" with the decimal comma.
QString HoursText(Currency hours) { return PercentText(hours); }

// Decides which days carry an amount at the employer's cost: sick pay, and benefits when the
// company pays them. TSegmentRow applies the same test when it chooses the cells to show, so both
// must change together.
bool EmployerPays(const TAbsenceDay& day, bool payerPays)
{
    return day.Pay == apEmployer || (day.Pay == apZus && payerPays);
}

}  // namespace

// Applies to paid leave and carer's leave alone. A day of any other kind is never a day off here,
// whatever its hours, so sickness goes on through free days.
bool TfrmAbsence::IsDayOff(const TAbsenceDay& day)
{
    // A leave day without working hours in the schedule is no day of leave.
    return (IsPaidLeaveKind(day.Kind) || day.Kind == akCarerLeave) && day.Hours <= Currency();
}

// Folds the days into runs in one pass, comparing each day with the last run only, so the days
// must come in date order; a gap in the dates starts a new run. Three employer days at 80,00
// followed by two ZUS days the company does not pay give two segments: 3 days with 240,00 and 2
// days with zero.
TAbsenceSegments TfrmAbsence::Segments(const TAbsenceDays& days, bool payerPays)
{
    TAbsenceSegments segments;
    for (const TAbsenceDay& day : days) {
        const bool dayOff = IsDayOff(day);
        const bool employer = EmployerPays(day, payerPays);
        // Zero is stored for days someone else pays, so a segment's Amount is the employer's cost
        // and not the value of the benefit.
        const bool counts = (employer || day.Pay == apPaidLeave) && !dayOff;
        const Currency amount = counts ? day.DailyPay : Currency();
        // Wider than the test above: a benefit paid by ZUS keeps its percentage although its
        // amount here is zero.
        const bool rated = (day.Pay == apEmployer || day.Pay == apZus || day.Pay == apPaidLeave) && !dayOff;
        const Currency rate = rated ? day.Rate : Currency();
        // Compared when merging, because SegmentText words an exhausted rehabilitation benefit
        // differently from other exhausted days.
        const bool rehabilitation = day.Kind == akRehabilitation;
        if (!segments.isEmpty()) {
            TAbsenceSegment& last = segments.last();
            // Paid leave merges across days of different hours; other runs
            // only while the daily amount stays the same.
            if (last.DateTo.isValid() && day.Date == last.DateTo.addDays(1) && last.Pay == day.Pay &&
                last.DayOff == dayOff && last.Hospital == day.Hospital && last.Rate == rate &&
                last.Rehabilitation == rehabilitation && (day.Pay == apPaidLeave || last.DailyPay == amount)) {
                // The run grows in place, while Base and DailyPay stay those of its first day. Two
                // leave days worth 240,00 and 120,00, of 8 and 4 hours, become one row of 2 days
                // with 360,00.
                last.DateTo = day.Date;
                ++last.Days;
                last.Amount += amount;
                continue;
            }
        }
        TAbsenceSegment s;
        s.DateFrom = day.Date;
        s.DateTo = day.Date;
        s.Days = 1;
        s.Pay = day.Pay;
        s.DayOff = dayOff;
        s.Hospital = day.Hospital;
        s.Rehabilitation = rehabilitation;
        s.Rate = rate;
        s.Base = employer ? day.Base : Currency();
        // DailyPay has two meanings: the pay for a day at the employer's cost, but the rate for an
        // hour in paid leave, as the grid's heading says. That is why merging does not compare it
        // with the day's amount for leave. For days without employer pay it stays unset and
        // matches their zero amount, so they merge too.
        if (employer)
            s.DailyPay = day.DailyPay;
        else if (day.Pay == apPaidLeave && !dayOff)
            s.DailyPay = day.HourRate;
        s.Amount = amount;
        segments.append(s);
    }
    return segments;
}

// The order of the tests decides the wording. A day off comes first, because its Pay may still say
// paid leave; a hospital stay comes before the rehabilitation text.
QString TfrmAbsence::SegmentText(const TAbsenceSegment& s)
{
    if (s.DayOff)
        return QStringLiteral("dzień wolny według rozkładu - nie jest dniem urlopu");
    if (s.Hospital)
        return TAbsencePayHelper::Caption(s.Pay) + QStringLiteral(" - pobyt w szpitalu");
    if (s.Rehabilitation && s.Pay == apExhausted)
        return QStringLiteral("po 12 miesiącach świadczenia rehabilitacyjnego - bez świadczenia");
    return TAbsencePayHelper::Caption(s.Pay);
}

// The parts follow the fixed order of this list and not the dates, so scattered days of one pay
// are added together. Pays without days are left out, and an empty list of days gives an empty
// text.
QString TfrmAbsence::PayText(const TAbsenceDays& days)
{
    QStringList parts;
    for (TAbsencePay pay : {apNone, apWaiting, apEmployer, apZus, apExhausted, apPaidLeave}) {
        int n = 0;
        for (const TAbsenceDay& d : days)
            n += d.Pay == pay && !IsDayOff(d) ? 1 : 0;
        if (n > 0)
            parts << TAbsencePayHelper::Caption(pay) + u' ' + DaysText(n);
    }
    // Days off were skipped in the counts above whatever their Pay, so each is counted here once.
    // A week of leave with a free weekend reads as 5 days of leave and 2 days off.
    const int off = int(std::count_if(days.cbegin(), days.cend(), [](const TAbsenceDay& d) { return IsDayOff(d); }));
    if (off > 0)
        parts << QStringLiteral("dni wolne według rozkładu (bez urlopu) ") + DaysText(off);
    return parts.join(QStringLiteral("; "));
}

// Leave is counted in days with working hours: Monday to Sunday with a free weekend gives 5, while
// sickness over the same week gives 7. Leave without priced days falls back to the calendar count.
int TfrmAbsence::DaysCount(const TAbsence& absence, const TAbsenceDays& days)
{
    if ((IsPaidLeaveKind(absence.Kind) || absence.Kind == akCarerLeave) && !days.isEmpty())
        return int(std::count_if(days.cbegin(), days.cend(), [](const TAbsenceDay& d) { return !IsDayOff(d); }));
    return AbsenceCalendarDays(absence);
}

// Gathers everything in one pass over the days, then writes the sentences in a fixed order, each
// only when its days or data were found. The result is one line of text, to which the preview may
// add LeaveText.
QString TfrmAbsence::SummaryText(const TAbsenceDays& days, bool payerPays)
{
    if (days.isEmpty())
        return QString();
    QStringList sentences;
    TAbsenceDays employer, zus;
    int waiting = 0, exhausted = 0, rehabilitation = 0, off = 0, benefitDay = 0;
    QDate compensation;
    TMaternityOtherTitles otherTitles = motNone;
    // Paid leave and apNone go into none of the pay counters; they can still add to the days off
    // and the benefit day below. Exhausted days are split by kind, as the two limits have separate
    // sentences.
    for (const TAbsenceDay& d : days) {
        if (d.Pay == apEmployer)
            employer << d;
        else if (d.Pay == apZus)
            zus << d;
        else if (d.Pay == apWaiting)
            ++waiting;
        else if (d.Pay == apExhausted)
            ++(d.Kind == akRehabilitation ? rehabilitation : exhausted);
        // These come with the days and not as arguments; if days differ, the last one with a value
        // decides.
        if (d.Kind == akMaternity) {
            if (d.CompensationRequest.isValid())
                compensation = d.CompensationRequest;
            if (d.OtherTitles != motNone)
                otherTitles = d.OtherTitles;
        }
        // The highest number reached is what the sentence on the benefit period reports; 0 means
        // that no day has one.
        benefitDay = std::max(benefitDay, int(d.BenefitDay));
        off += IsDayOff(d) ? 1 : 0;
    }
    // first() and last() need a list that is not empty, and they give the range of day numbers
    // correctly only when the days are in date order.
    if (!employer.isEmpty())
        sentences << QStringLiteral("Wynagrodzenie chorobowe: %1, %2; podstawa %3 - %4. W %5 r. to dni %6-%7 "
                                    "wynagrodzenia chorobowego (limit 33 dni, po roku ukończenia 50 lat - 14; z dniami "
                                    "u poprzednich pracodawców).")
                         .arg(DaysText(int(employer.size())),
                              FormatMoney(TAbsenceDayArrayHelper::EmployerSickPay(employer)),
                              FormatMoney(employer.first().Base), employer.first().BaseRule,
                              QString::number(employer.last().Date.year()),
                              QString::number(employer.first().EmployerDay),
                              QString::number(employer.last().EmployerDay));
    if (!zus.isEmpty()) {
        // The sum is given only when the company pays the benefit through its payroll. When ZUS
        // pays, the sentence names the number of days and the papers to pass on.
        if (payerPays) {
            Currency sum;
            for (const TAbsenceDay& d : zus)
                sum += d.DailyPay;
            sentences << QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: "
                                        "%1, %2 (potrącany ze składek w DRA).")
                             .arg(DaysText(int(zus.size())), FormatMoney(sum));
        } else {
            sentences << QStringLiteral("Zasiłek wypłaca ZUS: %1 - przekaż do ZUS zaświadczenie płatnika (Z-3) albo "
                                        "wniosek.")
                             .arg(DaysText(int(zus.size())));
        }
    }
    if (waiting > 0)
        sentences << QStringLiteral("Okres wyczekiwania (30 dni ubezpieczenia chorobowego): %1 bez wynagrodzenia "
                                    "chorobowego i zasiłku.")
                         .arg(DaysText(waiting));
    if (exhausted > 0)
        sentences << QStringLiteral("Po okresie zasiłkowym: %1 bez zasiłku chorobowego (możliwe świadczenie "
                                    "rehabilitacyjne z ZUS).")
                         .arg(DaysText(exhausted));
    if (rehabilitation > 0)
        sentences << QStringLiteral("Świadczenie rehabilitacyjne przysługuje najwyżej 12 miesięcy (art. 18 ust. 2 "
                                    "ustawy zasiłkowej): %1 bez świadczenia.")
                         .arg(DaysText(rehabilitation));
    // The request is mentioned whoever pays, but the advice differs: a paying company settles it
    // on the payroll of the request's month, otherwise the request goes to ZUS.
    if (compensation.isValid())
        sentences << QStringLiteral("Wniosek o wyrównanie zasiłku za urlop macierzyński do 100% (art. 31 ust. 4) z "
                                    "dnia %1: %2")
                         .arg(FormatAppDate(compensation),
                              payerPays ? QStringLiteral("płatnik zasiłków wypłaca wyrównanie na liście płac za "
                                                         "miesiąc wniosku (bez wyrównania, gdy w roku od początku "
                                                         "urlopu jest dzień urlopu rodzicielskiego).")
                                        : QStringLiteral("zasiłek wypłaca ZUS - wniosek o wyrównanie składa się w "
                                                         "ZUS."));
    // motNone adds no sentence.
    if (otherTitles == motThisPayer)
        sentences << QStringLiteral("Zasiłek także z innych tytułów - podwyższenie do kwoty świadczenia "
                                    "rodzicielskiego wypłaca ten płatnik, od łącznej kwoty zasiłków po zaliczce (art. "
                                    "31 ust. 3a).");
    else if (otherTitles == motOtherPayer)
        sentences << QStringLiteral("Zasiłek także z innych tytułów - podwyższenie wypłaca inny płatnik albo ZUS (tu "
                                    "bez podwyższenia).");
    if (benefitDay > 0)
        sentences << QStringLiteral("Okres zasiłkowy (182 dni, w ciąży 270): do dnia %1.").arg(benefitDay);
    if (off > 0)
        sentences << QStringLiteral("Dni wolne według rozkładu czasu pracy (%1) nie są dniami urlopu - urlopu udziela "
                                    "się w dni pracy, w godzinach z rozkładu (art. 154¹ KP).")
                         .arg(DaysText(off));
    return sentences.join(u' ');
}

// Describes the leave year as the repository worked it out; nothing is deducted here. Without
// employment in that year the figures would mean nothing, so a single sentence is returned.
QString TfrmAbsence::LeaveText(const TLeaveYear& leave)
{
    if (!leave.Employed)
        return QStringLiteral("W %1 r. pracownik nie ma umowy o pracę.").arg(leave.Year);
    const Currency remaining = LeaveRemainingHours(leave);
    // All values go into one arg call, which replaces the markers in a single pass, so a percent
    // sign inside leave.Rule cannot be taken for a marker. That call takes strings, hence the
    // numbers are converted first.
    QString text = QStringLiteral("Urlop wypoczynkowy %1: do wykorzystania %2 godz. (wymiar %3 - %4; zaległy %5; "
                                  "korekty %6), wykorzystano z tą nieobecnością %7 godz., pozostało %8 godz. (%9 dni); "
                                  "na żądanie %10 z %11 dni.")
                       .arg(QString::number(leave.Year), HoursText(LeaveAvailableHours(leave)),
                            HoursText(leave.EntitlementHours), leave.Rule, HoursText(leave.CarryHours),
                            HoursText(leave.AdjustHours), HoursText(leave.UsedHours), HoursText(remaining),
                            HoursText(LeaveHoursToDays(leave, remaining)), QString::number(leave.OnDemandDays),
                            QString::number(4));
    // One used entitlement is enough to list all three: 4 hours of child care alone read as 4 of
    // 16, 0 of 16 and 0 of 5. CarerDays is a plain number, so it goes in by a second arg call that
    // fills the remaining %3.
    if (leave.ChildCareHours > Currency() || leave.ForceMajeureHours > Currency() || leave.CarerDays > 0)
        text += QStringLiteral(" Opieka nad dzieckiem: %1 z 16 godz.; siła wyższa: %2 z 16 godz.; urlop opiekuńczy: "
                               "%3 z 5 dni.")
                    .arg(HoursText(leave.ChildCareHours), HoursText(leave.ForceMajeureHours))
                    .arg(leave.CarerDays);
    // An empty note adds nothing, not even the space before it.
    if (const QString note = LeaveCardNote(leave); !note.isEmpty())
        text += u' ' + note;
    return text;
}
