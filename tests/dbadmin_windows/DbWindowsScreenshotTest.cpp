// Renders the database windows into PNG files when PELVO_SCREENSHOT_DIR names
// a folder (run it under xvfb-run to see the real fonts and frames); without
// it the test checks that every control is laid out inside its window and
// that the window is drawn.
#include "tests/common/WindowPictureCheck.h"
#include "tests/common/WaitForEvent.h"
#include "DbWindowsTestSupport.h"
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/windows/uDbAutoBackupForm.h"
#include "dbadmin/windows/uDbBackupForm.h"
#include "dbadmin/windows/uDbConnectionForm.h"

#include "ui/uAppTheme.h"

#include <QDir>
#include <QTest>

namespace {

class DbWindowsScreenshot : public DbWindowsTest {
protected:
    // Shows the form and runs the event loop for 80 ms so that pending layout and paint events are
    // handled before the picture is taken. The name becomes the PNG file name, so two grabs with
    // one name in the same run overwrite each other.
    void Grab(QWidget* form, const QString& name)
    {
        form->show();
        QTest::qWait(80);
        const QPixmap pm = TestPictures::GrabChecked(form, name);
        const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(dir + u'/' + name + QStringLiteral(".png"));
        }
    }
};

TEST_F(DbWindowsScreenshot, BackupAutomaticBackupAndConnections)
{
    InitializeAppUi();
    {
        TfrmDbBackup form;
        form.LoadDatabase(Params());
        // IsBusy has to fall back to false before the next step: the load must end before
        // StartBackup, and the backup before history row 0 is selected.
        ASSERT_TRUE(WaitUntil([&] { return !form.IsBusy(); }));
        ASSERT_TRUE(form.StartBackup());
        ASSERT_TRUE(WaitUntil([&] { return !form.IsBusy(); }));
        form.SelectHistory(0);
        Grab(&form, QStringLiteral("kopia_sqlite"));
        form.close();
    }
    {
        TfrmDbAutoBackup form;
        form.Prepare(Params(), TDbAutoBackupSettings());
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.IsFinished(); }));
        Grab(&form, QStringLiteral("kopia_automatyczna"));
        form.close();
    }
    {
        TfrmDbAutoBackup form;
        TDbConnectionParams missing = Params();
        // The fixture creates Biuro.db but no brak.db, so this run is aimed at a database file
        // that is not there. IsFinished must still become true, or the wait fails the test before
        // the error picture is taken.
        missing.Database = Dir.filePath(QStringLiteral("brak.db"));
        form.Prepare(missing, TDbAutoBackupSettings());
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.IsFinished(); }));
        Grab(&form, QStringLiteral("kopia_automatyczna_blad"));
        form.close();
    }
    {
        // DbProgramName returns a reference, so the assignment changes a value that outlives this
        // block. The old name is put back at the end for the tests that run later.
        const QString saved = DbProgramName();
        DbProgramName() = QStringLiteral("Pelvo i Płace");
        TfrmDbConnection form;
        form.LoadFromFile(Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat")));
        form.AddSuggestedConnection();
        form.cbServer->setEditText(QStringLiteral("serwer\\QIR"));
        form.AddConnection();
        form.edName->setText(QStringLiteral("Lokalna"));
        form.cbProvider->setCurrentText(QStringLiteral("SQLite"));
        form.cbDatabase->setEditText(File);
        Grab(&form, QStringLiteral("polaczenia"));
        form.close();
        DbProgramName() = saved;
    }
}

}  // namespace
