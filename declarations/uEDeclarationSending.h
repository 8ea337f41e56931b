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

// Signs or accompanies the form and sends it. Its history row is written,
// as "wysyłanie", just before the request leaves; the answer then gives it
// the reference number and status. When no readable answer comes (a
// time-out, a dropped connection, a cut or foreign answer, a SOAP fault)
// the row keeps "stan nieznany" with any reference number that arrived, and
// the refusal says the gateway may hold the document; a request that surely
// never left (no connection) leaves no row. A file signed outside the
// program (`signedFile`, its bytes as on disk) is sent unchanged once it
// proves to hold the request's form. A null transport makes the gateway use
// HTTPS. An original of a document with an open row goes only when that row
// is `acknowledgedId` (the one OpenSendQuestion named to the clerk).
TPayerSend SendDeclaration(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                           TEDeclarationEnvironment environment, TEDeclarationSendMethod method,
                           const TJpkAuthData& authData, IKsefSigner* signer, const QByteArray& signedFile,
                           const QString& login, IEDeclarationTransportPtr transport = {}, qint32 acknowledgedId = 0);

// The question before a new original when the document's last open row
// (being sent, unknown, in progress or accepted) exists: it names that row.
// Empty, with `open` cleared, when there is none or for a correction.
QString OpenSendQuestion(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                         TEDeclarationEnvironment environment, TPayerSend& open);

// What a failed status request tells the clerk to do next.
QString StatusRequestAgainText();

// Asks the gateway for the state and receipt of a recorded sending, whatever
// its stored status, and rewrites the status part of its row; returns the
// row as stored afterwards. A failure of the gateway leaves the row as it
// was and says what to do next.
TPayerSend RefreshSendStatus(TPayerSendRepository* sends, const TPayerSend& send,
                             IEDeclarationTransportPtr transport = {});
