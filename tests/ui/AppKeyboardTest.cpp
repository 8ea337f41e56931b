// The keyboard of the code-built windows: the cursor where the typing goes,
// no typed work thrown away by Escape or the close box, Enter on a focused
// button, Ctrl+S, the search box that keeps what is typed, the keys of a
// list, and a focused list that looks focused.
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString S(const char16_t* text) { return QString::fromUtf16(text); }

// The card the test shows takes the keys, as the desktop makes a shown
// window active (the offscreen platform does not always do so by itself).
QWidget* KeyTarget()
{
    if (!QApplication::focusWidget()) {
        QWidget* shown = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!shown && w->isVisible() && qobject_cast<TAppCodeForm*>(w))
                shown = w;
        if (shown) {
            shown->activateWindow();
            QApplication::setActiveWindow(shown);
            QCoreApplication::processEvents();
        }
    }
    return QApplication::focusWidget();
}

std::string Where()
{
    QWidget* f = QApplication::focusWidget();
    return f ? QStringLiteral("%1 %2").arg(QString::fromLatin1(f->metaObject()->className()), f->objectName()).toStdString()
             : std::string("no focus");
}

// Types the text into the focused control, key by key.
void Type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = KeyTarget();
        ASSERT_TRUE(target);
        // A plain letter or digit goes as its key does; a Polish letter as its text.
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

bool HasFocus(QWidget* control)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = KeyTarget();
    ASSERT_TRUE(target);
    QTest::keyClick(target, Qt::Key(key), mods);
}

// A card as the modules build them: a page of fields in a tabbed group, a
// memo, a tick, and "Zapisz" / "Anuluj".
class TfrmCard : public TAppCodeForm {
public:
    explicit TfrmCard(bool withSave = true) : TAppCodeForm(nullptr, QStringLiteral("Osoba"))
    {
        TAppLayoutGroup* tabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
        TAppLayoutGroup* page = AddGroup(tabs, QStringLiteral("Dane osobowe"), TAppLayoutDirection::ldVertical);
        Name = AddText(page, QStringLiteral("Nazwisko:"), 60);
        Name->setText(QStringLiteral("Kowalska"));
        Kind = AddCombo(page, QStringLiteral("Rodzaj:"), {QStringLiteral("Pracownik"), QStringLiteral("Zleceniobiorca")});
        Kind->setCurrentIndex(0);
        Amount = AddNumber(page, QStringLiteral("Stawka:"), 2, 120);
        Date = AddDate(page, QStringLiteral("Zatrudniony od:"));
        Notes = AddMemo(page, QStringLiteral("Uwagi:"), 60);
        Student = AddCheck(page, QStringLiteral("Student"));
        Shown = AddText(page, QStringLiteral("Wyliczone:"), 20);
        Shown->setReadOnly(true);
        if (withSave)
            AddSaveButtons(true, [this] {
                ++Saves;
                return true;
            });
        else
            AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }
    QLineEdit* Name;
    QComboBox* Kind;
    TAppNumberEdit* Amount;
    TAppDateEdit* Date;
    QPlainTextEdit* Notes;
    QCheckBox* Student;
    QLineEdit* Shown;
    int Saves = 0;
};

class AppKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeAppUi(); }
    void TearDown() override { SetAppDialogShownHook(nullptr); }
    // Answers every question with the button given and counts the questions.
    void Answer(TAppDialogButton button)
    {
        SetAppDialogShownHook([this, button](TfrmAppDialog* d) {
            Questions << d->MessageLabel()->text();
            d->ButtonControl(button)->click();
        });
    }
    static void Open(QWidget& form)
    {
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QStringList Questions;
};

}  // namespace

TEST_F(AppKeyboardTest, ACardOpensInItsFirstFieldWithTheTextSelected)
{
    TfrmCard card;
    Open(card);
    // Not on the page tab: the first field, its text taken whole.
    EXPECT_EQ(QApplication::focusWidget(), card.Name) << Where();
    EXPECT_EQ(card.Name->selectedText(), QStringLiteral("Kowalska"));
    Type(QStringLiteral("Nowak"));
    EXPECT_EQ(card.Name->text(), QStringLiteral("Nowak"));
    EXPECT_TRUE(card.testAttribute(Qt::WA_KeyboardFocusChange));  // the focus marked from the first moment

    // A field named to take the focus first gets its "0,00" selected too: a
    // typed 2 replaces it rather than being refused after the decimals.
    struct TAmountFirst : TfrmCard {
        QWidget* InitialFocusControl() override { return Amount; }
    } amountFirst;
    Open(amountFirst);
    EXPECT_EQ(QApplication::focusWidget(), amountFirst.Amount);
    Type(QStringLiteral("2"));
    EXPECT_EQ(amountFirst.Amount->text().left(1), QStringLiteral("2"));
    EXPECT_EQ(amountFirst.Amount->CurrencyValue().value_or(Currency()), Currency::fromInt(2));
}

// Each kind of field, changed by keys, makes Escape and the close box ask;
// "Nie" keeps the card and what was typed, "Tak" closes it unsaved.
TEST_F(AppKeyboardTest, EscapeAndTheCloseBoxAskOnlyWhenSomethingWasTyped)
{
    struct TRow {
        const char* Name;
        std::function<void(TfrmCard&)> Change;  // empty: nothing changed
        bool Asks;
    };
    const QList<TRow> rows{
        {"nothing typed", {}, false},
        {"text", [](TfrmCard& c) { c.Name->setFocus(); Key(Qt::Key_End); Type(QStringLiteral("a")); }, true},
        {"text typed and put back",
         [](TfrmCard& c) { c.Name->setFocus(); Key(Qt::Key_End); Type(QStringLiteral("a")); Key(Qt::Key_Backspace); },
         false},
        {"choice", [](TfrmCard& c) { c.Kind->setFocus(); Key(Qt::Key_Down); }, true},
        {"amount", [](TfrmCard& c) { FocusForTyping(c.Amount); Type(QStringLiteral("12")); }, true},
        {"date", [](TfrmCard& c) { FocusForTyping(c.Date); Type(QStringLiteral("01.02.2025")); Key(Qt::Key_Tab); }, true},
        {"memo", [](TfrmCard& c) { c.Notes->setFocus(); Type(QStringLiteral("x")); }, true},
        {"tick", [](TfrmCard& c) { c.Student->setFocus(); Key(Qt::Key_Space); }, true},
    };
    for (const bool closeBox : {false, true})
        for (const TRow& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + (closeBox ? " / close box" : " / Escape"));
            TfrmCard card;
            Open(card);
            if (row.Change)
                row.Change(card);
            const QString typed = card.Name->text();
            auto leave = [&] {
                if (closeBox) {
                    // As the window's close box does: a close event from the desktop.
                    QCloseEvent close;
                    QSpontaneKeyEvent::setSpontaneous(&close);
                    qApp->notify(&card, &close);  // delivered as QTest delivers its own
                } else {
                    Key(Qt::Key_Escape);
                }
                QCoreApplication::processEvents();
            };
            Questions.clear();
            Answer(TAppDialogButton::dbNo);
            leave();
            if (!row.Asks) {
                EXPECT_TRUE(Questions.isEmpty());
                EXPECT_FALSE(card.isVisible());
                continue;
            }
            EXPECT_EQ(Questions, QStringList{S(u"Odrzucić wprowadzone zmiany?")});
            EXPECT_TRUE(card.isVisible());
            EXPECT_EQ(card.Name->text(), typed);
            Answer(TAppDialogButton::dbYes);
            leave();
            EXPECT_FALSE(card.isVisible());
            EXPECT_EQ(card.result(), int(QDialog::Rejected));
            EXPECT_EQ(card.Saves, 0);
        }

    // "Anuluj" is the clerk's own word: it leaves unasked. A window without
    // "Zapisz" (nothing to store) never asks.
    TfrmCard card;
    Open(card);
    Type(QStringLiteral("Nowak"));
    Questions.clear();
    Answer(TAppDialogButton::dbNo);
    for (QPushButton* b : card.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Anuluj"))
            b->setFocus();
    Key(Qt::Key_Space);
    EXPECT_FALSE(card.isVisible());
    TfrmCard view(false);
    Open(view);
    Type(QStringLiteral("Nowak"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(AppKeyboardTest, EnterPressesTheFocusedButtonAndCtrlSSaves)
{
    TfrmCard card;
    int other = 0;
    QPushButton* extra = card.AddButton(card.Body(), QStringLiteral("Sprawdź"), TAppIcon::aiOk, [&] { ++other; });
    Open(card);
    extra->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(card.Saves, 0);  // not the default "Zapisz"
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(card.SaveButton()->toolTip().contains(QStringLiteral("Ctrl+S")));
    card.Name->setFocus();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(card.Saves, 1);
    EXPECT_FALSE(card.isVisible());
}

// The search box keeps the typed letters and narrows the list; Enter or Tab
// takes the highlighted entry, and Enter never stores the card.
TEST_F(AppKeyboardTest, TheSearchBoxKeepsWhatIsTypedAndNarrowsTheList)
{
    for (const int takeKey : {int(Qt::Key_Return), int(Qt::Key_Tab)}) {
        SCOPED_TRACE(takeKey == Qt::Key_Tab ? "Tab" : "Enter");
        TAppCodeForm form(nullptr, QStringLiteral("Nowa umowa o pracę"));
        const QStringList people{S(u"Kowalska Anna (PESEL 85071512348)"), S(u"Kowalski Jan (PESEL 80010112345)"),
                                 S(u"Nowak Ewa (PESEL 90020212346)"), S(u"Kozłowska Maria (PESEL 75030312347)")};
        QComboBox* person = form.AddSearchCombo(form.Body(), QStringLiteral("Pracownik:"), people);
        QLineEdit* next = form.AddText(form.Body(), QStringLiteral("Stanowisko:"), 50);
        int saves = 0;
        form.AddSaveButtons(true, [&] {
            ++saves;
            return true;
        });
        Open(form);
        ASSERT_TRUE(HasFocus(person));
        Type(QStringLiteral("K"));
        QCoreApplication::processEvents();
        EXPECT_EQ(person->lineEdit()->text(), QStringLiteral("K"));
        Type(QStringLiteral("o"));
        QCoreApplication::processEvents();
        Type(QStringLiteral("w"));
        QCoreApplication::processEvents();
        EXPECT_EQ(person->lineEdit()->text(), QStringLiteral("Kow"));
        QCompleter* completer = person->completer();
        ASSERT_TRUE(completer->popup()->isVisible());
        EXPECT_EQ(completer->completionModel()->rowCount(), 2);  // the two Kowalscy
        Type(QStringLiteral("alski"));
        QCoreApplication::processEvents();
        EXPECT_EQ(person->lineEdit()->text(), QStringLiteral("Kowalski"));
        EXPECT_EQ(completer->completionModel()->rowCount(), 1);
        EXPECT_EQ(completer->popup()->currentIndex().row(), 0);  // highlighted, so the key takes it

        QTest::keyClick(completer->popup(), Qt::Key(takeKey));
        QCoreApplication::processEvents();
        EXPECT_EQ(person->currentIndex(), 1);
        EXPECT_EQ(person->currentText(), people[1]);
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(form.isVisible());
        if (takeKey == Qt::Key_Tab) {
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        // Enter in the box with the person taken stays in the card.
        person->setFocus();
        Key(Qt::Key_Return);
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(person->currentIndex(), 1);
    }
}

// A list of one column with the rows given, in the form's body.
static TAppGridView* AddList(TAppCodeForm& form, const QString& caption, const QStringList& rows)
{
    TAppGridView* view = nullptr;
    form.AddGrid(form.Body(), view, 200);
    AddGridColumn(view, caption, TAppValueType::String, 200);
    SetGridRowCount(view, int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        SetGridValue(view, i, 0, rows[i]);
    return view;
}

TEST_F(AppKeyboardTest, TheKeysOfAListPressTheWindowsButtons)
{
    TAppCodeForm form(nullptr, QStringLiteral("Osoby"));
    TAppGridView* view = AddList(form, QStringLiteral("Nazwisko i imię"),
                                 {QStringLiteral("Kowalska Anna"), QStringLiteral("Nowak Ewa")});
    QStringList ran;
    QPushButton* add = form.AddButton(form.Body(), QStringLiteral("Dodaj"), TAppIcon::aiAdd, [&] { ran << QStringLiteral("add"); });
    QPushButton* edit = form.AddButton(form.Body(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [&] { ran << QStringLiteral("edit"); });
    QPushButton* del = form.AddButton(form.Body(), QStringLiteral("Usuń"), TAppIcon::aiDelete, [&] { ran << QStringLiteral("delete"); });
    int defaults = 0;
    form.AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [&] { ++defaults; })->setDefault(true);
    BindListKeys(view, {.Add = add, .Open = edit, .Remove = del});
    Open(form);
    EXPECT_EQ(QApplication::focusWidget(), view->Tree());  // the list is the window's first field
    view->FocusRecord(0);
    for (const int key : {int(Qt::Key_Insert), int(Qt::Key_F2), int(Qt::Key_Return), int(Qt::Key_Delete)})
        Key(key);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("delete")}));
    EXPECT_EQ(defaults, 0);  // Enter opened the row instead of pressing "Wybierz"
    // A button the clerk may not press now is not pressed by its key.
    del->setEnabled(false);
    ran.clear();
    Key(Qt::Key_Delete);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(add->toolTip().endsWith(QStringLiteral("(Insert)")));
    EXPECT_TRUE(del->toolTip().endsWith(QStringLiteral("(Delete)")));
}

// Shift+Insert adds the second kind; a button the clerk pressed by mouse
// gives the focus back to the list once its card is done, on the row the
// window chose, so that Enter opens that row and never presses the button
// again.
TEST_F(AppKeyboardTest, TheSecondKindAndTheFocusAfterTheCard)
{
    TAppCodeForm form(nullptr, QStringLiteral("Umowy"));
    TAppGridView* view = AddList(form, QStringLiteral("Numer"), {QStringLiteral("UZ/1"), QStringLiteral("UD/1")});
    QStringList ran;
    QPushButton* mandate = nullptr;
    mandate = form.AddButton(form.Body(), QStringLiteral("Nowe zlecenie"), TAppIcon::aiAdd, [&] {
        ran << QStringLiteral("mandate");
        view->FocusRecord(1);  // the window puts the list on the row it stored
    });
    QPushButton* work = form.AddButton(form.Body(), QStringLiteral("Nowe dzieło"), TAppIcon::aiAdd,
                                       [&] { ran << QStringLiteral("work"); });
    QPushButton* edit = form.AddButton(form.Body(), QStringLiteral("Edytuj"), TAppIcon::aiEdit,
                                       [&] { ran << QStringLiteral("edit") + QString::number(view->FocusedRecord()); });
    BindListKeys(view, {.Add = mandate, .Open = edit, .AddOther = work});
    Open(form);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(ran, QStringList{QStringLiteral("work")});
    EXPECT_TRUE(work->toolTip().endsWith(QStringLiteral("(Shift+Insert)")));
    ran.clear();
    mandate->setFocus();
    QTest::mouseClick(mandate, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), view->Tree());
    EXPECT_EQ(view->FocusedRecord(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("mandate"), QStringLiteral("edit1")}));
}

// The page tabs turn by Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp
// wherever the focus is inside them, a combo box included; the combo keeps
// PgDn without Ctrl; a disabled page is passed over.
TEST_F(AppKeyboardTest, PageTabsTurnByTheirKeysFromAnyField)
{
    TAppCodeForm form(nullptr, QStringLiteral("Deklaracje"));
    TAppLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TAppLayoutDirection::ldTabbed);
    QComboBox* month = nullptr;
    for (const QString& caption : {QStringLiteral("ZUS"), QStringLiteral("Przelewy"), QStringLiteral("PIT")}) {
        TAppLayoutGroup* page = form.AddGroup(tabs, caption, TAppLayoutDirection::ldVertical);
        QComboBox* combo = form.AddCombo(page, QStringLiteral("Miesiąc:"),
                                         {QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec")});
        if (!month)
            month = combo;
    }
    Open(form);
    QTabWidget* pages = PageTabsOf(month);
    ASSERT_TRUE(pages);
    month->setFocus();
    month->setCurrentIndex(0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(month->currentIndex(), 1);  // the combo's own key
    EXPECT_EQ(pages->currentIndex(), 0);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(month->currentIndex(), 1);
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    pages->setTabEnabled(1, false);
    month->setFocus();
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 2);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), 2);
}

// A status line tells the state of now: a refusal goes when the clerk
// mends the field it named, or with the window's next command; a report of
// a command done goes with the next edit; a hint stays. A number field that
// refuses a digit says why in the status line too.
TEST_F(AppKeyboardTest, StatusLinesTellTheStateOfNow)
{
    TAppCodeForm form(nullptr, QStringLiteral("Karta"));
    QLineEdit* city = form.AddText(form.Body(), QStringLiteral("Miejscowość:"), 40);
    QLineEdit* street = form.AddText(form.Body(), QStringLiteral("Ulica:"), 40);
    TAppNumberEdit* hours = form.AddNumber(form.Body(), QStringLiteral("Liczba godzin:"), 2, 100);
    int runs = 0;
    QPushButton* other = form.AddButton(form.Body(), QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [&] { ++runs; });
    Open(form);

    city->setFocus();
    form.SetStatus(QStringLiteral("Podaj miejscowość."), true);
    street->setFocus();
    QTest::keyClicks(street, QStringLiteral("Dluga"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj miejscowość.")) << "another field does not mend it";
    city->setFocus();
    QTest::keyClicks(city, QStringLiteral("Lodz"));
    EXPECT_TRUE(form.StatusText().isEmpty());

    form.SetStatus(QStringLiteral("Nie przeliczono."), true);
    other->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(form.StatusText().isEmpty()) << "the next command";

    form.ReportDone(QStringLiteral("Dodano pracowników: 1."));
    street->setFocus();
    QTest::keyClicks(street, QStringLiteral(" 5"));
    EXPECT_TRUE(form.StatusText().isEmpty()) << "a later edit";

    form.SetStatus(QStringLiteral("Tylko podgląd."));
    QTest::keyClicks(street, QStringLiteral("a"));
    other->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Tylko podgląd."));

    hours->clear();
    hours->setFocus();
    QTest::keyClicks(hours, QStringLiteral("6.500"));
    EXPECT_EQ(hours->text(), QStringLiteral("6.50"));
    EXPECT_EQ(form.StatusText(), NumberRefusal(2));
    EXPECT_TRUE(form.StatusIsError());
    // Mended in the field: the sentence goes.
    QTest::keyClick(hours, Qt::Key_Backspace);
    QTest::keyClick(hours, Qt::Key_Backspace);
    EXPECT_TRUE(form.StatusText().isEmpty());
}

TEST_F(AppKeyboardTest, AFocusedListLooksDifferentFromOneWithoutTheFocus)
{
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    TAppCodeForm form(nullptr, QStringLiteral("Osoby"));
    TAppGridView* view = nullptr;
    TAppGrid* grid = form.AddGrid(form.Body(), view, 200);
    AddGridColumn(view, QStringLiteral("Nazwisko i imię"), TAppValueType::String, 200);
    SetGridRowCount(view, 2);
    SetGridValue(view, 0, 0, QStringLiteral("Kowalska Anna"));
    SetGridValue(view, 1, 0, QStringLiteral("Nowak Ewa"));
    QLineEdit* other = form.AddText(form.Body(), QStringLiteral("Uwagi:"), 20);
    Open(form);
    view->FocusRecord(0);
    view->Tree()->setFocus();
    QCoreApplication::processEvents();
    const QImage focused = grid->grab().toImage();
    other->setFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = grid->grab().toImage();
    ASSERT_EQ(focused.size(), unfocused.size());
    EXPECT_NE(focused, unfocused);
    // The selected row: full highlight with the focus, a faded one without.
    const QRect row = view->Tree()->visualRect(view->Tree()->currentIndex());
    const QPoint at = view->Tree()->viewport()->mapTo(grid, row.center() + QPoint(60, 0));
    EXPECT_NE(focused.pixelColor(at), unfocused.pixelColor(at));
}
