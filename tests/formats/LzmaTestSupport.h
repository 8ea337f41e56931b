#pragma once
// Shared helpers of the LZMA and 7z tests: the fixtures made by
// tests/data/formats/lzma/make_fixtures.sh, their manifest, and reading a
// stream whole in uneven pieces.

#include "formats/uStream.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zlib.h>

#include <functional>
#include <string>

namespace LzmaTest {

inline QString FixturePath(const QString& name)
{
    return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/formats/lzma/") + name;
}

inline QByteArray Fixture(const QString& name)
{
    QFile file(FixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline quint32 Crc32(const QByteArray& data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// One raw stream of the manifest: its unpacked size, the CRC-32 of the
// unpacked bytes and the properties the decoder needs.
struct TManifestRow {
    QString Name;
    qint64 Size = 0;
    quint32 Crc = 0;
    QByteArray Properties;
};

inline QList<TManifestRow> Manifest()
{
    QList<TManifestRow> rows;
    const QList<QByteArray> lines = Fixture(QStringLiteral("manifest.txt")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.split(' ');
        if (cells.size() != 4)
            continue;
        rows.append({QString::fromLatin1(cells[0]), cells[1].toLongLong(), cells[2].toUInt(nullptr, 16),
                     QByteArray::fromHex(cells[3])});
    }
    return rows;
}

// The packed bytes of a raw fixture: an .lzma file carries a 13-byte header
// (5 property bytes, 8 bytes of size) before them.
inline QByteArray PackedBytes(const TManifestRow& row)
{
    const QByteArray file = Fixture(row.Name);
    return row.Name.endsWith(QLatin1String(".lzma")) ? file.mid(13) : file;
}

// Reads a stream to its end in pieces whose sizes cycle through `pieces`;
// `limit` stops a runaway stream.
inline QByteArray ReadInPieces(TStream& stream, const QList<qint32>& pieces = {65536}, qint64 limit = 1 << 28)
{
    QByteArray result;
    QByteArray buffer;
    for (qsizetype i = 0; result.size() < limit; ++i) {
        const qint32 piece = pieces[i % pieces.size()];
        buffer.resize(piece);
        const qint32 n = stream.Read(buffer.data(), piece);
        if (n <= 0)
            break;
        result.append(buffer.constData(), n);
    }
    return result;
}

// The message of the Exception a call raises, empty when it raises none; as
// UTF-8, so that a failed comparison prints readable Polish text.
inline std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.message().toStdString();
    }
    return std::string();
}

}  // namespace LzmaTest
