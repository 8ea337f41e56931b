#pragma once
// The rows of an executed statement, read by column name:
//
//   TDbRow row = db.Select(Companies.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}});
//   while (row.Next())
//       list.append({row.Int(u"id"), row.Text(u"nazwa"), row.Money(u"kwota")});
//
// Names are the columns of the result (the alias after AS, or the bare column
// name of alias.column), compared without regard to letter case. A name the
// result does not have raises EDatabaseError naming it, with the statement in
// its details. The getters read the way the data module's rule says
// (core/uDataModule.h): NULL texts as empty, NULL numbers as 0, NULL dates as
// a null QDate, money to the ten-thousandth, sums of money to whole grosze.

#include "base/uCurrency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

class TDbRow {
public:
    // Takes over an executed (or a prepared, to be executed later) query.
    explicit TDbRow(QSqlQuery query);
    TDbRow(TDbRow&&) noexcept = default;
    TDbRow& operator=(TDbRow&&) noexcept = default;
    TDbRow(const TDbRow&) = delete;
    TDbRow& operator=(const TDbRow&) = delete;

    // Moves to the next row; false after the last one.
    bool Next();
    // Releases the result while the object lives on (a prepared statement
    // that is executed again, or SQL Server's one open result).
    void Finish();
    // The query itself, to bind and execute a prepared statement again.
    QSqlQuery& Query() { return FQuery; }

    bool IsNull(QStringView column) const;
    QVariant Value(QStringView column) const;
    QString Text(QStringView column) const;
    int Int(QStringView column) const;
    qint64 Int64(QStringView column) const;
    // Any value other than 0 is true.
    bool Bool(QStringView column) const;
    // A money column, to the ten-thousandth.
    Currency Money(QStringView column) const;
    // A sum of money (SqlMoneySum), to whole grosze.
    Currency MoneySum(QStringView column) const;
    // A business date: the day, a time of day cut off.
    QDate Date(QStringView column) const;
    QDateTime DateTime(QStringView column) const;
    QByteArray Blob(QStringView column) const;

private:
    int Index(QStringView column) const;

    QSqlQuery FQuery;
    // The column names of the result, filled at the first read.
    mutable QStringList FColumns;
    // The column found last: the next read usually asks for the one after it.
    mutable int FLastIndex = -1;
    // For each column the first one of the same name, letter case aside.
    mutable QList<int> FFirstOfName;
    // The columns asked for, in the order asked in the rows before: a reader
    // asks for the same ones in the same order in every row, whatever the
    // order of the statement.
    mutable QList<int> FAsked;
    mutable int FAsk = 0;
};
