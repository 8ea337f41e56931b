// The calendar of a date field, opened from the keyboard, with its buttons
// "Dziś", "Wyczyść" and "Anuluj": what each leaves in the field, for an
// optional and a required date.

#include "tests/common/WindowInput.h"
#include "ui/uAppCodeForm.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds an optional and a required date in one window, so that a case picks its field with a flag.
// The save handler counts its calls and returns false.
class TfrmCalendarSample : public TAppCodeForm {
public:
    TfrmCalendarSample() : TAppCodeForm(nullptr, QStringLiteral("Kalendarz"))
    {
        Optional = AddDate(FBody, QStringLiteral("Zakończenie:"));
        Required = AddDate(FBody, QStringLiteral("Rozpoczęcie pracy:"));
        Required->SetRequired(true);
        AddSaveButtons(true, [this] {
            ++Saves;
            return false;
        });
    }
    TAppDateEdit* Optional = nullptr;
    TAppDateEdit* Required = nullptr;
    int Saves = 0;
};

// Searches just the active popup, so the window's own "Anuluj" button cannot be taken for the
// calendar's. Gives null when no popup is open or no caption matches, so the caller has to check
// the result before clicking.
QPushButton* PopupButton(const QString& caption)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return nullptr;
    for (QPushButton* b : popup->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The field gets the focus before the key is sent, and the events are run afterwards so that the
// popup is up when the caller looks for it.
void Open(TAppDateEdit* edit, bool altDown)
{
    edit->setFocus(Qt::TabFocusReason);
    if (altDown)
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    else
        QTest::keyClick(edit, Qt::Key_F4);
    QApplication::processEvents();
}

}  // namespace

TEST(AppDateCalendar, TodayClearAndCancelLeaveInTheFieldWhatTheyName)
{
    enum class Act { Today, Clear, Cancel, Escape };
    struct Case {
        const char* name;
        Act act;
        bool required;
        const char* typed;  // the text in the field when the calendar opens; null: the stored date
    };
    // Each case runs once with Alt+Down and once with F4, so the 11 rows give 22 rounds.
    // "31.02.2026" is no date, since February 2026 has 28 days.
    const Case cases[] = {
        {"Dziś, opcjonalna", Act::Today, false, nullptr},
        {"Dziś, wymagana", Act::Today, true, nullptr},
        {"Dziś po złej dacie", Act::Today, true, "31.02.2026"},
        {"Wyczyść, opcjonalna", Act::Clear, false, nullptr},
        {"Wyczyść po złej dacie", Act::Clear, false, "31.02.2026"},
        {"Wyczyść, wymagana", Act::Clear, true, nullptr},
        {"Anuluj, opcjonalna", Act::Cancel, false, nullptr},
        {"Anuluj, wymagana", Act::Cancel, true, nullptr},
        {"Anuluj po złej dacie", Act::Cancel, false, "31.02.2026"},
        {"Escape, opcjonalna", Act::Escape, false, nullptr},
        {"Escape po złej dacie", Act::Escape, true, "31.02.2026"},
    };
    const QDate stored(2025, 3, 15);
    // One window serves all the rounds, so each round first puts its field back to the stored
    // date, and Saves adds up over the whole test.
    TfrmCalendarSample f;
    ShowActive(&f);
    for (const Case& c : cases) {
        for (const bool altDown : {true, false}) {
            const std::string name = std::string(c.name) + (altDown ? " (Alt+Down)" : " (F4)");
            TAppDateEdit* edit = c.required ? f.Required : f.Optional;
            edit->SetDate(stored);
            if (c.typed) {
                edit->setFocus(Qt::TabFocusReason);
                // With the whole text selected, the typed characters replace the stored date's
                // text instead of being put into it.
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            }
            // Read after the typing: in "Anuluj po złej dacie" it is "31.02.2026", and cancelling
            // must leave that text, not "15.03.2025".
            const QString textBefore = edit->text();
            // Created after SetDate and the typing, so it counts just the signals that come from
            // using the calendar.
            QSignalSpy edited(edit, &TAppDateEdit::DateEdited);
            Open(edit, altDown);
            // Stops the test here, because the clicks below need buttons from an open popup.
            ASSERT_TRUE(QApplication::activePopupWidget()) << name;
            QPushButton* today = PopupButton(QStringLiteral("Dziś"));
            QPushButton* clear = PopupButton(QStringLiteral("Wyczyść"));
            QPushButton* cancel = PopupButton(QStringLiteral("Anuluj"));
            ASSERT_TRUE(today && clear && cancel) << name;
            for (QPushButton* b : {today, clear, cancel})
                EXPECT_TRUE(b->isVisible()) << name;
            EXPECT_TRUE(today->isEnabled()) << name;
            EXPECT_EQ(clear->isEnabled(), !c.required) << name;
            EXPECT_TRUE(cancel->isEnabled()) << name;

            // The day is read before and after the click, so a test that runs across midnight
            // still accepts the day "Dziś" put in.
            const QDate dayBefore = QDate::currentDate();
            switch (c.act) {
            case Act::Today: QTest::mouseClick(today, Qt::LeftButton); break;
            // On a required date the button is disabled, so the click has no effect and the
            // calendar is still open afterwards.
            case Act::Clear: QTest::mouseClick(clear, Qt::LeftButton); break;
            case Act::Cancel: QTest::mouseClick(cancel, Qt::LeftButton); break;
            // Sent to whatever widget has the focus, since with the calendar open that need not be
            // the field.
            case Act::Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            }
            QApplication::processEvents();
            const QDate dayAfter = QDate::currentDate();

            if (c.act == Act::Clear && c.required) {
                // A required date cannot be emptied: the calendar waits for a choice.
                EXPECT_TRUE(QApplication::activePopupWidget()) << name;
                // Closes the calendar that is still waiting, so that the checks below hold for
                // this case too and the next round starts without a popup.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QApplication::processEvents();
            }
            EXPECT_FALSE(QApplication::activePopupWidget()) << name;
            EXPECT_TRUE(f.isVisible()) << name << ": the window stays open";
            EXPECT_EQ(QApplication::focusWidget(), edit) << name;
            if (c.act == Act::Today) {
                EXPECT_TRUE(edit->Date() == dayBefore || edit->Date() == dayAfter) << name;
                EXPECT_EQ(edit->text(), edit->Date().toString(QStringLiteral("dd.MM.yyyy"))) << name;
                EXPECT_EQ(edited.size(), 1) << name;
                EXPECT_TRUE(edit->HasValidText()) << name;
            } else if (c.act == Act::Clear && !c.required) {
                EXPECT_TRUE(edit->IsEmpty()) << name;
                EXPECT_TRUE(edit->text().isEmpty()) << name;
                EXPECT_EQ(edited.size(), 1) << name;
            } else {
                // Reached by Cancel, by Escape and by Clear on a required date: the stored date,
                // the text and the silence of the signal must all hold.
                EXPECT_EQ(edit->Date(), stored) << name;
                EXPECT_EQ(edit->text(), textBefore) << name;
                EXPECT_TRUE(edited.isEmpty()) << name;
            }
        }
    }
    // No key or click meant for the calendar, Escape included, may have set off a save in the
    // window behind it.
    EXPECT_EQ(f.Saves, 0);
}
