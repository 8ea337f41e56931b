#include "declarations/uEDeclarationSending.h"

#include "base/uException.h"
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
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany sposób wysyłki do e-Deklaracji: %1.").arg(int(method)));
}

namespace {

TEDeclarationResult CallGateway(TEDeclarationGateway& gateway, const TPelvoSendRequest& request,
                                TEDeclarationSendMethod method, const TJpkAuthData& authData, IKsefSigner* signer,
                                const QByteArray& signedFile)
{
    switch (method) {
    case TEDeclarationSendMethod::esmSignature: {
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

TPayerSend SendDeclaration(TPayerSendRepository* sends, const TPelvoSendRequest& request,
                           TEDeclarationEnvironment environment, TEDeclarationSendMethod method,
                           const TJpkAuthData& authData, IKsefSigner* signer, const QByteArray& signedFile,
                           const QString& login, IEDeclarationTransportPtr transport)
{
    if (!sends)
        throw EArgumentNullException(QStringLiteral("Wysyłka do e-Deklaracji wymaga historii wysyłek."));
    if (request.Xml.trimmed().isEmpty())
        throw EPayerSendError(QStringLiteral("Brak dokumentu do wysłania."));

    TEDeclarationGateway gateway(environment, std::move(transport));
    TEDeclarationResult result;
    try {
        result = CallGateway(gateway, request, method, authData, signer, signedFile);
    } catch (const EEDeclarationError& e) {
        throw EPayerSendError(e.message() +
                              TEDeclarationGateway::DuplicateHint(e.Status(), request.Correction, request.Document));
    } catch (const EKsefCertificate& e) {
        throw EPayerSendError(e.message());
    }

    TPayerSend send;
    send.CompanyId = request.CompanyId;
    send.Document = request.Document;
    send.Year = request.Year;
    send.PersonId = request.PersonId;
    send.PersonName = request.PersonName;
    send.Correction = request.Correction;
    send.Environment = TEDeclarationEnvironmentHelper::Code(environment);
    send.ReferenceId = result.ReferenceId;
    send.Status = result.Status;
    send.Upo = result.Upo;
    send.Description =
        result.Description + TEDeclarationGateway::DuplicateHint(result.Status, request.Correction, request.Document);
    send.SentAt = QDateTime::currentDateTime();
    send.CheckedAt = send.SentAt;
    send.SentBy = login;
    // The gateway holds the document now: its reference number must not be
    // lost even when the history cannot take the row at the first attempt.
    StoreAcceptedSend(*sends, send);
    return send;
}

TPayerSend RefreshSendStatus(TPayerSendRepository* sends, const TPayerSend& send, IEDeclarationTransportPtr transport)
{
    if (!sends)
        throw EArgumentNullException(QStringLiteral("Stan wysyłki wymaga historii wysyłek."));
    TEDeclarationResult result;
    try {
        TEDeclarationGateway gateway(TEDeclarationEnvironmentHelper::FromCode(send.Environment), std::move(transport));
        result = gateway.RequestUpo(send.ReferenceId);
    } catch (const EEDeclarationError& e) {
        throw EPayerSendError(e.message());
    }
    sends->UpdateStatus(send.Id, result.Status,
                        result.Description + TEDeclarationGateway::DuplicateHint(result.Status, send.Correction, send.Document),
                        result.Upo, QDateTime::currentDateTime());
    TPayerSend stored;
    if (!sends->FindSend(send.Id, stored))
        throw EPayerSendError(QStringLiteral("Nie znaleziono wysyłki w historii."));
    return stored;
}
