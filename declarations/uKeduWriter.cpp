/*
 * Produces KEDU text by appending tags to one string, and prepares and checks the payer data that
 * goes into it. NewKeduPayer takes the payer from the company, ValidateKeduPayer lists what is
 * wrong with it, and Payer writes it as block II. A caller runs BeginKedu, then BeginDocument and
 * its blocks for each document, and EndKedu last; the writer keeps no stack of open tags, so each
 * Open needs its matching Close from the caller. Value adds text unescaped, so free text must go
 * through Text first.
 */
#include "declarations/uKeduWriter.h"

#include "core/uCompany.h"
#include "base/uPolishText.h"
#include "base/uXmlChars.h"
#include "declarations/uFormFieldRules.h"
#include "domain/uIdentifiers.h"

#include <QCoreApplication>
#include <QRegularExpression>

#ifndef PELVO_VERSION
// The last resort for the version, used when the build defines none.
#define PELVO_VERSION "1.0.0"
#endif

TPayerKeduProgram PelvoKeduProgram(const QString& version)
{
    // The first version that is not blank wins: the argument, then the application's, then the
    // built-in one.
    QString v = version.trimmed();
    if (v.isEmpty())
        v = QCoreApplication::applicationVersion().trimmed();
    if (v.isEmpty())
        v = QStringLiteral(PELVO_VERSION);
    return {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), v};
}

QString KeduAmount(Currency value)
{
    // Negative amounts become "0.00" too, so no minus sign gets into the file. 1234.5 gives
    // "1234.50".
    if (value <= Currency())
        return QStringLiteral("0.00");
    // Currency::toString rounds half away from zero with a point, never a
    // thousands separator, and never asks the locale.
    return value.toString(2);
}

bool KeduPayerIsNaturalPerson(const TCompany& company)
{
    return !company.FirstName.trimmed().isEmpty() && !company.LastName.trimmed().isEmpty();
}

TPayerKeduPayer NewKeduPayer(const TCompany& company, const QString& ownerPesel, TZusPayerKind kind)
{
    TPayerKeduPayer p;
    p.Nip = KeepDigits(company.Nip);
    p.Regon = KeepDigits(company.Regon);
    p.ShortName = company.ShortName.trimmed();
    p.NaturalPerson = KeduPayerIsNaturalPerson(company);
    // For a payer that is not a natural person the personal fields stay empty, even if an owner's
    // PESEL was passed in.
    if (p.NaturalPerson) {
        p.Pesel = KeepDigits(ownerPesel);
        p.LastName = company.LastName.trimmed();
        p.FirstName = company.FirstName.trimmed();
        p.BirthDate = company.BirthDate;
    }
    p.Kind = kind;
    return p;
}

QStringList ValidateKeduPayer(const TPayerKeduPayer& payer)
{
    QStringList list;
    // The check digit is verified as well: ZUS refuses a file whose NIP
    // fails it, and a typo would otherwise reach the importer.
    if (!IsValidNip(payer.Nip))
        list << QStringLiteral("Płatnik: brak poprawnego NIP-u firmy.");
    static const QRegularExpression regon(QStringLiteral("^(\\d{9}|\\d{14})$"));
    // REGON is optional: an empty one passes and its tag is left out, while one that is present
    // must have the right length.
    if (!payer.Regon.isEmpty() && !regon.match(payer.Regon).hasMatch())
        list << QStringLiteral("Płatnik: REGON ma 9 albo 14 cyfr.");
    if (payer.NaturalPerson) {
        if (!IsValidPesel(payer.Pesel))
            list << QStringLiteral("Płatnik: brak poprawnego PESEL-u właściciela (Ustawienia płatnika).");
        if (payer.BirthDate.isNull())
            list << QStringLiteral("Płatnik: brak daty urodzenia właściciela (dane firmy).");
    } else if (payer.ShortName.isEmpty()) {
        // The short name is demanded only here, as a natural person is identified by PESEL and
        // birth date.
        list << QStringLiteral("Płatnik: brak nazwy skróconej firmy.");
    }
    for (const QString& m : FormTextProblems(payer.ShortName, FormFields::ShortName, QStringLiteral("w danych firmy")) +
                                FormTextProblems(payer.LastName, FormFields::KeduLastName, QStringLiteral("w danych firmy")) +
                                FormTextProblems(payer.FirstName, FormFields::KeduFirstName, QStringLiteral("w danych firmy")))
        list << QStringLiteral("Płatnik: ") + m;
    return list;
}

QString KeduShortNameNotice(const QString& shortName)
{
    const QString name = shortName.trimmed();
    if (FormTextLength(name) <= KeduShortNameLength)
        return {};
    // Quotes the name as Payer will write it, in upper case and cut to the limit, so this must
    // follow any change in how Text shortens.
    return QStringLiteral(" Uwaga: nazwa skrócona firmy ma %1, a formularz ZUS mieści %2 - w pliku zapisano „%3”. "
                          "Skróć nazwę skróconą w danych firmy, aby ZUS widział ją całą.")
        .arg(CharactersText(FormTextLength(name)), QString::number(KeduShortNameLength),
             FormTextLeft(name.toUpper(), KeduShortNameLength).trimmed());
}

TPayerKeduWriter::TPayerKeduWriter() = default;

namespace {

bool IsBlank(QChar c) { return c.isSpace() || c.unicode() < 32; }

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s.at(n - 1)))
        --n;
    return s.left(n);
}

}  // namespace

// The order of steps matters. Upper case comes before the cut because it can lengthen a text, and
// escaping comes after it, so that the limit counts real characters and no entity is split: "A&B"
// cut to 2 gives "A&amp;".
QString TPayerKeduWriter::Text(const QString& value, int maxLength, bool upper)
{
    // Characters XML cannot hold are refused with the data before writing;
    // dropping any that slipped through keeps the file well-formed.
    QString s = WithoutNonXmlChars(value).trimmed();
    if (upper)
        s = s.toUpper();
    if (maxLength > 0 && s.size() > maxLength)
        s = TrimRight(FormTextLeft(s, maxLength));
    // The ampersand goes first; replaced later, it would damage the entities already put in,
    // turning "&lt;" into "&amp;lt;".
    if (s.contains(u'&'))
        s.replace(u'&', QStringLiteral("&amp;"));
    if (s.contains(u'<'))
        s.replace(u'<', QStringLiteral("&lt;"));
    if (s.contains(u'>'))
        s.replace(u'>', QStringLiteral("&gt;"));
    if (s.contains(u'"'))
        s.replace(u'"', QStringLiteral("&quot;"));
    return s;
}

void TPayerKeduWriter::BeginKedu(const TPayerKeduProgram& program)
{
    FXml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Open(QStringLiteral("KEDU"),
         QStringLiteral("xmlns=\"%1\" wersja_schematu=\"1\"").arg(QString::fromUtf16(KeduNamespace)));
    Open(QStringLiteral("naglowek.KEDU"));
    Open(QStringLiteral("program"));
    Value(QStringLiteral("producent"), Text(program.Producer, 64, false));
    Value(QStringLiteral("symbol"), Text(program.Symbol, 64, false));
    Value(QStringLiteral("wersja"), Text(program.Version, 32, false));
    Close(QStringLiteral("program"));
    Close(QStringLiteral("naglowek.KEDU"));
}

QString TPayerKeduWriter::EndKedu()
{
    Close(QStringLiteral("KEDU"));
    return FXml;
}

void TPayerKeduWriter::BeginDocument(const QString& name)
{
    // Raised before use, so the documents of one file are numbered 1, 2, 3 in the order they are
    // begun.
    ++FDocumentId;
    Open(name, QStringLiteral("id_dokumentu=\"%1\"").arg(FDocumentId));
}

void TPayerKeduWriter::Open(const QString& name, const QString& attributes)
{
    FXml += u'<';
    FXml += name;
    if (!attributes.isEmpty()) {
        FXml += u' ';
        FXml += attributes;
    }
    FXml += u'>';
}

void TPayerKeduWriter::Close(const QString& name)
{
    FXml += QStringLiteral("</");
    FXml += name;
    FXml += u'>';
}

void TPayerKeduWriter::Value(const QString& name, const QString& text)
{
    // This is how optional fields disappear: callers pass them without testing, and no empty tag
    // is written.
    if (text.isEmpty())
        return;
    Open(name);
    FXml += text;
    Close(name);
}

void TPayerKeduWriter::Amount(const QString& name, Currency value) { Value(name, KeduAmount(value)); }

void TPayerKeduWriter::Flag(const QString& name, bool value)
{
    Value(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void TPayerKeduWriter::Date(const QString& name, const QDate& value)
{
    if (value.isNull())
        return;
    // Built from zero-padded numbers, so 5 March 2025 gives "2025-03-05" in any locale.
    Value(name, QStringLiteral("%1-%2-%3")
                    .arg(value.year(), 4, 10, QChar(u'0'))
                    .arg(value.month(), 2, 10, QChar(u'0'))
                    .arg(value.day(), 2, 10, QChar(u'0')));
}

void TPayerKeduWriter::Integer(const QString& name, qint64 value) { Value(name, QString::number(value)); }

void TPayerKeduWriter::Payer(const TPayerKeduPayer& payer)
{
    Open(QStringLiteral("II"));
    Value(QStringLiteral("p1"), payer.Nip);
    Value(QStringLiteral("p2"), payer.Regon);
    // The tests on NaturalPerson are split because the short name, p6, stands between the PESEL
    // and the personal names.
    if (payer.NaturalPerson)
        Value(QStringLiteral("p3"), payer.Pesel);
    Value(QStringLiteral("p6"), Text(payer.ShortName, KeduShortNameLength, true));
    if (payer.NaturalPerson) {
        Value(QStringLiteral("p7"), Text(payer.LastName, 31, true));
        Value(QStringLiteral("p8"), Text(payer.FirstName, 22, true));
        Date(QStringLiteral("p9"), payer.BirthDate);
    }
    Close(QStringLiteral("II"));
}

void TPayerKeduWriter::Identifier(const QString& name, int year, int month)
{
    Open(name);
    Value(QStringLiteral("p1"), QStringLiteral("01"));
    // March 2025 is written as "2025-03".
    Value(QStringLiteral("p2"), QStringLiteral("%1-%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')));
    Close(name);
}

void TPayerKeduWriter::InsuranceTitle(const QString& name, const QString& code)
{
    // Works on digits alone: "0510 1 2" gives p1 "0510", p2 "1" and p3 "2". A shorter code loses
    // the parts it lacks, and with fewer than four digits the block is written empty.
    const QString d = KeepDigits(code);
    Open(name);
    Value(QStringLiteral("p1"), d.left(4).size() == 4 ? d.left(4) : QString());
    if (d.size() >= 5)
        Value(QStringLiteral("p2"), d.mid(4, 1));
    if (d.size() >= 6)
        Value(QStringLiteral("p3"), d.mid(5, 1));
    Close(name);
}
