/*
 * Works out what a user may do and keeps the data behind that answer in one canonical form.
 * Functions register in a catalogue held for the whole process; rights lists map a function code
 * to a set, and a missing entry means no rights. A user's effective rights are his own joined with
 * those of his roles, cut down to what the catalogue offers. ApplyRoles has to fill
 * RolePermissions before EffectivePermissions can see role rights, and again whenever the company
 * or the roles change. ValidateUser and ValidateUserRole normalise a copy first, so raw form input
 * can be passed to them.
 */
#include "users/uUser.h"

#include "base/uPolishText.h"

#include "users/uPasswordHash.h"

#include <QLocale>
#include <algorithm>

namespace {

// Built on first use, so a registration that runs during static initialisation of another unit
// still finds a constructed list. Callers receive the list itself, not a copy.
QList<TAppFunction>& Catalogue()
{
    static QList<TAppFunction> list;
    return list;
}

// `highest` is the last valid position, that is size - 1, so for an empty list the message reads
// 0..-1.
[[noreturn]] void RaiseIndex(int position, const QString& arrayName, int highest)
{
    throw ERangeError(QStringLiteral("Indeks %1 poza zakresem tablicy %2 (0..%3).").arg(position).arg(arrayName).arg(highest));
}

// The category test adds control characters that isSpace does not cover, such as U+0001; a tab
// satisfies both tests.
bool IsSpaceOrControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Ignores case on top of the normalisation, so a TAppFunction list filled by hand with lower-case
// codes is still matched.
bool SameCode(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new right lacks a caption; the
// empty return is reached only by a value cast from outside the enumeration.
QString PermissionCaption(TUserPermission right)
{
    switch (right) {
    case upView: return QStringLiteral("Podgląd");
    case upAdd: return QStringLiteral("Dodawanie");
    case upEdit: return QStringLiteral("Edycja");
    case upDelete: return QStringLiteral("Kasowanie");
    case upPrint: return QStringLiteral("Wydruk");
    case upSend: return QStringLiteral("Wysyłka");
    case upReceive: return QStringLiteral("Pobieranie");
    }
    return {};
}

// The repository puts these names into its SQL text and uses them as parameter names, so they have
// to stay equal to the column names of both rights tables.
QString PermissionColumn(TUserPermission right)
{
    switch (right) {
    case upView: return QStringLiteral("podglad");
    case upAdd: return QStringLiteral("dodawanie");
    case upEdit: return QStringLiteral("edycja");
    case upDelete: return QStringLiteral("kasowanie");
    case upPrint: return QStringLiteral("wydruk");
    case upSend: return QStringLiteral("wysylanie");
    case upReceive: return QStringLiteral("pobieranie");
    }
    return {};
}

TUserPermission UserPermissionFromOrdinal(int ordinal)
{
    // Checked before the cast, because the switches above would answer an unknown value with an
    // empty text instead of an error.
    if (ordinal < 0 || ordinal >= UserPermissionCount)
        throw EArgumentOutOfRangeException(QStringLiteral("Nieznane uprawnienie: %1.").arg(ordinal));
    return static_cast<TUserPermission>(ordinal);
}

// ---------------------------------------------------------------- catalogue

QString NormalizeFunctionCode(const QString& code)
{
    // " faktury " becomes "FAKTURY". QString::toUpper does not depend on the system locale, so a
    // code has the same form on every workstation.
    return code.trimmed().toUpper();
}

// Normalises and checks the code first, so a refused registration leaves the catalogue as it was.
// A code that is already present has its entry replaced in place.
void RegisterAppFunction(const QString& code, const QString& caption, const QString& group, TUserPermissions available)
{
    const QString normalized = NormalizeFunctionCode(code);
    if (normalized.isEmpty())
        throw EArgumentException(QStringLiteral("Kod funkcji programu nie może być pusty."));
    // Measured after trimming: 50 characters pass, 51 raise.
    if (normalized.size() > MaxFunctionCodeLength)
        throw EArgumentException(QStringLiteral("Kod funkcji programu \"%1\" jest dłuższy niż %2 znaków.")
                                     .arg(normalized, QString::number(MaxFunctionCodeLength)));
    // The ends are already trimmed, so this finds blanks and control characters inside the code.
    if (ContainsWhiteSpace(normalized))
        throw EArgumentException(QStringLiteral("Kod funkcji programu \"%1\" nie może zawierać spacji.").arg(normalized));
    TAppFunction entry;
    entry.Code = normalized;
    // A blank caption falls back to the code, so an entry always has something to show.
    entry.Caption = caption.trimmed().isEmpty() ? normalized : caption.trimmed();
    entry.Group = group.trimmed();
    // EffectivePermissions yields nothing without upView, so a function offered with upEdit alone
    // would be unusable to ordinary users if view were not added here.
    entry.Available = NormalizePermissionSet(available);
    auto& list = Catalogue();
    const int index = IndexOfAppFunction(list, normalized);
    if (index >= 0)
        list[index] = entry;
    else
        list.append(entry);
}

bool AppFunctionExists(const QString& code)
{
    return IndexOfAppFunction(Catalogue(), code) >= 0;
}

// On a miss the entry is reset, so a caller that reuses one variable never sees the data of an
// earlier lookup.
bool FindAppFunction(const QString& code, TAppFunction& entry)
{
    const int index = IndexOfAppFunction(Catalogue(), code);
    if (index < 0) {
        entry = TAppFunction{};
        return false;
    }
    entry = Catalogue().at(index);
    return true;
}

// Returns a copy: changing it does not alter the catalogue, and later registrations do not appear
// in it.
QList<TAppFunction> AppFunctions() { return Catalogue(); }

// Afterwards AvailablePermissions answers with the default set for every code, until functions are
// registered again.
void ClearAppFunctions() { Catalogue().clear(); }

// Normalises the wanted code but not those in the list, and returns the first match or -1.
int IndexOfAppFunction(const QList<TAppFunction>& list, const QString& code)
{
    const QString normalized = NormalizeFunctionCode(code);
    for (int i = 0; i < list.size(); ++i)
        if (SameCode(list[i].Code, normalized))
            return i;
    return -1;
}

// An unregistered code is not an error: it gets the default set, which holds neither upSend nor
// upReceive, so even an administrator lacks those two there.
TUserPermissions AvailablePermissions(const QString& code)
{
    TAppFunction entry;
    if (FindAppFunction(code, entry))
        return entry.Available;
    return DefaultAppFunctionPermissions;
}

// ---------------------------------------------------------------- rights

TUserPermissions NormalizePermissionSet(TUserPermissions set)
{
    // Any right implies viewing: {upEdit} becomes {upView, upEdit}. The empty set stays empty,
    // because it stands for "no rights".
    if (!set.isEmpty())
        set.insert(upView);
    return set;
}

// Reads the first matching entry only; duplicates are not joined here, which is the task of
// NormalizeFunctionPermissions. A code without an entry gives the empty set.
TUserPermissions GetFunctionPermissions(const TFunctionPermissions& list, const QString& code)
{
    const QString normalized = NormalizeFunctionCode(code);
    for (const auto& entry : list)
        if (SameCode(NormalizeFunctionCode(entry.FunctionCode), normalized))
            return entry.Permissions;
    return {};
}

// Replaces the rights of one function, it does not add to them; a caller that wants a union has to
// read the old set first.
void SetFunctionPermissions(TFunctionPermissions& list, const QString& code, TUserPermissions set)
{
    const QString normalized = NormalizeFunctionCode(code);
    set = NormalizePermissionSet(set);
    int index = -1;
    for (int i = 0; i < list.size(); ++i)
        if (SameCode(NormalizeFunctionCode(list[i].FunctionCode), normalized)) {
            index = i;
            break;
        }
    // An empty set removes the entry rather than storing it, so a list maintained through this
    // function holds no entries without rights.
    if (set.isEmpty()) {
        if (index >= 0)
            list.removeAt(index);
        return;
    }
    if (index >= 0) {
        list[index].FunctionCode = normalized;
        list[index].Permissions = set;
    } else {
        list.append(TFunctionPermission{normalized, set});
    }
}

// Rebuilds the list entry by entry: "a" with {upView} and "A " with {upEdit} become one entry "A"
// with {upView, upEdit}. Blank codes and empty sets disappear.
TFunctionPermissions NormalizeFunctionPermissions(const TFunctionPermissions& list)
{
    TFunctionPermissions result;
    for (const auto& entry : list) {
        const QString code = NormalizeFunctionCode(entry.FunctionCode);
        if (code.isEmpty())
            continue;
        // The set collected so far is read back and joined, since SetFunctionPermissions alone
        // would let the last duplicate win.
        SetFunctionPermissions(result, code, GetFunctionPermissions(result, code) | entry.Permissions);
    }
    return result;
}

// Lists the rights in the order of the enumeration, for example "podgląd, edycja"; an empty set
// reads "brak".
QString PermissionsText(TUserPermissions set)
{
    QStringList parts;
    for (int i = 0; i < UserPermissionCount; ++i) {
        const auto right = static_cast<TUserPermission>(i);
        if (set.contains(right))
            parts << PermissionCaption(right).toLower();
    }
    return parts.isEmpty() ? QStringLiteral("brak") : parts.join(QStringLiteral(", "));
}

QString MissingPermissionMessage(TUserPermission right)
{
    return QStringLiteral("Brak uprawnienia „%1” do tej funkcji - nadaje je administrator w oknie użytkownika "
                          "(zakładka „Uprawnienia”) albo w roli.")
        .arg(PermissionCaption(right));
}

// ---------------------------------------------------------------- id lists

void AddRoleId(TUserRoleIds& ids, qint32 id) { ids.append(id); }

// Raises ERangeError on a position outside the list instead of leaving the call to removeAt.
void DeleteRoleIdAt(TUserRoleIds& ids, int position)
{
    if (position < 0 || position >= ids.size())
        RaiseIndex(position, QStringLiteral("ról"), static_cast<int>(ids.size()) - 1);
    ids.removeAt(position);
}

bool ContainsRoleId(const TUserRoleIds& ids, qint32 id) { return ids.contains(id); }

// Gives {2, 5} for {5, 0, 2, 5, -1}. It knows nothing about roles in particular, so NormalizeUser
// uses it for company ids as well.
TUserRoleIds NormalizeRoleIds(const TUserRoleIds& ids)
{
    TUserRoleIds result;
    for (qint32 id : ids)
        if (id > 0)
            result.append(id);
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool ContainsCompanyRole(const TUserCompanyRoles& roles, qint32 companyId, qint32 roleId)
{
    return roles.contains(TUserCompanyRole{companyId, roleId});
}

// Collects the roles granted for exactly this company; roles held in every company are in
// TUser::RoleIds and are joined by RoleIdsForCompany.
TUserRoleIds RolesInCompany(const TUserCompanyRoles& roles, qint32 companyId)
{
    TUserRoleIds ids;
    for (const auto& pair : roles)
        if (pair.CompanyId == companyId)
            ids.append(pair.RoleId);
    return NormalizeRoleIds(ids);
}

// Granting twice leaves one pair, and a grant with an id below 1 is ignored without an error.
// Revoking removes every copy of the pair.
void SetCompanyRole(TUserCompanyRoles& roles, qint32 companyId, qint32 roleId, bool granted)
{
    const TUserCompanyRole pair{companyId, roleId};
    if (granted) {
        if (companyId < 1 || roleId < 1 || roles.contains(pair))
            return;
        roles.append(pair);
    } else {
        roles.removeAll(pair);
    }
}

// Gives {(1,5), (2,1)} for the pairs {(2,1), (1,5), (2,1), (0,3)}: company first, then role,
// without duplicates or ids below 1.
TUserCompanyRoles NormalizeCompanyRoles(const TUserCompanyRoles& roles)
{
    TUserCompanyRoles result;
    for (const auto& pair : roles)
        if (pair.CompanyId > 0 && pair.RoleId > 0)
            result.append(pair);
    std::sort(result.begin(), result.end(), [](const TUserCompanyRole& a, const TUserCompanyRole& b) {
        return a.CompanyId != b.CompanyId ? a.CompanyId < b.CompanyId : a.RoleId < b.RoleId;
    });
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void AppendCompanyInfo(QList<TUserCompanyInfo>& list, const TUserCompanyInfo& company) { list.append(company); }

// An empty id list means access to every company, hence "wszystkie". Names follow the order of
// `list`, and an id missing from it is left out.
QString CompanyNamesText(const QList<TUserCompanyInfo>& list, const TUserRoleIds& companyIds)
{
    if (companyIds.isEmpty())
        return QStringLiteral("wszystkie");
    QStringList names;
    for (const auto& company : list)
        if (companyIds.contains(company.Id))
            names << company.Name;
    return names.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- users

void NewUser(TUser& user) { user = TUser{}; }

// The accepted percentages; NormalizeUser and the repository turn any other value into 0.
bool IsValidWindowScale(int scale) { return scale == 100 || scale == 125 || scale == 150; }

// Works on a copy and leaves ids, flags, times and versions alone. Running it again on its own
// result changes nothing, so Save and ValidateUser can both call it.
TUser NormalizeUser(const TUser& user)
{
    TUser u = user;
    u.Login = user.Login.trimmed();
    u.Email = user.Email.trimmed();
    u.PasswordHash = user.PasswordHash.trimmed();
    u.Notes = user.Notes.trimmed();
    u.FullName = CollapseWhiteSpace(user.FullName);
    u.WindowScale = IsValidWindowScale(user.WindowScale) ? user.WindowScale : 0;
    u.Permissions = NormalizeFunctionPermissions(user.Permissions);
    u.RolePermissions = NormalizeFunctionPermissions(user.RolePermissions);
    u.RoleIds = NormalizeRoleIds(user.RoleIds);
    u.CompanyIds = NormalizeRoleIds(user.CompanyIds);
    u.CompanyRoles = NormalizeCompanyRoles(user.CompanyRoles);
    return u;
}

// With own rights {upView, upEdit}, role rights {upPrint} and a function that offers {upView,
// upPrint}, the result is {upView, upPrint}.
TUserPermissions TUser::EffectivePermissions(const QString& code) const
{
    // Tested before the administrator flag, so a deactivated administrator has no rights either.
    if (!IsActive)
        return {};
    const TUserPermissions offered = AvailablePermissions(code);
    // An administrator needs no grants, yet receives no more than the function offers.
    if (IsAdmin)
        return offered;
    const TUserPermissions granted =
        NormalizePermissionSet(GetFunctionPermissions(Permissions, code) | GetFunctionPermissions(RolePermissions, code));
    const TUserPermissions result = granted & offered;
    // Viewing is the precondition of the other rights: if the function does not offer it, nothing
    // remains.
    return result.contains(upView) ? result : TUserPermissions{};
}

bool TUser::HasPermission(const QString& code, TUserPermission right) const
{
    return EffectivePermissions(code).contains(right);
}

// Company 0 stands for no particular company and is open to everyone; an empty CompanyIds opens
// all of them.
bool TUser::CanAccessCompany(qint32 companyId) const
{
    return IsAdmin || companyId == 0 || CompanyIds.isEmpty() || CompanyIds.contains(companyId);
}

// With RoleIds {1, 3} and the pairs (7,3) and (7,4), company 7 gives {1, 3, 4} and company 0 gives
// {1, 3}.
TUserRoleIds TUser::RoleIdsForCompany(qint32 companyId) const
{
    TUserRoleIds ids = RoleIds;
    if (companyId != 0)
        ids += RolesInCompany(CompanyRoles, companyId);
    return NormalizeRoleIds(ids);
}

// Replaces RolePermissions completely, so nothing from the previous company survives. The company
// is remembered so that Save can work out the same rights again.
void TUser::ApplyRoles(qint32 companyId, const QList<TUserRole>& roles)
{
    RolePermissions = MergeRolePermissions(roles, RoleIdsForCompany(companyId));
    PermissionsCompanyId = companyId;
}

// Shows "Administrator (Admin)" when both parts are present, otherwise the one that is filled, or
// an empty text.
QString TUser::DisplayName() const
{
    const QString name = CollapseWhiteSpace(FullName);
    const QString login = Login.trimmed();
    if (!name.isEmpty() && !login.isEmpty())
        return QStringLiteral("%1 (%2)").arg(name, login);
    if (!name.isEmpty())
        return name;
    return login;
}

// Changes only this object, and only after the policy has accepted the password; Save later
// notices that the hash differs from StoredPasswordHash and writes it.
void TUser::SetPassword(const QString& password)
{
    QString message;
    if (!CheckPasswordPolicy(password, message))
        throw EArgumentException(message);
    PasswordHash = HashPassword(password);
}

// The leading :: is needed: without it the name would resolve to this member instead of the free
// function.
bool TUser::VerifyPassword(const QString& password) const { return ::VerifyPassword(password, PasswordHash); }

bool TUser::HasValidPasswordHash() const { return IsPasswordHashValid(PasswordHash); }

// ---------------------------------------------------------------- roles

void NewUserRole(TUserRole& role) { role = TUserRole{}; }

TUserRole NormalizeUserRole(const TUserRole& role)
{
    TUserRole r = role;
    r.Name = CollapseWhiteSpace(role.Name);
    r.Description = role.Description.trimmed();
    r.Permissions = NormalizeFunctionPermissions(role.Permissions);
    return r;
}

// Joins the rights of the active roles named in roleIds: one role with {upView} and another with
// {upEdit} on the same code give {upView, upEdit}. An id without a role in the list adds nothing.
TFunctionPermissions MergeRolePermissions(const QList<TUserRole>& roles, const TUserRoleIds& roleIds)
{
    TFunctionPermissions result;
    for (const auto& role : roles) {
        if (!role.IsActive || !roleIds.contains(role.Id))
            continue;
        for (const auto& entry : role.Permissions)
            SetFunctionPermissions(result, entry.FunctionCode,
                                   GetFunctionPermissions(result, entry.FunctionCode) | entry.Permissions);
    }
    return result;
}

// Inactive roles are listed with a suffix although MergeRolePermissions skips them, so the reader
// sees why such a role gives no rights.
QString RoleNamesText(const QList<TUserRole>& roles, const TUserRoleIds& roleIds)
{
    QStringList names;
    for (const auto& role : roles)
        if (roleIds.contains(role.Id))
            names << (role.IsActive ? role.Name : role.Name + QStringLiteral(" (nieaktywna)"));
    return names.join(QStringLiteral(", "));
}

// Blanks and case do not distinguish names: "  Kasa   Główna" finds "kasa główna". SaveRole relies
// on this to keep role names unique.
int IndexOfRoleByName(const QList<TUserRole>& roles, const QString& name)
{
    const QString wanted = CollapseWhiteSpace(name).toLower();
    for (int i = 0; i < roles.size(); ++i)
        if (CollapseWhiteSpace(roles[i].Name).toLower() == wanted)
            return i;
    return -1;
}

// ---------------------------------------------------------------- lookups

int IndexOfUser(const QList<TUser>& list, qint32 id)
{
    // New users share Id 0 until they are saved, so the lookup identifies stored users only.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}

int IndexOfRole(const QList<TUserRole>& list, qint32 id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}

int IndexOfCompanyInfo(const QList<TUserCompanyInfo>& list, qint32 id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Id == id)
            return i;
    return -1;
}

// ---------------------------------------------------------------- texts

QString CollapseWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // A blank run is only remembered here and written as one space before the next visible
    // character, so a trailing run is never written: " Kasa \t główna " becomes "Kasa główna".
    bool pendingSpace = false;
    for (QChar c : text) {
        if (IsSpaceOrControl(c)) {
            // While nothing has been written yet, a run is leading and is dropped.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

bool ContainsWhiteSpace(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsSpaceOrControl);
}

int CompareTextLocaleInsensitive(const QString& a, const QString& b)
{
    return ComparePolish(a, b, true);
}

// ---------------------------------------------------------------- validation

TUserValidationResult ValidateLogin(const QString& login)
{
    // Judges the trimmed login, the same form that NormalizeUser gives to a save.
    const QString t = login.trimmed();
    if (t.isEmpty())
        return {ufLogin, QStringLiteral("Podaj login użytkownika.")};
    if (t.size() > MaxLoginLength)
        return {ufLogin, QStringLiteral("Login może mieć najwyżej %1 znaków.").arg(MaxLoginLength)};
    if (ContainsWhiteSpace(t))
        return {ufLogin, QStringLiteral("Login nie może zawierać spacji.")};
    return {};
}

// The policy is checked before the repetition, so a password that fails both is reported at the
// password field. The comparison is exact, with no trimming.
TUserValidationResult ValidatePasswordPair(const QString& password, const QString& repetition)
{
    QString message;
    if (!CheckPasswordPolicy(password, message))
        return {ufPassword, message};
    if (password != repetition)
        return {ufPasswordConfirm, QStringLiteral("Powtórzone hasło różni się od hasła.")};
    return {};
}

// Reports the first problem only, together with the field it belongs to. Whether the login is free
// and the roles exist needs the database, so Save checks that.
TUserValidationResult ValidateUser(const TUser& user)
{
    const TUser u = NormalizeUser(user);
    if (auto r = ValidateLogin(u.Login); r.HasError())
        return r;
    // A new user therefore needs SetPassword before validation can pass.
    if (!u.HasValidPasswordHash())
        return {ufPassword, QStringLiteral("Ustaw hasło użytkownika.")};
    if (u.FullName.size() > MaxUserFullNameLength)
        return {ufFullName, QStringLiteral("Imię i nazwisko może mieć najwyżej %1 znaków.").arg(MaxUserFullNameLength)};
    if (u.Email.size() > MaxUserEmailLength)
        return {ufEmail, QStringLiteral("Adres e-mail może mieć najwyżej %1 znaków.").arg(MaxUserEmailLength)};
    if (!u.Email.isEmpty()) {
        // A missing @ gives -1 and a leading one 0, both refused by at <= 0; in "a@" the position
        // 1 equals size - 1. "a@b" passes.
        const qsizetype at = u.Email.indexOf(u'@');
        if (at <= 0 || at == u.Email.size() - 1 || ContainsWhiteSpace(u.Email))
            return {ufEmail, QStringLiteral("Nieprawidłowy adres e-mail.")};
    }
    if (u.Notes.size() > MaxUserNotesLength)
        return {ufNotes, QStringLiteral("Uwagi mogą mieć najwyżej %1 znaków.").arg(MaxUserNotesLength)};
    for (const auto& entry : u.Permissions)
        if (entry.FunctionCode.size() > MaxFunctionCodeLength)
            return {ufPermissions, QStringLiteral("Kod funkcji \"%1\" jest dłuższy niż %2 znaków.")
                                       .arg(entry.FunctionCode, QString::number(MaxFunctionCodeLength))};
    return {};
}

// Returns the message itself; an empty text means the role is valid.
QString ValidateUserRole(const TUserRole& role)
{
    const TUserRole r = NormalizeUserRole(role);
    if (r.Name.isEmpty())
        return QStringLiteral("Podaj nazwę roli.");
    if (r.Name.size() > MaxRoleNameLength)
        return QStringLiteral("Nazwa roli może mieć najwyżej %1 znaków.").arg(MaxRoleNameLength);
    if (r.Description.size() > MaxRoleDescriptionLength)
        return QStringLiteral("Opis roli może mieć najwyżej %1 znaków.").arg(MaxRoleDescriptionLength);
    for (const auto& entry : r.Permissions)
        if (entry.FunctionCode.size() > MaxFunctionCodeLength)
            return QStringLiteral("Kod funkcji \"%1\" jest dłuższy niż %2 znaków.").arg(entry.FunctionCode, QString::number(MaxFunctionCodeLength));
    return {};
}
