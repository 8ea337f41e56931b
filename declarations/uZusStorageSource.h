#pragma once
// The ZUS declarations' reads from the database: persons, statements,
// contracts and bills through the civil-contract repository, employment
// contracts and payroll lists through the payroll repository, and the
// payroll items, components, absences and filed registrations with SQL of
// its own over the payroll tables. The priced absence days, the
// childcare-leave base and the employer's PPK contributions come from payroll
// storage unless a caller (a test) puts functions of its own in their place.

#include "core/uDataModule.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusSource.h"

#include <optional>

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
    // Keeps the year's items, the company's persons and its employment
    // contracts read last while the database says nothing was written to it
    // since (its change stamp): a clerk going from month to month of a year,
    // and the payments of the month shown, read a large employer's year and
    // register once. A source made for one build keeps nothing.
    void KeepReads() { FKeepReads = true; }
    // The database's change stamp now; none where the database gives none.
    std::optional<TDbChangeStamp> ChangeStamp() const;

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
    struct TKeptYear {
        TDbChangeStamp Stamp;
        qint32 CompanyId = 0;
        int Year = 0;
        TPayrollItems Items;
    };
    template <typename T>
    struct TKeptOfCompany {
        TDbChangeStamp Stamp;
        qint32 CompanyId = 0;
        T Value;
    };
    // The value kept for the company while the stamp holds, else `read`'s.
    template <typename T, typename Read>
    T KeptOfCompany(std::optional<TKeptOfCompany<T>>& kept, qint32 companyId, Read read);
    bool FKeepReads = false;
    std::optional<TKeptYear> FKeptYear;
    std::optional<TKeptOfCompany<TContractPersons>> FKeptPersons;
    std::optional<TKeptOfCompany<TEmploymentContracts>> FKeptContracts;
};

// The ZUS month built last over a source, kept while the database says
// nothing was written to it since: the payments of the month the ZUS tab
// shows are made from that same month, not from a second build of it.
class TKeptZusMonth {
public:
    TPayerZusMonth Get(TZusStorageSource& source, qint32 companyId, int year, int month);

private:
    struct TKept {
        TDbChangeStamp Stamp;
        qint32 CompanyId = 0;
        int Year = 0, Month = 0;
        TPayerZusMonth Built;
    };
    std::optional<TKept> FKept;
};
