// The PPK month of a company and the notices of the employer's PPK duties.
#include "payroll/storage/uPayrollRepository.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <QCollator>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

namespace {

QDate FirstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

TPpkMonth TPayrollRepository::PpkMonth(qint32 companyId, int year, int month)
{
    // Only the items paid in the month make its lines: the rest of the year
    // is not read.
    TPpkMonth result = BuildPpkMonth(GetCompanyItemsPaidIn(companyId, year, month),
                                     FPersons->GetBills(companyId, TContractBillFilterHelper::Make(year, month)),
                                     GetPpkSettings(companyId), year, month);
    const QCollator collator = PolishCollator(Qt::CaseInsensitive);
    std::stable_sort(result.Lines.begin(), result.Lines.end(), [&](const TPpkMonthLine& a, const TPpkMonthLine& b) {
        const int c = collator.compare(a.PersonName, b.PersonName);
        return c != 0 ? c < 0 : a.ItemId < b.ItemId;
    });
    return result;
}

TPpkNotices TPayrollRepository::PpkNotices(qint32 companyId, const QDate& today)
{
    const TPpkSettingsList settings = GetPpkSettings(companyId);
    TEmploymentContracts contracts = GetContracts(companyId, 0);
    const TContractBills bills = FPersons->GetBills(companyId, TContractBillFilter{});
    // A contractor insured under a mandate is an employee for PPK.
    QSet<qint32> insuredContracts;
    for (const TContractBill& b : bills)
        if (b.Insurance == TContractInsurance::ciObligatory)
            insuredContracts.insert(b.ContractId);
    for (const TCivilContract& c : FPersons->GetContracts(companyId)) {
        if (c.Kind != TContractKind::ckMandate || c.Status == TContractStatus::cstCancelled)
            continue;
        if (!insuredContracts.contains(c.Id))
            continue;
        TEmploymentContract e = NewEmploymentContract(companyId, c.PersonId, c.StartDate);
        if (c.EndDate.isValid()) {
            e.Kind = ekFixedTerm;
            e.EndDate = c.EndDate;
        }
        contracts.append(e);
    }
    const TPpkMembers members =
        QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma"), {{QStringLiteral("id_firma"), companyId}});
    TPpkNotices notices = BuildPpkNotices(contracts, GetEmployees(companyId, true), members, settings, today);

    // The employer's contributions become income in the month after their
    // payment; a person paid nothing in that month has no advance to take
    // the tax from, and the clerk must account for it by hand. Only the
    // lists paid in the thirteen months before this one can bring such a
    // notice, and a company that never had PPK has no contributions at all.
    const QDate m0 = FirstOfMonth(today);
    const QDate from = m0.addMonths(-13);
    TPayrollItems items;
    if (!settings.isEmpty() || !members.isEmpty()) {
        // Who was paid in which of those months, from the lists alone (with
        // the joins of the items' own read, so that the same items count).
        // The set takes each person's month once: a person has mostly one
        // item a month, so a DISTINCT of the statement only sorted the
        // months' items to find hardly any repeat.
        std::set<std::pair<qint32, QDate>> paid;
        {
            TDbRow row = FConnection->Select(
                QStringLiteral("SELECT p.id_umowa_wykonawca AS osoba, l.data_wyplaty FROM lista_plac_pozycja p "
                               "JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = "
                               "p.id_umowa_o_prace JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE "
                               "l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"),
                {{QStringLiteral("id_firma"), companyId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), m0}});
            while (row.Next())
                paid.insert({row.Int(u"osoba"), FirstOfMonth(row.Date(u"data_wyplaty"))});
        }
        // Only a person paid in a month and not in the next one can have a
        // notice; only their items are read, a hundred persons a statement
        // (padded with 0, no person, so that one prepared statement serves).
        std::set<qint32> persons;
        for (const auto& [person, month] : paid) {
            const QDate n = month.addMonths(1);
            if (n < m0 && !(n < m0.addMonths(-12)) && paid.count({person, n}) == 0)
                persons.insert(person);
        }
        constexpr int Chunk = 100;
        static const QString condition = [] {
            QStringList names;
            for (int i = 0; i < Chunk; ++i)
                names << QStringLiteral(":o%1").arg(i);
            return QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do AND "
                                  "p.id_umowa_wykonawca IN (") +
                   names.join(QStringLiteral(", ")) + u')';
        }();
        const QList<qint32> list(persons.cbegin(), persons.cend());
        for (qsizetype at = 0; at < list.size(); at += Chunk) {
            TSqlParams params{{QStringLiteral("id_firma"), companyId}, {QStringLiteral("od"), from}, {QStringLiteral("do"), m0}};
            for (int i = 0; i < Chunk; ++i)
                params.append({QStringLiteral("o%1").arg(i), at + i < list.size() ? list[at + i] : 0});
            items += QueryItems(condition, params);
        }
        // In the order of the items' ids, as one read of them all gives them.
        std::stable_sort(items.begin(), items.end(),
                         [](const TPayrollItem& a, const TPayrollItem& b) { return a.Id < b.Id; });
    }
    // The months each of those persons was paid in, with the employer's
    // contributions of each.
    std::map<std::pair<qint32, QDate>, Currency> paidMonths;
    for (const TPayrollItem& i : items)
        if (i.PaymentDate.isValid())
            paidMonths[{i.PersonId, FirstOfMonth(i.PaymentDate)}] += TPayrollItemHelper::PpkEmployerTotal(i);
    std::set<std::pair<qint32, QDate>> told;
    for (const TPayrollItem& i : items) {
        if (TPayrollItemHelper::PpkEmployerTotal(i).isZero())
            continue;
        const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, i.PaymentDate);
        if (!TPpkSettingsHelper::IsEmpty(s) && s.IncomeMoment == pimSameMonth)
            continue;
        const QDate n = FirstOfMonth(i.PaymentDate).addMonths(1);
        if (!(n < m0) || n < m0.addMonths(-12))
            continue;
        if (told.count({i.PersonId, n}) > 0)
            continue;
        if (paidMonths.count({i.PersonId, n}) > 0)
            continue;
        told.insert({i.PersonId, n});
        const Currency employer = paidMonths[{i.PersonId, FirstOfMonth(i.PaymentDate)}];
        TPpkNotice notice;
        notice.PersonId = i.PersonId;
        notice.PersonName = i.PersonName;
        notice.Kind = pnkIncome;
        notice.Date = n.addMonths(1).addDays(-1);
        notice.Text = QStringLiteral("Wpłaty PPK pracodawcy z wynagrodzeń wypłaconych w %1 (%2) - brak wypłaty w %3: "
                                     "przychód pracownika bez pobranej zaliczki (nie trafia do listy płac ani PIT-11 z "
                                     "programu) - uwzględnij go ręcznie.")
                          .arg(MonthYearText(i.PaymentDate.year(), i.PaymentDate.month()), FormatMoney(employer),
                               MonthYearText(n.year(), n.month()));
        notices.append(notice);
    }
    return notices;
}
