/*
 * Keeps PPK records in plain lists that a test fills directly, and serves them both as the store
 * the window writes to and as the data reader the service calculates from. Month, file and notice
 * calls build a service over this same object, so a saved change shows in the next calculation.
 * Saves work on a normalised copy and throw EPayrollError before a list is touched, which leaves
 * the stored data and the caller's record as they were. Apart from FindCompany, the queries on the
 * lists ignore the company id.
 */
#pragma once
// PPK data of one company held in memory, with the saves and refusals the
// window relies on (normalise, validate, one entry a day, read back), and
// the month and files built by the real service from the same records.

#include "domain/uCivilContractHelpers.h"
#include "ppk/uPpkStore.h"

#include <algorithm>

// Objects have to be created with std::make_shared: Service calls shared_from_this, which throws
// std::bad_weak_ptr when no shared_ptr owns the object.
class TPpkFakeStore : public IPpkStore, public IPpkDataReader, public std::enable_shared_from_this<TPpkFakeStore> {
public:
    TCompany CompanyRecord;
    TPpkSettingsList Settings;
    TPpkMembers Members;
    TContractPersons PersonList;
    TEmploymentContracts ContractList;
    TCivilContracts CivilList;
    TPayrollItems Items;
    TContractBills BillList;
    QString DeleteRefusal;  // when set, deletes are refused with it
    // Starts above the Ids that PpkFormTest gives its own entries (1 and 9 to 12), so a saved
    // entry can't take one of them.
    int NextId = 100;

    // The pointer passed on names this object as a data reader but shares the existing ownership,
    // so the service keeps the store alive without becoming a second, separate owner that would
    // delete it.
    TPpkService Service() { return TPpkService(std::shared_ptr<IPpkDataReader>(shared_from_this(), this)); }

    // IPpkDataReader
    bool FindCompany(qint32 id, TCompany& c) override
    {
        c = id == CompanyRecord.Id ? CompanyRecord : TCompany();
        return id == CompanyRecord.Id;
    }
    TPpkSettingsList PpkSettings(qint32) override { return GetPpkSettings(0); }
    TPpkMembers PpkMembers(qint32) override { return Members; }
    TContractPersons Persons(qint32) override { return PersonList; }
    TEmploymentContracts Contracts(qint32) override { return ContractList; }
    // The year is ignored and the items of all dates come back, so picking those of a month is
    // left to the caller.
    TPayrollItems PayrollItems(qint32, int) override { return Items; }
    TContractBills Bills(qint32, int, int) override { return BillList; }

    // IPpkFileSource
    TPpkMonth PpkMonth(qint32 c, int y, int m) override { return Service().PpkMonth(c, y, m); }
    TPpkFile PpkFile(qint32 c, int y, int m, int g) override { return Service().PpkFile(c, y, m, g); }
    TPpkRegistrationFiles PpkRegistrationFiles(qint32 c, int y, int m) override
    {
        return Service().PpkRegistrationFiles(c, y, m);
    }
    TPpkDeclarationFiles PpkDeclarationFiles(qint32 c, int y, int m) override
    {
        return Service().PpkDeclarationFiles(c, y, m);
    }

    // IPpkStore
    TPpkSettingsList GetPpkSettings(qint32) override
    {
        // Sorts a copy, so Settings itself stays in the order of the saves; two entries of the
        // same day are ordered by Id.
        TPpkSettingsList list = Settings;
        std::stable_sort(list.begin(), list.end(), [](const TPpkSettings& a, const TPpkSettings& b) {
            return a.ValidFrom != b.ValidFrom ? a.ValidFrom < b.ValidFrom : a.Id < b.Id;
        });
        return list;
    }
    TPpkMembers GetPpkMembers(qint32, qint32 personId) override
    {
        TPpkMembers list;
        // Taken by value so that the name can be filled in without changing the stored entry. A
        // personId of 0 selects everybody, and a person missing from PersonList gets an empty
        // name.
        for (TPpkMember m : Members)
            if (personId == 0 || m.PersonId == personId) {
                const qsizetype i = TContractPersonArrayHelper::IndexOfId(PersonList, m.PersonId);
                m.PersonName = i < 0 ? QString() : TContractPersonHelper::NameLastFirst(PersonList[i]);
                list << m;
            }
        std::stable_sort(list.begin(), list.end(), [](const TPpkMember& a, const TPpkMember& b) {
            return a.DateFrom != b.DateFrom ? a.DateFrom < b.DateFrom : a.Id < b.Id;
        });
        return list;
    }
    void SavePpkSettings(TPpkSettings& s, const QString&) override
    {
        TPpkSettings n = TPpkSettingsHelper::Normalized(s);
        const TPayrollValidationResult v = ValidatePpkSettings(n);
        if (!v.Valid)
            throw EPayrollError(v.Message);
        // The entry's own Id is left out of the comparison, so an edit may keep its day. This runs
        // after the validation, so an invalid entry reports its own error first.
        for (const TPpkSettings& o : Settings)
            if (o.Id != n.Id && o.ValidFrom == n.ValidFrom)
                throw EPayrollError(QStringLiteral("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe."));
        if (n.Id == 0) {
            n.Id = NextId++;
            Settings << n;
        } else {
            Settings[TPpkSettingsArrayHelper::IndexOf(Settings, n.Id)] = n;
        }
        s = n;
    }
    void SavePpkMember(TPpkMember& m, const QString&) override
    {
        TPpkMember n = TPpkMemberHelper::Normalized(m);
        const TPayrollValidationResult v = ValidatePpkMember(n);
        if (!v.Valid)
            throw EPayrollError(v.Message);
        if (n.Id == 0) {
            n.Id = NextId++;
            Members << n;
        } else {
            Members[TPpkMemberArrayHelper::IndexOf(Members, n.Id)] = n;
        }
        // Reading back gives the caller the new Id together with PersonName, which GetPpkMembers
        // fills in.
        const TPpkMembers read = GetPpkMembers(0, n.PersonId);
        m = read[TPpkMemberArrayHelper::IndexOf(read, n.Id)];
    }
    void DeletePpkSettings(qint32 id) override
    {
        if (!DeleteRefusal.isEmpty())
            throw EPayrollError(DeleteRefusal);
        Settings.removeIf([id](const TPpkSettings& s) { return s.Id == id; });
    }
    void DeletePpkMember(qint32 id) override
    {
        if (!DeleteRefusal.isEmpty())
            throw EPayrollError(DeleteRefusal);
        Members.removeIf([id](const TPpkMember& m) { return m.Id == id; });
    }
    TPpkRates PpkRatesOn(qint32 personId, const QDate& day) override
    {
        TContractPerson p;
        return FindPerson(personId, p) ? PpkRatesForPerson(Members, Settings, p, day) : TPpkRates();
    }
    TPpkNotices PpkNotices(qint32 companyId, const QDate& day) override { return Service().PpkNotices(companyId, day); }
    TContractPersons GetEmployees(qint32) override { return PersonList; }
    bool FindPerson(qint32 id, TContractPerson& p) override
    {
        const qsizetype i = TContractPersonArrayHelper::IndexOfId(PersonList, id);
        p = i < 0 ? TContractPerson() : PersonList[i];
        return i >= 0;
    }
    TEmploymentContracts GetContracts(qint32) override { return ContractList; }
    TCivilContracts GetCivilContracts(qint32) override { return CivilList; }
};
