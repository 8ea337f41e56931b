// The payroll repository as far as the contract side needs it: it owns the
// person register on its own connection, shares its clock with it, installs
// the person-usage, statement and bill hooks (the payroll income and the
// deduction titles of bills are not kept yet), and a contract write it wraps
// in its transaction becomes part of it.
#include "tests/contracts/ContractsPayrollDatabase.h"

#include "domain/uPayrollError.h"

namespace {

// The hooks read the payroll tables.
using PayrollRepository = TContractsPayrollTest;

TEST_F(PayrollRepository, OwnsThePersonRegisterOnItsConnectionWithOneClock)
{
    TCivilContractRepository& persons = Payroll->Persons();
    EXPECT_EQ(persons.Connection(), Db.get());
    EXPECT_EQ(&Payroll->Companies(), &persons.Companies());
    EXPECT_EQ(Payroll->Rates(), nullptr);
    // The payroll side asks before a person goes, follows statements and
    // bills, and gives bills the employment figures and deduction titles.
    EXPECT_TRUE(persons.PersonUsage());
    EXPECT_TRUE(persons.StatementChanged());
    EXPECT_TRUE(persons.BillsChanging());
    EXPECT_TRUE(persons.OtherIncome());
    EXPECT_TRUE(persons.BillDeductions());

    QDateTime payrollNow(QDate(2025, 2, 3), QTime(8, 0));
    Payroll->SetClock([&] { return payrollNow; });
    TContractPerson p = MakePerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    persons.SavePerson(p, QStringLiteral("kadry"));
    EXPECT_EQ(p.CreatedAt, payrollNow);
    // The contract side asks the payroll clock at the moment it stamps.
    payrollNow = payrollNow.addDays(1);
    persons.SavePerson(p, QStringLiteral("kadry"));
    EXPECT_EQ(p.ModifiedAt, payrollNow);
    EXPECT_EQ(Payroll->Now(), payrollNow);

    // A person without payroll data: the contract side works as on its own.
    const TCivilContract c = MakeContract(p, QStringLiteral("UZ/1/2025"), "3000");
    TCivilContract saved = c;
    persons.SaveContract(saved, QStringLiteral("kadry"));
    TContractBill b = MakeBill(saved, QStringLiteral("R/1/2025"), QDate(2025, 3, 31), "3000");
    persons.SaveBill(b, QStringLiteral("kadry"));
    EXPECT_EQ(b.Net, M("2166.60"));
    persons.DeleteBill(b.Id);
    persons.DeleteContract(saved.Id);
    persons.DeletePerson(p.Id);
    EXPECT_FALSE(persons.FindPerson(p.Id, p));
}

TEST_F(PayrollRepository, AContractWriteJoinsThePayrollTransaction)
{
    TContractPerson p = MakePerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    EXPECT_THROW(Db->RunInTransaction([&] {
                     Payroll->Persons().SavePerson(p, QStringLiteral("kadry"));
                     AddStatement(p.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Student = true; });
                     throw EPayrollError(QStringLiteral("Lista płac odmówiła."));
                 }),
                 EPayrollError);
    // The payroll side's rollback undoes the person and the statement.
    EXPECT_TRUE(Payroll->Persons().GetPersons(CompanyId, true).isEmpty());
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_oswiadczenie"))), 0);
    EXPECT_FALSE(Db->InTransaction());
}

TEST_F(PayrollRepository, CompaniesProvidersAndSchema)
{
    EXPECT_TRUE(Payroll->CanUsePayroll(CompanyId));
    EXPECT_FALSE(Payroll->CanUsePayroll(999));
    Payroll->RequirePayroll(CompanyId);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->RequirePayroll(999); },
                                      QStringLiteral("Nie znaleziono firmy (id 999)."));
    for (const char* name : {"SQLite", "sqlite", "SQL Server", "sql server"}) {
        EXPECT_TRUE(TPayrollRepository::IsSupportedProvider(Q(name))) << name;
        EXPECT_TRUE(TCivilContractRepository::IsSupportedProvider(Q(name))) << name;
    }
    for (const char* name : {"Oracle", "SQL Server Compact", ""}) {
        EXPECT_FALSE(TPayrollRepository::IsSupportedProvider(Q(name))) << name;
        EXPECT_FALSE(TCivilContractRepository::IsSupportedProvider(Q(name))) << name;
    }
    ExpectErrorMessage<EArgumentNullException>([] { TPayrollRepository(nullptr, nullptr, nullptr); },
                                               Q("Repozytorium kadr i płac wymaga połączenia z bazą danych."));
    ExpectErrorMessage<EArgumentNullException>([] { TCivilContractRepository(nullptr, nullptr); },
                                               Q("Repozytorium umów wymaga połączenia z bazą danych."));
    TdmDatabase unconnected;
    EXPECT_THROW(TPayrollRepository(&unconnected, nullptr, nullptr), EPayrollError);
    EXPECT_THROW(TCivilContractRepository(&unconnected, nullptr), ECivilContractError);

    // The schema: the contract tables (with the companies'); no payroll step
    // is registered yet, which is no failure.
    TDbMigrator& global = TDbMigrator::Global();
    if (!global.HasModule(QStringLiteral("Firmy")))
        RegisterCompanySchemaSteps(global);
    if (!global.HasModule(QStringLiteral("Umowy")))
        RegisterCivilContractSchemaSteps(global);
    QTemporaryDir dir;
    TdmDatabase fresh;
    ASSERT_TRUE(fresh.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("p.db"))));
    TPayrollRepository payroll(&fresh, nullptr, nullptr);
    payroll.CreateSchema();
    EXPECT_TRUE(TableExists(fresh, QStringLiteral("umowa_platnik")));
    EXPECT_EQ(global.CurrentVersion(fresh, QStringLiteral("Umowy")), CivilContractSchemaVersion);
}

}  // namespace
