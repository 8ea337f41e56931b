#include "app/uPitRegistration.h"

#include "app/uModuleRegistry.h"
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
