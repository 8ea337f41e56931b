#pragma once
// Writer of ZIP archives on disk (deflate, no encryption), for archives far
// larger than memory: each file is read and compressed in blocks of 1 MiB, so
// the memory used does not depend on the size of the files.
//
// The local header of an entry is written first with zero sizes and CRC and
// patched once the data are out (the device must be seekable), so no data
// descriptor follows the data and every tool reads the archive. Names are
// written in UTF-8 with flag bit 11.
//
// Files, entries and archives beyond 4 GiB are written with the ZIP64
// extensions (an entry of a file that large carries them from its local
// header on); smaller archives are plain ZIP 2.0.

#include "base/uException.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

class QIODevice;

class EZipWriterError : public Exception { using Exception::Exception; };

// Called after every block with the bytes of the current file read so far.
using TZipWriteProgress = std::function<void(qint64 done, qint64 total)>;

class TZipFileWriter {
public:
    // The device is borrowed: open for writing, seekable, positioned at 0.
    // `zip64` writes every entry and the end with the ZIP64 extensions, also
    // when they are small.
    explicit TZipFileWriter(QIODevice* device, int level = 6, bool zip64 = false);
    ~TZipFileWriter();
    TZipFileWriter(const TZipFileWriter&) = delete;
    TZipFileWriter& operator=(const TZipFileWriter&) = delete;

    // Adds the content of the file under the entry name ("/" separates
    // folders), deflated; the time is the file's last change. Raises
    // EZipWriterError when the file cannot be read or the device written;
    // a careful device (base/uSafeFile.h) raises its own EFileWriteError.
    void AddFile(const QString& entryName, const QString& sourceFile, const TZipWriteProgress& progress = {});
    // Writes the central directory and the end record; nothing can be added
    // afterwards.
    void Finish();

private:
    struct TWritten {
        QByteArray Name;
        quint32 Crc = 0;
        quint64 CompressedSize = 0;
        quint64 Size = 0;
        quint16 DosTime = 0;
        quint16 DosDate = 0;
        quint64 LocalOffset = 0;
        bool Zip64 = false;  // ZIP64 sizes in the local header
    };
    void Write(const QByteArray& bytes);
    void Write(const char* data, qint64 size);

    QIODevice* FDevice;
    int FLevel;
    bool FZip64;
    QList<TWritten> FEntries;
    bool FFinished = false;
};
