// Notices of files the program keeps for itself: each told once per run, and
// the ones told before the main window listens wait for it.

#include "base/uFileNotices.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(FileNotices, EachKeyIsToldOnceAndEarlyNoticesWaitForTheReceiver)
{
    ResetFileNotices();
    SetFileNoticeProc(nullptr);
    EXPECT_TRUE(TellFileNoticeOnce(QStringLiteral("dziennik"), QStringLiteral("pierwsza")));
    EXPECT_FALSE(TellFileNoticeOnce(QStringLiteral("dziennik"), QStringLiteral("druga tego samego")));
    EXPECT_TRUE(TellFileNoticeOnce(QStringLiteral("ustawienia"), QStringLiteral("ustawienia")));
    EXPECT_TRUE(FileNoticeTold(QStringLiteral("dziennik")));

    QStringList shown;
    SetFileNoticeProc([&](const QString& text) { shown << text; });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("pierwsza"), QStringLiteral("ustawienia")}));
    EXPECT_FALSE(TellFileNoticeOnce(QStringLiteral("ustawienia"), QStringLiteral("znowu")));
    EXPECT_TRUE(TellFileNoticeOnce(QStringLiteral("inny"), QStringLiteral("od razu")));
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last(), QStringLiteral("od razu"));

    // A receiver that fails costs the caller nothing.
    SetFileNoticeProc([](const QString&) { throw std::runtime_error("okno zamknięte"); });
    EXPECT_NO_THROW(TellFileNoticeOnce(QStringLiteral("jeszcze"), QStringLiteral("tekst")));
    SetFileNoticeProc(nullptr);
    ResetFileNotices();
    EXPECT_FALSE(FileNoticeTold(QStringLiteral("dziennik")));
}

}  // namespace
