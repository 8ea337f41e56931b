// Reads of a month for all the persons of a company at once: a month's ZUS
// reports ask for the absence days of every insured person, and most of
// them have no absence in the month at all.
#include "payroll/storage/uPayrollCalcCache.h"

#include "core/uDataModule.h"
#include "core/uDbRow.h"

#include <QSet>

QHash<qint32, TAbsenceDays> TPayrollRepository::AbsenceDaysTouching(qint32 companyId, const QList<qint32>& persons,
                                                                    const QDate& from, const QDate& to)
{
    QHash<qint32, TAbsenceDays> days;
    if (persons.isEmpty() || !from.isValid() || !to.isValid() || from > to)
        return days;
    // The persons asked for with an absence touching the range; each is
    // priced with every absence of theirs, not only those touching it (sick
    // pay before the benefit, leave limits), exactly as AbsenceDays does for
    // one person, through the reads the absences window prices many with.
    const QSet<qint32> asked(persons.cbegin(), persons.cend());
    QList<qint32> touching;
    {
        TDbRow row = FConnection->Select(
            QStringLiteral("SELECT DISTINCT na.id_umowa_wykonawca FROM nieobecnosc na JOIN umowa_wykonawca nw ON nw.id = "
                           "na.id_umowa_wykonawca WHERE nw.id_firma = :firma AND na.data_od <= :do AND na.data_do >= :od "
                           "ORDER BY na.id_umowa_wykonawca"),
            {{QStringLiteral("firma"), companyId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), to}});
        while (row.Next())
            if (asked.contains(row.IntAt(0)))
                touching.append(row.IntAt(0));
    }
    for (TPersonAbsenceDays& d : PriceAbsentPersons(companyId, touching, false))
        days.insert(d.PersonId, std::move(d.Days));
    return days;
}
