/*
 * Shows a modal message window built from an options record and returns the result of one of its
 * offered buttons. The free functions first resolve gaps in the options: no buttons, a default
 * that is not offered, blank titles or captions. ShowAppDialog then creates the window, fills it
 * through Prepare, runs it and passes the raw result through NormalizeModalResult. The window
 * keeps its own copy of the options, which later painting, sizing, copying and Escape handling
 * read. Theme and scale listeners refresh it while it lives.
 */
#include "ui/uAppDialog.h"

#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// A function-local static is built on first use, so setting the hook does not depend on the
// start-up order of globals.
TAppDialogShownHook& ShownHook()
{
    static TAppDialogShownHook hook;
    return hook;
}

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

QString StripAccelerator(QString s)
{
    // The doubled mark is parked as character 1 before single marks are removed, or it would be
    // lost with them: "A&&B &Tak" becomes "A&B Tak".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(u'&');
    s.replace(QChar(1), u'&');
    return s;
}

QString DialogKindCaption(TAppDialogKind kind)
{
    switch (kind) {
    case TAppDialogKind::dkInformation: return QStringLiteral("Informacja");
    case TAppDialogKind::dkSuccess: return QStringLiteral("Gotowe");
    case TAppDialogKind::dkWarning: return QStringLiteral("Uwaga");
    case TAppDialogKind::dkError: return QStringLiteral("Błąd");
    case TAppDialogKind::dkConfirmation: return QStringLiteral("Potwierdzenie");
    }
    return QString();
}

TAppIcon DialogKindIcon(TAppDialogKind kind)
{
    switch (kind) {
    case TAppDialogKind::dkInformation: return TAppIcon::aiInfo;
    case TAppDialogKind::dkSuccess: return TAppIcon::aiSuccess;
    case TAppDialogKind::dkWarning: return TAppIcon::aiWarning;
    case TAppDialogKind::dkError: return TAppIcon::aiError;
    case TAppDialogKind::dkConfirmation: return TAppIcon::aiQuestion;
    }
    return TAppIcon::aiInfo;
}

QString DefaultButtonCaption(TAppDialogButton button)
{
    switch (button) {
    case TAppDialogButton::dbYes: return QStringLiteral("Tak");
    case TAppDialogButton::dbNo: return QStringLiteral("Nie");
    case TAppDialogButton::dbOk: return QStringLiteral("OK");
    case TAppDialogButton::dbCancel: return QStringLiteral("Anuluj");
    }
    return QString();
}

TAppIcon DefaultButtonIcon(TAppDialogButton button)
{
    switch (button) {
    case TAppDialogButton::dbYes: return TAppIcon::aiOk;
    case TAppDialogButton::dbNo: return TAppIcon::aiNo;
    case TAppDialogButton::dbOk: return TAppIcon::aiOk;
    case TAppDialogButton::dbCancel: return TAppIcon::aiCancel;
    }
    return TAppIcon::aiOk;
}

TModalResult DialogButtonResult(TAppDialogButton button)
{
    switch (button) {
    case TAppDialogButton::dbYes: return mrYes;
    case TAppDialogButton::dbNo: return mrNo;
    case TAppDialogButton::dbOk: return mrOk;
    case TAppDialogButton::dbCancel: return mrCancel;
    }
    return mrNone;
}

// An empty set becomes OK alone, so the dialog always has a button to answer with.
TAppDialogButtons EffectiveButtons(const TAppDialogOptions& o)
{
    return o.Buttons.isEmpty() ? TAppDialogButtons{TAppDialogButton::dbOk} : o.Buttons;
}

// A default that is not offered gives way to the first offered button in the order of
// kAllDialogButtons. Options with OK and Cancel that leave DefaultButton at its initial dbYes
// therefore get OK.
TAppDialogButton EffectiveDefaultButton(const TAppDialogOptions& o)
{
    const TAppDialogButtons eff = EffectiveButtons(o);
    if (eff.contains(o.DefaultButton))
        return o.DefaultButton;
    for (TAppDialogButton b : kAllDialogButtons)
        if (eff.contains(b))
            return b;
    return TAppDialogButton::dbOk;
}

// The order runs from the most to the least cautious answer. Yes and No give No, OK and Cancel
// give Cancel, and a lone OK gives OK, so Escape always has an answer.
TAppDialogButton EscapeButton(const TAppDialogOptions& o)
{
    const TAppDialogButtons eff = EffectiveButtons(o);
    for (TAppDialogButton b : {TAppDialogButton::dbCancel, TAppDialogButton::dbNo, TAppDialogButton::dbOk,
                               TAppDialogButton::dbYes})
        if (eff.contains(b))
            return b;
    return TAppDialogButton::dbOk;
}

QString EffectiveTitle(const TAppDialogOptions& o)
{
    return IsBlank(o.Title) ? DialogKindCaption(o.Kind) : o.Title;
}

QString EffectiveButtonCaption(const TAppDialogOptions& o, TAppDialogButton button)
{
    // Captions are indexed by the enum value, so the array order must follow TAppDialogButton. A
    // caption of spaces only counts as not given.
    const QString& c = o.Captions[static_cast<size_t>(button)];
    return IsBlank(c) ? DefaultButtonCaption(button) : c;
}

TAppIcon DialogButtonIcon(const TAppDialogOptions& o, TAppDialogButton button)
{
    // Icons always holds some value, so membership in CustomIcons is what tells a chosen icon from
    // the initial one.
    return o.CustomIcons.contains(button) ? o.Icons[static_cast<size_t>(button)] : DefaultButtonIcon(button);
}

// Lets a result through only when an offered button stands for it; anything else becomes the
// escape answer. For a Yes/No dialog, 6 (mrYes) stays 6, while 0 or 1 becomes 7 (mrNo).
TModalResult NormalizeModalResult(const TAppDialogOptions& o, TModalResult result)
{
    const TAppDialogButtons eff = EffectiveButtons(o);
    for (TAppDialogButton b : kAllDialogButtons)
        if (eff.contains(b) && DialogButtonResult(b) == result)
            return result;
    return DialogButtonResult(EscapeButton(o));
}

TAppDialogOptions DefaultDialogOptions(TAppDialogKind kind, const QString& message, const QString& title)
{
    TAppDialogOptions o;
    o.Kind = kind;
    o.Message = message;
    o.Title = title;
    if (kind == TAppDialogKind::dkConfirmation) {
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
        o.DefaultButton = TAppDialogButton::dbYes;
    } else {
        o.Buttons = {TAppDialogButton::dbOk};
        o.DefaultButton = TAppDialogButton::dbOk;
    }
    return o;
}

void SetAppDialogShownHook(TAppDialogShownHook hook) { ShownHook() = std::move(hook); }

TModalResult ShowAppDialog(const TAppDialogOptions& options)
{
    InitializeAppUi();
    // May be null when no window of the program is active; the dialog then has no parent.
    QWidget* owner = QApplication::activeWindow();
    auto dlg = std::make_unique<TfrmAppDialog>(owner);
    dlg->Prepare(options);
    // exec blocks, so the hook is queued beforehand and runs from the dialog's own event loop. The
    // lambda holds a copy of the hook, which keeps it valid if another one is set meanwhile, and
    // the guarded pointer turns null if the dialog is gone.
    if (ShownHook()) {
        QPointer<TfrmAppDialog> guard(dlg.get());
        TAppDialogShownHook hook = ShownHook();
        QTimer::singleShot(0, dlg.get(), [guard, hook] {
            if (guard)
                hook(guard);
        });
    }
    const int raw = dlg->exec();
    return NormalizeModalResult(options, raw);
}

void ShowInformation(const QString& message, const QString& title)
{
    ShowAppDialog(DefaultDialogOptions(TAppDialogKind::dkInformation, message, title));
}

void ShowSuccess(const QString& message, const QString& title)
{
    ShowAppDialog(DefaultDialogOptions(TAppDialogKind::dkSuccess, message, title));
}

void ShowWarning(const QString& message, const QString& title)
{
    ShowAppDialog(DefaultDialogOptions(TAppDialogKind::dkWarning, message, title));
}

void ShowError(const QString& message, const QString& title, const QString& details)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkError, message, title);
    o.Details = details;
    ShowAppDialog(o);
}

bool Confirm(const QString& message, const QString& title, bool defaultYes, const QString& yesCaption)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkConfirmation, message, title);
    // With defaultYes false, Enter answers No, which suits questions where a hasty key press would
    // cost something.
    o.DefaultButton = defaultYes ? TAppDialogButton::dbYes : TAppDialogButton::dbNo;
    // An empty yesCaption is harmless here: EffectiveButtonCaption falls back to "Tak".
    o.caption(TAppDialogButton::dbYes) = yesCaption;
    // Escape and the close box resolve to No, so they return false like the No button.
    return ShowAppDialog(o) == mrYes;
}

// ---------------------------------------------------------------------------

TfrmAppDialog::TfrmAppDialog(QWidget* parent) : QDialog(parent)
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmAppDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QString appTitle = QApplication::applicationDisplayName();
    setWindowTitle(IsBlank(appTitle) ? QStringLiteral("Qir Software") : appTitle);

    auto* root = new QVBoxLayout(this);
    // Ties the window size to the layout's size hint: showing details or hiding buttons resizes
    // the window by itself, and the user cannot drag its edges.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(48, 48);
    // The label is 48 pixels square while Prepare supplies a 96 pixel image; scaling the contents
    // fits it in.
    imgIcon->setScaledContents(true);
    header->addWidget(imgIcon, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Plain text keeps Qt from guessing at rich text, so "<" and tags in a title are shown as
    // written. The message label does the same.
    lblTitle->setTextFormat(Qt::PlainText);
    QFont tf = lblTitle->font();
    tf.setPointSize(14);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setMinimumWidth(380);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    // The width is fixed because the wrapped height is worked out from it in AdjustMessageHeight.
    lblMessage->setFixedWidth(380);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setTextInteractionFlags(Qt::NoTextInteraction);
    text->addWidget(lblTitle);
    text->addWidget(lblMessage);
    header->addLayout(text);
    header->addStretch(1);  // wider footers leave the header text next to the icon
    root->addLayout(header);

    memDetails = new QPlainTextEdit(this);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDetails->setFixedSize(438, 140);
    memDetails->hide();
    root->addWidget(memDetails);

    auto* footer = new QHBoxLayout;
    btnDetails = new QPushButton(QStringLiteral("Pokaż szczegóły"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    // Keeps Enter for the answer button: an auto-default button would become the default on taking
    // focus.
    btnDetails->setAutoDefault(false);
    btnDetails->setFixedHeight(32);
    LoadAppIcon(btnDetails, TAppIcon::aiInfo, 16);
    connect(btnDetails, &QPushButton::clicked, this, [this] { ShowDetails(!DetailsShown()); });
    footer->addWidget(btnDetails);
    footer->addStretch(1);
    // All four answer buttons are created once, whatever the options say; Prepare later shows the
    // offered ones. Each click ends the dialog with the modal result of its own button.
    auto makeButton = [this, footer](const char* name, TAppDialogButton b) {
        auto* btn = new QPushButton(DefaultButtonCaption(b), this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setFixedHeight(32);
        btn->setMinimumWidth(110);
        LoadAppIcon(btn, DefaultButtonIcon(b), 16);
        connect(btn, &QPushButton::clicked, this, [this, b] { done(DialogButtonResult(b)); });
        footer->addWidget(btn);
        return btn;
    };
    btnYes = makeButton("btnYes", TAppDialogButton::dbYes);
    btnNo = makeButton("btnNo", TAppDialogButton::dbNo);
    btnOk = makeButton("btnOk", TAppDialogButton::dbOk);
    btnCancel = makeButton("btnCancel", TAppDialogButton::dbCancel);
    root->addLayout(footer);

    // Tab visits the answers first, then the details button and the details text. Hidden buttons
    // are skipped by Qt.
    setTabOrder(btnYes, btnNo);
    setTabOrder(btnNo, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, btnDetails);
    setTabOrder(btnDetails, memDetails);

    // The listeners capture this and are registered under it; the destructor removes them so that
    // a later theme or scale change does not call into a deleted dialog.
    AddThemeListener(this, [this] { ApplyColors(); });
    AddScaleListener(this, [this] { AdjustMessageHeight(lblMessage->width()); });
    // Gives the window a complete state, with a lone OK button, before a caller supplies its own
    // options.
    Prepare(DefaultDialogOptions(TAppDialogKind::dkInformation, QString(), QString()));
}

TfrmAppDialog::~TfrmAppDialog()
{
    RemoveThemeListener(this);
    RemoveScaleListener(this);
}

QPushButton* TfrmAppDialog::ButtonControl(TAppDialogButton button) const
{
    switch (button) {
    case TAppDialogButton::dbYes: return btnYes;
    case TAppDialogButton::dbNo: return btnNo;
    case TAppDialogButton::dbOk: return btnOk;
    case TAppDialogButton::dbCancel: return btnCancel;
    }
    return nullptr;
}

bool TfrmAppDialog::IsButtonVisible(TAppDialogButton button) const
{
    // Asks whether the button itself was hidden. isVisible would answer false for every button
    // until the dialog is on screen.
    return !ButtonControl(button)->isHidden();
}

void TfrmAppDialog::Prepare(const TAppDialogOptions& options)
{
    // Must come first: ApplyColors, AdjustMessageHeight and ShowDetails below read FOptions, not
    // the parameter.
    FOptions = options;
    imgIcon->setPixmap(QPixmap::fromImage(CreateAppIconImage(DialogKindIcon(options.Kind), 96)));
    lblTitle->setText(EffectiveTitle(options));
    lblMessage->setText(options.Message);
    ApplyColors();
    // Zero means the label has no laid-out width to rely on yet; showEvent measures again with the
    // real one.
    AdjustMessageHeight(0);
    const TAppDialogButtons eff = EffectiveButtons(options);
    const TAppDialogButton def = EffectiveDefaultButton(options);
    for (TAppDialogButton b : kAllDialogButtons) {
        QPushButton* btn = ButtonControl(b);
        btn->setText(EffectiveButtonCaption(options, b));
        btn->setIcon(AppIcon(DialogButtonIcon(options, b), 16));
        // Only one button is default and auto-default, so Enter gives the default answer even when
        // Tab has moved the focus to another answer.
        btn->setDefault(b == def);
        btn->setAutoDefault(b == def);
        btn->setVisible(eff.contains(b));
        FitButtonWidth(btn, {btn->text()});
    }
    memDetails->setPlainText(options.Details);
    btnDetails->setVisible(!IsBlank(options.Details));
    // Measured for both captions, so the button keeps its width when ShowDetails swaps them.
    FitButtonWidth(btnDetails, {QStringLiteral("Pokaż szczegóły"), QStringLiteral("Ukryj szczegóły")});
    btnDetails->setMinimumWidth(std::max(btnDetails->minimumWidth(), ScaledValue(this, 140)));
    // Each prepared dialog starts with its details folded, even if the previous options had them
    // open.
    ShowDetails(false);
}

void TfrmAppDialog::FitButtonWidth(QPushButton* button, const QStringList& captions)
{
    const QFontMetrics fm(button->font());
    int widest = 0;
    // Accelerator marks are stripped first, as they take no room on the button.
    for (const QString& c : captions)
        widest = std::max(widest, fm.horizontalAdvance(StripAccelerator(c)));
    // At a scale of one, text 40 wide gives 92 and is raised to 110, text 200 wide gives 252, and
    // text 300 wide gives 352 and is cut to 320. Equal minimum and maximum then fix the width.
    const int w = std::clamp(widest + ScaledValue(this, 52), ScaledValue(this, 110), ScaledValue(this, 320));
    button->setMinimumWidth(w);
    button->setMaximumWidth(w);
}

void TfrmAppDialog::AdjustMessageHeight(int width)
{
    const int margin = ScaledValue(this, 6);
    // A known width loses a margin on both sides, an unknown one starts from the planned 380. At a
    // scale of one that is 380 - 12 = 368 against 380 - 6 = 374. The later clamp to 1 keeps the
    // measuring rectangle valid for very narrow labels.
    int textWidth = width > 0 ? width - 2 * margin : ScaledValue(this, 380) - margin;
    textWidth = std::max(1, textWidth);
    const QFontMetrics fm(lblMessage->font());
    int h = fm.height();
    // The rectangle is far taller than needed so that only its width limits the wrapping. An empty
    // message keeps the height of one line.
    if (!FOptions.Message.isEmpty())
        h = std::max(h, fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                        FOptions.Message).height());
    h += margin;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Limits a very long message to half the usable screen height, leaving room for the footer
    // buttons.
    if (screen)
        h = std::min(h, screen->availableGeometry().height() / 2);
    lblMessage->setFixedHeight(h);
}

void TfrmAppDialog::ApplyColors()
{
    auto paint = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };
    paint(lblMessage, NormalTextColor());
    // Information and confirmation titles keep the normal text colour; only the three kinds below
    // have their own.
    QColor title = NormalTextColor();
    if (FOptions.Kind == TAppDialogKind::dkSuccess)
        title = SuccessTextColor();
    else if (FOptions.Kind == TAppDialogKind::dkWarning)
        title = WarningTextColor();
    else if (FOptions.Kind == TAppDialogKind::dkError)
        title = ErrorTextColor();
    paint(lblTitle, title);
}

bool TfrmAppDialog::DetailsShown() const { return !memDetails->isHidden(); }

void TfrmAppDialog::ShowDetails(bool show)
{
    // Asking for details when the text is blank leaves the box hidden and the caption at "Pokaż
    // szczegóły".
    const bool visible = show && !IsBlank(FOptions.Details);
    memDetails->setVisible(visible);
    btnDetails->setText(visible ? QStringLiteral("Ukryj szczegóły") : QStringLiteral("Pokaż szczegóły"));
}

QString TfrmAppDialog::ClipboardText() const
{
    const QString crlf = QStringLiteral("\r\n");
    // The message comes from the options rather than the label. Details are added whenever they
    // exist, whether or not they are unfolded.
    QString s = windowTitle() + crlf + crlf + lblTitle->text() + crlf + FOptions.Message;
    if (!IsBlank(FOptions.Details))
        s += crlf + crlf + QStringLiteral("Szczegóły:") + crlf + FOptions.Details;
    return s;
}

void TfrmAppDialog::keyPressEvent(QKeyEvent* e)
{
    // Within the details box Ctrl+C is left alone so that it copies the selection there. The
    // modifiers must be exactly Ctrl, so Ctrl+Shift+C goes to QDialog.
    if (e->key() == Qt::Key_C && e->modifiers() == Qt::ControlModifier && focusWidget() != memDetails) {
        QApplication::clipboard()->setText(ClipboardText());
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmAppDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The label has its laid-out width by now, so the height estimated in Prepare is replaced by
    // one measured from it.
    if (lblMessage->width() > 0)
        AdjustMessageHeight(lblMessage->width());
    QPushButton* def = ButtonControl(EffectiveDefaultButton(FOptions));
    // Focus is set explicitly, because the first button in the tab order need not be the default:
    // Confirm with defaultYes false must start on No.
    if (def && !def->isHidden() && def->isEnabled())
        def->setFocus(Qt::OtherFocusReason);
    if (FOptions.Kind == TAppDialogKind::dkInformation || FOptions.Kind == TAppDialogKind::dkWarning
        || FOptions.Kind == TAppDialogKind::dkError)
        QApplication::beep();
}

// QDialog::reject would end with 0, which is mrNone and belongs to no button. Calling done with
// the escape button's result makes a Yes/No dialog end with 7 (mrNo).
void TfrmAppDialog::reject()
{
    // Esc and the close box answer with the dialog's escape button.
    done(DialogButtonResult(EscapeButton(FOptions)));
}
