// Speed and memory of the SQLite backup: a database of about 1 GB (the size
// in MB can be set with PELVO_BENCH_DB_MB) is generated at start-up in a
// temporary folder, then backed up into a checked ZIP archive. The goal is
// less than a minute, and memory that does not grow with the database: the
// counters give the peak resident memory before and after the backups.
#include "dbadmin/uDbFileBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Rows like those of payroll tables: names, numbers and dates that repeat,
// and a part that does not compress.
bool MakeDatabase(const QString& file, qint64 megabytes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE pozycja (id INTEGER PRIMARY KEY, nazwisko TEXT, kwota REAL, data TEXT, opis TEXT);"
                 "CREATE INDEX ix_pozycja_nazwisko ON pozycja (nazwisko);",
                 nullptr, nullptr, nullptr);
    // About 1 KB a row with its index entry.
    const qint64 rows = megabytes * 1024;
    const QByteArray sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(rows)
        + ") INSERT INTO pozycja (nazwisko, kwota, data, opis) SELECT 'Kowalska-' || (i % 5000), (i % 100000) / 100.0, "
          "date('2020-01-01', '+' || (i % 2000) || ' days'), "
          "printf('%.600c', 'x') || hex(randomblob(100)) || ' wynagrodzenie zasadnicze za miesiąc' FROM n;";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void BM_SqliteBackup(benchmark::State& state)
{
    const qint64 megabytes = qEnvironmentVariableIsSet("PELVO_BENCH_DB_MB") ? qEnvironmentVariableIntValue("PELVO_BENCH_DB_MB")
                                                                             : 1024;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Biuro.db"));
    if (!MakeDatabase(database, megabytes)) {
        state.SkipWithError("cannot make the database");
        return;
    }
    TDbConnectionParams params;
    params.Provider = QStringLiteral("SQLite");
    params.Database = database;
    const double rssBefore = PeakRssMb();
    QString archive;
    int n = 0;
    for (auto _ : state) {
        archive = dir.filePath(QStringLiteral("Kopie/Biuro_%1.zip").arg(++n));
        QString error;
        if (!TDbFileBackup::Backup(params, archive, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["db_mb"] = double(QFileInfo(database).size()) / (1024.0 * 1024.0);
    state.counters["archive_mb"] = double(QFileInfo(archive).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_before_mb"] = rssBefore;
    state.counters["peak_rss_after_mb"] = PeakRssMb();
}
BENCHMARK(BM_SqliteBackup)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
