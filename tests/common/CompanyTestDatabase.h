#pragma once
// A test's own SQLite file with the company tables and one company (id 1),
// the ground the payer's declarations and sendings stand on.

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Called from a fixture's SetUp: a failure ends the set-up there.
inline void OpenCompanyTestDatabase(TdmDatabase& db, const QTemporaryDir& dir, const QString& fileName,
                                    const QString& companyName, const QString& nip)
{
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(fileName)));
    TDbMigrator migrator;
    RegisterCompanySchemaSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(&db, error)) << error.toStdString();
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :nazwa, :nazwa, :nip)"),
               {{QStringLiteral("nazwa"), companyName}, {QStringLiteral("nip"), nip}});
}
