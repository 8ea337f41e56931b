// The start-up steps that do not depend on this program: the user lock's
// connection, the company choice, the texts of the start and unexpected
// errors. The program's own session start is tested in tests/app.
#include "base/uSafeFile.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uSessionStart.h"
#include "TempSqlite.h"
#include "tests/common/TestLog.h"

#include <QCoreApplication>
#include <cerrno>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes UTF-16 literals so that the Polish letters in the expected texts do not depend on the
// compiler's narrow character set.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Each test gets its own log file and the default callbacks.
class StartupTest : public ::testing::Test {
protected:
    // The log file name and the callbacks are process-wide, so both are switched here and put back
    // in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("Pelvo.log")));
        // StartupUi() returns a reference; this copy lets a test overwrite a callback with a
        // lambda over its own locals.
        FSavedUi = StartupUi();
    }
    void TearDown() override
    {
        // A callback set by a test refers to locals that no longer exist here, so it must be gone
        // before the next test starts.
        StartupUi() = FSavedUi;
        // The log moves away before Dir is destroyed, which deletes the folder and the log file in
        // it.
        SetLogFileName(TestMainLogFile());
    }
    QString LogText()
    {
        QFile f(LogFileName());
        // A log that cannot be opened reads as an empty text, so a check for an expected entry
        // then fails by itself.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir Dir;

private:
    TStartupUi FSavedUi;
};

// A lock of a later subsystem: the steps only create, hold and free it.
struct TStandInLock {
    // Keeps the connection handed to the create callback, so the test can compare it with the
    // session's own.
    TdmDatabase* Connection = nullptr;
};

// One lock variable goes through the whole life: a failed creation leaves it empty, a later call
// fills it, a further call leaves it alone and FreeSession empties it.
TEST_F(StartupTest, UserLockFailureIsLoggedAndTheStartGoesOn)
{
    auto db = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(db->Connect(NewSqliteParams(Dir.filePath(QStringLiteral("l.db")))));
    std::shared_ptr<TdmDatabase> station;
    std::shared_ptr<TStandInLock> lock;
    TdmDatabase* used = nullptr;
    TAppStartup::OpenUserLock<TStandInLock>(db.get(), station, db->Params(), lock,
                                            [&](TdmDatabase& c) -> std::shared_ptr<TStandInLock> {
                                                // Noted before the throw, so the connection can be
                                                // checked although no lock comes out.
                                                used = &c;
                                                throw EInvalidOperation(QStringLiteral("brak tabeli sesji"));
                                            });
    EXPECT_EQ(used, db.get());  // SQLite: the session's own connection
    // SQLite needs no second connection for the lock, so the station pointer stays empty.
    EXPECT_FALSE(station);
    EXPECT_FALSE(lock);
    // The entry must end with the text of the exception, which tells the reader of the log why the
    // lock is missing.
    EXPECT_TRUE(LogText().contains(
        S(u"[BŁĄD] Nie udało się przygotować blokady zalogowanego użytkownika (praca bez niej): brak tabeli sesji")));

    // A lock is made once, and only on a connected data module.
    int made = 0;
    // Counts its calls, which shows whether OpenUserLock tried to make a lock at all.
    const std::function<std::shared_ptr<TStandInLock>(TdmDatabase&)> create = [&](TdmDatabase& c) {
        ++made;
        return std::make_shared<TStandInLock>(TStandInLock{&c});
    };
    // Never connected: this object and the null pointer after it must both be turned down before
    // create is called, so made stays 0.
    TdmDatabase disconnected;
    TAppStartup::OpenUserLock(&disconnected, station, db->Params(), lock, create);
    TAppStartup::OpenUserLock<TStandInLock>(nullptr, station, db->Params(), lock, create);
    EXPECT_EQ(made, 0);
    // The first call fills the lock and the second finds it filled, so two calls give made == 1.
    TAppStartup::OpenUserLock(db.get(), station, db->Params(), lock, create);
    TAppStartup::OpenUserLock(db.get(), station, db->Params(), lock, create);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->Connection, db.get());

    // The lock holds just a raw pointer to the connection, so the two are given up together;
    // FreeSession empties the caller's own variables.
    TAppStartup::FreeSession(lock, station, db);
    EXPECT_FALSE(lock);
    EXPECT_FALSE(db);

    // Built by hand because NewSqliteParams adds the option that creates a missing file; without
    // that option the missing file makes the connection fail.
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

TEST_F(StartupTest, CompanyChoiceSkipsTheWindowForTheOnlyAccessibleCompany)
{
    auto db = std::make_shared<TdmDatabase>();
    ASSERT_TRUE(db->Connect(NewSqliteParams(Dir.filePath(QStringLiteral("c.db")))));
    TDbMigrator m;
    // The steps must be registered before Migrate runs, as they create the tables that the
    // repository reads and writes below.
    RegisterCompanySchemaSteps(m);
    QString error;
    ASSERT_TRUE(m.Migrate(db.get(), error)) << error.toStdString();
    TCompanyRepository companies(db.get());
    int windows = 0;
    // Stands in for the window: it takes the first company the filter accepts, and an empty filter
    // accepts them all. Returning false means that nothing was chosen.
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
    // Without a repository the answer is no and no window opens: the count of 1 below comes from
    // the next call alone.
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
        ASSERT_NO_THROW(companies.Save(c));
    }
    const TCompanyFilterFunc onlyBeta = [](const TCompany& c) { return c.ShortName == QStringLiteral("Beta"); };
    // Reset so that the zero below speaks for the next call alone.
    windows = 0;
    // Two companies are stored and the filter passes one of them, so Beta is taken at once.
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, false, onlyBeta));
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(chosen.ShortName, QStringLiteral("Beta"));
    EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Wybrano firmę Beta.")));
    // A name ending in a full stop ends the logged sentence itself.
    {
        TCompany c = NewCompany(ckRevenueRecords);
        c.ShortName = QStringLiteral("Kowalex Sp. z o.o.");
        c.Name = c.ShortName;
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Kowal");
        c.Email = QStringLiteral("kowalex@example.com");
        ASSERT_NO_THROW(companies.Save(c));
        const TCompanyFilterFunc onlyKowalex = [](const TCompany& c) { return c.ShortName.startsWith(u'K'); };
        ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, false, onlyKowalex));
        // This text would also be found with a second full stop behind it, so the next check rules
        // out the doubled one.
        EXPECT_TRUE(LogText().contains(S(u"[INFORMACJA] Wybrano firmę Kowalex Sp. z o.o.")));
        EXPECT_FALSE(LogText().contains(QStringLiteral("o.o..")));
    }
    // The third argument asks for the window even though the filter still leaves one company, so
    // the count goes from 0 to 1.
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, true, onlyBeta));
    EXPECT_EQ(windows, 1);
    // With no filter all three companies are open to choice, so the window is needed again.
    ASSERT_TRUE(TAppStartup::SelectCompany(&companies, chosen, false, {}));
    EXPECT_EQ(windows, 2);
}

TEST(StartupTexts, ConnectionDescriptionAndVersion)
{
    // One connection and its description. The provider comes first, then the server and the
    // database joined by " / "; an empty part is left out with its separator, so a provider alone
    // stays without a colon.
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
    // A file that yields no version gives an empty text, not an error.
    EXPECT_EQ(TAppStartup::ProgramVersion(QStringLiteral("/bin/sh")), QString());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
    EXPECT_EQ(TAppStartup::ProgramVersion(), QStringLiteral("1.2.0.0"));
    // The application version belongs to the whole process, so it is cleared again. The same step
    // shows that no version stays empty and is not filled up with zeros.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(TAppStartup::ProgramVersion(), QString());
}

TEST(StartupExceptions, LoggedWithTheirClassAndShown)
{
    QTemporaryDir dir;
    SetLogFileName(dir.filePath(QStringLiteral("e.log")));
    const TStartupUi saved = StartupUi();
    QStringList shown;
    // Each call adds two entries, the message and the details, so a size of 2 means one window.
    StartupUi().ShowException = [&](const QString& message, const QString& details) { shown << message << details; };
    // EAbort is the silent exception: it is not shown, and the check further down finds no trace
    // of it in the log.
    TAppStartup::ShowException(EAbort(QStringLiteral("cicho")));
    EXPECT_TRUE(shown.isEmpty());
    // A blank message is replaced by a general sentence in the window, while the log keeps it as
    // it is: the three blanks expected after the colon are one separator and the two of the
    // message.
    TAppStartup::ShowException(EInvalidOperation(QStringLiteral("  ")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], S(u"Wystąpił nieoczekiwany błąd."));
    EXPECT_EQ(shown[1], S(u"Rodzaj błędu: EInvalidOperation\r\nBłąd zapisano w dzienniku programu."));
    QFile f(LogFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains(S(u"[BŁĄD] Nieobsłużony błąd (EInvalidOperation):   ")));
    EXPECT_FALSE(log.contains(QStringLiteral("cicho")));
    // Closed so that the same QFile can be opened again and read from its start, with the entry
    // made below.
    f.close();

    // A file the disk refused is shown as its own sentence and logged as the
    // refusal it is, not as a fault of the program.
    shown.clear();
    // Made by hand with the code for a full disk, so the test needs no disk that is really full.
    const EFileWriteError refused(dir.filePath(QStringLiteral("KEDU.xml")), ENOSPC, false);
    TAppStartup::ShowException(refused);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], refused.message());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString after = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(after.contains(S(u"[OSTRZEŻENIE] Odmowa zapisu pliku: ") + refused.message())) << after.toStdString();
    // An unhandled error is logged with its class name, so the absence of the name shows that the
    // refusal took the other path.
    EXPECT_FALSE(after.contains(QStringLiteral("EFileWriteError")));
    StartupUi() = saved;
    SetLogFileName(TestMainLogFile());
}

}  // namespace
