#pragma once
// Every file the program writes in an official format is validated against
// the official schema built into the program before it is saved or sent:
// KEDU 5.7, PIT-11 (29) and PIT-4R (13). PIT-8AR (14) has no schema in the
// program; its text is checked to be well-formed. A failure is refused with
// one sentence per problem that names whose data and which field broke the
// form's rule. The schemas are compiled once per run.

#include "declarations/uPitRecords.h"

#include <QString>

// The official address of a built-in schema resource ("XSD_70"), under which
// the others import it; empty for a resource the catalogue does not place.
QString SchemaOfficialUrl(const QString& resourceName);

// ECivilContractError "PIT-11 - plik niezgodny ze wzorem PIT-11 (29):" with
// one line per problem, the taxpayer named from the record.
void RequireValidPit11(const QString& xml, const TContractPit11& pit);
// ECivilContractError "PIT-4R - plik niezgodny ze wzorem PIT-4R (13):".
void RequireValidPit4R(const QString& xml);
// ECivilContractError when the text is not well-formed XML.
void RequireWellFormedDeclaration(const QString& xml, const QString& form);
// EPayerKeduError "Plik KEDU niezgodny ze schematem KEDU 5.7:" with one line
// per problem, the insured person or the payer named from the file.
void RequireValidKedu(const QString& xml);
