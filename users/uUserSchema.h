#pragma once
// The tables of users, rights, roles, company access and remembered logins:
// the schema steps of the module "Uzytkownicy".

class TDbMigrator;

inline constexpr char16_t UserSchemaModule[] = u"Uzytkownicy";

// Registers the schema steps of the module "Uzytkownicy". Called once at
// program start.
void RegisterUserSchemaSteps(TDbMigrator& migrator);
