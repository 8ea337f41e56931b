#pragma once
// The files a backup writes: private to the user and never put over another
// file.
//
// An archive holds the whole database (PESELs, salaries), so every file of a
// backup is made with mode 0600 and every folder made for it with 0700,
// whatever the umask. A backup reserves its name by creating its working file
// "<archive>.part" exclusively; a name whose archive or working file exists
// is passed over for the same name with a counter ("Biuro_20250131_140509.zip",
// then "Biuro_20250131_140509_2.zip", "_3", ...), so that two backups or two
// safety archives made within one second both stay.
//
// The running backup holds an advisory lock (flock) on its working file for
// its whole life; the image "<archive>.tmp" is made only while that lock is
// held. A working file nobody holds, and an image without a working file, are
// leftovers of a backup that was killed: the next backup of the database, and
// the pruning of old automatic copies, remove them. The lock dies with the
// process, so a kill -9 leaves nothing that looks alive.

#include "base/uSafeFile.h"

#include <QString>
#include <QStringList>

#include <memory>

// The name of an archive with a counter: `fileName` itself for 1, else
// "_<counter>" before its extension.
QString BackupNameWithCounter(const QString& fileName, int counter);

class TBackupArchiveFile {
public:
    // Makes the folder of `wanted` (new folders 0700) and reserves the first
    // free name among `wanted` and its names with a counter: the working file
    // is created exclusively, mode 0600, and locked. Raises when the folder
    // or the working file cannot be made (EFileWriteError with the cause).
    explicit TBackupArchiveFile(const QString& wanted);
    // An archive not committed loses its working file; the lock ends.
    ~TBackupArchiveFile();
    TBackupArchiveFile(const TBackupArchiveFile&) = delete;
    TBackupArchiveFile& operator=(const TBackupArchiveFile&) = delete;

    // The archive's name (with the counter when one was needed).
    QString FileName() const { return FFileName; }
    QString PartName() const { return FFileName + QStringLiteral(".part"); }
    // The name for the database image of a backup (the caller makes it).
    QString ImageName() const { return FFileName + QStringLiteral(".tmp"); }
    // The open working file: every byte written is checked, and a failure
    // names the archive and its cause (base/uSafeFile.h).
    TFileWriteDevice& Part() { return *FPart; }

    // Flushes the working file to the disk (fsync checked) and gives it the
    // archive's name, never replacing a file: when that name was taken
    // meanwhile, the next free name with a counter. Returns the archive's
    // final name. Raises EFileWriteError.
    QString Commit();

private:
    QString FFileName;
    std::unique_ptr<TFileWriteDevice> FPart;
    bool FCommitted = false;
};

// Removes from the folder the working files and images of backups of the
// database file that no program runs any more (the archive name part must be
// a backup name of that database). Failures to remove are returned as texts
// for the user; the names removed in `removed` when given.
QStringList RemoveBackupLeftovers(const QString& folder, const QString& databaseFile,
                                  QStringList* removed = nullptr);
