#pragma once
// Display texts of dates: every window, printout and message shows dates and
// times through these functions, so that a date looks the same everywhere and
// a missing date shows as an empty text.
//
// The formats are Qt date-format strings. The program's settings are the
// Polish ones (short date "dd.MM.yyyy", short time "HH:mm"); each function has
// a form that takes explicit settings.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

struct TAppFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString ShortTimeFormat = QStringLiteral("HH:mm");
};

// The settings the program uses.
const TAppFormatSettings& AppFormatSettings();
void SetAppFormatSettings(const TAppFormatSettings& settings);

// The date in the short date format; empty for a null date.
QString FormatAppDate(const QDate& date);
QString FormatAppDate(const QDate& date, const TAppFormatSettings& settings);
// Short date, a blank, short time; empty for an invalid date-time.
QString FormatAppDateTime(const QDateTime& time);
QString FormatAppDateTime(const QDateTime& time, const TAppFormatSettings& settings);
// A display format of a month and a year derived from the short date format
// by removing the day and one separator next to it ("dd.MM.yyyy" gives
// "MM.yyyy"); "MM/yyyy" when no month or no year remains.
QString AppMonthYearFormat();
QString AppMonthYearFormat(const TAppFormatSettings& settings);
// D, M and Y in either letter case.
bool IsDatePartLetter(QChar ch);
