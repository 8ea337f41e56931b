#pragma once
// The Polish tax offices by their four-digit codes, read from the dictionary
// schema the program carries (the type TKodUS of the newest built-in
// KodyUrzedowSkarbowych schema), parsed once per run. The offices to which
// a PIT-11 may be addressed are those of the PIT forms' own dictionary (the
// type TKodUS1 of KodyUrzedowSkarbowychExWUS): the specialised offices of
// large taxpayers are left out there.

#include "declarations/uSchemaCatalog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct TTaxOffice {
    QString Code;
    QString Name;  // in capitals as the schema documents it; may be empty

    // "0202 - Urząd Skarbowy w Bolesławcu"; the code alone without a name.
    static QString Text(const TTaxOffice& office);
    QString Text() const { return Text(*this); }
    QString FormattedName() const;
};
using TTaxOfficeList = QList<TTaxOffice>;

struct TTaxOffices {
    // The offices of the simple type TKodUS of a schema text, unique by code
    // and sorted by code; EXmlSchemaError when the type is missing or empty.
    static TTaxOfficeList FromSchema(const QString& text);
    // The same for another simple type name.
    static TTaxOfficeList FromSchemaType(const QString& text, const QString& typeName);
};

// The trimmed text with &lt; &gt; &quot; &apos; and, last, &amp; replaced.
QString XmlUnescape(const QString& text);
// "URZĄD SKARBOWY W GOLUBIU-DOBRZYNIU" -> "Urząd Skarbowy w Golubiu-Dobrzyniu".
QString FormatOfficeName(const QString& name);
// Index of the first office whose code equals the trimmed code, or -1.
qsizetype IndexOfTaxOffice(const TTaxOfficeList& list, const QString& code);

// The newest KodyUrzedowSkarbowych_vN schema among the files (greatest N,
// the later one on a tie); EXmlSchemaError when there is none.
TXmlSchemaFile FindTaxOfficeSchema(const TXmlSchemaFiles& schemas);
// The built-in dictionary, loaded on the first successful call and cached;
// EXmlSchemaError when it cannot be loaded (nothing is cached then).
const TTaxOfficeList& BuiltInTaxOffices();
// The dictionary of the program (the cached built-in one).
TTaxOfficeList TaxOfficeList();
// The display texts of TaxOfficeList, in its order.
QStringList TaxOfficeTexts();
// The codes of the offices a PIT-11 may name as the taxpayer's office.
const QSet<QString>& Pit11TaxOfficeCodes();
