#pragma once
// Routines of a sending around the gateway call.

#include "declarations/uPayerSends.h"

// Stores the history row of a sending the gateway has already answered: the
// row reserved before the request left (`send.Id` set) takes the answer,
// otherwise a row is added. An
// accepted document has a reference number that nothing else keeps: it goes
// to the log before the insert, the insert is tried a second time when the
// first fails, and when both fail the error (EPayerSendError) names the
// number, so that the clerk can still follow the document and get its UPO.
void StoreAcceptedSend(TPayerSendRepository& repository, TPayerSend& send);
