#include "app/uCompanySelection.h"

#include "app/uStartupWindows.h"
#include "core/uSessionStart.h"
#include "core/windows/uCompanySelectForm.h"
#include "ui/uAppMdi.h"

void BindCompanySelection()
{
    if (!HasScreen())
        return;
    StartupUi().SelectCompany = [](TCompanyRepository& companies, TCompany& company, const TCompanyFilterFunc& filter) {
        // Before the main window shows, leaving the choice ends the program.
        return TfrmCompanySelect::Execute(&companies, company, {}, filter, nullptr, !TAppMdi::IsActive());
    };
}
