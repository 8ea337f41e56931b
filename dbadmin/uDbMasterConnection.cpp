/*
 * Implements the master connection on top of the data module. The constructor connects or throws,
 * so an existing object is a connected one, and the connection ends with the object. Statements go
 * to the module's database object with their parameters converted, and rows come back as plain
 * copies.
 */
#include "dbadmin/uDbMasterConnection.h"

#include "base/uException.h"
#include "core/uDataModule.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class TDataModuleMaster final : public IDbMasterConnection {
public:
    explicit TDataModuleMaster(const TDbConnectionParams& params)
    {
        TDbConnectionParams p = params;
        p.Database = QStringLiteral("master");
        // Login data left in the parameters must not accompany Windows authentication.
        if (p.WindowsAuthentication) {
            p.UserName.clear();
            p.Password.clear();
        }
        if (!FDb.Connect(p))
            throw Exception(FDb.LastError());
    }

    QList<TMasterRow> Open(const QString& sql, const TMasterParams& params) override
    {
        QSqlQuery query = FDb.OpenQuery(sql, ToSql(params));
        // All rows are copied before returning, so the query is finished and the next statement
        // can use the connection.
        QList<TMasterRow> rows;
        while (query.next()) {
            TMasterRow row;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                row.Columns << record.fieldName(i);
                row.Values << query.value(i);
            }
            rows << row;
        }
        query.finish();
        return rows;
    }

    void Execute(const QString& sql, const TMasterParams& params) override { FDb.ExecSQL(sql, ToSql(params)); }

private:
    static TSqlParams ToSql(const TMasterParams& params)
    {
        TSqlParams out;
        for (const auto& [name, value] : params)
            out.append(TSqlParam(name, value));
        return out;
    }

    TdmDatabase FDb;
};

}  // namespace

// The first matching column wins; an unknown one gives an invalid QVariant, which reads as empty
// text or 0.
QVariant TMasterRow::Value(const QString& column) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return Values.value(i);
    return {};
}

std::unique_ptr<IDbMasterConnection> ConnectToMaster(const TDbConnectionParams& params)
{
    return std::make_unique<TDataModuleMaster>(params);
}

TDbMasterConnector& DbMasterConnector()
{
    static TDbMasterConnector connector = ConnectToMaster;
    return connector;
}
