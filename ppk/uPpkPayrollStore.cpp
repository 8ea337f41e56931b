/*
 * Answers the PPK window by forwarding each call to one of two places that share a single payroll
 * repository. Settings, entries, rates, notices, the month, persons and contracts are asked of the
 * repository directly. The three kinds of files go to the service in FFiles, which fetches its
 * input through the reader defined here and so ends up at the same repository. The store keeps no
 * records of its own, so nothing here needs refreshing after a save or delete.
 */
#include "ppk/uPpkPayrollStore.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "payroll/storage/uPayrollRepository.h"

namespace {

// The stored records the file builders are fed with.
class TPayrollPpkReader : public IPpkDataReader {
public:
    // Holds a plain reference and shares no ownership, although the reader itself lives in a
    // shared_ptr: the repository has to outlive both the store and its service.
    explicit TPayrollPpkReader(TPayrollRepository& repository) : FRepository(repository) {}
    bool FindCompany(qint32 companyId, TCompany& company) override
    {
        return FRepository.Companies().FindById(companyId, company);
    }
    TPpkSettingsList PpkSettings(qint32 companyId) override { return FRepository.GetPpkSettings(companyId); }
    // Person id 0 asks for the entries of the whole company, because the builders go through all
    // participants at once.
    TPpkMembers PpkMembers(qint32 companyId) override { return FRepository.GetPpkMembers(companyId, 0); }
    TContractPersons Persons(qint32 companyId) override { return FRepository.Persons().GetPersons(companyId, true); }
    TEmploymentContracts Contracts(qint32 companyId) override { return FRepository.GetContracts(companyId, 0); }
    TPayrollItems PayrollItems(qint32 companyId, int year) override
    {
        return FRepository.GetCompanyItems(companyId, year);
    }
    TContractBills Bills(qint32 companyId, int year, int month) override
    {
        return FRepository.Persons().GetBills(companyId, TContractBillFilterHelper::Make(year, month));
    }

private:
    TPayrollRepository& FRepository;
};

}  // namespace

// The reader is made from the constructor argument and not from FRepository, so it does not depend
// on the order in which the two members are initialised.
TPpkPayrollStore::TPpkPayrollStore(TPayrollRepository& repository)
    : FRepository(repository), FFiles(std::make_shared<TPayrollPpkReader>(repository))
{
}

TPpkSettingsList TPpkPayrollStore::GetPpkSettings(qint32 companyId) { return FRepository.GetPpkSettings(companyId); }
TPpkMembers TPpkPayrollStore::GetPpkMembers(qint32 companyId, qint32 personId)
{
    return FRepository.GetPpkMembers(companyId, personId);
}
void TPpkPayrollStore::SavePpkSettings(TPpkSettings& settings, const QString& userName)
{
    FRepository.SavePpkSettings(settings, userName);
}
void TPpkPayrollStore::SavePpkMember(TPpkMember& member, const QString& userName)
{
    FRepository.SavePpkMember(member, userName);
}
void TPpkPayrollStore::DeletePpkSettings(qint32 id) { FRepository.DeletePpkSettings(id); }
void TPpkPayrollStore::DeletePpkMember(qint32 id) { FRepository.DeletePpkMember(id); }
TPpkRates TPpkPayrollStore::PpkRatesOn(qint32 personId, const QDate& day) { return FRepository.PpkRatesOn(personId, day); }
TPpkNotices TPpkPayrollStore::PpkNotices(qint32 companyId, const QDate& day)
{
    return FRepository.PpkNotices(companyId, day);
}
TContractPersons TPpkPayrollStore::GetEmployees(qint32 companyId) { return FRepository.GetEmployees(companyId, true); }
bool TPpkPayrollStore::FindPerson(qint32 personId, TContractPerson& person)
{
    return FRepository.Persons().FindPerson(personId, person);
}
TEmploymentContracts TPpkPayrollStore::GetContracts(qint32 companyId) { return FRepository.GetContracts(companyId, 0); }
TCivilContracts TPpkPayrollStore::GetCivilContracts(qint32 companyId)
{
    return FRepository.Persons().GetContracts(companyId);
}

void TPpkPayrollStore::SetProgress(std::function<void(int done, int total)> progress)
{
    FRepository.SetProgress(std::move(progress));
}

TPpkMonth TPpkPayrollStore::PpkMonth(qint32 companyId, int year, int month)
{
    // The month comes from the repository, while PpkFile lets the service build a month of its own
    // and pick groupIndex from it. An index taken from this month fits there as long as both put
    // the groups in the same order.
    return FRepository.PpkMonth(companyId, year, month);
}
TPpkFile TPpkPayrollStore::PpkFile(qint32 companyId, int year, int month, int groupIndex)
{
    return FFiles.PpkFile(companyId, year, month, groupIndex);
}
TPpkRegistrationFiles TPpkPayrollStore::PpkRegistrationFiles(qint32 companyId, int year, int month)
{
    return FFiles.PpkRegistrationFiles(companyId, year, month);
}
TPpkDeclarationFiles TPpkPayrollStore::PpkDeclarationFiles(qint32 companyId, int year, int month)
{
    return FFiles.PpkDeclarationFiles(companyId, year, month);
}
