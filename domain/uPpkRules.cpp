#include "domain/uPpkRules.h"

QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day,
                        QDate& employmentStart)
{
    employmentStart = QDate();
    for (const TEmploymentContract& c : contracts)
        if (c.PersonId == personId && TEmploymentContractHelper::ActiveOn(c, day) &&
            (!employmentStart.isValid() || c.StartDate < employmentStart))
            employmentStart = c.StartDate;
    if (!employmentStart.isValid())
        return {};
    // A contract that runs up to the day before the start (or beyond it)
    // continues the same employment; repeat until nothing moves the start.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TEmploymentContract& c : contracts)
            if (c.PersonId == personId && c.StartDate.isValid() && c.StartDate < employmentStart &&
                (!c.EndDate.isValid() || c.EndDate >= employmentStart.addDays(-1))) {
                employmentStart = c.StartDate;
                moved = true;
            }
    }
    return employmentStart.addMonths(3).addDays(-1);
}

QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day)
{
    QDate start;
    return PpkObligationDate(contracts, personId, day, start);
}
