#pragma once
// Reader of ZIP archives on disk that never holds an archive or an entry in
// memory: it reads the central directory from the end of the file and
// inflates one entry at a time in blocks into a device, checking its size
// and CRC-32 as the bytes pass. Meant for the database backups, which may be
// far larger than memory; the small archives from outside are read whole by
// TZipReader (uZipReader.h), whose entry record this reader shares.
//
// ZIP64 archives and entries are read. Refused (EZipReaderError): archives
// split over several parts, encrypted entries, compression methods other
// than stored and Deflate.
// Every damaged or truncated archive raises EZipReaderError.

#include "formats/uZipReader.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;

class TZipFileReader {
public:
    // Opens the file and reads its central directory; raises EZipReaderError
    // when the file cannot be read or is no ZIP archive this reader takes.
    explicit TZipFileReader(const QString& fileName);

    int Count() const { return int(FEntries.size()); }
    // A copy of the entry; ERangeError for an index outside the entries.
    TZipEntry GetEntry(int index) const;

    // Inflates the entry into the device (borrowed, open for writing), or
    // only checks it when the device is null. Raises EZipReaderError when the
    // data are damaged: a wrong CRC, a size other than the declared one, a
    // stream that ends early or runs past its size. The device may hold part
    // of the entry after a failure.
    void ExtractTo(int index, QIODevice* target) const;
    // Reads every entry through and checks it (ExtractTo without a device).
    void CheckAll() const;

private:
    QString FFileName;
    qint64 FFileSize = 0;
    QList<TZipEntry> FEntries;
};
