#pragma once
// Whether a SQLite database file is held by a program, before a restore
// replaces it. Two looks, because a POSIX system has no exclusive opening of
// a file:
//   - the lock files of the user sessions that this program keeps beside the
//     database ("<database file>-Qir_...lock", flock()ed while a user works);
//   - an exclusive lock taken through SQLite itself and dropped at once: it
//     fails while any connection of any program reads or writes the file, or
//     keeps it open in WAL mode.
// An idle connection of another program in the ordinary journal mode holds no
// lock and cannot be seen; such a program's next statement finds a file it
// has not read before, as after any other change by another connection.

#include <QString>

// True when the file is in use by a program, with the reason for the log in
// `reason` (empty otherwise). A missing file is not in use.
bool IsDatabaseFileInUse(const QString& databaseFile, QString* reason = nullptr);
