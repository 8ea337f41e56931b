#pragma once
// Values on their way into and out of the database: named parameters and the
// readers of column values, whatever type the driver gave back. How each
// type is written and read is the data module's rule (core/uDataModule.h);
// repositories read rows through TDbRow (core/uDbRow.h), which uses these.

#include "base/uCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

// One named parameter. The name is written without the colon.
struct TSqlParam {
    QString Name;
    QVariant Value;

    TSqlParam(QString name, QVariant value) : Name(std::move(name)), Value(std::move(value)) {}
    TSqlParam(QString name, const QString& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, const char16_t* value) : Name(std::move(name)), Value(QString::fromUtf16(value)) {}
    TSqlParam(QString name, int value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, qint64 value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, bool value) : Name(std::move(name)), Value(value) {}
    // Other integer types (long, qsizetype, unsigned, short) as 64-bit values.
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, int> && !std::is_same_v<T, qint64> &&
                                               !std::is_same_v<T, char>,
                                           int> = 0>
    TSqlParam(QString name, T value) : Name(std::move(name)), Value(qlonglong(value))
    {
    }
    TSqlParam(QString name, const QDate& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, const QDateTime& value) : Name(std::move(name)), Value(value) {}
    TSqlParam(QString name, Currency value) : Name(std::move(name)), Value(QVariant::fromValue(value)) {}
    // A narrow literal would silently become a Boolean; write QStringLiteral.
    TSqlParam(QString name, const char* value) = delete;
};
using TSqlParams = QList<TSqlParam>;

// Builds a TSqlParams from parallel name and value lists; different lengths
// raise EArgumentException "Liczba nazw parametrów różni się od liczby wartości.".
TSqlParams MakeSqlParams(const QStringList& names, const QVariantList& values);

// --- Values for parameters ---
// NULL for an empty text (the storage rule for empty strings).
QVariant SqlTextOrNull(const QString& text);
// NULL for 0 (an id that is not given).
QVariant SqlIdOrNull(qint64 id);
// A Currency as a parameter value.
inline QVariant SqlCurrency(Currency value) { return QVariant::fromValue(value); }

// --- Reading column values (whatever the driver gave back) ---
// NULL reads as an empty text.
QString ReadString(const QVariant& v);
// NULL or a non-number reads as 0.
qint64 ReadInt64(const QVariant& v);
int ReadInt(const QVariant& v);
bool ReadBool(const QVariant& v);
// A money column, to the ten-thousandth: NULL reads as 0, a REAL (SQLite) is
// rounded to the nearest ten-thousandth, a decimal text (SQL Server) is read
// exactly. EConvertError for a text that is no amount.
Currency ReadCurrency(const QVariant& v);
// A sum of money, to whole grosze (halves away from zero): NULL reads as 0.
Currency ReadMoneySum(const QVariant& v);
// NULL or an unreadable text gives a null QDate. Reads QDate, QDateTime and
// ISO text ("yyyy-MM-dd", also with a time after it).
QDate ReadDate(const QVariant& v);
// NULL gives an invalid QDateTime. Reads QDateTime, QDate and ISO text.
QDateTime ReadDateTime(const QVariant& v);
// ReadDateTime of a stored text given as its UTF-8 bytes.
QDateTime ReadDateTimeUtf8(const char* text, int bytes);

// The text form of dates and times in SQLite.
QString SqliteDateText(const QDate& date);
QString SqliteDateTimeText(const QDateTime& time);
