// The bytes of the PPK files: layout rules of both formats, golden files of
// every kind in both formats, and the real tools (xmllint, iconv, Python's
// csv module) run over what the program writes.
//
// To regenerate the golden files after an intended change of a format:
//   PELVO_REGENERATE_GOLDEN=1 build/hl/tests/ppk/tests_ppk --gtest_filter='PpkGolden*'
// and review the diff of tests/data/ppk/.

#include "tests/common/ExternalTool.h"
#include "PpkTestData.h"

#include "ppk/uPpkCsv.h"
#include "ppk/uPpkFileBuilder.h"
#include "ppk/uPpkXml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ppktest;

namespace {

// A fixed time of generation, since the XML carries it and the golden files are compared byte by
// byte. The single-digit minutes and seconds also show the zero padding.
const QDateTime Generated(QDate(2025, 4, 10), QTime(14, 5, 9));
const QString Alfa = QStringLiteral("Alfa TFI S.A.");

// Anna pays a reduced 20 on a base of 4000, which is 0.5%. Jan's amounts are rounded percentages
// of 3123.40: 2% is 62.468 and gives 62.47, 1% is 31.234 and gives 31.23, 0.5% is 15.617 and gives
// 15.62. The format reaches the file through the settings.
TPpkFile ContributionFile(TPpkFileFormat format)
{
    TPpkMonth month;
    month.Year = 2025;
    month.Month = 3;
    TPpkMonthLine anna = Line(1, QStringLiteral("Żółć Anna"), QDate(2025, 3, 10), true, Alfa, Amt(4000), Amt(20));
    TPpkMonthLine jan = Line(2, QStringLiteral("O'Brien Jan"), QDate(2025, 3, 10), true, Alfa, Amt(3123, 40), Amt(62, 47),
                             Amt(31, 23), Amt(15, 62));
    TPpkMonthHelper::AddLine(month, anna);
    TPpkMonthHelper::AddLine(month, jan);
    return BuildPpkContributionFile(month, 0, Persons(), {Settings(1, QDate(2024, 1, 1), Alfa, format)}, Company());
}

// Anna differs from the default rates in both the basic and the extra contribution, so she brings
// two declarations. Jan keeps the defaults and brings none.
TPpkMembers RegistrationMembers()
{
    TPpkMember anna = NewPpkMember(1, 1, QDate(2025, 3, 5));
    anna.Id = 1;
    anna.EmployeeBasic = Amt(1, 50);
    anna.EmployeeExtra = Amt(1);
    TPpkMember jan = NewPpkMember(1, 2, QDate(2025, 3, 20));
    jan.Id = 2;
    return {anna, jan};
}

TPpkRegistrationFile RegistrationFile(TPpkFileFormat format)
{
    // Only Anna has a contract, so only her employment date can be filled in from here.
    const TEmploymentContracts contracts{[] {
        TEmploymentContract c;
        c.PersonId = 1;
        c.StartDate = QDate(2024, 12, 1);
        return c;
    }()};
    const TPpkRegistrationFiles files = TPpkFileBuilder::Registrations(
        2025, 3, RegistrationMembers(), Persons(), {Settings(1, QDate(2024, 1, 1), Alfa, format)}, contracts, Company());
    // value(0) gives a default-constructed file when the list is empty, so a builder that returns
    // nothing shows up as failed expectations instead of a crash.
    return files.value(0);
}

// June holds exactly two declarations: Anna's resignation on the 3rd and Jan's extra contribution
// of 0.75 from the 1st. Their entries from March must not appear again. The contract number is
// empty in these settings.
TPpkDeclarationFile DeclarationFile(TPpkFileFormat format)
{
    TPpkMembers members = RegistrationMembers();
    members[0].ResignDate = QDate(2025, 6, 3);
    // A change of rates is a further entry for the same person, with a later start date, and not
    // an edit of the March entry.
    TPpkMember change = NewPpkMember(1, 2, QDate(2025, 6, 1));
    change.Id = 3;
    change.EmployeeExtra = Amt(0, 75);
    members << change;
    const TPpkDeclarationFiles files = TPpkFileBuilder::Declarations(
        2025, 6, members, Persons(), {Settings(1, QDate(2024, 1, 1), Alfa, format, QString())}, Company());
    return files.value(0);
}

QString GoldenPath(const QString& name) { return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/ppk/") + name; }

// When regenerating, the file is written and the function returns before any comparison, so such a
// run proves nothing about the bytes. Setting the variable to any value, even 0, switches this on.
// A failed ASSERT leaves only this function; the calling test goes on.
void CompareWithGolden(const QString& name, const QByteArray& bytes)
{
    SCOPED_TRACE(name.toStdString());
    QFile f(GoldenPath(name));
    if (qEnvironmentVariableIsSet("PELVO_REGENERATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file";
    EXPECT_EQ(f.readAll(), bytes);
}

struct TToolRun {
    // Stays -1 when the program could not be started, so a caller that expects 0 fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waiting for the start is limited to ten seconds, but waiting for the end has no limit, so a tool
// that hangs stops the test run.
TToolRun Run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    TestTools::RequireTool(program);
    p.start(program, args);
    TToolRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    // Closing the channel gives the tool its end of input; iconv without a file name would
    // otherwise wait for more data forever.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The file is closed when f goes out of scope, so all bytes are on disk before the caller hands
// the path to a tool. If it cannot be opened the path is returned all the same, and the tool then
// fails on it.
QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// xmllint checks the syntax only, as no schema is passed; --noout keeps it from printing the
// document. The directory must outlive the run, because its destructor removes the file.
void ExpectWellFormedXml(const QByteArray& bytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TToolRun r = Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), WriteTemp(dir, QStringLiteral("f.PPK"), bytes)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Decodes the file with iconv, parses it with Python's csv module and writes
// it back with every field quoted: the result must be the file itself, and
// every row must have the given number of fields.
void ExpectQuotedCsv(const QByteArray& bytes, int fields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteTemp(dir, QStringLiteral("f.csv"), bytes);
    const TToolRun utf8 = Run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                        QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err.toStdString();
    // Reads the UTF-8 text from standard input, without a path.
    const TToolRun back = Run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                        QStringLiteral("-t"), QStringLiteral("CP1250")}, utf8.out);
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, bytes) << "iconv round trip";
    // The round trip alone would not notice a UTF-8 byte order mark, since its three bytes are
    // ordinary letters and signs in Windows-1250.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // newline='' keeps Python from translating line ends in either direction; without it a wrong
    // line end could go unseen. The set of row lengths has one member when all rows are equally
    // long, so a good contribution file prints something like "3 [16] True".
    const QString script = QStringLiteral(
        "import csv, io, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "text = data.decode('cp1250')\n"
        "rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=';'))\n"
        "counts = sorted(set(len(r) for r in rows))\n"
        "out = io.StringIO(newline='')\n"
        "csv.writer(out, delimiter=';', quoting=csv.QUOTE_ALL, lineterminator='\\r\\n').writerows(rows)\n"
        "same = out.getvalue().encode('cp1250') == data\n"
        "print(len(rows), counts, same)\n");
    const TToolRun py = Run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QStringList parts = QString::fromUtf8(py.out).trimmed().split(QLatin1Char(' '));
    // Rows of different length print as "[10, 16]", with a space inside, which gives four parts
    // and already fails here.
    ASSERT_EQ(parts.size(), 3) << py.out.toStdString();
    EXPECT_EQ(parts[1], QStringLiteral("[%1]").arg(fields)) << "fields per row";
    EXPECT_EQ(parts[2], QStringLiteral("True")) << "every field quoted, quotes doubled, CR LF";
}

}  // namespace

TEST(PpkXml, LayoutOfTheContributionFile)
{
    const TPpkFile f = ContributionFile(pffXml);
    const QString text = TPpkFileHelper::XmlText(f, Generated);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</PPK>\r\n")));
    // Finds a line feed that has no carriage return before it.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(lines[1], QStringLiteral("<PPK wersja=\"1.0\">"));
    EXPECT_EQ(lines[2], QStringLiteral("  <WERSJA>GRUPA_PPK 2.00</WERSJA>"));
    EXPECT_EQ(lines[3], QStringLiteral("  <GENERACJA>2025-04-10 14:05:09</GENERACJA>"));
    EXPECT_EQ(lines[5], QStringLiteral("    <NIP>5260001246</NIP>"));
    // The ampersand and the double quotes are escaped, while the apostrophe stays as it is.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n      <NAZWISKO>O'Brien &amp; Syn</NAZWISKO>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n      <IMIE>Jan &quot;Kowal&quot;</IMIE>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n        <UCZ_WAR_POD>62.47</UCZ_WAR_POD>\r\n")));
    // A zero amount is written out as 0.00. Leaving elements out applies to missing values, not to
    // zeros.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n        <UCZ_WAR_DOD>0.00</UCZ_WAR_DOD>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<OBYW>UA</OBYW>")));
    // No empty element may appear in the short form either.
    EXPECT_FALSE(text.contains(QStringLiteral("/>")));
    const QByteArray bytes = TPpkFileHelper::Content(f, Generated);
    EXPECT_TRUE(bytes.startsWith("<?xml"));  // no BOM
    EXPECT_TRUE(bytes.contains("\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"));  // Żółć in UTF-8
    ExpectWellFormedXml(bytes);
}

TEST(PpkXml, EmptyElementsAreLeftOut)
{
    // The file is put together by hand, because the builder's checks could stop an identity this
    // bare. Only the names, the REGON and one declaration without a rate are given; whatever else
    // has no value must leave no tag behind.
    TPpkIdentity bare;
    bare.PersonId = 5;
    bare.FirstName = QStringLiteral("Olga");
    bare.LastName = QStringLiteral("Bez<Danych>");
    TPpkDeclarationFile file;
    file.Year = 2025;
    file.Month = 6;
    file.Regon = QStringLiteral("012345678");
    file.Declarants << TPpkDeclarant{bare, {{QDate(2025, 6, 1), PpkDeclarationResign(), {}}}};
    const QString text = TPpkDeclarationFileHelper::XmlText(file, Generated);
    for (const char* missing : {"<IMIE_2>", "<PLEC>", "<NR_PESEL>", "<OBYW>", "<DATA_UR>", "<NIP>", "<NR_UMOWY_PPK>",
                                "<PROCENT_SKLADKI>"})
        EXPECT_FALSE(text.contains(QLatin1String(missing))) << missing;
    EXPECT_TRUE(text.contains(QStringLiteral("      <NAZWISKO>Bez&lt;Danych&gt;</NAZWISKO>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n      <DANE_DEKLARACJI>\r\n        <DEKLARACJA>\r\n"
                                             "          <DATA_DEKLARACJI>2025-06-01</DATA_DEKLARACJI>\r\n"
                                             "          <TYP_DEKLARACJI>UCZ_REZYGNACJA</TYP_DEKLARACJI>\r\n"
                                             "        </DEKLARACJA>\r\n      </DANE_DEKLARACJI>\r\n    </UCZESTNIK>\r\n"
                                             "  </DANE_UCZESTNIKA>\r\n</PPK>\r\n")));
    ExpectWellFormedXml(text.toUtf8());
}

TEST(PpkXml, RegistrationCarriesItsDeclarations)
{
    const TPpkRegistrationFile f = RegistrationFile(pffXml);
    const QString text = TPpkRegistrationFileHelper::XmlText(f, Generated);
    // The duty is given as a month, but the employment date in full, and it is the start of the
    // contract rather than the start of the membership in March 2025.
    EXPECT_TRUE(text.contains(QStringLiteral("<DATA_OBOWIAZKU>2025-03</DATA_OBOWIAZKU>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DATA_ZATRUDNIENIA>2024-12-01</DATA_ZATRUDNIENIA>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TYP_DEKLARACJI>UCZ_ZMIANA_SKŁADKI_POD</TYP_DEKLARACJI>\r\n"
                                             "          <PROCENT_SKLADKI>1.50</PROCENT_SKLADKI>")));
    // The employer's extra rate comes from the settings of the institution, not from the member.
    EXPECT_TRUE(text.contains(QStringLiteral("<FIR_SKL_DOD_PROCENT>0.50</FIR_SKL_DOD_PROCENT>")));
    // Jan registers without declarations: his UCZESTNIK ends after REJESTRACJA.
    EXPECT_EQ(text.count(QStringLiteral("<DANE_DEKLARACJI>")), 1);
    // In XML the declarations sit inside the registration itself, so there is no accompanying file
    // to write.
    EXPECT_TRUE(TPpkRegistrationFileHelper::DeclarationsContent(f).isEmpty());
}

TEST(PpkCsv, LinesAndValues)
{
    // Every field is quoted, the empty one too, and a quote inside a field is doubled. The
    // semicolon in "x;y" therefore does not split it.
    EXPECT_EQ(PpkCsvLine({QStringLiteral("a\"b"), QString(), QStringLiteral("x;y")}),
              QStringLiteral("\"a\"\"b\";\"\";\"x;y\"\r\n"));
    const TPpkFile f = ContributionFile(pffCsv);
    const QStringList lines = TPpkFileHelper::CsvText(f).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // header, two rows, the empty rest after the last CR LF
    // Amounts have a decimal comma here, against the point in the XML. The "T" marks the reduced
    // contribution: 20 on a base of 4000.
    EXPECT_EQ(lines[1], QStringLiteral("\"1\";\"90010100029\";\"\";\"\";\"1\";\"Żółć\";\"Anna\";\"20,00\";\"0,00\";"
                                       "\"60,00\";\"0,00\";\"T\";\"3\";\"2025\";\"\";\"\""));
    // 15 separators make 16 fields; plain counting works because none of Jan's values contains a
    // semicolon.
    EXPECT_EQ(lines[2].count(QLatin1Char(';')), 15);
    EXPECT_TRUE(lines[2].contains(QStringLiteral(";\"Jan \"\"Kowal\"\"\";")));
    // Without participants the header stays.
    TPpkFile empty = f;
    empty.Participants.clear();
    EXPECT_EQ(TPpkFileHelper::CsvText(empty).count(QStringLiteral("\r\n")), 1);
    // Polish letters as single bytes of Windows-1250; what the code page lacks
    // becomes a question mark.
    EXPECT_EQ(PpkEncodeCp1250(QStringLiteral("ąęłŻźć€")), QByteArray("\xB9\xEA\xB3\xAF\x9F\xE6\x80"));
    EXPECT_EQ(PpkEncodeCp1250(QStringLiteral("Ф")), QByteArray("?"));
}

TEST(PpkCsv, RegistrationAndItsDeclarationsFile)
{
    TPpkRegistrationFile f = RegistrationFile(pffCsv);
    ASSERT_EQ(f.Registrants.size(), 2);
    // The registrants do not follow the order of the members: Anna was entered first, yet Jan
    // heads the list.
    f.Registrants[0].EmploymentDate = QDate();  // Jan: no contract
    const QStringList rows = TPpkRegistrationFileHelper::CsvText(f).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(rows[1].contains(QStringLiteral(";\"2\";\"\";\"\";\"Piotrkowska\";")));  // id, empty employment date
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral(";\"2025-03-20\";\"0,50\";\"\"")));
    EXPECT_EQ(TPpkRegistrationFileHelper::DeclarationsFileName(f),
              QStringLiteral("PPK_rejestracja_deklaracje_2025-03_Alfa_TFI_S_A.csv"));
    const QStringList decl = TPpkRegistrationFileHelper::DeclarationsCsvText(f).split(QStringLiteral("\r\n"));
    // The header, Anna's two declarations and the empty rest after the last CR LF.
    ASSERT_EQ(decl.size(), 4);
    EXPECT_EQ(decl[1], QStringLiteral("\"1\";\"90010100029\";\"\";\"\";\"1\";\"Żółć\";\"Anna\";\"2025-03-05\";"
                                      "\"UCZ_ZMIANA_SKŁADKI_POD\";\"1,50\""));
    // The first column numbers the declarations, not the persons: this second row is Anna's again.
    EXPECT_TRUE(decl[2].startsWith(QStringLiteral("\"2\";")));
    // No declarations: no text at all, not even the header, and no
    // accompanying file.
    EXPECT_TRUE(PpkDeclarationsCsv({TPpkDeclarant{f.Registrants[0].Identity, {}}}).isEmpty());
    for (TPpkRegistrant& r : f.Registrants)
        r.Declarations.clear();
    EXPECT_TRUE(TPpkRegistrationFileHelper::DeclarationsContent(f).isEmpty());
}

TEST(PpkGolden, ContributionFiles)
{
    const TPpkFile xml = ContributionFile(pffXml);
    const TPpkFile csv = ContributionFile(pffCsv);
    // The golden file is looked up under the name the program itself gives, so a change in naming
    // also fails, as a missing file. The two formats differ in extension and do not overwrite each
    // other.
    CompareWithGolden(TPpkFileHelper::FileName(xml), TPpkFileHelper::Content(xml, Generated));
    CompareWithGolden(TPpkFileHelper::FileName(csv), TPpkFileHelper::Content(csv, Generated));
    ExpectWellFormedXml(TPpkFileHelper::Content(xml, Generated));
    ExpectQuotedCsv(TPpkFileHelper::Content(csv, Generated), 16);
}

TEST(PpkGolden, RegistrationFiles)
{
    const TPpkRegistrationFile xml = RegistrationFile(pffXml);
    const TPpkRegistrationFile csv = RegistrationFile(pffCsv);
    CompareWithGolden(TPpkRegistrationFileHelper::FileName(xml), TPpkRegistrationFileHelper::Content(xml, Generated));
    CompareWithGolden(TPpkRegistrationFileHelper::FileName(csv), TPpkRegistrationFileHelper::Content(csv, Generated));
    // Only the CSV registration has this second file. It takes no time of generation, as its text
    // does not contain one.
    CompareWithGolden(TPpkRegistrationFileHelper::DeclarationsFileName(csv),
                      TPpkRegistrationFileHelper::DeclarationsContent(csv));
    ExpectWellFormedXml(TPpkRegistrationFileHelper::Content(xml, Generated));
    ExpectQuotedCsv(TPpkRegistrationFileHelper::Content(csv, Generated), 32);
    ExpectQuotedCsv(TPpkRegistrationFileHelper::DeclarationsContent(csv), 10);
}

TEST(PpkGolden, DeclarationFiles)
{
    const TPpkDeclarationFile xml = DeclarationFile(pffXml);
    const TPpkDeclarationFile csv = DeclarationFile(pffCsv);
    // Checked first, so that a change in what counts as a declaration is reported as such and not
    // only as different bytes.
    ASSERT_EQ(TPpkDeclarationFileHelper::DeclarationCount(xml), 2);
    CompareWithGolden(TPpkDeclarationFileHelper::FileName(xml), TPpkDeclarationFileHelper::Content(xml, Generated));
    CompareWithGolden(TPpkDeclarationFileHelper::FileName(csv), TPpkDeclarationFileHelper::Content(csv, Generated));
    ExpectWellFormedXml(TPpkDeclarationFileHelper::Content(xml, Generated));
    // The same 10 columns as in the declarations file that goes with a CSV registration.
    ExpectQuotedCsv(TPpkDeclarationFileHelper::Content(csv, Generated), 10);
}
