/*
 * Checks the list of database connections and its file: the INI text it is written as, the
 * encrypted envelope around that text, and the rules for reading, editing and naming. Sample()
 * builds one list that most file tests save or write out, then load and compare through All().
 * Loading replaces the whole list, so several tests first put in an old entry and expect it gone
 * even when the load fails. Tests of refused or failed operations also compare the bytes on disk,
 * because neither a bad read nor a broken write may change the existing file.
 */
#include "core/uDbConnectionConfig.h"
#include "core/uFileEncryption.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileModes.h"
#include "tests/common/FileWriteFaults.h"
#include "tests/common/SmallEnvelopeCost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets just the name and provider; the other fields keep their defaults, which is enough where a
// test is about the list and not the connection.
TDbConnectionParams Params(const QString& name, const QString& provider = QStringLiteral("SQLite"))
{
    TDbConnectionParams p;
    p.Name = name;
    p.Provider = provider;
    return p;
}

// A file that cannot be opened gives the same empty result as an empty one. The tests compare with
// known, non-empty bytes, so a missing file still shows up as a failure.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must already exist. A failed ASSERT leaves this helper only, so the calling test is
// marked as failed but goes on.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Three connections that differ in what they stress: a server login with Polish letters, a dash
// outside ASCII and a password full of characters special to INI files; a local SQLite file; and
// Windows authentication without a user name.
TDbConnectionConfig Sample()
{
    TDbConnectionConfig config;
    TDbConnectionParams sql = Params(QStringLiteral("Biuro – serwer"), QStringLiteral("SQL Server"));
    sql.Server = QStringLiteral("srv01\\KADRY");
    sql.Port = 1433;
    sql.Database = QStringLiteral("Płace");
    sql.UserName = QStringLiteral("kadry");
    sql.Password = QStringLiteral(" ;hasło=z#znakami ");  // blanks at both ends are part of it
    sql.SpecificOptions = QStringLiteral("SQL Server.ConnectionTimeout=15\nSQL Server.ApplicationName=Pelvo i Płace");
    TDbConnectionParams local = Params(QStringLiteral("Pelvo i Płace - baza lokalna"));
    local.Database = QStringLiteral("/home/kadry/Dane/Pelvo.db");
    local.SpecificOptions = QStringLiteral("SQLite.Direct=True");
    TDbConnectionParams win = Params(QStringLiteral("Windows"), QStringLiteral("SQL Server"));
    win.Server = QStringLiteral("localhost");
    win.WindowsAuthentication = true;
    config.AddOrUpdate(sql);
    config.AddOrUpdate(local);
    config.AddOrUpdate(win);
    // Must follow the additions, since a name not in the list is refused. The different letter
    // case is deliberate: the list takes over the stored spelling, as the INI text shows.
    config.SetDefaultName(QStringLiteral("pelvo i płace - BAZA LOKALNA"));
    return config;
}

// Copies the items in list order, so one comparison covers each field and the order of the
// connections too.
QList<TDbConnectionParams> All(const TDbConnectionConfig& c)
{
    QList<TDbConnectionParams> out;
    for (int i = 0; i < c.Count(); ++i)
        out.append(c.Items(i));
    return out;
}

}  // namespace

// Pins the exact text: CRLF line ends, a blank line between sections, and each key written even
// when its value is empty or 0. The password goes out with its outer blanks and without quoting,
// and each line of SpecificOptions becomes a key of its own with the prefix "Option.".
TEST(DbConnectionConfig, WritesTheIniLayout)
{
    EXPECT_EQ(Sample().ToIniText(),
              QStringLiteral("[General]\r\n"
                             "Default=Pelvo i Płace - baza lokalna\r\n"
                             "\r\n"
                             "[Connection:Biuro – serwer]\r\n"
                             "Provider=SQL Server\r\nServer=srv01\\KADRY\r\nPort=1433\r\nDatabase=Płace\r\n"
                             "UserName=kadry\r\nPassword= ;hasło=z#znakami \r\nWindowsAuthentication=0\r\n"
                             "Option.SQL Server.ConnectionTimeout=15\r\n"
                             "Option.SQL Server.ApplicationName=Pelvo i Płace\r\n"
                             "\r\n"
                             "[Connection:Pelvo i Płace - baza lokalna]\r\n"
                             "Provider=SQLite\r\nServer=\r\nPort=0\r\nDatabase=/home/kadry/Dane/Pelvo.db\r\n"
                             "UserName=\r\nPassword=\r\nWindowsAuthentication=0\r\n"
                             "Option.SQLite.Direct=True\r\n"
                             "\r\n"
                             "[Connection:Windows]\r\n"
                             "Provider=SQL Server\r\nServer=localhost\r\nPort=0\r\nDatabase=\r\n"
                             "UserName=\r\nPassword=\r\nWindowsAuthentication=1\r\n"));
}

TEST(DbConnectionConfig, SaveThenLoadGivesTheSameListAndAChangedByteIsRefused)
{
    // With this mask a new file would normally get at most 0644 and a folder 0755, so the 0600 and
    // 0700 below can come only from the save itself. Fixing the mask also keeps the result
    // independent of the account running the tests.
    TestFiles::TUmask usual(022);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nowy/Pelvo_Polaczenia.dat"));  // folder made on save
    const TDbConnectionConfig saved = Sample();
    saved.SaveToFile(file);
    // It holds SQL Server passwords: the owner's alone, the new folder too.
    EXPECT_EQ(TestFiles::Mode(file), 0600);
    EXPECT_EQ(TestFiles::Mode(dir.filePath(QStringLiteral("nowy"))), 0700);
    // This time the file exists already; replacing it must not widen its mode.
    saved.SaveToFile(file);
    EXPECT_EQ(TestFiles::Mode(file), 0600);

    const QByteArray bytes = ReadAll(file);
    ASSERT_TRUE(TFileEncryption::IsEncrypted(bytes));
    // The user name stands in the INI text more than once, so finding it here would mean that the
    // text was stored readable.
    EXPECT_FALSE(bytes.contains("kadry"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("nowy"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Pelvo_Polaczenia.dat")}) << "no temporary file left behind";
    // Inside the envelope: UTF-8 without a byte-order mark.
    EXPECT_EQ(TFileEncryption::Decrypt(bytes), saved.ToIniText().toUtf8());

    TDbConnectionConfig loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(All(loaded), All(saved));
    EXPECT_EQ(loaded.DefaultName(), QStringLiteral("Pelvo i Płace - baza lokalna"));

    // One changed byte: refused with the envelope's message, the file stays
    // exactly as it was and the list is left empty rather than half read.
    QByteArray altered = bytes;
    // XOR flips a single bit, so the byte differs from the old one whatever its value was. The
    // list still holds the three connections loaded above, which is what makes the empty count
    // below meaningful.
    altered[altered.size() - 1] = char(altered[altered.size() - 1] ^ 0x20);
    WriteAll(file, altered);
    try {
        loaded.LoadFromFile(file);
        FAIL() << "an altered file was accepted";
    } catch (const EFileEncryption& e) {
        // Damage inside a recognised envelope comes out as EFileEncryption, not as
        // EDbConnectionConfig. A caller that reports load errors has to handle both types.
        EXPECT_EQ(e.message(), QStringLiteral("Nie można odszyfrować danych: plik jest uszkodzony, został "
                                              "zmodyfikowany lub klucz jest nieprawidłowy."));
    }
    EXPECT_EQ(ReadAll(file), altered);
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_TRUE(loaded.DefaultName().isEmpty());

    // A byte of the signature changed: no longer an envelope, but not text
    // either; it must be refused, not read as a plain file without
    // connections (the first start would then write a new file over it).
    for (int offset : {0, 1, 2, 3}) {
        SCOPED_TRACE(offset);
        // Each pass starts again from the good bytes, so just one of the first four is wrong at a
        // time.
        QByteArray broken = bytes;
        broken[offset] = char(broken[offset] ^ 0x01);
        WriteAll(file, broken);
        TDbConnectionConfig c;
        // An entry from before the load: a count of 0 afterwards proves that a refused file clears
        // the list.
        c.AddOrUpdate(Params(QStringLiteral("stare")));
        EXPECT_THROW(c.LoadFromFile(file), EDbConnectionConfig);
        EXPECT_EQ(c.Count(), 0);
        EXPECT_EQ(ReadAll(file), broken);
    }
}

TEST(DbConnectionConfig, ReadsPlainIniFilesInAnyOfTheirEncodings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Merolt_Polaczenia.dat"));
    const QString text = Sample().ToIniText();
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    struct Case { const char* name; QByteArray bytes; };
    // The same text in four forms, none of them encrypted. The encoding has to be recognised from
    // the bytes, and LF alone has to end a line as well as CRLF does.
    const Case cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 LE with BOM", QByteArray(utf16(text))},
        {"LF line ends", text.toUtf8().replace("\r\n", "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(file, c.bytes);
        TDbConnectionConfig loaded;
        loaded.LoadFromFile(file);
        EXPECT_EQ(All(loaded), All(Sample()));
        EXPECT_EQ(loaded.DefaultName(), Sample().DefaultName());
    }

    // One unpaired surrogate (a half of a character outside the basic
    // plane, in either place of a pair) makes the file damaged: refused and
    // left as it is, never read as an empty list.
    QStringEncoder freshUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // A new encoder is needed because the byte-order mark is written just before the first output;
    // using the earlier one again would give text without it.
    const QByteArray good = QByteArray(freshUtf16(text));
    ASSERT_TRUE(good.startsWith("\xFF\xFE"));
    // "kadry" in UTF-16 LE, where each letter is followed by a zero byte. The length 10 is passed
    // because the text would otherwise end at the first zero.
    const qsizetype at = good.indexOf(QByteArray("k\0a\0d\0r\0y\0", 10));
    ASSERT_GT(at, 0);
    // The two bytes in file order, low one first: 3D D8 is the unit D83D, a high surrogate, and 00
    // DC is DC00, a low one.
    struct Damage { const char* name; char low, high; };
    for (const Damage& d : {Damage{"high half alone", '\x3D', '\xD8'}, Damage{"low half alone", '\x00', '\xDC'}}) {
        SCOPED_TRACE(d.name);
        QByteArray damaged = good;
        // Overwrites the letter k. Its neighbours are ordinary characters, so neither half finds a
        // partner and the file length stays the same.
        damaged[at] = d.low;
        damaged[at + 1] = d.high;
        WriteAll(file, damaged);
        TDbConnectionConfig loaded;
        loaded.AddOrUpdate(Params(QStringLiteral("stare")));
        try {
            loaded.LoadFromFile(file);
            FAIL() << "a damaged file was read";
        } catch (const EDbConnectionConfig& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("jest uszkodzony"))) << e.message().toStdString();
        }
        EXPECT_EQ(loaded.Count(), 0);
        EXPECT_EQ(ReadAll(file), damaged);
    }

    // A missing file is not an error, but it still empties the list, and GetDefault then reports
    // that there is nothing to give.
    TDbConnectionConfig missing;
    missing.AddOrUpdate(Params(QStringLiteral("stare")));
    missing.LoadFromFile(dir.filePath(QStringLiteral("brak.dat")));
    EXPECT_EQ(missing.Count(), 0);
    TDbConnectionParams p;
    EXPECT_FALSE(missing.GetDefault(p));
}

TEST(DbConnectionConfig, ReadingRules)
{
    TDbConnectionConfig c;
    // Section and key names are read in any letter case. The second "pierwsza" section repeats a
    // name, so its provider is ignored and the first one stays; a section without the
    // "Connection:" prefix adds nothing to the list.
    c.LoadFromIniText(QStringLiteral(
        "[general]\n"
        "default=NIKT\n"
        "[Connection:Pierwsza]\n"
        "provider=SQL Server\n"
        "Port=abc\n"
        "Option.SQLite.Direct=True\n"
        "option.Drugi=a=b\n"
        "Option.SQLite.Direct=False\n"
        "[CONNECTION:pierwsza]\n"
        "Provider=SQLite\n"
        "[Connection:Z uzytkownikiem]\n"
        "Provider=SQL Server\n"
        "UserName=jan\n"
        "Port= 1444\n"
        "[Connection:Jawnie]\n"
        "Provider=SQL Server\n"
        "WindowsAuthentication=0\n"
        "[Connection:Inny dostawca]\n"
        "Provider=SQLite\n"
        "WindowsAuthentication=tak\n"
        "[Cokolwiek]\n"
        "Provider=SQLite\n"));

    QStringList names;
    c.GetNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pierwsza"), QStringLiteral("Z uzytkownikiem"),
                                  QStringLiteral("Jawnie"), QStringLiteral("Inny dostawca")}));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Pierwsza")) << "a default naming nothing gives the first";

    struct Case { const char* name; QString provider; qint32 port; bool windowsAuth; QString options; };
    // Port falls back to 0 when it is not a number, and blanks before the digits are ignored.
    // Without a WindowsAuthentication key, SQL Server with no user name gives true and with one
    // gives false; an explicit 0 wins even when there is no user. Options keep their order and
    // their duplicates, and just the first "=" splits a line, so the value of "Drugi" is "a=b".
    const Case cases[] = {
        {"Pierwsza", QStringLiteral("SQL Server"), 0, true,
         QStringLiteral("SQLite.Direct=True\nDrugi=a=b\nSQLite.Direct=False")},
        {"Z uzytkownikiem", QStringLiteral("SQL Server"), 1444, false, QString()},
        {"Jawnie", QStringLiteral("SQL Server"), 0, false, QString()},
        {"Inny dostawca", QStringLiteral("SQLite"), 0, false, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TDbConnectionParams p;
        // Searched for in capitals, while the name that comes back has the spelling from the file.
        ASSERT_TRUE(c.Find(QString::fromUtf8(k.name).toUpper(), p));
        EXPECT_EQ(p.Name, QString::fromUtf8(k.name));
        EXPECT_EQ(p.Provider, k.provider);
        EXPECT_EQ(p.Port, k.port);
        EXPECT_EQ(p.WindowsAuthentication, k.windowsAuth);
        EXPECT_EQ(p.SpecificOptions, k.options);
    }

    // Loads over the earlier list, so the four connections above must not remain. The default is
    // the second entry, which tells a real match from falling back to the first.
    c.LoadFromIniText(QStringLiteral("[General]\nDefault=jawnie\n[Connection:A]\n[Connection:Jawnie]\n"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("Jawnie")) << "takes the stored spelling";
    // With no connections there is no first one to fall back to, so the default ends up empty.
    c.LoadFromIniText(QStringLiteral("[General]\nDefault=A\n"));
    EXPECT_TRUE(c.DefaultName().isEmpty());
}

TEST(DbConnectionConfig, EditingTheList)
{
    TDbConnectionConfig c;
    c.AddOrUpdate(Params(QStringLiteral("A")));
    c.AddOrUpdate(Params(QStringLiteral("B")));
    c.AddOrUpdate(Params(QStringLiteral("C")));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("A")) << "the first connection becomes the default";

    // Differs from the stored "B" in letter case, which counts as the same connection: the count
    // stays at 3 and the position at index 1.
    TDbConnectionParams changed = Params(QStringLiteral("b"), QStringLiteral("SQL Server"));
    c.AddOrUpdate(changed);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Items(1), changed) << "replaced in place, new spelling kept";

    // Valid positions run from 0 to Count() - 1, here 0 to 2.
    EXPECT_THROW(c.Items(3), ERangeError);
    EXPECT_THROW(c.Items(-1), ERangeError);
    // Filled beforehand, so that values left over after a failed search would be seen.
    TDbConnectionParams p = changed;
    EXPECT_FALSE(c.Find(QStringLiteral("X"), p));
    EXPECT_EQ(p, TDbConnectionParams()) << "cleared when not found";

    // The name is written between square brackets as a section header, so a bracket or a line
    // break in it would make the file unreadable. The message quotes the refused name exactly as
    // given, blanks included.
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("[A"), QStringLiteral("A]"),
                               QStringLiteral("dwie\nlinie")}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            c.AddOrUpdate(Params(bad));
            ADD_FAILURE() << "accepted";
        } catch (const EDbConnectionConfig& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nieprawidłowa nazwa połączenia \"%1\". Nazwa nie może być "
                                                  "pusta ani zawierać znaków [ ].").arg(bad));
        }
    }
    TDbConnectionParams broken = Params(QStringLiteral("D"));
    broken.Password = QStringLiteral("a\r\nb");
    EXPECT_THROW(c.AddOrUpdate(broken), EDbConnectionConfig) << "a line break would split the value in the file";
    // None of the refused entries, neither the bad names nor the password with a line break, was
    // added.
    EXPECT_EQ(c.Count(), 3);

    try {
        c.SetDefaultName(QStringLiteral("Nieznane"));
        ADD_FAILURE() << "accepted";
    } catch (const EDbConnectionConfig& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Połączenie \"Nieznane\" nie istnieje."));
    }
    c.SetDefaultName(QStringLiteral("c"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("C"));

    // Deleting an unknown name does nothing, unlike setting it as the default, which throws. The
    // next line removes the current default, so another connection has to take its place.
    c.Delete(QStringLiteral("nieznane"));
    c.Delete(QStringLiteral("C"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("A")) << "the first remaining one";
    // Removing a connection that is not the default leaves the default alone.
    c.Delete(QStringLiteral("B"));
    EXPECT_EQ(c.DefaultName(), QStringLiteral("A"));
    c.Delete(QStringLiteral("a"));
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(c.DefaultName().isEmpty());
    // An empty name is accepted for an empty list; an exception here would fail the test.
    c.SetDefaultName(QString());
}

// The extension ".exe" is dropped before the suffix is added, and a name without it is used whole.
// A relative path is resolved against the current directory, and the call without an argument
// works from the running program.
TEST(DbConnectionConfig, FileNameBesideTheExecutable)
{
    EXPECT_EQ(TDbConnectionConfig::DefaultFileName(QStringLiteral("/opt/qir/Merolt.exe")),
              QStringLiteral("/opt/qir/Merolt_Polaczenia.dat"));
    EXPECT_EQ(TDbConnectionConfig::DefaultFileName(QStringLiteral("/opt/qir/Pelvo")),
              QStringLiteral("/opt/qir/Pelvo_Polaczenia.dat"));
    EXPECT_EQ(TDbConnectionConfig::DefaultFileName(QStringLiteral("bin/Pelvo")),
              QDir::current().absoluteFilePath(QStringLiteral("bin/Pelvo_Polaczenia.dat")));
    const QFileInfo own(TDbConnectionConfig::DefaultFileName());
    EXPECT_EQ(own.absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(own.fileName().endsWith(QStringLiteral("_Polaczenia.dat")));
}

// Every account has its own connections file in its configuration folder,
// also when the program may write the folder of its executable; a file an
// installation put beside the executable is read while the user has none of
// his own and is never written.
TEST(DbConnectionConfig, TheProgramsFileIsTheUsersOwnAndTheInstallationsIsOnlyRead)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Has to come before ProgramFileName() is asked, because the user's folder is looked up under
    // HOME.
    qputenv("HOME", QFile::encodeName(home.path()));
    // Cleans up in a destructor, so the file beside the test program is removed and HOME restored
    // even when an ASSERT leaves the test early. Declared after home, it runs before the temporary
    // folder is deleted.
    struct TRestore {
        QByteArray Home;
        ~TRestore()
        {
            QFile::remove(TDbConnectionConfig::InstalledFileName());
            qputenv("HOME", Home);
        }
    } restore{oldHome};

    const QString own = TDbConnectionConfig::ProgramFileName();
    // The test itself writes a file into this folder. It also matters for the next check: the
    // user's folder is chosen although this one could be written.
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath()).isWritable());
    EXPECT_TRUE(own.startsWith(home.path() + u'/')) << own.toStdString();
    EXPECT_TRUE(own.endsWith(QStringLiteral("/Qir Software/") + QFileInfo(TDbConnectionConfig::DefaultFileName()).fileName()));
    EXPECT_EQ(TDbConnectionConfig::InstalledFileName(), TDbConnectionConfig::DefaultFileName());

    const QByteArray installed = QByteArrayLiteral("[General]\r\nDefault=Serwer firmy\r\n\r\n[Connection:Serwer firmy]\r\n"
                                                   "Provider=SQL Server\r\nServer=srv\\KADRY\r\nDatabase=Pelvo\r\n");
    WriteAll(TDbConnectionConfig::InstalledFileName(), installed);
    TDbConnectionConfig config;
    // The user's file does not exist yet, so the connection found comes from the file beside the
    // executable, which is plain text here.
    config.LoadFromFile(own);
    EXPECT_EQ(config.DefaultName(), QStringLiteral("Serwer firmy"));
    EXPECT_EQ(config.Count(), 1);
    // Only the program's own file stands in for a missing one.
    TDbConnectionConfig other;
    other.LoadFromFile(home.filePath(QStringLiteral("inny_Polaczenia.dat")));
    EXPECT_EQ(other.Count(), 0);

    // The user's save makes his own file; the installation's stays as it was.
    config.AddOrUpdate(Params(QStringLiteral("Moja baza")));
    config.SetDefaultName(QStringLiteral("Moja baza"));
    config.SaveToFile(own);
    EXPECT_EQ(TestFiles::Mode(own), 0600);
    EXPECT_EQ(ReadAll(TDbConnectionConfig::InstalledFileName()), installed);
    TDbConnectionConfig again;
    // Two connections, the one taken over from the installation and the new one. The default now
    // comes from the user's own file, so the installed one is no longer consulted.
    again.LoadFromFile(own);
    EXPECT_EQ(again.DefaultName(), QStringLiteral("Moja baza"));
    EXPECT_EQ(again.Count(), 2);
}

TEST(DbConnectionConfig, AWriteThatStopsShortKeepsTheOldFileAndSaysWhyInPolish)
{
    using namespace TestFiles;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    Sample().SaveToFile(file);
    const QByteArray old = ReadAll(file);
    // Twenty more connections make the new content clearly different from the old, so a file
    // replaced even in part would not match the saved bytes.
    TDbConnectionConfig bigger = Sample();
    for (int i = 0; i < 20; ++i)
        bigger.AddOrUpdate(Params(QStringLiteral("Biuro %1").arg(i)));
    const QString shown = QDir::toNativeSeparators(file);
    const QString full = QStringLiteral("Nie można zapisać pliku \"%1\": na dysku zabrakło miejsca. Zwolnij miejsce na "
                                        "dysku i spróbuj ponownie. Poprzedni plik pozostał bez zmian.")
                             .arg(shown);
    // Runs the same save under each fault, compares the message it returns and then checks the
    // folder. A full disk and a file size limit need different advice, hence the two texts; both
    // promise that the earlier file is unchanged, which the last function verifies.
    ExpectEachFault(
        {{"pełny dysk od początku", FreeBytesIn(dir.path(), 0), full},
         {"pełny dysk po 1 bajcie", FreeBytesIn(dir.path(), 1), full},
         {"pełny dysk bez ostatniego bajtu", FreeBytesIn(dir.path(), -1), full},
         {"limit rozmiaru pliku", SizeLimit(64),
          QStringLiteral("Nie można zapisać pliku \"%1\": plik jest za duży - przekracza rozmiar pliku dozwolony na tym "
                         "dysku. Poproś administratora o sprawdzenie dysku i spróbuj ponownie. Poprzedni plik pozostał "
                         "bez zmian.")
              .arg(shown)}},
        [&] {
            try {
                bigger.SaveToFile(file);
            } catch (const EDbConnectionConfig& e) {
                return e.message();
            }
            // Reached only when the save succeeded; the empty text matches no expected message, so
            // the case fails.
            return QString();
        },
        [&] {
            EXPECT_EQ(ReadAll(file), old);
            // The old file must be the only one left: a partly written temporary file would show
            // up here.
            EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("Pelvo_Polaczenia.dat")});
        });
    // The file still opens after all the faults and holds the three connections from before, not
    // twenty-three.
    TDbConnectionConfig loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Count(), Sample().Count());
}

TEST(DbConnectionConfig, ReportsAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    // A regular file stands where a folder would be needed, so creating "plik/sub" fails whatever
    // rights the account has.
    WriteAll(dir.filePath(QStringLiteral("plik")), "x");
    const QString folder = dir.filePath(QStringLiteral("plik/sub"));
    try {
        Sample().SaveToFile(folder + QStringLiteral("/Pelvo_Polaczenia.dat"));
        FAIL() << "saved";
    } catch (const EDbConnectionConfig& e) {
        // The message names the folder that could not be made, not the connections file that was
        // to go into it.
        EXPECT_EQ(e.message(), QStringLiteral("Nie można utworzyć katalogu \"%1\".").arg(QDir::toNativeSeparators(folder)));
    }
}
