#include "core/uDbRow.h"

#include "core/uDataModule.h"

#include <QSqlRecord>

TDbRow::TDbRow(QSqlQuery query) : FQuery(std::move(query)) {}

bool TDbRow::Next()
{
    FAsk = 0;
    return FQuery.next();
}

void TDbRow::Finish()
{
    FQuery.finish();
}

int TDbRow::Index(QStringView column) const
{
    if (FColumns.isEmpty()) {
        const QSqlRecord record = FQuery.record();
        for (int i = 0; i < record.count(); ++i)
            FColumns << record.fieldName(i);
        // A name given twice (letter case aside) always means its first column.
        FFirstOfName.resize(FColumns.size());
        for (int i = 0; i < FColumns.size(); ++i) {
            FFirstOfName[i] = i;
            for (int j = 0; j < i; ++j)
                if (FColumns[i].size() == FColumns[j].size() &&
                    FColumns[i].compare(FColumns[j], Qt::CaseInsensitive) == 0) {
                    FFirstOfName[i] = j;
                    break;
                }
        }
    }
    // Readers ask for the columns spelled as written in the statement, in
    // the order they asked in the row before or in the order of the
    // statement: those two are tried first, then an exact match anywhere,
    // and only then one regardless of letter case (a row has a few dozen
    // columns at most: no hashing).
    if (FAsk < FAsked.size() && column == FColumns[FAsked[FAsk]]) {
        FLastIndex = FAsked[FAsk++];
        return FFirstOfName[FLastIndex];
    }
    const int count = int(FColumns.size());
    const int next = FLastIndex + 1 < count ? FLastIndex + 1 : 0;
    int found = count > 0 && column == FColumns[next] ? next : -1;
    for (int i = 0; found < 0 && i < count; ++i)
        if (column == FColumns[i])
            found = i;
    if (found >= 0) {
        if (FAsk < FAsked.size())
            FAsked[FAsk] = found;
        else
            FAsked.append(found);
        ++FAsk;
        FLastIndex = found;
        return FFirstOfName[found];
    }
    for (int i = 0; i < count; ++i)
        if (column.compare(FColumns[i], Qt::CaseInsensitive) == 0)
            return FLastIndex = i;
    RaiseDatabaseError(
        EDatabaseError(QStringLiteral("Błąd odczytu z bazy danych: wynik zapytania nie ma kolumny %1.").arg(column),
                       FQuery.lastQuery()));
}

QVariant TDbRow::Value(QStringView column) const
{
    return FQuery.value(Index(column));
}

bool TDbRow::IsNull(QStringView column) const
{
    const QVariant v = Value(column);
    return !v.isValid() || v.isNull();
}

QString TDbRow::Text(QStringView column) const { return ReadString(Value(column)); }
int TDbRow::Int(QStringView column) const { return ReadInt(Value(column)); }
qint64 TDbRow::Int64(QStringView column) const { return ReadInt64(Value(column)); }
bool TDbRow::Bool(QStringView column) const { return ReadBool(Value(column)); }
Currency TDbRow::Money(QStringView column) const { return ReadCurrency(Value(column)); }
Currency TDbRow::MoneySum(QStringView column) const { return ReadMoneySum(Value(column)); }
QDate TDbRow::Date(QStringView column) const { return ReadDate(Value(column)); }
QDateTime TDbRow::DateTime(QStringView column) const { return ReadDateTime(Value(column)); }

QByteArray TDbRow::Blob(QStringView column) const
{
    const QVariant v = Value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}
