#pragma once
// The window of the certificates the user signs tax forms with: the
// registered certificate files and the certificates of the cards and tokens
// present. The user adds a PKCS#12 file (.p12, .pfx) after giving its
// password, removes a registered file from the list, and looks at the tokens
// again after inserting one.

#include "platform/uKsefCertificate.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;

class TfrmKsefCertificates : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmKsefCertificates(QWidget* owner = nullptr);
    ~TfrmKsefCertificates() override;

    // Shows the window; true when the list of certificates changed.
    static bool Execute(QWidget* owner);

    // The questions the window asks; tests replace them.
    // The chosen file, empty when the user cancels.
    std::function<QString(QWidget* owner)> FileFunc;
    // The password of the file; false when the user cancels.
    std::function<bool(const QString& path, QString& password)> PasswordFunc;
    // A yes/no question.
    std::function<bool(const QString& question)> ConfirmFunc;

    void Reload();
    // "Dodaj plik certyfikatu...": true when a file was registered.
    bool AddFile();
    // "Usuń z listy" of the focused certificate: true when it was removed.
    bool RemoveFocused();
    // "Odśwież": loads the card module again, so tokens inserted since show.
    void Refresh();

    const TKsefCertificates& Certificates() const { return FCertificates; }
    bool Changed() const { return FChanged; }
    TAppGridView* View() const { return FView; }
    QPushButton* AddFileButton() const { return btnAdd; }
    QPushButton* RemoveFileButton() const { return btnRemove; }
    QPushButton* RefreshListButton() const { return btnRefresh; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FocusThumbprint(const QString& thumbprint);

    TKsefCertificates FCertificates;
    bool FChanged = false;
    TAppGridView* FView = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRefresh = nullptr;
};

// The question the signer asks at each signature: the PIN of a card or token,
// or the password of a certificate file, typed in a masked field.
TKsefPasswordFunc KsefPasswordQuestion(QWidget* owner);
