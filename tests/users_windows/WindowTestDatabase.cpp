/*
 * Builds a throwaway SQLite database for the window tests. The constructor registers the schema
 * steps, connects, migrates the three modules and only then puts the users repository on that
 * connection. The helpers read and write through the same connection, except for session locks,
 * which each get their own connection to the same file. Problems with connecting or migrating are
 * reported as non-fatal test failures, so the code after them still runs.
 */
#include "WindowTestDatabase.h"

#include "core/uCompany.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"

#include <gtest/gtest.h>

namespace {

// The migrator is global to the process, so the static initializer runs this once however many
// fixtures are built. HasModule skips a module that other code has registered already.
void EnsureGlobalSteps()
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

// The returned pointer is never null: a failed connection marks the test as failed but is still
// handed back.
std::shared_ptr<TdmDatabase> Connect(const QString& fileName)
{
    auto db = std::make_shared<TdmDatabase>();
    if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + fileName))
        ADD_FAILURE() << db->LastError().toStdString();
    return db;
}

}  // namespace

TWindowTestDatabase::TWindowTestDatabase()
{
    EnsureGlobalSteps();
    FileName = Dir.filePath(QStringLiteral("Pelvo.db"));
    Db = Connect(FileName);
    QString error;
    for (const char16_t* module : {u"Uzytkownicy", u"Firmy", u"UzytkownicySesje"})
        if (!TDbMigrator::Global().MigrateModule(Db.get(), QString::fromUtf16(module), error))
            ADD_FAILURE() << error.toStdString();
    Users = std::make_unique<TUserRepository>(Db.get());
}

TWindowTestDatabase::~TWindowTestDatabase()
{
    // The repository holds a plain pointer to Db, so it has to go first. Dir is a member and is
    // removed after this body, when this object no longer holds the file open.
    Users.reset();
    Db.reset();
}

TUser TWindowTestDatabase::AddUser(const QString& login, const QString& password, bool admin, const QString& fullName)
{
    TUser u;
    u.Login = login;
    u.FullName = fullName;
    u.IsAdmin = admin;
    u.SetPassword(password);
    Users->Save(u);
    return u;
}

std::shared_ptr<TUserSessionLock> TWindowTestDatabase::OpenLock(const QString& computerName)
{
    // The lock keeps its connection alive for as long as it lives.
    std::shared_ptr<TdmDatabase> connection = Connect(FileName);
    auto lock = std::make_shared<TUserSessionLock>(connection.get(), QStringLiteral("QIR_PELVO"), computerName);
    // The deleter owns both the lock and its connection. It releases the lock first, because the
    // lock was built on a plain pointer to that connection.
    return std::shared_ptr<TUserSessionLock>(lock.get(), [lock, connection](TUserSessionLock*) mutable {
        lock.reset();
        connection.reset();
    });
}

qint32 TWindowTestDatabase::AddCompany(const QString& shortName, const QString& email)
{
    TCompanyRepository companies(Db.get());
    TCompany c = NewCompany(ckRevenueRecords);
    c.ShortName = shortName;
    c.Name = shortName + QStringLiteral(" sp. z o.o.");
    c.FirstName = QStringLiteral("Jan");
    c.LastName = QStringLiteral("Nowak");
    c.Email = email;
    companies.Save(c);
    return c.Id;
}

TRememberedLoginStore TWindowTestDatabase::RememberedStore() const
{
    return TRememberedLoginStore::Make(QStringLiteral("Pelvo"), TRememberedLoginStore::ScopeOf(Db.get()));
}

QVariant TWindowTestDatabase::UserColumn(qint32 userId, const QString& column)
{
    // A column name cannot be a bound parameter, so it is joined into the statement text; the id
    // is bound.
    return Db->GetValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM uzytkownik WHERE id = :id"),
                        {{QStringLiteral("id"), userId}});
}
