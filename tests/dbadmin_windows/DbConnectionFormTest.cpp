// The connection manager: the working copy with its names, default and
// suggestion, saving, and the server commands with their background lists
// (answers after a change dropped, a closed window never touched).
#include "DbWindowsTestSupport.h"
#include "tests/common/WaitForEvent.h"
#include "dbadmin/uDbMaintenance.h"
#include "dbadmin/uDbMasterConnection.h"
#include "dbadmin/windows/uDbConnectionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTest>

namespace {

// The tests edit connections in the manager window and check its working copy, its status texts
// and the file it writes. Edits reach the disk when a save succeeds, so a second configuration
// object reads the file back. Server and database lists are fetched by background tasks through
// replaceable functions; a semaphore holds those tasks until the test has changed or closed the
// window. The fixture sets the shared program name, from which the suggestion is made, and waits
// at the end until no task is left, because the task counter is shared by all windows.
class DbConnectionFormTest : public DbWindowsTest {
protected:
    void SetUp() override
    {
        DbWindowsTest::SetUp();
        FSavedName = DbProgramName();
        DbProgramName() = QStringLiteral("Pelvo i Płace");
        ConfigFile = Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat"));
    }
    void TearDown() override
    {
        DbProgramName() = FSavedName;
        ASSERT_TRUE(WaitUntil([&] { return TfrmDbConnection::ActiveBackgroundTasks() == 0; }));
        DbWindowsTest::TearDown();
    }
    static TDbConnectionParams Conn(const QString& name, const QString& provider)
    {
        TDbConnectionParams p;
        p.Name = name;
        p.Provider = provider;
        return p;
    }
    void WriteConfig(const QList<TDbConnectionParams>& items, const QString& defaultName)
    {
        TDbConnectionConfig config;
        for (const auto& p : items)
            config.AddOrUpdate(p);
        config.SetDefaultName(defaultName);
        config.SaveToFile(ConfigFile);
    }
    QString ConfigFile;
    QString FSavedName;
};

// The names come in list order, so one comparison checks the order together with the texts.
QStringList Names(const TfrmDbConnection& form)
{
    QStringList names;
    for (const auto& p : form.Connections())
        names << p.Name;
    return names;
}

TEST_F(DbConnectionFormTest, EmptyFileGetsTheSuggestedConnection)
{
    TfrmDbConnection form;
    // No file exists yet at this path. Loading it gives an empty list and not an error.
    form.LoadFromFile(ConfigFile);
    ASSERT_EQ(form.ConnectionCount(), 0);
    EXPECT_EQ(form.lblDefault->text(), QStringLiteral("Domyślne: (brak)"));
    EXPECT_FALSE(form.edName->isEnabled());
    form.AddSuggestedConnection();
    ASSERT_EQ(form.ConnectionCount(), 1);
    const TDbConnectionParams p = form.GetConnection(0);
    EXPECT_EQ(p.Name, QStringLiteral("Pelvo i Płace"));
    EXPECT_EQ(p.Provider, QStringLiteral("SQL Server"));
    // The database name is made from the program name: the spaces go and the Polish letter becomes
    // a plain one, so "Pelvo i Płace" gives PelvoiPlace.
    EXPECT_EQ(p.Database, QStringLiteral("PelvoiPlace"));
    // The first connection in an empty list becomes the default without a separate command.
    EXPECT_EQ(form.DefaultIndex(), 0);
    EXPECT_EQ(form.lblFile->text(), QStringLiteral("Plik: Pelvo_Polaczenia.dat"));
    // The installation of a local server exists only on Windows: its button
    // is hidden here, and the hint names only the button shown.
    EXPECT_FALSE(form.btnInstall->isVisibleTo(&form));
    // The window is never shown here, so isVisible() would be false for each button. isVisibleTo()
    // tells whether the button would appear along with the window.
    EXPECT_TRUE(form.btnSearch->isVisibleTo(&form));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Proponowane połączenie z bazą programu PelvoiPlace - wybierz serwer "
                                                "(Szukaj), a gdy bazy jeszcze nie ma - Utwórz bazę."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_TRUE(form.btnCreateDb->isVisibleTo(&form));
}

TEST_F(DbConnectionFormTest, NamesDefaultAndDeletion)
{
    // The first name equals the one given to new connections, so the numbering has to start at 2.
    WriteConfig({Conn(QStringLiteral("Nowe połączenie"), QStringLiteral("SQLite")),
                 Conn(QStringLiteral("Biuro"), QStringLiteral("Firebird"))},
                QStringLiteral("Biuro"));
    TfrmDbConnection form;
    form.LoadFromFile(ConfigFile);
    EXPECT_EQ(form.SelectedIndex(), 1);  // the default
    EXPECT_EQ(form.cbProvider->currentText(), QStringLiteral("Firebird"));  // a type the program does not offer
    for (int i = 0; i < 3; ++i)
        form.AddConnection();
    // New entries go to the end and take the first free number, and adding them leaves the default
    // where it was.
    EXPECT_EQ(Names(form), (QStringList{QStringLiteral("Nowe połączenie"), QStringLiteral("Biuro"),
                                        QStringLiteral("Nowe połączenie 2"), QStringLiteral("Nowe połączenie 3"),
                                        QStringLiteral("Nowe połączenie 4")}));
    EXPECT_EQ(form.DefaultIndex(), 1);
    EXPECT_EQ(form.GetConnection(4).Provider, QStringLiteral("SQL Server"));

    // Five entries are left before this deletion. Removing index 1 moves the rest up, so the
    // selection stays at 1 and now stands on "Nowe połączenie 2".
    form.SelectConnection(1);
    form.DeleteConnection();  // the default: the first remaining takes its place
    EXPECT_EQ(form.DefaultIndex(), 0);
    EXPECT_EQ(form.lblDefault->text(), QStringLiteral("Domyślne: Nowe połączenie"));
    EXPECT_EQ(form.SelectedIndex(), 1);
    // Index 3 is the last of the four entries. When index 0 goes, the same connection is found at
    // 2, so the default follows the entry and not the position.
    form.SelectConnection(3);
    form.SetDefaultConnection();
    form.SelectConnection(0);
    form.DeleteConnection();  // before the default: the default moves down
    EXPECT_EQ(form.DefaultIndex(), 2);
    EXPECT_EQ(Names(form).at(2), QStringLiteral("Nowe połączenie 4"));
    // The loop relies on each deletion leaving another row selected. After the last one nothing is
    // selected and the fields are disabled.
    while (form.ConnectionCount() > 0)
        form.DeleteConnection();
    EXPECT_EQ(form.lblDefault->text(), QStringLiteral("Domyślne: (brak)"));
    EXPECT_FALSE(form.edName->isEnabled());
    EXPECT_EQ(form.SelectedIndex(), -1);

    // An empty list is saved without connections and without a default.
    ASSERT_TRUE(form.Save());
    // A fresh object reads the file, so the check covers what was written and not what the window
    // remembers.
    TDbConnectionConfig saved;
    saved.LoadFromFile(ConfigFile);
    EXPECT_EQ(saved.Count(), 0);
    EXPECT_TRUE(saved.DefaultName().isEmpty());
}

TEST_F(DbConnectionFormTest, ChecksBeforeSavingAndTheSavedFile)
{
    TfrmDbConnection form;
    form.LoadFromFile(ConfigFile);
    form.AddConnection();
    // A new connection is selected as soon as it is added, so the text goes to it. The second call
    // to AddConnection must keep this edit while it moves on.
    form.edName->setText(QStringLiteral("abc"));
    form.AddConnection();
    // The two names differ in letter case alone and still count as the same.
    form.edName->setText(QStringLiteral("ABC"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nazwa \"ABC\" jest użyta więcej niż raz."));
    EXPECT_TRUE(form.StatusIsError());
    form.edName->setText(QStringLiteral("a[b]"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nazwa \"a[b]\" nie może zawierać znaków [ ]."));
    // Blanks do not make a name. The message has no name to quote, so it gives the position
    // counted from 1: index 1 is number 2.
    form.edName->setText(QStringLiteral("  "));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie nr 2: podaj nazwę."));
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_FALSE(QFile::exists(ConfigFile));  // nothing written before a save succeeds

    form.edName->setText(QStringLiteral("Lokalna"));
    form.cbProvider->setCurrentText(QStringLiteral("SQLite"));
    form.cbDatabase->setEditText(File);
    EXPECT_FALSE(form.btnSearch->isEnabled());  // a file has no server
    EXPECT_FALSE(form.btnCreateDb->isVisibleTo(&form));
    // The outer spaces are deliberate: a password is stored exactly as typed, while the server
    // name below loses its spaces.
    form.edPassword->setText(QStringLiteral(" tajne "));
    // Moving between rows must carry the fields into the working copy and back. The save below
    // depends on edits made in both rows.
    form.SelectConnection(0);
    form.cbServer->setEditText(QStringLiteral("  srv\\QIR  "));
    form.sePort->setValue(1433);
    form.SelectConnection(1);
    form.SetDefaultConnection();
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano połączenia: 2."));
    TDbConnectionConfig saved;
    saved.LoadFromFile(ConfigFile);
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.DefaultName(), QStringLiteral("Lokalna"));
    EXPECT_EQ(saved.Items(0).Server, QStringLiteral("srv\\QIR"));
    EXPECT_EQ(saved.Items(0).Port, 1433);
    EXPECT_EQ(saved.Items(1).Password, QStringLiteral(" tajne "));
    // The test opens the real SQLite file of the fixture with the values now in the window.
    EXPECT_TRUE(form.TestConnection());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Połączenie \"Lokalna\" działa poprawnie."));
}

TEST_F(DbConnectionFormTest, LateAnswersAreDroppedAfterAChange)
{
    // Each acquire in the functions below waits for one release, so the test decides when an
    // answer arrives.
    QSemaphore go;
    TfrmDbConnection form;
    form.LoadFromFile(ConfigFile);
    form.AddConnection();  // SQL Server
    // The function blocks until released. The next lines of the test can run because the window
    // calls it on another thread.
    form.ServerList = [&](const QString&, QStringList& list, QString&) {
        go.acquire();
        list << QStringLiteral("SRV1") << QStringLiteral("SRV2\\QIR");
        return true;
    };
    int databaseRequests = 0;
    form.DatabaseList = [&](const TDbConnectionParams&, QStringList& list, QString&) {
        ++databaseRequests;
        go.acquire();
        list << QStringLiteral("Firma");
        return true;
    };
    form.FindServers();
    EXPECT_TRUE(form.IsSearchingServers());
    EXPECT_FALSE(form.btnSearch->isEnabled());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wyszukiwanie serwerów (SQL Server)..."));
    // The type changes while the search is still held, so its answer belongs to a type that is no
    // longer selected. The status says so, and the server list stays empty.
    form.cbProvider->setCurrentText(QStringLiteral("SQLite"));
    go.release();
    ASSERT_TRUE(WaitUntil([&] { return !form.IsSearchingServers(); }));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wyszukiwanie serwerów (SQL Server) zakończone, ale wybrano inny typ bazy."));
    EXPECT_EQ(form.cbServer->count(), 0);

    form.cbProvider->setCurrentText(QStringLiteral("SQL Server"));
    // Nothing changes during this second search, so both servers reach the list.
    form.FindServers();
    go.release();
    ASSERT_TRUE(WaitUntil([&] { return !form.IsSearchingServers(); }));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Znalezione serwery (SQL Server): 2 - wybierz z listy pola Serwer."));
    EXPECT_EQ(form.cbServer->count(), 2);

    // The empty database list starts one request when it opens; the server
    // changes meanwhile and the answer is dropped without a word.
    form.cbServer->setEditText(QStringLiteral("SRV1"));
    form.cbDatabase->clear();
    form.cbDatabase->BeforePopup();
    // The second opening finds a request already running and must not start another. One release
    // is enough to finish, and the counter stays at 1.
    form.cbDatabase->BeforePopup();
    EXPECT_TRUE(form.IsLoadingDatabases());
    const QString status = form.StatusText();
    EXPECT_EQ(status, QStringLiteral("Pobieranie listy baz danych z serwera SRV1..."));
    // The answer was asked from SRV1 and must not appear under SRV3. The status text is left as it
    // was, unlike after the dropped server search.
    form.cbServer->setEditText(QStringLiteral("SRV3"));
    go.release();
    ASSERT_TRUE(WaitUntil([&] { return !form.IsLoadingDatabases(); }));
    // The counter is changed on the worker's thread, so it is read after the loading has ended.
    EXPECT_EQ(databaseRequests, 1);
    EXPECT_EQ(form.cbDatabase->count(), 0);
    EXPECT_EQ(form.StatusText(), status);
}

TEST_F(DbConnectionFormTest, ClosingDuringASearchLeavesTheAnswerUnused)
{
    QSemaphore go;
    // The window lives on the heap so that the test can destroy it while its search is still
    // waiting.
    auto form = std::make_unique<TfrmDbConnection>();
    form->LoadFromFile(ConfigFile);
    form->AddConnection();
    form->ServerList = [&](const QString&, QStringList& list, QString&) {
        go.acquire();
        list << QStringLiteral("SRV");
        return true;
    };
    form->FindServers();
    EXPECT_EQ(TfrmDbConnection::ActiveBackgroundTasks(), 1);
    // The worker is still blocked at this point and is released on the next line. A destructor
    // that waited for it would never return.
    form.reset();
    go.release();
    // The worker uses the semaphore, which is local to this test, so the test waits for it to end
    // before leaving.
    ASSERT_TRUE(WaitUntil([&] { return TfrmDbConnection::ActiveBackgroundTasks() == 0; }));
}

TEST_F(DbConnectionFormTest, CreateDatabaseAndTestWithAMissingDatabase)
{
    const TDbMasterConnector saved = DbMasterConnector();
    bool exists = true;
    QStringList statements;
    // The connection gives the same reply to each query: one row holding 1 or 0. It reads the flag
    // through a pointer at that moment, so the test can make the database appear or vanish between
    // two commands.
    struct Fake final : IDbMasterConnection {
        bool* Exists;
        QStringList* Log;
        QList<TMasterRow> Open(const QString& sql, const TMasterParams&) override
        {
            Log->append(sql);
            return {{{QString()}, {*Exists ? 1 : 0}}};
        }
        void Execute(const QString& sql, const TMasterParams&) override { Log->append(sql); }
    };
    DbMasterConnector() = [&](const TDbConnectionParams&) -> std::unique_ptr<IDbMasterConnection> {
        auto f = std::make_unique<Fake>();
        f->Exists = &exists;
        f->Log = &statements;
        return f;
    };
    TfrmDbConnection form;
    form.LoadFromFile(ConfigFile);
    form.AddConnection();
    // The server name is missing, so the command stops and asks for it.
    EXPECT_FALSE(form.CreateDatabase());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj serwer, na którym ma powstać baza danych."));
    form.cbServer->setEditText(QStringLiteral("srv"));
    // An existing database also counts as success: it is chosen in the connection, and the status
    // tells that it was there already.
    ASSERT_TRUE(form.CreateDatabase());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Baza PelvoiPlace już istnieje na serwerze srv - wybrano ją w połączeniu."));
    EXPECT_EQ(form.GetConnection(0).Database, QStringLiteral("PelvoiPlace"));
    // From here on the existence query returns 0, so the same command goes on to create the
    // database.
    exists = false;
    ASSERT_TRUE(form.CreateDatabase());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utworzono bazę PelvoiPlace (sortowanie Polish_CI_AS). Tabele program "
                                                "utworzy przy pierwszym połączeniu."));
    EXPECT_TRUE(statements.contains(QStringLiteral("CREATE DATABASE [PelvoiPlace] COLLATE Polish_CI_AS")));

    // The connection fails (no such server here); the database is reported missing.
    form.cbServer->setEditText(QStringLiteral("127.0.0.1"));
    // The connection under test does not go through the replaced connector, so it really fails at
    // this port. The question whether the database exists still goes to the fake, which answers
    // no, and that gives the text with the advice to create it.
    form.sePort->setValue(1);
    EXPECT_FALSE(form.TestConnection());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Baza PelvoiPlace nie istnieje na serwerze 127.0.0.1 - kliknij „Utwórz "
                                                "bazę”, aby ją założyć."));
    // The remaining commands are refused because of the connection type, so they need no server
    // and the connector can go back first.
    DbMasterConnector() = saved;

    form.cbProvider->setCurrentText(QStringLiteral("SQLite"));
    EXPECT_FALSE(form.CreateDatabase());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz połączenie z typem bazy SQL Server, aby utworzyć bazę danych."));
    // The command returns nothing, so its refusal can be seen in the status text.
    form.OpenBackup();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kopia i odtworzenie są dostępne dla połączenia z bazą SQL Server."));
}

}  // namespace
