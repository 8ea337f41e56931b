#pragma once
// The money literal of the tests, M("1234.56"), and readable gtest output of
// amounts, dates and texts.

#include "base/uCurrency.h"

#include <QDate>
#include <QString>
#include <ostream>

inline Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

inline void PrintTo(const Currency& value, std::ostream* os) { *os << value.toString(4).toStdString(); }

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

inline void PrintTo(const QDate& value, std::ostream* os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(empty date)"));
}
QT_END_NAMESPACE
