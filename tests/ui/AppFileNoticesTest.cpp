// The main window's status bar tells once what the program could not keep
// for itself: the user's settings and the log.

#include "base/uFileNotices.h"
#include "base/uLog.h"
#include "platform/uSettingsStore.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/common/TestLog.h"
#include "ui/uAppFileNotices.h"
#include "ui/uAppFormState.h"
#include "ui/uAppScale.h"
#include "ui/uAppStatusPanel.h"

#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace TestFiles;

namespace {

// Gives each test its own settings file and main window, with the notices wired to that window's
// status bar. The previous settings path is kept so that TearDown can put it back.
class AppFileNoticesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSettingsBefore = Platform::UserSettingsFile();
        FSettings = FDir.filePath(QStringLiteral("Pelvo.ini"));
        Platform::SetUserSettingsFile(FSettings);
        // A notice is told once, so what an earlier test has told must be forgotten before the new
        // window is hooked up, or the same notice would not appear again.
        ResetFileNotices();
        InstallAppFileNotices(&FMain);
    }
    void TearDown() override
    {
        // FMain is destroyed after TearDown. The notice procedure is detached first, so nothing
        // can be sent to a window that is gone.
        SetFileNoticeProc(nullptr);
        ResetFileNotices();
        Platform::SetUserSettingsFile(FSettingsBefore);
        SetLogFileName(TestMainLogFile());
    }
    TAppStatusPanel* Panel() const
    {
        return FMain.statusBar()->findChild<TAppStatusPanel*>(QStringLiteral("lblFileNotices"));
    }

    QTemporaryDir FDir;
    QString FSettings;
    QString FSettingsBefore;
    QMainWindow FMain;
};

TEST_F(AppFileNoticesTest, ASettingsSaveThatFailsIsToldOnceAndTheOldFileStays)
{
    ASSERT_TRUE(Panel());
    // The log gets a directory of its own, so that the later listing of FDir shows only what the
    // settings saves left there.
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("Pelvo.log"));
    SetLogFileName(log);
    // This save works and leaves 125 in the file, the state that the failed saves must not damage.
    WriteScaleSetting(125);
    const QByteArray before = ReadBytes(FSettings);
    ASSERT_TRUE(before.contains("125"));
    // Notices reach the panel through the event loop, so events are processed before it is read.
    QApplication::processEvents();
    EXPECT_TRUE(Panel()->isHidden()) << "nothing to tell while the saves work";

    QWidget form;
    form.resize(640, 480);
    {
        // The limit stops the log as well, as a full disk would: both are told.
        const TFileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        // Both this save and the next one fail on the same settings file, but the expected text
        // mentions the settings just once.
        WriteScaleSetting(150);
        TAppFormState::SaveBounds(&form, QStringLiteral("Okna/Pelvo/TfrmProba"));
    }
    // The old file must be intact byte for byte, still with 125, and no half-written file may lie
    // beside it.
    EXPECT_EQ(ReadBytes(FSettings), before);
    EXPECT_EQ(FilesIn(FDir.path()), QStringList{QStringLiteral("Pelvo.ini")});
    QApplication::processEvents();
    EXPECT_FALSE(Panel()->isHidden());
    EXPECT_TRUE(Panel()->IsError());
    const QString tooLarge = QStringLiteral("plik jest za duży - przekracza rozmiar pliku dozwolony na tym dysku. Poproś "
                                            "administratora o usunięcie przyczyny; do tego czasu ");
    // The text holds two notices, the log's first. %2 occurs in both, since the same cause and
    // advice apply to each.
    EXPECT_EQ(Panel()->text(),
              QStringLiteral("Nie można zapisywać dziennika programu w pliku „%1”: %2wpisy dziennika nie trafiają do "
                             "pliku. Nie zapisano ustawień okien i skali w pliku „%3”: %2układ okien i skala nie są "
                             "zapamiętywane.")
                  .arg(QDir::toNativeSeparators(log), tooLarge, QDir::toNativeSeparators(FSettings)));

    // Room again: the layout is saved.
    TAppFormState::SaveBounds(&form, QStringLiteral("Okna/Pelvo/TfrmProba"));
    EXPECT_TRUE(ReadBytes(FSettings).contains("SzerokoscPx"));
}

TEST_F(AppFileNoticesTest, TheFirstLogLineLostOnAnyThreadReachesTheStatusBar)
{
    const QString log = FDir.filePath(QStringLiteral("log/Pelvo.log"));
    SetLogFileName(log);
    // Written while the disk still works, so the loss starts in the middle of the log's use.
    LogInfo(QStringLiteral("przed"));
    {
        const TWriteFault disk(TWriteFault::In(FDir.path() + QStringLiteral("/log")), 0);
        // Three lines are lost but one notice is expected. The thread is joined inside the block,
        // so all three are written while the fault is in force.
        std::thread worker([] {
            for (int i = 0; i < 3; ++i)
                LogWarning(QStringLiteral("z wątku %1").arg(i));
        });
        worker.join();
    }
    QApplication::processEvents();
    EXPECT_EQ(Panel()->text(), QStringLiteral("Nie można zapisywać dziennika programu w pliku „%1”: na dysku zabrakło "
                                              "miejsca. Zwolnij miejsce na dysku; do tego czasu wpisy dziennika nie "
                                              "trafiają do pliku.")
                                   .arg(QDir::toNativeSeparators(log)));
    EXPECT_FALSE(Panel()->isHidden());
}

TEST_F(AppFileNoticesTest, NoticesToldBeforeTheMainWindowWaitForIt)
{
    // SetUp has already connected FMain. Taking the procedure away recreates the time before any
    // main window exists, when a notice has nowhere to go.
    SetFileNoticeProc(nullptr);
    TellFileNoticeOnce(QStringLiteral("dziennik"), QStringLiteral("Wcześniejsza uwaga."));
    QMainWindow later;
    InstallAppFileNotices(&later);
    QApplication::processEvents();
    auto* panel = later.statusBar()->findChild<TAppStatusPanel*>(QStringLiteral("lblFileNotices"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), QStringLiteral("Wcześniejsza uwaga."));
}

}  // namespace
