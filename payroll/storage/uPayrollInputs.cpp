// The inputs of an item that other parts of payroll storage keep: bonuses
// and jubilee awards, schedules and work records, PPK and deduction titles
// (absences, their pay, the leave equivalent, who pays benefits and opening
// data are read in uPayrollAbsences*.cpp, uPayrollSickness.cpp and
// uPayrollOpening.cpp). Each gives nothing while its data are not stored, so an
// item is calculated from its contract, its entered components and the
// person's other pay alone.
#include "payroll/storage/uPayrollRepository.h"

#include "contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollBonusRepository.h"

TPayComponents TPayrollRepository::BonusComponents(const TPayrollItem& item, const TEmploymentContract& contract,
                                                   bool firstOfContract, const TAbsenceDays& absenceDays)
{
    // Bonus grants and jubilee awards (uPayrollBonuses.cpp).
    return ::BonusComponents(*this, item, contract, firstOfContract, absenceDays);
}

void TPayrollRepository::ScheduleInputs(TPayrollPrepareInput& input, const TPayrollItem& item,
                                        const TEmploymentContract& contract, const TAbsenceDays& absenceDays)
{
    ScheduleInputsOf(input, item, contract, absenceDays);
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
