// The tax-office dictionary: the built-in list, the names as shown, the
// parser's corner cases, the choice of the newest dictionary schema, and the
// offices a PIT-11 may name.
#include "declarations/uTaxOffices.h"

#include "tests/common/ExpectError.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, which keeps the Polish letters of the expected names intact.
QString Q(const char* text) { return QString::fromUtf8(text); }

// Wraps the body in a minimal schema with one simple type. The body goes in as it stands, so
// callers must escape it themselves; another type name gives a schema without TKodUS.
QString SchemaWith(const char* body, const char* type = "TKodUS")
{
    return Q("<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
             "<xsd:simpleType name=\"") +
           Q(type) + Q("\">\n<xsd:restriction base=\"xsd:string\">\n") + Q(body) +
           Q("</xsd:restriction>\n</xsd:simpleType>\n</xsd:schema>\n");
}

// Neither argument is escaped, so both must already be valid XML text.
QString Enumeration(const char* code, const char* name)
{
    return QStringLiteral("<xsd:enumeration value=\"%1\"><xsd:annotation><xsd:documentation>%2</xsd:documentation>"
                          "</xsd:annotation></xsd:enumeration>\n")
        .arg(Q(code), Q(name));
}

}  // namespace

TEST(TaxOffices, BuiltInDictionaryHasTheFourHundredOffices)
{
    const TTaxOfficeList list = TaxOfficeList();
    ASSERT_EQ(list.size(), 400);
    EXPECT_EQ(list.first().Code, QStringLiteral("0202"));
    EXPECT_EQ(list.first().Name, Q("URZĄD SKARBOWY W BOLESŁAWCU"));
    EXPECT_EQ(list.first().Text(), Q("0202 - Urząd Skarbowy w Bolesławcu"));
    // Strictly ascending codes prove the order and also that no code occurs twice.
    for (qsizetype i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].Code, list[i].Code);
    const QStringList texts = TaxOfficeTexts();
    EXPECT_EQ(texts.size(), 400);
    EXPECT_EQ(texts.first(), Q("0202 - Urząd Skarbowy w Bolesławcu"));
    // Blanks around the code are ignored in the search, and an unknown code gives -1 rather than
    // an error.
    EXPECT_GE(IndexOfTaxOffice(list, QStringLiteral(" 1471 ")), 0);
    EXPECT_EQ(IndexOfTaxOffice(list, QStringLiteral("9999")), -1);
}

TEST(TaxOffices, Pit11TakesOnlyTheOfficesOfResidence)
{
    const QSet<QString>& pit11 = Pit11TaxOfficeCodes();
    EXPECT_EQ(pit11.size(), 379);
    QStringList outside;
    for (const TTaxOffice& o : TaxOfficeList())
        if (!pit11.contains(o.Code))
            outside << o.Code;
    // With 400 distinct codes in the dictionary and 379 in the set, exactly 21 left over means
    // that every PIT-11 code is also a dictionary code. A misspelt code in the set would raise
    // this count.
    EXPECT_EQ(outside.size(), 21);
    EXPECT_TRUE(outside.contains(QStringLiteral("1471")));
    EXPECT_FALSE(outside.contains(QStringLiteral("0202")));
}

TEST(TaxOffices, NamesAreShownInTitleCaseWithSmallPrepositions)
{
    // The rows cover both halves of a hyphenated name, prepositions kept small inside a name but
    // capitalised as its first word, runs of blanks reduced to one, and empty input.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"URZĄD SKARBOWY WROCŁAW-FABRYCZNA", "Urząd Skarbowy Wrocław-Fabryczna"},
        {"PIERWSZY URZĄD SKARBOWY ŁÓDŹ-BAŁUTY", "Pierwszy Urząd Skarbowy Łódź-Bałuty"},
        {"URZĄD SKARBOWY W GOLUBIU-DOBRZYNIU", "Urząd Skarbowy w Golubiu-Dobrzyniu"},
        {"  URZĄD  SKARBOWY   WE  WŁOCŁAWKU ", "Urząd Skarbowy we Włocławku"},
        {"W URZĘDZIE NAD ODRĄ I POD LASEM", "W Urzędzie nad Odrą i pod Lasem"},
        {"", ""},
    };
    // The stored name is printed on failure because the loop alone would not tell which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(FormatOfficeName(Q(c.stored)), Q(c.shown)) << c.stored;
}

TEST(TaxOffices, ParserCornerCases)
{
    // Four values in mixed order that must become three offices: one has no annotation, one has
    // blanks and entities in its name, one is escaped twice, and the last repeats code 0101.
    const QString text = SchemaWith(
        "<xsd:enumeration value=\"0303\"/>\n"
        "<xsd:enumeration value=\"0101\"><xsd:annotation><xsd:documentation>  A &amp; B &quot;C&quot;  "
        "</xsd:documentation></xsd:annotation></xsd:enumeration>\n"
        "<xsd:enumeration value=\"0202\"><xsd:annotation><xsd:documentation>X &amp;amp; Y</xsd:documentation>"
        "</xsd:annotation></xsd:enumeration>\n"
        "<xsd:enumeration value=\"0101\"><xsd:annotation><xsd:documentation>DRUGI</xsd:documentation>"
        "</xsd:annotation></xsd:enumeration>\n");
    const TTaxOfficeList list = TTaxOffices::FromSchema(text);
    ASSERT_EQ(list.size(), 3);
    // Sorted by code although 0303 came first in the schema. Of the two 0101 entries the first one
    // wins, so DRUGI is dropped.
    EXPECT_EQ(list[0].Code, QStringLiteral("0101"));
    EXPECT_EQ(list[0].Name, Q("A & B \"C\""));
    // Entities are resolved in a single pass: the doubly escaped ampersand loses one level and no
    // more.
    EXPECT_EQ(list[1].Name, Q("X &amp; Y"));
    EXPECT_EQ(list[2].Code, QStringLiteral("0303"));
    EXPECT_EQ(list[2].Name, QString());
    // Without a name the text is the bare code, with no dangling separator.
    EXPECT_EQ(list[2].Text(), QStringLiteral("0303"));
    EXPECT_EQ(XmlUnescape(Q(" &lt;a&gt; &apos;b&apos; ")), Q("<a> 'b'"));
}

TEST(TaxOffices, MissingOrEmptyTypeIsAnError)
{
    // The type holds a proper office entry but is called TKodKraju, so the refusal can only come
    // from the missing type name. The temporary byte array lives until the whole expression ends,
    // which keeps the pointer valid.
    ExpectErrorMessage<EXmlSchemaError>(
        [] { TTaxOffices::FromSchema(SchemaWith(Enumeration("0202", "X").toUtf8().constData(), "TKodKraju")); },
        Q("Schemat nie zawiera słownika kodów urzędów skarbowych (typ TKodUS)."));
    // Here the type exists without any values, which has its own message instead of returning an
    // empty list.
    ExpectErrorMessage<EXmlSchemaError>([] { TTaxOffices::FromSchema(SchemaWith("")); },
                                        Q("Słownik kodów urzędów skarbowych (typ TKodUS) jest pusty."));
}

TEST(TaxOffices, NewestDictionarySchemaIsChosen)
{
    auto file = [](const char* name) {
        TXmlSchemaFile f;
        f.FileName = Q(name);
        f.Code = Q(name);
        return f;
    };
    // The winner stands last, so taking the first match would fail. The v9 file has the highest
    // number but belongs to a differently named dictionary, and 8-1 beats 8-0 on the second
    // number.
    const TXmlSchemaFiles files{file("KodyUrzedowSkarbowych_v7-0E.xsd"), file("KodyUrzedowSkarbowychExWUS_v9-0E.xsd"),
                                file("kodyurzedowskarbowych_v8-0E.xsd"), file("KodyUrzedowSkarbowych_v6-0E.xsd"),
                                file("KodyUrzedowSkarbowych_v8-1E.xsd")};
    EXPECT_EQ(FindTaxOfficeSchema(files).FileName, QStringLiteral("KodyUrzedowSkarbowych_v8-1E.xsd"));
    // Given only the ExWUS file, the search must throw rather than fall back to it.
    ExpectErrorMessage<EXmlSchemaError>(
        [&] { FindTaxOfficeSchema({files[1]}); },
        Q("Brak wbudowanego słownika kodów urzędów skarbowych w programie."));
    // Pins the schema built into the program, so this name has to change together with a newer
    // built-in dictionary.
    EXPECT_EQ(FindTaxOfficeSchema(BuiltInSchemas()).FileName, QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd"));
}
