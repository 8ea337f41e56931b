// What the main window asks of the session: rights of the module windows,
// the company list of user administration, tax-office names, the settings of
// the messages download and the automatic backup at close.
#include "app/uPelvoSession.h"
#include "app/uPitRegistration.h"

#include "core/uDataModule.h"
#include "core/uSessionStart.h"
#include "users/uModuleAccess.h"

TPelvoSessionSteps& PelvoSessionSteps()
{
    static TPelvoSessionSteps steps;
    return steps;
}

bool TPelvoApp::CanEditCompany(const TPelvoSession& session)
{
    return TPelvoSessionQueries::CanEditCompany(session.User, session.Company.Id, session.Companies.get());
}

TCivilContractAccess TPelvoApp::ContractAccess(const TPelvoSession& session)
{
    return CivilContractAccessFor(session.User);
}

TPayrollAccess TPelvoApp::PayrollAccess(const TPelvoSession& session)
{
    return PayrollAccessFor(session.User);
}

TCivilContractAccess TPelvoApp::PersonsAccess(const TPelvoSession& session)
{
    return TPelvoSessionQueries::PersonsAccess(ContractAccess(session), PayrollAccess(session));
}

TCivilContractAccess TPelvoApp::PayerSettingsAccess(const TPelvoSession& session)
{
    return TPelvoSessionQueries::PayerSettingsAccess(ContractAccess(session), PayrollAccess(session));
}

bool TPelvoApp::CanUseIndicators(const TPelvoSession& session)
{
    return TPelvoSessionQueries::CanUseIndicators(session.User);
}

QString TPelvoApp::ProgramVersion(const QString& fileName)
{
    return TAppStartup::ProgramVersion(fileName);
}

QString TPelvoApp::ConnectionDescription(const TDbConnectionParams& params)
{
    return TAppStartup::ConnectionDescription(params);
}

QList<TUserCompanyInfo> TPelvoApp::UserCompanies(const TPelvoSession& session)
{
    return TPelvoSessionQueries::UserCompanies(session.Companies.get());
}

QStringList TPelvoApp::TaxOfficeNames()
{
    TTaxOfficeTextsProc dictionary = PelvoSessionSteps().TaxOfficeDictionary;
    if (!dictionary)
        dictionary = FillTaxOfficeTexts;
    return TPelvoSessionQueries::TaxOfficeNames(dictionary);
}

TAppMessageSettings TPelvoApp::MessageSettings(const TPelvoSession& session)
{
    // The maker supplies the message-signing key and the access token of his
    // service; this version of the program has neither.
    std::weak_ptr<TdmDatabase> database = session.Database;
    return TPelvoSessionQueries::MessageSettings([database] { return database.lock().get(); }, session.User.Id,
                                                 QByteArray(), {});
}

bool TPelvoApp::AutoBackupOnClose(TPelvoSession& session)
{
    if (!IsConnected(session) || !session.Parameters || !PelvoSessionSteps().RunAutoBackupOnClose)
        return false;
    return PelvoSessionSteps().RunAutoBackupOnClose(session.ConnectionParams, *session.Parameters);
}
