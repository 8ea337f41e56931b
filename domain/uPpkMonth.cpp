/*
 * Turns PPK membership, settings and finished payroll results into notices, monthly totals and
 * income transfers. Payroll items and contract bills are first brought to one common shape, a line
 * or a transfer, and then gathered under a key: institution and account for the month's totals,
 * person and source for the income. Two different months are in play: the totals go by the payment
 * date, while the transfers go by the month in which the contribution counts as income, which
 * depends on the settings in force on that date. No state is kept between calls, so results follow
 * only from the lists passed in, including their order.
 */
#include "domain/uPpkMonth.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"

#include <QHash>
#include <QPair>

namespace {

// A null date belongs to no month. Without the validity test it would match year 0 and month 0,
// which QDate returns for a null date.
bool InMonth(const QDate& d, int year, int month) { return d.isValid() && d.year() == year && d.month() == month; }

TPpkNotice PersonNotice(const TContractPerson& p, TPpkNoticeKind kind, const QDate& date, const QString& text)
{
    return TPpkNotice{p.Id, TContractPersonHelper::NameLastFirst(p), kind, date, text};
}

// The line is taken by value so that the institution and account can be filled in on the copy.
// They come from the settings valid on the payment date, so when the account changes within a
// month, payments before and after the change land in different groups.
void AddLineOf(TPpkMonth& month, TPpkMonthLine line, const TPpkSettingsList& settings)
{
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, line.PaymentDate);
    line.Institution = s.Institution;
    line.Account = s.Account;
    TPpkMonthHelper::AddLine(month, line);
}

}  // namespace

QString TPpkNoticeKindHelper::Caption(TPpkNoticeKind kind)
{
    switch (kind) {
    case pnkSettings: return QStringLiteral("Ustawienia");
    case pnkEnrol: return QStringLiteral("Zapis do PPK");
    case pnkEnrolLate: return QStringLiteral("Zapis po terminie");
    case pnkOnRequest: return QStringLiteral("Na wniosek (55+)");
    case pnkReenrol: return QStringLiteral("Ponowne wpłaty");
    case pnkReenrolOnRequest: return QStringLiteral("Ponowne wpłaty na wniosek");
    case pnkIncome: return QStringLiteral("Przychód bez zaliczki");
    }
    // Reached only by a value outside the enumeration or by a new kind without a case above. With
    // no default branch in the switch, compilers can warn about the latter.
    throw EPayrollError(QStringLiteral("Nieznany rodzaj powiadomienia PPK: %1.").arg(int(kind)));
}

Currency TPpkMonthLineHelper::Total(const TPpkMonthLine& line)
{
    return line.EmployeeBasic + line.EmployeeExtra + line.EmployerBasic + line.EmployerExtra;
}

// On a base of 5,000 the full contribution is 100, so 25 counts as reduced and 100 does not. A
// line with no positive base is never reduced.
bool TPpkMonthLineHelper::IsReduced(const TPpkMonthLine& line)
{
    return line.Base > Currency() && line.EmployeeBasic < ApplyPercent(line.Base, Currency::fromInt(2));
}

// Groups are only appended, never sorted or removed, so an index handed out earlier stays right
// while more lines are added.
void TPpkMonthHelper::AddLine(TPpkMonth& month, const TPpkMonthLine& line)
{
    month.Lines.append(line);
    // Institutions are matched through PpkSameInstitution, accounts by exact text. The group keeps
    // the institution as written in its first line.
    qsizetype g = 0;
    while (g < month.Groups.size()
           && !(PpkSameInstitution(month.Groups[g].Institution, line.Institution)
                && month.Groups[g].Account == line.Account))
        ++g;
    if (g == month.Groups.size())
        month.Groups.append(TPpkMonthGroup{line.Institution, line.Account, {}, {}, {}, 0});
    // The reference is taken after the possible append, because growing the list can move its
    // elements and leave an earlier reference dangling.
    TPpkMonthGroup& group = month.Groups[g];
    ++group.Count;
    // Approved amounts are split by who pays, while unapproved ones go to Draft as a single sum. A
    // draft line therefore raises Count but neither of the two payable totals.
    if (line.Approved) {
        group.Employee += line.EmployeeBasic + line.EmployeeExtra;
        group.Employer += line.EmployerBasic + line.EmployerExtra;
    } else {
        group.Draft += TPpkMonthLineHelper::Total(line);
    }
}

// Company-wide notices come first, then at most one notice per person in the order of the persons
// list. The first rule that settles a person's case ends the work on that person.
TPpkNotices BuildPpkNotices(const TEmploymentContracts& contracts, const TContractPersons& persons,
                            const TPpkMembers& members, const TPpkSettingsList& settings, const QDate& day)
{
    TPpkNotices notices;
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, day);
    // Missing settings matter only once there are members. Settings that exist but lack an account
    // get their own notice, so at most one of the two appears.
    if (!members.isEmpty() && TPpkSettingsHelper::IsEmpty(s))
        notices.append(TPpkNotice{0, {}, pnkSettings, {}, QStringLiteral(
            "Wpisz ustawienia PPK firmy (instytucja finansowa, rachunek do wpłat, wpłata dodatkowa pracodawcy) "
            "obowiązujące od dnia umowy o zarządzanie PPK.")});
    else if (!TPpkSettingsHelper::IsEmpty(s) && s.Account.isEmpty())
        notices.append(TPpkNotice{0, {}, pnkSettings, {},
                                  QStringLiteral("Ustawienia PPK bez rachunku do wpłat - przelew wpłat do ")
                                      + s.Institution + QStringLiteral(" niemożliwy.")});

    // Each person's own contracts and entries, taken once: the rules below
    // look only at one person's, and a large company's persons times its
    // contracts would make the notices grow with the square of the company.
    const auto personOf = [](const auto& record) { return record.PersonId; };
    const QHash<qint32, TEmploymentContracts> contractsOf = RecordsGroupedBy(contracts, personOf);
    const QHash<qint32, TPpkMembers> membersOf = RecordsGroupedBy(members, personOf);

    for (const TContractPerson& p : persons) {
        // Filled in by PpkObligationDate through its last argument; the enrolment text at the end
        // of the loop needs it.
        QDate start;
        const QDate obligation = PpkObligationDate(contractsOf.value(p.Id), p.Id, day, start);
        if (!obligation.isValid())
            continue;  // not employed on the day
        TPpkMember latest;
        if (TPpkMemberArrayHelper::Latest(membersOf.value(p.Id), p.Id, latest)) {
            // The latest entry carries no resignation, so the person takes part and there is
            // nothing to announce.
            if (!latest.ResignDate.isValid())
                continue;
            const QDate reenrolment = PpkReenrolmentDate(latest.ResignDate);
            const QDate notice = PpkReenrolmentNoticeDate(reenrolment);
            // Age is measured on the re-enrolment day, not on the day of the notices: someone aged
            // 69 now who turns 70 before that day gets no notice. The test for 70 must come before
            // the one for 55, which such a person also meets.
            if (PpkAgeReached(p.BirthDate, reenrolment, 70))
                continue;
            if (PpkAgeReached(p.BirthDate, reenrolment, 55))
                notices.append(PersonNotice(p, pnkReenrolOnRequest, notice, QStringLiteral(
                    "Deklaracja rezygnacji z %1: wznowienie wpłat od %2 tylko na wniosek pracownika złożony do %3 "
                    "(art. 23 ust. 9) - wniosek: nowy wpis od 1. dnia następnego miesiąca.")
                    .arg(FormatAppDate(latest.ResignDate), FormatAppDate(reenrolment), FormatAppDate(notice))));
            else
                notices.append(PersonNotice(p, pnkReenrol, notice, QStringLiteral(
                    "Deklaracja rezygnacji z %1: od %2 wpłaty naliczane ponownie (art. 23 ust. 6) - poinformuj "
                    "pracownika do %3 (ust. 5). Ponowna deklaracja (od 1 marca) - nowy wpis z dniem od i dniem "
                    "rezygnacji równym dniu deklaracji.")
                    .arg(FormatAppDate(latest.ResignDate), FormatAppDate(reenrolment), FormatAppDate(notice))));
            // Anyone with an entry stops here, so the first-enrolment rules below see only persons
            // who have none.
            continue;
        }
        // For a first enrolment the age counts on the given day. Again the higher limit is tested
        // first, or people over 70 would be told they may join on request.
        if (PpkAgeReached(p.BirthDate, day, 70))
            continue;
        // Enrolment on request has no deadline, so the notice carries a null date.
        if (PpkAgeReached(p.BirthDate, day, 55)) {
            notices.append(PersonNotice(p, pnkOnRequest, {}, QStringLiteral(
                "Pracownik ma ukończone 55 lat - umowę o prowadzenie PPK zawiera się tylko na jego wniosek "
                "(art. 15 ust. 2 ustawy o PPK); bez wniosku wpłat nie nalicza się.")));
            continue;
        }
        const QDate deadline = PpkEnrolmentDeadline(obligation);
        // The deadline day itself is still in time; the notice turns to late on the following day.
        // In the other branch the earliest contract day is the start plus 14 days, for example 15
        // March for a start on 1 March.
        if (day > deadline)
            notices.append(PersonNotice(p, pnkEnrolLate, deadline, QStringLiteral(
                "Termin zawarcia umowy o prowadzenie PPK minął %1 - umowa zawarta z mocy prawa (art. 17); wpisz "
                "uczestnika od dnia umowy i przelicz listy płac (zaległe wpłaty).").arg(FormatAppDate(deadline))));
        else
            notices.append(PersonNotice(p, pnkEnrol, deadline, QStringLiteral(
                "3 miesiące zatrudnienia upływają %1. Umowa o prowadzenie PPK - nie wcześniej niż %2, najpóźniej "
                "do %3 (art. 16 ust. 1), chyba że pracownik złoży deklarację rezygnacji (wpis z dniem od równym "
                "dniu deklaracji).")
                .arg(FormatAppDate(obligation), FormatAppDate(start.addDays(14)), FormatAppDate(deadline))));
    }
    return notices;
}

// Takes approved and unapproved records alike and leaves it to the groups to keep them apart.
// Items are added before bills, which also fixes the order of the groups.
TPpkMonth BuildPpkMonth(const TPayrollItems& items, const TContractBills& bills, const TPpkSettingsList& settings,
                        int year, int month)
{
    TPpkMonth result;
    result.Year = year;
    result.Month = month;
    // December 2025 gives 1 January 2026 and then 15 January 2026. For a month outside 1 to 12 the
    // due date stays null, and since no payment can match, the result has no lines.
    if (month >= 1 && month <= 12)
        result.DueDate = QDate(year, month, 1).addMonths(1).addDays(14);
    for (const TPayrollItem& item : items) {
        // The payment date decides, not the month the payroll is for: a March list paid on 10
        // April belongs to April. Items without a positive contribution make no line.
        if (!InMonth(item.PaymentDate, year, month) || TPayrollItemHelper::PpkTotal(item) <= Currency())
            continue;
        TPpkMonthLine line;
        line.ItemId = item.Id;
        line.PersonId = item.PersonId;
        line.PersonName = item.PersonName;
        line.PayrollId = item.PayrollId;
        line.PayrollNumber = item.PayrollNumber;
        line.PaymentDate = item.PaymentDate;
        line.Approved = item.PayrollStatus == prsApproved;
        line.Base = item.PpkBase;
        line.EmployeeBasic = item.PpkEmployee;
        line.EmployeeExtra = item.PpkEmployeeExtra;
        line.EmployerBasic = item.PpkEmployer;
        line.EmployerExtra = item.PpkEmployerExtra;
        AddLineOf(result, line, settings);
    }
    // Bills become lines of the same form. ItemId and PayrollId keep their 0, which marks the
    // source, and the bill number takes the place of the list number.
    for (const TContractBill& bill : bills) {
        if (!InMonth(bill.PaymentDate, year, month)
            || TContractBillHelper::PpkEmployeeTotal(bill) + TContractBillHelper::PpkEmployerTotal(bill) <= Currency())
            continue;
        TPpkMonthLine line;
        line.BillId = bill.Id;
        line.PersonId = bill.PersonId;
        line.PersonName = bill.PersonName;
        line.PayrollNumber = bill.Number;
        line.PaymentDate = bill.PaymentDate;
        line.Approved = bill.Status == TContractBillStatus::cbsApproved;
        line.Base = bill.PpkBase;
        line.EmployeeBasic = bill.PpkEmployee;
        line.EmployeeExtra = bill.PpkEmployeeExtra;
        line.EmployerBasic = bill.PpkEmployer;
        line.EmployerExtra = bill.PpkEmployerExtra;
        AddLineOf(result, line, settings);
    }
    return result;
}

// Covers approved contributions only; the group's Draft is left out.
Currency PpkMonthGroupTotal(const TPpkMonthGroup& group) { return group.Employee + group.Employer; }

// With next-month settings, or none, a payment on 28 March gives 1 April. The answer is always the
// first day of a month, so callers can compare it for equality, and an invalid payment date gives
// a null date.
QDate PpkIncomeMonth(const TPpkSettingsList& settings, const QDate& paymentDate)
{
    if (!paymentDate.isValid())
        return QDate();
    const QDate first(paymentDate.year(), paymentDate.month(), 1);
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, paymentDate);
    // Without settings the contribution reaches the institution in the next
    // month, the usual case.
    if (TPpkSettingsHelper::IsEmpty(s) || s.IncomeMoment == pimNextMonth)
        return first.addMonths(1);
    return first;
}

namespace {

// The transfer added to the entry of its person and source.
void MergePpkEmployerTransfer(TPpkEmployerTransfer& e, const TPpkEmployerTransfer& transfer)
{
    // The amount grows whatever the dates are; only the descriptive fields below depend on which
    // payment is later.
    e.Amount += transfer.Amount;
    // The latest payment gives the title code and work time; on equal
    // days the later one in list order.
    if (!e.PaymentDate.isValid() || (transfer.PaymentDate.isValid() && transfer.PaymentDate >= e.PaymentDate)) {
        // These four move together so that they describe one and the same payment. With an entry
        // dated 10 March, a transfer of 25 March replaces them, while one of 5 March only adds its
        // amount.
        e.InsuranceCode = transfer.InsuranceCode;
        e.WorkTimeNumerator = transfer.WorkTimeNumerator;
        e.WorkTimeDenominator = transfer.WorkTimeDenominator;
        e.PaymentDate = transfer.PaymentDate;
    }
}

}  // namespace

// Only approved records count here, unlike in the month's lines, and they are chosen by income
// month. A March payment can thus appear in April's result.
TPpkEmployerTransfers PpkEmployerTransfers(const TPayrollItems& items, const TContractBills& bills,
                                           const TPpkSettingsList& settings, int year, int month)
{
    TPpkEmployerTransfers result;
    // An impossible month would make monthStart null, and records without a payment date, whose
    // income month is also null, would then match it.
    if (month < 1 || month > 12)
        return result;
    const QDate monthStart(year, month, 1);
    // Each person's entry found by key: a large employer's month has ten
    // thousand of them, searched for every item.
    QHash<QPair<qint32, bool>, qsizetype> entries;
    const auto add = [&](const TPpkEmployerTransfer& transfer) {
        // The source is part of the key, so a person with both a salary and a contract bill gets
        // two entries that are never merged.
        const QPair<qint32, bool> key(transfer.PersonId, transfer.FromBill);
        const auto at = entries.constFind(key);
        if (at != entries.cend()) {
            MergePpkEmployerTransfer(result[*at], transfer);
            return;
        }
        // The size before the append is the index the new entry will have, so these two lines must
        // stay in this order. Indexes are stored rather than pointers because the list can move
        // its elements as it grows.
        entries.insert(key, result.size());
        result.append(transfer);
    };
    for (const TPayrollItem& item : items) {
        const Currency amount = TPayrollItemHelper::PpkEmployerTotal(item);
        if (item.PayrollStatus != prsApproved || amount <= Currency()
            || PpkIncomeMonth(settings, item.PaymentDate) != monthStart)
            continue;
        add(TPpkEmployerTransfer{item.PersonId, false, item.InsuranceCode, item.WorkTimeNumerator,
                                 item.WorkTimeDenominator, item.PaymentDate, amount});
    }
    for (const TContractBill& bill : bills) {
        const Currency amount = TContractBillHelper::PpkEmployerTotal(bill);
        if (bill.Status != TContractBillStatus::cbsApproved || amount <= Currency()
            || PpkIncomeMonth(settings, bill.PaymentDate) != monthStart)
            continue;
        // Bills carry no work time here, hence 0 and 0 for the fraction.
        add(TPpkEmployerTransfer{bill.PersonId, true, bill.InsuranceCode, 0, 0, bill.PaymentDate, amount});
    }
    return result;
}

// Follows the same key and merge rule as the bulk function, but searches the list from the start
// on each call, which suits adding a few transfers to an existing list. Only the first matching
// entry is changed.
void AddPpkEmployerTransfer(TPpkEmployerTransfers& list, const TPpkEmployerTransfer& transfer)
{
    for (TPpkEmployerTransfer& e : list)
        if (e.PersonId == transfer.PersonId && e.FromBill == transfer.FromBill) {
            MergePpkEmployerTransfer(e, transfer);
            return;
        }
    list.append(transfer);
}
