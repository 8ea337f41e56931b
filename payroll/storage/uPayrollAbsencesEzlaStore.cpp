/*
 * Serves the e-ZLA import by forwarding each call to one payroll repository, widening the contract
 * and absence reads from one person to the whole company.
 */
#include "payroll/storage/uPayrollAbsencesEzlaStore.h"

#include "payroll/storage/uPayrollRepository.h"

TPayrollEzlaStore::TPayrollEzlaStore(TPayrollRepository& repository) : FRepository(repository) {}

TContractPersons TPayrollEzlaStore::GetEmployees(qint32 companyId) { return FRepository.GetEmployees(companyId, true); }

// Person 0 asks for the contracts of all the company's persons.
TEmploymentContracts TPayrollEzlaStore::GetContracts(qint32 companyId) { return FRepository.GetContracts(companyId, 0); }

TAbsences TPayrollEzlaStore::GetAbsences(qint32 companyId)
{
    return FRepository.GetAbsences(companyId, 0, QDate(), QDate());
}

TAbsenceDays TPayrollEzlaStore::AbsenceDays(qint32 personId) { return FRepository.AbsenceDays(personId); }

TPayrollItems TPayrollEzlaStore::GetPersonItems(qint32 personId) { return FRepository.GetPersonItems(personId); }

bool TPayrollEzlaStore::FindAbsence(qint32 id, TAbsence& absence) { return FRepository.FindAbsence(id, absence); }

// The absence goes on by non-const reference, so a change the repository makes to it reaches the
// caller.
void TPayrollEzlaStore::SaveAbsence(TAbsence& absence, const QString& user) { FRepository.SaveAbsence(absence, user); }

void TPayrollEzlaStore::DeleteAbsence(qint32 id, qint32 version) { FRepository.DeleteAbsence(id, version); }

// Calls that the work makes on this store reach the same repository that runs the transaction.
void TPayrollEzlaStore::InTransaction(const std::function<void()>& work) { FRepository.RunInTransaction(work); }
