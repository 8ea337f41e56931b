// Larger streams than the committed fixtures, made at test time by the real
// tools when they are installed (skipped otherwise): LZMA2 with stored chunks
// and state resets between packed chunks, multithreaded 7-Zip output with
// dictionary resets and stored blocks, and a 64 MiB window whose data wraps
// around a small one.
#include "tests/common/ExternalTool.h"
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"
#include "tests/formats/LzmaTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace LzmaTest;

namespace {

// Text-like runs (compressible, with repeats far apart) between runs of
// noise (stored by the encoders), from a fixed seed.
QByteArray SampleData(int blocks, int textWords, int noiseBytes)
{
    static const char* const words[] = {"podatnik", "czynny", "zwolniony", "rachunek", "NIP", "maska", "wykaz",
                                        "bank",     "przelew", "skrót",    "dzień",    "2024"};
    // The standard fixes what mt19937 returns for a seed, and the code takes plain remainders of
    // it instead of a distribution, whose results vary between libraries, so the same arguments
    // give the same bytes everywhere.
    std::mt19937 random(7);
    QByteArray data;
    for (int b = 0; b < blocks; ++b) {
        for (int w = 0; w < textWords; ++w) {
            data.append(words[random() % std::size(words)]);
            data.append(QByteArray::number(int(random() % 1000)));
            data.append(' ');
        }
        for (int i = 0; i < noiseBytes; ++i)
            data.append(char(random() & 0xFF));
    }
    return data;
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    // The file is closed when this local goes out of scope, so the data is on disk before the
    // caller starts a tool on it.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool RunTool(const QString& program, const QStringList& arguments, const QString& workDir)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    TestTools::RequireTool(program);
    process.start(program, arguments);
    // The -1 lifts the default limit of 30 seconds. A program that never started also makes
    // waitForFinished return false, so its exit code is not consulted.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        // A fatal ASSERT needs a void function, so the failure is only recorded here and the
        // caller's ASSERT_TRUE on the result ends the test.
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// The control bytes of an LZMA2 stream's chunks, each reduced to its kind:
// 0 end, 1/2 stored, 0x80/0xA0/0xC0/0xE0 packed with its reset level.
QSet<int> ChunkKinds(const QByteArray& s)
{
    QSet<int> kinds;
    for (qsizetype p = 0; p < s.size();) {
        const int c = quint8(s[p]);
        if (c == 0 || p + 3 > s.size())
            break;
        if (c == 1 || c == 2) {
            kinds.insert(c);
            // Sizes are stored less one, high byte first: 02 00 04 is a three-byte chunk header
            // with five bytes of data, so the step is 3 + 4 + 1 = 8.
            p += 3 + ((quint8(s[p + 1]) << 8) | quint8(s[p + 2])) + 1;
            continue;
        }
        // The low five bits belong to the unpacked size and are masked off, so 0xE1 counts as
        // 0xE0.
        kinds.insert(c & 0xE0);
        // From 0xC0 up a property byte follows the five-byte chunk header. Bytes 3 and 4 hold the
        // packed size less one, which is what has to be skipped, not the unpacked size in bytes 1
        // and 2.
        p += 5 + (c >= 0xC0 ? 1 : 0) + ((quint8(s[p + 3]) << 8) | quint8(s[p + 4])) + 1;
    }
    return kinds;
}

}  // namespace

TEST(LzmaRealToolsTest, XzStreamsWithStoredChunksAndLargeWindows)
{
    const QString xz = TestTools::RequireTool(QStringLiteral("xz"));
    if (xz.isEmpty())
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A noise run of 140000 bytes is longer than two stored chunks of 64 KiB. The whole is about
    // 600 KB, far below the 64 MiB window of the second case.
    const QByteArray plain = SampleData(3, 6000, 140000);
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("plain.bin")), plain));
    const struct {
        const char* Options;
        // The dictionary size as LZMA2 encodes it, (2 | (p & 1)) << (p / 2 + 11): 0 gives 2 << 11
        // = 4 KiB and 28 gives 2 << 25 = 64 MiB. It must agree with Options, because a raw stream
        // has no header to carry it.
        quint8 Property;
        QSet<int> Kinds;
    } cases[] = {
        // A 4 KiB window: the data wraps around it hundreds of times.
        {"dict=4KiB", 0, {0xE0, 0x02, 0xA0}},
        {"preset=9,dict=64MiB", 28, {0xE0, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        const QString packedName = dir.filePath(QStringLiteral("packed.lzma2"));
        // The redirection needs a shell, and the quotes keep a path with spaces in one piece. Each
        // round overwrites the packed file of the one before.
        ASSERT_TRUE(RunTool(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("\"%1\" --format=raw --lzma2=%2 -c plain.bin > packed.lzma2")
                                                   .arg(xz, QString::fromLatin1(c.Options))},
                        dir.path()));
        QFile packedFile(packedName);
        ASSERT_TRUE(packedFile.open(QIODevice::ReadOnly));
        const QByteArray packed = packedFile.readAll();
        // Only a subset is required. Without this check the test could pass on a stream that never
        // reaches the chunk kinds it is meant for.
        EXPECT_TRUE(ChunkKinds(packed).contains(c.Kinds));
        for (const qint64 size : {qint64(-1), qint64(plain.size())}) {
            // readAll above and the decoder of the previous round leave the file position further
            // on.
            packedFile.seek(0);
            TDeviceStream source(&packedFile);
            TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, QByteArray(1, char(c.Property)), size);
            // 100000 bytes exceed both the 4 KiB window and a stored chunk, while 13 bytes make
            // the decoder stop and resume inside one. EXPECT_TRUE keeps a mismatch from printing
            // the whole data.
            EXPECT_TRUE(ReadInPieces(decoder, {100000, 13}) == plain);
        }
    }
}

TEST(LzmaRealToolsTest, MultithreadedSevenZipWithDictionaryResets)
{
    const QString sevenZip = TestTools::RequireTool(QStringLiteral("7z"));
    if (sevenZip.isEmpty())
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Roughly 1 MB, so the data spans several of the 256 KiB blocks asked for below.
    const QByteArray first = SampleData(4, 20000, 70000);
    const QByteArray second = SampleData(1, 500, 100);
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("a.bin")), first));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("b.bin")), second));
    const QStringList methods = {QStringLiteral("-m0=LZMA2:d=256k:c=256k"), QStringLiteral("-m0=LZMA:d=64m")};
    for (const QString& method : methods) {
        SCOPED_TRACE(method.toStdString());
        // The command `a` updates an archive that already exists, so the one made with the
        // previous method has to go first.
        QFile::remove(dir.filePath(QStringLiteral("t.7z")));
        ASSERT_TRUE(RunTool(sevenZip,
                        {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-mmt=4"), method,
                         QStringLiteral("t.7z"), QStringLiteral("a.bin"), QStringLiteral("b.bin")},
                        dir.path()));
        QFile archiveFile(dir.filePath(QStringLiteral("t.7z")));
        ASSERT_TRUE(archiveFile.open(QIODevice::ReadOnly));
        TDeviceStream archive(&archiveFile);
        TSevenZipReader reader(&archive);
        QMap<QString, QByteArray> files;
        reader.Extract([&](const TSevenZipEntry& e, TStream& data) { files[e.Name] = ReadInPieces(data, {65536, 5}); });
        // A name the reader did not report yields an empty array here and fails the comparison.
        EXPECT_TRUE(files.value(QStringLiteral("a.bin")) == first);
        EXPECT_TRUE(files.value(QStringLiteral("b.bin")) == second);
    }
}
