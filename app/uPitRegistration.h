#pragma once
// The yearly PIT forms join the program: the schema module "Schematy" (the
// table of schemas kept in the database) and the built-in tax-office
// dictionary, whose display texts the main window hands to the windows in
// which a tax office is chosen.

#include <QStringList>

class TModuleRegistry;
struct TPelvoSession;

void RegisterPitModule(TModuleRegistry& registry);
// The display texts of the built-in dictionary, in its order (the main
// window's default dictionary); on a failure the texts gathered so far stay
// and the error passes on.
void FillTaxOfficeTexts(QStringList& texts);
// The company dialog offers the dictionary for the payer's tax office, read
// from and stored in the payer settings of the session's contracts. The
// session lives as long as the program.
void BindCompanyTaxOffice(TPelvoSession& session);
