#pragma once
// The payer companies of one database: the record, its kinds, the clean-up
// applied before validation and storage, the validation with the field a
// window focuses, and the number checks (NIP, REGON, BDO, e-mail).

#include "base/uException.h"
#include "base/uPolishText.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

enum TCompanyKind { ckBusiness, ckRevenueRecords };

class ECompanyError : public Exception { using Exception::Exception; };

struct TCompanyKindHelper {
    static int Code(TCompanyKind kind);
    // Raises EArgumentOutOfRangeException for a code outside 1..2.
    static TCompanyKind FromCode(int code);
    static QString Caption(TCompanyKind kind);
};

struct TCompany {
    qint32 Id = 0;
    TCompanyKind Kind = ckBusiness;
    QString ShortName;
    QString Name;
    QString Nip;
    QString Regon;
    QString Bdo;
    QString Email;
    QString FirstName;
    QString LastName;
    QDate BirthDate;
    QString Phone;
    QString AddressLine1;
    QString AddressLine2;
    QString CorrAddressLine1;
    QString CorrAddressLine2;
    QDate StartDate;
    QDateTime CreatedAt;
    QDateTime ModifiedAt;
    // Row version as read; a save succeeds only while the stored row still
    // has it. 0 for a company not yet stored.
    qint32 Version = 0;

    bool IsStored() const { return Id != 0; }
    TCompany Normalized() const;
    QString FormattedNip() const;
};

using TCompanies = QList<TCompany>;

enum TCompanyField {
    cpfNone, cpfKind, cpfShortName, cpfName, cpfNip, cpfEmail, cpfFirstName, cpfLastName, cpfBirthDate, cpfPhone,
    cpfAddressLine1, cpfAddressLine2, cpfRegon, cpfStartDate, cpfBdo, cpfCorrAddressLine1, cpfCorrAddressLine2
};

struct TCompanyValidationResult {
    TCompanyField Field = cpfNone;
    QString Message;
    bool HasError() const { return !Message.isEmpty(); }
};

using TCompanyFilterFunc = std::function<bool(const TCompany&)>;

// The program function of the rights catalogue under which a user other than
// the administrator may add companies ("Dodawanie") and change their data
// ("Edycja").
inline constexpr char16_t CompanyDataFunctionCode[] = u"COMPANIES";
inline constexpr char16_t CompanyDataFunctionCaption[] = u"Firmy - dodawanie firm i zmiana ich danych";

enum TCompanySqlDialect { cpdSqlServer, cpdSQLite };

inline constexpr int MaxCompanyShortNameLength = 100;
inline constexpr int MaxCompanyNameLength = 512;
inline constexpr int MaxCompanyEmailLength = 255;
inline constexpr int MaxCompanyPersonNameLength = 100;
inline constexpr int MaxCompanyPhoneLength = 16;
inline constexpr int MaxCompanyAddressLength = 512;

TCompany NewCompany(TCompanyKind kind);
// Validation of the normalised copy; the first failing rule wins. The
// reference day of the date rules is today unless one is given.
TCompanyValidationResult ValidateCompany(const TCompany& company, const QDate& today = QDate());

struct TCompanyArrayHelper {
    static int Count(const TCompanies& list) { return static_cast<int>(list.size()); }
    static void Add(TCompanies& list, const TCompany& company) { list.append(company); }
    static int IndexOfId(const TCompanies& list, qint32 id);
};

bool IsValidCompanyNip(const QString& nip);
bool IsValidRegon(const QString& regon);
bool IsValidBdo(const QString& bdo);
bool IsValidCompanyEmail(const QString& email);
