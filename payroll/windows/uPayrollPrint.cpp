/*
 * Turns payroll records into two printable documents, the list for a whole payroll and the slip
 * for one item, and shows them in the report window. Control runs from a print procedure to a
 * loader, which gathers the records by id, and on to a builder, which lays them out as pairs,
 * columns, rows, a total and notes. Amounts come from the item's figures and the payroll helpers;
 * what is worked out here is mainly column sums, free amounts per deduction kind, the salary
 * before absence cuts and the PPK due date. The tables pair captions with value functions by
 * position, so the two must be changed together.
 */
#include "payroll/windows/uPayrollPrint.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollCalc.h"
#include "ui/uPrintReport.h"

#include <algorithm>
#include <functional>

QString PrintAmountText(Currency amount) { return FormatPrintAmount(amount); }

// Used where an amount stands outside the list's tables: in the notes and on the payslip. The
// cells of the two list tables take PrintAmountText without the currency, to keep the columns
// narrow.
QString PrintMoneyText(Currency amount) { return PrintAmountText(amount) + QStringLiteral(" zł"); }

QString CompanyPrintLine(const TCompany& company)
{
    // The space after the name parts it from the NIP; without a NIP it would be left hanging, and
    // the final trimmed() removes it.
    QString line = company.Name + u' ';
    if (!company.Nip.isEmpty())
        line += QStringLiteral("NIP ") + company.FormattedNip();
    return line.trimmed();
}

QString ItemPeriodText(const TPayrollItem& item)
{
    // The start date alone decides whether there is a period to print, so an item is expected to
    // carry both dates or neither. An empty text leaves the cell blank in the list.
    if (!item.PeriodFrom.isValid())
        return QString();
    return FormatPrintDate(item.PeriodFrom) + QStringLiteral(" - ") + FormatPrintDate(item.PeriodTo);
}

// Splits the deductions into alimony and the set of other kinds, then works out one free amount
// for each of those kinds. With a FreeAmount of 3000.00 and two kinds at 100 and 75 percent the
// amounts are 3000.00 and 2250.00, so both are named; if both kinds stood at 100 percent, the
// single amount 3000.00 would be printed without naming them. The result is a phrase without a
// full stop, as the payslip puts it in brackets.
QString DeductionsFreeAmountText(const TPayrollItem& item)
{
    // Alimony is taken without a free amount (art. 87 § 3 KP); every other
    // kind keeps its own share of the net minimum wage the item worked out.
    bool alimony = false;
    // Holds a kind once, however many deductions of it the item has; otherwise the same caption
    // and amount would be repeated in the text.
    QList<TDeductionKind> kinds;
    for (const TItemDeduction& d : item.Deductions) {
        if (d.Kind == dkAlimony)
            alimony = true;
        else if (!kinds.contains(d.Kind))
            kinds.append(d.Kind);
    }
    // An item without deductions would end here too and be described as alimony, so the caller
    // must ask only when there are some. The return also guarantees that amounts.first() below has
    // an element.
    if (kinds.isEmpty())
        return QStringLiteral("bez kwoty wolnej: świadczenia alimentacyjne");
    // Sorting by the enum's order makes the wording independent of the order in which the
    // deductions were entered.
    std::sort(kinds.begin(), kinds.end());
    // Runs parallel to `kinds`: amounts[i] belongs to kinds[i], which the loop over the parts
    // relies on. Nothing may reorder one list without the other from here on.
    QList<Currency> amounts;
    for (TDeductionKind kind : std::as_const(kinds))
        amounts.append(ApplyPercent(item.FreeAmount, Currency::fromInt(TDeductionKindHelper::FreePercent(kind))));
    QString text = alimony ? QStringLiteral("świadczenia alimentacyjne bez kwoty wolnej; kwota wolna od pozostałych potrąceń")
                           : QStringLiteral("kwota wolna od potrąceń");
    // A single kind ends here as well, since it trivially equals itself.
    if (std::all_of(amounts.cbegin(), amounts.cend(), [&](Currency a) { return a == amounts.first(); }))
        return text + u' ' + PrintMoneyText(amounts.first());
    // Kinds with different free amounts: each is named with its own.
    QStringList parts;
    for (int i = 0; i < kinds.size(); ++i) {
        QString caption = TDeductionKindHelper::Caption(kinds[i]);
        // The caption stands in the middle of a sentence, after the colon, so its capital is
        // lowered. This needs a caption of at least one character.
        caption[0] = caption[0].toLower();
        parts << caption + u' ' + PrintMoneyText(amounts[i]);
    }
    return text + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// The returned procedure keeps the bare repository pointer, so the repository must outlive whoever
// holds the procedure. It takes just the id from the record it is given; figures the window holds
// do not reach the printout.
TPayrollPrintProc TPayrollPrint::PayrollPrintProc(TPayrollRepository* repository)
{
    return [repository](const TPayroll& payroll) {
        TPrintReport::ShowDocument(LoadPayrollListDocument(repository, payroll.Id));
    };
}

// Works like the payroll procedure, with the same demand on the repository's lifetime, but for one
// item.
TPayslipPrintProc TPayrollPrint::PayslipPrintProc(TPayrollRepository* repository)
{
    return [repository](const TPayrollItem& item) {
        TPrintReport::ShowDocument(LoadPayslipDocument(repository, item.Id));
    };
}

// Exceptions leave this function before a document is built, so a caller gets a complete document
// or none. The payer's kind is read from the company's current settings, not from the payroll.
TPrintDocument LoadPayrollListDocument(TPayrollRepository* repository, qint32 payrollId)
{
    TPayroll payroll;
    if (!repository->FindPayroll(payrollId, payroll))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    TCompany company;
    if (!repository->Companies().FindById(payroll.CompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy listy płac."));
    return BuildPayrollListDocument(company, payroll, repository->GetItems(payroll.Id),
                                    repository->Persons().GetPayerSettings(company.Id).PayerKind);
}

// Follows the links from the item outwards: the item gives the payroll, contract and person ids,
// and the payroll gives the company id. The payroll must therefore be read before the company.
TPrintDocument LoadPayslipDocument(TPayrollRepository* repository, qint32 itemId)
{
    TPayrollItem item;
    if (!repository->FindItem(itemId, item))
        throw EPayrollError(QStringLiteral("Nie znaleziono pozycji listy płac."));
    TPayroll payroll;
    if (!repository->FindPayroll(item.PayrollId, payroll))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    TEmploymentContract contract;
    if (!repository->FindContract(item.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę."));
    TContractPerson person;
    if (!repository->Persons().FindPerson(item.PersonId, person))
        throw EPayrollError(QStringLiteral("Nie znaleziono pracownika."));
    TCompany company;
    if (!repository->Companies().FindById(payroll.CompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy listy płac."));
    // Terms of employment can change over time, so they are taken as of the last day the item
    // covers. An item for the 1st to the 15th shows the terms in force on the 15th; one without an
    // end date falls back to the end of the payroll's month.
    const QDate day = item.PeriodTo.isValid() ? item.PeriodTo : TPayrollHelper::MonthEnd(payroll);
    return BuildPayslipDocument(company, payroll, item, person, contract, repository->TermsOn(contract, day));
}

namespace {

using TAmountOf = std::function<Currency(const TPayrollItem&)>;

// Sums one column with the same function that fills its cells, so the total row cannot drift from
// the rows above it. An empty list gives zero.
Currency SumOf(const TPayrollItems& items, const TAmountOf& amount)
{
    Currency sum;
    for (const TPayrollItem& i : items)
        sum += amount(i);
    return sum;
}

// The "Razem" column of the employer's table: social contributions, labour fund and FGŚP. PPK is
// left out because it has its own column right after.
Currency EmployerSocial(const TPayrollItem& i) { return TPayrollItemHelper::SocialPayer(i) + i.LaborFund + i.Fgsp; }

}  // namespace

// Builds two sections, the employees' table and then the employer's contributions, over the same
// items in the same order, so a row number means the same person in both. An empty item list still
// gives both tables, with zero totals.
TPrintDocument BuildPayrollListDocument(const TCompany& company, const TPayroll& payroll, const TPayrollItems& items,
                                        TZusPayerKind payerKind)
{
    const QString month = TPayrollHelper::MonthText(payroll);
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Lista płac ") + payroll.Number,
        QStringLiteral("Wynagrodzenia za %1 (%2), wypłata %3")
            .arg(month, FormatPrintMonth(payroll.Year, payroll.Month), FormatPrintDate(payroll.PaymentDate)),
        true);

    document.FileName = QStringLiteral("Lista płac %1 - %2").arg(payroll.Number, PrintFileMonth(payroll.Year, payroll.Month));
    TPrintSection list = TPrintSection::Make(QStringLiteral("Lista płac ") + payroll.Number);
    list.AddPair(QStringLiteral("Pracodawca (płatnik)"), CompanyPrintLine(company));
    list.AddPair(QStringLiteral("Za miesiąc"), month);
    list.AddPair(QStringLiteral("Dzień wypłaty"), FormatPrintDate(payroll.PaymentDate));
    if (!payroll.Description.isEmpty())
        list.AddPair(QStringLiteral("Opis"), payroll.Description);
    list.AddPair(QStringLiteral("Stan"), TPayrollStatusHelper::Caption(payroll.Status));
    list.AddColumn(QStringLiteral("Lp."), 4, paRight);
    list.AddColumn(QStringLiteral("Pracownik"), 20, paLeft);
    list.AddColumn(QStringLiteral("Okres"), 15, paLeft);
    // Captions and widths of the nine money columns. The functions in `employee` below fill them
    // by position, so a column added, removed or moved here needs the same change there.
    const QList<QPair<QString, int>> employeeMoney{
        {QStringLiteral("Brutto"), 10},     {QStringLiteral("Składki pracownika"), 10}, {QStringLiteral("Zdrowotna"), 9},
        {QStringLiteral("Koszty"), 8},      {QStringLiteral("Podstawa"), 9},           {QStringLiteral("Zaliczka"), 8},
        {QStringLiteral("PPK"), 7},         {QStringLiteral("Potrącenia"), 9},         {QStringLiteral("Do wypłaty"), 10}};
    for (const auto& [caption, width] : employeeMoney)
        list.AddColumn(caption, width, paRight);
    list.AddColumn(QStringLiteral("Podpis"), 12, paLeft);
    const QList<TAmountOf> employee{
        [](const TPayrollItem& i) { return i.Gross; },   &TPayrollItemHelper::SocialInsured,
        [](const TPayrollItem& i) { return i.Health; },  [](const TPayrollItem& i) { return i.Costs; },
        [](const TPayrollItem& i) { return i.TaxBase; }, [](const TPayrollItem& i) { return i.Tax; },
        &TPayrollItemHelper::PpkEmployeeTotal,           [](const TPayrollItem& i) { return i.DeductionTotal; },
        [](const TPayrollItem& i) { return i.Net; }};
    for (int n = 0; n < items.size(); ++n) {
        QStringList cells{QString::number(n + 1), items[n].PersonName, ItemPeriodText(items[n])};
        for (const TAmountOf& amount : employee)
            cells << PrintAmountText(amount(items[n]));
        // The blank cell belongs to the signature column. It keeps the row at 13 cells, matching
        // three leading columns, nine amounts and the signature.
        cells << QString();
        list.AddRow(cells);
    }
    // Three leading cells match number, name and period, with the head count standing under the
    // period. Nine sums and a blank signature cell follow, as in the rows.
    QStringList totals{QString(), QStringLiteral("Razem"), QStringLiteral("%1 prac.").arg(items.size())};
    for (const TAmountOf& amount : employee)
        totals << PrintAmountText(SumOf(items, amount));
    totals << QString();
    list.AddTotal(totals);
    AppendPrintSection(document, list);

    TPrintSection payer = TPrintSection::Make(QStringLiteral("Składki pracodawcy - lista płac ") + payroll.Number);
    payer.AddColumn(QStringLiteral("Lp."), 4, paRight);
    payer.AddColumn(QStringLiteral("Pracownik"), 24, paLeft);
    // Eight money columns, again matched by position with the eight functions in `employer`.
    const QList<QPair<QString, int>> payerMoney{
        {QStringLiteral("Emerytalna"), 10}, {QStringLiteral("Rentowa"), 10}, {QStringLiteral("Wypadkowa"), 10},
        {QStringLiteral("FP i FS"), 9},     {QStringLiteral("FGŚP"), 8},     {QStringLiteral("Razem"), 10},
        {QStringLiteral("PPK"), 8},         {QStringLiteral("Koszt pracodawcy"), 12}};
    for (const auto& [caption, width] : payerMoney)
        payer.AddColumn(caption, width, paRight);
    const QList<TAmountOf> employer{
        [](const TPayrollItem& i) { return i.PensionPayer; }, [](const TPayrollItem& i) { return i.DisabilityPayer; },
        [](const TPayrollItem& i) { return i.Accident; },     [](const TPayrollItem& i) { return i.LaborFund; },
        [](const TPayrollItem& i) { return i.Fgsp; },         &EmployerSocial,
        &TPayrollItemHelper::PpkEmployerTotal,                &TPayrollItemHelper::EmployerCost};
    for (int n = 0; n < items.size(); ++n) {
        QStringList cells{QString::number(n + 1), items[n].PersonName};
        for (const TAmountOf& amount : employer)
            cells << PrintAmountText(amount(items[n]));
        payer.AddRow(cells);
    }
    // The list is reused from the first table but starts afresh with two cells, because this table
    // has no period column.
    totals = QStringList{QString(), QStringLiteral("Razem")};
    for (const TAmountOf& amount : employer)
        totals << PrintAmountText(SumOf(items, amount));
    payer.AddTotal(totals);

    const QString crlf = QStringLiteral("\r\n");
    // The due dates come from the helpers: the ZUS one depends on the payer's kind, the tax one on
    // the payroll alone. The amounts are totals over the same items the tables show.
    QString notes =
        QStringLiteral("Składki ZUS razem (pracownika i pracodawcy, zdrowotna, FP, FGŚP): %1 - termin %2. Zaliczki na "
                       "podatek: %3 - termin %4.")
            .arg(PrintMoneyText(TPayrollItemArrayHelper::TotalZus(items)),
                 FormatPrintDate(TPayrollHelper::ZusDueDate(payroll, payerKind)),
                 PrintMoneyText(TPayrollItemArrayHelper::TotalTax(items)),
                 FormatPrintDate(TPayrollHelper::PitDueDate(payroll)));
    // Without PPK contributions the sentence is dropped, so a payer outside PPK gets no zero
    // amount with a due date.
    const Currency ppk = TPayrollItemArrayHelper::TotalPpk(items);
    if (ppk > Currency()) {
        // PPK contributions are due by the 15th of the month after the one in which the pay was paid.
        const QDate paid = payroll.PaymentDate;
        // Going through the first of the month avoids the clamping addMonths does on long months:
        // pay on 31 January becomes 1 January, then 1 February, then 15 February. December rolls
        // into January of the next year. Without a valid pay day the due date stays invalid.
        const QDate due = paid.isValid() ? QDate(paid.year(), paid.month(), 1).addMonths(1).addDays(14) : QDate();
        notes += QStringLiteral(" Wpłaty PPK (pracownika i pracodawcy): %1 - termin %2.")
                     .arg(PrintMoneyText(ppk), FormatPrintDate(due));
    }
    // Three dotted signature lines with captions under them. The captions are placed by counted
    // spaces, so the lengths of the dots, the gap and the spaces below have to be adjusted
    // together.
    const QString dots(36, u'.');
    const QString gap(10, u' ');
    notes += crlf + crlf + dots + gap + dots + gap + dots + crlf + QString(8, u' ') + QStringLiteral("sporządził") +
             QString(44, u' ') + QStringLiteral("sprawdził") + QString(37, u' ') + QString(7, u' ') +
             QStringLiteral("zatwierdził do wypłaty");
    payer.Notes = notes;
    AppendPrintSection(document, payer);
    return document;
}

// Lays out a single section that reads from the pay components down to the net pay, with the
// employer's side in the notes. The caller must pass records that belong together; nothing here
// checks that the person, contract and terms are those of the item.
TPrintDocument BuildPayslipDocument(const TCompany& company, const TPayroll& payroll, const TPayrollItem& item,
                                    const TContractPerson& person, const TEmploymentContract& contract,
                                    const TEmploymentTerms& terms)
{
    const QString month = TPayrollHelper::MonthText(payroll);
    const QString name = TContractPersonHelper::NameFirstLast(person);
    TPrintDocument document =
        TPrintDocument::Make(QStringLiteral("Pasek wypłaty"), QStringLiteral("%1 - %2").arg(name, month), false);
    document.FileName = QStringLiteral("Pasek wypłaty - %1 - %2")
                            .arg(TContractPersonHelper::NameLastFirst(person), PrintFileMonth(payroll.Year, payroll.Month));
    TPrintSection section = TPrintSection::Make(QStringLiteral("Pasek wypłaty - ") + month);
    section.AddPair(QStringLiteral("Pracodawca"), CompanyPrintLine(company));
    section.AddPair(QStringLiteral("Pracownik"), name);
    section.AddPair(QStringLiteral("Umowa o pracę"), QStringLiteral("%1 - %2, etat %3")
                                                         .arg(contract.Number, terms.Position,
                                                              TEmploymentTermsHelper::WorkTimeText(terms)));
    section.AddPair(QStringLiteral("Lista płac"), payroll.Number);
    section.AddPair(QStringLiteral("Za miesiąc"), month);
    section.AddPair(QStringLiteral("Dzień wypłaty"), FormatPrintDate(payroll.PaymentDate));
    // The period is printed just for someone employed for part of the month; for a full month it
    // would repeat the month above.
    if (!TPayrollItemHelper::FullMonth(item))
        section.AddPair(QStringLiteral("Okres zatrudnienia w miesiącu"), ItemPeriodText(item));
    if (item.WorkedDays < item.RequiredDays)
        section.AddPair(QStringLiteral("Dni pracy"),
                        QStringLiteral("przepracowane %1 z %2").arg(item.WorkedDays).arg(item.RequiredDays));
    section.AddPair(QStringLiteral("Godziny"), QStringLiteral("%1 (wymiar miesiąca %2)")
                                                   .arg(PrintAmountText(item.WorkHours), PrintAmountText(item.MonthHours)));
    section.AddColumn(QStringLiteral("Pozycja"), 70, paLeft);
    section.AddColumn(QStringLiteral("Kwota"), 30, paRight);
    // Appends to `section` by reference, so rows appear in the order of the calls below. Amounts
    // keep their sign, and a reduction must be passed as a negative.
    const auto row = [&section](const QString& caption, Currency amount, bool bold = false) {
        section.AddRow({caption, PrintMoneyText(amount)}, bold);
    };
    const Currency zero;
    // The salary component holds the salary less the cuts for absence: the
    // slip shows the salary whole and each cut under it with its days, so
    // the clerk's employee sees why he got less (sick pay and benefits are
    // components of their own, named with their days).
    const int salaryIndex = TPayComponentArrayHelper::IndexOfAuto(item.Components);
    // Both kinds of absence cut together, which is the difference between the whole salary and the
    // stored component.
    const Currency cuts = item.JustifiedDeduction + item.OtherDeduction;
    for (int n = 0; n < item.Components.size(); ++n) {
        const TPayComponent& c = item.Components[n];
        // Components other than the salary, and a salary without cuts, are printed as stored. If
        // no component matches salaryIndex, the cuts get no rows of their own.
        if (n != salaryIndex || cuts <= zero) {
            row(c.Name, c.Amount);
            continue;
        }
        // A stored salary of 4500.00 with cuts of 300.00 and 200.00 is printed as 5000.00, -300.00
        // and -200.00. The three rows still add up to the stored 4500.00.
        row(c.Name, c.Amount + cuts);
        // Days neither worked nor justified: 21 required, 17 worked and 3 justified leave 1. The
        // lower bound of zero covers items whose worked and justified days exceed the required
        // ones.
        const int otherDays = std::max(0, item.RequiredDays - item.WorkedDays - item.JustifiedDays);
        // Leaves out a cut of zero, and prints the caption without days when there is an amount
        // but no day count to go with it.
        const auto cut = [&row, zero](const QString& caption, int days, Currency amount) {
            if (amount <= zero)
                return;
            row(days > 0 ? QStringLiteral("%1 (%2 pracy)").arg(caption, DaysText(days)) : caption, zero - amount);
        };
        cut(QStringLiteral("Pomniejszenie za nieobecność usprawiedliwioną"), item.JustifiedDays, item.JustifiedDeduction);
        cut(QStringLiteral("Pomniejszenie za nieobecność nieusprawiedliwioną"), otherDays, item.OtherDeduction);
    }
    // From here on the rows print figures the item already carries; none is derived from the rows
    // above.
    row(QStringLiteral("Wynagrodzenie brutto"), item.Gross, true);
    row(QStringLiteral("Składka emerytalna (pracownik)"), item.PensionInsured);
    row(QStringLiteral("Składka rentowa (pracownik)"), item.DisabilityInsured);
    row(QStringLiteral("Składka chorobowa"), item.Sickness);
    row(QStringLiteral("Składka na ubezpieczenie zdrowotne"), item.Health);
    // Rows that apply to some employees appear when their amount is above zero, while
    // contributions, costs, tax base and advance are printed even at 0.00.
    if (item.PpkIncome > zero)
        row(QStringLiteral("Przychód z wpłat PPK pracodawcy (opodatkowany, bez wypłaty)"), item.PpkIncome);
    if (item.ExemptRevenue > zero)
        row(QStringLiteral("Przychód zwolniony z podatku (") + TBillReliefHelper::Caption(item.Relief) + u')',
            item.ExemptRevenue);
    row(QStringLiteral("Koszty uzyskania przychodu"), item.Costs);
    row(QStringLiteral("Podstawa obliczenia zaliczki"), item.TaxBase);
    if (item.Pit2Reduction > zero)
        row(QStringLiteral("Kwota zmniejszająca zaliczkę (PIT-2)"), item.Pit2Reduction);
    row(QStringLiteral("Zaliczka na podatek dochodowy"), item.Tax);
    if (item.PpkEmployee > zero)
        row(QStringLiteral("Wpłata podstawowa PPK pracownika"), item.PpkEmployee);
    // This amount is already inside the basic PPK contribution printed just above, hence the "w
    // tym" wording. It must not be counted a second time when the rows are added up.
    const Currency ppkSettlement = PpkBasicMonthSettlement(item);
    if (ppkSettlement > zero)
        row(QStringLiteral("w tym wyrównanie wpłaty podstawowej PPK do 2% za wcześniejsze wypłaty miesiąca"),
            ppkSettlement);
    if (item.PpkEmployeeExtra > zero)
        row(QStringLiteral("Wpłata dodatkowa PPK pracownika"), item.PpkEmployeeExtra);
    // One row per deduction, in the item's order and with a positive amount; the caption tells the
    // reader it is taken off, unlike the absence cuts, which carry a minus.
    for (const TItemDeduction& d : item.Deductions)
        row(QStringLiteral("Potrącenie: ") + d.Description, d.Amount);
    // The net pay is the item's own figure, so the slip agrees with the list's "Do wypłaty"
    // column.
    section.AddTotal({QStringLiteral("Do wypłaty"), PrintMoneyText(item.Net)});

    QString notes = QStringLiteral("Składki finansowane przez pracodawcę (informacyjnie): emerytalna %1, rentowa %2, "
                                   "wypadkowa %3, Fundusz Pracy i Solidarnościowy %4, FGŚP %5. Koszt pracodawcy: %6.")
                        .arg(PrintMoneyText(item.PensionPayer), PrintMoneyText(item.DisabilityPayer),
                             PrintMoneyText(item.Accident), PrintMoneyText(item.LaborFund), PrintMoneyText(item.Fgsp),
                             PrintMoneyText(TPayrollItemHelper::EmployerCost(item)));
    // The employer's PPK stands in the notes and not among the rows because it is not paid out;
    // its base is given so that the employee can check the contribution.
    const Currency ppkEmployer = TPayrollItemHelper::PpkEmployerTotal(item);
    if (ppkEmployer > zero)
        notes += QStringLiteral(" Wpłaty PPK pracodawcy: %1 (podstawa %2) - przychód pracownika w miesiącu wpłaty do "
                                "instytucji finansowej.")
                     .arg(PrintMoneyText(ppkEmployer), PrintMoneyText(item.PpkBase));
    // The check for deductions is also what DeductionsFreeAmountText requires, as it would
    // describe an empty list as alimony.
    if (!item.Deductions.isEmpty())
        notes += QStringLiteral(" Potrącenia razem: %1 (%2).")
                     .arg(PrintMoneyText(item.DeductionTotal), DeductionsFreeAmountText(item));
    section.Notes = notes;
    AppendPrintSection(document, section);
    return document;
}
