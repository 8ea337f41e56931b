#pragma once
// What the ZUS declarations read, and nothing more: the company's persons,
// statements, contracts, bills, payroll items, absences, PPK contributions
// and rates. The declarations never reach storage except through this
// interface, so that the month can be computed from records held in memory
// (TZusMemorySource: tests, benchmarks) or from the database
// (TZusStorageSource, uZusStorageSource.h).

#include "core/uCompany.h"
#include "domain/uCivilContract.h"
#include "domain/uContractCalc.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollItem.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

// One employer PPK contribution whose income month is the settled month,
// one per person and source (bill or payroll item).
struct TZusPpkTransfer {
    qint32 PersonId = 0;
    bool FromBill = false;
    QString InsuranceCode;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    QDate PaymentDate;
    Currency Amount;
};
using TZusPpkTransfers = QList<TZusPpkTransfer>;

// The employer's PPK contributions of the items and bills whose income month
// is the given one. The PPK subsystem gives it; until it is wired the month
// has no PPK contributions.
using TZusPpkTransfersFunc = std::function<TZusPpkTransfers(
    qint32 companyId, const TPayrollItems& items, const TContractBills& bills, int year, int month)>;

enum class TZusRegistrationKind { crkZua, crkZza, crkZwua, crkRud };

// An employee's registration recorded as filed.
struct TZusFiling {
    qint32 PersonId = 0;
    TZusRegistrationKind Kind = TZusRegistrationKind::crkZua;
    QDate EventDate;
    QString InsuranceCode;
    QDate FiledOn;
    QString FiledBy;
};
using TZusFilings = QList<TZusFiling>;

class IZusDataSource {
public:
    virtual ~IZusDataSource() = default;

    virtual TCompany Company(qint32 companyId) = 0;
    // The payer's kind of the payer settings (proposed from the company's
    // names while the settings are not saved).
    virtual TZusPayerKind PayerKind(qint32 companyId) = 0;
    // Every person of the company, inactive ones included.
    virtual TContractPersons Persons(qint32 companyId) = 0;
    virtual TPersonStatements Statements(qint32 personId) = 0;
    // Bills of every status whose payment date lies in the year.
    virtual TContractBills YearBills(qint32 companyId, int year) = 0;
    // Items of every status (with their list's data) whose list year or
    // payment year is the year. Of their components the month reads only
    // the maternity pay (the RSA's top-ups, by the absence it pays): a
    // source may give those alone.
    virtual TPayrollItems YearItems(qint32 companyId, int year) = 0;
    virtual TCivilContracts CivilContracts(qint32 companyId) = 0;
    virtual TEmploymentContracts EmploymentContracts(qint32 companyId) = 0;
    virtual TEmploymentChanges Changes(qint32 contractId) = 0;
    virtual TPayrolls Payrolls(qint32 companyId) = 0;
    // Absences of the company (of one person when personId is not 0) that
    // overlap the range; a null bound leaves that side open.
    virtual TAbsences Absences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to) = 0;
    // The person's classified absence days with the pay of each day.
    virtual TAbsenceDays AbsenceDays(qint32 personId) = 0;
    // AbsenceDays of the persons, for those of them who have an absence day
    // in from..to (more may be given); a person left out has none there.
    virtual QHash<qint32, TAbsenceDays> AbsenceDaysIn(qint32 companyId, const QList<qint32>& persons, const QDate& from,
                                                      const QDate& to) = 0;
    // The payer pays the sickness and maternity benefits in the year.
    virtual bool PayerPaysBenefits(qint32 companyId, int year) = 0;
    virtual bool HasPayrollRates() = 0;
    virtual TPayrollRates PayrollRatesOn(const QDate& date) = 0;
    virtual bool HasContractRates() = 0;
    virtual TContractRates ContractRatesOn(const QDate& date) = 0;
    // The monthly base of a person on childcare leave.
    virtual Currency ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& monthStart) = 0;
    // The health-contribution base of a person on childcare leave valid on the date.
    virtual Currency ChildcareHealthBase(const QDate& date) = 0;
    virtual TZusPpkTransfers PpkEmployerTransfers(qint32 companyId, const TPayrollItems& items,
                                                  const TContractBills& bills, int year, int month) = 0;
    virtual TZusFilings Filings(qint32 companyId) = 0;
};

// Records held in memory; every read filters them as the storage would.
class TZusMemorySource : public IZusDataSource {
public:
    TCompany CompanyRecord;
    std::optional<TZusPayerKind> Kind;  // unset: proposed from CompanyRecord's names
    TContractPersons PersonList;
    QHash<qint32, TPersonStatements> StatementsOf;
    TContractBills Bills;
    TPayrollItems Items;
    TCivilContracts Civil;
    TEmploymentContracts Employment;
    QHash<qint32, TEmploymentChanges> ChangesOf;
    TPayrolls PayrollList;
    TAbsences AbsenceList;
    QHash<qint32, TAbsenceDays> DaysOf;
    QHash<int, bool> PayerPaysIn;  // a year not listed: ZUS pays
    std::shared_ptr<IPayrollRatesProvider> Rates;
    std::shared_ptr<IContractRatesProvider> ContractRates;
    std::function<Currency(qint32, const QDate&, const QDate&)> ParentalBase;
    Currency HealthBaseOfChildcare = Currency::fromInt(620);
    TZusPpkTransfersFunc Ppk;
    TZusFilings FilingList;

    TCompany Company(qint32 companyId) override;
    TZusPayerKind PayerKind(qint32 companyId) override;
    TContractPersons Persons(qint32 companyId) override;
    TPersonStatements Statements(qint32 personId) override;
    TContractBills YearBills(qint32 companyId, int year) override;
    TPayrollItems YearItems(qint32 companyId, int year) override;
    TCivilContracts CivilContracts(qint32 companyId) override;
    TEmploymentContracts EmploymentContracts(qint32 companyId) override;
    TEmploymentChanges Changes(qint32 contractId) override;
    TPayrolls Payrolls(qint32 companyId) override;
    TAbsences Absences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to) override;
    TAbsenceDays AbsenceDays(qint32 personId) override;
    QHash<qint32, TAbsenceDays> AbsenceDaysIn(qint32 companyId, const QList<qint32>& persons, const QDate& from,
                                              const QDate& to) override;
    bool PayerPaysBenefits(qint32 companyId, int year) override;
    bool HasPayrollRates() override { return Rates != nullptr; }
    TPayrollRates PayrollRatesOn(const QDate& date) override;
    bool HasContractRates() override { return ContractRates != nullptr; }
    TContractRates ContractRatesOn(const QDate& date) override;
    Currency ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& monthStart) override;
    Currency ChildcareHealthBase(const QDate& date) override { return HealthBaseOfChildcare; }
    TZusPpkTransfers PpkEmployerTransfers(qint32 companyId, const TPayrollItems& items, const TContractBills& bills,
                                          int year, int month) override;
    TZusFilings Filings(qint32 companyId) override { return FilingList; }
};
