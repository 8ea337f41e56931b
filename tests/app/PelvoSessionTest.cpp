// The program's session start up to a prepared database, and its end.
#include "SessionTestSupport.h"

#include "core/uDataModule.h"
#include "core/uFileEncryption.h"
#include "tests/common/FileModes.h"
#include "ui/uAppScale.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Two starts run on the same folder. The first asks where to keep the data, builds the database
// and saves the connection. The second finds that connection saved, so the counter of questions
// stays at 1 and no schema step runs again.
TEST_F(SessionTest, FirstStartMakesTheLocalDatabaseAndASecondStartChangesNothing)
{
    // Under a umask of 022 a new file could come out as 0644 and a new folder as 0755. The modes
    // 0600 and 0700 checked below therefore cannot be a gift of the environment; the program has
    // to set them itself.
    TestFiles::TUmask usual(022);
    int asked = 0;
    StartupWindows().ChooseDatabase = [&](const QString& text, bool offerMerolt) {
        ++asked;
        EXPECT_FALSE(offerMerolt);
        EXPECT_TRUE(text.contains(TPelvoApp::LocalDatabaseFile()));
        return TDatabaseChoice::Local;
    };
    const QString dbFile = TPelvoApp::LocalDatabaseFile();
    EXPECT_TRUE(dbFile.startsWith(Dir.filePath(QStringLiteral("home"))));
    EXPECT_TRUE(dbFile.endsWith(QStringLiteral("/Qir Software/Pelvo/Pelvo.db")));

    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(dbFile));
    // The local database lives in the user's data folder and is his alone;
    // so is the connections file.
    EXPECT_EQ(TestFiles::Mode(dbFile), 0600);
    EXPECT_EQ(TestFiles::Mode(TPelvoApp::DataFolder()), 0700);
    EXPECT_EQ(TestFiles::Mode(QFileInfo(TPelvoApp::DataFolder()).absolutePath()), 0700);  // "Qir Software"
    EXPECT_EQ(TestFiles::Mode(Session.ConfigFileName), 0600);
    EXPECT_TRUE(TPelvoApp::IsConnected(Session));
    EXPECT_EQ(Session.ConnectionName, S(u"Pelvo i Płace - baza lokalna"));
    EXPECT_EQ(Session.ConnectionInfo, QStringLiteral("SQLite: ") + dbFile);
    ASSERT_TRUE(Session.Parameters);
    EXPECT_EQ(LogConnectionName(), Session.Database->ConnectionName());
    TdmDatabase& db = *Session.Database;
    // Each schema step that has run leaves one row in wersja_bazy, so on a new database the row
    // count must equal the number of steps the global migrator holds. The value is kept to show
    // later that the second start adds no row.
    const int steps = ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy")));
    EXPECT_EQ(steps, TDbMigrator::Global().Count());
    EXPECT_TRUE(TableExists(db, QStringLiteral("dziennik")));
    EXPECT_TRUE(TableExists(db, QStringLiteral("parametr_programu")));

    const QString log = LogText();
    // The text of the connection line stops at "(SQLite: " because the path after it differs from
    // run to run.
    for (const QString& line : {S(u"[INFORMACJA] Uruchomiono program Pelvo i Płace."),
                                S(u"Wybrano bazę danych programu: Pelvo i Płace - baza lokalna (SQLite: "),
                                S(u"Połączono z bazą danych \"Pelvo i Płace - baza lokalna\""),
                                S(u"Zaktualizowano strukturę bazy danych: Log v1 - Tabela logu programu")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    // Lines written after the schema steps also reach the table.
    LogInfo(QStringLiteral("Test: wiersz w tabeli."));
    // The text is unique to this test, so a count of 1 shows both that the line reached the table
    // and that it was not written twice.
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM dziennik WHERE tresc = :t"),
                                  {{QStringLiteral("t"), QStringLiteral("Test: wiersz w tabeli.")}})),
              1);

    TPelvoApp::EndSession(Session);
    EXPECT_FALSE(Session.Database);
    EXPECT_TRUE(LogConnectionName().isEmpty());
    // Ending a session that has already ended must be harmless.
    TPelvoApp::EndSession(Session);

    // EndSession empties the whole session, the name of the connections file included, so the name
    // has to be set again before the next start.
    Session.ConfigFileName = ConfigFile();
    // The log file goes on growing across sessions. Its length is remembered here so that the
    // check at the end looks only at what the second start wrote; the first start's
    // "Zaktualizowano strukturę" lines are still in the file.
    const QString logBefore = LogText();
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadInt(Session.Database->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))), steps);
    EXPECT_FALSE(LogText().mid(logBefore.size()).contains(S(u"Zaktualizowano strukturę")));
}

// What the program does today without the sign-in window: it prepares the
// database, the default administrator and the services, and ends the start
// there, with nobody signed in and no company chosen.
TEST_F(SessionTest, WithoutASignInWindowTheStartEndsWithTheDatabaseReady)
{
    // A precondition of the whole test: with a sign-in window set, the start would not end where
    // the checks below expect it to.
    ASSERT_FALSE(StartupWindows().Login);
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_TRUE(Session.Users && Session.Parameters && Session.Companies);
    EXPECT_TRUE(Session.IndicatorRepository && Session.Indicators);
    EXPECT_TRUE(Session.UserLock);  // SQLite: on the session's own connection
    EXPECT_FALSE(Session.StationDatabase);
    EXPECT_FALSE(TPelvoApp::IsLoggedIn(Session));
    EXPECT_FALSE(TPelvoApp::HasCompany(Session));
    TUser admin;
    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), admin));
    // Both flags matter together: the account made by the program is an administrator, and its
    // first password must be changed at the first sign-in, as the warning in the log says.
    EXPECT_TRUE(admin.IsAdmin && admin.MustChangePassword);
    EXPECT_FALSE(Session.Indicators->MissingCatalogValues().isEmpty());  // added only for a signed-in user
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[OSTRZEŻENIE] Utworzono konto administratora Admin - hasło trzeba zmienić przy "
                               u"pierwszym logowaniu.")));
    // This text belongs to starts that are given up, such as when no database is chosen. A start
    // that merely has no sign-in window succeeds and must not log it.
    EXPECT_FALSE(log.contains(S(u"Program zamknięty")));
}

// Deciphering the connections file derives a key of 600,000 rounds, most
// of a start's time: a start does it once, however often it reads the file.
TEST_F(SessionTest, AStartDerivesTheConnectionsFileKeyOnce)
{
    // The first start writes the file and connects with what it wrote.
    quint64 before = TFileEncryption::EnvelopeKeyDerivations();
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    // The counter runs on for the life of the process, so only the difference counts. One
    // derivation has to cover both writing the file and connecting with what was written.
    EXPECT_EQ(TFileEncryption::EnvelopeKeyDerivations() - before, 1u);
    EndSession();

    // A file this process has not seen (as at every later start of the
    // program): read once, for the question whether it names a connection,
    // the connection and, when connecting fails, the check of a missing
    // database.
    auto writeUnseen = [&](const TDbConnectionParams& params) {
        TDbConnectionConfig config;
        config.AddOrUpdate(params);
        QFile file(ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file has no explicit close: it is flushed and closed when it goes out of scope at
        // the end of the lambda, before the start reads it.
        file.write(TFileEncryption::Encrypt(config.ToIniText().toUtf8()));
    };
    writeUnseen(TPelvoApp::LocalDatabaseParams(TPelvoApp::LocalDatabaseFile()));
    // Read only after the file is written, so that whatever Encrypt adds to the counter while
    // preparing the file stays out of the difference.
    before = TFileEncryption::EnvelopeKeyDerivations();
    ASSERT_TRUE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_EQ(TFileEncryption::EnvelopeKeyDerivations() - before, 1u);
    EndSession();

    TDbConnectionParams missing = TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("brak/baza.db")));
    // With the force-create option gone and no file at that path, connecting fails. This takes the
    // start down its longest way, through the check of a missing database, and it still may derive
    // the key only once.
    missing.SpecificOptions.clear();
    writeUnseen(missing);
    before = TFileEncryption::EnvelopeKeyDerivations();
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_EQ(TFileEncryption::EnvelopeKeyDerivations() - before, 1u);
}

TEST_F(SessionTest, QuittingTheFirstStartChoiceEndsTheStart)
{
    StartupWindows().ChooseDatabase = [](const QString&, bool) { return TDatabaseChoice::Quit; };
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Program zamknięty - nie wybrano bazy danych.")));
    // Quitting leaves no connections file behind, so the refusal is not remembered as a choice.
    EXPECT_FALSE(QFile::exists(Session.ConfigFileName));
    EXPECT_FALSE(TPelvoApp::IsConnected(Session));
}

// The start is a loop: try to connect, ask whether to open the settings, open them, try again. The
// first half leaves the loop by refusing, the second by mending the connection.
TEST_F(SessionTest, NoConnectionAsksForSettingsUntilTheUserQuits)
{
    const QString file = Dir.filePath(QStringLiteral("dane/baza.db"));
    TDbConnectionParams broken = TPelvoApp::LocalDatabaseParams(file);
    broken.SpecificOptions.clear();  // no force-create: the missing file is an error
    SaveDefault(broken);

    QStringList questions;
    StartupUi().AskConnectionSettings = [&](const QString& message) {
        questions << message;
        // The message is added before the size is compared, so the first call sees 1 and answers
        // yes, and the second sees 2 and answers no. That gives two questions but only one opening
        // of the settings window.
        return questions.size() == 1;  // first time: settings, then quit
    };
    int edited = 0;
    StartupUi().EditConnections = [&](const QString&) {
        ++edited;
        // False reports that nothing was changed in the settings. It does not end the start: the
        // question is put a second time.
        return false;
    };
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(questions[0].startsWith(S(u"Nie można połączyć się z bazą danych \"Pelvo i Płace - baza lokalna\": "
                                          u"Nie znaleziono pliku bazy danych ")));
    // The message has two parts, the reason at the front and the question after an empty line.
    // Only the ends are compared, because the path of the file stands between them.
    EXPECT_TRUE(questions[0].endsWith(S(u"\r\n\r\nCzy chcesz otworzyć ustawienia połączenia z bazą danych?")));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[BŁĄD] Nie można połączyć się z bazą danych")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Program zamknięty - brak połączenia z bazą danych.")));

    // The settings window fixes the connection: the loop connects.
    questions.clear();
    StartupUi().AskConnectionSettings = [&](const QString& message) {
        questions << message;
        // The answer is yes every time, so this loop can end only by connecting; a connection left
        // unmended would make it run on.
        return true;
    };
    StartupUi().EditConnections = [&](const QString& configFile) {
        QString error;
        // Saves the same parameters as the broken connection, but with the specific options left
        // in place. The missing database file is then created instead of being reported as an
        // error.
        return TPelvoApp::SaveConnection(configFile, TPelvoApp::LocalDatabaseParams(file), error);
    };
    EXPECT_TRUE(TPelvoApp::StartSession(Session, Modules));
    // One failed attempt, one question, one visit to the settings, and the next attempt connects.
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(SessionTest, OtherDatabaseWithoutSavedConnectionAsksForSettings)
{
    // Choosing another database leads straight to the connections window, without a question
    // first.
    StartupWindows().ChooseDatabase = [](const QString&, bool) { return TDatabaseChoice::Other; };
    int edited = 0;
    StartupUi().EditConnections = [&](const QString&) {
        ++edited;
        return false;
    };
    QString question;
    StartupUi().AskConnectionSettings = [&](const QString& message) {
        question = message;
        return false;
    };
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    // The single opening comes from the choice itself, since the question that follows is answered
    // with no. The question appears because the window was closed without a saved connection.
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(question.startsWith(S(u"Nie skonfigurowano połączenia z bazą danych.\r\nPlik ustawień połączeń: ") +
                                    Session.ConfigFileName + QStringLiteral("\r\n\r\n")))
        << question.toStdString();
}

TEST_F(SessionTest, MissingSqlServerDatabaseIsOfferedForCreation)
{
    // A missing driver fails the test with a hint instead of skipping it, so that a machine
    // without the driver does not pass unnoticed.
    ASSERT_TRUE(TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server")))
        << "Brak sterownika SQL Server (pakiety libqt6sql6-odbc i tdsodbc; ./test.sh instaluje je sam).";
    TDbConnectionParams p;
    p.Name = QStringLiteral("Serwer");
    p.Provider = QStringLiteral("SQL Server");
    p.Server = QStringLiteral("127.0.0.1");
    p.Port = 1;  // nothing answers: every connect fails at once
    p.Database = QStringLiteral("Pelvo");
    p.UserName = QStringLiteral("sa");
    SaveDefault(p);
    bool created = false;
    DbMaintenanceFuncs().DatabaseExists = [&](const TDbConnectionParams&, const QString& db, bool& exists, QString&) {
        EXPECT_EQ(db, QStringLiteral("Pelvo"));
        exists = created;
        return true;
    };
    DbMaintenanceFuncs().CreateDatabase = [&](const TDbConnectionParams&, const QString&, QString&) {
        created = true;
        return true;
    };
    QStringList confirmations;
    StartupUi().ConfirmCreateDatabase = [&](const QString& message) {
        confirmations << message;
        return true;
    };
    StartupUi().AskConnectionSettings = [](const QString&) { return false; };
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    DbMaintenanceFuncs() = TDbMaintenanceFuncs();
    // Comparing the whole list also checks that the offer is made exactly once, although
    // connecting fails again after the creation.
    EXPECT_EQ(confirmations, QStringList{S(u"Baza danych Pelvo nie istnieje na serwerze 127.0.0.1.\r\n\r\nCzy "
                                           u"utworzyć nową, pustą bazę danych programu?")});
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Utworzono bazę danych Pelvo na serwerze 127.0.0.1.")));
}

// A connections file that cannot be read must not be taken for a missing one. Each damaged form
// has to stop the start with the reason and stay on the disk as it was.
TEST_F(SessionTest, UnreadableConnectionsFileIsReportedAndKept)
{
    SaveDefault(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("x.db"))));
    QFile f(Session.ConfigFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of a good encrypted file, from which the two damaged copies are made.
    const QByteArray saved = f.readAll();
    f.close();

    // A plain UTF-16 file (as an older program or an editor writes it) with
    // one unpaired surrogate in a password.
    TDbConnectionConfig plain;
    TDbConnectionParams withPassword = TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("x.db")));
    withPassword.Password = QStringLiteral("haslo");
    plain.AddOrUpdate(withPassword);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QByteArray loneSurrogate = utf16(plain.ToIniText());
    // This is "haslo" in UTF-16LE, two bytes to a letter. The length 10 must be given, because
    // without it the text would end at the first zero byte, after the "h".
    const qsizetype at = loneSurrogate.indexOf(QByteArray("h\0a\0s\0l\0o\0", 10));
    ASSERT_GT(at, 0);
    // The bytes 00 D8 replace the "h" and read in little-endian order as U+D800, a high surrogate.
    // The next unit is still "a" (U+0061), not a low surrogate, so the pair is never completed and
    // the text is not valid UTF-16.
    loneSurrogate[at] = '\x00';
    loneSurrogate[at + 1] = '\xD8';

    struct Case { const char* name; QByteArray bytes; };
    QByteArray changedCipher = saved, changedSignature = saved;
    // Flipping one bit of the last byte keeps the length and the start of the file intact, so it
    // is still recognised as encrypted and the damage shows only on deciphering.
    changedCipher[saved.size() - 1] = char(changedCipher[saved.size() - 1] ^ 0x01);
    // The file then no longer looks like an envelope at all.
    changedSignature[0] = char(changedSignature[0] ^ 0x01);
    const Case cases[] = {
        {"a byte of the ciphertext", changedCipher},
        {"a byte of the signature", changedSignature},
        {"plain UTF-16 with an unpaired surrogate", loneSurrogate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& bytes = c.bytes;
        QFile w(Session.ConfigFileName);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bytes);
        w.close();

        bool choiceAsked = false;
        StartupWindows().ChooseDatabase = [&](const QString&, bool) {
            // Reaching this choice would be the real harm: answering it saves a new connections
            // file over the user's old one.
            choiceAsked = true;
            return TDatabaseChoice::Local;
        };
        QString question;
        StartupUi().AskConnectionSettings = [&](const QString& message) {
            question = message;
            return false;
        };
        EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
        EXPECT_FALSE(choiceAsked);
        EXPECT_TRUE(question.startsWith(S(u"Nie można odczytać pliku połączeń z bazą danych: ")))
            << question.toStdString();
        QFile again(Session.ConfigFileName);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        // Compared byte for byte, since even rewriting the file in another form would lose what
        // might still be recovered from it.
        EXPECT_EQ(again.readAll(), bytes);
        EndSession();
    }
}

TEST_F(SessionTest, PreparationFailuresStopTheStartWithTheirReason)
{
    // Starts as true on purpose, so that the false expected below proves that PrepareDatabase sets
    // the flag even when it gives up at once for want of a connection.
    bool adminCreated = true;
    QString error;
    EXPECT_FALSE(TPelvoApp::PrepareDatabase(Session, Modules, adminCreated, error));
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(error, S(u"Brak połączenia z bazą danych."));

    QString shownTitle, shownMessage;
    StartupUi().ShowError = [&](const QString& message, const QString& title) {
        shownMessage = message;
        shownTitle = title;
    };

    // A database whose users tables were lost although their steps are recorded.
    const TDbConnectionParams params = TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("p.db")));
    SaveDefault(params);
    {
        // The block closes this connection before StartSession opens the same file.
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(params));
        // The steps are run and recorded first and the table is dropped after that. The next start
        // takes the steps as done and does not make the table again, so it is the preparation of
        // the accounts that fails.
        ASSERT_TRUE(TDbMigrator::Global().Migrate(&db, error)) << error.toStdString();
        db.ExecSQL(QStringLiteral("DROP TABLE uzytkownik"));
    }
    EXPECT_FALSE(TPelvoApp::StartSession(Session, Modules));
    EXPECT_EQ(shownTitle, S(u"Nie można przygotować bazy danych"));
    EXPECT_TRUE(shownMessage.startsWith(S(u"Nie można przygotować kont użytkowników: "))) << shownMessage.toStdString();
    EXPECT_TRUE(LogText().contains(S(u"[BŁĄD] Nie można przygotować kont użytkowników: ")));
    EndSession();

    // A service of a subsystem that cannot be made.
    SaveDefault(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("q.db"))));
    // A copy, so that the failing subsystem does not get into the registry the fixture holds.
    TModuleRegistry broken = Modules;
    // Registered after the program's own subsystems, so their services are made before this one
    // throws.
    broken.Register({.Name = QStringLiteral("stand-in"),
                     .Services = [](TPelvoSession&) {
                         throw EInvalidOperation(QStringLiteral("Brak tabeli przelewów."));
                     }});
    EXPECT_FALSE(TPelvoApp::StartSession(Session, broken));
    // The text of the exception is put after a general heading, and the user and the log get the
    // same sentence.
    EXPECT_EQ(shownMessage, S(u"Nie można przygotować firm, wskaźników, umów i list płac: Brak tabeli przelewów."));
    EXPECT_TRUE(Session.Users && Session.Companies && Session.Indicators);  // made before the failure, kept
    EXPECT_TRUE(LogText().contains(
        S(u"[BŁĄD] Nie można przygotować firm, wskaźników, umów i list płac: Brak tabeli przelewów.")));
}

// Stand-ins for the objects of the session: only their deleters run.
template <typename T>
std::shared_ptr<T> Marker(QStringList& freed, const QString& name)
{
    // The storage only lends a non-null address. It holds no T, so the pointer must never be
    // dereferenced; the deleter notes the name and releases nothing.
    static char storage;
    return std::shared_ptr<T>(reinterpret_cast<T*>(&storage), [&freed, name](T*) { freed << name; });
}

TEST_F(SessionTest, EndSessionFreesInTheFixedOrder)
{
    // The session belongs to the fixture and outlives this list, which the deleters hold by
    // reference. They must all have run before the test returns, and EndSession below sees to
    // that.
    QStringList freed;
    // The two databases are real objects that were never connected, so their deleters have to
    // delete them besides noting the name.
    Session.Database = std::shared_ptr<TdmDatabase>(new TdmDatabase, [&](TdmDatabase* d) {
        freed << QStringLiteral("Database");
        delete d;
    });
    Session.StationDatabase = std::shared_ptr<TdmDatabase>(new TdmDatabase, [&](TdmDatabase* d) {
        freed << QStringLiteral("StationDatabase");
        delete d;
    });
    Session.Users = Marker<TUserRepository>(freed, QStringLiteral("Users"));
    Session.Parameters = Marker<TProgramParameters>(freed, QStringLiteral("Parameters"));
    Session.IndicatorRepository = Marker<TIndicatorRepository>(freed, QStringLiteral("IndicatorRepository"));
    Session.Indicators = Marker<TIndicatorService>(freed, QStringLiteral("Indicators"));
    Session.Payroll = Marker<TPayrollRepository>(freed, QStringLiteral("Payroll"));
    Session.TransferRepository = Marker<TTransferRepository>(freed, QStringLiteral("TransferRepository"));
    Session.Transfers = Marker<TTransferService>(freed, QStringLiteral("Transfers"));
    Session.PayerSends = Marker<TPayerSendRepository>(freed, QStringLiteral("PayerSends"));
    Session.UserLock = Marker<TUserSessionLock>(freed, QStringLiteral("UserLock"));
    Session.Companies = Marker<TCompanyRepository>(freed, QStringLiteral("Companies"));
    // Gives the session a chosen company, so that the HasCompany check below shows EndSession
    // clearing it.
    Session.Company.Id = 7;
    // The window scale lets go of the users repository before anything is freed.
    ScaleSaveProc() = [binding = Marker<int>(freed, QStringLiteral("ScaleSaveProc"))](int) {};
    TPelvoApp::EndSession(Session);
    EXPECT_FALSE(ScaleSaveProc());
    // Users go before what they use: a service before its repository (Transfers, then
    // TransferRepository), and the repositories and the user lock before the two databases, which
    // come last. A new member of the session needs a place in this order.
    EXPECT_EQ(freed, (QStringList{QStringLiteral("ScaleSaveProc"), QStringLiteral("PayerSends"),
                                  QStringLiteral("Transfers"), QStringLiteral("TransferRepository"),
                                  QStringLiteral("Payroll"), QStringLiteral("Indicators"),
                                  QStringLiteral("IndicatorRepository"), QStringLiteral("Users"),
                                  QStringLiteral("Parameters"), QStringLiteral("Companies"), QStringLiteral("UserLock"),
                                  QStringLiteral("StationDatabase"), QStringLiteral("Database")}));
    EXPECT_FALSE(TPelvoApp::HasCompany(Session));
    EXPECT_TRUE(Session.ConfigFileName.isEmpty());
    TPelvoApp::EndSession(Session);
    // Still the 12 objects of the session and the scale binding: the second call finds nothing
    // left to free.
    EXPECT_EQ(freed.size(), 13);
}

TEST(StartupTexts, FirstStartChoiceText)
{
    // The null pointer stands for no Merolt connection, so the text offers two choices and not
    // three. No file exists at this path, so the local database is described as new.
    const QString plain = TPelvoApp::ChooseDatabaseText(QStringLiteral("/d/Pelvo.db"), nullptr);
    EXPECT_EQ(plain, S(u"Program Pelvo i Płace nie ma jeszcze bazy danych. Wybierz, gdzie zapisywać wykonawców, umowy "
                       u"i rachunki:\r\n\r\n- Baza lokalna - nowa baza na tym komputerze, bez serwera SQL (plik "
                       u"/d/Pelvo.db).\r\n- Inna baza - okno połączeń (np. SQL Server w sieci).\r\n\r\nBazę można "
                       u"później zmienić w oknie „Połączenia z bazą”."));
    TDbConnectionParams m;
    m.Provider = QStringLiteral("SQL Server");
    m.Server = QStringLiteral("srv");
    m.Database = QStringLiteral("Merolt");
    EXPECT_TRUE(TPelvoApp::ChooseDatabaseText(QStringLiteral("/d/Pelvo.db"), &m)
                    .contains(S(u"\r\n- Baza Merolt - wspólna z księgowością (SQL Server: srv / Merolt): ci sami "
                                u"użytkownicy, firmy i wskaźniki.\r\n")));

    // A file already in place is offered as the database it is.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Pelvo.db"));
    QFile file(existing);
    // Opening for writing is enough to create the file. It stays empty, which shows that the
    // wording depends on the file being there and not on what it holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString found = TPelvoApp::ChooseDatabaseText(existing, nullptr);
    EXPECT_TRUE(found.contains(S(u"- Baza lokalna - istniejąca baza na tym komputerze, z jej danymi, bez serwera SQL (plik ") +
                               existing + QStringLiteral(").")))
        << found.toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("nowa baza")));
}

TEST_F(SessionTest, MeroltConnectionIsOfferedAndSavedUnderItsName)
{
    TDbConnectionParams p;
    // With no connections file of Merolt in the folder there is nothing to offer, and the answer
    // is a plain false.
    EXPECT_FALSE(TPelvoApp::MeroltConnection(p, Dir.path()));
    TDbConnectionParams merolt;
    merolt.Name = QStringLiteral("Biuro");
    merolt.Provider = QStringLiteral("SQLite");
    merolt.Database = Dir.filePath(QStringLiteral("merolt.db"));
    merolt.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    QString error;
    // MeroltConnection is given only the folder and finds the file there by this name.
    ASSERT_TRUE(TPelvoApp::SaveConnection(Dir.filePath(QStringLiteral("Merolt_Polaczenia.dat")), merolt, error));
    ASSERT_TRUE(TPelvoApp::MeroltConnection(p, Dir.path()));
    // The whole record is compared, so the connection keeps its own name "Biuro" and its specific
    // options on the way through the file.
    EXPECT_EQ(p, merolt);
}

}  // namespace
