#pragma once
// The KEDU 5.7 file of ZUS at its lowest level: the compact writer (one line,
// no indentation), the preparation of texts and amounts, and the payer block
// every KEDU document carries, with the payer's kind that decides the payment
// deadline and the check of the payer's data. The month file and the
// registration file are built on it.

#include "base/uCurrency.h"
#include "base/uException.h"
#include "base/uPolishText.h"
#include "domain/uZusPayerKind.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TCompany;

// Every refusal of the KEDU builders and of the owner's data reader.
class EPayerKeduError : public Exception { using Exception::Exception; };

// The namespace of the KEDU 5.7 schema.
inline constexpr char16_t KeduNamespace[] = u"http://www.zus.pl/2026/KEDU_5_7";

// The producing program, written into the KEDU header.
struct TPayerKeduProgram {
    QString Producer;
    QString Symbol;
    QString Version;
};

// The program's own identification: the maker, the program's title and the
// version given (the application's version when empty).
TPayerKeduProgram PelvoKeduProgram(const QString& version = QString());

// The payer as KEDU documents show it.
struct TPayerKeduPayer {
    QString Nip;
    QString Regon;
    QString Pesel;
    QString ShortName;
    QString LastName;
    QString FirstName;
    QDate BirthDate;
    bool NaturalPerson = false;
    TZusPayerKind Kind = TZusPayerKind::zpkOther;
};

// The characters "0" to "9" of a text, in order: KeepDigits of
// base/uPolishText.h (the name DigitsOnly belongs to the account helpers).
// "0.00" for 0 and below, else the amount rounded to grosze with a point and
// no thousands separator, whatever the locale.
QString KeduAmount(Currency value);
// The payer's block: its kind is the one stored in the payer settings.
TPayerKeduPayer NewKeduPayer(const TCompany& company, const QString& ownerPesel, TZusPayerKind kind);
// The payer is a natural person (the company has a first and a last name).
bool KeduPayerIsNaturalPerson(const TCompany& company);
// The problems of the payer's data, empty when it is complete.
QStringList ValidateKeduPayer(const TPayerKeduPayer& payer);
// The payer's short name goes into KEDU cut to the 31 characters the form
// holds; the sentence that says so, and how it reads in the file, or empty
// when it fits.
inline constexpr int KeduShortNameLength = 31;
QString KeduShortNameNotice(const QString& shortName);

class TPayerKeduWriter {
public:
    TPayerKeduWriter();

    // Trimmed, upper case when asked (Polish letters included), cut to
    // maxLength characters (trailing blanks of the cut removed), then escaped
    // (&, <, >, "; the apostrophe stays).
    static QString Text(const QString& value, int maxLength, bool upper);

    void BeginKedu(const TPayerKeduProgram& program);
    QString EndKedu();
    void BeginDocument(const QString& name);
    void Open(const QString& name, const QString& attributes = QString());
    void Close(const QString& name);
    // Nothing at all for an empty text; the text is written as given.
    void Value(const QString& name, const QString& text);
    void Amount(const QString& name, Currency value);
    void Flag(const QString& name, bool value);
    // "yyyy-mm-dd"; nothing for a null date.
    void Date(const QString& name, const QDate& value);
    void Integer(const QString& name, qint64 value);
    void Payer(const TPayerKeduPayer& payer);
    void Identifier(const QString& name, int year, int month);
    void InsuranceTitle(const QString& name, const QString& code);
    const QString& Xml() const { return FXml; }
    int DocumentId() const { return FDocumentId; }

private:
    QString FXml;
    int FDocumentId = 0;
};
