/*
 * Feeds the XML reader the three shapes it accepts, a raportEzla report, a KEDU set and a single
 * Dokument, and checks that each yields the same kind of record. The two constants below serve the
 * first two tests, and the KEDU test passes its result on to the merging step. The name given with
 * the XML is kept as the record's source and also appears in error messages. Files that cannot be
 * used raise EEzlaError, whereas a flaw inside one document becomes that record's Problem.
 */
#include "ezla/uEzlaXml.h"

#include <gtest/gtest.h>

namespace {

// Holds a full certificate, a document with a capital K that ends one, and a lower-case k variant
// with an impossible date. The text must start right after the opening parenthesis, because an XML
// declaration is allowed only at the very beginning.
const char* const Report = R"(<?xml version="1.0" encoding="UTF-8"?>
<r:raportEzla xmlns:r="http://www.zus.pl/ezla">
  <r:daneRaportu><r:platnik><r:nip>526-000-12-46</r:nip></r:platnik></r:daneRaportu>
  <r:dokumenty>
    <r:zaswiadczenie>
      <r:daneUbezpieczonego>
        <r:identyfikator><r:typ>PESEL</r:typ><r:wartosc>85010112345</r:wartosc></r:identyfikator>
        <r:imie>Anna</r:imie><r:nazwisko>Nowak</r:nazwisko>
      </r:daneUbezpieczonego>
      <r:daneDokumentu>
        <r:seria>zy</r:seria><r:numer>0001234</r:numer>
        <r:status>Wystawione</r:status><r:czyAnulowane>tak</r:czyAnulowane>
        <r:dataWystawienia>2024-03-04</r:dataWystawienia>
        <r:okresZwolnienia><r:dataOd>2024-03-04</r:dataOd><r:dataDo>2024-03-15</r:dataDo></r:okresZwolnienia>
        <r:kodChorobyB>true</r:kodChorobyB><r:kodChorobyD>nie</r:kodChorobyD>
        <r:wskazaniaLekarskie>1 - chory powinien leżeć</r:wskazaniaLekarskie>
      </r:daneDokumentu>
    </r:zaswiadczenie>
    <r:zaswiadczenieK>
      <r:daneUbezpieczonego>
        <r:identyfikator><r:typ>paszport</r:typ><r:wartosc>AB123</r:wartosc></r:identyfikator>
      </r:daneUbezpieczonego>
      <r:daneDokumentu><r:seria>ZY</r:seria><r:numer>77</r:numer><r:dataZwolnieniaDo>2024-03-10</r:dataZwolnieniaDo></r:daneDokumentu>
    </r:zaswiadczenieK>
    <r:zaswiadczeniek>
      <r:daneDokumentu><r:seria>ZY</r:seria><r:numer>78</r:numer><r:dataWystawienia>31.02.2024</r:dataWystawienia></r:daneDokumentu>
    </r:zaswiadczeniek>
  </r:dokumenty>
</r:raportEzla>)";

const char* const Kedu = R"(<kedu xmlns:z="urn:x">
  <z:ZUSDRA><I><p1>1</p1></I></z:ZUSDRA>
  <z:ZUSZLA>
    <I><p1><p1>zy</p1><p2>555</p2></p1></I>
    <II><p1>85010112345</p1><p2>Jan</p2><p3>Kowalski</p3></II>
    <IV><p1><p1>2024-04-01</p1><p2>2024-04-10</p2></p1><p2><p1>2024-04-02</p1><p2>2024-04-05</p2></p2>
        <p3>2</p3><p4>b</p4><p5></p5><p6>D</p6><p7/><p9><p1>1</p1><p2>2019-06-01</p2></p9></IV>
    <V><p1>2</p1><p2>5260001246</p2></V>
    <VIII><p1>2024-04-01</p1></VIII>
  </z:ZUSZLA>
  <ZUSAZLA><II><p1><p1>ZY</p1><p2>555</p2></p1></II></ZUSAZLA>
</kedu>)";

}  // namespace

TEST(EzlaXml, ReportDocumentsAreReadByLocalNamesWhateverThePrefix)
{
    const TEzlaDocuments docs = ReadEzlaXml(QString::fromUtf8(Report), QStringLiteral("C:\\pobrane\\raport.xml"));
    // Later checks index the list directly, so a wrong count has to stop the test here.
    ASSERT_EQ(docs.size(), 3);
    const TEzlaDocument& c = docs[0];
    EXPECT_FALSE(c.IsEnd);
    EXPECT_EQ(c.Series, QStringLiteral("ZY"));
    EXPECT_EQ(c.Number, QStringLiteral("0001234"));
    EXPECT_EQ(c.Pesel, QStringLiteral("85010112345"));
    EXPECT_EQ(c.FirstName, QStringLiteral("Anna"));
    // The NIP stands once in the report header, not in the certificate, so it has to be carried
    // over to the documents, without its dashes.
    EXPECT_EQ(c.PayerNip, QStringLiteral("5260001246"));
    EXPECT_EQ(c.Status, esCancelled);  // czyAnulowane wins, the text stays as read
    EXPECT_EQ(c.StatusText, QStringLiteral("Wystawione"));
    EXPECT_EQ(c.DateFrom, QDate(2024, 3, 4));
    EXPECT_EQ(c.DateTo, QDate(2024, 3, 15));
    // Each code has its own yes or no element: B says true and D says nie, so only B remains.
    EXPECT_EQ(c.Codes, QStringLiteral("B"));
    // The number is taken from the start of a longer text.
    EXPECT_EQ(c.Indication, 1);
    EXPECT_EQ(c.Source, QStringLiteral("C:\\pobrane\\raport.xml"));
    EXPECT_TRUE(c.Problem.isEmpty());

    const TEzlaDocument& k = docs[1];
    EXPECT_TRUE(k.IsEnd);
    // The identifier's type decides the field: a passport number must not end up as a PESEL.
    EXPECT_EQ(k.Passport, QStringLiteral("AB123"));
    EXPECT_TRUE(k.Pesel.isEmpty());
    EXPECT_EQ(k.DateTo, QDate(2024, 3, 10));
    // This document names no status, which is kept apart from an unknown one.
    EXPECT_EQ(k.Status, esNone);

    // A lower-case k is a certificate; its bad date is its only problem.
    const TEzlaDocument& lower = docs[2];
    EXPECT_FALSE(lower.IsEnd);
    EXPECT_EQ(lower.Problem, QStringLiteral("nieprawidłowa data „31.02.2024” (data wystawienia)"));
}

TEST(EzlaXml, KeduBlocksGiveCertificatesAndCancellations)
{
    const TEzlaDocuments docs = ReadEzlaXml(QString::fromUtf8(Kedu), QStringLiteral("zla.xml"));
    // Three blocks give two records, since ZUSDRA is not a certificate.
    ASSERT_EQ(docs.size(), 2);
    const TEzlaDocument& c = docs[0];
    EXPECT_EQ(c.Series, QStringLiteral("ZY"));
    EXPECT_EQ(c.LastName, QStringLiteral("Kowalski"));
    EXPECT_EQ(c.HospitalFrom, QDate(2024, 4, 2));
    EXPECT_EQ(c.Indication, 2);
    // Collected from p4 with a small b and p6 with D; the empty p5 and p7 add nothing.
    EXPECT_EQ(c.Codes, QStringLiteral("BD"));
    EXPECT_EQ(c.Kinship, 1);
    EXPECT_EQ(c.CareBirthDate, QDate(2019, 6, 1));
    // Block V has type 2, so the ten digits beside it are not taken as a NIP although they look
    // like one.
    EXPECT_TRUE(c.PayerNip.isEmpty());  // the payer is identified otherwise than by NIP
    EXPECT_EQ(docs[1].Status, esCancelled);
    // The cancelling block has no status element, so both the status and its text come from the
    // kind of block.
    EXPECT_EQ(docs[1].StatusText, QStringLiteral("Anulowane (ZUS AZLA)"));

    const TEzlaDocuments joined = MergeEzlaDocuments(docs);
    ASSERT_EQ(joined.size(), 1);
    // The certificate is written "zy" and its cancellation "ZY", both with number 555. They share
    // a key, and the cancelled status prevails.
    EXPECT_EQ(joined[0].Status, esCancelled);
}

TEST(EzlaXml, SingleDocumentsOfBothKinds)
{
    // Block IV has a start date but no end. The document is still returned, with the incomplete
    // period recorded as its problem.
    const QString certificate = QStringLiteral(
        "<Dokument><TrescDokumentu><I><p1><p1>ZY</p1><p2>1</p2></p1></I><IV><p1><p1>2024-01-02</p1></p1></IV>"
        "</TrescDokumentu></Dokument>");
    const TEzlaDocuments one = ReadEzlaXml(certificate, QStringLiteral("a.xml"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].Problem, QStringLiteral("brak okresu niezdolności"));

    // The root is the same as above, so the kind must be told from the content: this one uses
    // named elements in place of numbered ones. The day on which incapacity was reassessed becomes
    // the end date, and the dash in the PESEL is dropped.
    const QString zlak = QStringLiteral(
        "<Dokument><TrescDokumentu><Seria>zx</Seria><Numer>9</Numer>"
        "<DaneIdentyfikacyjneUbezpieczonego><PESEL>850101-12345</PESEL></DaneIdentyfikacyjneUbezpieczonego>"
        "<DanePlatnika><NIP>5260001246</NIP></DanePlatnika>"
        "<DaneONiezdolnosciDoPracy><DataUstaleniaNiezdolnosciDoPracy>2024-01-05</DataUstaleniaNiezdolnosciDoPracy>"
        "</DaneONiezdolnosciDoPracy></TrescDokumentu></Dokument>");
    // value(0) gives a default record if the list is empty, so a failed read shows as failed
    // expectations and not as an access out of range.
    const TEzlaDocument k = ReadEzlaXml(zlak, QStringLiteral("k.xml")).value(0);
    EXPECT_TRUE(k.IsEnd);
    EXPECT_EQ(k.Series, QStringLiteral("ZX"));
    EXPECT_EQ(k.Pesel, QStringLiteral("8501011234" "5"));
    EXPECT_EQ(k.PayerNip, QStringLiteral("5260001246"));
    EXPECT_EQ(k.DateTo, QDate(2024, 1, 5));
    EXPECT_TRUE(k.Problem.isEmpty());
}

TEST(EzlaXml, ForeignOrHostileFilesAreRefusedWithTheFileName)
{
    struct Row {
        QString Xml;
        QString Message;
    };
    // An unknown root is named in the message. A Dokument with unfamiliar content, or with none,
    // is refused with a message that mentions both accepted kinds.
    const Row rows[] = {
        {QStringLiteral("<faktura/>"),
         QStringLiteral("b.xml nie jest zaświadczeniem e-ZLA ani raportem e-ZLA z ZUS (element faktura).")},
        {QStringLiteral("<Dokument><TrescDokumentu><X/></TrescDokumentu></Dokument>"),
         QStringLiteral("b.xml nie jest zaświadczeniem e-ZLA ani ZLA/K.")},
        {QStringLiteral("<Dokument/>"), QStringLiteral("b.xml nie jest zaświadczeniem e-ZLA ani ZLA/K.")},
    };
    for (const Row& r : rows) {
        try {
            // The name combines archive and entry, but the message shows only the part after the
            // colon.
            ReadEzlaXml(r.Xml, QStringLiteral("archiwum.zip:b.xml"));
            // Reached only when nothing was thrown, so a file accepted by mistake fails the test.
            ADD_FAILURE() << r.Xml.toStdString();
        } catch (const EEzlaError& e) {
            EXPECT_EQ(e.message(), r.Message);
        }
    }
    // Well-formed XML whose entity b would expand to 40 characters; it is refused for the
    // declaration and not for the size.
    const QString dtd = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE raportEzla [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<raportEzla><x>&b;</x></raportEzla>");
    // Its 5000 nested elements are all closed correctly, so the depth alone is the reason for
    // refusal.
    const QString deep = QStringLiteral("<raportEzla>") + QStringLiteral("<a>").repeated(5000) +
                         QStringLiteral("</a>").repeated(5000) + QStringLiteral("</raportEzla>");
    for (const QString& bad : {dtd, QStringLiteral("<raportEzla><a></raportEzla>"), deep, QString()}) {
        try {
            ReadEzlaXml(bad, QStringLiteral("zla.xml"));
            ADD_FAILURE() << "przyjęto: " << bad.left(60).toStdString();
        } catch (const EEzlaError& e) {
            // The four inputs fail for different reasons, so only the common beginning with the
            // file name is compared.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("zla.xml nie jest poprawnym plikiem XML: ")))
                << e.message().toStdString();
        }
    }
}
