// A small command-line program for timing whole processes side by side with
// xz and 7z on the same files, and for making large white-list fixtures:
//
//   pelvo_whitelist_tool lzma2 <dictionary property byte> <raw LZMA2 file>   decoded bytes to stdout
//   pelvo_whitelist_tool 7z <archive>                                       every entry to stdout
//   pelvo_whitelist_tool makelist <keys> <folder>                           YYYYMMDD.json and its .sha512sum
//   pelvo_whitelist_tool convert <archive> <store>                          the store file; prints counts and peak memory
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"
#include "transfers/uWhiteListFlatFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdio>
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
                         "convert <archiwum> <plik danych>\n");
    return 2;
}
