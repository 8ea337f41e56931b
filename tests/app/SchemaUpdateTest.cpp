// A database made by an earlier release is brought up to date by the start;
// one a newer release changed is refused and left as it was.
#include "SessionTestSupport.h"

#include "core/uDataModule.h"

#include <QProcess>
#include <QSet>

namespace {

// The text of the whole database as the sqlite3 tool writes it.
QString Dump(const QString& file)
{
    // Both ways to fail, a tool that can't be run or that takes over 60 seconds and one that exits
    // with an error, come back as ordinary text. Two failed dumps could therefore compare equal,
    // so a caller has to check that the text really holds a schema.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// MakeEarlierDatabase writes the file through a connection of its own, which is gone when it
// returns; Start then opens the same file as the session's database and prepares it as the program
// does. What a test reads after Start goes through Session.Database.
class SchemaUpdateTest : public SessionTest {
protected:
    // The program's steps without the newest step of each module that has
    // more than one: the database an earlier release left.
    void MakeEarlierDatabase(const QString& file, int& cut)
    {
        const QList<TDbMigration> all = TDbMigrator::Global().SortedMigrations();
        // Keyed by the upper-cased name, so spellings of one module that differ in letter case are
        // counted together.
        QHash<QString, qint32> newest;
        QHash<QString, int> count;
        for (const TDbMigration& m : all) {
            const QString key = m.Module.toUpper();
            newest[key] = std::max(newest.value(key), m.Version);
            ++count[key];
        }
        // A separate migrator: the global one keeps its full list, which Start needs afterwards to
        // find the cut steps pending.
        TDbMigrator earlier;
        // Handed back through a parameter because the ASSERT macros below need a function that
        // returns void.
        cut = 0;
        for (const TDbMigration& m : all) {
            const QString key = m.Module.toUpper();
            // With versions 1, 2 and 3 only 3 is cut; a module whose sole step is 1 keeps it, so
            // no module disappears from the earlier database.
            if (count.value(key) > 1 && m.Version == newest.value(key)) {
                ++cut;
                continue;
            }
            earlier.AddStep(m);
        }
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(file))) << db.LastError().toStdString();
        QString error;
        ASSERT_TRUE(earlier.Migrate(&db, error)) << error.toStdString();
        // A row of the earlier release the update must keep.
        db.ExecSQL(QStringLiteral("INSERT INTO parametr_programu (nazwa, wartosc) VALUES ('Test.Wczesniej', 'zostaje')"));
    }
    bool Start(const QString& file, QString& error)
    {
        SaveDefault(TPelvoApp::LocalDatabaseParams(file));
        Session.Database = std::make_shared<TdmDatabase>();
        if (!Session.Database->Connect(TPelvoApp::LocalDatabaseParams(file))) {
            error = Session.Database->LastError();
            return false;
        }
        bool adminCreated = false;
        return TPelvoApp::PrepareDatabase(Session, Modules, adminCreated, error);
    }
};

TEST_F(SchemaUpdateTest, AnEarlierDatabaseIsUpdatedAndKeepsItsRows)
{
    const QString file = Dir.filePath(QStringLiteral("earlier.db"));
    int cut = 0;
    MakeEarlierDatabase(file, cut);
    // With nothing cut the file would already be current and the test would prove nothing.
    ASSERT_GT(cut, 0);
    QString error;
    ASSERT_TRUE(Start(file, error)) << error.toStdString();
    TdmDatabase& db = *Session.Database;
    // One row for each registered step: a cut step left unrecorded, or one recorded twice, would
    // change the count.
    EXPECT_EQ(ReadInt(db.GetValue(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy"))), TDbMigrator::Global().Count());
    EXPECT_EQ(db.GetValue(QStringLiteral("SELECT wartosc FROM parametr_programu WHERE nazwa = 'Test.Wczesniej'")).toString(),
              QStringLiteral("zostaje"));
    QStringList pending;
    TDbMigrator::Global().GetPending(db, pending);
    EXPECT_TRUE(pending.isEmpty());
}

TEST_F(SchemaUpdateTest, ADatabaseANewerProgramChangedIsRefusedAndLeftAsItWas)
{
    const QString file = Dir.filePath(QStringLiteral("newer.db"));
    {
        QString error;
        ASSERT_TRUE(Start(file, error)) << error.toStdString();
        EndSession();
    }
    const QList<TDbMigration> steps = TDbMigrator::Global().SortedMigrations();
    qint32 highest = 0;
    QString module;
    // Keeps the spelling the step was registered with; highest stays 0 when no such module is
    // found, which the assertion below catches.
    for (const TDbMigration& m : steps)
        if (m.Module.compare(QStringLiteral("Place"), Qt::CaseInsensitive) == 0 && m.Version > highest) {
            highest = m.Version;
            module = m.Module;
        }
    ASSERT_GT(highest, 0);
    // Module and Version go into the inserted row, Says is the part of the message that names
    // them. If highest were 7, the rows would be v8 and v27, and both messages would give 7 as the
    // last known version.
    struct Case {
        const char* Name;
        QString Module;
        qint32 Version;
        QString Says;
    };
    // The module's name as a newer program may write it (letter case aside).
    const Case cases[] = {
        {"a newer step of the payroll module", module, highest + 1,
         S(u"zapisano w niej krok %1 v%2, a ten program zna kroki tego modułu najwyżej do wersji %3")
             .arg(module).arg(highest + 1).arg(highest)},
        {"far newer, written in capitals", module.toUpper(), highest + 20,
         S(u"zapisano w niej krok %1 v%2, a ten program zna kroki tego modułu najwyżej do wersji %3")
             .arg(module.toUpper()).arg(highest + 20).arg(highest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // This connection closes with the block, before the dump and the start open the file.
            TdmDatabase db;
            ASSERT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(file)));
            // Removes the previous case's row, so each start meets just one step that is too new.
            // UPPER on both sides also finds the row written in capitals.
            db.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE UPPER(modul) = UPPER(:m) AND wersja > :w"),
                       {{QStringLiteral("m"), module}, {QStringLiteral("w"), highest}});
            db.ExecSQL(QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, opis, data_wykonania, wykonal) VALUES "
                                      "(:m, :w, 'nowsza', '2027-01-01 00:00:00.000', 'inny')"),
                       {{QStringLiteral("m"), c.Module}, {QStringLiteral("w"), c.Version}});
            // A step this program registers is missing too: it is not run either.
            db.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = 'Log'"));
        }
        const QString before = Dump(file);
        // Rules out a failed dump, which would make the comparison at the end of the loop
        // worthless.
        ASSERT_TRUE(before.contains(QStringLiteral("CREATE TABLE")));
        QString error;
        EXPECT_FALSE(Start(file, error));
        EXPECT_TRUE(error.startsWith(S(u"Tę bazę danych zaktualizowała nowsza wersja programu Pelvo i Płace: ") + c.Says))
            << error.toStdString();
        EXPECT_TRUE(error.contains(S(u"Zaktualizuj program na tym stanowisku"))) << error.toStdString();
        // The log is shared by both cases, but the version in the text differs, so the first
        // case's entry can't satisfy the second.
        EXPECT_TRUE(LogText().contains(error));
        // The refused start leaves its connection in the session; asking for the pending steps
        // over it must throw as well, not return a list.
        EXPECT_THROW(
            {
                QStringList pending;
                TDbMigrator::Global().GetPending(*Session.Database, pending);
            },
            EDbMigration);
        // Ended before the second dump, so that anything written while closing would show up in it
        // too.
        EndSession();
        EXPECT_EQ(Dump(file), before);
    }
    // A module this program does not know is not its to write: the start goes on.
    {
        TdmDatabase db;
        ASSERT_TRUE(db.Connect(TPelvoApp::LocalDatabaseParams(file)));
        // The last case's row is still there and would get this start refused as well.
        db.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE UPPER(modul) = UPPER(:m) AND wersja > :w"),
                   {{QStringLiteral("m"), module}, {QStringLiteral("w"), highest}});
        db.ExecSQL(QStringLiteral("INSERT INTO wersja_bazy (modul, wersja, opis, data_wykonania, wykonal) VALUES "
                                  "('Magazyn', 3, 'inny program', '2027-01-01 00:00:00.000', 'inny')"));
    }
    QString error;
    // The Log rows deleted in the loop are still missing, so this start also has that step to
    // carry out.
    EXPECT_TRUE(Start(file, error)) << error.toStdString();
}

}  // namespace
