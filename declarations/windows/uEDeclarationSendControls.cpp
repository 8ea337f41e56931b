/*
 * Builds the controls that choose how a declaration is sent and turns the choice into a signer,
 * the bytes of a signed file or neither. The method combo drives the rest: UpdateFields shows what
 * the chosen method needs, and the certificates are read only once the signature method is first
 * chosen. Prepare reads the same controls at sending time and fills its out-parameters, or returns
 * false when nothing can go. Combo rows are matched by position with FEnvironments, FCertificates
 * and the sending methods, so rows and lists must be filled in the same order.
 */
#include "declarations/windows/uEDeclarationSendControls.h"

#include "base/uPrintDocument.h"
#include "base/uPermissions.h"
#include "ui/uAppCodeForm.h"
#include "ui/uKsefCertificatesForm.h"
#include "users/uUser.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace {

// The order is a contract: Method() reads row 0 as authorising data, 1 as signature and 2 as
// signed file, while SetMethod casts the enumerator to a row. A new or moved caption needs both
// changed with it.
QStringList MethodCaptions()
{
    return {TEDeclarationSendMethodHelper::Caption(TEDeclarationSendMethod::esmAuthData),
            TEDeclarationSendMethodHelper::Caption(TEDeclarationSendMethod::esmSignature),
            TEDeclarationSendMethodHelper::Caption(TEDeclarationSendMethod::esmSignedFile)};
}

}  // namespace

// The form becomes the QObject parent, so it deletes this object with itself. UpdateFields touches
// the amount, certificate and button controls, so it may run only after all of them are made.
TEDeclarationSendControls::TEDeclarationSendControls(TAppCodeForm* form, TAppLayoutGroup* group,
                                                     const QString& documentName)
    : QObject(form), FForm(form), FDocumentName(documentName)
{
    // Only the production gateway takes real forms; the test gateway is a
    // maker's tool, not the payer's.
    FEnvironments = {edeProduction};
    QStringList environments;
    // Rows follow FEnvironments one for one, because Environment() uses the row as an index into
    // that list.
    for (TEDeclarationEnvironment e : FEnvironments)
        environments << TEDeclarationEnvironmentHelper::Caption(e);
    FEnvironment = form->AddCombo(group, QStringLiteral("Bramka:"), environments, 290);
    FEnvironment->setCurrentIndex(0);

    FMethod = form->AddCombo(group, QStringLiteral("Podpis:"), MethodCaptions(), 170);
    // Starting on authorising data also means that UpdateFields below does not read the
    // certificate store while the window opens.
    FMethod->setCurrentIndex(0);
    FMethod->setToolTip(QStringLiteral("Dane autoryzujące - tylko podatnik; pełnomocnik (UPL-1) - swój podpis "
                                       "kwalifikowany; e-Deklaracje nie przyjmują profilu zaufanego."));

    // The caption names the year two before the current one: a window opened in 2025 asks for the
    // income of 2023.
    FAuthAmount = form->AddNumber(
        group, QStringLiteral("Przychód z zeznania za %1 r.:").arg(QDate::currentDate().year() - 2), 2, 130);
    FCertificate = form->AddCombo(group, QStringLiteral("Certyfikat:"), {}, 260);
    FCertificatesButton = form->AddButton(group, QStringLiteral("Certyfikaty..."), TAppIcon::aiPassword,
                                          [this] { ManageCertificates(); });
    FCertificatesButton->setToolTip(QStringLiteral("Pliki certyfikatów oraz certyfikaty z kart i tokenów, którymi "
                                                   "podpisujesz deklaracje."));
    UpdateFields();
    // Attached only now, so that opening the window shows no hint.
    connect(FMethod, &QComboBox::currentIndexChanged, this, [this] { MethodChanged(); });
}

QString TEDeclarationSendControls::MethodHint(TEDeclarationSendMethod method)
{
    // Without a default branch, a compiler that warns about unhandled enumerators can point here
    // when a method is added. The empty text after the switch serves a value outside the
    // enumeration.
    switch (method) {
    case TEDeclarationSendMethod::esmAuthData:
        return QStringLiteral("Dane autoryzujące - tylko podatnik będący osobą fizyczną; pełnomocnik (np. księgowa) ich "
                              "nie użyje (e-Deklaracje odrzucą plik) - podpisuje swoim podpisem kwalifikowanym po "
                              "złożeniu UPL-1.");
    case TEDeclarationSendMethod::esmSignature:
        return QStringLiteral("Podpis kwalifikowany podatnika albo pełnomocnika (np. księgowej), który wcześniej złożył "
                              "w urzędzie skarbowym pełnomocnictwo UPL-1.");
    case TEDeclarationSendMethod::esmSignedFile:
        return QStringLiteral("Plik podpisany poza programem - tylko podpisem kwalifikowanym (XAdES): e-Deklaracje nie "
                              "przyjmują profilu zaufanego ani podpisu osobistego. Pełnomocnik - po złożeniu UPL-1.");
    }
    return QString();
}

void TEDeclarationSendControls::UpdateFields()
{
    const TEDeclarationSendMethod method = Method();
    FForm->SetControlVisible(FAuthAmount, method == TEDeclarationSendMethod::esmAuthData);
    FForm->SetControlVisible(FCertificate, method == TEDeclarationSendMethod::esmSignature);
    FForm->SetControlVisible(FCertificatesButton, method == TEDeclarationSendMethod::esmSignature);
    // The store is read on first need only, and not at all when SignerFunc supplies the signer,
    // since Prepare then ignores the combo.
    if (method == TEDeclarationSendMethod::esmSignature && !FCertificatesLoaded && !SignerFunc)
        LoadCertificates();
}

void TEDeclarationSendControls::LoadCertificates(const QString& keepThumbprint)
{
    // Read once per window: a store that failed is not asked again.
    FCertificatesLoaded = true;
    try {
        FCertificates = ListSigningCertificates();
    } catch (const std::exception& e) {
        // The old list goes too, so that a failed second read leaves the combo and FCertificates
        // both empty instead of offering stale rows.
        FCertificates.clear();
        FForm->SetStatus(QStringLiteral("Nie odczytano certyfikatów z magazynu Windows: ") + ExceptionMessage(e), true);
    }
    FCertificate->clear();
    for (const TKsefCertificateInfo& c : FCertificates)
        FCertificate->addItem(CertificateDisplayText(c));
    // The selection is found again by thumbprint because a new read can move the rows. A negative
    // result means that certificate is gone, and the default one is taken.
    const int kept = IndexOfThumbprint(FCertificates, keepThumbprint);
    FCertificate->setCurrentIndex(kept >= 0 ? kept : DefaultCertificateIndex(FCertificates, 0));
}

void TEDeclarationSendControls::ManageCertificates()
{
    // The thumbprint is copied before the window opens, as the row number means nothing once the
    // list is read again. With no row selected it stays empty.
    const int index = FCertificate->currentIndex();
    const QString selected = index >= 0 && index < FCertificates.size() ? FCertificates[index].Thumbprint : QString();
    TfrmKsefCertificates::Execute(FForm);
    // Read again whatever the window reports: a card inserted and refreshed
    // there changes the list without changing the registered files. This is
    // also the second attempt after a list that failed to load.
    FForm->SetStatus(QString());
    LoadCertificates(selected);
    // The status was emptied before the read, so an error here comes from that read and must not
    // be covered by the count below.
    if (FForm->StatusIsError())
        return;
    if (FCertificates.isEmpty())
        FForm->SetStatus(QStringLiteral("Brak certyfikatów do podpisu: przyciskiem „Certyfikaty...” dodaj plik "
                                        "certyfikatu albo, po włożeniu karty lub tokenu, odśwież tam listę."));
    else
        FForm->SetStatus(QStringLiteral("Certyfikatów do podpisu: %1.").arg(FCertificates.size()));
}

void TEDeclarationSendControls::MethodChanged()
{
    // Runs for the user's choice and for SetMethod alike; the flag below keeps the hint for the
    // user's own choice.
    UpdateFields();
    if (!FSettingMethod)
        FForm->SetStatus(MethodHint(Method()));
}

TEDeclarationEnvironment TEDeclarationSendControls::Environment() const
{
    const int index = FEnvironment->currentIndex();
    // With no row selected the index is -1, and production is the answer.
    return index >= 0 && index < FEnvironments.size() ? FEnvironments[index] : edeProduction;
}

void TEDeclarationSendControls::SetEnvironment(TEDeclarationEnvironment value)
{
    // A gateway not on offer gives -1 and leaves the selection as it was.
    const int index = int(FEnvironments.indexOf(value));
    if (index >= 0)
        FEnvironment->setCurrentIndex(index);
}

TEDeclarationSendMethod TEDeclarationSendControls::Method() const
{
    const int index = FMethod->currentIndex();
    // Covers row 0 and also -1, when nothing is selected.
    if (index < 1)
        return TEDeclarationSendMethod::esmAuthData;
    return index == 1 ? TEDeclarationSendMethod::esmSignature : TEDeclarationSendMethod::esmSignedFile;
}

void TEDeclarationSendControls::SetMethod(TEDeclarationSendMethod value)
{
    // setCurrentIndex emits its signal before returning, so MethodChanged runs while the flag is
    // still up and shows no hint.
    FSettingMethod = true;
    FMethod->setCurrentIndex(int(value));
    // Needed although MethodChanged does the same: setting the row already selected emits no
    // signal.
    UpdateFields();
    FSettingMethod = false;
}

Currency TEDeclarationSendControls::AuthAmount() const
{
    // The money type holds four decimal places: the value is already rounded.
    return FAuthAmount->CurrencyValue().value_or(Currency());
}

void TEDeclarationSendControls::SetAuthAmount(Currency value) { FAuthAmount->SetValue(value); }

bool TEDeclarationSendControls::AskPassword(const TKsefCertificateInfo& certificate, QString& password)
{
    // Looked up when the signer asks, not when it is made, so a function set after Prepare still
    // counts.
    if (PasswordFunc)
        return PasswordFunc(certificate, password);
    // The PIN of a card or token, the password of a certificate file.
    return KsefPasswordQuestion(FForm)(certificate, password);
}

bool TEDeclarationSendControls::Prepare(IKsefSignerPtr& signer, QByteArray& signedFile, QString& phrase, QString& error)
{
    // Results of an earlier call must not survive: a signer left from a signature would otherwise
    // accompany a file signed elsewhere.
    signer.reset();
    signedFile.clear();
    phrase.clear();
    error.clear();
    // FCanSend starts false, so Prepare refuses until SetCanSend(true) is called.
    if (!FCanSend) {
        error = MissingPermissionMessage(upSend);
        return false;
    }
    try {
        switch (Method()) {
        case TEDeclarationSendMethod::esmSignature: {
            if (SignerFunc) {
                signer = SignerFunc();
            } else {
                const int index = FCertificate->currentIndex();
                // An empty list leaves the combo at -1, which ends here with a request to choose.
                if (index < 0 || index >= FCertificates.size()) {
                    error = QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów Windows).");
                    return false;
                }
                const QString thumbprint = FCertificates[index].Thumbprint;
                // The callback holds this object, so the signer may ask for a password only while
                // these controls exist.
                signer = std::make_shared<TKsefStoreSigner>(
                    thumbprint, [this](const TKsefCertificateInfo& c, QString& p) { return AskPassword(c, p); });
                // Remembered before the question: the user chose it even if
                // the form does not go now.
                SaveLastCertificate(thumbprint);
            }
            // Concerns a SignerFunc that returned nothing; the signer made above is never null.
            if (!signer) {
                error = QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów Windows).");
                return false;
            }
            phrase = QStringLiteral("z podpisem kwalifikowanym (") + signer->Certificate().DisplayName + u')';
            return true;
        }
        case TEDeclarationSendMethod::esmSignedFile: {
            if (SignedFileFunc) {
                signedFile = SignedFileFunc();
            } else {
                const QString path = QFileDialog::getOpenFileName(
                    FForm, FDocumentName + QStringLiteral(" (podpis kwalifikowany, XAdES)"), QString(),
                    QStringLiteral("Dokument podpisany (*.xml)"));
                if (path.isEmpty())
                    return false;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    error = QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString());
                    return false;
                }
                // The bytes themselves: a re-encoded file no longer matches
                // its signature.
                signedFile = file.readAll();
                // A file of spaces and line breaks counts as empty. It is told here with its path,
                // because the check further down returns false without a text, as for a cancelled
                // choice.
                if (signedFile.trimmed().isEmpty()) {
                    error = QStringLiteral("Plik %1 jest pusty. Wybierz plik XML deklaracji z podpisem kwalifikowanym "
                                           "(XAdES) złożonym poza programem.")
                                .arg(QDir::toNativeSeparators(path));
                    return false;
                }
            }
            // Nothing from the hook: the clerk chose no file.
            if (signedFile.trimmed().isEmpty())
                return false;
            phrase = QStringLiteral("podpisany poza programem");
            return true;
        }
        case TEDeclarationSendMethod::esmAuthData:
            // Signer and file stay empty for this method; the amount appears here only in the
            // phrase.
            phrase = QStringLiteral("z danymi autoryzującymi (przychód %1 zł)").arg(FormatPrintAmount(AuthAmount()));
            return true;
        }
    } catch (const std::exception& e) {
        // The exception may come after the signer was set, for instance while its certificate's
        // name is read, and a failed call must not hand one out.
        signer.reset();
        error = ExceptionMessage(e);
        return false;
    }
    return false;
}
