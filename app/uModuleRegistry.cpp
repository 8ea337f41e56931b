#include "app/uModuleRegistry.h"

#include <QGuiApplication>

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uPelvoSession.h"
#include "core/uProgramParameters.h"
#include "core/uSessionStart.h"
#include "users/uModuleAccess.h"
#include "ui/uAppDialog.h"
#include "ui/uAppTheme.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "users/uUser.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"

void RegisterSchemaSteps(TDbMigrator& m)
{
    RegisterLogSchemaSteps(m);                  // 1 "Log"
    RegisterUserSchemaSteps(m);                 // 2 "Uzytkownicy"
    RegisterCompanySchemaSteps(m);              // 3 "Firmy"
    RegisterUserSessionSchemaSteps(m);          // 4 "UzytkownicySesje"
    RegisterProgramParametersSchemaSteps(m);    // 5 "ParametryProgramu"
    RegisterIndicatorSchemaSteps(m);            // 6 "Wskazniki"
    // Then, in this order, as their modules join the program:
    // "Umowy", "Place", "Przelewy", "BialaLista", "Platnik", "Wiadomosci",
    // "Schematy".
}

namespace {

void RegisterProgramFunctions()
{
    const QString group = QString::fromUtf16(TPelvoApp::FunctionGroup);
    const TUserPermissions offered{upView, upAdd, upEdit, upDelete, upPrint};
    if (!AppFunctionExists(QStringLiteral("CIVIL_CONTRACTS")))
        RegisterCivilContractFunctions(group);
    if (!AppFunctionExists(QStringLiteral("EMPLOYMENT_CONTRACTS")))
        RegisterPayrollFunctions(group);
    if (!AppFunctionExists(QStringLiteral("INDICATORS")))
        RegisterAppFunction(QStringLiteral("INDICATORS"), QStringLiteral("Wskaźniki"), group, offered);
    if (!AppFunctionExists(QStringLiteral("TRANSFERS")))
        RegisterAppFunction(QStringLiteral("TRANSFERS"), QStringLiteral("Przelewy (pliki dla banku)"), group, offered);
}

}  // namespace

void RegisterSessionHooks(TPelvoAppHooks& hooks)
{
    hooks.RegisterFunctions = RegisterProgramFunctions;
    hooks.PrepareUsers = [](TPelvoSession& s) {
        if (!s.Users)
            s.Users = std::make_shared<TUserRepository>(s.Database.get());
        return s.Users->EnsureDefaultAdmin();
    };
    hooks.PrepareServices = [](TPelvoSession& s) {
        if (!s.IndicatorRepository)
            s.IndicatorRepository = std::make_shared<TIndicatorRepository>(s.Database.get());
        if (!s.Indicators)
            s.Indicators = std::make_shared<TIndicatorService>(s.IndicatorRepository.get());
    };
    hooks.UpdateIndicators = [](TPelvoSession& s) {
        s.Indicators->SetCurrentUser(s.User->Login);
        s.Indicators->UpdateFromCatalog();  // logs its own outcome; the start goes on either way
    };
    hooks.OpenUserLock = [](TPelvoSession& s) {
        TAppStartup::OpenUserLock(
            s.Database.get(), s.StationDatabase, s.ConnectionParams, QString::fromUtf16(TPelvoApp::ProductCode),
            s.UserLock, [](TdmDatabase& connection, const QString& product) {
                auto lock = std::make_shared<TUserSessionLock>(&connection, product);
                // Without a window nobody can confirm a takeover: refuse it.
                lock->ConfirmTakeoverFunc = [](const QString&) { return false; };
                return lock;
            });
    };
    hooks.ApplyCompany = [](TPelvoSession& s) {
        if (s.Users && s.User)
            s.Users->ApplyCompany(*s.User, s.Company.Id);
    };
    // Sign-in and the company choice join when their windows exist: Login,
    // then SelectCompany through TAppStartup::SelectCompany with the filter
    // of the signed-in user's companies.
    hooks.ReleaseUserLock = [](TPelvoSession& s) {
        if (s.UserLock)
            s.UserLock->Release();
    };
}

namespace {

// Dialogs need a screen: without one (a server, a container) the start logs
// what it would have shown and takes each question's refusing answer.
bool HasScreen()
{
    return QGuiApplication::platformName() != QStringLiteral("offscreen") &&
           QGuiApplication::platformName() != QStringLiteral("minimal");
}

void RegisterStartupUi(TStartupUi& ui)
{
    ui.InitializeUi = [] { InitializeAppUi(); };
    if (!HasScreen())
        return;
    ui.ShowError = [](const QString& message, const QString& title) { ShowError(message, title); };
    ui.ShowException = [](const QString& message, const QString& details) {
        ShowError(message, QString(), details);
    };
}

}  // namespace

void RegisterModules()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterSchemaSteps(TDbMigrator::Global());
    RegisterSessionHooks(TPelvoApp::Hooks());
    RegisterStartupUi(StartupUi());
}
