// The items the days of the absences window are priced from: of a large
// employer's years of lists only the months that the pricing of the
// absences shown can reach, the older months read only for the few persons
// whose pricing might reach them.
//
// The pricing of a person's days reads items only
// - for leave, from the twelve months before the month of the leave's first day;
// - for a sickness base, from the twelve months before the month of the
//   chain's first day and the periodic bonuses paid for periods that end in
//   the year before that day's year or in the four quarters before its
//   quarter, with the days of the months of those periods;
// - for the first month that counts as employment (when no contract is in
//   force on the base's first day), from any month.
// A chain of sickness takes the base of the benefit days before it when less
// than a full calendar month lies between, so an absence close before a
// shown one reaches as far as that one. Each person's items are therefore
// read from one month before the earliest month any of this can reach for
// the shown absences; a person whose pricing might reach further (a chain
// that began before, the opening data of an earlier program, a bonus for a
// period reaching back or paid ahead, no item in that month to count as
// employment) gets all items, as their own read gives them.
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollPricingRows.h"

#include "core/uDataModule.h"
#include "core/uSqlDialect.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uSicknessBase.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <vector>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

int MonthIndex(int year, int month) { return year * 12 + month - 1; }
int MonthIndex(const QDate& day) { return MonthIndex(day.year(), day.month()); }

// The earliest month whose items the pricing of a day from `day` on reads
// for its base or its rate, bar the periods of bonuses and the first month
// of employment: the bonus windows start no later than the twelve months
// before it.
int EarliestMonthReached(const QDate& day)
{
    const int quarter = day.year() * 12 + ((day.month() - 1) / 3) * 3;
    return std::min(quarter - 12, MonthIndex(day.year() - 1, 1));
}

// The kinds whose days may take a sickness base, and so carry one on to the
// next benefit days.
bool TakesBase(TAbsenceKind kind)
{
    return IsSicknessKind(kind) || kind == akCare || kind == akMaternity || kind == akRehabilitation;
}

// More days than any break that keeps a base (a break without a full
// calendar month) or a chain (the next day).
constexpr int BaseKeepingBreak = 62;

// What the days of a person's absences ending on or after a day are priced
// from: the earliest first day of those of them paid as leave, and of those
// of a kind that takes a base and every absence of such a kind close enough
// before one of them.
struct TDaysReach {
    QDate Leave;
    QDate LastLeave;
    QDate Base;
};

TDaysReach DaysReach(const TAbsences& absences, const QDate& from)
{
    TDaysReach reach;
    QDate& chain = reach.Base;
    for (const TAbsence& a : absences) {
        if (!a.DateFrom.isValid() || !a.DateTo.isValid() || a.DateTo < from)
            continue;
        if (IsPaidLeaveKind(a.Kind)) {
            if (!reach.Leave.isValid() || a.DateFrom < reach.Leave)
                reach.Leave = a.DateFrom;
            if (!reach.LastLeave.isValid() || a.DateFrom > reach.LastLeave)
                reach.LastLeave = a.DateFrom;
        }
        if (TakesBase(a.Kind) && (!chain.isValid() || a.DateFrom < chain))
            chain = a.DateFrom;
    }
    if (!chain.isValid())
        return reach;
    for (bool moved = true; moved;) {
        moved = false;
        for (const TAbsence& a : absences)
            if (a.DateFrom.isValid() && a.DateTo.isValid() && TakesBase(a.Kind) && a.DateFrom < chain &&
                a.DateTo >= chain.addDays(-BaseKeepingBreak)) {
                chain = a.DateFrom;
                moved = true;
            }
    }
    return reach;
}

bool IsPeriodicBonus(TBonusPeriod period) { return period == bnpQuarterly || period == bnpAnnual; }

// The first month of the period a bonus is paid for.
int BonusFirstMonth(const TPayComponent& c)
{
    return c.ForFrom.isValid() ? MonthIndex(c.ForFrom)
                               : MonthIndex(c.ForTo) - TBonusPeriodHelper::Months(c.BonusPeriod) + 1;
}

}  // namespace

void TPayrollRepository::ReadItemsReached(qint32 companyId, const QDate& from,
                                          const std::map<qint32, TAbsences>& absences,
                                          std::map<qint32, TPayrollItems>& items)
{
    using namespace PricingRows;
    items.clear();
    // Every person whose shown days reach no earlier than those of the
    // period's first day is read from `cut` on; the others in full.
    const int reached = EarliestMonthReached(from);
    const int cut = reached - 1;
    // A person whose days take no base needs only the twelve months before
    // the month of each leave's first day, one whose days take neither no
    // item.
    QHash<qint32, qsizetype> slotOf;
    std::vector<qint32> slotPersons;
    std::vector<int> fromMonth, toMonth;  // of the items each person needs
    std::vector<char> bases;     // whether the person's days take a base
    std::vector<char> whole;
    QList<qint32> wholePersons;
    for (const auto& [personId, list] : absences) {
        const TDaysReach reach = DaysReach(list, from);
        if (!reach.Base.isValid() && !reach.Leave.isValid())
            continue;  // nothing priced from items
        const int leaveFrom = reach.Leave.isValid() ? MonthIndex(reach.Leave) - 12 : INT_MAX;
        if (leaveFrom < cut || (reach.Base.isValid() && EarliestMonthReached(reach.Base) < reached)) {
            wholePersons.append(personId);
            continue;
        }
        slotOf.insert(personId, qsizetype(slotPersons.size()));
        slotPersons.push_back(personId);
        fromMonth.push_back(reach.Base.isValid() ? cut : leaveFrom);
        toMonth.push_back(reach.Base.isValid() ? INT_MAX : MonthIndex(reach.LastLeave) - 1);
        bases.push_back(reach.Base.isValid() ? 1 : 0);
        whole.push_back(0);
    }
    // Only a person whose days take a base reads the periods of bonuses and
    // the first month of employment.
    const auto readWhole = [&](qint32 personId) {
        const auto slot = slotOf.constFind(personId);
        if (slot != slotOf.cend() && bases[std::size_t(*slot)] && !whole[std::size_t(*slot)]) {
            whole[std::size_t(*slot)] = 1;
            wholePersons.append(personId);
        }
    };
    // A sickness chain carried over from an earlier program starts before
    // any absence here.
    for (const TPayrollOpening& o : GetOpenings(companyId, 0))
        readWhole(o.PersonId);

    const TSqlParams approved{{P(u"stan_zatwierdzona"), TPayrollStatusHelper::Code(prsApproved)},
                              {P(u"od_miesiaca"), cut}};
    TApprovedLists lists;
    qsizetype companyLists = 0;
    {
        TKeptRow rowKept = SelectKept(QStringLiteral("SELECT id, rok, miesiac, id_firma FROM lista_plac WHERE stan = "
                                                     ":stan_zatwierdzona AND rok * 12 + miesiac - 1 >= :od_miesiaca"),
                                      approved);
        companyLists = lists.InsertRows(*rowKept, companyId);
    }
    // The persons with items of the approved months before the cut, by their
    // contracts (from the lists' index alone).
    QSet<qint32> earlierContracts;
    {
        TKeptRow rowKept = SelectKept(
            QStringLiteral("SELECT DISTINCT p.id_umowa_o_prace FROM lista_plac_pozycja p WHERE p.id_lista_plac IN "
                           "(SELECT id FROM lista_plac WHERE stan = :stan_zatwierdzona AND rok * 12 + miesiac - 1 < "
                           ":od_miesiaca)"),
            approved);
        TDbRow& r = *rowKept;
        while (r.Next())
            earlierContracts.insert(r.IntAt(0));
    }
    std::vector<char> hasEarlier(slotPersons.size(), 0);
    if (!earlierContracts.isEmpty()) {
        TKeptRow rowKept = SelectKept(QStringLiteral("SELECT id, id_umowa_wykonawca FROM umowa_o_prace"), {});
        TDbRow& r = *rowKept;
        while (r.Next())
            if (earlierContracts.contains(r.IntAt(0)))
                if (const auto slot = slotOf.constFind(r.IntAt(1)); slot != slotOf.cend())
                    hasEarlier[std::size_t(*slot)] = 1;
    }

    // The items of every list from the cut on, of any state, so that a
    // component of none of them is known to be of an earlier month or of a
    // list not approved.
    std::vector<TPayrollItems> personLists(slotPersons.size());
    std::vector<std::pair<qsizetype, qsizetype>> where;  // slot, index
    std::vector<qint32> itemAt;                          // by item id: its place in `where`, or -1
    std::vector<char> scanned;                           // by item id
    const auto grow = [&](qint32 id) {
        if (std::size_t(id) >= scanned.size()) {
            scanned.resize(std::size_t(id) + 1 + scanned.size() / 2, 0);
            itemAt.resize(scanned.size(), -1);
        }
    };
    {
        // In the order of the table from the first item of those lists (found
        // in the lists' index alone), the lists checked row by row: through
        // the lists' index each row is fetched from elsewhere in the file,
        // which took longer than passing over the earlier months' rows.
        const QString kept = QStringLiteral(" IN (SELECT id FROM lista_plac WHERE rok * 12 + miesiac - 1 >= "
                                            ":od_miesiaca)");
        const TSqlParams fromCut{{P(u"od_miesiaca"), cut}};
        const QVariant firstItem = FConnection->GetValue(
            QStringLiteral("SELECT MIN(p.id) FROM lista_plac_pozycja p WHERE p.id_lista_plac") + kept, fromCut);
        const QString listColumn =
            IsSqlite(*FConnection) ? QStringLiteral("+p.id_lista_plac") : QStringLiteral("p.id_lista_plac");
        TSqlParams params = fromCut;
        params.append({P(u"od_pozycji"), firstItem.isNull() ? 0 : ReadInt64(firstItem)});
        TKeptRow rowKept = SelectKept(ItemOwnColumns() +
                                          QStringLiteral(" FROM lista_plac_pozycja p WHERE p.id >= :od_pozycji AND ") +
                                          listColumn + kept,
                                      params);
        TDbRow& r = *rowKept;
        while (r.Next()) {
            const qint32 id = r.IntAt(0);
            if (id <= 0)
                continue;
            grow(id);
            scanned[std::size_t(id)] = 1;
            const auto slot = slotOf.constFind(r.IntAt(ItemPersonColumn));
            if (slot == slotOf.cend())
                continue;
            const TApprovedList* list = lists.Find(r.IntAt(ItemListColumn));
            if (!list || list->Index < fromMonth[std::size_t(*slot)] || list->Index > toMonth[std::size_t(*slot)])
                continue;
            // Room for an item of every list read (as many as a person with
            // one contract has).
            TPayrollItems& personItems = personLists[std::size_t(*slot)];
            AppendApprovedItem(r, personItems, *list, companyLists);
            itemAt[std::size_t(id)] = qint32(where.size());
            where.emplace_back(*slot, personItems.size() - 1);
        }
    }
    std::vector<TPayrollItem*> itemOf;
    itemOf.reserve(where.size());
    for (const auto& [slot, index] : where)
        itemOf.push_back(personLists[std::size_t(slot)].data() + index);

    // Components in the order of their ids, as each person's own read gives
    // them to each item. A bonus of a period that may fall in a window read
    // must have every month of its period read; one of an item of an
    // earlier approved month (paid ahead) needs that month.
    std::vector<qint32> paidAhead;
    {
        TKeptRow rowKept = SelectKept(ComponentColumns() + QStringLiteral("ORDER BY s.id"), {});
        TDbRow& r = *rowKept;
        TDbTextPool names;
        while (r.Next()) {
            const qint32 id = r.IntAt(0);
            const bool known = id > 0 && std::size_t(id) < scanned.size();
            if (known && itemAt[std::size_t(id)] >= 0) {
                const qint32 at = itemAt[std::size_t(id)];
                TPayrollItem& item = *itemOf[std::size_t(at)];
                TPayComponent& c = item.Components.emplaceBack();
                c.ItemId = item.Id;
                ReadComponentRow(r, c, names);
                if (IsPeriodicBonus(c.BonusPeriod) && c.ForTo.isValid() && MonthIndex(c.ForTo) >= reached &&
                    BonusFirstMonth(c) < cut)
                    readWhole(slotPersons[std::size_t(where[std::size_t(at)].first)]);
                continue;
            }
            if (known && scanned[std::size_t(id)])
                continue;
            if (!IsPeriodicBonus(TBonusPeriodHelper::FromCode(r.IntAt(ComponentPeriodColumn))))
                continue;
            const QDate forTo = r.DateAt(ComponentForToColumn);
            if (forTo.isValid() && MonthIndex(forTo) >= reached)
                paidAhead.push_back(id);
        }
    }
    for (const qint32 id : paidAhead) {
        TKeptRow rowKept = SelectKept(QStringLiteral("SELECT p.id_umowa_wykonawca FROM lista_plac_pozycja p JOIN "
                                                     "lista_plac l ON l.id = p.id_lista_plac WHERE p.id = :id AND "
                                                     "l.stan = :stan_zatwierdzona"),
                                      {{P(u"id"), id}, approved.first()});
        TDbRow& r = *rowKept;
        while (r.Next())
            readWhole(r.IntAt(0));
    }

    // The month before the windows counts as employment wherever earlier
    // months do, so that the first month of employment stays before every
    // window.
    for (std::size_t s = 0; s < slotPersons.size(); ++s) {
        if (whole[s] || !bases[s] || !hasEarlier[s])
            continue;
        TPayrollItems ofCut;
        for (const TPayrollItem& item : personLists[s])
            if (MonthIndex(item.Year, item.Month) == cut)
                ofCut.append(item);
        const TSicknessBaseMonths months = TSicknessBaseCalc::MonthsFromItems(ofCut, {});
        if (months.isEmpty() || (months.first().RequiredDays <= 0 && !months.first().FullMonth))
            readWhole(slotPersons[s]);
    }

    // Each person's items by id, as their own read gives them.
    for (std::size_t s = 0; s < slotPersons.size(); ++s) {
        if (whole[s])
            continue;
        TPayrollItems& list = personLists[s];
        for (TPayrollItem& item : list)
            SortComponents(item);
        const auto byId = [](const TPayrollItem& a, const TPayrollItem& b) { return a.Id < b.Id; };
        if (!std::is_sorted(list.cbegin(), list.cend(), byId))
            std::stable_sort(list.begin(), list.end(), byId);
        if (!list.isEmpty())
            items.emplace(slotPersons[s], std::move(list));
    }
    ForChunks(companyId, wholePersons, [&](const TSqlParams& params) {
        const TSqlParams own(params.cbegin() + 1, params.cend());
        for (TPayrollItem& i : QueryPricingItems(QStringLiteral("p.id_umowa_wykonawca") + PersonsIn(), own))
            items[i.PersonId].append(std::move(i));
    });
}
