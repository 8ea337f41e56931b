#include "ui/uAppEditors.h"

#include "ui/uAppGrid.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace {
// The value the edit holds while empty; it shows as a blank.
const QDate kEmptyDate(1899, 12, 30);
}  // namespace

TAppDateEdit::TAppDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setLocale(QLocale(QLocale::Polish, QLocale::Poland));  // Polish month and day names in the calendar
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kEmptyDate);
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmptyDate);
    if (calendarWidget()) {
        calendarWidget()->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    }
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) {
        if (!FSetting)
            emit DateEdited(Date());
    });
}

QDate TAppDateEdit::Date() const
{
    const QDate d = date();
    return d == kEmptyDate ? QDate() : d;
}

void TAppDateEdit::SetDate(const QDate& d)
{
    FSetting = true;
    setDate(d.isValid() ? d : kEmptyDate);
    FSetting = false;
}

void TAppDateEdit::Clear() { SetDate(QDate()); }

void TAppDateEdit::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier
        && (IsEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        setDate(kEmptyDate);
        e->accept();
        return;
    }
    if (IsEmpty() && e->text().size() == 1 && e->text()[0].isDigit()) {
        // Typing into an empty edit starts from today.
        setDate(QDate::currentDate());
        selectAll();
    }
    QDateEdit::keyPressEvent(e);
}

void TAppDateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
}

// ---------------------------------------------------------------------------

TAppNumberEdit::TAppNumberEdit(int decimals, QWidget* parent) : QLineEdit(parent), FDecimals(std::clamp(decimals, 0, 4))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9\\s\\x{00A0}]*([.,][0-9]{0,%1})?$").arg(FDecimals)), this));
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
    QLineEdit::focusInEvent(e);
    Reformat();
}

void TAppNumberEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    Reformat();
}
