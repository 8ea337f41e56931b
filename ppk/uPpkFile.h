#pragma once
// The PPK files the employer sends to the financial institution that manages
// its PPK: the month's contributions, the registration of new participants
// and the participants' declarations. The records hold a file's content; the
// participant's identity comes from the person register. A builder that finds
// missing or wrong data refuses the whole file with one EPpkFileError listing
// every problem, one per line; problems that do not stop a file travel as its
// warnings.

#include "base/uCurrency.h"
#include "base/uException.h"
#include "core/uCompany.h"
#include "domain/uCivilContract.h"
#include "domain/uPpkMonth.h"
#include "domain/uPpkRules.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A PPK file cannot be built; the message lists the problems joined by CR LF.
class EPpkFileError : public Exception { using Exception::Exception; };

// The participant as a PPK file identifies him.
struct TPpkIdentity {
    qint32 PersonId = 0;  // written as the HR-system identifier
    QString FirstName;
    QString SecondName;
    QString LastName;
    QString Pesel;        // digits only
    QDate BirthDate;
    bool Female = false;
    QString Country;      // two-letter code of the citizenship, empty when not recognised

    static TPpkIdentity FromPerson(const TContractPerson& person);
    QString FullName() const;
};

struct TPpkFileParticipant {
    TPpkIdentity Identity;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    bool Reduced = false;  // the employee pays the reduced basic contribution
};

using TPpkFileParticipants = QList<TPpkFileParticipant>;

// The month's contributions of one institution and account.
struct TPpkFile {
    qint32 Year = 0;
    qint32 Month = 0;
    QString Institution;
    QString Account;
    TPpkFileFormat Format = pffXml;
    QString Nip;    // digits
    QString Regon;  // digits
    QString ContractNumber;
    TPpkFileParticipants Participants;
    qint32 Drafts = 0;  // lines of the group left out because not approved
    QStringList Warnings;
};

// One declaration of a participant; Kind is one of the PpkDeclaration* texts.
struct TPpkDeclaration {
    QDate Date;
    QString Kind;
    Currency Percent;  // the new rate of the two change kinds, 0 otherwise

    bool HasPercent() const;
};

using TPpkDeclarations = QList<TPpkDeclaration>;

// Kinds of declarations as the files name them.
QString PpkDeclarationResign();        // "UCZ_REZYGNACJA"
QString PpkDeclarationResume();        // "UCZ_WZNOWIENIE"
QString PpkDeclarationResume4();       // "UCZ_WZNOWIENIE_4"
QString PpkDeclarationBasicChange();   // "UCZ_ZMIANA_SKŁADKI_POD"
QString PpkDeclarationExtraChange();   // "UCZ_ZMIANA_SKŁADKI_DOD"

struct TPpkDeclarant {
    TPpkIdentity Identity;
    TPpkDeclarations Declarations;
};

using TPpkDeclarants = QList<TPpkDeclarant>;

struct TPpkDeclarationFile {
    qint32 Year = 0;
    qint32 Month = 0;
    QString Institution;
    TPpkFileFormat Format = pffXml;
    QString Nip;
    QString Regon;
    QString ContractNumber;
    TPpkDeclarants Declarants;
    QStringList Warnings;
};

struct TPpkRegistrant {
    TPpkIdentity Identity;
    QDate ObligationDate;   // first day of the first PPK entry with contributions
    QDate EmploymentDate;   // start of the employment
    QString Email;
    QString Phone;
    QString Country;        // of the home address
    QString PostalCode;
    QString Post;
    QString City;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    Currency EmployerExtra;
    TPpkDeclarations Declarations;  // rate declarations made with the contract
};

using TPpkRegistrants = QList<TPpkRegistrant>;

struct TPpkRegistrationFile {
    qint32 Year = 0;
    qint32 Month = 0;
    QString Institution;
    TPpkFileFormat Format = pffXml;
    QString Nip;
    QString Regon;
    QString ContractNumber;
    TPpkRegistrants Registrants;
    QStringList Warnings;
};

using TPpkDeclarationFiles = QList<TPpkDeclarationFile>;
using TPpkRegistrationFiles = QList<TPpkRegistrationFile>;

// The country code of a citizenship text: "PL" for an empty one, two letters
// as they are (upper-cased), else by the beginning of a Polish adjective or
// country name ("ukraińskie" gives "UA"); empty when not recognised.
QString PpkCountryCode(const QString& citizenship);
// "K" or "M"; empty without a PESEL (the sex is known only from the PESEL).
QString PpkSexCode(const TPpkIdentity& identity);
// Appends the identity's problems: an error without a PESEL, a warning when
// the citizenship gave no country code.
void CheckPpkIdentity(const TPpkIdentity& identity, const QString& citizenship, QStringList& errors,
                      QStringList& warnings);
// The employer's error (none or one message).
QStringList CheckPpkEmployer(const QString& nipDigits, const QString& regonDigits);
// "2025-03".
QString PpkPeriodText(int year, int month);
// "PPK_<kind>_<yyyy-mm>_<institution>" plus the extension, at most 80
// characters in all.
QString PpkFileName(const QString& kindWord, int year, int month, const QString& institution, const QString& extension);
// Joins the problems into the message of one EPpkFileError and raises it.
[[noreturn]] void RaisePpkFileError(const QStringList& errors);

// The contributions file of the group with the given index of the month.
TPpkFile BuildPpkContributionFile(const TPpkMonth& month, int groupIndex, const TContractPersons& persons,
                                  const TPpkSettingsList& settings, const TCompany& company);

struct TPpkFileParticipantHelper {
    static Currency Total(const TPpkFileParticipant& participant);
};

struct TPpkFileHelper {
    static Currency Total(const TPpkFile& file);
    static QString FileName(const TPpkFile& file);
    static QString XmlText(const TPpkFile& file, const QDateTime& generated);
    static QString CsvText(const TPpkFile& file);
    // The bytes of the file: XML in UTF-8 without a BOM, CSV in Windows-1250.
    static QByteArray Content(const TPpkFile& file, const QDateTime& generated);
};

struct TPpkRegistrationFileHelper {
    static int DeclarationCount(const TPpkRegistrationFile& file);
    static QString FileName(const TPpkRegistrationFile& file);
    static QString DeclarationsFileName(const TPpkRegistrationFile& file);
    static QString XmlText(const TPpkRegistrationFile& file, const QDateTime& generated);
    static QString CsvText(const TPpkRegistrationFile& file);
    static QString DeclarationsCsvText(const TPpkRegistrationFile& file);
    static QByteArray Content(const TPpkRegistrationFile& file, const QDateTime& generated);
    // The accompanying declarations file of a CSV registration whose
    // registrants declared anything; empty otherwise (XML carries them inside).
    static QByteArray DeclarationsContent(const TPpkRegistrationFile& file);
};

struct TPpkDeclarationFileHelper {
    static int DeclarationCount(const TPpkDeclarationFile& file);
    static QString FileName(const TPpkDeclarationFile& file);
    static QString XmlText(const TPpkDeclarationFile& file, const QDateTime& generated);
    static QString CsvText(const TPpkDeclarationFile& file);
    static QByteArray Content(const TPpkDeclarationFile& file, const QDateTime& generated);
};
