#pragma once
// The table descriptions of the contract storage, shared by the source files
// of the repository, and the checks every write of it makes on texts. The
// column types and the steps that add them are in uCivilContractSchema.cpp.

#include "core/uDbTable.h"

const TDbTable& PersonTable();         // umowa_wykonawca
const TDbTable& StatementTable();      // umowa_oswiadczenie
const TDbTable& ContractTable();       // umowa
const TDbTable& BillTable();           // umowa_rachunek
const TDbTable& BillDeductionTable();  // umowa_rachunek_potracenie
const TDbTable& PayerSettingsTable();  // umowa_platnik

// "a.id, a.id_firma, ..." : every column of the table under an alias.
QString AliasedColumns(const TDbTable& table, const QString& alias);

// The calculated columns of a bill, always written together and in this order.
const QStringList& BillCalculationColumns();

// Texts longer than their column are refused before anything is written, on
// both database types alike (SQLite would keep them, SQL Server would fail
// mid-write). The length is counted as SQL Server counts NVARCHAR: a
// character outside the basic plane (an emoji) takes two.
// ECivilContractError "Pole „%s” może mieć najwyżej %d znaków - skróć tekst."
void RequireTextFits(const QString& text, int maxLength, const QString& caption);
// The user name of the audit columns (100 characters).
void RequireUserFits(const QString& user);
