#include "core/uDbValues.h"

#include "base/uException.h"

#include <cmath>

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

QDateTime ReadDateTime(const QVariant& v)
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
