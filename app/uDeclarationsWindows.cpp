#include "app/uDeclarationsWindows.h"

#include "app/uDeclarationsPitReads.h"
#include "app/uPelvoSession.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "declarations/uKeduMonth.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusOwner.h"
#include "declarations/uZusStorageSource.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>

namespace {

// The window's reads over the session's repositories. The ZUS source is
// made per call: it keeps no state of its own.
void WireDeclarations(TfrmPayerDeclarations* form, const TPelvoSession* s, const QString& user)
{
    TPayrollRepository* payroll = s->Payroll.get();
    const TCompany company = s->Company;
    auto source = [s, payroll] {
        return std::make_shared<TZusStorageSource>(payroll, [s] { return s->Indicators.get(); });
    };
    TdmDatabase* db = s->Database.get();
    form->OwnerZus = [db, company](int year, int month) {
        return OwnerTablesExist(db) ? ReadOwnerZus(db, company, year, month) : TPayerOwnerZus();
    };
    const QString version = QCoreApplication::applicationVersion();
    form->KeduProgram.Version = version.isEmpty() ? QStringLiteral("1.0") : version;
    form->ReadZusMonth = [source, company](int year, int month) {
        return TPayerDeclarations::ZusMonth(*source(), company.Id, year, month);
    };
    form->KeduMonthXml = [form, source, payroll, company](const TPayerZusMonth& month, const TPayerOwnerZus& owner) {
        const TContractPayerSettings settings = payroll->Persons().GetPayerSettings(company.Id);
        const auto zus = source();
        const Currency rate = TPayerDeclarations::PayerAccidentRate(*zus, company.Id, month.Year, month.Month);
        return KeduMonthDocuments(NewKeduPayer(company, settings.OwnerPesel), month, owner, rate, form->Today(),
                                  form->KeduProgram);
    };
    form->ReadRegistrations = [source, company](const QDate& today) {
        return TPayerDeclarations::Registrations(*source(), company.Id, today);
    };
    form->KeduPayer = [payroll, company] {
        return NewKeduPayer(company, payroll->Persons().GetPayerSettings(company.Id).OwnerPesel);
    };
    form->RegistrationFiled = [payroll, user](const TPayerRegistration& r, const QDate& day) {
        if (r.Source == TPayerZusSource::pzsPayroll)
            // Payroll storage keeps the employees' filings in a table of its
            // own that it does not write yet.
            throw EPayrollError(QStringLiteral("Złożenie zgłoszenia pracownika nie może być jeszcze zapisane w programie - "
                                               "zapisz datę złożenia w dokumentacji kadrowej."));
        const TCivilContract& c = r.Civil.Contract;
        const bool registration = r.Kind == TZusRegistrationKind::crkZua || r.Kind == TZusRegistrationKind::crkZza;
        payroll->Persons().SetRegistrationDates(
            c.Id, registration ? day : c.ZusRegisteredOn, r.Kind == TZusRegistrationKind::crkZwua ? day : c.ZusDeregisteredOn,
            r.Kind == TZusRegistrationKind::crkRud ? day : c.RudSentOn, user);
    };
    form->ReadTaxTable = PitTaxTableReader(payroll, company.Id);
    form->PitPayerData = PitPayerReader(payroll, company);
    form->ReadPit11 = Pit11RowsReader(payroll, company.Id);
    form->ReadPayments = [source, payroll, company](int year, int month, const TPayerOwnerZus& owner) {
        return TPayerPayments::ForMonth(*payroll, *source(), company, year, month, owner);
    };
    // Draft transfers come with the transfers module; until then the
    // payments are only listed.
    form->SendRepository = s->PayerSends.get();
    form->ReloadAll();
}

}  // namespace

QList<TWindowCommand> DeclarationsWindowCommands()
{
    return {{.Command = PelvoCommand::Declarations, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                 auto* form = new TfrmPayerDeclarations(nullptr, c.Session->Payroll.get(), c.Session->Company,
                                                        c.ContractAccess, QDate());
                 WireDeclarations(form, c.Session, c.ContractAccess.UserName);
                 return form;
             }}};
}
