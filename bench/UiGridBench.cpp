// Speed of the list grid on 100,000 rows: a search keystroke refilters the
// rows, grouping by one column rebuilds the groups with their sums, and the
// footer and group sums are recomputed.
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridGrouping.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int kRows = 100000;

bool EnsureApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pelvo_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole run
    return true;
}

std::unique_ptr<TAppGrid> MakeGrid()
{
    auto grid = std::make_unique<TAppGrid>();
    TAppGridView* view = grid->View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
    AddGridColumn(view, QStringLiteral("Nazwisko i imię"), TAppValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Dział"), TAppValueType::String, 120);
    AddDateColumn(view, QStringLiteral("Data wypłaty"), 100);
    SetCurrencyColumn(AddGridColumn(view, QStringLiteral("Kwota brutto"), TAppValueType::Currency, 110),
                      QStringLiteral(",0.00"));
    AddGridColumn(view, QStringLiteral("Liczba dokumentów"), TAppValueType::Integer, 90);
    static const char16_t* surnames[] = {u"Kowalski", u"Nowak", u"Wiśniewska", u"Wójcik", u"Kowalczyk",
                                         u"Kamińska", u"Lewandowski", u"Zieliński", u"Szymańska", u"Woźniak"};
    static const char16_t* names[] = {u"Jan", u"Anna", u"Piotr", u"Maria", u"Łukasz", u"Ewa", u"Żaneta"};
    view->BeginUpdate();
    for (int i = 0; i < kRows; ++i) {
        view->AppendRecord({i + 1,
                            QString::fromUtf16(surnames[i % 10]) + u' ' + QString::fromUtf16(names[(i / 10) % 7])
                                + u' ' + QString::number(i),
                            QStringLiteral("Dział %1").arg(i % 25), QDate(2025, 1 + i % 12, 1 + i % 28),
                            QVariant::fromValue(Currency::fromRaw(1000000 + qint64(i) * 137)), 1 + i % 5});
    }
    view->EndUpdate();
    grid->resize(900, 600);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

TAppGrid* SharedGrid()
{
    static std::unique_ptr<TAppGrid> grid = MakeGrid();
    return grid.get();
}
}  // namespace

// One keystroke in the search box once the list's texts are known.
static void BM_GridSearchKeystroke(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetGroupColumns({});
    view->SetFindText(QStringLiteral("kow"));
    bool longer = true;
    for (auto _ : state) {
        view->SetFindText(longer ? QStringLiteral("kowa") : QStringLiteral("kow"));
        longer = !longer;
        benchmark::DoNotOptimize(view->FilteredRecords().size());
    }
    view->SetFindText(QString());
}
BENCHMARK(BM_GridSearchKeystroke)->Unit(benchmark::kMillisecond);

// The first keystroke after the list was filled (texts of the rows built).
static void BM_GridSearchFirstKeystroke(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetGroupColumns({});
    for (auto _ : state) {
        state.PauseTiming();
        view->SetFindText(QString());
        view->ColumnChanged(1);  // forget the cached texts of the name column
        view->ColumnChanged(2);
        view->Refresh();
        state.ResumeTiming();
        view->SetFindText(QStringLiteral("k"));
    }
    view->SetFindText(QString());
}
BENCHMARK(BM_GridSearchFirstKeystroke)->Unit(benchmark::kMillisecond);

static void BM_GridGroupByOneColumn(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetFindText(QString());
    for (auto _ : state) {
        state.PauseTiming();
        view->SetGroupColumns({});
        state.ResumeTiming();
        view->SetGroupColumns({2});
        benchmark::DoNotOptimize(view->TopGroups().size());
    }
    view->SetGroupColumns({});
}
BENCHMARK(BM_GridGroupByOneColumn)->Unit(benchmark::kMillisecond);

static void BM_GridSums(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetFindText(QString());
    view->SetGroupColumns({});
    for (auto _ : state) {
        view->RecalculateSummaries();
        benchmark::DoNotOptimize(view->FooterValue(0));
    }
}
BENCHMARK(BM_GridSums)->Unit(benchmark::kMillisecond);
