/*
 * Builds the command that opens the absences window, and the functions through which that window
 * and the employment contracts window reach other modules. Each builder returns a lambda holding
 * its own shared pointer to the payroll repository, so the repository lives at least as long as
 * the lambda. The document source and the e-ZLA store over it are made inside a call and dropped
 * when it ends.
 */
#include "app/uAbsencesWindows.h"

#include "app/uPelvoSession.h"
#include "documents/uZ3Certificate.h"
#include "documents/uZ3Print.h"
#include "ezla/windows/uEzlaImportForm.h"
#include "payroll/storage/uPayrollAbsencesDocumentSource.h"
#include "payroll/storage/uPayrollAbsencesEzlaStore.h"
#include "payroll/windows/uPayrollOpeningForm.h"

TAbsenceZ3Func AbsenceZ3Builder(const std::shared_ptr<TPayrollRepository>& repository)
{
    return [repository](qint32 absenceId, const QDate& today) {
        TPayrollDocumentSource source(*repository);
        const TZ3Certificate certificate = BuildZ3ForAbsence(&source, absenceId, today);
        TAbsenceZ3 z3;
        z3.Document = TZ3Print::Document(certificate);
        z3.BenefitCaption = Z3BenefitCaption(certificate.Benefit);
        for (const TZ3Period& period : certificate.BenefitPeriods)
            z3.Periods.append({period.DateFrom, period.DateTo});
        return z3;
    };
}

TAbsenceEzlaImportFunc AbsenceEzlaImporter(const std::shared_ptr<TPayrollRepository>& repository,
                                           const TCompany& company, const TPayrollAccess& access)
{
    return [repository, company, access] {
        TPayrollEzlaStore store(*repository);
        return TfrmEzlaImport::Execute(&store, company, access);
    };
}

TEmploymentContractEditorFunc PayrollOpeningEditor(const std::shared_ptr<TPayrollRepository>& repository,
                                                   const TCompany& company, const TPayrollAccess& access)
{
    return [repository, company, access](TEmploymentContract& contract) {
        // Editing needs both the user's right and a company whose payroll may be used. Deleting
        // needs editing on top of its own right, so a user who holds the delete right but may not
        // edit gets neither.
        const bool canEdit =
            TPayrollAccessHelper::CanEditEmployment(access) && repository->CanUsePayroll(company.Id);
        return TfrmPayrollOpening::Execute(repository.get(), company.Id, contract.PersonId, contract.PersonName,
                                           access.UserName, canEdit,
                                           canEdit && TPayrollAccessHelper::CanDeleteEmployment(access));
    };
}

TWindowCommand AbsencesWindowCommand()
{
    return {.Command = PelvoCommand::Absences,
         .Window = [](const TModuleWindowContext& c) -> QWidget* {
             const std::shared_ptr<TPayrollRepository> repository = c.Session->Payroll;
             auto* form = new TfrmAbsences(nullptr, repository.get(), c.Session->Company, c.PayrollAccess, QDate());
             form->EzlaImporter = AbsenceEzlaImporter(repository, c.Session->Company, c.PayrollAccess);
             form->Z3Builder = AbsenceZ3Builder(repository);
             // Called last, so that the controls are worked out with both functions already set.
             form->UpdateControls();
             return form;
         }};
}
