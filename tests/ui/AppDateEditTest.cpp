// The date edit as a clerk uses it: typing over the selection or at the
// caret, the arrow keys on the part under the caret, Delete on an optional
// date, a refusal of a date that is not one when the field is left with the
// keyboard, and a click elsewhere that always takes the cursor there.

#include "tests/common/WindowInput.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A window with a date field between two text fields, so that Tab leaves
// the date field the way a clerk leaves it.
class TfrmDateSample : public TAppCodeForm {
public:
    TfrmDateSample() : TAppCodeForm(nullptr, QStringLiteral("Daty"))
    {
        Before = AddText(FBody, QStringLiteral("Przed:"), 20, 0);
        Date = AddDate(FBody, QStringLiteral("Data:"));
        After = AddText(FBody, QStringLiteral("Po:"), 20, 0);
        AddSaveButtons(true, [this] {
            ++Saves;
            return false;  // stays open for the next case
        });
    }
    QLineEdit* Before = nullptr;
    TAppDateEdit* Date = nullptr;
    QLineEdit* After = nullptr;
    // Counts the runs of the save handler, so a save that the window refuses leaves it unchanged.
    int Saves = 0;
};

// Enters the date field from the field before it with Tab, as a clerk does.
void TabInto(TfrmDateSample& f)
{
    // Starting from the field before makes the Tab a real entry, even when the date field already
    // had the focus from the previous round.
    f.Before->setFocus();
    QTest::keyClick(f.Before, Qt::Key_Tab);
    QApplication::processEvents();
}

QWidget* Focused() { return QApplication::focusWidget(); }

// Each test gets its own window, because the fixture is built anew for every TEST_F. The rounds of
// a loop inside one test share it, so they have to set the date again themselves.
class AppDateEdit : public ::testing::Test {
protected:
    // The window is shown and made active first, since the keyboard focus the tests ask about
    // needs an active window.
    void SetUp() override { ShowActive(&F); }
    TfrmDateSample F;
};

}  // namespace

TEST_F(AppDateEdit, TypedDatesInEveryFormAreTakenInEmptyAndFilledFields)
{
    // Says where the caret stands when typing starts: Tab leaves the whole date selected, Click
    // puts the caret inside it, Home and End move it to an edge, and Erased goes to the end and
    // deletes backwards.
    enum class How { Tab, Click, Home, End, Erased };
    struct Start { const char* name; QDate value; How how; };
    const Start starts[] = {
        {"puste pole, Tab", QDate(), How::Tab},
        {"puste pole, kliknięcie", QDate(), How::Click},
        {"wypełnione, Tab (całe zaznaczone)", QDate(2025, 3, 15), How::Tab},
        {"wypełnione, kliknięcie w środek", QDate(2025, 3, 15), How::Click},
        {"wypełnione, kursor na początku", QDate(2025, 3, 15), How::Home},
        {"wypełnione, kursor na końcu", QDate(2025, 3, 15), How::End},
        {"wypełnione, tekst skasowany od kursora", QDate(2025, 3, 15), How::Erased},
    };
    // Five ways to write 10 April 2026: with dots, as bare digits, without the leading zero, with
    // dashes and with slashes. All must end as the same date and the same text.
    const char* typed[] = {"10.04.2026", "10042026", "10.4.2026", "10-04-2026", "10/4/2026"};
    for (const Start& s : starts) {
        for (const char* t : typed) {
            F.Date->SetDate(s.value);
            QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
            if (s.how == How::Click) {
                // Moves the focus away first, so that the click enters the field from outside.
                F.Before->setFocus();
                QTest::mouseClick(F.Date, Qt::LeftButton, {}, F.Date->rect().center() - QPoint(20, 0));
                QApplication::processEvents();
            } else {
                TabInto(F);
            }
            // If the field were not focused, the keys below would test nothing, so the test stops.
            ASSERT_EQ(Focused(), F.Date) << s.name;
            if (s.how == How::Home)
                QTest::keyClick(F.Date, Qt::Key_Home);
            if (s.how == How::End || s.how == How::Erased)
                QTest::keyClick(F.Date, Qt::Key_End);
            // "15.03.2025" has ten characters, so ten Backspaces from the end empty the text.
            if (s.how == How::Erased)
                for (int i = 0; i < 10; ++i)
                    QTest::keyClick(F.Date, Qt::Key_Backspace);
            QTest::keyClicks(F.Date, QString::fromLatin1(t));
            // The date and text are checked after the field is left, when "10042026" or
            // "10.4.2026" must have been rewritten as "10.04.2026".
            QTest::keyClick(F.Date, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(F.Date->Date(), QDate(2026, 4, 10)) << s.name << " / " << t;
            EXPECT_EQ(F.Date->text(), QStringLiteral("10.04.2026")) << s.name << " / " << t;
            EXPECT_EQ(Focused(), F.After) << s.name << " / " << t;
            // Asks just that the change was announced, not how many times, since the text passes
            // through several states while it is typed.
            EXPECT_FALSE(edited.isEmpty()) << s.name << " / " << t;
        }
    }
}

TEST_F(AppDateEdit, TypingAtTheCaretOfAFilledDateOverwritesThatPart)
{
    // The caret counts characters in "15.03.2025": 0 is the start of the day, 3 of the month and 6
    // of the year. A typed "4." at 3 closes a one-digit month and gives 15.04.2025, while "1.1."
    // at 0 runs on from the day into the month and keeps the year, giving 01.01.2025.
    struct Case { int caret; const char* typed; QDate expected; };
    const Case cases[] = {
        {0, "20", QDate(2025, 3, 20)},
        {3, "04", QDate(2025, 4, 15)},
        {3, "4.", QDate(2025, 4, 15)},
        {6, "2026", QDate(2026, 3, 15)},
        {0, "1.1.", QDate(2025, 1, 1)},
    };
    for (const Case& c : cases) {
        F.Date->SetDate(QDate(2025, 3, 15));
        TabInto(F);
        // Home drops the selection that Tab made and puts the caret at 0, so the number of Right
        // keys equals the caret position.
        QTest::keyClick(F.Date, Qt::Key_Home);
        for (int i = 0; i < c.caret; ++i)
            QTest::keyClick(F.Date, Qt::Key_Right);
        QTest::keyClicks(F.Date, QString::fromLatin1(c.typed));
        QTest::keyClick(F.Date, Qt::Key_Tab);
        EXPECT_EQ(F.Date->Date(), c.expected) << c.caret << " " << c.typed;
        EXPECT_EQ(Focused(), F.After) << c.caret << " " << c.typed;
    }
}

TEST_F(AppDateEdit, TheLastDayOfAMonthTypedIntoAnEmptyFieldIsThatDay)
{
    // Once an empty field filled in today and lost the typed day.
    for (const char* t : {"30.04.2026", "31.12.2026", "01.01.2027", "29.02.2028"}) {
        // Without this the date taken in the round before would still be there, and the typing
        // would not start from an empty field.
        F.Date->Clear();
        TabInto(F);
        QTest::keyClicks(F.Date, QString::fromLatin1(t));
        QTest::keyClick(F.Date, Qt::Key_Tab);
        // All four texts are real days, 29.02.2028 too because 2028 is a leap year, so the
        // expected value is never a null date that an empty field would match.
        EXPECT_EQ(F.Date->Date(), QDate::fromString(QString::fromLatin1(t), QStringLiteral("dd.MM.yyyy"))) << t;
    }
}

TEST_F(AppDateEdit, PartialOrImpossibleDatesAreRefusedOnLeavingAndNothingIsStored)
{
    // Each text fails in its own way: a day February lacks, a missing year with and without the
    // dot, a month 13, seven digits instead of eight, a two-digit year and a day 00.
    const char* refused[] = {"31.02.2026", "10.04", "1004", "10.13.2026", "1004202", "10.04.26", "00.04.2026"};
    // An empty and a filled field are both tried: a refusal has to leave a null date null as well
    // as keep 15.03.2025.
    for (const QDate before : {QDate(), QDate(2025, 3, 15)}) {
        for (const char* t : refused) {
            F.Date->SetDate(before);
            // Watches from before the field is entered until the Tab is refused, so a signal sent
            // for half-typed text would be caught too.
            QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
            TabInto(F);
            // Selects whatever is there, so the typed text stands alone in the field in both the
            // empty and the filled start.
            QTest::keyClick(F.Date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(F.Date, QString::fromLatin1(t));
            QTest::keyClick(F.Date, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(Focused(), F.Date) << t << " the focus stays";
            EXPECT_EQ(F.Date->Date(), before) << t;
            EXPECT_TRUE(edited.isEmpty()) << t;
            EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Niepoprawna data"))) << t;
            // The save button refuses too: the field still holds no date.
            F.Saves = 0;
            QPushButton* save = nullptr;
            for (QPushButton* b : F.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Zapisz"))
                    save = b;
            ASSERT_NE(save, nullptr);
            // The click is made with the refused text still in the field, so it shows that saving
            // checks the field by itself and does not rely on the refused Tab.
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_EQ(F.Saves, 0) << t;
            EXPECT_EQ(F.Date->Date(), before) << t;
            // Enter does not save either.
            F.Date->setFocus();
            QTest::keyClick(F.Date, Qt::Key_Return);
            EXPECT_EQ(F.Saves, 0) << t;
            // Escape brings back the stored date and the field can be left.
            QTest::keyClick(F.Date, Qt::Key_Escape);
            // Passes now because Escape has put back a text that matches the stored date, or an
            // empty one.
            QTest::keyClick(F.Date, Qt::Key_Tab);
            EXPECT_EQ(Focused(), F.After) << t;
            EXPECT_EQ(F.Date->Date(), before) << t;
        }
    }
}

TEST_F(AppDateEdit, ArrowKeysStepThePartUnderTheCaret)
{
    // A step carries over and stays a real date. Up on the day of 31.01.2026 gives 01.02.2026, Up
    // on its month gives 28.02.2026 because February has no 31st, and Down on the month goes back
    // a year to 31.12.2025.
    struct Case { int caret; Qt::Key key; QDate expected; };
    // 31.01.2026: positions 0-2 the day, 3-5 the month, 6-10 the year.
    const Case cases[] = {
        {1, Qt::Key_Up, QDate(2026, 2, 1)},
        {0, Qt::Key_Down, QDate(2026, 1, 30)},
        {4, Qt::Key_Up, QDate(2026, 2, 28)},
        {3, Qt::Key_Down, QDate(2025, 12, 31)},
        {8, Qt::Key_Up, QDate(2027, 1, 31)},
        {10, Qt::Key_Down, QDate(2025, 1, 31)},
    };
    for (const Case& c : cases) {
        F.Date->SetDate(QDate(2026, 1, 31));
        TabInto(F);
        // Created after the date is set and the field entered, so the single signal expected below
        // is the arrow key's.
        QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
        QTest::keyClick(F.Date, Qt::Key_Home);
        for (int i = 0; i < c.caret; ++i)
            QTest::keyClick(F.Date, Qt::Key_Right);
        QTest::keyClick(F.Date, c.key);
        EXPECT_EQ(F.Date->Date(), c.expected) << c.caret;
        EXPECT_EQ(edited.size(), 1) << c.caret;
        // A second step goes on in the same part.
        const QDate once = F.Date->Date();
        // The caret is not moved between the two keys, so this also shows that rewriting the text
        // leaves it in the same part.
        QTest::keyClick(F.Date, c.key);
        const int step = c.key == Qt::Key_Up ? 1 : -1;
        // For the day and the year the second step is worked out from the first result: 01.02.2026
        // goes on to 02.02.2026, and 31.01.2027 to 31.01.2028. For the month it starts from the
        // expected date, 28.02.2026, and leads into March.
        const QDate twice = c.caret < 3 ? once.addDays(step) : c.caret < 6 ? c.expected.addMonths(step)
                                                                            : once.addYears(step);
        // After 31.01 has become 28.02, a second step may give the 28th or the 31st of March. Just
        // the month is compared, so either day passes.
        if (c.caret >= 3 && c.caret < 6)
            EXPECT_EQ(F.Date->Date().month(), twice.month()) << c.caret;
        else
            EXPECT_EQ(F.Date->Date(), twice) << c.caret;
        QTest::keyClick(F.Date, Qt::Key_Tab);
        EXPECT_EQ(Focused(), F.After);
    }
}

TEST_F(AppDateEdit, ArrowKeysOnAnEmptyFieldPutNoDateInIt)
{
    F.Date->Clear();
    TabInto(F);
    QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
    // The keys come one after another on the same field, so a date put in by the first would also
    // show up in the checks after the last.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp})
        QTest::keyClick(F.Date, key);
    QTest::keyClick(F.Date, Qt::Key_Tab);
    // The value and the shown text are checked separately, as a field could report no date and
    // still show one.
    EXPECT_TRUE(F.Date->IsEmpty());
    EXPECT_TRUE(F.Date->text().isEmpty());
    EXPECT_TRUE(edited.isEmpty());
}

TEST_F(AppDateEdit, DeleteOrBackspaceOnTheSelectedDateEmptiesAnOptionalField)
{
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        F.Date->SetDate(QDate(2026, 4, 30));
        TabInto(F);
        // Created after SetDate, so a signal it records comes from emptying the field or leaving
        // it.
        QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
        QTest::keyClick(F.Date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(F.Date, key);
        // The field counts as empty right after the key, before it is left. The Tab that follows
        // must then be let through, because an empty optional date is not a wrong one.
        EXPECT_TRUE(F.Date->IsEmpty());
        QTest::keyClick(F.Date, Qt::Key_Tab);
        EXPECT_EQ(Focused(), F.After);
        EXPECT_TRUE(F.Date->Date().isNull());
        EXPECT_FALSE(edited.isEmpty());
    }
}

TEST_F(AppDateEdit, LeavingAnUntouchedFieldChangesNothing)
{
    for (const QDate d : {QDate(), QDate(2026, 4, 30)}) {
        F.Date->SetDate(d);
        // Set up before the field is entered, so that neither coming in nor going out may announce
        // a change.
        QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
        TabInto(F);
        QTest::keyClick(F.Date, Qt::Key_Tab);
        EXPECT_EQ(Focused(), F.After);
        EXPECT_EQ(F.Date->Date(), d);
        EXPECT_TRUE(edited.isEmpty());
        // A null date must still show an empty text; a filled one keeps its two-digit day and
        // month.
        EXPECT_EQ(F.Date->text(), d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    }
}

TEST_F(AppDateEdit, TheCalendarOpensFromTheKeyboardAndTakesTheDayChosenInIt)
{
    F.Date->SetDate(QDate(2026, 4, 10));
    TabInto(F);
    QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
    QTest::keyClick(F.Date, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    // The focus may sit on the calendar itself or on a widget around it, or the calendar may have
    // to be found in the popup. The three lookups are tried in that order, and each later one runs
    // just when the calendar is still null.
    auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::focusWidget());
    if (!calendar && QApplication::focusWidget())
        calendar = QApplication::focusWidget()->findChild<QCalendarWidget*>();
    if (!calendar && QApplication::activePopupWidget())
        calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 10));
    // Saves a picture of the calendar when the variable names a directory. With the variable unset
    // the step is skipped, and the checks do not depend on it.
    if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty())
        calendar->window()->grab().save(dir + QStringLiteral("/date_calendar.png"));
    // A week on with the arrow key, then Enter.
    QWidget* days = QApplication::focusWidget();
    ASSERT_TRUE(days);
    QTest::keyClick(days, Qt::Key_Down);
    // The arrow moves the selection inside the calendar, from the 10th to the 17th. The field's
    // own date is checked after Enter.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 17));
    QTest::keyClick(days, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(F.Date->Date(), QDate(2026, 4, 17));
    EXPECT_EQ(F.Date->text(), QStringLiteral("17.04.2026"));
    // One signal for the whole choice: moving through the days and confirming with Enter must not
    // each announce a change.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST(AppDateEditPages, SavingRefusesAWrongDateLeftOnAnotherPageAndShowsThatPage)
{
    // Puts a text field on the first tab and the date on the second, so that the wrong date can be
    // out of sight when the save is asked for.
    class TfrmPages : public TAppCodeForm {
    public:
        TfrmPages() : TAppCodeForm(nullptr, QStringLiteral("Strony"))
        {
            TAppLayoutGroup* tabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
            First = AddText(AddGroup(tabs, QStringLiteral("Pierwsza"), TAppLayoutDirection::ldVertical),
                            QStringLiteral("Nazwa:"), 20, 0);
            Date = AddDate(AddGroup(tabs, QStringLiteral("Druga"), TAppLayoutDirection::ldVertical),
                           QStringLiteral("Data:"));
            AddSaveButtons(true, [this] {
                ++Saves;
                return false;
            });
        }
        QLineEdit* First = nullptr;
        TAppDateEdit* Date = nullptr;
        int Saves = 0;
    } f;
    ShowActive(&f);
    auto* tabs = f.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    f.Date->SetDate(QDate(2025, 3, 15));
    // The second page is shown before the field gets the focus, since a field on a hidden page
    // cannot take keys from the clerk.
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    f.Date->setFocus(Qt::TabFocusReason);
    f.Date->selectAll();
    QTest::keyClicks(f.Date, QStringLiteral("31.02.2026"));
    tabs->setCurrentIndex(0);  // the clerk goes to the other page and saves from there
    QApplication::processEvents();
    QPushButton* save = nullptr;
    for (QPushButton* b : f.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Zapisz"))
            save = b;
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.Saves, 0);
    // The refusal has to turn back to the second page, index 1, before the focus can land on the
    // date field, which the next check expects.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f.Date);
    EXPECT_EQ(f.Date->Date(), QDate(2025, 3, 15));
}

namespace {
// A click as a hand makes it: the events queued between pressing and
// releasing the button run before the button is let go.
void SlowClick(QPushButton* b)
{
    // Press and release use the same point in the middle of the button, so the release still
    // counts as a click.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    // Runs the event loop while the button is held. A refusal that moved the focus at this moment
    // could spoil the click, which a press and release without a pause would not show.
    QTest::qWait(50);
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    QTest::qWait(50);
}
}  // namespace

TEST_F(AppDateEdit, AWrongDateNeverKeepsTheClerkFromLeavingTheWindowAndNothingIsStored)
{
    enum class How { Cancel, CloseBox, Escape };
    for (const How how : {How::Cancel, How::CloseBox, How::Escape}) {
        // The failure messages show the way of leaving as a number: 0 is Cancel, 1 CloseBox and 2
        // Escape.
        const int caseNo = int(how);
        // Each round ends with the window closed, so it is shown again before the next one types
        // into it.
        ShowActive(&F);
        // Overwrites the result of the round before, so that an old value cannot pass for the one
        // this way of leaving sets.
        F.setResult(-1);
        F.Date->SetDate(QDate(2025, 3, 15));
        QSignalSpy edited(F.Date, &TAppDateEdit::DateEdited);
        TabInto(F);
        QTest::keyClick(F.Date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(F.Date, QStringLiteral("31.02.2026"));
        // Leaving the field with it is refused...
        QTest::keyClick(F.Date, Qt::Key_Tab);
        QApplication::processEvents();
        // The refusal must be in force before the window is left, otherwise the round would not
        // show that leaving works in spite of it.
        ASSERT_EQ(Focused(), F.Date) << caseNo;
        // ...but the window can always be left without taking anything.
        if (how == How::Cancel) {
            QPushButton* cancel = FooterButton(&F, QStringLiteral("Anuluj"));
            ASSERT_TRUE(cancel);
            SlowClick(cancel);
        } else if (how == How::CloseBox) {
            // Closes the window with the wrong text still in the field, with no Escape before it.
            F.close();
            QTest::qWait(50);
        } else {
            // The first Escape takes the typed text back, the second leaves.
            QTest::keyClick(F.Date, Qt::Key_Escape);
            QTest::keyClick(F.Date, Qt::Key_Escape);
            QTest::qWait(50);
        }
        EXPECT_FALSE(F.isVisible()) << caseNo;
        // The "Anuluj" button reports mrCancel, while the close box and the second Escape both end
        // as a plain rejection.
        EXPECT_EQ(F.result(), how == How::Cancel ? int(mrCancel) : int(QDialog::Rejected)) << caseNo;
        EXPECT_EQ(F.Saves, 0) << caseNo;
        EXPECT_EQ(F.Date->Date(), QDate(2025, 3, 15)) << caseNo;
        EXPECT_TRUE(edited.isEmpty()) << caseNo;
    }
}

TEST_F(AppDateEdit, SavingWithAWrongDateSaysWhyInTheStatusAndAtTheField)
{
    F.Date->SetDate(QDate(2025, 3, 15));
    TabInto(F);
    QTest::keyClick(F.Date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(F.Date, QStringLiteral("31.02.2026"));
    QPushButton* save = FooterButton(&F, QStringLiteral("Zapisz"));
    ASSERT_TRUE(save);
    // Straight from the field to the button, and once more after the
    // refusal has brought the focus back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The status and the tooltip are wiped before each attempt, so the messages found below
        // were set by this click and not left from the last one.
        F.SetStatus(QString());
        QToolTip::hideText();
        SlowClick(save);
        EXPECT_EQ(F.Saves, 0) << attempt;
        EXPECT_TRUE(F.isVisible()) << attempt;
        EXPECT_EQ(Focused(), F.Date) << attempt;
        EXPECT_TRUE(F.StatusIsError()) << attempt;
        // The status names the field by its caption without the colon: "Data:" becomes „Data”.
        EXPECT_TRUE(F.StatusText().contains(QStringLiteral("„Data”"))) << F.StatusText().toStdString();
        EXPECT_TRUE(F.StatusText().contains(QStringLiteral("Niepoprawna data"))) << F.StatusText().toStdString();
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Niepoprawna data"))) << attempt;
        EXPECT_EQ(F.Date->Date(), QDate(2025, 3, 15));
    }
    // A whole date typed in its place is saved, and the status is cleared
    // of the refusal.
    QTest::keyClick(F.Date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(F.Date, QStringLiteral("28.02.2026"));
    SlowClick(save);
    // The two refused attempts added nothing, so the count is 1 after the one good save.
    EXPECT_EQ(F.Saves, 1);
    EXPECT_EQ(F.Date->Date(), QDate(2026, 2, 28));
    EXPECT_FALSE(F.StatusText().contains(QStringLiteral("Niepoprawna data")));
}

TEST(AppDateEditFont, TheFieldKeepsTheWindowsFontAfterItsRefusalIsCleared)
{
    TfrmDateSample f;
    QFont big = f.font();
    // The size is scaled from the window's own font, so the test does not depend on the font set
    // on the machine.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    f.setFont(big);  // what a 125 % scale does to the window
    ShowActive(&f);
    const QFont expected = f.Date->font();
    // Makes sure the field has taken the window's size at the start; without that the comparisons
    // below would prove nothing.
    ASSERT_DOUBLE_EQ(expected.pointSizeF(), big.pointSizeF());
    // Pairs a name for the failure message with a way to clear the refusal: taking the text back,
    // typing a real date, or setting one from code.
    struct Way { const char* name; std::function<void()> clear; };
    const Way ways[] = {
        {"Escape", [&] { QTest::keyClick(f.Date, Qt::Key_Escape); }},
        {"poprawna data", [&] {
             QTest::keyClick(f.Date, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(f.Date, QStringLiteral("10.04.2026"));
         }},
        {"SetDate", [&] { f.Date->SetDate(QDate(2026, 5, 1)); }},
    };
    for (const Way& way : ways) {
        TabInto(f);
        QTest::keyClick(f.Date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Date, QStringLiteral("31.02.2026"));
        QTest::keyClick(f.Date, Qt::Key_Tab);
        QApplication::processEvents();
        // The mark of a refused date must not change the font size even while it is shown.
        EXPECT_EQ(f.Date->font().pointSizeF(), expected.pointSizeF()) << way.name << " refused";
        way.clear();
        QApplication::processEvents();
        EXPECT_EQ(f.Date->font().pointSizeF(), expected.pointSizeF()) << way.name;
        // Compares the whole font and not just its size, so a changed family or weight is caught
        // as well.
        EXPECT_EQ(f.Date->font(), f.font()) << way.name;
        // A window scaled again later still reaches the field.
        QFont bigger = big;
        // Comes to 1.5 times the first size, 1.25 times 1.2. A size set on the field itself would
        // stop it from following the window, and the field would stay at 1.25.
        bigger.setPointSizeF(big.pointSizeF() * 1.2);
        f.setFont(bigger);
        EXPECT_EQ(f.Date->font().pointSizeF(), bigger.pointSizeF()) << way.name << " scaled again";
        // Back to the size that the next round compares with.
        f.setFont(big);
    }
}

namespace {
// Two dates side by side and a name, as on a contract: what the save reads
// is kept, so that a test sees every date a save would store.
class TfrmTwoDates : public TAppCodeForm {
public:
    TfrmTwoDates() : TAppCodeForm(nullptr, QStringLiteral("Umowa"))
    {
        TAppLayoutGroup* row = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
        Concluded = AddDate(row, QStringLiteral("Zawarta:"));
        Started = AddDate(row, QStringLiteral("Rozpoczęcie pracy:"));
        Name = AddText(FBody, QStringLiteral("Stanowisko:"), 20, 0);
        AddSaveButtons(true, [this] {
            // Reads both fields at the moment of saving, so a date lost or replaced on the way
            // shows up in the stored pair.
            Saved << std::pair{Concluded->Date(), Started->Date()};
            return false;
        });
    }
    TAppDateEdit* Concluded = nullptr;
    TAppDateEdit* Started = nullptr;
    QLineEdit* Name = nullptr;
    // Gets one pair for each save that was let through; an empty list means that all were refused.
    QList<std::pair<QDate, QDate>> Saved;
};

// The red frame is painted on the field's edge.
bool MarkedRed(QWidget* w)
{
    // Lets pending style changes and repaints happen before the picture is taken.
    QApplication::processEvents();
    // Compares the top left pixel with the exact error colour. A frame with rounded corners or a
    // blended edge would no longer be recognised here.
    return w->grab().toImage().pixelColor(0, 0) == ErrorTextColor();
}
}  // namespace

TEST(AppDateEditClick, AClickAwayFromAWrongDateTakesTheCursorAndTheTypingWhereTheClerkClicked)
{
    // A fixed day and not the clock's, so it differs from the dates typed below and the results
    // can be written out in full.
    const QDate today(2026, 12, 18);
    // The field is picked by a function because each round builds its own window, so no pointer to
    // it exists yet when the table is made.
    struct Target { const char* name; std::function<QLineEdit*(TfrmTwoDates&)> field; const char* typed; };
    const Target targets[] = {
        {"druga data", [](TfrmTwoDates& f) -> QLineEdit* { return f.Started; }, "01.02.2026"},
        {"pole tekstowe", [](TfrmTwoDates& f) { return f.Name; }, "Kadrowa"},
    };
    for (const Target& t : targets) {
        TfrmTwoDates f;
        ShowActive(&f);
        f.Concluded->SetDate(today);
        f.Started->SetDate(today);
        QSignalSpy edited(f.Concluded, &TAppDateEdit::DateEdited);
        // The cursor starts in the name, so the click on the first date is an entry from outside.
        f.Name->setFocus();
        ClickInto(f.Concluded);
        QTest::keyClicks(f.Concluded, QStringLiteral("31.02.2026"));
        QLineEdit* clicked = t.field(f);
        ClickInto(clicked);
        EXPECT_EQ(Focused(), clicked) << t.name;
        // Sent to whatever has the focus, as real typing is. If the cursor had jumped back to the
        // wrong date, the characters would land there and the text checks would fail.
        QTest::keyClicks(Focused(), QString::fromLatin1(t.typed));
        // Gives queued focus changes time to run, so the second focus check also catches a refusal
        // that pulls the cursor back late.
        QTest::qWait(20);
        EXPECT_EQ(Focused(), clicked) << t.name;
        EXPECT_EQ(clicked->text(), QString::fromLatin1(t.typed)) << t.name;
        // The wrong day stays as typed, marked, with its advice, and is not taken.
        EXPECT_EQ(f.Concluded->text(), QStringLiteral("31.02.2026")) << t.name;
        EXPECT_EQ(f.Concluded->Date(), today) << t.name;
        EXPECT_TRUE(edited.isEmpty()) << t.name;
        EXPECT_TRUE(MarkedRed(f.Concluded)) << t.name;
        // The mark belongs to the wrong field alone; the second date holds a real day and stays
        // plain.
        EXPECT_FALSE(MarkedRed(f.Started)) << t.name;
        EXPECT_TRUE(f.Concluded->toolTip().startsWith(QStringLiteral("Niepoprawna data"))) << t.name;

        // Enter where the cursor is and a click on "Zapisz" are refused, the
        // status names the field and the refusal takes the clerk to it.
        QTest::keyClick(clicked, Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(f.Saved.isEmpty()) << t.name;
        EXPECT_TRUE(f.isVisible()) << t.name;
        EXPECT_TRUE(f.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zawarta”")))
            << t.name << " " << f.StatusText().toStdString();
        EXPECT_EQ(Focused(), f.Concluded) << t.name;
        QPushButton* save = FooterButton(&f, QStringLiteral("Zapisz"));
        ASSERT_TRUE(save);
        // Clears the message left by Enter, so the text checked next comes from the click on the
        // button.
        f.SetStatus(QString());
        ClickInto(save);
        EXPECT_TRUE(f.Saved.isEmpty()) << t.name;
        EXPECT_TRUE(f.StatusText().startsWith(QStringLiteral("Niepoprawna data w polu „Zawarta”"))) << t.name;
        EXPECT_EQ(Focused(), f.Concluded) << t.name;

        // Put right, the save takes the days the clerk typed and no other.
        QTest::keyClick(f.Concluded, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Concluded, QStringLiteral("30.01.2026"));
        // The mark has to go as soon as the text is a real date, while the cursor is still in the
        // field.
        EXPECT_FALSE(MarkedRed(f.Concluded)) << t.name;
        ClickInto(save);
        // Depends on the target: the round that typed into the second date expects 01.02.2026,
        // while the round that typed a name expects the untouched 18.12.2026.
        const QDate started = clicked == f.Started ? QDate(2026, 2, 1) : today;
        // The list must hold exactly one pair, which also shows that neither of the refused saves
        // stored anything.
        EXPECT_EQ(f.Saved, (QList<std::pair<QDate, QDate>>{{QDate(2026, 1, 30), started}})) << t.name;
    }
}
