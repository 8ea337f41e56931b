#pragma once
// How a status code of the e-Declarations gateway ends a sending. 200 is the
// official receipt; 100, 101 and every code from 400 are final refusals. The
// group 300-399 is a document still being processed: 300 ("Brak dokumentu")
// only means the gateway has not filed it yet, so the sending waits for a
// later status request like 301-303 do, and is never shown as refused (a
// clerk who sends again would meet 411, a duplicate).

inline bool EDeclarationStatusAccepted(int status) { return status == 200; }
inline bool EDeclarationStatusRejected(int status) { return status == 100 || status == 101 || status >= 400; }
inline bool EDeclarationStatusInProgress(int status)
{
    return !EDeclarationStatusAccepted(status) && !EDeclarationStatusRejected(status);
}
