/*
 * Copies the session's message data into the settings of a notifier attached to a ribbon group;
 * the notifier travels as a plain QObject, so starting casts it back first.
 */
#include "app/uPelvoMessages.h"

#include "messages/windows/uAppMessagesNotifier.h"

QObject* AttachMessagesNotifier(TAppRibbonGroup* group) { return TAppMessagesNotifier::Attach(group); }

void StartMessagesNotifier(QObject* notifier, const TPelvoMessagesData& data)
{
    auto* n = qobject_cast<TAppMessagesNotifier*>(notifier);
    // Null, or an object of another class: nothing is started.
    if (!n)
        return;
    TAppMessageSettings s;
    s.Product = data.Product;
    s.ProgramTitle = data.ProgramTitle;
    s.PublicKey = data.PublicKey.isEmpty() ? AppMessagePublicKey() : data.PublicKey;
    s.Server = data.Server;
    s.TokenFunc = data.AccessToken;
    s.Connection = data.Connection;
    s.UserId = data.UserId;
    n->Start(s);
}
