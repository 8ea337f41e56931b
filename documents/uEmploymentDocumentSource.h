#pragma once
// What the employer documents read of the company's staff data: a narrow
// interface, so that the builders can be fed records directly. The program
// gives them one over the payroll repository.

#include "core/uCompany.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollDeductions.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollLeave.h"

#include <memory>

class IEmploymentDocumentSource {
public:
    virtual ~IEmploymentDocumentSource() = default;
    virtual bool FindPerson(qint32 personId, TContractPerson& person) = 0;
    virtual bool FindCompany(qint32 companyId, TCompany& company) = 0;
    // The person's employment contracts in the company.
    virtual TEmploymentContracts GetContracts(qint32 companyId, qint32 personId) = 0;
    // By ValidFrom, then Id.
    virtual TEmploymentChanges GetChanges(qint32 contractId) = 0;
    virtual TEmploymentTerms TermsOn(const TEmploymentContract& contract, const QDate& day) = 0;
    // Every classified day of every stored absence of the person.
    virtual TAbsenceDays AbsenceDays(qint32 personId) = 0;
    virtual TLeaveYear LeaveYear(qint32 personId, int year) = 0;
    // With the amounts deducted so far; by kind, order number, start and id.
    virtual TDeductionTitles GetDeductions(qint32 companyId, qint32 personId) = 0;
    // Every payroll item of the person with its list's data.
    virtual TPayrollItems GetPersonItems(qint32 personId) = 0;
    virtual bool FindContract(qint32 contractId, TEmploymentContract& contract) = 0;
    virtual TContractPayerSettings GetPayerSettings(qint32 companyId) = 0;
    // Minutes after midnight; 1320 when the company has none.
    virtual int NightStartMinute(qint32 companyId) = 0;
    // The financial institution of the company's PPK settings in force on
    // the day; empty when none.
    virtual QString PpkInstitutionOn(qint32 companyId, const QDate& day) = 0;
    // The absences overlapping from..to, by DateFrom.
    virtual TAbsences GetAbsences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to) = 0;
    virtual bool FindAbsence(qint32 absenceId, TAbsence& absence) = 0;
    virtual TSicknessSettings SicknessSettings(qint32 personId) = 0;
    // The contribution rates and the minimum wage; null when the program has
    // no rates provider.
    virtual IPayrollRatesProvider* Rates() = 0;
    // The person's civil-law contracts in the company, newest first.
    virtual TCivilContracts GetCivilContracts(qint32 companyId, qint32 personId) = 0;
    // Every bill of the person in the company, of any contract.
    virtual TContractBills GetPersonBills(qint32 companyId, qint32 personId) = 0;
};

using IEmploymentDocumentSourcePtr = std::shared_ptr<IEmploymentDocumentSource>;
