// The absences of a company's persons and the priced days of many persons at
// once (the absences window), read with one statement for the absences and
// one for the items they are priced from, instead of two for every person.
#include "payroll/storage/uPayrollCalcCache.h"

#include <QSet>
#include <QStringList>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

}  // namespace

void TPayrollRepository::ReadAbsentPersons(qint32 companyId, const QList<qint32>& personIds,
                                           std::map<qint32, TAbsences>& absences,
                                           std::map<qint32, TPayrollItems>& items)
{
    absences.clear();
    items.clear();
    // A person's own reads take the absences and items by person alone; the
    // person belongs to the company, so the company's persons bound the absences.
    const QSet<qint32> wanted(personIds.cbegin(), personIds.cend());
    for (const TAbsence& a :
         QueryAbsences(QStringLiteral("n.id_umowa_wykonawca IN (SELECT o.id FROM umowa_wykonawca o WHERE o.id_firma = "
                                      ":id_firma)"),
                       {{P(u"id_firma"), companyId}}))
        if (wanted.contains(a.PersonId))
            absences[a.PersonId].append(a);

    // The items of the given persons with absences, a hundred persons a
    // statement; the list is padded with 0 (no person), so that one prepared
    // statement serves every read. By item id within each person, as the
    // person's own read gives them.
    constexpr int Chunk = 100;
    static const QString condition = [] {
        QStringList names;
        for (int i = 0; i < Chunk; ++i)
            names << QStringLiteral(":o%1").arg(i);
        return QStringLiteral("p.id_umowa_wykonawca IN (") + names.join(QStringLiteral(", ")) + u')';
    }();
    QList<qint32> absent;
    for (const auto& [personId, list] : absences)
        absent.append(personId);
    for (qsizetype from = 0; from < absent.size(); from += Chunk) {
        TSqlParams params;
        for (int i = 0; i < Chunk; ++i)
            params.append({QStringLiteral("o%1").arg(i), from + i < absent.size() ? absent[from + i] : 0});
        for (const TPayrollItem& i : QueryItems(condition, params))
            items[i.PersonId].append(i);
    }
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
    ReadAbsentPersons(companyId, personIds, absences, items);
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
