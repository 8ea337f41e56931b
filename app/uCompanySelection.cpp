#include "app/uCompanySelection.h"

#include "app/uStartupWindows.h"
#include "core/uSessionStart.h"
#include "core/windows/uCompanySelectForm.h"

void BindCompanySelection()
{
    if (!HasScreen())
        return;
    StartupUi().SelectCompany = [](TCompanyRepository& companies, TCompany& company, const TCompanyFilterFunc& filter) {
        return TfrmCompanySelect::Execute(&companies, company, {}, filter);
    };
}
