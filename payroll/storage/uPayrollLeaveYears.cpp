// The leave years of many persons at once (the leave cards of a company):
// the same inputs as one person's leave year, read with a few statements for
// the whole company instead of several for every person.
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollLeaveInputs.h"

#include <QSet>
#include <map>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// The persons of the company's register, for the statements below.
const QString PersonsOfCompany =
    QStringLiteral("SELECT o.id FROM umowa_wykonawca o WHERE o.id_firma = :id_firma");

}  // namespace

QSet<qint32> ContractsWithChanges(TdmDatabase& db, qint32 companyId)
{
    QSet<qint32> changed;
    TDbRow row = db.Select(QStringLiteral("SELECT DISTINCT z.id_umowa_o_prace AS id FROM umowa_o_prace_zmiana z JOIN "
                                          "umowa_o_prace c ON c.id = z.id_umowa_o_prace WHERE c.id_firma = :id_firma"),
                           {{P(u"id_firma"), companyId}});
    while (row.Next())
        changed.insert(row.Int(u"id"));
    return changed;
}

QList<TPayrollRepository::TPersonLeaveYear> TPayrollRepository::LeaveYears(qint32 companyId,
                                                                            const QList<qint32>& personIds, int year)
{
    QList<TPersonLeaveYear> result;
    if (personIds.isEmpty())
        return result;
    TCalcScope scope(*this);
    const TSqlParams company{{P(u"id_firma"), companyId}};

    // In the order each person's own reads give them.
    std::map<qint32, TEmploymentContracts> contracts;
    for (const TEmploymentContract& c : GetContracts(companyId, 0))
        contracts[c.PersonId].append(c);
    std::map<qint32, TLeaveAdjustments> adjustments;
    for (const TLeaveAdjustment& k : GetLeaveAdjustments(companyId, 0, 0))
        adjustments[k.PersonId].append(k);
    std::map<qint32, TAbsences> absences;
    std::map<qint32, TPayrollItems> items;
    ReadAbsentPersons(companyId, personIds, absences, items);

    // Most contracts have no change of terms; only those that do are read.
    const QSet<qint32> changed = ContractsWithChanges(*FConnection, companyId);
    const auto changesOf = [&](qint32 contractId) {
        return changed.contains(contractId) ? GetChanges(contractId) : TEmploymentChanges();
    };

    // The earliest list year of each person's items, with the joins of the
    // items' own read, so that the same items count.
    std::map<qint32, int> firstItemYear;
    {
        TDbRow row = FConnection->Select(
            QStringLiteral("SELECT p.id_umowa_wykonawca AS osoba, MIN(l.rok) AS rok FROM lista_plac_pozycja p JOIN "
                           "lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace "
                           "JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE l.rok > 0 AND "
                           "p.id_umowa_wykonawca IN (") +
                PersonsOfCompany + QStringLiteral(") GROUP BY p.id_umowa_wykonawca"),
            company);
        while (row.Next())
            firstItemYear[row.Int(u"osoba")] = row.Int(u"rok");
    }

    static const TEmploymentContracts noContracts;
    static const TLeaveAdjustments noAdjustments;
    result.reserve(personIds.size());
    for (const qint32 personId : personIds) {
        TPersonLeaveYear leave;
        leave.PersonId = personId;
        const auto adjusted = adjustments.find(personId);
        const TLeaveAdjustments& personAdjustments = adjusted != adjustments.end() ? adjusted->second : noAdjustments;
        try {
            TAbsenceDays days;
            const auto absent = absences.find(personId);
            if (absent != absences.end()) {
                TPersonReadScope personReads(*this);
                days = CalculateAbsenceDays(personId, items[personId], absent->second);
            }
            const auto held = contracts.find(personId);
            const auto first = firstItemYear.find(personId);
            leave.Leave = LeaveEntitlement(
                LeaveContractsOf(held != contracts.end() ? held->second : noContracts, changesOf), days,
                personAdjustments, year,
                FirstLeaveYear(first != firstItemYear.end() ? first->second : 0, days, personAdjustments));
        } catch (const EPayrollError& e) {
            leave.Leave = TLeaveYear();
            leave.Error = e.message();
        }
        result.append(leave);
    }
    return result;
}
