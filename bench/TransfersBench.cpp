// Bank transfers of a company with 10,000 stored transfers: the transfers
// window reading and showing them (goal: under 0.5 s), and the Elixir-O and
// CSV files of all of them rendered and encoded as the export does (goal:
// under 1 s).

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "transfers/windows/uTransfersForm.h"
#include "ui/uAppEditors.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Sets only how much Data() stores. The row and transfer counters of the benchmarks are taken from
// the lists they worked on, so they show a load that returned fewer.
constexpr int TransferCount = 10000;

// Declared in order of dependence: the repository works on the raw pointer of Db and the service
// on that of Repo, so neither may outlive the member above it. Transfers holds copies of the saved
// transfers for the export.
struct TransfersBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TTransferRepository> Repo;
    std::unique_ptr<TTransferService> Service;
    qint32 CompanyId = 0;
    TTransfers Transfers;
};

// Filled once, by the first benchmark that asks, and shared by all three, so they must leave the
// stored transfers unchanged. The schema has to be migrated before the company, the formats, the
// account and the transfers can be written, in that order.
TransfersBenchData& Data()
{
    static TransfersBenchData* data = [] {
        auto* d = new TransfersBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d->Dir.filePath(QStringLiteral("b.db")));
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        RegisterTransferSchemaSteps(migrator);
        QString error;
        migrator.Migrate(d->Db.get(), error);
        d->Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                      "'Alfa Sp. z o.o.', '5260250274')"));
        // The file is new in its own temporary directory, so the highest id is that of the company
        // just inserted.
        d->CompanyId = d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")).toInt();
        d->Repo = std::make_unique<TTransferRepository>(d->Db.get());
        d->Service = std::make_unique<TTransferService>(d->Repo.get());
        d->Repo->EnsureBuiltInFormats();
        TCompanyBankAccount a = NewCompanyBankAccount(d->CompanyId);
        a.AccountNumber = SampleAccountNumber(QStringLiteral("10901014"), QStringLiteral("0000071219812874"));
        a.IsDefault = true;
        d->Repo->SaveAccount(a);
        const QDate today = QDate::currentDate();
        // A single transaction around the 10,000 saves, to spare SQLite a commit for each.
        d->Db->RunInTransaction([&] {
            for (int i = 0; i < TransferCount; ++i) {
                TTransfer t = d->Service->NewTransfer(d->CompanyId);
                // The kinds 0, 1 and 2 in turn, so the export meets each of them: 3,334 transfers
                // of kind 0 and 3,333 of each other.
                t.Kind = TTransferKind(i % 3);
                // Spread over today and the 49 days before it, 200 transfers a day: i = 49 is the
                // oldest day and i = 50 is today again. Counting from the current date keeps the
                // spread the same whenever the benchmark runs.
                t.ExecutionDate = today.addDays(-(i % 50));
                // The Polish letters here, in the address and in the title give the encoding
                // characters outside ASCII to convert.
                t.RecipientName = QStringLiteral("Odbiorca nr %1 Spółka Żółta").arg(i);
                t.RecipientAddress1 = QStringLiteral("ul. Łąkowa %1").arg(i % 200);
                t.RecipientAddress2 = QStringLiteral("90-001 Łódź");
                // The index padded to sixteen digits, so every recipient has another account: i =
                // 42 gives 0000000000000042.
                t.RecipientAccount = SampleAccountNumber(QStringLiteral("10500099"), QStringLiteral("%1").arg(i, 16, 10, QChar(u'0')));
                t.RecipientNip = QStringLiteral("6770001234");
                t.Amount = Currency::fromParts(100 + i, 50);
                t.Title = QStringLiteral("Faktura FV/%1/2026 - zapłata za usługi").arg(i);
                // The invoice and tax fields are filled whatever the kind of the transfer.
                t.InvoiceNumber = QStringLiteral("FV/%1/2026").arg(i);
                t.VatAmount = Currency::fromInt(18);
                t.TaxIdentifier = QStringLiteral("5260250274");
                t.TaxPeriod = QStringLiteral("26M09");
                t.TaxForm = QStringLiteral("VAT-7");
                d->Repo->SaveTransfer(t);
                // Copied after the save and in the order of i; BM_TransferExportRender takes this
                // list and so measures no reading.
                d->Transfers.append(t);
            }
        });
        return d;
    }();
    return *data;
}

void BM_TransfersWindowLoad(benchmark::State& state)
{
    TransfersBenchData& d = Data();
    TfrmTransfers window;
    window.Initialize(d.Service.get(), d.CompanyId, QStringLiteral("Alfa"), true, nullptr);
    // Selects the last entry of the status list before the measure starts, so every load runs with
    // the same filter. The rows counter tells how many transfers that filter let through.
    window.StatusCombo()->setCurrentIndex(window.StatusCombo()->count() - 1);
    for (auto _ : state) {
        window.LoadTransfers();
        benchmark::DoNotOptimize(window.Transfers().size());
    }
    state.counters["rows"] = double(window.Transfers().size());
}
BENCHMARK(BM_TransfersWindowLoad)->Unit(benchmark::kMillisecond);

// The storage part of the load alone: the company's 10,000 transfers read.
void BM_TransfersRead(benchmark::State& state)
{
    TransfersBenchData& d = Data();
    // Only the company is set; the other conditions keep their defaults.
    TTransferFilter filter;
    filter.CompanyId = d.CompanyId;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Repo->GetTransfers(filter).size());
}
BENCHMARK(BM_TransfersRead)->Unit(benchmark::kMillisecond);

void BM_TransferExportRender(benchmark::State& state)
{
    TransfersBenchData& d = Data();
    // The argument is a position in the list of built-in formats, so the list needs at least two
    // entries, and a change of their order changes what format:0 and format:1 measure.
    const TTransferFileFormat format = BuiltInTransferFormats().at(int(state.range(0)));
    TTransferExportData data;
    data.Payer = d.Repo->Payer(d.CompanyId);
    data.Transfers = d.Transfers;
    // Payer, transfers and file date are fixed before the loop, so each iteration encodes the same
    // input and no database access is timed.
    data.FileDate = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeTransferFile(format, data).size());
    state.counters["transfers"] = double(data.Transfers.size());
}
BENCHMARK(BM_TransferExportRender)->Arg(0)->Arg(1)->ArgName("format")->Unit(benchmark::kMillisecond);

}  // namespace
