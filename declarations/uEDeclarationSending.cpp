/*
 * Carries one form from request to history row. SendDeclaration builds the row, hands the form to
 * CallGateway, which signs, compares or validates it by the chosen method, and sorts the outcome
 * into a stored answer, an unknown state, a refusal or a removed row. The row is reserved from a
 * hook the gateway runs before the document leaves, so a row Id of 0 separates refusals made
 * earlier from those made later. OpenSendQuestion is meant to be asked before a new original is
 * sent, and RefreshSendStatus later asks the gateway about a row by its reference number.
 */
#include "declarations/uEDeclarationSending.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "declarations/uPayerSending.h"
#include "declarations/uSignedDeclaration.h"

#include <QDateTime>

QString TPelvoSendRequest::Caption() const
{
    QString text = QStringLiteral("%1 za %2 r.").arg(Document).arg(Year);
    if (Correction)
        text += QStringLiteral(" (korekta)");
    if (!PersonName.isEmpty())
        text += QStringLiteral(" - ") + PersonName;
    return text;
}

QString TEDeclarationSendMethodHelper::Caption(TEDeclarationSendMethod method)
{
    switch (method) {
    case TEDeclarationSendMethod::esmAuthData:
        return QStringLiteral("dane autoryzujące");
    case TEDeclarationSendMethod::esmSignature:
        return QStringLiteral("podpis kwalifikowany");
    case TEDeclarationSendMethod::esmSignedFile:
        return QStringLiteral("podpisany poza programem");
    }
    // Reached when an integer outside the enumeration was cast to it; the switch has no default,
    // so a compiler can warn about a new method left without a caption.
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany sposób wysyłki do e-Deklaracji: %1.").arg(int(method)));
}

namespace {

// Fills just what is known before sending. Id, status and reference number keep their defaults,
// and SendDeclaration takes an Id of 0 to mean that no row has been written.
TPayerSend NewSendRow(const TPelvoSendRequest& request, TEDeclarationEnvironment environment, const QString& login)
{
    TPayerSend send;
    send.CompanyId = request.CompanyId;
    send.Document = request.Document;
    send.Year = request.Year;
    send.PersonId = request.PersonId;
    send.PersonName = request.PersonName;
    send.Correction = request.Correction;
    send.Environment = TEDeclarationEnvironmentHelper::Code(environment);
    send.SentBy = login;
    return send;
}

// Each method checks its own input first and throws before a gateway call is made, so a missing
// certificate, a wrong file or incomplete authorising data leaves no history row.
TEDeclarationResult CallGateway(TEDeclarationGateway& gateway, const TPelvoSendRequest& request,
                                TEDeclarationSendMethod method, const TJpkAuthData& authData, IKsefSigner* signer,
                                const QByteArray& signedFile)
{
    switch (method) {
    case TEDeclarationSendMethod::esmSignature: {
        // Caught here to give the clerk an instruction; SignXades would refuse a null signer too,
        // but with an argument error.
        if (!signer)
            throw EPayerSendError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
        // The signing time of XAdES is UTC.
        const QString signedForm = SignXades(request.Xml, signer, QDateTime::currentDateTimeUtc());
        return gateway.SendSigned(signedForm);
    }
    case TEDeclarationSendMethod::esmSignedFile: {
        // A file signed elsewhere goes byte for byte as it is, and only when
        // it holds the form of this sending: the same form, variant, year,
        // purpose, payer and taxpayer.
        const QString difference = SignedFileDifference(signedFile, request);
        if (!difference.isEmpty())
            throw EPayerSendError(difference);
        return gateway.SendSigned(signedFile);
    }
    case TEDeclarationSendMethod::esmAuthData: {
        // Validate returns the text of the problem, empty when the data is complete; the added
        // sentence tells the clerk where the data is entered.
        const QString problem = authData.Validate();
        if (!problem.isEmpty())
            throw EPayerSendError(problem + QStringLiteral(" Dane autoryzujące - imię, nazwisko i data urodzenia "
                                                           "właściciela ") +
                                  QStringLiteral("w danych firmy (tylko płatnik będący osobą fizyczną)."));
        return gateway.SendWithAuthData(request.Xml, authData);
    }
    }
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany sposób wysyłki do e-Deklaracji: %1.").arg(int(method)));
}

}  // namespace

namespace {

// What the clerk reads after a sending whose answer never came whole.
QString MayHoldDocumentText(const TPayerSend& send)
{
    // The advice turns on the reference number: with one the clerk can fetch the state, without
    // one the tax office has to be asked. The caller must therefore set ReferenceId before calling
    // this.
    if (!send.ReferenceId.isEmpty())
        return QStringLiteral(" Bramka mogła otrzymać dokument (numer referencyjny %1): w historii wysyłek ma on „stan "
                              "nieznany” - przed ponowną wysyłką sprawdź jego stan przyciskiem „Pobierz stan i UPO” w "
                              "zakładce „e-Deklaracje”.")
            .arg(send.ReferenceId);
    return QStringLiteral(" Bramka mogła otrzymać dokument, ale nie podała jego numeru referencyjnego, więc stanu nie da "
                          "się pobrać: w historii wysyłek ma on „stan nieznany”. Przed ponowną wysyłką sprawdź, czy "
                          "dokument nie został złożony (np. w urzędzie skarbowym).");
}

// The row of a request that left keeps what is known when the answer is
// not readable; a failed write is logged (the row stays "wysyłanie" and
// reads as unknown once the program ends).
void KeepUnknown(TPayerSendRepository& sends, TPayerSend& send, const QString& reason)
{
    // Changes the caller's object as well as the stored row, since send is taken by reference.
    send.Status = EDeclarationStatusUnknown;
    send.Description = reason;
    send.CheckedAt = QDateTime::currentDateTime();
    // The write error must not escape: the caller is about to report the original failure, which
    // matters more to the clerk than this one.
    try {
        sends.UpdateAnswer(send);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("e-Deklaracje: nie zapisano stanu nieznanego wysyłki %1 (numer referencyjny %2): %3")
                     .arg(send.Id)
                     .arg(send.ReferenceId, ExceptionMessage(e)));
    }
}

}  // namespace

// Sorts failures by two facts: whether the row was written (Id not 0) and what the gateway's error
// says about the request. Errors of the gateway and the certificate leave as EPayerSendError;
// other unexpected exceptions keep their type.
TPayerSend SendDeclaration(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                           TEDeclarationEnvironment environment, TEDeclarationSendMethod method,
                           const TJpkAuthData& authData, IKsefSigner* signer, const QByteArray& signedFile,
                           const QString& login, IEDeclarationTransportPtr transport, qint32 acknowledgedId)
{
    if (!sends)
        throw EArgumentNullException(QStringLiteral("Wysyłka do e-Deklaracji wymaga historii wysyłek."));
    if (request.Xml.trimmed().isEmpty())
        throw EPayerSendError(QStringLiteral("Brak dokumentu do wysłania."));

    // Declared before the gateway because the hook below holds it by reference and must not
    // outlive it.
    TPayerSend send = NewSendRow(request, environment, login);
    TEDeclarationGateway gateway(environment, std::move(transport));
    // The row is written, and committed, before the request leaves: a
    // document the gateway may hold never goes without a trace.
    gateway.BeforeDocumentLeaves = [&] {
        send.SentAt = QDateTime::currentDateTime();
        send.CheckedAt = send.SentAt;
        sends->Reserve(send, acknowledgedId);
    };
    TEDeclarationResult result;
    try {
        result = CallGateway(gateway, request, method, authData, signer, signedFile);
    } catch (const EEDeclarationError& e) {
        // The clerk's message carries the duplicate hint, which depends on the status, on whether
        // this is a correction and on the form.
        const QString message =
            e.message() + TEDeclarationGateway::DuplicateHint(e.Status(), request.Correction, request.Document);
        // Refused before a row was written, so there is nothing in the history to amend.
        if (send.Id == 0)
            throw EPayerSendError(message);
        // Unknown covers an uncertain exchange and a code that is not a refusal. For example, 302
        // is kept as unknown, 411 goes on to the refusal below, and 0 from an error that is not
        // uncertain means no connection was made.
        if (e.Uncertain() || (e.Status() != 0 && !EDeclarationStatusRejected(e.Status()))) {
            // Set before the two calls that follow: KeepUnknown hands it to the history and
            // MayHoldDocumentText chooses its advice by it.
            send.ReferenceId = e.ReferenceId();
            KeepUnknown(*sends, send, e.message());
            throw EPayerSendError(message + MayHoldDocumentText(send));
        }
        // A code that gets this far is a refusal, that is 100, 101 or 400-499. The row stays, with
        // the code and the reason, as the record of the attempt.
        if (e.Status() != 0) {
            // The gateway answered that it did not take the document.
            send.Status = e.Status();
            send.Description = message;
            send.CheckedAt = QDateTime::currentDateTime();
            // A failed write is only logged, so that the clerk still learns of the gateway's
            // refusal.
            try {
                sends->UpdateAnswer(send);
            } catch (const std::exception& stored) {
                LogError(QStringLiteral("e-Deklaracje: nie zapisano odmowy wysyłki %1 (kod %2): %3")
                             .arg(send.Id)
                             .arg(send.Status)
                             .arg(ExceptionMessage(stored)));
            }
            throw EPayerSendError(message);
        }
        // No connection stood: the request never left, so the row goes.
        try {
            // Left in place, the row would look like a sending under way and stand against the
            // next original. If it cannot be removed, the log says so and the clerk still gets the
            // connection error.
            sends->Remove(send.Id);
        } catch (const std::exception& removal) {
            LogError(QStringLiteral("e-Deklaracje: nie usunięto wysyłki %1, która nie wyszła: %2")
                         .arg(send.Id)
                         .arg(ExceptionMessage(removal)));
        }
        throw EPayerSendError(message);
    } catch (const EKsefCertificate& e) {
        // The certificate error is raised while the form is being signed, before the gateway is
        // called, so there is no row to amend; just the exception type changes.
        throw EPayerSendError(e.message());
    } catch (const EPayerSendError&) {
        // Already worded for the clerk, so it passes unchanged.
        throw;
    } catch (const std::exception& e) {
        // With a row written the request may have left, so the row becomes unknown instead of
        // staying as being sent. The bare throw keeps the exception's own type.
        if (send.Id != 0)
            KeepUnknown(*sends, send, ExceptionMessage(e));
        throw;
    }

    send.ReferenceId = result.ReferenceId;
    // Must run before the fields are copied, so that the row takes the status and receipt as they
    // stand after the check.
    TEDeclarationGateway::CheckReceipt(result);
    send.Status = result.Status;
    send.Upo = result.Upo;
    send.Description =
        result.Description + TEDeclarationGateway::DuplicateHint(result.Status, request.Correction, request.Document);
    send.CheckedAt = QDateTime::currentDateTime();
    // The gateway holds the document now: its reference number must not be
    // lost even when the history cannot take it at the first attempt.
    StoreAcceptedSend(*sends, send);
    return send;
}

// Looks for an open row of the same document and words the warning; the row is handed back through
// open so that the caller can pass its Id to SendDeclaration as acknowledgedId.
QString OpenSendQuestion(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                         TEDeclarationEnvironment environment, TPayerSend& open)
{
    // Cleared before the early returns, so a caller reusing the variable does not keep a row from
    // an earlier question.
    open = {};
    if (!sends || request.Correction)
        return {};
    // A pattern for the lookup, built by the same function as the real row, so that both agree on
    // company, form, year, person and environment. The login plays no part in the question and is
    // left empty.
    const TPayerSend like = NewSendRow(request, environment, QString());
    if (!sends->LastOpenSend(like, open))
        return {};
    return QStringLiteral("W historii wysyłek jest już %1. Bramka może mieć ten dokument - drugi oryginał zostanie "
                          "odrzucony jako duplikat albo złożony dwa razy; sprawdź najpierw jego stan albo wyślij "
                          "korektę.")
        .arg(TPayerSendHelper::RowText(open));
}

QString StatusRequestAgainText()
{
    return QStringLiteral("Stan wysyłki w historii się nie zmienił - ponów „Pobierz stan i UPO” za kilka minut; gdy "
                          "błąd się powtarza, zapytaj administratora sieci, czy program ma dostęp do bramki "
                          "e-Deklaracje.");
}

// Works in the order refuse, ask, store, read back. The row is written after the gateway has
// answered, so a failed request changes nothing in the history.
TPayerSend RefreshSendStatus(TPayerSendRepository* sends, const TPayerSend& send, IEDeclarationTransportPtr transport)
{
    if (!sends)
        throw EArgumentNullException(QStringLiteral("Stan wysyłki wymaga historii wysyłek."));
    // While the row is still being sent, the sending itself is due to write the answer; a refresh
    // now could compete with it.
    if (TPayerSendHelper::IsSending(send))
        throw EPayerSendError(QStringLiteral("Wysyłka %1 za %2 r. jeszcze trwa - stan pobierzesz po jej zakończeniu.")
                                  .arg(send.Document)
                                  .arg(send.Year));
    if (send.ReferenceId.trimmed().isEmpty())
        throw EPayerSendError(QStringLiteral("Bramka nie podała numeru referencyjnego tej wysyłki, więc jej stanu nie da "
                                             "się pobrać. Sprawdź, czy dokument nie został złożony (np. w urzędzie "
                                             "skarbowym), zanim wyślesz go ponownie."));
    TEDeclarationResult result;
    try {
        // The environment comes from the row and not from the caller, because a reference number
        // has to be asked for in the environment that issued it.
        TEDeclarationGateway gateway(TEDeclarationEnvironmentHelper::FromCode(send.Environment), std::move(transport));
        result = gateway.RequestUpo(send.ReferenceId);
    } catch (const EEDeclarationError& e) {
        // What the clerk does next: the stored state is as it was, and
        // asking again is always safe.
        throw EPayerSendError(e.message() + u' ' + StatusRequestAgainText());
    }
    // The hint is added as in SendDeclaration, so a duplicate found later reads the same in the
    // history as one found at once.
    sends->UpdateStatus(send.Id, result.Status,
                        result.Description + TEDeclarationGateway::DuplicateHint(result.Status, send.Correction, send.Document),
                        result.Upo, QDateTime::currentDateTime());
    TPayerSend stored;
    // The row is read again so that the caller sees what the history really holds; a row deleted
    // in the meantime ends in an error instead of a stale copy.
    if (!sends->FindSend(send.Id, stored))
        throw EPayerSendError(QStringLiteral("Nie znaleziono wysyłki w historii."));
    return stored;
}
