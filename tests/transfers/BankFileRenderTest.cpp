/*
 * Checks how transfers are turned into the text and the bytes of a bank file, and how file formats
 * are validated, named and copied. Most tests render the built-in sample of three transfers,
 * either with the built-in formats or with a small one made by Plain. The results are compared
 * with stored golden files, with literal texts, and with iconv and Python, which read or convert
 * the same data independently. The expected numbers depend on the sample, so a change to it
 * affects several tests at once.
 */
#include "tests/common/ExternalTool.h"
#include "transfers/uTransferFormat.h"
#include "transfers/uWhiteList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Converted to std::string so that a failed comparison prints readable text.
std::string Str(const QString& s) { return s.toStdString(); }

// The golden files of the built-in formats; run the test with
// PELVO_REGENERATE_BANKFILES=1 to write them anew (see the folder's README).
QString GoldenDir()
{
    return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/transfers/bankfiles");
}

// The list is indexed by the enum's numeric value, so its order has to match TTransferEncoding.
// The keys are part of the golden file names; renaming one means renaming those files.
QString EncodingKey(TTransferEncoding e)
{
    static const QStringList keys{QStringLiteral("utf8"), QStringLiteral("utf8bom"), QStringLiteral("cp1250"),
                                  QStringLiteral("cp852"), QStringLiteral("ascii")};
    return keys[int(e)];
}

QByteArray Iconv(const QByteArray& bytes, const QString& from, const QString& to)
{
    QProcess p;
    TestTools::RequireTool(QStringLiteral("iconv"));
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to});
    p.write(bytes);
    // Tells iconv that its input has ended. Without it iconv would go on waiting for more, and the
    // unlimited wait below would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// Takes the defaults of a new format and sets just the name and the templates. The result passes
// validation, which lets a test spoil one field and know what caused the message.
TTransferFileFormat Plain(const QString& line, const QString& header = {}, const QString& footer = {})
{
    TTransferFileFormat f = NewTransferFileFormat();
    f.Name = QStringLiteral("Test");
    f.LineTemplate = line;
    f.HeaderTemplate = header;
    f.FooterTemplate = footer;
    return f;
}

// The return value of Validate is not needed: an empty message stands for a valid format.
QString ValidateMessage(const TTransferFileFormat& f)
{
    QString message;
    TTransferFileFormatHelper::Validate(f, message);
    return message;
}

}  // namespace

TEST(BankFileRender, BuiltInFormatsMatchTheGoldenFilesInEveryEncoding)
{
    const bool regenerate = qEnvironmentVariableIsSet("PELVO_REGENERATE_BANKFILES");
    const TTransferExportData sample = SampleExportData();
    int files = 0;
    // Taken by value, because the loops below change its encoding and line break.
    for (TTransferFileFormat format : BuiltInTransferFormats()) {
        const QString base = format.FileExtension == u"pli" ? QStringLiteral("elixir") : QStringLiteral("csv");
        for (int e = teUtf8; e <= teAscii; ++e)
            for (int lb = tlbCrLf; lb <= tlbLf; ++lb) {
                format.Encoding = TTransferEncoding(e);
                format.LineBreak = TTransferLineBreak(lb);
                const QString name = QStringLiteral("%1_%2_%3.%4")
                                         .arg(base, EncodingKey(format.Encoding),
                                              lb == tlbLf ? QStringLiteral("lf") : QStringLiteral("crlf"),
                                              format.FileExtension);
                const QByteArray bytes = EncodeTransferFile(format, sample);
                QFile file(GoldenDir() + u'/' + name);
                // In this mode the comparison below reads back what was just written, so it can't
                // reveal a changed format; the remaining checks still can. The file is closed
                // first because it is opened again for reading.
                if (regenerate) {
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(bytes);
                    file.close();
                }
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Str(name);
                EXPECT_EQ(file.readAll(), bytes) << Str(name);
                ++files;

                // The single-byte files read back through iconv give the text.
                const QString text = RenderTransferFile(format, sample);
                if (format.Encoding == teWindows1250 || format.Encoding == teCp852) {
                    const QString page = format.Encoding == teWindows1250 ? QStringLiteral("CP1250")
                                                                          : QStringLiteral("CP852");
                    EXPECT_EQ(Str(QString::fromUtf8(Iconv(bytes, page, QStringLiteral("UTF-8")))), Str(text))
                        << Str(name);
                }
                if (format.Encoding == teAscii) {
                    for (const char c : bytes)
                        ASSERT_LT(uchar(c), 0x80) << Str(name);
                    // The plain ASCII file must be the rendered text with the Polish letters
                    // replaced, and not merely free of high bytes.
                    EXPECT_EQ(bytes, RemovePolishLetters(text).toLatin1());
                }
                const QString lineEnd = lb == tlbLf ? QStringLiteral("\n") : QStringLiteral("\r\n");
                // The sample's three transfers give three lines, and a format with a header gives
                // four.
                EXPECT_EQ(text.count(lineEnd), format.HeaderTemplate.isEmpty() ? 3 : 4);
                EXPECT_TRUE(text.endsWith(lineEnd));
                if (lb == tlbLf) {
                    EXPECT_FALSE(text.contains(u'\r'));
                }
            }
    }
    // Two built-in formats in five encodings with two line breaks make 2 x 5 x 2 = 20; the count
    // would reveal a combination that was skipped.
    EXPECT_EQ(files, 20);
}

TEST(BankFileRender, CodePagesAgreeWithIconvOnEveryPolishLetter)
{
    const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    for (const auto& [encoding, page] : {std::pair{teWindows1250, QStringLiteral("CP1250")},
                                         std::pair{teCp852, QStringLiteral("CP852")}}) {
        const QByteArray ours = TTransferEncodingHelper::Encode(encoding, letters);
        EXPECT_EQ(ours, Iconv(letters.toUtf8(), QStringLiteral("UTF-8"), page)) << Str(page);
        // One byte for each letter, so no letter was dropped or written as several bytes.
        EXPECT_EQ(ours.size(), letters.size());
    }
    EXPECT_EQ(TTransferEncodingHelper::Encode(teWindows1250, QStringLiteral("ł")), QByteArray("\xB3"));
    EXPECT_EQ(TTransferEncodingHelper::Encode(teCp852, QStringLiteral("ł")), QByteArray("\x88"));
    EXPECT_EQ(TTransferEncodingHelper::Encode(teAscii, QStringLiteral("Łódź")), QByteArray("Lodz"));
    // The euro sign has no place in this code page and becomes a question mark instead of
    // disappearing.
    EXPECT_EQ(TTransferEncodingHelper::Encode(teCp852, QStringLiteral("€")), QByteArray("?"));
    // A value outside the enum is treated as ASCII, so the letter loses its dot.
    EXPECT_EQ(TTransferEncodingHelper::Encode(TTransferEncoding(9), QStringLiteral("ż")), QByteArray("z"));
    // The byte order mark is written even when there is no text to follow it.
    EXPECT_EQ(TTransferEncodingHelper::Encode(teUtf8Bom, QString()), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(TTransferEncodingHelper::Encode(teUtf8, QStringLiteral("ą")), QByteArray("\xC4\x85"));
}

TEST(BankFileRender, CsvFileReadsBackWithPythonCsv)
{
    const TTransferFileFormat csv = BuiltInTransferFormats().at(1);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("przelewy.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeTransferFile(csv, SampleExportData()));
    // Closing flushes the data to disk, where Python opens the file by name.
    file.close();
    // Prints the number of fields and two chosen columns of each row, separated by tabs. The
    // encoding utf-8-sig skips a leading byte order mark, and newline='' leaves the line ends to
    // the csv module, as its reader expects.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';'))\n"
        "for r in rows: print(len(r), r[5], r[9], sep='\\t')\n");
    QProcess python;
    TestTools::RequireTool(QStringLiteral("/usr/bin/python3"));
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file.fileName()});
    ASSERT_TRUE(python.waitForFinished(-1));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One header row and three transfers; Python's error output is added to the message in case
    // the script failed.
    ASSERT_EQ(lines.size(), 4) << python.readAllStandardError().toStdString();
    EXPECT_EQ(Str(lines[0]), "11\tOdbiorca\tTytuł");
    const TTransferExportData sample = SampleExportData();
    EXPECT_EQ(Str(lines[1]), Str(QStringLiteral("11\t") + sample.Transfers[0].RecipientName + u'\t' +
                                 sample.Transfers[0].Title));
    // The title is full of slashes and contains a comma, and must still arrive as one field, since
    // the separator is a semicolon.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("/VAT/3450,00/IDC/9512345675/INV/FV/125/10/2026/TXT/")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("11\t")));
}

TEST(BankFileRender, ElixirLineOfTheSampleTransfers)
{
    const TTransferFileFormat elixir = BuiltInTransferFormats().at(0);
    EXPECT_EQ(elixir.LineTemplate.size(), 250);
    const QStringList lines = RenderTransferFile(elixir, SampleExportData()).split(QStringLiteral("\r\n"));
    // Every line ends with a line break, so splitting three lines leaves an empty fourth part.
    ASSERT_EQ(lines.size(), 4);
    // The amount is written in grosze without a separator: 1230,00 zł becomes 123000.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("110,20261015,123000,10201026,0,\""))) << Str(lines[0]);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",\"\",\"\",\"51\""))) << Str(lines[0]);
    // Quotes of the recipient name go, the name and address become 35-character lines.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"Hurtownia Pod Lipą s.c.|ul. Lipowa 5|90-001 Łódź\"")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\"53\"")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("110,20261020,276500,")));
    // The bank title is cut into pieces of exactly 35 characters.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\"/TI/N5260250274/OKR/26M09/SFP/VAT-7|/TXT/VAT za wrzesień\"")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\"71\"")));
    for (const TTransfer& t : SampleExportData().Transfers) {
        EXPECT_TRUE(IsValidNrb(t.PayerAccount));
        EXPECT_TRUE(IsValidNrb(t.RecipientAccount));
        EXPECT_TRUE(t.RecipientNip.isEmpty() || IsValidNip(t.RecipientNip));
        EXPECT_TRUE(ValidateTransfer(t).IsValid()) << Str(ValidateTransfer(t).Message);
    }
    // An NRB account number starts with two check digits, followed by eight digits that identify
    // the bank and its branch; mid(2, 8) picks out the latter.
    EXPECT_EQ(SampleExportData().Transfers.at(2).RecipientAccount.mid(2, 8), QStringLiteral("10100071"));
    // Longer than 35 characters, so the first sample title also has to be cut.
    EXPECT_EQ(SampleExportData().Transfers.at(0).Title.size(), 56);
}

TEST(BankFileRender, HeadersFootersAndLineBreaks)
{
    TTransferExportData none = SampleExportData();
    none.Transfers.clear();
    // A header of spaces counts as empty: it writes no line, not even a blank one.
    EXPECT_EQ(RenderTransferFile(Plain(QStringLiteral("{LP}"), QStringLiteral("  "), QString()), none), QString());
    TTransferExportData two = SampleExportData();
    two.Transfers.removeLast();
    // The blank lines at the end of the template are dropped, so two transfers give two lines with
    // nothing between them.
    EXPECT_EQ(Str(RenderTransferFile(Plain(QStringLiteral("{LP}\r\n\r\n  ")), two)), "1\r\n2\r\n");
    // Spaces at the end of an inner line are kept, while white space at the end of the whole
    // template is removed. The single LF in the header becomes the format's CR LF, and the line
    // template writes nothing because there are no transfers.
    EXPECT_EQ(Str(RenderTransferFile(Plain(QStringLiteral("x"), QStringLiteral("A  \nB \t\r\n\r\n")), none)),
              "A  \r\nB\r\n");
    // The header has CR LF on purpose, to show that the format's LF replaces it. The footer adds
    // up the two transfers: 1230,00 + 18450,00 = 19680,00.
    TTransferFileFormat lf = Plain(QStringLiteral("{LP}"), QStringLiteral("H1\r\nH2"), QStringLiteral("Razem: {SUMA|FORMAT:0,00}"));
    lf.LineBreak = tlbLf;
    EXPECT_EQ(Str(RenderTransferFile(lf, two)), "H1\nH2\n1\n2\nRazem: 19680,00\n");
    QString message;
    EXPECT_TRUE(CheckTemplate(lf.FooterTemplate, false, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(CheckTemplate(QString(), false, message));
}

TEST(BankFileRender, FileNames)
{
    TTransferFileFormat f = NewTransferFileFormat();
    // The extension is cleaned up for the name: outer spaces and the leading dot go, and capitals
    // become small letters. With nothing left, as in the last case below, it falls back to txt.
    f.FileExtension = QStringLiteral(" .PLI ");
    EXPECT_EQ(TransferFileName(f, QDate(2026, 10, 14), 0), QStringLiteral("przelewy_20261014.pli"));
    // A number above zero is appended after the date; zero leaves it out.
    EXPECT_EQ(TransferFileName(f, QDate(2026, 10, 14), 3), QStringLiteral("przelewy_20261014_3.pli"));
    f.FileExtension = QStringLiteral("  ");
    EXPECT_EQ(TransferFileName(f, QDate(2026, 1, 2), 0), QStringLiteral("przelewy_20260102.txt"));
}

TEST(BankFileRender, ValidatingAFormat)
{
    for (const TTransferFileFormat& f : BuiltInTransferFormats())
        EXPECT_EQ(Str(ValidateMessage(f)), "") << Str(f.Name);
    // Each row spoils one field of a valid format and gives the message expected for it. The
    // lengths 101 and 11 are one above the limits of 100 and 10. Positions count from 1: in "{LP}
    // {NUMER_FAKTURY|MAX}" the first mnemonic takes 1 to 4, the space is 5, and the fault is
    // reported at 6.
    const QList<std::pair<std::function<void(TTransferFileFormat&)>, QString>> rows{
        {[](TTransferFileFormat& f) { f.Name = QStringLiteral("  "); }, QStringLiteral("Podaj nazwę formatu.")},
        {[](TTransferFileFormat& f) { f.Name = QString(101, u'n'); },
         QStringLiteral("Nazwa formatu może mieć najwyżej 100 znaków.")},
        {[](TTransferFileFormat& f) { f.FileExtension = QString(11, u'a'); },
         QStringLiteral("Podaj rozszerzenie pliku (do 10 znaków), np. pli lub csv.")},
        {[](TTransferFileFormat& f) { f.FileExtension = QStringLiteral("."); },
         QStringLiteral("Podaj rozszerzenie pliku (do 10 znaków), np. pli lub csv.")},
        {[](TTransferFileFormat& f) { f.LineTemplate = QStringLiteral(" \r\n"); },
         QStringLiteral("Podaj szablon pozycji (przelewu).")},
        {[](TTransferFileFormat& f) { f.HeaderTemplate = QStringLiteral("{KWOTA}"); },
         QStringLiteral("Nagłówek - Znak 1: Mnemonik {KWOTA} można użyć tylko w szablonie pozycji.")},
        {[](TTransferFileFormat& f) { f.LineTemplate = QStringLiteral("{LP} {NUMER_FAKTURY|MAX}"); },
         QStringLiteral("Pozycja - Znak 6: Modyfikator MAX wymaga liczby (np. MAX:35).")},
        {[](TTransferFileFormat& f) { f.FooterTemplate = QStringLiteral("}"); },
         QStringLiteral("Stopka - Znak 1: pojedynczy znak \"}\" - użyj }} dla znaku }.")},
        {[](TTransferFileFormat& f) { f.FileExtension = QStringLiteral("p.li"); },
         QStringLiteral("Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry.")},
        {[](TTransferFileFormat& f) { f.FileExtension = QStringLiteral("pl-i"); },
         QStringLiteral("Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry.")},
        {[](TTransferFileFormat& f) { f.FileExtension = QStringLiteral("żółw"); },
         QStringLiteral("Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry.")},
    };
    for (const auto& [change, message] : rows) {
        TTransferFileFormat f = Plain(QStringLiteral("{LP}"));
        change(f);
        EXPECT_EQ(Str(ValidateMessage(f)), Str(message));
    }
    // KWOTA_VAT is accepted in the line template, and the extension passes with capitals, a digit
    // and an underscore. Lowering the case is the work of Normalized, not of the validation.
    TTransferFileFormat upper = Plain(QStringLiteral("{KWOTA_VAT|FORMAT:GR}"));
    upper.FileExtension = QStringLiteral("CSV_2");
    EXPECT_EQ(Str(ValidateMessage(upper)), "");
    EXPECT_EQ(TTransferFileFormatHelper::Normalized(upper).FileExtension, QStringLiteral("csv_2"));
}

TEST(BankFileRender, FormatRecordHelpers)
{
    const TTransferFileFormats builtIns = BuiltInTransferFormats();
    // The search ignores letter case, Polish letters included, and the spaces around the name.
    EXPECT_EQ(TTransferFileFormatHelper::IndexOfName(builtIns, QStringLiteral(" csv (EXCEL, ŚREDNIK) ")), 1);
    EXPECT_EQ(TTransferFileFormatHelper::IndexOfName(builtIns, QStringLiteral("brak")), -1);
    const TTransferFileFormat copy = TTransferFileFormatHelper::CopyAs(builtIns[0], QStringLiteral("Kopia"));
    // A copy of a built-in format keeps the templates but no longer counts as built in.
    EXPECT_FALSE(copy.BuiltIn);
    EXPECT_EQ(copy.LineTemplate, builtIns[0].LineTemplate);
    // An unknown value gets the caption of a fallback, whereas FromCode below throws. The codes 5
    // and 2 are the first ones past the valid ranges.
    EXPECT_EQ(TTransferEncodingHelper::Caption(TTransferEncoding(7)), QStringLiteral("ASCII (bez polskich znaków)"));
    EXPECT_EQ(TTransferLineBreakHelper::Caption(TTransferLineBreak(5)), QStringLiteral("CR LF (Windows)"));
    EXPECT_THROW(TTransferEncodingHelper::FromCode(5), EArgumentOutOfRangeException);
    EXPECT_THROW(TTransferLineBreakHelper::FromCode(2), EArgumentOutOfRangeException);
    // The check digits, here 61, are calculated and put in front of the 8-digit bank part and the
    // 16-digit account part, giving 26 digits.
    EXPECT_EQ(SampleAccountNumber(QStringLiteral("10901014"), QStringLiteral("0000071219812874")),
              QStringLiteral("61109010140000071219812874"));
}

TEST(BankFileRender, ControlCharactersNeitherPassValidationNorReachTheFile)
{
    struct Case {
        const char* Name;
        QString Text;
    };
    const Case cases[] = {
        {"CR", QStringLiteral("Pensja\r110,X")},
        {"CR LF", QStringLiteral("Pensja\r\n110,X")},
        {"LF", QStringLiteral("Pensja\n110,X")},
        {"NUL", QStringLiteral("Pensja") + QChar(u'\0') + QStringLiteral("X")},
        {"tab", QStringLiteral("Pensja\tX")},
        {"unit separator", QStringLiteral("Pensja\x1FX")},
        {"next line", QStringLiteral("Pensja") + QChar(0x85) + QStringLiteral("X")},
    };
    using Setter = void (*)(TTransfer&, const QString&);
    const struct {
        const char* Name;
        Setter Set;
        // Tells whether the CSV format writes this field at all. The address is not in that file,
        // so looking for its text there would fail.
        bool InCsv;
    } fields[] = {
        {"title", [](TTransfer& t, const QString& s) { t.Title = s; }, true},
        {"recipient name", [](TTransfer& t, const QString& s) { t.RecipientName = s; }, true},
        {"address", [](TTransfer& t, const QString& s) { t.RecipientAddress2 = s; }, false},
    };
    for (const Case& c : cases)
        for (const auto& field : fields) {
            SCOPED_TRACE(std::string(c.Name) + " in the " + field.Name);
            // A fresh sample for each combination, so that one changed field can't influence the
            // next check.
            TTransferExportData data = SampleExportData();
            field.Set(data.Transfers[0], c.Text);
            EXPECT_FALSE(ValidateTransfer(data.Transfers[0]).IsValid());
            // A record stored before the check, or text from elsewhere, is
            // still written as one record: the control character is a space.
            for (TTransferFileFormat format : BuiltInTransferFormats()) {
                format.Encoding = teUtf8;
                format.LineBreak = tlbCrLf;
                const QByteArray bytes = EncodeTransferFile(format, data);
                const QList<QByteArray> records = bytes.split('\n');
                // The pli format has one record for each of the three transfers, and the CSV
                // format adds a header: 3 and 4. A control character that got through as a line
                // break would raise the count.
                const int expected = int(data.Transfers.size()) + (format.FileExtension == u"pli" ? 0 : 1);
                EXPECT_EQ(records.size(), expected + 1) << format.Name.toStdString();  // the last is empty
                EXPECT_EQ(bytes.count('\r'), expected) << format.Name.toStdString();
                EXPECT_FALSE(bytes.contains('\0')) << format.Name.toStdString();
                for (const char b : bytes)
                    if (b != '\r' && b != '\n')
                        EXPECT_FALSE((b >= 0 && b < 0x20) || b == 0x7F) << format.Name.toStdString() << " " << int(b);
                // The next line character U+0085 takes two bytes in UTF-8, both above 0x7F, so the
                // loop above does not notice it and it needs a check of its own.
                EXPECT_FALSE(bytes.contains("\xC2\x85")) << format.Name.toStdString();
                if (format.FileExtension == u"pli" || field.InCsv)
                    EXPECT_TRUE(bytes.contains("Pensja")) << format.Name.toStdString();
            }
        }
}
