/*
 * Answers the main window's questions from the arguments alone and keeps no state between calls. A
 * missing repository, dictionary or connection gives false, an empty list or a null pointer
 * instead of an error.
 */
#include "users/uSessionQueries.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "base/uLog.h"

bool TPelvoSessionQueries::CanEditCompany(const TUser& user, qint32 selectedCompanyId,
                                          const TCompanyRepository* companies)
{
    // Access to the company and the right to edit are separate conditions: an administrator skips
    // the second but must still pass CanAccessCompany.
    return selectedCompanyId != 0 && companies != nullptr && user.CanAccessCompany(selectedCompanyId)
           && (user.IsAdmin || user.HasPermission(QString::fromUtf16(CompanyDataFunctionCode), upEdit));
}

bool TPelvoSessionQueries::CanUseIndicators(const TUser& user)
{
    const QString code = QStringLiteral("INDICATORS");
    return user.HasPermission(code, upAdd) || user.HasPermission(code, upEdit);
}

QList<TUserCompanyInfo> TPelvoSessionQueries::UserCompanies(TCompanyRepository* companies)
{
    QList<TUserCompanyInfo> list;
    if (!companies)
        return list;
    for (const TCompany& c : companies->GetCompanies()) {
        TUserCompanyInfo info;
        info.Id = c.Id;
        info.Name = c.ShortName;
        info.Identity = c.Kind == ckRevenueRecords ? c.Email : QStringLiteral("NIP ") + c.FormattedNip();
        AppendCompanyInfo(list, info);
    }
    return list;
}

QStringList TPelvoSessionQueries::TaxOfficeNames(const TTaxOfficeTextsProc& dictionary)
{
    // Declared outside the try, so the texts appended before a failure are still there to return.
    QStringList texts;
    try {
        if (dictionary)
            dictionary(texts);
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Nie można odczytać słownika urzędów skarbowych: ") + ExceptionMessage(e));
    }
    return texts;
}

TAppMessageSettings TPelvoSessionQueries::MessageSettings(const std::function<TdmDatabase*()>& database, qint32 userId,
                                                          const QByteArray& publicKey,
                                                          const std::function<QString()>& accessToken)
{
    TAppMessageSettings s;
    s.Product = QString::fromUtf16(MessagesProduct);
    s.ProgramTitle = QString::fromUtf16(ProgramTitle);
    s.PublicKey = publicKey;
    // An unset function is replaced by one giving empty text, so AccessToken can be called without
    // a test.
    s.AccessToken = accessToken ? accessToken : std::function<QString()>([] { return QString(); });
    // The data module is asked for at each call and not kept, so the result follows a change of
    // connection; one that isn't connected counts as none.
    s.Connection = [database]() -> TdmDatabase* {
        TdmDatabase* db = database ? database() : nullptr;
        return db && db->IsConnected() ? db : nullptr;
    };
    s.UserId = userId;
    return s;
}
