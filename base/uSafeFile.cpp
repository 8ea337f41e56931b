/*
 * Writes a file through a temporary one beside it, puts it in the target's place by a rename, and
 * turns system error codes into Polish messages. TSafeFile makes the temporary file and hands its
 * descriptor to a TFileWriteDevice, whose writes go through WriteFully and whose Sync goes through
 * SyncFully; both use the hooks when set. The device keeps and logs its first failure, and
 * ThrowIfFailed raises it as EFileWriteError. Commit syncs, closes, renames and then syncs the
 * folder, in that order; Cancel, which the destructor also runs, closes and removes what is left.
 */
#include "base/uSafeFile.h"

#include "base/uLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex& HooksLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<const TFileWriteHooks>& HooksSlot()
{
    static std::shared_ptr<const TFileWriteHooks> hooks;
    return hooks;
}

// Checked without the lock on every write: hooks are a test's affair.
std::atomic<bool> gHooked{false};

// Hands out a shared copy of the pointer, so a write or sync under way keeps its hooks alive even
// if SetFileWriteHooks replaces them meanwhile.
std::shared_ptr<const TFileWriteHooks> CurrentHooks()
{
    if (!gHooked.load(std::memory_order_acquire))
        return nullptr;
    QMutexLocker lock(&HooksLock());
    return HooksSlot();
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString Shown(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

// Every failure of a careful write leaves its system code in the log: the
// clerk's message names the cause only.
void LogWriteFailure(const QString& fileName, int code, const char* step, qint64 written = -1)
{
    QString text = QStringLiteral("Zapis pliku %1 nie powiódł się (%2): kod systemu %3 (%4)")
                       .arg(Shown(fileName), QString::fromLatin1(step))
                       .arg(code)
                       .arg(SystemErrorName(code));
    // The default of -1 means the caller has no byte count to give; 0 is a real count and is
    // logged.
    if (written >= 0)
        text += QStringLiteral(", zapisano %1 bajtów").arg(written);
    LogWarning(text + u'.');
}

QString RandomSuffix() { return QString::number(QRandomGenerator::global()->generate64(), 36); }

// After the rename: the folder entry itself is made durable. The new file is
// in place by then, so a folder that cannot be synced is only logged.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int code = SyncFully(fd);
    // Some file systems cannot sync a folder at all (EINVAL): nothing to tell.
    if (code != 0 && code != EINVAL && code != ENOTSUP)
        LogWriteFailure(folder, code, "fsync folderu");
    ::close(fd);
}

}  // namespace

TFileWriteCause FileWriteCauseOf(int systemCode, const QString& folder)
{
    switch (systemCode) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return TFileWriteCause::fwcDiskFull;
    case EROFS:
        return TFileWriteCause::fwcReadOnly;
    case EACCES:
    case EPERM: {
        // A folder that grants writing to nobody is read-only to the clerk;
        // one that others may write to is a matter of his rights.
        struct stat st {};
        // Mode 0555 & 0222 gives 0, so the folder is read-only; 0755 leaves 0200, so the clerk
        // merely lacks the right. With no folder given, or one that cannot be examined, the answer
        // is also fwcNoRight.
        if (!folder.isEmpty() && ::stat(Native(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && (st.st_mode & 0222) == 0)
            return TFileWriteCause::fwcReadOnly;
        return TFileWriteCause::fwcNoRight;
    }
    case EFBIG:
        return TFileWriteCause::fwcTooLarge;
    case ENOENT:
    case ENOTDIR:
        return TFileWriteCause::fwcNoFolder;
    case EISDIR:
        return TFileWriteCause::fwcIsFolder;
    default:
        return TFileWriteCause::fwcOther;
    }
}

QString FileWriteCauseText(TFileWriteCause cause, int systemCode)
{
    // Each enumerator returns from the switch, so only a value cast from outside the enumeration
    // reaches the throw.
    switch (cause) {
    case TFileWriteCause::fwcDiskFull: return QStringLiteral("na dysku zabrakło miejsca");
    case TFileWriteCause::fwcReadOnly: return QStringLiteral("folder jest tylko do odczytu");
    case TFileWriteCause::fwcNoRight: return QStringLiteral("brak prawa zapisu w tym folderze lub do tego pliku");
    case TFileWriteCause::fwcTooLarge:
        return QStringLiteral("plik jest za duży - przekracza rozmiar pliku dozwolony na tym dysku");
    case TFileWriteCause::fwcNoFolder: return QStringLiteral("folder nie istnieje");
    case TFileWriteCause::fwcIsFolder: return QStringLiteral("pod tą nazwą jest folder");
    case TFileWriteCause::fwcOther: return QStringLiteral("wystąpił błąd systemu (kod %1)").arg(systemCode);
    }
    throw ERangeError(QStringLiteral("Nieznana przyczyna błędu zapisu pliku: %1.").arg(int(cause)));
}

QString FileWriteAdvice(TFileWriteCause cause, bool clerkChoosesFolder)
{
    if (!clerkChoosesFolder) {
        switch (cause) {
        case TFileWriteCause::fwcDiskFull: return QStringLiteral("Zwolnij miejsce na dysku i spróbuj ponownie.");
        case TFileWriteCause::fwcReadOnly:
        case TFileWriteCause::fwcNoRight:
            return QStringLiteral("Poproś administratora o prawo zapisu w tym folderze i spróbuj ponownie.");
        case TFileWriteCause::fwcTooLarge:
        case TFileWriteCause::fwcNoFolder:
            return QStringLiteral("Poproś administratora o sprawdzenie dysku i spróbuj ponownie.");
        case TFileWriteCause::fwcIsFolder:
            return QStringLiteral("Usuń albo przenieś folder o tej nazwie i spróbuj ponownie.");
        case TFileWriteCause::fwcOther:
            return QStringLiteral("Spróbuj ponownie; szczegóły są w dzienniku programu.");
        }
    } else {
        switch (cause) {
        case TFileWriteCause::fwcDiskFull:
            return QStringLiteral("Zwolnij miejsce na dysku albo zapisz plik na innym dysku.");
        case TFileWriteCause::fwcReadOnly: return QStringLiteral("Zapisz plik w innym folderze.");
        case TFileWriteCause::fwcNoRight:
            return QStringLiteral("Zapisz plik w innym folderze albo poproś administratora o prawo zapisu.");
        case TFileWriteCause::fwcTooLarge: return QStringLiteral("Zapisz plik na innym dysku.");
        case TFileWriteCause::fwcNoFolder: return QStringLiteral("Wybierz istniejący folder.");
        case TFileWriteCause::fwcIsFolder: return QStringLiteral("Podaj inną nazwę pliku.");
        case TFileWriteCause::fwcOther:
            return QStringLiteral(
                "Spróbuj ponownie albo zapisz plik w innym folderze; szczegóły są w dzienniku programu.");
        }
    }
    throw ERangeError(QStringLiteral("Nieznana przyczyna błędu zapisu pliku: %1.").arg(int(cause)));
}

QString SystemErrorName(int systemCode)
{
    // The lookup returns null for a code it does not know, and codes of 0 or less are no errno
    // values; both are shown as plain numbers.
    const char* name = systemCode > 0 ? ::strerrorname_np(systemCode) : nullptr;
    return name ? QString::fromLatin1(name) : QString::number(systemCode);
}

// The base class is built before the fields, so the message comes from the static Text and the
// parameters, not from members that are not set yet.
EFileWriteError::EFileWriteError(const QString& fileName, int systemCode, bool previousKept)
    : Exception(Text(fileName, systemCode, previousKept)), FFileName(fileName), FSystemCode(systemCode),
      FCause(FileWriteCauseOf(systemCode, QFileInfo(fileName).absolutePath())), FPreviousKept(previousKept)
{
}

// Builds the sentence again from the kept parts. The cause is worked out anew, so for EACCES and
// EPERM the folder's mode at the time of this call counts.
QString EFileWriteError::MessageFor(const QString& subject) const
{
    return Text(FFileName, FSystemCode, FPreviousKept, subject);
}

QString EFileWriteError::Text(const QString& fileName, int systemCode, bool previousKept, const QString& subject)
{
    const TFileWriteCause cause = FileWriteCauseOf(systemCode, QFileInfo(fileName).absolutePath());
    const QString what = subject.isEmpty() ? QStringLiteral("pliku") : subject + QStringLiteral(" do pliku");
    // All four texts go into one arg() call, which fills the places in a single pass: a "%2"
    // inside a file name is not taken for a placeholder.
    QString text = QStringLiteral("Nie zapisano %1 „%2”: %3. %4")
                       .arg(what, Shown(fileName), FileWriteCauseText(cause, systemCode), FileWriteAdvice(cause));
    if (previousKept)
        text += QStringLiteral(" Poprzedni plik pozostał bez zmian.");
    return text;
}

// With 10 bytes for offset 100 and a write that takes 4, the next round has 6 bytes for offset
// 104. A negative offset stays as it is, because ::write moves the descriptor's own position.
int WriteFully(int fd, const char* data, qint64 size, qint64 offset)
{
    const auto hooks = CurrentHooks();
    while (size > 0) {
        qint64 n;
        if (hooks && hooks->Write)
            n = hooks->Write(fd, data, size, offset);
        else if (offset >= 0)
            n = ::pwrite(fd, data, size_t(size), off_t(offset));
        else
            n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // 0 means success to the callers, so a failure that left errno at 0 is returned as
            // EIO.
            return errno != 0 ? errno : EIO;
        }
        // A regular file that takes nothing has no room left.
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

int SyncFully(int fd)
{
    const auto hooks = CurrentHooks();
    for (;;) {
        const int r = hooks && hooks->Sync ? hooks->Sync(fd) : ::fsync(fd);
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return errno != 0 ? errno : EIO;
    }
}

void SetFileWriteHooks(TFileWriteHooks hooks)
{
    QMutexLocker lock(&HooksLock());
    const bool any = bool(hooks.Write) || bool(hooks.Sync);
    // Hooks with neither function set count as none: the slot is emptied and the flag goes down,
    // which brings back the system's calls.
    HooksSlot() = any ? std::make_shared<const TFileWriteHooks>(std::move(hooks)) : nullptr;
    gHooked.store(any, std::memory_order_release);
}

// ---- TFileWriteDevice --------------------------------------------------------

TFileWriteDevice::TFileWriteDevice(int fd, const QString& displayName, bool ownsDescriptor, QObject* parent)
    : QIODevice(parent), FFd(fd), FOwns(ownsDescriptor), FDisplayName(displayName)
{
    // Content already behind the descriptor counts in size(); if fstat fails, the size starts at
    // 0.
    struct stat st {};
    if (FFd >= 0 && ::fstat(FFd, &st) == 0)
        FSize = st.st_size;
    // Unbuffered makes QIODevice pass each write straight to writeData, so an error shows at the
    // write that caused it.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

TFileWriteDevice::~TFileWriteDevice()
{
    if (FOwns && FFd >= 0)
        ::close(FFd);
}

// Moves only the device's position, which writeData then passes on as the file offset. A position
// past the end is accepted; a write there leaves a gap that reads as zeros.
bool TFileWriteDevice::seek(qint64 pos)
{
    if (pos < 0)
        return false;
    return QIODevice::seek(pos);
}

qint64 TFileWriteDevice::writeData(const char* data, qint64 size)
{
    if (FError != 0 || FFd < 0)
        return -1;
    const qint64 at = pos();
    const int code = WriteFully(FFd, data, size, at);
    if (code != 0) {
        // What part of the block went out is unknown: the file is given up.
        Fail(code, "zapis");
        return -1;
    }
    FWritten += size;
    // Patching 20 bytes at the start of a 1000-byte file leaves FSize at 1000, while FWritten
    // still grows by 20.
    FSize = std::max(FSize, at + size);
    return size;
}

// Only the first failure is kept and logged, since later ones usually follow from it. FError of 0
// stands for a sound device, so a code of 0 is stored as EIO.
void TFileWriteDevice::Fail(int systemCode, const char* step)
{
    if (FError != 0)
        return;
    FError = systemCode != 0 ? systemCode : EIO;
    setErrorString(EFileWriteError::Text(FDisplayName, FError, FPreviousKept));
    LogWriteFailure(FDisplayName, FError, step, FWritten);
}

void TFileWriteDevice::ThrowIfFailed() const
{
    if (FError != 0)
        throw EFileWriteError(FDisplayName, FError, FPreviousKept);
}

void TFileWriteDevice::Sync()
{
    // An earlier write failure is raised here before any fsync, which is how Commit learns of
    // errors in data streamed through Device().
    ThrowIfFailed();
    if (const int code = SyncFully(FFd); code != 0)
        Fail(code, "fsync");
    ThrowIfFailed();
}

void TFileWriteDevice::CloseDescriptor()
{
    if (FFd < 0)
        return;
    const int fd = FFd;
    // Forgotten before the close, so that neither a second call nor the destructor closes a number
    // the system may have given to another file by then.
    FFd = -1;
    QIODevice::close();
    // On Linux an interrupted close has released the descriptor all the same, so EINTR is no
    // failure and the close is not repeated.
    if (FOwns && ::close(fd) != 0 && errno != EINTR)
        Fail(errno, "zamknięcie");
    ThrowIfFailed();
}

// ---- TSafeFile ---------------------------------------------------------------

TSafeFile::TSafeFile(const QString& fileName, const TSafeFileOptions& options)
{
    // A link keeps pointing where it did: the file it names is replaced.
    const QFileInfo info(fileName);
    FFileName = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo target(FFileName);
    const QString folder = target.absolutePath();

    struct stat st {};
    FTargetExisted = ::stat(Native(FFileName).constData(), &st) == 0;
    // A rename needs rights to the folder only and would replace even a write-protected file,
    // hence the check of the file itself. Nothing has been created yet, so a refusal has nothing
    // to remove.
    if (FTargetExisted) {
        int refusal = 0;
        if (S_ISDIR(st.st_mode))
            refusal = EISDIR;
        // A file the clerk may not change is not replaced behind his back.
        else if (::access(Native(FFileName).constData(), W_OK) != 0)
            refusal = errno;
        if (refusal != 0) {
            LogWriteFailure(FFileName, refusal, "sprawdzenie pliku");
            throw EFileWriteError(FFileName, refusal, true);
        }
    }
    int fd = -1;
    // O_EXCL refuses a name already taken, and only that case (EEXIST) draws another suffix; any
    // other error ends the attempts at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For "lista.xml" the name is ".lista.xml.<suffix>.tmp". It lies in the target's folder
        // because rename cannot move a file between file systems.
        FTemporary = folder + QStringLiteral("/.") + target.fileName() + u'.' + RandomSuffix() + QStringLiteral(".tmp");
        fd = ::open(Native(FTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode_t(options.NewFileMode));
        if (fd < 0 && errno != EEXIST) {
            const int code = errno;
            FTemporary.clear();
            LogWriteFailure(FFileName, code, "utworzenie pliku tymczasowego");
            throw EFileWriteError(FFileName, code, FTargetExisted);
        }
    }
    if (fd < 0) {
        FTemporary.clear();
        LogWriteFailure(FFileName, EEXIST, "utworzenie pliku tymczasowego");
        throw EFileWriteError(FFileName, EEXIST, FTargetExisted);
    }
    // The device owns the descriptor from here on, and carries the target's name so that messages
    // never show the temporary one.
    FDevice = std::make_unique<TFileWriteDevice>(fd, FFileName, true);
    FDevice->SetPreviousKept(FTargetExisted);
    // The mask 07777 drops the file type bits and keeps the rights. Unlike open, fchmod ignores
    // the umask: an old 0664 stays 0664 under umask 022.
    if (FTargetExisted && options.KeepExistingMode && ::fchmod(fd, st.st_mode & 07777) != 0) {
        const int code = errno;
        // The destructor does not run for an object whose constructor throws, so the temporary
        // file must be removed here.
        Cancel();
        LogWriteFailure(FFileName, code, "prawa pliku");
        throw EFileWriteError(FFileName, code, true);
    }
}

TSafeFile::~TSafeFile() { Cancel(); }

void TSafeFile::Write(const char* data, qint64 size)
{
    if (!FDevice)
        throw EInvalidOperation(QStringLiteral("Plik %1 został już zamknięty.").arg(Shown(FFileName)));
    if (size > 0 && FDevice->write(data, size) != size) {
        try {
            FDevice->ThrowIfFailed();
        } catch (...) {
            // The exception holds its own copies of the name and code, so the device can be
            // destroyed before it is raised again.
            Cancel();
            throw;
        }
        // The write came up short but the device recorded no failure, as when it was closed
        // through Device(); EIO stands in for the missing code.
        Cancel();
        throw EFileWriteError(FFileName, EIO, FTargetExisted);
    }
}

void TSafeFile::Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }

void TSafeFile::Commit()
{
    if (!FDevice)
        throw EInvalidOperation(QStringLiteral("Plik %1 został już zamknięty.").arg(Shown(FFileName)));
    try {
        // Renaming before the sync could, after a power cut, leave the target's name on incomplete
        // data. The close comes before the rename too, as it may still report a late write error.
        FDevice->Sync();
        FDevice->CloseDescriptor();
        if (::rename(Native(FTemporary).constData(), Native(FFileName).constData()) != 0) {
            const int code = errno;
            LogWriteFailure(FFileName, code, "zmiana nazwy");
            throw EFileWriteError(FFileName, code, FTargetExisted);
        }
    } catch (...) {
        Cancel();
        throw;
    }
    // The temporary name no longer exists after the rename; clearing it keeps the destructor's
    // Cancel from unlinking anything. Without the device, a further Write or Commit raises
    // EInvalidOperation.
    FTemporary.clear();
    FDevice.reset();
    SyncFolder(QFileInfo(FFileName).absolutePath());
}

// May be called repeatedly: with no device and no temporary name it does nothing.
void TSafeFile::Cancel() noexcept
{
    FDevice.reset();
    if (!FTemporary.isEmpty())
        ::unlink(Native(FTemporary).constData());
    FTemporary.clear();
}

void TSafeFile::WriteWhole(const QString& fileName, const QByteArray& bytes, const TSafeFileOptions& options)
{
    TSafeFile file(fileName, options);
    file.Write(bytes);
    file.Commit();
}

// Never commits, so the target stays untouched. Errors other than EFileWriteError pass through to
// the caller.
int ProbeFileWrite(const QString& fileName, qint64 bytes)
{
    try {
        TSafeFile probe(fileName, TSafeFileOptions::Private());
        const QByteArray block(qint32(std::min<qint64>(bytes, 65536)), '\0');
        // 150000 bytes go out as 65536, 65536 and 18928. For 0 bytes only creating and syncing the
        // file are tried.
        for (qint64 left = bytes; left > 0; left -= block.size())
            probe.Write(block.constData(), std::min<qint64>(left, block.size()));
        // Some file systems allot space late and report a full disk only at the sync.
        probe.Device()->Sync();
        probe.Cancel();
        return 0;
    } catch (const EFileWriteError& e) {
        return e.SystemCode();
    }
}
