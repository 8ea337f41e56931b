/*
 * Turns one list of table descriptions into the SQL of each schema step and registers those steps
 * with the migrator. Tables and columns carry the number of the step that introduces them, and
 * CivilContractSchemaStatements compares it with the requested version to choose between CREATE
 * TABLE, ALTER TABLE and nothing. Registration only stores a closure per step; the SQL is built
 * when that closure runs, because the type names depend on the dialect of the database it is
 * given. Step 8 also fills its new column in rows stored earlier.
 */
#include "contracts/uCivilContractSchema.h"

#include "base/uException.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uSqlDialect.h"
#include "domain/uCivilContract.h"

namespace {

// Column kinds independent of the database type. TypeText maps each one to SQL, so a new kind
// needs a case there.
enum class TKind { RowId, Int, SmallInt, DateTime, Text, Money };

// The pointers refer to string literals, so a column owns no text and can be copied freely.
struct TColumn {
    const char16_t* Name;
    TKind Kind;
    int Length;             // text columns only
    const char16_t* Rule;   // null rule and default; empty for a nullable column
    // A step at or below the table's own puts the column into CREATE TABLE; a higher one makes it
    // an ALTER TABLE of that step.
    int Step;
};

// Constraints and indexes have no step of their own: they are issued only together with CREATE
// TABLE. A constraint may therefore name only columns that exist when the table is born, and one
// appended to an older table's list does not reach databases that already have that table.
struct TTable {
    const char16_t* Name;
    int Step;  // the step that creates it
    QList<TColumn> Columns;
    QList<const char16_t*> Constraints;
    QList<const char16_t*> Indexes;
};

// Used only for columns created together with their table. A column added later has no value to
// give to existing rows, so it takes Nullable, Zero or One instead.
constexpr const char16_t* NotNull = u"NOT NULL";
constexpr const char16_t* Nullable = u"";
constexpr const char16_t* Zero = u"DEFAULT 0 NOT NULL";
constexpr const char16_t* One = u"DEFAULT 1 NOT NULL";

// Step 0 lies below every real version, so the id is part of each CREATE TABLE and never matches
// an ALTER TABLE step.
TColumn Id() { return {u"id", TKind::RowId, 0, NotNull, 0}; }
TColumn Int(const char16_t* name, const char16_t* rule, int step = 1) { return {name, TKind::Int, 0, rule, step}; }
TColumn Small(const char16_t* name, const char16_t* rule, int step = 1) { return {name, TKind::SmallInt, 0, rule, step}; }
TColumn Time(const char16_t* name, const char16_t* rule = Nullable, int step = 1)
{
    return {name, TKind::DateTime, 0, rule, step};
}
TColumn Text(const char16_t* name, int length, const char16_t* rule = Nullable, int step = 1)
{
    return {name, TKind::Text, length, rule, step};
}
// Takes no rule: amounts are NOT NULL with default 0, so a sum over them needs no null handling,
// and bills stored before a column was added read 0 in it.
TColumn Money(const char16_t* name, int step = 1) { return {name, TKind::Money, 0, Zero, step}; }

// The tables in the order their statements run within a step.
const QList<TTable>& Tables()
{
    // Within a step a referenced table stands before the tables that point to it: umowa_wykonawca,
    // then umowa, then umowa_rachunek. The table firma is not created here and must exist before
    // step 1. Order between different steps does not matter, which is why umowa_platnik (step 2)
    // may follow umowa_rachunek_potracenie (step 7). The list is built on the first call and then
    // shared.
    static const QList<TTable> tables{
        {u"umowa_wykonawca", 1,
         {Id(), Int(u"id_firma", NotNull), Text(u"imie", 100, NotNull), Text(u"drugie_imie", 100),
          Text(u"nazwisko", 160, NotNull), Text(u"pesel", 11, NotNull), Text(u"nip", 10), Time(u"data_urodzenia"),
          Text(u"kod_kraju", 2, NotNull), Text(u"wojewodztwo", 60), Text(u"powiat", 60), Text(u"gmina", 60),
          Text(u"ulica", 120), Text(u"nr_domu", 20), Text(u"nr_lokalu", 20), Text(u"miejscowosc", 60),
          Text(u"kod_pocztowy", 12), Text(u"poczta", 60), Text(u"kod_urzedu", 4), Text(u"oddzial_nfz", 3),
          Text(u"rachunek", 34), Text(u"email", 254), Text(u"telefon", 40), Text(u"uwagi", 1000),
          Small(u"aktywny", One), Text(u"utworzyl", 100), Time(u"data_utworzenia"), Text(u"zmienil", 100),
          Time(u"data_modyfikacji"), Int(u"wersja", Zero), Text(u"nazwisko_rodowe", 160, Nullable, 4),
          Text(u"obywatelstwo", 60, Nullable, 4), Text(u"zameldowanie_kod_pocztowy", 12, Nullable, 4),
          Text(u"zameldowanie_miejscowosc", 60, Nullable, 4), Text(u"zameldowanie_gmina", 60, Nullable, 4),
          Text(u"zameldowanie_ulica", 120, Nullable, 4), Text(u"zameldowanie_nr_domu", 20, Nullable, 4),
          Text(u"zameldowanie_nr_lokalu", 20, Nullable, 4)},
         {u"CONSTRAINT fk_umowa_wykonawca_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_umowa_wykonawca_pesel UNIQUE (id_firma, pesel)",
          u"CONSTRAINT ck_umowa_wykonawca_aktywny CHECK (aktywny IN (0, 1))"},
         {}},
        {u"umowa_oswiadczenie", 1,
         {Id(), Int(u"id_umowa_wykonawca", NotNull), Time(u"obowiazuje_od", NotNull), Small(u"uczen_student", Zero),
          Small(u"umowa_o_prace", Zero), Small(u"inne_zlecenie", Zero), Small(u"dzialalnosc", Zero),
          Small(u"prawo_do_emerytury", Zero), Small(u"niepelnosprawnosc", Zero), Small(u"dobrowolne_chorobowe", Zero),
          Small(u"dobrowolne_spoleczne", Zero), Small(u"pit2", Zero), Small(u"bez_ulgi_dla_mlodych", Zero),
          Small(u"ulga", Zero), Text(u"uwagi", 1000), Text(u"utworzyl", 100), Time(u"data_utworzenia")},
         {u"CONSTRAINT fk_umowa_oswiadczenie_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT ck_umowa_oswiadczenie_dzialalnosc CHECK (dzialalnosc BETWEEN 0 AND 2)",
          u"CONSTRAINT ck_umowa_oswiadczenie_emerytura CHECK (prawo_do_emerytury BETWEEN 0 AND 2)",
          u"CONSTRAINT ck_umowa_oswiadczenie_niepelnosprawnosc CHECK (niepelnosprawnosc BETWEEN 0 AND 3)",
          u"CONSTRAINT ck_umowa_oswiadczenie_pit2 CHECK (pit2 BETWEEN 0 AND 3)",
          u"CONSTRAINT ck_umowa_oswiadczenie_ulga CHECK (ulga BETWEEN 0 AND 3)"},
         {u"CREATE INDEX ix_umowa_oswiadczenie_wykonawca ON umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od)"}},
        {u"umowa", 1,
         {Id(), Int(u"id_firma", NotNull), Int(u"id_umowa_wykonawca", NotNull), Small(u"rodzaj", NotNull),
          Text(u"numer", 50, NotNull), Time(u"data_zawarcia", NotNull), Time(u"data_rozpoczecia", NotNull),
          Time(u"data_zakonczenia"), Text(u"przedmiot", 1000, NotNull), Small(u"sposob_wynagrodzenia", NotNull),
          Money(u"kwota"), Money(u"stawka_godzinowa"), Small(u"prawa_autorskie", Zero), Small(u"w_siedzibie", Zero),
          Small(u"stan", One), Time(u"zus_zgloszenie"), Time(u"zus_wyrejestrowanie"), Time(u"rud_zgloszenie"),
          Text(u"uwagi", 1000), Text(u"utworzyl", 100), Time(u"data_utworzenia"), Text(u"zmienil", 100),
          Time(u"data_modyfikacji"), Int(u"wersja", Zero), Text(u"kod_zawodu", 6, Nullable, 4),
          Small(u"ochrona_egzekucja", Zero, 7)},
         {u"CONSTRAINT fk_umowa_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_umowa_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_umowa_numer UNIQUE (id_firma, numer)", u"CONSTRAINT ck_umowa_rodzaj CHECK (rodzaj IN (1, 2))",
          u"CONSTRAINT ck_umowa_sposob CHECK (sposob_wynagrodzenia IN (1, 2))",
          u"CONSTRAINT ck_umowa_prawa_autorskie CHECK (prawa_autorskie BETWEEN 0 AND 100)",
          u"CONSTRAINT ck_umowa_stan CHECK (stan BETWEEN 1 AND 3)"},
         {u"CREATE INDEX ix_umowa_wykonawca ON umowa (id_umowa_wykonawca)"}},
        {u"umowa_rachunek", 1,
         {Id(), Int(u"id_firma", NotNull), Int(u"id_umowa", NotNull), Int(u"id_umowa_wykonawca", NotNull),
          Text(u"numer", 50, NotNull), Time(u"data_wystawienia"), Time(u"data_wyplaty", NotNull), Time(u"okres_od"),
          Time(u"okres_do"), Money(u"godziny"), Money(u"brutto"), Small(u"tytul_ubezpieczenia", Zero),
          Text(u"kod_tytulu", 6), Money(u"podstawa_emerytalna"), Money(u"podstawa_spoleczna"),
          Money(u"podstawa_zdrowotna"), Money(u"emerytalna_ubezpieczony"), Money(u"emerytalna_platnik"),
          Money(u"rentowa_ubezpieczony"), Money(u"rentowa_platnik"), Money(u"chorobowa"), Money(u"wypadkowa"),
          Money(u"fp"), Money(u"fgsp"), Money(u"zdrowotna"), Small(u"opodatkowanie", One),
          Money(u"przychod_zwolniony"), Small(u"ulga", Zero), Money(u"skladki_odliczone"), Money(u"koszty"),
          Money(u"koszty_autorskie"), Money(u"podstawa_podatku"), Money(u"pit2"), Money(u"podatek"),
          Money(u"do_wyplaty"), Small(u"stan", One), Text(u"uwagi", 1000), Text(u"utworzyl", 100),
          Time(u"data_utworzenia"), Text(u"zmienil", 100), Time(u"data_modyfikacji"), Int(u"wersja", Zero),
          Money(u"ppk_podstawa", 6), Money(u"ppk_uczestnik", 6), Money(u"ppk_uczestnik_dodatkowa", 6),
          Money(u"ppk_podmiot", 6), Money(u"ppk_podmiot_dodatkowa", 6), Money(u"ppk_przychod", 6),
          Money(u"potracenia", 7)},
         {u"CONSTRAINT fk_umowa_rachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_umowa_rachunek_umowa FOREIGN KEY (id_umowa) REFERENCES umowa (id)",
          u"CONSTRAINT fk_umowa_rachunek_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_umowa_rachunek_numer UNIQUE (id_firma, numer)",
          u"CONSTRAINT ck_umowa_rachunek_tytul CHECK (tytul_ubezpieczenia BETWEEN 0 AND 3)",
          u"CONSTRAINT ck_umowa_rachunek_opodatkowanie CHECK (opodatkowanie BETWEEN 1 AND 3)",
          u"CONSTRAINT ck_umowa_rachunek_ulga CHECK (ulga BETWEEN 0 AND 4)",
          u"CONSTRAINT ck_umowa_rachunek_stan CHECK (stan IN (1, 2))"},
         {u"CREATE INDEX ix_umowa_rachunek_umowa ON umowa_rachunek (id_umowa)",
          u"CREATE INDEX ix_umowa_rachunek_wykonawca ON umowa_rachunek (id_umowa_wykonawca, data_wyplaty)"}},
        {u"umowa_rachunek_potracenie", 7,
         {Id(), Int(u"id_umowa_rachunek", NotNull, 7), Int(u"id_potracenie", NotNull, 7),
          Small(u"rodzaj", NotNull, 7), Money(u"kwota", 7), Text(u"opis", 300, Nullable, 7)},
         {u"CONSTRAINT fk_umowa_rachunek_potracenie_rachunek FOREIGN KEY (id_umowa_rachunek) "
          u"REFERENCES umowa_rachunek (id)"},
         {u"CREATE INDEX ix_umowa_rachunek_potracenie_rachunek ON umowa_rachunek_potracenie (id_umowa_rachunek)",
          u"CREATE INDEX ix_umowa_rachunek_potracenie_tytul ON umowa_rachunek_potracenie (id_potracenie)"}},
        {u"umowa_platnik", 2,
         {Id(), Int(u"id_firma", NotNull, 2), Text(u"kod_urzedu", 4, Nullable, 2),
          Text(u"pesel_wlasciciela", 11, Nullable, 2), Small(u"dzien_wyplaty", Zero, 2),
          Small(u"wyplata_nastepny_miesiac", Zero, 2), Text(u"zmienil", 100, Nullable, 2),
          Time(u"data_modyfikacji", Nullable, 2), Int(u"wersja", Zero, 2), Text(u"rachunek_zus", 26, Nullable, 3),
          Small(u"zasilki", Zero, 5), Small(u"rodzaj_platnika", Nullable, 8)},
         {u"CONSTRAINT fk_umowa_platnik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_umowa_platnik_firma UNIQUE (id_firma)",
          u"CONSTRAINT ck_umowa_platnik_dzien CHECK (dzien_wyplaty BETWEEN 0 AND 31)",
          u"CONSTRAINT ck_umowa_platnik_miesiac CHECK (wyplata_nastepny_miesiac IN (0, 1))"},
         {}},
    };
    return tables;
}

// Reads up to the terminating zero, so the argument must be a zero-terminated literal such as
// those in the lists above.
QString S(const char16_t* text) { return QString::fromUtf16(text); }

QString TypeText(const TSqlDialect& d, const TColumn& c)
{
    switch (c.Kind) {
    case TKind::RowId: return SqlIdentityColumn(d, false);
    case TKind::Int: return SqlIntType(d);
    case TKind::SmallInt: return SqlSmallIntType(d);
    case TKind::DateTime: return SqlDateTimeType(d);
    case TKind::Text: return SqlStringType(d, c.Length);
    // The one kind whose text is the same for every dialect: 18 digits in all, two of them after
    // the decimal point.
    case TKind::Money: return QStringLiteral("DECIMAL(18,2)");
    }
    // Reached only by a value that matches no case above; the exception stops a column without a
    // type from getting into the SQL.
    throw ERangeError(QStringLiteral("Nieznany rodzaj kolumny tabeli umów: %1.").arg(int(c.Kind)));
}

// "name TYPE rule": the row id's type text carries its own rule.
QString ColumnDefinition(const TSqlDialect& d, const TColumn& c)
{
    // For example, Money(u"kwota") gives "kwota DECIMAL(18,2) DEFAULT 0 NOT NULL". The same text
    // serves CREATE TABLE and ALTER TABLE, so a column is defined alike whichever way it arrives.
    QString text = S(c.Name) + u' ' + TypeText(d, c);
    const QString rule = S(c.Rule);
    // Id() does carry NotNull, but appending it would state the rule twice. An empty rule adds
    // nothing, not even a trailing space.
    if (c.Kind != TKind::RowId && !rule.isEmpty())
        text += u' ' + rule;
    return text;
}

// Describes the table as it was at its birth, not as it is now; columns of later steps are left to
// their own ALTER TABLE, so a new database passes through the same steps as an old one.
QString CreateTable(const TSqlDialect& d, const TTable& t)
{
    QStringList parts;
    // For umowa_platnik, born in step 2, this keeps id (0) and the columns of step 2, and leaves
    // out rachunek_zus (3), zasilki (5) and rodzaj_platnika (8).
    for (const TColumn& c : t.Columns)
        if (c.Step <= t.Step)
            parts << ColumnDefinition(d, c);
    // Table constraints come after the last column, as SQLite's grammar demands.
    for (const char16_t* constraint : t.Constraints)
        parts << S(constraint);
    return QStringLiteral("CREATE TABLE ") + S(t.Name) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
           u')';
}

// Entry v - 1 describes step v. The array needs one entry for each version up to
// CivilContractSchemaVersion, since CivilContractSchemaSteps indexes it without a check; raise the
// constant and add the text together.
const char16_t* const Descriptions[] = {
    u"Umowy zlecenia i o dzieło: wykonawcy, oświadczenia, umowy, rachunki",
    u"Ustawienia płatnika firmy: urząd skarbowy, PESEL właściciela, termin wypłaty",
    u"Ustawienia płatnika firmy: numer rachunku składkowego ZUS",
    u"Zgłoszenia ZUS: nazwisko rodowe, obywatelstwo, adres zameldowania osoby, kod zawodu w umowie",
    u"Ustawienia płatnika firmy: kto wypłaca zasiłki",
    u"Rachunki: wpłaty PPK zleceniobiorców",
    u"Rachunki: potrącenia egzekucyjne (zajęcia komornicze), ochrona wynagrodzenia z umowy",
    u"Ustawienia płatnika firmy: rodzaj płatnika składek (termin ZUS), proponowany z nazwy firmy",
};

// Settings stored before the payer's kind was kept take the kind proposed
// from the company's names, as the program assumed it until then; the clerk
// confirms or changes it in the payer settings window.
void FillProposedPayerKinds(TdmDatabase& db)
{
    // The proposals are gathered in memory first, so that no UPDATE runs while the SELECT on the
    // same table is still being read.
    QList<QPair<int, int>> kinds;
    // Only rows without a kind are chosen, so a kind already stored is kept and a repeated run
    // changes nothing. The names come from the company row, hence the join.
    TDbRow row = db.Select(QStringLiteral("SELECT p.id, f.nazwa, f.nazwa_skrocona, f.imie, f.nazwisko FROM umowa_platnik p "
                                          "JOIN firma f ON f.id = p.id_firma WHERE p.rodzaj_platnika IS NULL"));
    while (row.Next())
        kinds.append({row.Int(u"id"), TZusPayerKindHelper::Code(TZusPayerKindHelper::Propose(
                                          row.Text(u"nazwa"), row.Text(u"nazwa_skrocona"), row.Text(u"imie"),
                                          row.Text(u"nazwisko")))});
    row.Finish();
    // Only the kind is written; wersja, zmienil and data_modyfikacji keep their values, so the row
    // does not look as if a user had edited it.
    for (const auto& [id, code] : kinds)
        db.ExecSQL(QStringLiteral("UPDATE umowa_platnik SET rodzaj_platnika = :rodzaj WHERE id = :id"),
                   {{QStringLiteral("rodzaj"), code}, {QStringLiteral("id"), id}});
}

}  // namespace

// Builds the list anew on each call, in ascending order, which the early exit in
// RegisterCivilContractSchemaSteps relies on.
QList<TCivilContractSchemaStep> CivilContractSchemaSteps()
{
    QList<TCivilContractSchemaStep> steps;
    for (int v = 1; v <= CivilContractSchemaVersion; ++v)
        steps.append({v, S(Descriptions[v - 1])});
    return steps;
}

// Only composes text and touches no database, so the SQL of a step can be inspected for either
// dialect without a connection.
QStringList CivilContractSchemaStatements(const TSqlDialect& d, int version)
{
    // Without this check a version such as 0 or 9 would match no table or column, and the empty
    // result would look like a step with nothing to do.
    if (version < 1 || version > CivilContractSchemaVersion)
        throw EArgumentException(QStringLiteral("Moduł Umowy nie ma kroku schematu %1.").arg(version));
    QStringList statements;
    for (const TTable& t : Tables()) {
        // CREATE TABLE already holds the columns of this step, so the continue below keeps them
        // from being added a second time. Indexes follow at once because they need the table.
        if (t.Step == version) {
            statements << CreateTable(d, t);
            for (const char16_t* index : t.Indexes)
                statements << S(index);
            continue;
        }
        // The table is not born yet. This also protects a column whose step was left at the
        // default 1 in a later table: no ALTER TABLE is issued for it before the table exists.
        if (t.Step > version)
            continue;
        // One statement per column, as SQLite adds a single column at a time; plain ADD is used
        // because SQL Server does not accept ADD COLUMN. Step 7, for example, yields five
        // statements: ochrona_egzekucja for umowa, potracenia for umowa_rachunek, then CREATE
        // TABLE umowa_rachunek_potracenie and its two indexes.
        for (const TColumn& c : t.Columns)
            if (c.Step == version)
                statements << QStringLiteral("ALTER TABLE ") + S(t.Name) + QStringLiteral(" ADD ") +
                                  ColumnDefinition(d, c);
    }
    return statements;
}

// A lower lastVersion stops the schema at an earlier state: 3 registers steps 1 to 3, 0 registers
// none, and anything above 8 registers all eight.
void RegisterCivilContractSchemaSteps(TDbMigrator& migrator, int lastVersion)
{
    for (const TCivilContractSchemaStep& step : CivilContractSchemaSteps()) {
        if (step.Version > lastVersion)
            break;
        // Copied into a plain int for the closure to capture by value; step refers to an element
        // of a temporary list that is gone once the loop ends.
        const int version = step.Version;
        migrator.AddProc(S(CivilContractSchemaModule), version, step.Description, [version](TdmDatabase& db) {
            // Checked when the step runs, since the database is not known at registration, and
            // before the first statement, so an unsupported type gets no partly built tables.
            if (db.Kind() != TDbKind::SQLite && db.Kind() != TDbKind::SqlServer)
                throw ECivilContractError(
                    QStringLiteral("Moduł umów jest obsługiwany w bazach SQL Server i SQLite (wybrano: %1).")
                        .arg(DatabaseTypeName(db)));
            for (const QString& sql : CivilContractSchemaStatements(db.Dialect(), version))
                db.ExecSQL(sql);
            // Must follow the loop above: the column rodzaj_platnika exists only after this step's
            // ALTER TABLE has run.
            if (version == PayerKindSchemaVersion)
                FillProposedPayerKinds(db);
        });
    }
}

void RegisterCivilContractSchemaSteps(TDbMigrator& migrator)
{
    RegisterCivilContractSchemaSteps(migrator, CivilContractSchemaVersion);
}
