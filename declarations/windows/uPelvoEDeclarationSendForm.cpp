/*
 * Lets the clerk send one tax form and keeps the window open until that succeeds. The constructor
 * copies the company, request and login and builds the controls, and the send button runs Send().
 * Send() gathers the signature or signed file, asks for confirmation, copies what the call needs
 * into locals and runs the call behind a busy state. The stored sending ends up in FSent, from
 * where Execute hands it to the caller. The send history is held by a plain pointer, so it must
 * outlive the window and a running call.
 */
#include "declarations/windows/uPelvoEDeclarationSendForm.h"

#include "base/uDateTexts.h"
#include "base/uPermissions.h"
#include "base/uPolishText.h"
#include "declarations/uJpkGateway.h"
#include "declarations/windows/uEDeclarationSendControls.h"
#include "ui/uAppBusyCall.h"
#include "users/uUser.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

const QString WindowTitle = QStringLiteral("Wysyłka do e-Deklaracji");

}  // namespace

TfrmPelvoEDeclarationSend::TfrmPelvoEDeclarationSend(QWidget* owner, TPayerSendRepository* sends,
                                                     const TCompany& company, const TPelvoSendRequest& request,
                                                     const QString& login, bool canSend)
    : TAppCodeForm(owner, WindowTitle, request.Caption())
{
    if (!sends)
        throw EArgumentNullException(QStringLiteral("Okno wysyłki wymaga historii wysyłek."));
    setObjectName(QStringLiteral("frmPelvoEDeclarationSend"));
    FSends = sends;
    FCompany = company;
    FRequest = request;
    FLogin = login;
    // The default asks in a dialog. A caller may replace the function after construction; an empty
    // one makes Send() go on without asking.
    ConfirmFunc = [this](const QString& question) { return Confirm(question, WindowTitle, false); };
    resize(980, 360);

    TAppLayoutGroup* document = AddGroup(FBody, QStringLiteral("Dokument"), TAppLayoutDirection::ldVertical);
    FDocumentLabel = AddLabel(document,
                              EndSentence(request.Caption()) +
                                  QStringLiteral(" Płatnik: %1, NIP %2.").arg(company.Name, company.FormattedNip()),
                              true);

    TAppLayoutGroup* sending = AddGroup(FBody, QStringLiteral("Wysyłka"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* controls = AddPanel(sending, TAppLayoutDirection::ldHorizontal);
    FSendControls = new TEDeclarationSendControls(this, controls, request.Caption() + QStringLiteral(" podpisany poza programem"));
    FSendControls->SetCanSend(canSend);
    // The return named in the label is two years back: a window opened in 2026 asks for the income
    // of 2024.
    const int incomeYear = QDate::currentDate().year() - 2;
    if (HasOwnerData(company)) {
        // The amount does not matter here, as the label prints only the name from this value.
        // Send() builds the data again with the amount entered in the controls.
        const TJpkAuthData owner = CompanyAuthData(company, Currency());
        FAuthDataLabel = AddLabel(
            sending,
            QStringLiteral("Dane autoryzujące płatnika (dane firmy): NIP %1, %2 %3, data urodzenia %4; przychód - z "
                           "zeznania (PIT-36, PIT-36L, PIT-28) za %5 r., brak zeznania - 0.")
                .arg(company.FormattedNip(), owner.FirstName, company.LastName.trimmed(),
                     FormatAppDate(company.BirthDate))
                .arg(incomeYear),
            true);
    } else {
        FAuthDataLabel = AddLabel(sending,
                                  QStringLiteral("Firma bez danych właściciela (imię, nazwisko, data urodzenia) - dane "
                                                 "autoryzujące niedostępne; wyślij z podpisem kwalifikowanym."),
                                  true);
    }
    AddLabel(FBody,
             QStringLiteral("Plik podpisany poza programem: zapisz dokument przyciskiem „Zapisz ...” w oknie ZUS i PIT "
                            "płatnika i podpisz go podpisem kwalifikowanym (XAdES). Po wysłaniu pobierz stan i UPO w "
                            "zakładce „e-Deklaracje”."),
             true);

    // The window closes only when Send() returns true; after a refusal or a "no" it stays open
    // with the choices as they were.
    FSendButton = AddFooterButton(QStringLiteral("Wyślij"), TAppIcon::aiMail, [this] {
        if (Send())
            done(mrOk);
    });
    FSendButton->setDefault(true);
    FCancelButton = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    FCanSend = canSend;
    SetControlEnabled(FSendButton, canSend);
    if (!canSend)
        SetStatus(MissingPermissionMessage(upSend), true);
}

// `sent` is reset first, so after a cancelled window the caller holds an empty sending and not one
// from an earlier call. The result is copied out before the window is destroyed.
bool TfrmPelvoEDeclarationSend::Execute(TPayerSendRepository* sends, const TCompany& company,
                                        const TPelvoSendRequest& request, const QString& login, bool canSend,
                                        TPayerSend& sent)
{
    sent = TPayerSend();
    auto form = std::make_unique<TfrmPelvoEDeclarationSend>(nullptr, sends, company, request, login, canSend);
    if (form->exec() != mrOk)
        return false;
    sent = form->Sent();
    return true;
}

// Each check returns false and leaves the window ready for another try. Nothing is sent before the
// question is answered.
bool TfrmPelvoEDeclarationSend::Send()
{
    // A call already running for this window makes a second press do nothing.
    if (TAppBusyCall::IsBusy(this))
        return false;
    IKsefSignerPtr signer;
    QByteArray signedFile;
    QString phrase, error;
    // A failure without an error text ends quietly, leaving the status line as it was.
    if (!FSendControls->Prepare(signer, signedFile, phrase, error)) {
        if (!error.isEmpty())
            SetStatus(error, true);
        return false;
    }
    const TEDeclarationEnvironment environment = FSendControls->Environment();
    QString question = QStringLiteral("Wysłać %1 przez e-Deklaracje (%2) %3?")
                           .arg(FRequest.Caption(), TEDeclarationEnvironmentHelper::Caption(environment), phrase);
    if (signer) {
        // The list marks an expired certificate; the question says it again
        // before the form is signed with it.
        const TKsefCertificateInfo certificate = signer->Certificate();
        if (IsCertificateExpired(certificate))
            question = QStringLiteral("Certyfikat %1 wygasł %2 - podpis nim złożony jest nieważny i e-Deklaracje "
                                      "odrzucą dokument. ")
                           .arg(certificate.DisplayName, FormatAppDate(certificate.NotAfter.toLocalTime().date())) +
                       question;
    }
    // A document the gateway may already hold goes again only on the
    // clerk's word, given to the row the question names.
    TPayerSend open;
    // Also fills `open` with the earlier sending the question is about; its Id goes to
    // SendDeclaration below, which ties the clerk's answer to that row.
    const QString openQuestion = OpenSendQuestion(FSends, FRequest, environment, open);
    // A sending still under way is refused outright, with no question to confirm. The user's name
    // is added only when the row has one.
    if (TPayerSendHelper::IsSending(open)) {
        SetStatus(QStringLiteral("%1 jest właśnie wysyłany%2 (od %3) - poczekaj na koniec tej wysyłki.")
                      .arg(FRequest.Caption(),
                           open.SentBy.isEmpty() ? QString() : QStringLiteral(" przez użytkownika ") + open.SentBy,
                           FormatAppDateTime(open.SentAt)),
                  true);
        return false;
    }
    // Put in front of the rest, so the clerk reads about the earlier sending first, then about an
    // expired certificate, then the question itself.
    if (!openQuestion.isEmpty())
        question = openQuestion + u' ' + question;
    if (ConfirmFunc && !ConfirmFunc(question))
        return false;
    // Everything the call needs is taken now: the window may be freed while
    // the call waits (the program ends), and nothing of it is touched then.
    const IEDeclarationTransportPtr transport = Transport ? Transport : std::make_shared<TEDeclarationHttpTransport>();
    TPayerSendRepository* const sends = FSends;
    const TPelvoSendRequest request = FRequest;
    const TEDeclarationSendMethod method = FSendControls->Method();
    // Built from the company copied when the window was opened, together with the amount now in
    // the controls.
    const TJpkAuthData authData = CompanyAuthData(FCompany, FSendControls->AuthAmount());
    const QString login = FLogin;
    TPayerSend stored;
    // A refusal stays in the status line: the user may change the choice
    // and try again.
    if (!TAppBusyCall::RunRefusing<EPayerSendError>(this, QStringLiteral("Wysyłanie…"), [&] {
            // Uses only locals of this method, no member of the window. They stay alive because
            // RunRefusing returns before the method does.
            stored = SendDeclaration(sends, request, environment, method, authData, signer.get(), signedFile, login,
                                     transport, open.Id);
        }))
        return false;
    // The member is set only after the call has succeeded, so a refused attempt does not change
    // what Sent() returns.
    FSent = stored;
    return true;
}

