#pragma once
// The controls with which the user chooses how a form goes to the
// e-Declarations gateway: the gateway, the way of sending (authorising data,
// a qualified signature made in the program, a file signed elsewhere), the
// income of the authorising data and the signing certificate. Prepare turns
// the choice into what the sending routine needs.

#include "base/uCurrency.h"
#include "declarations/uEDeclarationGateway.h"
#include "declarations/uEDeclarationSending.h"
#include "platform/uKsefCertificate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;
class TAppCodeForm;
class TAppLayoutGroup;
class TAppNumberEdit;

using TEDeclarationSignerFunc = std::function<IKsefSignerPtr()>;
// The bytes of the signed file, as on disk.
using TEDeclarationSignedFileFunc = std::function<QByteArray()>;

class TEDeclarationSendControls : public QObject {
    Q_OBJECT
public:
    TEDeclarationSendControls(TAppCodeForm* form, TAppLayoutGroup* group, const QString& documentName);

    void UpdateFields();
    // False with an error text when the choice cannot be sent (the text is
    // empty when the user only cancelled a file dialog).
    bool Prepare(IKsefSignerPtr& signer, QByteArray& signedFile, QString& phrase, QString& error);
    static QString MethodHint(TEDeclarationSendMethod method);

    TEDeclarationEnvironment Environment() const;
    void SetEnvironment(TEDeclarationEnvironment value);
    TEDeclarationSendMethod Method() const;
    void SetMethod(TEDeclarationSendMethod value);
    Currency AuthAmount() const;
    void SetAuthAmount(Currency value);

    const QList<TEDeclarationEnvironment>& Environments() const { return FEnvironments; }
    TAppNumberEdit* AuthAmountEdit() const { return FAuthAmount; }
    QComboBox* EnvironmentCombo() const { return FEnvironment; }
    QComboBox* MethodCombo() const { return FMethod; }
    QComboBox* CertificateCombo() const { return FCertificate; }
    QPushButton* CertificatesButton() const { return FCertificatesButton; }
    const TKsefCertificates& Certificates() const { return FCertificates; }
    // Tests give the signer and the signed file instead of the store and the
    // file dialog; the program sets neither.
    TEDeclarationSignerFunc SignerFunc;
    TEDeclarationSignedFileFunc SignedFileFunc;
    // Asks the password of the certificate's file, or the PIN of its card or
    // token, at signing (a masked question of the window unless set).
    TKsefPasswordFunc PasswordFunc;
    bool CanSend() const { return FCanSend; }
    void SetCanSend(bool value) { FCanSend = value; }

    // "Certyfikaty...": the window of the signing certificates, after which
    // the list is read again (a file added or removed, a card inserted).
    void ManageCertificates();

private:
    void MethodChanged();
    void LoadCertificates(const QString& keepThumbprint = QString());
    bool AskPassword(const TKsefCertificateInfo& certificate, QString& password);

    TAppCodeForm* FForm;
    QString FDocumentName;
    QList<TEDeclarationEnvironment> FEnvironments;
    QComboBox* FEnvironment = nullptr;
    QComboBox* FMethod = nullptr;
    TAppNumberEdit* FAuthAmount = nullptr;
    QComboBox* FCertificate = nullptr;
    QPushButton* FCertificatesButton = nullptr;
    TKsefCertificates FCertificates;
    bool FCertificatesLoaded = false;
    bool FSettingMethod = false;
    bool FCanSend = false;
};
