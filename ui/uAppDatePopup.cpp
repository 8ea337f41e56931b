/*
 * Builds a popup calendar under a field and reports one picked date. The grid, the today button
 * and the clear button all end in Choose, which closes the popup and then emits Chosen; the cancel
 * button only closes it, so no signal follows.
 */
#include "ui/uAppDatePopup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* AddButton(QWidget* parent, QHBoxLayout* row, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}
}  // namespace

TAppDatePopup::TAppDatePopup(QWidget* field, const QDate& shown, bool canClear) : QFrame(field, Qt::Popup)
{
    // The popup deletes itself after closing, so a pointer to it must not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(this);
    FCalendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));  // Polish month and day names
    FCalendar->setFirstDayOfWeek(Qt::Monday);
    FCalendar->setGridVisible(true);
    FCalendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    layout->addWidget(FCalendar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 4);
    layout->addLayout(row);
    connect(AddButton(this, row, QStringLiteral("Dziś")), &QPushButton::clicked, this,
            [this] { Choose(QDate::currentDate()); });
    QPushButton* clear = AddButton(this, row, QStringLiteral("Wyczyść"));
    clear->setEnabled(canClear);
    // Clearing takes the same path as picking a day, with a null date standing for "no date".
    connect(clear, &QPushButton::clicked, this, [this] { Choose(QDate()); });
    row->addStretch();
    connect(AddButton(this, row, QStringLiteral("Anuluj")), &QPushButton::clicked, this, &QWidget::close);
    // A mouse click raises clicked, while Enter on the selected day raises activated; both are
    // needed for mouse and keyboard use.
    connect(FCalendar, &QCalendarWidget::clicked, this, &TAppDatePopup::Choose);
    connect(FCalendar, &QCalendarWidget::activated, this, &TAppDatePopup::Choose);
    adjustSize();
}

void TAppDatePopup::Choose(const QDate& date)
{
    close();  // deleted later: the signal still reaches the field
    emit Chosen(date);
}
