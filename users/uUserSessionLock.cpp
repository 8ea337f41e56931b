/*
 * Keeps one program user signed in to one product only once at a time, with a lock as the proof
 * and a database row as the description. Acquire takes the lock, gives up the session held before
 * and writes the row; Release deletes the row and then drops the lock. CheckLogin runs the sign-in
 * dialogue on top of these and can leave a request in the row of a busy user. The holder finds
 * that request through TakeoverRequested and has to call Release itself. A row may outlive its
 * program, so IsActive asks the lock and not the table.
 */
#include "users/uUserSessionLock.h"

#include "core/uDataModule.h"
#include "core/uDbApplicationLock.h"
#include "base/uDateTexts.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "users/uUserCrypto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used both to register the schema steps and to run them in EnsureSchema; the two must name the
// same module.
const QString ModuleName = QStringLiteral("UzytkownicySesje");

// Times of the session rows are UTC. They travel as ISO text so that no
// conversion to local time touches them on the way into the database.
QVariant UtcNowParam()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Reads a UTC time back. The text form is parsed as it stands: taken as a
// local time first, a UTC time that falls into the local spring-forward gap
// would not exist and would lose its time of day.
QDateTime ReadUtc(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A driver may hand over a ready date-time value. Its date and time parts are taken as they
    // stand and only labelled UTC, since a conversion would shift them by the local offset.
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC) : QDateTime();
    }
    const QString s = v.toString().trimmed();
    const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // Position 10 holds the separator, a space or a T, so the time begins at 11. "2024-03-31
    // 02:30:00.000" gives the rest "02:30:00.000", which fits the first format. A text with the
    // date alone, or with a time that fits none of the formats, keeps midnight.
    if (s.size() > 11) {
        const QString rest = s.mid(11);
        for (const QString& f : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
            const QTime t = QTime::fromString(rest, f);
            if (t.isValid()) {
                time = t;
                break;
            }
        }
    }
    return QDateTime(date, time, Qt::UTC);
}

// The text follows the word "programie" directly in the messages, so it brings its own leading
// space, and it is empty when the computer is not known. The stored UTC time is turned into local
// time only here, for display.
QString PlaceText(const TUserSessionInfo& info)
{
    if (info.ComputerName.isEmpty())
        return {};
    QString text = QStringLiteral(" na komputerze ") + info.ComputerName;
    if (info.StartedAt.isValid())
        text += QStringLiteral(" od ") + FormatAppDateTime(info.StartedAt.toLocalTime());
    return text;
}

QString ComputerSuffix(const TUserSessionInfo& info)
{
    return info.ComputerName.isEmpty() ? QString() : QStringLiteral(" (komputer ") + info.ComputerName + u')';
}

}  // namespace

void RegisterUserSessionSchemaSteps(TDbMigrator& m)
{
    // The primary key allows one row per product and user, which is why WriteSessionRow deletes
    // before it inserts. Steps 2 and 3 alter the table made by step 1, so the numbers must keep
    // this order.
    m.AddProc(ModuleName, 1, QStringLiteral("Sesje zalogowanych użytkowników"), [](TdmDatabase& db) {
        db.ExecSQL(QStringLiteral("CREATE TABLE uzytkownik_sesja (produkt ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL, ")
                   + QStringLiteral("id_uzytkownik ") + SqlIntType(db) + QStringLiteral(" NOT NULL, ")
                   + QStringLiteral("komputer ") + SqlStringType(db, 128) + QStringLiteral(", ")
                   + QStringLiteral("data_startu ") + SqlDateTimeType(db) + QStringLiteral(", ")
                   + QStringLiteral("CONSTRAINT pk_uzytkownik_sesja PRIMARY KEY (produkt, id_uzytkownik))"));
    });
    // Both columns stay null until another program asks for the session. A date in przejecie_data
    // is the mark of a pending request; TakeoverRequested and Sessions look at it and not at the
    // computer name.
    m.AddProc(ModuleName, 2, QStringLiteral("Przejęcie sesji użytkownika"), [](TdmDatabase& db) {
        db.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_komputer ") + SqlStringType(db, 128));
        db.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_data ") + SqlDateTimeType(db));
    });
    m.AddProc(ModuleName, 3, QStringLiteral("Wylogowanie użytkownika przez administratora"), [](TdmDatabase& db) {
        db.ExecSQL(QStringLiteral("ALTER TABLE uzytkownik_sesja ADD przejecie_administrator ") + SqlStringType(db, 100));
    });
}

// Settles everything that goes into the lock name. No lock is taken and no table is touched here;
// that begins with the first call that needs them.
TUserSessionLock::TUserSessionLock(TdmDatabase* connection, const QString& product, const QString& computerName)
    : FConnection(connection)
{
    if (!connection)
        throw EUserSessionLock(QStringLiteral("Brak połączenia do blokady użytkownika."));
    if (product.trimmed().isEmpty())
        throw EUserSessionLock(QStringLiteral("Nie podano kodu programu (produktu)."));
    // The product is part of the lock name and the key of the row, so "abc " and "ABC" must end up
    // as the same text, or one user could hold two sessions.
    FProduct = product.trimmed().toUpper();
    FComputerName = computerName.trimmed();
    if (FComputerName.isEmpty())
        FComputerName = qEnvironmentVariable("COMPUTERNAME").trimmed();
    if (FComputerName.isEmpty())
        FComputerName = QSysInfo::machineHostName();
    // A file database needs a path for its lock file. The canonical path resolves links, so
    // programs that open the database by different links meet at the same lock. It is empty while
    // the file does not exist, and then the absolute path stands in. The scope is the first 16
    // characters of the path's digest; on SQL Server it stays empty, as application locks there
    // belong to one database anyway.
    FSqlServer = connection->Kind() == TDbKind::SqlServer;
    if (!FSqlServer) {
        const QFileInfo file(connection->Connection().databaseName());
        const QString canonical = file.canonicalFilePath();
        FDatabaseFile = canonical.isEmpty() ? file.absoluteFilePath() : canonical;
        FScope = UserCrypto::Sha256Hex(FDatabaseFile.toLower().toUtf8()).left(16);
    }
}

TUserSessionLock::~TUserSessionLock()
{
    // Release can throw when the row cannot be deleted, and an exception that leaves a destructor
    // ends the program. Release has dropped the lock or tried to by then, so nothing is left to do
    // here.
    try {
        Release();
    } catch (...) {
    }
}

// Programs exclude each other only if they build the same name, so a change of the format lets old
// and new programs sign in the same user side by side. Product ABC and user 7 on SQL Server give
// "Qir_ABC_Uzytkownik_7".
QString TUserSessionLock::ResourceName(qint32 userId) const
{
    QString name = QStringLiteral("Qir_") + FProduct;
    if (!FScope.isEmpty())
        name += u'_' + FScope;
    return name + QStringLiteral("_Uzytkownik_") + QString::number(userId);
}

QString TUserSessionLock::LockFileName(qint32 userId) const
{
    // Every account that works on the database reaches its folder, as the
    // lock must be seen by all of them: two accounts must not work as one
    // program user at once.
    return FDatabaseFile + u'-' + ResourceName(userId) + QStringLiteral(".lock");
}

// The flag is set only after the migration succeeded, so a failed one is tried again at the next
// call. Later calls of the same object cost nothing.
void TUserSessionLock::EnsureSchema()
{
    if (FSchemaReady)
        return;
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EUserSessionLock(error);
    FSchemaReady = true;
}

// Makes one attempt without waiting for the holder. False means that somebody else has the lock; a
// failure of another kind raises EUserSessionLock, so that it is not mistaken for a busy user.
bool TUserSessionLock::TryLock(qint32 userId, int& handle)
{
    handle = -1;
    if (FSqlServer) {
        // The lock belongs to the database session and not to a handle, so the handle stays -1.
        // sp_getapplock answers 0 or 1 when the lock is granted, a negative code when it is not,
        // and -999 for a bad call.
        const int code = TakeApplicationLock(*FConnection, ResourceName(userId), TAppLockOwner::Session, 0);
        if (code == -999)
            throw EUserSessionLock(QStringLiteral("Błąd blokady użytkownika na serwerze SQL (sp_getapplock)."));
        return code >= 0;
    }
    const QByteArray path = QFile::encodeName(LockFileName(userId));
    // The lock file gets the rights of the database file (without execute),
    // whatever the umask: every account that may open the database may open
    // it, and a private database keeps a private lock file.
    mode_t mode = 0600;
    // A database file with mode 0755 gives 0644 for the lock file: the execute bits go, and the
    // owner can read and write in any case. If the database file cannot be examined, 0600 remains.
    struct stat database {};
    if (::stat(QFile::encodeName(FDatabaseFile).constData(), &database) == 0)
        mode = (database.st_mode & 0666) | 0600;
    // A round is repeated when another program creates or removes the file between two steps of
    // this one. After five such rounds the user counts as busy.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Open an existing file read-only (flock needs no more, and a file
        // another account left behind stays usable); make a missing one.
        // Non-blocking: a FIFO put under the name must not stop the sign-in
        // in open().
        int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL lets just one program create the file. The one that comes second gets EEXIST
            // and goes back to open the file that now exists.
            fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
            if (fd < 0 && errno == EEXIST)
                continue;
            // open() reduces the mode by the umask, so the wanted rights are set once more on the
            // new file.
            if (fd >= 0)
                ::fchmod(fd, mode);
        }
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM)
                return false;  // not even readable: another account holds the name
            throw EUserSessionLock(QStringLiteral("Nie można utworzyć blokady użytkownika (%1): %2.")
                                       .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));
        }
        struct stat kind {};
        if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            ::close(fd);
            throw EUserSessionLock(QStringLiteral("Plik blokady użytkownika %1 nie jest zwykłym plikiem - usuń go.")
                                       .arg(QString::fromLocal8Bit(path)));
        }
        // Whether a session is live is probed with a brief shared lock
        // (IsActive); a probe of another program must not pass for a holder,
        // so a refusal is tried again a few times before it counts.
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        // Three retries of 10 ms add about 30 ms at most for a user who is really signed in.
        for (int retry = 0; locked != 0 && (errno == EWOULDBLOCK || errno == EINTR) && retry < 3; ++retry) {
            QThread::msleep(10);
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        }
        if (locked != 0) {
            // Kept before close(), which may overwrite errno.
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK || err == EINTR)
                return false;
            throw EUserSessionLock(QStringLiteral("Nie można założyć blokady użytkownika (%1): %2.")
                                       .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(err))));
        }
        // The holder removes the file when it releases; make sure the locked
        // file is still the one under the name, else try again on the new one.
        struct stat byFd {}, byName {};
        // Device and inode together identify a file. A lock on a file that has lost its name would
        // keep nobody out, because the next program would create a new file under that name and
        // lock it.
        if (::fstat(fd, &byFd) == 0 && ::stat(path.constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
            && byFd.st_ino == byName.st_ino) {
            // The descriptor must stay open as long as the session lasts, as closing it drops the
            // flock.
            handle = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

// Works on its arguments and not on FUserId and FHandle: Acquire calls it for a lock that was
// never stored in the fields, and Release after it has cleared them.
void TUserSessionLock::Unlock(qint32 userId, int handle)
{
    if (FSqlServer) {
        // Without a connection the server has dropped the session's lock already. APPLOCK_MODE is
        // asked first because sp_releaseapplock raises an error for a lock that is not held.
        if (FConnection->IsConnected())
            FConnection->ExecSQL(QStringLiteral("IF APPLOCK_MODE('public', :zasob, 'Session') <> 'NoLock' "
                                                "EXEC sp_releaseapplock @Resource = :zasob_zwalniany, @LockOwner = 'Session'"),
                                 {{QStringLiteral("zasob"), ResourceName(userId)},
                                  {QStringLiteral("zasob_zwalniany"), ResourceName(userId)}});
        return;
    }
    if (handle >= 0) {
        // Remove the name while still holding the lock, so that no file is
        // left behind; a program that opened the old file finds it unnamed
        // and tries again.
        ::unlink(QFile::encodeName(LockFileName(userId)).constData());
        ::flock(handle, LOCK_UN);
        ::close(handle);
    }
}

void TUserSessionLock::DeleteSessionRow(qint32 userId)
{
    FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_sesja WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"),
                         {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("id_uzytkownik"), userId}});
}

// Needs FUserId set and its lock held. The delete removes what a program that ended without
// Release left behind, including an old takeover request, which would otherwise be reported to the
// new session at once.
void TUserSessionLock::WriteSessionRow()
{
    DeleteSessionRow(FUserId);
    FConnection->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_sesja (produkt, id_uzytkownik, komputer, data_startu) "
                                        "VALUES (:produkt, :id_uzytkownik, :komputer, :data_startu)"),
                         {{QStringLiteral("produkt"), FProduct},
                          {QStringLiteral("id_uzytkownik"), FUserId},
                          {QStringLiteral("komputer"), SqlTextOrNull(FComputerName.left(128))},
                          {QStringLiteral("data_startu"), UtcNowParam()}});
}

// Returns true when this object holds the session of the user, either from before or newly taken.
// On false, info describes the other holder as far as its row tells, and a session this object
// holds for another user stays untouched.
bool TUserSessionLock::Acquire(qint32 userId, TUserSessionInfo& info)
{
    info = TUserSessionInfo{};
    // In FUserId the value 0 means no session, so an id of 0 would pass the next test as already
    // held.
    if (userId < 1)
        throw EUserSessionLock(QStringLiteral("Nieprawidłowy identyfikator użytkownika: %1.").arg(userId));
    // The lock is taken once per session. A second sp_getapplock would succeed in the same
    // database session and then need a second release.
    if (userId == FUserId)
        return true;
    if (!FConnection->IsConnected())
        throw EUserSessionLock(QStringLiteral("Brak połączenia do blokady użytkownika."));
    EnsureSchema();
    int handle = -1;
    // The new lock comes first and the old session goes only after that, so a busy user does not
    // cost the caller the session he has.
    if (TryLock(userId, handle)) {
        try {
            Release();
        } catch (...) {
            // The old session is given up already; the new lock must not
            // stay behind in a handle nobody holds.
            Unlock(userId, handle);
            throw;
        }
        // The fields are set before the row is written. If the insert throws, the object still
        // knows its lock, and Release or the destructor can give it up.
        FUserId = userId;
        FHandle = handle;
        WriteSessionRow();
        return true;
    }
    info = SessionInfo(userId);
    return false;
}

void TUserSessionLock::Release()
{
    if (FUserId == 0)
        return;
    const qint32 id = FUserId;
    const int handle = FHandle;
    // Cleared before the steps that can throw, so that a second call does nothing instead of
    // releasing twice.
    FUserId = 0;
    FHandle = -1;
    // The row goes while the lock is still held. In the other order a new holder could already
    // have written its own row, and this delete would remove that one. The lock is given up even
    // when the delete fails.
    try {
        if (FConnection->IsConnected())
            DeleteSessionRow(id);
    } catch (...) {
        Unlock(id, handle);
        throw;
    }
    Unlock(id, handle);
}

// Reads the row without asking whether the lock is held, so it may describe a program that has
// ended. Both fields stay empty when there is no row.
TUserSessionInfo TUserSessionLock::SessionInfo(qint32 userId)
{
    EnsureSchema();
    TUserSessionInfo info;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT komputer, data_startu FROM uzytkownik_sesja WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"),
        {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("id_uzytkownik"), userId}});
    if (row.Next()) {
        info.ComputerName = row.Text(u"komputer");
        info.StartedAt = ReadUtc(row.Value(u"data_startu"));
    }
    return info;
}

// Only leaves a mark in the row; the session ends when its holder reads the mark and releases.
// False means that the user has no row for this product. A later request overwrites an earlier
// one. The texts are cut to the column widths, 128 and 100.
bool TUserSessionLock::RequestLogout(qint32 userId, const QString& administrator)
{
    EnsureSchema();
    const QString admin = administrator.trimmed();
    const int changed = FConnection->ExecSQL(
        QStringLiteral("UPDATE uzytkownik_sesja SET przejecie_komputer = :przejecie_komputer, przejecie_data = :przejecie_data, "
                       "przejecie_administrator = :przejecie_administrator WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik"),
        {{QStringLiteral("przejecie_komputer"), SqlTextOrNull(FComputerName.left(128))},
         {QStringLiteral("przejecie_data"), UtcNowParam()},
         {QStringLiteral("przejecie_administrator"), admin.isEmpty() ? QVariant() : QVariant(admin.left(100))},
         {QStringLiteral("produkt"), FProduct},
         {QStringLiteral("id_uzytkownik"), userId}});
    return changed > 0;
}

// A request without an administrator leaves that column null, which lets the holder tell a
// takeover from a logout ordered by an administrator.
bool TUserSessionLock::RequestTakeover(qint32 userId) { return RequestLogout(userId, QString()); }

// Asks about the session of this object only. The fields of info have another meaning here than in
// SessionInfo: the computer that sent the request and the time of the request.
bool TUserSessionLock::TakeoverRequested(TUserSessionInfo& info)
{
    info = TUserSessionInfo{};
    if (FUserId == 0)
        return false;
    EnsureSchema();
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT przejecie_komputer, przejecie_data, przejecie_administrator FROM uzytkownik_sesja "
                       "WHERE produkt = :produkt AND id_uzytkownik = :id_uzytkownik AND przejecie_data IS NOT NULL"),
        {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("id_uzytkownik"), FUserId}});
    if (!row.Next())
        return false;
    info.ComputerName = row.Text(u"przejecie_komputer");
    info.StartedAt = ReadUtc(row.Value(u"przejecie_data"));
    info.RequestedBy = row.Text(u"przejecie_administrator");
    return true;
}

bool TUserSessionLock::IsActive(qint32 userId)
{
    // The own session is answered from the field, since APPLOCK_TEST on the same connection would
    // report the lock as available to its own holder.
    if (userId > 0 && userId == FUserId)
        return true;
    if (FSqlServer) {
        const QVariant free = FConnection->GetValue(QStringLiteral("SELECT APPLOCK_TEST('public', :zasob, 'Exclusive', 'Session') AS wolny"),
                                                    {{QStringLiteral("zasob"), ResourceName(userId)}});
        // APPLOCK_TEST gives 0 when the lock could not be granted, which means that somebody holds
        // it.
        return ReadInt(free) == 0;
    }
    const QByteArray path = QFile::encodeName(LockFileName(userId));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // No lock file means no session. A file that may not be read counts as held, the same answer
    // as in TryLock.
    if (fd < 0)
        return errno == EACCES || errno == EPERM;
    // A shared lock is refused by the holder's exclusive one, but not by the probe of another
    // program. Closing the descriptor drops it again at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QList<TUserSessionEntry> TUserSessionLock::Sessions()
{
    EnsureSchema();
    // Without the table of users the same columns come back as nulls, so the loop below reads both
    // queries alike.
    const QString sql = TableExists(*FConnection, QStringLiteral("uzytkownik"))
        ? QStringLiteral("SELECT s.id_uzytkownik, s.komputer, s.data_startu, s.przejecie_data, u.login, u.imie_nazwisko "
                         "FROM uzytkownik_sesja s LEFT JOIN uzytkownik u ON u.id = s.id_uzytkownik WHERE s.produkt = :produkt")
        : QStringLiteral("SELECT id_uzytkownik, komputer, data_startu, przejecie_data, CAST(NULL AS VARCHAR(50)) AS login, "
                         "CAST(NULL AS VARCHAR(100)) AS imie_nazwisko FROM uzytkownik_sesja WHERE produkt = :produkt");
    QList<TUserSessionEntry> rows;
    TDbRow row = FConnection->Select(sql, {{QStringLiteral("produkt"), FProduct}});
    while (row.Next()) {
        TUserSessionEntry e;
        e.UserId = row.Int(u"id_uzytkownik");
        e.ComputerName = row.Text(u"komputer");
        e.StartedAt = ReadUtc(row.Value(u"data_startu"));
        e.LogoutRequested = !row.Text(u"przejecie_data").isEmpty();
        e.Login = row.Text(u"login");
        const QString fullName = row.Text(u"imie_nazwisko").trimmed();
        // The full name comes first, then the login. A row without both, such as one whose user
        // was deleted, shows "Użytkownik 7" for the id 7.
        e.UserName = !fullName.isEmpty() ? fullName
                     : !e.Login.isEmpty() ? e.Login
                                          : QStringLiteral("Użytkownik ") + QString::number(e.UserId);
        e.IsCurrent = e.UserId == FUserId;
        rows.append(e);
    }
    // The result is finished before IsActive runs, as that may send a query of its own over the
    // same connection.
    row.Finish();
    // Rows whose lock nobody holds are left out of the list but stay in the table; the next
    // Acquire of that user replaces them.
    QList<TUserSessionEntry> live;
    for (const auto& e : rows)
        if (IsActive(e.UserId))
            live.append(e);
    // Equal names are ordered by id, so the list keeps its order from one call to the next.
    std::stable_sort(live.begin(), live.end(), [](const TUserSessionEntry& a, const TUserSessionEntry& b) {
        const int c = CompareTextLocaleInsensitive(a.UserName, b.UserName);
        return c != 0 ? c < 0 : a.UserId < b.UserId;
    });
    return live;
}

QString TUserSessionLock::BusyMessage(const QString& userName, const TUserSessionInfo& info)
{
    // Both values go into one arg() call. With two calls in a row, a "%2" inside a user name would
    // be taken for the second place.
    return QStringLiteral("Użytkownik %1 jest już zalogowany w programie%2. Zamknij tamten program albo zaloguj się jako inny użytkownik.")
        .arg(userName, PlaceText(info));
}

QString TUserSessionLock::TakeoverQuestion(const QString& userName, const TUserSessionInfo& info)
{
    return QStringLiteral("Użytkownik %1 jest już zalogowany w programie%2.").arg(userName, PlaceText(info))
           + QStringLiteral("\r\n\r\n")
           + QStringLiteral("Wylogować tamtą sesję i zalogować się tutaj? Zmiany niezapisane w oknach otwartych w tamtym ")
           + QStringLiteral("programie mogą zostać utracone.");
}

// True lets the sign-in go on, and message is then empty; false comes with a text for the user. An
// exception is logged and also ends in true.
bool TUserSessionLock::CheckLogin(const TUser& user, QString& message)
{
    message.clear();
    try {
        TUserSessionInfo info;
        if (Acquire(user.Id, info))
            return true;
        const QString suffix = ComputerSuffix(info);
        // Without a ConfirmTakeoverFunc nobody can be asked, so a busy user is refused right away
        // with BusyMessage.
        if (ConfirmTakeoverFunc && ConfirmTakeoverFunc(TakeoverQuestion(user.DisplayName(), info))) {
            RequestTakeover(user.Id);
            LogInfo(QStringLiteral("Żądanie wylogowania użytkownika %1 z innego programu%2.").arg(user.Login, suffix));
            int waited = 0;
            // The default of 15000 ms allows 60 tries, 250 ms apart. Time spent in WaitProc is not
            // counted, so the real wait can be longer. The try succeeds as soon as the other
            // program has released the lock or ended.
            while (waited < TakeoverWaitMs) {
                if (WaitProc)
                    WaitProc();
                QThread::msleep(250);
                waited += 250;
                TUserSessionInfo again;
                if (Acquire(user.Id, again)) {
                    LogInfo(QStringLiteral("Przejęto sesję użytkownika %1%2.").arg(user.Login, suffix));
                    return true;
                }
            }
            // The request stays in the row after the wait is over, so the other program can still
            // follow it later and a new sign-in can then succeed.
            message = QStringLiteral("Tamten program nie odpowiada (np. trwa w nim długa operacja). Wyloguje się, gdy tylko odpowie - "
                                     "spróbuj zalogować się ponownie za chwilę.");
            LogWarning(QStringLiteral("Odmowa logowania - sesja użytkownika %1%2 nie została zwolniona w ciągu %3 s.")
                           .arg(user.Login, suffix, QString::number(TakeoverWaitMs / 1000)));
            return false;
        }
        message = BusyMessage(user.DisplayName(), info);
        LogWarning(QStringLiteral("Odmowa logowania - użytkownik %1 jest już zalogowany%2.").arg(user.Login, suffix));
        return false;
    } catch (const std::exception& e) {
        const QString text = ExceptionMessage(e);
        LogError(QStringLiteral("Nie udało się sprawdzić, czy użytkownik %1 jest już zalogowany: %2").arg(user.Login, text));
        message.clear();
        return true;
    }
}
