// How far back an approval reads its persons' items. A person's three years
// of item rows were most of what an approval of a large company read, while
// the calculation of a draft counts only the items of its own list month,
// of its payment year and of the payment month before, and of older items
// only what they deducted on the person's titles (read apart, as sums). A
// person whose calculation may count more of older items (sick pay and
// benefits, whose base chains back over absences of any year; leave that
// began long before; the leave equivalent, whose leave year starts with the
// first item; contract bills) is read whole.
#include "payroll/storage/uPayrollCalcCache.h"

#include "core/uDataModule.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

QDate FirstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

}  // namespace

TPayrollRepository::TPersonGroup TPayrollRepository::GroupOf(const QList<qint32>& persons, const QString& prefix)
{
    TPersonGroup group;
    group.Persons = persons;
    QStringList marks;
    marks.reserve(persons.size());
    group.Params.reserve(persons.size());
    for (qsizetype n = 0; n < persons.size(); ++n) {
        const QString name = prefix + QString::number(n);
        marks.append(u':' + name);
        group.Params.append({name, persons[n]});
    }
    group.In = QStringLiteral(" IN (") + marks.join(u',') + u')';
    return group;
}

void TPayrollRepository::LimitItemsToReach(qint32 payrollId)
{
    FCache->ForgetItemsReach();
    if (!FCache->KeepsItems())
        return;
    // Every draft list of the list's persons: their items are the ones
    // calculated, and the approved items checked are those their figures
    // can reach (the same list month or payment year, the payment month
    // after).
    TCalcCache::TItemsReach reach;
    {
        TDbRow row = FConnection->Select(
            QStringLiteral("SELECT l.rok, l.miesiac, l.data_wyplaty FROM lista_plac l WHERE l.stan <> :zatwierdzona "
                           "AND EXISTS (SELECT 1 FROM lista_plac_pozycja p WHERE p.id_lista_plac = l.id AND "
                           "p.id_umowa_wykonawca IN (SELECT o.id_umowa_wykonawca FROM lista_plac_pozycja o WHERE "
                           "o.id_lista_plac = :lista))"),
            {{P(u"zatwierdzona"), TPayrollStatusHelper::Code(prsApproved)}, {P(u"lista"), payrollId}});
        while (row.Next()) {
            const QDate month(row.Int(u"rok"), row.Int(u"miesiac"), 1);
            const QDate paid = row.Date(u"data_wyplaty");
            if (!month.isValid() || !paid.isValid())
                return;
            // The list month, the payment year's earlier payments and the
            // payment month before.
            const QDate listReach = std::min({month, QDate(paid.year(), 1, 1), FirstOfMonth(paid).addMonths(-1)});
            const QDate last = month.addMonths(1).addDays(-1);
            reach.Reach = reach.Reach.isValid() ? std::min(reach.Reach, listReach) : listReach;
            reach.From = reach.From.isValid() ? std::min(reach.From, month) : month;
            reach.To = reach.To.isValid() ? std::max(reach.To, last) : last;
        }
    }
    if (!reach.Reach.isValid())
        return;
    // An approved item paid within the reach counts the items of its own
    // list month, however long before it that month was.
    {
        TDbRow row = FConnection->Select(
            QStringLiteral("SELECT MIN(rok * 100 + miesiac) AS m FROM lista_plac WHERE data_wyplaty >= :od"),
            {{P(u"od"), reach.Reach}});
        if (row.Next() && !row.IsNull(u"m")) {
            const int m = row.Int(u"m");
            const QDate month(m / 100, m % 100, 1);
            if (month.isValid() && month < reach.Reach)
                reach.Reach = month;
        }
    }
    reach.FromId = FirstItemIdFrom(reach.Reach, true);
    if (reach.FromId == 0)
        return;
    FCache->ItemsReach = reach;
}

// Item ids grow as items are added: from the first item of a list of the
// month or later (or, with `paid`, paid from its first day on) every item of
// such a list is read, and any item added later to an older list, which only
// adds to what is read. 0: there is no such item.
qint32 TPayrollRepository::FirstItemIdFrom(const QDate& month, bool paid)
{
    TSqlParams params{{P(u"rok"), month.year()}, {P(u"rok2"), month.year()}, {P(u"miesiac"), month.month()}};
    if (paid)
        params.append({P(u"od"), month});
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT MIN(p.id) AS id FROM lista_plac_pozycja p WHERE p.id_lista_plac IN (SELECT l.id FROM "
                       "lista_plac l WHERE l.rok > :rok OR (l.rok = :rok2 AND l.miesiac >= :miesiac)") +
            (paid ? QStringLiteral(" OR l.data_wyplaty >= :od)") : QStringLiteral(")")),
        params);
    return row.Next() && !row.IsNull(u"id") ? row.Int(u"id") : 0;
}

qint32 TPayrollRepository::ItemsFromIdOf(qint32 personId, bool hasBills)
{
    TCalcCache::TItemsReach& reach = FCache->ItemsReach;
    // Bills are recalculated with the items of any day.
    if (hasBills)
        return 0;
    const auto readContracts = [this](qsizetype turn) { ReadContractsAhead(turn); };
    const auto readTitles = [this](qsizetype turn) { ReadDeductionTitlesAhead(turn); };
    const auto readAbsences = [this](qsizetype turn) { ReadAbsencesAhead(turn); };
    const TDeductionTitles* titles = FCache->Ahead(FCache->DeductionTitlesAhead, personId, readTitles);
    const TEmploymentContracts* contracts = FCache->Ahead(FCache->ContractsAhead, personId, readContracts);
    const TAbsences* absences = FCache->Ahead(FCache->AbsencesAhead, personId, readAbsences);
    if (!titles || !contracts || !absences)
        return 0;
    for (const TEmploymentContract& c : *contracts)
        if (c.EndDate.isValid() && c.EndDate >= reach.From && c.EndDate <= reach.To)
            return 0;
    QDate personReach = reach.Reach;
    for (const TAbsence& a : *absences) {
        // The top-up of a maternity benefit counts days of any month.
        if (a.Kind == akMaternity || !a.DateFrom.isValid() || !a.DateTo.isValid())
            return 0;
        if (a.DateTo < reach.From || a.DateFrom > reach.To)
            continue;
        // Leave is paid from the twelve months before the month it began.
        if (IsPaidLeaveKind(a.Kind)) {
            personReach = std::min(personReach, FirstOfMonth(a.DateFrom).addMonths(-12));
            continue;
        }
        if (a.Kind == akUnpaidLeave || a.Kind == akExcusedUnpaid || a.Kind == akUnexcused)
            continue;
        return 0;
    }
    if (personReach == reach.Reach)
        return reach.FromId;
    auto at = reach.FromIdOfMonth.find(personReach);
    if (at == reach.FromIdOfMonth.end())
        at = reach.FromIdOfMonth.emplace(personReach, FirstItemIdFrom(personReach, false)).first;
    return at->second == 0 ? reach.FromId : std::min(reach.FromId, at->second);
}

QSet<qint32> TPayrollRepository::PersonsWithBills(const TPersonGroup& group)
{
    QSet<qint32> persons;
    TDbRow row = FConnection->Select(QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM umowa_rachunek WHERE "
                                                    "id_umowa_wykonawca") +
                                         group.In,
                                     group.Params);
    while (row.Next())
        persons.insert(row.Int(u"id_umowa_wykonawca"));
    return persons;
}

TPayrollItems TPayrollRepository::ReadGroupItems(const TPersonGroup& group, qsizetype expected)
{
    if (FCache->ItemsReach.FromId == 0)
        return QueryItems(QStringLiteral("p.id_umowa_wykonawca") + group.In, group.Params, true, expected, false);
    // The persons by the first item read of each (0: every item).
    const QSet<qint32> withBills = PersonsWithBills(group);
    std::map<qint32, QList<qint32>> byFirst;
    for (qint32 person : group.Persons) {
        const qint32 fromId = ItemsFromIdOf(person, withBills.contains(person));
        byFirst[fromId].append(person);
        if (fromId > 0)
            FCache->ItemsFrom.insert(person, fromId);
    }
    TPayrollItems items;
    items.reserve(expected);
    for (const auto& [fromId, persons] : byFirst) {
        TPersonGroup part = GroupOf(persons, QStringLiteral("r"));
        QString condition = QStringLiteral("p.id_umowa_wykonawca") + part.In;
        if (fromId > 0) {
            condition += QStringLiteral(" AND p.id >= :od_pozycji");
            part.Params.append({P(u"od_pozycji"), fromId});
            ReadDeductedUnread(persons, fromId);
        }
        items += QueryItems(condition, part.Params, true, 0, false);
    }
    return items;
}

void TPayrollRepository::ReadDeductedUnread(const QList<qint32>& persons, qint32 fromId)
{
    QList<qint32> withTitles;
    for (qint32 person : persons) {
        const auto titles = FCache->DeductionTitlesAhead.find(person);
        if (titles == FCache->DeductionTitlesAhead.end() || !titles->second.isEmpty())
            withTitles.append(person);
    }
    if (withTitles.isEmpty())
        return;
    TPersonGroup part = GroupOf(withTitles, QStringLiteral("t"));
    part.Params.append({P(u"od_pozycji"), fromId});
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT p.id_umowa_wykonawca, d.id_potracenie, d.kwota FROM lista_plac_potracenie d JOIN "
                       "lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja WHERE p.id_umowa_wykonawca") +
            part.In + QStringLiteral(" AND p.id < :od_pozycji"),
        part.Params);
    while (row.Next())
        FCache->DeductedUnread[{row.IntAt(0), row.IntAt(1)}] += row.MoneyAt(2);
}

Currency TPayrollRepository::DeductedBeforeKeptItems(qint32 personId, qint32 titleId) const
{
    if (!FCache->KeepsItems() || FCache->ItemsFromOf(personId) == 0)
        return {};
    return FCache->DeductedUnread.value({personId, titleId});
}
