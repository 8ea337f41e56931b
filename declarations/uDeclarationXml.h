#pragma once
// What the yearly tax forms (PIT-11, PIT-4R, PIT-8AR) share: the indenting
// XML text writer, the text forms of dates and amounts, the report of
// missing data, the payer as the forms show it and its check, and the
// statutory due dates.
//
// Declaration XML: amounts with two decimals and a point; advances and taxes
// in whole złoty rounded halves away from zero; CR LF line ends, two spaces
// of indent per open element.

#include "core/uCompany.h"
#include "domain/uCivilContract.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TContractXml {
public:
    // The text begins with the XML declaration and CR LF.
    TContractXml();

    // & first, then < > and the double quote; the apostrophe stays.
    static QString Escape(const QString& text);
    // Attributes are appended as given (fixed texts of the callers, each
    // beginning with a space).
    void Open(const QString& name, const QString& attributes = QString());
    // Closes the innermost open element; one must be open.
    void Close();
    // An element with an escaped value; an empty value gives <a></a>.
    void Element(const QString& name, const QString& value, const QString& attributes = QString());
    QString Text() const { return FText; }
    int Depth() const { return int(FStack.size()); }

private:
    QString Indent() const { return QString(FStack.size() * 2, QLatin1Char(' ')); }

    QString FText;
    QStringList FStack;
};

// "yyyy-mm-dd".
QString XmlDate(const QDate& date);
// The trimmed name up to its first space.
QString FirstGivenName(const QString& name);
// Two decimals with a point, halves away from zero: 1234.5 -> "1234.50".
QString XmlAmount(Currency amount);
// Whole złoty, halves away from zero: 2.50 -> "3", -2.50 -> "-3".
QString XmlWholeAmount(Currency amount);
// The advance as the filed form carries it: whole złoty, halves away from
// zero. The printout shows the same number.
qint64 WholeZloty(Currency amount);
// Nothing for an empty list; otherwise ECivilContractError with the header,
// a colon and one line per message ("\r\n- message").
void RaiseMissingData(const QStringList& messages, const QString& header);
// 31 January of the following year.
QDate PitDueDate(int year);
// The last day of February of the following year.
QDate Pit11TaxpayerDueDate(int year);

// The payer as the forms show it.
struct TContractPayer {
    QString Nip;
    bool NaturalPerson = false;
    QString FirstName;
    QString LastName;
    QDate BirthDate;
    QString FullName;
    QString TaxOfficeCode;
};

TContractPayer NewContractPayer(const TCompany& company, const QString& taxOfficeCode);
// The payer's missing or wrong data, one message each (the payer's tax office
// is checked by the forms that carry it).
QStringList ValidateContractPayer(const TContractPayer& payer);
// Podmiot1 with the role: OsobaFizyczna with etd: elements for a natural
// person, OsobaNiefizyczna with NIP and PelnaNazwa (240 characters) otherwise.
void WritePayerSubject(TContractXml& xml, const TContractPayer& payer, const QString& role);
