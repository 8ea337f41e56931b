#pragma once
// Editors of code-built windows that can be empty: a date edit (date only,
// empty = no date) and a number edit with the program's display formats whose
// value is exact for money.

#include "base/uCurrency.h"

#include <QDate>
#include <QLineEdit>
#include <optional>

// A date field that takes typing the way a clerk types: "10.04.2026",
// "10.4.2026", "10042026" (also with "-" or "/" between the parts) over the
// selection, into an empty field, or over the digits at the caret of a
// filled one. The arrow keys step the part under the caret, Delete on the
// selected date empties it, Alt+Down or F4 opens the calendar. A text that is
// no whole date is never taken: leaving the field with the keyboard is
// refused with "Niepoprawna data" and the focus stays; a click elsewhere
// takes the cursor there and leaves the field marked red with its text and
// advice, for the window's commands to refuse.
class TAppDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAppDateEdit(QWidget* parent = nullptr);
    // A null date when the edit is empty.
    QDate Date() const { return FDate; }
    void SetDate(const QDate& date);
    bool IsEmpty() const { return FDate.isNull(); }
    void Clear();
    // A required date cannot be emptied from the calendar.
    void SetRequired(bool required) { FRequired = required; }
    bool IsRequired() const { return FRequired; }
    QDate date() const { return FDate; }
    void setDate(const QDate& d) { SetDate(d); }

    // What a typed text means: a null date for an empty text, nothing when
    // the text is no whole, real date.
    static std::optional<QDate> ParseTyped(const QString& text);
    // The text shown is a date (or empty), so leaving the field keeps it.
    bool HasValidText() const { return ParseTyped(text()).has_value(); }
    // Refuses a text that is no date: the message at the field and the focus
    // back in it; true when it refused.
    bool RefuseInvalid();
    // The first date field of the window (or of any widget) holding a text
    // that is no date is refused; true when one was.
    static bool RefuseInvalidIn(QWidget* window);
    // The first date field of the window the clerk can reach that holds a
    // text that is no date, or null.
    static TAppDateEdit* InvalidIn(QWidget* window);
    // What the clerk is told when a text is no date.
    static QString InvalidDateAdvice();
    void ShowCalendar();
signals:
    // Emitted after the user changed the date (typing, arrows, calendar).
    void DateEdited(const QDate& date);
    // Emitted after any change of the date, also by SetDate.
    void dateChanged(const QDate& date);
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
private:
    void TextEdited();
    void Store(const QDate& d, bool byUser);
    void ShowText(const QString& text, int caret);
    bool Overwrite(QChar c);
    void Step(int step);
    void MarkInvalid(bool invalid);
    QDate FDate;
    // Digits typed into the part at the caret while overwriting a whole date,
    // and where the caret stood after the last of them.
    int FTypedInPart = 0;
    int FOverwriteCaret = -1;
    bool FInvalidShown = false;
    bool FRequired = false;
};

// The one rule of the program's number fields: a point and a comma both
// separate the decimals, thousands go without a separator or with a space,
// and a field refuses a digit past its decimals ("6.500" in a field of two
// decimals is never read as 6,50 nor as 6500) with this sentence, shown
// where the clerk reads it: beside the field and in the window's status line.
QString NumberRefusal(int decimals);
// The number typed in a field of the given decimals by that rule; none for
// an empty text, a text that is no number or one with more decimals.
std::optional<Currency> ReadNumberText(const QString& text, int decimals);

class TAppNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    TAppNumberEdit(int decimals, QWidget* parent = nullptr);
    int Decimals() const { return FDecimals; }
    // ",0.00;-,0.00" style format of the shown value.
    QString DisplayFormat() const;
    bool IsEmpty() const;
    std::optional<Currency> CurrencyValue() const;
    double Value() const;  // 0 when empty
    void SetValue(Currency value);
    void SetValue(double value);
    void Clear();
    // What the field said when it refused the last keystroke ("6.500" in a
    // field of two decimals: the point separates the decimals here, so the
    // third digit is refused, never read as thousands); empty until then.
    QString LastRefusal() const { return FLastRefusal; }
protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
private:
    void Reformat();
    void InputRefused();
    int FDecimals;
    bool FFocusedByMouse = false;
    QString FLastRefusal;
};
