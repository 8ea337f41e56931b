/*
 * Plants a closure in the main window that, on each successful sign-in, repacks the session's
 * message settings for the notifier.
 */
#include "app/uPelvoMessages.h"

#include "app/uPelvoMainForm.h"

#include <QPointer>

void AttachPelvoMessages(TfrmPelvoMain* window)
{
    TAppRibbonGroup* group = window ? window->Group(QStringLiteral("Pomoc")) : nullptr;
    if (!group)
        return;
    QPointer<QObject> notifier = AttachMessagesNotifier(group);
    // The weak pointer lets the closure outlive the notifier: once that is destroyed, a later
    // sign-in starts nothing.
    window->StartMessages = [notifier](const TAppMessageSettings& s) {
        if (!notifier)
            return;
        TPelvoMessagesData data;
        data.Product = s.Product;
        data.ProgramTitle = s.ProgramTitle;
        data.PublicKey = s.PublicKey;
        data.Server = s.Server;
        data.AccessToken = s.AccessToken;
        data.Connection = s.Connection;
        data.UserId = s.UserId;
        StartMessagesNotifier(notifier, data);
    };
}
