#pragma once
// The yearly PIT figures read from the database: persons, bills, employment
// contracts and payer settings through the repositories, payroll items and
// the previous program's figures with SQL of their own over the payroll
// tables (only the columns PIT needs).

#include "declarations/uPitYear.h"

class TPayrollRepository;
class TdmDatabase;

class TPitStoredData : public IPitYearSource {
public:
    // The repository is not owned.
    explicit TPitStoredData(TPayrollRepository& repository);

    TContractPersons Persons(qint32 companyId) override;
    TContractBills Bills(qint32 companyId, int year) override;
    TPayrollItems Items(qint32 companyId, int year) override;
    TEmploymentContracts Contracts(qint32 companyId) override;
    TPayrollOpenings Openings(qint32 companyId) override;
    QString PayerTaxOfficeCode(qint32 companyId) override;
    TPpkSettingsList PpkSettings(qint32 companyId) override;
    Currency ReliefLimitOn(const QDate& date) override;

    // The two reads of the payroll tables on any connection; with a month
    // (1-12), only the items of the lists paid in it.
    static TPayrollItems ReadItems(TdmDatabase& db, qint32 companyId, int year, int month = 0);
    static TPayrollOpenings ReadOpenings(TdmDatabase& db, qint32 companyId);
    // One person's items of the lists paid in a tax year.
    static TPayrollItems ReadPersonItems(TdmDatabase& db, qint32 companyId, qint32 personId, int year);

private:
    TPayrollRepository& FRepository;
};
