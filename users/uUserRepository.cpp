#include "users/uUserRepository.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "platform/uSettingsStore.h"
#include "users/uPasswordHash.h"
#include "users/uUserCrypto.h"

#include <QHash>
#include <QSettings>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString ModuleName = QStringLiteral("Uzytkownicy");

const QString UserColumns = QStringLiteral(
    "SELECT id, login, imie_nazwisko, email, skrot_hasla, administrator, aktywny, wymagana_zmiana_hasla, uwagi, "
    "data_utworzenia, data_modyfikacji, data_ostatniego_logowania, skala_okien FROM uzytkownik");
const QString RoleColumns = QStringLiteral("SELECT id, nazwa, opis, aktywny, data_utworzenia, data_modyfikacji FROM rola");

QStringList RightsColumns()
{
    QStringList list;
    for (int i = 0; i < UserPermissionCount; ++i)
        list << PermissionColumn(static_cast<TUserPermission>(i));
    return list;
}

QList<TUserUsageCheckItem>& Checks()
{
    static QList<TUserUsageCheckItem> list;
    return list;
}

QVariant TimeOrNull(const QDateTime& t) { return t.isValid() ? QVariant(t) : QVariant(); }

TUser ReadUserRow(const QSqlQuery& q)
{
    TUser u;
    u.Id = ReadInt(q.value(0));
    u.Login = ReadString(q.value(1));
    u.FullName = ReadString(q.value(2));
    u.Email = ReadString(q.value(3));
    u.PasswordHash = ReadString(q.value(4));
    u.IsAdmin = ReadInt(q.value(5)) != 0;
    u.IsActive = ReadInt(q.value(6)) != 0;
    u.MustChangePassword = ReadInt(q.value(7)) != 0;
    u.Notes = ReadString(q.value(8));
    u.CreatedAt = ReadDateTime(q.value(9));
    u.ModifiedAt = ReadDateTime(q.value(10));
    u.LastLoginAt = ReadDateTime(q.value(11));
    const int scale = ReadInt(q.value(12));
    u.WindowScale = IsValidWindowScale(scale) ? scale : 0;
    return u;
}

TUserPermissions ReadRights(const QSqlQuery& q, int firstColumn)
{
    TUserPermissions set;
    for (int i = 0; i < UserPermissionCount; ++i)
        if (ReadInt(q.value(firstColumn + i)) != 0)
            set.insert(static_cast<TUserPermission>(i));
    return set;
}

bool LoginLess(const QString& a, const QString& b) { return CompareTextLocaleInsensitive(a, b) < 0; }

QString SameLoginKey(const QString& login) { return login.trimmed().toLower(); }

QString TableStatement(const QString& name, const QStringList& parts)
{
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

void CreateRightsTable(TdmDatabase& db, const QString& table, const QString& key, const QString& uq, const QString& fk,
                       const QString& parent)
{
    const QString small = SqlSmallIntType(db);
    QStringList parts{QStringLiteral("id ") + SqlIdentityColumn(db, false),
                      key + u' ' + SqlIntType(db) + QStringLiteral(" NOT NULL"),
                      QStringLiteral("kod_funkcji ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL")};
    for (const char16_t* col : {u"podglad", u"dodawanie", u"edycja", u"kasowanie", u"wydruk"})
        parts << QString::fromUtf16(col) + u' ' + small + QStringLiteral(" DEFAULT 0 NOT NULL");
    parts << QStringLiteral("CONSTRAINT ") + uq + QStringLiteral(" UNIQUE (") + key + QStringLiteral(", kod_funkcji)");
    parts << QStringLiteral("CONSTRAINT ") + fk + QStringLiteral(" FOREIGN KEY (") + key + QStringLiteral(") REFERENCES ")
                 + parent + QStringLiteral(" (id) ON DELETE CASCADE");
    db.ExecSQL(TableStatement(table, parts));
}

}  // namespace

// ------------------------------------------------------------------ schema

void RegisterUserSchemaSteps(TDbMigrator& m)
{
    m.AddProc(ModuleName, 1, QStringLiteral("Tabele użytkowników i uprawnień"), [](TdmDatabase& db) {
        const QString small = SqlSmallIntType(db), dt = SqlDateTimeType(db);
        if (!TableExists(db, QStringLiteral("uzytkownik")))
            db.ExecSQL(TableStatement(QStringLiteral("uzytkownik"), {
                QStringLiteral("id ") + SqlIntType(db) + QStringLiteral(" NOT NULL PRIMARY KEY"),
                QStringLiteral("login ") + SqlStringType(db, 50) + QStringLiteral(" NOT NULL"),
                QStringLiteral("imie_nazwisko ") + SqlStringType(db, 100),
                QStringLiteral("email ") + SqlStringType(db, 100),
                QStringLiteral("skrot_hasla ") + SqlStringType(db, 128) + QStringLiteral(" NOT NULL"),
                QStringLiteral("administrator ") + small + QStringLiteral(" DEFAULT 0 NOT NULL"),
                QStringLiteral("aktywny ") + small + QStringLiteral(" DEFAULT 1 NOT NULL"),
                QStringLiteral("wymagana_zmiana_hasla ") + small + QStringLiteral(" DEFAULT 0 NOT NULL"),
                QStringLiteral("uwagi ") + SqlStringType(db, 1000),
                QStringLiteral("data_utworzenia ") + dt,
                QStringLiteral("data_modyfikacji ") + dt,
                QStringLiteral("data_ostatniego_logowania ") + dt,
                QStringLiteral("CONSTRAINT uq_uzytkownik_login UNIQUE (login)")}));
        if (!TableExists(db, QStringLiteral("uzytkownik_uprawnienie")))
            CreateRightsTable(db, QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"),
                              QStringLiteral("uq_uzytkownik_uprawnienie"), QStringLiteral("fk_uzytkownik_uprawnienie_uzytkownik"),
                              QStringLiteral("uzytkownik"));
    });
    m.AddCommon(ModuleName, 2, QStringLiteral("Skala okien użytkownika"),
                {QStringLiteral("ALTER TABLE uzytkownik ADD skala_okien SMALLINT DEFAULT 100 NOT NULL")});
    m.AddProc(ModuleName, 3, QStringLiteral("Role użytkowników (nazwane zestawy uprawnień)"), [](TdmDatabase& db) {
        const QString integer = SqlIntType(db), dt = SqlDateTimeType(db);
        db.ExecSQL(TableStatement(QStringLiteral("rola"), {
            QStringLiteral("id ") + integer + QStringLiteral(" NOT NULL PRIMARY KEY"),
            QStringLiteral("nazwa ") + SqlStringType(db, 100) + QStringLiteral(" NOT NULL"),
            QStringLiteral("opis ") + SqlStringType(db, 500),
            QStringLiteral("aktywny ") + SqlSmallIntType(db) + QStringLiteral(" DEFAULT 1 NOT NULL"),
            QStringLiteral("data_utworzenia ") + dt,
            QStringLiteral("data_modyfikacji ") + dt,
            QStringLiteral("CONSTRAINT uq_rola_nazwa UNIQUE (nazwa)")}));
        CreateRightsTable(db, QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), QStringLiteral("uq_rola_uprawnienie"),
                          QStringLiteral("fk_rola_uprawnienie_rola"), QStringLiteral("rola"));
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_rola"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_rola ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_rola UNIQUE (id_uzytkownik, id_rola)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_rola ON uzytkownik_rola (id_rola)"));
    });
    m.AddProc(ModuleName, 4, QStringLiteral("Zapamiętane logowanie na komputerze"), [](TdmDatabase& db) {
        const QString dt = SqlDateTimeType(db);
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_zapamietanie"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + SqlIntType(db) + QStringLiteral(" NOT NULL"),
            QStringLiteral("selektor ") + SqlStringType(db, 32) + QStringLiteral(" NOT NULL"),
            QStringLiteral("skrot_klucza ") + SqlStringType(db, 64) + QStringLiteral(" NOT NULL"),
            QStringLiteral("stanowisko ") + SqlStringType(db, 100),
            QStringLiteral("utworzono ") + dt,
            QStringLiteral("wazny_do ") + dt + QStringLiteral(" NOT NULL"),
            QStringLiteral("ostatnie_uzycie ") + dt,
            QStringLiteral("CONSTRAINT uq_uzytkownik_zapamietanie UNIQUE (selektor)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_zapamietanie_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_zapamietanie_uzytk ON uzytkownik_zapamietanie (id_uzytkownik)"));
    });
    m.AddProc(ModuleName, 5, QStringLiteral("Firmy użytkownika i role w firmie"), [](TdmDatabase& db) {
        const QString integer = SqlIntType(db);
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_firma"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_firma ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_firma UNIQUE (id_uzytkownik, id_firma)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_firma_uzytkownik FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE")}));
        db.ExecSQL(TableStatement(QStringLiteral("uzytkownik_rola_firma"), {
            QStringLiteral("id ") + SqlIdentityColumn(db, false),
            QStringLiteral("id_uzytkownik ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_rola ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("id_firma ") + integer + QStringLiteral(" NOT NULL"),
            QStringLiteral("CONSTRAINT uq_uzytkownik_rola_firma UNIQUE (id_uzytkownik, id_rola, id_firma)"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_uzytk FOREIGN KEY (id_uzytkownik) REFERENCES uzytkownik (id) ON DELETE CASCADE"),
            QStringLiteral("CONSTRAINT fk_uzytkownik_rola_firma_rola FOREIGN KEY (id_rola) REFERENCES rola (id)")}));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_uzytkownik_rola_firma_rola ON uzytkownik_rola_firma (id_rola)"));
    });
    m.AddCommon(ModuleName, 6, QStringLiteral("Uprawnienia: wysyłka i pobieranie"), {
        QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE uzytkownik_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE rola_uprawnienie ADD wysylanie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("ALTER TABLE rola_uprawnienie ADD pobieranie SMALLINT DEFAULT 0 NOT NULL"),
        QStringLiteral("UPDATE uzytkownik_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1"),
        QStringLiteral("UPDATE rola_uprawnienie SET wysylanie = 1, pobieranie = 1 WHERE dodawanie = 1 OR edycja = 1")});
}

QString LoginResultMessage(TLoginResult result)
{
    switch (result) {
    case lrSuccess: return QStringLiteral("Zalogowano.");
    case lrUnknownUser:
    case lrWrongPassword: return QStringLiteral("Nieprawidłowy login lub hasło.");
    case lrInactive: return QStringLiteral("Konto użytkownika jest nieaktywne. Skontaktuj się z administratorem.");
    case lrRememberExpired:
        return QStringLiteral("Zapamiętane logowanie wygasło albo zostało cofnięte - zaloguj się loginem i hasłem.");
    }
    return {};
}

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
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium użytkowników wymaga połączenia z bazą danych."));
}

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

void TUserRepository::UnregisterUsageCheck(const QString& name)
{
    auto& list = Checks();
    list.removeIf([&](const TUserUsageCheckItem& i) { return QString::compare(i.Name, name, Qt::CaseInsensitive) == 0; });
}

QList<TUserUsageCheckItem> TUserRepository::UsageChecks() { return Checks(); }

void TUserRepository::ClearUsageChecks() { Checks().clear(); }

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

bool TUserRepository::SchemaExists() const
{
    return TableExists(*FConnection, QStringLiteral("uzytkownik")) && TableExists(*FConnection, QStringLiteral("uzytkownik_uprawnienie"));
}

void TUserRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EUserError(error);
}

bool TUserRepository::EnsureDefaultAdmin()
{
    if (UserCount() != 0)
        return false;
    TUser admin;
    NewUser(admin);
    admin.Login = QStringLiteral("Admin");
    admin.FullName = QStringLiteral("Administrator");
    admin.IsAdmin = true;
    admin.IsActive = true;
    admin.MustChangePassword = true;
    admin.SetPassword(InitialAdminPassword());
    // Two programs starting on a fresh database at once both find it empty;
    // the count is taken again under the write lock, so the second one finds
    // the administrator of the first instead of failing on his login.
    bool created = false;
    FConnection->RunInTransaction([&] {
        LockForWrite();
        if (UserCount() != 0)
            return;
        Save(admin);
        created = true;
    });
    return created;
}

// ------------------------------------------------------------------ reading

QList<TUser> TUserRepository::ReadUsers(const QString& where, qint32 id)
{
    QList<TUser> users;
    Count();
    QSqlQuery q = FConnection->OpenQuery(UserColumns + where, where.contains(u':') ? TSqlParams{{QStringLiteral("id"), id}} : TSqlParams{});
    while (q.next())
        users.append(ReadUserRow(q));
    return users;
}

// Reads the relations of the users in a few statements: one per relation
// for the whole list (or, for a single user, one per relation for that user).
void TUserRepository::ReadRelations(QList<TUser>& users, bool single)
{
    if (users.isEmpty())
        return;
    QHash<qint32, int> index;
    for (int i = 0; i < users.size(); ++i)
        index.insert(users[i].Id, i);
    const QString where = single ? QStringLiteral(" WHERE id_uzytkownik = :id_uzytkownik") : QString();
    const TSqlParams params = single ? TSqlParams{{QStringLiteral("id_uzytkownik"), users.first().Id}} : TSqlParams{};

    Count();
    QSqlQuery rights = FConnection->OpenQuery(QStringLiteral("SELECT id_uzytkownik, kod_funkcji, ")
                                                  + RightsColumns().join(QStringLiteral(", "))
                                                  + QStringLiteral(" FROM uzytkownik_uprawnienie") + where
                                                  + QStringLiteral(" ORDER BY id_uzytkownik, kod_funkcji"),
                                              params);
    while (rights.next()) {
        const auto it = index.constFind(ReadInt(rights.value(0)));
        const TUserPermissions set = ReadRights(rights, 2);
        if (it != index.constEnd() && !set.isEmpty())
            users[*it].Permissions.append({ReadString(rights.value(1)), set});
    }
    Count();
    QSqlQuery roles = FConnection->OpenQuery(QStringLiteral("SELECT id_uzytkownik, id_rola FROM uzytkownik_rola") + where
                                                 + QStringLiteral(" ORDER BY id_uzytkownik, id_rola"),
                                             params);
    while (roles.next())
        if (const auto it = index.constFind(ReadInt(roles.value(0))); it != index.constEnd())
            users[*it].RoleIds.append(ReadInt(roles.value(1)));
    Count();
    QSqlQuery companies = FConnection->OpenQuery(QStringLiteral("SELECT id_uzytkownik, id_firma FROM uzytkownik_firma") + where
                                                     + QStringLiteral(" ORDER BY id_uzytkownik, id_firma"),
                                                 params);
    while (companies.next())
        if (const auto it = index.constFind(ReadInt(companies.value(0))); it != index.constEnd())
            users[*it].CompanyIds.append(ReadInt(companies.value(1)));
    Count();
    QSqlQuery companyRoles = FConnection->OpenQuery(
        QStringLiteral("SELECT id_uzytkownik, id_firma, id_rola FROM uzytkownik_rola_firma") + where
            + QStringLiteral(" ORDER BY id_uzytkownik, id_firma, id_rola"),
        params);
    while (companyRoles.next())
        if (const auto it = index.constFind(ReadInt(companyRoles.value(0))); it != index.constEnd())
            users[*it].CompanyRoles.append({ReadInt(companyRoles.value(1)), ReadInt(companyRoles.value(2))});

    const QList<TUserRole> allRoles = GetRoles(false);
    for (TUser& u : users)
        u.ApplyRoles(0, allRoles);
}

QList<TUser> TUserRepository::GetUsers(bool activeOnly)
{
    QList<TUser> users = ReadUsers(activeOnly ? QStringLiteral(" WHERE aktywny = 1") : QString(), 0);
    ReadRelations(users, false);
    std::stable_sort(users.begin(), users.end(), [](const TUser& a, const TUser& b) { return LoginLess(a.Login, b.Login); });
    return users;
}

bool TUserRepository::FindById(qint32 id, TUser& user)
{
    QList<TUser> users = ReadUsers(QStringLiteral(" WHERE id = :id"), id);
    if (users.isEmpty()) {
        NewUser(user);
        return false;
    }
    users = users.mid(0, 1);
    ReadRelations(users, true);
    user = users.first();
    return true;
}

qint32 TUserRepository::FindIdByLogin(const QString& login)
{
    const QString wanted = SameLoginKey(login);
    Count();
    QSqlQuery q = FConnection->OpenQuery(QStringLiteral("SELECT id, login FROM uzytkownik"));
    while (q.next())
        if (SameLoginKey(ReadString(q.value(1))) == wanted)
            return ReadInt(q.value(0));
    return 0;
}

bool TUserRepository::FindByLogin(const QString& login, TUser& user)
{
    const qint32 id = FindIdByLogin(login);
    if (id == 0) {
        NewUser(user);
        return false;
    }
    return FindById(id, user);
}

bool TUserRepository::LoginExists(const QString& login, qint32 excludeId)
{
    const qint32 id = FindIdByLogin(login);
    return id != 0 && id != excludeId;
}

int TUserRepository::UserCount()
{
    Count();
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik")));
}

int TUserRepository::OtherActiveAdmins(qint32 id)
{
    Count();
    return ReadInt(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1 AND id <> :id"),
        {{QStringLiteral("id"), id}}));
}

// Takes the database's write lock at the start of a write unit, so that the
// checks that follow see a state no other workstation changes until commit.
void TUserRepository::LockForWrite()
{
    Count();
    if (IsSqlServer(*FConnection))
        FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik WITH (TABLOCKX, HOLDLOCK) WHERE 1 = 0"));
    else
        FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik SET id = id WHERE 1 = 0"));
}

void TUserRepository::WriteRights(const QString& table, const QString& key, qint32 ownerId, const TFunctionPermissions& rights)
{
    Count();
    FConnection->ExecSQL(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + key + QStringLiteral(" = :") + key,
                         {{key, ownerId}});
    const QStringList cols = RightsColumns();
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + key + QStringLiteral(", kod_funkcji, ")
                           + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:") + key
                           + QStringLiteral(", :kod_funkcji, :") + cols.join(QStringLiteral(", :")) + u')';
    for (const auto& entry : NormalizeFunctionPermissions(rights)) {
        TSqlParams params{{key, ownerId}, {QStringLiteral("kod_funkcji"), entry.FunctionCode}};
        for (int i = 0; i < UserPermissionCount; ++i)
            params.append({cols[i], entry.Permissions.contains(static_cast<TUserPermission>(i)) ? 1 : 0});
        Count();
        FConnection->ExecSQL(insert, params);
    }
}

// ------------------------------------------------------------------ writing users

void TUserRepository::Save(TUser& user)
{
    TUser u = NormalizeUser(user);
    const auto validation = ValidateUser(u);
    if (validation.HasError())
        throw EUserError(validation.Message);

    QList<TUserRole> roles;
    FConnection->RunInTransaction([&] {
        LockForWrite();
        if (LoginExists(u.Login, u.Id))
            throw EUserError(QStringLiteral("Login \"%1\" ma już inny użytkownik.").arg(u.Login));
        bool revokeTokens = false;
        if (u.Id != 0) {
            TUser stored;
            const bool found = FindById(u.Id, stored);
            if (found && stored.IsAdmin && stored.IsActive && (!u.IsAdmin || !u.IsActive) && OtherActiveAdmins(u.Id) == 0)
                throw EUserError(QStringLiteral(
                    "To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora."));
            u.CreatedAt = found ? stored.CreatedAt : QDateTime();
            u.LastLoginAt = found ? stored.LastLoginAt : QDateTime();
            revokeTokens = found && (stored.PasswordHash != u.PasswordHash || !u.IsActive);
        }
        roles = GetRoles(false);
        auto roleExists = [&](qint32 id) { return IndexOfRole(roles, id) >= 0; };
        for (qint32 id : u.RoleIds)
            if (!roleExists(id))
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id));
        for (const auto& pair : u.CompanyRoles)
            if (!roleExists(pair.RoleId))
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(pair.RoleId));

        const QDateTime now = QDateTime::currentDateTime();
        if (!u.CreatedAt.isValid())
            u.CreatedAt = now;
        u.ModifiedAt = now;

        TSqlParams params{
            {QStringLiteral("login"), u.Login},
            {QStringLiteral("imie_nazwisko"), SqlTextOrNull(u.FullName)},
            {QStringLiteral("email"), SqlTextOrNull(u.Email)},
            {QStringLiteral("skrot_hasla"), u.PasswordHash},
            {QStringLiteral("administrator"), u.IsAdmin ? 1 : 0},
            {QStringLiteral("aktywny"), u.IsActive ? 1 : 0},
            {QStringLiteral("wymagana_zmiana_hasla"), u.MustChangePassword ? 1 : 0},
            {QStringLiteral("uwagi"), SqlTextOrNull(u.Notes)},
            {QStringLiteral("data_modyfikacji"), TimeOrNull(u.ModifiedAt)},
            {QStringLiteral("skala_okien"), u.WindowScale},
        };
        if (u.Id == 0) {
            Count();
            u.Id = ReadInt(FConnection->GetValue(QStringLiteral("SELECT MAX(id) FROM uzytkownik"))) + 1;
            params.append({QStringLiteral("id"), u.Id});
            params.append({QStringLiteral("data_utworzenia"), TimeOrNull(u.CreatedAt)});
            params.append({QStringLiteral("data_ostatniego_logowania"), TimeOrNull(u.LastLoginAt)});
            Count();
            FConnection->ExecSQL(QStringLiteral(
                "INSERT INTO uzytkownik (id, login, imie_nazwisko, email, skrot_hasla, administrator, aktywny, "
                "wymagana_zmiana_hasla, uwagi, data_utworzenia, data_modyfikacji, data_ostatniego_logowania, skala_okien) "
                "VALUES (:id, :login, :imie_nazwisko, :email, :skrot_hasla, :administrator, :aktywny, :wymagana_zmiana_hasla, "
                ":uwagi, :data_utworzenia, :data_modyfikacji, :data_ostatniego_logowania, :skala_okien)"),
                                 params);
        } else {
            params.append({QStringLiteral("id"), u.Id});
            Count();
            const int changed = FConnection->ExecSQL(QStringLiteral(
                "UPDATE uzytkownik SET login = :login, imie_nazwisko = :imie_nazwisko, email = :email, skrot_hasla = :skrot_hasla, "
                "administrator = :administrator, aktywny = :aktywny, wymagana_zmiana_hasla = :wymagana_zmiana_hasla, "
                "uwagi = :uwagi, data_modyfikacji = :data_modyfikacji, skala_okien = :skala_okien WHERE id = :id"),
                                                     params);
            if (changed == 0)
                throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje - mógł zostać usunięty.").arg(u.Id));
        }
        const TSqlParams idParam{{QStringLiteral("id_uzytkownik"), u.Id}};
        WriteRights(QStringLiteral("uzytkownik_uprawnienie"), QStringLiteral("id_uzytkownik"), u.Id, u.Permissions);
        Count();
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_rola WHERE id_uzytkownik = :id_uzytkownik"), idParam);
        for (qint32 roleId : u.RoleIds) {
            Count();
            FConnection->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_rola (id_uzytkownik, id_rola) VALUES (:id_uzytkownik, :id_rola)"),
                                 {{QStringLiteral("id_uzytkownik"), u.Id}, {QStringLiteral("id_rola"), roleId}});
        }
        Count();
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_firma WHERE id_uzytkownik = :id_uzytkownik"), idParam);
        for (qint32 companyId : u.CompanyIds) {
            Count();
            FConnection->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_firma (id_uzytkownik, id_firma) VALUES (:id_uzytkownik, :id_firma)"),
                                 {{QStringLiteral("id_uzytkownik"), u.Id}, {QStringLiteral("id_firma"), companyId}});
        }
        Count();
        FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_rola_firma WHERE id_uzytkownik = :id_uzytkownik"), idParam);
        for (const auto& pair : u.CompanyRoles) {
            Count();
            FConnection->ExecSQL(QStringLiteral("INSERT INTO uzytkownik_rola_firma (id_uzytkownik, id_rola, id_firma) "
                                                "VALUES (:id_uzytkownik, :id_rola, :id_firma)"),
                                 {{QStringLiteral("id_uzytkownik"), u.Id}, {QStringLiteral("id_rola"), pair.RoleId},
                                  {QStringLiteral("id_firma"), pair.CompanyId}});
        }
        if (revokeTokens)
            DeleteRememberTokens(u.Id);
    });
    u.ApplyRoles(u.PermissionsCompanyId, roles);
    user = u;
}

void TUserRepository::Delete(qint32 id)
{
    FConnection->RunInTransaction([&] {
        LockForWrite();
        TUser stored;
        if (!FindById(id, stored))
            return;
        if (stored.IsAdmin && stored.IsActive && OtherActiveAdmins(id) == 0)
            throw EUserError(QStringLiteral("Nie można usunąć jedynego aktywnego administratora."));
        const QString usage = UsageDescription(id);
        if (!usage.isEmpty())
            throw EUserError(QStringLiteral("Nie można usunąć użytkownika %1: %2. Oznacz konto jako nieaktywne.")
                                 .arg(stored.DisplayName(), usage));
        for (const char16_t* sql : {u"DELETE FROM uzytkownik_uprawnienie WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_rola WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_rola_firma WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_firma WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id",
                                    u"DELETE FROM uzytkownik WHERE id = :id"}) {
            Count();
            FConnection->ExecSQL(QString::fromUtf16(sql), {{QStringLiteral("id"), id}});
        }
    });
}

void TUserRepository::ChangePassword(qint32 id, const QString& newPassword)
{
    QString message;
    if (!CheckPasswordPolicy(newPassword, message))
        throw EUserError(message);
    const QString hash = HashPassword(newPassword);
    // The new hash and the end of the remembered logins belong together: a
    // password change must never leave an old token usable.
    FConnection->RunInTransaction([&] {
        Count();
        const int changed = FConnection->ExecSQL(
            QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :skrot_hasla, wymagana_zmiana_hasla = 0, "
                           "data_modyfikacji = :data_modyfikacji WHERE id = :id"),
            {{QStringLiteral("skrot_hasla"), hash}, {QStringLiteral("data_modyfikacji"), QDateTime::currentDateTime()},
             {QStringLiteral("id"), id}});
        if (changed == 0)
            throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(id));
        DeleteRememberTokens(id);
    });
}

void TUserRepository::SetWindowScale(qint32 id, int scale)
{
    Count();
    const int changed = FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik SET skala_okien = :skala_okien WHERE id = :id"),
                                             {{QStringLiteral("skala_okien"), IsValidWindowScale(scale) ? scale : 0},
                                              {QStringLiteral("id"), id}});
    if (changed == 0)
        throw EUserError(QStringLiteral("Użytkownik o identyfikatorze %1 nie istnieje.").arg(id));
}

void TUserRepository::ApplyCompany(TUser& user, qint32 companyId)
{
    user.ApplyRoles(companyId, GetRoles(false));
}

// ------------------------------------------------------------------ roles

QList<TUserRole> TUserRepository::ReadRoles(const QString& where, qint32 id)
{
    QList<TUserRole> roles;
    Count();
    QSqlQuery q = FConnection->OpenQuery(RoleColumns + where, where.contains(u':') ? TSqlParams{{QStringLiteral("id"), id}} : TSqlParams{});
    while (q.next()) {
        TUserRole r;
        r.Id = ReadInt(q.value(0));
        r.Name = ReadString(q.value(1));
        r.Description = ReadString(q.value(2));
        r.IsActive = ReadInt(q.value(3)) != 0;
        r.CreatedAt = ReadDateTime(q.value(4));
        r.ModifiedAt = ReadDateTime(q.value(5));
        roles.append(r);
    }
    return roles;
}

void TUserRepository::ReadRoleRights(QList<TUserRole>& roles, bool single)
{
    if (roles.isEmpty())
        return;
    QHash<qint32, int> index;
    for (int i = 0; i < roles.size(); ++i)
        index.insert(roles[i].Id, i);
    Count();
    QSqlQuery q = FConnection->OpenQuery(
        QStringLiteral("SELECT id_rola, kod_funkcji, ") + RightsColumns().join(QStringLiteral(", "))
            + QStringLiteral(" FROM rola_uprawnienie") + (single ? QStringLiteral(" WHERE id_rola = :id_rola") : QString())
            + QStringLiteral(" ORDER BY id_rola, kod_funkcji"),
        single ? TSqlParams{{QStringLiteral("id_rola"), roles.first().Id}} : TSqlParams{});
    while (q.next()) {
        const auto it = index.constFind(ReadInt(q.value(0)));
        const TUserPermissions set = ReadRights(q, 2);
        if (it != index.constEnd() && !set.isEmpty())
            roles[*it].Permissions.append({ReadString(q.value(1)), set});
    }
}

QList<TUserRole> TUserRepository::GetRoles(bool activeOnly)
{
    QList<TUserRole> roles = ReadRoles(activeOnly ? QStringLiteral(" WHERE aktywny = 1") : QString(), 0);
    ReadRoleRights(roles, false);
    std::stable_sort(roles.begin(), roles.end(), [](const TUserRole& a, const TUserRole& b) { return LoginLess(a.Name, b.Name); });
    return roles;
}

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

void TUserRepository::SaveRole(TUserRole& role)
{
    TUserRole r = NormalizeUserRole(role);
    const QString message = ValidateUserRole(r);
    if (!message.isEmpty())
        throw EUserError(message);
    FConnection->RunInTransaction([&] {
        LockForWrite();
        const QList<TUserRole> roles = GetRoles(false);
        const int same = IndexOfRoleByName(roles, r.Name);
        if (same >= 0 && roles[same].Id != r.Id)
            throw EUserError(QStringLiteral("Rola \"%1\" już istnieje.").arg(r.Name));
        if (r.Id != 0) {
            const int at = IndexOfRole(roles, r.Id);
            if (at < 0)
                throw EUserError(QStringLiteral("Rola o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(r.Id));
            r.CreatedAt = roles[at].CreatedAt;
        }
        const QDateTime now = QDateTime::currentDateTime();
        if (!r.CreatedAt.isValid())
            r.CreatedAt = now;
        r.ModifiedAt = now;
        TSqlParams params{{QStringLiteral("nazwa"), r.Name},
                          {QStringLiteral("opis"), SqlTextOrNull(r.Description)},
                          {QStringLiteral("aktywny"), r.IsActive ? 1 : 0},
                          {QStringLiteral("data_modyfikacji"), TimeOrNull(r.ModifiedAt)}};
        if (r.Id == 0) {
            Count();
            r.Id = ReadInt(FConnection->GetValue(QStringLiteral("SELECT MAX(id) FROM rola"))) + 1;
            params.append({QStringLiteral("id"), r.Id});
            params.append({QStringLiteral("data_utworzenia"), TimeOrNull(r.CreatedAt)});
            Count();
            FConnection->ExecSQL(QStringLiteral("INSERT INTO rola (id, nazwa, opis, aktywny, data_utworzenia, data_modyfikacji) "
                                                "VALUES (:id, :nazwa, :opis, :aktywny, :data_utworzenia, :data_modyfikacji)"),
                                 params);
        } else {
            params.append({QStringLiteral("id"), r.Id});
            Count();
            FConnection->ExecSQL(QStringLiteral("UPDATE rola SET nazwa = :nazwa, opis = :opis, aktywny = :aktywny, "
                                                "data_modyfikacji = :data_modyfikacji WHERE id = :id"),
                                 params);
        }
        WriteRights(QStringLiteral("rola_uprawnienie"), QStringLiteral("id_rola"), r.Id, r.Permissions);
    });
    role = r;
}

void TUserRepository::DeleteRole(qint32 id)
{
    FConnection->RunInTransaction([&] {
        LockForWrite();
        TUserRole role;
        if (!FindRole(id, role))
            return;
        const QString holders = RoleUserNames(id);
        if (!holders.isEmpty())
            throw EUserError(QStringLiteral("Rolę \"%1\" mają użytkownicy: %2. Odbierz ją użytkownikom albo oznacz rolę jako nieaktywną.")
                                 .arg(role.Name, holders));
        Count(2);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM rola_uprawnienie WHERE id_rola = :id_rola"), {{QStringLiteral("id_rola"), id}});
        FConnection->ExecSQL(QStringLiteral("DELETE FROM rola WHERE id = :id"), {{QStringLiteral("id"), id}});
    });
}

QString TUserRepository::RoleUserNames(qint32 roleId)
{
    QList<TUser> holders;
    Count();
    QSqlQuery q = FConnection->OpenQuery(
        QStringLiteral("SELECT u.login, u.imie_nazwisko FROM uzytkownik u WHERE u.id IN (SELECT r.id_uzytkownik FROM uzytkownik_rola r "
                       "WHERE r.id_rola = :id_rola) OR u.id IN (SELECT f.id_uzytkownik FROM uzytkownik_rola_firma f "
                       "WHERE f.id_rola = :id_rola_firma)"),
        {{QStringLiteral("id_rola"), roleId}, {QStringLiteral("id_rola_firma"), roleId}});
    while (q.next()) {
        TUser u;
        u.Login = ReadString(q.value(0));
        u.FullName = ReadString(q.value(1));
        holders.append(u);
    }
    std::stable_sort(holders.begin(), holders.end(), [](const TUser& a, const TUser& b) { return LoginLess(a.Login, b.Login); });
    QStringList names;
    for (const auto& u : holders)
        names << u.DisplayName();
    return names.join(QStringLiteral(", "));
}

// ------------------------------------------------------------------ sign-in

TLoginResult TUserRepository::Authenticate(const QString& login, const QString& password, TUser& user)
{
    if (!FindByLogin(login, user))
        return lrUnknownUser;
    if (!user.VerifyPassword(password)) {
        NewUser(user);
        return lrWrongPassword;
    }
    if (!user.IsActive) {
        NewUser(user);
        return lrInactive;
    }
    user.LastLoginAt = QDateTime::currentDateTime();
    if (PasswordNeedsRehash(user.PasswordHash))
        user.PasswordHash = HashPassword(password);
    Count();
    FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik SET data_ostatniego_logowania = :data_ostatniego_logowania, "
                                        "skrot_hasla = :skrot_hasla WHERE id = :id"),
                         {{QStringLiteral("data_ostatniego_logowania"), user.LastLoginAt},
                          {QStringLiteral("skrot_hasla"), user.PasswordHash},
                          {QStringLiteral("id"), user.Id}});
    return lrSuccess;
}

void TUserRepository::CreateRememberToken(qint32 userId, const QString& workstation, QString& selector, QString& secret)
{
    const QString newSelector = UserCrypto::RandomHex(16);
    const QString newSecret = UserCrypto::RandomHex(32);
    const QDateTime now = QDateTime::currentDateTime();
    Count();
    FConnection->ExecSQL(
        QStringLiteral("INSERT INTO uzytkownik_zapamietanie (id_uzytkownik, selektor, skrot_klucza, stanowisko, utworzono, wazny_do, "
                       "ostatnie_uzycie) VALUES (:id_uzytkownik, :selektor, :skrot_klucza, :stanowisko, :utworzono, :wazny_do, "
                       ":ostatnie_uzycie)"),
        {{QStringLiteral("id_uzytkownik"), userId},
         {QStringLiteral("selektor"), newSelector},
         {QStringLiteral("skrot_klucza"), UserCrypto::Sha256Hex(newSecret.toUtf8())},
         {QStringLiteral("stanowisko"), SqlTextOrNull(workstation.trimmed().left(100))},
         {QStringLiteral("utworzono"), now},
         {QStringLiteral("wazny_do"), now.addDays(RememberTokenDays)},
         {QStringLiteral("ostatnie_uzycie"), now}});
    selector = newSelector;
    secret = newSecret;
}

TLoginResult TUserRepository::AuthenticateToken(const QString& selector, const QString& secret, const QString& workstation,
                                                TUser& user)
{
    NewUser(user);
    if (selector.trimmed().isEmpty() || secret.trimmed().isEmpty())
        return lrRememberExpired;
    Count();
    QSqlQuery q = FConnection->OpenQuery(
        QStringLiteral("SELECT id_uzytkownik, skrot_klucza, stanowisko, wazny_do FROM uzytkownik_zapamietanie WHERE selektor = :selektor"),
        {{QStringLiteral("selektor"), selector}});
    if (!q.next())
        return lrRememberExpired;
    const qint32 userId = ReadInt(q.value(0));
    const QByteArray storedDigest = ReadString(q.value(1)).toLower().toLatin1();
    const QString storedStation = ReadString(q.value(2)).trimmed();
    const QDateTime validTo = ReadDateTime(q.value(3));
    q.finish();

    const QDateTime now = QDateTime::currentDateTime();
    bool refused = !validTo.isValid() || now > validTo
                   || QString::compare(storedStation, workstation.trimmed(), Qt::CaseInsensitive) != 0;
    if (!refused)
        refused = !ConstantTimeEquals(storedDigest, UserCrypto::Sha256Hex(secret.toUtf8()).toLatin1());
    TUser found;
    if (!refused)
        refused = !FindById(userId, found);
    if (refused) {
        DeleteRememberToken(selector);
        return lrRememberExpired;
    }
    if (!found.IsActive)
        return lrInactive;
    found.LastLoginAt = now;
    Count(2);
    FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik SET data_ostatniego_logowania = :data_ostatniego_logowania WHERE id = :id"),
                         {{QStringLiteral("data_ostatniego_logowania"), now}, {QStringLiteral("id"), userId}});
    FConnection->ExecSQL(QStringLiteral("UPDATE uzytkownik_zapamietanie SET wazny_do = :wazny_do, ostatnie_uzycie = :ostatnie_uzycie "
                                        "WHERE selektor = :selektor"),
                         {{QStringLiteral("wazny_do"), now.addDays(RememberTokenDays)},
                          {QStringLiteral("ostatnie_uzycie"), now},
                          {QStringLiteral("selektor"), selector}});
    user = found;
    return lrSuccess;
}

void TUserRepository::DeleteRememberToken(const QString& selector)
{
    Count();
    FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_zapamietanie WHERE selektor = :selektor"),
                         {{QStringLiteral("selektor"), selector}});
}

void TUserRepository::DeleteRememberTokens(qint32 userId)
{
    Count();
    FConnection->ExecSQL(QStringLiteral("DELETE FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"),
                         {{QStringLiteral("id_uzytkownik"), userId}});
}

int TUserRepository::RememberTokenCount(qint32 userId)
{
    Count();
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM uzytkownik_zapamietanie WHERE id_uzytkownik = :id_uzytkownik"),
                                         {{QStringLiteral("id_uzytkownik"), userId}}));
}
