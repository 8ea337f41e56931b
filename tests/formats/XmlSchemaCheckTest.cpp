// Validation against a schema held in memory: imports are served from the
// texts handed over and from nowhere else, and each problem says where it
// was found.
#include "formats/uXmlSchemaCheck.h"

#include "tests/common/ExpectError.h"

#include <gtest/gtest.h>

namespace {

// These addresses serve as map keys. The .invalid domain is reserved and does not resolve, so an
// import can succeed only through the map.
const QString TypesUrl = QStringLiteral("http://example.invalid/types.xsd");
const QString MainUrl = QStringLiteral("http://example.invalid/main.xsd");

// TName allows 1 to 5 characters: "ok" and "Ewa" pass, "za długie" with 9 does not.
QByteArray Types()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:t" elementFormDefault="qualified">
  <xs:simpleType name="TName"><xs:restriction base="xs:token"><xs:minLength value="1"/><xs:maxLength value="5"/></xs:restriction></xs:simpleType>
</xs:schema>)";
}

// The address becomes the schemaLocation of the import, so a test can point it at a text it handed
// over or at one it did not. Block may repeat, which lets a test put the fault in a later one.
QByteArray Main(const QString& importUrl)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:t" xmlns="urn:m" targetNamespace="urn:m" elementFormDefault="qualified">
  <xs:import namespace="urn:t" schemaLocation="%1"/>
  <xs:element name="Doc"><xs:complexType><xs:sequence>
    <xs:element name="Block" maxOccurs="unbounded"><xs:complexType><xs:sequence>
      <xs:element name="A"><xs:complexType><xs:sequence><xs:element name="p1" type="t:TName"/></xs:sequence></xs:complexType></xs:element>
      <xs:element name="Name" type="t:TName"/>
    </xs:sequence></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)")
        .arg(importUrl)
        .toUtf8();
}

}  // namespace

TEST(XmlSchemaCheck, ImportsComeFromTheTextsAndProblemsSayWhere)
{
    const TXmlSchemaSet set(MainUrl, {{MainUrl, Main(TypesUrl)}, {TypesUrl, Types()}});
    // "Żółć" is 4 characters but 8 bytes in UTF-8, so it passes maxLength 5 only if characters are
    // counted.
    EXPECT_TRUE(set.Validate(QByteArray(R"(<Doc xmlns="urn:m"><Block><A><p1>Ala</p1></A><Name>Żółć</Name></Block></Doc>)"))
                    .isEmpty());

    const TXmlValidationProblems problems = set.Validate(QByteArray(
        R"(<Doc xmlns="urn:m"><Block><A><p1>Ala</p1></A><Name>ok</Name></Block><Block><A><p1>Ewa</p1></A><Name>za długie</Name></Block></Doc>)"));
    ASSERT_EQ(problems.size(), 1);
    const TXmlValidationProblem& p = problems.first();
    // The path holds names without positions, so it is the same for either Block. The value of
    // A/p1 around the problem tells them apart: Ewa belongs to the second Block, Ala to the first.
    EXPECT_EQ(p.Path, (QStringList{QStringLiteral("Doc"), QStringLiteral("Block"), QStringLiteral("Name")}));
    EXPECT_EQ(p.Element(), QStringLiteral("Name"));
    EXPECT_EQ(p.Value, QStringLiteral("za długie"));
    EXPECT_EQ(p.Around.at(1).value(QStringLiteral("A/p1")), QStringLiteral("Ewa"));
    EXPECT_TRUE(p.Message.contains(QStringLiteral("maxLength"))) << qPrintable(p.Message);

    // XML 1.0 forbids the character 0x0B, so the text is not well-formed. That comes back as a
    // problem with a line but an empty path, not as an exception.
    const TXmlValidationProblems broken = set.Validate(QByteArray("<Doc xmlns=\"urn:m\"><Block>\x0B</Block></Doc>"));
    ASSERT_EQ(broken.size(), 1);
    EXPECT_TRUE(broken.first().Path.isEmpty());
    EXPECT_EQ(broken.first().Line, 1);
    EXPECT_FALSE(XmlWellFormedError(QByteArray("<a>\x0B</a>")).isEmpty());
    // Tab is one of the few control characters XML 1.0 allows; an empty string means no error.
    EXPECT_EQ(XmlWellFormedError(QByteArray("<a>\t</a>")), QString());
}

TEST(XmlSchemaCheck, AnImportNotHandedOverIsNeverFetched)
{
    // Neither the network nor the disk: a file path fails like an address.
    for (const QString& location : {QStringLiteral("http://example.invalid/other.xsd"), QStringLiteral("/etc/hostname")}) {
        try {
            // The types text is handed over here too, but under another address: a matching
            // namespace must not stand in for the missing location.
            TXmlSchemaSet set(MainUrl, {{MainUrl, Main(location)}, {TypesUrl, Types()}});
            FAIL() << "skompilowano schemat bez importowanego pliku " << qPrintable(location);
        } catch (const EXmlSchemaCheckError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Schematu http://example.invalid/main.xsd nie można skompilować: ")))
                << qPrintable(e.message());
        }
    }
    // With an empty map the main schema itself is missing, which has its own message, distinct
    // from a failed compilation.
    ExpectErrorMessage<EXmlSchemaCheckError>([] { TXmlSchemaSet set(MainUrl, {}); },
                                             QStringLiteral("Brak schematu http://example.invalid/main.xsd do sprawdzenia pliku."));
}
