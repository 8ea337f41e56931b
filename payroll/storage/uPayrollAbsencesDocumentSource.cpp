/*
 * Answers the questions of employer documents by passing them to one payroll repository, held by
 * reference. Most calls go straight through; persons, payer settings, civil contracts and bills
 * come from its Persons() part and companies from Companies(). Deductions are narrowed to one
 * company here, and the night start and the PPK institution are read by SQL over the repository's
 * connection. No result is kept between calls, so a repeated question goes to the repository
 * again.
 */
#include "payroll/storage/uPayrollAbsencesDocumentSource.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "payroll/storage/uPayrollRepository.h"

TPayrollDocumentSource::TPayrollDocumentSource(TPayrollRepository& repository) : FRepository(repository) {}

bool TPayrollDocumentSource::FindPerson(qint32 personId, TContractPerson& person)
{
    return FRepository.Persons().FindPerson(personId, person);
}

bool TPayrollDocumentSource::FindCompany(qint32 companyId, TCompany& company)
{
    return FRepository.Companies().FindById(companyId, company);
}

TEmploymentContracts TPayrollDocumentSource::GetContracts(qint32 companyId, qint32 personId)
{
    return FRepository.GetContracts(companyId, personId);
}

TEmploymentChanges TPayrollDocumentSource::GetChanges(qint32 contractId) { return FRepository.GetChanges(contractId); }

TEmploymentTerms TPayrollDocumentSource::TermsOn(const TEmploymentContract& contract, const QDate& day)
{
    return FRepository.TermsOn(contract, day);
}

TAbsenceDays TPayrollDocumentSource::AbsenceDays(qint32 personId) { return FRepository.AbsenceDays(personId); }

TLeaveYear TPayrollDocumentSource::LeaveYear(qint32 personId, int year) { return FRepository.LeaveYear(personId, year); }

// The repository looks titles up by person alone, so those of the person's other employers are
// dropped here. With titles of companies 1, 2, 1 and company 1 asked for, the first and third
// remain, in that order; no match gives an empty list.
TDeductionTitles TPayrollDocumentSource::GetDeductions(qint32 companyId, qint32 personId)
{
    TDeductionTitles list;
    for (const TDeductionTitle& t : FRepository.PersonDeductionTitles(personId))
        if (t.CompanyId == companyId)
            list.append(t);
    return list;
}

TPayrollItems TPayrollDocumentSource::GetPersonItems(qint32 personId) { return FRepository.GetPersonItems(personId); }

bool TPayrollDocumentSource::FindContract(qint32 contractId, TEmploymentContract& contract)
{
    return FRepository.FindContract(contractId, contract);
}

TContractPayerSettings TPayrollDocumentSource::GetPayerSettings(qint32 companyId)
{
    return FRepository.Persons().GetPayerSettings(companyId);
}

int TPayrollDocumentSource::NightStartMinute(qint32 companyId)
{
    // The company id is bound as a parameter, not joined into the SQL text.
    const QVariant minute = FRepository.Connection()->GetValue(
        QStringLiteral("SELECT pora_nocna_od FROM pelvo_ustawienia WHERE id_firma = :id_firma"),
        {{QStringLiteral("id_firma"), companyId}});
    // Only a null value takes the default of 1320, which is 22 × 60, or 22:00 counted from
    // midnight. A stored 0 is not null and stays 0.
    return minute.isNull() ? 1320 : minute.toInt();
}

QString TPayrollDocumentSource::PpkInstitutionOn(qint32 companyId, const QDate& day)
{
    // The settings in force: the latest start not after the day, the higher id on equal days.
    TDbRow row = FRepository.Connection()->Select(
        QStringLiteral("SELECT instytucja FROM ppk_ustawienia WHERE id_firma = :id_firma AND obowiazuje_od <= :dzien "
                       "ORDER BY obowiazuje_od DESC, id DESC"),
        {{QStringLiteral("id_firma"), companyId}, {QStringLiteral("dzien"), day}});
    // Only the first row counts, so the descending order decides the answer. With starts on 1
    // January and 1 July, 30 June gets the January row and 1 July already the July one. A day
    // before the first start gives an empty string.
    return row.Next() ? row.Text(u"instytucja") : QString();
}

TAbsences TPayrollDocumentSource::GetAbsences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to)
{
    return FRepository.GetAbsences(companyId, personId, from, to);
}

bool TPayrollDocumentSource::FindAbsence(qint32 absenceId, TAbsence& absence)
{
    return FRepository.FindAbsence(absenceId, absence);
}

TSicknessSettings TPayrollDocumentSource::SicknessSettings(qint32 personId)
{
    return FRepository.SicknessSettings(personId);
}

// get() passes on no ownership: the caller must not delete the provider.
IPayrollRatesProvider* TPayrollDocumentSource::Rates() { return FRepository.Rates().get(); }

TCivilContracts TPayrollDocumentSource::GetCivilContracts(qint32 companyId, qint32 personId)
{
    // Persons() yields civil contracts here, while GetContracts on the repository itself yields
    // employment contracts.
    return FRepository.Persons().GetContracts(companyId, personId);
}

TContractBills TPayrollDocumentSource::GetPersonBills(qint32 companyId, qint32 personId)
{
    TContractBillFilter filter;
    // Only the person is set; the filter's other fields keep their defaults, and the company goes
    // as a separate argument.
    filter.PersonId = personId;
    return FRepository.Persons().GetBills(companyId, filter);
}
