#pragma once
// A fresh SQLite database in a temporary folder with the schema of the
// users, companies and session modules, for the tests of this folder.

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace UserTests {

// The modules of this folder in the program-wide registry (the session lock
// and the repositories find their steps there), registered once per run.
inline void EnsureGlobalSteps()
{
    static const bool done = [] {
        auto& m = TDbMigrator::Global();
        if (!m.HasModule(QStringLiteral("Uzytkownicy")))
            RegisterUserSchemaSteps(m);
        if (!m.HasModule(QStringLiteral("Firmy")))
            RegisterCompanySchemaSteps(m);
        if (!m.HasModule(QStringLiteral("UzytkownicySesje")))
            RegisterUserSessionSchemaSteps(m);
        return true;
    }();
    (void)done;
}

inline std::unique_ptr<TdmDatabase> Connect(const QString& fileName)
{
    auto db = std::make_unique<TdmDatabase>();
    if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + fileName))
        ADD_FAILURE() << db->LastError().toStdString();
    return db;
}

struct TestDatabase {
    QTemporaryDir Dir;
    QString FileName;
    std::unique_ptr<TdmDatabase> Db;

    explicit TestDatabase(bool migrate = true)
    {
        EnsureGlobalSteps();
        FileName = Dir.filePath(QStringLiteral("Pelvo.db"));
        Db = Connect(FileName);
        if (migrate) {
            QString error;
            for (const char16_t* module : {u"Uzytkownicy", u"Firmy", u"UzytkownicySesje"})
                if (!TDbMigrator::Global().MigrateModule(Db.get(), QString::fromUtf16(module), error))
                    ADD_FAILURE() << error.toStdString();
        }
    }
};

}  // namespace UserTests
