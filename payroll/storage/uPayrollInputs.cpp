// The inputs of an item that other parts of payroll storage keep: absences
// and their pay, who pays sickness benefits, bonuses and jubilee awards, the
// leave equivalent, schedules and work records, opening data, PPK and
// deduction titles. Each gives nothing while its data are not stored, so an
// item is calculated from its contract, its entered components and the
// person's other pay alone.
#include "payroll/storage/uPayrollRepository.h"

#include "contracts/uCivilContractRepository.h"

TAbsences TPayrollRepository::PersonAbsences(qint32 personId)
{
    Q_UNUSED(personId);
    return {};
}

TAbsenceDays TPayrollRepository::CalculateAbsenceDays(qint32 personId, const TAbsences& absences,
                                                      const TPayrollItems& personItems)
{
    Q_UNUSED(personId);
    Q_UNUSED(personItems);
    Q_UNUSED(absences);
    return {};
}

bool TPayrollRepository::BenefitsPayerPays(qint32 companyId, int year)
{
    Q_UNUSED(year);
    // Until the insured are counted per year, only the payer's own choice
    // makes it the payer of benefits.
    return FPersons->GetPayerSettings(companyId).BenefitsPayer == TBenefitsPayer::bpPayer;
}

TPayComponents TPayrollRepository::BonusComponents(const TPayrollItem& item, const TEmploymentContract& contract,
                                                   bool firstOfContract, const TAbsenceDays& absenceDays)
{
    Q_UNUSED(item);
    Q_UNUSED(contract);
    Q_UNUSED(firstOfContract);
    Q_UNUSED(absenceDays);
    return {};
}

void TPayrollRepository::PrepareLeaveEquivalent(TPayrollPrepareInput& input, const TPayrollItem& item,
                                                const TEmploymentContract& contract, const TPayrollItems& personItems)
{
    Q_UNUSED(input);
    Q_UNUSED(item);
    Q_UNUSED(contract);
    Q_UNUSED(personItems);
}

void TPayrollRepository::ScheduleInputs(TPayrollPrepareInput& input, const TPayrollItem& item,
                                        const TEmploymentContract& contract, const TAbsenceDays& absenceDays)
{
    ScheduleInputsOf(input, item, contract, absenceDays);
}

TPayrollOpenings TPayrollRepository::PersonOpenings(qint32 personId)
{
    Q_UNUSED(personId);
    return {};
}

TPpkRates TPayrollRepository::PersonPpkRates(qint32 companyId, const TContractPerson& person, const QDate& day)
{
    return PersonPpkRatesOf(companyId, person, day);
}

bool TPayrollRepository::PpkIncomeSameMonth(qint32 companyId, const QDate& day)
{
    return PpkIncomeSameMonthOf(companyId, day);
}

TDeductionTitles TPayrollRepository::PersonDeductionTitles(qint32 personId)
{
    return QueryPersonDeductionTitles(personId);
}
