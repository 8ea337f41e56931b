#pragma once
// Archives crafted at run time to unpack into far more than they weigh: a
// head, one piece repeated many times, a tail, deflated as a stream so that
// the unpacked text never exists in the test's memory. A few kilobytes of
// such an archive hold millions of CSV rows or XML elements.

#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

namespace EzlaCrafted {

struct TEntry {
    QString Name;
    QByteArray Head;
    QByteArray Piece;
    qint64 Repeat = 0;
    QByteArray Tail;
};

inline void Put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray& out, quint32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A ZIP archive (deflate, no data descriptors) of the entries.
inline QByteArray Archive(const QList<TEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const TEntry& e : entries) {
        z_stream zs{};
        deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        uLong crc = crc32(0, nullptr, 0);
        quint64 size = 0;
        // The piece is fed in blocks of many repetitions.
        QByteArray block;
        while (block.size() < 65536 && e.Piece.size() > 0)
            block += e.Piece;
        const qint64 perBlock = e.Piece.isEmpty() ? 0 : block.size() / e.Piece.size();
        auto feed = [&](const QByteArray& data, int flush) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
            size += quint64(data.size());
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
            zs.avail_in = uInt(data.size());
            char buffer[65536];
            for (;;) {
                zs.next_out = reinterpret_cast<Bytef*>(buffer);
                zs.avail_out = sizeof buffer;
                const int rc = deflate(&zs, flush);
                packed.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
                if (flush == Z_FINISH ? rc == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out != 0))
                    break;
            }
        };
        feed(e.Head, Z_NO_FLUSH);
        qint64 left = e.Repeat;
        while (left >= perBlock && perBlock > 0) {
            feed(block, Z_NO_FLUSH);
            left -= perBlock;
        }
        feed(e.Piece.repeated(left) + e.Tail, Z_FINISH);
        deflateEnd(&zs);

        const QByteArray name = e.Name.toUtf8();
        const quint32 offset = quint32(out.size());
        auto header = [&](QByteArray& to, bool centralRecord) {
            Put32(to, centralRecord ? 0x02014b50 : 0x04034b50);
            if (centralRecord)
                Put16(to, 20);
            Put16(to, 20);        // version needed
            Put16(to, 0x0800);    // UTF-8 names
            Put16(to, 8);         // deflate
            Put16(to, 0);         // time
            Put16(to, 0x5A21);    // date (2025-01-01)
            Put32(to, quint32(crc));
            Put32(to, quint32(packed.size()));
            Put32(to, quint32(size));
            Put16(to, quint32(name.size()));
            Put16(to, 0);         // extra
            if (centralRecord) {
                Put16(to, 0);     // comment
                Put16(to, 0);     // disk
                Put16(to, 0);     // internal attributes
                Put32(to, 0);     // external attributes
                Put32(to, offset);
            }
            to += name;
        };
        header(out, false);
        out += packed;
        header(central, true);
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint32(entries.size()));
    Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// The header of the portal's list, so that every further row is a document.
inline QByteArray CsvHeader()
{
    return QByteArrayLiteral("Seria;Numer;PESEL;Data pocz\xC4\x85tku niezdolno\xC5\x9B""ci;Data ko\xC5\x84""ca "
                             "niezdolno\xC5\x9B""ci\r\n");
}

// 2 million rows of two empty fields in about 4 KB.
inline QByteArray MillionsOfRows()
{
    return Archive({{QStringLiteral("lista.csv"), CsvHeader(), QByteArrayLiteral(";\n"), 2000000, {}}});
}

// `count` empty elements in an e-ZLA report.
inline QByteArray ElementsReport(qint64 count, const QString& name = QStringLiteral("raport.xml"))
{
    return Archive({{name, QByteArrayLiteral("<raportEzla>"), QByteArrayLiteral("<a/>"), count,
                     QByteArrayLiteral("</raportEzla>")}});
}

}  // namespace EzlaCrafted
