// Reads of a month for all the persons of a company at once: a month's ZUS
// reports ask for the absence days of every insured person, and most of
// them have no absence in the month at all.
#include "payroll/storage/uPayrollCalcCache.h"

#include <QSet>

QHash<qint32, TAbsenceDays> TPayrollRepository::AbsenceDaysTouching(qint32 companyId, const QList<qint32>& persons,
                                                                    const QDate& from, const QDate& to)
{
    QHash<qint32, TAbsenceDays> days;
    if (persons.isEmpty() || !from.isValid() || !to.isValid() || from > to)
        return days;
    const QSet<qint32> asked(persons.cbegin(), persons.cend());
    // Every absence of the company's persons who have one touching the
    // range, not only those touching it: the days are classified and priced
    // with the person's earlier absences (sick pay before the benefit, leave
    // limits), exactly as AbsenceDays does for one person.
    const QString touching = QStringLiteral(
        "IN (SELECT na.id_umowa_wykonawca FROM nieobecnosc na JOIN umowa_wykonawca nw ON nw.id = na.id_umowa_wykonawca "
        "WHERE nw.id_firma = :firma AND na.data_od <= :do AND na.data_do >= :od)");
    const TSqlParams params{{QStringLiteral("firma"), companyId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), to}};
    const TAbsences absences = QueryAbsences(QStringLiteral("n.id_umowa_wykonawca ") + touching, params);
    // In the order of the read (first day, then id), as PersonAbsences gives
    // each person's.
    QHash<qint32, TAbsences> byPerson;
    QList<qint32> order;
    for (const TAbsence& a : absences) {
        if (!asked.contains(a.PersonId))
            continue;
        auto found = byPerson.find(a.PersonId);
        if (found == byPerson.end()) {
            found = byPerson.insert(a.PersonId, {});
            order.append(a.PersonId);
        }
        found->append(a);
    }
    if (order.isEmpty())
        return days;
    // The items of those persons in one read too (each person's by id, as
    // GetPersonItems gives them), unless a recalculation keeps them: the
    // approved ones alone, with only the fields pricing reads (every column
    // of every year made most of a month's ZUS reports at a large employer).
    QHash<qint32, TPayrollItems> items;
    if (!FCache->KeepsItems()) {
        TPayrollItems read = QueryPricingItems(QStringLiteral("p.id_umowa_wykonawca ") + touching, params);
        for (TPayrollItem& i : read)
            items[i.PersonId].append(std::move(i));
    }
    // One operation for all of them: the rates stay read from one person to
    // the next; each person's own data are read afresh.
    TCalcScope operation(*this);
    for (qint32 personId : order) {
        TPersonReadScope scope(*this);
        days.insert(personId, CalculateAbsenceDays(personId,
                                                   FCache->KeepsItems() ? GetPersonItems(personId) : items.value(personId),
                                                   byPerson.value(personId)));
    }
    return days;
}
