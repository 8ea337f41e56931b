// The backup and restore window on a real SQLite file: the folder beside the
// database, a backup and the list, the restore with its confirmation and
// release, closing refused while busy; the program's entry with restart.
#include "DbWindowsTestSupport.h"
#include "tests/common/WaitForEvent.h"
#include "dbadmin/uDbMasterConnection.h"
#include "dbadmin/windows/uDbBackupForm.h"
#include "tests/common/ModalScript.h"
#include "ui/uAppDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// The tests work the backup and restore window through its public fields and methods and read the
// outcome from its status, its history list and the data itself. Loading, backup and restore each
// leave the window busy and finish later, so a test starts an operation, checks what is blocked
// meanwhile, waits until the window is idle and then checks the result. The SQLite tests use a
// real file. The SQL Server test replaces the shared connector with a scripted connection, and the
// test of the program's entry replaces the window with a function.
class DbBackupFormTest : public DbWindowsTest {};

// ASSERT_TRUE leaves just the function it stands in and needs a void return type. After a timeout
// the test is marked as failed, but the calling test goes on with its next line.
void WaitIdle(TfrmDbBackup& form)
{
    ASSERT_TRUE(WaitUntil([&] { return !form.IsBusy(); }));
}

TEST(DbBackupFormSize, PolishNumbers)
{
    // The sizes follow the default locale, which belongs to the whole process. The old one is kept
    // here and put back at the end, so other tests see no change.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The unit is chosen from the byte count before rounding. One byte below 1 MB stays in KB, and
    // 1023.999 rounds to 1024; the next byte gives 1,0 MB.
    EXPECT_EQ(FormatBackupSize(1048575), QStringLiteral("1024 KB"));
    EXPECT_EQ(FormatBackupSize(1048576), QStringLiteral("1,0 MB"));
    EXPECT_EQ(FormatBackupSize(1073741824), QStringLiteral("1,0 GB"));
    // 5000 / 1024 is about 4.88, and KB are shown without decimals, so the text is 5 KB.
    EXPECT_EQ(FormatBackupSize(5000), QStringLiteral("5 KB"));
    // 5 shifted by 40 bits is 5 TB. GB is the largest unit, which gives 5120. The cast is needed
    // because a plain int cannot be shifted that far.
    EXPECT_EQ(FormatBackupSize(qint64(5) << 40), QStringLiteral("5120,0 GB"));
    QLocale::setDefault(saved);
}

TEST_F(DbBackupFormTest, BackupListAndRestoreOfASqliteFile)
{
    TfrmDbBackup form;
    form.LoadDatabase(Params());
    // Loading starts reading the history at once and reports the window busy before the list has
    // arrived. The folder and the subtitle need no answer and are filled in already.
    EXPECT_TRUE(form.IsBusy());
    EXPECT_FALSE(form.btnClose->isEnabled());
    EXPECT_EQ(form.edDirectory->text(), Dir.filePath(QStringLiteral("Kopie")));
    EXPECT_EQ(form.SubtitleLabel()->text(), QStringLiteral("Baza ") + File);
    WaitIdle(form);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utwórz kopię albo wybierz kopię z listy, aby odtworzyć bazę."));
    EXPECT_TRUE(form.History().isEmpty());

    // This value goes in before the backup and a second one after it. The restore must bring back
    // the first and lose the second.
    Parameters->SetString(QStringLiteral("przed"), QStringLiteral("kopia"));
    ASSERT_TRUE(form.StartBackup());
    EXPECT_FALSE(form.StartBackup());  // one operation at a time
    WaitIdle(form);
    ASSERT_EQ(form.StatusKind(), bskSuccess) << form.StatusText().toStdString();
    // The list is read again before the window turns idle, so the new archive is there without a
    // separate refresh.
    ASSERT_EQ(form.History().size(), 1);
    const QString backup = form.History().first().FileName;
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utworzono i sprawdzono kopię: ") + backup);
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("Biuro_")));

    Parameters->SetString(QStringLiteral("po"), QStringLiteral("kopii"));
    Db.reset();  // the program's own connection goes before a restore
    Parameters.reset();
    EXPECT_FALSE(form.btnRestore->isEnabled());
    form.SelectHistory(0);
    // Choosing a row copies its path to the file field, and the restore button still waits for the
    // confirmation.
    EXPECT_EQ(form.edBackupFile->text(), backup);
    EXPECT_FALSE(form.btnRestore->isEnabled());
    // The method checks the confirmation itself and does not rely on the disabled button.
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz potwierdzenie - odtworzenie zastąpi bieżące dane."));
    form.chkConfirm->setChecked(true);
    EXPECT_TRUE(form.btnRestore->isEnabled());

    // The window asks this function to close the program's connections before it touches the file.
    // A refusal cancels the restore with a warning, not an error, and keeps the confirmation, so
    // the next attempt can start straight away.
    form.ReleaseDatabase = [] { return false; };
    EXPECT_FALSE(form.StartRestore());
    EXPECT_EQ(form.StatusKind(), bskWarning);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Odtworzenie anulowane - program nie zamknął połączeń z bazą."));

    int released = 0;
    // The expression counts the calls and agrees each time, as the counter is already 1 at the
    // first comparison.
    form.ReleaseDatabase = [&] { return ++released > 0; };
    ASSERT_TRUE(form.StartRestore());
    EXPECT_EQ(released, 1);
    // Esc and the close box wait for the operation.
    form.reject();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Trwa operacja na bazie danych - poczekaj na jej zakończenie."));
    EXPECT_FALSE(form.close());
    WaitIdle(form);
    ASSERT_EQ(form.StatusKind(), bskSuccess) << form.StatusText().toStdString();
    EXPECT_TRUE(form.Restored());
    // The confirmation holds for one restore; the next one needs a new tick.
    EXPECT_FALSE(form.chkConfirm->isChecked());
    EXPECT_EQ(form.History().size(), 2);  // the safety archive is a backup too

    // The fixture's connection was dropped before the restore, so the restored file is read
    // through a new one.
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + File));
    TProgramParameters parameters(&db);
    EXPECT_EQ(parameters.GetString(QStringLiteral("przed"), QString()), QStringLiteral("kopia"));
    // The default comes back because the parameter is missing from the restored data. Any stored
    // value would differ from it.
    EXPECT_EQ(parameters.GetString(QStringLiteral("po"), QStringLiteral("brak")), QStringLiteral("brak"));

    // A cleared folder: the list still reads the default folder, the backup is refused.
    form.edDirectory->clear();
    EXPECT_FALSE(form.StartBackup());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj katalog kopii."));
    // The refused backup added nothing, so the count stays at the two archives from before.
    form.RefreshHistory();
    WaitIdle(form);
    EXPECT_EQ(form.History().size(), 2);
}

TEST_F(DbBackupFormTest, OtherDatabaseTypesOnlySayWhy)
{
    TfrmDbBackup form;
    TDbConnectionParams p = Params();
    p.Provider = QStringLiteral("SQL Server Compact");
    form.LoadDatabase(p);
    // The type is refused before any reading starts, so there is nothing to wait for.
    EXPECT_FALSE(form.IsBusy());
    EXPECT_EQ(form.StatusKind(), bskError);
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Kopia i odtworzenie są dostępne tylko dla bazy SQL Server i SQLite (wybrano: SQL Server Compact)."));
    // The casts give the list one common element type, since the controls belong to different
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(form.edDirectory), static_cast<QWidget*>(form.btnBackup),
                       static_cast<QWidget*>(form.btnRefresh), static_cast<QWidget*>(form.edBackupFile),
                       static_cast<QWidget*>(form.chkConfirm), static_cast<QWidget*>(form.btnRestore)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.btnClose->isEnabled());

    p.Provider = QStringLiteral("SQLite");
    // The same window is loaded a second time. The type is supported now, so the missing database
    // is what gets reported.
    p.Database.clear();
    form.LoadDatabase(p);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz bazę danych w połączeniu, aby wykonać kopię lub odtworzenie."));
}

TEST_F(DbBackupFormTest, ProgramEntryRestartsAfterARestoreOrAfterReleasedConnections)
{
    // The first two fields steer the replaced window: what it returns and whether it asks for the
    // connections to be released. The third is the notice expected afterwards.
    struct Row {
        bool restore;
        bool release;
        const char16_t* notice;  // nullptr: no notice, no restart
    };
    const Row rows[] = {
        {true, true, u"Odtworzono bazę danych z kopii. Program uruchomi się ponownie i połączy się z odtworzoną bazą."},
        {false, true, u"Nie odtworzono bazy danych - połączenia z bazą zostały zamknięte. Program uruchomi się "
                      u"ponownie i połączy się z bieżącą bazą."},
        {false, false, nullptr},
    };
    for (const Row& row : rows) {
        int restarts = 0;
        TModalScript script;
        QString shown;
        if (row.notice)
            script.Then<TfrmAppDialog>([&](TfrmAppDialog* d) {
                shown = d->Options().Message;
                d->done(mrOk);
            });
        // The last argument takes the place of the real window, and the one before it counts
        // restarts instead of restarting anything.
        const bool result = TfrmDbBackup::ExecuteForProgram(
            Params(), QStringLiteral("admin"), [] { return true; }, [&] { ++restarts; },
            [&](const TDbConnectionParams&, const TDbReleaseFunc& release) {
                if (row.release) {
                    EXPECT_TRUE(release());
                }
                return row.restore;
            });
        // The result follows the released connections as well as the restore: the second row
        // restores nothing and still gives true, because the program can no longer go on without a
        // restart.
        EXPECT_EQ(result, row.notice != nullptr);
        EXPECT_EQ(restarts, row.notice ? 1 : 0);
        EXPECT_EQ(shown, row.notice ? QString::fromUtf16(row.notice) : QString());
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    }
    // The log is read after the loop, and the first row is the one that reports a restore.
    EXPECT_TRUE(Log().contains(QStringLiteral("Użytkownik admin odtworzył bazę danych z kopii.")));
}

}  // namespace

namespace {

// A SQL Server answering from a script: its default backup folder, one full
// backup in its history, and every statement recorded.
class ScriptedServer final : public IDbMasterConnection {
public:
    // The list belongs to the test and must outlive each connection that writes to it.
    explicit ScriptedServer(QStringList* log) : FLog(log) {}
    QList<TMasterRow> Open(const QString& sql, const TMasterParams&) override
    {
        FLog->append(sql);
        // The reply depends on how the statement begins or what it contains. A count gets one row
        // with one unnamed column holding 1.
        if (sql.startsWith(QStringLiteral("SELECT COUNT(*)")))
            return {{{QString()}, {1}}};
        if (sql.contains(QStringLiteral("InstanceDefaultBackupPath")))
            return {{{QString()}, {QStringLiteral("D:\\SQL\\Backup")}}};
        if (sql.startsWith(QStringLiteral("SELECT TOP 100")))
            return {{{QStringLiteral("physical_device_name"), QStringLiteral("database_name"),
                      QStringLiteral("backup_finish_date"), QStringLiteral("backup_size"), QStringLiteral("name")},
                     {QStringLiteral("D:\\SQL\\Backup\\Firma_20250131_140509.bak"), QStringLiteral("Firma"),
                      QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)), 2097152.0, QStringLiteral("opis")}}};
        return {};
    }
    void Execute(const QString& sql, const TMasterParams&) override { FLog->append(sql); }

private:
    QStringList* FLog;
};

TEST_F(DbBackupFormTest, SqlServerGetsTheServersFolderAndHistory)
{
    QStringList log;
    const TDbMasterConnector saved = DbMasterConnector();
    // The window asks this shared function for its connections. Each call makes a new object, and
    // all of them write to one log.
    DbMasterConnector() = [&](const TDbConnectionParams&) -> std::unique_ptr<IDbMasterConnection> {
        return std::make_unique<ScriptedServer>(&log);
    };
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("srv\\QIR");
    p.Database = QStringLiteral("Firma");
    {
        // The inner block destroys the window before the connector is put back and before the log
        // goes out of scope.
        TfrmDbBackup form;
        form.LoadDatabase(p);
        // The folder is on the server's disk and stays empty until the server answers; for SQLite
        // it is known at once.
        EXPECT_TRUE(form.edDirectory->text().isEmpty());
        EXPECT_EQ(form.SubtitleLabel()->text(), QStringLiteral("Baza Firma na serwerze srv\\QIR"));
        EXPECT_EQ(form.tvHistory->Column(1)->Caption, QStringLiteral("Plik kopii (na serwerze)"));
        WaitIdle(form);
        EXPECT_EQ(form.edDirectory->text(), QStringLiteral("D:\\SQL\\Backup"));
        ASSERT_EQ(form.History().size(), 1);
        EXPECT_EQ(form.History().first().SizeBytes, 2097152);
        form.edDirectory->clear();
        EXPECT_FALSE(form.StartBackup());
        EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj katalog kopii na komputerze z SQL Server."));
        // A folder typed by the user is used in place of the server's default, as the path in the
        // success text shows.
        form.edDirectory->setText(QStringLiteral("E:\\Kopie"));
        ASSERT_TRUE(form.StartBackup());
        WaitIdle(form);
        EXPECT_EQ(form.StatusKind(), bskSuccess) << form.StatusText().toStdString();
        EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Utworzono i sprawdzono kopię: E:\\Kopie\\Firma_")));
        // A backup counts as successful after the server has checked it. The path travels as a
        // parameter and is not part of the statement.
        EXPECT_TRUE(log.contains(QStringLiteral("RESTORE VERIFYONLY FROM DISK = :plik WITH CHECKSUM")));
        form.SelectHistory(0);
        form.chkConfirm->setChecked(false);
        // Without the confirmation the restore is refused, although the chosen row has already
        // filled the file field.
        EXPECT_FALSE(form.StartRestore());
        EXPECT_EQ(form.edBackupFile->text(), QStringLiteral("D:\\SQL\\Backup\\Firma_20250131_140509.bak"));
    }
    DbMasterConnector() = saved;
}

}  // namespace
