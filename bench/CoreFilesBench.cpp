// Speed of the program log (several threads writing at once, each entry opened,
// appended and closed) and of the envelope's key derivation.
#include "core/uDbConnectionConfig.h"
#include "core/uFileEncryption.h"
#include "base/uLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Shared by all threads of a run, but made and dropped by thread 0 alone.
std::unique_ptr<QTemporaryDir> gLogDir;

void BM_LogLines(benchmark::State& state)
{
    // The library holds every thread at the start of the loop until all have arrived, so the log
    // file name is set before any thread writes.
    if (state.thread_index() == 0) {
        gLogDir = std::make_unique<QTemporaryDir>();
        SetLogFileName(gLogDir->filePath(QStringLiteral("Pelvo.log")));
    }
    const QString text = QStringLiteral("Płace: przeliczono listę płac nr 12/2025 dla firmy \"Zakład Usługowy\" (wątek %1).")
                             .arg(state.thread_index());
    for (auto _ : state)
        LogInfo(text);
    state.SetItemsProcessed(state.iterations());
    // All threads have left the loop by now, so the folder can go. The name is reset first, while
    // the folder still exists.
    if (state.thread_index() == 0) {
        SetLogFileName(QString());
        gLogDir.reset();
    }
}
// Wall-clock time is used because threads that wait for one another spend time that CPU time would
// not show.
BENCHMARK(BM_LogLines)->Threads(1)->Threads(4)->UseRealTime();

void BM_Pbkdf2EnvelopeKey(benchmark::State& state)
{
    const QByteArray secret(32, '\x42');
    // Made outside the loop, so drawing random bytes is not timed.
    const QByteArray salt = TFileEncryption::RandomBytes(16);
    for (auto _ : state)
        benchmark::DoNotOptimize(TFileEncryption::Pbkdf2Sha256(secret, salt, TFileEncryption::DefaultIterations, 32));
}
BENCHMARK(BM_Pbkdf2EnvelopeKey)->Unit(benchmark::kMillisecond);

// Enveloping and reading back the text of ten connections: the two key
// derivations dominate.
void BM_ConnectionsEnvelopeRoundTrip(benchmark::State& state)
{
    TDbConnectionConfig config;
    for (int i = 0; i < 10; ++i) {
        TDbConnectionParams p;
        p.Name = QStringLiteral("Połączenie %1").arg(i);
        p.Provider = QStringLiteral("SQL Server");
        // The doubled backslash is one character in the text: serwer0\KADRY.
        p.Server = QStringLiteral("serwer%1\\KADRY").arg(i);
        p.Database = QStringLiteral("Pelvo");
        config.AddOrUpdate(p);
    }
    const QByteArray secret(32, '\x42');
    for (auto _ : state) {
        const QByteArray env = TFileEncryption::Encrypt(config.ToIniText().toUtf8(), secret);
        // A new object on each pass, so nothing loaded earlier affects the reading.
        TDbConnectionConfig loaded;
        loaded.LoadFromIniText(QString::fromUtf8(TFileEncryption::Decrypt(env, secret)));
        benchmark::DoNotOptimize(loaded.Count());
    }
}
BENCHMARK(BM_ConnectionsEnvelopeRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
