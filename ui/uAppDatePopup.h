#pragma once
// The calendar a date field opens below itself: the month grid, "Dziś" for
// today, "Wyczyść" to empty a date that may be empty, and "Anuluj" (or
// Escape) to close it with nothing changed.

#include <QDate>
#include <QFrame>

class QCalendarWidget;

class TAppDatePopup : public QFrame {
    Q_OBJECT
public:
    // Shows the month of the date given (today when it is null); without
    // canClear "Wyczyść" is there but disabled.
    TAppDatePopup(QWidget* field, const QDate& shown, bool canClear);
    QCalendarWidget* Calendar() const { return FCalendar; }
signals:
    // A day picked, today, or a null date for "Wyczyść"; the popup closes.
    void Chosen(const QDate& date);
private:
    void Choose(const QDate& date);
    QCalendarWidget* FCalendar = nullptr;
};
