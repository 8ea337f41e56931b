#pragma once
// The payer's declarations over both kinds of income: the ZUS month and the
// registrations (uZusMonth.cpp, uZusRegistrations.cpp) and the PIT tables of
// the year (uPitYear.cpp). One type, so that a caller reads both.

#include "declarations/uPitYear.h"
#include "declarations/uZusMonth.h"

class TPayerDeclarations {
public:
    // The payer's month, read through the source. Nothing is caught: errors
    // of the source and of the rates reach the caller.
    static TPayerZusMonth ZusMonth(IZusDataSource& source, qint32 companyId, int year, int month);
    // The payer's accident rate of the month (percent); 0 when unknown.
    static Currency PayerAccidentRate(IZusDataSource& source, qint32 companyId, int year, int month);
    // Every registration event of the company, sorted by person, day and
    // kind (uZusRegistrations.h). ECivilContractError without contract rates.
    static TPayerRegistrations Registrations(IZusDataSource& source, qint32 companyId, const QDate& asOf);
    // The events of the employees' employment periods.
    static TPayerRegistrations EmploymentRegistrations(const TEmploymentContracts& contracts,
                                                       const TContractPersons& persons,
                                                       const TZusStatementsFunc& statements,
                                                       const TZusFilings& filings, const QDate& asOf);

    // The monthly table of PIT-4R and PIT-8AR: bills by their payment month,
    // payroll advances and distinct taxpayers by the items' payment month.
    static TContractYearTax PitMonthTable(IPitYearSource& source, qint32 companyId, int year);
    static TContractYearTax PitMonthTable(TPayrollRepository& repository, qint32 companyId, int year);
    // The same table with the payroll figures of one month of payment only
    // (the other months' stay zero): what the month's transfers take, read
    // from that month's lists rather than the year's.
    static TContractYearTax PitTableOfMonth(TPayrollRepository& repository, qint32 companyId, int year, int month);
    // PIT-11 data of every person with income (or previous-program data) in
    // the year, in the order of the person list.
    static TPayerPit11List PitYear(IPitYearSource& source, qint32 companyId, int year);
    static TPayerPit11List PitYear(TPayrollRepository& repository, qint32 companyId, int year);
};
