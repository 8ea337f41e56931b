// The three letters to the bailiff about an attachment of the debtor's pay.
#include "payroll/windows/deductions/uDeductionLetters.h"

#include "contracts/uCivilContractRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// These two kinds are the attachments a bailiff is written to about. The test guards the entry to
// BuildDeductionLetter and also picks the competing titles, so both use the same notion of an
// enforcement.
bool IsEnforcementKind(TDeductionKind kind) { return kind == dkAlimony || kind == dkEnforcement; }

// Brings the days of one month to a common value, so months can be compared with ==: 17 March and
// 2 March both give 1 March.
QDate MonthStart(const QDate& day) { return QDate(day.year(), day.month(), 1); }

// The signature is plain text set to the right by blanks: the dotted line starts after 66 of them
// and its caption after 72. Each letter adds it to the notes of its last section.
QString LetterSignature(const TDeductionLetterOptions& options)
{
    QString s = CrLf + CrLf + QString(66, u' ') + QString(52, u'.') + CrLf + QString(72, u' ') +
                QStringLiteral("podpis płatnika");
    // Without a signatory the dotted line stands alone and no empty line is added under it.
    if (!options.Signatory.isEmpty())
        s += CrLf + QString(66, u' ') + options.Signatory;
    return s;
}

// Leading commas and blanks go, so that an empty place leaves the date alone.
QString PlaceAndDate(const TDeductionLetterOptions& options)
{
    // An empty place gives a comma, a blank and the date. Trimming does not remove a comma, so the
    // loop steps over both characters, i ends at 2 and mid(2) is the bare date.
    QString s = (options.Place + QStringLiteral(", ") + FormatPrintDate(options.Date)).trimmed();
    int i = 0;
    while (i < s.size() && (s[i] == u',' || s[i].isSpace()))
        ++i;
    return s.mid(i);
}

// Opens each of the letters. Rows for the payer's address, the debtor's address and the day of
// service are left out when there is nothing to show, while the addressee and the case reference
// are written even if empty.
TPrintSection LetterHeaderSection(const TCompany& company, const TDeductionTitle& title,
                                  const TContractPerson& debtor, const TDeductionLetterOptions& options)
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dane pisma"));
    s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(options));
    QString payer = company.Name;
    if (!company.Nip.trimmed().isEmpty())
        payer += QStringLiteral(", NIP ") + company.FormattedNip();
    s.AddPair(QStringLiteral("Płatnik (pracodawca, zleceniodawca)"), payer.trimmed());
    const QString payerAddress = (company.AddressLine1 + u' ' + company.AddressLine2).trimmed();
    if (!payerAddress.isEmpty())
        s.AddPair(QStringLiteral("Adres płatnika"), payerAddress);
    // Trimmed twice: the inner call closes up a missing address line, the outer one the missing
    // address as a whole or a missing creditor, so no stray blanks are left at the ends.
    s.AddPair(QStringLiteral("Adresat"),
              (title.Creditor + u' ' + (title.Address1 + u' ' + title.Address2).trimmed()).trimmed());
    s.AddPair(QStringLiteral("Sygnatura sprawy"), title.Reference);
    QString name = TContractPersonHelper::NameFirstLast(debtor);
    if (!debtor.Pesel.trimmed().isEmpty())
        name += QStringLiteral(", PESEL ") + debtor.Pesel;
    s.AddPair(QStringLiteral("Dłużnik"), name.trimmed());
    const QString debtorAddress = TContractPersonHelper::AddressLine(debtor);
    if (!debtorAddress.isEmpty())
        s.AddPair(QStringLiteral("Adres dłużnika"), debtorAddress);
    s.AddPair(QStringLiteral("Egzekucja"), TDeductionKindHelper::Caption(title.Kind));
    s.AddPair(QStringLiteral("Zajęcie obejmuje"), TDeductionScopeHelper::Caption(title.Scope));
    if (title.ServedDate.isValid())
        s.AddPair(QStringLiteral("Zajęcie doręczono"), FormatPrintDate(title.ServedDate));
    return s;
}

// The enforcement titles of the person still in force on the day (the start
// day does not matter: a title served but not yet deducted counts too).
TDeductionTitles OtherEnforcementTitles(TPayrollRepository* repository, const TDeductionTitle& title,
                                        const QDate& day, qint32 excludeId)
{
    TDeductionTitles result;
    // The end date is inclusive, so a title ending on the day itself still counts, and one without
    // an end date does too. Stored titles have an Id other than 0, so passing 0 as excludeId
    // leaves none of them out.
    for (const TDeductionTitle& t : repository->GetDeductions(title.CompanyId, title.PersonId))
        if (t.Id != excludeId && IsEnforcementKind(t.Kind) && (!t.DateTo.isValid() || t.DateTo >= day))
            result << t;
    return result;
}

// Shared by the reply, which lists the other titles, and the notice of change, which lists the
// debtor's titles together. An empty list gives a table with headings and no rows.
TPrintSection EnforcementTableSection(const QString& caption, const TDeductionTitles& titles)
{
    TPrintSection s = TPrintSection::Make(caption);
    s.AddColumn(QStringLiteral("Egzekucja"), 24, paLeft);
    s.AddColumn(QStringLiteral("Komornik / wierzyciel"), 28, paLeft);
    s.AddColumn(QStringLiteral("Sygnatura"), 14, paLeft);
    s.AddColumn(QStringLiteral("Doręczono"), 10, paLeft);
    s.AddColumn(QStringLiteral("Zadłużenie"), 12, paRight);
    s.AddColumn(QStringLiteral("Potrącono"), 12, paRight);
    // A debt of zero means current benefits, so the word for them is printed in place of an amount
    // that would read as nothing owed.
    for (const TDeductionTitle& t : titles)
        s.AddRow({TDeductionKindHelper::Caption(t.Kind), t.Creditor, t.Reference, LetterDateText(t.ServedDate),
                  t.Debt > Currency() ? LetterAmountText(t.Debt) : QStringLiteral("bieżące"),
                  LetterAmountText(t.Deducted)});
    return s;
}

// The free amount an item kept; for an item calculated before it was stored,
// the net minimum wage of the month in proportion to the working time.
Currency ItemFreeAmount(TPayrollRepository* repository, const TPayrollItem& item)
{
    // The stored amount comes first, since it belongs to the item as calculated; zero is taken to
    // mean that none was stored.
    if (item.FreeAmount > Currency())
        return item.FreeAmount;
    const Currency full = repository->ContractFreeAmount(item.PersonId, item.PaymentDate);
    // For half-time work, 1 over 2, a full amount of 3000.00 becomes 1500.00. The product is
    // formed in 128 bits so that it cannot overflow before the division. Without a positive
    // numerator and denominator the full amount is returned, which also rules out division by
    // zero.
    if (item.WorkTimeNumerator > 0 && item.WorkTimeDenominator > 0)
        return RoundGroszeOfQuotient(PelvoInt128(full.raw()) * item.WorkTimeNumerator, item.WorkTimeDenominator);
    return full;
}

// What the title would take from the item if nothing had been deducted yet:
// the other wage attachments compete for the same limits.
Currency TitleMonthlyEstimate(const TDeductionTitle& title, const TDeductionTitles& others, const TPayrollItem& item,
                              Currency free)
{
    // The title joins the others in one set of requests, because the allocation has to share the
    // limits among them. Asked about alone, the title would seem to get money that a competing one
    // takes first.
    TDeductionRequests requests;
    TDeductionTitles all = others;
    all << title;
    // Titles that cover contracts alone are skipped, as they take nothing from a payroll item.
    for (const TDeductionTitle& t : all)
        if (ScopeIncludesWages(t.Scope)) {
            TDeductionRequest r;
            r.Title = t;
            requests << r;
        }
    Currency sum;
    // The empty TDeductionMonth stands for a month with no deductions so far. The result covers
    // the competing titles too, so just the parts with this title's id are added up.
    for (const TItemDeduction& d :
         AllocateDeductions(TPayrollItemHelper::NetBeforeDeductions(item), TDeductionMonth(), free, requests))
        if (d.TitleId == title.Id)
            sum += d.Amount;
    return sum;
}

// The day the debtor's employment ends (the latest end of his employment
// contracts); a null date while one of them has no end.
QDate EmploymentEndDate(TPayrollRepository* repository, const TDeductionTitle& title)
{
    // Contracts ending on 31 March and 30 June give 30 June, and a further one without an end
    // gives a null date. The result is also null when the person has no employment contract here,
    // so a null date does not prove that he is employed.
    QDate latest;
    for (const TEmploymentContract& c : repository->GetContracts(title.CompanyId, 0)) {
        if (c.PersonId != title.PersonId)
            continue;
        if (!c.EndDate.isValid())
            return QDate();
        if (!latest.isValid() || c.EndDate > latest)
            latest = c.EndDate;
    }
    return latest;
}

// The payer's first pay day on or after the day.
QDate NextPayDay(const TContractPayerSettings& settings, const QDate& day)
{
    if (!day.isValid())
        return QDate();
    // The search starts a month back because the pay for a month may be paid in the next one. If
    // March is paid on 10 April and the day is 5 April, the month before yields 10 April, while
    // April's own pay day would come a month later. Going upwards makes the first match the
    // earliest.
    for (int k = -1; k <= 2; ++k) {
        const QDate month = day.addMonths(k);
        const QDate paid = TContractPayerSettingsHelper::PaymentDate(settings, month.year(), month.month());
        if (paid.isValid() && paid >= day)
            return paid;
    }
    return QDate();
}

// Writes the part of the reply about wages: the pay of the given months, the income from contracts
// in the same months, and how the attached pay will be handed over. The months must be first days
// of months, since the bills are matched by equality.
void AppendWageSections(TPrintDocument& doc, TPayrollRepository* repository, const TDeductionTitle& title,
                        const TDeductionTitles& others, const QList<QDate>& months, const TPayrollItems& items,
                        const TContractBills& bills, const TContractPayerSettings& settings, const QString& account,
                        const QDate& letterDate)
{
    TPrintSection wages = TPrintSection::Make(
        QStringLiteral("1. Wynagrodzenie za pracę za trzy miesiące poprzedzające zajęcie (art. 882 § 1 pkt 1 KPC)"));
    wages.AddColumn(QStringLiteral("Miesiąc"), 14, paLeft);
    wages.AddColumn(QStringLiteral("Lista płac"), 16, paLeft);
    wages.AddColumn(QStringLiteral("Brutto"), 16, paRight);
    wages.AddColumn(QStringLiteral("Składki, zaliczka PIT, PPK"), 20, paRight);
    wages.AddColumn(QStringLiteral("Netto"), 16, paRight);
    wages.AddColumn(QStringLiteral("Potrącenia"), 14, paRight);
    bool anyItem = false;
    // Every month gets a row, also one without pay, which then shows zeros and no payroll number.
    // Several payrolls of one month are added together and their numbers joined by commas.
    for (const QDate& m : months) {
        QStringList numbers;
        // The sums start again with each month, while anyItem is kept across them and decides
        // about the note under the table.
        Currency gross, net, deducted;
        for (const TPayrollItem& i : items)
            if (i.Year == m.year() && i.Month == m.month()) {
                numbers << i.PayrollNumber;
                gross += i.Gross;
                net += TPayrollItemHelper::NetBeforeDeductions(i);
                deducted += i.DeductionTotal;
                anyItem = true;
            }
        // Contributions, tax and PPK are not summed separately but taken as gross less net before
        // deductions: 6000.00 and 4400.00 give 1600.00. Attachments are not part of that figure,
        // as they have their own column.
        wages.AddRow({FormatPrintMonth(m.year(), m.month()), numbers.join(QStringLiteral(", ")),
                      LetterAmountText(gross), LetterAmountText(gross - net), LetterAmountText(net),
                      LetterAmountText(deducted)});
    }
    // Tells the reader that the zeros mean no pay in these months.
    if (!anyItem)
        wages.Notes = QStringLiteral("W tych miesiącach płatnik nie wypłacał dłużnikowi wynagrodzenia za pracę.");
    AppendPrintSection(doc, wages);

    TPrintSection other = TPrintSection::Make(
        QStringLiteral("Dochód dłużnika z innych tytułów u płatnika - umowy zlecenia i o dzieło (art. 882 § 1 pkt 1 KPC)"));
    other.AddColumn(QStringLiteral("Miesiąc"), 14, paLeft);
    other.AddColumn(QStringLiteral("Rachunki"), 30, paLeft);
    other.AddColumn(QStringLiteral("Brutto"), 18, paRight);
    other.AddColumn(QStringLiteral("Do wypłaty"), 18, paRight);
    bool anyBill = false;
    // A bill belongs to the month of its payment, not of the work. Bills without a payment date
    // are passed over, and the date is tested first so that MonthStart gets a valid one.
    for (const QDate& m : months) {
        QStringList numbers;
        Currency gross, net;
        for (const TContractBill& b : bills)
            if (b.PaymentDate.isValid() && MonthStart(b.PaymentDate) == m) {
                numbers << b.Number;
                gross += b.Gross;
                net += TContractBillHelper::NetBeforeDeductions(b);
                anyBill = true;
            }
        other.AddRow({FormatPrintMonth(m.year(), m.month()), numbers.join(QStringLiteral(", ")),
                      LetterAmountText(gross), LetterAmountText(net)});
    }
    if (!anyBill)
        other.Notes = QStringLiteral("Dłużnik nie uzyskiwał u płatnika dochodu z innych tytułów.");
    AppendPrintSection(doc, other);

    TPrintSection transfer = TPrintSection::Make(
        QStringLiteral("2. Kwota i terminy przekazywania zajętego wynagrodzenia (art. 882 § 1 pkt 2 KPC)"));
    const TPayrollItem* latest = nullptr;
    // Looks through the items as a whole, not just the three months of the table, because the
    // estimate is about present pay. Of items paid on the same day the first one is kept. The
    // pointer refers into the caller's list, which outlives this call.
    for (const TPayrollItem& i : items)
        if (!latest || i.PaymentDate > latest->PaymentDate)
            latest = &i;
    const QString payDay = TContractPayerSettingsHelper::PayDayText(settings);
    const QString limit = TDeductionKindHelper::LimitText(title.Kind);
    const QDate end = EmploymentEndDate(repository, title);
    const QDate nextPayDay = NextPayDay(settings, letterDate);
    // If the employment ends on 31 March and the next pay day is 28 March, the monthly wording
    // still applies; with the next pay day on 28 April this branch is taken. When no pay day could
    // be found, a known end date is enough.
    if (end.isValid() && (!nextPayDay.isValid() || end < nextPayDay)) {
        // No pay follows the end of the employment: the letter promises no
        // monthly withholding but tells the end, as the end notice does.
        transfer.Notes =
            QStringLiteral("Uprzejmie informuję, że z dniem %1 %2 zatrudnienie dłużnika - z dalszego wynagrodzenia "
                           "płatnik nie będzie dokonywał potrąceń. Zajęte wynagrodzenie należne do tego dnia, jeżeli "
                           "nie zostało jeszcze wypłacone, zostanie przekazane%3 w dniu jego wypłaty (termin wypłaty u "
                           "płatnika: %4) w granicach art. 87 Kodeksu pracy (%5). O ustaniu zatrudnienia płatnik "
                           "zawiadamia odrębnym pismem (art. 884 § 2 KPC).")
                .arg(LetterDateText(end), end < letterDate ? QStringLiteral("ustało") : QStringLiteral("ustanie"),
                     account, payDay, limit);
    } else if (latest) {
        // The estimate and the free amount quoted beside it come from the same item, so the
        // figures in the sentence agree with one another.
        const Currency free = ItemFreeAmount(repository, *latest);
        const Currency estimate = TitleMonthlyEstimate(title, others, *latest, free);
        // Alimony is taken without a free amount (art. 87 § 3 pkt 1 KP).
        const QString within = title.Kind == dkAlimony
                                   ? QStringLiteral("z uwzględnieniem innych zajęć.")
                                   : QStringLiteral("z uwzględnieniem kwoty wolnej %1 i innych zajęć.")
                                         .arg(LetterAmountText(free));
        // The placeholders are filled by one call with several arguments, so a percent sign inside
        // an inserted text is not taken for another placeholder. The ending is joined on
        // afterwards and is not searched either.
        transfer.Notes =
            QStringLiteral("Zajęte wynagrodzenie będzie przekazywane%1 w dniu wypłaty wynagrodzenia (termin wypłaty u "
                           "płatnika: %2). Przy obecnym wynagrodzeniu (netto %3, lista płac %4) potrącenie z tytułu "
                           "tego zajęcia wyniesie %5 miesięcznie - w granicach art. 87 Kodeksu pracy (%6), ")
                .arg(account, payDay, LetterAmountText(TPayrollItemHelper::NetBeforeDeductions(*latest)),
                     latest->PayrollNumber, LetterAmountText(estimate), limit) +
            within;
    } else {
        // With no payroll item there is no net pay to estimate from, so the letter gives the pay
        // day and the limits but no amount.
        transfer.Notes = QStringLiteral("Zajęte wynagrodzenie będzie przekazywane%1 w dniu wypłaty wynagrodzenia "
                                        "(termin wypłaty u płatnika: %2) w granicach art. 87 Kodeksu pracy (%3).")
                             .arg(account, payDay, limit);
    }
    // Added to whichever wording was chosen above. A title for current benefits has no debt and so
    // no ceiling to mention.
    if (title.Debt > Currency())
        transfer.Notes += QStringLiteral(" Potrącenia - do wysokości egzekwowanej należności %1.")
                              .arg(LetterAmountText(title.Debt));
    AppendPrintSection(doc, transfer);
}

// Lists the debtor's contracts and states whether the attached claim exists. The table shows ended
// contracts as well, but the statement depends on those still running on the reference day or
// later.
void AppendContractSection(TPrintDocument& doc, TPayrollRepository* repository, const TDeductionTitle& title,
                           const QDate& reference, const TContractBills& bills, const QString& account)
{
    // The heading takes number 1 when the letter has no wage sections. After them it goes without
    // a number, since 1 and 2 are already used.
    TPrintSection s = TPrintSection::Make(
        (ScopeIncludesWages(title.Scope) ? QStringLiteral("Wierzytelności z umów zlecenia i o dzieło")
                                         : QStringLiteral("1. Wierzytelności dłużnika z umów zlecenia i o dzieło")) +
        QStringLiteral(" (art. 896 § 2 KPC)"));
    s.AddColumn(QStringLiteral("Umowa"), 16, paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 16, paLeft);
    s.AddColumn(QStringLiteral("Zawarta"), 11, paLeft);
    s.AddColumn(QStringLiteral("Okres"), 20, paLeft);
    s.AddColumn(QStringLiteral("Wynagrodzenie"), 18, paRight);
    s.AddColumn(QStringLiteral("Ochrona (art. 833 § 2¹)"), 14, paLeft);
    int current = 0;
    bool allProtected = true;
    for (const TCivilContract& c : repository->Persons().GetContracts(title.CompanyId, title.PersonId, 0)) {
        // A cancelled contract gives the debtor no claim, so it is neither listed nor counted.
        if (c.Status == TContractStatus::cstCancelled)
            continue;
        // An hourly contract shows its rate with the unit, other ways of pay the agreed amount.
        s.AddRow({c.Number, TContractKindHelper::Caption(c.Kind), LetterDateText(c.ConclusionDate),
                  LetterDateText(c.StartDate) + QStringLiteral(" - ") +
                      (c.EndDate.isValid() ? LetterDateText(c.EndDate) : QStringLiteral("bez terminu")),
                  c.PayKind == TContractPayKind::cpkHourly ? LetterAmountText(c.HourlyRate) + QStringLiteral(" / godz.")
                                                            : LetterAmountText(c.Amount),
                  c.EnforcementProtected ? QStringLiteral("tak") : QStringLiteral("nie")});
        // A contract ending on the reference day itself still counts as current, as does one with
        // no end date.
        if (!c.EndDate.isValid() || c.EndDate >= reference) {
            ++current;
            // One unprotected contract among the current ones turns the flag off for good; ended
            // contracts have no say. With two current contracts of which one is protected, the
            // letter uses the wording without protection.
            allProtected = allProtected && c.EnforcementProtected;
        }
    }
    Currency unpaid;
    // Draft bills are the ones counted as unpaid. The sum runs over the person's bills without
    // matching them to the contracts in the table.
    for (const TContractBill& b : bills)
        if (b.Status == TContractBillStatus::cbsDraft)
            unpaid += TContractBillHelper::NetBeforeDeductions(b);
    // The check on the count also matters for allProtected, which starts as true and would claim
    // protection if there were no current contract at all.
    if (current > 0)
        s.Notes = QStringLiteral("Zajęta wierzytelność przysługuje dłużnikowi z umów wymienionych w tabeli (wynagrodzenie "
                                 "według rachunków; rachunki niewypłacone: %1 do wypłaty). Wierzytelność uznaję i nie "
                                 "odmawiam zapłaty: zajęte kwoty będą przekazywane%2 w dniu wypłaty wynagrodzenia z "
                                 "rachunku - %3.")
                      .arg(LetterAmountText(unpaid), account,
                           allProtected ? QStringLiteral("w granicach art. 87 i 87¹ Kodeksu pracy (świadczenia "
                                                         "powtarzające się, których celem jest zapewnienie utrzymania "
                                                         "- art. 833 § 2¹ KPC)")
                                        : QStringLiteral("w całości (umowa bez ochrony z art. 833 § 2¹ KPC)"));
    else
        s.Notes = QStringLiteral("Zajęta wierzytelność nie przysługuje dłużnikowi - płatnik nie ma z dłużnikiem "
                                 "obowiązującej umowy zlecenia ani o dzieło.");
    AppendPrintSection(doc, s);
}

// Loads what the sections need and adds them in the order of their numbers. The wage and contract
// parts appear according to the scope, and the section on obstacles closes the letter with the
// signature.
void BuildReplyLetter(TPrintDocument& doc, TPayrollRepository* repository, const TDeductionTitle& title,
                      const TDeductionLetterOptions& options)
{
    // The months reported hang on the day of service. Failing that the start of the title is used,
    // and then the date of the letter.
    QDate reference = title.ServedDate;
    if (!reference.isValid())
        reference = title.DateFrom;
    if (!reference.isValid())
        reference = options.Date;
    const QDate first = MonthStart(reference);
    // For an attachment served on 17 January 2024 these are October, November and December 2023.
    // Counting from the first of the month keeps the dates on first days, which the comparison of
    // bills relies on.
    const QList<QDate> months{first.addMonths(-3), first.addMonths(-2), first.addMonths(-1)};

    // Competing titles are judged on the date of the letter, not on the reference day, so the
    // reply tells of those in force when it is written. The title itself is left out.
    const TDeductionTitles others = OtherEnforcementTitles(repository, title, options.Date, title.Id);
    const TPayrollItems items = repository->GetPersonItems(title.PersonId);
    TContractBills bills;
    // The default filter names no person, so the company's bills are narrowed down to the debtor
    // here.
    for (const TContractBill& b : repository->Persons().GetBills(title.CompanyId, TContractBillFilter()))
        if (b.PersonId == title.PersonId)
            bills << b;
    const TContractPayerSettings settings = repository->Persons().GetPayerSettings(title.CompanyId);
    // The leading blank belongs to the phrase: the sentences put it straight after a word, and an
    // empty account then leaves no double space.
    const QString account =
        title.Account.trimmed().isEmpty() ? QString() : QStringLiteral(" na rachunek ") + title.Account;

    const bool wages = ScopeIncludesWages(title.Scope);
    // The wage part uses numbers 1 and 2 and the contract part alone uses 1, which is why the last
    // section below is numbered 3 or 2.
    if (wages)
        AppendWageSections(doc, repository, title, others, months, items, bills, settings, account, options.Date);
    if (ScopeIncludesContracts(title.Scope))
        AppendContractSection(doc, repository, title, reference, bills, account);

    TPrintSection last = EnforcementTableSection(
        (wages ? QStringLiteral("3. ") : QStringLiteral("2. ")) + QStringLiteral("Przeszkody, inne ") +
            QStringLiteral("osoby i egzekucje innych wierzycieli (art. 882 § 1 pkt 3, art. 896 § 2 KPC)"),
        others);
    // The wording has to agree with the table above it: with no other titles it denies competing
    // enforcement, otherwise it refers to the rows and gives the order of deductions.
    last.Notes =
        (others.isEmpty()
             ? QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i wierzytelności, nie toczy "
                              "się sprawa o nie i nie skierowano do nich egzekucji innych wierzycieli.")
             : QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i wierzytelności i nie toczy "
                              "się sprawa o nie. Do wynagrodzenia dłużnika skierowano także egzekucje wymienione w "
                              "tabeli (zbieg egzekucji) - potrącenia w kolejności: alimenty, inne należności (art. 87 "
                              "§ 2 KP), a w rodzaju - według kolejności zajęć.")) +
        LetterSignature(options);
    AppendPrintSection(doc, last);
}

// Builds a single section: the table of what was deducted, with the closing statement and the
// signature in its notes.
void BuildEndLetter(TPrintDocument& doc, TPayrollRepository* repository, const TDeductionTitle& title,
                    const TDeductionLetterOptions& options)
{
    // A date given in the options goes before the one worked out from the contracts. If neither is
    // known, LetterDateText prints a dash in the sentence.
    const QDate end = options.EndDate.isValid() ? options.EndDate : PersonEndDate(repository, title);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Kwoty potrącone z tytułu zajęcia"));
    s.AddColumn(QStringLiteral("Dzień wypłaty"), 20, paLeft);
    s.AddColumn(QStringLiteral("Lista płac / rachunek"), 40, paLeft);
    s.AddColumn(QStringLiteral("Kwota"), 20, paRight);
    Currency sum;
    // The total is added up from the listed lines rather than taken from the title, so it matches
    // the rows the bailiff sees.
    for (const TDeductionHistoryLine& line : repository->GetDeductionHistory(title.CompanyId, title.Id)) {
        s.AddRow({LetterDateText(line.PaymentDate), line.PayrollNumber, LetterAmountText(line.Amount)});
        sum += line.Amount;
    }
    s.AddTotal({QStringLiteral("Razem potrącono"), QString(), LetterAmountText(sum)});

    // A title covering both wages and contracts is worded as the end of employment; the wording
    // about a contract is kept for titles limited to contracts.
    QString note = QStringLiteral("Uprzejmie informuję, że z dniem %1 %2. Z tytułu zajęcia potrącono łącznie %3")
                       .arg(LetterDateText(end),
                            title.Scope == dsContracts
                                ? QStringLiteral("zakończyła się umowa z dłużnikiem (zlecenia / o dzieło)")
                                : QStringLiteral("ustało zatrudnienie dłużnika"),
                            LetterAmountText(sum));
    // The remainder does not go below zero: a debt of 1000.00 with 1200.00 deducted leaves 0.00.
    // Without a debt the clause is dropped and the sentence ends after the sum.
    if (title.Debt > Currency())
        note += QStringLiteral(", do potrącenia pozostało %1").arg(LetterAmountText(std::max(Currency(), title.Debt - sum)));
    note += u'.';
    // A certificate of employment concerns employees, so the sentence is left out for a title
    // limited to contracts.
    if (ScopeIncludesWages(title.Scope))
        note += QStringLiteral(" W świadectwie pracy zamieszczono informację o zajęciu wynagrodzenia (komornik, "
                               "sygnatura, kwoty ") +
                QStringLiteral("potrącone).");
    // A name made of blanks counts as none, and the letter then says that the new employer is not
    // known.
    const QString employer = options.NewEmployer.trimmed();
    if (!employer.isEmpty())
        note += QStringLiteral(" Nowym pracodawcą dłużnika jest: %1. Przesłano mu zawiadomienie o zajęciu wraz z "
                               "dokumentami - zajęcie obowiązuje u nowego pracodawcy od chwili dojścia zawiadomienia "
                               "(art. 884 § 2 KPC).")
                    .arg(employer);
    else
        note += QStringLiteral(" Nowy pracodawca dłużnika nie jest płatnikowi znany.");
    note += CrLf + CrLf + QStringLiteral("Do wiadomości: dłużnik.") + LetterSignature(options);
    s.Notes = note;
    AppendPrintSection(doc, s);
}

void BuildChangeLetter(TPrintDocument& doc, TPayrollRepository* repository, const TDeductionTitle& title,
                       const TDeductionLetterOptions& options)
{
    // With 0 as the excluded id the title of the letter stays in the list, as the table is to show
    // the debtor's attachments side by side.
    const TDeductionTitles titles = OtherEnforcementTitles(repository, title, options.Date, 0);
    TPrintSection s =
        EnforcementTableSection(QStringLiteral("Zajęcia wynagrodzenia i wierzytelności dłużnika u płatnika"), titles);
    // The user's own description has precedence, and a standard sentence is chosen when it is
    // blank.
    QString change = options.Change.trimmed();
    // The letter's own title is in the list while in force, so a single row means no competition
    // and gets the general sentence. From two rows on the sentence speaks of concurrent
    // enforcement and points to the table.
    if (change.isEmpty())
        change = titles.size() < 2
                     ? QStringLiteral("Zmiana okoliczności podanych w odpowiedzi na zajęcie.")
                     : QStringLiteral("Do wynagrodzenia dłużnika skierowano egzekucję także na rzecz innych wierzycieli "
                                      "(zbieg egzekucji) - zajęcia w tabeli.");
    s.Notes = QStringLiteral("Na podstawie art. 882 § 2 KPC zawiadamiam o zmianie okoliczności: ") + change + CrLf +
              QStringLiteral("Potrącenia są dokonywane w kolejności: alimenty, inne należności (art. 87 § 2 Kodeksu "
                             "pracy), a w rodzaju - ") +
              QStringLiteral("według kolejności zajęć.") + CrLf + CrLf + QStringLiteral("Do wiadomości: wierzyciel.") +
              LetterSignature(options);
    AppendPrintSection(doc, s);
}

}  // namespace

// The exception after the switch catches a value outside the enum; BuildDeductionLetter counts on
// it to refuse such a kind.
QString TDeductionLetterKindHelper::Caption(TDeductionLetterKind value)
{
    switch (value) {
    case dlkReply: return QStringLiteral("Odpowiedź na zajęcie (art. 882 § 1 / art. 896 § 2 KPC)");
    case dlkEnd: return QStringLiteral("Zawiadomienie o ustaniu zatrudnienia lub zakończeniu umowy (art. 884 § 2 KPC)");
    case dlkChange: return QStringLiteral("Zawiadomienie o zmianie okoliczności - zbieg egzekucji (art. 882 § 2 KPC)");
    }
    throw EPayrollError(QStringLiteral("Nieznany rodzaj pisma do komornika: %1.").arg(int(value)));
}

// Sets the kind and the date and leaves the other options at their defaults, for which the letters
// have wordings of their own, as with a blank new employer or change.
TDeductionLetterOptions TDeductionLetterOptions::New(TDeductionLetterKind kind, const QDate& date)
{
    TDeductionLetterOptions o;
    o.Kind = kind;
    o.Date = date;
    return o;
}

QString LetterAmountText(Currency amount) { return FormatPrintAmount(amount) + QStringLiteral(" zł"); }

// A dash for a missing date keeps table cells and sentences from having a gap.
QString LetterDateText(const QDate& date) { return date.isValid() ? FormatPrintDate(date) : QStringLiteral("-"); }

// Checks the kind, finds the debtor, takes the stored title, then makes the document with its
// header and the sections of the chosen letter. The checks come first, so an unsuitable title
// raises an error before any document is made.
TPrintDocument BuildDeductionLetter(TPayrollRepository* repository, const TCompany& company,
                                    const TDeductionTitle& title, const TDeductionLetterOptions& options)
{
    if (!IsEnforcementKind(title.Kind))
        throw EPayrollError(
            QStringLiteral("Pisma do komornika dotyczą zajęć - tytułów egzekucji alimentów albo innych należności."));
    TContractPerson debtor;
    if (!repository->Persons().FindPerson(title.PersonId, debtor))
        throw EPayrollError(QStringLiteral("Nie znaleziono osoby tytułu potrącenia."));
    // The stored title carries the current sums deducted.
    TDeductionTitle t = title;
    // The stored record replaces the caller's title as a whole, not just its sums, so changes not
    // yet saved do not appear in the letter. A title with Id 0, or one no longer found, is used as
    // it was passed.
    TDeductionTitle stored;
    if (t.Id != 0 && repository->FindDeduction(t.Id, stored))
        t = stored;

    // The heading and the legal basis are settled in a first switch because the document needs
    // them when it is made; the sections can be added only afterwards, by the second switch.
    QString docTitle, basis;
    switch (options.Kind) {
    case dlkReply:
        // The wording follows the scope: contracts alone call for a statement under art. 896,
        // wages for a reply under art. 882, and a title covering both names the two articles.
        if (t.Scope == dsContracts) {
            docTitle = QStringLiteral("Oświadczenie dłużnika zajętej wierzytelności");
            basis = QStringLiteral("art. 896 § 2 Kodeksu postępowania cywilnego");
        } else {
            docTitle = QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę");
            basis = t.Scope == dsBoth ? QStringLiteral("art. 882 § 1 i art. 896 § 2 Kodeksu postępowania cywilnego")
                                      : QStringLiteral("art. 882 § 1 Kodeksu postępowania cywilnego");
        }
        break;
    case dlkEnd:
        docTitle = t.Scope == dsContracts ? QStringLiteral("Zawiadomienie o zakończeniu umowy z dłużnikiem")
                                          : QStringLiteral("Zawiadomienie o ustaniu zatrudnienia dłużnika");
        basis = QStringLiteral("art. 884 § 2 Kodeksu postępowania cywilnego");
        break;
    case dlkChange:
        docTitle = QStringLiteral("Zawiadomienie o zmianie okoliczności");
        basis = QStringLiteral("art. 882 § 2 Kodeksu postępowania cywilnego");
        break;
    default:
        // Called for its exception, not its text: an unknown kind stops here instead of giving a
        // document with no title.
        TDeductionLetterKindHelper::Caption(options.Kind);  // raises
    }
    TPrintDocument doc =
        TPrintDocument::Make(docTitle, QStringLiteral("%1 - sygn. %2").arg(basis, t.Reference), false);
    AppendPrintSection(doc, LetterHeaderSection(company, t, debtor, options));
    switch (options.Kind) {
    case dlkReply: BuildReplyLetter(doc, repository, t, options); break;
    case dlkEnd: BuildEndLetter(doc, repository, t, options); break;
    case dlkChange: BuildChangeLetter(doc, repository, t, options); break;
    }
    return doc;
}

// Takes the town from the second address line by cutting off a leading postal code: "12-345 Town"
// gives "Town". A line of another form is returned whole, and an empty one stays empty.
QString CompanyPlace(const TCompany& company)
{
    static const QRegularExpression postal(QStringLiteral("^\\d{2}-\\d{3}\\s+(.+)$"));
    const QString line = company.AddressLine2.trimmed();
    const QRegularExpressionMatch m = postal.match(line);
    return m.hasMatch() ? m.captured(1).trimmed() : line;
}

// Unlike EmploymentEndDate this follows the scope of the title, so civil contracts count as well.
// For a title covering both, the later of the two sorts of contract decides.
QDate PersonEndDate(TPayrollRepository* repository, const TDeductionTitle& title)
{
    QList<QDate> ends;
    if (ScopeIncludesWages(title.Scope))
        for (const TEmploymentContract& c : repository->GetContracts(title.CompanyId, 0))
            if (c.PersonId == title.PersonId)
                ends << c.EndDate;
    if (ScopeIncludesContracts(title.Scope))
        for (const TCivilContract& c : repository->Persons().GetContracts(title.CompanyId, title.PersonId, 0))
            if (c.Status != TContractStatus::cstCancelled)
                ends << c.EndDate;
    // Remains null when no contract was collected, the same answer as for an open-ended one. Ends
    // on 30 April and 31 May give 31 May.
    QDate latest;
    for (const QDate& d : ends) {
        if (!d.isValid())
            return QDate();  // still employed or contracted
        if (!latest.isValid() || d > latest)
            latest = d;
    }
    return latest;
}
