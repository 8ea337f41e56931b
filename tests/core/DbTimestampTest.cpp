// Stored timestamps read back: the storage's wall-clock texts give the same
// instant, day, time of day and offset as Qt's own parse in local time did,
// in zones with and without summer time, on the days the clock changes and
// for texts that are no stored form.

#include "core/uDbValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// How the texts were read before: Qt's parse in local time.
QDateTime QtLocalParse(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid())
        return t.toLocalTime();
    const QDate d = ReadDate(v);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// Sets the process's zone for one test and puts the old one back.
class TZoneScope {
public:
    explicit TZoneScope(const QByteArray& zone) : FHad(qEnvironmentVariableIsSet("TZ")), FOld(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TZoneScope()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool FHad;
    QByteArray FOld;
};

// The fields a caller sees of a read time: validity, the instant, the wall
// clock, the offset and the text written back to SQLite.
std::string Seen(const QDateTime& t)
{
    if (!t.isValid())
        return "invalid";
    return QStringLiteral("%1 | %2 | offset %3 | %4")
        .arg(t.toMSecsSinceEpoch())
        .arg(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
        .arg(t.offsetFromUtc())
        .arg(SqliteDateTimeText(t))
        .toStdString();
}

}  // namespace

TEST(DbTimestamp, ReadsAsQtsLocalParseInEveryZoneAndOnTheDaysTheClockChanges)
{
    const QVariant values[] = {
        // stored forms, winter and summer, with and without milliseconds
        QStringLiteral("2026-01-15 08:30:00.000"),
        QStringLiteral("2026-07-15 08:30:12.345"),
        QStringLiteral("2026-07-15 08:30:12"),
        QStringLiteral("2026-07-15 08:30"),
        QStringLiteral("2024-02-29 23:59:59.999"),
        QStringLiteral("2026-12-31 00:00:00.000"),
        QStringLiteral("1999-12-31 23:59:59.000"),
        QStringLiteral("  2026-05-04 10:00:00.001 "),
        // Warsaw: spring forward 2026-03-29 02:00 -> 03:00, fall back 2026-10-25 03:00 -> 02:00
        QStringLiteral("2026-03-29 01:59:59.999"),
        QStringLiteral("2026-03-29 02:00:00.000"),
        QStringLiteral("2026-03-29 02:30:00.000"),
        QStringLiteral("2026-03-29 03:00:00.000"),
        QStringLiteral("2026-03-28 23:30:00.000"),
        QStringLiteral("2026-03-30 00:30:00.000"),
        QStringLiteral("2026-10-25 01:59:59.999"),
        QStringLiteral("2026-10-25 02:00:00.000"),
        QStringLiteral("2026-10-25 02:30:00.000"),
        QStringLiteral("2026-10-25 03:00:00.000"),
        QStringLiteral("2026-10-24 23:59:59.999"),
        QStringLiteral("2026-10-26 00:00:00.000"),
        // São Paulo's clock moved at midnight (2018-11-04 00:00 -> 01:00)
        QStringLiteral("2018-11-04 00:30:00.000"),
        QStringLiteral("2018-11-03 23:59:59.999"),
        // Lord Howe moves by half an hour (2026-04-05 02:00 -> 01:30)
        QStringLiteral("2026-04-05 01:45:00.000"),
        // other forms: ISO with a zone or without, a date alone
        QStringLiteral("2026-06-01T10:00:00Z"),
        QStringLiteral("2026-06-01T10:00:00.250+02:00"),
        QStringLiteral("2026-06-01T10:00:00"),
        QStringLiteral("2026-06-01"),
        QStringLiteral("2026-06-01 7:05:00"),
        // not times
        QString(),
        QStringLiteral(""),
        QStringLiteral("   "),
        QStringLiteral("abc"),
        QStringLiteral("2026-02-30 10:00:00.000"),
        QStringLiteral("2026-13-01 10:00:00.000"),
        QStringLiteral("2026-01-01 24:00:00.000"),
        QStringLiteral("2026-01-01 10:60:00.000"),
        QStringLiteral("2026-01-01 10:00:00.5"),
        QStringLiteral("2026-01-01x10:00:00.000"),
        QStringLiteral("２０２６-01-01 10:00:00.000"),
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(QDate(2026, 3, 29)),
        QVariant(QDateTime(QDate(2026, 3, 29), QTime(12, 0))),
    };
    for (const QByteArray zone : {QByteArray("UTC"), QByteArray("Europe/Warsaw"), QByteArray("America/Sao_Paulo"),
                                  QByteArray("Australia/Lord_Howe")}) {
        SCOPED_TRACE(zone.toStdString());
        const TZoneScope scope(zone);
        // Twice: the second round reads the days the first one kept.
        for (int round = 0; round < 2; ++round)
            for (const QVariant& v : values) {
                SCOPED_TRACE(v.toString().toStdString());
                const QDateTime read = ReadDateTime(v);
                const QDateTime before = QtLocalParse(v);
                EXPECT_EQ(Seen(read), Seen(before));
                EXPECT_EQ(read, before);
            }
    }
}

// A time kept of a day in one zone is not given in another: the zone the
// program runs in may change while it runs.
TEST(DbTimestamp, FollowsAChangeOfTheZone)
{
    const QVariant stored = QStringLiteral("2026-07-15 08:30:00.000");
    QDateTime inUtc, inWarsaw;
    {
        const TZoneScope scope("UTC");
        inUtc = ReadDateTime(stored);
    }
    {
        const TZoneScope scope("Europe/Warsaw");
        inWarsaw = ReadDateTime(stored);
    }
    EXPECT_EQ(inUtc.toMSecsSinceEpoch() - inWarsaw.toMSecsSinceEpoch(), 2 * 3600 * 1000);
    EXPECT_EQ(inWarsaw.time(), QTime(8, 30));
}
