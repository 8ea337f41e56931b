/*
 * Logs the gateway's answer and then writes it to the sending history through the repository. The
 * function returns after the first write that succeeds; otherwise it ends in an exception for the
 * caller to show.
 */
#include "declarations/uPayerSending.h"

#include "base/uLog.h"

void StoreAcceptedSend(TPayerSendRepository& repository, TPayerSend& send)
{
    LogInfo(QStringLiteral("e-Deklaracje: odpowiedź na wysyłkę %1 za %2 (osoba %3): kod %4, numer referencyjny %5.")
                .arg(send.Document)
                .arg(send.Year)
                .arg(send.PersonId)
                .arg(send.Status)
                .arg(send.ReferenceId));
    QString firstError;
    // Two attempts at most. The return inside leaves on success, so the throw after the loop is
    // reached only when both have failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // The row reserved before the request left takes the answer.
            if (send.Id > 0)
                repository.UpdateAnswer(send);
            else
                repository.Add(send);
            return;
        } catch (const std::exception& e) {
            // A second failure replaces this text: the exception carries the last error, while the
            // log has both.
            firstError = ExceptionMessage(e);
            LogError(QStringLiteral("e-Deklaracje: nie zapisano wysyłki o numerze referencyjnym %1 (próba %2): %3")
                         .arg(send.ReferenceId)
                         .arg(attempt + 1)
                         .arg(firstError));
        }
    }
    throw EPayerSendError(QStringLiteral("Dokument %1 za %2 został przyjęty przez e-Deklaracje (numer referencyjny %3), ale "
                                         "nie zapisano go w historii wysyłek: %4 Zanotuj numer referencyjny - jest potrzebny "
                                         "do pobrania UPO.")
                              .arg(send.Document)
                              .arg(send.Year)
                              .arg(send.ReferenceId, firstError));
}
