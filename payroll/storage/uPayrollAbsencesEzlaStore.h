#pragma once
// The staff data of the e-ZLA import over the payroll repository: the import
// reads persons, contracts, absences and their days and writes absences
// through the repository's own operations, inside the repository's
// transaction.

#include "ezla/uEzlaImport.h"

class TPayrollRepository;

class TPayrollEzlaStore : public IEzlaImportStore {
public:
    // The repository is not owned and must outlive the store.
    explicit TPayrollEzlaStore(TPayrollRepository& repository);

    TContractPersons GetEmployees(qint32 companyId) override;
    TEmploymentContracts GetContracts(qint32 companyId) override;
    TAbsences GetAbsences(qint32 companyId) override;
    TAbsenceDays AbsenceDays(qint32 personId) override;
    TPayrollItems GetPersonItems(qint32 personId) override;
    bool FindAbsence(qint32 id, TAbsence& absence) override;
    void SaveAbsence(TAbsence& absence, const QString& user) override;
    void DeleteAbsence(qint32 id, qint32 version) override;
    void InTransaction(const std::function<void()>& work) override;

private:
    TPayrollRepository& FRepository;
};
