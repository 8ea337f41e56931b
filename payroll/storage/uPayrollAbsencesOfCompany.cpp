// The absences of a company's persons and the priced days of many persons at
// once (the absences window), read with one statement for the absences and
// one for the items they are priced from, instead of two for every person.
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollItemColumns.h"
#include "payroll/storage/uPayrollLeaveInputs.h"
#include "payroll/storage/uPayrollPricingRows.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uSqlDialect.h"
#include "domain/uRecordLists.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// "<column> = :id_firma" for a read of a hundred persons, which must only
// check the company of the rows found by person: SQLite would otherwise go
// through the company's index, every row of the company for every hundred
// persons. The unary plus keeps it from the index.
QString CompanyCheck(TdmDatabase& db, const QString& column)
{
    return (IsSqlite(db) ? u'+' + column : column) + QStringLiteral(" = :id_firma");
}

}  // namespace

namespace PricingRows {

// Leave pay and the sickness base count only the items of approved lists
// and, of each, only the fields read here: a large employer's years of
// items are read for the absences window without the other seventy
// columns, the names and the deductions. The item's contract and person
// are kept by the foreign keys, so they need no join. Read by position, in
// the order of the list below (a name looked up in every row of a few
// hundred thousand cost a tenth of the read), the amounts last.
const TItemMoneyColumns& PricingAmounts()
{
    static const TItemMoneyColumns columns{u"godziny_pracy",
                                           u"nadgodziny_50",
                                           u"nadgodziny_100",
                                           u"potracenie_usprawiedliwione",
                                           u"podstawa_spoleczna",
                                           u"emerytalna_ubezpieczony",
                                           u"rentowa_ubezpieczony",
                                           u"chorobowa"};
    return columns;
}

// The item's own columns and amounts; the list's year, month and state after
// them where the list is joined (a company's few lists are otherwise read
// once, so that the items alone are scanned and no list is sought a row).
const QString& ItemOwnColumns()
{
    static const QString columns =
        QStringLiteral("SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, p.okres_od, "
                       "p.okres_do, p.etat_licznik, p.etat_mianownik, p.dni_wymagane, p.dni_przepracowane, "
                       "p.dni_usprawiedliwione, ") +
        PricingAmounts().SelectList(QStringLiteral("p."));
    return columns;
}
constexpr int PricingItemAmountsColumn = 11;

void ReadItemOwnRow(const TDbRow& r, TPayrollItem& i)
{
    i.Id = r.IntAt(0);
    i.PayrollId = r.IntAt(ItemListColumn);
    i.ContractId = r.IntAt(2);
    i.PersonId = r.IntAt(ItemPersonColumn);
    i.PeriodFrom = r.DateAt(4);
    i.PeriodTo = r.DateAt(5);
    i.WorkTimeNumerator = r.IntAt(6);
    i.WorkTimeDenominator = r.IntAt(7);
    i.RequiredDays = r.IntAt(8);
    i.WorkedDays = r.IntAt(9);
    i.JustifiedDays = r.IntAt(10);
    PricingAmounts().Read(r, PricingItemAmountsColumn, i);
}

// The item's id first, then the component's fields, by position.
const QString& ComponentColumns()
{
    static const QString columns =
        QStringLiteral("SELECT s.id_lista_plac_pozycja, s.rodzaj, s.nazwa, s.kwota, s.staly, s.zus, s.chorobowe, "
                       "s.z_umowy, s.kolejnosc, s.okres_premii, s.za_okres_od, s.za_okres_do FROM lista_plac_skladnik s ");
    return columns;
}

void ReadComponentRow(const TDbRow& r, TPayComponent& c, TDbTextPool& names)
{
    c.Kind = TPayComponentKindHelper::FromCode(r.IntAt(1));
    c.Name = r.TextAt(2, names);
    c.Amount = r.MoneyAt(3);
    c.Fixed = r.IntAt(4) == 1;
    c.Zus = r.IntAt(5) == 1;
    c.SicknessBase = r.IntAt(6) == 1;
    c.Auto = r.IntAt(7) == 1;
    c.Order = r.IntAt(8);
    c.BonusPeriod = TBonusPeriodHelper::FromCode(r.IntAt(ComponentPeriodColumn));
    c.ForFrom = r.DateAt(10);
    c.ForTo = r.DateAt(ComponentForToColumn);
}

TPayrollItem& AppendApprovedItem(const TDbRow& r, TPayrollItems& items, const TApprovedList& list, qsizetype room)
{
    if (items.capacity() == 0)
        items.reserve(room);
    TPayrollItem& item = items.emplaceBack();
    ReadItemOwnRow(r, item);
    item.Year = list.Year;
    item.Month = list.Month;
    item.PayrollStatus = prsApproved;
    return item;
}

// Each item's components take their order on the item.
void SortComponents(TPayrollItem& item)
{
    const auto inOrder = [](const TPayComponent& a, const TPayComponent& b) { return a.Order < b.Order; };
    if (!std::is_sorted(item.Components.cbegin(), item.Components.cend(), inOrder))
        std::stable_sort(item.Components.begin(), item.Components.end(), inOrder);
}

// A hundred persons a statement, the list padded with 0 (no person), so
// that one prepared statement serves every read: " IN (:o0, …, :o99)".
const QString& PersonsIn()
{
    static const QString persons = [] {
        QStringList names;
        for (int i = 0; i < Chunk; ++i)
            names << QStringLiteral(":o%1").arg(i);
        return QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + u')';
    }();
    return persons;
}

// `read` for each hundred of the persons, with the company first in its
// parameters and the persons of PersonsIn after it.
void ForChunks(qint32 companyId, const QList<qint32>& ids, const std::function<void(const TSqlParams&)>& read)
{
    for (qsizetype from = 0; from < ids.size(); from += Chunk) {
        TSqlParams params{{P(u"id_firma"), companyId}};
        for (int i = 0; i < Chunk; ++i)
            params.append({QStringLiteral("o%1").arg(i), from + i < ids.size() ? ids[from + i] : 0});
        read(params);
    }
}

}  // namespace PricingRows

namespace {

using namespace PricingRows;

const QString& PricingItemColumns()
{
    static const QString columns =
        ItemOwnColumns() + QStringLiteral(", l.rok, l.miesiac, l.stan AS stan_listy ");
    return columns;
}

void ReadPricingItemRow(const TDbRow& r, TPayrollItem& i)
{
    ReadItemOwnRow(r, i);
    const int list = PricingItemAmountsColumn + PricingAmounts().Count();
    i.Year = r.IntAt(list);
    i.Month = r.IntAt(list + 1);
    i.PayrollStatus = TPayrollStatusHelper::FromCode(r.IntAt(list + 2));
}

}  // namespace

TPayrollItems TPayrollRepository::QueryPricingItems(const QString& condition, const TSqlParams& params)
{
    TSqlParams withStatus = params;
    withStatus.append({P(u"stan_zatwierdzona"), TPayrollStatusHelper::Code(prsApproved)});
    TPayrollItems items;
    {
        TKeptRow rowKept = SelectKept(PricingItemColumns() +
                                          QStringLiteral("FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = "
                                                         "p.id_lista_plac WHERE ") +
                                          condition +
                                          QStringLiteral(" AND l.stan = :stan_zatwierdzona ORDER BY "
                                                         "p.id_umowa_wykonawca, p.id"),
                                      withStatus);
        TDbRow& r = *rowKept;
        while (r.Next())
            ReadPricingItemRow(r, items.emplaceBack());
    }
    if (items.isEmpty())
        return items;
    // The rows come by person and id, in the order of the person index, so
    // that no statement sorts them; each item's components take their order
    // on the item here.
    const QHash<qint32, qsizetype> byId = RecordIndexById(items);
    TKeptRow rowKept = SelectKept(ComponentColumns() +
                                      QStringLiteral("JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                                     "WHERE ") +
                                      condition + QStringLiteral(" ORDER BY p.id_umowa_wykonawca, p.id, s.id"),
                                  params);
    TDbRow& r = *rowKept;
    TDbTextPool names;
    TPayrollItem* const first = items.data();
    while (r.Next()) {
        const auto at = byId.constFind(r.IntAt(0));
        if (at == byId.cend())
            continue;
        TPayrollItem& item = first[*at];
        TPayComponent& c = item.Components.emplaceBack();
        c.ItemId = item.Id;
        ReadComponentRow(r, c, names);
    }
    for (TPayrollItem& item : items)
        SortComponents(item);
    return items;
}

void TPayrollRepository::ReadAbsentPersons(qint32 companyId, const QList<qint32>& personIds,
                                           std::map<qint32, TAbsences>& absences,
                                           std::map<qint32, TPayrollItems>& items, bool forPricing,
                                           const QDate& pricedFrom)
{
    absences.clear();
    items.clear();
    // A person's own reads take the absences and items by person alone,
    // each by first day or id, which the reads below keep within each
    // person.
    const QString& persons = PersonsIn();
    QList<qint32> wanted;
    QSet<qint32> seen;
    for (const qint32 id : personIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            wanted.append(id);
        }
    // Most of the database's persons (the window opening at a large
    // employer): the company's absences in one statement, and every approved
    // item and every component in one each, in the order of their tables,
    // the persons not asked for passed over. A hundred persons at a time go
    // through the persons' indexes and fetch each row from elsewhere in the
    // file, which took twice as long for the same rows. Either way each
    // person gets the same rows in the same order.
    const bool whole = FCache->KeepsBatch() && wanted.size() > 1 &&
                       2 * qint64(wanted.size()) >=
                           ReadInt64(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca")));
    // Only the company's own persons.
    if (whole) {
        for (const TAbsence& a : CompanyAbsences(companyId))
            if (seen.contains(a.PersonId))
                absences[a.PersonId].append(a);
    } else {
        // The person of the absence's join: a list of the company's persons
        // made for every statement grew with the company.
        const QString company = QStringLiteral(" AND ") + CompanyCheck(*FConnection, QStringLiteral("w.id_firma"));
        ForChunks(companyId, wanted, [&](const TSqlParams& params) {
            for (const TAbsence& a : QueryAbsences(QStringLiteral("n.id_umowa_wykonawca") + persons + company, params))
                absences[a.PersonId].append(a);
        });
    }
    if (whole && forPricing && pricedFrom.isValid()) {
        ReadItemsReached(companyId, pricedFrom, absences, items);
        return;
    }
    if (whole && forPricing) {
        const TSqlParams approved{{P(u"stan_zatwierdzona"), TPayrollStatusHelper::Code(prsApproved)}};
        // Each absent person's list is found once a row. The items come in
        // the order of their ids, and so are kept in `ids` for their
        // components. The approved lists, read once: the items alone are scanned, each
        // taking its list's year and month from here.
        TApprovedLists lists;
        qsizetype companyLists = 0;
        {
            TKeptRow rowKept = SelectKept(
                QStringLiteral("SELECT id, rok, miesiac, id_firma FROM lista_plac WHERE stan = :stan_zatwierdzona"),
                approved);
            companyLists = lists.InsertRows(*rowKept, companyId);
        }
        // Each absent person's items go to a slot of one array, made before
        // the scan: the rows of a month come person after person, and a
        // person's list found among a large employer's thousands of map
        // nodes, each between blocks of items, missed the cache at every
        // row. The lists go to their persons once complete.
        QHash<qint32, qsizetype> slotOf;
        slotOf.reserve(absences.size());
        std::vector<qint32> slotPersons;
        slotPersons.reserve(absences.size());
        for (const auto& [personId, list] : absences) {
            slotOf.insert(personId, qsizetype(slotPersons.size()));
            slotPersons.push_back(personId);
        }
        std::vector<TPayrollItems> personLists(slotPersons.size());
        std::vector<qint32> ids;
        std::vector<std::pair<TPayrollItems*, qsizetype>> where;
        {
            TKeptRow rowKept = SelectKept(ItemOwnColumns() + QStringLiteral(" FROM lista_plac_pozycja p ORDER BY p.id"), {});
            TDbRow& r = *rowKept;
            while (r.Next()) {
                const auto slot = slotOf.constFind(r.IntAt(ItemPersonColumn));
                if (slot == slotOf.cend())
                    continue;
                const TApprovedList* list = lists.Find(r.IntAt(ItemListColumn));
                if (!list)
                    continue;
                // Room for an item of every approved list of the company (as
                // many as a person with one contract has).
                TPayrollItems& personItems = personLists[std::size_t(*slot)];
                const TPayrollItem& item = AppendApprovedItem(r, personItems, *list, companyLists);
                ids.push_back(item.Id);
                where.emplace_back(&personItems, personItems.size() - 1);
            }
        }
        if (ids.empty())
            return;
        // Each item found by its place once its person's list is complete,
        // so that a component does not go through the list.
        std::vector<TPayrollItem*> itemOf;
        itemOf.reserve(where.size());
        for (const auto& [list, index] : where)
            itemOf.push_back(list->data() + index);
        // The components come in the order of their ids, which is mostly
        // their items' order: the next one's item is usually the same or the
        // next item, the others are searched.
        TKeptRow rowKept = SelectKept(ComponentColumns() + QStringLiteral("ORDER BY s.id"), {});
        TDbRow& r = *rowKept;
        TDbTextPool names;
        std::size_t at = 0;
        while (r.Next()) {
            const qint32 id = r.IntAt(0);
            if (at >= ids.size() || ids[at] != id) {
                if (at + 1 < ids.size() && ids[at + 1] == id)
                    ++at;
                else {
                    at = std::size_t(std::lower_bound(ids.cbegin(), ids.cend(), id) - ids.cbegin());
                    if (at == ids.size() || ids[at] != id)
                        continue;
                }
            }
            TPayrollItem& item = *itemOf[at];
            TPayComponent& c = item.Components.emplaceBack();
            c.ItemId = item.Id;
            ReadComponentRow(r, c, names);
        }
        for (TPayrollItems& list : personLists)
            for (TPayrollItem& item : list)
                SortComponents(item);
        for (std::size_t s = 0; s < personLists.size(); ++s)
            if (!personLists[s].isEmpty())
                items.emplace(slotPersons[s], std::move(personLists[s]));
        return;
    }
    QList<qint32> absent;
    for (const auto& [personId, list] : absences)
        absent.append(personId);
    ForChunks(companyId, absent, [&](const TSqlParams& params) {
        TSqlParams own(params.cbegin() + 1, params.cend());
        const QString condition = QStringLiteral("p.id_umowa_wykonawca") + persons;
        for (TPayrollItem& i : forPricing ? QueryPricingItems(condition, own) : QueryItems(condition, own, true))
            items[i.PersonId].append(std::move(i));
    });
}

QList<TPayrollRepository::TPersonAbsenceDays> TPayrollRepository::AbsenceDaysOf(qint32 companyId,
                                                                                const QList<qint32>& personIds)
{
    return PriceAbsentPersons(companyId, personIds, true);
}

QList<TPayrollRepository::TPersonAbsenceDays> TPayrollRepository::AbsenceDaysFrom(qint32 companyId,
                                                                                  const QList<qint32>& personIds,
                                                                                  const QDate& from)
{
    return PriceAbsentPersons(companyId, personIds, true, from);
}

QList<TPayrollRepository::TPersonAbsenceDays> TPayrollRepository::PriceAbsentPersons(qint32 companyId,
                                                                                     const QList<qint32>& personIds,
                                                                                     bool keepErrors,
                                                                                     const QDate& from)
{
    // The absences, the approved lists, their items and components and the
    // persons' contracts are read by statements of their own: a commit of
    // another workstation between two of them would price a list's new
    // figures as approved. They are read in one state of the database.
    QList<TPersonAbsenceDays> result;
    if (personIds.isEmpty())
        return result;
    FConnection->RunInReadTransaction([&] { result = PriceAbsentPersonsOfOneState(companyId, personIds, keepErrors, from); });
    return result;
}

QList<TPayrollRepository::TPersonAbsenceDays> TPayrollRepository::PriceAbsentPersonsOfOneState(
    qint32 companyId, const QList<qint32>& personIds, bool keepErrors, const QDate& from)
{
    QList<TPersonAbsenceDays> result;
    TCalcScope scope(*this);
    std::map<qint32, TAbsences> absences;
    std::map<qint32, TPayrollItems> items;
    ReadAbsentPersons(companyId, personIds, absences, items, true, from);
    // For several persons the register and the contracts come from one read
    // each, handed to every person's pricing as its own reads would give
    // them; the window's repricing of one person keeps that person's reads.
    // So are the opening data of the year a person came with, and which
    // contracts have any change of terms (the others have none, and most
    // contracts are such); the persons' work schedules are read a person at
    // a time only if any person has a day of one.
    // By hash: a tree of a large employer's persons, found person by person,
    // missed the cache at each of its levels.
    QHash<qint32, TContractPerson> people;
    QHash<qint32, TEmploymentContracts> contracts;
    QHash<qint32, TPayrollOpenings> openings;
    QSet<qint32> changed;
    const bool setReads = FCache->Keeps() && absences.size() > 1;
    struct TScheduleReads {
        bool& NoDays;
        ~TScheduleReads() { NoDays = false; }
    } scheduleReads{FCache->NoScheduleDays};
    if (setReads) {
        // A few of a large company's persons (a month's absent persons)
        // have their own rows and contracts read, a hundred at a time,
        // rather than the whole company's.
        const qint64 companyPersons = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa_wykonawca WHERE id_firma = :id_firma"), {{P(u"id_firma"), companyId}}));
        if (2 * qint64(absences.size()) >= companyPersons) {
            for (TContractPerson& p : FPersons->PersonsOfCompany(companyId))
                people.emplace(p.Id, std::move(p));
            for (const TEmploymentContract& c : GetContracts(companyId, 0))
                contracts[c.PersonId].append(c);
        } else {
            QList<qint32> absent;
            for (const auto& [personId, list] : absences)
                absent.append(personId);
            ForChunks(companyId, absent, [&](const TSqlParams& params) {
                const TSqlParams own(params.cbegin() + 1, params.cend());
                for (TContractPerson& p : FPersons->FindPersons(PersonsIn(), own))
                    people.emplace(p.Id, std::move(p));
                for (const TEmploymentContract& c :
                     QueryContracts(CompanyCheck(*FConnection, QStringLiteral("u.id_firma")) +
                                        QStringLiteral(" AND u.id_umowa_wykonawca") + PersonsIn(),
                                    params))
                    contracts[c.PersonId].append(c);
            });
        }
        for (const TPayrollOpening& o : GetOpenings(companyId, 0))
            openings[o.PersonId].append(o);
        changed = ContractsWithChanges(*FConnection, companyId);
        FCache->NoScheduleDays =
            ReadInt64(FConnection->GetValue(QStringLiteral(
                "SELECT CASE WHEN EXISTS (SELECT 1 FROM harmonogram_dzien) THEN 1 ELSE 0 END"))) == 0;
    }
    // Each absent person's absences and items found by hash, the trees
    // walked once in their order.
    struct TAbsentPerson {
        const TAbsences* Absences = nullptr;
        const TPayrollItems* Items = nullptr;
    };
    QHash<qint32, TAbsentPerson> absentPersons;
    absentPersons.reserve(qsizetype(absences.size()));
    for (const auto& [personId, list] : absences)
        absentPersons[personId].Absences = &list;
    for (const auto& [personId, list] : items)
        if (const auto at = absentPersons.find(personId); at != absentPersons.end())
            at->Items = &list;
    static const TPayrollItems noItems;
    result.reserve(personIds.size());
    for (const qint32 personId : personIds) {
        TPersonAbsenceDays days;
        days.PersonId = personId;
        const auto absent = absentPersons.constFind(personId);
        if (absent != absentPersons.cend()) {
            try {
                TPersonReadScope reads(*this);
                const auto person = people.constFind(personId);
                if (person != people.cend() && person->CompanyId == companyId) {
                    FCache->Persons.emplace(personId, std::make_pair(true, *person));
                    const auto own = contracts.constFind(personId);
                    const TEmploymentContracts& personContracts =
                        own != contracts.cend() ? *own : TEmploymentContracts();
                    FCache->PersonContracts.emplace(std::make_pair(companyId, personId), personContracts);
                    for (const TEmploymentContract& c : personContracts)
                        if (!changed.contains(c.Id))
                            FCache->Changes.emplace(c.Id, TEmploymentChanges());
                    const auto opened = openings.constFind(personId);
                    FCache->Openings.emplace(personId, opened != openings.cend() ? *opened : TPayrollOpenings());
                }
                days.Days =
                    CalculateAbsenceDays(personId, absent->Items ? *absent->Items : noItems, *absent->Absences);
                // The days of earlier absences were priced from fewer months
                // than they reach, and are not asked for.
                if (from.isValid()) {
                    QSet<qint32> asked;
                    for (const TAbsence& a : *absent->Absences)
                        if (a.DateTo >= from)
                            asked.insert(a.Id);
                    days.Days.removeIf([&](const TAbsenceDay& d) { return !asked.contains(d.AbsenceId); });
                }
            } catch (const EPayrollError& e) {
                if (!keepErrors)
                    throw;
                days.Days.clear();
                days.Error = e.message();
            }
        }
        result.append(days);
    }
    return result;
}
