#pragma once
// Parameters of a SQLite file that the connection creates when it is missing:
// the usual database of a core test, kept in the test's temporary folder.
#include "core/uDbConnectionConfig.h"

inline TDbConnectionParams NewSqliteParams(const QString& file)
{
    TDbConnectionParams p;
    p.Provider = QStringLiteral("SQLite");
    p.Database = file;
    p.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    return p;
}
