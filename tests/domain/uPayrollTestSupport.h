#pragma once
// Readable gtest output for the money type and Qt texts in the payroll tests.

#include "core/uCurrency.h"

#include <QDate>
#include <QString>
#include <ostream>

inline void PrintTo(const Currency& value, std::ostream* os)
{
    *os << value.toString(4).toStdString();
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QDate& value, std::ostream* os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(empty date)"));
}
QT_END_NAMESPACE
