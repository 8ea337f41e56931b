// The absences of a company's persons and the priced days of many persons at
// once (the absences window), read with one statement for the absences and
// one for the items they are priced from, instead of two for every person.
#include "payroll/storage/uPayrollCalcCache.h"

#include <QSet>
#include <QStringList>
#include <functional>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

}  // namespace

void TPayrollRepository::ReadAbsentPersons(qint32 companyId, const QList<qint32>& personIds,
                                           std::map<qint32, TAbsences>& absences,
                                           std::map<qint32, TPayrollItems>& items)
{
    absences.clear();
    items.clear();
    // A hundred persons a statement, the list padded with 0 (no person), so
    // that one prepared statement serves every read. A person's own reads
    // take the absences and items by person alone, each by first day or id,
    // which the reads below keep within each person.
    constexpr int Chunk = 100;
    static const QString persons = [] {
        QStringList names;
        for (int i = 0; i < Chunk; ++i)
            names << QStringLiteral(":o%1").arg(i);
        return QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + u')';
    }();
    const auto byChunks = [&](const QList<qint32>& ids, const std::function<void(const TSqlParams&)>& read) {
        for (qsizetype from = 0; from < ids.size(); from += Chunk) {
            TSqlParams params{{P(u"id_firma"), companyId}};
            for (int i = 0; i < Chunk; ++i)
                params.append({QStringLiteral("o%1").arg(i), from + i < ids.size() ? ids[from + i] : 0});
            read(params);
        }
    };
    QList<qint32> wanted;
    {
        QSet<qint32> seen;
        for (const qint32 id : personIds)
            if (!seen.contains(id)) {
                seen.insert(id);
                wanted.append(id);
            }
    }
    // Only the company's own persons.
    byChunks(wanted, [&](const TSqlParams& params) {
        for (const TAbsence& a : QueryAbsences(QStringLiteral("n.id_umowa_wykonawca") + persons +
                                                   QStringLiteral(" AND n.id_umowa_wykonawca IN (SELECT o.id FROM "
                                                                  "umowa_wykonawca o WHERE o.id_firma = :id_firma)"),
                                               params))
            absences[a.PersonId].append(a);
    });
    QList<qint32> absent;
    for (const auto& [personId, list] : absences)
        absent.append(personId);
    byChunks(absent, [&](const TSqlParams& params) {
        TSqlParams own(params.cbegin() + 1, params.cend());
        for (const TPayrollItem& i : QueryItems(QStringLiteral("p.id_umowa_wykonawca") + persons, own))
            items[i.PersonId].append(i);
    });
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
