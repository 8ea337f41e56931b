/*
 * Turns dates into text through Qt format strings; the forms without settings fetch the shared
 * ones and forward to the explicit forms. The month and year format is derived from the short date
 * format on each call, so it follows a changed setting.
 */
#include "base/uDateTexts.h"

#include <QList>
#include <QMutex>

namespace {

QMutex GSettingsLock;

TAppFormatSettings& Settings()
{
    static TAppFormatSettings settings;
    return settings;
}

}  // namespace

const TAppFormatSettings& AppFormatSettings()
{
    QMutexLocker lock(&GSettingsLock);
    return Settings();
}

void SetAppFormatSettings(const TAppFormatSettings& settings)
{
    QMutexLocker lock(&GSettingsLock);
    Settings() = settings;
}

QString FormatAppDate(const QDate& date)
{
    return FormatAppDate(date, AppFormatSettings());
}

QString FormatAppDate(const QDate& date, const TAppFormatSettings& settings)
{
    if (!date.isValid())
        return QString();
    return date.toString(settings.ShortDateFormat);
}

QString FormatAppDateTime(const QDateTime& time)
{
    return FormatAppDateTime(time, AppFormatSettings());
}

QString FormatAppDateTime(const QDateTime& time, const TAppFormatSettings& settings)
{
    if (!time.isValid())
        return QString();
    return time.toString(settings.ShortDateFormat + u' ' + settings.ShortTimeFormat);
}

bool IsDatePartLetter(QChar ch)
{
    const QChar u = ch.toUpper();
    return u == u'D' || u == u'M' || u == u'Y';
}

QString AppMonthYearFormat()
{
    return AppMonthYearFormat(AppFormatSettings());
}

QString AppMonthYearFormat(const TAppFormatSettings& settings)
{
    const QString& format = settings.ShortDateFormat;
    QList<QString> tokens;
    qsizetype i = 0;
    // Cuts the format into runs of one repeated date letter and runs of anything else:
    // "dd.MM.yyyy" gives "dd", ".", "MM", ".", "yyyy".
    while (i < format.size()) {
        const QChar first = format[i];
        qsizetype j = i + 1;
        if (IsDatePartLetter(first)) {
            while (j < format.size() && format[j].toUpper() == first.toUpper())
                ++j;
        } else {
            while (j < format.size() && !IsDatePartLetter(format[j]))
                ++j;
        }
        tokens << format.mid(i, j - i);
        i = j;
    }
    auto isDatePart = [](const QString& token) { return !token.isEmpty() && IsDatePartLetter(token[0]); };
    qsizetype day = -1;
    // Searched from the end, so with several day runs just the last one is removed.
    for (qsizetype k = tokens.size() - 1; k >= 0; --k)
        if (tokens[k][0].toUpper() == u'D') {
            day = k;
            break;
        }
    // The separator after the day is preferred. In "yyyy-MM-dd" nothing follows the day, so the
    // dash before it goes, and the index drops from 4 to 3 to stay on "dd".
    if (day >= 0) {
        if (day + 1 < tokens.size() && !isDatePart(tokens[day + 1])) {
            tokens.removeAt(day + 1);
        } else if (day > 0 && !isDatePart(tokens[day - 1])) {
            tokens.removeAt(day - 1);
            --day;
        }
        tokens.removeAt(day);
    }
    const QString result = tokens.join(QString());
    const QString upper = result.toUpper();
    // "dd.MM" is cut down to "MM", which has no year, so the fixed format replaces it.
    if (!upper.contains(u'M') || !upper.contains(u'Y'))
        return QStringLiteral("MM/yyyy");
    return result;
}
