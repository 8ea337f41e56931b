// Large fixtures made at run time, outside the normal test run: they run
// only under `PELVO_PERF_TESTS=1 ctest -L perf` (label "perf"). A list of
// 15 million keys packed by multithreaded 7z is converted into the store,
// with the peak memory of the process held to 16 bytes a key plus 20 % and a
// fixed amount; a 200 MB literal-heavy file packed by multithreaded 7z (many
// LZMA2 chunks and dictionary resets) decodes to the same bytes.
#include "tests/common/ExternalTool.h"
#include "formats/uSevenZipReader.h"
#include "transfers/uWhiteListFlatFile.h"
#include "tests/transfers/WhiteListTestSupport.h"

#include <openssl/evp.h>

#include <random>

namespace {

// The value has to be exactly "1". With the variable unset, or set to any other text, both tests
// below report themselves as skipped instead of passing.
bool PerfWanted() { return qEnvironmentVariable("PELVO_PERF_TESTS") == QLatin1String("1"); }

// Takes the peak resident size from the "VmHWM:" line, which gives it in kB: "VmHWM:   2048 kB"
// loses its six-character label, is trimmed, and its first word 2048 times 1024 gives 2097152
// bytes. The mark covers the life of the process and does not fall when memory is freed. Where the
// file or the line is absent the result is -1.
qint64 PeakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Runs 7z inside the folder, so that names can be passed without a path. There is no time limit,
// since packing gigabytes may take minutes. The exit status is tested before the exit code because
// the code means nothing after a crash.
bool Run7z(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    TestTools::RequireTool(QStringLiteral("7z"));
    p.start(QStringLiteral("7z"), args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(WhiteListPerfTest, ConvertsFifteenMillionKeysInBoundedMemory)
{
    if (!PerfWanted())
        GTEST_SKIP() << "PELVO_PERF_TESTS=1 ctest -L perf";
    constexpr qint64 Keys = 15000000;
    QTemporaryDir dir;
    const QString name = QStringLiteral("20240115.json");
    {
        // The enclosing block closes the file before 7z starts, so buffered bytes are on disk by
        // then.
        QFile json(dir.filePath(name));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        EVP_MD_CTX* sha = EVP_MD_CTX_new();
        EVP_DigestInit_ex(sha, EVP_sha512(), nullptr);
        QByteArray block = "{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":5000},"
                           "\"skrotyPodatnikowCzynnych\":[";
        // Key i is the plain SHA-512 of the decimal text of i, so the test can later work out a
        // key it knows to be in the list.
        for (qint64 i = 0; i < Keys; ++i) {
            unsigned char digest[64];
            const QByteArray text = QByteArray::number(i);
            EVP_Digest(text.constData(), size_t(text.size()), digest, nullptr, EVP_sha512(), nullptr);
            block += (i ? ",\n\"" : "\n\"") + QByteArray(reinterpret_cast<const char*>(digest), 64).toHex() + '"';
            // Writes out at just over 8 MiB. One key takes 132 bytes with its quotes and
            // separator, about 1.98 GB in all; holding that text in memory would raise the peak
            // that is measured later.
            if (block.size() > (8 << 20) || i + 1 == Keys) {
                if (i + 1 == Keys)
                    block += "],\"skrotyPodatnikowZwolnionych\":[],\"maski\":[]}\n";
                // The running digest takes the same blocks as the file, which saves reading the
                // file again for its checksum.
                EVP_DigestUpdate(sha, block.constData(), size_t(block.size()));
                ASSERT_EQ(json.write(block), block.size());
                block.clear();
            }
        }
        unsigned char digest[64];
        EVP_DigestFinal_ex(sha, digest, nullptr);
        EVP_MD_CTX_free(sha);
        WriteFile(dir.filePath(name + QStringLiteral(".sha512sum")),
                  QByteArray(reinterpret_cast<const char*>(digest), 64).toHex() + "  " + name.toUtf8() + "\n");
    }
    ASSERT_TRUE(Run7z(dir.path(), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-mx=1"),
                                   QStringLiteral("-mmt=6"), QStringLiteral("wykaz.7z"), name,
                                   name + QStringLiteral(".sha512sum")}));
    // From here the list exists only inside the archive, and about 2 GB of disk is free again.
    QFile::remove(dir.filePath(name));

    // Making the fixture has already raised the mark, so the bound is counted from this value.
    // Under the address sanitizer the comparison is left out and the variable has no reader.
    [[maybe_unused]] const qint64 before = PeakBytes();
    const TWhiteListFileInfo info = TWhiteListFlatFile::ProcessArchiveFile(
        dir.filePath(QStringLiteral("wykaz.7z")), dir.filePath(QStringLiteral("20240115.qirwl")), QDate(2024, 1, 15), {});
    EXPECT_EQ(info.ActiveCount, Keys);
    TWhiteListStore store(dir.filePath(QStringLiteral("20240115.qirwl")));
    TWhiteListSection section;
    // 12345 is below the 15 million numbers hashed above, so its key must be found.
    EXPECT_TRUE(store.Find(QString::fromLatin1(QCryptographicHash::hash("12345", QCryptographicHash::Sha512).toHex()),
                           section));
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine keeps freed blocks resident; the bound holds
    // for the plain build.
    const qint64 fixed = 96ll << 20;
    // 15000000 * 16 * 12 / 10 is 288000000 bytes, plus 96 MiB, on top of the earlier peak. An
    // unreadable earlier peak of -1 counts as zero.
    EXPECT_LT(PeakBytes(), std::max(before, qint64(0)) + Keys * 16 * 12 / 10 + fixed)
        << "peak " << PeakBytes() / (1 << 20) << " MiB";
#endif
    std::printf("szczyt pamięci procesu: %lld MiB\n", PeakBytes() >> 20);
}

TEST(WhiteListPerfTest, DecodesALargeMultithreadedArchive)
{
    if (!PerfWanted())
        GTEST_SKIP() << "PELVO_PERF_TESTS=1 ctest -L perf";
    QTemporaryDir dir;
    // Literal-heavy: random hex digits with now and then a repeated line.
    std::mt19937_64 random(7);
    // The generator has a fixed seed, so each run packs the same text.
    QByteArray plain;
    plain.reserve(200 << 20);
    const char* hex = "0123456789abcdef";
    // A pass adds 130 bytes, or 144 with the repeated text, so the result can end slightly past
    // 200 MiB.
    while (plain.size() < (200 << 20)) {
        for (int i = 0; i < 128; ++i)
            plain += hex[random() & 15];
        plain += random() % 50 == 0 ? QByteArray(",\n\"abcdefabcdef\"") : QByteArray(",\n");
    }
    WriteFile(dir.filePath(QStringLiteral("duzy.txt")), plain);
    // The 4 MiB dictionary is a fiftieth of the text, so the decoder cannot pass by keeping to one
    // window.
    ASSERT_TRUE(Run7z(dir.path(), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=LZMA2:d=4m"),
                                   QStringLiteral("-mx=3"), QStringLiteral("-mmt=6"), QStringLiteral("a.7z"),
                                   QStringLiteral("duzy.txt")}));
    QFile file(dir.filePath(QStringLiteral("a.7z")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TDeviceStream source(&file);
    TSevenZipReader reader(&source);
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // The data is hashed in pieces of up to 1 MiB until Read returns zero, so no second full copy
    // of the text is needed for the comparison.
    reader.Extract([&](const TSevenZipEntry&, TStream& data) {
        QByteArray buffer(1 << 20, '\0');
        for (qint32 n; (n = data.Read(buffer.data(), buffer.size())) > 0;)
            sha.addData(QByteArrayView(buffer.constData(), n));
    });
    EXPECT_EQ(sha.result(), QCryptographicHash::hash(plain, QCryptographicHash::Sha256));
}

}  // namespace
