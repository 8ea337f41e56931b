#pragma once
// The tables of the civil-contract module and the eight schema steps of the
// module "Umowy" that create and extend them: persons (umowa_wykonawca),
// their statements (umowa_oswiadczenie), contracts (umowa), bills
// (umowa_rachunek), the deduction lines of bills (umowa_rachunek_potracenie)
// and the payer settings of a company (umowa_platnik).
//
// Every column is described once, with the step that adds it; a step creates
// the tables that are born in it and adds, with ALTER TABLE, the columns that
// come later. Columns added later are nullable or carry a default, so a
// database with rows takes them on both database types.

#include <QList>
#include <QString>
#include <QStringList>

class TDbMigrator;
struct TSqlDialect;

// The module name of the steps in wersja_bazy.
inline constexpr char16_t CivilContractSchemaModule[] = u"Umowy";
inline constexpr int CivilContractSchemaVersion = 8;
// The step that adds the payer's kind and fills it for stored settings.
inline constexpr int PayerKindSchemaVersion = 8;

struct TCivilContractSchemaStep {
    int Version = 0;
    QString Description;
};

// The steps in version order.
QList<TCivilContractSchemaStep> CivilContractSchemaSteps();

// The statements of one step for a database type, in the order they run.
// Raises EArgumentException for a version outside 1..CivilContractSchemaVersion.
QStringList CivilContractSchemaStatements(const TSqlDialect& dialect, int version);

// Registers steps 1..lastVersion (all of them by default) under "Umowy".
void RegisterCivilContractSchemaSteps(TDbMigrator& migrator, int lastVersion);
void RegisterCivilContractSchemaSteps(TDbMigrator& migrator);
