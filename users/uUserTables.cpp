/*
 * Builds the constant table descriptions of the user storage, each pairing a table name with an
 * ordered list of column names and kinds. The account, role, link and remembered-login tables are
 * written out column by column, while the two rights tables come from RightsTable, which derives
 * their flag columns from the permission enumeration. A new permission therefore reaches both
 * rights tables together.
 */
#include "users/uUserTables.h"

#include "users/uUser.h"

namespace {

using enum TDbColumnKind;

// The rights of an owner (a user or a role), one row per program function.
TDbTable RightsTable(const QString& name, const char16_t* ownerKey)
{
    // The id, the owner's key and the function code come first and the permission flags follow,
    // giving 3 + UserPermissionCount columns.
    QList<TDbColumn> columns{{u"id", Int}, {ownerKey, Int}, {u"kod_funkcji", Text}};
    // The cast turns 0 to UserPermissionCount - 1 into enumerators, so TUserPermission has to be
    // numbered from zero without gaps.
    for (int i = 0; i < UserPermissionCount; ++i)
        columns.append({PermissionColumn(static_cast<TUserPermission>(i)), Bool});
    return TDbTable(name, columns);
}

}  // namespace

namespace UserTables {

using enum TDbColumnKind;

const TDbTable Users(QStringLiteral("uzytkownik"),
                     {{u"id", Int},
                      {u"login", Text},
                      {u"imie_nazwisko", Text},
                      {u"email", Text},
                      {u"skrot_hasla", Text},
                      {u"administrator", Bool},
                      {u"aktywny", Bool},
                      {u"wymagana_zmiana_hasla", Bool},
                      {u"uwagi", Text},
                      {u"data_utworzenia", DateTime},
                      {u"data_modyfikacji", DateTime},
                      {u"data_ostatniego_logowania", DateTime},
                      {u"skala_okien", Int},
                      {u"wersja", Int}});

const TDbTable Roles(QStringLiteral("rola"),
                     {{u"id", Int},
                      {u"nazwa", Text},
                      {u"opis", Text},
                      {u"aktywny", Bool},
                      {u"data_utworzenia", DateTime},
                      {u"data_modyfikacji", DateTime},
                      {u"wersja", Int}});

// Both run RightsTable during static initialisation, so static objects in other source files must
// not count on them being built already.
const TDbTable UserRights = RightsTable(QStringLiteral("uzytkownik_uprawnienie"), u"id_uzytkownik");
const TDbTable RoleRights = RightsTable(QStringLiteral("rola_uprawnienie"), u"id_rola");

const TDbTable UserRoles(QStringLiteral("uzytkownik_rola"), {{u"id", Int}, {u"id_uzytkownik", Int}, {u"id_rola", Int}});
const TDbTable UserCompanies(QStringLiteral("uzytkownik_firma"),
                             {{u"id", Int}, {u"id_uzytkownik", Int}, {u"id_firma", Int}});
// A row ties a role to a user within one company; UserRoles has no company column.
const TDbTable UserCompanyRoles(QStringLiteral("uzytkownik_rola_firma"),
                                {{u"id", Int}, {u"id_uzytkownik", Int}, {u"id_rola", Int}, {u"id_firma", Int}});
// Only this table passes an audit setting and the selector column; the others leave both to the
// constructor's defaults.
const TDbTable RememberTokens(QStringLiteral("uzytkownik_zapamietanie"),
                              {{u"id", Int},
                               {u"id_uzytkownik", Int},
                               {u"selektor", Text},
                               {u"skrot_klucza", Text},
                               {u"stanowisko", Text},
                               {u"utworzono", DateTime},
                               {u"wazny_do", DateTime},
                               {u"ostatnie_uzycie", DateTime}},
                              TDbAudit::None, QStringLiteral("selektor"));

}  // namespace UserTables
