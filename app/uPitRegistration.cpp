/*
 * Supplies the hooks other code calls later: the texts of the tax-office list, a registry entry
 * that carries only schema steps, and callbacks that read and store a company's tax office. The
 * callbacks look up the session's contract repository at each call, so they can be bound before
 * the session has one; until then reading gives an empty code and saving does nothing.
 */
#include "app/uPitRegistration.h"

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "contracts/uCivilContractRepository.h"
#include "core/windows/uCompanyForm.h"
#include "declarations/uSchemaCatalog.h"
#include "declarations/uTaxOffices.h"

void FillTaxOfficeTexts(QStringList& texts)
{
    for (const TTaxOffice& office : TaxOfficeList())
        texts << office.Text();
}

void RegisterPitModule(TModuleRegistry& registry)
{
    registry.Register({
        .Name = QStringLiteral("pit"),
        .SchemaSteps = {{QString::fromUtf16(XmlSchemaModule), RegisterXmlSchemaSteps}},
        .ProgramFunctions = {},
        .Services = {},
        .WindowCommands = {},
    });
}

void BindCompanyTaxOffice(TPelvoSession& session)
{
    TPelvoSession* s = &session;
    CompanyTaxOfficeBinding() = {
        .Offices =
            [] {
                QStringList texts;
                FillTaxOfficeTexts(texts);
                return texts;
            },
        .Read = [s](qint32 companyId) { return s->Contracts ? s->Contracts->GetPayerSettings(companyId).TaxOfficeCode : QString(); },
        .Save =
            [s](qint32 companyId, const QString& code) {
                if (!s->Contracts)
                    return;
                // The whole record is read, changed in one field and written back, so the other
                // payer settings keep their values. An unchanged code returns before the write.
                TContractPayerSettings settings = s->Contracts->GetPayerSettings(companyId);
                if (settings.TaxOfficeCode == code)
                    return;
                settings.TaxOfficeCode = code;
                s->Contracts->SavePayerSettings(settings, s->User.Login);
            },
    };
}
