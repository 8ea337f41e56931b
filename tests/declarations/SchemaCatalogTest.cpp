// The built-in schema catalogue: the entries, what is embedded and what is
// not, digests compared with sha256sum of the official files, namespaces,
// validity, and the table of the module "Schematy" on a real SQLite file.
#include "tests/common/ExternalTool.h"
#include "declarations/uSchemaCatalog.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "declarations/uPitForms.h"
#include "tests/common/ExpectError.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The macro has to be a string literal, as it is joined with the slash at compile time. The path
// continues with the host and directories of the schema's public address.
QString Schemas(const char* path)
{
    return QStringLiteral(PELVO_SCHEMAS_DIR "/") + QString::fromUtf8(path);
}

// The official file of each embedded entry.
const QList<QPair<QString, QString>>& OfficialFiles()
{
    // Pairs a catalogue file name with the path of the official copy. The digest test walks this
    // list, so a newly embedded schema is compared only after it is added here.
    static const QList<QPair<QString, QString>> files{
        {QStringLiteral("JPK_V7M_3.xsd"), Schemas("crd.gov.pl/wzor/2025/12/19/14090/schemat.xsd")},
        {QStringLiteral("FA_3.xsd"), Schemas("crd.gov.pl/wzor/2025/06/25/13775/schemat.xsd")},
        {QStringLiteral("PIT-11_29.xsd"), Schemas("crd.gov.pl/wzor/2024/10/15/13535/schemat.xsd")},
        {QStringLiteral("PIT-4R_13.xsd"), Schemas("crd.gov.pl/wzor/2023/11/07/12978/schemat.xsd")},
        {QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd"),
         Schemas("crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedowSkarbowych/KodyUrzedowSkarbowych_v8-0E.xsd")},
        {QStringLiteral("KodyUrzedowSkarbowychExWUS_v8-0E.xsd"),
         Schemas("crd.gov.pl/xml/schematy/dziedzinowe/mf/2021/12/23/eD/KodyUrzedowSkarbowychExWUS/"
                 "KodyUrzedowSkarbowychExWUS_v8-0E.xsd")},
        {QStringLiteral("StrukturyDanych_v13-0E.xsd"),
         Schemas("crd.gov.pl/xml/schematy/dziedzinowe/mf/2024/07/08/eD/DefinicjeTypy/StrukturyDanych_v13-0E.xsd")},
        {QStringLiteral("StrukturyDanych_v12-0E.xsd"),
         Schemas("crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/StrukturyDanych_v12-0E.xsd")},
        {QStringLiteral("kedu_5_7.xsd"), Schemas("www.zus.pl/KEDU_5_7/kedu_5_7.xsd")},
        {QStringLiteral("xmldsig-core-schema.xsd"), Schemas("www.w3.org/TR/xmldsig-core/xmldsig-core-schema.xsd")},
    };
    return files;
}

// sha256sum's hexadecimal digest of a file.
QByteArray Sha256Sum(const QString& file)
{
    QProcess p;
    TestTools::RequireTool(QStringLiteral("sha256sum"));
    p.start(QStringLiteral("sha256sum"), {file});
    // Waits without a time limit. If the tool fails to run, the output is empty and the comparison
    // in the caller fails.
    p.waitForFinished(-1);
    // A SHA-256 digest is 32 bytes, so 64 hexadecimal digits. The tool prints the file name after
    // them, which is cut off.
    return p.readAllStandardOutput().left(64);
}

// Returns a pointer into the caller's list, or nullptr when no name matches. The list must outlive
// the pointer, so a temporary must not be passed.
const TXmlSchemaFile* Find(const TXmlSchemaFiles& list, const QString& fileName)
{
    for (const TXmlSchemaFile& f : list)
        if (f.FileName == fileName)
            return &f;
    return nullptr;
}

}  // namespace

TEST(SchemaCatalog, CataloguesAllEntriesAndEmbedsWhatExists)
{
    // Fatal, since first() and last() below need a list that is not empty.
    ASSERT_EQ(BuiltInEntries().size(), 111);
    EXPECT_EQ(QString::fromUtf16(BuiltInEntries().first().ResourceName), QStringLiteral("XSD_01"));
    // Numbers are padded to two digits only, so the names run from XSD_01 to XSD_111.
    EXPECT_EQ(QString::fromUtf16(BuiltInEntries().last().ResourceName), QStringLiteral("XSD_111"));
    const TXmlSchemaFiles list = BuiltInSchemas();
    EXPECT_EQ(list.size(), 18);
    const QStringList missing = MissingBuiltInSchemas();
    // Each entry is either embedded or reported missing: 18 + 93 = 111. Embedding another schema
    // moves one from the second number to the first.
    EXPECT_EQ(missing.size() + list.size(), 111);
    EXPECT_TRUE(missing.contains(QStringLiteral("XSD_72 PIT-8AR_14.xsd (PIT-8AR (14)) - nie osadzono")));
    EXPECT_FALSE(IsSchemaEmbedded(QStringLiteral("XSD_72")));
    // Asking for an entry that is catalogued but not embedded must throw with its name, not return
    // empty text.
    ExpectErrorMessage<EXmlSchemaError>([] { LoadSchemaResource(QStringLiteral("XSD_72")); },
                                        QStringLiteral("Brak wbudowanego schematu XSD_72 w programie."));
    for (const TXmlSchemaFile& f : list) {
        EXPECT_EQ(f.Id, 0);
        EXPECT_EQ(f.Source, TXmlSchemaSource::xssProgram);
        // Base64 turns each 3 bytes into 4 characters, so the 32 bytes of a SHA-256 digest take 44
        // with padding.
        EXPECT_EQ(f.Sha256.size(), 44) << f.FileName.toStdString();
        EXPECT_FALSE(f.Namespace.isEmpty()) << f.FileName.toStdString();
    }
}

TEST(SchemaCatalog, DigestsAreThoseOfTheOfficialFiles)
{
    const TXmlSchemaFiles list = BuiltInSchemas();
    for (const auto& [name, file] : OfficialFiles()) {
        const TXmlSchemaFile* f = Find(list, name);
        ASSERT_NE(f, nullptr) << name.toStdString();
        // The catalogue keeps digests in Base64 and the tool prints lower-case hexadecimal, so the
        // first is decoded and written the way toHex does, also in lower case.
        EXPECT_EQ(QByteArray::fromBase64(f->Sha256.toLatin1()).toHex(), Sha256Sum(file)) << name.toStdString();
    }
}

TEST(SchemaCatalog, FormsCarryTheirCodesNamespacesAndDates)
{
    const TXmlSchemaFiles list = BuiltInSchemas();
    const TXmlSchemaFile* pit11 = Find(list, QStringLiteral("PIT-11_29.xsd"));
    ASSERT_NE(pit11, nullptr);
    EXPECT_EQ(pit11->Structure, QStringLiteral("PIT-11"));
    EXPECT_EQ(pit11->Namespace, QStringLiteral("http://crd.gov.pl/wzor/2024/10/15/13535/"));
    EXPECT_EQ(pit11->Description(), QStringLiteral("PIT-11 (29), PIT-11_29.xsd"));
    EXPECT_EQ(pit11->ValidFrom.date(), QDate(2024, 1, 1));
    // An invalid end date means the schema has no end of validity, so any later day passes and
    // only the start can refuse, as 31 December 2023 shows.
    EXPECT_FALSE(pit11->ValidTo.isValid());
    EXPECT_TRUE(pit11->AppliesTo(QDate(2025, 6, 1)));
    EXPECT_FALSE(pit11->AppliesTo(QDate(2023, 12, 31)));
    const TXmlSchemaFile* pit4r = Find(list, QStringLiteral("PIT-4R_13.xsd"));
    ASSERT_NE(pit4r, nullptr);
    EXPECT_EQ(pit4r->Namespace, QStringLiteral("http://crd.gov.pl/wzor/2023/11/07/12978/"));
    const TXmlSchemaFile* types = Find(list, QStringLiteral("StrukturyDanych_v13-0E.xsd"));
    ASSERT_NE(types, nullptr);
    // A file of shared types is not a main schema, and AppliesTo refuses it for a date on which
    // the PIT-11 form is in force.
    EXPECT_FALSE(types->IsMain());
    EXPECT_FALSE(types->AppliesTo(QDate(2025, 1, 1)));
    EXPECT_EQ(types->Namespace,
              QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2024/07/08/eD/DefinicjeTypy/"));
}

TEST(SchemaCatalog, ValidityOfTwoVersionsMeetsOnTheirBoundary)
{
    TXmlSchemaFile v2;
    v2.Structure = QStringLiteral("JPK_V7M");
    v2.ValidFrom = ParseIsoDate(QStringLiteral("2022-01-01"));
    v2.ValidTo = ParseIsoDate(QStringLiteral("2026-01-31"));
    // Copies the structure name, so the two differ only in their periods: one ends on 31 January
    // and the other begins on 1 February.
    TXmlSchemaFile v3 = v2;
    v3.ValidFrom = ParseIsoDate(QStringLiteral("2026-02-01"));
    v3.ValidTo = {};
    // The end date counts as a whole day. A comparison with its midnight would refuse a document
    // made at 23:59 on the last day.
    EXPECT_TRUE(v2.AppliesTo(QDateTime(QDate(2026, 1, 31), QTime(23, 59))));
    EXPECT_FALSE(v2.AppliesTo(QDate(2026, 2, 1)));
    // Each of the two days is accepted by exactly one version, so there is neither a gap nor an
    // overlap at the change.
    EXPECT_FALSE(v3.AppliesTo(QDate(2026, 1, 31)));
    EXPECT_TRUE(v3.AppliesTo(QDate(2026, 2, 1)));
    EXPECT_FALSE(ParseIsoDate(QString()).isValid());
}

TEST(SchemaCatalog, BomAndNamespaceSpellings)
{
    const QString text = QStringLiteral("<schema targetNamespace=\"urn:a\"/>");
    EXPECT_EQ(StripBom(QChar(0xFEFF) + text), text);
    // The byte order mark is dropped before hashing, so a file saved with it and one without get
    // the same digest.
    EXPECT_EQ(SchemaSha256(QChar(0xFEFF) + text), SchemaSha256(text));
    EXPECT_EQ(SchemaSha256(QString()), QStringLiteral("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));
    // The prefix, letter case, spaces around the equals sign and line breaks must not matter. The
    // attribute counts only on the schema element itself, and text that is not a schema gives an
    // empty namespace.
    const struct {
        const char* text;
        const char* ns;
    } cases[] = {
        {"<xsd:schema xmlns:xsd=\"x\" targetNamespace=\"urn:p\">", "urn:p"},
        {"<schema TARGETNAMESPACE = \"urn:c\">", "urn:c"},
        {"<xs:SCHEMA elementFormDefault=\"qualified\"\r\n targetNamespace=\"urn:n\">", "urn:n"},
        {"<xsd:element targetNamespace=\"urn:no\"/>", ""},
        {"symbol;poziom;nazwa\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchemaTargetNamespace(QString::fromUtf8(c.text)), QString::fromUtf8(c.ns)) << c.text;
}

TEST(SchemaCatalog, SchemaStepCreatesTheTableOnSqlite)
{
    // Declared before the database object, so it is destroyed after it and the directory is
    // removed only once the file is no longer in use.
    QTemporaryDir dir;
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                   dir.filePath(QStringLiteral("Pelvo.db"))));
    TDbMigrator migrator;
    RegisterXmlSchemaSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&db, error)) << error.toStdString();
    EXPECT_EQ(migrator.CurrentVersion(db, QStringLiteral("Schematy")), 1);
    // The content and the digest are fixed, so every row has the digest 's' and only the file name
    // can tell two rows apart.
    const QString insert = QStringLiteral(
        "INSERT INTO schemat_xml (nazwa_pliku, tresc, skrot, zrodlo, data_dodania, obowiazuje_od, obowiazuje_do) "
        "VALUES (:f, 'x', 's', :z, '2025-01-01', :od, :do)");
    // A period that starts and ends on the same day is valid. This row must go in, as the first
    // refused one below collides with it.
    db.ExecSQL(insert, {{QStringLiteral("f"), QStringLiteral("a.xsd")}, {QStringLiteral("z"), 1},
                        {QStringLiteral("od"), QDate(2025, 1, 1)}, {QStringLiteral("do"), QDate(2025, 1, 1)}});
    // The same file with the same digest, an unknown source, a reversed period.
    const QList<QList<QVariant>> refused{{QStringLiteral("a.xsd"), 1, QDate(2025, 1, 1), QDate()},
                                         {QStringLiteral("b.xsd"), 3, QDate(), QDate()},
                                         {QStringLiteral("c.xsd"), 2, QDate(2025, 2, 1), QDate(2025, 1, 31)}};
    for (const QList<QVariant>& r : refused)
        EXPECT_THROW(db.ExecSQL(insert, {{QStringLiteral("f"), r[0]}, {QStringLiteral("z"), r[1]},
                                         {QStringLiteral("od"), r[2]}, {QStringLiteral("do"), r[3]}}),
                     EDatabaseError)
            << r[0].toString().toStdString();
    EXPECT_TRUE(db.Tables().contains(QStringLiteral("schemat_xml")));
    db.Disconnect();
}

TEST(SchemaCatalog, SchemaStepRefusesAnUnconnectedDatabase)
{
    TdmDatabase db;
    // A missing connection is reported as the catalogue's own error, not as EDatabaseError.
    EXPECT_THROW(CreateXmlSchemaTable(db), EXmlSchemaError);
    EXPECT_EQ(TXmlSchemaSourceHelper::Code(TXmlSchemaSource::xssServer), 2);
    EXPECT_EQ(TXmlSchemaSourceHelper::FromCode(1), TXmlSchemaSource::xssProgram);
    // The code 3 is refused here just as the table refuses it in the test above, so the
    // enumeration and the stored values have to change together.
    EXPECT_THROW(TXmlSchemaSourceHelper::FromCode(3), EXmlSchemaError);
}

TEST(SchemaCatalog, FormsWriteTheNamespacesOfTheEmbeddedSchemas)
{
    // The namespace constants are written by hand apart from the schemas. A form written with
    // another namespace than its schema's would not validate, so a new schema version means
    // changing both.
    const struct {
        const char* resource;
        const char16_t* written;
    } cases[] = {{"XSD_70", Pit11Namespace}, {"XSD_71", Pit4RNamespace}, {"XSD_73", EtdV13Namespace},
                 {"XSD_07", EtdV12Namespace}};
    for (const auto& c : cases)
        EXPECT_EQ(SchemaTargetNamespace(LoadSchemaResource(QString::fromLatin1(c.resource))),
                  QString::fromUtf16(c.written))
            << c.resource;
}
