#pragma once
// What the main window asks of the session: whether a company can be
// edited, the rights the module windows receive, the company list of user
// administration, the tax-office names and the settings of the messages
// download. The session record itself is the start-up's; these functions
// take the parts of it they read and create nothing the session owns.

#include "users/uUser.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

class TdmDatabase;
class TCompanyRepository;
class IAppMessageServer;  // the messages service's server; none = its built-in one

// What the download of the maker's messages needs from the session.
struct TAppMessageSettings {
    QString Product;
    QString ProgramTitle;
    QByteArray PublicKey;  // the maker's ECDSA P-256 message-signing public key
    std::shared_ptr<IAppMessageServer> Server;
    std::function<QString()> AccessToken;      // empty text when there is none
    std::function<TdmDatabase*()> Connection;  // the session's connection, or none
    qint32 UserId = 0;
};

inline constexpr char16_t MessagesProduct[] = u"QIR_PELVO";
inline constexpr char16_t ProgramTitle[] = u"Pelvo i Płace";

// Fills the list of tax-office display texts in dictionary order; may raise
// part-way (what it appended before stays).
using TTaxOfficeTextsProc = std::function<void(QStringList& texts)>;

struct TPelvoSessionQueries {
    // A company is selected, the company repository exists and the user is
    // the administrator or holds the edit right on the company-data function.
    static bool CanEditCompany(const TUser& user, qint32 selectedCompanyId, const TCompanyRepository* companies);
    // The right add or edit on "INDICATORS"; viewing alone is not enough.
    static bool CanUseIndicators(const TUser& user);

    // The access record of the person register: the contract access with the
    // Employment set of the payroll access beside its Contracts set, never
    // joined into it, so that the rights of one function open none of the
    // other's records.
    template <class TContractAccess, class TPayrollAccessRecord>
    static TContractAccess PersonsAccess(TContractAccess contract, const TPayrollAccessRecord& payroll)
    {
        contract.Employment = payroll.Employment;
        return contract;
    }
    // The access record of the payer settings (the payer's own data, which
    // every one of these functions uses): the contract access whose Contracts
    // set is joined with the Employment and Payrolls sets.
    template <class TContractAccess, class TPayrollAccessRecord>
    static TContractAccess PayerSettingsAccess(TContractAccess contract, const TPayrollAccessRecord& payroll)
    {
        contract.Contracts |= payroll.Employment;
        contract.Contracts |= payroll.Payrolls;
        return contract;
    }

    // Every company in the repository's order: id, short name and "NIP "
    // with the formatted NIP, or the e-mail of a revenue-records entity.
    // Empty without a repository.
    static QList<TUserCompanyInfo> UserCompanies(TCompanyRepository* companies);

    // The display texts of the tax-office dictionary; a failure to read it is
    // logged as a warning and what was read before it is returned.
    static QStringList TaxOfficeNames(const TTaxOfficeTextsProc& dictionary);

    // The settings of the messages download. `database` gives the session's
    // data module at the time of the call (or none).
    static TAppMessageSettings MessageSettings(const std::function<TdmDatabase*()>& database, qint32 userId,
                                               const QByteArray& publicKey, const std::function<QString()>& accessToken);
};
