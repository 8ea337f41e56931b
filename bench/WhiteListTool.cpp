// A small command-line program for timing whole processes side by side with
// xz and 7z on the same files, and for making large white-list fixtures:
//
//   pelvo_whitelist_tool lzma2 <dictionary property byte> <raw LZMA2 file>   decoded bytes to stdout
//   pelvo_whitelist_tool 7z <archive>                                       every entry to stdout
//   pelvo_whitelist_tool makelist <keys> <folder>                           YYYYMMDD.json and its .sha512sum
//   pelvo_whitelist_tool convert <archive> <store>                          the store file; prints counts and peak memory
//   pelvo_whitelist_tool check <folder>                                      median time of one account check with its log row
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "transfers/uWhiteListFlatFile.h"
#include "transfers/uWhiteListRepository.h"
#include "transfers/uWhiteListService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

#include <openssl/evp.h>

namespace {

void ToStdout(TStream& stream)
{
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        const qint32 n = stream.Read(buffer.get(), 1 << 20);
        if (n <= 0)
            break;
        std::fwrite(buffer.get(), 1, size_t(n), stdout);
    }
}

// The peak resident memory of this process in KiB.
qint64 PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A list of `count` distinct active keys (a tenth exempt), each the SHA-512
// of its number, in the Ministry's layout.
int MakeList(qint64 count, const QString& folder)
{
    QDir().mkpath(folder);
    const QString name = QStringLiteral("20240115.json");
    QFile json(QDir(folder).filePath(name));
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(sha, EVP_sha512(), nullptr);
    QByteArray block;
    auto put = [&](const QByteArray& bytes, bool flush = false) {
        block += bytes;
        if (block.size() > (8 << 20) || flush) {
            EVP_DigestUpdate(sha, block.constData(), size_t(block.size()));
            json.write(block);
            block.clear();
        }
    };
    put("{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":\"5000\",\"schemat\":\"RRRRMMDDNNNNNNNNNNBBBBBBBBBBBBBBBBBBBBBBBBBB\"},\n");
    const qint64 exempt = count / 10;
    for (int section = 0; section < 2; ++section) {
        put(section == 0 ? "\"skrotyPodatnikowCzynnych\":[\n" : "],\n\"skrotyPodatnikowZwolnionych\":[\n");
        const qint64 from = section == 0 ? exempt : 0, to = section == 0 ? count : exempt;
        for (qint64 i = from; i < to; ++i) {
            unsigned char digest[64];
            const QByteArray text = QByteArray::number(i);
            EVP_Digest(text.constData(), size_t(text.size()), digest, nullptr, EVP_sha512(), nullptr);
            put((i == from ? "\"" : ",\n\"") + QByteArray(reinterpret_cast<const char*>(digest), 64).toHex() + '"');
        }
    }
    put("],\n\"maski\":[\"6110901014YYYYXXXXXXXXYYYY\"]}\n", true);
    unsigned char digest[64];
    EVP_DigestFinal_ex(sha, digest, nullptr);
    EVP_MD_CTX_free(sha);
    QFile sum(json.fileName() + QStringLiteral(".sha512sum"));
    if (!sum.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    sum.write(QByteArray(reinterpret_cast<const char*>(digest), 64).toHex() + "  " + name.toUtf8() + "\n");
    return 0;
}

// A store of a million keys with 5000 hash passes in `folder`, then 200
// checks of an account found through its bank's mask, each with its row in
// the check log of a SQLite database in the same folder.
int CheckTimes(const QString& folder)
{
    const QDate day(2024, 1, 15);
    QDir().mkpath(folder);
    QFile::remove(QDir(folder).filePath(QStringLiteral("b.db")));
    RegisterWhiteListSchemaSteps(TDbMigrator::Global());
    TdmDatabase db;
    if (!db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + QDir(folder).filePath(QStringLiteral("b.db"))))
        return 2;
    TWhiteListRepository repository(&db);
    repository.CreateSchema();
    TWhiteListService service(&repository, nullptr, folder);
    service.Clock = [day] { return QDateTime(day, QTime(12, 0)); };
    const QString nip = QStringLiteral("5260250274");
    QString account;
    for (int cc = 0; cc < 100 && account.isEmpty(); ++cc) {
        const QString a = QStringLiteral("%1").arg(cc, 2, 10, QLatin1Char('0')) + QStringLiteral("109010145555000000001234");
        if (IsValidNrb(a))
            account = a;
    }
    const QString mask = QStringLiteral("XX10901014YYYYXXXXXXXXXXXX");
    TWhiteListStoreBuilder builder;
    builder.SetHeader(day, 5000);
    for (int i = 0; i < 1000000; ++i)
        builder.AddHash(wssActive, QString::fromLatin1(
                                       QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toHex()));
    builder.AddHash(wssActive, WhiteListKeyText(day, nip, ApplyWhiteListMask(account, mask), 5000));
    builder.AddMask(mask);
    builder.SaveToFile(service.StoreFileName(day));
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        const TWhiteListCheck check = service.Check(nip, account, day, QStringLiteral("Przelew"));
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (check.Mask.isEmpty())
            return 3;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("sprawdzenie rachunku z zapisem: mediana %.2f ms, najkrócej %.2f ms, najdłużej %.2f ms\n", ms[ms.size() / 2],
                ms.front(), ms.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("lzma2")) {
            QFile file(args[3]);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            TDeviceStream source(&file);
            TLzmaDecoderStream decoder(&source, TLzmaMethod::lmLzma2, QByteArray(1, char(args[2].toInt())), -1);
            ToStdout(decoder);
            return 0;
        }
        if (args.size() == 3 && args[1] == QLatin1String("7z")) {
            QFile file(args[2]);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            TDeviceStream source(&file);
            TSevenZipReader reader(&source);
            reader.Extract([](const TSevenZipEntry&, TStream& data) { ToStdout(data); });
            return 0;
        }
        if (args.size() == 4 && args[1] == QLatin1String("makelist"))
            return MakeList(args[2].toLongLong(), args[3]);
        if (args.size() == 3 && args[1] == QLatin1String("check"))
            return CheckTimes(args[2]);
        if (args.size() == 4 && args[1] == QLatin1String("convert")) {
            const TWhiteListFileInfo info = TWhiteListFlatFile::ProcessArchiveFile(args[2], args[3], QDate(), {});
            std::printf("%s\nszczyt pamięci: %lld KiB\n", qPrintable(info.Description()), PeakKiB());
            return 0;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::fprintf(stderr, "Użycie: lzma2 <bajt słownika> <plik> | 7z <archiwum> | makelist <liczba> <katalog> | "
                         "convert <archiwum> <plik danych> | check <katalog>\n");
    return 2;
}
