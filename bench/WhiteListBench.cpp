// Speed of the white-list checker: one account check with its row in the
// check log (goal under 50 ms), found through a virtual-account mask so that
// every step of a check runs, and the conversion of a flat-file archive into
// the store (the goal of 15 million keys in under 2 minutes is timed as a
// whole process with pelvo_whitelist_tool; see bench/README.md).
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "transfers/uWhiteListFlatFile.h"
#include "transfers/uWhiteListRepository.h"
#include "transfers/uWhiteListService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QDate Day(2024, 1, 15);

QString ValidNrb(const QString& bank, const QString& rest)
{
    for (int cc = 0; cc < 100; ++cc) {
        const QString a = QStringLiteral("%1").arg(cc, 2, 10, QLatin1Char('0')) + bank + rest;
        if (IsValidNrb(a))
            return a;
    }
    return {};
}

void BM_WhiteListAccountCheck(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!TDbMigrator::Global().HasModule(QStringLiteral("BialaLista")))
        RegisterWhiteListSchemaSteps(TDbMigrator::Global());
    TdmDatabase db;
    if (!db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + dir.filePath(QStringLiteral("b.db")))) {
        state.SkipWithError("no database");
        return;
    }
    TWhiteListRepository repository(&db);
    repository.CreateSchema();
    TWhiteListService service(&repository, nullptr, dir.filePath(QStringLiteral("dane")));
    service.Clock = [] { return QDateTime(Day, QTime(12, 0)); };

    // A store of 1,000,000 keys with the real 5000 hash passes; the checked
    // account is listed through its bank's mask.
    const QString nip = QStringLiteral("5260250274");
    const QString account = ValidNrb(QStringLiteral("10901014"), QStringLiteral("5555000000001234"));
    const QString mask = QStringLiteral("XX10901014YYYYXXXXXXXXXXXX");
    TWhiteListStoreBuilder builder;
    builder.SetHeader(Day, 5000);
    for (int i = 0; i < 1000000; ++i)
        builder.AddHash(wssActive, QString::fromLatin1(
                                       QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toHex()));
    builder.AddHash(wssActive, WhiteListKeyText(Day, nip, ApplyWhiteListMask(account, mask), 5000));
    builder.AddMask(mask);
    builder.SaveToFile(service.StoreFileName(Day));

    for (auto _ : state) {
        const TWhiteListCheck check = service.Check(nip, account, Day, QStringLiteral("Przelew"));
        if (check.Mask.isEmpty())
            state.SkipWithError("the account was not found");
    }
}
BENCHMARK(BM_WhiteListAccountCheck)->Unit(benchmark::kMillisecond);

// Converting an archive of N keys made by 7z (LZMA2, fast preset).
void BM_WhiteListConvertKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("20240115.json"));
    {
        QFile f(json);
        f.open(QIODevice::WriteOnly);
        f.write("{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":\"5000\"},"
                "\"skrotyPodatnikowCzynnych\":[\n");
        for (qint64 i = 0; i < state.range(0); ++i)
            f.write((i ? ",\n\"" : "\"") + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toHex()
                    + '"');
        f.write("],\"skrotyPodatnikowZwolnionych\":[],\"maski\":[]}\n");
    }
    QFile sum(json + QStringLiteral(".sha512sum"));
    sum.open(QIODevice::WriteOnly);
    {
        QFile f(json);
        f.open(QIODevice::ReadOnly);
        QCryptographicHash h(QCryptographicHash::Sha512);
        h.addData(&f);
        sum.write(h.result().toHex() + "  20240115.json\n");
    }
    sum.close();
    const QString archive = dir.filePath(QStringLiteral("wykaz.7z"));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-mx=1"),
                                   QStringLiteral("-mmt=4"), archive, QStringLiteral("20240115.json"),
                                   QStringLiteral("20240115.json.sha512sum")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        state.SkipWithError("7z could not pack the list");
        return;
    }
    QFile::remove(json);
    for (auto _ : state) {
        const TWhiteListFileInfo info =
            TWhiteListFlatFile::ProcessArchiveFile(archive, dir.filePath(QStringLiteral("20240115.qirwl")), Day, {});
        benchmark::DoNotOptimize(info.ActiveCount);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WhiteListConvertKeys)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
