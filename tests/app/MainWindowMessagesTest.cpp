// The maker's messages in the main window: the button in the help group,
// started with the signed-in user's settings at sign-in.
#include "MainWindowTestSupport.h"

#include "app/uPelvoMessages.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppRibbon.h"

#include <QThreadPool>

namespace {

class MainWindowMessagesTest : public MainWindowTest {};

TEST_F(MainWindowMessagesTest, TheHelpGroupHoldsTheMessagesButtonStartedAtSignIn)
{
    Platform::UserSettings()->setValue(QStringLiteral("Wiadomosci/AdresSerwera"), QStringLiteral("https://127.0.0.1:9/"));
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    Main = std::make_unique<TfrmPelvoMain>(&Modules);
    AttachPelvoMessages(Main.get());
    ASSERT_TRUE(Main->StartMessages);
    Main->Initialize(Session);

    TAppRibbonGroup* help = Main->Group(QStringLiteral("Pomoc"));
    ASSERT_TRUE(help);
    auto* button = help->findChild<TAppRibbonButton*>(QStringLiteral("btnMessages"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Caption(), QStringLiteral("Wiadomości"));
    EXPECT_EQ(button->Icon(), TAppIcon::aiMail);
    // Started: the messages tables exist and the first download was tried.
    EXPECT_TRUE(Session.Database->Tables().contains(QStringLiteral("wiadomosc")));
    QThreadPool::globalInstance()->waitForDone(10000);
}

}  // namespace
