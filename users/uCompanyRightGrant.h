#pragma once
// The right to company data ("Firmy - dodawanie firm i zmiana ich danych")
// came after users had been correcting their companies' addresses and bank
// accounts without it. The update gives its view and edit once to every
// active user who is not an administrator and may edit anything in the
// program (by his own rights or a role's); adding companies stays with the
// administrators and those they grant it to. Who received it is kept for the
// first administrator who signs in afterwards, who is told once.

#include <QString>

class TdmDatabase;
struct TUser;

// The program parameter that keeps the notice until an administrator saw it.
inline constexpr char16_t CompanyRightNoticeParameter[] = u"Uzytkownicy.NadaneUprawnienieFirm";

// The schema step's work: grants the right and keeps the notice (when any
// user received it). Runs in the step's transaction.
void GrantCompanyDataRightOnUpdate(TdmDatabase& db);

// For an administrator: the notice of the users who received the right, and
// it is then removed so that nobody is told twice. Empty for anyone else and
// when there is nothing to tell.
QString TakeCompanyRightNotice(TdmDatabase& db, const TUser& user);
