// The PPK month of a company and the notices of the employer's PPK duties.
#include "payroll/storage/uPayrollRepository.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <QCollator>
#include <algorithm>
#include <map>
#include <set>

namespace {

QDate FirstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

TPpkMonth TPayrollRepository::PpkMonth(qint32 companyId, int year, int month)
{
    TPpkMonth result = BuildPpkMonth(GetCompanyItems(companyId, year),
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
    for (const TCivilContract& c : FPersons->GetContracts(companyId)) {
        if (c.Kind != TContractKind::ckMandate || c.Status == TContractStatus::cstCancelled)
            continue;
        const bool insured = std::any_of(bills.begin(), bills.end(), [&](const TContractBill& b) {
            return b.ContractId == c.Id && b.Insurance == TContractInsurance::ciObligatory;
        });
        if (!insured)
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
    TPayrollItems items;
    if (!settings.isEmpty() || !members.isEmpty())
        items = QueryItems(QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"),
                           {{QStringLiteral("id_firma"), companyId},
                            {QStringLiteral("od"), m0.addMonths(-13)},
                            {QStringLiteral("do"), m0}});
    // The months each person was paid in, with the employer's contributions of each.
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
