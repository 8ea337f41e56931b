/*
 * Declares the adapter that lets document code work against IEmploymentDocumentSource without
 * knowing the payroll repository. Its only state is the reference to that repository, so the calls
 * depend on no order among themselves.
 */
#pragma once
// The staff data of the employer documents (Z-3, employment certificate, HR
// documents) read over the payroll repository.

#include "documents/uEmploymentDocumentSource.h"

// A forward declaration is enough for a reference; the .cpp includes the full class.
class TPayrollRepository;

class TPayrollDocumentSource : public IEmploymentDocumentSource {
public:
    // The repository is not owned and must outlive the source.
    explicit TPayrollDocumentSource(TPayrollRepository& repository);

    // The Find methods report success by their result and hand the record over through the
    // reference, so check the result before using the record.
    bool FindPerson(qint32 personId, TContractPerson& person) override;
    bool FindCompany(qint32 companyId, TCompany& company) override;
    TEmploymentContracts GetContracts(qint32 companyId, qint32 personId) override;
    TEmploymentChanges GetChanges(qint32 contractId) override;
    TEmploymentTerms TermsOn(const TEmploymentContract& contract, const QDate& day) override;
    TAbsenceDays AbsenceDays(qint32 personId) override;
    TLeaveYear LeaveYear(qint32 personId, int year) override;
    TDeductionTitles GetDeductions(qint32 companyId, qint32 personId) override;
    TPayrollItems GetPersonItems(qint32 personId) override;
    bool FindContract(qint32 contractId, TEmploymentContract& contract) override;
    TContractPayerSettings GetPayerSettings(qint32 companyId) override;
    int NightStartMinute(qint32 companyId) override;
    // An empty string also stands for no settings in force on the day.
    QString PpkInstitutionOn(qint32 companyId, const QDate& day) override;
    TAbsences GetAbsences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to) override;
    bool FindAbsence(qint32 absenceId, TAbsence& absence) override;
    TSicknessSettings SicknessSettings(qint32 personId) override;
    // A borrowed pointer, not to be deleted by the caller.
    IPayrollRatesProvider* Rates() override;
    TCivilContracts GetCivilContracts(qint32 companyId, qint32 personId) override;
    TContractBills GetPersonBills(qint32 companyId, qint32 personId) override;

private:
    TPayrollRepository& FRepository;
};
