// Seniority and jubilee awards: the company's thresholds and the allowances
// choice, a person's seniority start and earlier employment periods, the
// periods of employment with the start of the continuous one, the day a
// threshold is reached, the base of an award and the awards themselves.
#include "payroll/storage/uPayrollBonusRepository.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollPaidComponents.h"
#include "payroll/storage/uPayrollRepository.h"

#include <algorithm>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

using enum TDbColumnKind;

// The company's settings and a person's seniority start are one row each
// (unique by company, by person), replaced as a whole; thresholds are
// replaced as the company's whole set. None of them keeps a version.
const TDbTable& ThresholdTable()
{
    // Built at the first call and shared by later ones, as are the other table descriptions below.
    static const TDbTable table(QStringLiteral("nagroda_jubileuszowa_prog"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"lata", Int}, {u"procent", Money},
                                 {u"zmienil", Text}, {u"data_modyfikacji", DateTime}});
    return table;
}

const TDbTable& JubileeSettingsTable()
{
    static const TDbTable table(QStringLiteral("nagroda_jubileuszowa_ustawienia"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"z_dodatkami", Bool}, {u"zmienil", Text},
                                 {u"data_modyfikacji", DateTime}});
    return table;
}

const TDbTable& SeniorityStartTable()
{
    static const TDbTable table(QStringLiteral("pracownik_staz"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"staz_od", Date},
                                 {u"zmienil", Text}, {u"data_modyfikacji", DateTime}});
    return table;
}

// Unlike the tables above, these rows are changed one at a time: SaveSeniorityPeriod updates a
// period by its id and DeleteSeniorityPeriod removes a single one.
const TDbTable& SeniorityPeriodTable()
{
    static const TDbTable table(QStringLiteral("staz_okres"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"data_od", Date},
                                 {u"data_do", Date}, {u"pracodawca", Text}, {u"uwagi", Text}, {u"zmienil", Text},
                                 {u"data_modyfikacji", DateTime}});
    return table;
}

// Awards are declared with the full audit: ReadAward reads back the author, creation time and
// version of a row, and SaveJubileeAward compares the version before it overwrites anything.
const TDbTable& AwardTable()
{
    static const TDbTable table(QStringLiteral("nagroda_jubileuszowa"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"lata", Int},
                                 {u"data_nabycia", Date}, {u"procent", Money}, {u"podstawa", Money}, {u"kwota", Money},
                                 {u"rok_wyplaty", Int}, {u"miesiac_wyplaty", Int}, {u"id_lista_plac", Int},
                                 {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

// The text ends in WHERE, so QueryAwards has to be given a condition, written against the alias a.
// The person is joined for the name shown with the award; as an inner join, it returns no award
// whose person row is absent.
const QString AwardColumns = QStringLiteral(
    "SELECT a.id, a.id_firma, a.id_umowa_wykonawca, a.lata, a.data_nabycia, a.procent, a.podstawa, a.kwota, "
    "a.rok_wyplaty, a.miesiac_wyplaty, a.id_lista_plac, a.uwagi, a.utworzyl, a.data_utworzenia, a.zmienil, "
    "a.data_modyfikacji, a.wersja, w.nazwisko, w.imie FROM nagroda_jubileuszowa a JOIN umowa_wykonawca w ON w.id = "
    "a.id_umowa_wykonawca WHERE ");

// Reads by column name, so the order in AwardColumns is free, but a column read here has to be
// selected there. What was paid of the award is not in this row; FillAwardPayState adds it.
TJubileeAward ReadAward(const TDbRow& r)
{
    TJubileeAward a;
    a.Id = r.Int(u"id");
    a.CompanyId = r.Int(u"id_firma");
    a.PersonId = r.Int(u"id_umowa_wykonawca");
    a.Years = r.Int(u"lata");
    a.RightDate = r.Date(u"data_nabycia");
    a.Percent = r.Money(u"procent");
    a.BaseSalary = r.Money(u"podstawa");
    a.Amount = r.Money(u"kwota");
    a.PayYear = r.Int(u"rok_wyplaty");
    a.PayMonth = r.Int(u"miesiac_wyplaty");
    a.PayrollId = r.Int(u"id_lista_plac");
    a.Notes = r.Text(u"uwagi");
    a.CreatedBy = r.Text(u"utworzyl");
    a.CreatedAt = r.DateTime(u"data_utworzenia");
    a.ModifiedBy = r.Text(u"zmienil");
    a.ModifiedAt = r.DateTime(u"data_modyfikacji");
    a.Version = r.Int(u"wersja");
    // Trimming removes the joining space when the surname or the first name is empty.
    a.PersonName = (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed();
    return a;
}

TSqlParams IntParams(const QList<QPair<QString, qint32>>& params)
{
    TSqlParams list;
    for (const auto& p : params)
        list.append({p.first, p.second});
    return list;
}

}  // namespace

// ---------------------------------------------------------------- thresholds

TJubileeThresholds TPayrollBonusRepository::GetJubileeThresholds(qint32 companyId)
{
    TJubileeThresholds list;
    TDbRow row = FPayroll->Connection()->Select(
        QStringLiteral("SELECT lata, procent FROM nagroda_jubileuszowa_prog WHERE id_firma = :id_firma ORDER BY lata"),
        {{P(u"id_firma"), companyId}});
    while (row.Next())
        list.append({row.Int(u"lata"), row.Money(u"procent")});
    return list;
}

// The set is validated before anything is deleted, and the delete and the inserts share one
// transaction, so that a company is not left with the old thresholds gone and the new ones half
// written.
void TPayrollBonusRepository::SaveJubileeThresholds(qint32 companyId, const TJubileeThresholds& thresholds,
                                                    const QString& user)
{
    FPayroll->RequirePayroll(companyId);
    const TPayrollValidationResult valid = ValidateJubileeThresholds(thresholds);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    const TJubileeThresholds sorted = TJubileeThresholdArrayHelper::Sorted(thresholds);
    // Taken once before the transaction, so all thresholds of one save carry the same user and
    // time.
    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    FPayroll->RunInTransaction([&] {
        db.ExecSQL(QStringLiteral("DELETE FROM nagroda_jubileuszowa_prog WHERE id_firma = :id_firma"),
                   {{P(u"id_firma"), companyId}});
        for (const TJubileeThreshold& t : sorted)
            ThresholdTable().Insert(db,
                                    {{P(u"id_firma"), companyId},
                                     {P(u"lata"), t.Years},
                                     {P(u"procent"), QVariant::fromValue(t.Percent)}},
                                    stamp);
    });
    // Reached only after the transaction has returned: a save that throws does not get here. The
    // other saves and deletes below keep the same order.
    JubileeChanged(companyId);
}

bool TPayrollBonusRepository::GetJubileeWithAllowances(qint32 companyId)
{
    const QVariant v = FPayroll->Connection()->GetValue(
        QStringLiteral("SELECT z_dodatkami FROM nagroda_jubileuszowa_ustawienia WHERE id_firma = :id_firma"),
        {{P(u"id_firma"), companyId}});
    // A company that has not saved the choice has no row, which counts as "without allowances".
    return !v.isNull() && ReadInt(v) == 1;
}

// The old row is deleted and a new one inserted, so the first save and a later change take the
// same path and the company keeps a single row.
void TPayrollBonusRepository::SaveJubileeWithAllowances(qint32 companyId, bool value, const QString& user)
{
    FPayroll->RequirePayroll(companyId);
    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    FPayroll->RunInTransaction([&] {
        db.ExecSQL(QStringLiteral("DELETE FROM nagroda_jubileuszowa_ustawienia WHERE id_firma = :id_firma"),
                   {{P(u"id_firma"), companyId}});
        JubileeSettingsTable().Insert(db, {{P(u"id_firma"), companyId}, {P(u"z_dodatkami"), value}}, stamp);
    });
    JubileeChanged(companyId);
}

// ---------------------------------------------------------------- seniority

QDate TPayrollBonusRepository::GetSeniorityStart(qint32 personId)
{
    // Looked up by the person alone, the same key by which SaveSeniorityStart deletes.
    // EmploymentPeriodsFrom uses the date only when it is valid.
    return ReadDate(FPayroll->Connection()->GetValue(
        QStringLiteral("SELECT staz_od FROM pracownik_staz WHERE id_umowa_wykonawca = :id_osoby"),
        {{P(u"id_osoby"), personId}}));
}

// An invalid date clears the stored start: the old row is deleted and none is inserted, after
// which the person's employment is again taken from the contracts.
void TPayrollBonusRepository::SaveSeniorityStart(qint32 companyId, qint32 personId, const QDate& date,
                                                 const QString& user)
{
    FPayroll->RequirePayroll(companyId);
    RequireCompanyPerson(companyId, personId);
    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    FPayroll->RunInTransaction([&] {
        db.ExecSQL(QStringLiteral("DELETE FROM pracownik_staz WHERE id_umowa_wykonawca = :id_osoby"),
                   {{P(u"id_osoby"), personId}});
        if (date.isValid())
            SeniorityStartTable().Insert(
                db, {{P(u"id_firma"), companyId}, {P(u"id_umowa_wykonawca"), personId}, {P(u"staz_od"), date}}, stamp);
    });
    JubileeChanged(companyId);
}

// The condition goes into the statement as it stands, so callers pass fixed text and give the
// values as parameters. Periods come by start date, and by id where two start on the same day.
TSeniorityPeriods TPayrollBonusRepository::QuerySeniorityPeriods(const QString& condition,
                                                                 const QList<QPair<QString, qint32>>& params)
{
    TSeniorityPeriods list;
    TDbRow row = FPayroll->Connection()->Select(
        QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, data_od, data_do, pracodawca, uwagi FROM staz_okres "
                       "WHERE ") +
            condition + QStringLiteral(" ORDER BY data_od, id"),
        IntParams(params));
    while (row.Next()) {
        TSeniorityPeriod p;
        p.Id = row.Int(u"id");
        p.CompanyId = row.Int(u"id_firma");
        p.PersonId = row.Int(u"id_umowa_wykonawca");
        p.DateFrom = row.Date(u"data_od");
        p.DateTo = row.Date(u"data_do");
        p.Employer = row.Text(u"pracodawca");
        p.Notes = row.Text(u"uwagi");
        list.append(p);
    }
    return list;
}

// Person 0 stands for the whole company: the periods of all its persons come back in one list,
// ordered by date and not grouped by person.
TSeniorityPeriods TPayrollBonusRepository::GetSeniorityPeriods(qint32 companyId, qint32 personId)
{
    if (personId != 0)
        return QuerySeniorityPeriods(QStringLiteral("id_firma = :id_firma AND id_umowa_wykonawca = :id_osoby"),
                                     {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}});
    return QuerySeniorityPeriods(QStringLiteral("id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
}

// Works on a copy and assigns it to the caller's period only after the write, so a refused or
// failed save leaves the caller's object as it was, without trimmed texts or a new id.
void TPayrollBonusRepository::SaveSeniorityPeriod(TSeniorityPeriod& period, const QString& user)
{
    TSeniorityPeriod p = period;
    p.Employer = p.Employer.trimmed();
    p.Notes = p.Notes.trimmed();
    FPayroll->RequirePayroll(p.CompanyId);
    const TPayrollValidationResult valid = ValidateSeniorityPeriod(p);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    RequireCompanyPerson(p.CompanyId, p.PersonId);
    // Used twice: when the period is not found at the check, and when it disappears between that
    // check and the update.
    const QString missing = QStringLiteral("Nie znaleziono okresu stażu - mógł zostać usunięty.");
    if (p.Id != 0) {
        // A period is changed only within its own company and person.
        const TSeniorityPeriods stored = QuerySeniorityPeriods(QStringLiteral("id = :id"), {{P(u"id"), p.Id}});
        if (stored.isEmpty())
            throw EPayrollError(missing);
        if (stored.first().CompanyId != p.CompanyId || stored.first().PersonId != p.PersonId)
            throw EPayrollError(QStringLiteral("Okres stażu należy do innego pracownika - zamknij okno i otwórz je "
                                               "ponownie."));
    }
    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    // These are the values an edit may change. The company and the person are added only for a new
    // period, so an update cannot move a period to somebody else.
    TSqlParams values{{P(u"data_od"), p.DateFrom},
                      {P(u"data_do"), p.DateTo},
                      {P(u"pracodawca"), p.Employer},
                      {P(u"uwagi"), p.Notes}};
    if (p.Id != 0) {
        // No updated row means that the id is no longer in the table, for example because another
        // user deleted the period after the check above.
        if (SeniorityPeriodTable().Update(db, p.Id, values, stamp) == 0)
            throw EPayrollError(missing);
    } else {
        values.append({P(u"id_firma"), p.CompanyId});
        values.append({P(u"id_umowa_wykonawca"), p.PersonId});
        p.Id = qint32(SeniorityPeriodTable().InsertAndGetId(db, values, stamp));
    }
    period = p;
    JubileeChanged(p.CompanyId);
}

// The caller gives only an id, so the company and person to be checked are taken from the stored
// row. An id that is not found ends quietly, which makes a second delete of the same period
// harmless.
void TPayrollBonusRepository::DeleteSeniorityPeriod(qint32 id)
{
    const TSeniorityPeriods stored = QuerySeniorityPeriods(QStringLiteral("id = :id"), {{P(u"id"), id}});
    if (stored.isEmpty())
        return;
    const TSeniorityPeriod& p = stored.first();
    FPayroll->RequirePayroll(p.CompanyId);
    RequireCompanyPerson(p.CompanyId, p.PersonId);
    FPayroll->Connection()->ExecSQL(QStringLiteral("DELETE FROM staz_okres WHERE id = :id"), {{P(u"id"), id}});
    JubileeChanged(p.CompanyId);
}

// Reads everything EmploymentPeriodsFrom needs for one person. An unknown person gives an empty
// result with no continuous start, from which JubileeRightDateOf returns an invalid date.
TPayrollBonusRepository::TEmploymentPeriods TPayrollBonusRepository::EmploymentPeriods(qint32 personId,
                                                                                       const QDate& day)
{
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(personId, person))
        return {};
    return EmploymentPeriodsFrom(FPayroll->GetContracts(person.CompanyId, personId), GetSeniorityStart(personId),
                                 GetSeniorityPeriods(person.CompanyId, personId), day);
}

// Works only on what it is given and reads no database. Starts and Ends are parallel lists, where
// an invalid end means a period still open. The order of the steps matters: the periods of this
// employment come first, the continuous start is found from them alone, and the earlier employment
// is appended last.
TPayrollBonusRepository::TEmploymentPeriods TPayrollBonusRepository::EmploymentPeriodsFrom(
    const TEmploymentContracts& contracts, const QDate& seniorityStart, const TSeniorityPeriods& earlier,
    const QDate& day)
{
    TEmploymentPeriods r;
    bool open = false;
    QDate latestEnd;
    for (const TEmploymentContract& c : contracts) {
        r.Starts.append(c.StartDate);
        r.Ends.append(c.EndDate);
        if (TEmploymentContractHelper::ActiveOn(c, day))
            r.Employed = true;
        // One contract without an end date keeps the whole employment open; latestEnd counts only
        // when there is none.
        if (!c.EndDate.isValid())
            open = true;
        else if (!latestEnd.isValid() || c.EndDate > latestEnd)
            latestEnd = c.EndDate;
    }
    // An entered seniority start replaces the contract periods with a single one, so gaps between
    // contracts no longer count. With contracts from 2015-03-01 to 2018-12-31 and from 2019-02-01
    // without an end, a start of 2010-01-01 gives one open period from 2010-01-01. If the last
    // contract had ended on 2020-06-30, the period would end then. Employed still comes from the
    // contracts.
    if (seniorityStart.isValid()) {
        r.Starts = {seniorityStart};
        r.Ends = {open || contracts.isEmpty() ? QDate() : latestEnd};
    }

    // The continuous start: from the latest start not after the day, moved
    // back over every period that reaches the day before it.
    QList<int> order;
    // Positions are sorted, not the lists themselves, so that Starts and Ends stay paired. A
    // period without a valid start is left out.
    for (int i = 0; i < r.Starts.size(); ++i)
        if (r.Starts.at(i).isValid())
            order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return r.Starts.at(a) < r.Starts.at(b); });
    QDate candidate;
    // Going through the starts in ascending order, each one not after the day overwrites the
    // candidate, so the latest of them decides.
    for (const int i : order) {
        if (r.Starts.at(i) > day)
            continue;
        QDate c = r.Starts.at(i);
        bool moved = true;
        // The passes repeat because the lists need not be in date order: a start moved back may
        // bring within reach a period already passed over. Take 2018-01-01 to 2018-12-31,
        // 2019-01-01 to 2020-06-30 and an open one from 2020-07-01. The first pass moves
        // 2020-07-01 to 2019-01-01, the second to 2018-01-01, the third changes nothing. The loop
        // ends because each move goes to a strictly earlier start.
        while (moved) {
            moved = false;
            for (int j = 0; j < r.Starts.size(); ++j) {
                const QDate s = r.Starts.at(j), e = r.Ends.at(j);
                // Periods that only touch are continuous, hence the day before: for a start of
                // 2020-07-01 an end of 2020-06-30 is enough, while 2020-06-29 leaves a gap and
                // breaks the chain. An open period reaches any later start.
                if (s.isValid() && s < c && (!e.isValid() || e >= c.addDays(-1))) {
                    c = s;
                    moved = true;
                }
            }
        }
        candidate = c;
    }
    // When all starts lie after the day, the earliest of them is taken, so a person yet to begin
    // work still gets a continuous start. With no valid start it stays invalid.
    if (!candidate.isValid() && !order.isEmpty())
        candidate = r.Starts.at(order.first());
    r.ContinuousStart = candidate;

    // Appended only now, after the continuous start is settled: earlier employment adds to the
    // seniority but cannot move that start, even when it ended the day before the first contract.
    for (const TSeniorityPeriod& p : earlier) {
        r.Starts.append(p.DateFrom);
        r.Ends.append(p.DateTo);
    }
    return r;
}

TSeniority TPayrollBonusRepository::SeniorityOf(const TEmploymentPeriods& periods, const QDate& date)
{
    return SeniorityOfPeriods(periods.Starts, periods.Ends, date);
}

// The date given to EmploymentPeriods affects only Employed and ContinuousStart. The seniority is
// counted from Starts and Ends, so here the date matters as the day on which it is counted.
TSeniority TPayrollBonusRepository::Seniority(qint32 personId, const QDate& date)
{
    return SeniorityOf(EmploymentPeriods(personId, date), date);
}

// Splits the seniority at the continuous start: what was held on the day before it, from earlier
// employment and from contracts before a gap, is passed on together with that start to find the
// day the threshold is reached. For a start of 2020-07-01 the held part is counted on 2020-06-30.
QDate TPayrollBonusRepository::JubileeRightDateOf(const TEmploymentPeriods& periods, int years)
{
    if (!periods.ContinuousStart.isValid())
        return {};
    const TSeniority held =
        SeniorityOfPeriods(periods.Starts, periods.Ends, periods.ContinuousStart.addDays(-1));
    return SeniorityReachDate(held, periods.ContinuousStart, years);
}

QDate TPayrollBonusRepository::JubileeRightDate(qint32 personId, int years, const QDate& today)
{
    // The day decides which employment counts as the continuous one, so after a gap the result can
    // differ between two days. An invalid date means today.
    const QDate day = today.isValid() ? today : QDate::currentDate();
    return JubileeRightDateOf(EmploymentPeriods(personId, day), years);
}

// ---------------------------------------------------------------- the base

Currency TPayrollBonusRepository::MonthlySalaryOn(qint32 personId, const QDate& date)
{
    // A person without a contract on the date gets the default amount and no error, so a caller
    // cannot tell this case from a contract with no salary.
    TEmploymentContract contract;
    if (!ContractOn(personId, date, contract))
        return {};
    return MonthlySalaryOf(contract, date);
}

// Takes the terms in force on the date, with the contract's later changes applied, and not the
// salary first written in the contract. Terms other than hourly give their monthly salary as it
// stands; an hourly rate is turned into a salary for the month of the date.
Currency TPayrollBonusRepository::MonthlySalaryOf(const TEmploymentContract& contract, const QDate& date)
{
    const TEmploymentTerms terms =
        TEmploymentChangeArrayHelper::TermsOn(FPayroll->GetChanges(contract.Id), contract, date);
    if (terms.PayKind != epkHourly)
        return terms.MonthlySalary;
    // The denominator divides below, and an invalid date has no month whose hours could be taken.
    if (terms.WorkTimeDenominator < 1 || !date.isValid())
        return {};
    // All the multiplying is done first, in 128 bits, and the division comes last, so the amount
    // is rounded once. A rate of 30.00 in a month of 168 hours at 1/2 time gives 30.00 * 168 * 1 /
    // 2 = 2520.00. The hours depend on the month, so the same rate may give another salary a month
    // later.
    return RoundGroszeOfQuotient(PelvoInt128(terms.HourlyRate.raw()) * MonthHoursNorm(date.year(), date.month()) *
                                     terms.WorkTimeNumerator,
                                 terms.WorkTimeDenominator);
}

// Takes the allowances from what was really calculated: the person's latest approved item whose
// list month is not after the month of the date. Drafts are passed over, since their figures can
// still change.
Currency TPayrollBonusRepository::FixedAllowancesOn(qint32 personId, const QDate& date)
{
    if (!date.isValid())
        return {};
    // Numbers the months without a break across years, so they compare as plain integers: December
    // 2023 is 2023 * 12 + 12 = 24288 and January 2024 is 24289.
    const int limit = date.year() * 12 + date.month();
    const TPayrollItem* best = nullptr;
    // best points into this list, so it has to stay alive and unchanged until the components are
    // summed.
    const TPayrollItems items = FPayroll->GetPersonItems(personId);
    for (const TPayrollItem& i : items) {
        if (i.PayrollStatus != prsApproved)
            continue;
        const int key = i.Year * 12 + i.Month;
        if (key > limit)
            continue;
        // The strict comparison keeps the first of several items of the same month, in the order
        // GetPersonItems returns them; their allowances are not added together.
        if (!best || key > best->Year * 12 + best->Month)
            best = &i;
    }
    Currency sum;
    // Without an approved item the sum stays at its default. Of the components only allowances
    // marked as fixed count, so one-off allowances and other kinds do not raise the base.
    if (best)
        for (const TPayComponent& c : best->Components)
            if (c.Kind == pckAllowance && c.Fixed)
                sum += c.Amount;
    return sum;
}

// Finds the contract and reads the company's choice, then leaves the sum to JubileeBaseOf, which a
// caller already holding both can use directly. The choice is that of the contract's company.
Currency TPayrollBonusRepository::JubileeBaseOn(qint32 personId, const QDate& date)
{
    TEmploymentContract contract;
    if (!ContractOn(personId, date, contract))
        return {};
    return JubileeBaseOf(contract, date, GetJubileeWithAllowances(contract.CompanyId));
}

Currency TPayrollBonusRepository::JubileeBaseOf(const TEmploymentContract& contract, const QDate& date,
                                                bool withAllowances)
{
    Currency base = MonthlySalaryOf(contract, date);
    // The allowances are looked up by person, not by contract, so they may come from an item
    // calculated under another contract of the same person.
    if (withAllowances)
        base += FixedAllowancesOn(contract.PersonId, date);
    return base;
}

// ---------------------------------------------------------------- awards

TJubileeAwards TPayrollBonusRepository::QueryAwards(const QString& condition, const QList<QPair<QString, qint32>>& params)
{
    // Returns the awards as stored, without their pay state, which is enough for the version and
    // existence checks. GetJubileeAwards and SaveJubileeAward add that state before handing awards
    // out.
    TJubileeAwards list;
    TDbRow row = FPayroll->Connection()->Select(AwardColumns + condition + QStringLiteral(" ORDER BY a.data_nabycia, a.id"),
                                                IntParams(params));
    while (row.Next())
        list.append(ReadAward(row));
    return list;
}

// One select reads the jubilee components of the whole company, however many awards are in the
// list, so there is no statement per award. An empty list needs no select.
void TPayrollBonusRepository::FillAwardPayState(qint32 companyId, TJubileeAwards& awards)
{
    if (awards.isEmpty())
        return;
    TDbRow row = FPayroll->Connection()->Select(
        CompanyPaidComponentsSelect(),
        {{P(u"rodzaj"), TPayComponentKindHelper::Code(pckJubilee)}, {P(u"id_firma"), companyId}});
    AddPaidComponents(row, awards);
}

// Person 0 asks for the awards of the whole company.
TJubileeAwards TPayrollBonusRepository::GetJubileeAwards(qint32 companyId, qint32 personId)
{
    TJubileeAwards list =
        personId != 0 ? QueryAwards(QStringLiteral("a.id_firma = :id_firma AND a.id_umowa_wykonawca = :id_osoby"),
                                    {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}})
                      : QueryAwards(QStringLiteral("a.id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
    FillAwardPayState(companyId, list);
    return list;
}

// Checks the normalized copy, writes it together with the recalculation of the person, then reads
// it back. The caller's award is replaced only at the end, so after an exception it still holds
// what the user entered.
void TPayrollBonusRepository::SaveJubileeAward(TJubileeAward& award, const QString& user)
{
    TJubileeAward a = TJubileeAwardHelper::Normalized(award);
    FPayroll->RequirePayroll(a.CompanyId);
    const TPayrollValidationResult valid = ValidateJubileeAward(a);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    RequireCompanyPerson(a.CompanyId, a.PersonId);
    if (a.Id != 0) {
        const TJubileeAwards stored = QueryAwards(QStringLiteral("a.id = :id"), {{P(u"id"), a.Id}});
        if (stored.isEmpty())
            throw EPayrollError(QStringLiteral("Nie znaleziono nagrody jubileuszowej - mogła zostać usunięta."));
        // An early check that can name the user who made the other change. UpdateVersioned
        // compares the version again at the write, for a change made in between.
        if (stored.first().Version != a.Version)
            throw EPayrollConflictError(
                QStringLiteral("Nagrodę zmienił w międzyczasie inny użytkownik (%1) - zamknij okno i otwórz je ponownie.")
                    .arg(stored.first().ModifiedBy));
    }
    // A person has one award for a given number of years in a company. The award being edited is
    // skipped by its id, otherwise saving it again would clash with itself; a new one has id 0 and
    // is compared with all of them.
    for (const TJubileeAward& other : GetJubileeAwards(a.CompanyId, a.PersonId))
        if (other.Id != a.Id && other.Years == a.Years)
            throw EPayrollError(QStringLiteral("Nagroda za %1 lat pracy dla tego pracownika już jest (lista za %2).")
                                    .arg(a.Years)
                                    .arg(MonthYearText(other.PayYear, other.PayMonth)));

    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    // The write is passed as a function so that it runs as part of the recalculation of this
    // person, and the checks inside it belong to the same step.
    FPayroll->ChangeAndRecalculate({a.PersonId}, [&] {
        // The lists are looked at under the write lock: one approved just
        // before takes no award.
        if (a.Id != 0)
            RequireNotOnApprovedList(pckJubilee, a.Id, QStringLiteral("Nagroda jubileuszowa"));
        // Checked for new and edited awards alike, because an edit may also change the payroll
        // list, year or month in which the award is paid.
        CheckPayrollTarget(a.CompanyId, a.PersonId, a.PayrollId, a.PayYear, a.PayMonth, QStringLiteral("Nagrodę"));
        TSqlParams values{{P(u"lata"), a.Years},
                          {P(u"data_nabycia"), a.RightDate},
                          {P(u"procent"), QVariant::fromValue(a.Percent)},
                          {P(u"podstawa"), QVariant::fromValue(a.BaseSalary)},
                          {P(u"kwota"), QVariant::fromValue(a.Amount)},
                          {P(u"rok_wyplaty"), a.PayYear},
                          {P(u"miesiac_wyplaty"), a.PayMonth},
                          {P(u"id_lista_plac"), a.PayrollId},
                          {P(u"uwagi"), a.Notes}};
        if (a.Id != 0) {
            AwardTable().UpdateVersioned<EPayrollConflictError>(
                db, a.Id, a.Version, values, stamp,
                QStringLiteral("Nagrodę zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        } else {
            values.append({P(u"id_firma"), a.CompanyId});
            values.append({P(u"id_umowa_wykonawca"), a.PersonId});
            // The id is set on the captured copy because the read after the recalculation looks
            // the award up by it.
            a.Id = qint32(AwardTable().InsertAndGetId(db, values, stamp));
        }
    });
    // Reading the row again gives the caller what the database now holds, including the audit data
    // and the version that the next save of this object will be compared with.
    TJubileeAwards stored = QueryAwards(QStringLiteral("a.id = :id"), {{P(u"id"), a.Id}});
    if (stored.isEmpty())
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej nagrody jubileuszowej."));
    FillAwardPayState(a.CompanyId, stored);
    award = stored.first();
    JubileeChanged(a.CompanyId);
}

// An award that is already gone is passed over without an error. For a stored one, the approved
// list check runs inside the change, as it does when saving, so that a list approved shortly
// before keeps its award.
void TPayrollBonusRepository::DeleteJubileeAward(qint32 id)
{
    const TJubileeAwards stored = QueryAwards(QStringLiteral("a.id = :id"), {{P(u"id"), id}});
    if (stored.isEmpty())
        return;
    const TJubileeAward& a = stored.first();
    FPayroll->RequirePayroll(a.CompanyId);
    FPayroll->ChangeAndRecalculate({a.PersonId}, [&] {
        RequireNotOnApprovedList(pckJubilee, a.Id, QStringLiteral("Nagroda jubileuszowa"));
        FPayroll->Connection()->ExecSQL(QStringLiteral("DELETE FROM nagroda_jubileuszowa WHERE id = :id"),
                                        {{P(u"id"), id}});
    });
    JubileeChanged(a.CompanyId);
}

// SaveJubileeAward does not ask for these warnings, so they do not stop a save; a caller who wants
// to show them has to call this separately.
QStringList TPayrollBonusRepository::AwardWarnings(const TJubileeAward& award)
{
    return PayrollTargetWarnings(award.PersonId, award.PayrollId, QStringLiteral("Nagroda"));
}
