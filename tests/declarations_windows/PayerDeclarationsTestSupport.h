/*
 * Prepares a fresh company database for each test and builds windows and sample records on top of
 * it. SetUp opens the database, then creates the repositories over it and fills in the company and
 * the user's rights. Make reads those fields when called, so a test that needs another company
 * changes Company first. The free functions build records without touching the database.
 */
#pragma once
// The payer's declarations window over a real send history on SQLite, with
// its reads and commands passed in as functions: the fixture of its tests.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/CompanyTestDatabase.h"
#include "declarations/uZusMonth.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

class PayerDeclarationsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenCompanyTestDatabase(Db, Dir, QStringLiteral("p.db"), QStringLiteral("Firma"), QStringLiteral("5250001233"));
        // A fatal assertion inside a helper leaves only that helper, so without this check the
        // repositories would be built over a database that failed to open.
        if (HasFatalFailure())
            return;
        Sends = std::make_unique<TPayerSendRepository>(&Db);
        Sends->CreateSchema();
        Payroll = std::make_unique<TPayrollRepository>(&Db, nullptr, nullptr);
        Company.Id = 1;
        Company.ShortName = QStringLiteral("Firma");
        Company.Nip = QStringLiteral("5250001233");
        Access.UserName = QStringLiteral("anna");
        Access.Declarations = TUserPermissions{upView, upAdd, upEdit, upPrint, upSend};
    }

    // The window gets a bare pointer to Payroll, so it must be destroyed before the fixture is.
    // The default day fixes date results: an event three days earlier falls on 2027-01-11.
    std::unique_ptr<TfrmPayerDeclarations> Make(const QDate& today = QDate(2027, 1, 14))
    {
        return std::make_unique<TfrmPayerDeclarations>(nullptr, Payroll.get(), Company, Access, today);
    }

    TPayerPayment Payment(const char* key, const char* amount, const QString& problem = QString())
    {
        TPayerPayment p;
        p.Kind = TPayerPaymentKind::ppkSalary;
        p.Key = QString::fromUtf8(key);
        // Takes the text after the last slash: "Pelvo/LP/1" gives "1", and a key without a slash
        // is used whole.
        p.RecipientName = QString::fromUtf8(key).section(u'/', -1);
        p.Account = QStringLiteral("61109010140000071219812874");
        p.Amount = M(amount);
        p.Problem = problem;
        return p;
    }

    // Members are destroyed in reverse order, so the repositories go before Db, which they point
    // to, and Db goes before its directory is removed.
    QTemporaryDir Dir;
    TdmDatabase Db;
    std::unique_ptr<TPayerSendRepository> Sends;
    std::unique_ptr<TPayrollRepository> Payroll;
    TCompany Company;
    TCivilContractAccess Access;
};

inline TPayerRegistration Registration(TZusRegistrationKind kind, const TContractPerson& person, const QDate& event,
                                       TPayerZusSource source, const QDate& filed = QDate())
{
    TPayerRegistration r;
    r.Kind = kind;
    r.Source = source;
    r.Person = person;
    r.InsuranceCode = QStringLiteral("011000");
    r.EventDate = event;
    // An event on 2027-01-11 is due on 2027-01-18.
    r.DueDate = event.addDays(7);
    r.FiledOn = filed;
    r.Insurance = TContractInsurance::ciObligatory;
    r.OccupationCode = QStringLiteral("331403");
    r.ContractNumber = QStringLiteral("UZ/%1").arg(person.Id);
    // Derived from the person so that different persons get different contracts: id 1 gives
    // contract 10, numbered UZ/1.
    r.Civil.Contract.Id = person.Id * 10;
    return r;
}


// Anna Nowak of Kraków, id 5, with everything PIT-11 asks of a taxpayer.
inline TContractPerson Pit11Taxpayer()
{
    TContractPerson anna;
    // Tests find the PIT-11 row by this id, so a change here must be made in their grid lookups
    // too.
    anna.Id = 5;
    anna.FirstName = QStringLiteral("Anna");
    anna.LastName = QStringLiteral("Nowak");
    anna.Pesel = QStringLiteral("92020256781");
    anna.BirthDate = QDate(1992, 2, 2);
    anna.TaxOfficeCode = QStringLiteral("0202");
    anna.City = QStringLiteral("Kraków");
    anna.PostalCode = QStringLiteral("30-001");
    anna.Street = QStringLiteral("Długa");
    anna.HouseNumber = QStringLiteral("1");
    anna.CountryCode = QStringLiteral("PL");
    anna.Voivodeship = QStringLiteral("MAŁOPOLSKIE");
    anna.County = QStringLiteral("Kraków");
    anna.Commune = QStringLiteral("Kraków");
    return anna;
}
