#pragma once
// Files that hold what the program keeps for its user (the local database,
// the connections file with SQL Server passwords, the settings with the file
// secret, the log) are readable by their owner alone: they are created with
// mode 0600, and the folders the program makes for them with mode 0700.
// Folders that exist already are left as they are: the folder of the
// executable or a folder the user chose belong to whoever set them up.

#include <QString>

// Makes the folder and every missing parent, each new one with mode 0700.
// True when the folder exists afterwards.
bool MakePrivateFolder(const QString& folder);

// Makes the file, empty, with mode 0600 (its folder with MakePrivateFolder)
// when it does not exist; an existing file is left as it is. True when the
// file exists afterwards; `created` tells whether this call made it.
bool MakePrivateFile(const QString& fileName, bool* created = nullptr);

// Takes away every right of the group and of the others from a file of the
// current user (mode 0644 becomes 0600). False when it cannot.
bool MakeFilePrivate(const QString& fileName);

// The user's own folders of the program, below the organisation's folder:
// "<configuration>/Qir Software" and "<data>/Qir Software/<program>". The
// files the program writes for its user (connections file, log, settings,
// local database) are made there, never beside the executable: that folder
// may be shared by every account of the computer.
QString UserConfigFolder();
QString UserDataFolder(const QString& programName);
