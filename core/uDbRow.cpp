#include "core/uDbRow.h"

#include "core/uDataModule.h"

#include <QSqlRecord>

TDbRow::TDbRow(QSqlQuery query) : FQuery(std::move(query)) {}

bool TDbRow::Next()
{
    return FQuery.next();
}

void TDbRow::Finish()
{
    FQuery.finish();
}

int TDbRow::Index(const QString& column) const
{
    if (FColumns.isEmpty()) {
        const QSqlRecord record = FQuery.record();
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i).toLower();
            if (!FColumns.contains(name))
                FColumns.insert(name, i);
        }
    }
    const auto it = FColumns.constFind(column.toLower());
    if (it == FColumns.constEnd())
        RaiseDatabaseError(EDatabaseError(
            QStringLiteral("Błąd odczytu z bazy danych: wynik zapytania nie ma kolumny %1.").arg(column),
            FQuery.lastQuery()));
    return *it;
}

QVariant TDbRow::Value(const QString& column) const
{
    return FQuery.value(Index(column));
}

bool TDbRow::IsNull(const QString& column) const
{
    const QVariant v = Value(column);
    return !v.isValid() || v.isNull();
}

QString TDbRow::Text(const QString& column) const { return ReadString(Value(column)); }
int TDbRow::Int(const QString& column) const { return ReadInt(Value(column)); }
qint64 TDbRow::Int64(const QString& column) const { return ReadInt64(Value(column)); }
bool TDbRow::Bool(const QString& column) const { return ReadBool(Value(column)); }
Currency TDbRow::Money(const QString& column) const { return ReadCurrency(Value(column)); }
Currency TDbRow::MoneySum(const QString& column) const { return ReadMoneySum(Value(column)); }
QDate TDbRow::Date(const QString& column) const { return ReadDate(Value(column)); }
QDateTime TDbRow::DateTime(const QString& column) const { return ReadDateTime(Value(column)); }

QByteArray TDbRow::Blob(const QString& column) const
{
    const QVariant v = Value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}
