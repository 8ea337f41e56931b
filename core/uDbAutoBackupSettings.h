#pragma once
// The settings of the automatic database backup made at program close: the
// record with its defaults and checks, and its five rows in the program
// settings table. The backup itself, the reading of the last backup time and
// the reminder live with the database tools; they take these settings as they
// are here.
//
// Backup folders are full paths: a network path (\\server\share) or a drive
// path (C:\...) as a SQL Server on Windows sees it and, where this program
// runs on a POSIX system, an absolute path beginning with "/".

#include "core/uDbConnectionConfig.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TProgramParameters;

// Stored as the ordinal (0-2) in "kopia_czestotliwosc".
enum TDbBackupFrequency { bfEveryClose, bfDaily, bfWeekly };

inline constexpr int kDbBackupFrequencyCount = 3;

// Where this program runs on a POSIX system, backup folders of this computer
// are absolute paths beginning with "/".
#ifdef Q_OS_WIN
inline constexpr bool kPosixBackupPaths = false;
#else
inline constexpr bool kPosixBackupPaths = true;
#endif

// The caption of a frequency; empty for a value outside the enumeration.
QString BackupFrequencyCaption(TDbBackupFrequency frequency);

struct TDbAutoBackupSettings {
    static constexpr int MaxDirectoryLength = 260;
    static constexpr int MaxKeepCount = 365;
    static constexpr int MaxReminderDays = 365;

    bool Enabled = true;
    TDbBackupFrequency Frequency = bfDaily;
    // Empty: the default folder (SQLite: "Kopie" beside the database file;
    // SQL Server: the server's backup folder).
    QString Directory;
    // Automatic copies kept; 0 keeps all.
    int KeepCount = 14;
    // Days without a backup before the start-up reminds; 0 never reminds.
    int ReminderDays = 7;

    static TDbAutoBackupSettings Default() { return {}; }

    // The first failing rule's message (it begins with "Katalog" for the
    // folder, "Liczba" for the kept copies, otherwise it is about the
    // reminder); true with an empty message when the settings may be stored.
    bool Validate(QString& message) const;
    // Validate, and for a database file backed up on this computer (SQLite)
    // the folder must be a path of this computer as well: a drive path means
    // nothing on a POSIX system.
    bool ValidateFor(const QString& provider, QString& message) const;

    bool operator==(const TDbAutoBackupSettings&) const = default;
};

// Whether the text is a full backup folder path in the sense of Validate.
bool IsFullBackupPath(const QString& directory);

// True for the providers "SQL Server" and "SQLite" (without regard to case;
// IsSqlServerProvider and IsSqliteProvider are in uSqlCompactRuntime).
bool SupportsAutoBackup(const QString& provider);

// The folder "Kopie" beside a database file (its expanded path); empty for
// an empty file name.
QString DefaultFileBackupDirectory(const QString& databaseFile);

// The defaults, then the five stored rows: the frequency only when it is
// 0-2, the folder trimmed, each number replaced by its default when outside
// 0-365. Database errors reach the caller.
TDbAutoBackupSettings LoadAutoBackupSettings(const TProgramParameters& parameters);
// Raises EProgramParameterError with the validation message and writes
// nothing when Validate fails; otherwise writes the five rows (no transaction
// of its own).
void SaveAutoBackupSettings(TProgramParameters& parameters, const TDbAutoBackupSettings& settings);

// "Nie wykonano jeszcze żadnej kopii bazy danych." without a time, otherwise
// the time and how many calendar days ago it was.
QString LastBackupText(const QDateTime& last, const QDateTime& now);

// How the time of the latest backup of a connection's database is read (the
// database tools supply it): true with the time (invalid when there is none),
// or false with a message for the user. `directory` is the folder setting.
using TLastBackupTimeFunc = std::function<bool(const TDbConnectionParams& params, QDateTime& time, QString& message,
                                               const QString& directory)>;

// The outcome of one backup run for the window that started it.
struct TDbAutoBackupResult {
    bool Success = false;
    QString FileName;
    int DeletedCount = 0;
    QString Message;
    QString Warning;
};

// Runs one backup with those settings (the database tools' progress window).
using TDbAutoBackupRunFunc =
    std::function<TDbAutoBackupResult(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings)>;

// The database tools' parts that the program settings window uses, set by the
// tools when they join the program; empty until then, and the window then
// offers neither the last backup's date nor a backup made at once.
struct TDbAutoBackupFuncs {
    TLastBackupTimeFunc LastBackupTime;
    TDbAutoBackupRunFunc RunBackup;
};

TDbAutoBackupFuncs& DbAutoBackupFuncs();
