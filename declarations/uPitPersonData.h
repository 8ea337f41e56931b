#pragma once
// One person's part of the company's yearly PIT figures, read from the
// database as TPitStoredData reads the whole company's (PitYear over it gives
// that person's form alone), and a stamp of what the year's forms are made
// of: a form shown earlier is still the stored one while the stamp stays.

#include "declarations/uPitYear.h"

class TPayrollRepository;
class TdmDatabase;

class TPitPersonData : public IPitYearSource {
public:
    // The repository is not owned.
    TPitPersonData(TPayrollRepository& repository, qint32 personId);

    TContractPersons Persons(qint32 companyId) override;
    TContractBills Bills(qint32 companyId, int year) override;
    TPayrollItems Items(qint32 companyId, int year) override;
    TEmploymentContracts Contracts(qint32 companyId) override;
    TPayrollOpenings Openings(qint32 companyId) override;
    QString PayerTaxOfficeCode(qint32 companyId) override;
    TPpkSettingsList PpkSettings(qint32 companyId) override;
    Currency ReliefLimitOn(const QDate& date) override;

private:
    TPayrollRepository& FRepository;
    qint32 FPersonId;
};

// A text that changes whenever anything the company's PIT forms of the year
// are made of changes: the lists paid in the year and in the year before
// (the employer's PPK of December), the bills paid in the year, the persons,
// the employment contracts, the earlier program's figures and the PPK
// settings. It reads a few columns of those rows and no item: the items of an
// approved list never change, and those of a draft do not count.
QString PitYearStamp(TdmDatabase& db, qint32 companyId, int year);
