/*
 * Loads and stores users and roles together with their rights, role and company assignments.
 * Reading goes in steps: the main rows first, then the relation rows for the whole list, attached
 * through an id-to-position index, and finally the role rights worked out by ApplyRoles. Saves and
 * deletions run in one transaction that begins with LockForWrite, check the current database state
 * under that lock, and only then replace rows. The version read with a user or role must still
 * match when it is saved. Usage checks sit in a process-wide list and let other modules veto the
 * deletion of a user.
 */
#include "users/uUserRepository.h"

#include "core/uDataModule.h"
#include "core/uDbApplicationLock.h"
#include "core/uDbMigrator.h"
#include "core/uDbTable.h"
#include "platform/uSettingsStore.h"
#include "users/uPasswordHash.h"
#include "users/uUserCrypto.h"
#include "users/uUserTables.h"

#include <QHash>
#include <QSettings>
#include <algorithm>

using namespace UserTables;

namespace {

// Builds the column list from the enumeration, so the queries on user rights and on role rights
// both follow a change in PermissionColumn.
QString RightsColumns()
{
    QStringList list;
    for (int i = 0; i < UserPermissionCount; ++i)
        list << PermissionColumn(static_cast<TUserPermission>(i));
    return list.join(QStringLiteral(", "));
}

// Shared by all repository objects, since the registering functions have no connection of their
// own to attach a check to.
QList<TUserUsageCheckItem>& Checks()
{
    static QList<TUserUsageCheckItem> list;
    return list;
}

// Fills only what the user's own row holds; rights, roles and companies stay empty until
// ReadRelations adds them.
TUser ReadUserRow(const TDbRow& r)
{
    TUser u;
    u.Id = r.Int(u"id");
    u.Login = r.Text(u"login");
    u.FullName = r.Text(u"imie_nazwisko");
    u.Email = r.Text(u"email");
    u.PasswordHash = r.Text(u"skrot_hasla");
    u.IsAdmin = r.Bool(u"administrator");
    u.IsActive = r.Bool(u"aktywny");
    u.MustChangePassword = r.Bool(u"wymagana_zmiana_hasla");
    u.Notes = r.Text(u"uwagi");
    u.CreatedAt = r.DateTime(u"data_utworzenia");
    u.ModifiedAt = r.DateTime(u"data_modyfikacji");
    u.LastLoginAt = r.DateTime(u"data_ostatniego_logowania");
    // A stored value outside the accepted scales is read as 0, the same rule that applies on
    // writing.
    const int scale = r.Int(u"skala_okien");
    u.WindowScale = IsValidWindowScale(scale) ? scale : 0;
    u.Version = r.Int(u"wersja");
    // The baseline for Save: as long as PasswordHash still equals it, the object has not set a new
    // password.
    u.StoredPasswordHash = u.PasswordHash;
    return u;
}

// The rights come from another table, so Permissions stays empty until ReadRoleRights runs.
TUserRole ReadRoleRow(const TDbRow& r)
{
    TUserRole role;
    role.Id = r.Int(u"id");
    role.Name = r.Text(u"nazwa");
    role.Description = r.Text(u"opis");
    role.IsActive = r.Bool(u"aktywny");
    role.CreatedAt = r.DateTime(u"data_utworzenia");
    role.ModifiedAt = r.DateTime(u"data_modyfikacji");
    role.Version = r.Int(u"wersja");
    return role;
}

// Reads by column name, so the row must come from a query that selected RightsColumns.
TUserPermissions ReadRights(const TDbRow& r)
{
    TUserPermissions set;
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        if (r.Bool(PermissionColumn(right)))
            set.insert(right);
    }
    return set;
}

// Orders role names as well as logins, by the Polish comparison rather than by the collation of
// the database.
bool LoginLess(const QString& a, const QString& b) { return CompareTextLocaleInsensitive(a, b) < 0; }

// Logins are compared in this form inside the program, so "Admin" and " admin " are one login
// whatever the collation of the database says.
QString SameLoginKey(const QString& login) { return login.trimmed().toLower(); }

// The rows of users and roles are counted from 1, as those of companies are.
constexpr int FirstVersion = 1;

// Takes the user as now stored, so the message shows the name the other workstation left behind.
QString UserConflictMessage(const TUser& stored)
{
    return QStringLiteral("Konto użytkownika %1 zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz konto "
                          "ponownie i wprowadź zmiany jeszcze raz.")
        .arg(stored.DisplayName());
}

QString RoleConflictMessage(const TUserRole& stored)
{
    return QStringLiteral("Rolę \"%1\" zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz rolę ponownie "
                          "i wprowadź zmiany jeszcze raz.")
        .arg(stored.Name);
}

}  // namespace

// Falls back to the built-in default when the setting is absent. EnsureDefaultAdmin passes the
// result through SetPassword, so a configured password must satisfy the password policy, otherwise
// creating the administrator raises.
QString InitialAdminPassword()
{
    // An installation-wide setting (the system scope of the settings store),
    // so that an installer can set it for every user of the computer.
    QSettings system(QSettings::IniFormat, QSettings::SystemScope, QString::fromUtf16(Platform::OrganisationName),
                     QStringLiteral("Pelvo"));
    return system.value(QString::fromUtf16(InitialAdminPasswordSetting), QString::fromUtf16(DefaultInitialAdminPassword))
        .toString();
}

// ------------------------------------------------------------------ construction

TUserRepository::TUserRepository(TdmDatabase* connection) : FConnection(connection)
{
    // The other methods dereference the connection without testing it, so a null pointer is
    // refused here.
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium użytkowników wymaga połączenia z bazą danych."));
}

// Names are unique without regard to case: registering "Faktury" and later "faktury" leaves one
// check, the later one, in the position of the first.
void TUserRepository::RegisterUsageCheck(const QString& name, const TUserUsageCheck& check)
{
    auto& list = Checks();
    for (auto& item : list)
        if (QString::compare(item.Name, name, Qt::CaseInsensitive) == 0) {
            item.Check = check;
            return;
        }
    list.append({name, check});
}

// An unknown name is no error; nothing is removed then.
void TUserRepository::UnregisterUsageCheck(const QString& name)
{
    auto& list = Checks();
    list.removeIf([&](const TUserUsageCheckItem& i) { return QString::compare(i.Name, name, Qt::CaseInsensitive) == 0; });
}

QList<TUserUsageCheckItem> TUserRepository::UsageChecks() { return Checks(); }

void TUserRepository::ClearUsageChecks() { Checks().clear(); }

// Joins the answers of all registered checks with "; ". A check returns an empty text when it has
// nothing against a deletion, so an empty result means the user is not in use.
QString TUserRepository::UsageDescription(qint32 userId)
{
    QStringList texts;
    for (const auto& item : Checks())
        if (item.Check) {
            const QString t = item.Check(*FConnection, userId);
            if (!t.isEmpty())
                texts << t;
        }
    return texts.join(QStringLiteral("; "));
}

// Tests two of the tables only and takes them as a sign of the whole schema.
bool TUserRepository::SchemaExists() const
{
    return TableExists(*FConnection, QStringLiteral("uzytkownik")) && TableExists(*FConnection, QStringLiteral("uzytkownik_uprawnienie"));
}

// The migrator reports a failure by its result and a text; callers of the repository expect an
// EUserError, so it is converted here.
void TUserRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, QString::fromUtf16(UserSchemaModule), error))
        throw EUserError(error);
}

// Returns true only when this very call created the administrator, not when another program got
// there first.
bool TUserRepository::EnsureDefaultAdmin()
{
    // A check without the lock, so an ordinary start with existing users does not wait for
    // writers.
    if (UserCount() != 0)
        return false;
    TUser admin;
    NewUser(admin);
    admin.Login = QStringLiteral("Admin");
    admin.FullName = QStringLiteral("Administrator");
    admin.IsAdmin = true;
    admin.IsActive = true;
    admin.MustChangePassword = true;
    // Hashed before the transaction starts, so the write lock is not held during the hashing.
    admin.SetPassword(InitialAdminPassword());
    // Two programs starting on a fresh database at once both find it empty;
    // the count is taken again under the write lock, so the second one finds
    // the administrator of the first instead of failing on his login.
    bool created = false;
    FConnection->RunInTransaction([&] {
        LockForWrite();
        if (UserCount() != 0)
            return;
        // Save opens a transaction of its own and takes the lock again, so this code depends on
        // RunInTransaction accepting a nested call.
        Save(admin);
        created = true;
    });
    return created;
}

// ------------------------------------------------------------------ reading

QList<TUser> TUserRepository::ReadUsers(const QString& where, qint32 id)
{
    // The order of the result is left to the database; GetUsers sorts afterwards.
    QList<TUser> users;
    // A colon in `where` decides whether the id is bound, so a condition may use the parameter :id
    // and no other, and must not contain a colon for any other purpose.
    TDbRow row = FConnection->Select(Users.SelectSql() + where,
                                     where.contains(u':') ? TSqlParams{{QStringLiteral("id"), id}} : TSqlParams{});
    while (row.Next())
        users.append(ReadUserRow(row));
    return users;
}

// Reads the relations of the users in a few statements: one per relation
// for the whole list (or, for a single user, one per relation for that user).
void TUserRepository::ReadRelations(QList<TUser>& users, bool single)
{
    // Also protects users.first() below, which needs at least one user.
    if (users.isEmpty())
        return;
    // Maps an id to its position, so each relation row finds its user without a search through the
    // list.
    QHash<qint32, int> index;
    for (int i = 0; i < users.size(); ++i)
        index.insert(users[i].Id, i);
    // With `single` only the id of the first user is bound, so the list must hold exactly one
    // user; further ones would be left without relations.
    const QString where = single ? QStringLiteral(" WHERE id_uzytkownik = :id_uzytkownik") : QString();
    const TSqlParams params = single ? TSqlParams{{QStringLiteral("id_uzytkownik"), users.first().Id}} : TSqlParams{};
    // The users that a row of a relation belongs to.
    auto owner = [&](const TDbRow& row) -> TUser* {
        // For a list of active users the relation queries still return the rows of inactive ones;
        // these have no position in the index and are skipped through the null result.
        const auto it = index.constFind(row.Int(u"id_uzytkownik"));
        return it == index.constEnd() ? nullptr : &users[*it];
    };

    TDbRow rights = FConnection->Select(QStringLiteral("SELECT id_uzytkownik, kod_funkcji, ") + RightsColumns()
                                            + QStringLiteral(" FROM uzytkownik_uprawnienie") + where
                                            + QStringLiteral(" ORDER BY id_uzytkownik, kod_funkcji"),
                                        params);
    while (rights.Next()) {
        const TUserPermissions set = ReadRights(rights);
        // A row with no right set is treated like a missing row, in line with the rule that an
        // entry always carries rights.
        if (TUser* u = owner(rights); u && !set.isEmpty())
            u->Permissions.append({rights.Text(u"kod_funkcji"), set});
    }
    TDbRow roles = FConnection->Select(QStringLiteral("SELECT id_uzytkownik, id_rola FROM uzytkownik_rola") + where
                                           + QStringLiteral(" ORDER BY id_uzytkownik, id_rola"),
                                       params);
    while (roles.Next())
        if (TUser* u = owner(roles))
            u->RoleIds.append(roles.Int(u"id_rola"));
    TDbRow companies = FConnection->Select(QStringLiteral("SELECT id_uzytkownik, id_firma FROM uzytkownik_firma") + where
                                               + QStringLiteral(" ORDER BY id_uzytkownik, id_firma"),
                                           params);
    while (companies.Next())
        if (TUser* u = owner(companies))
            u->CompanyIds.append(companies.Int(u"id_firma"));
    // A pair here gives a role in one company only, unlike the rows of uzytkownik_rola, which
    // apply in every company.
    TDbRow companyRoles = FConnection->Select(
        QStringLiteral("SELECT id_uzytkownik, id_firma, id_rola FROM uzytkownik_rola_firma") + where
            + QStringLiteral(" ORDER BY id_uzytkownik, id_firma, id_rola"),
        params);
    while (companyRoles.Next())
        if (TUser* u = owner(companyRoles))
            u->CompanyRoles.append({companyRoles.Int(u"id_firma"), companyRoles.Int(u"id_rola")});

    // Inactive roles are loaded too; MergeRolePermissions leaves them out itself.
    const QList<TUserRole> allRoles = GetRoles(false);
    // Company 0 takes just the roles that hold everywhere. ApplyCompany has to follow once a
    // company has been chosen, or the roles granted for it have no effect.
    for (TUser& u : users)
        u.ApplyRoles(0, allRoles);
}

// Relations are loaded before sorting, because the index in ReadRelations refers to positions in
// the list.
QList<TUser> TUserRepository::GetUsers(bool activeOnly)
{
    QList<TUser> users = ReadUsers(activeOnly ? QStringLiteral(" WHERE aktywny = 1") : QString(), 0);
    ReadRelations(users, false);
    std::stable_sort(users.begin(), users.end(), [](const TUser& a, const TUser& b) { return LoginLess(a.Login, b.Login); });
    return users;
}

// On a miss the caller's user is reset to a new one, so no data of a user loaded earlier remains
// in it.
bool TUserRepository::FindById(qint32 id, TUser& user)
{
    QList<TUser> users = ReadUsers(QStringLiteral(" WHERE id = :id"), id);
    if (users.isEmpty()) {
        NewUser(user);
        return false;
    }
    // Cuts the list to the one element that the single mode of ReadRelations expects.
    users = users.mid(0, 1);
    ReadRelations(users, true);
    user = users.first();
    return true;
}

// Reads every login and compares in the program. Returns 0 when none matches, which cannot be
// confused with a user, because Save numbers users from 1.
qint32 TUserRepository::FindIdByLogin(const QString& login)
{
    const QString wanted = SameLoginKey(login);
    TDbRow row = FConnection->Select(QStringLiteral("SELECT id, login FROM uzytkownik"));
    while (row.Next())
        if (SameLoginKey(row.Text(u"login")) == wanted)
            return row.Int(u"id");
    return 0;
}

// Resolves the login to an id first and leaves the loading to FindById, so both ways of finding a
// user fill the same data.
bool TUserRepository::FindByLogin(const QString& login, TUser& user)
{
    const qint32 id = FindIdByLogin(login);
    if (id == 0) {
        NewUser(user);
        return false;
    }
    return FindById(id, user);
}

// excludeId is the user being saved: user 5 keeping his login finds id 5 and gets false, while a
// new user with Id 0 gets true for any login in use.
bool TUserRepository::LoginExists(const QString& login, qint32 excludeId)
{
    const qint32 id = FindIdByLogin(login);
    return id != 0 && id != excludeId;
}

// Counts inactive users too, so a database with only deactivated accounts does not receive a
// second default administrator.
int TUserRepository::UserCount()
{
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik")));
}

// A result of 0 means that switching off, demoting or deleting the user `id` could leave the
// program without an active administrator.
int TUserRepository::OtherActiveAdmins(qint32 id)
{
    return ReadInt(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1 AND id <> :id"),
        {{QStringLiteral("id"), id}}));
}

// Takes the database's write lock at the start of a write unit, so that the
// checks that follow (the first administrator, the last active one, a free
// login, the next id) see a state no other workstation changes until commit.
// On SQLite an empty update takes the file's write lock; on SQL Server an
// application lock of the transaction (a table hint on a query that reads no
// row would be folded away and lock nothing).
void TUserRepository::LockForWrite()
{
    // Has to be called inside RunInTransaction: the lock belongs to the transaction and ends with
    // it.
    if (IsSqlServer(*FConnection)) {
        // A negative result means the lock was not obtained within the 60000 ms, the minute the
        // message speaks of.
        if (TakeApplicationLock(*FConnection, QStringLiteral("Qir_uzytkownicy"), TAppLockOwner::Transaction, 60000) < 0)
            throw EUserError(QStringLiteral("Użytkowników zmienia teraz inny program i nie skończył w ciągu minuty. "
                                            "Spróbuj ponownie za chwilę."));
    } else {
        FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik SET id = id WHERE 1 = 0"));
    }
}

// Replaces all rights of one owner. `key` serves both as column name and as parameter name and is
// pasted into the SQL text, so it must be a fixed column name such as id_rola and never input.
void TUserRepository::WriteRights(const TDbTable& table, const QString& key, qint32 ownerId,
                                  const TFunctionPermissions& rights)
{
    FConnection->ExecSQL(QStringLiteral("DELETE FROM ") + table.Name() + QStringLiteral(" WHERE ") + key
                             + QStringLiteral(" = :") + key,
                         {{key, ownerId}});
    // Normalising joins duplicate codes, so each function gets one row, and it drops entries
    // without rights, which therefore get none.
    for (const auto& entry : NormalizeFunctionPermissions(rights)) {
        TSqlParams values{{key, ownerId}, {QStringLiteral("kod_funkcji"), entry.FunctionCode}};
        // Each right's column is written, the refused ones as false, so no row depends on column
        // defaults.
        for (int i = 0; i < UserPermissionCount; ++i) {
            const auto right = static_cast<TUserPermission>(i);
            values.append({PermissionColumn(right), entry.Permissions.contains(right)});
        }
        table.Insert(*FConnection, values);
    }
}

// ------------------------------------------------------------------ writing users

void TUserRepository::Save(TUser& user)
{
    // All work is done on a copy; the caller's object is assigned at the very end, so a refused
    // save leaves it as it was, and still without an id if the user is new.
    TUser u = NormalizeUser(user);
    // Needs no database, so invalid input is refused before the lock makes other workstations
    // wait.
    const auto validation = ValidateUser(u);
    if (validation.HasError())
        throw EUserError(validation.Message);

    // Declared outside the transaction because the rights are worked out from it after the commit.
    QList<TUserRole> roles;
    FConnection->RunInTransaction([&] {
        // First in the unit: each check below is only worth something if no one can change the
        // tables between the check and the write.
        LockForWrite();
        if (LoginExists(u.Login, u.Id))
            throw EUserError(QStringLiteral("Login \"%1\" ma już inny użytkownik.").arg(u.Login));
        bool revokeTokens = false;
        // A save writes the hash only when it set one: the hash it read may
        // have been replaced meanwhile (a password change, a stronger hash).
        bool writeHash = u.Id == 0;
        // Outlives the block below, since the conflict message of the update needs it as well.
        TUser stored;
        if (u.Id != 0) {
            if (!FindById(u.Id, stored))
                throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje - mógł zostać usunięty.").arg(u.Id));
            // If the window was opened at version 4 and someone else has saved version 5 since,
            // this save is refused instead of overwriting the other changes.
            if (stored.Version != u.Version)
                throw EUserConflictError(UserConflictMessage(stored));
            // Applies only when the stored user is an active administrator and the save would end
            // that; editing the last administrator in other ways stays possible.
            if (stored.IsAdmin && stored.IsActive && (!u.IsAdmin || !u.IsActive) && OtherActiveAdmins(u.Id) == 0)
                throw EUserError(QStringLiteral(
                    "To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
            // Both times are taken from the database, so whatever the caller's object holds in
            // them is ignored.
            u.CreatedAt = stored.CreatedAt;
            u.LastLoginAt = stored.LastLoginAt;
            // The window scale is the user's own choice, stored by SetWindowScale
            // as he changes it; an administrator's save must not bring back the
            // scale it read.
            u.WindowScale = stored.WindowScale;
            // An object read with hash A that still carries A has set no password, even if the
            // database meanwhile holds B; then B is kept and copied into the object.
            writeHash = u.PasswordHash != u.StoredPasswordHash;
            if (!writeHash)
                u.PasswordHash = stored.PasswordHash;
            // Remembered logins end when the stored hash really changes or when the account is
            // saved as inactive. A change of name or rights leaves them valid.
            revokeTokens = (writeHash && stored.PasswordHash != u.PasswordHash) || !u.IsActive;
        }
        // Read under the lock, so a role found here cannot be deleted by DeleteRole on another
        // workstation before the commit.
        roles = GetRoles(false);
        auto roleExists = [&](qint32 id) { return IndexOfRole(roles, id) >= 0; };
        for (qint32 id : u.RoleIds)
            if (!roleExists(id))
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id));
        // The roles granted for single companies are checked as well, so neither relation table
        // can receive an id without a role.
        for (const auto& pair : u.CompanyRoles)
            if (!roleExists(pair.RoleId))
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(pair.RoleId));

        const QDateTime now = QDateTime::currentDateTime();
        // Valid already for an existing user, whose time was copied above.
        if (!u.CreatedAt.isValid())
            u.CreatedAt = now;
        u.ModifiedAt = now;

        // The modification time goes through the stamp, not through the value list, and is the
        // same moment as u.ModifiedAt.
        const TDbStamp stamp{QString(), now};
        TSqlParams values{
            {QStringLiteral("login"), u.Login},
            {QStringLiteral("imie_nazwisko"), u.FullName},
            {QStringLiteral("email"), u.Email},
            {QStringLiteral("administrator"), u.IsAdmin},
            {QStringLiteral("aktywny"), u.IsActive},
            {QStringLiteral("wymagana_zmiana_hasla"), u.MustChangePassword},
            {QStringLiteral("uwagi"), u.Notes},
            {QStringLiteral("skala_okien"), u.WindowScale},
        };
        // Leaving the column out of the update is what preserves a hash that was changed after
        // this user was read.
        if (writeHash)
            values.append({QStringLiteral("skrot_hasla"), u.PasswordHash});
        if (u.Id == 0) {
            // With 7 as the highest id the new user gets 8. The lock keeps two workstations from
            // computing the same number. Since an id can be used again after the last user is
            // deleted, Delete has to remove all rows that refer to it.
            u.Id = ReadInt(FConnection->GetValue(QStringLiteral("SELECT MAX(id) FROM uzytkownik"))) + 1;
            values.append({QStringLiteral("id"), u.Id});
            values.append({QStringLiteral("data_utworzenia"), u.CreatedAt});
            values.append({QStringLiteral("data_ostatniego_logowania"), u.LastLoginAt});
            values.append({QStringLiteral("wersja"), FirstVersion});
            Users.Insert(*FConnection, values, stamp);
            u.Version = FirstVersion;
        } else {
            // Receives the version that was read and the exception to raise on a mismatch, so the
            // rule holds in the update itself as well as in the check above.
            Users.UpdateVersioned<EUserConflictError>(*FConnection, u.Id, u.Version, values, stamp,
                                                      UserConflictMessage(stored));
            // Follows the new version of the row, so the same object can be saved again without
            // being taken for a conflict.
            u.Version += 1;
        }
        // The hash now in the object counts as read, so a second save does not write it again.
        u.StoredPasswordHash = u.PasswordHash;
        const TSqlParams idParam{{QStringLiteral("id_uzytkownik"), u.Id}};
        // From here on the relations are replaced as a whole, by deleting and inserting, so the
        // lists in `u` must be complete: whatever is missing from them is taken away from the
        // user.
        WriteRights(UserRights, QStringLiteral("id_uzytkownik"), u.Id, u.Permissions);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_rola WHERE id_uzytkownik = :id_uzytkownik"), idParam);
        for (qint32 roleId : u.RoleIds)
            UserRoles.Insert(*FConnection, {{QStringLiteral("id_uzytkownik"), u.Id}, {QStringLiteral("id_rola"), roleId}});
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_firma WHERE id_uzytkownik = :id_uzytkownik"), idParam);
        // No rows at all means access to every company, so an empty list is stored simply by the
        // deletion above.
        for (qint32 companyId : u.CompanyIds)
            UserCompanies.Insert(*FConnection,
                                 {{QStringLiteral("id_uzytkownik"), u.Id}, {QStringLiteral("id_firma"), companyId}});
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_rola_firma WHERE id_uzytkownik = :id_uzytkownik"),
                             idParam);
        for (const auto& pair : u.CompanyRoles)
            UserCompanyRoles.Insert(*FConnection, {{QStringLiteral("id_uzytkownik"), u.Id},
                                                   {QStringLiteral("id_rola"), pair.RoleId},
                                                   {QStringLiteral("id_firma"), pair.CompanyId}});
        // Part of the same transaction, so a new password or a deactivation never takes effect
        // with the old tokens still stored.
        if (revokeTokens)
            DeleteRememberTokens(u.Id);
    });
    // Works out the role rights for the company the object was last used with, because the save
    // may have changed its roles.
    u.ApplyRoles(u.PermissionsCompanyId, roles);
    user = u;
}

// Deleting a user who no longer exists ends quietly, since the wanted state is already reached.
void TUserRepository::Delete(qint32 id)
{
    FConnection->RunInTransaction([&] {
        LockForWrite();
        TUser stored;
        if (!FindById(id, stored))
            return;
        // An inactive administrator may be deleted even when no other is active, as he does not
        // count as one.
        if (stored.IsAdmin && stored.IsActive && OtherActiveAdmins(id) == 0)
            throw EUserError(QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));
        // The checks run inside the transaction and on its connection, so what they read belongs
        // to the same unit as the deletion.
        const QString usage = UsageDescription(id);
        if (!usage.isEmpty())
            throw EUserError(QStringLiteral("Nie można usunąć użytkownika %1: %2. Oznacz konto jako nieaktywne.")
                                 .arg(stored.DisplayName(), usage));
        // The user's own row comes last, so that no relation row refers to a missing user at any
        // point. The remembered logins go too: the id may be given out again, and a leftover row
        // would then belong to someone else.
        for (const char16_t* sql : {u"DELETE FROM uzytkownik_uprawnienie WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_rola WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_rola_firma WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_firma WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik WHERE id = :id"}) {
            FConnection->ExecSQL(QString::fromUtf16(sql), {{QStringLiteral("id"), id}});
        }
    });
}

// Works without the version check of Save, as it writes only the hash and the flag. The flag is
// cleared because the demanded change has now been made.
void TUserRepository::ChangePassword(qint32 id, const QString& newPassword)
{
    QString message;
    if (!CheckPasswordPolicy(newPassword, message))
        throw EUserError(message);
    // Computed before the transaction, so that the transaction stays short.
    const QString hash = HashPassword(newPassword);
    // The new hash and the end of the remembered logins belong together: a
    // password change must never leave an old token usable.
    FConnection->RunInTransaction([&] {
        const int changed = Users.Update(
            *FConnection, id,
            {{QStringLiteral("skrot_hasla"), hash}, {QStringLiteral("wymagana_zmiana_hasla"), false}},
            {QString(), QDateTime::currentDateTime()});
        // No row was updated, so there is no such user; raising inside the unit keeps the rest of
        // it from running.
        if (changed == 0)
            throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(id));
        DeleteRememberTokens(id);
    });
}

void TUserRepository::SetWindowScale(qint32 id, int scale)
{
    // A setting of the user's own, not a change of his data: no modification time.
    const int changed = Users.UpdateNeutral(*FConnection, id,
                                            {{QStringLiteral("skala_okien"), IsValidWindowScale(scale) ? scale : 0}});
    if (changed == 0)
        throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(id));
}

// Changes only the object in memory. Call it after the user changes company, and again when roles
// may have been edited, since the roles are read afresh here.
void TUserRepository::ApplyCompany(TUser& user, qint32 companyId)
{
    user.ApplyRoles(companyId, GetRoles(false));
}

// Makes sure that a user can open the company, for users whose access is limited to a list.
void TUserRepository::GrantCompany(qint32 userId, qint32 companyId)
{
    FConnection->RunInTransaction([&] {
        const TSqlParams key{{QStringLiteral("id_uzytkownik"), userId}, {QStringLiteral("id_firma"), companyId}};
        const int granted = ReadInt(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM uzytkownik_firma WHERE id_uzytkownik = :id_uzytkownik AND id_firma = :id_firma"),
            key));
        const int companies = ReadInt(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM uzytkownik_firma WHERE id_uzytkownik = :id_uzytkownik"),
            {{QStringLiteral("id_uzytkownik"), userId}}));
        // A user without rows already sees every company; a first row would limit him to that one.
        // With rows for 1 and 2, granting 3 adds a row, and granting 2 again does nothing.
        if (granted == 0 && companies > 0)
            UserCompanies.Insert(*FConnection, key);
    });
}

// ------------------------------------------------------------------ roles

QList<TUserRole> TUserRepository::ReadRoles(const QString& where, qint32 id)
{
    QList<TUserRole> roles;
    // As in ReadUsers, a colon in `where` means that :id is to be bound.
    TDbRow row = FConnection->Select(Roles.SelectSql() + where,
                                     where.contains(u':') ? TSqlParams{{QStringLiteral("id"), id}} : TSqlParams{});
    while (row.Next())
        roles.append(ReadRoleRow(row));
    return roles;
}

// With `single` the list must hold exactly one role, because only the first id is bound; otherwise
// one query serves the whole list.
void TUserRepository::ReadRoleRights(QList<TUserRole>& roles, bool single)
{
    if (roles.isEmpty())
        return;
    QHash<qint32, int> index;
    for (int i = 0; i < roles.size(); ++i)
        index.insert(roles[i].Id, i);
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT id_rola, kod_funkcji, ") + RightsColumns() + QStringLiteral(" FROM rola_uprawnienie")
            + (single ? QStringLiteral(" WHERE id_rola = :id_rola") : QString())
            + QStringLiteral(" ORDER BY id_rola, kod_funkcji"),
        single ? TSqlParams{{QStringLiteral("id_rola"), roles.first().Id}} : TSqlParams{});
    while (row.Next()) {
        const auto it = index.constFind(row.Int(u"id_rola"));
        const TUserPermissions set = ReadRights(row);
        // Skips the rights of roles missing from the list, such as inactive ones when only active
        // roles were read, and rows without any right.
        if (it != index.constEnd() && !set.isEmpty())
            roles[*it].Permissions.append({row.Text(u"kod_funkcji"), set});
    }
}

// Save, SaveRole and ApplyCompany ask for inactive roles too: a user may still hold one, and its
// name stays taken.
QList<TUserRole> TUserRepository::GetRoles(bool activeOnly)
{
    QList<TUserRole> roles = ReadRoles(activeOnly ? QStringLiteral(" WHERE aktywny = 1") : QString(), 0);
    ReadRoleRights(roles, false);
    std::stable_sort(roles.begin(), roles.end(), [](const TUserRole& a, const TUserRole& b) { return LoginLess(a.Name, b.Name); });
    return roles;
}

// Resets the caller's role on a miss, as FindById does for users.
bool TUserRepository::FindRole(qint32 id, TUserRole& role)
{
    QList<TUserRole> roles = ReadRoles(QStringLiteral(" WHERE id = :id"), id);
    if (roles.isEmpty()) {
        NewUserRole(role);
        return false;
    }
    roles = roles.mid(0, 1);
    ReadRoleRights(roles, true);
    role = roles.first();
    return true;
}

// Follows the pattern of Save: a normalised copy, validation before the lock, checks under it, and
// the caller's object assigned only after the transaction.
void TUserRepository::SaveRole(TUserRole& role)
{
    TUserRole r = NormalizeUserRole(role);
    const QString message = ValidateUserRole(r);
    if (!message.isEmpty())
        throw EUserError(message);
    FConnection->RunInTransaction([&] {
        LockForWrite();
        // One reading under the lock serves the name check, the existence check and the version
        // check, so all three judge the same state.
        const QList<TUserRole> roles = GetRoles(false);
        const int same = IndexOfRoleByName(roles, r.Name);
        // A role that keeps its name finds itself and passes; a new role has Id 0, so any role of
        // the same name stops it.
        if (same >= 0 && roles[same].Id != r.Id)
            throw EUserError(QStringLiteral("Rola \"%1\" już istnieje.").arg(r.Name));
        // Set to a valid position for an existing role, and used again only in the update branch,
        // which runs for the same condition.
        int at = -1;
        if (r.Id != 0) {
            at = IndexOfRole(roles, r.Id);
            if (at < 0)
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(r.Id));
            // Refuses a save based on an older reading, so changes made on another workstation are
            // not lost silently.
            if (roles[at].Version != r.Version)
                throw EUserConflictError(RoleConflictMessage(roles[at]));
            r.CreatedAt = roles[at].CreatedAt;
        }
        const QDateTime now = QDateTime::currentDateTime();
        if (!r.CreatedAt.isValid())
            r.CreatedAt = now;
        r.ModifiedAt = now;
        const TDbStamp stamp{QString(), now};
        TSqlParams values{{QStringLiteral("nazwa"), r.Name},
                          {QStringLiteral("opis"), r.Description},
                          {QStringLiteral("aktywny"), r.IsActive}};
        if (r.Id == 0) {
            // The highest id plus one, unique because of the lock.
            r.Id = ReadInt(FConnection->GetValue(QStringLiteral("SELECT MAX(id) FROM rola"))) + 1;
            values.append({QStringLiteral("id"), r.Id});
            values.append({QStringLiteral("data_utworzenia"), r.CreatedAt});
            values.append({QStringLiteral("wersja"), FirstVersion});
            Roles.Insert(*FConnection, values, stamp);
            r.Version = FirstVersion;
        } else {
            Roles.UpdateVersioned<EUserConflictError>(*FConnection, r.Id, r.Version, values, stamp,
                                                      RoleConflictMessage(roles[at]));
            // Keeps the object in step with its row, so it can be saved again without being read
            // anew.
            r.Version += 1;
        }
        // Runs after the insert, since a new role has no id before it. Users already loaded keep
        // their old RolePermissions until ApplyRoles runs on them again.
        WriteRights(RoleRights, QStringLiteral("id_rola"), r.Id, r.Permissions);
    });
    role = r;
}

// A role in use is never deleted, so no rows in the users' role tables need to be cleaned up. A
// role that no longer exists ends the call quietly.
void TUserRepository::DeleteRole(qint32 id)
{
    FConnection->RunInTransaction([&] {
        LockForWrite();
        TUserRole role;
        if (!FindRole(id, role))
            return;
        // Asked under the lock, so no save of a user can hand out the role between this question
        // and the deletion.
        const QString holders = RoleUserNames(id);
        if (!holders.isEmpty())
            throw EUserError(QStringLiteral("Rolę \"%1\" mają użytkownicy: %2. Odbierz ją użytkownikom albo oznacz rolę jako nieaktywną.")
                                 .arg(role.Name, holders));
        // The rights go before the role itself, so they never refer to a missing role.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM rola_uprawnienie WHERE id_rola = :id_rola"),
                             {{QStringLiteral("id_rola"), id}});
        Roles.Delete(*FConnection, id);
    });
}

// Finds holders in both relation tables, inactive users included. The IN conditions list a user
// once even if he has the role generally and in several companies, where a join would repeat him.
QString TUserRepository::RoleUserNames(qint32 roleId)
{
    QList<TUser> holders;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT u.login, u.imie_nazwisko FROM uzytkownik u WHERE u.id IN (SELECT r.id_uzytkownik FROM uzytkownik_rola r "
                       "WHERE r.id_rola = :id_rola) OR u.id IN (SELECT f.id_uzytkownik FROM uzytkownik_rola_firma f "
                       "WHERE f.id_rola = :id_rola_firma)"),
        {{QStringLiteral("id_rola"), roleId}, {QStringLiteral("id_rola_firma"), roleId}});
    while (row.Next()) {
        // A partial user with just the two fields that DisplayName reads; it must not be used for
        // anything else, as it has no id or rights.
        TUser u;
        u.Login = row.Text(u"login");
        u.FullName = row.Text(u"imie_nazwisko");
        holders.append(u);
    }
    std::stable_sort(holders.begin(), holders.end(), [](const TUser& a, const TUser& b) { return LoginLess(a.Login, b.Login); });
    QStringList names;
    for (const auto& u : holders)
        names << u.DisplayName();
    return names.join(QStringLiteral(", "));
}
