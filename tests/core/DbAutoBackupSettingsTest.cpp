/*
 * Checks the settings of automatic database backups, from plain values to rows in the program
 * parameter table. The plain tests need no database: they cover the defaults and captions, the
 * validation rules and their order, the text about the last backup and the default folder. The
 * fixture tests send settings through save and load on a migrated SQLite database, so they also
 * show what is stored as text and how odd text is read back. Expected messages are written out in
 * full in Polish, so a changed wording makes these tests fail.
 */
#include "core/uDbAutoBackupSettings.h"
#include "base/uLog.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uProgramParameters.h"
#include "core/uSqlCompactRuntime.h"
#include "tests/common/ExpectError.h"
#include "tests/core/TempSqlite.h"
#include "tests/common/TestLog.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The literal must end in a zero, since no length is passed to fromUtf16.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Two wordings of one rule: ValidateFor gives this one for SQLite, while the general check gives
// the one below, which also names drive and network paths.
const QString SqliteFolderMessage = S(u"Katalog kopii: podaj pełną ścieżkę, np. /home/kopie.");
const QString FullPathMessage = S(u"Katalog kopii: podaj pełną ścieżkę, np. /kopie, C:\\Kopie lub \\\\serwer\\kopie.");

// Starts from Default(), so Enabled and Frequency keep their default values. The 14 and 7 repeat
// the defaults too, which lets a row that names just a folder differ from the defaults in that
// folder alone.
TDbAutoBackupSettings With(const QString& directory, int keep = 14, int reminder = 7)
{
    TDbAutoBackupSettings s = TDbAutoBackupSettings::Default();
    s.Directory = directory;
    s.KeepCount = keep;
    s.ReminderDays = reminder;
    return s;
}

class AutoBackupParametersTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, possibly
    // with Params null; reset() accepts that.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        ASSERT_TRUE(Db.Connect(NewSqliteParams(Dir.filePath(QStringLiteral("p.db"))))) << Db.LastError().toStdString();
        TDbMigrator m;
        RegisterProgramParametersSchemaSteps(m);
        QString error;
        ASSERT_TRUE(m.Migrate(&Db, error)) << error.toStdString();
        // Made after the migration, because the parameters are read from a table that the schema
        // steps create.
        Params = std::make_unique<TProgramParameters>(&Db);
    }
    void TearDown() override
    {
        Params.reset();
        // The log set in SetUp lies in Dir, which is deleted with the fixture, so logging has to
        // go back to the shared file first.
        SetLogFileName(TestMainLogFile());
    }
    // A migrated database starts with no rows in this table, so the count shows exactly what a
    // test has saved.
    int Rows() { return ReadInt(Db.GetValue(QStringLiteral("SELECT COUNT(*) FROM parametr_programu"))); }

    // Members are destroyed in reverse order: Params first, then the database it points to, and
    // last the folder that holds the database file. Keep Dir at the top.
    QTemporaryDir Dir;
    TdmDatabase Db;
    std::unique_ptr<TProgramParameters> Params;
};

}  // namespace

TEST(DbAutoBackupSettings, DefaultsAndCaptions)
{
    const TDbAutoBackupSettings d = TDbAutoBackupSettings::Default();
    EXPECT_TRUE(d.Enabled);
    EXPECT_EQ(d.Frequency, bfDaily);
    EXPECT_TRUE(d.Directory.isEmpty());
    EXPECT_EQ(d.KeepCount, 14);
    EXPECT_EQ(d.ReminderDays, 7);
    EXPECT_EQ(BackupFrequencyCaption(bfEveryClose), S(u"Przy każdym zamknięciu programu"));
    EXPECT_EQ(BackupFrequencyCaption(bfDaily), S(u"Raz dziennie (przy zamknięciu programu)"));
    EXPECT_EQ(BackupFrequencyCaption(bfWeekly), S(u"Raz w tygodniu (przy zamknięciu programu)"));
    // 3 is one past bfWeekly, which is stored as 2. An unknown frequency gives an empty caption
    // instead of failing.
    EXPECT_EQ(BackupFrequencyCaption(TDbBackupFrequency(3)), QString());

    // Provider names match in any letter case but must match as a whole: "SQL Server Compact"
    // starts with a supported name and is still refused.
    EXPECT_TRUE(SupportsAutoBackup(QStringLiteral("sqlite")));
    EXPECT_TRUE(SupportsAutoBackup(QStringLiteral("SQL SERVER")));
    EXPECT_FALSE(SupportsAutoBackup(QStringLiteral("SQL Server Compact")));
    EXPECT_FALSE(SupportsAutoBackup(QStringLiteral("PostgreSQL")));
    EXPECT_FALSE(SupportsAutoBackup(QString()));
    EXPECT_TRUE(IsSqliteProvider(QStringLiteral("SQLite")));
    EXPECT_FALSE(IsSqliteProvider(QStringLiteral("SQL Server")));
}

// The checks run in a fixed order: folder length, folder form, number of copies, reminder. Rows
// with two wrong fields pin that order, since just one message is reported.
TEST(DbAutoBackupSettings, ValidationNamesTheFirstFailingField)
{
    struct Row {
        const char* name;
        TDbAutoBackupSettings settings;
        QString message;
    };
    const QString tooLong = S(u"Katalog kopii: najwyżej 260 znaków.");
    const QString keep = S(u"Liczba zachowanych kopii: od 0 do 365 (0 - bez usuwania starych kopii).");
    const QString reminder = S(u"Przypomnienie o kopii: od 0 do 365 dni (0 - bez przypomnienia).");
    // The length rows sit on both sides of the limit. A slash and 259 letters make 260 characters,
    // and the two blanks after them are trimmed before counting, so the row passes; a slash and
    // 260 letters make 261 and fail. The number rows do the same at 0, 365, -1 and 366.
    const Row rows[] = {
        {"empty folder: the default one", With(QString()), QString()},
        {"blanks only count as empty", With(QStringLiteral("   ")), QString()},
        {"network path", With(QStringLiteral("\\\\serwer\\kopie")), QString()},
        {"drive path, small letter", With(QStringLiteral("c:\\kopie")), QString()},
        {"POSIX absolute path", With(QStringLiteral("/home/anna/Kopie zapasowe")), QString()},
        {"POSIX path with quotes and emoji", With(S(u"/srv/\"kopie\" 'firmy' 💾")), QString()},
        {"relative folder", With(QStringLiteral("Kopie")), FullPathMessage},
        {"drive without backslash", With(QStringLiteral("D:Kopie")), FullPathMessage},
        {"one backslash is not a network path", With(QStringLiteral("\\serwer\\kopie")), FullPathMessage},
        {"home shorthand is not expanded", With(QStringLiteral("~/kopie")), FullPathMessage},
        {"260 characters after trimming", With(u'/' + QString(259, u'k') + QStringLiteral("  ")), QString()},
        {"261 characters", With(u'/' + QString(260, u'k')), tooLong},
        {"length wins over the path rule", With(QString(261, u'k')), tooLong},
        {"keep 0 and 365 pass", With(QString(), 365, 0), QString()},
        {"keep -1", With(QString(), -1), keep},
        {"keep 366", With(QString(), 366), keep},
        {"folder wins over keep", With(QStringLiteral("Kopie"), 366), FullPathMessage},
        {"reminder 366", With(QString(), 14, 366), reminder},
        {"keep wins over reminder", With(QString(), 400, -5), keep},
    };
    for (const Row& r : rows) {
        // Starts with leftover text, so a valid row passes only if Validate clears the message
        // itself.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(r.settings.Validate(message), r.message.isEmpty()) << r.name;
        EXPECT_EQ(message.toStdString(), r.message.toStdString()) << r.name;
    }
}

TEST(DbAutoBackupSettings, SqliteFolderMustBeAPathOfThisComputer)
{
    QString message;
    EXPECT_TRUE(With(QStringLiteral("C:\\Kopie")).ValidateFor(QStringLiteral("SQL Server"), message));
    EXPECT_FALSE(With(QStringLiteral("C:\\Kopie")).ValidateFor(QStringLiteral("SQLite"), message));
    EXPECT_EQ(message, SqliteFolderMessage);
    // This folder breaks the general path rule as well, yet for SQLite the SQLite wording is
    // reported. The length message below stays the same for both providers.
    EXPECT_FALSE(With(QStringLiteral("kopie")).ValidateFor(QStringLiteral("sqlite"), message));
    EXPECT_EQ(message, SqliteFolderMessage);
    EXPECT_FALSE(With(QString(261, u'k')).ValidateFor(QStringLiteral("SQLite"), message));
    EXPECT_EQ(message, S(u"Katalog kopii: najwyżej 260 znaków."));
    EXPECT_TRUE(With(QStringLiteral("/home/kopie")).ValidateFor(QStringLiteral("SQLite"), message));
    // The call before last left the length message here, so success has to clear it.
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(With(QString()).ValidateFor(QStringLiteral("SQLite"), message));
    // The general rules come first.
    EXPECT_FALSE(With(QStringLiteral("/k"), 366).ValidateFor(QStringLiteral("SQLite"), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Liczba")));
}

// Days are counted by date, not by hours. From 30 January 18:30 to 8:00 next morning is 13.5 hours
// but counts as 1 day; to 4 February 0:01 is under 4.5 days but counts as 5. One day also takes
// its own Polish form.
TEST(DbAutoBackupSettings, LastBackupTextCountsCalendarDays)
{
    const QDateTime made(QDate(2025, 1, 30), QTime(18, 30));
    EXPECT_EQ(LastBackupText(made, QDateTime(QDate(2025, 1, 31), QTime(8, 0))),
              S(u"Ostatnia kopia bazy danych: 30.01.2025 18:30 (1 dzień temu)."));
    EXPECT_EQ(LastBackupText(made, QDateTime(QDate(2025, 1, 30), QTime(20, 0))),
              S(u"Ostatnia kopia bazy danych: 30.01.2025 18:30 (0 dni temu)."));
    EXPECT_EQ(LastBackupText(made, QDateTime(QDate(2025, 2, 4), QTime(0, 1))),
              S(u"Ostatnia kopia bazy danych: 30.01.2025 18:30 (5 dni temu)."));
    // A null time means no backup yet. The current time can be passed here because the expected
    // text does not depend on it.
    EXPECT_EQ(LastBackupText(QDateTime(), QDateTime::currentDateTime()),
              S(u"Nie wykonano jeszcze żadnej kopii bazy danych."));
}

// The folder lies beside the database file. A relative file name is resolved against the current
// directory, so the result is absolute, while an empty name stays empty.
TEST(DbAutoBackupSettings, DefaultFolderOfADatabaseFile)
{
    EXPECT_EQ(DefaultFileBackupDirectory(QStringLiteral("/data/Pelvo/Pelvo.db")), QStringLiteral("/data/Pelvo/Kopie"));
    EXPECT_EQ(DefaultFileBackupDirectory(QString()), QString());
    const QString relative = DefaultFileBackupDirectory(QStringLiteral("Dane/Pelvo.db"));
    EXPECT_EQ(relative, QDir::current().filePath(QStringLiteral("Dane/Kopie")));
}

TEST_F(AutoBackupParametersTest, MissingRowsGiveTheDefaults)
{
    EXPECT_EQ(LoadAutoBackupSettings(*Params), TDbAutoBackupSettings::Default());
}

TEST_F(AutoBackupParametersTest, SavedSettingsReadBackAsStored)
{
    TDbAutoBackupSettings s;
    s.Enabled = false;
    s.Frequency = bfWeekly;
    // Blanks at both ends, quotes, a Polish letter and an emoji: the blanks are dropped on saving,
    // the rest must come back unchanged.
    s.Directory = S(u"  /srv/kopie \"Pelvo\" 'płace' 💾  ");
    s.KeepCount = 0;
    s.ReminderDays = 365;
    SaveAutoBackupSettings(*Params, s);
    // The stored text is checked before loading, because a mistake made alike in save and load
    // would cancel out in a round trip.
    EXPECT_EQ(Params->GetString(QStringLiteral("kopia_automatyczna")), QStringLiteral("0"));
    EXPECT_EQ(Params->GetString(QStringLiteral("kopia_czestotliwosc")), QStringLiteral("2"));
    EXPECT_EQ(Params->GetString(QStringLiteral("kopia_katalog")), S(u"/srv/kopie \"Pelvo\" 'płace' 💾"));
    EXPECT_EQ(Params->GetString(QStringLiteral("kopia_liczba_zachowanych")), QStringLiteral("0"));
    EXPECT_EQ(Params->GetString(QStringLiteral("kopia_przypomnienie_dni")), QStringLiteral("365"));
    TDbAutoBackupSettings expected = s;
    expected.Directory = expected.Directory.trimmed();
    EXPECT_EQ(LoadAutoBackupSettings(*Params), expected);
    // Saving again changes values, never adds rows.
    SaveAutoBackupSettings(*Params, TDbAutoBackupSettings::Default());
    // One row for each of the five names read above, even after two saves.
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(LoadAutoBackupSettings(*Params), TDbAutoBackupSettings::Default());
}

TEST_F(AutoBackupParametersTest, InvalidSettingsAreRefusedAndNothingIsWritten)
{
    ExpectErrorMessage<EProgramParameterError>([&] { SaveAutoBackupSettings(*Params, With(QStringLiteral("Kopie"))); },
                                               FullPathMessage);
    // The reminder is the last field checked, so an empty table afterwards shows that validation
    // ends before the first value is written.
    ExpectErrorMessage<EProgramParameterError>(
        [&] { SaveAutoBackupSettings(*Params, With(QString(), 14, 366)); },
        S(u"Przypomnienie o kopii: od 0 do 365 dni (0 - bez przypomnienia)."));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(AutoBackupParametersTest, OddStoredValuesFallBack)
{
    struct Row {
        const char* name;
        const char16_t* frequency;
        const char16_t* keep;
        const char16_t* reminder;
        TDbBackupFrequency expectedFrequency;
        int expectedKeep;
        int expectedReminder;
    };
    // Each field falls back by itself: frequency to daily, copies to 14, reminder to 7. In the
    // second row 7 is above the highest frequency 2, 500 is above 365 and -1 is below 0. Blanks
    // around a number are ignored.
    const Row rows[] = {
        {"in range", u"0", u"365", u"0", bfEveryClose, 365, 0},
        {"out of range", u"7", u"500", u"-1", bfDaily, 14, 7},
        {"not numbers", u"co tydzień", u"", u"7 dni", bfDaily, 14, 7},
        {"blanks around numbers", u" 2 ", u" 3 ", u" 30 ", bfWeekly, 3, 30},
    };
    for (const Row& r : rows) {
        // Written straight into the parameters, since saving through the settings would refuse
        // such values. The rows share one database, and each pass overwrites all the values of the
        // one before.
        Params->SetString(QStringLiteral("kopia_czestotliwosc"), S(r.frequency));
        Params->SetString(QStringLiteral("kopia_liczba_zachowanych"), S(r.keep));
        Params->SetString(QStringLiteral("kopia_przypomnienie_dni"), S(r.reminder));
        // Text other than a number leaves the backup switched on, and the folder is trimmed on
        // loading as well as on saving.
        Params->SetString(QStringLiteral("kopia_automatyczna"), QStringLiteral("tak"));
        Params->SetString(QStringLiteral("kopia_katalog"), QStringLiteral("  /k  "));
        const TDbAutoBackupSettings s = LoadAutoBackupSettings(*Params);
        EXPECT_EQ(s.Frequency, r.expectedFrequency) << r.name;
        EXPECT_EQ(s.KeepCount, r.expectedKeep) << r.name;
        EXPECT_EQ(s.ReminderDays, r.expectedReminder) << r.name;
        EXPECT_TRUE(s.Enabled) << r.name;
        EXPECT_EQ(s.Directory, QStringLiteral("/k")) << r.name;
    }
}
