#pragma once
// The column lists of every table of the module "Place", each column with the
// step that brings it. Only the schema statements (uPayrollSchema.cpp) read
// them; the repositories name their columns in their own statements.

#include <QList>

namespace PayrollSchema {

enum class TKind { RowId, Int, SmallInt, DateTime, Text, Money, Decimal };

struct TColumn {
    const char16_t* Name;
    TKind Kind;
    int Length;            // text length, or the precision of a DECIMAL(n,2)
    const char16_t* Rule;  // null rule and default; empty for a nullable column
    int Step;
};

struct TTable {
    const char16_t* Name;
    int Step;  // the step that creates it
    QList<TColumn> Columns;
    QList<const char16_t*> Constraints;
    QList<const char16_t*> Indexes;
};

// The payroll tables in the order their statements run within a step.
const QList<TTable>& PayrollTables();
// The bonus and jubilee tables (steps 13, 14 and 19).
const QList<TTable>& BonusTables();

}  // namespace PayrollSchema
