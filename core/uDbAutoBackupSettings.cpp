/*
 * Checks, loads and saves the settings of the automatic database backup and words the texts shown
 * about them. Loading is lenient: it starts from the defaults and puts a default in place of a
 * number out of range. Saving is strict: Validate runs first and a failure stops it before the
 * first row is written. The path helpers serve both Validate and ValidateFor, which adds a rule
 * for SQLite. The file also holds the one shared record through which the backup functions are
 * reached.
 */
#include "core/uDbAutoBackupSettings.h"
#include "base/uDateTexts.h"

#include "core/uProgramParameters.h"
#include "core/uSqlCompactRuntime.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Loading and saving share these row names. After a change of one, values already stored under the
// old name are no longer found and the default applies.
const QString ParamEnabled = QStringLiteral("kopia_automatyczna");
const QString ParamFrequency = QStringLiteral("kopia_czestotliwosc");
const QString ParamDirectory = QStringLiteral("kopia_katalog");
const QString ParamKeepCount = QStringLiteral("kopia_liczba_zachowanych");
const QString ParamReminderDays = QStringLiteral("kopia_przypomnienie_dni");

// "\\server\share" or "C:\...": the forms a SQL Server on Windows accepts.
bool IsWindowsFullPath(const QString& d)
{
    if (d.startsWith(QStringLiteral("\\\\")))
        return true;
    // The three positions read below must exist: "C:" has only two characters and is refused here.
    if (d.size() < 3)
        return false;
    const QChar letter = d.at(0).toUpper();
    // The backslash is required: "c:\Kopie" passes, while "C:Kopie" and "C:/Kopie" do not.
    return letter >= u'A' && letter <= u'Z' && d.at(1) == u':' && d.at(2) == u'\\';
}

bool IsPosixFullPath(const QString& d) { return d.startsWith(u'/'); }

QString FullPathMessage()
{
    if (kPosixBackupPaths)
        return QStringLiteral("Katalog kopii: podaj pełną ścieżkę, np. /kopie, C:\\Kopie lub \\\\serwer\\kopie.");
    return QStringLiteral("Katalog kopii: podaj pełną ścieżkę (baza SQL Server - na komputerze z serwerem), "
                          "np. C:\\Kopie lub \\\\serwer\\kopie.");
}

// Both ends belong to the range, so 0 and 365 are accepted for the counts checked here.
bool InRange(int value, int max) { return value >= 0 && value <= max; }

}  // namespace

QString BackupFrequencyCaption(TDbBackupFrequency frequency)
{
    switch (frequency) {
    case bfEveryClose: return QStringLiteral("Przy każdym zamknięciu programu");
    case bfDaily: return QStringLiteral("Raz dziennie (przy zamknięciu programu)");
    case bfWeekly: return QStringLiteral("Raz w tygodniu (przy zamknięciu programu)");
    }
    return QString();
}

bool IsFullBackupPath(const QString& directory)
{
    return IsWindowsFullPath(directory) || (kPosixBackupPaths && IsPosixFullPath(directory));
}

bool TDbAutoBackupSettings::Validate(QString& message) const
{
    message.clear();
    // The trimmed text is checked because SaveAutoBackupSettings stores it trimmed; blanks around
    // the path do not count towards the length. An empty folder skips the path rule, as it stands
    // for the default one.
    const QString directory = Directory.trimmed();
    if (directory.size() > MaxDirectoryLength)
        message = QStringLiteral("Katalog kopii: najwyżej %1 znaków.").arg(MaxDirectoryLength);
    else if (!directory.isEmpty() && !IsFullBackupPath(directory))
        message = FullPathMessage();
    else if (!InRange(KeepCount, MaxKeepCount))
        message = QStringLiteral("Liczba zachowanych kopii: od 0 do %1 (0 - bez usuwania starych kopii).")
                      .arg(MaxKeepCount);
    else if (!InRange(ReminderDays, MaxReminderDays))
        message = QStringLiteral("Przypomnienie o kopii: od 0 do %1 dni (0 - bez przypomnienia).").arg(MaxReminderDays);
    return message.isEmpty();
}

bool TDbAutoBackupSettings::ValidateFor(const QString& provider, QString& message) const
{
    // A SQLite file is copied by this program, so the folder must be one of
    // this computer; on a POSIX system "C:\Kopie" would silently become a
    // folder of that odd name below the working folder.
    const QString directory = Directory.trimmed();
    // A path that is too long is left to Validate, so that the user reads the message about length
    // and not the one about form.
    if (kPosixBackupPaths && IsSqliteProvider(provider) && directory.size() <= MaxDirectoryLength && !directory.isEmpty()
        && !IsPosixFullPath(directory)) {
        message = QStringLiteral("Katalog kopii: podaj pełną ścieżkę, np. /home/kopie.");
        return false;
    }
    return Validate(message);
}

bool SupportsAutoBackup(const QString& provider) { return IsSqlServerProvider(provider) || IsSqliteProvider(provider); }

QString DefaultFileBackupDirectory(const QString& databaseFile)
{
    if (databaseFile.trimmed().isEmpty())
        return QString();
    // A relative file name is resolved against the working folder. For example, "/dane/firma.db"
    // gives "/dane/Kopie".
    const QString folder = QFileInfo(databaseFile.trimmed()).absolutePath();
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Kopie")));
}

TDbAutoBackupSettings LoadAutoBackupSettings(const TProgramParameters& parameters)
{
    TDbAutoBackupSettings s = TDbAutoBackupSettings::Default();
    s.Enabled = parameters.GetBoolean(ParamEnabled, s.Enabled);
    const int frequency = parameters.GetInteger(ParamFrequency, int(s.Frequency));
    // The range is checked before the cast, so a stored 3 leaves the default bfDaily in place.
    if (frequency >= 0 && frequency < kDbBackupFrequencyCount)
        s.Frequency = TDbBackupFrequency(frequency);
    s.Directory = parameters.GetString(ParamDirectory, s.Directory).trimmed();
    const int keep = parameters.GetInteger(ParamKeepCount, s.KeepCount);
    // A stored 400 becomes the default 14, while 0 is within the range and stays, keeping all
    // copies.
    s.KeepCount = InRange(keep, TDbAutoBackupSettings::MaxKeepCount) ? keep : TDbAutoBackupSettings::Default().KeepCount;
    const int reminder = parameters.GetInteger(ParamReminderDays, s.ReminderDays);
    s.ReminderDays = InRange(reminder, TDbAutoBackupSettings::MaxReminderDays)
                         ? reminder
                         : TDbAutoBackupSettings::Default().ReminderDays;
    return s;
}

void SaveAutoBackupSettings(TProgramParameters& parameters, const TDbAutoBackupSettings& settings)
{
    QString message;
    // The provider is not known here, so the rule that ValidateFor adds for SQLite is not applied;
    // a caller that needs it has to call ValidateFor itself.
    if (!settings.Validate(message))
        throw EProgramParameterError(message);
    parameters.SetBoolean(ParamEnabled, settings.Enabled);
    // The ordinal is stored, so reordering the enumerators would change the meaning of rows
    // already saved.
    parameters.SetInteger(ParamFrequency, int(settings.Frequency));
    parameters.SetString(ParamDirectory, settings.Directory.trimmed());
    parameters.SetInteger(ParamKeepCount, settings.KeepCount);
    parameters.SetInteger(ParamReminderDays, settings.ReminderDays);
}

QString LastBackupText(const QDateTime& last, const QDateTime& now)
{
    if (!last.isValid())
        return QStringLiteral("Nie wykonano jeszcze żadnej kopii bazy danych.");
    // Dates are compared without their hours: a copy made at 23:50 and read at 00:10 the next day
    // counts as 1 day, and one made earlier the same day as 0.
    const qint64 days = last.date().daysTo(now.date());
    return QStringLiteral("Ostatnia kopia bazy danych: %1 (%2 %3 temu).")
        .arg(FormatAppDateTime(last))
        .arg(days)
        .arg(days == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
}

TDbAutoBackupFuncs& DbAutoBackupFuncs()
{
    // Created on the first call and shared by all callers through the reference. Both functions
    // start empty, and calling an empty std::function throws, so test each before use.
    static TDbAutoBackupFuncs funcs;
    return funcs;
}
