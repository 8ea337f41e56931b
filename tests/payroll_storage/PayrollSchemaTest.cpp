// The schema steps of the payroll module on real SQLite files: what an empty
// file ends with, what the constraints refuse, the rebuild of the component
// table, a step that fails halfway, and the statements written for SQL Server.
#include "tests/payroll_storage/PayrollTestDatabase.h"

#include "core/uSqlDialect.h"

#include <QSet>

namespace {

// The tests bring SQLite files to a chosen step of the payroll schema and then ask SQLite itself
// what is there: Names, Columns and TableSql read its catalogue, PlaceSteps the migrator's own
// record of the steps that ran. The PayrollSchema tests use the database of their fixture; the
// PayrollSchemaSteps tests open a file of their own, because they need one stopped at an early
// step, damaged by hand or without a schema. RegisterPlaceUpTo makes such an early stop possible.
// The statements for SQL Server are compared as text and run nowhere.
QStringList Names(TdmDatabase& db, const QString& type)
{
    QStringList names;
    // SQLite keeps objects of its own in the same catalogue, such as sqlite_sequence for
    // AUTOINCREMENT and the automatic indexes behind UNIQUE. They are left out, so the list holds
    // just what the schema steps created.
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = :t AND name NOT LIKE 'sqlite_%'"),
                               {{QStringLiteral("t"), type}});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Columns(TdmDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// SQLite keeps the text of CREATE TABLE and updates it on ALTER TABLE, so constraint names and
// type texts can be looked up in it as they were written.
QString TableSql(TdmDatabase& db, const QString& table)
{
    return db.GetValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :n"),
                       {{QStringLiteral("n"), table}})
        .toString();
}

// Sorted by the id of the record and not by step number, so the list shows the order in which the
// steps were recorded. Sorting by number would hide a step that ran out of turn.
QList<int> PlaceSteps(TdmDatabase& db)
{
    QList<int> steps;
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT wersja FROM wersja_bazy WHERE modul = 'Place' ORDER BY id"));
    while (q.next())
        steps << q.value(0).toInt();
    return steps;
}

// Registers the steps of the payroll module up to a number, by hand, on a
// migrator that already knows the modules below it.
void RegisterPlaceUpTo(TDbMigrator& m, int last)
{
    // The two lists are joined one after the other, so the step numbers need not rise through the
    // joined list.
    QList<TPayrollSchemaStep> steps = PayrollSchemaSteps() + PayrollBonusSchemaSteps();
    for (const TPayrollSchemaStep& s : steps) {
        // Skips and goes on instead of stopping, since a lower number may still follow a higher
        // one.
        if (s.Version > last)
            continue;
        // The lambda runs later, in Migrate, when the local list and the reference s are gone. It
        // therefore captures a copy of the number.
        const int version = s.Version;
        // The statements are made only when the step runs, for the dialect of the database being
        // migrated.
        m.AddProc(QStringLiteral("Place"), version, s.Description, [version](TdmDatabase& db) {
            for (const QString& sql : PayrollSchemaStatements(db.Dialect(), version))
                db.ExecSQL(sql);
        });
    }
}

// Adds nothing to the base; it gives these tests their own suite name. Db comes from the base with
// the schema already in place.
class PayrollSchema : public TPayrollDatabaseTest {};

// Checks the end state of a full run: tables, indexes, step records and the place of columns. The
// position checks fail when a step is reordered or a column is put in the middle, even if the set
// of columns stays the same.
TEST_F(PayrollSchema, EmptyFileGetsEveryTableIndexAndStepRecord)
{
    const QStringList tableList = Names(*Db, QStringLiteral("table"));
    const QSet<QString> tables(tableList.begin(), tableList.end());
    // Looks for the listed names only; a further table does not fail the test, so a new one has to
    // be added here to be covered.
    for (const char* t : {"umowa_o_prace", "umowa_o_prace_zmiana", "lista_plac", "lista_plac_pozycja",
                          "lista_plac_skladnik", "lista_plac_potracenie", "nieobecnosc", "urlop_korekta",
                          "harmonogram_dzien", "ewidencja_dzien", "pelvo_ustawienia", "pelvo_zgloszenie_zus",
                          "ppk_ustawienia", "ppk_uczestnik", "potracenie", "pracownik_dane_poczatkowe",
                          "premia_rodzaj", "premia", "nagroda_jubileuszowa_prog", "pracownik_staz", "staz_okres",
                          "nagroda_jubileuszowa", "nagroda_jubileuszowa_ustawienia"})
        EXPECT_TRUE(tables.contains(Q(t))) << t;
    // The rebuild of the component table works under this name for a while. If it were still here,
    // the final rename would not have happened.
    EXPECT_FALSE(tables.contains(QStringLiteral("lista_plac_skladnik_v2")));

    const QStringList indexList = Names(*Db, QStringLiteral("index"));
    const QSet<QString> indexes(indexList.begin(), indexList.end());
    // The index ix_lista_plac_skladnik_pozycja matters most here: dropping a table drops its
    // indexes, so the rebuild has to create it again.
    for (const char* ix : {"ix_umowa_o_prace_wykonawca", "ix_umowa_o_prace_zmiana_umowa", "ix_lista_plac_okres",
                           "ix_lista_plac_pozycja_wykonawca", "ix_lista_plac_pozycja_umowa",
                           "ix_lista_plac_skladnik_pozycja", "ix_nieobecnosc_wykonawca", "ix_nieobecnosc_firma",
                           "ix_urlop_korekta_wykonawca", "ix_harmonogram_dzien_firma", "ix_ewidencja_dzien_firma",
                           "ix_pelvo_zgloszenie_zus_firma", "ix_ppk_uczestnik_firma", "ix_potracenie_wykonawca",
                           "ix_potracenie_firma", "ix_lista_plac_potracenie_pozycja", "ix_lista_plac_potracenie_tytul",
                           "ix_pracownik_dane_poczatkowe_osoba", "ix_premia_osoba", "ix_staz_okres_osoba"})
        EXPECT_TRUE(indexes.contains(Q(ix))) << ix;

    // Steps ran in number order, 13 and 14 after 11 and 19 after 18; no 12.
    EXPECT_EQ(PlaceSteps(*Db), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(Db->GetValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(Db->OpenQuery(QStringLiteral("PRAGMA foreign_key_check")).next());

    // Columns of later steps follow those of step 1 in step order.
    const QStringList contract = Columns(*Db, QStringLiteral("umowa_o_prace"));
    EXPECT_EQ(contract.size(), 39);
    // Step 1 ends the table with wersja at index 21, that is 22 columns. The first column added by
    // step 2 comes right after it at 22, and the later ones bring the total to 39.
    EXPECT_EQ(contract.value(21), QStringLiteral("wersja"));
    EXPECT_EQ(contract.value(22), QStringLiteral("ubezpieczenie_chorobowe_od"));
    EXPECT_EQ(contract.last(), QStringLiteral("miejsce_pracy"));
    const QStringList item = Columns(*Db, QStringLiteral("lista_plac_pozycja"));
    EXPECT_EQ(item.size(), 73);
    EXPECT_EQ(item.value(38), QStringLiteral("uwagi"));
    // The last statement of step 15 adds fep, so what stands behind it, wersja included, came
    // later. In the contract table wersja is part of step 1.
    EXPECT_EQ(item.value(69), QStringLiteral("fep"));
    EXPECT_EQ(item.value(71), QStringLiteral("wersja"));
    EXPECT_EQ(item.last(), QStringLiteral("braki_wskaznikow"));
    const QStringList component = Columns(*Db, QStringLiteral("lista_plac_skladnik"));
    EXPECT_EQ(component.size(), 15);
    // The four columns that step 13 adds to the eleven of the rebuilt table. mid(11) takes all up
    // to the end, so a fifth one would fail here too.
    EXPECT_EQ(component.mid(11), (QStringList{QStringLiteral("okres_premii"), QStringLiteral("za_okres_od"),
                                             QStringLiteral("za_okres_do"), QStringLiteral("id_zrodla")}));
    EXPECT_EQ(Columns(*Db, QStringLiteral("nieobecnosc")).size(), 22);
    EXPECT_EQ(Columns(*Db, QStringLiteral("potracenie")).size(), 22);
    EXPECT_EQ(Columns(*Db, QStringLiteral("pracownik_dane_poczatkowe")).size(), 25);
    EXPECT_EQ(Columns(*Db, QStringLiteral("harmonogram_dzien")).size(), 12);
    EXPECT_EQ(Columns(*Db, QStringLiteral("ewidencja_dzien")).size(), 11);

    // Constraint names survive the rebuild of the component table.
    EXPECT_TRUE(TableSql(*Db, QStringLiteral("lista_plac_skladnik"))
                    .contains(QStringLiteral("CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)")));
    // The foreign key has to be written out again in the new table; copying the rows alone would
    // lose it.
    EXPECT_TRUE(TableSql(*Db, QStringLiteral("lista_plac_skladnik"))
                    .contains(QStringLiteral("CONSTRAINT fk_lista_plac_skladnik_pozycja FOREIGN KEY")));
    // The SQLite type texts. For SQL Server the same columns are DATETIME2 and NVARCHAR(50).
    EXPECT_TRUE(TableSql(*Db, QStringLiteral("umowa_o_prace")).contains(QStringLiteral("TIMESTAMP")));
    EXPECT_TRUE(TableSql(*Db, QStringLiteral("umowa_o_prace")).contains(QStringLiteral("numer VARCHAR(50) NOT NULL")));
}

// Each insert leaves out the columns that are read afterwards, so the values can only come from
// the defaults of the table.
TEST_F(PayrollSchema, DefaultsOfNewRows)
{
    const qint32 person = AddPersonRow(QStringLiteral("Lis"), QStringLiteral("90020312345"));
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                               "data_rozpoczecia, stanowisko, sposob_wynagrodzenia) VALUES (%1, %2, 'UP/1/2025', 3, "
                               "'2025-01-01', '2025-01-01', 'Księgowa', 1)")
                    .arg(CompanyId)
                    .arg(person));
    QSqlQuery q = Db->OpenQuery(QStringLiteral("SELECT * FROM umowa_o_prace"));
    ASSERT_TRUE(q.next());
    // Full time is 1/1. A default of 0 would not do for etat_licznik or koszty, as the constraints
    // demand a numerator above 0 and a cost code of 1 or 2.
    for (const char* one : {"etat_licznik", "etat_mianownik", "koszty", "system_czasu_pracy", "okres_rozliczeniowy"})
        EXPECT_EQ(q.value(Q(one)).toInt(), 1) << one;
    for (const char* zero : {"wersja", "prawa_autorskie", "bez_okresu_wyczekiwania", "dni_chorobowe_poprzednio",
                             "staz_przed_umowa", "wyksztalcenie", "pierwsza_praca", "praca_nocna_8",
                             "rozwiazanie_strona", "warunki_szczegolne", "wynagrodzenie"})
        EXPECT_EQ(q.value(Q(zero)).toInt(), 0) << zero;
    EXPECT_TRUE(q.value(QStringLiteral("data_zakonczenia")).isNull());
    // Ends the open SELECT before the next statements write to the same file.
    q.finish();

    Db->ExecSQL(QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od) VALUES (%1, %2, "
                               "'2025-01-01')")
                    .arg(CompanyId)
                    .arg(person));
    EXPECT_EQ(Db->GetValue(QStringLiteral("SELECT wplata_podstawowa FROM ppk_uczestnik")).toDouble(), 2.0);
    Db->ExecSQL(QStringLiteral("INSERT INTO pelvo_ustawienia (id_firma) VALUES (%1)").arg(CompanyId));
    // The same 22:00 that the repository gives for a company without a row, so adding a bare row
    // does not move the night.
    EXPECT_EQ(Db->GetValue(QStringLiteral("SELECT pora_nocna_od FROM pelvo_ustawienia")).toInt(), 1320);
}

// Runs the cases in order against one file, and accepted rows stay in it. Some cases depend on
// that, so their order matters.
TEST_F(PayrollSchema, ConstraintsRefuseWhatTheyGuard)
{
    const qint32 person = AddPersonRow(QStringLiteral("Lis"), QStringLiteral("90020312345"));
    // Takes company, person, number, numerator and denominator in this order, as each arg call
    // fills the lowest place marker left.
    const QString contract = QStringLiteral(
        "INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
        "stanowisko, sposob_wynagrodzenia, etat_licznik, etat_mianownik) VALUES (%1, %2, '%3', 3, '2025-01-01', "
        "'2025-01-01', 'x', 1, %4, %5)");
    struct TCase {
        const char* Name;
        QString Sql;
        // The expected outcome. In the loop below it is compared with the result of the function
        // of the same name.
        bool Accepted;
    };
    // The refusal of the same number needs contract A to be in the table already. The two refused
    // night starts come before the accepted 1380, because id_firma is the primary key of that
    // table: after it they would fail on the key and prove nothing about the limits. For the
    // working time, 3/2 fails as the denominator must not be below the numerator, and 0/1 as the
    // numerator must be above 0. A schedule day has separate bounds for start and length, so 23:00
    // plus 24 hours is accepted though it ends the next day.
    const QList<TCase> cases{
        {"etat 1/1", contract.arg(CompanyId).arg(person).arg(QStringLiteral("A")).arg(1).arg(1), true},
        {"etat 1/2", contract.arg(CompanyId).arg(person).arg(QStringLiteral("B")).arg(1).arg(2), true},
        {"etat 3/2", contract.arg(CompanyId).arg(person).arg(QStringLiteral("C")).arg(3).arg(2), false},
        {"etat 0/1", contract.arg(CompanyId).arg(person).arg(QStringLiteral("D")).arg(0).arg(1), false},
        {"etat 1/0", contract.arg(CompanyId).arg(person).arg(QStringLiteral("E")).arg(1).arg(0), false},
        {"same number", contract.arg(CompanyId).arg(person).arg(QStringLiteral("A")).arg(1).arg(1), false},
        {"unknown company", contract.arg(999).arg(person).arg(QStringLiteral("F")).arg(1).arg(1), false},
        {"list month 13",
         QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (%1, 'L1', 2025, "
                        "13, '2025-01-31')")
             .arg(CompanyId),
         false},
        {"list status 3",
         QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan) VALUES (%1, 'L2', "
                        "2025, 1, '2025-01-31', 3)")
             .arg(CompanyId),
         false},
        {"absence of one day",
         QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) VALUES (%1, "
                        "%2, 1, '2025-02-03', '2025-02-03')")
             .arg(CompanyId)
             .arg(person),
         true},
        {"absence ending before it begins",
         QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) VALUES (%1, "
                        "%2, 1, '2025-02-03', '2025-02-02')")
             .arg(CompanyId)
             .arg(person),
         false},
        {"night from 1259", QStringLiteral("INSERT INTO pelvo_ustawienia (id_firma, pora_nocna_od) VALUES (%1, 1259)").arg(CompanyId), false},
        {"night from 1381", QStringLiteral("INSERT INTO pelvo_ustawienia (id_firma, pora_nocna_od) VALUES (%1, 1381)").arg(CompanyId), false},
        {"night from 1380", QStringLiteral("INSERT INTO pelvo_ustawienia (id_firma, pora_nocna_od) VALUES (%1, 1380)").arg(CompanyId), true},
        {"schedule from 1440",
         QStringLiteral("INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty) "
                        "VALUES (%1, %2, '2025-02-03', 1, 1440, 60)")
             .arg(CompanyId)
             .arg(person),
         false},
        {"schedule across midnight",
         QStringLiteral("INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty) "
                        "VALUES (%1, %2, '2025-02-03', 1, 1380, 1440)")
             .arg(CompanyId)
             .arg(person),
         true},
        {"ppk basic 0.49",
         QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa) VALUES "
                        "(%1, %2, '2025-01-01', 0.49)")
             .arg(CompanyId)
             .arg(person),
         false},
        {"ppk employer 2.51",
         QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, pracodawca_dodatkowa) VALUES "
                        "(%1, '2025-01-01', 'TFI', 2.51)")
             .arg(CompanyId),
         false},
        {"bonus period 4",
         QStringLiteral("INSERT INTO premia_rodzaj (id_firma, nazwa, okres) VALUES (%1, 'Kwartalna', 4)").arg(CompanyId),
         false},
        {"opening sick days 34",
         QStringLiteral("INSERT INTO pracownik_dane_poczatkowe (id_firma, id_umowa_wykonawca, rok, dzien_przejscia, "
                        "dni_chorobowe) VALUES (%1, %2, 2025, '2025-06-01', 34)")
             .arg(CompanyId)
             .arg(person),
         false},
    };
    // Each case is checked even if one before it fails, and the name tells which it was.
    for (const TCase& c : cases)
        EXPECT_EQ(Accepted(c.Sql), c.Accepted) << c.Name;
    // No cascade: a person with a contract cannot go first.
    EXPECT_FALSE(Accepted(QStringLiteral("DELETE FROM umowa_wykonawca WHERE id = %1").arg(person)));
}

// A component table with rows keeps them, ids included, through the widening
// of the component kinds; new rows continue after the highest copied id.
TEST(PayrollSchemaSteps, ComponentRebuildKeepsRowsAndIds)
{
    // Declared before the database, so it is destroyed after it: the connection closes first and
    // the directory can then be removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("p.db"))));
    // Brings the file to step 1 only. The company and contract modules go first, because the
    // payroll tables have foreign keys to firma and umowa_wykonawca.
    TDbMigrator first;
    RegisterCompanySchemaSteps(first);
    RegisterCivilContractSchemaSteps(first);
    RegisterPlaceUpTo(first, 1);
    QString error;
    ASSERT_TRUE(first.Migrate(&db, error)) << error.toStdString();
    // The file is new, so each parent row below gets id 1, and the statements that follow use 1 as
    // a plain number.
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'A', 'A', '5260250274')"));
    db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) VALUES (1, 'Jan', "
                              "'Lis', '90020312345', 'PL')"));
    db.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                              "data_rozpoczecia, stanowisko, sposob_wynagrodzenia) VALUES (1, 1, 'UP/1/2025', 3, "
                              "'2025-01-01', '2025-01-01', 'x', 1)"));
    db.ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty) VALUES (1, 'LP/1/2025', "
                              "2025, 1, '2025-01-31')"));
    db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca) VALUES "
                              "(1, 1, 1)"));
    // Before the widening a code above 5 is refused.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa) VALUES "
                                           "(1, 6, 'Chorobowe')")),
                 Exception);
    // The ids 7 and 9 leave a gap and run against kolejnosc, which is 2 and then 1. A copy that
    // let the table number its rows afresh would give other ids.
    db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id, id_lista_plac_pozycja, rodzaj, nazwa, kwota, kolejnosc) "
                              "VALUES (7, 1, 1, 'Zasadnicze', 4500.5, 2)"));
    db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id, id_lista_plac_pozycja, rodzaj, nazwa, kwota, kolejnosc) "
                              "VALUES (9, 1, 2, 'Premia', 300, 1)"));

    // A second migrator that knows all the steps. It finds step 1 recorded in the file and goes on
    // from there, as a program does with an older database.
    TDbMigrator all;
    RegisterPayrollTestSteps(all);
    ASSERT_TRUE(all.Migrate(&db, error)) << error.toStdString();
    // The last three columns did not exist when the rows were written. Step 13 adds them after the
    // rebuild, so the old rows must show their defaults.
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT id, nazwa, kwota, kolejnosc, okres_premii, id_zrodla, za_okres_od "
                                              "FROM lista_plac_skladnik ORDER BY id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Zasadnicze"));
    // Compared as text, so a fraction lost or changed in the copy would be seen.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("4500.5"));
    EXPECT_EQ(q.value(3).toInt(), 2);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_EQ(q.value(5).toInt(), 0);
    // No default for this date, so old rows have NULL.
    EXPECT_TRUE(q.value(6).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 9);
    // Exactly the two rows: the refused insert of kind 6 left none, and the copy doubled none.
    EXPECT_FALSE(q.next());
    q.finish();
    // Kind 16 was beyond the old limit of 5 and is within the new one of 20.
    db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa) VALUES (1, 16, "
                              "'Nagroda jubileuszowa')"));
    // 9 is the highest copied id, so the next is 10. The AUTOINCREMENT counter has to follow the
    // rows into the new table and through its rename.
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac_skladnik"))), 10);
    // The widened constraint is still a limit: 21 is the first code above it.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa) VALUES "
                                           "(1, 21, 'x')")),
                 Exception);
    // Dropping and renaming a table that takes part in foreign keys could leave the file or its
    // references broken, so both are checked at the end.
    EXPECT_EQ(db.GetValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(db.OpenQuery(QStringLiteral("PRAGMA foreign_key_check")).next());
}

// A step that fails halfway leaves nothing of itself and no record; once the
// cause is gone the next run applies the same step.
TEST(PayrollSchemaSteps, FailingStepLeavesNoTrace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // From here the log goes to the temporary directory; the last line of the test points it back
    // to the main test log.
    SetLogFileName(dir.filePath(QStringLiteral("test.log")));
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("p.db"))));
    TDbMigrator first;
    RegisterCompanySchemaSteps(first);
    RegisterCivilContractSchemaSteps(first);
    // Stops one step short of the one that is to fail.
    RegisterPlaceUpTo(first, 10);
    QString error;
    ASSERT_TRUE(first.Migrate(&db, error)) << error.toStdString();
    // Step 11 adds szpital_od, then szpital_do, which someone added by hand.
    db.ExecSQL(QStringLiteral("ALTER TABLE nieobecnosc ADD szpital_do TIMESTAMP"));

    TDbMigrator all;
    RegisterPayrollTestSteps(all);
    // The failure comes back as false and a text in error, not as an exception.
    EXPECT_FALSE(all.Migrate(&db, error));
    // Only the beginning is fixed, up to the description of the step. What follows is the cause of
    // the failure.
    EXPECT_TRUE(error.startsWith(Q("Aktualizacja struktury bazy danych przerwana na kroku Place v11 - "
                                   "Pelvo i płace: pobyt w szpitalu (zasiłek chorobowy 70%): ")))
        << error.toStdString();
    // This column was added before the clash on szpital_do. Its absence shows that the statements
    // of the step that had worked were undone too.
    EXPECT_FALSE(Columns(db, QStringLiteral("nieobecnosc")).contains(QStringLiteral("szpital_od")));
    EXPECT_EQ(PlaceSteps(db), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The table belongs to step 13, so the run ended at the failure and did not go on with later
    // steps.
    EXPECT_FALSE(Names(db, QStringLiteral("table")).contains(QStringLiteral("premia")));

    // Takes away the column added by hand, which was all that stood in the way. The same migrator
    // object can then simply be run again.
    db.ExecSQL(QStringLiteral("ALTER TABLE nieobecnosc DROP COLUMN szpital_do"));
    ASSERT_TRUE(all.Migrate(&db, error)) << error.toStdString();
    // mid(10) passes over the ten steps recorded by the first run. The rest starts with 11,
    // recorded once, and goes on with 13 as there is no 12.
    EXPECT_EQ(PlaceSteps(db).mid(10), (QList<int>{11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    SetLogFileName(TestMainLogFile());
}

// The statements for SQL Server: the same shapes with its type texts, and the
// constraint changed in place instead of the rebuild.
TEST(PayrollSchemaSteps, SqlServerStatements)
{
    // The dialect is made from a provider name alone, so no server is needed; the test only
    // compares texts.
    const TSqlDialect server = TSqlDialect::FromProvider(QStringLiteral("SQL Server"));
    const QStringList step1 = PayrollSchemaStatements(server, 1);
    // An assertion that ends the test, since the checks below index into the list and a shorter
    // one would be read past its end.
    ASSERT_EQ(step1.size(), 11);
    // Fixes the order of the words as well: type, then DEFAULT, then NOT NULL. A column that may
    // be empty, like data_zakonczenia, has neither.
    EXPECT_TRUE(step1[0].startsWith(QStringLiteral(
        "CREATE TABLE umowa_o_prace (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, id_firma INTEGER NOT NULL, "
        "id_umowa_wykonawca INTEGER NOT NULL, numer NVARCHAR(50) NOT NULL, rodzaj SMALLINT NOT NULL, "
        "data_zawarcia DATETIME2 NOT NULL, data_rozpoczecia DATETIME2 NOT NULL, data_zakonczenia DATETIME2, ")))
        << step1[0].toStdString();
    // Table constraints come after the last column, and each has a name. Step 2 needs the name to
    // drop and replace one of them.
    EXPECT_TRUE(step1[0].endsWith(QStringLiteral(
        "wersja INTEGER DEFAULT 0 NOT NULL, CONSTRAINT fk_umowa_o_prace_firma FOREIGN KEY (id_firma) REFERENCES firma "
        "(id), CONSTRAINT fk_umowa_o_prace_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id), "
        "CONSTRAINT uq_umowa_o_prace_numer UNIQUE (id_firma, numer), CONSTRAINT ck_umowa_o_prace_rodzaj CHECK (rodzaj "
        "BETWEEN 1 AND 3), CONSTRAINT ck_umowa_o_prace_etat CHECK (etat_licznik > 0 AND etat_mianownik >= "
        "etat_licznik), CONSTRAINT ck_umowa_o_prace_sposob CHECK (sposob_wynagrodzenia IN (1, 2)), CONSTRAINT "
        "ck_umowa_o_prace_koszty CHECK (koszty IN (1, 2)), CONSTRAINT ck_umowa_o_prace_prawa_autorskie CHECK "
        "(prawa_autorskie BETWEEN 0 AND 100))")))
        << step1[0].toStdString();
    EXPECT_EQ(step1[1], QStringLiteral("CREATE INDEX ix_umowa_o_prace_wykonawca ON umowa_o_prace (id_umowa_wykonawca)"));
    // The narrow limit of step 1. It stays as it was, because step 2 is what widens it on every
    // file.
    EXPECT_TRUE(step1[9].contains(QStringLiteral("CHECK (rodzaj BETWEEN 1 AND 5)")));
    // A rate has DECIMAL(5,2), at most 999.99, while amounts have DECIMAL(18,2).
    EXPECT_TRUE(step1[4].contains(QStringLiteral("stopa_wypadkowa DECIMAL(5,2) DEFAULT 0 NOT NULL")));

    const QStringList step2 = PayrollSchemaStatements(server, 2);
    EXPECT_EQ(step2[0], QStringLiteral("ALTER TABLE umowa_o_prace ADD ubezpieczenie_chorobowe_od DATETIME2"));
    // The default is what lets a NOT NULL column be added to a table that already has rows.
    EXPECT_EQ(step2[3], QStringLiteral("ALTER TABLE lista_plac_pozycja ADD dni_wymagane SMALLINT DEFAULT 0 NOT NULL"));
    EXPECT_EQ(step2[9], QStringLiteral("ALTER TABLE lista_plac_pozycja ADD potracenie_inne DECIMAL(18,2) DEFAULT 0 NOT NULL"));
    // SQL Server can drop a constraint by its name, so the table and its rows stay where they are.
    // The old one must go first, as the new one has the same name.
    EXPECT_EQ(step2[10], QStringLiteral("ALTER TABLE lista_plac_skladnik DROP CONSTRAINT ck_lista_plac_skladnik_rodzaj"));
    EXPECT_EQ(step2[11], QStringLiteral("ALTER TABLE lista_plac_skladnik ADD CONSTRAINT ck_lista_plac_skladnik_rodzaj "
                                        "CHECK (rodzaj BETWEEN 1 AND 20)"));
    EXPECT_TRUE(step2[12].startsWith(QStringLiteral("CREATE TABLE nieobecnosc (")));
    // Ten added columns, two statements for the constraint and three from the absence table on.
    EXPECT_EQ(step2.size(), 15);

    // SQLite rebuilds the table in five statements instead.
    const QStringList lite = PayrollSchemaStatements(TSqlDialect::FromProvider(QStringLiteral("SQLite")), 2);
    // SQLite cannot change a CHECK with ALTER TABLE, so a second table with the new limit is
    // created beside the old one. The columns before it fill 0 to 9 as on SQL Server, so the
    // rebuild begins at 10.
    EXPECT_TRUE(lite[10].startsWith(QStringLiteral("CREATE TABLE lista_plac_skladnik_v2 (id INTEGER NOT NULL PRIMARY KEY "
                                                   "AUTOINCREMENT, id_lista_plac_pozycja INTEGER NOT NULL, ")));
    EXPECT_TRUE(lite[10].endsWith(QStringLiteral("kolejnosc INTEGER DEFAULT 0 NOT NULL, CONSTRAINT "
                                                 "fk_lista_plac_skladnik_pozycja FOREIGN KEY (id_lista_plac_pozycja) "
                                                 "REFERENCES lista_plac_pozycja (id), CONSTRAINT "
                                                 "ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20))")));
    // The old table may go only after its rows have been copied, and it has to go before the
    // rename, since the new table takes its name.
    EXPECT_EQ(lite[12], QStringLiteral("DROP TABLE lista_plac_skladnik"));
    EXPECT_EQ(lite[13], QStringLiteral("ALTER TABLE lista_plac_skladnik_v2 RENAME TO lista_plac_skladnik"));
    // The old index went with the old table, and its name is free again only after the drop.
    EXPECT_EQ(lite[14], QStringLiteral("CREATE INDEX ix_lista_plac_skladnik_pozycja ON lista_plac_skladnik "
                                       "(id_lista_plac_pozycja)"));

    // Absences before items in steps 10 and 17; the component columns after the bonus tables in 13.
    EXPECT_EQ(PayrollSchemaStatements(server, 10).first(),
              QStringLiteral("ALTER TABLE nieobecnosc ADD urlop_rodzaj SMALLINT DEFAULT 0 NOT NULL"));
    // Compares the whole list, so a statement added to this step or moved within it fails here.
    EXPECT_EQ(PayrollSchemaStatements(server, 17),
              (QStringList{QStringLiteral("ALTER TABLE nieobecnosc ADD inne_tytuly SMALLINT DEFAULT 0 NOT NULL"),
                           QStringLiteral("ALTER TABLE nieobecnosc ADD zasilek_inne_tytuly DECIMAL(18,2) DEFAULT 0 NOT NULL"),
                           QStringLiteral("ALTER TABLE nieobecnosc ADD wyrownanie_wniosek DATETIME2"),
                           QStringLiteral("ALTER TABLE lista_plac_pozycja ADD swiadczenie_rodzicielskie_inne "
                                          "DECIMAL(18,2) DEFAULT 0 NOT NULL")}));
    const QStringList step13 = PayrollSchemaStatements(server, 13);
    // The index comes third and the four component columns take 3 to 6.
    ASSERT_EQ(step13.size(), 7);
    EXPECT_TRUE(step13[0].startsWith(QStringLiteral("CREATE TABLE premia_rodzaj (id INT IDENTITY(1,1) NOT NULL PRIMARY KEY, ")));
    // The index follows the premia table it is built on. Person first, then year and month of
    // payment, serves a search for one person with or without the month.
    EXPECT_EQ(step13[2], QStringLiteral("CREATE INDEX ix_premia_osoba ON premia (id_umowa_wykonawca, rok_wyplaty, miesiac_wyplaty)"));
    EXPECT_EQ(step13[3], QStringLiteral("ALTER TABLE lista_plac_skladnik ADD okres_premii SMALLINT DEFAULT 0 NOT NULL"));
    EXPECT_EQ(step13[6], QStringLiteral("ALTER TABLE lista_plac_skladnik ADD id_zrodla INTEGER DEFAULT 0 NOT NULL"));
    // Wider than the DECIMAL(5,2) of the rate above: DECIMAL(9,2) holds percentages over 999.99.
    EXPECT_TRUE(PayrollSchemaStatements(server, 14)[0].contains(QStringLiteral("procent DECIMAL(9,2) DEFAULT 0 NOT NULL, ")));
    EXPECT_EQ(PayrollSchemaStatements(server, 15).last(),
              QStringLiteral("ALTER TABLE lista_plac_pozycja ADD fep DECIMAL(18,2) DEFAULT 0 NOT NULL"));
    // The company id is the primary key itself and has no IDENTITY, so a company can have one row
    // of settings at most.
    EXPECT_TRUE(PayrollSchemaStatements(server, 4)[7].startsWith(
        QStringLiteral("CREATE TABLE pelvo_ustawienia (id_firma INTEGER NOT NULL PRIMARY KEY, pora_nocna_od SMALLINT "
                       "DEFAULT 1320 NOT NULL, CONSTRAINT fk_pelvo_ustawienia_firma")));
    // An unknown step raises an error instead of giving an empty list, which a migrator could
    // record as a step done.
    ExpectErrorMessage<EArgumentException>([&] { PayrollSchemaStatements(server, 12); },
                                           QStringLiteral("Moduł Place nie ma kroku schematu 12."));
}

// The repository runs the contract module's steps and then its own.
TEST(PayrollSchemaSteps, CreateSchemaRunsTheModuleAndRaisesItsFailure)
{
    // This migrator is shared by the whole process, so another test may have filled it already.
    // Each module is therefore registered only if it is not there yet, and in the order in which
    // the tables depend on each other.
    TDbMigrator& global = TDbMigrator::Global();
    if (!global.HasModule(QStringLiteral("Firmy")))
        RegisterCompanySchemaSteps(global);
    if (!global.HasModule(QStringLiteral("Umowy")))
        RegisterCivilContractSchemaSteps(global);
    if (!global.HasModule(QStringLiteral("Place")))
        RegisterPayrollModuleSchemaSteps(global);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetLogFileName(dir.filePath(QStringLiteral("test.log")));
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("p.db"))));
    {
        // A connection is enough to create the schema, so the other two arguments are null.
        TPayrollRepository payroll(&db, nullptr, nullptr);
        payroll.CreateSchema();
        EXPECT_EQ(global.CurrentVersion(db, QStringLiteral("Place")), 23);
        // Would raise an error if a step ran twice, since its tables exist by now.
        payroll.CreateSchema();  // nothing pending
    }
    // A step recorded as missing whose table exists fails the run.
    db.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = 'Place' AND wersja = 19"));
    // The steps above 19 are still recorded. The failure at v19 shows that the migrator looks for
    // each missing number and does not just continue from the highest.
    TPayrollRepository payroll(&db, nullptr, nullptr);
    // Written out with try because only the beginning of the message is known; the helper used
    // elsewhere takes a full text.
    try {
        payroll.CreateSchema();
        // Reached only if nothing was raised, which would otherwise let the test pass in silence.
        ADD_FAILURE() << "expected EPayrollError";
    } catch (const EPayrollError& e) {
        EXPECT_TRUE(e.message().startsWith(Q("Aktualizacja struktury bazy danych przerwana na kroku Place v19 - ")));
    }
    SetLogFileName(TestMainLogFile());
}

}  // namespace
