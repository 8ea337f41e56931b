#pragma once
// The PPK month and files of a company, gathered from what the payroll
// storage keeps: the file actions ask IPpkFileSource, and TPpkService answers
// it from a narrow reader of the stored records (IPpkDataReader), so that the
// storage only has to hand over its lists and tests can feed records.

#include "domain/uPayrollItem.h"
#include "ppk/uPpkFile.h"

#include <QDate>
#include <memory>

// The month and the three kinds of PPK files of a company.
class IPpkFileSource {
public:
    virtual ~IPpkFileSource() = default;
    virtual TPpkMonth PpkMonth(qint32 companyId, int year, int month) = 0;
    // Raises EPpkFileError when the file of the group cannot be built.
    virtual TPpkFile PpkFile(qint32 companyId, int year, int month, int groupIndex) = 0;
    virtual TPpkRegistrationFiles PpkRegistrationFiles(qint32 companyId, int year, int month) = 0;
    virtual TPpkDeclarationFiles PpkDeclarationFiles(qint32 companyId, int year, int month) = 0;
};

// The stored records the PPK month, files and notices are made of.
class IPpkDataReader {
public:
    virtual ~IPpkDataReader() = default;
    // False (and an empty record) when the company does not exist.
    virtual bool FindCompany(qint32 companyId, TCompany& company) = 0;
    // The company's settings by ValidFrom, then Id.
    virtual TPpkSettingsList PpkSettings(qint32 companyId) = 0;
    // Every participation entry of the company.
    virtual TPpkMembers PpkMembers(qint32 companyId) = 0;
    // Every person of the company's register, inactive ones included.
    virtual TContractPersons Persons(qint32 companyId) = 0;
    // Every employment contract of the company (for the notices also the
    // insured mandates, as employment).
    virtual TEmploymentContracts Contracts(qint32 companyId) = 0;
    // The company's payroll items of the lists of a year.
    virtual TPayrollItems PayrollItems(qint32 companyId, int year) = 0;
    // The company's contract bills paid in a month.
    virtual TContractBills Bills(qint32 companyId, int year, int month) = 0;
};

class TPpkService : public IPpkFileSource {
public:
    explicit TPpkService(std::shared_ptr<IPpkDataReader> reader);

    // The month's lines sorted by person name (Polish order, case ignored),
    // then by payroll item.
    TPpkMonth PpkMonth(qint32 companyId, int year, int month) override;
    // The following raise EPayrollError "Nie znaleziono firmy." for a company
    // that does not exist and EPpkFileError when the file cannot be built.
    TPpkFile PpkFile(qint32 companyId, int year, int month, int groupIndex) override;
    TPpkRegistrationFiles PpkRegistrationFiles(qint32 companyId, int year, int month) override;
    TPpkDeclarationFiles PpkDeclarationFiles(qint32 companyId, int year, int month) override;
    // The notices of the employer's PPK duties on the day.
    TPpkNotices PpkNotices(qint32 companyId, const QDate& day);

private:
    TCompany RequireCompany(qint32 companyId);

    std::shared_ptr<IPpkDataReader> FReader;
};
