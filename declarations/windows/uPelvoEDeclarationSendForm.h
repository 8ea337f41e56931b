#pragma once
// The window "Wysyłka do e-Deklaracji": one tax form, the payer, the way of
// sending and the button that sends it. It closes with OK only after the
// gateway took the form and the sending was stored in the history; a refused
// attempt stays in the window with the reason in the status line. While a
// sending runs the window stays painted, its choices and buttons are
// disabled and it refuses to close; "Przerwij" stops the call
// (ui/uAppBusyCall.h), and the history then keeps the sending as unknown
// when the request had left.

#include "core/uCompany.h"
#include "declarations/uEDeclarationGateway.h"
#include "declarations/uEDeclarationSending.h"
#include "declarations/uPayerSends.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;
class TEDeclarationSendControls;

using TEDeclarationConfirmFunc = std::function<bool(const QString& question)>;

class TfrmPelvoEDeclarationSend : public TAppCodeForm {
    Q_OBJECT
public:
    // EArgumentNullException without a send history.
    TfrmPelvoEDeclarationSend(QWidget* owner, TPayerSendRepository* sends, const TCompany& company,
                              const TPelvoSendRequest& request, const QString& login, bool canSend);

    // Shows the window modally; true with the stored sending when the form
    // was sent.
    static bool Execute(TPayerSendRepository* sends, const TCompany& company, const TPelvoSendRequest& request,
                        const QString& login, bool canSend, TPayerSend& sent);

    // The action of "Wyślij": true once the sending is stored.
    bool Send();

    TEDeclarationSendControls* SendControls() const { return FSendControls; }
    QPushButton* SendButton() const { return FSendButton; }
    QLabel* DocumentLabel() const { return FDocumentLabel; }
    QLabel* AuthDataLabel() const { return FAuthDataLabel; }
    // Null: HTTPS through the platform's client.
    IEDeclarationTransportPtr Transport;
    QPushButton* CancelButton() const { return FCancelButton; }

    TEDeclarationConfirmFunc ConfirmFunc;
    const TPayerSend& Sent() const { return FSent; }

private:
    TPayerSendRepository* FSends;
    TCompany FCompany;
    TPelvoSendRequest FRequest;
    QString FLogin;
    TEDeclarationSendControls* FSendControls = nullptr;

    QPushButton* FSendButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    bool FCanSend = false;
    QLabel* FDocumentLabel = nullptr;
    QLabel* FAuthDataLabel = nullptr;
    TPayerSend FSent;
};
