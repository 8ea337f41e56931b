/*
 * Builds the SQL that creates the payroll tables and brings them up to date step by step, and
 * hands the steps to the database migrator. The table descriptions mark each table and column with
 * the step that introduced it, so one description yields both the first CREATE TABLE and the later
 * ALTER TABLE statements. A registered step, when run, asks for its statements in the dialect of
 * the open database and executes them in order. Bonus steps are listed apart from the others but
 * share one numbering.
 */
#include "payroll/storage/uPayrollSchema.h"

#include "base/uException.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uSqlDialect.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchemaTables.h"

#include <algorithm>

using namespace PayrollSchema;

namespace {

QString S(const char16_t* text) { return QString::fromUtf16(text); }

// For a Decimal column the length is the total number of digits, so 5 gives DECIMAL(5,2). The
// throw after the switch catches a kind that has no case of its own.
QString TypeText(const TSqlDialect& d, const TColumn& c)
{
    switch (c.Kind) {
    case TKind::RowId: return SqlIdentityColumn(d, false);
    case TKind::Int: return SqlIntType(d);
    case TKind::SmallInt: return SqlSmallIntType(d);
    case TKind::DateTime: return SqlDateTimeType(d);
    case TKind::Text: return SqlStringType(d, c.Length);
    case TKind::Money: return QStringLiteral("DECIMAL(18,2)");
    case TKind::Decimal: return QStringLiteral("DECIMAL(%1,2)").arg(c.Length);
    }
    throw ERangeError(QStringLiteral("Nieznany rodzaj kolumny tabeli płacowej: %1.").arg(int(c.Kind)));
}

// "name TYPE rule": the row id's type text carries its own rule.
QString ColumnDefinition(const TSqlDialect& d, const TColumn& c)
{
    QString text = S(c.Name) + u' ' + TypeText(d, c);
    const QString rule = S(c.Rule);
    if (c.Kind != TKind::RowId && !rule.isEmpty())
        text += u' ' + rule;
    return text;
}

// The component kinds were 1..5 when the table was born; step 2 widens them.
constexpr const char16_t* FirstComponentKinds =
    u"CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 5)";
// CreateTable recognises this constraint by comparing its whole text with the one in the table
// description, so the two must stay identical to the letter. Otherwise step 1 would create the
// table with the wide range at once.
constexpr const char16_t* ComponentKinds = u"CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)";

// The table under the given name with the columns up to a step and the
// constraints as that step leaves them (the component kinds widened from 2 on).
QString CreateTable(const TSqlDialect& d, const TTable& t, int columnsStep, int constraintsStep, const QString& name)
{
    // Columns of later steps are left out because their own steps add them. Constraints are not
    // filtered that way: each is written at once, so one that names a later column would make the
    // CREATE fail.
    QStringList parts;
    for (const TColumn& c : t.Columns)
        if (c.Step <= columnsStep)
            parts << ColumnDefinition(d, c);
    for (const char16_t* constraint : t.Constraints)
        parts << (constraintsStep < 2 && S(constraint) == S(ComponentKinds) ? S(FirstComponentKinds) : S(constraint));
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

// Widening a CHECK constraint: SQL Server changes it in place; SQLite cannot
// alter a constraint, so the table is rebuilt with the columns of step 1 and
// its rows copied with their ids (references and component order survive, and
// AUTOINCREMENT continues after the highest copied id).
QStringList WidenComponentKinds(const TSqlDialect& d, const TTable& components)
{
    if (IsSqlServer(d))
        return {QStringLiteral("ALTER TABLE lista_plac_skladnik DROP CONSTRAINT ck_lista_plac_skladnik_rodzaj"),
                QStringLiteral("ALTER TABLE lista_plac_skladnik ADD ") + S(ComponentKinds)};
    // These must be the columns the table has after step 1. Naming them on both sides of the copy
    // keeps each value in its own column whatever the column order.
    const QString columns = QStringLiteral(
        "id, id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, z_umowy, kolejnosc");
    // The order is fixed: the copy needs both tables, and the old one must be gone before the new
    // one can take its name. Dropping a table also drops its indexes in SQLite, so the index is
    // created again at the end.
    return {CreateTable(d, components, 1, 2, QStringLiteral("lista_plac_skladnik_v2")),
            QStringLiteral("INSERT INTO lista_plac_skladnik_v2 (%1) SELECT %1 FROM lista_plac_skladnik").arg(columns),
            QStringLiteral("DROP TABLE lista_plac_skladnik"),
            QStringLiteral("ALTER TABLE lista_plac_skladnik_v2 RENAME TO lista_plac_skladnik"),
            S(components.Indexes.first())};
}

struct TStepText {
    int Version;
    const char16_t* Description;
    bool Bonus;
};

// The numbers identify steps to the migrator and need not be continuous: 12 is absent, and asking
// for its statements throws. A new table or column needs an entry here with its step number, or no
// step will create it.
const TStepText Steps[] = {
    {1, u"Pelvo i płace: umowy o pracę, zmiany warunków, listy płac, pozycje i składniki", false},
    {2, u"Pelvo i płace: nieobecności, wynagrodzenie chorobowe", false},
    {3, u"Pelvo i płace: urlopy, nadgodziny i praca w nocy", false},
    {4, u"Pelvo i płace: harmonogramy i ewidencja czasu pracy", false},
    {5, u"Pelvo i płace: zgłoszenia pracowników do ZUS", false},
    {6, u"Pelvo i płace: PPK i potrącenia z wynagrodzenia", false},
    {7, u"Pelvo i płace: kod zawodu i rozwiązanie umowy o pracę (zgłoszenia ZUS)", false},
    {8, u"Pelvo i płace: dane pracowników z poprzedniego programu (przejście w trakcie roku)", false},
    {9, u"Pelvo i płace: zasiłki wypłacane przez płatnika", false},
    {10, u"Pelvo i płace: zasiłek macierzyński wypłacany przez płatnika", false},
    {11, u"Pelvo i płace: pobyt w szpitalu (zasiłek chorobowy 70%)", false},
    {13, u"Pelvo i płace: premie (rodzaje i przyznane, okres premii w składniku listy płac)", true},
    {14, u"Pelvo i płace: nagrody jubileuszowe (progi, staż, wypłaty)", true},
    {15, u"Pelvo i płace: FEP i zwolnienie z FP i FGŚP", false},
    {16, u"Pelvo i płace: plik wpłat PPK (numer umowy, format)", false},
    {17, u"Pelvo i płace: zasiłek macierzyński z kilku tytułów, wyrównanie do 100%", false},
    {18, u"Pelvo i płace: miejsce wykonywania pracy w umowie o pracę", false},
    {19, u"Pelvo i płace: podstawa nagrody jubileuszowej z dodatkami", true},
    {20, u"Pelvo i płace: zajęcia komornicze wynagrodzeń z umów (zakres tytułu, dzień doręczenia)", false},
    {21, u"Pelvo i płace: zasiłek opiekuńczy (za kogo opieka, dni wykorzystane w roku)", false},
    {22, u"Pelvo i płace: wersja pozycji listy płac", false},
    {23, u"Pelvo i płace: braki wartości wskaźników w wyliczeniu pozycji listy płac", false},
};

const TStepText* FindStep(int version)
{
    for (const TStepText& step : Steps)
        if (step.Version == version)
            return &step;
    return nullptr;
}

// The tables a step walks, in the order its statements run: the bonus tables
// come before the component columns of step 13, and steps 10 and 17 add the
// absence columns before the item columns.
QList<const TTable*> TablesOfStep(int version)
{
    // The versions tested here are those marked as bonus in Steps; a new bonus step has to be
    // added in both places, or its tables are not walked.
    QList<const TTable*> order;
    if (version == 13 || version == 14 || version == 19)
        for (const TTable& t : BonusTables())
            order << &t;
    for (const TTable& t : PayrollTables())
        order << &t;
    // The stable partition moves the absence table to the front and leaves the others in their
    // relative order.
    if (version == 10 || version == 17)
        std::stable_partition(order.begin(), order.end(),
                              [](const TTable* t) { return S(t->Name) == QStringLiteral("nieobecnosc"); });
    return order;
}

QList<TPayrollSchemaStep> StepList(bool bonus)
{
    QList<TPayrollSchemaStep> steps;
    for (const TStepText& step : Steps)
        if (step.Bonus == bonus)
            steps.append({step.Version, S(step.Description)});
    return steps;
}

void Register(TDbMigrator& migrator, bool bonus)
{
    for (const TPayrollSchemaStep& step : StepList(bonus)) {
        const int version = step.Version;
        // The lambda keeps its own copy of the version because it runs later, when the migrator
        // applies the step. The SQL is built only then, as the dialect is known from the database
        // passed in.
        migrator.AddProc(S(PayrollSchemaModule), version, step.Description, [version](TdmDatabase& db) {
            // An unsupported database is refused before the first statement, so nothing of the
            // step is executed there.
            if (db.Kind() != TDbKind::SQLite && db.Kind() != TDbKind::SqlServer)
                throw EPayrollError(
                    QStringLiteral("Moduł kadr i płac jest obsługiwany w bazach SQL Server i SQLite (wybrano: %1).")
                        .arg(DatabaseTypeName(db)));
            for (const QString& sql : PayrollSchemaStatements(db.Dialect(), version))
                db.ExecSQL(sql);
        });
    }
}

}  // namespace

QList<TPayrollSchemaStep> PayrollSchemaSteps() { return StepList(false); }

QList<TPayrollSchemaStep> PayrollBonusSchemaSteps() { return StepList(true); }

// Returns the statements of one step without running them. In step 3, a table born in step 3 gets
// a CREATE and its indexes, one born in step 1 gets an ALTER for each column marked 3, and one
// born in step 4 is skipped.
QStringList PayrollSchemaStatements(const TSqlDialect& d, int version)
{
    if (!FindStep(version))
        throw EArgumentException(QStringLiteral("Moduł Place nie ma kroku schematu %1.").arg(version));
    QStringList statements;
    for (const TTable* t : TablesOfStep(version)) {
        if (t->Step == version) {
            statements << CreateTable(d, *t, version, version, S(t->Name));
            for (const char16_t* index : t->Indexes)
                statements << S(index);
            // The CREATE already holds the columns of this step, so going on to the ALTER part
            // would add them a second time.
            continue;
        }
        if (t->Step > version)
            continue;
        for (const TColumn& c : t->Columns)
            if (c.Step == version)
                statements << QStringLiteral("ALTER TABLE ") + S(t->Name) + QStringLiteral(" ADD ") +
                                  ColumnDefinition(d, c);
        // Only step 2 widens the component kinds. On SQLite the table is rebuilt with its step 1
        // columns, so a component column marked with step 2 would be lost here.
        if (version == 2 && S(t->Name) == QStringLiteral("lista_plac_skladnik"))
            statements << WidenComponentKinds(d, *t);
    }
    return statements;
}

void RegisterPayrollBonusSchemaSteps(TDbMigrator& migrator) { Register(migrator, true); }

void RegisterPayrollSchemaSteps(TDbMigrator& migrator) { Register(migrator, false); }

// Registers both lists under the same module name. The bonus steps go in first, so the migrator is
// given 13, 14 and 19 before step 1.
void RegisterPayrollModuleSchemaSteps(TDbMigrator& migrator)
{
    RegisterPayrollBonusSchemaSteps(migrator);
    RegisterPayrollSchemaSteps(migrator);
}
