// The calculation of one payroll item: what the repository gathers around
// the pure calculation of the domain - the contract and its terms, the
// person and the statement, contribution rates of the list's month and tax
// parameters of the payment day, and the person's year-to-date and month
// totals from other items, contract bills and opening data.
#include "payroll/storage/uPayrollCalcCache.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

QDate MonthStart(int year, int month) { return QDate(year, month, 1); }

// Another item of the person, as far as the totals of an item go: every
// element when the item is not stored yet.
bool IsOther(const TPayrollItem& other, const TPayrollItem& item) { return item.Id == 0 || other.Id != item.Id; }

// The contract as the salary of this item sees it: the month's salary is paid
// once, so the days already on another list of the month (an approved one, or
// one stored earlier) are cut off, and a further list of the month carries
// only the days not yet paid - none at all when the salary is already there,
// and then the item holds just what the clerk enters on it.
TEmploymentContract SalaryDaysContract(const TPayrollItem& item, const TEmploymentContract& contract,
                                       const TPayrollItems& personItems)
{
    QDate from, to;
    if (!TEmploymentContractHelper::PeriodInMonth(contract, item.Year, item.Month, from, to))
        return contract;
    const int monthKey = TPayrollItemHelper::YearMonth(item);
    QList<QPair<QDate, QDate>> paid;
    for (const TPayrollItem& other : personItems) {
        if (!IsOther(other, item) || other.ContractId != item.ContractId ||
            TPayrollItemHelper::YearMonth(other) != monthKey || !other.PeriodFrom.isValid() ||
            !other.PeriodTo.isValid())
            continue;
        if (other.PayrollStatus == prsApproved || ItemStoredBefore(other, item))
            paid.append({other.PeriodFrom, other.PeriodTo});
    }
    if (paid.isEmpty())
        return contract;
    // The first run of unpaid days of the contract's period in the month.
    QDate first, last;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const bool isPaid = std::any_of(paid.begin(), paid.end(),
                                        [&](const QPair<QDate, QDate>& p) { return d >= p.first && d <= p.second; });
        if (isPaid) {
            if (first.isValid())
                break;
            continue;
        }
        if (!first.isValid())
            first = d;
        last = d;
    }
    TEmploymentContract days = contract;
    if (!first.isValid()) {
        // No day left: a period that ends before it begins gives no salary.
        days.EndDate = days.StartDate.addDays(-1);
        return days;
    }
    days.StartDate = std::max(contract.StartDate, first);
    days.EndDate = last;
    return days;
}


// The notes of both days' rates, each line once: a value due but not stored
// is named on the item, with the value used instead, where it changed or
// could change the item's figures.
QString IndicatorNotesOf(const TPayrollItem& item, const TPayrollCalcContext& context,
                         const TPayrollRates& monthRates, const TPayrollRates& payRates)
{
    QStringList lines = PayrollItemIndicatorNotes(item, context, monthRates);
    for (const QString& line : PayrollItemIndicatorNotes(item, context, payRates))
        if (!lines.contains(line))
            lines << line;
    return lines.join(u'\n').left(2000);
}

// What the 2021 health cap sees of the earlier payments of the month beyond
// their tax figures: an exempt payment counts by the base it would have had,
// not by its tax base of 0, and the standard costs that base took are not left
// for a later payment of the same contract. Walked in the order of payment, as
// the costs go to the first payment of the month.
void AddExemptHealthCapBefore(TPayrollCalcContext& context, QList<const TPayrollItem*> paidInMonth,
                              const TPayrollItem& item, const TEmploymentContract& contract,
                              const TPayrollRates& payRates,
                              const std::function<bool(qint32, TEmploymentContract&)>& contractOf)
{
    std::sort(paidInMonth.begin(), paidInMonth.end(),
              [](const TPayrollItem* a, const TPayrollItem* b) { return ItemPaidBefore(*a, *b); });
    std::map<qint32, Currency> costsOf;  // by contract, as the cap counts them
    for (const TPayrollItem* other : paidInMonth) {
        TEmploymentContract otherContract;
        if (other->ContractId == contract.Id)
            otherContract = contract;
        else if (!contractOf(other->ContractId, otherContract))
            continue;
        Currency& costs = costsOf[other->ContractId];
        const THealthCapShare share =
            HealthCap2021Share(*other, otherContract, costs, context.YearCopyrightCostsBefore, payRates);
        const Currency ownCosts = other->Costs - other->CopyrightCosts;
        context.MonthExemptCapBaseBefore += share.TaxBase - other->TaxBase;
        if (other->ContractId == item.ContractId)
            context.MonthExemptCapCostsBefore += share.StandardCosts - ownCosts;
        costs += share.StandardCosts;
    }
}

}  // namespace

// ------------------------------------------------- reads kept for one operation

void TPayrollRepository::SetCalcReadsKept(bool kept) { FCache->Enabled = kept; }

TPayrollRepository::TKeptRow::TKeptRow(TDbRow row) : FOwn(std::move(row)), FRow(&*FOwn) {}

TPayrollRepository::TKeptRow::TKeptRow(TDbRow& kept, bool& busy) : FRow(&kept), FBusy(&busy) { busy = true; }

TPayrollRepository::TKeptRow::~TKeptRow()
{
    if (FBusy) {
        FRow->Finish();
        *FBusy = false;
    }
}

// The kept statement of the text run with the parameters; null when the
// operation keeps none or the statement is still being read (a read within
// a read), and the caller runs the text afresh.
TDbRow* TPayrollRepository::RunKept(const QString& sql, const TSqlParams& params, bool*& busy)
{
    if (!FCache->KeepsBatch())
        return nullptr;
    auto at = FCache->Prepared.find(sql);
    if (at == FCache->Prepared.end())
        at = FCache->Prepared.emplace(sql, TCalcCache::TPrepared{TDbRow(FConnection->NewQuery(sql)), false}).first;
    if (at->second.Busy)
        return nullptr;
    try {
        FConnection->ExecRow(at->second.Row, params);
    } catch (...) {
        // A statement that failed is prepared again next time.
        FCache->Prepared.erase(at);
        throw;
    }
    busy = &at->second.Busy;
    return &at->second.Row;
}

TPayrollRepository::TKeptRow TPayrollRepository::SelectKept(const QString& sql, const TSqlParams& params)
{
    bool* busy = nullptr;
    if (TDbRow* row = RunKept(sql, params, busy))
        return TKeptRow(*row, *busy);
    return TKeptRow(FConnection->Select(sql, params));
}

int TPayrollRepository::ExecKept(const QString& sql, const TSqlParams& params)
{
    bool* busy = nullptr;
    TDbRow* row = RunKept(sql, params, busy);
    if (!row)
        return FConnection->ExecSQL(sql, params);
    const int rows = row->RowsAffected();
    row->Finish();
    return rows;
}

TPayrollRates TPayrollRepository::RatesOn(const QDate& date)
{
    if (!FCache->Keeps())
        return FRates->RatesOn(date);
    auto at = FCache->Rates.find(date);
    if (at != FCache->Rates.end())
        return at->second;
    TPayrollRates rates = FRates->RatesOn(date);
    FCache->Rates.emplace(date, rates);
    return rates;
}

bool TPayrollRepository::CachedContract(qint32 id, TEmploymentContract& contract)
{
    if (!FCache->Keeps())
        return FindContract(id, contract);
    auto at = FCache->Contracts.find(id);
    if (at == FCache->Contracts.end() && FCache->KeepsBatch()) {
        // The person's contracts read for the same set of passes hold it
        // as its own read gives it.
        for (const auto& [key, contracts] : FCache->PersonContracts)
            for (const TEmploymentContract& c : contracts)
                if (c.Id == id) {
                    at = FCache->Contracts.emplace(id, std::make_pair(true, c)).first;
                    break;
                }
    }
    if (at == FCache->Contracts.end()) {
        TEmploymentContract read;
        const bool found = FindContract(id, read);
        at = FCache->Contracts.emplace(id, std::make_pair(found, read)).first;
    }
    contract = at->second.second;
    return at->second.first;
}

bool TPayrollRepository::CachedPerson(qint32 id, TContractPerson& person)
{
    if (!FCache->Keeps())
        return FPersons->FindPerson(id, person);
    auto at = FCache->Persons.find(id);
    if (at == FCache->Persons.end()) {
        if (const TContractPersons* ahead =
                FCache->Ahead(FCache->PersonsRowsAhead, id, [this](qsizetype turn) { ReadPersonsAhead(turn); })) {
            at = FCache->Persons
                     .emplace(id, ahead->isEmpty() ? std::make_pair(false, TContractPerson())
                                                   : std::make_pair(true, ahead->first()))
                     .first;
        } else {
            TContractPerson read;
            const bool found = FPersons->FindPerson(id, read);
            at = FCache->Persons.emplace(id, std::make_pair(found, read)).first;
        }
    }
    person = at->second.second;
    return at->second.first;
}

// The persons' own rows of a group read ahead, in one read.
void TPayrollRepository::ReadPersonsAhead(qsizetype from)
{
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->PersonsRowsAhead, group, [&] { return FPersons->FindPersons(group.In, group.Params); },
        [](const TContractPerson& p) { return p.Id; });
}

TEmploymentChanges TPayrollRepository::CachedChanges(qint32 contractId)
{
    if (!FCache->Keeps())
        return GetChanges(contractId);
    auto at = FCache->Changes.find(contractId);
    if (at == FCache->Changes.end())
        at = FCache->Changes.emplace(contractId, GetChanges(contractId)).first;
    return at->second;
}

TPersonStatement TPayrollRepository::CachedStatement(qint32 personId, const QDate& day)
{
    if (!FCache->Keeps())
        return FPersons->StatementOn(personId, day);
    const auto key = std::make_pair(personId, day);
    auto at = FCache->Statements.find(key);
    if (at == FCache->Statements.end() && !FCache->KeepsBatch())
        at = FCache->Statements.emplace(key, FPersons->StatementOn(personId, day)).first;
    if (at == FCache->Statements.end()) {
        // The person's statements are read once; the one in force on each
        // payment day is picked from them as the register picks it.
        auto list = FCache->StatementLists.find(personId);
        if (list == FCache->StatementLists.end()) {
            const TPersonStatements* ahead = FCache->Ahead(FCache->StatementsAhead, personId,
                                                           [this](qsizetype turn) { ReadStatementsAhead(turn); });
            list = FCache->StatementLists.emplace(personId, ahead ? *ahead : FPersons->GetStatements(personId)).first;
        }
        at = FCache->Statements.emplace(key, TPersonStatementArrayHelper::StatementOn(list->second, day)).first;
    }
    return at->second;
}

TEmploymentContracts TPayrollRepository::CalcPersonContracts(qint32 companyId, qint32 personId)
{
    return FCache->KeepsBatch() ? CachedPersonContracts(companyId, personId) : GetContracts(companyId, personId);
}

QList<qint32> TPayrollRepository::CalcContractsOnList(qint32 payrollId, qint32 personId)
{
    QList<qint32> contracts;
    // The kept items are the person's whole stored items: a recalculation
    // that keeps them stores only figures, never an item's list or contract.
    if (FCache->KeepsItems() && FCache->ItemsPersonId == personId) {
        for (const TPayrollItem& i : std::as_const(FCache->PersonItems))
            if (i.PayrollId == payrollId && !contracts.contains(i.ContractId))
                contracts.append(i.ContractId);
        return contracts;
    }
    TKeptRow rowKept = SelectKept(QStringLiteral("SELECT id_umowa_o_prace FROM lista_plac_pozycja WHERE id_lista_plac = "
                                                 ":id_lista_plac AND id_umowa_wykonawca = :id_osoby"),
                                  {{QStringLiteral("id_lista_plac"), payrollId}, {QStringLiteral("id_osoby"), personId}});
    TDbRow& row = *rowKept;
    while (row.Next())
        if (!contracts.contains(row.IntAt(0)))
            contracts.append(row.IntAt(0));
    return contracts;
}

bool TPayrollRepository::CalcPersonMayHaveBonuses(qint32 personId)
{
    if (!FCache->KeepsBatch())
        return true;
    auto at = FCache->HasBonuses.find(personId);
    if (at == FCache->HasBonuses.end()) {
        TKeptRow countKept = SelectKept(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM premia WHERE id_umowa_wykonawca = :premia) + (SELECT COUNT(*) "
                           "FROM nagroda_jubileuszowa WHERE id_umowa_wykonawca = :nagroda) AS n"),
            {{QStringLiteral("premia"), personId}, {QStringLiteral("nagroda"), personId}});
        TDbRow& count = *countKept;
        at = FCache->HasBonuses.emplace(personId, !count.Next() || count.Int64(u"n") != 0).first;
    }
    return at->second;
}

TAbsences TPayrollRepository::CachedAbsences(qint32 personId)
{
    if (!FCache->KeepsBatch())
        return PersonAbsences(personId);
    auto at = FCache->Absences.find(personId);
    if (at == FCache->Absences.end()) {
        const TAbsences* ahead =
            FCache->Ahead(FCache->AbsencesAhead, personId, [this](qsizetype turn) { ReadAbsencesAhead(turn); });
        at = FCache->Absences.emplace(personId, ahead ? *ahead : PersonAbsences(personId)).first;
    }
    return at->second;
}

// The statements and the absences of a group read ahead, in one read each;
// each person's keep the order of a read of the person's alone (the orders
// are total).
void TPayrollRepository::ReadStatementsAhead(qsizetype from)
{
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->StatementsAhead, group, [&] { return FPersons->GetStatementsOf(group.In, group.Params); },
        [](const TPersonStatement& s) { return s.PersonId; });
}

void TPayrollRepository::ReadAbsencesAhead(qsizetype from)
{
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->AbsencesAhead, group,
        [&] { return QueryAbsences(QStringLiteral("n.id_umowa_wykonawca") + group.In, group.Params); },
        [](const TAbsence& a) { return a.PersonId; });
}

TEmploymentContracts TPayrollRepository::CachedPersonContracts(qint32 companyId, qint32 personId)
{
    if (!FCache->Keeps())
        return GetContracts(companyId, personId);
    const auto key = std::make_pair(companyId, personId);
    auto at = FCache->PersonContracts.find(key);
    if (at != FCache->PersonContracts.end())
        return at->second;
    if (const TEmploymentContracts* ahead =
            FCache->Ahead(FCache->ContractsAhead, personId, [this](qsizetype turn) { ReadContractsAhead(turn); }))
        return FCache->PersonContracts.emplace(key, FCache->OfCompany(*ahead, companyId)).first->second;
    return FCache->PersonContracts.emplace(key, GetContracts(companyId, personId)).first->second;
}

TContractBills TPayrollRepository::PersonBills(qint32 personId)
{
    // Most employees have no contract bills: one count spares the person and
    // the bill reads.
    if (FCache->KeepsBatch()) {
        TKeptRow countKept = SelectKept(
            QStringLiteral("SELECT COUNT(*) AS n FROM umowa_rachunek WHERE id_umowa_wykonawca = :id"),
            {{QStringLiteral("id"), personId}});
        TDbRow& count = *countKept;
        if (count.Next() && count.Int64(u"n") == 0)
            return {};
    }
    TContractPerson person;
    if (!CachedPerson(personId, person))
        return {};
    TContractBillFilter filter;
    filter.PersonId = personId;
    return FPersons->GetBills(person.CompanyId, filter);
}

// ------------------------------------------------------------ the calculation

void TPayrollRepository::CalculateWith(TPayrollItem& item, const TPayrollItems& personItems,
                                       const TContractBills& personBills, bool prepare, const TAbsenceDays& absenceDays)
{
    TCalcScope scope(*this);
    if (!FRates)
        throw EPayrollError(
            QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć listy płac."));
    TEmploymentContract contract;
    if (!CachedContract(item.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę pozycji listy płac."));
    TContractPerson person;
    if (!CachedPerson(contract.PersonId, person))
        throw EPayrollError(QStringLiteral("Nie znaleziono pracownika umowy o pracę."));
    if (item.Year == 0 || item.Month < 1 || item.Month > 12 || !item.PaymentDate.isValid())
        throw EPayrollError(QStringLiteral("Pozycja bez miesiąca listy płac i dnia wypłaty - nie można jej wyliczyć."));
    item.PersonId = contract.PersonId;
    item.ContractNumber = contract.Number;
    item.PersonName = TContractPersonHelper::NameLastFirst(person);

    const int monthKey = TPayrollItemHelper::YearMonth(item);
    const TPayrollRates monthRates = RatesOn(MonthStart(item.Year, item.Month));

    if (prepare) {
        // Absence pay, the leave equivalent and schedule hours are paid once
        // per contract and month, on the first item; the maternity top-up
        // once per person and month.
        bool firstOfContract = true, firstOfPerson = true;
        for (const TPayrollItem& other : personItems) {
            if (!IsOther(other, item) || TPayrollItemHelper::YearMonth(other) != monthKey ||
                !ItemMonthBefore(other, item))
                continue;
            if (other.ContractId == item.ContractId)
                firstOfContract = false;
            if (other.PersonId == item.PersonId)
                firstOfPerson = false;
        }
        TPayrollPrepareInput input;
        input.MinimumWage = monthRates.MinimumWage;
        input.PayerPaysBenefits = BenefitsPayerPays(contract.CompanyId, item.Year);
        input.Granted = BonusComponents(item, contract, firstOfContract, absenceDays);
        if (firstOfPerson) {
            std::map<int, bool> payerPays;
            input.Granted += MaternityTopUpComponents(absenceDays, item.Year, item.Month, [&](int year) {
                auto at = payerPays.find(year);
                if (at == payerPays.end())
                    at = payerPays.emplace(year, BenefitsPayerPays(contract.CompanyId, year)).first;
                return at->second;
            });
        }
        if (firstOfContract) {
            input.AbsenceDays = absenceDays;
            PrepareLeaveEquivalent(input, item, contract, personItems);
            ScheduleInputs(input, item, contract, absenceDays);
        }
        PreparePayrollItem(item, SalaryDaysContract(item, contract, personItems), CachedChanges(contract.Id), input);
    }

    const TPersonStatement statement = CachedStatement(person.Id, item.PaymentDate);
    const TPayrollRates payRates = RatesOn(item.PaymentDate);
    const int payYear = item.PaymentDate.year();

    TPayrollCalcContext context;
    // Year-to-date figures follow the payment day: the tax figures, and the
    // annual limit of the pension and disability base, which counts what is
    // paid in the calendar year (a December list paid in January counts
    // towards January's year).
    const int payKey = payYear * 100 + item.PaymentDate.month();
    QList<const TPayrollItem*> paidInMonth;
    for (const TPayrollItem& other : personItems) {
        if (!IsOther(other, item))
            continue;
        // The earlier payments of the list month keep their Labour Fund; a
        // later one is never counted back into them.
        if (TPayrollItemHelper::YearMonth(other) == monthKey && ItemMonthBefore(other, item)) {
            context.MonthZusBaseBefore += other.SocialBase;
            context.MonthLaborFundBefore += other.LaborFund;
        }
        if (other.PaymentDate.year() == payYear && ItemPaidBefore(other, item))
            context.YearPensionBaseBefore += other.PensionBase + other.MaternityPensionBase;
        if (other.PaymentDate.year() == payYear && ItemPaidBefore(other, item)) {
            context.YearTaxBaseBefore += other.TaxBase;
            context.YearCopyrightCostsBefore += other.CopyrightCosts;
            context.YearExemptBefore += other.ExemptRevenue;
            if (SameMonth(other.PaymentDate, item.PaymentDate)) {
                context.MonthPit2Before += other.Pit2Reduction;
                context.MonthTaxBaseBefore += other.TaxBase;
                context.MonthHealthBefore += other.Health;
                paidInMonth << &other;
                if (other.ContractId == item.ContractId)
                    context.MonthCostsBefore += other.Costs - other.CopyrightCosts;
            }
        }
    }
    AddExemptHealthCapBefore(context, paidInMonth, item, contract, payRates,
                             [this](qint32 id, TEmploymentContract& c) { return CachedContract(id, c); });
    for (const TContractBill& bill : personBills) {
        const int billKey = TContractBillHelper::YearMonth(bill);
        if (bill.PaymentDate.year() == payYear && billKey <= payKey)
            context.YearPensionBaseBefore += bill.PensionBase;
        if (billKey == monthKey && bill.InsuranceCode.startsWith(QStringLiteral("0110")))
            context.MonthZusBaseOther += bill.SocialBase;
        if (bill.PaymentDate.year() == payYear && bill.PaymentDate <= item.PaymentDate) {
            context.YearCopyrightCostsBefore += bill.CopyrightCosts;
            context.YearExemptBefore += bill.ExemptRevenue;
            if (SameMonth(bill.PaymentDate, item.PaymentDate))
                context.MonthPit2Before += bill.Pit2Reduction;
        }
    }
    const TPayrollOpenings openings = PersonOpenings(person.Id);
    for (const TPayrollOpening& o : openings) {
        if (o.Year == payYear)
            context.YearPensionBaseBefore += o.PensionBase;
        if (o.Year == payYear) {
            context.YearTaxBaseBefore += o.TaxBase;
            context.YearCopyrightCostsBefore += o.CopyrightCosts;
            context.YearExemptBefore += o.ExemptRevenue;
        }
    }

    context.FundsExempt = FundsExemptIn(contract, item.Year, item.Month);

    // Concurrent contracts in the company share one yearly cap of the
    // standard costs.
    const QDate yearStart(payYear, 1, 1), yearEnd(payYear, 12, 31);
    TEmploymentContracts concurrent;
    for (const TEmploymentContract& c : CachedPersonContracts(contract.CompanyId, person.Id))
        if (c.StartDate.isValid() && c.StartDate <= yearEnd && (!c.EndDate.isValid() || c.EndDate >= yearStart))
            concurrent.append(c);
    bool overlap = false, increased = false;
    const QDate openEnd(2099, 12, 31);
    for (qsizetype a = 0; a < concurrent.size(); ++a) {
        increased = increased || concurrent[a].CostsKind == eckIncreased;
        for (qsizetype b = a + 1; b < concurrent.size(); ++b) {
            const QDate endA = concurrent[a].EndDate.isValid() ? concurrent[a].EndDate : openEnd;
            const QDate endB = concurrent[b].EndDate.isValid() ? concurrent[b].EndDate : openEnd;
            if (concurrent[a].StartDate <= endB && concurrent[b].StartDate <= endA)
                overlap = true;
        }
    }
    if (overlap) {
        context.YearCostsLimit = increased ? payRates.AnnualIncreasedCostsLimit : payRates.AnnualCostsLimit;
        for (const TPayrollItem& other : personItems)
            if (IsOther(other, item) && other.PaymentDate.year() == payYear && ItemPaidBefore(other, item))
                context.YearStandardCostsBefore += other.Costs - other.CopyrightCosts;
        for (const TPayrollOpening& o : openings)
            if (o.Year == payYear)
                context.YearStandardCostsBefore += o.Costs - o.CopyrightCosts;
    }

    FillPpkAndDeductions(context, item, person, personItems, personBills);
    // The annual limit is the one of the year the pay is paid in.
    TPayrollRates contributionRates = monthRates;
    contributionRates.AnnualPensionLimit = payRates.AnnualPensionLimit;
    CalculatePayrollItem(item, contract, person, statement, context, contributionRates, payRates);
    item.IndicatorNotes = IndicatorNotesOf(item, context, monthRates, payRates);
}

void TPayrollRepository::FillPpkAndDeductions(TPayrollCalcContext& context, const TPayrollItem& item,
                                              const TContractPerson& person, const TPayrollItems& personItems,
                                              const TContractBills& personBills)
{
    context.Ppk = PersonPpkRates(item.CompanyId, person, item.PaymentDate);
    context.PpkIncomeSameMonth = PpkIncomeSameMonth(item.CompanyId, item.PaymentDate);
    bool firstPaid = true;
    for (const TPayrollItem& other : personItems) {
        if (!IsOther(other, item) || !SameMonth(other.PaymentDate, item.PaymentDate) || !ItemPaidBefore(other, item))
            continue;
        // What the earlier payments of the month paid stays; the reduced
        // rate of PPK is settled by the payment that passes its limit.
        context.MonthPpkBaseBefore += other.SocialBase;
        context.MonthPpkShortBefore += PpkBasicShortfall(other);
        AddItemDeductions(context.DeductionMonth, other);
        firstPaid = false;
    }
    for (const TContractBill& bill : personBills)
        if (SameMonth(bill.PaymentDate, item.PaymentDate))
            context.MonthPpkBaseOther += bill.PpkBase;
    // The employer's contributions of the month before become income with the
    // first pay of this month, where the settings of their day say so.
    if (firstPaid) {
        const QDate monthBefore = item.PaymentDate.addMonths(-1);
        for (const TPayrollItem& other : personItems)
            if (IsOther(other, item) && SameMonth(other.PaymentDate, monthBefore) &&
                !PpkIncomeSameMonth(item.CompanyId, other.PaymentDate))
                context.PpkEmployerIncome += TPayrollItemHelper::PpkEmployerTotal(other);
    }
    for (const TDeductionTitle& title : PersonDeductionTitles(person.Id)) {
        if (!ScopeIncludesWages(title.Scope) || !DeductionTitleActiveOn(title, item.PaymentDate))
            continue;
        TDeductionRequest request;
        request.Title = title;
        request.DeductedBefore = DeductedBeforeKeptItems(person.Id, title.Id);
        for (const TPayrollItem& other : personItems) {
            if (!IsOther(other, item) || !ItemPaidBefore(other, item))
                continue;
            const Currency amount = TItemDeductionArrayHelper::TotalOfTitle(other.Deductions, title.Id);
            request.DeductedBefore += amount;
            if (SameMonth(other.PaymentDate, item.PaymentDate))
                request.DeductedInMonth += amount;
        }
        for (const TContractBill& bill : personBills) {
            if (bill.PaymentDate > item.PaymentDate)
                continue;
            Currency amount;
            for (const TBillDeduction& d : bill.Deductions)
                if (d.TitleId == title.Id)
                    amount += d.Amount;
            request.DeductedBefore += amount;
            if (SameMonth(bill.PaymentDate, item.PaymentDate))
                request.DeductedInMonth += amount;
        }
        context.Deductions.append(request);
    }
}

void TPayrollRepository::Calculate(TPayrollItem& item)
{
    TPersonReadScope scope(*this);
    TPayroll payroll;
    if (FindPayrollHeading(item.PayrollId, payroll)) {
        item.Year = payroll.Year;
        item.Month = payroll.Month;
        item.PaymentDate = payroll.PaymentDate;
        item.AccidentRate = payroll.AccidentRate;
        item.PayrollNumber = payroll.Number;
        item.PayrollStatus = payroll.Status;
    }
    TEmploymentContract contract;
    if (!CachedContract(item.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę pozycji listy płac."));
    const TPayrollItems items = GetPersonItems(contract.PersonId);
    const TContractBills bills = PersonBills(contract.PersonId);
    const TAbsenceDays days = CalculateAbsenceDays(contract.PersonId, CachedAbsences(contract.PersonId), items);
    CalculateWith(item, items, bills, true, days);
}

bool TPayrollRepository::FundsExemptIn(const TEmploymentContract& contract, int year, int month)
{
    const QDate monthStart = MonthStart(year, month);
    if (contract.FundsExemptTo.isValid() && monthStart <= contract.FundsExemptTo)
        return true;
    // After a maternity (not paternity) or parental leave the payer pays no
    // Labour Fund and FGŚP for 36 months from the month after its end.
    TAbsences leaves;
    for (const TAbsence& a : CachedAbsences(contract.PersonId))
        if (a.Kind == akParentalLeave || (a.Kind == akMaternity && a.MaternityLeave != mlPaternity))
            leaves.append(a);
    for (const TAbsence& a : leaves) {
        bool continued = false;
        for (const TAbsence& b : leaves)
            if (b.DateFrom == a.DateTo.addDays(1))
                continued = true;
        if (continued)
            continue;
        const QDate after = a.DateTo.addDays(1);
        const QDate from = QDate(after.year(), after.month(), 1).addMonths(1);
        const QDate to = from.addMonths(36).addDays(-1);
        if (monthStart >= from && monthStart <= to)
            return true;
    }
    return false;
}
