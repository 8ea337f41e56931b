#pragma once
// The connection to the "master" database of a SQL Server on which the
// database operations run their statements. The operations see it through
// this small interface so that the exact statements and their parameters can
// be checked without a server; the program connects through the data module
// (ODBC, FreeTDS).

#include "core/uDbConnectionConfig.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Named parameters of a statement, in the order they are bound; every value
// is a text (bound as a Unicode string).
using TMasterParams = QList<QPair<QString, QString>>;

// One row of a result, read by column name (without regard to case) or
// position.
struct TMasterRow {
    QStringList Columns;
    QVariantList Values;
    QVariant Value(const QString& column) const;
};

class IDbMasterConnection {
public:
    virtual ~IDbMasterConnection() = default;
    // The rows of a statement that returns them (the first result).
    virtual QList<TMasterRow> Open(const QString& sql, const TMasterParams& params) = 0;
    // Runs a statement without rows.
    virtual void Execute(const QString& sql, const TMasterParams& params) = 0;
};

// Opens a connection to "master" of the server the parameters name; raises
// with the reason when it cannot.
using TDbMasterConnector = std::function<std::unique_ptr<IDbMasterConnection>(const TDbConnectionParams& params)>;

// The connector the operations use: the data module's ODBC connection by
// default; the tests put a fake in.
TDbMasterConnector& DbMasterConnector();
// The data module's connection (what DbMasterConnector() starts with).
std::unique_ptr<IDbMasterConnection> ConnectToMaster(const TDbConnectionParams& params);
