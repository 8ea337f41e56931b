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
    const TAbsences absences = QueryAbsences(
        QStringLiteral("n.id_umowa_wykonawca IN (SELECT t.id_umowa_wykonawca FROM nieobecnosc t JOIN umowa_wykonawca o "
                       "ON o.id = t.id_umowa_wykonawca WHERE o.id_firma = :firma AND t.data_od <= :do AND t.data_do >= :od)"),
        {{QStringLiteral("firma"), companyId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), to}});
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
    // One operation for all of them: the rates stay read from one person to
    // the next; each person's own data are read afresh.
    TCalcScope operation(*this);
    for (qint32 personId : order) {
        TPersonReadScope scope(*this);
        days.insert(personId, CalculateAbsenceDays(personId, GetPersonItems(personId), byPerson.value(personId)));
    }
    return days;
}
