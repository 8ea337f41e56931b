// The streamed ZIP writer and reader of files on disk: what the writer makes
// is read by the in-memory reader and by real tools, what real tools make is
// read by the streamed reader, and damage is caught by the CRC check.
#include "tests/common/ExternalTool.h"
#include "formats/uZipFileReader.h"
#include "formats/uZipFileWriter.h"
#include "formats/uZipReader.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the full path. The file is closed when f goes out of scope, so the bytes are on disk
// before the caller uses the path. An existing file of that name is replaced, which lets loops
// reuse one name.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// A failed open is recorded as a test failure but does not stop the test; the result is then
// empty.
QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Returns the tool's exit code, or -1 if it did not start or finish, so a comparison with 0 covers
// both. There is no time limit. An empty workDir keeps the directory of the test process.
int RunTool(const QString& program, const QStringList& args, const QString& workDir = QString())
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    TestTools::RequireTool(program);
    p.start(program, args);
    return p.waitForFinished(-1) ? p.exitCode() : -1;
}

// Several blocks of data that deflate well, and some that do not.
QByteArray SampleData()
{
    // The text part comes to about 2.9 MB, the noise adds 1.5 MB.
    QByteArray data;
    for (int i = 0; i < 120000; ++i)
        data += "wiersz " + QByteArray::number(i) + " zażółć\n";
    QByteArray noise(1500000, '\0');
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (char& c : noise)
        c = char(gen.bounded(256));
    return data + noise;
}

TEST(ZipFileStream, WrittenArchiveIsReadByBothReadersAndByTools)
{
    QTemporaryDir dir;
    for (const bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "ZIP64" : "ZIP 2.0");
    const QByteArray big = SampleData();
    const QString bigFile = WriteFile(dir, QStringLiteral("duzy.bin"), big);
    const QString emptyFile = WriteFile(dir, QStringLiteral("pusty.txt"), QByteArray());
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    {
        // The inner scope closes the file before the tools and readers open it. The writer is
        // declared after it and so is destroyed first, while its device still exists.
        QFile out(archive);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        TZipFileWriter writer(&out, 6, zip64);
        // -1 tells a callback that was not called from one that reported 0 bytes.
        qint64 lastDone = -1;
        writer.AddFile(QStringLiteral("katalog/duży.bin"), bigFile, [&](qint64 done, qint64 total) {
            EXPECT_EQ(total, big.size());
            lastDone = done;
        });
        EXPECT_EQ(lastDone, big.size());
        writer.AddFile(QStringLiteral("pusty.txt"), emptyFile);
        writer.Finish();
    }
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}), 0);
    EXPECT_EQ(RunTool(QStringLiteral("7z"), {QStringLiteral("t"), archive}), 0);

    if (!zip64) {  // the in-memory reader takes no ZIP64
        const TZipReader memory(ReadFile(archive));
        ASSERT_EQ(memory.Count(), 2);
        EXPECT_EQ(memory.GetEntry(0).Name, QStringLiteral("katalog/duży.bin"));
        EXPECT_EQ(memory.Extract(0, QString()), big);
        EXPECT_TRUE(memory.Extract(1, QString()).isEmpty());
    }

    const TZipFileReader stream(archive);
    ASSERT_EQ(stream.Count(), 2);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    stream.ExtractTo(0, &out);
    EXPECT_EQ(out.data(), big);
    EXPECT_EQ(stream.GetEntry(0).Name, QStringLiteral("katalog/duży.bin"));
    EXPECT_NO_THROW(stream.CheckAll());
    }
}

// A file beyond 4 GB (a sparse file of zeros, cheap on disk): the entry and
// its sizes need ZIP64. Minutes of work, so only where PELVO_TEST_LARGE_ZIP
// is set.
TEST(ZipFileStream, FilesBeyondFourGigabytes)
{
    // True for a variable that is unset and for one set to an empty text.
    if (qEnvironmentVariableIsEmpty("PELVO_TEST_LARGE_ZIP"))
        GTEST_SKIP() << "PELVO_TEST_LARGE_ZIP is not set";
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("duzy.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4400 MiB are 4613734400 bytes, above the 4294967295 that a 32-bit size field can hold.
        // The cast comes before the shift because the product does not fit an int.
        ASSERT_TRUE(f.resize(qint64(4400) << 20));
        // The three bytes land exactly at the end and leave the size as it is. They differ from
        // the zeros before them, so a tail lost or misplaced changes the CRC.
        f.seek(f.size() - 3);
        f.write("end");
    }
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    {
        QFile out(archive);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        TZipFileWriter writer(&out, 1);
        writer.AddFile(QStringLiteral("duzy.bin"), big);
        writer.Finish();
    }
    const TZipFileReader reader(archive);
    ASSERT_EQ(reader.Count(), 1);
    // A size cut to 32 bits would read 318767104 here.
    EXPECT_EQ(reader.GetEntry(0).Size, qint64(4400) << 20);
    EXPECT_NO_THROW(reader.CheckAll());
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}), 0);
    EXPECT_EQ(RunTool(QStringLiteral("7z"), {QStringLiteral("t"), archive}), 0);
}

TEST(ZipFileStream, ReadsArchivesOfZipAndCatchesDamage)
{
    QTemporaryDir dir;
    const QByteArray data = SampleData().left(400000);
    WriteFile(dir, QStringLiteral("plik.txt"), data);
    WriteFile(dir, QStringLiteral("maly.txt"), QByteArrayLiteral("abc"));
    const QString archive = dir.filePath(QStringLiteral("z.zip"));
    // -0 stores the small file uncompressed; the other is deflated.
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("plik.txt")}, dir.path()), 0);
    // The second call adds to the existing archive, so plik.txt stays entry 0 and maly.txt becomes
    // entry 1. Running in the directory keeps the names free of a path.
    ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-q0"), archive, QStringLiteral("maly.txt")}, dir.path()), 0);
    const TZipFileReader reader(archive);
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetEntry(1).Method, 0);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    reader.ExtractTo(0, &out);
    EXPECT_EQ(out.data(), data);
    // Two entries make 0 and 1 the valid indexes; 2 is the first one outside.
    EXPECT_THROW(reader.GetEntry(2), ERangeError);

    const QByteArray bytes = ReadFile(archive);
    QByteArray flipped = bytes;
    // Offset 1000 is well behind the first local header, so the bit changes compressed data and
    // not the directory.
    flipped[1000] = char(flipped[1000] ^ 1);
    const QString damaged = WriteFile(dir, QStringLiteral("zmieniony.zip"), flipped);
    EXPECT_THROW(TZipFileReader(damaged).CheckAll(), EZipReaderError);
    // An empty file, one byte less than the 22-byte end record, half the archive, and all but its
    // last byte. The exception may come from opening or from CheckAll, as both are in the same
    // expression.
    for (const qint64 length : {qint64(0), qint64(21), qint64(bytes.size() / 2), qint64(bytes.size() - 1)}) {
        const QString truncated = WriteFile(dir, QStringLiteral("obciety.zip"), bytes.left(length));
        EXPECT_THROW(TZipFileReader(truncated).CheckAll(), EZipReaderError) << length;
    }
    EXPECT_THROW(TZipFileReader(dir.filePath(QStringLiteral("brak.zip"))), EZipReaderError);
}

TEST(ZipFileStream, WriterRefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    QBuffer closed;
    // The buffer was not opened, so the constructor itself must refuse it.
    EXPECT_THROW(TZipFileWriter writer(&closed), EZipWriterError);
    QFile out(dir.filePath(QStringLiteral("a.zip")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TZipFileWriter writer(&out);
    // A missing source file must not spoil the writer: Finish still has to succeed below.
    EXPECT_THROW(writer.AddFile(QStringLiteral("x"), dir.filePath(QStringLiteral("brak"))), EZipWriterError);
    writer.Finish();
    // The source file exists this time, so the refusal comes from the archive being finished
    // already.
    EXPECT_THROW(writer.AddFile(QStringLiteral("x"), out.fileName()), EZipWriterError);
}

}  // namespace
