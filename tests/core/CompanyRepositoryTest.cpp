/*
 * Runs the company repository against an SQLite file in a temporary folder, so that its checks,
 * its transactions and the table's own constraints are tested together. Each test starts from a
 * freshly migrated, empty table, acts through Repo, and compares the updated company, the stored
 * row or the exact Polish text of the refusal. Setup has a fixed order: connect, register the
 * schema steps, migrate, then build the repository on the open connection. A second connection to
 * the same path plays the other workstation, on the test's own thread or on another one.
 */
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/ExpectError.h"
#include "tests/common/ExternalTool.h"

#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <thread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Google Test finds this overload through the namespace of QString, which is the global one, so it
// has to stay outside the anonymous namespace below.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The result is never null: a failed connection is recorded as a test failure, but the unconnected
// object is still returned. ADD_FAILURE is used because the ASSERT macros return without a value
// and so do not compile in a function that returns one.
std::unique_ptr<TdmDatabase> Open(const QString& file)
{
    auto db = std::make_unique<TdmDatabase>();
    if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + file))
        ADD_FAILURE() << db->LastError().toStdString();
    return db;
}

// Google Test builds a new object of this class for each test, so folder, file and rows are not
// shared and ids or counts from one test cannot reach another.
class CompanyRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No such file exists yet, so the connection on the next line has to create it.
        File = Dir.filePath(QStringLiteral("Pelvo.db"));
        Db = Open(File);
        RegisterCompanySchemaSteps(Migrator);
        QString error;
        // A fatal failure in SetUp makes Google Test skip the test body, so no test runs with Repo
        // still null.
        ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
        // The repository is given a raw pointer and does not own the connection, so Db has to
        // outlive it.
        Repo = std::make_unique<TCompanyRepository>(Db.get());
    }

    // The values are left as given, spaces and hyphens included, because cleaning them is the work
    // of Save, which some tests check.
    static TCompany Business(const QString& shortName, const QString& nip)
    {
        TCompany c = NewCompany(ckBusiness);
        c.ShortName = shortName;
        c.Name = shortName + QStringLiteral(" sp. z o.o.");
        c.Nip = nip;
        return c;
    }
    // Sets no NIP: a company of this kind is told apart by its e-mail address, so each one needs
    // its own.
    static TCompany Revenue(const QString& shortName, const QString& email)
    {
        TCompany c = NewCompany(ckRevenueRecords);
        c.ShortName = shortName;
        c.Name = shortName;
        c.Email = email;
        return c;
    }

    // Members are destroyed in reverse order: the repository goes before the connection it uses,
    // and the folder goes last, when the connection object is gone.
    QTemporaryDir Dir;
    QString File;
    TDbMigrator Migrator;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TCompanyRepository> Repo;
};

// Save writes the normalised values, the new id, the creation time and the version back into its
// argument, so most of the checks below read c itself and not the table.
TEST_F(CompanyRepositoryTest, SavesNormalisedRowsAndReadsThemBack)
{
    TCompany c = Business(QStringLiteral("  Alfa "), QStringLiteral("PL 526-025-02-74"));
    c.Regon = QStringLiteral("123-456-785");
    c.BirthDate = QDate(1970, 5, 6);
    c.StartDate = QDate(2001, 1, 2);
    c.CorrAddressLine1 = QStringLiteral("ul. Długa 1");
    Repo->Save(c);
    EXPECT_GT(c.Id, 0);
    EXPECT_EQ(c.ShortName, QStringLiteral("Alfa"));
    EXPECT_EQ(c.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(c.Regon, QStringLiteral("123456785"));
    EXPECT_EQ(c.BirthDate, QDate(1970, 5, 6));
    EXPECT_TRUE(c.CreatedAt.isValid());
    EXPECT_EQ(c.Version, 1);
    // Empty texts are NULL in the table.
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT email FROM firma")).isNull());
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT bdo FROM firma")).isNull());

    TCompany found;
    // The search text is normalised like a stored NIP: "526 025 02 74" has to find 5260250274.
    EXPECT_TRUE(Repo->FindByNip(QStringLiteral("526 025 02 74"), found));
    EXPECT_EQ(found.Id, c.Id);
    EXPECT_FALSE(Repo->FindByNip(QStringLiteral("brak"), found));
    // A miss has to clear the result. Before this search found still held Alfa, and a caller who
    // overlooked the return value would go on with the wrong company.
    EXPECT_EQ(found.Id, 0);
    EXPECT_FALSE(Repo->FindById(999, found));
    EXPECT_EQ(Repo->CompanyCount(), 1);

    const QDateTime created = c.CreatedAt;
    c.Name = QStringLiteral("Alfa S.A.");
    Repo->Save(c);
    EXPECT_EQ(c.Name, QStringLiteral("Alfa S.A."));
    EXPECT_EQ(c.CreatedAt, created);
    // The version starts at 1 and rises by one with each update. The conflict check depends on
    // this number.
    EXPECT_EQ(c.Version, 2);
}

// Two saves of Alfa and one of Jan succeed and every other save is refused, so the count of 2 at
// the end shows that no refused save left a row.
TEST_F(CompanyRepositoryTest, DuplicatesAndKindChangesAreRefused)
{
    TCompany alfa = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Repo->Save(alfa);
    Repo->Save(alfa);  // its own NIP is no duplicate
    // The NIP is spelled with hyphens here and without them above, so the duplicate is found only
    // if the normalised numbers are compared.
    TCompany twin = Business(QStringLiteral("Beta"), QStringLiteral("526-025-02-74"));
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(twin); }, QStringLiteral("Firma z NIP 526-025-02-74 już istnieje (Alfa)."));

    TCompany r1 = Revenue(QStringLiteral("Jan"), QStringLiteral("jan@poczta.pl"));
    Repo->Save(r1);
    // Differs from the first address in letter case alone. The message quotes the lowered form,
    // the one that is compared.
    TCompany r2 = Revenue(QStringLiteral("Jan 2"), QStringLiteral("JAN@Poczta.PL"));
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(r2); }, QStringLiteral("Ewidencja przychodów dla adresu jan@poczta.pl już istnieje (Jan)."));

    // The copy keeps Alfa's id and current version, and its NIP and e-mail are changed to suit the
    // new kind. That leaves the change of kind as the one reason to refuse.
    TCompany changed = alfa;
    changed.Kind = ckRevenueRecords;
    changed.Nip.clear();
    changed.Email = QStringLiteral("alfa@firma.pl");
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(changed); },
                                      QStringLiteral("Nie można zmienić rodzaju firmy Alfa (Działalność gospodarcza)."));
    // An id above zero means an update, so a row that is not there has to be reported and must not
    // be inserted as new.
    TCompany gone = alfa;
    gone.Id = 77;
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(gone); }, QStringLiteral("Firma o identyfikatorze 77 nie istnieje - mogła zostać usunięta."));
    // The nine leading digits give the weighted sum 230, and 230 mod 11 is 10, which is no digit:
    // whatever the tenth digit, this NIP is wrong.
    TCompany invalid = Business(QStringLiteral("Gamma"), QStringLiteral("1234567890"));
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(invalid); }, QStringLiteral("NIP 123-456-78-90 jest niepoprawny - sprawdź cyfry."));
    EXPECT_EQ(Repo->CompanyCount(), 2);
}

TEST_F(CompanyRepositoryTest, ConflictingSaveBySecondConnection)
{
    TCompany c = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Repo->Save(c);

    auto other = Open(File);
    TCompanyRepository otherRepo(other.get());
    TCompany theirs;
    // This read has to come before the next save through Repo: it leaves theirs with version 1
    // while the row moves on to version 2.
    ASSERT_TRUE(otherRepo.FindById(c.Id, theirs));

    c.Phone = QStringLiteral("111");
    Repo->Save(c);
    theirs.Phone = QStringLiteral("222");
    try {
        otherRepo.Save(theirs);
        FAIL() << "stale save went through";
    } catch (const ECompanyConflictError& e) {
        // The handler names the conflict type, so a plain ECompanyError would not be caught here
        // and would fail the test.
        EXPECT_EQ(e.message(), QStringLiteral("Firmę Alfa zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz firmę "
                                              "ponownie i wprowadź zmiany jeszcze raz."));
    }
    TCompany stored;
    ASSERT_TRUE(Repo->FindById(c.Id, stored));
    EXPECT_EQ(stored.Phone, QStringLiteral("111"));
    // Reading again brings the current version along, and the same change is then accepted.
    ASSERT_TRUE(otherRepo.FindById(c.Id, theirs));
    theirs.Phone = QStringLiteral("222");
    EXPECT_NO_THROW(otherRepo.Save(theirs));

    // Deleted meanwhile: the message says so.
    Repo->Delete(c.Id);
    // With the row gone there is no version to compare, so the refusal must speak of a missing
    // company and not of another user's change.
    ExpectErrorMessage<ECompanyError>([&] { otherRepo.Save(theirs); },
                                      QStringLiteral("Firma o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(c.Id));
}

TEST_F(CompanyRepositoryTest, DatabaseRefusesDuplicatesItselfToo)
{
    TCompany c = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Repo->Save(c);
    // These statements go past the repository, so the refusals come from the table's own
    // constraints. This one repeats a stored NIP.
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'B', 'B', '5260250274')")),
                 EDatabaseError);
    // Code 1 is a business, and the table does not take a business without a NIP.
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa) VALUES (1, 'B', 'B')")), EDatabaseError);
    // Code 3 belongs to no known kind. The e-mail is filled in, so a missing identifier is not the
    // reason here.
    EXPECT_THROW(Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, email) VALUES (3, 'B', 'B', 'x@y.z')")),
                 EDatabaseError);
}

// Two workstations adding one NIP at once: the second one's check waits for
// the first one's write and refuses in Polish, instead of both checks passing
// and the database refusing the second insert in its own words.
TEST_F(CompanyRepositoryTest, TwoConnectionsAddingOneNipTakeTurns)
{
    TCompany gamma = Business(QStringLiteral("Gamma"), QStringLiteral("7740001454"));
    Repo->Save(gamma);  // another company, so that the check looks at one
    // A std::thread destroyed while still joinable ends the program. The ASSERT before the join
    // can return early only when no thread was started.
    std::thread other;
    // Atomic because the callback polls it while the other thread runs. The plain otherError needs
    // no lock, as it is read after join.
    std::atomic<bool> otherDone{false};
    QString otherError;
    bool started = false;
    TCompanyAccess access;
    // Called by the check of the first save: the second workstation saves
    // the same NIP right then.
    access.MayView = [&](const TCompany&) {
        // The callback may be called more than once in a save, and assigning to a thread that is
        // still joinable would end the program.
        if (!started) {
            started = true;
            other = std::thread([&] {
                // Qt allows an SQL connection to be used only in the thread that created it, so
                // the worker opens its own.
                auto db = Open(File);
                TCompanyRepository repo(db.get());
                TCompany beta = Business(QStringLiteral("Beta"), QStringLiteral("5260250274"));
                try {
                    repo.Save(beta);
                } catch (const ECompanyError& e) {
                    otherError = e.message();
                } catch (const std::exception& e) {
                    // An exception that leaves a thread function ends the whole program, so other
                    // errors are turned into text and show up in the comparison below.
                    otherError = QStringLiteral("other error: ") + QString::fromUtf8(e.what());
                }
                // Set after the handlers, so a refused save ends the wait as well as a stored one.
                otherDone = true;
            });
            // Long enough for an unlocked save to finish; a locked one waits
            // for this save to commit whatever the time.
            for (int n = 0; n < 50 && !otherDone; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    Repo->SetAccess(access);
    TCompany alfa = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    EXPECT_NO_THROW(Repo->Save(alfa));
    ASSERT_TRUE(started);
    other.join();
    // The text names Alfa, so the second check must have run after the first save was committed
    // and its row could be read.
    EXPECT_EQ(otherError, QStringLiteral("Firma z NIP 526-025-02-74 już istnieje (Alfa)."));
    EXPECT_EQ(Repo->CompanyCount(), 2);
}

// A writer that takes no lock (an older program) stores the NIP between the
// check and the insert: the database's refusal is told in Polish and nothing
// of the save stays.
TEST_F(CompanyRepositoryTest, AUniqueKeyRefusalOfTheDatabaseIsToldInPolish)
{
    // The row the trigger adds is called Inna and does not meet the WHEN condition, so the trigger
    // does not fire for its own insert. It takes over the new row's NIP, and the insert of Alfa
    // then breaks the unique key.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER starszy_program BEFORE INSERT ON firma WHEN NEW.nazwa_skrocona = 'Alfa' "
                               "BEGIN INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, wersja) "
                               "VALUES (1, 'Inna', 'Inna', NEW.nip, 1); END"));
    TCompany alfa = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    // The message cannot name the other company, because the row appeared after the check had
    // looked.
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(alfa); },
                                      QStringLiteral("Firma z NIP 526-025-02-74 już istnieje - zapisał ją w tej chwili "
                                                     "inny użytkownik. Zamknij okno i sprawdź listę firm."));
    EXPECT_FALSE(Db->InTransaction());
    // The trigger's row was written inside the same transaction, so the rollback removes it
    // together with Alfa.
    EXPECT_EQ(Repo->CompanyCount(), 0);
}

TEST_F(CompanyRepositoryTest, ListedInPolishOrder)
{
    // Given out of order, so that the order of insertion cannot pass for a sorted list. Names and
    // NIPs are paired by index and both lists need the same length.
    const QStringList names{QStringLiteral("Mława"), QStringLiteral("łódź"), QStringLiteral("Lublin"), QStringLiteral("Zakopane"),
                            QStringLiteral("Ćma"), QStringLiteral("Cyna"), QStringLiteral("lublin")};
    const QStringList nips{QStringLiteral("5260250274"), QStringLiteral("7251801126"), QStringLiteral("1132853869"),
                           QStringLiteral("5213017228"), QStringLiteral("6351840556"), QStringLiteral("7740001454"),
                           QStringLiteral("5272525995")};
    for (int i = 0; i < names.size(); ++i) {
        TCompany c = Business(names[i], nips[i]);
        Repo->Save(c);
    }
    QStringList order;
    for (const auto& c : Repo->GetCompanies())
        order << c.ShortName;
    // Ć is a letter of its own after C, and ł comes after every name in L. Lublin stands before
    // lublin because case decides only between names that are otherwise equal.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Cyna"), QStringLiteral("Ćma"), QStringLiteral("Lublin"), QStringLiteral("lublin"),
                                  QStringLiteral("łódź"), QStringLiteral("Mława"), QStringLiteral("Zakopane")}));
}

TEST_F(CompanyRepositoryTest, OddTextsAreStoredVerbatim)
{
    TCompany c = Business(QStringLiteral("O'Reilly \"Q\"; DROP TABLE firma;--"), QStringLiteral("5260250274"));
    // The trailing space is trimmed and the rest has to come back unchanged. The %1 would be lost
    // if the text passed through QString::arg as part of a pattern.
    c.Name = QStringLiteral("Zażółć gęślą jaźń ' \" ` \\ %1 😀 ");
    c.AddressLine1 = QStringLiteral("'); DELETE FROM firma; --");
    Repo->Save(c);
    TCompany read;
    ASSERT_TRUE(Repo->FindById(c.Id, read));
    EXPECT_EQ(read.ShortName, QStringLiteral("O'Reilly \"Q\"; DROP TABLE firma;--"));
    EXPECT_EQ(read.Name, QStringLiteral("Zażółć gęślą jaźń ' \" ` \\ %1 😀"));
    EXPECT_EQ(read.AddressLine1, QStringLiteral("'); DELETE FROM firma; --"));
    EXPECT_EQ(Repo->CompanyCount(), 1);
    // One character over the limit of 100. The full name built from it has 112 characters and
    // stays within its own limit, so the short name is what gets refused.
    TCompany tooLong = Business(QString(101, u'ż'), QStringLiteral("7251801126"));
    ExpectErrorMessage<ECompanyError>([&] { Repo->Save(tooLong); }, QStringLiteral("Skrócona nazwa może mieć najwyżej 100 znaków."));
}

TEST_F(CompanyRepositoryTest, DeleteAndRequireEditable)
{
    TCompany c = Business(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Repo->Save(c);
    EXPECT_NO_THROW(Repo->RequireEditable(c.Id));
    EXPECT_NO_THROW(Repo->RequireEditableMonth(c.Id, 2026, 1));
    ExpectErrorMessage<ECompanyError>([&] { Repo->RequireEditableDate(5, QDate(2026, 1, 1)); }, QStringLiteral("Firma o identyfikatorze 5 nie istnieje."));

    // A table that refers to firma. With foreign keys enforced, its one row makes the database
    // refuse the delete, and the repository has to put that refusal into words.
    Db->ExecSQL(QStringLiteral("CREATE TABLE ustawienia (id INTEGER PRIMARY KEY, id_firma INTEGER NOT NULL REFERENCES firma (id))"));
    Db->ExecSQL(QStringLiteral("INSERT INTO ustawienia (id_firma) VALUES (:f)"), {{QStringLiteral("f"), c.Id}});
    try {
        Repo->Delete(c.Id);
        FAIL();
    } catch (const ECompanyError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Nie można usunąć firmy, która ma dane w programie (np. ustawienia podatkowe). ")))
            << e.message().toStdString();
    }
    Db->ExecSQL(QStringLiteral("DELETE FROM ustawienia"));
    Repo->Delete(c.Id);
    EXPECT_EQ(Repo->CompanyCount(), 0);
    // Deleting twice is an error and not a silent success, so the user learns that the company had
    // already gone.
    ExpectErrorMessage<ECompanyError>([&] { Repo->Delete(c.Id); }, QStringLiteral("Firma o identyfikatorze %1 nie istnieje.").arg(c.Id));
}

TEST_F(CompanyRepositoryTest, ConstructionNeedsSupportedConnection)
{
    EXPECT_THROW(TCompanyRepository(nullptr), EArgumentNullException);
    // Provider names are matched without regard to case, as these two spellings show.
    EXPECT_TRUE(TCompanyRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_TRUE(TCompanyRepository::IsSupportedProvider(QStringLiteral("SQLITE")));
    EXPECT_FALSE(TCompanyRepository::IsSupportedProvider(QStringLiteral("PostgreSQL")));
    EXPECT_EQ(Repo->Dialect(), cpdSQLite);
    EXPECT_TRUE(Repo->SchemaExists());
}

}  // namespace

// Runs a series of refused saves on one database and compares a full dump from before with one
// from after. It needs the sqlite3 command-line tool.
TEST_F(CompanyRepositoryTest, TheUsersAccessIsCheckedBeforeAnyWrite)
{
    TCompany alfa = Business(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    Repo->Save(alfa);
    // The tool reads the file in a process of its own and sees committed data, so the dump shows
    // what other programs would find.
    const auto dump = [this] { return TestTools::ToolOutput(QStringLiteral("sqlite3"), {File, QStringLiteral(".dump")}); };
    const QString before = dump();
    // Takes its company by value, so whatever Save writes into it does not reach the caller's
    // object, and the same company can be tried again under other rights.
    const auto refusal = [this](TCompany c) {
        try {
            Repo->Save(c);
        } catch (const ECompanyError& e) {
            return e.message();
        }
        return QStringLiteral("(stored)");
    };
    const QString noEdit = QString::fromUtf16(u"Brak uprawnienia do zmiany danych firmy - nadaje je administrator w "
                                              u"oknie użytkownika (zakładka „Uprawnienia”, funkcja „Firmy - "
                                              u"dodawanie firm i zmiana ich danych”).");
    TCompany changed = alfa;
    changed.ShortName = QStringLiteral("Zmieniona");
    // The NIP has to be valid or the refusal would be about the number: its weighted sum is 77, 77
    // mod 11 is 0, and the last digit is 0.
    const TCompany added = Business(QStringLiteral("Gamma"), QStringLiteral("5251000000"));
    TCompany copy = Business(QStringLiteral("Kopia"), QStringLiteral("1234563218"));

    TCompanyAccess viewer;
    viewer.MayAdd = false;
    viewer.MayEdit = false;
    Repo->SetAccess(viewer);
    EXPECT_EQ(refusal(changed), noEdit);
    EXPECT_EQ(refusal(added), QString::fromUtf16(u"Brak uprawnienia do dodawania firm - nadaje je administrator w "
                                                 u"oknie użytkownika (zakładka „Uprawnienia”, funkcja „Firmy - "
                                                 u"dodawanie firm i zmiana ich danych”)."));

    // A company the user may not see is neither changed nor named.
    TCompanyAccess blind;
    // The rights to add and edit keep their defaults, so both refusals below follow from the
    // company being hidden.
    blind.MayView = [](const TCompany&) { return false; };
    Repo->SetAccess(blind);
    EXPECT_EQ(refusal(changed), noEdit);
    EXPECT_EQ(refusal(copy), QString::fromUtf16(u"Firma z NIP 123-456-32-18 już istnieje w bazie danych - dostęp do "
                                                u"niej przydziela administrator w oknie użytkownika (zakładka „Firmy”)."));

    // A grant that fails takes the new row with it.
    TCompanyAccess adder;
    adder.GrantAdded = [](qint32) { throw ECompanyError(QStringLiteral("Nie można nadać dostępu.")); };
    Repo->SetAccess(adder);
    EXPECT_EQ(refusal(added), QStringLiteral("Nie można nadać dostępu."));
    EXPECT_EQ(dump(), before);
}
