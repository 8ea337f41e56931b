#pragma once
// The ZUS declarations' reads from the database: persons, statements,
// contracts and bills through the civil-contract repository, employment
// contracts and payroll lists through the payroll repository, and the
// payroll items, components, absences and filed registrations with SQL of
// its own over the payroll tables. The priced absence days, the
// childcare-leave base and the employer's PPK contributions come from payroll
// storage unless a caller (a test) puts functions of its own in their place.

#include "declarations/uZusSource.h"

class TPayrollRepository;
class TIndicatorService;

class TZusStorageSource : public IZusDataSource {
public:
    using TAbsenceDaysFunc = std::function<TAbsenceDays(qint32 personId)>;
    using TParentalLeaveBaseFunc = std::function<Currency(qint32 personId, const QDate& leaveStart, const QDate& monthStart)>;
    using TServiceFunc = std::function<TIndicatorService*()>;

    // The repository is not owned. Raises EArgumentNullException without one.
    TZusStorageSource(TPayrollRepository* payroll, TServiceFunc indicators);

    void SetAbsenceDays(TAbsenceDaysFunc f) { FAbsenceDays = std::move(f); }
    void SetParentalLeaveBase(TParentalLeaveBaseFunc f) { FParentalBase = std::move(f); }
    void SetPpkEmployerTransfers(TZusPpkTransfersFunc f) { FPpk = std::move(f); }

    TCompany Company(qint32 companyId) override;
    // From the payer settings of the civil-contract repository.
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
    // From one read of the company's absences touching the range (through
    // the days function, person by person, when one is set).
    QHash<qint32, TAbsenceDays> AbsenceDaysIn(qint32 companyId, const QList<qint32>& persons, const QDate& from,
                                              const QDate& to) override;
    // As payroll decides it: by the payer's setting, automatically when more
    // than 20 persons were insured for sickness on 30 November of the year
    // before (or on the first start of a payer new in the year).
    bool PayerPaysBenefits(qint32 companyId, int year) override;
    bool HasPayrollRates() override;
    TPayrollRates PayrollRatesOn(const QDate& date) override;
    bool HasContractRates() override;
    TContractRates ContractRatesOn(const QDate& date) override;
    Currency ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& monthStart) override;
    // The dated indicator ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY.
    Currency ChildcareHealthBase(const QDate& date) override;
    TZusPpkTransfers PpkEmployerTransfers(qint32 companyId, const TPayrollItems& items, const TContractBills& bills,
                                          int year, int month) override;
    TZusFilings Filings(qint32 companyId) override;

private:
    TPayrollRepository* FPayroll;
    TServiceFunc FIndicators;
    TAbsenceDaysFunc FAbsenceDays;
    TParentalLeaveBaseFunc FParentalBase;
    TZusPpkTransfersFunc FPpk;
};
