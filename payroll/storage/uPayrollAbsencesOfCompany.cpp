// The absences of a company's persons and the priced days of many persons at
// once (the absences window), read with one statement for the absences and
// one for the items they are priced from, instead of two for every person.
#include "payroll/storage/uPayrollCalcCache.h"

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

}  // namespace

void TPayrollRepository::ReadAbsentPersons(qint32 companyId, std::map<qint32, TAbsences>& absences,
                                           std::map<qint32, TPayrollItems>& items)
{
    // A person's own reads take the absences and items by person alone; the
    // person belongs to the company, so the company's persons bound both.
    const QString persons = QStringLiteral("(SELECT o.id FROM umowa_wykonawca o WHERE o.id_firma = :id_firma)");
    const TSqlParams company{{P(u"id_firma"), companyId}};
    absences.clear();
    items.clear();
    for (const TAbsence& a : QueryAbsences(QStringLiteral("n.id_umowa_wykonawca IN ") + persons, company))
        absences[a.PersonId].append(a);
    if (absences.empty())
        return;
    // By item id within each person, as the person's own read gives them.
    for (const TPayrollItem& i :
         QueryItems(QStringLiteral("p.id_umowa_wykonawca IN (SELECT a.id_umowa_wykonawca FROM nieobecnosc a WHERE "
                                   "a.id_umowa_wykonawca IN ") +
                        persons + u')',
                    company))
        items[i.PersonId].append(i);
}

QList<TPayrollRepository::TPersonAbsenceDays> TPayrollRepository::AbsenceDaysOf(qint32 companyId,
                                                                                const QList<qint32>& personIds)
{
    QList<TPersonAbsenceDays> result;
    if (personIds.isEmpty())
        return result;
    TCalcScope scope(*this);
    std::map<qint32, TAbsences> absences;
    std::map<qint32, TPayrollItems> items;
    ReadAbsentPersons(companyId, absences, items);
    result.reserve(personIds.size());
    for (const qint32 personId : personIds) {
        TPersonAbsenceDays days;
        days.PersonId = personId;
        const auto absent = absences.find(personId);
        if (absent != absences.end()) {
            try {
                TPersonReadScope reads(*this);
                days.Days = CalculateAbsenceDays(personId, items[personId], absent->second);
            } catch (const EPayrollError& e) {
                days.Days.clear();
                days.Error = e.message();
            }
        }
        result.append(days);
    }
    return result;
}
