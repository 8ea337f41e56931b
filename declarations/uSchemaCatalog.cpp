/*
 * Turns a fixed table of schema and rate files compiled into the program into records with
 * content, target namespace, digest and validity period, and prepares the database table for such
 * records. The table of entries drives both the loading and the report of what is absent: an entry
 * whose resource is not embedded is left out of the first and named in the second. Reading a
 * resource needs the resource collection registered first, so both functions that touch the files
 * do that themselves and callers need no set-up. Loaded texts are not cached, so each request for
 * the full list reads and hashes the files again. The table creation is handed to the migrator as
 * a step and runs only when the migrator calls it.
 */
#include "declarations/uSchemaCatalog.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

// The resources live in a static library: they are registered on first use.
static void InitSchemaResources()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, so repeated calls cost almost nothing. The function stands outside the unnamed
    // namespace because Q_INIT_RESOURCE declares an external function and cannot be used inside a
    // namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(pelvo_schemas);
        return true;
    }();
    (void)done;
}

namespace {

// The values in a row are resource name, file name, structure, code, first day and last day. Dates
// must be written yyyy-mm-dd, and an empty one leaves that side of the period open. Periods may
// meet or overlap: JPK_V7M (2) ends on 2026-01-31, the day before version (3) starts, while XSD_24
// and XSD_76, both PIT-36, each cover 2026-03-01. The period alone therefore does not always
// single out one entry of a structure.
const QList<TBuiltInEntry> Entries{
    {u"XSD_01", u"JPK_V7M_3.xsd", u"JPK_V7M", u"JPK_V7M (3)", u"2026-02-01", u""},
    {u"XSD_02", u"JPK_V7K_3.xsd", u"JPK_V7K", u"JPK_V7K (3)", u"2026-02-01", u""},
    {u"XSD_03", u"JPK_V7M_2.xsd", u"JPK_V7M", u"JPK_V7M (2)", u"2022-01-01", u"2026-01-31"},
    {u"XSD_04", u"JPK_V7K_2.xsd", u"JPK_V7K", u"JPK_V7K (2)", u"2022-01-01", u"2026-01-31"},
    {u"XSD_05", u"FA_3.xsd", u"FA", u"FA (3)", u"2026-02-01", u""},
    {u"XSD_06", u"InitUpload.xsd", u"InitUpload", u"InitUpload", u"", u""},
    {u"XSD_07", u"StrukturyDanych_v12-0E.xsd", u"", u"StrukturyDanych v12", u"", u""},
    {u"XSD_08", u"KodyKrajow_v13-0E.xsd", u"", u"KodyKrajow v13", u"", u""},
    {u"XSD_09", u"KodyUrzedowSkarbowych_v8-0E.xsd", u"", u"KodyUrzedowSkarbowych v8", u"", u""},
    {u"XSD_10", u"StrukturyDanych_v8-0E.xsd", u"", u"StrukturyDanych v8", u"", u""},
    {u"XSD_11", u"ElementarneTypyDanych_v8-0E.xsd", u"", u"ElementarneTypyDanych v8", u"", u""},
    {u"XSD_12", u"KodyKrajow_v8-0E.xsd", u"", u"KodyKrajow v8", u"", u""},
    {u"XSD_13", u"KodyUrzedowSkarbowych_v7-0E.xsd", u"", u"KodyUrzedowSkarbowych v7", u"", u""},
    {u"XSD_14", u"StrukturyDanych_v10-0E.xsd", u"", u"StrukturyDanych v10", u"", u""},
    {u"XSD_15", u"KodyKrajow_v10-0E.xsd", u"", u"KodyKrajow v10", u"", u""},
    {u"XSD_16", u"ElementarneTypyDanych_v10-0E.xsd", u"", u"ElementarneTypyDanych v10", u"", u""},
    {u"XSD_17", u"kedu_5_7.xsd", u"KEDU", u"KEDU 5.7", u"2026-04-25", u""},
    {u"XSD_18", u"kedu_5_6.xsd", u"KEDU", u"KEDU 5.6", u"", u"2026-04-24"},
    {u"XSD_19", u"xmldsig-core-schema.xsd", u"", u"XML Signature (W3C)", u"", u""},
    {u"XSD_20", u"kst_2016.csv", u"KST", u"KŚT 2016", u"", u""},
    {u"XSD_21", u"kst_stawki.csv", u"KST_STAWKI", u"Wykaz stawek amortyzacyjnych (stan 1.04.2026)", u"", u""},
    {u"XSD_22", u"JPK_PKPIR_3.xsd", u"JPK_PKPIR", u"JPK_PKPIR (3)", u"2026-01-01", u""},
    {u"XSD_23", u"JPK_EWP_4.xsd", u"JPK_EWP", u"JPK_EWP (4)", u"2026-01-01", u""},
    {u"XSD_24", u"PIT-36_32.xsd", u"PIT-36", u"PIT-36 (32)", u"2025-01-01", u""},
    {u"XSD_25", u"PIT-36L_21.xsd", u"PIT-36L", u"PIT-36L (21)", u"2025-01-01", u""},
    {u"XSD_26", u"PIT-28_27.xsd", u"PIT-28", u"PIT-28 (27)", u"2025-01-01", u""},
    {u"XSD_27", u"KodyDzialowSpecjalnychProdukcjiRolnej_v2-0E.xsd", u"", u"KodyDzialowSpecjalnychProdukcjiRolnej v2", u"", u""},
    {u"XSD_28", u"KodyKrajowUE_v3-0E.xsd", u"", u"KodyKrajowUE v3", u"", u""},
    {u"XSD_29", u"KodyUrzedowSkarbowychExWUS_v8-0E.xsd", u"", u"KodyUrzedowSkarbowychExWUS v8", u"", u""},
    {u"XSD_30", u"KodyWalut_v2-0E.xsd", u"", u"KodyWalut v2", u"", u""},
    {u"XSD_31", u"ORD-ZU(3)_v10-0E.xsd", u"", u"ORD-ZU(3)", u"", u""},
    {u"XSD_32", u"PIT_B(22)_Z36_v1-0E.xsd", u"", u"PIT/B(22) do PIT-36", u"", u""},
    {u"XSD_33", u"PIT_B(22)_Z36X_v1-0E.xsd", u"", u"PIT/B(22) do PIT-36L", u"", u""},
    {u"XSD_34", u"PIT_BR(7)_Z36_v1-0E.xsd", u"", u"PIT/BR(7) do PIT-36", u"", u""},
    {u"XSD_35", u"PIT_BR(7)_Z36X_v1-0E.xsd", u"", u"PIT/BR(7) do PIT-36L", u"", u""},
    {u"XSD_36", u"PIT_D(31)_Z_v1-0E.xsd", u"", u"PIT/D(31)", u"", u""},
    {u"XSD_37", u"PIT_DS(6)_Z36_v2-0E.xsd", u"", u"PIT/DS(6) do PIT-36", u"", u""},
    {u"XSD_38", u"PIT_DS(6)_Z36L_v2-0E.xsd", u"", u"PIT/DS(6) do PIT-36L", u"", u""},
    {u"XSD_39", u"PIT_IP(5)_Z36_v1-0E.xsd", u"", u"PIT/IP(5) do PIT-36", u"", u""},
    {u"XSD_40", u"PIT_IP(5)_Z36X_v1-0E.xsd", u"", u"PIT/IP(5) do PIT-36L", u"", u""},
    {u"XSD_41", u"PIT_M(10)_Z_v1-0E.xsd", u"", u"PIT/M(10)", u"", u""},
    {u"XSD_42", u"PIT_MIT(2)_Z36_v5-0E.xsd", u"", u"PIT/MIT(2) do PIT-36", u"", u""},
    {u"XSD_43", u"PIT_MIT(2)_Z36X_v5-0E.xsd", u"", u"PIT/MIT(2) do PIT-36L", u"", u""},
    {u"XSD_44", u"PIT_NZI(1)_Z36_v5-0E.xsd", u"", u"PIT/NZI(1) do PIT-36", u"", u""},
    {u"XSD_45", u"PIT_NZI(1)_Z36X_v5-0E.xsd", u"", u"PIT/NZI(1) do PIT-36L", u"", u""},
    {u"XSD_46", u"PIT_O(30)_Z28_v1-0E.xsd", u"", u"PIT/O(30) do PIT-28", u"", u""},
    {u"XSD_47", u"PIT_O(30)_Z36LX_v1-0E.xsd", u"", u"PIT/O(30) do PIT-36L", u"", u""},
    {u"XSD_48", u"PIT_O(30)_Z3X_v1-0E.xsd", u"", u"PIT/O(30) do PIT-36", u"", u""},
    {u"XSD_49", u"PIT_PM(1)_Z36_v5-0E.xsd", u"", u"PIT/PM(1) do PIT-36", u"", u""},
    {u"XSD_50", u"PIT_PM(1)_Z36X_v5-0E.xsd", u"", u"PIT/PM(1) do PIT-36L", u"", u""},
    {u"XSD_51", u"PIT_SE(4)_Z36_v1-0E.xsd", u"", u"PIT/SE(4) do PIT-36", u"", u""},
    {u"XSD_52", u"PIT_SE(4)_Z36X_v1-0E.xsd", u"", u"PIT/SE(4) do PIT-36L", u"", u""},
    {u"XSD_53", u"PIT_WOT(1)_Z_v1-0E.xsd", u"", u"PIT/WOT(1)", u"", u""},
    {u"XSD_54", u"PIT_Z(11)_Z36_v2-0E.xsd", u"", u"PIT/Z(11) do PIT-36", u"", u""},
    {u"XSD_55", u"PIT_Z(11)_Z36LX_v2-0E.xsd", u"", u"PIT/Z(11) do PIT-36L", u"", u""},
    {u"XSD_56", u"PIT_ZG(8)_Z36_v1-0E.xsd", u"", u"PIT/ZG(8) do PIT-36", u"", u""},
    {u"XSD_57", u"PIT_ZG(8)_Z36LX_v1-0E.xsd", u"", u"PIT/ZG(8) do PIT-36L", u"", u""},
    {u"XSD_58", u"PIT-28_B(20)_Z_v1-0E.xsd", u"", u"PIT-28/B(20)", u"", u""},
    {u"XSD_59", u"PIT-2K(9)_Z_v2-0E.xsd", u"", u"PIT-2K(9)", u"", u""},
    {u"XSD_60", u"SSE_A(2)_Z_v9-0E.xsd", u"", u"SSE/A(2)", u"", u""},
    {u"XSD_61", u"SSE-R(5)_Z_v10-0E.xsd", u"", u"SSE-R(5)", u"", u""},
    {u"XSD_62", u"SSE-R_A(3)_Z_v9-0E.xsd", u"", u"SSE-R/A(3)", u"", u""},
    {u"XSD_63", u"VAT-UE_5.xsd", u"VAT-UE", u"VAT-UE (5)", u"2021-01-01", u""},
    {u"XSD_64", u"VAT-UEK_5.xsd", u"VAT-UEK", u"VATUEK (5)", u"2021-01-01", u""},
    {u"XSD_65", u"StrukturyDanych_v6-0E.xsd", u"", u"StrukturyDanych v6", u"", u""},
    {u"XSD_66", u"ElementarneTypyDanych_v6-0E.xsd", u"", u"ElementarneTypyDanych v6", u"", u""},
    {u"XSD_67", u"KodyUrzedowSkarbowych_v6-0E.xsd", u"", u"KodyUrzedowSkarbowych v6", u"", u""},
    {u"XSD_68", u"KodyKrajow_v6-0E.xsd", u"", u"KodyKrajow v6", u"", u""},
    {u"XSD_69", u"DSF-1_2.xsd", u"DSF-1", u"DSF-1 (2)", u"2022-01-01", u""},
    {u"XSD_70", u"PIT-11_29.xsd", u"PIT-11", u"PIT-11 (29)", u"2024-01-01", u""},
    {u"XSD_71", u"PIT-4R_13.xsd", u"PIT-4R", u"PIT-4R (13)", u"2023-01-01", u""},
    {u"XSD_72", u"PIT-8AR_14.xsd", u"PIT-8AR", u"PIT-8AR (14)", u"2024-01-01", u""},
    {u"XSD_73", u"StrukturyDanych_v13-0E.xsd", u"", u"StrukturyDanych v13", u"", u""},
    {u"XSD_74", u"ORD-ZU(3)_v11-0E.xsd", u"", u"ORD-ZU(3) v11", u"", u""},
    {u"XSD_75", u"PIT-R(22)_Z_v1-0E.xsd", u"", u"PIT-R(22)", u"", u""},
    {u"XSD_76", u"PIT-36_32_2026.xsd", u"PIT-36", u"PIT-36 (32) 3-1E", u"2026-01-01", u""},
    {u"XSD_77", u"PIT-36L_21_2026.xsd", u"PIT-36L", u"PIT-36L (21) 2-0E", u"2026-01-01", u""},
    {u"XSD_78", u"PIT-28_28.xsd", u"PIT-28", u"PIT-28 (28)", u"2026-01-01", u""},
    {u"XSD_79", u"KodyKrajow_v14-0E.xsd", u"", u"KodyKrajow v14", u"", u""},
    {u"XSD_80", u"ORD-ZU(3)_v12-0E.xsd", u"", u"ORD-ZU(3) v12", u"", u""},
    {u"XSD_81", u"PIT_B(23)_Z36_v1-0E.xsd", u"", u"PIT/B(23) do PIT-36", u"", u""},
    {u"XSD_82", u"PIT_B(23)_Z36X_v1-0E.xsd", u"", u"PIT/B(23) do PIT-36L", u"", u""},
    {u"XSD_83", u"PIT_BR(7)_Z36_v2-0E.xsd", u"", u"PIT/BR(7) v2 do PIT-36", u"", u""},
    {u"XSD_84", u"PIT_BR(7)_Z36X_v2-0E.xsd", u"", u"PIT/BR(7) v2 do PIT-36L", u"", u""},
    {u"XSD_85", u"PIT_D(31)_Z_v2-0E.xsd", u"", u"PIT/D(31) v2", u"", u""},
    {u"XSD_86", u"PIT_DS(6)_Z36_v3-0E.xsd", u"", u"PIT/DS(6) v3 do PIT-36", u"", u""},
    {u"XSD_87", u"PIT_DS(6)_Z36L_v3-0E.xsd", u"", u"PIT/DS(6) v3 do PIT-36L", u"", u""},
    {u"XSD_88", u"PIT_IP(5)_Z36_v2-0E.xsd", u"", u"PIT/IP(5) v2 do PIT-36", u"", u""},
    {u"XSD_89", u"PIT_IP(5)_Z36X_v2-0E.xsd", u"", u"PIT/IP(5) v2 do PIT-36L", u"", u""},
    {u"XSD_90", u"PIT_M(10)_Z_v2-0E.xsd", u"", u"PIT/M(10) v2", u"", u""},
    {u"XSD_91", u"PIT_MIT(2)_Z36_v6-0E.xsd", u"", u"PIT/MIT(2) v6 do PIT-36", u"", u""},
    {u"XSD_92", u"PIT_MIT(2)_Z36X_v6-0E.xsd", u"", u"PIT/MIT(2) v6 do PIT-36L", u"", u""},
    {u"XSD_93", u"PIT_NZI(1)_Z36_v6-0E.xsd", u"", u"PIT/NZI(1) v6 do PIT-36", u"", u""},
    {u"XSD_94", u"PIT_NZI(1)_Z36X_v6-0E.xsd", u"", u"PIT/NZI(1) v6 do PIT-36L", u"", u""},
    {u"XSD_95", u"PIT_O(31)_Z28_v1-0E.xsd", u"", u"PIT/O(31) do PIT-28", u"", u""},
    {u"XSD_96", u"PIT_O(31)_Z36LX_v1-0E.xsd", u"", u"PIT/O(31) do PIT-36L", u"", u""},
    {u"XSD_97", u"PIT_O(31)_Z3X_v1-0E.xsd", u"", u"PIT/O(31) do PIT-36", u"", u""},
    {u"XSD_98", u"PIT_PM(1)_Z36_v6-0E.xsd", u"", u"PIT/PM(1) v6 do PIT-36", u"", u""},
    {u"XSD_99", u"PIT_PM(1)_Z36X_v6-0E.xsd", u"", u"PIT/PM(1) v6 do PIT-36L", u"", u""},
    {u"XSD_100", u"PIT_SE(5)_Z36_v1-0E.xsd", u"", u"PIT/SE(5) do PIT-36", u"", u""},
    {u"XSD_101", u"PIT_SE(5)_Z36X_v1-0E.xsd", u"", u"PIT/SE(5) do PIT-36L", u"", u""},
    {u"XSD_102", u"PIT_WOT(1)_Z_v2-0E.xsd", u"", u"PIT/WOT(1) v2", u"", u""},
    {u"XSD_103", u"PIT_Z(11)_Z36_v3-0E.xsd", u"", u"PIT/Z(11) v3 do PIT-36", u"", u""},
    {u"XSD_104", u"PIT_Z(11)_Z36LX_v3-0E.xsd", u"", u"PIT/Z(11) v3 do PIT-36L", u"", u""},
    {u"XSD_105", u"PIT_ZG(8)_Z36_v2-0E.xsd", u"", u"PIT/ZG(8) v2 do PIT-36", u"", u""},
    {u"XSD_106", u"PIT_ZG(8)_Z36LX_v2-0E.xsd", u"", u"PIT/ZG(8) v2 do PIT-36L", u"", u""},
    {u"XSD_107", u"PIT-28_B(20)_Z_v2-0E.xsd", u"", u"PIT-28/B(20) v2", u"", u""},
    {u"XSD_108", u"PIT-2K(9)_Z_v3-0E.xsd", u"", u"PIT-2K(9) v3", u"", u""},
    {u"XSD_109", u"SSE_A(2)_Z_v11-0E.xsd", u"", u"SSE/A(2) v11", u"", u""},
    {u"XSD_110", u"SSE-R(5)_Z_v12-0E.xsd", u"", u"SSE-R(5) v12", u"", u""},
    {u"XSD_111", u"SSE-R_A(3)_Z_v11-0E.xsd", u"", u"SSE-R/A(3) v11", u"", u""},
};

// The prefix has to agree with the one under which the files are registered in the resource
// collection. An empty name yields the bare prefix, not a file.
QString ResourcePath(const QString& resourceName)
{
    return QStringLiteral(":/schematy/") + resourceName;
}

}  // namespace

// The code is the enumerator's value plus one, so codes start at 1 and fit the range 1 to 2 that
// the zrodlo column accepts. Reordering the enumerators would change what an existing code means.
int TXmlSchemaSourceHelper::Code(TXmlSchemaSource v)
{
    return int(v) + 1;
}

TXmlSchemaSource TXmlSchemaSourceHelper::FromCode(int code)
{
    // The range is checked before the cast, since a cast of 0 or 3 would quietly give a value with
    // no enumerator. Codes 1 and 2 become the values 0 and 1, the exact inverse of Code. A new
    // source needs this bound, the captions and the CHECK on zrodlo extended together.
    if (code < 1 || code > 2)
        throw EXmlSchemaError(QStringLiteral("Nieznane źródło schematu XSD (kod %1).").arg(code));
    return TXmlSchemaSource(code - 1);
}

QString TXmlSchemaSourceHelper::Caption(TXmlSchemaSource v)
{
    // There is no default branch, which lets a compiler warn about an enumerator without a
    // caption. A value outside the enumeration drops out of the switch and reaches the exception.
    switch (v) {
    case TXmlSchemaSource::xssProgram: return QStringLiteral("wbudowany w program");
    case TXmlSchemaSource::xssServer: return QStringLiteral("pobrany z serwera");
    }
    throw EXmlSchemaError(QStringLiteral("Nieznane źródło schematu XSD (%1).").arg(int(v)));
}

bool TXmlSchemaFile::AppliesTo(const QDateTime& date) const
{
    // A file that is not a main schema applies on no date, whatever its period says.
    if (!IsMain())
        return false;
    // Only calendar days are compared, and both ends belong to the period. A document of
    // 2026-01-31 23:59 still falls under a schema valid to 2026-01-31; comparing full times with
    // the midnight stored in ValidTo would lose that last day. An invalid bound sets no limit on
    // its side.
    const QDate day = date.date();
    if (ValidFrom.isValid() && ValidFrom.date() > day)
        return false;
    if (ValidTo.isValid() && ValidTo.date() < day)
        return false;
    return true;
}

QString TXmlSchemaFile::Description() const
{
    // Gives for example "FA (3), FA_3.xsd", or the file name alone when there is no code.
    return Code.isEmpty() ? FileName : Code + QStringLiteral(", ") + FileName;
}

// Hands out the table itself, not a copy, including entries whose resource is not embedded. The
// list is built during static initialization, so it should not be read from the initializer of a
// global object in another source file.
const QList<TBuiltInEntry>& BuiltInEntries()
{
    return Entries;
}

QString StripBom(const QString& text)
{
    // At most one leading mark is removed; text without it, empty text included, comes back
    // unchanged.
    return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
}

QString SchemaSha256(const QString& text)
{
    // The mark is stripped first, so the same text gives the same digest with or without it. Line
    // endings are not normalized, so a change from LF to CRLF does change the digest. The 32 bytes
    // of SHA-256 become 44 Base64 characters, exactly the width of the skrot column.
    return QString::fromLatin1(
        QCryptographicHash::hash(StripBom(text).toUtf8(), QCryptographicHash::Sha256).toBase64());
}

QString SchemaTargetNamespace(const QString& text)
{
    // Finds the first schema start tag, with or without a prefix such as xs:, and takes the
    // attribute from within it. The class [^>]* also matches line breaks, so the tag may span
    // several lines, but it cannot run past the end of the tag. The value must be in double
    // quotes. The expression is static so that it is compiled once for all the files.
    static const QRegularExpression re(QStringLiteral(R"x(<(?:\w+:)?schema\b[^>]*\btargetNamespace\s*=\s*"([^"]*)")x"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QDateTime ParseIsoDate(const QString& text)
{
    // An empty text gives an invalid date-time, which AppliesTo reads as an open bound.
    if (text.isEmpty())
        return {};
    // The parts are cut at fixed positions and the separators are not checked: "2026-02-01" gives
    // 2026, 2 and 1. A part that is not a number becomes 0, which makes the date, and so the
    // result, invalid.
    const QDate d(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return QDateTime(d, QTime(0, 0));
}

bool IsSchemaEmbedded(const QString& resourceName)
{
    // Must come before the lookup: resources in a static library are not found until they are
    // registered.
    InitSchemaResources();
    return QFile::exists(ResourcePath(resourceName));
}

QString LoadSchemaResource(const QString& resourceName)
{
    InitSchemaResources();
    QFile f(ResourcePath(resourceName));
    // The empty name is tested first, so the bare prefix is never opened. A missing resource is an
    // exception here, unlike in IsSchemaEmbedded, so callers that tolerate gaps ask that one
    // first.
    if (resourceName.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw EXmlSchemaError(QStringLiteral("Brak wbudowanego schematu %1 w programie.").arg(resourceName));
    return StripBom(QString::fromUtf8(f.readAll()));
}

// The result keeps the order of the table but may be shorter than it.
TXmlSchemaFiles BuiltInSchemas()
{
    TXmlSchemaFiles list;
    for (const TBuiltInEntry& e : Entries) {
        const QString resource = QString::fromUtf16(e.ResourceName);
        // Without this test one absent file would make LoadSchemaResource throw and the whole list
        // would be lost.
        if (!IsSchemaEmbedded(resource))
            continue;
        TXmlSchemaFile f;
        f.FileName = QString::fromUtf16(e.FileName);
        f.Structure = QString::fromUtf16(e.Structure);
        f.Code = QString::fromUtf16(e.Code);
        // The content has to be set first, because the namespace and the digest are both computed
        // from it.
        f.Content = LoadSchemaResource(resource);
        f.Namespace = SchemaTargetNamespace(f.Content);
        f.Sha256 = SchemaSha256(f.Content);
        f.ValidFrom = ParseIsoDate(QString::fromUtf16(e.ValidFrom));
        f.ValidTo = ParseIsoDate(QString::fromUtf16(e.ValidTo));
        f.Source = TXmlSchemaSource::xssProgram;
        list << f;
    }
    return list;
}

// An empty result means that every entry of the table is embedded. Otherwise there is one line per
// absent entry, such as "XSD_05 FA_3.xsd (FA (3)) - nie osadzono".
QStringList MissingBuiltInSchemas()
{
    QStringList list;
    for (const TBuiltInEntry& e : Entries) {
        const QString resource = QString::fromUtf16(e.ResourceName);
        if (!IsSchemaEmbedded(resource))
            list << QStringLiteral("%1 %2 (%3) - nie osadzono")
                        .arg(resource, QString::fromUtf16(e.FileName), QString::fromUtf16(e.Code));
    }
    return list;
}

void CreateXmlSchemaTable(TdmDatabase& db)
{
    const QString provider = db.ProviderName();
    const bool supported = provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0 ||
                           provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
    // Refuses an unsupported database before any SQL is run, so nothing is left half created.
    // Compact needs its own test besides the provider name.
    if (!supported || IsSqlServerCompact(db))
        throw EXmlSchemaError(
            QStringLiteral("Schematy XSD są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).")
                .arg(DatabaseTypeName(db)));
    const QString time = SqlDateTimeType(db);
    // The unique pair of file name and digest lets one file name be stored in several versions but
    // rejects the same content twice under that name. The period check accepts a missing bound on
    // either side and a period of a single day, as AppliesTo does.
    const QStringList columns{
        QStringLiteral("id ") + SqlIdentityColumn(db),
        QStringLiteral("nazwa_pliku ") + SqlStringType(db, 100) + QStringLiteral(" NOT NULL"),
        QStringLiteral("struktura ") + SqlStringType(db, 50),
        QStringLiteral("kod ") + SqlStringType(db, 100),
        QStringLiteral("przestrzen_nazw ") + SqlStringType(db, 256),
        QStringLiteral("tresc ") + SqlTextType(db) + QStringLiteral(" NOT NULL"),
        QStringLiteral("skrot ") + SqlStringType(db, 44) + QStringLiteral(" NOT NULL"),
        QStringLiteral("obowiazuje_od ") + time,
        QStringLiteral("obowiazuje_do ") + time,
        QStringLiteral("zrodlo SMALLINT NOT NULL"),
        QStringLiteral("data_dodania ") + time + QStringLiteral(" NOT NULL"),
        QStringLiteral("CONSTRAINT uq_schemat_xml_plik_skrot UNIQUE (nazwa_pliku, skrot)"),
        QStringLiteral("CONSTRAINT ck_schemat_xml_zrodlo CHECK (zrodlo BETWEEN 1 AND 2)"),
        QStringLiteral("CONSTRAINT ck_schemat_xml_okres CHECK (obowiazuje_od IS NULL OR obowiazuje_do IS NULL OR "
                       "obowiazuje_do >= obowiazuje_od)")};
    // The table has to exist before its index. The index is not unique, since several versions
    // share one structure, as JPK_V7M (2) and (3) do.
    db.ExecSQL(QStringLiteral("CREATE TABLE schemat_xml (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    db.ExecSQL(QStringLiteral("CREATE INDEX ix_schemat_xml_struktura ON schemat_xml (struktura)"));
}

void RegisterXmlSchemaSteps(TDbMigrator& migrator)
{
    // This only records step 1 of the module. The step uses the connection the migrator passes to
    // it, so nothing is captured here, and an exception from CreateXmlSchemaTable surfaces when
    // the step runs, not at registration.
    migrator.AddProc(QString::fromUtf16(XmlSchemaModule), 1,
                     QStringLiteral("Schematy XSD dokumentów elektronicznych (JPK, FA, bramka JPK)"),
                     [](TdmDatabase& db) { CreateXmlSchemaTable(db); });
}
