#pragma once
// SQL Server Compact 4.0 is a Windows-only OLE DB provider; it cannot exist on
// the systems this program runs on. These functions keep the names the rest
// of the program asks for and answer plainly that it is not there.

#include <QString>

// Always false here.
bool SqlCompactAvailable();
// Always false, with a Polish reason in `error`.
bool ActivateSqlCompact(QString& error);
// Always false, with a Polish reason in `error` (an empty name and an
// existing file are reported as such first).
bool CreateSqlCompactDatabase(const QString& fileName, int localeId, QString& error);

// True when the provider options (one "name=value" per line) say
// "SQL Server.Provider" or, failing that, "Provider" = "prCompact" (trimmed,
// without regard to case).
bool IsCompactProviderOption(const QString& specificOptions);
// True exactly for "SQL Server" (without regard to case).
bool IsSqlServerProvider(const QString& provider);
// True exactly for "SQLite" (without regard to case).
bool IsSqliteProvider(const QString& provider);

// The value of a provider option: the line "<prefix>.<name>=" or, when that is
// missing, the bare "<name>=" line; trimmed. `found` tells whether either is there.
QString ProviderOptionValue(const QString& specificOptions, const QString& prefixedName,
                            const QString& bareName, bool* found = nullptr);
