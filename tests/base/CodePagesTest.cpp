/*
 * Checks the single-byte encoder and decoder against the iconv tool, which serves as an
 * independent reference. One test takes the bytes of two pages to text and back; the other pins
 * exact bytes, with a question mark for each character a page lacks.
 */
#include "tests/common/ExternalTool.h"
#include "base/uCodePages.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A crash or a non-zero exit gives a marker text, so the comparison fails visibly.
QString Iconv(const QByteArray& bytes, const char* codePage)
{
    QProcess iconv;
    TestTools::RequireTool(QStringLiteral("iconv"));
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(codePage), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    iconv.write(bytes);
    // iconv reads until its input ends; left open, the wait below, which has no time limit, would
    // not return.
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(-1) || iconv.exitCode() != 0)
        return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

// Every byte of both pages decodes as iconv reads it and encodes back to
// itself; the bytes Windows-1250 leaves undefined are U+FFFD on the way in.
TEST(CodePages, EveryByteAgreesWithIconvBothWays)
{
    const struct {
        TSingleByteCodePage Page;
        const char* Name;
        QList<quint8> Undefined;
    } pages[] = {{TSingleByteCodePage::Windows1250, "CP1250", {0x81, 0x83, 0x88, 0x90, 0x98}},
                 {TSingleByteCodePage::Cp852, "CP852", {}}};
    for (const auto& page : pages) {
        QByteArray defined;
        // Zero is left out, so Windows-1250 gives 255 - 5 = 250 bytes.
        for (int b = 1; b < 256; ++b)
            if (!page.Undefined.contains(quint8(b)))
                defined.append(char(b));
        const QString text = DecodeSingleByte(defined, page.Page);
        EXPECT_EQ(text, Iconv(defined, page.Name)) << page.Name;
        EXPECT_EQ(EncodeSingleByte(text, page.Page), defined) << page.Name;
        for (quint8 b : page.Undefined)
            EXPECT_EQ(DecodeSingleByte(QByteArray(1, char(b)), page.Page), QString(QChar(0xFFFD))) << page.Name;
    }
}

TEST(CodePages, CharactersAPageLacksBecomeQuestionMarks)
{
    const QString text = QStringLiteral("Łódź € ☺ ž");
    // The literal is split before "d", which would otherwise be read as another hex digit of \xF3.
    EXPECT_EQ(EncodeSingleByte(text, TSingleByteCodePage::Windows1250), QByteArray("\xA3\xF3" "d\x9F \x80 ? \x9E"));
    EXPECT_EQ(EncodeSingleByte(text, TSingleByteCodePage::Cp852), QByteArray("\x9D\xA2" "d\xAB ? ? \xA7"));
    EXPECT_EQ(EncodeSingleByte(text, TSingleByteCodePage::Ascii), QByteArray("??d? ? ? ?"));
}

}  // namespace
