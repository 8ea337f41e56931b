// The steps of the module "Umowy": the tables they leave on SQLite as the
// sqlite3 tool shows them, the statements they give SQL Server, an old
// database brought from step 3 to the last step, and the constraints the
// tables enforce by themselves.
#include "tests/common/ExternalTool.h"
#include "tests/contracts/ContractsTestDatabase.h"
#include "tests/common/TestLog.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Looks at the tables from two sides. ToolSchema reads the stored definitions through a separate
// process on the same database file, while ExpectRefused sends raw SQL through Db, so that no
// check of the repository can answer in place of a table constraint.
class ContractSchema : public TContractsDatabaseTest {
protected:
    // The output of "sqlite3 <file> .schema <table>", or empty with a skip
    // when the tool is missing.
    QString ToolSchema(const QString& table)
    {
        // The dot command and the table name go as one argument, because sqlite3 takes everything
        // after the file name argument by argument and would not join the two. The answer also
        // holds the indexes of the table, so the CREATE INDEX fragments are looked up under the
        // table they belong to.
        const TestTools::TToolRun run =
            TestTools::RunTool(QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral(".schema ") + table});
        // A failed run is reported but does not end the function, so the caller must still cope
        // with an empty text.
        EXPECT_TRUE(run.Ok()) << "sqlite3: " << run.ErrText().toStdString();
        // The tool writes the statements as stored, one per line.
        return run.OutText().simplified();
    }

    // Any EDatabaseError counts as a refusal, including one for a misspelt column or a missing NOT
    // NULL value. A statement passed here should therefore be valid in everything except the one
    // rule it is meant to break.
    void ExpectRefused(const QString& sql)
    {
        EXPECT_THROW(Db->ExecSQL(sql), EDatabaseError) << sql.toStdString();
    }
};

// Compares pieces of the definitions instead of whole ones, so columns between two fragments are
// not checked. The expected text covers the last step as well: rodzaj_platnika in umowa_platnik is
// added by step 8.
TEST_F(ContractSchema, SqliteToolShowsTheTablesOfAllSevenSteps)
{
    // Has to come before the first ToolSchema call, which starts the tool.
    REQUIRE_TOOL("sqlite3");
    struct Expect {
        const char* table;
        std::vector<const char*> fragments;
    };
    // SQLite writes a column added by ALTER TABLE into the stored CREATE TABLE text after the last
    // column and before the table constraints. That is why nazwisko_rodowe, from step 4, stands
    // between wersja and the first CONSTRAINT. Fragments use single spaces, since ToolSchema
    // collapses line breaks and runs of spaces.
    const std::vector<Expect> expected = {
        {"umowa_wykonawca",
         {"CREATE TABLE umowa_wykonawca (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, id_firma INTEGER NOT NULL, "
          "imie VARCHAR(100) NOT NULL, drugie_imie VARCHAR(100), nazwisko VARCHAR(160) NOT NULL, "
          "pesel VARCHAR(11) NOT NULL, nip VARCHAR(10), data_urodzenia TIMESTAMP, kod_kraju VARCHAR(2) NOT NULL,",
          "uwagi VARCHAR(1000), aktywny SMALLINT DEFAULT 1 NOT NULL, utworzyl VARCHAR(100), data_utworzenia TIMESTAMP, "
          "zmienil VARCHAR(100), data_modyfikacji TIMESTAMP, wersja INTEGER DEFAULT 0 NOT NULL, "
          "nazwisko_rodowe VARCHAR(160), obywatelstwo VARCHAR(60), zameldowanie_kod_pocztowy VARCHAR(12), "
          "zameldowanie_miejscowosc VARCHAR(60), zameldowanie_gmina VARCHAR(60), zameldowanie_ulica VARCHAR(120), "
          "zameldowanie_nr_domu VARCHAR(20), zameldowanie_nr_lokalu VARCHAR(20), "
          "CONSTRAINT fk_umowa_wykonawca_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
          "CONSTRAINT uq_umowa_wykonawca_pesel UNIQUE (id_firma, pesel), "
          "CONSTRAINT ck_umowa_wykonawca_aktywny CHECK (aktywny IN (0, 1)));"}},
        {"umowa_oswiadczenie",
         {"obowiazuje_od TIMESTAMP NOT NULL, uczen_student SMALLINT DEFAULT 0 NOT NULL",
          "CONSTRAINT ck_umowa_oswiadczenie_ulga CHECK (ulga BETWEEN 0 AND 3)",
          "CREATE INDEX ix_umowa_oswiadczenie_wykonawca ON umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od);"}},
        {"umowa",
         {"kwota DECIMAL(18,2) DEFAULT 0 NOT NULL, stawka_godzinowa DECIMAL(18,2) DEFAULT 0 NOT NULL",
          "CONSTRAINT uq_umowa_numer UNIQUE (id_firma, numer)", "kod_zawodu VARCHAR(6)",
          "ochrona_egzekucja SMALLINT DEFAULT 0 NOT NULL",
          "CREATE INDEX ix_umowa_wykonawca ON umowa (id_umowa_wykonawca);"}},
        {"umowa_rachunek",
         {"data_wyplaty TIMESTAMP NOT NULL", "opodatkowanie SMALLINT DEFAULT 1 NOT NULL",
          "CONSTRAINT ck_umowa_rachunek_stan CHECK (stan IN (1, 2))",
          "ppk_podstawa DECIMAL(18,2) DEFAULT 0 NOT NULL", "potracenia DECIMAL(18,2) DEFAULT 0 NOT NULL",
          "CREATE INDEX ix_umowa_rachunek_wykonawca ON umowa_rachunek (id_umowa_wykonawca, data_wyplaty);"}},
        {"umowa_rachunek_potracenie",
         {"CREATE TABLE umowa_rachunek_potracenie (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
          "id_umowa_rachunek INTEGER NOT NULL, id_potracenie INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, "
          "kwota DECIMAL(18,2) DEFAULT 0 NOT NULL, opis VARCHAR(300), CONSTRAINT "
          "fk_umowa_rachunek_potracenie_rachunek FOREIGN KEY (id_umowa_rachunek) REFERENCES umowa_rachunek (id));",
          "CREATE INDEX ix_umowa_rachunek_potracenie_tytul ON umowa_rachunek_potracenie (id_potracenie);"}},
        {"umowa_platnik",
         {"dzien_wyplaty SMALLINT DEFAULT 0 NOT NULL", "CONSTRAINT uq_umowa_platnik_firma UNIQUE (id_firma)",
          "rachunek_zus VARCHAR(26)", "zasilki SMALLINT DEFAULT 0 NOT NULL", "rodzaj_platnika SMALLINT"}},
    };
    for (const Expect& e : expected) {
        const QString schema = ToolSchema(Q(e.table));
        // A table the file does not have gives an empty output. Stopping here reports that once
        // instead of failing on every fragment.
        ASSERT_FALSE(schema.isEmpty()) << e.table;
        for (const char* fragment : e.fragments)
            EXPECT_TRUE(schema.contains(Q(fragment))) << e.table << ": " << fragment << "\n in: " << schema.toStdString();
    }
    // The versions are recorded under the module's name.
    EXPECT_EQ(Migrator.CurrentVersion(*Db, QStringLiteral("Umowy")), CivilContractSchemaVersion);
}

// Needs no server: the statements are generated for the dialect and compared as text.
TEST_F(ContractSchema, SqlServerGetsItsOwnTypes)
{
    const TSqlDialect mssql = SqlServerDialect();
    // The statements come in the order they are run, and the checks below address them by
    // position. A referenced table has to be created before the table whose foreign key names it,
    // so umowa_wykonawca must precede umowa.
    const QStringList step1 = CivilContractSchemaStatements(mssql, 1);
    // Four tables and four indexes.
    ASSERT_EQ(step1.size(), 8);
    EXPECT_EQ(step1[2], QStringLiteral("CREATE INDEX ix_umowa_oswiadczenie_wykonawca ON umowa_oswiadczenie "
                                       "(id_umowa_wykonawca, obowiazuje_od)"));
    // The whole text is pinned because a database that has already run step 1 does not run it
    // again; a new column belongs in a new step. So kod_zawodu (step 4) and ochrona_egzekucja
    // (step 7) are rightly absent here, though the finished SQLite table has them.
    EXPECT_EQ(step1[3].toStdString(),
              "CREATE TABLE umowa (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, id_firma INTEGER NOT NULL, "
              "id_umowa_wykonawca INTEGER NOT NULL, rodzaj SMALLINT NOT NULL, numer NVARCHAR(50) NOT NULL, "
              "data_zawarcia DATETIME2 NOT NULL, data_rozpoczecia DATETIME2 NOT NULL, data_zakonczenia DATETIME2, "
              "przedmiot NVARCHAR(1000) NOT NULL, sposob_wynagrodzenia SMALLINT NOT NULL, "
              "kwota DECIMAL(18,2) DEFAULT 0 NOT NULL, stawka_godzinowa DECIMAL(18,2) DEFAULT 0 NOT NULL, "
              "prawa_autorskie SMALLINT DEFAULT 0 NOT NULL, w_siedzibie SMALLINT DEFAULT 0 NOT NULL, "
              "stan SMALLINT DEFAULT 1 NOT NULL, zus_zgloszenie DATETIME2, zus_wyrejestrowanie DATETIME2, "
              "rud_zgloszenie DATETIME2, uwagi NVARCHAR(1000), utworzyl NVARCHAR(100), data_utworzenia DATETIME2, "
              "zmienil NVARCHAR(100), data_modyfikacji DATETIME2, wersja INTEGER DEFAULT 0 NOT NULL, "
              "CONSTRAINT fk_umowa_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
              "CONSTRAINT fk_umowa_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id), "
              "CONSTRAINT uq_umowa_numer UNIQUE (id_firma, numer), CONSTRAINT ck_umowa_rodzaj CHECK (rodzaj IN (1, 2)), "
              "CONSTRAINT ck_umowa_sposob CHECK (sposob_wynagrodzenia IN (1, 2)), "
              "CONSTRAINT ck_umowa_prawa_autorskie CHECK (prawa_autorskie BETWEEN 0 AND 100), "
              "CONSTRAINT ck_umowa_stan CHECK (stan BETWEEN 1 AND 3))");
    // The first 64 characters end at the P of PRIMARY KEY, just enough to cover the identity
    // column.
    EXPECT_EQ(step1[1].left(64).toStdString(),
              "CREATE TABLE umowa_oswiadczenie (id INT IDENTITY(1,1) NOT NULL P");
    for (const QString& sql : step1) {
        // The leading space matters: NVARCHAR( contains VARCHAR(, so without it every correct
        // column would fail the check.
        EXPECT_FALSE(sql.contains(QStringLiteral(" VARCHAR("))) << sql.toStdString();
        // In SQL Server TIMESTAMP is a row version and not a point in time, so dates must come out
        // as DATETIME2.
        EXPECT_FALSE(sql.contains(QStringLiteral("TIMESTAMP"))) << sql.toStdString();
    }
    // SQL Server takes ADD without the word COLUMN.
    EXPECT_EQ(CivilContractSchemaStatements(mssql, 3),
              QStringList{QStringLiteral("ALTER TABLE umowa_platnik ADD rachunek_zus NVARCHAR(26)")});
    const QStringList step4 = CivilContractSchemaStatements(mssql, 4);
    // One statement per column: eight for umowa_wykonawca, from nazwisko_rodowe to
    // zameldowanie_nr_lokalu, and one for umowa.
    ASSERT_EQ(step4.size(), 9);
    EXPECT_EQ(step4.first(), QStringLiteral("ALTER TABLE umowa_wykonawca ADD nazwisko_rodowe NVARCHAR(160)"));
    EXPECT_EQ(step4.last(), QStringLiteral("ALTER TABLE umowa ADD kod_zawodu NVARCHAR(6)"));
    // The default is what lets a NOT NULL column be added to a table that already has rows.
    EXPECT_EQ(CivilContractSchemaStatements(mssql, 5),
              QStringList{QStringLiteral("ALTER TABLE umowa_platnik ADD zasilki SMALLINT DEFAULT 0 NOT NULL")});
    const QStringList step6 = CivilContractSchemaStatements(mssql, 6);
    ASSERT_EQ(step6.size(), 6);
    EXPECT_EQ(step6[2], QStringLiteral("ALTER TABLE umowa_rachunek ADD ppk_uczestnik_dodatkowa DECIMAL(18,2) DEFAULT 0 NOT NULL"));
    const QStringList step7 = CivilContractSchemaStatements(mssql, 7);
    ASSERT_EQ(step7.size(), 5);
    EXPECT_EQ(step7[0], QStringLiteral("ALTER TABLE umowa ADD ochrona_egzekucja SMALLINT DEFAULT 0 NOT NULL"));
    EXPECT_EQ(step7[1], QStringLiteral("ALTER TABLE umowa_rachunek ADD potracenia DECIMAL(18,2) DEFAULT 0 NOT NULL"));
    EXPECT_TRUE(step7[2].startsWith(QStringLiteral("CREATE TABLE umowa_rachunek_potracenie (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, ")));
    // Nullable and without a default, so rows written before this step hold NULL in it.
    EXPECT_EQ(CivilContractSchemaStatements(mssql, 8),
              QStringList{QStringLiteral("ALTER TABLE umowa_platnik ADD rodzaj_platnika SMALLINT")});
    // A step number past the last one is an error, not an empty list.
    EXPECT_THROW(CivilContractSchemaStatements(mssql, CivilContractSchemaVersion + 1), EArgumentException);

    const QList<TCivilContractSchemaStep> steps = CivilContractSchemaSteps();
    // Ties the constant to the list: adding a step without raising CivilContractSchemaVersion, or
    // the reverse, fails here. Step n stands at index n - 1, so steps[6] below is step 7.
    ASSERT_EQ(steps.size(), CivilContractSchemaVersion);
    EXPECT_EQ(steps[6].Description,
              Q("Rachunki: potrącenia egzekucyjne (zajęcia komornicze), ochrona wynagrodzenia z umowy"));
}

using ContractSchemaUpgrade = TOldContractsDatabaseTest;

// A database left at step 3 with rows in it: steps 4 to 7 add their columns
// with NULL texts and zero amounts and flags, and the rows read as before.
TEST_F(ContractSchemaUpgrade, FromStepThreeToSeven)
{
    // A fatal failure inside a helper only leaves the helper; the wrapper makes it end this test
    // too.
    ASSERT_NO_FATAL_FAILURE(MigrateOldSteps(3));
    // This table comes with step 7, so its absence shows that the database really is an old one.
    EXPECT_FALSE(TableExists(Db, QStringLiteral("umowa_rachunek_potracenie")));
    // The rows are written as SQL that names only columns existing at step 3. Each is the first in
    // its table and gets id 1, which the foreign keys below and the Find calls after the upgrade
    // count on.
    Db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'A', 'A', '5260250274')"));
    Db.ExecSQL(QStringLiteral(
        "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, miejscowosc, nr_domu) "
        "VALUES (1, 'Jan', 'Nowak', '95051012344', 'PL', 'Radom', '1')"));
    // The status is left out on purpose: the column default of 1 must later read as cstActive.
    Db.ExecSQL(QStringLiteral(
        "INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
        "sposob_wynagrodzenia, kwota) VALUES (1, 1, 1, 'UZ/1/2024', '2024-05-01', '2024-05-01', 'Szkolenia', 1, 1000)"));
    Db.ExecSQL(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, "
                              "brutto, do_wyplaty) VALUES (1, 1, 1, 'R/1/2024', '2024-05-31', 1000, 800.55)"));
    Db.ExecSQL(QStringLiteral("INSERT INTO umowa_platnik (id_firma, kod_urzedu) VALUES (1, '1471')"));

    // A separate migrator with the full list of steps, the companies' first because the contract
    // tables refer to firma.
    TDbMigrator all;
    RegisterCompanySchemaSteps(all);
    RegisterCivilContractSchemaSteps(all);
    QStringList pending;
    all.GetPending(Db, pending);
    // Only contract steps may be pending, so the companies' steps must already be recorded. With 8
    // contract steps and 3 done, 5 remain.
    EXPECT_EQ(pending.size(), CivilContractSchemaVersion - 3);
    QString error;
    ASSERT_TRUE(all.Migrate(&Db, error)) << error.toStdString();
    EXPECT_EQ(all.CurrentVersion(Db, QStringLiteral("Umowy")), CivilContractSchemaVersion);

    TCivilContractRepository repo(&Db, nullptr);
    TContractPerson person;
    ASSERT_TRUE(repo.FindPerson(1, person));
    EXPECT_TRUE(person.FamilyName.isEmpty());
    EXPECT_TRUE(person.Registered.City.isEmpty());
    EXPECT_TRUE(person.Active);
    // Asks the database itself, because the empty texts read through the repository would not tell
    // NULL from an empty string.
    EXPECT_TRUE(Db.GetValue(QStringLiteral("SELECT zameldowanie_ulica FROM umowa_wykonawca")).isNull());
    TCivilContract contract;
    ASSERT_TRUE(repo.FindContract(1, contract));
    EXPECT_TRUE(contract.OccupationCode.isEmpty());
    EXPECT_FALSE(contract.EnforcementProtected);
    EXPECT_EQ(contract.Status, TContractStatus::cstActive);
    TContractBill bill;
    ASSERT_TRUE(repo.FindBill(1, bill));
    EXPECT_EQ(bill.DeductionTotal, Currency());
    EXPECT_EQ(bill.PpkEmployer, Currency());
    // The amount inserted as do_wyplaty comes back as stored, without being calculated again from
    // the gross of 1000.
    EXPECT_EQ(bill.Net, M("800.55"));
    EXPECT_EQ(bill.TaxMode, TContractTaxMode::ctmAdvance);
    EXPECT_TRUE(bill.Deductions.isEmpty());
    EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek_potracenie"))), 0);
    const TContractPayerSettings payer = repo.GetPayerSettings(1);
    EXPECT_EQ(payer.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(payer.BenefitsPayer, TBenefitsPayer::bpAuto);
    EXPECT_TRUE(payer.ZusAccount.isEmpty());
}

TEST_F(ContractSchema, TablesRefuseWhatTheirConstraintsForbid)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    // The same PESEL in another company is another person.
    const TContractPerson other = AddPerson("Jan", "Nowak", QDate(1995, 5, 10), 1234, OtherCompanyId);
    // The unique key is the pair of id_firma and pesel, so a repeated PESEL is refused only within
    // one company, as the next statement tries.
    EXPECT_NE(other.Id, jan.Id);
    ExpectRefused(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) "
                                 "VALUES (%1, 'Ewa', 'Lis', '%2', 'PL')")
                      .arg(CompanyId)
                      .arg(jan.Pesel));
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    // Gives every NOT NULL column of umowa that has no default, which leaves the repeated number
    // as the reason for the refusal.
    ExpectRefused(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, "
                                 "data_rozpoczecia, przedmiot, sposob_wynagrodzenia) VALUES (%1, %2, 1, 'UZ/1/2025', "
                                 "'2025-01-02', '2025-01-02', 'x', 1)")
                      .arg(CompanyId)
                      .arg(jan.Id));
    const TContractBill b = AddBill(c, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    ExpectRefused(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, "
                                 "data_wyplaty) VALUES (%1, %2, %3, 'R/1/2025', '2025-03-31')")
                      .arg(CompanyId)
                      .arg(c.Id)
                      .arg(jan.Id));
    // This insert must succeed. It proves that id_firma alone is enough for a row, so the same
    // statement repeated can fail only on the unique company.
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa_platnik (id_firma) VALUES (%1)").arg(CompanyId));
    ExpectRefused(QStringLiteral("INSERT INTO umowa_platnik (id_firma) VALUES (%1)").arg(CompanyId));
    // Uses the other company, which has no row yet, so that the day 32 is refused and not a second
    // row of the same company.
    ExpectRefused(QStringLiteral("INSERT INTO umowa_platnik (id_firma, dzien_wyplaty) VALUES (%1, 32)").arg(OtherCompanyId));
    // One above the upper bound of the range 0 to 100.
    ExpectRefused(QStringLiteral("UPDATE umowa SET prawa_autorskie = 101 WHERE id = %1").arg(c.Id));
    ExpectRefused(QStringLiteral("UPDATE umowa_rachunek SET opodatkowanie = 0 WHERE id = %1").arg(b.Id));
    // No cascade: the statements of a person go before the person.
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    AddStatement(ewa.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Student = true; });
    // SQLite enforces foreign keys only on a connection that has them switched on, so this refusal
    // also depends on how Db is opened.
    ExpectRefused(QStringLiteral("DELETE FROM umowa_wykonawca WHERE id = %1").arg(ewa.Id));
}

TEST_F(ContractSchema, CreateSchemaRunsOnlyWhatIsMissing)
{
    TDbMigrator& global = TDbMigrator::Global();
    // The global migrator is shared by the whole test process, and another test may have
    // registered the modules already; the check keeps each from being registered twice.
    if (!global.HasModule(QStringLiteral("Firmy")))
        RegisterCompanySchemaSteps(global);
    if (!global.HasModule(QStringLiteral("Umowy")))
        RegisterCivilContractSchemaSteps(global);
    // The table records the applied steps, so an unchanged count after CreateSchema means that
    // none was run again.
    const int before = ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy")));
    Repo->CreateSchema();
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))), before);

    // On an empty file it creates the companies' and the contract tables.
    QTemporaryDir dir;
    // Declared after the temporary directory and so destroyed before it: the database is closed
    // before its file is removed.
    TdmDatabase fresh;
    ASSERT_TRUE(fresh.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("n.db"))));
    TCivilContractRepository repo(&fresh, nullptr);
    repo.CreateSchema();
    EXPECT_TRUE(TableExists(fresh, QStringLiteral("firma")));
    EXPECT_TRUE(TableExists(fresh, QStringLiteral("umowa_rachunek_potracenie")));
    // Reading through the repository shows that the new tables have the columns its query needs,
    // not just that they exist.
    EXPECT_TRUE(repo.GetPersons(1, true).isEmpty());
}

}  // namespace
