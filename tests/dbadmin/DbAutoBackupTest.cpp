// The automatic backup: when it is due, which copies are automatic and which
// of them go, a run on a real SQLite file and on a scripted SQL Server.
#include "dbadmin/uDbAutoBackup.h"
#include "dbadmin/uDbFileBackup.h"
#include "dbadmin/uDbMasterConnection.h"
#include "tests/dbadmin/DbBackupTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace BackupTest;

namespace {

// The time parts default to zero, so a call with just a date gives midnight at the start of that
// day.
QDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

// IsDue and IsReminderDue get the current time as an argument, so these boundaries can be tested
// with fixed dates. The chosen moment, one minute past midnight, tells a change of calendar day
// from a full day elapsed.
TEST(DbAutoBackupRules, DueAndReminder)
{
    // Left at its defaults, so the rows below also pin those: a new settings object must be
    // enabled and daily.
    TDbAutoBackupSettings daily;
    TDbAutoBackupSettings weekly;
    weekly.Frequency = bfWeekly;
    TDbAutoBackupSettings every;
    every.Frequency = bfEveryClose;
    TDbAutoBackupSettings off;
    off.Enabled = false;
    const QDateTime now = At(2025, 1, 31, 0, 1);
    // The settings are held by reference, so the objects above must outlive the table.
    struct Row {
        const char* name;
        const TDbAutoBackupSettings& settings;
        QDateTime last;
        QDateTime now;
        bool due;
    };
    // Daily goes by calendar date: 23:59 to 00:01 is two minutes but due, while nearly 22 hours
    // within one date is not. Weekly goes by elapsed time: 6 days 23 hours before now is 24
    // January 01:01, seven dates back, yet not due until the full 168 hours have passed. An
    // invalid last time means no backup exists, which is due at once unless the automatic backup
    // is switched off.
    const Row rows[] = {
        {"daily, yesterday 23:59", daily, At(2025, 1, 30, 23, 59), now, true},
        {"daily, today 00:00:30", daily, At(2025, 1, 31, 0, 0, 30), At(2025, 1, 31, 22, 0), false},
        {"weekly, 6 days 23 hours", weekly, now.addSecs(-(6 * 24 + 23) * 3600), now, false},
        {"weekly, exactly 7 days", weekly, now.addDays(-7), now, true},
        {"every close, a minute ago", every, now.addSecs(-60), now, true},
        {"no backup, daily", daily, QDateTime(), now, true},
        {"no backup, weekly", weekly, QDateTime(), now, true},
        {"no backup, switched off", off, QDateTime(), now, false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const Row& row : rows)
        EXPECT_EQ(TDbAutoBackup::IsDue(row.settings, row.last, row.now), row.due) << row.name;

    TDbAutoBackupSettings reminder;  // 7 days
    EXPECT_TRUE(TDbAutoBackup::IsReminderDue(reminder, QDateTime(), now));
    EXPECT_TRUE(TDbAutoBackup::IsReminderDue(reminder, now.addDays(-7), now));
    // The limit is inclusive: exactly 7 days reminds, one second less does not.
    EXPECT_FALSE(TDbAutoBackup::IsReminderDue(reminder, now.addDays(-7).addSecs(1), now));
    reminder.Enabled = false;  // the reminder does not depend on it
    EXPECT_TRUE(TDbAutoBackup::IsReminderDue(reminder, QDateTime(), now));
    // Zero days turns the reminder off, even when there is no backup at all.
    reminder.ReminderDays = 0;
    EXPECT_FALSE(TDbAutoBackup::IsReminderDue(reminder, QDateTime(), now));
}

TEST(DbAutoBackupRules, AutomaticCopiesAndWhichGo)
{
    const QString db = QStringLiteral("Firma");
    EXPECT_TRUE(TDbAutoBackup::IsAutoBackupFileName(QStringLiteral("Firma_20250101_080000_auto.bak"), db, QStringLiteral(".bak")));
    // A full path with backslashes is accepted and letter case is ignored, in the database name as
    // well as in the marker and extension.
    EXPECT_TRUE(TDbAutoBackup::IsAutoBackupFileName(QStringLiteral("D:\\K\\FIRMA_20250101_080000_AUTO.BAK"), db,
                                                    QStringLiteral(".bak")));
    // The second copy of one second carries a counter.
    EXPECT_TRUE(TDbAutoBackup::IsAutoBackupFileName(QStringLiteral("Firma_20250101_080000_auto_2.bak"), db,
                                                    QStringLiteral(".bak")));
    // Each name misses in one respect: no marker, the marker of a safety copy, another extension,
    // a longer database name with the same beginning, a date of seven digits. Accepting one of
    // them would expose a file that is not an automatic copy of this database to pruning.
    for (const char* name : {"Firma_20250101_080000.bak", "Firma_20250101_080000_przed_odtworzeniem.bak",
                             "Firma_20250101_080000_auto.zip", "Firma2_20250101_080000_auto.bak",
                             "Firma_2025011_080000_auto.bak"})
        EXPECT_FALSE(TDbAutoBackup::IsAutoBackupFileName(QString::fromUtf8(name), db, QStringLiteral(".bak"))) << name;
    // An empty database name matches nothing, even though the rest of the file name has the right
    // form.
    EXPECT_FALSE(TDbAutoBackup::IsAutoBackupFileName(QStringLiteral("_20250101_080000_auto.bak"), QString(), QStringLiteral(".bak")));

    // The list is deliberately out of order, and its oldest entry is a manual copy.
    const QStringList names = {QStringLiteral("Firma_20250102_080000_auto.bak"), QStringLiteral("Firma_20241231_080000.bak"),
                               QStringLiteral("Firma_20250104_080000_auto.bak"), QStringLiteral("Firma_20250101_080000_auto.bak"),
                               QStringLiteral("Firma_20250103_080000_auto.bak")};
    // Of the four automatic copies, those of 4 and 3 January stay. The other two come back newest
    // first, and the manual copy is neither counted nor returned.
    EXPECT_EQ(TDbAutoBackup::FilesToDelete(names, db, 2, QStringLiteral(".bak")),
              (QStringList{QStringLiteral("Firma_20250102_080000_auto.bak"), QStringLiteral("Firma_20250101_080000_auto.bak")}));
    // A count of zero means no pruning, not that everything goes.
    EXPECT_TRUE(TDbAutoBackup::FilesToDelete(names, db, 0, QStringLiteral(".bak")).isEmpty());
    EXPECT_TRUE(TDbAutoBackup::FilesToDelete(names, db, 5, QStringLiteral(".bak")).isEmpty());
}

TEST(DbAutoBackupRun, SqliteRunKeepsTheNewestAutomaticCopiesOnly)
{
    QTemporaryDir temp;
    const QString database = temp.filePath(QStringLiteral("Biuro.db"));
    MakeDatabase(database, {QStringLiteral("Anna")});
    const QString folder = temp.filePath(QStringLiteral("Kopie"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Empty files will do, because the copies to remove are chosen by name.
    for (const char* name : {"Biuro_20250101_080000_auto.zip", "Biuro_20250102_080000_auto.zip",
                             "Biuro_20250103_080000_auto.zip", "Biuro_20241231_080000.zip",
                             "Biuro_20250101_090000_przed_odtworzeniem.zip"}) {
        QFile f(folder + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TDbAutoBackupSettings settings;
    // The new copy counts towards the limit: three old automatic ones and the new one make four,
    // so those of 1 and 2 January go.
    settings.KeepCount = 2;
    QStringList progress;
    const TDbAutoBackupResult r =
        TDbAutoBackup::Run(SqliteParams(database), settings, [&](const QString& t) { progress << t; });
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_TRUE(r.FileName.endsWith(QStringLiteral("_auto.zip")));
    EXPECT_EQ(r.Message, QStringLiteral("Wykonano kopię bazy danych: ") + r.FileName + u'.');
    EXPECT_EQ(r.DeletedCount, 2);
    EXPECT_TRUE(r.Warning.isEmpty());
    // The manual and the safety copy survive although they are no newer than the deleted ones. The
    // new copy sorts last because its stamp is the current time.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Biuro_20241231_080000.zip"), QStringLiteral("Biuro_20250101_090000_przed_odtworzeniem.zip"),
                           QStringLiteral("Biuro_20250103_080000_auto.zip"), QFileInfo(r.FileName).fileName()}));
    EXPECT_TRUE(progress.contains(QStringLiteral("Usuwanie najstarszych kopii automatycznych...")));

    QDateTime last;
    QString error;
    // An empty folder argument means the default one, the Kopie folder beside the database, where
    // Run has just written.
    ASSERT_TRUE(TDbAutoBackup::LastBackupTime(SqliteParams(database), last, error, QString()));
    EXPECT_EQ(last.date(), QDate::currentDate());
    // A missing folder is no error: the call succeeds and must clear the valid time left in the
    // variable by the call before, giving the value IsDue reads as no backup.
    ASSERT_TRUE(TDbAutoBackup::LastBackupTime(SqliteParams(database), last, error, temp.filePath(QStringLiteral("brak"))));
    EXPECT_FALSE(last.isValid());
    EXPECT_FALSE(TDbAutoBackup::LastBackupTime(SqliteParams(QString()), last, error, QString()));
    EXPECT_EQ(error, QStringLiteral("Nie podano pliku bazy danych."));

    settings.Directory = QStringLiteral("C:\\Kopie");  // a drive path means nothing here
    const TDbAutoBackupResult refused = TDbAutoBackup::Run(SqliteParams(database), settings);
    EXPECT_FALSE(refused.Success);
    EXPECT_TRUE(refused.Message.startsWith(QStringLiteral("Katalog kopii: ")));
}

TEST(DbAutoBackupRun, TwoRunsWithinOneSecondKeepBothCopiesAndPruneTheOlder)
{
    QTemporaryDir temp;
    const QString database = temp.filePath(QStringLiteral("Biuro.db"));
    MakeDatabase(database, {QStringLiteral("Anna")});
    TDbAutoBackupSettings settings;
    settings.Directory = temp.filePath(QStringLiteral("Kopie"));
    // No pruning in the first run, so its copy is still there for the second one to remove.
    settings.KeepCount = 0;
    // At 300 ms past the second this sleeps 705 ms and wakes about 5 ms into the next one, leaving
    // nearly a whole second for both runs.
    QThread::msleep(1005 - QTime::currentTime().msec());  // both runs within one second
    const TDbAutoBackupResult first = TDbAutoBackup::Run(SqliteParams(database), settings);
    ASSERT_TRUE(first.Success) << first.Message.toStdString();
    MakeDatabase(database, {QStringLiteral("Anna"), QStringLiteral("Beata")});
    // With room for one copy, the second run must rank its own file as the newer despite the equal
    // stamp, or it would delete what it has just written.
    settings.KeepCount = 1;
    const TDbAutoBackupResult second = TDbAutoBackup::Run(SqliteParams(database), settings);
    ASSERT_TRUE(second.Success) << second.Message.toStdString();
    ASSERT_NE(second.FileName, first.FileName);
    EXPECT_EQ(second.Message, QStringLiteral("Wykonano kopię bazy danych: ") + second.FileName + u'.');
    EXPECT_EQ(second.DeletedCount, 1);
    EXPECT_EQ(QDir(settings.Directory).entryList(QDir::Files), QStringList{QFileInfo(second.FileName).fileName()});
    // 21 characters cover the name and the stamp, as in Biuro_20250131_140509. If the runs still
    // fell into different seconds, no counter is expected.
    if (QFileInfo(second.FileName).fileName().left(21) == QFileInfo(first.FileName).fileName().left(21)) {
        EXPECT_TRUE(second.FileName.endsWith(QStringLiteral("_auto_2.zip"))) << second.FileName.toStdString();
    }
}

// A SQL Server whose folder lists three automatic copies and refuses to
// delete the first one.
TEST(DbAutoBackupRun, SqlServerRunReportsTheFirstRemovalProblemOnly)
{
    struct Fake final : IDbMasterConnection {
        // Not owned, and it must be set before the first call, since both methods write through it
        // at once.
        QStringList* Log;
        QList<TMasterRow> Open(const QString& sql, const TMasterParams& p) override
        {
            // An entry is the statement, a separator and the value of the first parameter, the
            // form searched for at the end of the test.
            Log->append(sql + QStringLiteral(" | ") + (p.isEmpty() ? QString() : p.first().second));
            if (sql.startsWith(QStringLiteral("SELECT COUNT(*)")))
                return {{{QString()}, {1}}};
            if (sql.startsWith(QStringLiteral("SELECT CAST(SERVERPROPERTY('InstanceDefaultBackupPath')")))
                return {{{QString()}, {QStringLiteral("/var/opt/mssql/backup")}}};
            // The values are the name, the depth and the file flag, as xp_dirtree reports them.
            if (sql.startsWith(QStringLiteral("EXEC master.sys.xp_dirtree")))
                return {{{}, {QStringLiteral("Firma_20250101_080000_auto.bak"), 1, 1}},
                        {{}, {QStringLiteral("Firma_20250102_080000_auto.bak"), 1, 1}},
                        {{}, {QStringLiteral("Firma_20250103_080000_auto.bak"), 1, 1}},
                        {{}, {QStringLiteral("Firma_20241201_080000.bak"), 1, 1}}};
            return {};
        }
        void Execute(const QString& sql, const TMasterParams& p) override
        {
            Log->append(sql + QStringLiteral(" | ") + (p.isEmpty() ? QString() : p.first().second));
            // The statement is logged before the throw, so a refused deletion is recorded too.
            if (sql.contains(QStringLiteral("xp_delete_file")) && p.first().second.contains(QStringLiteral("20250102")))
                throw Exception(QStringLiteral("Access denied"));
        }
    };
    QStringList log;
    // The connector is shared by the whole process, so the old one is kept and put back.
    const TDbMasterConnector saved = DbMasterConnector();
    // A new connection is made per call, but they all write to one log, so the order of statements
    // is kept across connections.
    DbMasterConnector() = [&](const TDbConnectionParams&) -> std::unique_ptr<IDbMasterConnection> {
        auto f = std::make_unique<Fake>();
        f->Log = &log;
        return f;
    };
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("srv");
    p.Database = QStringLiteral("Firma");
    TDbAutoBackupSettings settings;
    settings.KeepCount = 1;
    const TDbAutoBackupResult r = TDbAutoBackup::Run(p, settings);
    // Restored before the first ASSERT, which leaves the function on failure and would otherwise
    // leave behind a connector that refers to the destroyed log.
    DbMasterConnector() = saved;
    // A copy that cannot be removed does not fail the run: the backup itself succeeded, and the
    // problem goes to Warning.
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_TRUE(r.FileName.startsWith(QStringLiteral("/var/opt/mssql/backup/Firma_")));
    EXPECT_TRUE(r.FileName.endsWith(QStringLiteral("_auto.bak")));
    // The new copy is not in the scripted listing: the newest listed stays;
    // of the two to delete the first fails, the second goes.
    EXPECT_EQ(r.DeletedCount, 1);
    EXPECT_EQ(r.Warning, QStringLiteral("Nie usunięto starych kopii: Usunięcie kopii: Access denied"));
    // The older file is tried after the refusal, so one failed deletion does not stop the rest.
    EXPECT_TRUE(log.contains(QStringLiteral("EXEC master.dbo.xp_delete_file 0, :plik | "
                                            "/var/opt/mssql/backup/Firma_20250101_080000_auto.bak")));
}

}  // namespace
