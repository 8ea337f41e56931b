// Writing the ticked rows of an e-ZLA import plan. Each row is one
// transaction: a refusal anywhere in it leaves nothing of it stored (no
// half-written row to undo by hand), and the row keeps its lists as they were
// planned, so that it can be tried again.

#include "ezla/uEzlaImport.h"

#include "domain/uPayrollError.h"

int TEzlaImport::Apply(TEzlaImportRows& rows, const QString& userName)
{
    int written = 0;
    for (TEzlaImportRow& row : rows) {
        if (!row.Selected || !TEzlaImportRowHelper::CanApply(row))
            continue;
        TEzlaImportRow work = row;
        try {
            FStore->InTransaction([&] {
                if (work.Action == eaDelete) {
                    for (const TAbsence& a : std::as_const(work.Absences))
                        FStore->DeleteAbsence(a.Id, a.Version);
                    return;
                }
                // Leaves first: storage refuses an absence that overlaps
                // another absence of the person.
                for (const TAbsence& leave : std::as_const(work.LeaveDeletes))
                    FStore->DeleteAbsence(leave.Id, leave.Version);
                for (TAbsence& leave : work.LeaveChanges)
                    FStore->SaveAbsence(leave, userName);
                for (TAbsence& absence : work.Absences)
                    FStore->SaveAbsence(absence, userName);
            });
        } catch (const EPayrollError& e) {
            row.Result = e.message();
            continue;
        }
        work.Done = true;
        work.Result = work.Action == eaDelete ? QStringLiteral("usunięto") : QStringLiteral("zapisano");
        row = work;
        ++written;
    }
    return written;
}
