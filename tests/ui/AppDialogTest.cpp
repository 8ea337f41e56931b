/*
 * Checks message dialogs at two levels. The first tests pass options to the free functions that
 * derive the default button, escape button, title, captions and icons without opening a window.
 * The rest work on a real window, either prepared directly or opened by ShowAppDialog and driven
 * by a callback through the shown hook. The hook and the theme mode are shared beyond a single
 * test, so tests that change them put them back at the end.
 */
#include "ui/uAppDialog.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using B = TAppDialogButton;

namespace {
// The title is left empty, so dialogs built from these options take the default title of a
// warning.
TAppDialogOptions Options(TAppDialogButtons buttons, B def)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkWarning, QStringLiteral("Treść"), QString());
    o.Buttons = buttons;
    o.DefaultButton = def;
    return o;
}

// Shows a dialog and lets the callback act on it once it is up.
TModalResult ShowWith(const TAppDialogOptions& o, std::function<void(TfrmAppDialog*)> act)
{
    // The hook has to be in place before ShowAppDialog, which returns only with the dialog's
    // result. The callback must therefore end the dialog itself. Clearing the hook afterwards
    // keeps the callback from acting on later dialogs.
    SetAppDialogShownHook(std::move(act));
    const TModalResult r = ShowAppDialog(o);
    SetAppDialogShownHook(nullptr);
    return r;
}
}  // namespace

TEST(AppDialog, DerivedButtonsFollowTheOfferedSet)
{
    // A wished default that is not offered gives way to an offered button: with No and Cancel and
    // a wish for Yes, No becomes the default. Escape prefers Cancel, then No, then the only button
    // there is.
    struct Case {
        const char* name;
        TAppDialogButtons buttons;
        B def;
        B effectiveDefault;
        B escape;
    };
    const Case cases[] = {
        {"empty set means OK alone", {}, B::dbYes, B::dbOk, B::dbOk},
        {"default not offered", {B::dbNo, B::dbCancel}, B::dbYes, B::dbNo, B::dbCancel},
        {"yes/no escapes with no", {B::dbYes, B::dbNo}, B::dbYes, B::dbYes, B::dbNo},
        {"yes/no/cancel escapes with cancel", {B::dbYes, B::dbNo, B::dbCancel}, B::dbNo, B::dbNo, B::dbCancel},
        {"yes alone", {B::dbYes}, B::dbOk, B::dbYes, B::dbYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TAppDialogOptions o = Options(c.buttons, c.def);
        EXPECT_EQ(EffectiveDefaultButton(o), c.effectiveDefault);
        EXPECT_EQ(EscapeButton(o), c.escape);
        // A result of no offered button becomes the escape button's.
        EXPECT_EQ(NormalizeModalResult(o, mrAbort), DialogButtonResult(c.escape));
        // A result that belongs to an offered button passes through unchanged.
        EXPECT_EQ(NormalizeModalResult(o, DialogButtonResult(c.effectiveDefault)), DialogButtonResult(c.effectiveDefault));
    }
}

TEST(AppDialog, BlankTitleAndCaptionsFallBackToDefaults)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkError, QStringLiteral("x"), QStringLiteral("   "));
    EXPECT_EQ(EffectiveTitle(o), QStringLiteral("Błąd"));
    // Captions of spaces alone count as blank, as the title above does, so the button keeps its
    // standard text.
    o.caption(B::dbOk) = QStringLiteral("  ");
    EXPECT_EQ(EffectiveButtonCaption(o, B::dbOk), QStringLiteral("OK"));
    o.caption(B::dbOk) = QStringLiteral("Zapisz");
    EXPECT_EQ(EffectiveButtonCaption(o, B::dbOk), QStringLiteral("Zapisz"));
    EXPECT_EQ(DialogButtonIcon(o, B::dbNo), TAppIcon::aiNo);
    // An own icon takes two steps: the button joins CustomIcons and its icon slot is filled.
    // Before that, No shows its standard icon.
    o.CustomIcons.include(B::dbNo);
    o.icon(B::dbNo) = TAppIcon::aiDelete;
    EXPECT_EQ(DialogButtonIcon(o, B::dbNo), TAppIcon::aiDelete);
    const TAppDialogOptions q = DefaultDialogOptions(TAppDialogKind::dkConfirmation, QStringLiteral("?"));
    EXPECT_TRUE(q.Buttons.contains(B::dbYes) && q.Buttons.contains(B::dbNo));
    EXPECT_EQ(q.DefaultButton, B::dbYes);
    EXPECT_EQ(EffectiveTitle(q), QStringLiteral("Potwierdzenie"));
}

TEST(AppDialog, WindowShowsOnlyOfferedButtonsAndTheDefault)
{
    TfrmAppDialog dlg;
    // No is the default here, although Yes comes before it, so the checks below would notice a
    // window that just marks the first button.
    TAppDialogOptions o = Options({B::dbYes, B::dbNo, B::dbCancel}, B::dbNo);
    o.caption(B::dbYes) = QStringLiteral("Zapisz i zamknij");
    dlg.Prepare(o);
    EXPECT_TRUE(dlg.IsButtonVisible(B::dbYes));
    EXPECT_TRUE(dlg.IsButtonVisible(B::dbNo));
    EXPECT_FALSE(dlg.IsButtonVisible(B::dbOk));
    EXPECT_TRUE(dlg.IsButtonVisible(B::dbCancel));
    EXPECT_TRUE(dlg.ButtonControl(B::dbNo)->isDefault());
    EXPECT_FALSE(dlg.ButtonControl(B::dbYes)->isDefault());
    EXPECT_EQ(dlg.ButtonControl(B::dbYes)->text(), QStringLiteral("Zapisz i zamknij"));
    // A long caption widens its button.
    EXPECT_GT(dlg.ButtonControl(B::dbYes)->minimumWidth(), dlg.ButtonControl(B::dbNo)->minimumWidth());
    EXPECT_EQ(dlg.TitleLabel()->text(), QStringLiteral("Uwaga"));
    // A second Prepare on the same window replaces everything.
    dlg.Prepare(DefaultDialogOptions(TAppDialogKind::dkInformation, QStringLiteral("Inna")));
    // The caption, default and buttons of the first Prepare must not linger: Yes was visible
    // before and now only the information dialog's OK remains.
    EXPECT_FALSE(dlg.IsButtonVisible(B::dbYes));
    EXPECT_TRUE(dlg.IsButtonVisible(B::dbOk));
    EXPECT_EQ(dlg.MessageLabel()->text(), QStringLiteral("Inna"));
}

TEST(AppDialog, ClosingAnswersWithTheEscapeButton)
{
    // Closing the window gives no button's answer by itself; the result has to be that of the
    // escape button, No or Cancel depending on the set.
    auto closeIt = [](TfrmAppDialog* d) { d->close(); };
    EXPECT_EQ(ShowWith(Options({B::dbYes, B::dbNo}, B::dbYes), closeIt), mrNo);
    EXPECT_EQ(ShowWith(Options({B::dbYes, B::dbNo, B::dbCancel}, B::dbYes), closeIt), mrCancel);
    // With an empty set OK stands alone, so Escape answers mrOk even though Yes was asked for as
    // default.
    EXPECT_EQ(ShowWith(Options({}, B::dbYes), [](TfrmAppDialog* d) {
                  QTest::keyClick(d, Qt::Key_Escape);
              }),
              mrOk);
    // Enter presses the default button.
    EXPECT_EQ(ShowWith(Options({B::dbYes, B::dbNo}, B::dbNo), [](TfrmAppDialog* d) {
                  QTest::keyClick(d->ButtonControl(B::dbNo), Qt::Key_Return);
              }),
              mrNo);
}

TEST(AppDialog, ConfirmIsTrueOnlyForYes)
{
    // The third argument of Confirm, false, takes the default away from Yes, and the fourth
    // replaces its caption. With both left out, as in the second call, Yes is the default and
    // reads "Tak".
    SetAppDialogShownHook([](TfrmAppDialog* d) {
        EXPECT_FALSE(d->ButtonControl(B::dbYes)->isDefault());
        EXPECT_EQ(d->ButtonControl(B::dbYes)->text(), QStringLiteral("Utwórz bazę"));
        QTest::mouseClick(d->ButtonControl(B::dbYes), Qt::LeftButton);
    });
    EXPECT_TRUE(Confirm(QStringLiteral("Utworzyć bazę?"), QString(), false, QStringLiteral("Utwórz bazę")));
    SetAppDialogShownHook([](TfrmAppDialog* d) {
        EXPECT_TRUE(d->ButtonControl(B::dbYes)->isDefault());
        EXPECT_EQ(d->ButtonControl(B::dbYes)->text(), QStringLiteral("Tak"));
        d->close();
    });
    EXPECT_FALSE(Confirm(QStringLiteral("Usunąć?")));
    // Without this the last callback would close any dialog shown later in the same process.
    SetAppDialogShownHook(nullptr);
}

TEST(AppDialog, DetailsOnDemandAndClipboardText)
{
    TfrmAppDialog dlg;
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkError, QStringLiteral("Nie zapisano."));
    // Details of spaces alone count as none: no button to open them and no section in the
    // clipboard text.
    o.Details = QStringLiteral("   ");
    dlg.Prepare(o);
    // isHidden is asked rather than isVisible because the window is not shown yet, and isVisible
    // would be false for each of its children.
    EXPECT_TRUE(dlg.DetailsButton()->isHidden());
    EXPECT_FALSE(dlg.ClipboardText().contains(QStringLiteral("Szczegóły")));

    o.Details = QStringLiteral("EDbError: klucz obcy");
    dlg.Prepare(o);
    dlg.show();
    EXPECT_FALSE(dlg.DetailsButton()->isHidden());
    EXPECT_FALSE(dlg.DetailsShown());
    // The caption changes when the details open, but the button must keep its width so that it
    // does not jump under the mouse.
    const int widthBefore = dlg.DetailsButton()->width();
    QTest::mouseClick(dlg.DetailsButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.DetailsShown());
    EXPECT_EQ(dlg.DetailsButton()->text(), QStringLiteral("Ukryj szczegóły"));
    EXPECT_EQ(dlg.DetailsButton()->width(), widthBefore);
    QTest::mouseClick(dlg.DetailsButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.DetailsShown());

    const QString crlf = QStringLiteral("\r\n");
    EXPECT_EQ(dlg.ClipboardText(), dlg.windowTitle() + crlf + crlf + QStringLiteral("Błąd") + crlf
                                       + QStringLiteral("Nie zapisano.") + crlf + crlf + QStringLiteral("Szczegóły:")
                                       + crlf + QStringLiteral("EDbError: klucz obcy"));

    QClipboard* cb = QApplication::clipboard();
    // A known text goes in first, so an unwanted copy by Ctrl+Shift+C would show as a changed
    // clipboard.
    cb->setText(QStringLiteral("przedtem"));
    dlg.ButtonControl(B::dbOk)->setFocus();
    QTest::keyClick(dlg.ButtonControl(B::dbOk), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cb->text(), QStringLiteral("przedtem"));
    QTest::keyClick(dlg.ButtonControl(B::dbOk), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), dlg.ClipboardText());

    // Inside the memo Ctrl+C copies only its selection.
    dlg.ShowDetails(true);
    QPlainTextEdit* memo = dlg.DetailsMemo();
    memo->setFocus();
    QTextCursor c = memo->textCursor();
    c.setPosition(0);
    // Positions 0 to 8 select the eight characters of "EDbError", leaving out the colon and the
    // rest of the details.
    c.setPosition(8, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), QStringLiteral("EDbError"));
}

TEST(AppDialog, LongMessageIsCappedAtHalfTheWorkArea)
{
    TfrmAppDialog dlg;
    QString text;
    // 400 repeats of a 53-character sentence make 21,200 characters, meant to need more than half
    // of the screen's height.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Bardzo długi komunikat o błędzie w danych płacowych. ");
    dlg.Prepare(DefaultDialogOptions(TAppDialogKind::dkWarning, text));
    const int half = QGuiApplication::primaryScreen()->availableGeometry().height() / 2;
    EXPECT_LE(dlg.MessageLabel()->height(), half);
    // The upper limit alone would also hold for a label collapsed to nothing, so a lower one is
    // needed too.
    EXPECT_GT(dlg.MessageLabel()->height(), 100);
}

TEST(AppDialog, TitleColourFollowsKindAndTheme)
{
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    TfrmAppDialog dlg;
    dlg.Prepare(DefaultDialogOptions(TAppDialogKind::dkError, QStringLiteral("x")));
    EXPECT_EQ(dlg.TitleLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    // The theme changes while the prepared dialog exists. Its title must take the new colour
    // without another Prepare.
    SetAppThemeMode(TAppThemeMode::tmDark, false);
    EXPECT_EQ(dlg.TitleLabel()->palette().color(QPalette::WindowText), QColor(255, 107, 107));
    SetAppThemeMode(TAppThemeMode::tmLight, false);
}
