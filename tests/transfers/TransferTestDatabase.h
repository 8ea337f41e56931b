/*
 * Gives transfer tests a migrated database and short builders for the records they need. SetUp
 * works from the bottom up: connection, tables, companies, repository, service, accounts, formats.
 * The builders form a chain in which Draft fills a record in memory, Saved stores it and Approved
 * moves it on, while Stored reads the current row back. They share one connection and the ids kept
 * in the fixture.
 */
#pragma once
// A fresh SQLite file in a temporary folder with the tables of companies and
// transfers, two companies with a PLN account each, the built-in formats, and
// a transfer service with a clock the test sets. The program log goes to
// test.log in the same folder.

#include "base/uLog.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestLog.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Account numbers are written as 26 bare digits, the form in which a stored transfer gives its
// payer account.
inline const QString CompanyAccountA = QStringLiteral("61109010140000071219812874");
inline const QString CompanyAccountB = QStringLiteral("27114020040000300201355387");
inline const QString RecipientAccountX = QStringLiteral("10105000997603123456789123");
inline const QString RecipientNipX = QStringLiteral("6770001234");

inline Currency Pln(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

class TTransferDatabaseTest : public ::testing::Test {
protected:
    // The order matters: AddCompany inserts straight into a table the migration creates,
    // AddAccount needs the repository and a company id, and FormatId finds nothing until the
    // built-in formats are in.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        Db = Connect();
        ASSERT_TRUE(Db);
        RegisterCompanySchemaSteps(Migrator);
        RegisterTransferSchemaSteps(Migrator);
        QString error;
        ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
        CompanyId = AddCompany(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
        OtherCompanyId = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
        Repo = std::make_unique<TTransferRepository>(Db.get());
        Service = std::make_unique<TTransferService>(Repo.get());
        // The lambda reads Now at every call, so a test moves the service's clock just by
        // assigning the field.
        Service->SetClock([this] { return Now; });
        Service->SetCurrentUser(QStringLiteral("kasia"));
        AccountId = AddAccount(CompanyId, CompanyAccountA);
        OtherAccountId = AddAccount(OtherCompanyId, CompanyAccountB);
        Repo->EnsureBuiltInFormats();
        ElixirId = FormatId(QStringLiteral("Elixir-O (PLI)"));
    }

    // The service was built on a bare pointer to the repository, and the repository on one to the
    // database, so they go in that order. The log must leave the temporary folder before that
    // folder is removed.
    void TearDown() override
    {
        Service.reset();
        Repo.reset();
        SetLogFileName(TestMainLogFile());
    }

    // Opens a new connection to the same file at each call, so a test can play a second
    // workstation. A failure is recorded and gives null, which the caller has to check.
    std::unique_ptr<TdmDatabase> Connect()
    {
        auto db = std::make_unique<TdmDatabase>();
        if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + DatabaseFile())) {
            ADD_FAILURE() << db->LastError().toStdString();
            return nullptr;
        }
        return db;
    }

    QString DatabaseFile() const { return Dir.filePath(QStringLiteral("Pelvo.db")); }

    qint32 AddCompany(const QString& name, const QString& nip)
    {
        Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, adres_linia1, adres_linia2) "
                                   "VALUES (1, :n, :n, :nip, :a1, :a2)"),
                    {{QStringLiteral("n"), name},
                     {QStringLiteral("nip"), nip},
                     {QStringLiteral("a1"), QStringLiteral("ul. Polna 1")},
                     {QStringLiteral("a2"), QStringLiteral("00-001 Warszawa")}});
        // The highest id is the new company's only as long as nothing else inserts companies at
        // the same time.
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma"))));
    }

    // With the defaults the account becomes the company's PLN default and takes the flag from an
    // earlier one.
    qint32 AddAccount(qint32 companyId, const QString& number, const QString& currency = QStringLiteral("PLN"),
                      bool isDefault = true, const QString& name = QString())
    {
        TCompanyBankAccount a = NewCompanyBankAccount(companyId);
        a.AccountNumber = number;
        a.CurrencyCode = currency;
        a.IsDefault = isDefault;
        a.Name = name;
        Repo->SaveAccount(a);
        return a.Id;
    }

    qint32 FormatId(const QString& name)
    {
        TTransferFileFormat f;
        EXPECT_TRUE(Repo->FindFormatByName(name, f)) << name.toStdString();
        return f.Id;
    }

    // A companyId of 0 stands for the fixture's own company, since a default argument cannot name
    // a member. Nothing is stored yet.
    TTransfer Draft(const char* amount = "1200.00", qint32 companyId = 0)
    {
        TTransfer t = Service->NewTransfer(companyId ? companyId : CompanyId);
        t.RecipientName = QStringLiteral("Jan Kowalski");
        t.RecipientAccount = RecipientAccountX;
        t.RecipientNip = RecipientNipX;
        t.Amount = Pln(amount);
        t.Title = QStringLiteral("Zapłata za fakturę");
        return t;
    }

    TTransfer Saved(const char* amount = "1200.00", qint32 companyId = 0)
    {
        TTransfer t = Draft(amount, companyId);
        Service->Save(t);
        return t;
    }

    TTransfer Approved(const char* amount = "1200.00")
    {
        TTransfer t = Saved(amount);
        Service->Approve(t.Id);
        // Approve works by id and leaves t as it was, so the row is read again to return the new
        // status and version.
        return Stored(t.Id);
    }

    // A missing row fails the test but does not stop it; the caller then gets a blank transfer.
    TTransfer Stored(qint32 id)
    {
        TTransfer t;
        EXPECT_TRUE(Repo->FindTransfer(id, t)) << id;
        return t;
    }

    // Members are destroyed in reverse order, so Dir comes first: the connection closes before the
    // folder with its file is deleted.
    QTemporaryDir Dir;
    TDbMigrator Migrator;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TTransferRepository> Repo;
    std::unique_ptr<TTransferService> Service;
    QDateTime Now = QDateTime(QDate(2026, 10, 14), QTime(10, 0));
    qint32 CompanyId = 0;
    qint32 OtherCompanyId = 0;
    qint32 AccountId = 0;
    qint32 OtherAccountId = 0;
    qint32 ElixirId = 0;
};
