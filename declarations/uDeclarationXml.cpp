/*
 * Builds declaration XML as text, line by line, and prepares the payer's part of it. TContractXml
 * keeps a stack of open elements, so each Open needs its Close in reverse order, while Element
 * writes a complete leaf. A payer is first made from the company data, then validated into a list
 * of messages, which RaiseMissingData can turn into one exception, and finally written as
 * Podmiot1. Writing repeats no checks, so validation has to come first.
 */
#include "declarations/uDeclarationXml.h"

#include "base/uXmlChars.h"
#include "declarations/uFormFieldRules.h"

#include "domain/uIdentifiers.h"
#include "domain/uMoney.h"
#include "transfers/uWhiteList.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

}  // namespace

TContractXml::TContractXml()
{
    FText = QStringLiteral(R"x(<?xml version="1.0" encoding="UTF-8"?>)x") + CrLf;
}

// The ampersand goes first; replaced later, it would turn the "&lt;" made from "<" into
// "&amp;lt;". Apostrophes stay, so attribute values must stand in double quotes.
QString TContractXml::Escape(const QString& text)
{
    // The data are checked for such characters before writing; dropping any
    // that slipped through keeps the document well-formed whatever happens.
    QString t = WithoutNonXmlChars(text);
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    t.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    t.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return t;
}

// Name and attributes go in unescaped, and the attributes bring their own leading space. The name
// is pushed after the indent is taken, so the tag stands at its parent's level.
void TContractXml::Open(const QString& name, const QString& attributes)
{
    FText += Indent() + QLatin1Char('<') + name + attributes + QLatin1Char('>') + CrLf;
    FStack << name;
}

// Popped before the indent is taken, which aligns the closing tag with its opening one. Needs an
// open element: takeLast() must not be called on an empty stack.
void TContractXml::Close()
{
    const QString name = FStack.takeLast();
    FText += Indent() + QStringLiteral("</") + name + QLatin1Char('>') + CrLf;
}

// Kept on one line, so no line break or indent becomes part of the value. Only the value is
// escaped.
void TContractXml::Element(const QString& name, const QString& value, const QString& attributes)
{
    FText += Indent() + QLatin1Char('<') + name + attributes + QLatin1Char('>') + Escape(value) + QStringLiteral("</") +
             name + QLatin1Char('>') + CrLf;
}

// An invalid date gives an empty text, so dates are checked before writing.
QString XmlDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "Anna Maria" gives "Anna", and "Anna-Maria" stays whole. Trimming first keeps a leading space
// from giving an empty name.
QString FirstGivenName(const QString& name)
{
    const QString t = name.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    return space < 0 ? t : t.left(space);
}

QString XmlAmount(Currency amount)
{
    return amount.toString(2);
}

// raw() counts units of 1/Scale. Rounding comes first because the integer division alone would
// just cut the fraction off.
qint64 WholeZloty(Currency amount)
{
    return RoundZloty(amount).raw() / Currency::Scale;
}

QString XmlWholeAmount(Currency amount)
{
    return QString::number(WholeZloty(amount));
}

// Reports all problems at once, one "- " line each under the header; an empty list passes without
// an exception.
void RaiseMissingData(const QStringList& messages, const QString& header)
{
    if (messages.isEmpty())
        return;
    QString text = header + QLatin1Char(':');
    for (const QString& m : messages)
        text += CrLf + QStringLiteral("- ") + m;
    throw ECivilContractError(text);
}

QDate PitDueDate(int year)
{
    return QDate(year + 1, 1, 31);
}

// The day before 1 March is the last of February in any year: 2023 gives 2024-02-29, 2024 gives
// 2025-02-28.
QDate Pit11TaxpayerDueDate(int year)
{
    const QDate march(year + 1, 3, 1);
    return march.addDays(-1);
}

TContractPayer NewContractPayer(const TCompany& company, const QString& taxOfficeCode)
{
    TContractPayer p;
    p.Nip = DigitsOnly(company.Nip);
    p.FirstName = company.FirstName.trimmed();
    p.LastName = company.LastName.trimmed();
    // Both names are needed. With only one filled in, the payer counts as an organisation and is
    // identified by its full name.
    p.NaturalPerson = !p.FirstName.isEmpty() && !p.LastName.isEmpty();
    p.BirthDate = company.BirthDate;
    p.FullName = company.Name.trimmed();
    p.TaxOfficeCode = taxOfficeCode.trimmed();
    return p;
}

// Collects every problem instead of stopping at the first; an empty list means the payer can be
// written.
QStringList ValidateContractPayer(const TContractPayer& payer)
{
    QStringList list;
    if (!IsValidNipNumber(payer.Nip))
        list << QStringLiteral("Płatnik: brak poprawnego NIP-u firmy.");
    const QString where = QStringLiteral("w danych firmy");
    const auto add = [&list](const QStringList& problems) {
        for (const QString& m : problems)
            list << QStringLiteral("Płatnik: ") + m;
    };
    if (payer.NaturalPerson) {
        if (payer.FirstName.isEmpty() || payer.LastName.isEmpty())
            list << QStringLiteral("Płatnik: brak imienia lub nazwiska właściciela firmy.");
        if (!payer.BirthDate.isValid())
            list << QStringLiteral("Płatnik: brak daty urodzenia właściciela firmy (dane firmy).");
        else if (!IsFormDate(payer.BirthDate))
            list << QStringLiteral("Płatnik: data urodzenia właściciela %1 jest spoza zakresu formularza (1900-2050) - "
                                   "popraw ją w danych firmy.")
                        .arg(XmlDate(payer.BirthDate));
        // Only the first given name is checked, because only that one is written.
        add(FormTextProblems(FirstGivenName(payer.FirstName), FormFields::FirstName, where));
        add(FormTextProblems(payer.LastName, FormFields::LastName, where));
    } else if (payer.FullName.isEmpty()) {
        list << QStringLiteral("Płatnik: brak pełnej nazwy firmy.");
    } else {
        // The name is cut to the form's 240 characters when written.
        add(FormTextProblems(payer.FullName, TFormField{FormFields::FullName.Caption, FormFields::FullName.Pronoun, 0},
                             where));
    }
    return list;
}

void WritePayerSubject(TContractXml& xml, const TContractPayer& payer, const QString& role)
{
    xml.Open(QStringLiteral("Podmiot1"), QStringLiteral(" rola=\"%1\"").arg(role));
    // Each branch opens exactly one element, so the two Close calls below end it and then
    // Podmiot1. The person's fields carry the etd prefix, which the document has to declare; the
    // organisation's do not.
    if (payer.NaturalPerson) {
        xml.Open(QStringLiteral("OsobaFizyczna"));
        xml.Element(QStringLiteral("etd:NIP"), payer.Nip);
        xml.Element(QStringLiteral("etd:ImiePierwsze"), FirstGivenName(payer.FirstName));
        xml.Element(QStringLiteral("etd:Nazwisko"), payer.LastName);
        xml.Element(QStringLiteral("etd:DataUrodzenia"), XmlDate(payer.BirthDate));
    } else {
        xml.Open(QStringLiteral("OsobaNiefizyczna"));
        xml.Element(QStringLiteral("NIP"), payer.Nip);
        xml.Element(QStringLiteral("PelnaNazwa"), FormTextLeft(payer.FullName, 240));
    }
    xml.Close();
    xml.Close();
}
