/*
 * Defines the vocabulary of the message window: kinds, buttons, modal results, a small button set
 * and the options record that carries them. The free helpers work on the options alone and need no
 * window, and TfrmAppDialog uses the same helpers, so both agree on defaults. Most callers need
 * only the Show functions or Confirm; others fill TAppDialogOptions and call ShowAppDialog.
 */
#pragma once
// The one message window of the program: information, success, warning,
// error with details and yes/no questions. Callers describe the dialog in
// TAppDialogOptions and get back the modal result of the button chosen; a
// result of no offered button never reaches them.

#include "ui/uAppIcons.h"

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

enum class TAppDialogKind { dkInformation, dkSuccess, dkWarning, dkError, dkConfirmation };
// The values serve as bit numbers in TAppDialogButtons and as indexes into the caption and icon
// arrays. A new button needs the size 4 of those arrays, kAllDialogButtons and the switches
// changed with it.
enum class TAppDialogButton { dbYes, dbNo, dbOk, dbCancel };

// Modal results as the program knows them.
using TModalResult = int;
// The same value as QDialog::Rejected. No button yields it, so normalizing replaces it with the
// escape answer.
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
// Abort, retry and ignore have no button here, so ShowAppDialog does not return them.
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// A set of buttons (bit per TAppDialogButton).
class TAppDialogButtons {
public:
    constexpr TAppDialogButtons() = default;
    // Listing a button twice does no harm, as its bit is simply set again.
    constexpr TAppDialogButtons(std::initializer_list<TAppDialogButton> list)
    {
        for (auto b : list)
            FBits |= bit(b);
    }
    constexpr bool contains(TAppDialogButton b) const { return (FBits & bit(b)) != 0; }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr void include(TAppDialogButton b) { FBits |= bit(b); }
    constexpr void exclude(TAppDialogButton b) { FBits &= ~bit(b); }
    constexpr bool operator==(const TAppDialogButtons&) const = default;
private:
    // One bit for each enum value: dbOk is 2, so its bit is 4, and a Yes/No set is 1 | 2 = 3.
    static constexpr unsigned bit(TAppDialogButton b) { return 1u << static_cast<unsigned>(b); }
    unsigned FBits = 0;
};

// The order matters: EffectiveDefaultButton takes the first offered button from it when the wanted
// default is missing.
inline constexpr std::array<TAppDialogButton, 4> kAllDialogButtons = {
    TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbCancel};

using TAppDialogCaptions = std::array<QString, 4>;
using TAppDialogIcons = std::array<TAppIcon, 4>;

// Fields may be left at their initial values: the Effective functions replace a blank title or
// caption, an empty button set and a default that is not offered. The stored options themselves
// are not changed by this.
struct TAppDialogOptions {
    TAppDialogKind Kind = TAppDialogKind::dkInformation;
    QString Title;
    QString Message;
    QString Details;
    TAppDialogButtons Buttons;
    TAppDialogButton DefaultButton = TAppDialogButton::dbYes;
    TAppDialogCaptions Captions;
    // An entry here counts only when its button is also in CustomIcons; setting icon() alone
    // changes nothing on screen.
    TAppDialogIcons Icons{TAppIcon::aiOk, TAppIcon::aiOk, TAppIcon::aiOk, TAppIcon::aiOk};
    TAppDialogButtons CustomIcons;

    // Returns a reference into the array, so callers can assign through it, as Confirm does for
    // the Yes caption.
    QString& caption(TAppDialogButton b) { return Captions[static_cast<size_t>(b)]; }
    TAppIcon& icon(TAppDialogButton b) { return Icons[static_cast<size_t>(b)]; }
};

QString DialogKindCaption(TAppDialogKind kind);
// A caption as shown: "&" accelerator marks removed, "&&" kept as one "&".
QString StripAccelerator(QString s);
TAppIcon DialogKindIcon(TAppDialogKind kind);
QString DefaultButtonCaption(TAppDialogButton button);
TAppIcon DefaultButtonIcon(TAppDialogButton button);
TModalResult DialogButtonResult(TAppDialogButton button);

TAppDialogButtons EffectiveButtons(const TAppDialogOptions& o);
TAppDialogButton EffectiveDefaultButton(const TAppDialogOptions& o);
TAppDialogButton EscapeButton(const TAppDialogOptions& o);
QString EffectiveTitle(const TAppDialogOptions& o);
QString EffectiveButtonCaption(const TAppDialogOptions& o, TAppDialogButton button);
TAppIcon DialogButtonIcon(const TAppDialogOptions& o, TAppDialogButton button);
TModalResult NormalizeModalResult(const TAppDialogOptions& o, TModalResult result);

TAppDialogOptions DefaultDialogOptions(TAppDialogKind kind, const QString& message,
                                       const QString& title = QString());

// Blocks until the dialog is answered, and returns only results of offered buttons.
TModalResult ShowAppDialog(const TAppDialogOptions& options);
void ShowInformation(const QString& message, const QString& title = QString());
void ShowSuccess(const QString& message, const QString& title = QString());
void ShowWarning(const QString& message, const QString& title = QString());
void ShowError(const QString& message, const QString& title = QString(), const QString& details = QString());
// Returns true only for Yes. An empty yesCaption keeps the standard one.
bool Confirm(const QString& message, const QString& title = QString(), bool defaultYes = true,
             const QString& yesCaption = QString());

// Tests answer the modal dialogs: the hook gets each prepared dialog right
// after it is shown and may press a button or close it.
using TAppDialogShownHook = std::function<void(class TfrmAppDialog*)>;
// One hook serves the whole program: a new one replaces the old, and an empty one turns the calls
// off.
void SetAppDialogShownHook(TAppDialogShownHook hook);

class TfrmAppDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAppDialog(QWidget* parent = nullptr);
    ~TfrmAppDialog() override;

    // May be called again on the same dialog; it replaces the stored options and refreshes texts,
    // icons, buttons and details.
    void Prepare(const TAppDialogOptions& options);
    QPushButton* ButtonControl(TAppDialogButton button) const;
    bool IsButtonVisible(TAppDialogButton button) const;
    QString ClipboardText() const;
    bool DetailsShown() const;
    void ShowDetails(bool show);
    const TAppDialogOptions& Options() const { return FOptions; }
    QLabel* TitleLabel() const { return lblTitle; }
    QLabel* MessageLabel() const { return lblMessage; }
    QPlainTextEdit* DetailsMemo() const { return memDetails; }
    QPushButton* DetailsButton() const { return btnDetails; }
    // The result the dialog would hand back for a raw modal result.
    TModalResult NormalizedResult() const { return NormalizeModalResult(FOptions, result()); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void ApplyColors();
    // Takes the label's width in pixels; zero or less means not known yet and falls back to the
    // planned width.
    void AdjustMessageHeight(int width);
    void FitButtonWidth(QPushButton* button, const QStringList& captions);

    // A copy, so the caller's options need not outlive the call to Prepare.
    TAppDialogOptions FOptions;
    // These widgets are created with the dialog as parent, so Qt deletes them with it and the
    // destructor does not.
    QLabel* imgIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* memDetails = nullptr;
    QPushButton* btnDetails = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
