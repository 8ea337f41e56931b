/*
 * Wraps the PIT reads in functions that need at most a year and a person from their caller. Both
 * PIT-11 readers build the forms through PitYear and flatten them with Pit11RowsOf, so one
 * person's row is worked out in the same way as the full list. The lambdas keep the plain
 * repository pointer without owning it, so the repository must outlive them.
 */
#include "app/uDeclarationsPitReads.h"

#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitPersonData.h"
#include "declarations/uPitYear.h"
#include "payroll/storage/uPayrollRepository.h"

std::function<TContractYearTax(int year)> PitTaxTableReader(TPayrollRepository* repository, qint32 companyId)
{
    return [repository, companyId](int year) { return TPayerDeclarations::PitMonthTable(*repository, companyId, year); };
}

std::function<TContractPayer()> PitPayerReader(TPayrollRepository* repository, const TCompany& company)
{
    return [repository, company] { return PitPayer(*repository, company); };
}

namespace {

TPayerPit11Rows Pit11RowsOf(const TPayerPit11List& list)
{
    TPayerPit11Rows rows;
    for (const TPayerPit11& pit : list) {
        const TPayrollPit11& p = pit.Payroll;
        TPayerPit11Row r;
        r.Person = pit.Person;
        r.HasPayroll = TPayerPit11Helper::HasPayroll(pit);
        r.HasCivil = TPayerPit11Helper::HasCivil(pit);
        r.Merged = TPayerPit11Helper::Merged(pit);
        // Adds the maternity, other-source and exempt amounts, which the payroll part holds
        // separately, to the employment total. With an employment total of 50 000, maternity
        // revenue of 4 000, ExemptYouth of 10 000 and the rest zero, the row gets 64 000.
        r.EmploymentRevenue = TPayrollPit11Helper::EmploymentTotal(p).Revenue + p.Maternity.Revenue + p.MaternityYouth.Revenue
                              + p.MaternitySenior.Revenue + p.OtherSources.Revenue + p.ExemptYouth + p.ExemptOther
                              + p.ExemptYouthMaternity + p.ExemptOtherMaternity;
        r.Revenue = TPayerPit11Helper::TotalRevenue(pit);
        r.Costs = TPayerPit11Helper::TotalCosts(pit);
        r.Social = TPayerPit11Helper::TotalSocial(pit);
        r.Health = TPayerPit11Helper::TotalHealth(pit);
        r.Advance = TPayerPit11Helper::TotalAdvance(pit);
        rows.append(r);
    }
    return rows;
}

}  // namespace

std::function<TPayerPit11Rows(int year)> Pit11RowsReader(TPayrollRepository* repository, qint32 companyId)
{
    return [repository, companyId](int year) {
        return Pit11RowsOf(TPayerDeclarations::PitYear(*repository, companyId, year));
    };
}

std::function<TPayerPit11Rows(int year, qint32 personId)> Pit11PersonReader(TPayrollRepository* repository,
                                                                           qint32 companyId)
{
    return [repository, companyId](int year, qint32 personId) {
        // Stands in for the repository during this call, narrowing the same yearly build to one
        // person.
        TPitPersonData source(*repository, personId);
        return Pit11RowsOf(TPayerDeclarations::PitYear(source, companyId, year));
    };
}

std::function<QString(int year)> Pit11StampReader(TPayrollRepository* repository, qint32 companyId)
{
    return [repository, companyId](int year) { return PitYearStamp(*repository->Connection(), companyId, year); };
}
