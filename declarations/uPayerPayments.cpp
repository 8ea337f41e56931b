/*
 * Turns a month's pay, bills, ZUS, taxes, PPK and deductions into a list of payments. ForMonth
 * reads everything into one TPayerPaymentData and hands it to Build, which works on that data
 * alone and leaves out amounts not above zero. TPayerPaymentKey::Parse recognises keys by the same
 * prefix and kind words that Build writes, so a changed word has to change in both places.
 */
#include "declarations/uPayerPayments.h"

#include "contracts/uCivilContractRepository.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uTaxMicroAccount.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QHash>

namespace {

const QString KeyPrefix = QStringLiteral("Pelvo/");

bool InMonth(const QDate& date, int year, int month)
{
    // An invalid date answers 0 for its year and month; the validity test keeps it from matching a
    // period of zeros.
    return date.isValid() && date.year() == year && date.month() == month;
}

// Counts from the first of the month, so the year rolls over by itself: 2026, 12, 20 gives 20
// January 2027. A day beyond the end of that month would spill into the one after it.
QDate NextMonthDay(int year, int month, int day)
{
    return QDate(year, month, 1).addMonths(1).addDays(day - 1);
}

QString MonthKey(const QString& what, int year, int month)
{
    // The padding keeps the month at two digits and the year at four: PIT-4R for March 2026 gives
    // "Pelvo/PIT-4R/2026-03".
    return KeyPrefix + QStringLiteral("%1/%2-%3").arg(what).arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

QString Cut(const QString& text, int length) { return text.left(length); }

}  // namespace

QString TPayerPaymentKindHelper::Caption(TPayerPaymentKind kind)
{
    switch (kind) {
    case TPayerPaymentKind::ppkSalary: return QStringLiteral("Wynagrodzenie");
    case TPayerPaymentKind::ppkZus: return QStringLiteral("Składki ZUS");
    case TPayerPaymentKind::ppkPit4R: return QStringLiteral("Zaliczki PIT (PIT-4R)");
    case TPayerPaymentKind::ppkPit8AR: return QStringLiteral("Podatek zryczałtowany (PIT-8AR)");
    case TPayerPaymentKind::ppkPpk: return QStringLiteral("Wpłaty PPK");
    case TPayerPaymentKind::ppkDeduction: return QStringLiteral("Potrącenie z wynagrodzenia");
    }
    // Reached only by a value outside the enumeration. As the switch has no default branch, the
    // compiler can point out a new kind that lacks its caption.
    throw ERangeError(QStringLiteral("Nieznany rodzaj płatności: %1.").arg(static_cast<int>(kind)));
}

bool TPayerPaymentKey::Parse(const QString& key, TPayerPaymentKey& parsed)
{
    // Reset first, so that a refused key does not leave the values of an earlier call in the
    // result.
    parsed = TPayerPaymentKey();
    if (!key.startsWith(KeyPrefix, Qt::CaseInsensitive))
        return false;
    // The prefix is compared without regard to case and the rest is put in upper case, so
    // "pelvo/zus/2026-03" reads the same as the key Build writes.
    const QStringList parts = key.mid(KeyPrefix.size()).toUpper().split(u'/');
    if (parts.size() < 2)
        return false;
    const QString& what = parts[0];
    bool ok = false;
    // Keys of items and bills have exactly two parts and a positive id. Kind stays at ppkSalary
    // from the reset, and the word decides which id is set: "Pelvo/LP/17" gives ItemId 17,
    // "Pelvo/R/5" gives BillId 5.
    if (what == u"LP" || what == u"R") {
        const qint32 id = parts[1].toInt(&ok);
        if (!ok || id <= 0 || parts.size() != 2)
            return false;
        (what == u"LP" ? parsed.ItemId : parsed.BillId) = id;
        return true;
    }
    static const QList<std::pair<QString, TPayerPaymentKind>> kinds = {
        {QStringLiteral("ZUS"), TPayerPaymentKind::ppkZus},       {QStringLiteral("PIT-4R"), TPayerPaymentKind::ppkPit4R},
        {QStringLiteral("PIT-8AR"), TPayerPaymentKind::ppkPit8AR}, {QStringLiteral("PPK"), TPayerPaymentKind::ppkPpk},
        {QStringLiteral("POT"), TPayerPaymentKind::ppkDeduction},
    };
    int index = -1;
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].first == what)
            index = i;
    // A deduction key carries the title's id between the word and the month, as in
    // "Pelvo/POT/12/2026-03", hence its three parts. The id is passed over here.
    if (index < 0 || parts.size() != (what == u"POT" ? 3 : 2))
        return false;
    // The last part is the month in keys of two parts and of three.
    const QStringList month = parts.last().split(u'-');
    if (month.size() != 2)
        return false;
    bool okMonth = false;
    parsed.Year = month[0].toInt(&ok);
    parsed.Month = month[1].toInt(&okMonth);
    // Year and Month are already written at this point, so a month such as 13 needs a second reset
    // before the key is refused.
    if (!ok || !okMonth || parsed.Month < 1 || parsed.Month > 12) {
        parsed = TPayerPaymentKey();
        return false;
    }
    parsed.Kind = kinds[index].second;
    return true;
}

// A person without an account still gets a payment: the gap goes into Problem, which makes
// CanTransfer false.
TPayerPayment NewSalaryPayment(const TContractPerson& person, const QString& key, Currency amount,
                               const QString& title, const QDate& dueDate)
{
    TPayerPayment p;
    p.Kind = TPayerPaymentKind::ppkSalary;
    p.Key = key;
    p.PersonId = person.Id;
    // Trimming drops the joining space when one of the names is empty.
    p.RecipientName = Cut((person.FirstName + u' ' + person.LastName).trimmed(), 70);
    QString street = person.Street + u' ' + person.HouseNumber;
    if (!person.FlatNumber.isEmpty())
        street += u'/' + person.FlatNumber;
    street = street.trimmed();
    // Street "Polna", house 5 and flat 3 give "Polna 5/3". When all three are empty only the
    // joining space was left, and the city takes the first address line instead.
    if (street.isEmpty())
        street = person.City;
    p.RecipientAddress1 = Cut(street, 35);
    p.RecipientAddress2 = Cut((person.PostalCode + u' ' + person.City).trimmed(), 35);
    p.Account = person.BankAccount;
    p.Amount = amount;
    p.Title = Cut(title, 140);
    p.DueDate = dueDate;
    if (p.Account.trimmed().isEmpty())
        p.Problem = QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa.");
    return p;
}

// Goes through six sources in a fixed order. A payment that cannot be transferred yet is still
// appended, with its Problem filled, so that the caller can show it; only lines that fail the
// filters or have no positive amount are passed over.
TPayerPaymentArray TPayerPayments::Build(const TPayerPaymentData& d)
{
    TPayerPaymentArray result;
    QHash<qint32, TContractPerson> persons;
    for (const TContractPerson& p : d.Persons)
        persons.insert(p.Id, p);
    // An id missing from the list gives a default-constructed person, not an error.
    auto person = [&](qint32 id) { return persons.value(id); };
    const QString period = PaymentPeriodText(d.Year, d.Month);

    // 1. Net pay of approved payroll lists paid in the month (the list's own
    // month may be an earlier one).
    for (const TPayrollItem& item : d.Items) {
        if (item.PayrollStatus != prsApproved || !InMonth(item.PaymentDate, d.Year, d.Month) || item.Net <= Currency())
            continue;
        // The title names the list's own month while the due date is the day of payment: a January
        // list paid on 10 February is among February's payments with January in its title.
        result.append(NewSalaryPayment(person(item.PersonId), KeyPrefix + QStringLiteral("LP/%1").arg(item.Id), item.Net,
                                       QStringLiteral("Wynagrodzenie za %1 - %2")
                                           .arg(PaymentPeriodText(item.Year, item.Month), item.PayrollNumber),
                                       item.PaymentDate));
    }

    // 2. Net amounts of approved bills paid in the month.
    for (const TContractBill& bill : d.Bills) {
        if (bill.Status != TContractBillStatus::cbsApproved || !InMonth(bill.PaymentDate, d.Year, d.Month)
            || bill.Net <= Currency())
            continue;
        result.append(NewSalaryPayment(person(bill.PersonId), KeyPrefix + QStringLiteral("R/%1").arg(bill.Id), bill.Net,
                                       QStringLiteral("Wynagrodzenie - rachunek %1 do umowy %2")
                                           .arg(bill.Number, bill.ContractNumber),
                                       bill.PaymentDate));
    }

    // 3. ZUS: everything due, less the benefits the payer paid on ZUS's behalf.
    const Currency zus = TContractZusReportHelper::Total(d.Zus.Totals) + TPayerOwnerZusHelper::TotalDue(d.Owner)
                         + d.Zus.Fep - TPayerZusMonthHelper::BenefitsTotal(d.Zus);
    // Benefits may outweigh the contributions: 1000.00 due less 1200.00 of benefits leaves
    // -200.00, and no ZUS payment is made.
    if (zus > Currency()) {
        TPayerPayment p;
        p.Kind = TPayerPaymentKind::ppkZus;
        p.Key = MonthKey(QStringLiteral("ZUS"), d.Year, d.Month);
        p.RecipientName = QStringLiteral("ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH");
        p.Account = d.PayerSettings.ZusAccount;
        p.Amount = zus;
        p.Title = QStringLiteral("Składki ZUS za ") + period;
        p.DueDate = ZusDueDate(d.PayerSettings.PayerKind, d.Year, d.Month);
        if (p.Account.trimmed().isEmpty())
            p.Problem = QStringLiteral("Wpisz numer rachunku składkowego ZUS (NRS) w ustawieniach płatnika.");
        result.append(p);
    }

    // 4. Taxes to the micro-account of the company's NIP.
    if (d.Month >= 1 && d.Month <= 12) {
        struct TaxLine { TPayerPaymentKind Kind; QString Form; QString Title; Currency Amount; };
        // LumpSum is counted from 0, so March is element 2; the test of the month above keeps that
        // index in range.
        const TaxLine lines[] = {
            {TPayerPaymentKind::ppkPit4R, QStringLiteral("PIT-4R"), QStringLiteral("Zaliczki PIT"),
             TContractYearTaxHelper::MonthAdvances(d.Tax, d.Month)},
            {TPayerPaymentKind::ppkPit8AR, QStringLiteral("PIT-8AR"), QStringLiteral("Podatek zryczałtowany"),
             d.Tax.LumpSum[d.Month - 1]},
        };
        for (const TaxLine& line : lines) {
            if (line.Amount <= Currency())
                continue;
            TPayerPayment p;
            p.Kind = line.Kind;
            p.TaxForm = line.Form;
            p.Key = MonthKey(line.Form, d.Year, d.Month);
            p.RecipientName = QStringLiteral("URZĄD SKARBOWY");
            p.Amount = line.Amount;
            p.Title = QStringLiteral("%1 %2").arg(line.Title, period);
            p.DueDate = NextMonthDay(d.Year, d.Month, 20);
            // Account stays empty for taxes. The tax fields identify the transfer instead, which
            // is why a missing NIP, not a missing account, fills Problem.
            p.TaxNip = d.Company.Nip;
            // Two digits of the year, "M" and two digits of the month: March 2026 gives "26M03".
            p.TaxPeriod = QStringLiteral("%1M%2").arg(d.Year % 100, 2, 10, QChar(u'0')).arg(d.Month, 2, 10, QChar(u'0'));
            if (d.Company.Nip.trimmed().isEmpty())
                p.Problem = QStringLiteral("Brak NIP-u firmy - przelew na mikrorachunek podatkowy niemożliwy.");
            result.append(p);
        }
    }

    // 5. PPK: one payment per institution and account.
    for (qsizetype i = 0; i < d.Ppk.Groups.size(); ++i) {
        const TPpkMonthGroup& g = d.Ppk.Groups[i];
        const Currency total = PpkMonthGroupTotal(g);
        if (total <= Currency())
            continue;
        TPayerPayment p;
        p.Kind = TPayerPaymentKind::ppkPpk;
        p.Key = MonthKey(QStringLiteral("PPK"), d.Year, d.Month);
        // The first group keeps the plain month key and a later one adds its position, so the
        // second ends in "/2". The position is that in Groups before any group is passed over, so
        // another order of the groups gives other keys.
        if (i >= 1)
            p.Key += QStringLiteral("/%1").arg(i + 1);
        // The general name only stands in for an empty institution; Problem below still holds the
        // transfer back.
        p.RecipientName = Cut(g.Institution.isEmpty() ? QStringLiteral("Instytucja finansowa PPK") : g.Institution, 70);
        p.Account = g.Account;
        p.Amount = total;
        p.Title = Cut(QStringLiteral("Wpłaty PPK - wynagrodzenia wypłacone %1 (pracownicy %2, pracodawca %3)")
                          .arg(period, FormatMoney(g.Employee), FormatMoney(g.Employer)),
                      140);
        // A due date that comes with the PPK data takes precedence over the 15th of the following
        // month.
        p.DueDate = d.Ppk.DueDate.isValid() ? d.Ppk.DueDate : NextMonthDay(d.Year, d.Month, 15);
        // Problem holds one text, so the missing institution is reported before the missing
        // account.
        if (g.Institution.trimmed().isEmpty())
            p.Problem = QStringLiteral("Wpisz instytucję finansową i rachunek do wpłat w ustawieniach PPK (okno „PPK”).");
        else if (g.Account.trimmed().isEmpty())
            p.Problem = QStringLiteral("Wpisz rachunek do wpłat PPK w ustawieniach PPK (okno „PPK”).");
        result.append(p);
    }

    // 6. Deductions for creditors: the approved amounts paid in the month,
    // summed by title in one pass over the history (a large employer has
    // thousands of titles and tens of thousands of lines).
    struct TPaidOfTitle {
        Currency Sum;
        QDate Latest;
    };
    QHash<qint32, TPaidOfTitle> paidOfTitle;
    for (const TDeductionHistoryLine& h : d.History) {
        if (!h.Approved || !InMonth(h.PaymentDate, d.Year, d.Month))
            continue;
        // The first line of a title creates its entry here, with a default sum and an invalid
        // date; hence the validity test before the dates are compared.
        TPaidOfTitle& paid = paidOfTitle[h.TitleId];
        paid.Sum += h.Amount;
        // The latest payment day becomes the due date of the summed transfer: amounts paid on 10
        // and 28 March fall due together on 28 March.
        if (!paid.Latest.isValid() || h.PaymentDate > paid.Latest)
            paid.Latest = h.PaymentDate;
    }
    for (const TDeductionTitle& t : d.Deductions) {
        // A kind that needs no creditor gives no transfer, however much was deducted under it.
        if (!TDeductionKindHelper::NeedsCreditor(t.Kind))
            continue;
        // A title with nothing paid in the month gets a default entry, whose sum is passed over
        // just below.
        const TPaidOfTitle paid = paidOfTitle.value(t.Id);
        const Currency sum = paid.Sum;
        const QDate latest = paid.Latest;
        if (sum <= Currency())
            continue;
        const TContractPerson who = person(t.PersonId);
        TPayerPayment p;
        p.Kind = TPayerPaymentKind::ppkDeduction;
        // The title's id keeps apart the transfers of several titles in one month.
        p.Key = KeyPrefix + QStringLiteral("POT/%1/%2-%3").arg(t.Id).arg(d.Year, 4, 10, QChar(u'0')).arg(d.Month, 2, 10, QChar(u'0'));
        p.PersonId = t.PersonId;
        p.RecipientName = Cut(t.Creditor, 70);
        p.RecipientAddress1 = t.Address1;
        p.RecipientAddress2 = t.Address2;
        p.Account = t.Account;
        p.Amount = sum;
        // The five texts go in through a single arg call, so a "%1" inside a reference is not
        // taken for a placeholder. Trimming removes the space an empty reference leaves in front.
        // The cut falls on the end, so a long title loses the period first.
        p.Title = Cut(QStringLiteral("%1 %2 - potrącenie z wynagrodzenia %3, PESEL %4, %5")
                          .arg(t.Reference, TDeductionKindHelper::Caption(t.Kind),
                               (who.FirstName + u' ' + who.LastName).trimmed(), who.Pesel, period)
                          .trimmed(),
                      140);
        p.DueDate = latest;
        if (t.Account.trimmed().isEmpty())
            p.Problem = QStringLiteral("Brak rachunku wierzyciela w tytule potrącenia (okno „Potrącenia”).");
        result.append(p);
    }
    return result;
}

// The owner's contributions come in as an argument because nothing read here yields them; the
// other figures are read for the company's id.
TPayerPaymentArray TPayerPayments::ForMonth(TPayrollRepository& repository, IZusDataSource& zus,
                                            const TCompany& company, int year, int month,
                                            const TPayerOwnerZus& owner, const TPayerPaymentReads& reads)
{
    TPayerPaymentData d;
    d.Company = company;
    d.Year = year;
    d.Month = month;
    d.Owner = owner;
    TCivilContractRepository& contracts = repository.Persons();
    // Found by id only: read in the order of their ids, not sorted by name.
    d.Persons = contracts.PersonsOfCompany(company.Id);
    // Only the net pay paid in the month is transferred.
    d.Items = repository.GetCompanyItemsPaidIn(company.Id, year, month);
    d.Bills = contracts.GetBills(company.Id, TContractBillFilterHelper::Make(year, month));
    d.PayerSettings = contracts.GetPayerSettings(company.Id);
    d.Zus = reads.ZusMonth ? reads.ZusMonth(company.Id, year, month)
                           : TPayerDeclarations::ZusMonth(zus, company.Id, year, month);
    // One month is enough, because Build takes only this month's advances and lump sum from the
    // table.
    d.Tax = TPayerDeclarations::PitTableOfMonth(repository, company.Id, year, month);
    // Calling an empty std::function throws, so each optional read is tested first. Without it the
    // field stays at its default.
    if (reads.PpkMonth)
        d.Ppk = reads.PpkMonth(company.Id, year, month);
    if (reads.Deductions)
        d.Deductions = reads.Deductions(company.Id);
    if (reads.DeductionHistory)
        d.History = reads.DeductionHistory(company.Id);
    return Build(d);
}
