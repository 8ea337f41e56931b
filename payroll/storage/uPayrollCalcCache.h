#pragma once
// The reads of the payroll calculation kept for the length of one operation:
// approving a list calculates every approved and draft item of each person
// several times, and each calculation would otherwise read the contract, its
// changes, the person, the statement and two rate sets again.
//
// Rates stay for the whole operation (a payroll write never changes them),
// and on SQLite for the next ones as long as nothing at all is written to
// the database: the item dialog calculates its item again and again.
// What a write of the operation may change (contracts, changes, persons,
// statements) is kept only for one set of passes over one person's items
// (TPersonReadScope) and read afresh by the next one, so the recheck after a
// change never sees the data from before it.

#include "payroll/storage/uPayrollRepository.h"

#include "core/uDataModule.h"

#include <QHash>
#include <map>
#include <optional>
#include <utility>

// Every stored money column of an item, in the order of the columns
// (uPayrollItems.cpp).
QList<Currency> ItemMoneyFigures(const TPayrollItem& item);

// The item's own keys, period and work time from a row that selects them under
// their column names (every read of items shares these).
void ReadItemKeys(const TDbRow& r, TPayrollItem& item);

// The item of the id among items read in the order of their ids (the rows of
// their components and deductions find their item by it); null when none.
TPayrollItem* ItemOfId(TPayrollItems& byId, qint32 id);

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
    // Where the database stood when the outermost operation began, and when
    // the rates and payers above were left for the next one.
    std::optional<TDbChangeStamp> StartStamp;
    std::optional<TDbChangeStamp> KeptStamp;
    void ForgetOperationReads()
    {
        Rates.clear();
        BenefitsPayerPays.clear();
        KeptStamp.reset();
    }
    // Absence days of many persons at once (AbsenceDaysOf): no person has
    // a day of a work schedule, so none is read a person at a time.
    bool NoScheduleDays = false;
    std::map<qint32, TPpkSettingsList> PpkSettings;
    // Of the person whose items are calculated: read once for all the items
    // of a set of passes instead of once an item.
    std::map<qint32, TPersonStatements> StatementLists;
    std::map<qint32, TAbsences> Absences;
    std::map<std::pair<qint32, qint32>, TPpkMembers> PpkMembers;
    // Whether the person has any bonus grant or jubilee award: most have
    // none, and their items then need no bonus reads.
    std::map<qint32, bool> HasBonuses;
    // The person whose data the reads above hold, within a recalculation
    // whose change is already written (0: none, or not known).
    qint32 PersonReadsOf = 0;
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
    // Kept items stored since they were read: their figures are read again
    // when the items are asked for next (their list, status and days are
    // as kept).
    QList<qint32> StoredItems;
    bool KeepsItems() const { return Enabled && ItemsKeptDepth > 0; }
    // The part of the persons' items an approval reads (see
    // TPayrollRepository::LimitItemsToReach): every item from the id
    // FromId on, which holds every item of a list of the month Reach or
    // later, or paid from that day on; further back for leave paid from
    // earlier months. The persons read so are in ItemsFrom with the first
    // id read; the others, and every person when FromId is 0, are read
    // whole.
    struct TItemsReach {
        qint32 FromId = 0;
        QDate Reach, From, To;
        // The first item of a list of the month or later, for the months
        // leave is paid from.
        std::map<QDate, qint32> FromIdOfMonth;
    };
    TItemsReach ItemsReach;
    QHash<qint32, qint32> ItemsFrom;
    qint32 ItemsFromOf(qint32 personId) const { return ItemsFrom.value(personId, 0); }
    // What the items before the first one read deducted on each title of
    // their person (by person and title): all of it was deducted before
    // any item the operation calculates.
    QHash<QPair<qint32, qint32>, Currency> DeductedUnread;
    void ForgetItemsReach()
    {
        ItemsReach = {};
        ItemsFrom.clear();
        DeductedUnread.clear();
    }
    void ForgetItems()
    {
        ItemsPersonId = 0;
        PersonItems.clear();
        StoredItems.clear();
    }
    // The persons a recalculation goes through, in its order: their items
    // are read a group at a time, in one statement for the group, instead
    // of one statement (and its scattered pages) a person. The group read
    // ahead waits here until its person's turn; a person's items stored
    // before that are read again.
    QList<qint32> PersonsAhead;
    // Each person's first turn in PersonsAhead, by hash: it is asked for at
    // every read of every person, and a search of the list made that grow
    // with the square of the company.
    QHash<qint32, qsizetype> TurnsAhead;
    void SetPersonsAhead(const QList<qint32>& persons)
    {
        PersonsAhead = persons;
        TurnsAhead.clear();
        TurnsAhead.reserve(persons.size());
        for (qsizetype turn = 0; turn < persons.size(); ++turn)
            if (!TurnsAhead.contains(persons[turn]))
                TurnsAhead.insert(persons[turn], turn);
    }
    // -1: the person has no turn.
    qsizetype TurnAhead(qint32 personId) const { return TurnsAhead.value(personId, -1); }
    std::map<qint32, TPayrollItems> ItemsAhead;
    // The contracts, PPK entries and deduction titles of the persons of the
    // group read ahead, of every company: nothing writes them while the
    // items are kept (the change of such a recalculation is written before).
    std::map<qint32, TEmploymentContracts> ContractsAhead;
    std::map<qint32, TPpkMembers> PpkMembersAhead;
    std::map<qint32, TDeductionTitles> DeductionTitlesAhead;
    // The person's own row (none when there is no such person).
    std::map<qint32, TContractPersons> PersonsRowsAhead;
    std::map<qint32, TPersonStatements> StatementsAhead;
    std::map<qint32, TAbsences> AbsencesAhead;
    // Of every company, as the contracts.
    std::map<qint32, TPayrollOpenings> OpeningsAhead;
    // Whether the person has a day of a work schedule on any date: most
    // have none, and then no range of dates is read for them.
    std::map<qint32, bool> ScheduledAhead;
    // How many items the group read last had.
    qsizetype GroupItemsRead = 0;
    // The group of the turn GroupAheadFrom on (-1: none made).
    qsizetype GroupAheadFrom = -1;
    TPayrollRepository::TPersonGroup GroupAhead;
    // The person's part of a group read ahead, the group read first when the
    // person is of the turn (null: the person is not).
    template <typename TList, typename TRead>
    const TList* Ahead(std::map<qint32, TList>& ahead, qint32 personId, TRead read)
    {
        if (!KeepsItems() || personId == 0)
            return nullptr;
        auto at = ahead.find(personId);
        if (at == ahead.end()) {
            const qsizetype turn = TurnAhead(personId);
            if (turn < 0)
                return nullptr;
            read(turn);
            at = ahead.find(personId);
        }
        return at != ahead.end() ? &at->second : nullptr;
    }
    // Of a person's rows read ahead, those of the company, in the order of a
    // read of the company's alone.
    template <typename TList>
    static TList OfCompany(const TList& rows, qint32 companyId)
    {
        TList of;
        for (const auto& row : rows)
            if (row.CompanyId == companyId)
                of.append(row);
        return of;
    }
    // A group's read ahead: each person of the group with the rows the
    // query gives the person (a person with none has none read as well).
    template <typename TList, typename TQuery, typename TPersonOf>
    static void ReadAhead(std::map<qint32, TList>& ahead, const TPayrollRepository::TPersonGroup& group,
                          TQuery query, TPersonOf personOf)
    {
        ahead.clear();
        if (group.Persons.isEmpty())
            return;
        for (qint32 person : group.Persons)
            ahead[person];
        auto rows = query();
        // Each person's list is made to its size at once: a person's three
        // years of items would otherwise move several times as it grows.
        std::map<qint32, qsizetype> counts;
        for (const auto& row : std::as_const(rows))
            ++counts[personOf(row)];
        for (const auto& [person, count] : counts)
            ahead[person].reserve(count);
        for (auto& row : rows)
            ahead[personOf(row)].append(std::move(row));
    }
    void ForgetItemsAhead()
    {
        PersonsAhead.clear();
        TurnsAhead.clear();
        ItemsAhead.clear();
        ContractsAhead.clear();
        PpkMembersAhead.clear();
        DeductionTitlesAhead.clear();
        PersonsRowsAhead.clear();
        StatementsAhead.clear();
        AbsencesAhead.clear();
        OpeningsAhead.clear();
        ScheduledAhead.clear();
        GroupAheadFrom = -1;
        GroupAhead = {};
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
        // The company's PPK settings stay from person to person while the
        // items are kept: the change of such a recalculation is written
        // before it begins, and nothing in it writes them.
        if (!KeepsItems())
            PpkSettings.clear();
        StatementLists.clear();
        Absences.clear();
        PpkMembers.clear();
        HasBonuses.clear();
        PersonReadsOf = 0;
    }
};

// One operation: the outermost scope forgets everything when it ends.
class TCalcScope {
public:
    explicit TCalcScope(TPayrollRepository& repository) : FCache(*repository.FCache), FDatabase(repository.FConnection)
    {
        if (FCache.Depth++ == 0) {
            FCache.StartStamp = FCache.Enabled && FDatabase ? FDatabase->ChangeStamp() : std::nullopt;
            if (!FCache.StartStamp || FCache.StartStamp != FCache.KeptStamp)
                FCache.ForgetOperationReads();
        }
    }
    ~TCalcScope()
    {
        if (--FCache.Depth == 0) {
            // Kept only when the operation wrote nothing and nobody else did.
            const std::optional<TDbChangeStamp> end = FCache.StartStamp ? FDatabase->ChangeStamp() : std::nullopt;
            if (end && end == FCache.StartStamp)
                FCache.KeptStamp = end;
            else
                FCache.ForgetOperationReads();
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
    TdmDatabase* FDatabase;
};

// A recalculation of several persons inside its transaction, after the
// change: the only writes to items while it lasts are the stored results of
// the recalculation itself (and the approval of a list), so each person's
// items are read once for all its sets of passes.
class TItemsKeptScope {
public:
    explicit TItemsKeptScope(TPayrollRepository& repository) : FScope(repository), FCache(*repository.FCache)
    {
        if (FCache.ItemsKeptDepth++ == 0) {
            FCache.ForgetItems();
            FCache.ForgetItemsAhead();
            FCache.ForgetItemsReach();
            FCache.PersonReadsOf = 0;
            FCache.PpkSettings.clear();
        }
    }
    ~TItemsKeptScope()
    {
        if (--FCache.ItemsKeptDepth == 0) {
            FCache.ForgetItems();
            FCache.ForgetItemsAhead();
            FCache.ForgetItemsReach();
            FCache.PersonReadsOf = 0;
            FCache.PpkSettings.clear();
        }
    }
    TItemsKeptScope(const TItemsKeptScope&) = delete;
    TItemsKeptScope& operator=(const TItemsKeptScope&) = delete;

private:
    TCalcScope FScope;
    TPayrollRepository::TCalcCache& FCache;
};

// One set of passes over a person's items: the person's data are read
// afresh when it starts. Within a recalculation whose change is already
// written (TItemsKeptScope) nothing writes them any more, so the sets of
// passes over one person in a row (the snapshot, the recalculation and the
// recheck) share them; the next person reads afresh.
class TPersonReadScope {
public:
    explicit TPersonReadScope(TPayrollRepository& repository, qint32 personId = 0) : FScope(repository)
    {
        TPayrollRepository::TCalcCache& cache = *repository.FCache;
        const bool shared = cache.KeepsItems() && personId != 0;
        if (!shared || cache.PersonReadsOf != personId)
            cache.ClearPersonReads();
        cache.PersonReadsOf = shared ? personId : 0;
    }

private:
    TCalcScope FScope;
};
