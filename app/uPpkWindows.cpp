#include "app/uPpkWindows.h"

#include "app/uPelvoSession.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ppk/uPpkPayrollStore.h"
#include "ppk/windows/uPpkForm.h"

TWindowCommand PpkWindowCommand()
{
    return {.Command = PelvoCommand::Ppk, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                const std::shared_ptr<TPayrollRepository> repository = c.Session ? c.Session->Payroll : nullptr;
                if (!repository)
                    return nullptr;
                // The store only refers to the repository, so it keeps the
                // session's repository alive for as long as the window holds it.
                std::shared_ptr<IPpkStore> store(new TPpkPayrollStore(*repository),
                                                 [repository](IPpkStore* s) { delete s; });
                return new TfrmPpk(nullptr, store, c.Session->Company, c.PayrollAccess);
            }};
}
