/*
 * Runs administrative T-SQL on a SQL Server and turns the outcome into a flag, a result and a
 * Polish message. An operation checks its input where it needs any, then hands RunOnMaster a
 * lambda that works on a fresh connection; an exception thrown inside becomes the error text
 * there. Results are gathered in locals and reach the caller only after success. The helpers that
 * take an open connection let errors through, so a longer action can combine them.
 */
#include "dbadmin/uDbMaintenance.h"

#include "base/uException.h"
#include "base/uPolishText.h"
#include "core/uSqlCompactRuntime.h"
#include "dbadmin/uDbMasterConnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString SqlExists = QStringLiteral("SELECT COUNT(*) FROM sys.databases WHERE name = :baza");
const QString SqlBackupPath =
    QStringLiteral("SELECT CAST(SERVERPROPERTY('InstanceDefaultBackupPath') AS NVARCHAR(4000))");
const QString SqlMasterFile =
    QStringLiteral("SELECT physical_name FROM sys.master_files WHERE database_id = 1 AND file_id = 1");

class EMaintenanceError : public Exception { using Exception::Exception; };

// ASCII ranges, because QChar::isLetter() would also accept Polish letters such as ł.
bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsNameChar(QChar c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// A folder of a path on the server: everything before the last "\" or "/".
QString FolderOfServerPath(const QString& path)
{
    // Both separators count, since the server may run on Windows or Linux: C:\Data\master.mdf
    // gives C:\Data. A path without a separator gives an empty text.
    const int cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? QString() : path.left(cut);
}

// No row, a row without columns and a NULL value all come out as an empty text, so callers need a
// single isEmpty() check.
QString FirstText(const QList<TMasterRow>& rows)
{
    return rows.isEmpty() || rows.first().Values.isEmpty() ? QString() : rows.first().Values.first().toString();
}

}  // namespace

// Binds only the parameters the statement names, all as texts.
TMasterParams BindUsed(const QString& sql, const TMasterParams& params)
{
    TMasterParams used;
    for (const auto& param : params) {
        // The closing \b keeps a name from matching the start of a longer one: logiczny1 is not
        // found in :logiczny10. Escaping makes the name literal inside the pattern.
        const QRegularExpression placeholder(u':' + QRegularExpression::escape(param.first) + QStringLiteral("\\b"));
        if (placeholder.match(sql).hasMatch())
            used.append(param);
    }
    return used;
}

bool DatabaseExistsOn(IDbMasterConnection& connection, const QString& name)
{
    const QList<TMasterRow> rows = connection.Open(SqlExists, BindUsed(SqlExists, {{QStringLiteral("baza"), name}}));
    return !rows.isEmpty() && !rows.first().Values.isEmpty() && rows.first().Values.first().toLongLong() > 0;
}

// Asks for the configured folder first and takes the folder of master's data file only when that
// answer is empty, as it is for a NULL property. The result is still empty when neither query
// yields a path.
QString DefaultBackupDirectoryOn(IDbMasterConnection& connection)
{
    QString folder = FirstText(connection.Open(SqlBackupPath, {})).trimmed();
    if (folder.isEmpty())
        folder = FolderOfServerPath(FirstText(connection.Open(SqlMasterFile, {})).trimmed());
    return folder;
}

QString& DbProgramName()
{
    // Created on the first call, so its use does not depend on the order in which source files
    // initialise their statics. Access is not synchronised: set it before other threads read it.
    static QString name;
    return name;
}

QString TDbMaintenance::QuoteIdentifier(const QString& name)
{
    // An identifier cannot be bound as a parameter, so it goes into the statement text. Doubling
    // the bracket keeps the whole name inside: a]b becomes [a]]b].
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

bool TDbMaintenance::RunOnMaster(const TDbConnectionParams& params, const QString& operation,
                                 const std::function<void(IDbMasterConnection&)>& action, QString& error)
{
    error.clear();
    if (!IsSqlServerProvider(params.Provider)) {
        error = QStringLiteral("%1: obsługiwane tylko dla bazy SQL Server (wybrano: %2).").arg(operation, params.Provider);
        return false;
    }
    if (params.Server.trimmed().isEmpty()) {
        error = operation + QStringLiteral(": podaj serwer.");
        return false;
    }
    try {
        // The connection lives until the try block is left, after success and failure alike, so
        // the action must not keep the reference. Errors of connecting and of the action take the
        // same path into the catch below.
        const std::unique_ptr<IDbMasterConnection> connection = DbMasterConnector()(params);
        action(*connection);
        return true;
    } catch (const std::exception& e) {
        error = operation + QStringLiteral(": ") + ExceptionMessage(e);
        return false;
    }
}

bool TDbMaintenance::DatabaseExists(const TDbConnectionParams& params, const QString& name, bool& exists,
                                    QString& error)
{
    exists = false;
    bool answer = false;
    const bool ok = RunOnMaster(params, QStringLiteral("Sprawdzenie bazy danych"),
                                [&](IDbMasterConnection& c) { answer = DatabaseExistsOn(c, name); }, error);
    // The answer counts only when the query ran. On failure exists stays false, and the return
    // value tells that nothing is known.
    exists = ok && answer;
    return ok;
}

bool TDbMaintenance::CreateDatabase(const TDbConnectionParams& params, const QString& name, QString& error)
{
    error.clear();
    if (!ValidateDatabaseName(name, error))
        return false;
    bool existed = false;
    const bool ok = RunOnMaster(
        params, QStringLiteral("Tworzenie bazy danych"),
        [&](IDbMasterConnection& c) {
            // An existing database raises nothing here, so RunOnMaster returns true and existed
            // carries the finding out to the refusal below.
            existed = DatabaseExistsOn(c, name);
            if (!existed)
                c.Execute(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(name) + QStringLiteral(" COLLATE ")
                              + QStringLiteral("Polish_CI_AS"),
                          {});
        },
        error);
    if (ok && existed) {
        error = QStringLiteral("Baza %1 już istnieje na serwerze %2.").arg(name, params.Server);
        return false;
    }
    return ok;
}

bool TDbMaintenance::DefaultBackupDirectory(const TDbConnectionParams& params, QString& directory, QString& error)
{
    directory.clear();
    QString folder;
    const bool ok = RunOnMaster(params, QStringLiteral("Odczyt katalogu kopii"),
                                [&](IDbMasterConnection& c) { folder = DefaultBackupDirectoryOn(c); }, error);
    if (ok)
        directory = folder;
    return ok;
}

void TDbMaintenance::BackupToFile(IDbMasterConnection& connection, const QString& database, const QString& fileName)
{
    if (!DatabaseExistsOn(connection, database))
        throw EMaintenanceError(QStringLiteral("baza %1 nie istnieje na serwerze").arg(database));
    // COPY_ONLY leaves the differential base of the regular backups alone. INIT overwrites backup
    // sets already in the file. CHECKSUM stores the checksums that the verification below needs:
    // VERIFYONLY WITH CHECKSUM fails on a backup that has none.
    const QString backup = QStringLiteral("BACKUP DATABASE ") + QuoteIdentifier(database)
                           + QStringLiteral(" TO DISK = :plik WITH COPY_ONLY, INIT, CHECKSUM, NAME = :opis");
    connection.Execute(backup, BindUsed(backup, {{QStringLiteral("plik"), fileName},
                                                 {QStringLiteral("opis"),
                                                  QStringLiteral("%1 - kopia pełna (Qir Software)").arg(database)}}));
    const QString verify = QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik WITH CHECKSUM");
    connection.Execute(verify, BindUsed(verify, {{QStringLiteral("plik"), fileName}}));
}

bool TDbMaintenance::Backup(const TDbConnectionParams& params, const QString& fileName, QString& error)
{
    error.clear();
    if (params.Database.trimmed().isEmpty()) {
        error = QStringLiteral("Kopia bazy danych: wybierz bazę.");
        return false;
    }
    if (fileName.trimmed().isEmpty()) {
        error = QStringLiteral("Kopia bazy danych: podaj plik kopii.");
        return false;
    }
    return RunOnMaster(params, QStringLiteral("Kopia bazy danych"),
                       [&](IDbMasterConnection& c) { BackupToFile(c, params.Database, fileName); }, error);
}

bool TDbMaintenance::GetBackupHistory(const TDbConnectionParams& params, TDbBackupList& list, QString& error)
{
    list.clear();
    TDbBackupList rows;
    // Type D is a full database backup. The set id orders backups with equal finish times, and a
    // backup striped over several files gives a row for each file.
    const QString sql = QStringLiteral(
        "SELECT TOP 100 bmf.physical_device_name, bs.database_name, bs.backup_finish_date, bs.backup_size, bs.name "
        "FROM msdb.dbo.backupset bs JOIN msdb.dbo.backupmediafamily bmf ON bmf.media_set_id = bs.media_set_id "
        "WHERE bs.database_name = :baza AND bs.type = 'D' ORDER BY bs.backup_finish_date DESC, bs.backup_set_id DESC");
    const bool ok = RunOnMaster(
        params, QStringLiteral("Odczyt historii kopii"),
        [&](IDbMasterConnection& c) {
            for (const TMasterRow& row : c.Open(sql, BindUsed(sql, {{QStringLiteral("baza"), params.Database}}))) {
                TDbBackupInfo info;
                info.FileName = row.Value(QStringLiteral("physical_device_name")).toString();
                info.DatabaseName = row.Value(QStringLiteral("database_name")).toString();
                info.FinishedAt = row.Value(QStringLiteral("backup_finish_date")).toDateTime();
                info.SizeBytes = qint64(std::llround(row.Value(QStringLiteral("backup_size")).toDouble()));
                info.Description = row.Value(QStringLiteral("name")).toString();
                rows.append(info);
            }
        },
        error);
    if (ok)
        list = rows;
    return ok;
}

bool TDbMaintenance::ListBackupFiles(const TDbConnectionParams& params, const QString& directory, QStringList& files,
                                     QString& error)
{
    files.clear();
    error.clear();
    if (directory.trimmed().isEmpty()) {
        error = QStringLiteral("Lista kopii: podaj katalog.");
        return false;
    }
    QStringList names;
    const QString sql = QStringLiteral("EXEC master.sys.xp_dirtree :katalog, 1, 1");
    const bool ok = RunOnMaster(
        params, QStringLiteral("Lista kopii w katalogu"),
        [&](IDbMasterConnection& c) {
            for (const TMasterRow& row : c.Open(sql, BindUsed(sql, {{QStringLiteral("katalog"), directory}}))) {
                // Columns: the name, the depth and the file flag.
                const QString name = row.Values.value(0).toString();
                // The flag is 1 for a file, so a subfolder named x.bak is left out. A missing
                // column reads as 0 and skips the row; X.BAK is accepted.
                if (row.Values.value(2).toInt() == 1 && name.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive))
                    names << name;
            }
        },
        error);
    if (ok)
        files = names;
    return ok;
}

bool TDbMaintenance::DeleteBackupFile(const TDbConnectionParams& params, const QString& fileName, QString& error)
{
    error.clear();
    // Checked before connecting, so a name with another extension never reaches the server's
    // delete procedure.
    if (!fileName.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive)) {
        error = QStringLiteral("Usunięcie kopii: plik %1 nie jest plikiem kopii (%2).").arg(fileName, QStringLiteral(".bak"));
        return false;
    }
    const QString sql = QStringLiteral("EXEC master.dbo.xp_delete_file 0, :plik");
    return RunOnMaster(
        params, QStringLiteral("Usunięcie kopii"),
        [&](IDbMasterConnection& c) { c.Execute(sql, BindUsed(sql, {{QStringLiteral("plik"), fileName}})); }, error);
}

// The first failing test sets the message, and the empty check has to precede at(0).
// CreateDatabase applies these rules to new names; the backup does not, so existing databases with
// other names can still be copied through QuoteIdentifier.
bool TDbMaintenance::ValidateDatabaseName(const QString& name, QString& message)
{
    message.clear();
    if (name.isEmpty())
        message = QStringLiteral("Podaj nazwę bazy danych.");
    else if (name.size() > MaxDatabaseNameLength)
        message = QStringLiteral("Nazwa bazy może mieć najwyżej %1 znaków.").arg(MaxDatabaseNameLength);
    else if (!IsAsciiLetter(name.at(0)))
        message = QStringLiteral("Nazwa bazy musi zaczynać się literą (A-Z).");
    else if (!std::all_of(name.begin(), name.end(), IsNameChar))
        message = QStringLiteral("Nazwa bazy może zawierać tylko litery A-Z (bez polskich znaków), cyfry i znak _.");
    else
        for (const char* system : {"master", "model", "msdb", "tempdb"})
            if (name.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
                message = QStringLiteral("%1 to baza systemowa SQL Server - podaj inną nazwę.").arg(name);
    return message.isEmpty();
}

QString TDbMaintenance::DefaultDatabaseName(const QString& fileName)
{
    QString name;
    // The program's name loses unsuitable characters, while a file name gets _ in their place:
    // "Moja firma" gives Mojafirma here but Moja_firma in the other branch.
    if (fileName.isEmpty() && !DbProgramName().trimmed().isEmpty()) {
        for (const QChar c : RemovePolishAccents(DbProgramName()))
            if (IsNameChar(c))
                name += c;
    } else {
        QString path = fileName.isEmpty() ? QCoreApplication::applicationFilePath() : fileName;
        // The file name alone, without its last extension; "\" separates
        // folders as well, for paths written on Windows.
        path = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        // Only the last extension goes: Firma.2.db becomes Firma.2 and then Firma_2. A file named
        // .db leaves nothing and gets the fixed name below.
        const int dot = path.lastIndexOf(u'.');
        if (dot >= 0)
            path = path.left(dot);
        for (const QChar c : path)
            name += IsNameChar(c) ? c : u'_';
    }
    if (name.isEmpty())
        return QStringLiteral("Qir");
    // A leading digit or _ would fail ValidateDatabaseName, so 7dni becomes Qir_7dni. The length
    // is cut after this, so the prefix counts towards the limit.
    if (!IsAsciiLetter(name.at(0)))
        name.prepend(QStringLiteral("Qir_"));
    return name.left(MaxDatabaseNameLength);
}

QString TDbMaintenance::BackupFileName(const QString& directory, const QString& database, const QDateTime& time,
                                       const QString& suffix)
{
    QString folder = directory;
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += folder.startsWith(u'/') ? u'/' : u'\\';
    QString name = database + u'_' + time.toString(QStringLiteral("yyyyMMdd'_'HHmmss"));
    if (!suffix.isEmpty())
        name += u'_' + suffix;
    return folder + name + QStringLiteral(".bak");
}
