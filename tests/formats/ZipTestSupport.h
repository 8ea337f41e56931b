#pragma once
// What the ZIP tests share: the archives made by real tools under
// tests/data/formats/zip (make_zip_fixtures.sh regenerates them), the files
// packed in them, their passwords, and the byte surgery that turns a good
// archive into the damaged one a case needs.

#include "formats/uZipReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace ZipTest {

// The passwords make_zip_fixtures.sh uses: 7-Zip takes ASCII ones only.
inline const QString PassAscii = QStringLiteral("Haslo123");
inline const QString PassPolish = QStringLiteral("Zażółć-gęślą");
inline const QString PolishName = QStringLiteral("katalog/zażółć gęślą jaźń.txt");

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

inline QString DataDir()
{
    return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/formats/zip/");
}

// An archive of the fixture folder, e.g. "7z-aes256.zip".
inline QByteArray Fixture(const QString& name)
{
    return ReadFile(DataDir() + name);
}

// A file as it was packed, by its entry name ("katalog/..." included).
inline QByteArray Source(const QString& entryName)
{
    return ReadFile(DataDir() + QStringLiteral("src/") + entryName);
}

inline void PutU16(QByteArray& data, qint64 pos, quint16 v)
{
    data[pos] = char(v & 0xFF);
    data[pos + 1] = char(v >> 8);
}

inline void PutU32(QByteArray& data, qint64 pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        data[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// Offset of the end record (the last "PK" 05 06).
inline qint64 EndRecord(const QByteArray& zip)
{
    return zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
}

// Offset of the central header of the entry with this name (UTF-8 bytes),
// found by walking the directory; -1 when there is none.
inline qint64 CentralHeader(const QByteArray& zip, const QString& name)
{
    const qint64 end = EndRecord(zip);
    const QByteArray wanted = name.toUtf8();
    qint64 pos = ReadZipUInt32(zip, end + 16);
    for (int i = 0; i < ReadZipUInt16(zip, end + 10); ++i) {
        const quint16 n = ReadZipUInt16(zip, pos + 28);
        if (zip.mid(pos + 46, n) == wanted)
            return pos;
        pos += 46 + n + ReadZipUInt16(zip, pos + 30) + ReadZipUInt16(zip, pos + 32);
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return -1;
}

// Offset of the entry's data (after its local header).
inline qint64 EntryData(const QByteArray& zip, const QString& name)
{
    const qint64 local = ReadZipUInt32(zip, CentralHeader(zip, name) + 42);
    return local + 30 + ReadZipUInt16(zip, local + 26) + ReadZipUInt16(zip, local + 28);
}

// Offset of the WinZip AES extra record of the entry's central header.
inline qint64 AesExtra(const QByteArray& zip, const QString& name)
{
    const qint64 header = CentralHeader(zip, name);
    const quint16 n = ReadZipUInt16(zip, header + 28);
    const qint64 end = header + 46 + n + ReadZipUInt16(zip, header + 30);
    for (qint64 rec = header + 46 + n; rec + 4 <= end; rec += 4 + ReadZipUInt16(zip, rec + 2))
        if (ReadZipUInt16(zip, rec) == 0x9901)
            return rec;
    ADD_FAILURE() << "no AES extra field in " << name.toStdString();
    return -1;
}

}  // namespace ZipTest
