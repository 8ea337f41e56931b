// Tiny archives that unpack into millions of rows, elements or documents are
// read within a bounded memory: each ends in one problem document that says
// in Polish what is too large. Each is read by a child process of this
// executable, which reports the growth of its peak memory during the read.

#include "ezla/uEzlaFiles.h"
#include "ezla/uEzlaXml.h"
#include "tests/ezla/EzlaCraftedArchives.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELVO_ASAN 1
#endif
#endif

namespace {

const char* ChildFile = "PELVO_EZLA_CHILD_FILE";

// A line "Name:   123 kB" of /proc/self/status, in kB; -1 when missing.
qint64 StatusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match =
        QRegularExpression(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(name)), QRegularExpression::MultilineOption)
            .match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

struct TChildRead {
    QString Output;
    qint64 GrowthKb = -1;
};

TChildRead ReadInChild(const QString& file)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildFile), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EzlaBoundsChild.*")});
    TChildRead read;
    if (!child.waitForFinished(-1)) {
        child.kill();
        child.waitForFinished();
        return read;
    }
    read.Output = QString::fromUtf8(child.readAll());
    const auto growth = QRegularExpression(QStringLiteral("WZROST_KB (\\d+)")).match(read.Output);
    if (growth.hasMatch())
        read.GrowthKb = growth.captured(1).toLongLong();
    return read;
}

}  // namespace

// Started only by the test below: reads the file and reports what it got and
// how much its peak memory grew meanwhile.
TEST(EzlaBoundsChild, ReadsTheFile)
{
    if (!qEnvironmentVariableIsSet(ChildFile))
        GTEST_SKIP() << "started only by the test of crafted archives";
#ifndef PELVO_ASAN
    // Should the bounds fail, the read ends in bad_alloc here instead of
    // taking gigabytes of a shared machine.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(StatusKb("VmSize") + 1536 * 1024) * 1024;
    setrlimit(RLIMIT_AS, &limit);
#endif
    // The peak so far is forgotten: what follows is the read's own.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    const qint64 before = StatusKb("VmRSS");
    try {
        const TEzlaDocuments documents = ReadEzlaFile(qEnvironmentVariable(ChildFile), QString());
        printf("DOKUMENTY %d\n", int(documents.size()));
        for (int i = 0; i < std::min<int>(3, int(documents.size())); ++i)
            printf("ZRODLO %s\nPROBLEM %s\n", documents[i].Source.toUtf8().constData(),
                   documents[i].Problem.toUtf8().constData());
    } catch (const EEzlaError& e) {
        printf("ODMOWA %s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        printf("BLAD %s\n", e.what());
    }
    printf("WZROST_KB %lld\n", std::max<qint64>(0, StatusKb("VmHWM") - before));
    fflush(stdout);
}

TEST(EzlaBounds, CraftedArchivesEndInOneProblemDocumentWithinABoundedMemory)
{
#ifdef PELVO_ASAN
    // The sanitizer keeps freed memory in quarantine and pads every block.
    const qint64 limitKb = 700 * 1024;
#else
    const qint64 limitKb = 300 * 1024;
#endif
    using namespace EzlaCrafted;
    const QString tooLarge = QStringLiteral(" jest za duży jak na plik e-ZLA z eZUS (");
    const QString tail = QStringLiteral(") - nie wczytano z niego zaświadczeń. Sprawdź, czy to właściwy plik, albo pobierz "
                                        "z eZUS zaświadczenia z krótszego okresu.");
    const struct {
        const char* Name;
        QByteArray Archive;
        const char16_t* Source;
        const char16_t* What;
    } cases[] = {
        {"wiersze.zip", MillionsOfRows(), u"wiersze.zip/lista.csv", u"ponad 10\u00A0000 wierszy"},
        {"elementy.zip", ElementsReport(1100000), u"elementy.zip/raport.xml", u"ponad 500\u00A0000 elementów XML"},
        {"duzy.zip", ElementsReport(50000000), u"duzy.zip/raport.xml", u"ponad 32 MB"},
        {"pola.zip", Archive({{QStringLiteral("lista.csv"), CsvHeader(), QByteArrayLiteral(";"), 900000,
                               QByteArrayLiteral("\n")}}),
         u"pola.zip/lista.csv", u"ponad 400\u00A0000 pól"},
        {"anulowane.zip",
         Archive({{QStringLiteral("kedu.xml"), QByteArrayLiteral("<KEDU>"), QByteArrayLiteral("<ZUSAZLA/>"), 10001,
                   QByteArrayLiteral("</KEDU>")}}),
         u"anulowane.zip/kedu.xml", u"ponad 10\u00A0000 zaświadczeń"},
        // Entries each within the bound, together beyond it: the archive as a whole.
        {"razem.zip",
         Archive({{QStringLiteral("a.xml"), QByteArrayLiteral("<KEDU>"), QByteArrayLiteral("<ZUSAZLA/>"), 6000,
                   QByteArrayLiteral("</KEDU>")},
                  {QStringLiteral("b.xml"), QByteArrayLiteral("<KEDU>"), QByteArrayLiteral("<ZUSAZLA/>"), 6000,
                   QByteArrayLiteral("</KEDU>")}}),
         u"razem.zip", u"ponad 10\u00A0000 zaświadczeń"},
    };
    EXPECT_LT(cases[0].Archive.size(), 8 * 1024);
    EXPECT_LT(cases[2].Archive.size(), 400 * 1024);
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Archive);
        out.close();
        const TChildRead read = ReadInChild(file);
        const QString source = QString::fromUtf16(c.Source);
        const QString expected = QStringLiteral("DOKUMENTY 1\nZRODLO %1\nPROBLEM Plik %1").arg(source) + tooLarge +
                                 QString::fromUtf16(c.What) + tail + u'\n';
        EXPECT_TRUE(read.Output.contains(expected)) << read.Output.toStdString();
        ASSERT_GE(read.GrowthKb, 0) << read.Output.toStdString();
        EXPECT_LT(read.GrowthKb, limitKb);
    }
}

TEST(EzlaBounds, ListsAndFilesWithinTheBoundsAreReadWhole)
{
    // A list of exactly the bound is a list like any other.
    QByteArray list = EzlaCrafted::CsvHeader();
    for (int i = 0; i < MaxEzlaDocuments; ++i)
        list += "ZY;" + QByteArray::number(i) + ";85010112345;2024-03-01;2024-03-05\r\n";
    const TEzlaDocuments documents = ReadEzlaData(list, QStringLiteral("lista.csv"), QString());
    ASSERT_EQ(documents.size(), MaxEzlaDocuments);
    EXPECT_TRUE(documents.last().Problem.isEmpty()) << documents.last().Problem.toStdString();

    bool reached = false;
    const QList<TCsvRow> rows = SplitCsv(QStringLiteral("a;b\nc;d\ne;f\n"), u';', {2, -1}, &reached);
    EXPECT_TRUE(reached);
    EXPECT_EQ(rows.size(), 2);
    SplitCsv(QStringLiteral("a;b\nc;d\n"), u';', {3, 5}, &reached);
    EXPECT_FALSE(reached);

    // The file itself above the bound is refused before it is read.
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("duzy.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MaxEzlaSourceBytes + 1));
    big.close();
    try {
        ReadEzlaFile(big.fileName(), QString());
        ADD_FAILURE() << "no refusal";
    } catch (const EEzlaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Plik %1 jest za duży jak na plik e-ZLA z eZUS (ponad 32 MB) - nie wczytano "
                                              "go. Sprawdź, czy to właściwy plik, albo pobierz z eZUS zaświadczenia z "
                                              "krótszego okresu.")
                                   .arg(big.fileName()));
    }
}
