#pragma once
// The PPK window's store over the payroll repository of the session: the
// settings, entries, rates, month and notices come from payroll storage, the
// files from the PPK file builders fed with the stored records.

#include "ppk/uPpkService.h"
#include "ppk/uPpkStore.h"

#include <memory>

class TPayrollRepository;

class TPpkPayrollStore : public IPpkStore {
public:
    // The repository is not owned and must outlive the store.
    explicit TPpkPayrollStore(TPayrollRepository& repository);

    TPpkSettingsList GetPpkSettings(qint32 companyId) override;
    TPpkMembers GetPpkMembers(qint32 companyId, qint32 personId) override;
    void SavePpkSettings(TPpkSettings& settings, const QString& userName) override;
    void SavePpkMember(TPpkMember& member, const QString& userName) override;
    void DeletePpkSettings(qint32 id) override;
    void DeletePpkMember(qint32 id) override;
    TPpkRates PpkRatesOn(qint32 personId, const QDate& day) override;
    TPpkNotices PpkNotices(qint32 companyId, const QDate& day) override;
    TContractPersons GetEmployees(qint32 companyId) override;
    bool FindPerson(qint32 personId, TContractPerson& person) override;
    TEmploymentContracts GetContracts(qint32 companyId) override;
    TCivilContracts GetCivilContracts(qint32 companyId) override;
    void SetProgress(std::function<void(int done, int total)> progress) override;

    TPpkMonth PpkMonth(qint32 companyId, int year, int month) override;
    TPpkFile PpkFile(qint32 companyId, int year, int month, int groupIndex) override;
    TPpkRegistrationFiles PpkRegistrationFiles(qint32 companyId, int year, int month) override;
    TPpkDeclarationFiles PpkDeclarationFiles(qint32 companyId, int year, int month) override;

private:
    TPayrollRepository& FRepository;
    TPpkService FFiles;
};
