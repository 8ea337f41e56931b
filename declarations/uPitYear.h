#pragma once
// The yearly PIT data of one company: per person the contract part and the
// payroll part of PIT-11 joined (TPayerPit11), and the monthly table of
// PIT-4R and PIT-8AR. Nothing is stored: every call reads the year's
// documents afresh through a IPitYearSource.
//
// The data are read through the narrow source below, so that the figures can
// be computed from stored data (TPitStoredData, uPitStoredData.h) or from
// records a caller already holds.

#include "core/uCompany.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uPitContractBills.h"
#include "declarations/uPitPayroll.h"
#include "domain/uPpkMonth.h"

#include <memory>

class TPayrollRepository;

// What the yearly figures are made of.
class IPitYearSource {
public:
    virtual ~IPitYearSource() = default;
    // Every person of the company, inactive ones included, in register order.
    virtual TContractPersons Persons(qint32 companyId) = 0;
    // The company's bills paid in the year (of every status).
    virtual TContractBills Bills(qint32 companyId, int year) = 0;
    // The company's payroll items whose list is paid in the year, each with
    // the copies of its list's number, year, month, payment date and status.
    virtual TPayrollItems Items(qint32 companyId, int year) = 0;
    virtual TEmploymentContracts Contracts(qint32 companyId) = 0;
    virtual TPayrollOpenings Openings(qint32 companyId) = 0;
    // The tax office of the company's payer settings.
    virtual QString PayerTaxOfficeCode(qint32 companyId) = 0;
    // The company's PPK settings, which say in which month the employer's
    // contributions become the employee's revenue; none means the month after
    // the payment.
    virtual TPpkSettingsList PpkSettings(qint32 companyId)
    {
        Q_UNUSED(companyId);
        return {};
    }
    // The yearly limit of revenue exempt under the youth relief in force on
    // the day, as the payroll reads it (`ReliefLimit`).
    virtual Currency ReliefLimitOn(const QDate& date) = 0;
};
using IPitYearSourcePtr = std::shared_ptr<IPitYearSource>;

struct TPayerPit11 {
    TContractPerson Person;
    TContractPit11 Civil;
    TPayrollPit11 Payroll;
};
using TPayerPit11List = QList<TPayerPit11>;

struct TPayerPit11Helper {
    static bool HasCivil(const TPayerPit11& pit);
    static bool HasPayroll(const TPayerPit11& pit);
    // The one record that the PIT-11 form and printout are made of.
    static TContractPit11 Merged(const TPayerPit11& pit);
    static Currency TotalRevenue(const TPayerPit11& pit);
    static Currency TotalCosts(const TPayerPit11& pit);
    static Currency TotalAdvance(const TPayerPit11& pit);
    static Currency TotalSocial(const TPayerPit11& pit);
    static Currency TotalHealth(const TPayerPit11& pit);
};


// The payer block of the forms with the tax office of the payer settings.
TContractPayer PitPayer(IPitYearSource& source, const TCompany& company);
TContractPayer PitPayer(TPayrollRepository& repository, const TCompany& company);
