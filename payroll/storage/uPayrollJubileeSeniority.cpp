// The seniority of a whole company read at once: the jubilee window and the
// forecast ask for every employee's periods, and reading each person's
// contracts, entered start and earlier periods apart cost several reads a
// person.
#include "payroll/storage/uPayrollBonusRepository.h"

#include "core/uDataModule.h"
#include "payroll/storage/uPayrollRepository.h"

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

}  // namespace

TPayrollBonusRepository::TSeniorityInputs TPayrollBonusRepository::CompanySeniorityInputs(qint32 companyId)
{
    TSeniorityInputs inputs;
    // In the order each person's own reads give them.
    for (const TEmploymentContract& c : FPayroll->GetContracts(companyId, 0))
        inputs.Contracts[c.PersonId].append(c);
    for (const TSeniorityPeriod& p : GetSeniorityPeriods(companyId, 0))
        inputs.Periods[p.PersonId].append(p);
    // The entered start is the person's own, whichever company wrote it.
    TDbRow row = FPayroll->Connection()->Select(
        QStringLiteral("SELECT s.id_umowa_wykonawca, s.staz_od FROM pracownik_staz s WHERE s.id_umowa_wykonawca IN "
                       "(SELECT o.id FROM umowa_wykonawca o WHERE o.id_firma = :id_firma)"),
        {{P(u"id_firma"), companyId}});
    while (row.Next())
        inputs.Starts[row.Int(u"id_umowa_wykonawca")] = row.Date(u"staz_od");
    return inputs;
}

TPayrollBonusRepository::TEmploymentPeriods TPayrollBonusRepository::EmploymentPeriodsOf(
    const TSeniorityInputs& inputs, qint32 personId, const QDate& day)
{
    static const TEmploymentContracts noContracts;
    static const TSeniorityPeriods noPeriods;
    const auto contracts = inputs.Contracts.find(personId);
    const auto start = inputs.Starts.find(personId);
    const auto periods = inputs.Periods.find(personId);
    return EmploymentPeriodsFrom(contracts != inputs.Contracts.end() ? contracts->second : noContracts,
                                 start != inputs.Starts.end() ? start->second : QDate(),
                                 periods != inputs.Periods.end() ? periods->second : noPeriods, day);
}
