#pragma once
// The maker's messages in the main window: the notifier's button in the help
// group of the ribbon, started after every sign-in.
//
// The session describes the messages download with a record of its own that
// shares its name with the messages library's settings, so the two never
// meet in one source: the main window's side copies its record into
// TPelvoMessagesData here, and uPelvoMessagesNotifier.cpp builds the
// messages library's settings from it.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class IAppMessageServer;
class QObject;
class TAppRibbonGroup;
class TdmDatabase;
class TfrmPelvoMain;

struct TPelvoMessagesData {
    QString Product;
    QString ProgramTitle;
    QByteArray PublicKey;  // empty: the installation's key
    std::shared_ptr<IAppMessageServer> Server;
    std::function<QString()> AccessToken;
    std::function<TdmDatabase*()> Connection;
    qint32 UserId = 0;
};

// Attaches the notifier to the window's help group and lets the window start
// it; call before TfrmPelvoMain::Initialize. Nothing without that group.
void AttachPelvoMessages(TfrmPelvoMain* window);

// The messages library's side (uPelvoMessagesNotifier.cpp).
QObject* AttachMessagesNotifier(TAppRibbonGroup* group);
void StartMessagesNotifier(QObject* notifier, const TPelvoMessagesData& data);
