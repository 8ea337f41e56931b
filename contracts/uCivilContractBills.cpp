// Bills: reads, numbering, the calculation chain that meets the pure bill
// calculation with storage, saving, deleting, approval and its withdrawal,
// and the recalculation of a person's draft bills after any change that can
// alter them.
#include "contracts/uCivilContractRepository.h"

#include "contracts/uCivilContractTables.h"
#include "contracts/uDocumentNumbers.h"
#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "domain/uMoney.h"

#include <QMap>
#include <algorithm>
#include <limits>

// What a run of calculations of one person's bills reads again and again:
// nothing of it changes while the run lasts (it runs inside one write, or
// reads only), so each is read once.
struct TCivilContractRepository::TCalcCache {
    // Keyed by contract id. CalculateWith inserts a contract only after it was found, so a failed
    // lookup leaves no empty entry behind.
    QMap<qint32, TCivilContract> Contracts;
    // Keyed by person id and filled in the same step as Statements, so a person found here also
    // has the statements loaded.
    QMap<qint32, TContractPerson> Persons;
    QMap<qint32, TPersonStatements> Statements;
    // Keyed by the payment date itself, not by month: two bills paid on different days of one
    // month take two lookups.
    QMap<QDate, TContractRates> Rates;
};

namespace {

// Turns a failed validation into the exception the callers of this unit handle, with the
// validator's message as its text.
void RequireValid(const TContractValidationResult& result)
{
    if (!result.Valid)
        throw ECivilContractError(result.Message);
}

// The year is compared too, so January of one year and January of the next are different months.
bool SameMonth(const QDate& a, const QDate& b) { return a.year() == b.year() && a.month() == b.month(); }

// The year order of a person's bills: payment date, then id.
void SortInYearOrder(TContractBills& bills)
{
    // Ids break the tie between bills paid on one day. RecalculatePersonBills depends on this
    // order, because each bill adds up the figures of those before it.
    std::stable_sort(bills.begin(), bills.end(), [](const TContractBill& a, const TContractBill& b) {
        return a.PaymentDate != b.PaymentDate ? a.PaymentDate < b.PaymentDate : a.Id < b.Id;
    });
}

// Hours with two decimals and a decimal comma: "16,13".
QString HoursText(Currency hours)
{
    // The raw value counts ten-thousandths, so dividing by 100 after rounding leaves hundredths.
    // 16.1333 hours is raw 161333, rounded to 161300, then 1613, printed as "16,13". The two-digit
    // padding keeps 8.05 as "8,05" rather than "8,5".
    const qint64 grosze = RoundGrosze(hours).raw() / 100;
    return QStringLiteral("%1,%2").arg(grosze / 100).arg(grosze % 100, 2, 10, QLatin1Char('0'));
}

// A bill not stored yet ranks after every stored bill of its payment date.
qint64 Rank(qint32 id) { return id == 0 ? std::numeric_limits<qint64>::max() : id; }

// The columns the user fills in, kept apart from the calculated ones because the two are written
// differently: a versioned update stores these, while UpdateBillCalculation stores the others
// without touching the version. A new bill is inserted with both sets at once.
TSqlParams EnteredValues(const TContractBill& b)
{
    return {
        {QStringLiteral("numer"), b.Number},
        {QStringLiteral("data_wystawienia"), b.IssueDate},
        {QStringLiteral("data_wyplaty"), b.PaymentDate},
        {QStringLiteral("okres_od"), b.PeriodFrom},
        {QStringLiteral("okres_do"), b.PeriodTo},
        {QStringLiteral("godziny"), b.Hours},
        {QStringLiteral("brutto"), b.Gross},
        {QStringLiteral("uwagi"), b.Notes},
    };
}

// The calculated columns (BillCalculationColumns) with the bill's values.
TSqlParams CalculationValues(const TContractBill& b)
{
    // The list has the same length and order for any bill. SameCalculation relies on that when it
    // compares two bills by position, and a column added here is then both stored and compared.
    return {
        {QStringLiteral("tytul_ubezpieczenia"), TContractInsuranceHelper::Code(b.Insurance)},
        {QStringLiteral("kod_tytulu"), b.InsuranceCode},
        {QStringLiteral("podstawa_emerytalna"), b.PensionBase},
        {QStringLiteral("podstawa_spoleczna"), b.SocialBase},
        {QStringLiteral("podstawa_zdrowotna"), b.HealthBase},
        {QStringLiteral("emerytalna_ubezpieczony"), b.PensionInsured},
        {QStringLiteral("emerytalna_platnik"), b.PensionPayer},
        {QStringLiteral("rentowa_ubezpieczony"), b.DisabilityInsured},
        {QStringLiteral("rentowa_platnik"), b.DisabilityPayer},
        {QStringLiteral("chorobowa"), b.Sickness},
        {QStringLiteral("wypadkowa"), b.Accident},
        {QStringLiteral("fp"), b.LaborFund},
        {QStringLiteral("fgsp"), b.Fgsp},
        {QStringLiteral("zdrowotna"), b.Health},
        {QStringLiteral("opodatkowanie"), TContractTaxModeHelper::Code(b.TaxMode)},
        {QStringLiteral("przychod_zwolniony"), b.ExemptRevenue},
        {QStringLiteral("ulga"), TBillReliefHelper::Code(b.Relief)},
        {QStringLiteral("skladki_odliczone"), b.DeductedSocial},
        {QStringLiteral("koszty"), b.Costs},
        {QStringLiteral("koszty_autorskie"), b.CopyrightCosts},
        {QStringLiteral("podstawa_podatku"), b.TaxBase},
        {QStringLiteral("pit2"), b.Pit2Reduction},
        {QStringLiteral("podatek"), b.Tax},
        {QStringLiteral("do_wyplaty"), b.Net},
        {QStringLiteral("ppk_podstawa"), b.PpkBase},
        {QStringLiteral("ppk_uczestnik"), b.PpkEmployee},
        {QStringLiteral("ppk_uczestnik_dodatkowa"), b.PpkEmployeeExtra},
        {QStringLiteral("ppk_podmiot"), b.PpkEmployer},
        {QStringLiteral("ppk_podmiot_dodatkowa"), b.PpkEmployerExtra},
        {QStringLiteral("ppk_przychod"), b.PpkIncome},
        {QStringLiteral("potracenia"), b.DeductionTotal},
    };
}

// Equal as stored: the enumerations, the title code, every amount to the
// grosz (the columns hold grosze) and the deduction lines.
bool SameCalculation(const TContractBill& a, const TContractBill& b)
{
    // Both lists come from the same function, so index i names the same column in each.
    const TSqlParams x = CalculationValues(a), y = CalculationValues(b);
    for (qsizetype i = 0; i < x.size(); ++i) {
        const QVariant& u = x[i].Value;
        const QVariant& v = y[i].Value;
        // Amounts are rounded before comparing because a fresh calculation may carry more decimals
        // than the stored column; without it an unchanged bill could look changed and ApproveBill
        // would refuse it. The other values must match exactly.
        if (u.metaType() == QMetaType::fromType<Currency>()) {
            if (RoundGrosze(u.value<Currency>()) != RoundGrosze(v.value<Currency>()))
                return false;
        } else if (u != v) {
            return false;
        }
    }
    if (a.Deductions.size() != b.Deductions.size())
        return false;
    // Deduction lines are compared position by position, so the same lines in another order count
    // as a change. Of the description only the first 300 characters matter.
    for (qsizetype i = 0; i < a.Deductions.size(); ++i) {
        const TBillDeduction& d = a.Deductions[i];
        const TBillDeduction& e = b.Deductions[i];
        if (d.TitleId != e.TitleId || d.KindCode != e.KindCode || RoundGrosze(d.Amount) != RoundGrosze(e.Amount) ||
            d.Description.left(300) != e.Description.left(300))
            return false;
    }
    return true;
}

// Compares exactly, without rounding, since its caller passes two bills calculated afresh by the
// same code. Net is taken after deductions, so a change in the amount deducted shows up here as
// well.
bool SameContributionsTaxAndNet(const TContractBill& a, const TContractBill& b)
{
    return TContractBillHelper::ZusTotal(a) == TContractBillHelper::ZusTotal(b) && a.Tax == b.Tax && a.Net == b.Net;
}

// Used when an update conditional on version or status did not go through, which means the row is
// no longer as this user read it.
QString ChangedMeanwhile(const QString& number)
{
    return QStringLiteral("Rachunek %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz go ponownie.")
        .arg(number);
}

QString ApprovedMessage(const QString& number)
{
    return QStringLiteral("Rachunek %1 jest zatwierdzony - najpierw cofnij zatwierdzenie.").arg(number);
}

// The status a row must still have for a conditional update to apply. The same code 1 is written
// out in the SQL of UpdateBillCalculation, so the two have to change together.
const TDbStatus DraftStatus{QStringLiteral("stan"), 1};
const TDbStatus ApprovedStatus{QStringLiteral("stan"), 2};

}  // namespace

// ------------------------------------------------------------------- reads

TContractBills TCivilContractRepository::GetBills(qint32 companyId, const TContractBillFilter& filter)
{
    // The company always limits the result. A zero in any filter field means that field does not
    // restrict.
    QString where = QStringLiteral("r.id_firma = :id_firma");
    TSqlParams params{{QStringLiteral("id_firma"), companyId}};
    if (filter.ContractId != 0) {
        where += QStringLiteral(" AND r.id_umowa = :id_umowa");
        params.append({QStringLiteral("id_umowa"), filter.ContractId});
    }
    if (filter.PersonId != 0) {
        where += QStringLiteral(" AND r.id_umowa_wykonawca = :id_osoby");
        params.append({QStringLiteral("id_osoby"), filter.PersonId});
    }
    TContractBills bills = QueryBills(where, params);
    // Year and month are matched on the payment date after the query, each on its own: month 3
    // with year 0 keeps the March bills of every year.
    bills.removeIf([&filter](const TContractBill& b) {
        return (filter.Year != 0 && b.PaymentDate.year() != filter.Year) ||
               (filter.Month != 0 && b.PaymentDate.month() != filter.Month);
    });
    return bills;
}

// When the bill is missing, the output is reset to an empty bill and not left as it was, so
// callers must look at the result before using it.
bool TCivilContractRepository::FindBill(qint32 id, TContractBill& bill)
{
    const TContractBills list = QueryBills(QStringLiteral("r.id = :id"), {{QStringLiteral("id"), id}});
    bill = list.isEmpty() ? TContractBill() : list.first();
    return !list.isEmpty();
}

// Collects the numbers of all the company's bills, whatever their year, and leaves the choice to
// NextSequenceNumber, given the prefix "R/" and a suffix such as "/2025". Nothing is reserved: two
// windows may be offered the same number, and SaveBill checks for duplicates when it writes.
QString TCivilContractRepository::NextBillNumber(qint32 companyId, int year)
{
    QStringList numbers;
    TDbRow row = FConnection->Select(QStringLiteral("SELECT numer FROM umowa_rachunek WHERE id_firma = :id_firma"),
                                     {{QStringLiteral("id_firma"), companyId}});
    while (row.Next())
        numbers.append(row.Text(u"numer"));
    return NextSequenceNumber(numbers, QStringLiteral("R/"), u'/' + QString::number(year));
}

namespace {

// The bills of one year of a person's bills, in year order.
TContractBills YearBills(TContractBills bills, int year)
{
    // The list was passed by value, so the caller's copy stays whole. RecalculateBills uses this
    // to cut several years out of one read.
    bills.removeIf([year](const TContractBill& b) { return b.PaymentDate.year() != year; });
    SortInYearOrder(bills);
    return bills;
}

}  // namespace

// Selects by person only, so bills under all of the person's contracts are included, drafts and
// approved alike. The calculation needs them together, because the running totals belong to the
// person.
TContractBills TCivilContractRepository::PersonYearBills(qint32 personId, int year)
{
    return YearBills(QueryBills(QStringLiteral("r.id_umowa_wykonawca = :id"), {{QStringLiteral("id"), personId}}),
                     year);
}

// ------------------------------------------------------- calculation chain

void TCivilContractRepository::CalculateWith(TContractBill& bill, const TContractBills& others, TCalcCache* cache)
{
    if (!FRates)
        throw ECivilContractError(
            QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć rachunku."));
    // Without a shared cache the call uses one of its own that lives only until it returns, so the
    // lookups below are written once for both cases.
    TCalcCache local;
    TCalcCache& c = cache ? *cache : local;

    if (!c.Contracts.contains(bill.ContractId)) {
        TCivilContract contract;
        if (!FindContract(bill.ContractId, contract))
            throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
        c.Contracts.insert(bill.ContractId, contract);
    }
    const TCivilContract contract = c.Contracts.value(bill.ContractId);
    if (!c.Persons.contains(contract.PersonId)) {
        TContractPerson person;
        if (!FindPerson(contract.PersonId, person))
            throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy umowy."));
        c.Persons.insert(contract.PersonId, person);
        // Loaded together with the person, so that the single check on Persons covers both maps.
        c.Statements.insert(contract.PersonId, GetStatements(contract.PersonId));
    }
    const TContractPerson person = c.Persons.value(contract.PersonId);
    // The statement is chosen by the bill's payment date, so two bills of one person may be
    // calculated under different statements.
    const TPersonStatement statement =
        TPersonStatementArrayHelper::StatementOn(c.Statements.value(contract.PersonId), bill.PaymentDate);
    if (!c.Rates.contains(bill.PaymentDate))
        c.Rates.insert(bill.PaymentDate, FRates->RatesOn(bill.PaymentDate));
    const TContractRates rates = c.Rates.value(bill.PaymentDate);

    TContractCalcContext context;
    // The month's gross starts with this bill's own amount because the loop below skips the bill
    // itself.
    context.MonthGross = bill.Gross;
    for (const TContractBill& o : others) {
        // The stored copy of the bill being calculated is left out by id; otherwise an edited bill
        // would be counted twice, once with its old figures. Bills of other years play no part in
        // the totals.
        if (o.Id == bill.Id || o.PaymentDate.year() != bill.PaymentDate.year())
            continue;
        const bool sameMonth = o.PaymentDate.month() == bill.PaymentDate.month();
        // The month's gross takes in every other bill of the month, including those paid later,
        // while the totals below take only earlier ones. With bills on 5, 10 and 20 March, the one
        // of the 10th gets the gross of all three but the yearly totals of the 5th only.
        if (sameMonth)
            context.MonthGross += o.Gross;
        // Payment date decides first and the id second. Of bills 7 and 9 paid on the same day, 7
        // comes before 9, and a new bill with id 0 comes after both, so exactly one of any two
        // stored bills precedes the other.
        const bool before = o.PaymentDate < bill.PaymentDate ||
                            (o.PaymentDate == bill.PaymentDate && Rank(o.Id) < Rank(bill.Id));
        if (!before)
            continue;
        // These sums use the figures already held in the list, without recalculating them. Earlier
        // bills must therefore be up to date before a later one is calculated, which is why
        // RecalculatePersonBills goes in year order.
        context.YearPensionBaseBefore += o.PensionBase;
        context.YearCopyrightCostsBefore += o.CopyrightCosts;
        context.YearExemptBefore += o.ExemptRevenue;
        // The tax reduction already used is counted within the month only, unlike the three totals
        // above, which run from the start of the year.
        if (sameMonth)
            context.MonthPit2Before += o.Pit2Reduction;
    }

    // The contract's and person's data are copied into the bill first, since the steps that follow
    // receive the bill and may read them.
    bill.ContractNumber = contract.Number;
    bill.ContractKind = contract.Kind;
    bill.PersonId = contract.PersonId;
    bill.PersonName = TContractPersonHelper::NameLastFirst(person);
    // Optional source of further income. It has to add to the context before the calculation,
    // which reads the finished totals.
    if (FOtherIncome)
        FOtherIncome->AddTo(bill, context);
    CalculateContractBill(bill, contract, person, statement, context, rates);
    // Deductions come last because they are taken from the calculated net pay, and only when there
    // is some. A net of 3000 with 500 deducted leaves 2500 in Net, so from here on Net is the
    // amount actually paid out.
    if (FBillDeductions && bill.Net > Currency()) {
        bill.Deductions = FBillDeductions->Allocate(bill, contract, others);
        bill.DeductionTotal = TBillDeductionArrayHelper::Total(bill.Deductions);
        bill.Net -= bill.DeductionTotal;
    }
}

// The contract is looked up first because a bill just entered may not carry its person yet, and
// the person decides which other bills count. The bill is changed in memory only; nothing is
// stored.
void TCivilContractRepository::Calculate(TContractBill& bill)
{
    TCivilContract contract;
    if (!FindContract(bill.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
    CalculateWith(bill, PersonYearBills(contract.PersonId, bill.PaymentDate.year()));
}

void TCivilContractRepository::UpdateBillCalculation(const TContractBill& bill)
{
    // Neither the version nor the audit columns: a recalculation does not
    // invalidate the version another window holds.
    TDbStatement update = BillTable().NeutralStatement(bill.Id, CalculationValues(bill));
    // Restricts the update to drafts in the database itself, so an approved bill keeps its figures
    // even if the list in memory still shows it as a draft.
    update.Sql += QStringLiteral(" AND stan = 1");
    // Deduction lines are replaced only if the bill's row was updated; otherwise an approved bill
    // would keep its totals but get different lines.
    if (ExecPrepared(update.Sql, update.Params) > 0)
        SaveBillDeductions(bill.Id, bill.Deductions);
}

void TCivilContractRepository::RecalculatePersonBills(qint32 personId, int year, int fromMonth,
                                                      TContractBills* yearBills)
{
    // One read of the year; each recalculated bill goes back into the list,
    // so the later bills see the new figures of the earlier ones.
    TContractBills read;
    // A caller that has already read the year passes its list, which must be in year order and is
    // updated in place.
    if (!yearBills) {
        read = PersonYearBills(personId, year);
        yearBills = &read;
    }
    TContractBills& bills = *yearBills;
    TCalcCache cache;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        // Approved bills are not recalculated, yet they stay in the list, so their stored figures
        // still count in the totals of later drafts. The same holds for drafts before fromMonth.
        if (bills[i].Status == TContractBillStatus::cbsApproved || bills[i].PaymentDate.month() < fromMonth)
            continue;
        // Calculated on a copy, because CalculateWith writes to the bill while it reads the whole
        // list.
        TContractBill bill = bills[i];
        CalculateWith(bill, bills, &cache);
        bills[i] = bill;
        UpdateBillCalculation(bill);
    }
}

// ------------------------------------------------------------------ writes

void TCivilContractRepository::RequireApprovedOfMonthUnchanged(qint32 personId, const QDate& month,
                                                               const TContractBill* entering, qint32 leavingId)
{
    // The approved bill is calculated afresh with and without the change: its
    // stored figures may come from an older rule of calculation, and that
    // alone must not refuse the write.
    const TContractBills stored = PersonYearBills(personId, month.year());
    // From here `stored` is the year as it stands and `year` the year as it would be after the
    // change. Every approved bill of the month is calculated against both.
    TContractBills year = stored;
    if (leavingId != 0)
        year.removeIf([leavingId](const TContractBill& x) { return x.Id == leavingId; });
    if (entering) {
        // A bill already in the list is replaced by its new version. A new bill, one arriving from
        // another year, or one just removed through leavingId is appended. Its place at the end
        // does not affect the totals, since CalculateWith orders bills by date and id and not by
        // position.
        const qsizetype at = entering->Id != 0 ? TContractBillArrayHelper::IndexOfId(year, entering->Id) : -1;
        if (at >= 0)
            year[at] = *entering;
        else
            year.append(*entering);
    }
    TCalcCache cache;
    for (const TContractBill& x : year) {
        // Approved bills of other months are passed over: the check covers only the month the
        // caller names.
        if (x.Status != TContractBillStatus::cbsApproved || !SameMonth(x.PaymentDate, month))
            continue;
        // Both copies start from the same approved bill, so any difference between them comes from
        // the change alone.
        TContractBill before = x, after = x;
        CalculateWith(before, stored, &cache);
        CalculateWith(after, year, &cache);
        if (!SameContributionsTaxAndNet(before, after))
            throw ECivilContractError(
                QStringLiteral("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku %1 z tego samego "
                               "miesiąca (przychód osoby w miesiącu) - najpierw cofnij zatwierdzenie rachunku %1.")
                    .arg(x.Number));
    }
}

void TCivilContractRepository::SaveBill(TContractBill& bill, const QString& user)
{
    // All work is done on a copy. If anything throws, the caller's bill keeps what the user
    // entered, with its old id and version, and the window can try again.
    TContractBill b = bill;
    // Trimming and rounding come before validation and the duplicate check, so what is checked is
    // exactly what gets stored.
    b.Number = TrimBlanks(b.Number);
    b.Notes = TrimBlanks(b.Notes);
    b.Gross = RoundGrosze(b.Gross);
    TCivilContract contract;
    if (!FindContract(b.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku - zapisz najpierw umowę."));
    // Company and person are taken from the contract, overriding whatever the caller's bill held,
    // so a bill cannot end up under another person than its contract.
    b.CompanyId = contract.CompanyId;
    b.PersonId = contract.PersonId;
    RequireValid(ValidateContractBill(b, contract));
    CompanyById(b.CompanyId);
    RequireTextFits(b.Number, 50, QStringLiteral("Numer rachunku"));
    RequireTextFits(b.Notes, 1000, QStringLiteral("Uwagi"));
    RequireUserFits(user);

    // Everything that decides whether the save may touch the person's month
    // (the stored bill, its number, the approved bills of the months it
    // enters and leaves, the approved payroll results) is read under the
    // write lock, so a bill approved by another user just before is seen.
    TContractBill stored;
    const bool wasStored = b.Id != 0;
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        if (wasStored) {
            if (!FindBill(b.Id, stored))
                throw ECivilContractError(QStringLiteral("Nie znaleziono rachunku - mógł zostać usunięty."));
            if (stored.Status == TContractBillStatus::cbsApproved)
                throw ECivilContractError(ApprovedMessage(stored.Number));
            // Compared before any calculation so that the message can name the user who made the
            // other change. The versioned update further down checks the same version again as it
            // writes.
            if (stored.Version != b.Version)
                throw ECivilContractConflictError(
                    QStringLiteral("Rachunek %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz go "
                                   "ponownie.")
                        .arg(stored.Number, stored.ModifiedBy));
        }
        // Numbers are unique within a company. The bill's own row is excluded by id, so saving
        // without changing the number passes; a new bill has id 0 and excludes no stored row.
        const qint64 sameNumber = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"),
            {{QStringLiteral("id_firma"), b.CompanyId}, {QStringLiteral("numer"), b.Number}, {QStringLiteral("id"), b.Id}}));
        if (sameNumber > 0)
            throw ECivilContractError(QStringLiteral("Rachunek o numerze %1 już jest - zmień numer.").arg(b.Number));

        // Calculated before the checks and the insert, which need the finished figures. A new bill
        // still has id 0 here and so ranks last among the bills of its payment day.
        Calculate(b);

        // An approved bill of the same month must calculate as before with
        // this bill in the person's month, and so must one of the month the
        // bill leaves.
        RequireApprovedOfMonthUnchanged(b.PersonId, b.PaymentDate, &b, 0);
        // For a bill moved from March to May of one year, March is checked with the old entry
        // removed and the new May entry added. If it moved to another year, the old year is
        // checked simply without it.
        if (wasStored && !SameMonth(stored.PaymentDate, b.PaymentDate))
            RequireApprovedOfMonthUnchanged(b.PersonId, stored.PaymentDate,
                                            stored.PaymentDate.year() == b.PaymentDate.year() ? &b : nullptr, b.Id);

        // Called before the first write, while the old state can still be read. The procedure it
        // may return is run after all recalculations, in the same transaction, so a failure there
        // undoes the save too.
        const TContractBillsChangedProc changed = FBillsChanging ? FBillsChanging(b.PersonId) : nullptr;
        // The earlier of the old and new payment dates, since anything from that day on may
        // differ. Moving a bill from 10 March to 10 May, or back, gives 10 March both times.
        const QDate firstChanged =
            wasStored && stored.PaymentDate < b.PaymentDate ? stored.PaymentDate : b.PaymentDate;
        // An existing bill gets only its entered columns here. The calculated ones follow from
        // RecalculatePersonBills below, which starts at the bill's own month and therefore
        // includes it. The update requires both the version read earlier and draft status.
        if (wasStored) {
            BillTable().UpdateVersioned<ECivilContractConflictError>(*FConnection, b.Id, b.Version, EnteredValues(b),
                                                                     stamp, ChangedMeanwhile(b.Number), DraftStatus);
        } else {
            // A new row is inserted with its calculated columns already filled, so it never exists
            // without figures, and always starts as a draft.
            TSqlParams values = EnteredValues(b) + CalculationValues(b);
            values.append({QStringLiteral("id_firma"), b.CompanyId});
            values.append({QStringLiteral("id_umowa"), b.ContractId});
            values.append({QStringLiteral("id_umowa_wykonawca"), b.PersonId});
            values.append({QStringLiteral("stan"), TContractBillStatusHelper::Code(TContractBillStatus::cbsDraft)});
            b.Id = qint32(BillTable().InsertAndGetId(*FConnection, values, stamp));
        }
        // The bill's own month is included because its gross changes the month's total for the
        // other drafts, even those paid earlier in that month.
        RecalculatePersonBills(b.PersonId, b.PaymentDate.year(), b.PaymentDate.month());
        // A bill moved to another year or to an earlier month recalculates
        // the place it left too (a later month was covered above).
        if (wasStored && (stored.PaymentDate.year() != b.PaymentDate.year() ||
                          stored.PaymentDate.month() < b.PaymentDate.month()))
            RecalculatePersonBills(b.PersonId, stored.PaymentDate.year(), stored.PaymentDate.month());
        if (changed)
            changed(firstChanged);
    });
    // Read back after the transaction, because the recalculation and the update have changed
    // figures, version and id. The caller needs the new version for its next save.
    TContractBill saved;
    if (!FindBill(b.Id, saved))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanego rachunku."));
    bill = saved;
}

// Deleting a bill that is already gone does nothing and raises no error. The status is tested once
// before the transaction for a quick refusal and again inside it, where the answer counts.
void TCivilContractRepository::DeleteBill(qint32 id)
{
    TContractBill b;
    if (!FindBill(id, b))
        return;
    CompanyById(b.CompanyId);
    if (b.Status == TContractBillStatus::cbsApproved)
        throw ECivilContractError(ApprovedMessage(b.Number));
    RunInTransaction([&] {
        // Read again under the write lock: approved meanwhile, the bill stays;
        // an approved bill of its month must calculate as before without it.
        if (!FindBill(id, b))
            return;
        if (b.Status == TContractBillStatus::cbsApproved)
            throw ECivilContractError(ApprovedMessage(b.Number));
        // Must run before the delete: it reads the stored year, bill included, and compares it
        // with the year without that bill.
        RequireApprovedOfMonthUnchanged(b.PersonId, b.PaymentDate, nullptr, b.Id);
        const TContractBillsChangedProc changed = FBillsChanging ? FBillsChanging(b.PersonId) : nullptr;
        // The deduction lines refer to the bill by its id, so they go first and none is left
        // pointing to a missing row.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id"),
                             {{QStringLiteral("id"), id}});
        BillTable().Delete(*FConnection, id);
        // Drafts from that month on had this bill in their totals and are calculated again without
        // it. Bill b is still in memory and supplies the person and date.
        RecalculatePersonBills(b.PersonId, b.PaymentDate.year(), b.PaymentDate.month());
        if (changed)
            changed(b.PaymentDate);
    });
}

void TCivilContractRepository::ApproveBill(qint32 id, const QString& user)
{
    TContractBill b;
    if (!FindBill(id, b))
        throw ECivilContractError(QStringLiteral("Nie znaleziono rachunku."));
    CompanyById(b.CompanyId);
    // Approving an approved bill has no effect, so a repeated click changes neither the row nor
    // its stamp.
    if (b.Status == TContractBillStatus::cbsApproved)
        return;
    RequireUserFits(user);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        // Approval freezes the figures: they must be those the bill gives
        // now, not those of its last save (an indicator may have changed).
        const TContractBills year = PersonYearBills(b.PersonId, b.PaymentDate.year());
        // If the bill was deleted or approved in the meantime, the comparison is skipped and the
        // conditional update below finds no draft row, which ends in the conflict error.
        const qsizetype at = TContractBillArrayHelper::IndexOfId(year, id);
        if (at >= 0 && year[at].Status == TContractBillStatus::cbsDraft) {
            TContractBill fresh = year[at];
            // The bill is itself in `year`, but CalculateWith skips it by id, so the stored copy
            // does not add to its own totals.
            CalculateWith(fresh, year);
            if (!SameCalculation(year[at], fresh))
                throw ECivilContractError(
                    QStringLiteral("Rachunek %1 zmienił się od ostatniego przeliczenia (np. po zmianie wskaźników). "
                                   "Przelicz go i zatwierdź ponownie.")
                        .arg(b.Number));
        }
        const TSqlParams approved{{QStringLiteral("stan"), TContractBillStatusHelper::Code(TContractBillStatus::cbsApproved)}};
        // Only the status is written, and only while the row is still a draft. Zero rows updated
        // means another user was faster; the exception then rolls back the transaction.
        if (BillTable().UpdateIfStatus(*FConnection, id, DraftStatus, approved, stamp) == 0)
            throw ECivilContractConflictError(ChangedMeanwhile(b.Number));
    });
}

// The mirror image of ApproveBill: a draft is left alone, and the change applies only while the
// row is still approved. Nothing is recalculated here, so the figures stay as approved until a
// later recalculation reaches the bill.
void TCivilContractRepository::UnapproveBill(qint32 id, const QString& user)
{
    TContractBill b;
    if (!FindBill(id, b))
        throw ECivilContractError(QStringLiteral("Nie znaleziono rachunku."));
    CompanyById(b.CompanyId);
    if (b.Status != TContractBillStatus::cbsApproved)
        return;
    RequireUserFits(user);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        const TSqlParams draft{{QStringLiteral("stan"), TContractBillStatusHelper::Code(TContractBillStatus::cbsDraft)}};
        if (BillTable().UpdateIfStatus(*FConnection, id, ApprovedStatus, draft, stamp) == 0)
            throw ECivilContractConflictError(ChangedMeanwhile(b.Number));
    });
}

// Splits a bill's hours among the calendar years of its period in proportion to days. The parts
// come in year order, and their hours always add up to the hours of the bill.
QList<TBillYearPart> BillYearParts(const TContractBill& bill)
{
    // A period with one end missing is taken as that single day. With both ends missing, or the
    // end before the start, the payment day stands in for the period, and without a payment day
    // the list stays empty.
    QDate from = bill.PeriodFrom.isValid() ? bill.PeriodFrom : bill.PeriodTo;
    QDate to = bill.PeriodTo.isValid() ? bill.PeriodTo : bill.PeriodFrom;
    if (!from.isValid() || to < from)
        from = to = bill.PaymentDate;
    QList<TBillYearPart> parts;
    if (!from.isValid())
        return parts;
    // Both end days count, hence the added one: a period from the 5th to the 5th is one day.
    const qint64 days = from.daysTo(to) + 1;
    Currency given;
    for (int year = from.year(); year <= to.year(); ++year) {
        TBillYearPart part;
        part.Year = year;
        part.From = std::max(from, QDate(year, 1, 1));
        part.To = std::min(to, QDate(year, 12, 31));
        // The last year takes what the earlier ones left instead of its own rounded share, so
        // rounding cannot lose or add any hours. A period within one year goes straight here and
        // gets all of them.
        if (year == to.year()) {
            part.Hours = bill.Hours - given;
        } else {
            // Hours × days of the year / days of the period, to 0.0001 with halves up.
            const qint64 share = part.From.daysTo(part.To) + 1;
            // Adding half the divisor before dividing rounds halves up, and the 128-bit product
            // cannot overflow on the way. For 100 hours from 20 December to 10 January, 12 of the
            // 22 days fall in the old year: (1000000 × 12 × 2 + 22) / 44 gives 545455, or 54.5455
            // hours, and the new year gets 45.4545.
            part.Hours = Currency::fromRaw(qint64((PelvoInt128(bill.Hours.raw()) * share * 2 + days) / (2 * days)));
            given += part.Hours;
        }
        parts.append(part);
    }
    return parts;
}

QStringList TCivilContractRepository::BillWarnings(const TContractBill& bill)
{
    TCivilContract contract;
    // Warnings only inform, so a missing rates source or contract gives an empty list here,
    // whereas the calculation throws in the same situation.
    if (!FRates || !FindContract(bill.ContractId, contract))
        return {};
    try {
        const TContractRates paid = FRates->RatesOn(bill.PaymentDate);
        QStringList warnings = MinimumHourlyRateWarnings(bill, contract, paid);
        // The bill is calculated with the rates of its payment day: what of
        // them is due but not stored is named with the value used instead.
        warnings += ContractBillIndicatorNotes(bill, contract, paid);
        return warnings;
    } catch (const ECivilContractError& e) {
        // Rates that cannot be read for the payment day become the only warning shown, and the
        // caller gets no exception.
        return {e.message()};
    }
}

QStringList TCivilContractRepository::MinimumHourlyRateWarnings(const TContractBill& bill,
                                                                const TCivilContract& contract,
                                                                const TContractRates& paid)
{
    if (contract.Kind == TContractKind::ckSpecificWork)
        return {};
    // The minimum hourly rate is that of the days the hours were worked (the
    // bill's period), not of the payment day. Within a year the higher of the
    // rates of the part's first and last day applies: the rate changes at
    // most on the first day of a month, and the part's hours are owed at
    // least the rate in force at its end.
    const QList<TBillYearPart> parts = BillYearParts(bill);
    // Holds one entry per part in the same order, so minimum[n] belongs to parts[n]. A year whose
    // rates cannot be read gets zero, which keeps the positions aligned and switches off the
    // comparison for that year.
    QList<Currency> minimum;
    QStringList unchecked;
    for (const TBillYearPart& part : parts) {
        try {
            minimum << MaxAmount(FRates->RatesOn(part.From).MinimumHourlyRate,
                                 FRates->RatesOn(part.To).MinimumHourlyRate);
        } catch (const ECivilContractError& e) {
            minimum << Currency();
            unchecked << QStringLiteral("Nie sprawdzono minimalnej stawki godzinowej za %1 r.: %2")
                             .arg(part.Year)
                             .arg(e.message());
        }
    }
    // A copy of the payment day's rates in which only the minimum hourly rate is replaced;
    // everything else stays as of the payment day.
    TContractRates rates = paid;
    if (parts.size() == 1) {
        rates.MinimumHourlyRate = minimum.first();
        return ContractRateWarnings(bill, contract, rates) + unchecked;
    }
    // Across the year's end each year's hours are judged against that year's
    // rate, and the warning names the year.
    QStringList warnings;
    const bool hourly = contract.PayKind == TContractPayKind::cpkHourly;
    for (qsizetype n = 0; n < parts.size(); ++n) {
        const Currency m = minimum[n];
        const TBillYearPart& part = parts[n];
        // Empty when the bill states no hours, since there is then nothing to divide among the
        // years.
        const QString share =
            bill.Hours > Currency()
                ? QStringLiteral(" - dotyczy %1 godz. przypadających na %2 r. (godziny rachunku podzielone według "
                                 "dni okresu)")
                      .arg(HoursText(part.Hours))
                      .arg(part.Year)
                : QString();
        // An hourly contract is judged by its agreed rate, any other by gross divided by hours.
        // The second test multiplies instead of dividing, so rounding cannot tip it: 1000 for 40
        // hours against a minimum of 30 compares 300000 × 400000 with 10000000 × 10000, and 120
        // billion exceeds 100 billion, so the warning appears. Whole-bill hours are used because
        // the pay per hour is the same in each part.
        if (hourly && m > Currency() && contract.HourlyRate < m)
            warnings << QStringLiteral("Stawka %1 za godzinę jest niższa niż minimalna stawka godzinowa w %2 r. (%3)%4.")
                            .arg(FormatMoney(contract.HourlyRate))
                            .arg(part.Year)
                            .arg(FormatMoney(m), share);
        else if (!hourly && bill.Hours > Currency() && part.Hours > Currency() && m > Currency() &&
                 PelvoInt128(m.raw()) * bill.Hours.raw() > PelvoInt128(bill.Gross.raw()) * Currency::Scale)
            warnings << QStringLiteral("Wynagrodzenie za godzinę (%1) jest niższe niż minimalna stawka godzinowa w %2 r. "
                                       "(%3)%4.")
                            .arg(FormatMoney(RoundGrosze(bill.Gross / bill.Hours)))
                            .arg(part.Year)
                            .arg(FormatMoney(m), share);
    }
    // The line on missing hours, as for any bill.
    rates.MinimumHourlyRate = Currency();
    return warnings + ContractRateWarnings(bill, contract, rates) + unchecked;
}

void TCivilContractRepository::RecalculateBills(qint32 personId, const QDate& fromDate)
{
    // Tells whether the first read already happens inside the caller's transaction; if so, the
    // list can be used as it is.
    const bool joined = FConnection->InTransaction();
    const QString byPerson = QStringLiteral("r.id_umowa_wykonawca = :id");
    TContractBills all = QueryBills(byPerson, {{QStringLiteral("id"), personId}});
    if (all.isEmpty())
        return;
    int firstYear = all.first().PaymentDate.year(), lastYear = firstYear;
    for (const TContractBill& b : all) {
        firstYear = std::min(firstYear, b.PaymentDate.year());
        lastYear = std::max(lastYear, b.PaymentDate.year());
    }
    // A start date cuts off earlier years; an invalid one means everything from the first bill on.
    // If the start lies after the last bill's year, the loop below has nothing to do.
    if (fromDate.isValid())
        firstYear = std::max(firstYear, fromDate.year());
    RunInTransaction([&] {
        // Read in the caller's transaction, the bills are those this one
        // works on; otherwise they are read again inside it.
        if (!joined)
            all = QueryBills(byPerson, {{QStringLiteral("id"), personId}});
        // Years go upwards, and the month limit applies only to the year of the start date. With
        // bills from 2023 to 2025 and a start of 15 October 2024, 2024 is done from month 10 and
        // 2025 from month 1.
        for (int year = firstYear; year <= lastYear; ++year) {
            const int fromMonth = fromDate.isValid() && year == fromDate.year() ? fromDate.month() : 1;
            TContractBills bills = YearBills(all, year);
            RecalculatePersonBills(personId, year, fromMonth, &bills);
        }
    });
}

// Returns figures calculated afresh, not the stored ones. Taken before and after a change, two
// such lists differ only through that change, even if a bill was approved under older rules.
// Nothing is written.
TCivilContractRepository::TApprovedBillResults TCivilContractRepository::ApprovedBillResultsOf(qint32 personId)
{
    const TContractBills all = QueryBills(QStringLiteral("r.id_umowa_wykonawca = :id"), {{QStringLiteral("id"), personId}});
    TApprovedBillResults results;
    // Each year's list is cut and sorted once, when its first approved bill turns up.
    QMap<int, TContractBills> years;
    TCalcCache cache;
    for (const TContractBill& x : all) {
        if (x.Status != TContractBillStatus::cbsApproved)
            continue;
        const int year = x.PaymentDate.year();
        if (!years.contains(year))
            years.insert(year, YearBills(all, year));
        TContractBill y = x;
        CalculateWith(y, years.value(year), &cache);
        results.append({y.Id, x.Number, TContractBillHelper::ZusTotal(y), y.Tax, y.Net});
    }
    return results;
}

// Goes through the bills approved now and finds each one's earlier result by id. It has to run
// after the change but before the transaction commits, so that the exception can still undo it.
void TCivilContractRepository::RequireApprovedBillsUnchanged(qint32 personId, const TApprovedBillResults& before)
{
    for (const TApprovedBillResult& now : ApprovedBillResultsOf(personId)) {
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const TApprovedBillResult& r) { return r.Id == now.Id; });
        // A bill approved since `before` has no figures to compare with: the
        // change cannot be shown to leave it as approved.
        if (was == before.end() || was->Zus != now.Zus || was->Tax != now.Tax || was->Net != now.Net)
            throw ECivilContractError(
                QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonego rachunku %1 (składki, zaliczka albo "
                               "potrącenia egzekucyjne) - najpierw cofnij zatwierdzenie rachunku %1.")
                    .arg(now.Number));
    }
}
