#pragma once
// How a status code of the e-Declarations gateway ends a sending. 200 is the
// official receipt; 100, 101 and 400-499 are final refusals. The group
// 300-399 is a document still being processed: 300 ("Brak dokumentu") only
// means the gateway has not filed it yet, so the sending waits for a later
// status request like 301-303 do, and is never shown as refused (a clerk who
// sends again would meet 411, a duplicate). Any other code is one the
// program does not know: the document may be at the gateway, so its state
// is unknown until a status request says more.
//
// The history also keeps states of the program's own, below zero: a request
// leaving, an attempt that got no readable answer, a 200 that came without a
// receipt yet, and a receipt that failed its check.

inline constexpr int EDeclarationStatusSending = -1;
inline constexpr int EDeclarationStatusUnknown = -2;
inline constexpr int EDeclarationStatusNoReceiptYet = -3;
inline constexpr int EDeclarationStatusBadReceipt = -4;

inline bool EDeclarationStatusAccepted(int status) { return status == 200; }
inline bool EDeclarationStatusRejected(int status)
{
    return status == 100 || status == 101 || (status >= 400 && status <= 499);
}
inline bool EDeclarationStatusInProgress(int status)
{
    return status == 102 || (status >= 300 && status <= 399) || status == EDeclarationStatusNoReceiptYet;
}
inline bool EDeclarationStatusIsSending(int status) { return status == EDeclarationStatusSending; }
// Neither accepted, refused, in progress nor being sent: no answer, a
// receipt that failed its check, or a code the program does not know.
inline bool EDeclarationStatusUnknownState(int status)
{
    return !EDeclarationStatusAccepted(status) && !EDeclarationStatusRejected(status) &&
           !EDeclarationStatusInProgress(status) && !EDeclarationStatusIsSending(status);
}
