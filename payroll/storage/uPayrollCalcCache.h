#pragma once
// The reads of the payroll calculation kept for the length of one operation:
// approving a list calculates every approved and draft item of each person
// several times, and each calculation would otherwise read the contract, its
// changes, the person, the statement and two rate sets again.
//
// Rates stay for the whole operation (a payroll write never changes them).
// What a write of the operation may change (contracts, changes, persons,
// statements) is kept only for one set of passes over one person's items
// (TPersonReadScope) and read afresh by the next one, so the recheck after a
// change never sees the data from before it.

#include "payroll/storage/uPayrollRepository.h"

#include <map>
#include <utility>

struct TPayrollRepository::TCalcCache {
    int Depth = 0;
    // Off: the reads below read per item again and each statement is
    // prepared anew (the plain path the kept reads must match, for tests).
    bool Enabled = true;
    bool Keeps() const { return Depth > 0; }
    bool KeepsBatch() const { return Enabled && Depth > 0; }
    std::map<QDate, TPayrollRates> Rates;
    std::map<qint32, std::pair<bool, TEmploymentContract>> Contracts;
    std::map<qint32, std::pair<bool, TContractPerson>> Persons;
    std::map<qint32, TEmploymentChanges> Changes;
    std::map<std::pair<qint32, QDate>, TPersonStatement> Statements;
    std::map<std::pair<qint32, qint32>, TEmploymentContracts> PersonContracts;
    std::map<qint32, TPayrollOpenings> Openings;
    std::map<qint32, TDeductionTitles> DeductionTitles;
    // Who pays sickness benefits, by company and year: counting the insured
    // reads every contract of the company, so it is done once an operation.
    std::map<std::pair<qint32, int>, bool> BenefitsPayerPays;
    std::map<qint32, TPpkSettingsList> PpkSettings;
    // Of the person whose items are calculated: read once for all the items
    // of a set of passes instead of once an item.
    std::map<qint32, TPersonStatements> StatementLists;
    std::map<qint32, TAbsences> Absences;
    std::map<std::pair<qint32, qint32>, TPpkMembers> PpkMembers;
    // The reads repeated for every person, prepared once for the repository.
    struct TPrepared {
        TDbRow Row;
        bool Busy = false;
    };
    std::map<QString, TPrepared> Prepared;
    // The items of the person being recalculated, kept from one set of
    // passes to the next within a recalculation of several persons
    // (TItemsKeptScope); an item stored meanwhile is read again. One person
    // at a time, so the memory does not grow with the company.
    int ItemsKeptDepth = 0;
    qint32 ItemsPersonId = 0;
    TPayrollItems PersonItems;
    bool KeepsItems() const { return Enabled && ItemsKeptDepth > 0; }
    void ForgetItems()
    {
        ItemsPersonId = 0;
        PersonItems.clear();
    }

    void ClearPersonReads()
    {
        Contracts.clear();
        Persons.clear();
        Changes.clear();
        Statements.clear();
        PersonContracts.clear();
        Openings.clear();
        DeductionTitles.clear();
        PpkSettings.clear();
        StatementLists.clear();
        Absences.clear();
        PpkMembers.clear();
    }
};

// One operation: the outermost scope forgets everything when it ends.
class TCalcScope {
public:
    explicit TCalcScope(TPayrollRepository& repository) : FCache(*repository.FCache) { ++FCache.Depth; }
    ~TCalcScope()
    {
        if (--FCache.Depth == 0) {
            FCache.Rates.clear();
            FCache.BenefitsPayerPays.clear();
            FCache.ClearPersonReads();
            // The prepared statements stay for the next operation: they hold
            // no data and no lock once read to the end (a failed one is
            // dropped), and preparing them again cost a fifth of an item.
        }
    }
    TCalcScope(const TCalcScope&) = delete;
    TCalcScope& operator=(const TCalcScope&) = delete;

private:
    TPayrollRepository::TCalcCache& FCache;
};

// A recalculation of several persons inside its transaction, after the
// change: the only writes to items while it lasts are the stored results of
// the recalculation itself (and the approval of a list), so each person's
// items are read once for all its sets of passes.
class TItemsKeptScope {
public:
    explicit TItemsKeptScope(TPayrollRepository& repository) : FScope(repository), FCache(*repository.FCache)
    {
        if (FCache.ItemsKeptDepth++ == 0)
            FCache.ForgetItems();
    }
    ~TItemsKeptScope()
    {
        if (--FCache.ItemsKeptDepth == 0)
            FCache.ForgetItems();
    }
    TItemsKeptScope(const TItemsKeptScope&) = delete;
    TItemsKeptScope& operator=(const TItemsKeptScope&) = delete;

private:
    TCalcScope FScope;
    TPayrollRepository::TCalcCache& FCache;
};

// One set of passes over a person's items: the person's data are read
// afresh when it starts.
class TPersonReadScope {
public:
    explicit TPersonReadScope(TPayrollRepository& repository) : FScope(repository)
    {
        repository.FCache->ClearPersonReads();
    }

private:
    TCalcScope FScope;
};
