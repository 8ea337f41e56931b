#pragma once
// Named database connections, kept in one file of the user
// ("<executable name>_Polaczenia.dat", see ProgramFileName): an INI text
// (UTF-8, CR LF) enciphered as a whole in the TFileEncryption envelope with
// the file secret. A plain, unenveloped INI file is read too.
//
//   [General]
//   Default=<name of the default connection>
//
//   [Connection:<name>]
//   Provider=SQL Server
//   Server=srv\INST
//   Port=0
//   Database=Pelvo
//   UserName=...
//   Password=...
//   WindowsAuthentication=0
//   Option.<option name>=<value>      (one key per line of SpecificOptions)
//
// Keys and section names are compared without regard to case. Saving replaces
// the file atomically; a failed save leaves the previous file untouched.

#include "base/uException.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One named connection.
struct TDbConnectionParams {
    QString Name;              // unique in a list without regard to case; not empty, no "[" or "]"
    QString Provider;          // database type, e.g. "SQL Server" or "SQLite"
    QString Server;            // server, with instance when needed; empty for files
    qint32 Port = 0;           // TCP port; 0 = the provider's default
    QString Database;          // database name or the database file's path
    QString UserName;          // ignored with Windows authentication
    QString Password;          // ignored with Windows authentication
    QString SpecificOptions;   // provider options, one "name=value" per line
    bool WindowsAuthentication = false;

    void Clear() { *this = TDbConnectionParams(); }
    bool operator==(const TDbConnectionParams&) const = default;
};

class EDbConnectionConfig : public Exception { using Exception::Exception; };

// The list of named connections with its default. Lives only for one read,
// edit and write; not shared between threads.
class TDbConnectionConfig {
public:
    TDbConnectionConfig() = default;

    // Folder of the executable + its name without extension + "_Polaczenia.dat".
    // An empty name means the running executable. Beside an executable lie
    // only files an installation put there: the connections of another
    // program, or the shared connections an administrator gives every user
    // of this one (InstalledFileName). The program never writes there.
    static QString DefaultFileName(const QString& executableFileName = QString());
    // The connections file of the running program, the user's own: its name
    // in the user's configuration folder ("~/.config/Qir Software"). Every
    // account has its own; a save always goes here.
    static QString ProgramFileName();
    // The file an installation placed beside the running executable
    // (DefaultFileName()); read in place of the user's own file while he has
    // none.
    static QString InstalledFileName();
    // The file LoadFromFile reads for `fileName`: the file itself, or the
    // installation's file for the program's own file that does not exist.
    static QString SourceFileName(const QString& fileName);

    // Replaces the list and the default with the file's content. A missing file
    // gives an empty list; for the running program's own file
    // (ProgramFileName) the installation's file (InstalledFileName) is read in
    // its place when that one exists. The envelope last read or written by this process
    // is deciphered once: the same bytes read again take the text kept then. An enveloped file that cannot be deciphered or
    // authenticated raises EFileEncryption (the list stays empty, the file is
    // not touched); a file that cannot be read, or a file that is neither an
    // envelope nor text (e.g. an envelope with a damaged signature), raises
    // EDbConnectionConfig.
    void LoadFromFile(const QString& fileName);
    // Writes the list and the default, enveloped, replacing the file atomically.
    // A new file is readable by its owner alone (0600), a new folder for it
    // too (0700). Raises EDbConnectionConfig when the folder cannot be created
    // or the file cannot be written.
    void SaveToFile(const QString& fileName) const;

    void Clear();
    // Index of the connection of that name (without regard to case), or -1.
    int IndexOf(const QString& name) const;
    // True and the connection when found; otherwise false and cleared parameters.
    bool Find(const QString& name, TDbConnectionParams& params) const;
    // Find of the default name.
    bool GetDefault(TDbConnectionParams& params) const;
    // Replaces the connection of the same name in place or appends it; the first
    // connection becomes the default. Refuses an empty name, a name with "[" or
    // "]" and values with line breaks (EDbConnectionConfig).
    void AddOrUpdate(const TDbConnectionParams& params);
    // Removes the named connection; a removed default passes to the first remaining one.
    void Delete(const QString& name);
    // Clears the list and adds every connection's name in list order.
    void GetNames(QStringList& names) const;

    // A copy of the connection at the index; ERangeError outside the list.
    TDbConnectionParams GetItem(int index) const;
    TDbConnectionParams Items(int index) const { return GetItem(index); }
    int GetCount() const { return int(FConnections.size()); }
    int Count() const { return GetCount(); }

    QString DefaultName() const { return FDefaultName; }
    // Empty clears the default; any other name must be a stored connection
    // (EDbConnectionConfig otherwise) and the default takes its stored spelling.
    void SetDefaultName(const QString& name);

    // The INI text that SaveToFile envelopes, and the reading of such a text
    // (used for plain files and by the tests).
    QString ToIniText() const;
    void LoadFromIniText(const QString& text);

private:
    QList<TDbConnectionParams> FConnections;
    QString FDefaultName;
};
