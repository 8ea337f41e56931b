#pragma once
// The XML schemas and tables of electronic documents that the program carries
// as resources (":/schematy/XSD_nn"): their catalogue with the code, the
// structure, the validity dates, the target namespace and the SHA-256 digest
// of each, and the schema step of the module "Schematy" that creates the
// table schemat_xml for schemas kept in the database.
//
// Only the published files the program could obtain are embedded; the
// catalogue still names every file it knows of, and an entry whose resource
// is not in the program is listed as "nie osadzono" rather than invented or
// failing the whole catalogue (the tax-office dictionary reads it).

#include "base/uException.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDbMigrator;
class TdmDatabase;

class EXmlSchemaError : public Exception { using Exception::Exception; };

enum class TXmlSchemaSource { xssProgram, xssServer };

struct TXmlSchemaSourceHelper {
    // Stored as ordinal + 1.
    static int Code(TXmlSchemaSource v);
    // EXmlSchemaError for a code outside 1..2.
    static TXmlSchemaSource FromCode(int code);
    static QString Caption(TXmlSchemaSource v);
};

struct TXmlSchemaFile {
    qint32 Id = 0;
    QString FileName;
    QString Structure;
    QString Code;
    QString Namespace;
    QString Content;
    QString Sha256;
    QDateTime ValidFrom;
    QDateTime ValidTo;
    TXmlSchemaSource Source = TXmlSchemaSource::xssProgram;
    QDateTime AddedAt;

    bool IsMain() const { return !Structure.isEmpty(); }
    // A main schema whose validity (whole days, both ends included; an empty
    // end is open) covers the day of the date.
    bool AppliesTo(const QDateTime& date) const;
    bool AppliesTo(const QDate& date) const { return AppliesTo(QDateTime(date, QTime(0, 0))); }
    // "PIT-11 (29), PIT-11_29.xsd"; the file name alone without a code.
    QString Description() const;
};
using TXmlSchemaFiles = QList<TXmlSchemaFile>;

// One entry of the program's catalogue; dates "yyyy-mm-dd" or empty.
struct TBuiltInEntry {
    const char16_t* ResourceName;
    const char16_t* FileName;
    const char16_t* Structure;
    const char16_t* Code;
    const char16_t* ValidFrom;
    const char16_t* ValidTo;
};

// The 111 entries of the catalogue, in resource order (XSD_01 .. XSD_111).
const QList<TBuiltInEntry>& BuiltInEntries();

// The text without one leading U+FEFF.
QString StripBom(const QString& text);
// SHA-256 of the UTF-8 bytes of StripBom(text), standard Base64 (44 characters).
QString SchemaSha256(const QString& text);
// targetNamespace of the first schema element (any prefix, any letter case of
// the names); empty when there is none.
QString SchemaTargetNamespace(const QString& text);
// Null for an empty text, else the date of characters 1-4, 6-7 and 9-10.
QDateTime ParseIsoDate(const QString& text);

// The resource is embedded in this build of the program.
bool IsSchemaEmbedded(const QString& resourceName);
// The text of the resource decoded as UTF-8 without a BOM; EXmlSchemaError
// "Brak wbudowanego schematu %s w programie." when it is not embedded.
QString LoadSchemaResource(const QString& resourceName);
// The embedded schemas in catalogue order, each loaded and digested.
TXmlSchemaFiles BuiltInSchemas();
// "XSD_72 PIT-8AR_14.xsd (PIT-8AR (14)) - nie osadzono" for every entry whose
// file is not in the program, in catalogue order.
QStringList MissingBuiltInSchemas();

// The one step of the module "Schematy": the table schemat_xml.
inline constexpr char16_t XmlSchemaModule[] = u"Schematy";
// EXmlSchemaError for a database other than SQL Server or SQLite.
void CreateXmlSchemaTable(TdmDatabase& db);
void RegisterXmlSchemaSteps(TDbMigrator& migrator);
