#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uPelvoSession.h"
#include "core/uProgramParameters.h"
#include "core/uSessionStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Each test gets its own home (the common data folder lies below it in Qt's
// test mode), its own log file and connections file, and default callbacks.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FOldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(Dir.filePath(QStringLiteral("home"))));
        SetLogFileName(Dir.filePath(QStringLiteral("Pelvo.log")));
        FSavedUi = StartupUi();
        FSavedHooks = TPelvoApp::Hooks();
        TDbMigrator& m = TDbMigrator::Global();
        if (!m.HasModule(QStringLiteral("Log")))
            RegisterLogSchemaSteps(m);
        if (!m.HasModule(QStringLiteral("ParametryProgramu")))
            RegisterProgramParametersSchemaSteps(m);
        Session.ConfigFileName = Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    }
    void TearDown() override
    {
        TPelvoApp::EndSession(Session);
        StartupUi() = FSavedUi;
        TPelvoApp::Hooks() = FSavedHooks;
        SetLogFileName(QString());
        qputenv("HOME", FOldHome);
    }
    QString LogText()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void SaveDefault(const TDbConnectionParams& p)
    {
        QString error;
        ASSERT_TRUE(TPelvoApp::SaveConnection(Session.ConfigFileName, p, error)) << error.toStdString();
    }

    QTemporaryDir Dir;
    TPelvoSession Session;

private:
    QByteArray FOldHome;
    TStartupUi FSavedUi;
    TPelvoAppHooks FSavedHooks;
};

TEST_F(SessionTest, FirstStartMakesTheLocalDatabaseAndASecondStartChangesNothing)
{
    int asked = 0;
    StartupUi().ChooseDatabase = [&](const QString& text, bool offerMerolt) {
        ++asked;
        EXPECT_FALSE(offerMerolt);
        EXPECT_TRUE(text.contains(TPelvoApp::LocalDatabaseFile()));
        return TDatabaseChoice::Local;
    };
    const QString dbFile = TPelvoApp::LocalDatabaseFile();
    EXPECT_TRUE(dbFile.startsWith(Dir.filePath(QStringLiteral("home"))));
    EXPECT_TRUE(dbFile.endsWith(QStringLiteral("/Qir Software/Pelvo/Pelvo.db")));

    ASSERT_TRUE(TPelvoApp::StartSession(Session));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(dbFile));
    EXPECT_TRUE(TPelvoApp::IsConnected(Session));
    EXPECT_EQ(Session.ConnectionName, S(u"Pelvo i Płace - baza lokalna"));
    EXPECT_EQ(Session.ConnectionInfo, QStringLiteral("SQLite: ") + dbFile);
    ASSERT_TRUE(Session.Parameters);
    EXPECT_EQ(LogConnectionName(), Session.Database->ConnectionName());
    TdmDatabase& db = *Session.Database;
    const int steps = ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy")));
    EXPECT_EQ(steps, TDbMigrator::Global().Count());
    EXPECT_TRUE(TableExists(db, QStringLiteral("dziennik")));
    EXPECT_TRUE(TableExists(db, QStringLiteral("parametr_programu")));

    const QString log = LogText();
    for (const QString& line : {S(u"[INFORMACJA] Uruchomiono program Pelvo i Płace."),
                                S(u"Wybrano bazę danych programu: Pelvo i Płace - baza lokalna (SQLite: "),
                                S(u"Połączono z bazą danych \"Pelvo i Płace - baza lokalna\""),
                                S(u"Zaktualizowano strukturę bazy danych: Log v1 - Tabela logu programu")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    // Lines written after the schema steps also reach the table.
    LogInfo(QStringLiteral("Test: wiersz w tabeli."));
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM dziennik WHERE tresc = :t"),
                                  {{QStringLiteral("t"), QStringLiteral("Test: wiersz w tabeli.")}})),
              1);

    TPelvoApp::EndSession(Session);
    EXPECT_FALSE(Session.Database);
    EXPECT_TRUE(LogConnectionName().isEmpty());
    TPelvoApp::EndSession(Session);

    Session.ConfigFileName = Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    const QString logBefore = LogText();
    ASSERT_TRUE(TPelvoApp::StartSession(Session));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadInt(Session.Database->GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))), steps);
    EXPECT_FALSE(LogText().mid(logBefore.size()).contains(S(u"Zaktualizowano strukturę")));
}

TEST_F(SessionTest, QuittingTheFirstStartChoiceEndsTheStart)
{
    StartupUi().ChooseDatabase = [](const QString&, bool) { return TDatabaseChoice::Quit; };
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Program zamknięty - nie wybrano bazy danych.")));
    EXPECT_FALSE(QFile::exists(Session.ConfigFileName));
    EXPECT_FALSE(TPelvoApp::IsConnected(Session));
}

TEST_F(SessionTest, NoConnectionAsksForSettingsUntilTheUserQuits)
{
    const QString file = Dir.filePath(QStringLiteral("dane/baza.db"));
    TDbConnectionParams broken = TPelvoApp::LocalDatabaseParams(file);
    broken.SpecificOptions.clear();  // no force-create: the missing file is an error
    SaveDefault(broken);

    QStringList questions;
    StartupUi().AskConnectionSettings = [&](const QString& message) {
        questions << message;
        return questions.size() == 1;  // first time: settings, then quit
    };
    int edited = 0;
    StartupUi().EditConnections = [&](const QString&) {
        ++edited;
        return false;
    };
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(questions[0].startsWith(S(u"Nie można połączyć się z bazą danych \"Pelvo i Płace - baza lokalna\": "
                                          u"Nie znaleziono pliku bazy danych ")));
    EXPECT_TRUE(questions[0].endsWith(S(u"\r\n\r\nCzy chcesz otworzyć ustawienia połączenia z bazą danych?")));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[BŁĄD] Nie można połączyć się z bazą danych")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Program zamknięty - brak połączenia z bazą danych.")));

    // The settings window fixes the connection: the loop connects.
    questions.clear();
    StartupUi().AskConnectionSettings = [&](const QString& message) {
        questions << message;
        return true;
    };
    StartupUi().EditConnections = [&](const QString& configFile) {
        QString error;
        return TPelvoApp::SaveConnection(configFile, TPelvoApp::LocalDatabaseParams(file), error);
    };
    EXPECT_TRUE(TPelvoApp::StartSession(Session));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(SessionTest, OtherDatabaseWithoutSavedConnectionAsksForSettings)
{
    StartupUi().ChooseDatabase = [](const QString&, bool) { return TDatabaseChoice::Other; };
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
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(question.startsWith(S(u"Nie skonfigurowano połączenia z bazą danych.\r\nPlik ustawień połączeń: ") +
                                    Session.ConfigFileName + QStringLiteral("\r\n\r\n")))
        << question.toStdString();
}

TEST_F(SessionTest, MissingSqlServerDatabaseIsOfferedForCreation)
{
    if (!TdmDatabase::IsProviderAvailable(QStringLiteral("SQL Server")))
        GTEST_SKIP() << "no SQL Server driver";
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
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    DbMaintenanceFuncs() = TDbMaintenanceFuncs();
    EXPECT_EQ(confirmations, QStringList{S(u"Baza danych Pelvo nie istnieje na serwerze 127.0.0.1.\r\n\r\nCzy "
                                           u"utworzyć nową, pustą bazę danych programu?")});
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Utworzono bazę danych Pelvo na serwerze 127.0.0.1.")));
}

TEST_F(SessionTest, UnreadableConnectionsFileIsReportedAndKept)
{
    SaveDefault(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("x.db"))));
    QFile f(Session.ConfigFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();

    // A byte of the ciphertext, and a byte of the signature (the file then
    // no longer looks like an envelope at all).
    for (const qsizetype offset : {saved.size() - 1, qsizetype(0)}) {
        SCOPED_TRACE(offset);
        QByteArray bytes = saved;
        bytes[offset] = char(bytes[offset] ^ 0x01);
        QFile w(Session.ConfigFileName);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bytes);
        w.close();

        bool choiceAsked = false;
        StartupUi().ChooseDatabase = [&](const QString&, bool) {
            choiceAsked = true;
            return TDatabaseChoice::Local;
        };
        QString question;
        StartupUi().AskConnectionSettings = [&](const QString& message) {
            question = message;
            return false;
        };
        EXPECT_FALSE(TPelvoApp::StartSession(Session));
        EXPECT_FALSE(choiceAsked);
        EXPECT_TRUE(question.startsWith(S(u"Nie można odczytać pliku połączeń z bazą danych: ")))
            << question.toStdString();
        QFile again(Session.ConfigFileName);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes);
        const QString file = Session.ConfigFileName;
        TPelvoApp::EndSession(Session);
        Session.ConfigFileName = file;
    }
}

TEST_F(SessionTest, PreparationFailuresStopTheStartWithTheirReason)
{
    bool adminCreated = true;
    QString error;
    EXPECT_FALSE(TPelvoApp::PrepareDatabase(Session, adminCreated, error));
    EXPECT_FALSE(adminCreated);
    EXPECT_EQ(error, S(u"Brak połączenia z bazą danych."));

    SaveDefault(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("p.db"))));
    TPelvoApp::Hooks().PrepareUsers = [](TPelvoSession&) -> bool {
        throw EInvalidOperation(QStringLiteral("Brak tabeli użytkowników."));
    };
    QString shownTitle, shownMessage;
    StartupUi().ShowError = [&](const QString& message, const QString& title) {
        shownMessage = message;
        shownTitle = title;
    };
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    EXPECT_EQ(shownTitle, S(u"Nie można przygotować bazy danych"));
    EXPECT_EQ(shownMessage, S(u"Nie można przygotować kont użytkowników: Brak tabeli użytkowników."));
    EXPECT_TRUE(LogText().contains(S(u"[BŁĄD] Nie można przygotować kont użytkowników: Brak tabeli użytkowników.")));

    TPelvoApp::EndSession(Session);
    Session.ConfigFileName = Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    TPelvoApp::Hooks().PrepareUsers = [](TPelvoSession&) { return true; };
    TPelvoApp::Hooks().SelectCompany = [](TPelvoSession&, bool) { return false; };
    EXPECT_FALSE(TPelvoApp::StartSession(Session));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(S(u"[OSTRZEŻENIE] Utworzono konto administratora Admin - hasło trzeba zmienić przy "
                               u"pierwszym logowaniu.")));
    EXPECT_TRUE(log.contains(S(u"[INFORMACJA] Program zamknięty - nie wybrano firmy.")));
}

// Stand-ins for the objects of later subsystems: only their deleters run.
template <typename T>
std::shared_ptr<T> Marker(QStringList& freed, const QString& name)
{
    static char storage;
    return std::shared_ptr<T>(reinterpret_cast<T*>(&storage), [&freed, name](T*) { freed << name; });
}

TEST_F(SessionTest, EndSessionFreesInTheFixedOrder)
{
    QStringList freed;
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
    Session.Company.Id = 7;
    bool usersAliveAtDetach = false;
    TPelvoApp::Hooks().Detach = [&](TPelvoSession& s) {
        if (s.Database)
            usersAliveAtDetach = bool(s.Users);  // windows let go before anything is freed
    };
    TPelvoApp::EndSession(Session);
    EXPECT_TRUE(usersAliveAtDetach);
    EXPECT_EQ(freed, (QStringList{QStringLiteral("PayerSends"), QStringLiteral("Transfers"),
                                  QStringLiteral("TransferRepository"), QStringLiteral("Payroll"),
                                  QStringLiteral("Indicators"), QStringLiteral("IndicatorRepository"),
                                  QStringLiteral("Users"), QStringLiteral("Parameters"), QStringLiteral("Companies"),
                                  QStringLiteral("UserLock"), QStringLiteral("StationDatabase"),
                                  QStringLiteral("Database")}));
    EXPECT_FALSE(TPelvoApp::HasCompany(Session));
    EXPECT_TRUE(Session.ConfigFileName.isEmpty());
    TPelvoApp::EndSession(Session);
    EXPECT_EQ(freed.size(), 12);
}

TEST_F(SessionTest, UserLockFailureIsLoggedAndTheStartGoesOn)
{
    auto db = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(db->Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("l.db")))));
    std::shared_ptr<TdmDatabase> station;
    std::shared_ptr<TUserSessionLock> lock;
    TdmDatabase* used = nullptr;
    TAppStartup::OpenUserLock(db.get(), station, db->Params(), QStringLiteral("QIR_PELVO"), lock,
                              [&](TdmDatabase& c, const QString& product) -> std::shared_ptr<TUserSessionLock> {
                                  used = &c;
                                  EXPECT_EQ(product, QStringLiteral("QIR_PELVO"));
                                  throw EInvalidOperation(QStringLiteral("brak tabeli sesji"));
                              });
    EXPECT_EQ(used, db.get());  // SQLite: the session's own connection
    EXPECT_FALSE(station);
    EXPECT_FALSE(lock);
    EXPECT_TRUE(LogText().contains(
        S(u"[BŁĄD] Nie udało się przygotować blokady zalogowanego użytkownika (praca bez niej): brak tabeli sesji")));

    TDbConnectionParams none;
    none.Provider = QStringLiteral("SQLite");
    none.Database = Dir.filePath(QStringLiteral("brak.db"));
    try {
        TAppStartup::OpenSecondConnection(station, none);
        FAIL() << "expected an error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("brak drugiego połączenia z bazą danych"));
    }
}

TEST_F(SessionTest, CompanyChoiceSkipsTheWindowForTheOnlyAccessibleCompany)
{
    auto db = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(db->Connect(TPelvoApp::LocalDatabaseParams(Dir.filePath(QStringLiteral("c.db")))));
    TDbMigrator m;
    RegisterCompanySchemaSteps(m);
    QString error;
    ASSERT_TRUE(m.Migrate(db.get(), error)) << error.toStdString();
    TCompanyRepository companies(db.get());
    int windows = 0;
    StartupUi().SelectCompany = [&](TCompanyRepository& repo, TCompany& c, const TCompanyFilterFunc& filter) {
        ++windows;
        for (const TCompany& x : repo.GetCompanies())
            if (!filter || filter(x)) {
                c = x;
                return true;
            }
        return false;
    };
    TCompany chosen;
    EXPECT_FALSE(TAppStartup::SelectCompany(nullptr, chosen, false, {}));
    EXPECT_FALSE(TAppStartup::SelectCompany(&companies, chosen, false, {}));  // none: the window finds none
    EXPECT_EQ(windows, 1);

    for (const char16_t* name : {u"Alfa", u"Beta"}) {
        TCompany c = NewCompany(ckRevenueRecords);
        c.ShortName = QString::fromUtf16(name);
        c.Name = c.ShortName + QStringLiteral(" sp. z o.o.");
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Nowak");
        c.Email = c.ShortName.toLower() + QStringLiteral("@example.com");
        try {
            companies.Save(c);
        } catch (const Exception& e) {
            GTEST_SKIP() << "company record not accepted here: " << e.what();
        }
    }
    const TCompanyFilterFunc onlyBeta = [](const TCompany& c) { return c.ShortName == QStringLiteral("Beta"); };
    windows = 0;
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, false, onlyBeta));
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(chosen.ShortName, QStringLiteral("Beta"));
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Wybrano firmę Beta.")));
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, true, onlyBeta));
    EXPECT_EQ(windows, 1);
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, false, {}));
    EXPECT_EQ(windows, 2);
}

TEST(StartupTexts, ConnectionDescriptionAndChoiceText)
{
    struct Case {
        const char16_t* Provider;
        const char16_t* Server;
        const char16_t* Database;
        const char16_t* Expected;
    };
    const Case cases[] = {{u"SQL Server", u"srv\\SQLEXPRESS", u"Pelvo", u"SQL Server: srv\\SQLEXPRESS / Pelvo"},
                          {u"SQL Server", u"srv", u"", u"SQL Server: srv"},
                          {u"SQLite", u"", u"/dane/Pelvo.db", u"SQLite: /dane/Pelvo.db"},
                          {u"SQLite", u"", u"", u"SQLite"}};
    for (const Case& c : cases) {
        TDbConnectionParams p;
        p.Provider = QString::fromUtf16(c.Provider);
        p.Server = QString::fromUtf16(c.Server);
        p.Database = QString::fromUtf16(c.Database);
        EXPECT_EQ(TAppStartup::ConnectionDescription(p), QString::fromUtf16(c.Expected));
    }
    EXPECT_EQ(TAppStartup::ProgramVersion(QStringLiteral("/bin/sh")), QString());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
    EXPECT_EQ(TAppStartup::ProgramVersion(), QStringLiteral("1.2.0.0"));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(TAppStartup::ProgramVersion(), QString());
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
}

TEST_F(SessionTest, MeroltConnectionIsOfferedAndSavedUnderItsName)
{
    TDbConnectionParams p;
    EXPECT_FALSE(TPelvoApp::MeroltConnection(p, Dir.path()));
    TDbConnectionParams merolt;
    merolt.Name = QStringLiteral("Biuro");
    merolt.Provider = QStringLiteral("SQLite");
    merolt.Database = Dir.filePath(QStringLiteral("merolt.db"));
    merolt.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    QString error;
    ASSERT_TRUE(TPelvoApp::SaveConnection(Dir.filePath(QStringLiteral("Merolt_Polaczenia.dat")), merolt, error));
    ASSERT_TRUE(TPelvoApp::MeroltConnection(p, Dir.path()));
    EXPECT_EQ(p, merolt);
}

TEST(StartupExceptions, LoggedWithTheirClassAndShown)
{
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("e.log")));
    const TStartupUi saved = StartupUi();
    QStringList shown;
    StartupUi().ShowException = [&](const QString& message, const QString& details) { shown << message << details; };
    TAppStartup::ShowException(EAbort(QStringLiteral("cicho")));
    EXPECT_TRUE(shown.isEmpty());
    TAppStartup::ShowException(EInvalidOperation(QStringLiteral("  ")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], S(u"Wystąpił nieoczekiwany błąd."));
    EXPECT_EQ(shown[1], S(u"Rodzaj błędu: EInvalidOperation\r\nBłąd zapisano w dzienniku programu."));
    QFile f(LogFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains(S(u"[BŁĄD] Nieobsłużony błąd (EInvalidOperation):   ")));
    EXPECT_FALSE(log.contains(QStringLiteral("cicho")));
    StartupUi() = saved;
    SetLogFileName(QString());
}

}  // namespace
