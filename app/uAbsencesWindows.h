#pragma once
// The main window's command of the absences window, with the commands it
// takes from other modules (the e-ZLA import window and the Z-3 certificate
// of the employment documents), and the opening-data window of the
// employment contracts window.

#include "app/uModuleRegistry.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include <memory>

TWindowCommand AbsencesWindowCommand();

// The Z-3 certificate of a stored absence with its printout, built over the
// repository's staff data.
TAbsenceZ3Func AbsenceZ3Builder(const std::shared_ptr<TPayrollRepository>& repository);
// The e-ZLA import window of the company; true when something was imported.
TAbsenceEzlaImportFunc AbsenceEzlaImporter(const std::shared_ptr<TPayrollRepository>& repository,
                                           const TCompany& company, const TPayrollAccess& access);
// The opening-data window of a contract's person.
TEmploymentContractEditorFunc PayrollOpeningEditor(const std::shared_ptr<TPayrollRepository>& repository,
                                                   const TCompany& company, const TPayrollAccess& access);
