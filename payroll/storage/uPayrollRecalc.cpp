// Draft items never go stale and approved lists never change: every change
// that can alter a person's pay recalculates the person's draft items (and
// contract bills) in its own transaction, and is refused when the result of
// an approved item (on its stored components) or of an approved bill,
// calculated afresh before and after the change, would differ.
#include "payroll/storage/uPayrollCalcCache.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

}  // namespace

void TPayrollRepository::RecalculateItems(qint32 personId, const QDate& fromDate)
{
    TPersonReadScope scope(*this, personId);
    const int startYear = fromDate.isValid() ? fromDate.year() : 0;
    const auto recalculated = [&](const TPayrollItem& i) {
        return i.PayrollStatus != prsApproved && (i.Year >= startYear || i.PaymentDate.year() >= startYear) &&
               (FKeptFiguresList == 0 || i.PayrollId != FKeptFiguresList);
    };
    if (FCache->KeepsItems() && FCache->ItemsPersonId == personId) {
        // The person's items are kept as they stand: they tell whether there
        // is a draft to recalculate.
        if (std::none_of(FCache->PersonItems.cbegin(), FCache->PersonItems.cend(), recalculated))
            return;
    } else if (FCache->KeepsBatch()) {
        // A person with no draft item to recalculate has nothing read.
        TKeptRow draftsKept = SelectKept(
            QStringLiteral("SELECT COUNT(*) AS n FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
                           "WHERE p.id_umowa_wykonawca = :id AND l.stan <> :zatwierdzona AND (l.rok >= :rok OR "
                           "l.data_wyplaty >= :od)"),
            {{P(u"id"), personId}, {P(u"zatwierdzona"), TPayrollStatusHelper::Code(prsApproved)}, {P(u"rok"), startYear}, {P(u"od"), QDate(std::max(startYear, 1), 1, 1)}});
        TDbRow& drafts = *draftsKept;
        if (drafts.Next() && drafts.Int64(u"n") == 0)
            return;
    }
    TPayrollItems items = GetPersonItems(personId);
    if (items.isEmpty())
        return;
    const TContractBills bills = PersonBills(personId);
    const TAbsenceDays days = CalculateAbsenceDays(personId, CachedAbsences(personId), items);
    // Kept items usually come in their order already, and stay shared.
    if (!std::is_sorted(items.cbegin(), items.cend(), ItemPaidBefore))
        std::stable_sort(items.begin(), items.end(), ItemPaidBefore);

    // Two passes: an item of an earlier payment may take figures from a
    // later list month (and the other way round), so the second pass settles
    // what the first one changed. Each result replaces its item at once. A
    // lone draft takes nothing from another item the pass changes, and a
    // calculation of its own result gives that result again, so it needs
    // one pass (the plain path keeps both, for the tests that compare).
    const auto drafts = std::count_if(items.cbegin(), items.cend(), recalculated);
    const int passes = FCache->KeepsBatch() && drafts == 1 ? 1 : 2;
    QList<bool> noted(items.size(), false);
    for (int pass = 0; pass < passes; ++pass)
        for (qsizetype n = 0; n < items.size(); ++n) {
            const TPayrollItem& stored = items.at(n);
            if (!recalculated(stored))
                continue;
            TPayrollItem item = stored;
            CalculateWith(item, items, bills, true, days);
            if (passes == 1) {
                // The lone draft: no other calculation reads its result.
                StoreItemResult(item);
                ItemsStored(personId, {item.Id});
                return;
            }
            items[n] = item;
            noted[n] = true;
        }
    QList<qint32> stored;
    for (qsizetype n = 0; n < items.size(); ++n)
        if (noted[n]) {
            StoreItemResult(items[n]);
            stored.append(items[n].Id);
        }
    ItemsStored(personId, stored);
}

TPayrollItems TPayrollRepository::KeptPersonItems(qint32 personId)
{
    if (FCache->ItemsPersonId == personId && !FCache->StoredItems.isEmpty()) {
        // The items stored since take their figures as the database now
        // gives them.
        TPayrollItems& kept = FCache->PersonItems;
        const QList<qint32> stored = std::exchange(FCache->StoredItems, {});
        for (qint32 id : stored) {
            const TPayrollItems fresh = QueryItems(QStringLiteral("p.id = :id"), {{P(u"id"), id}});
            const int at = TPayrollItemArrayHelper::IndexOfId(kept, id);
            if (fresh.size() != 1 || at < 0) {
                FCache->ForgetItems();
                break;
            }
            kept[at] = fresh.first();
        }
    }
    if (FCache->ItemsPersonId != personId) {
        FCache->ForgetItems();
        auto ahead = FCache->ItemsAhead.find(personId);
        if (ahead == FCache->ItemsAhead.end()) {
            const qsizetype turn = FCache->TurnAhead(personId);
            if (turn >= 0) {
                ReadItemsAhead(turn);
                ahead = FCache->ItemsAhead.find(personId);
            }
        }
        if (ahead != FCache->ItemsAhead.end()) {
            FCache->PersonItems = std::move(ahead->second);
            FCache->ItemsAhead.erase(ahead);
        } else if (const qint32 fromId = FCache->ItemsFromOf(personId)) {
            // As the group read the person's items.
            FCache->PersonItems = QueryItems(QStringLiteral("p.id_umowa_wykonawca = :id AND p.id >= :od_pozycji"),
                                             {{P(u"id"), personId}, {P(u"od_pozycji"), fromId}});
        } else {
            FCache->PersonItems = QueryItems(QStringLiteral("p.id_umowa_wykonawca = :id"), {{P(u"id"), personId}});
        }
        FCache->ItemsPersonId = personId;
    }
    return FCache->PersonItems;
}

void TPayrollRepository::PersonsInTurn(const QList<qint32>& persons)
{
    FCache->ForgetItemsAhead();
    if (FCache->KeepsItems())
        FCache->SetPersonsAhead(persons);
}

// The items of a group of persons from their turn on, in one read: a
// person's items of every list lie on pages of their own, and the items of
// the persons next to each other on a list share them.
void TPayrollRepository::ReadItemsAhead(qsizetype from)
{
    // Each person's items stay in the order of their ids, as a read of the
    // person alone gives them.
    // The group before tells about how many items a group has.
    // The items are read for their recalculation, which makes the notes of
    // missing indicators of each item it calculates and stores, and reads
    // no other item's: the notes, a long text on every item of a month an
    // indicator lacks, would be most of the bytes read.
    // A copy: telling which persons are read whole reads their contracts
    // and absences ahead, from their own turns.
    const TPersonGroup group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->ItemsAhead, group,
        [&] {
            TPayrollItems items = ReadGroupItems(group, FCache->GroupItemsRead);
            FCache->GroupItemsRead = items.size();
            return items;
        },
        [](const TPayrollItem& item) { return item.PersonId; });
}

// Made once for the group: each of the group's reads names it.
const TPayrollRepository::TPersonGroup& TPayrollRepository::PersonGroupAhead(qsizetype from)
{
    constexpr qsizetype GroupSize = 50;
    if (FCache->GroupAheadFrom == from)
        return FCache->GroupAhead;
    FCache->GroupAheadFrom = from;
    FCache->GroupAhead = GroupOf(FCache->PersonsAhead.mid(from, GroupSize), QStringLiteral("o"));
    return FCache->GroupAhead;
}

TPayrollItems TPayrollRepository::ItemPlacesOf(qint32 personId)
{
    if (FCache->KeepsItems() && FCache->ItemsPersonId == personId)
        return FCache->PersonItems;
    TPayrollItems places = PersonItemPlaces(personId);
    // The places of the items the person's items are read from.
    if (const qint32 fromId = FCache->KeepsItems() ? FCache->ItemsFromOf(personId) : 0)
        places.erase(std::remove_if(places.begin(), places.end(), [&](const TPayrollItem& i) { return i.Id < fromId; }),
                     places.end());
    return places;
}

void TPayrollRepository::ItemsStored(qint32 personId, const QList<qint32>& itemIds)
{
    // Items read ahead of their turn and stored meanwhile are read again.
    if (!itemIds.isEmpty())
        FCache->ItemsAhead.erase(personId);
    if (!FCache->KeepsItems() || FCache->ItemsPersonId != personId)
        return;
    // Many items stored: the next use reads the person's items anew.
    if (FCache->StoredItems.size() + itemIds.size() > 2) {
        FCache->ForgetItems();
        return;
    }
    FCache->StoredItems += itemIds;
}

// A list approved (or not) within the scope: its kept items take the list's
// state as stored.
void TPayrollRepository::ListStatusChanged(qint32 payrollId)
{
    // Items read ahead carry the list's state of their read.
    FCache->ForgetItemsAhead();
    if (!FCache->KeepsItems() || FCache->ItemsPersonId == 0)
        return;
    TPayroll payroll;
    if (!FindPayrollHeading(payrollId, payroll)) {
        FCache->ForgetItems();
        return;
    }
    for (TPayrollItem& item : FCache->PersonItems)
        if (item.PayrollId == payrollId)
            item.PayrollStatus = payroll.Status;
}

bool TPayrollRepository::PersonHasBills(qint32 personId)
{
    TKeptRow countKept = SelectKept(QStringLiteral("SELECT COUNT(*) AS n FROM umowa_rachunek WHERE id_umowa_wykonawca = :id"),
                                    {{P(u"id"), personId}});
    TDbRow& count = *countKept;
    return !count.Next() || count.Int64(u"n") > 0;
}

void TPayrollRepository::RecalculatePerson(qint32 personId, const QDate& fromDate)
{
    TCalcScope scope(*this);
    RecalculateItems(personId, fromDate);
    if (!PersonHasBills(personId))
        return;
    try {
        FPersons->RecalculateBills(personId, fromDate);
    } catch (const ECivilContractError& e) {
        throw EPayrollError(e.message());
    }
    // The items take figures from the bills of their month.
    RecalculateItems(personId, fromDate);
}

TPayrollRepository::TApprovedResult TPayrollRepository::ApprovedResultOf(const TPayrollItem& stored,
                                                                         const TPayrollItems& items,
                                                                         const TContractBills& bills)
{
    // The stored components, hours and days stay; the totals, PPK,
    // deductions, rates and statement are those of this moment.
    TPayrollItem copy = stored;
    CalculateWith(copy, items, bills, false, {});
    TApprovedResult result{copy.Id, copy.PayrollNumber, TPayrollItemHelper::ZusTotal(copy), copy.Tax, copy.Net,
                           TPayrollItemHelper::PpkTotal(copy), ItemMoneyFigures(copy), {}};
    for (const TItemDeduction& d : copy.Deductions)
        result.Deductions.append({d.TitleId, d.Amount});
    return result;
}

TPayrollRepository::TApprovedResults TPayrollRepository::ApprovedResultsOf(qint32 personId, bool withBills)
{
    TPersonReadScope scope(*this, personId);
    TApprovedResults results;
    if (withBills) {
        // Approved bills too are compared afresh before and after a change,
        // never with their stored figures: those of a bill approved under an
        // older rule of calculation are no reason to refuse.
        results.WithBills = true;
        try {
            results.Bills = FPersons->ApprovedBillResultsOf(personId);
        } catch (const ECivilContractError& e) {
            throw EPayrollError(e.message());
        }
    }
    const TPayrollItems items = GetPersonItems(personId);
    if (std::none_of(items.begin(), items.end(),
                     [](const TPayrollItem& i) { return i.PayrollStatus == prsApproved; }))
        return results;
    const TContractBills bills = PersonBills(personId);
    for (const TPayrollItem& stored : items)
        if (stored.PayrollStatus == prsApproved)
            results.Items.append(ApprovedResultOf(stored, items, bills));
    return results;
}

namespace {

// Whether an approved item's figures can follow from another item's: what
// the calculation of an item counts of the person's other items (the
// month's bases, the year-to-date bases and thresholds of the payment year,
// the employer's PPK of the month before, and, where the person has
// deduction titles, what was deducted before in any year). `other` may be a
// draft or an item not stored yet.
enum class TFollows { No, Yes, ByDeductions };

TFollows FollowsFrom(const TPayrollItem& approved, const TPayrollItem& other)
{
    const QDate paid = approved.PaymentDate;
    if (TPayrollItemHelper::YearMonth(other) == TPayrollItemHelper::YearMonth(approved) ||
        !other.PaymentDate.isValid() || !paid.isValid() || SameMonth(other.PaymentDate, paid))
        return TFollows::Yes;
    if (other.PaymentDate > paid)
        return TFollows::No;
    if (other.PaymentDate.year() == paid.year() || SameMonth(other.PaymentDate, paid.addMonths(-1)))
        return TFollows::Yes;
    return TFollows::ByDeductions;
}

}  // namespace

// Where each of the person's items stands, as far as the reach of a write
// goes: its list, status, month and payment day, without its figures.
TPayrollItems TPayrollRepository::PersonItemPlaces(qint32 personId)
{
    TPayrollItems places;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT p.id, p.id_lista_plac, l.stan, l.rok, l.miesiac, l.data_wyplaty, l.numer FROM "
                       "lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE p.id_umowa_wykonawca = "
                       ":id ORDER BY p.id"),
        {{P(u"id"), personId}});
    TDbRow& row = *rowKept;
    while (row.Next()) {
        TPayrollItem item;
        item.Id = row.Int(u"id");
        item.PayrollId = row.Int(u"id_lista_plac");
        item.PersonId = personId;
        item.PayrollStatus = TPayrollStatusHelper::FromCode(row.Int(u"stan"));
        item.Year = row.Int(u"rok");
        item.Month = row.Int(u"miesiac");
        item.PaymentDate = row.Date(u"data_wyplaty");
        item.PayrollNumber = row.Text(u"numer");
        places.append(item);
    }
    return places;
}

TPayrollRepository::TApprovedResults TPayrollRepository::ReachableResultsOf(qint32 personId, const TWriteReach& reach)
{
    TPersonReadScope scope(*this, personId);
    // Contract bills are recalculated with the items from any day and count
    // in them: the person's every approved item stays in the proof.
    if (PersonHasBills(personId))
        return ApprovedResultsOf(personId);
    TApprovedResults results;
    results.Narrowed = true;
    const TPayrollItems places = ItemPlacesOf(personId);
    // Only the figures of these items change, besides the inputs from the
    // day of the reach: approved items are never stored by a recalculation.
    TPayrollItems changing;
    for (const TPayrollItem& item : reach.Added)
        if (item.PersonId == personId)
            changing.append(item);
    for (const TPayrollItem& item : places)
        if (item.PayrollStatus != prsApproved)
            changing.append(item);
    std::optional<bool> deductions;
    const auto reached = [&](const TPayrollItem& approved) {
        if (reach.InputsFrom.isValid() && (!approved.PaymentDate.isValid() || approved.PaymentDate >= reach.InputsFrom))
            return true;
        for (const TPayrollItem& other : changing)
            switch (FollowsFrom(approved, other)) {
            case TFollows::Yes: return true;
            case TFollows::No: break;
            case TFollows::ByDeductions:
                // Read only when it matters.
                if (!deductions)
                    deductions = !PersonDeductionTitles(personId).isEmpty();
                if (*deductions)
                    return true;
                break;
            }
        return false;
    };
    QList<qint32> proved;
    for (const TPayrollItem& place : places) {
        if (place.PayrollStatus != prsApproved)
            continue;
        results.Approved.append(place.Id);
        if (reached(place))
            proved.append(place.Id);
    }
    if (proved.isEmpty())
        return results;
    const TPayrollItems items = GetPersonItems(personId);
    for (const TPayrollItem& stored : items)
        if (stored.PayrollStatus == prsApproved && proved.contains(stored.Id))
            results.Items.append(ApprovedResultOf(stored, items, {}));
    return results;
}

void TPayrollRepository::RequireApprovedUnchanged(qint32 personId, const TApprovedResults& snapshot)
{
    if (snapshot.WithBills) {
        TPersonReadScope scope(*this, personId);
        try {
            FPersons->RequireApprovedBillsUnchanged(personId, snapshot.Bills);
        } catch (const ECivilContractError& e) {
            throw EPayrollError(e.message());
        }
    }
    const auto refuse = [](const QString& number) {
        return EPayrollError(
            QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac %1 (składki lub zaliczka "
                           "pracownika, wpłaty PPK albo potrącenia) - najpierw cofnij zatwierdzenie listy %1.")
                .arg(number));
    };
    const auto differs = [&](const TApprovedResult& now) {
        const auto before = std::find_if(snapshot.Items.begin(), snapshot.Items.end(),
                                         [&](const TApprovedResult& r) { return r.Id == now.Id; });
        // An item approved since the snapshot has no figures to compare with:
        // the change cannot be shown to leave it as approved.
        // Revenue, exempt revenue and PPK income may change while the tax
        // stays (the youth relief): every stored figure is compared.
        return before == snapshot.Items.end() || before->Zus != now.Zus || before->Tax != now.Tax ||
               before->Net != now.Net || before->Ppk != now.Ppk || before->Figures != now.Figures ||
               before->Deductions != now.Deductions;
    };
    if (!snapshot.Narrowed) {
        for (const TApprovedResult& now : ApprovedResultsOf(personId, false).Items)
            if (differs(now))
                throw refuse(now.PayrollNumber);
        return;
    }
    // The items out of the write's reach were shown unchanged when the
    // snapshot was taken; the others are calculated again.
    TPersonReadScope scope(*this, personId);
    if (snapshot.Items.isEmpty()) {
        const TPayrollItems places = ItemPlacesOf(personId);
        for (const TPayrollItem& place : places)
            if (place.PayrollStatus == prsApproved && !snapshot.Approved.contains(place.Id))
                throw refuse(place.PayrollNumber);
        return;
    }
    const TPayrollItems items = GetPersonItems(personId);
    const TContractBills bills = PersonBills(personId);
    for (const TPayrollItem& stored : items) {
        if (stored.PayrollStatus != prsApproved)
            continue;
        const bool proved = std::any_of(snapshot.Items.begin(), snapshot.Items.end(),
                                        [&](const TApprovedResult& r) { return r.Id == stored.Id; });
        if (!proved && snapshot.Approved.contains(stored.Id))
            continue;
        if (!proved || differs(ApprovedResultOf(stored, items, bills)))
            throw refuse(stored.PayrollNumber);
    }
}

TPayrollRepository::TSnapshot TPayrollRepository::Snapshot(const QList<qint32>& persons)
{
    return Snapshot(persons, TWriteReach{});
}

TPayrollRepository::TSnapshot TPayrollRepository::Snapshot(const QList<qint32>& persons, const TWriteReach& reach)
{
    TSnapshot snapshot;
    // The plain path (kept reads off) proves every approved item, for the
    // tests that compare the two.
    const bool narrow = reach.Known && FCache->Enabled;
    for (qint32 person : persons)
        snapshot.append({person, narrow ? ReachableResultsOf(person, reach) : ApprovedResultsOf(person)});
    return snapshot;
}

void TPayrollRepository::RecalculateAndCheck(const TSnapshot& snapshot, const QDate& fromDate)
{
    TItemsKeptScope items(*this);
    QList<qint32> persons;
    persons.reserve(snapshot.size());
    for (const auto& [person, results] : snapshot)
        persons.append(person);
    PersonsInTurn(persons);
    for (qsizetype n = 0; n < snapshot.size(); ++n) {
        RecalculatePerson(snapshot[n].first, fromDate);
        RequireApprovedUnchanged(snapshot[n].first, snapshot[n].second);
        if (FProgress)
            FProgress(int(n + 1), int(snapshot.size()));
    }
}

void TPayrollRepository::ChangeAndRecalculate(const QList<qint32>& persons, const std::function<void()>& change)
{
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // Without a change of its own the items read for the snapshot serve
        // the recalculation as well.
        std::optional<TItemsKeptScope> items;
        if (!change)
            items.emplace(*this);
        // The approved results are taken under the write lock: a list
        // approved by another user just before is in them, and the change
        // that would alter it is refused.
        const TSnapshot snapshot = Snapshot(persons, change ? TWriteReach{} : DraftsOnly());
        if (change)
            change();
        RecalculateAndCheck(snapshot, QDate());
    });
}

void TPayrollRepository::RecalculatePayroll(qint32 payrollId)
{
    TPayroll l;
    if (!FindPayroll(payrollId, l))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    RequireEditablePeriod(l);
    if (l.Status == prsApproved)
        throw EPayrollError(
            QStringLiteral("Lista płac %1 jest zatwierdzona - przeliczenie po cofnięciu zatwierdzenia.").arg(l.Number));
    ChangeAndRecalculate(PayrollPersons(payrollId), {});
}

QList<qint32> TPayrollRepository::CompanyPersons(qint32 companyId)
{
    QList<qint32> persons;
    TDbRow row = FConnection->Select(QStringLiteral("SELECT DISTINCT p.id_umowa_wykonawca FROM lista_plac_pozycja p JOIN "
                                                    "lista_plac l ON l.id = p.id_lista_plac WHERE l.id_firma = :id_firma"),
                                     {{P(u"id_firma"), companyId}});
    while (row.Next())
        persons.append(row.Int(u"id_umowa_wykonawca"));
    return persons;
}

void TPayrollRepository::RecalculateCompany(qint32 companyId, const TPayrollProgressFunc& progress)
{
    RequirePayroll(companyId);
    TCalcScope scope(*this);
    // The company's progress is told by persons of the company, not by the
    // one person of each transaction.
    TPayrollProgressFunc told = std::exchange(FProgress, {});
    const auto restore = qScopeGuard([&] { FProgress = std::move(told); });
    QList<qint32> persons = CompanyPersons(companyId);
    std::sort(persons.begin(), persons.end());
    // Persons go in batches of one transaction each: a commit for every
    // person would cost as much as its calculation, while a batch still
    // holds the database only for a moment at a time. Each person keeps its
    // own snapshot and recheck. When a person is refused, the batch is
    // rolled back and its persons are gone through again one transaction
    // each, so what was recalculated before the refused person stays.
    constexpr qsizetype BatchPersons = 50;
    constexpr qint64 BatchMilliseconds = 250;
    // The persons of a commit are all told, even when the progress stops
    // the work at the first of them: the last count told is then the number
    // of persons stored, which is what the clerk is told of a stopped run.
    const auto tell = [&](qsizetype from, qsizetype to) {
        if (!progress)
            return;
        std::exception_ptr stop;
        for (qsizetype n = from; n < to; ++n)
            try {
                progress(int(n + 1), int(persons.size()));
            } catch (...) {
                if (!stop)
                    stop = std::current_exception();
            }
        if (stop)
            std::rethrow_exception(stop);
    };
    qsizetype next = 0;
    while (next < persons.size()) {
        const qsizetype first = next;
        QElapsedTimer batchTime;
        batchTime.start();
        try {
            RunInTransaction([&] {
                do
                    ChangeAndRecalculate({persons[next++]}, {});
                while (next < persons.size() && next - first < BatchPersons &&
                       batchTime.elapsed() < BatchMilliseconds);
            });
        } catch (...) {
            for (next = first; next < persons.size() && next - first < BatchPersons; ++next) {
                ChangeAndRecalculate({persons[next]}, {});
                tell(next, next + 1);
            }
            continue;
        }
        tell(first, next);
    }
}
