#pragma once
// The SQLite handle under a Qt connection, and the data module that owns
// it, for the sources of the data module itself.

#include <QSqlDatabase>

struct sqlite3;
class TdmDatabase;

// Null when the connection is not an open SQLite one.
sqlite3* SqliteHandleOf(const QSqlDatabase& connection);
// Records (or, with null, forgets) the data module of an open handle.
void SetSqliteOwner(sqlite3* handle, TdmDatabase* owner);
TdmDatabase* SqliteOwnerOf(sqlite3* handle);
// "Brak połączenia z bazą danych."
const QString& NotConnectedMessage();
