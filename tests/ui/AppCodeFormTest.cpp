/*
 * Builds forms in code and checks what the user would see: control sizes, the status line, the
 * window's bounds, the header, label copying and the search combo. Most tests show a form, let the
 * event loop run so that layout and the window system settle, and then read the geometry back.
 * Theme, window scale, stored settings, the header's company text and the status hook are shared
 * by the whole process. Tests that change the theme, the scale or a hook therefore put it back,
 * and those that depend on stored bounds clear them first.
 */
#include "AppSampleForm.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppFormState.h"
#include "ui/uAppLabelCopy.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Forgets what earlier tests or runs stored, so that a form opens at the size it works out for
// itself and not at remembered bounds.
void ClearWindows()
{
    auto st = Platform::UserSettings();
    st->remove(QStringLiteral("Okna"));
    st->remove(QStringLiteral("Listy"));
}

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Forty text rows and nothing that can stretch: content meant to be taller than the work area, so
// the window has to be held to the screen.
class TfrmTallForm : public TAppCodeForm {
public:
    TfrmTallForm() : TAppCodeForm(nullptr, QStringLiteral("Wysokie okno"))
    {
        for (int i = 0; i < 40; ++i)
            AddText(FBody, QStringLiteral("Pole %1:").arg(i), 20, 0);
    }
};
}  // namespace

TEST(AppCodeForm, FrameAndBuilders)
{
    // Set before the form is built, because a form given no subtitle shows the application's
    // display name there.
    QApplication::setApplicationDisplayName(QStringLiteral("Pelvo i Płace"));
    TAppCodeForm form(nullptr, QStringLiteral("Umowy"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Umowy"));
    EXPECT_EQ(form.SubtitleLabel()->text(), QStringLiteral("Pelvo i Płace"));

    // The third argument limits the text length and the last one is the width: 0 makes the field
    // fill the row, 200 fixes it at 200 pixels on the left.
    QLineEdit* wide = form.AddText(form.Body(), QStringLiteral("Nazwa:"), 50, 0);
    QLineEdit* narrow = form.AddText(form.Body(), QStringLiteral("NIP:"), 13, 200);
    EXPECT_EQ(wide->maxLength(), 50);
    EXPECT_EQ(LayoutItemOf(wide)->AlignHorz(), TAppAlignHorz::ahClient);
    EXPECT_EQ(LayoutItemOf(narrow)->AlignHorz(), TAppAlignHorz::ahLeft);
    EXPECT_EQ(narrow->width(), 200);
    EXPECT_EQ(LayoutItemOf(narrow)->Caption(), QStringLiteral("NIP:"));

    TAppNumberEdit* number = form.AddNumber(form.Body(), QStringLiteral("Kwota:"), 2, 100);
    EXPECT_EQ(number->DisplayFormat(), QStringLiteral(",0.00;-,0.00"));
    EXPECT_TRUE(number->IsEmpty());
    // The second part counts ten-thousandths, so 1234 and 5000 make 1234.50. The text groups
    // thousands with a no-break space, which is why the expected string spells it as an escape.
    number->SetValue(Currency::fromParts(1234, 5000));
    EXPECT_EQ(number->text(), QStringLiteral("1\u00a0234,50"));
    EXPECT_EQ(number->CurrencyValue(), Currency::fromParts(1234, 5000));

    QPushButton* auto_ = form.AddButton(form.Body(), QStringLiteral("&Drukuj"), TAppIcon::aiPrint, nullptr, 0);
    // Width 0 means measured: the caption without its ampersand, which only marks the shortcut
    // key, plus 56 pixels.
    EXPECT_EQ(auto_->width(), form.fontMetrics().horizontalAdvance(QStringLiteral("Drukuj")) + 56);
    EXPECT_EQ(auto_->height(), 32);
    QComboBox* combo = form.AddCombo(form.Body(), QStringLiteral("Rodzaj:"), {QStringLiteral("A"), QStringLiteral("B")});
    // No entry is preselected, so an untouched combo can be told from one where the first entry
    // was chosen.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    // A fixed width narrower than the longest entry grows to show it; a wide one stays.
    const QString longest = QStringLiteral("Wynagrodzenie miesięczne");
    QComboBox* kind = form.AddCombo(form.Body(), QStringLiteral("Sposób:"), {QStringLiteral("Stawka"), longest}, 60);
    EXPECT_GT(kind->width(), kind->fontMetrics().horizontalAdvance(longest));
    QComboBox* roomy = form.AddCombo(form.Body(), QStringLiteral("Rok:"), {QStringLiteral("2025")}, 300);
    EXPECT_EQ(roomy->width(), 300);
    TAppDateEdit* date = form.AddDate(form.Body(), QStringLiteral("Data:"));
    EXPECT_TRUE(date->IsEmpty());
    date->SetDate(QDate(2025, 3, 7));
    EXPECT_EQ(date->Date(), QDate(2025, 3, 7));
    date->Clear();
    EXPECT_TRUE(date->Date().isNull());

    QCheckBox* check = form.AddCheck(form.Body(), QStringLiteral("Aktywna"));
    // Has to reach the layout item as well as the control, since the item is what holds the
    // caption.
    form.SetControlEnabled(check, false);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(LayoutItemOf(check)->isEnabled());
    form.SetControlVisible(narrow, false);
    // The form has not been shown yet, so isVisible would be false for every control; isHidden
    // tells what was hidden on purpose.
    EXPECT_TRUE(LayoutItemOf(narrow)->isHidden());

    // Groups added to a tabbed group become its tabs, captioned.
    TAppLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TAppLayoutDirection::ldTabbed);
    form.AddGroup(tabs, QStringLiteral("Dane osobowe"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* second = form.AddGroup(tabs, QStringLiteral("Adres"), TAppLayoutDirection::ldVertical);
    form.AddText(second, QStringLiteral("Ulica:"), 60);
    // An assertion that stops the test, since the next lines use the pointer.
    ASSERT_NE(tabs->Tabs(), nullptr);
    EXPECT_EQ(tabs->Tabs()->count(), 2);
    EXPECT_EQ(tabs->Tabs()->tabText(1), QStringLiteral("Adres"));

    int clicks = 0;
    QPushButton* save = form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [&] { ++clicks; }, mrOk);
    EXPECT_EQ(save->width(), 120);
    EXPECT_EQ(LayoutItemOf(save)->AlignHorz(), TAppAlignHorz::ahRight);
    // exec blocks in its own event loop, so the click is queued beforehand and runs once that loop
    // starts. The button then both calls its handler and closes the form with mrOk.
    QTimer::singleShot(0, save, [save] { QTest::mouseClick(save, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), mrOk);
    EXPECT_EQ(clicks, 1);
    // A null control is accepted and reported as not focused.
    EXPECT_FALSE(TAppCodeForm::FocusControl(nullptr));
}

TEST(AppCodeForm, StatusLineColoursAndCompactFooter)
{
    // The expected reds belong to a theme, so the mode is fixed before the status is set.
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    TAppCodeForm form(nullptr, QStringLiteral("Status"));
    form.SetStatus(QStringLiteral("Nie zapisano umowy: brak daty."), true);
    EXPECT_EQ(form.StatusLabel()->toolTip(), QStringLiteral("Nie zapisano umowy: brak daty."));
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), QColor(209, 28, 28));
    SetAppThemeMode(TAppThemeMode::tmDark, false);
    // SetStatus was not called again: switching the theme recolours a message already on show.
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), QColor(255, 107, 107));
    EXPECT_TRUE(form.StatusIsError());
    // The mode applies to the whole application, so later tests get the light one back.
    SetAppThemeMode(TAppThemeMode::tmLight, false);

    form.CompactFooter(true);
    // With no message and no buttons a compact footer has nothing to show and disappears; the next
    // message brings it back.
    form.SetStatus(QString(), false);
    EXPECT_TRUE(form.Footer()->isHidden());
    form.SetStatus(QStringLiteral("Zapisano."), false);
    EXPECT_FALSE(form.Footer()->isHidden());
    // While the tabbed host shows statuses itself, a status alone keeps the
    // footer hidden and goes to the host.
    TAppCodeForm* seen = nullptr;
    // The hook outlives this form and captures a local by reference, so it must be cleared before
    // the test returns.
    StatusChangedProc() = [&](TAppCodeForm* f) { seen = f; };
    form.SetStatus(QStringLiteral("Zapisano ponownie."), false);
    EXPECT_TRUE(form.Footer()->isHidden());
    EXPECT_EQ(seen, &form);
    form.AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // A button needs the footer whoever shows the statuses, so it comes back even with the hook
    // still set.
    EXPECT_FALSE(form.Footer()->isHidden());
    StatusChangedProc() = nullptr;
}

// A short message stays beside the buttons; one longer than that room wraps
// over the window's width above them, the window growing by its lines, and
// goes back beside the buttons once the window is wide enough.
TEST(AppCodeForm, ALongStatusWrapsAboveTheButtons)
{
    TAppCodeForm form(nullptr, QStringLiteral("Status"));
    form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, nullptr, mrOk);
    form.AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    form.resize(460, 200);
    form.show();
    QTest::qWait(20);
    // Both widgets are found by object name, so renaming them in the form breaks this test at the
    // assertion below.
    auto* row = form.findChild<QWidget*>(QStringLiteral("grpStatusRow"));
    auto* wide = form.findChild<QLabel*>(QStringLiteral("lblStatusWide"));
    ASSERT_TRUE(row && wide);

    form.SetStatus(QStringLiteral("Zapisano."), false);
    EXPECT_TRUE(row->isHidden());

    // Taken after the short message, so the growth measured later comes from the wrapped text
    // alone.
    const int before = form.height();
    const QString text = QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30; 0 - bez pracy), najwyżej 24. "
                                        "Wpisana wartość przekracza dobę, więc nie można jej zapisać w karcie ewidencji.");
    form.SetStatus(text, true);
    QTest::qWait(20);
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(wide->text(), text);
    EXPECT_EQ(form.StatusText(), text);
    EXPECT_EQ(wide->palette().color(QPalette::WindowText), ErrorTextColor());
    // The label is at least as tall as its text needs at this width, so no line is cut off.
    EXPECT_GE(wide->height(), wide->heightForWidth(wide->width()));
    // Demands at least two lines: with a font 16 pixels high the label must be taller than 31.
    EXPECT_GT(wide->height(), wide->fontMetrics().height() * 2 - 1);
    EXPECT_GT(form.height(), before);

    // Wide enough for the whole text on one line, with 400 pixels left for the buttons and
    // margins.
    form.resize(form.fontMetrics().horizontalAdvance(text) + 400, form.height());
    QTest::qWait(20);
    EXPECT_TRUE(row->isHidden());
    form.SetStatus(QString(), false);
    EXPECT_TRUE(row->isHidden());
}

TEST(AppCodeForm, WindowFitsContentWithinTheWorkArea)
{
    // Stored bounds would otherwise replace the fitted size that is measured here.
    ClearWindows();
    SetWindowScale(100, false);
    TfrmTallForm tall;
    tall.show();
    QTest::qWait(20);
    const QRect wa = WorkArea();
    // The frame includes the title bar and borders, which are known only once the window is on
    // screen, hence the wait above.
    EXPECT_TRUE(wa.contains(tall.frameGeometry())) << tall.frameGeometry().height() << " " << wa.height();
    // A minimum taller than the work area would make it impossible to shrink the window onto the
    // screen.
    EXPECT_LE(tall.minimumHeight(), wa.height());
    EXPECT_TRUE(TAppFormFit::IsResizableForm(&tall));

    TfrmAppSample sample;
    sample.show();
    QTest::qWait(20);
    EXPECT_TRUE(wa.contains(sample.frameGeometry()));
    // The list keeps room for three rows.
    EXPECT_GE(sample.Grid->height(), sample.Grid->ThreeRowsHeight());
    // The sample has a list that can use extra height, while the tall form has only rows of fixed
    // height.
    EXPECT_TRUE(HasVerticalGrowth(&sample));
    EXPECT_FALSE(HasVerticalGrowth(&tall));
    // Growing the scale live keeps every window on the work area.
    SetWindowScale(150, false);
    // The sample was open when the scale changed, so it has to follow without being reopened.
    EXPECT_EQ(FormWindowScale(&sample), 150);
    EXPECT_TRUE(wa.contains(sample.frameGeometry()));
    EXPECT_TRUE(wa.contains(tall.frameGeometry()));
    SetWindowScale(100, false);
    // Once the window holds its content, fitting again changes nothing.
    sample.FitToContent();
    // The result tells whether the size changed. That of the first call is not checked, because
    // the scale changes may have left something to fit; only the second must find nothing to do.
    EXPECT_FALSE(sample.FitToContent());
    EXPECT_TRUE(wa.contains(sample.frameGeometry()));
}

TEST(AppCodeForm, WindowsReopenAtTheirBounds)
{
    ClearWindows();
    SetWindowScale(100, false);
    QRect saved;
    {
        TfrmAppSample form;
        form.show();
        QTest::qWait(20);
        // Moves the form and makes it 10 pixels lower, so that a form reopened at its default size
        // or place could not pass for a restored one.
        form.setGeometry(40, 30, form.width(), form.height() - 10);
        QTest::qWait(20);
        // Read after the wait, once the window system has applied the new bounds.
        saved = form.geometry();
        // Closing is what stores the bounds, so each block closes its form before the next one
        // opens another.
        form.close();
    }
    {
        TfrmAppSample form;
        form.show();
        QTest::qWait(20);
        EXPECT_TRUE(TAppWindowState::IsRestored(&form));
        EXPECT_EQ(form.geometry(), saved);
        form.close();
    }
    // Ctrl+Shift while opening ignores the stored bounds; closing stores anew.
    TAppWindowState::SetModifiersQuery([] { return Qt::ControlModifier | Qt::ShiftModifier; });
    {
        TfrmAppSample form;
        form.show();
        QTest::qWait(20);
        // Only the corner is compared, as the default size may happen to equal the saved one.
        EXPECT_NE(form.geometry().topLeft(), saved.topLeft());
        form.move(10, 10);
        form.close();
    }
    // Left in place, the query would make the blocks below ignore their stored bounds too.
    TAppWindowState::SetModifiersQuery(nullptr);
    // Closed maximised, reopened maximised, with the normal size kept.
    QSize normal;
    {
        TfrmAppSample form;
        form.show();
        QTest::qWait(20);
        // Taken before maximising; this is the size that must survive the maximised state.
        normal = form.size();
        form.showMaximized();
        QTest::qWait(20);
        form.close();
    }
    {
        TfrmAppSample form;
        form.show();
        // The window system may maximise the window only after show has returned, so this polls
        // for up to a second.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 1000));
        EXPECT_EQ(form.normalGeometry().size(), normal);
        form.close();
    }
    auto st = Platform::UserSettings();
    // Keeps the first two parts of the key, so "a/b/c" would give "a/b", and appends the form's
    // class name and value name. This pins the stored layout, since renaming either would lose the
    // bounds users already have.
    EXPECT_EQ(st->value(TAppWindowState::WindowStateKey(nullptr).section(u'/', 0, 1) + QStringLiteral("/TfrmAppSample/SrodekX")).isValid(), true);
    // The message dialog is never kept.
    TfrmAppDialog dlg;
    EXPECT_FALSE(TAppWindowState::IsWindowStateForm(&dlg));
}

TEST(AppCodeForm, StoredBoundsAtAnotherScaleOrPlace)
{
    using S = TAppFormState::TStoredBounds;
    // A work area given by hand keeps the expected numbers independent of the screen the test runs
    // on.
    const QRect wa(0, 0, 1920, 1040);
    struct Case { const char* name; S stored; int scale; bool ok; QRect rect; };
    // Stored bounds hold the centre, the size at scale 100, the size in pixels and the scale of
    // those pixels. At another scale the first size is multiplied: 800x600 at 150 gives 1200x900,
    // and centre (500, 400) puts the corner at (-100, -50), moved to (0, 0). At the same scale the
    // pixels are used as they are: 960 - 1003/2 gives 459. Centre 1900 with width 800 starts at
    // 1500 and is pulled back to 1920 - 800 = 1120.
    const Case cases[] = {
        {"saved at 100, opened at 150", {500, 400, 800, 600, 800, 600, 100, false}, 150, true, QRect(0, 0, 1200, 900)},
        {"same scale uses pixels", {960, 520, 800, 600, 1003, 751, 125, false}, 125, true, QRect(459, 145, 1003, 751)},
        {"half off the right edge", {1900, 500, 800, 600, 800, 600, 100, false}, 100, true, QRect(1120, 200, 800, 600)},
        {"capped by the work area", {960, 520, 1800, 1000, 0, 0, 0, false}, 150, true, QRect(0, 0, 1920, 1040)},
        {"too small", {960, 520, 90, 600, 90, 600, 100, false}, 100, false, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a refused one shows that the rectangle was left untouched.
        QRect r;
        EXPECT_EQ(TAppFormState::BoundsFor(c.stored, c.scale, wa, r), c.ok);
        EXPECT_EQ(r, c.rect);
    }
    QRect r;
    // The same kind of bounds that would fit a real screen are refused when the work area is
    // empty.
    EXPECT_FALSE(TAppFormState::BoundsFor({500, 400, 800, 600, 800, 600, 100, false}, 100, QRect(), r));
}

TEST(AppCodeForm, HeaderIsOneCompactLine)
{
    // Assigned through a returned reference: this is the shared company text that subtitles are
    // compared with, so it is set before the form is built.
    HeaderCompanyText() = QStringLiteral("ACME Sp. z o.o. (NIP 123-456-78-90)");
    // The company and the dash after it are cut off, and what remains gets a capital letter:
    // "lista płac" becomes "Lista płac".
    EXPECT_EQ(CleanSubtitle(QStringLiteral("Firma: ACME Sp. z o.o. (NIP 123-456-78-90) - lista płac")),
              QStringLiteral("Lista płac"));
    // A subtitle that only repeats the company or the application is redundant; one that names the
    // content is not.
    EXPECT_TRUE(IsRedundantSubtitle(QStringLiteral("ACME Sp. z o.o. (NIP 123-456-78-90)")));
    EXPECT_TRUE(IsRedundantSubtitle(QStringLiteral("Qir Software")));
    EXPECT_TRUE(IsRedundantSubtitle(QApplication::applicationDisplayName()));
    EXPECT_FALSE(IsRedundantSubtitle(QStringLiteral("Lista płac")));

    TAppCodeForm form(nullptr, QStringLiteral("Listy płac"), QStringLiteral("Firma: ACME Sp. z o.o. (NIP 123-456-78-90)"));
    SetWindowScale(150, false);
    form.show();
    QTest::qWait(10);
    EXPECT_TRUE(form.LogoImage()->isHidden() || LayoutItemOf(form.LogoImage())->isHidden());
    // The title follows the scale while the form is open: 20 points at 150, and 16 at 125 further
    // down.
    EXPECT_DOUBLE_EQ(form.TitleLabel()->font().pointSizeF(), 20.0);
    // The subtitle was nothing but the company, so its whole row goes. Once a month is added
    // below, the row returns with the month alone.
    EXPECT_TRUE(LayoutItemOf(form.SubtitleLabel())->isHidden());
    form.SetTitle(QStringLiteral("Listy płac"), QStringLiteral("Firma: ACME Sp. z o.o. (NIP 123-456-78-90) - styczeń"));
    EXPECT_EQ(form.SubtitleLabel()->text(), QStringLiteral("Styczeń"));
    EXPECT_FALSE(LayoutItemOf(form.SubtitleLabel())->isHidden());
    SetWindowScale(125, false);
    EXPECT_DOUBLE_EQ(form.TitleLabel()->font().pointSizeF(), 16.0);
    SetWindowScale(100, false);
    // Shared text left here would be cut out of the subtitles of later tests.
    HeaderCompanyText().clear();
}

TEST(AppCodeForm, DoubleClickOnALabelCopiesIt)
{
    // The labels stand on a plain QWidget, so copying has to work for the whole application and
    // not only inside a TAppCodeForm.
    InitializeAppUi();
    QWidget w;
    QLabel text(QStringLiteral("  PESEL 85010112345 "), &w);
    QLabel blank(QStringLiteral("   "), &w);
    QLabel own(QStringLiteral("Własny"), &w);
    // A label that handles double clicks itself opts out with this property.
    own.setProperty("_appNoLabelCopy", true);
    w.show();
    QClipboard* cb = QApplication::clipboard();
    // A known text in the clipboard shows that nothing was copied, not even an empty string.
    cb->setText(QStringLiteral("przedtem"));
    QTest::mouseDClick(&blank, Qt::LeftButton);
    EXPECT_EQ(cb->text(), QStringLiteral("przedtem"));
    QTest::mouseDClick(&own, Qt::LeftButton);
    EXPECT_EQ(cb->text(), QStringLiteral("przedtem"));
    QTest::mouseDClick(&text, Qt::LeftButton);
    // The spaces around the text are trimmed before it is copied.
    EXPECT_EQ(cb->text(), QStringLiteral("PESEL 85010112345"));
    EXPECT_TRUE(LabelCopyHintVisible());
    // The hint goes away by itself; the test allows it three seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !LabelCopyHintVisible(); }, 3000));
}

TEST(AppCodeForm, SearchComboHighlightsTheFirstMatch)
{
    TAppCodeForm form(nullptr, QStringLiteral("Urząd skarbowy"));
    QComboBox* combo = form.AddSearchCombo(form.Body(), QStringLiteral("Urząd:"),
                                           {QStringLiteral("Pierwszy Urząd Skarbowy w Krakowie"),
                                            QStringLiteral("Urząd Skarbowy w Lublinie"),
                                            QStringLiteral("Drugi Urząd Skarbowy w Krakowie")});
    EXPECT_TRUE(TAppSearchCombo::IsAttached(combo));
    QComboBox plain;
    TAppSearchCombo::Attach(&plain);  // not filtering: left alone
    EXPECT_FALSE(TAppSearchCombo::IsAttached(&plain));
    form.show();
    combo->setFocus();
    // Matches inside the entry and regardless of case: "krak" finds "Krakowie" in the first and
    // third entries, hence two rows.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("krak"));
    QAbstractItemView* popup = combo->completer()->popup();
    // The popup opens and highlights its row some time after the keys, and the lines below read
    // that row, so the test stops if it never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible() && popup->currentIndex().isValid(); }, 1000));
    EXPECT_EQ(combo->completer()->completionModel()->rowCount(), 2);
    EXPECT_EQ(popup->currentIndex().row(), 0);
    EXPECT_EQ(popup->currentIndex().data().toString(), QStringLiteral("Pierwszy Urząd Skarbowy w Krakowie"));
    // Sent to the popup, which takes the keyboard while open. Return accepts the highlighted row
    // although no arrow key was pressed.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Pierwszy Urząd Skarbowy w Krakowie"));
}
