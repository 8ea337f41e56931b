// The KEDU writer's byte rules: texts, amounts, dates, the payer block and
// the shape of the file.

#include "declarations/uKeduWriter.h"

#include "core/uCompany.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Pins down the exact text the KEDU writer produces, piece by piece: escaped texts, amounts, a
// whole file and the payer block. A writer collects the XML in the order of the calls: BeginKedu
// comes first, each BeginDocument is matched by a Close, and EndKedu ends the root element and
// returns the text, while a single block can be read through Xml without any of these. Payer data
// is prepared by NewKeduPayer before writing, and ValidateKeduPayer checks it separately.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

TEST(KeduWriter, TextTrimsUpperCasesCutsThenEscapes)
{
    struct TRow {
        const char* Value;
        int Max;
        bool Upper;
        const char* Expected;
    };
    // A Max of 0 means no limit. The last two rows have 32 characters each and show that the cut
    // comes before the escaping: the first loses its &, the other keeps it as the 31st character
    // and grows to 35 once it is escaped.
    const TRow rows[] = {
        {"  kowalski & syn  ", 31, true, "KOWALSKI &amp; SYN"},
        {"o'brien <\"x\">", 0, false, "o'brien &lt;&quot;x&quot;&gt;"},
        {"żółć gęślą", 0, true, "ŻÓŁĆ GĘŚLĄ"},
        // 40 characters cut to 31: the space left at the end of the cut goes.
        {"Przedsiebiorstwo Handlowe Uslu Transport", 31, true, "PRZEDSIEBIORSTWO HANDLOWE USLU"},
        {"abcdefghijklmnopqrstuvwxyz abcd&", 31, false, "abcdefghijklmnopqrstuvwxyz abcd"},
        {"abcdefghijklmnopqrstuvwxyz abc&d", 31, false, "abcdefghijklmnopqrstuvwxyz abc&amp;"},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(TPayerKeduWriter::Text(QString::fromUtf8(r.Value), r.Max, r.Upper), QString::fromUtf8(r.Expected))
            << r.Value;
}

TEST(KeduWriter, AmountsIgnoreTheLocaleAndNeverGoNegative)
{
    // Holds the default locale so that it can be put back for later tests. Polish uses a decimal
    // comma, which must not reach the file. EXPECT carries on after a failure, so the restoring
    // line is still reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(KeduAmount(M("-5")), QStringLiteral("0.00"));
    EXPECT_EQ(KeduAmount(M("0")), QStringLiteral("0.00"));
    EXPECT_EQ(KeduAmount(M("12.5")), QStringLiteral("12.50"));
    EXPECT_EQ(KeduAmount(M("1000000")), QStringLiteral("1000000.00"));
    EXPECT_EQ(KeduAmount(M("0.005")), QStringLiteral("0.01"));
    // Rounded once to two places; going through 1234.565 first would give 1234.57.
    EXPECT_EQ(KeduAmount(M("1234.5649")), QStringLiteral("1234.56"));
    QLocale::setDefault(saved);
}

TEST(KeduWriter, FileIsOneLineWithNumberedDocuments)
{
    TPayerKeduWriter w;
    w.BeginKedu({QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0.0")});
    for (int i = 0; i < 3; ++i) {
        w.BeginDocument(QStringLiteral("ZUSZZA"));
        // An empty text and a null date write no element at all, which the searches for their
        // names confirm at the end.
        w.Value(QStringLiteral("empty"), QString());
        w.Date(QStringLiteral("nodate"), QDate());
        w.Date(QStringLiteral("p1"), QDate(2025, 3, 7));
        // The spaces go, and 04110 splits into 0411 for p1 and 0 for p2.
        w.InsuranceTitle(QStringLiteral("V"), QStringLiteral("04 11 0"));
        w.Close(QStringLiteral("ZUSZZA"));
    }
    const QString xml = w.EndKedu();
    EXPECT_FALSE(xml.contains(u'\n'));
    EXPECT_FALSE(xml.contains(u'\r'));
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KEDU xmlns=\"http://www.zus.pl/2026/KEDU_5_7\" wersja_schematu=\"1\">"
        "<naglowek.KEDU><program><producent>Qir Software</producent><symbol>Pelvo i Płace</symbol>"
        "<wersja>1.0.0</wersja></program></naglowek.KEDU><ZUSZZA id_dokumentu=\"1\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSZZA id_dokumentu=\"3\"><p1>2025-03-07</p1>"
                                            "<V><p1>0411</p1><p2>0</p2></V></ZUSZZA></KEDU>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("empty")));
    EXPECT_FALSE(xml.contains(QStringLiteral("nodate")));
}

TEST(KeduWriter, HeaderNamesThisProgram)
{
    const TPayerKeduProgram p = PelvoKeduProgram(QStringLiteral("2.3.4"));
    EXPECT_EQ(p.Symbol, QStringLiteral("Pelvo i Płace"));
    EXPECT_EQ(p.Version, QStringLiteral("2.3.4"));
    EXPECT_FALSE(PelvoKeduProgram().Version.isEmpty());
}

TCompany Company(const char* first, const char* last)
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral(" firma & co ");
    c.Nip = QStringLiteral("PL 525-000-12-33");
    c.FirstName = QString::fromUtf8(first);
    c.LastName = QString::fromUtf8(last);
    c.BirthDate = QDate(1985, 5, 5);
    return c;
}

TEST(KeduWriter, PayerBlockOfANaturalPersonAndOfAFirm)
{
    TPayerKeduWriter w;
    w.Payer(NewKeduPayer(Company("Jan", "Nowak"), QStringLiteral("850505-23457"), TZusPayerKind::zpkOther));
    EXPECT_EQ(w.Xml(), QStringLiteral("<II><p1>5250001233</p1><p3>85050523457</p3><p6>FIRMA &amp; CO</p6>"
                                      "<p7>NOWAK</p7><p8>JAN</p8><p9>1985-05-05</p9></II>"));
    TPayerKeduWriter f;
    // The last name, the birth date and the PESEL are all given here, yet only the NIP and the
    // short name are written.
    const TPayerKeduPayer firm =
        NewKeduPayer(Company("", "Nowak"), QStringLiteral("85050523457"), TZusPayerKind::zpkLegalPerson);
    f.Payer(firm);
    EXPECT_EQ(f.Xml(), QStringLiteral("<II><p1>5250001233</p1><p6>FIRMA &amp; CO</p6></II>"));
    EXPECT_EQ(firm.Kind, TZusPayerKind::zpkLegalPerson);
}

TEST(KeduWriter, PayerCheckListsEveryProblemAndVerifiesTheNipCheckDigit)
{
    TPayerKeduPayer p;
    // The weighted sum of the first nine digits is 113, and 113 mod 11 is 3, so the last digit has
    // to be 3.
    p.Nip = QStringLiteral("5250001234");  // ten digits, wrong check digit
    p.Regon = QStringLiteral("1234");
    p.NaturalPerson = true;
    p.Pesel = QStringLiteral("85050523450");
    EXPECT_EQ(ValidateKeduPayer(p),
              (QStringList{QStringLiteral("Płatnik: brak poprawnego NIP-u firmy."),
                           QStringLiteral("Płatnik: REGON ma 9 albo 14 cyfr."),
                           QStringLiteral("Płatnik: brak poprawnego PESEL-u właściciela (Ustawienia płatnika)."),
                           QStringLiteral("Płatnik: brak daty urodzenia właściciela (dane firmy).")}));
    // The short name is asked of the firm but not of the natural person above, who has none
    // either. The empty REGON brings no complaint.
    TPayerKeduPayer firm;
    firm.Nip = QStringLiteral("5250001233");
    EXPECT_EQ(ValidateKeduPayer(firm), QStringList{QStringLiteral("Płatnik: brak nazwy skróconej firmy.")});
    firm.ShortName = QStringLiteral("X");
    EXPECT_TRUE(ValidateKeduPayer(firm).isEmpty());
}

}  // namespace
