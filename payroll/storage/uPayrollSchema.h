#pragma once
// The schema steps of the module "Place": every table of payroll storage
// (contracts of employment and their changes, payroll lists with items,
// components and deductions, absences, leave corrections, working time, ZUS
// filings, PPK, deduction titles, opening data) and the bonus and jubilee
// tables. Steps 1 to 11, 15 to 18 and 20 belong to the payroll tables, 13, 14
// and 19 to the bonus and jubilee tables; there is no step 12.
//
// Every column is described once, with the step that adds it; a step creates
// the tables born in it and adds, with ALTER TABLE, the columns that come
// later. A column added later is nullable or carries a default, so a database
// with rows takes it on both database types.

#include <QList>
#include <QString>
#include <QStringList>

class TDbMigrator;
struct TSqlDialect;

struct TPayrollSchemaStep {
    int Version = 0;
    QString Description;
};

// The payroll steps (1..11, 15..18, 20) and the bonus steps (13, 14, 19), each
// in version order.
QList<TPayrollSchemaStep> PayrollSchemaSteps();
QList<TPayrollSchemaStep> PayrollBonusSchemaSteps();

// The statements of one step for a database type, in the order they run.
// Raises EArgumentException for a number that is not a step of the module.
QStringList PayrollSchemaStatements(const TSqlDialect& dialect, int version);

// Register the steps under "Place": the bonus steps, then the payroll steps
// (the registry orders them by number within the module).
void RegisterPayrollBonusSchemaSteps(TDbMigrator& migrator);
void RegisterPayrollSchemaSteps(TDbMigrator& migrator);
// Both of the above, the bonus steps first.
void RegisterPayrollModuleSchemaSteps(TDbMigrator& migrator);
