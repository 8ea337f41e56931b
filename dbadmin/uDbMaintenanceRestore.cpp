// The restore of a SQL Server database from a backup file: the checks of the
// backup, a safety backup of the current data, then the restore itself with
// the other users disconnected.
#include "dbadmin/uDbMaintenance.h"

#include "base/uException.h"
#include "dbadmin/uDbMasterConnection.h"

#include <QDateTime>

// These three are defined in uDbMaintenance.cpp and not declared in its header, so a changed
// signature there must be repeated here or the program will not link.
TMasterParams BindUsed(const QString& sql, const TMasterParams& params);
bool DatabaseExistsOn(IDbMasterConnection& connection, const QString& name);
QString DefaultBackupDirectoryOn(IDbMasterConnection& connection);

namespace {

class ERestoreStep : public Exception { using Exception::Exception; };

// Progress of one restore, owned by Restore and filled by reference. RunOnMaster gives back only a
// flag and a text, so this is how the stage and the safety file survive an exception.
struct TRestoreState {
    QString Database;
    QString Stage;
    QString SafetyFile;
    bool RestoreStarted = false;
};

void Report(const TDbMaintenanceProgress& progress, const QString& text)
{
    if (progress)
        progress(text);
}

// An empty column name means the first column. No rows, a missing column and a NULL all give 0.
int FirstInt(const QList<TMasterRow>& rows, const QString& column)
{
    if (rows.isEmpty())
        return 0;
    const QVariant v = column.isEmpty() ? rows.first().Values.value(0) : rows.first().Value(column);
    return v.toInt();
}

// Nothing in the current database changes before the ALTER DATABASE near the end; an exception
// earlier leaves the data as it was. All steps must share one connection, because after
// SINGLE_USER only one session may use the database.
void RestoreSteps(IDbMasterConnection& c, const QString& fileName, const QString& safetyDirectory,
                  const TDbMaintenanceProgress& progress, TRestoreState& state)
{
    const QString& database = state.Database;
    const TMasterParams file = {{QStringLiteral("plik"), fileName}};

    state.Stage = QStringLiteral("sprawdzenie pliku kopii");
    Report(progress, QStringLiteral("Sprawdzanie pliku kopii..."));
    if (!DatabaseExistsOn(c, database))
        throw ERestoreStep(QStringLiteral("baza %1 nie istnieje - utwórz ją, a potem odtwórz kopię").arg(database));
    // Without CHECKSUM, unlike in BackupToFile: the file may come from elsewhere, and the option
    // would reject a backup made without checksums.
    const QString verify = QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik");
    c.Execute(verify, BindUsed(verify, file));
    const QString header = QStringLiteral("RESTORE HEADERONLY FROM DISK = :plik");
    const int backupVersion = FirstInt(c.Open(header, BindUsed(header, file)), QStringLiteral("SoftwareVersionMajor"));
    const int serverVersion =
        FirstInt(c.Open(QStringLiteral("SELECT CAST(SERVERPROPERTY('ProductMajorVersion') AS INT)"), {}), QString());
    // SQL Server cannot restore a backup from a newer major version: 16 on a server of 15 stops
    // here, 15 on 16 goes on. Stopping now spares the safety backup and the disconnection of
    // users.
    if (backupVersion > serverVersion)
        throw ERestoreStep(QStringLiteral("kopia pochodzi z nowszej wersji SQL Server (%1) niż serwer (%2)")
                               .arg(backupVersion)
                               .arg(serverVersion));

    state.Stage = QStringLiteral("kopia bezpieczeństwa bieżącej bazy");
    Report(progress, QStringLiteral("Kopia bezpieczeństwa bieżącej bazy..."));
    QString folder = safetyDirectory.trimmed();
    if (folder.isEmpty())
        folder = DefaultBackupDirectoryOn(c);
    // Stored before the backup runs, so the name alone does not prove that the file was completed;
    // RestoreStarted does, since it is set only after BackupToFile has returned.
    state.SafetyFile = TDbMaintenance::BackupFileName(folder, database, QDateTime::currentDateTime(),
                                                      QStringLiteral("przed_odtworzeniem"));
    TDbMaintenance::BackupToFile(c, database, state.SafetyFile);

    state.Stage = QStringLiteral("odtworzenie kopii");
    const QString files =
        QStringLiteral("SELECT type, physical_name FROM sys.master_files WHERE database_id = DB_ID(:baza) ORDER BY file_id");
    QString dataPath;
    QString logPath;
    // Takes the first data file (type 0) and the first log file (type 1) in file_id order as the
    // targets for the MOVE clauses.
    for (const TMasterRow& row : c.Open(files, BindUsed(files, {{QStringLiteral("baza"), database}}))) {
        const int type = row.Value(QStringLiteral("type")).toInt();
        const QString path = row.Value(QStringLiteral("physical_name")).toString();
        if (type == 0 && dataPath.isEmpty())
            dataPath = path;
        else if (type == 1 && logPath.isEmpty())
            logPath = path;
    }
    QString restore = QStringLiteral("RESTORE DATABASE ") + TDbMaintenance::QuoteIdentifier(database)
                      + QStringLiteral(" FROM DISK = :plik WITH REPLACE, RECOVERY");
    TMasterParams params = file;
    bool dataMoved = false;
    bool logMoved = false;
    const QString fileList = QStringLiteral("RESTORE FILELISTONLY FROM DISK = :plik");
    // The backup records the file paths of the database it was made from, which may not exist on
    // this server. MOVE sends its first data file (D) and first log (L) to the paths the current
    // database uses; an entry without a target gets no clause.
    for (const TMasterRow& row : c.Open(fileList, BindUsed(fileList, file))) {
        const QString type = row.Value(QStringLiteral("Type")).toString();
        QString target;
        if (!dataMoved && type.compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0) {
            dataMoved = true;
            target = dataPath;
        } else if (!logMoved && type.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0) {
            logMoved = true;
            target = logPath;
        }
        if (target.isEmpty())
            continue;
        // The list size serves as a unique suffix: with :plik alone it is 1, and after the two
        // names added below it is 3, giving :logiczny1 and then :logiczny3.
        const int n = int(params.size());
        restore += QStringLiteral(", MOVE :logiczny%1 TO :fizyczny%1").arg(n);
        params.append({QStringLiteral("logiczny%1").arg(n), row.Value(QStringLiteral("LogicalName")).toString()});
        params.append({QStringLiteral("fizyczny%1").arg(n), target});
    }

    Report(progress, QStringLiteral("Odtwarzanie bazy - pozostali użytkownicy zostaną rozłączeni..."));
    // Open transactions of other sessions are rolled back and their connections cut, because a
    // restore needs the database to itself. The flag follows the statement, so a failure here is
    // still reported as a restore not started.
    c.Execute(QStringLiteral("ALTER DATABASE ") + TDbMaintenance::QuoteIdentifier(database)
                  + QStringLiteral(" SET SINGLE_USER WITH ROLLBACK IMMEDIATE"),
              {});
    state.RestoreStarted = true;
    try {
        c.Execute(restore, BindUsed(restore, params));
    } catch (...) {
        // Tries to let users back in after the failed restore. Its own errors are swallowed so
        // that the throw below passes on the original reason.
        try {
            if (DatabaseExistsOn(c, database))
                c.Execute(QStringLiteral("ALTER DATABASE ") + TDbMaintenance::QuoteIdentifier(database)
                              + QStringLiteral(" SET MULTI_USER"),
                          {});
        } catch (...) {
        }
        throw;
    }
    // The data is already restored, so an error here does not turn the result into a failure.
    try {
        if (DatabaseExistsOn(c, database))
            c.Execute(QStringLiteral("ALTER DATABASE ") + TDbMaintenance::QuoteIdentifier(database)
                          + QStringLiteral(" SET MULTI_USER"),
                      {});
    } catch (...) {
    }
}

}  // namespace

TDbRestoreResult TDbMaintenance::Restore(const TDbConnectionParams& params, const QString& fileName,
                                         const QString& safetyDirectory, const TDbMaintenanceProgress& progress)
{
    TDbRestoreResult result;
    TRestoreState state;
    state.Database = params.Database.trimmed();
    if (state.Database.isEmpty()) {
        result.Message = QStringLiteral("Odtworzenie bazy danych: wybierz bazę.");
        return result;
    }
    if (fileName.trimmed().isEmpty()) {
        result.Message = QStringLiteral("Odtworzenie bazy danych: wybierz plik kopii.");
        return result;
    }
    QString error;
    result.Success = RunOnMaster(
        params, QStringLiteral("Odtworzenie bazy danych"),
        [&](IDbMasterConnection& c) { RestoreSteps(c, fileName, safetyDirectory, progress, state); }, error);
    result.SafetyBackupFile = state.SafetyFile;
    // The texts are filled by one arg() call with several arguments, which replaces all markers at
    // once; a %1 inside a file name or an error is therefore not replaced again.
    if (result.Success)
        result.Message = QStringLiteral("Odtworzono bazę %1 z kopii %2. Kopia bazy sprzed odtworzenia: %3.")
                             .arg(state.Database, fileName, state.SafetyFile);
    else if (state.RestoreStarted)
        result.Message = QStringLiteral("Odtworzenie nie powiodło się: %1. Bieżące dane zapisano w kopii %2 - można ją "
                                        "odtworzyć.")
                             .arg(error, state.SafetyFile);
    else
        result.Message = QStringLiteral("Odtworzenie nie zostało rozpoczęte - dane bez zmian (etap: %1). %2")
                             .arg(state.Stage, error);
    return result;
}
