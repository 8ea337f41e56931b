#pragma once
// Sending one tax form to the e-Declarations gateway and following it: the
// form to send, the three ways of sending it (with the payer's authorising
// data, signed in the program with a store certificate, or as a file the user
// signed elsewhere), the send itself with its history row, and the refresh of
// a recorded sending's status and official receipt (UPO). Nothing here shows
// a window; every refusal reaches the caller as EPayerSendError.

#include "declarations/uEDeclarationGateway.h"
#include "declarations/uJpkGateway.h"
#include "declarations/uPayerSends.h"
#include "platform/uKsefCertificate.h"

#include <QByteArray>
#include <QString>

struct TPelvoSendRequest {
    qint32 CompanyId = 0;
    QString Document;  // "PIT-11", "PIT-4R" or "PIT-8AR"
    qint32 Year = 0;
    qint32 PersonId = 0;  // the person of a PIT-11, 0 otherwise
    QString PersonName;
    bool Correction = false;
    QString Xml;  // the form as the declaration writers made it

    // "PIT-11 za 2025 r. (korekta) - Jan Nowak"
    QString Caption() const;
};

enum class TEDeclarationSendMethod { esmAuthData, esmSignature, esmSignedFile };

struct TEDeclarationSendMethodHelper {
    // "dane autoryzujące", "podpis kwalifikowany", "podpisany poza programem"
    static QString Caption(TEDeclarationSendMethod method);
};

// Signs or accompanies the form, sends it and stores the history row of the
// accepted document. A file signed outside the program (`signedFile`, its
// bytes as on disk) is sent unchanged once it proves to hold the request's
// form. A null transport makes the gateway use HTTPS.
TPayerSend SendDeclaration(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                           TEDeclarationEnvironment environment, TEDeclarationSendMethod method,
                           const TJpkAuthData& authData, IKsefSigner* signer, const QByteArray& signedFile,
                           const QString& login, IEDeclarationTransportPtr transport = {});

// Asks the gateway for the state and receipt of a recorded sending, whatever
// its stored status, and rewrites the status part of its row; returns the
// row as stored afterwards.
TPayerSend RefreshSendStatus(TPayerSendRepository* sends, const TPayerSend& send,
                             IEDeclarationTransportPtr transport = {});
