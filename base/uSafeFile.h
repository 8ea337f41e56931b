#pragma once
// The one careful way the program writes its files: filings, receipts,
// printouts, PPK and bank files, the connections file, backups and what a
// restore unpacks.
//
// Every byte count the system returns is checked (a short write is carried
// on from where it stopped, a write that stops altogether is an error), the
// data are flushed and synced (fsync checked) and only then does the new file
// take the target's name. Until that moment the old file stays exactly as it
// was, and a failure leaves nothing beside it: the temporary file goes with
// the failure.
//
// Why a write failed is told from the system's code in one place
// (FileWriteCauseOf): the disk is full, the folder is read-only, there is no
// right to write, the file is too large, the folder is missing, or another
// cause, whose system code goes to the log. The clerk reads Polish only.

#include "base/uException.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

enum class TFileWriteCause { fwcDiskFull, fwcReadOnly, fwcNoRight, fwcTooLarge, fwcNoFolder, fwcIsFolder, fwcOther };

// The cause of a failed write from the system's error code (errno). EACCES
// and EPERM in a folder nobody may write to count as a read-only folder.
TFileWriteCause FileWriteCauseOf(int systemCode, const QString& folder = QString());
// The cause as a clause for a sentence ("na dysku zabrakło miejsca"); the
// other cause names the system's code. ERangeError outside the enumeration.
QString FileWriteCauseText(TFileWriteCause cause, int systemCode = 0);
// What the clerk does about it ("Zwolnij miejsce ..."): for a file he chose
// to write, or for one the program keeps in a folder of its own.
QString FileWriteAdvice(TFileWriteCause cause, bool clerkChoosesFolder = true);
// The symbolic name of a system error code for the log ("ENOSPC"), or its number.
QString SystemErrorName(int systemCode);

// A file could not be written. The message names the file and the cause and
// says what to do; it tells whether an earlier file of that name was kept.
class EFileWriteError : public Exception {
public:
    EFileWriteError(const QString& fileName, int systemCode, bool previousKept = false);
    const QString& FileName() const { return FFileName; }
    int SystemCode() const { return FSystemCode; }
    TFileWriteCause Cause() const { return FCause; }

    // The message: "Nie zapisano pliku „<file>”: <cause>. <advice>" and, when
    // an earlier file was kept, " Poprzedni plik pozostał bez zmian.". With a
    // subject it opens "Nie zapisano <subject> do pliku „<file>”".
    static QString Text(const QString& fileName, int systemCode, bool previousKept, const QString& subject = QString());
    // The message with a subject ("wydruku \"Lista płac\"").
    QString MessageFor(const QString& subject) const;
    bool PreviousKept() const { return FPreviousKept; }

private:
    QString FFileName;
    int FSystemCode = 0;
    TFileWriteCause FCause = TFileWriteCause::fwcOther;
    bool FPreviousKept = false;
};

// Writes all the bytes to the descriptor (at `offset`, or at its position
// when negative), carrying on after short writes and interruptions. 0 when
// everything was written, else the system's code; a write that makes no
// progress counts as a full disk.
int WriteFully(int fd, const char* data, qint64 size, qint64 offset = -1);
// fsync of the descriptor: 0 or the system's code.
int SyncFully(int fd);

// Tests stand in for the system's write and fsync under every careful write
// (the log's too). Write returns the bytes written or -1 with errno set; Sync
// 0 or -1 with errno set. Empty hooks restore the system's calls.
struct TFileWriteHooks {
    std::function<qint64(int fd, const char* data, qint64 size, qint64 offset)> Write;
    std::function<int(int fd)> Sync;
};
void SetFileWriteHooks(TFileWriteHooks hooks);

// A device over an open descriptor that writes carefully: every write is
// whole or the device has failed. It is seekable (archives patch their
// headers) and unbuffered. The first failure is kept: later writes fail at
// once, errorString() holds the Polish message and ThrowIfFailed() raises it.
// Messages name `displayName`, the file the clerk knows.
class TFileWriteDevice : public QIODevice {
public:
    TFileWriteDevice(int fd, const QString& displayName, bool ownsDescriptor, QObject* parent = nullptr);
    ~TFileWriteDevice() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    bool seek(qint64 pos) override;

    int Descriptor() const { return FFd; }
    bool Failed() const { return FError != 0; }
    int ErrorCode() const { return FError; }
    const QString& DisplayName() const { return FDisplayName; }
    // Whether an earlier file of the display name stays when this one fails.
    void SetPreviousKept(bool kept) { FPreviousKept = kept; }
    // Raises the kept failure, if any.
    void ThrowIfFailed() const;
    // Fails the device with a code found outside it (a sync, a close).
    void Fail(int systemCode, const char* step);
    // Flushes the data to the disk (fsync checked); raises on failure.
    void Sync();
    // Closes the descriptor when the device owns it; raises when the close
    // reports an error (network file systems report late write errors there).
    void CloseDescriptor();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int FFd = -1;
    bool FOwns = false;
    QString FDisplayName;
    qint64 FSize = 0;
    qint64 FWritten = 0;
    int FError = 0;
    bool FPreviousKept = false;
};

// How the new file's rights are set.
struct TSafeFileOptions {
    // Rights of a file made anew (before the umask).
    int NewFileMode = 0666;
    // An existing target passes its rights on to the file that replaces it.
    bool KeepExistingMode = true;

    // A file of the clerk's: the umask decides, an existing file keeps its rights.
    static TSafeFileOptions Ordinary() { return {}; }
    // Readable by the owner alone when new; an existing file keeps its rights.
    static TSafeFileOptions Private() { return {0600, true}; }
    // Readable by the owner alone, whatever the file had before.
    static TSafeFileOptions AlwaysPrivate() { return {0600, false}; }
};

// Replaces a file as a whole: the data go to a temporary file beside the
// target, and Commit() renames it over the target once it is complete and on
// the disk. Without a commit (failure, exception, Cancel) the temporary file
// is removed and the target never changed. Every method that fails raises
// EFileWriteError; the folder must exist.
class TSafeFile {
public:
    explicit TSafeFile(const QString& fileName, const TSafeFileOptions& options = TSafeFileOptions::Ordinary());
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // The target (a symbolic link is followed to the file it names).
    const QString& FileName() const { return FFileName; }
    // The device to stream the content to; its failure is raised by Commit.
    TFileWriteDevice* Device() const { return FDevice.get(); }
    void Write(const QByteArray& bytes);
    void Write(const char* data, qint64 size);
    void Commit();
    void Cancel() noexcept;

    // The whole content into the file in one call.
    static void WriteWhole(const QString& fileName, const QByteArray& bytes,
                           const TSafeFileOptions& options = TSafeFileOptions::Ordinary());

private:
    QString FFileName;
    QString FTemporary;
    std::unique_ptr<TFileWriteDevice> FDevice;
    bool FTargetExisted = false;
};

// Why `bytes` bytes could not be written beside `fileName` now: 0 when they
// can, else the system's code. Nothing is left behind. For writers that do
// not report their own cause (the settings store).
int ProbeFileWrite(const QString& fileName, qint64 bytes);
