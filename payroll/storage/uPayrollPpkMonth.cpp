// The PPK month of a company and the notices of the employer's PPK duties.
#include "payroll/storage/uPayrollRepository.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <QCollator>
#include <algorithm>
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
    TPpkNotices notices = BuildPpkNotices(contracts, GetEmployees(companyId, true),
                                          QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma"),
                                                          {{QStringLiteral("id_firma"), companyId}}),
                                          settings, today);

    // The employer's contributions become income in the month after their
    // payment; a person paid nothing in that month has no advance to take
    // the tax from, and the clerk must account for it by hand.
    const TPayrollItems items = GetCompanyItems(companyId, 0);
    const QDate m0 = FirstOfMonth(today);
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
        const bool paidInN = std::any_of(items.begin(), items.end(), [&](const TPayrollItem& other) {
            return other.PersonId == i.PersonId && SameMonth(other.PaymentDate, n);
        });
        if (paidInN)
            continue;
        told.insert({i.PersonId, n});
        Currency employer;
        for (const TPayrollItem& other : items)
            if (other.PersonId == i.PersonId && SameMonth(other.PaymentDate, i.PaymentDate))
                employer += TPayrollItemHelper::PpkEmployerTotal(other);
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
