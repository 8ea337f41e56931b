#include "core/uDbValues.h"

#include "base/uException.h"

#include <QHash>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

QVariant SqlTextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant SqlIdOrNull(qint64 id)
{
    return id == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(id));
}

QString ReadString(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

qint64 ReadInt64(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    if (ok)
        return r;
    const QString s = v.toString().trimmed();
    return s.toLongLong(&ok);
}

int ReadInt(const QVariant& v) { return int(ReadInt64(v)); }

bool ReadBool(const QVariant& v) { return ReadInt64(v) != 0; }

Currency ReadCurrency(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Currency::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::fromDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return Currency();
    if (auto c = Currency::parse(s))
        return *c;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return Currency::fromDouble(d);
    throw EConvertError(QStringLiteral("Wartość \"%1\" odczytana z bazy danych nie jest kwotą.").arg(s));
}

QDate ReadDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    if (s.size() < 10)
        return QDate();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

namespace {

// The character at i of a string or of stored UTF-8 bytes, as a code unit.
char16_t CodeAt(const QString& text, qsizetype i) { return text[i].unicode(); }
char16_t CodeAt(const char* text, qsizetype i) { return char16_t(static_cast<unsigned char>(text[i])); }

// The digits of text[from, from + count) as a number; ok becomes false for
// anything but ASCII digits.
template <typename Text>
int Digits(const Text& text, int from, int count, bool& ok)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = CodeAt(text, i);
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The stored forms SqliteDateTimeText writes and older rows hold:
// "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd HH:mm",
// read by hand into the wall-clock day and time. False for any other text
// (of n code units).
template <typename Text>
bool ParseStoredWallClock(const Text& s, qsizetype n, QDate& day, QTime& time)
{
    if (n != 16 && n != 19 && n != 23)
        return false;
    if (CodeAt(s, 4) != u'-' || CodeAt(s, 7) != u'-' || CodeAt(s, 10) != u' ' || CodeAt(s, 13) != u':' ||
        (n >= 19 && CodeAt(s, 16) != u':') || (n == 23 && CodeAt(s, 19) != u'.'))
        return false;
    bool ok = true;
    day = QDate(Digits(s, 0, 4, ok), Digits(s, 5, 2, ok), Digits(s, 8, 2, ok));
    const int hour = Digits(s, 11, 2, ok), minute = Digits(s, 14, 2, ok);
    const int second = n >= 19 ? Digits(s, 17, 2, ok) : 0;
    const int ms = n == 23 ? Digits(s, 20, 3, ok) : 0;
    if (!ok || !day.isValid() || !QTime::isValid(hour, minute, second, ms))
        return false;
    time = QTime(hour, minute, second, ms);
    return true;
}

// What the wall-clock texts of the storage meant before: Qt's own parse in
// local time, which asks the C library for the zone's rules (and so the
// system's zone file) on every value.
QDateTime ParseLocalTimeText(const QString& s)
{
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid())
        return t.toLocalTime();
    const QDate d = ReadDate(s);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// The local offset from UTC of whole days, asked of the C library once per
// day and thread and kept. A day on which the offset changes (a change to or
// from summer time: an hour missing or repeated) is not kept, so its times
// are read the slow way, exactly as before. The offsets are forgotten when
// TZ changes and after a minute, so that a zone changed while the program
// runs is followed as the C library follows it.
class TLocalDayOffsets {
public:
    // True with the day's offset in seconds when it holds all day long.
    bool Steady(const QDate& day, int& offset)
    {
        Refresh();
        const qint64 key = day.toJulianDay();
        auto found = FOffsets.constFind(key);
        if (found == FOffsets.cend()) {
            const QDateTime first = day.startOfDay();
            const QDateTime last(day, QTime(23, 59, 59, 999));
            const bool steady = first.isValid() && last.isValid() && first.time() == QTime(0, 0) &&
                                first.offsetFromUtc() == last.offsetFromUtc();
            found = FOffsets.insert(key, steady ? first.offsetFromUtc() : NotSteady);
        }
        offset = *found;
        return offset != NotSteady;
    }

private:
    static constexpr int NotSteady = 1 << 30;

    void Refresh()
    {
        const char* tz = std::getenv("TZ");
        const std::string zone = tz ? std::string(tz) : std::string(1, '\0');
        const auto now = std::chrono::steady_clock::now();
        if (zone == FZone && now - FSince < std::chrono::minutes(1))
            return;
        FOffsets.clear();
        FZone = zone;
        FSince = now;
    }

    QHash<qint64, int> FOffsets;
    std::string FZone;
    std::chrono::steady_clock::time_point FSince;
};

thread_local TLocalDayOffsets LocalDayOffsets;

}  // namespace

QDateTime ReadDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    // A stored time of a day whose offset holds all day is that wall clock at
    // that offset: the same instant, day and time of day as the local time
    // Qt's parse gives, without its zone lookup per value (a list of
    // thousands of rows reads two stamps a row).
    QDate day;
    QTime time;
    int offset = 0;
    if (ParseStoredWallClock(s, s.size(), day, time) && LocalDayOffsets.Steady(day, offset))
        return QDateTime(day, time, Qt::OffsetFromUTC, offset);
    return ParseLocalTimeText(s);
}

QDateTime ReadDateTimeUtf8(const char* text, int bytes)
{
    // A stored form begins and ends with a digit, so it has nothing to trim
    // and its bytes are its characters: read as the text would be.
    QDate day;
    QTime time;
    int offset = 0;
    if (ParseStoredWallClock(text, bytes, day, time) && LocalDayOffsets.Steady(day, offset))
        return QDateTime(day, time, Qt::OffsetFromUTC, offset);
    return ReadDateTime(QVariant(QString::fromUtf8(text, bytes)));
}

QString SqliteDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqliteDateTimeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

TSqlParams MakeSqlParams(const QStringList& names, const QVariantList& values)
{
    if (names.size() != values.size())
        throw EArgumentException(QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    TSqlParams params;
    params.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        params.append(TSqlParam(names[i], values[i]));
    return params;
}

Currency ReadMoneySum(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Straight from the binary sum to whole grosze: rounding it to the
        // ten-thousandth first could move a drifted value onto a half grosz.
        const double grosze = std::round(v.toDouble() * 100.0);
        if (!std::isfinite(grosze) || std::fabs(grosze) > 9.0e16)
            throw EConvertError(QStringLiteral("Suma odczytana z bazy danych nie mieści się w zakresie kwot."));
        return Currency::fromRaw(qint64(grosze) * (Currency::Scale / 100));
    }
    default:
        return Currency::fromRaw(RoundHalfAwayFromZero(ReadCurrency(v).raw(), Currency::Scale / 100));
    }
}
