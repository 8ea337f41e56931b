// The automatic backup window and the two moments that use it: the run with
// its self-closing success, a failure that stays, closing refused during the
// run; the backup at close and the reminder at start with their log lines.
#include "DbWindowsTestSupport.h"
#include "tests/common/WaitForEvent.h"
#include "dbadmin/uDbAutoBackup.h"
#include "dbadmin/windows/uDbAutoBackupForm.h"
#include "tests/common/ModalScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// The tests run the automatic backup three ways: in its window, from the call made when the
// program closes, and from the reminder made when it starts. The window tests make real copies of
// the SQLite file in a temporary folder. The other two replace the window and the question with
// lambdas that count runs and collect messages, and they change the stored settings between calls.
// Both the hooks and the closing delay are shared by the whole process, so the fixture saves them
// before a test and puts them back after it.
class DbAutoBackupFormTest : public DbWindowsTest {
protected:
    void SetUp() override
    {
        DbWindowsTest::SetUp();
        FSavedUi = AutoBackupEntryUi();
        FSavedDelay = AutoBackupCloseDelayMs();
    }
    void TearDown() override
    {
        // The hooks installed by a test capture its local variables by reference. Those are gone
        // once the test body ends, so the saved hooks must return before another test can call
        // them.
        AutoBackupEntryUi() = FSavedUi;
        AutoBackupCloseDelayMs() = FSavedDelay;
        DbWindowsTest::TearDown();
    }
    TAutoBackupEntryUi FSavedUi;
    int FSavedDelay = 0;
};

TEST_F(DbAutoBackupFormTest, SuccessClosesItselfAfterTheDelay)
{
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("Kopie"))));
    // With these four archives the run ends with five. KeepCount is 1, so four are deleted and one
    // file remains.
    for (const char* name : {"Biuro_20250101_080000_auto.zip", "Biuro_20250102_080000_auto.zip",
                             "Biuro_20250103_080000_auto.zip", "Biuro_20250104_080000_auto.zip"})
        Touch(QStringLiteral("Kopie/") + QString::fromLatin1(name));
    TDbAutoBackupSettings settings;
    settings.KeepCount = 1;
    // Execute reads this delay through the shared reference, so it must be set before the call.
    AutoBackupCloseDelayMs() = 300;
    QElapsedTimer clock;
    clock.start();
    const TDbAutoBackupResult r = TfrmDbAutoBackup::Execute(Params(), settings);
    // Execute returns after the window has closed, so the measured time holds the backup and the
    // delay together. That allows a lower bound but no exact value.
    EXPECT_GE(clock.elapsed(), 300);
    ASSERT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_EQ(r.DeletedCount, 4);
    EXPECT_EQ(QDir(Dir.filePath(QStringLiteral("Kopie"))).entryList(QDir::Files).size(), 1);
}

TEST_F(DbAutoBackupFormTest, StatesTextsAndRefusedClose)
{
    TfrmDbAutoBackup form;
    TDbAutoBackupSettings settings;
    form.Prepare(Params(), settings);
    EXPECT_EQ(form.SubtitleLabel()->text(), QStringLiteral("Baza ") + File);
    EXPECT_EQ(form.InformationText(), QStringLiteral("Kopia bazy danych."));
    // Prepare has filled the texts already; showing the window is what starts the run.
    form.show();  // not modal: it runs but does not close itself
    // No event loop has run since show(), so the busy state must be set inside the show itself and
    // not by a later event.
    EXPECT_TRUE(form.IsBusy());
    EXPECT_FALSE(form.btnClose->isEnabled());
    EXPECT_EQ(form.lblInfo->text(),
              QStringLiteral("Trwa kopia bazy danych. Nie wyłączaj komputera - po zakończeniu okno zamknie się samo."));
    // Esc arrives as reject(). During the run it leaves the window open and swaps the status for a
    // warning.
    form.reject();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Trwa kopia bazy danych - poczekaj na jej zakończenie."));
    EXPECT_EQ(form.StatusKind(), abkWarning);
    // close() returns false when the window ignores the close event, which covers the close box as
    // well as Esc.
    EXPECT_FALSE(form.close());
    ASSERT_TRUE(WaitUntil([&] { return form.IsFinished(); }));
    EXPECT_EQ(form.StatusKind(), abkSuccess) << form.StatusText().toStdString();
    EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Kopia bazy danych zakończona."));
    // Events are handled for 100 ms after the finish, so a close queued at the end of the run
    // would take effect before the visibility check.
    QTest::qWait(100);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnClose->isEnabled());

    // A failure stays open with the error colour and its text.
    TfrmDbAutoBackup failing;
    TDbConnectionParams missing = Params();
    // This path lies in the test's own folder and no such file is made there, so the run fails for
    // a known reason and its message can be compared word for word.
    missing.Database = Dir.filePath(QStringLiteral("brak.db"));
    failing.Prepare(missing, settings);
    failing.show();
    ASSERT_TRUE(WaitUntil([&] { return failing.IsFinished(); }));
    EXPECT_EQ(failing.StatusKind(), abkError);
    EXPECT_EQ(failing.StatusText(), QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(missing.Database));
    EXPECT_EQ(failing.lblInfo->text(), QStringLiteral("Nie wykonano kopii bazy danych. Sprawdź komunikat poniżej i "
                                                      "ustawienia kopii w parametrach programu."));
    EXPECT_FALSE(failing.BackupResult().Success);
}

TEST_F(DbAutoBackupFormTest, BackupAtCloseRunsOnlyWhenDue)
{
    int runs = 0;
    // The hook leaves out the window but still makes a real backup. The later calls need that
    // result, because they decide from the last backup whether a new one is due.
    AutoBackupEntryUi().RunWindow = [&](const TDbConnectionParams& p, const TDbAutoBackupSettings& s) {
        ++runs;
        return TDbAutoBackup::Run(p, s);
    };
    // Without stored parameters there are no settings to read, so the call gives up before it
    // reaches the hook.
    EXPECT_FALSE(RunAutoBackupOnClose(Params(), nullptr));
    TDbConnectionParams compact = Params();
    // The provider alone rules this one out; the parameters are valid and a backup would otherwise
    // be due.
    compact.Provider = QStringLiteral("SQL Server Compact");
    EXPECT_FALSE(RunAutoBackupOnClose(compact, Parameters.get()));
    EXPECT_EQ(runs, 0);

    EXPECT_TRUE(RunAutoBackupOnClose(Params(), Parameters.get()));  // no backup yet: due
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(RunAutoBackupOnClose(Params(), Parameters.get()));  // daily: done today
    EXPECT_EQ(runs, 1);
    TDbAutoBackupSettings every;
    // The copy made moments ago blocks a daily backup but not this frequency, so the same call now
    // runs again.
    every.Frequency = bfEveryClose;
    SaveAutoBackupSettings(*Parameters, every);
    EXPECT_TRUE(RunAutoBackupOnClose(Params(), Parameters.get()));
    EXPECT_EQ(runs, 2);
    TDbAutoBackupSettings off;
    off.Enabled = false;
    SaveAutoBackupSettings(*Parameters, off);
    EXPECT_FALSE(RunAutoBackupOnClose(Params(), Parameters.get()));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Log().contains(QStringLiteral("Wykonano kopię bazy danych: ")));
}

TEST_F(DbAutoBackupFormTest, ReminderAsksAndLogsTheAnswer)
{
    QStringList asked;
    bool answer = false;
    int runs = 0;
    // The hook reads the answer at call time through the reference, so changing the variable later
    // changes the reply without installing a new hook.
    AutoBackupEntryUi().AskReminder = [&](const QString& message) {
        asked << message;
        return answer;
    };
    AutoBackupEntryUi().RunWindow = [&](const TDbConnectionParams& p, const TDbAutoBackupSettings& s) {
        ++runs;
        return TDbAutoBackup::Run(p, s);
    };
    TDbAutoBackupSettings off;
    off.Enabled = false;  // the reminder does not depend on it
    SaveAutoBackupSettings(*Parameters, off);
    // A database just made: nothing to lose yet, no question; the days
    // without a copy count from now.
    EXPECT_FALSE(RemindAutoBackup(Params(), Parameters.get()));
    EXPECT_TRUE(asked.isEmpty());
    const QDateTime since = QDateTime::fromString(Parameters->GetString(NoBackupSinceParam), Qt::ISODate);
    ASSERT_TRUE(since.isValid());
    // secsTo is negative when the stored time lies ahead, hence the absolute value. The minute of
    // tolerance absorbs a slow run and the seconds-only text format.
    EXPECT_LE(std::abs(since.secsTo(QDateTime::currentDateTime())), 60);
    // Rewriting the stored date stands in for waiting. Six days are still below the default limit,
    // and seven reach it.
    Parameters->SetString(NoBackupSinceParam, QDateTime::currentDateTime().addDays(-6).toString(Qt::ISODate));
    EXPECT_FALSE(RemindAutoBackup(Params(), Parameters.get()));
    // A week of work without a copy: the question comes.
    Parameters->SetString(NoBackupSinceParam, QDateTime::currentDateTime().addDays(-7).toString(Qt::ISODate));
    // The result tells that the question was asked, not that a copy was made: it is true here
    // although the answer was no and no run followed.
    EXPECT_TRUE(RemindAutoBackup(Params(), Parameters.get()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Nie wykonano jeszcze żadnej kopii bazy danych.\n\nRegularna kopia chroni "
                                            "dane przed utratą (awaria dysku, błąd, wirus). Czy wykonać kopię teraz?"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Przypomnienie o kopii bazy danych - kopia odłożona.")));

    answer = true;
    // A refusal does not restart the count of days, so the next call asks again at once, and this
    // time the answer starts the backup.
    EXPECT_TRUE(RemindAutoBackup(Params(), Parameters.get()));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(RemindAutoBackup(Params(), Parameters.get()));  // a backup of today: no reminder
    EXPECT_EQ(asked.size(), 2);

    TDbAutoBackupSettings never;
    // Zero days switches the reminder off.
    never.ReminderDays = 0;
    SaveAutoBackupSettings(*Parameters, never);
    // With the folder gone, today's archive can no longer be the reason why no question comes.
    QDir(Dir.filePath(QStringLiteral("Kopie"))).removeRecursively();
    EXPECT_FALSE(RemindAutoBackup(Params(), Parameters.get()));
    EXPECT_EQ(asked.size(), 2);
}

}  // namespace
