#include "ui/uAppEditors.h"

#include "ui/uAppCodeForm.h"

#include "ui/uAppDatePopup.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <utility>

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kInvalidDateAdvice =
    QStringLiteral("Niepoprawna data. Wpisz dzień, miesiąc i rok, np. 10.04.2026, 10.4.2026 lub 10042026.");

QString Shown(const QDate& d) { return d.isValid() ? d.toString(kDateFormat) : QString(); }

bool IsSeparator(QChar c) { return c == u'.' || c == u'-' || c == u'/' || c == u' '; }

// The whole date as the field shows it: two-digit day and month, four-digit
// year, dots between.
bool IsWholeShown(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    return re.match(t).hasMatch();
}

// Start of the part (day 0, month 3, year 6) that holds the position.
int PartStart(int pos) { return pos <= 2 ? 0 : pos <= 5 ? 3 : 6; }

// The control is shown, or would be on its page of a tab set; a control
// hidden on purpose is not.
bool OnShownOrTabPage(QWidget* control, QWidget* window)
{
    for (QWidget* w = control; w && w != window; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// Brings up the page of every tab set the control sits in.
void ShowPagesOf(QWidget* control, QWidget* window)
{
    QWidget* child = control;
    for (QWidget* w = control->parentWidget(); w && child != window; child = w, w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(child);
            else
                stack->setCurrentWidget(child);
        }
}

// Only one field at a time refuses, so that two fields never take the focus
// from each other.
QPointer<TAppDateEdit>& Refusing()
{
    static QPointer<TAppDateEdit> edit;
    return edit;
}
}  // namespace

TAppDateEdit::TAppDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./ \\-]{0,10}")), this));
    setPlaceholderText(QString());
    QAction* calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Kalendarz (Alt+Strzałka w dół)"));
    calendar->setText(QStringLiteral("Kalendarz"));  // the name a screen reader gives the icon
    connect(calendar, &QAction::triggered, this, &TAppDateEdit::ShowCalendar);
    connect(this, &QLineEdit::textEdited, this, [this] { TextEdited(); });
}

std::optional<QDate> TAppDateEdit::ParseTyped(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    int day = 0, month = 0, year = 0;
    static const QRegularExpression digits8(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d{4})$"));
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./ \\-](\\d{1,2})[./ \\-](\\d{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (auto m = digits8.match(t); m.hasMatch()) {
        day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
    } else if (auto m = dmy.match(t); m.hasMatch()) {
        day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
    } else if (auto m = ymd.match(t); m.hasMatch()) {
        year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1900)
        return std::nullopt;
    return d;
}

void TAppDateEdit::SetDate(const QDate& d)
{
    const QDate value = d.isValid() ? d : QDate();
    setText(Shown(value));
    MarkInvalid(false);
    Store(value, false);
}

void TAppDateEdit::Clear() { SetDate(QDate()); }

void TAppDateEdit::Store(const QDate& d, bool byUser)
{
    if (d == FDate)
        return;
    FDate = d;
    emit dateChanged(FDate);
    if (byUser)
        emit DateEdited(FDate);
}

// Every change the user makes to the text: a whole date (or an empty field)
// is taken at once, anything else waits until it becomes one.
void TAppDateEdit::TextEdited()
{
    const auto parsed = ParseTyped(text());
    if (parsed) {
        MarkInvalid(false);
        Store(*parsed, true);
    }
}

void TAppDateEdit::ShowText(const QString& t, int caret)
{
    setText(t);
    setCursorPosition(caret);
    TextEdited();
}

// Typing at the caret of a whole date overwrites its digits, as on a form:
// the separators are stepped over, a separator typed after a single digit
// makes that part "0" and the digit, and typing at the end starts anew.
bool TAppDateEdit::Overwrite(QChar c)
{
    QString t = text();
    if (hasSelectedText() || !IsWholeShown(t))
        return false;
    int pos = cursorPosition();
    if (pos != FOverwriteCaret)
        FTypedInPart = 0;
    if (pos >= t.size()) {
        if (!c.isDigit())
            return true;
        FTypedInPart = 0;
        FOverwriteCaret = -1;
        ShowText(QString(c), 1);
        return true;
    }
    const int start = PartStart(pos);
    if (IsSeparator(c)) {
        if (start < 6) {
            if (FTypedInPart == 1 && pos == start + 1) {
                t[start + 1] = t[start];
                t[start] = u'0';
            }
            FTypedInPart = 0;
            FOverwriteCaret = start + 3;
            ShowText(t, start + 3);
        }
        return true;
    }
    if (t[pos] == u'.')
        ++pos;
    if (pos == PartStart(pos))
        FTypedInPart = 0;
    t[pos] = c;
    ++FTypedInPart;
    FOverwriteCaret = pos + 1;
    ShowText(t, pos + 1);
    return true;
}

void TAppDateEdit::Step(int step)
{
    if (isReadOnly())
        return;
    // Only a whole date is stepped: an empty field stays empty and a text
    // being typed is left as typed (a date comes only from the clerk).
    const auto parsed = ParseTyped(text());
    if (!parsed || !parsed->isValid())
        return;
    QDate base = *parsed;
    const QString t = text();
    int part = 0;
    if (!t.contains(QRegularExpression(QStringLiteral("[./ \\-]"))) && t.size() == 8) {
        const int pos = cursorPosition();
        part = pos <= 2 ? 0 : pos <= 4 ? 1 : 2;
    } else {
        for (int i = 0; i < std::min<int>(cursorPosition(), t.size()); ++i)
            if (IsSeparator(t[i]))
                ++part;
        part = std::min(part, 2);
    }
    base = part == 0 ? base.addDays(step) : part == 1 ? base.addMonths(step) : base.addYears(step);
    setText(Shown(base));
    MarkInvalid(false);
    Store(base, true);
    setSelection(part * 3, part == 2 ? 4 : 2);
}

void TAppDateEdit::MarkInvalid(bool invalid)
{
    if (FInvalidShown == invalid)
        return;
    FInvalidShown = invalid;
    // The red frame is painted over the field rather than set by a style
    // sheet: taking a style sheet off again leaves the field with the
    // application's font instead of its window's (a scaled window).
    update();
    setToolTip(invalid ? kInvalidDateAdvice : QString());
}

bool TAppDateEdit::RefuseInvalid()
{
    if (HasValidText())
        return false;
    MarkInvalid(true);
    // The tip closes whenever the focus moves, so it is shown once the focus
    // is back in the field.
    auto tell = [this] { QToolTip::showText(mapToGlobal(QPoint(0, height())), kInvalidDateAdvice, this); };
    if (hasFocus()) {
        tell();
    } else if (!Refusing() || Refusing() == this) {
        Refusing() = this;
        QTimer::singleShot(0, this, [this, tell] {
            if (Refusing() == this)
                Refusing() = nullptr;
            if (isVisible() && isEnabled()) {
                setFocus(Qt::OtherFocusReason);
                tell();
            }
        });
    }
    return true;
}

QString TAppDateEdit::InvalidDateAdvice() { return kInvalidDateAdvice; }

TAppDateEdit* TAppDateEdit::InvalidIn(QWidget* window)
{
    if (!window)
        return nullptr;
    for (TAppDateEdit* edit : window->findChildren<TAppDateEdit*>())
        if (edit->isEnabled() && !edit->HasValidText() && OnShownOrTabPage(edit, window))
            return edit;
    return nullptr;
}

bool TAppDateEdit::RefuseInvalidIn(QWidget* window)
{
    TAppDateEdit* edit = InvalidIn(window);
    if (!edit)
        return false;
    // A field left on another page of the window: that page comes up.
    ShowPagesOf(edit, window);
    edit->RefuseInvalid();
    return true;
}

void TAppDateEdit::ShowCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    const auto parsed = ParseTyped(text());
    auto* popup = new TAppDatePopup(this, parsed && parsed->isValid() ? *parsed : FDate, !FRequired);
    connect(popup, &TAppDatePopup::Chosen, this, [this](const QDate& d) {
        setText(Shown(d));
        MarkInvalid(false);
        Store(d, true);
        setFocus(Qt::PopupFocusReason);
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    // The calendar takes the focus as the popup opens: focused after the
    // opening, the field would see an ordinary leave and refuse a wrong
    // text by taking the focus back from under the popup.
    popup->Calendar()->setFocus();
    popup->show();
}

void TAppDateEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
        Step(key == Qt::Key_Up ? 1 : -1);
        e->accept();
        return;
    }
    if ((key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && mods == Qt::NoModifier)) {
        ShowCalendar();
        e->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (RefuseInvalid()) {
            e->accept();  // the dialog's default button must not run on a text that is no date
            return;
        }
        setText(Shown(FDate));
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_Escape && text() != Shown(FDate)) {
        setText(Shown(FDate));
        MarkInvalid(false);
        QToolTip::hideText();
        e->accept();
        return;
    }
    const QString typed = e->text();
    if (typed.size() == 1 && !isReadOnly() && (mods & ~Qt::ShiftModifier) == Qt::NoModifier
        && (typed[0].isDigit() || IsSeparator(typed[0])) && Overwrite(typed[0])) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TAppDateEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    FOverwriteCaret = -1;
    // A click into a field that had not the focus takes the whole date, so
    // that what the clerk types next replaces it.
    if (e->reason() == Qt::MouseFocusReason && !text().isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (hasFocus() && !hasSelectedText())
                selectAll();
        });
}

void TAppDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A click elsewhere always takes the cursor there: what the clerk types
    // next belongs to the field he clicked, never to this one. The text
    // stays, marked, and a command that takes data refuses it and names
    // the field.
    if (e->reason() == Qt::MouseFocusReason && !HasValidText()) {
        MarkInvalid(true);
        return;
    }
    if (RefuseInvalid())
        return;
    if (const auto parsed = ParseTyped(text()); parsed) {
        Store(*parsed, true);
        setText(Shown(FDate));
    }
}

void TAppDateEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    if (!FInvalidShown)
        return;
    QPainter p(this);
    p.setPen(QPen(ErrorTextColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------

TAppNumberEdit::TAppNumberEdit(int decimals, QWidget* parent) : QLineEdit(parent), FDecimals(std::clamp(decimals, 0, 4))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9\\s\\x{00A0}]*([.,][0-9]{0,%1})?$").arg(FDecimals)), this));
    connect(this, &QLineEdit::inputRejected, this, [this] { InputRefused(); });
}

QString NumberRefusal(int decimals)
{
    // A Polish clerk may mean thousands by a point ("6.500"): the field
    // reads a point as the decimal comma, so it says why it took no more.
    return decimals <= 0
               ? QStringLiteral("W tym polu wpisuje się liczbę całkowitą - bez kropki i przecinka (tysiące bez odstępu "
                                "albo ze spacją, np. 6500).")
               : QStringLiteral("W tym polu mieszczą się najwyżej %1 po przecinku; kropka też oddziela tu część "
                                "ułamkową. Tysiące wpisz bez kropki (np. 6500).")
                     .arg(decimals == 1 ? QStringLiteral("1 cyfra") : QStringLiteral("%1 cyfry").arg(decimals));
}

std::optional<Currency> ReadNumberText(const QString& text, int decimals)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0));
    t.remove(u' ');
    const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]{0,%1})?|[.,][0-9]{1,%1})$").arg(std::clamp(decimals, 0, 4)));
    if (t.isEmpty() || !number.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    return Currency::parse(t);
}

void TAppNumberEdit::InputRefused()
{
    FLastRefusal = NumberRefusal(FDecimals);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), FLastRefusal, this);
    // A tip beside the field goes with the next move of the mouse: the
    // window's status line keeps the sentence until the clerk mends it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<TAppCodeForm*>(w)) {
            form->SetStatus(FLastRefusal, true);
            break;
        }
}

QString TAppNumberEdit::DisplayFormat() const
{
    const QString zeros = QString(FDecimals, u'0');
    return QStringLiteral(",0.") + zeros + QStringLiteral(";-,0.") + zeros;
}

bool TAppNumberEdit::IsEmpty() const { return !CurrencyValue().has_value(); }

std::optional<Currency> TAppNumberEdit::CurrencyValue() const
{
    QString t = text();
    t.remove(QChar(0x00A0));
    t.remove(u' ');
    if (t.trimmed().isEmpty())
        return std::nullopt;
    return Currency::parse(t);
}

double TAppNumberEdit::Value() const
{
    const auto v = CurrencyValue();
    return v ? v->toDouble() : 0.0;
}

void TAppNumberEdit::SetValue(Currency value)
{
    setText(hasFocus() ? FormatDisplayNumber(value, QStringLiteral("0.") + QString(FDecimals, u'0'))
                       : FormatDisplayNumber(value, DisplayFormat()));
}

void TAppNumberEdit::SetValue(double value) { SetValue(Currency::fromDouble(value)); }

void TAppNumberEdit::Clear() { clear(); }

void TAppNumberEdit::Reformat()
{
    const auto v = CurrencyValue();
    if (!v) {
        if (!text().isEmpty())
            clear();
        return;
    }
    SetValue(*v);
}

void TAppNumberEdit::focusInEvent(QFocusEvent* e)
{
    // A field whose amount was taken whole keeps it so when its window
    // becomes active again.
    const bool whole = !text().isEmpty() && selectedText() == text();
    QLineEdit::focusInEvent(e);
    Reformat();
    // Setting the plain text dropped the selection a line edit makes when
    // the clerk tabs in: without it the digits typed next would be refused
    // after the decimals instead of replacing the amount.
    const Qt::FocusReason reason = e->reason();
    if (whole || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        selectAll();
    FFocusedByMouse = reason == Qt::MouseFocusReason;
}

void TAppNumberEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    // A click that brings the cursor into a field holding no amount yet
    // selects its "0,00": the caret left before the zero would make 6500
    // typed there 65 000,00. A field with an amount keeps the caret where
    // the clerk clicked, to mend one digit.
    if (std::exchange(FFocusedByMouse, false) && e->button() == Qt::LeftButton) {
        const auto v = CurrencyValue();
        if (!v || v->isZero())
            selectAll();
    }
}

void TAppNumberEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    Reformat();
}
