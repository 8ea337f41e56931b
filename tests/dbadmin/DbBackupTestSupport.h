#pragma once
// What the backup tests share: a small SQLite database of the program's kind
// (with an index in the Polish collation, which a connection without the
// program's collations cannot copy), a reader of its rows, a fixture with such
// a database in a temporary folder, and the real tools run on the files the
// backups write.

#include "tests/common/ExternalTool.h"
#include "core/uDataModule.h"
#include "core/uDbConnectionConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace BackupTest {

inline TDbConnectionParams SqliteParams(const QString& file)
{
    TDbConnectionParams p;
    p.Name = QStringLiteral("Test");
    p.Provider = QStringLiteral("SQLite");
    p.Database = file;
    return p;
}

// A database with the given names in the table "osoba".
// An existing file is replaced.
inline void MakeDatabase(const QString& file, const QStringList& names, bool polishIndex = true)
{
    for (const char* companion : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QString::fromLatin1(companion));
    TDbConnectionParams p = SqliteParams(file);
    p.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
    TdmDatabase db;
    ASSERT_TRUE(db.Connect(p)) << db.LastError().toStdString();
    if (polishIndex) {
        db.ExecSQL(QStringLiteral("CREATE TABLE osoba (id INTEGER PRIMARY KEY, nazwisko VARCHAR(50) COLLATE POLISH_CI)"));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_osoba_nazwisko ON osoba (nazwisko COLLATE POLISH_CI)"));
    } else {
        db.ExecSQL(QStringLiteral("CREATE TABLE osoba (id INTEGER PRIMARY KEY, nazwisko VARCHAR(50))"));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_osoba_nazwisko ON osoba (nazwisko)"));
    }
    for (const QString& name : names)
        db.ExecSQL(QStringLiteral("INSERT INTO osoba (nazwisko) VALUES (:n)"), {{QStringLiteral("n"), name}});
}

inline QStringList ReadNames(const QString& file)
{
    TdmDatabase db;
    if (!db.Connect(SqliteParams(file))) {
        ADD_FAILURE() << db.LastError().toStdString();
        return {};
    }
    QStringList names;
    TDbRow row = db.Select(QStringLiteral("SELECT nazwisko FROM osoba ORDER BY id"));
    while (row.Next())
        names << row.Text(u"nazwisko");
    return names;
}

// A temporary folder with the database Dane/Biuro.db holding two names with
// Polish letters.
class TBackupFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        FDatabase = Path(QStringLiteral("Dane/Biuro.db"));
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Dane"))));
        MakeDatabase(FDatabase, {QStringLiteral("Łukasz"), QStringLiteral("Żaneta")});
    }

    QString Path(const QString& relative) const { return FTemp.filePath(relative); }

    QTemporaryDir FTemp;
    QString FDatabase;
};

struct TToolRun {
    int ExitCode = -1;
    QString Output;
};

// Runs a tool to its end; exit code -1 when it could not start.
inline TToolRun RunTool(const QString& program, const QStringList& arguments, const QString& workDir = QString())
{
    if (TestTools::RequireTool(program).isEmpty())
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForFinished(-1))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

inline bool HasTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

}  // namespace BackupTest
