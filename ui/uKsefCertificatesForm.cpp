/*
 * Manages the list of signing certificates in a grid. Reload reads the list, loads the grid and
 * writes the counts to the status line. AddFile and RemoveFocused change the registration first,
 * then set FChanged, call Reload, and write their own status last because Reload overwrites it.
 * The focus is carried across reloads by thumbprint. The window's questions go through replaceable
 * functions, and KsefPasswordQuestion offers the same masked prompt to code that works without
 * this window.
 */
#include "ui/uKsefCertificatesForm.h"

#include "base/uDateTexts.h"
#include "platform/uKsefPkcs11.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QString WindowTitle = QStringLiteral("Certyfikaty do podpisu");

// Built at the first call and then shared, so the columns set up in the constructor are the same
// ones that each load fills.
const TAppGridColumns<TKsefCertificateInfo>& CertificateColumns()
{
    static const TAppGridColumns<TKsefCertificateInfo> columns = [] {
        TAppGridColumns<TKsefCertificateInfo> c;
        c.Add(QStringLiteral("Certyfikat"), TAppValueType::String,
              [](const TKsefCertificateInfo& i) { return CertificateDisplayText(i); }, {.Width = 500})
            .Add(QStringLiteral("Klucz prywatny"), TAppValueType::String,
                 [](const TKsefCertificateInfo& i) { return CertificateKeyLocation(i); }, {.Width = 260})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TKsefCertificateInfo& i) {
                     return IsCertificateExpired(i) ? QStringLiteral("wygasł") : QStringLiteral("ważny");
                 },
                 {.Width = 70})
            .Add(QStringLiteral("Klucz"), TAppValueType::String,
                 [](const TKsefCertificateInfo& i) {
                     // Anything but kkaRsa is shown as ECDSA, so a further kind of key would need
                     // its own case here.
                     return i.KeyAlgorithm == kkaRsa ? QStringLiteral("RSA") : QStringLiteral("ECDSA");
                 },
                 {.Width = 60})
            .Add(QStringLiteral("Odcisk SHA-1"), TAppValueType::String, &TKsefCertificateInfo::Thumbprint,
                 {.Width = 300});
        return c;
    }();
    return columns;
}

// Tells a cancelled prompt from an empty entry by the result alone: OK on an empty field gives
// true with an empty secret, Cancel gives false. The secret is assigned in both cases.
bool AskSecret(QWidget* owner, const QString& title, const QString& label, QString& secret)
{
    bool ok = false;
    QString text = QInputDialog::getText(owner, title, label, QLineEdit::Password, QString(), &ok);
    secret = text;
    text.fill(u'\0');
    return ok;
}

}  // namespace

TfrmKsefCertificates::TfrmKsefCertificates(QWidget* owner)
    : TAppCodeForm(owner, WindowTitle,
                   QStringLiteral("Pliki certyfikatów (.p12, .pfx) oraz certyfikaty z kart i tokenów USB"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmKsefCertificates"));
    FileFunc = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Plik certyfikatu z kluczem prywatnym"), QString(),
                                            QStringLiteral("Certyfikat z kluczem prywatnym (*.p12 *.pfx);;"
                                                           "Wszystkie pliki (*)"));
    };
    // Captures this to make the window the parent of the prompt; the function is a member, so it
    // normally goes away with the window. A copy kept elsewhere must not outlive it.
    PasswordFunc = [this](const QString& path, QString& password) {
        return AskSecret(this, QStringLiteral("Hasło pliku certyfikatu"),
                         QStringLiteral("Hasło do pliku %1:").arg(QDir::toNativeSeparators(path)), password);
    };
    ConfirmFunc = [](const QString& question) { return Confirm(question, WindowTitle, false); };

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Certyfikaty"), TAppLayoutDirection::ldVertical);
    group->SetAlignVert(TAppAlignVert::avClient);
    // FView is null until this call fills it, so everything that uses the grid has to come after.
    AddGrid(group, FView, 260);
    SetGridColumns(FView, CertificateColumns());
    FView->EmptyText = QStringLiteral("Brak certyfikatów do podpisu. Dodaj plik certyfikatu albo włóż kartę lub "
                                      "token i kliknij „Odśwież”.");
    FView->GroupingAllowed = false;
    FView->SetShowGroupPanel(false);
    FView->Tree()->setSelectionMode(QAbstractItemView::SingleSelection);
    AddLabel(group,
             QStringLiteral("Certyfikat z pliku pozostaje w pliku: program zapamiętuje tylko jego położenie, a hasło "
                            "pyta przy każdym podpisie. Certyfikaty z kart i tokenów pokazują się, gdy karta jest w "
                            "czytniku; PIN program pyta przy podpisie."),
             true);

    btnAdd = AddFooterButton(QStringLiteral("Dodaj plik certyfikatu..."), TAppIcon::aiAdd, [this] { AddFile(); });
    btnRemove = AddFooterButton(QStringLiteral("Usuń z listy"), TAppIcon::aiDelete, [this] { RemoveFocused(); });
    btnRefresh = AddFooterButton(QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { Refresh(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    resize(1200, 460);
    setMinimumSize(700, 360);
    // Scaling comes after the controls are added and the sizes are set, so that it covers them
    // all.
    ScaleForm(this);
    Reload();
}

TfrmKsefCertificates::~TfrmKsefCertificates() = default;

// A short list needs no grouping; showing the window turns the grid's group
// panel on again, so it is put away here.
void TfrmKsefCertificates::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    FView->GroupingAllowed = false;
    FView->SetShowGroupPanel(false);
}

bool TfrmKsefCertificates::Execute(QWidget* owner)
{
    // The base class is built before the constructor's own call to this set-up, so it is made here
    // ahead of the whole window.
    InitializeAppUi();
    auto form = std::make_unique<TfrmKsefCertificates>(owner);
    form->exec();
    // The result of exec is ignored, since the closing button gives mrCancel even after changes.
    // FChanged is not taken back: adding a file and then removing it still returns true.
    return form->Changed();
}

// Reads the certificates again and keeps the focus on the same one even if its row has moved. An
// Exception from the reading is not passed on: it ends in an empty grid and an error status, and
// the former focus is then lost.
void TfrmKsefCertificates::Reload()
{
    // The focused item belongs to the list that is replaced below, so its thumbprint is copied out
    // first.
    const TKsefCertificateInfo* focused = FocusedGridItem(FView, FCertificates);
    const QString keep = focused ? focused->Thumbprint : QString();
    try {
        FCertificates = ListSigningCertificates();
    } catch (const Exception& e) {
        // The list is emptied together with the grid; otherwise a focused row could be looked up
        // among certificates no longer shown.
        FCertificates.clear();
        LoadGridRecords(FView, CertificateColumns(), FCertificates);
        SetStatus(QStringLiteral("Nie odczytano listy certyfikatów: ") + e.message(), true);
        return;
    }
    LoadGridRecords(FView, CertificateColumns(), FCertificates);
    FocusThumbprint(keep);
    // Files are counted as whatever is not on a token: five certificates with two on tokens are
    // reported as 5, 3 and 2.
    int onTokens = 0;
    for (const TKsefCertificateInfo& c : FCertificates)
        onTokens += IsTokenCertificate(c) ? 1 : 0;
    SetStatus(QStringLiteral("Certyfikatów: %1 (z plików: %2, z kart i tokenów: %3).")
                  .arg(FCertificates.size())
                  .arg(FCertificates.size() - onTokens)
                  .arg(onTokens));
}

// Falls back to the first row when the thumbprint is not in the list, as after its certificate was
// removed. An empty list leaves the focus alone.
void TfrmKsefCertificates::FocusThumbprint(const QString& thumbprint)
{
    const int index = IndexOfThumbprint(FCertificates, thumbprint);
    if (index >= 0)
        FView->FocusRecord(index);
    else if (!FCertificates.isEmpty())
        FView->FocusRecord(0);
}

// Asks for the file, then its password, and registers it only when both were given. Cancelling the
// file choice leaves the status as it was, while a missing password or a failed registration is
// reported there. Each return after the password question first overwrites the local password with
// zero characters.
bool TfrmKsefCertificates::AddFile()
{
    const QString path = FileFunc ? FileFunc(this) : QString();
    if (path.isEmpty())
        return false;
    QString password;
    // A question function that is not set counts as a cancelled question.
    if (!PasswordFunc || !PasswordFunc(path, password)) {
        password.fill(u'\0');
        SetStatus(QStringLiteral("Nie dodano pliku: nie podano hasła."));
        return false;
    }
    TKsefCertificateInfo added;
    try {
        added = RegisterCertificateFile(path, password);
    } catch (const Exception& e) {
        password.fill(u'\0');
        SetStatus(e.message(), true);
        return false;
    }
    password.fill(u'\0');
    FChanged = true;
    Reload();
    // Reload has put the focus back on the earlier certificate, so it is moved to the new one only
    // now.
    FocusThumbprint(added.Thumbprint);
    SetStatus(QStringLiteral("Dodano certyfikat %1 z pliku %2.")
                  .arg(added.DisplayName, QDir::toNativeSeparators(added.KeyFile)));
    return true;
}

bool TfrmKsefCertificates::RemoveFocused()
{
    const TKsefCertificateInfo* focused = FocusedGridItem(FView, FCertificates);
    if (!focused) {
        SetStatus(QStringLiteral("Zaznacz na liście certyfikat, który chcesz usunąć."), true);
        return false;
    }
    // A copy, because Reload replaces the list while the name is still needed for the final
    // status.
    const TKsefCertificateInfo certificate = *focused;
    // A token's certificate is listed because the card is present, not because it was registered,
    // so there is no entry to take away.
    if (IsTokenCertificate(certificate)) {
        SetStatus(QStringLiteral("Certyfikat %1 jest na karcie lub tokenie „%2” - program go nie zapisuje, więc nie "
                                 "można go usunąć z listy. Wyjmij kartę, a zniknie po odświeżeniu.")
                      .arg(certificate.DisplayName, certificate.TokenLabel),
                  true);
        return false;
    }
    const QString question = QStringLiteral("Usunąć certyfikat %1 z listy certyfikatów do podpisu? Plik %2 "
                                            "pozostanie na dysku.")
                                 .arg(certificate.DisplayName, QDir::toNativeSeparators(certificate.KeyFile));
    // Without a function to ask, the answer is taken as no and nothing is removed.
    if (!ConfirmFunc || !ConfirmFunc(question))
        return false;
    UnregisterCertificate(certificate.Thumbprint);
    FChanged = true;
    Reload();
    SetStatus(QStringLiteral("Usunięto z listy certyfikat %1.").arg(certificate.DisplayName));
    return true;
}

void TfrmKsefCertificates::Refresh()
{
    // Has to come before Reload, which would otherwise list the tokens through the module as it
    // was already loaded.
    ResetPkcs11Module();
    Reload();
}

// The returned function keeps only the pointer to the owner, so the owner must live as long as the
// function may be called. The prompt depends on the certificate: one on a token asks for the PIN
// and names the token, any other asks for the password and names the file.
TKsefPasswordFunc KsefPasswordQuestion(QWidget* owner)
{
    return [owner](const TKsefCertificateInfo& certificate, QString& secret) {
        if (IsTokenCertificate(certificate))
            return AskSecret(owner, QStringLiteral("PIN karty lub tokenu"),
                             QStringLiteral("PIN karty lub tokenu „%1” (certyfikat %2):")
                                 .arg(certificate.TokenLabel, certificate.DisplayName),
                             secret);
        return AskSecret(owner, QStringLiteral("Hasło pliku certyfikatu"),
                         QStringLiteral("Hasło do pliku %1 (certyfikat %2):")
                             .arg(QDir::toNativeSeparators(certificate.KeyFile), certificate.DisplayName),
                         secret);
    };
}
