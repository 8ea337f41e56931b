#pragma once
// A fresh SQLite file in a temporary folder with the schema of users,
// companies and sessions, its users repository and session locks, for the
// tests of the users' windows. The data module itself stays out of sight
// (WindowTestDatabase.cpp): its header cannot meet the windows' headers in
// one source.

#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"
#include "users/uRememberedLogin.h"

#include <QTemporaryDir>
#include <memory>

class TdmDatabase;
class TCompanyRepository;

struct TWindowTestDatabase {
    TWindowTestDatabase();
    ~TWindowTestDatabase();

    QTemporaryDir Dir;
    QString FileName;
    std::shared_ptr<TdmDatabase> Db;
    std::unique_ptr<TUserRepository> Users;

    // A user stored with a password (the smallest hash cost is set by the
    // fixtures).
    TUser AddUser(const QString& login, const QString& password, bool admin = false, const QString& fullName = QString());
    // A session lock on a connection of its own, as another program has.
    std::shared_ptr<TUserSessionLock> OpenLock(const QString& computerName);
    // A company stored through the companies repository; returns its id.
    qint32 AddCompany(const QString& shortName, const QString& email);
    // The remembered-login store of this database.
    TRememberedLoginStore RememberedStore() const;
    // A column of a user's row, read straight from the table.
    QVariant UserColumn(qint32 userId, const QString& column);
};
