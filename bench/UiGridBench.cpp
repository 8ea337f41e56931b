// Speed of the list grid on 100,000 rows: loading a list of records through
// declared columns, a search keystroke refilters the rows, sorting by a text
// column, grouping by one column rebuilds the groups with their sums, and the
// footer and group sums are recomputed.
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppGridRecords.h"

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

// One payment as a list window gets it from storage.
struct TPaymentRow {
    int Id = 0;
    QString Person;
    QString Department;
    QDate PaidOn;
    Currency Gross;
    int Documents = 0;
};

const QList<TPaymentRow>& Payments()
{
    static const QList<TPaymentRow> rows = [] {
        static const char16_t* surnames[] = {u"Kowalski", u"Nowak", u"Wiśniewska", u"Wójcik", u"Kowalczyk",
                                             u"Kamińska", u"Lewandowski", u"Zieliński", u"Szymańska", u"Woźniak"};
        static const char16_t* names[] = {u"Jan", u"Anna", u"Piotr", u"Maria", u"Łukasz", u"Ewa", u"Żaneta"};
        QList<TPaymentRow> list;
        list.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            list.append({i + 1,
                         QString::fromUtf16(surnames[i % 10]) + u' ' + QString::fromUtf16(names[(i / 10) % 7]) + u' '
                             + QString::number(i),
                         QStringLiteral("Dział %1").arg(i % 25), QDate(2025, 1 + i % 12, 1 + i % 28),
                         Currency::fromRaw(1000000 + qint64(i) * 137), 1 + i % 5});
        return list;
    }();
    return rows;
}

const TAppGridColumns<TPaymentRow>& PaymentColumns()
{
    static const TAppGridColumns<TPaymentRow> columns = [] {
        TAppGridColumns<TPaymentRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TPaymentRow::Id, {.Hidden = true})
            .Add(QStringLiteral("Nazwisko i imię"), TAppValueType::String, &TPaymentRow::Person, {.Width = 200})
            .Add(QStringLiteral("Dział"), TAppValueType::String, &TPaymentRow::Department, {.Width = 120})
            .Add(QStringLiteral("Data wypłaty"), TAppValueType::Date, &TPaymentRow::PaidOn, {.Width = 100})
            .Add(QStringLiteral("Kwota brutto"), TAppValueType::Currency, &TPaymentRow::Gross,
                 {.Width = 110, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Liczba dokumentów"), TAppValueType::Integer, &TPaymentRow::Documents, {.Width = 90});
        return c;
    }();
    return columns;
}

std::unique_ptr<TAppGrid> MakeGrid()
{
    auto grid = std::make_unique<TAppGrid>();
    TAppGridView* view = grid->View();
    PrepareGridView(view);
    SetGridColumns(view, PaymentColumns());
    LoadGridRecords(view, PaymentColumns(), Payments());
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

// A list window's reload: 100,000 records read through the declared columns
// into the grid, and the rows shown and their sums rebuilt.
static void BM_GridLoadRecords(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetFindText(QString());
    view->SetGroupColumns({});
    for (auto _ : state) {
        LoadGridRecords(view, PaymentColumns(), Payments());
        benchmark::DoNotOptimize(view->FooterValue(0));
    }
}
BENCHMARK(BM_GridLoadRecords)->Unit(benchmark::kMillisecond);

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

// The first keystroke after the list was filled: the search texts of every
// visible column (names, departments, dates, amounts, counts) are built by
// it. Goal: under 100 ms.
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
        LoadGridRecords(view, PaymentColumns(), Payments());
        state.ResumeTiming();
        // A year: found in no name, so every column is searched.
        view->SetFindText(QStringLiteral("2025"));
        benchmark::DoNotOptimize(view->FilteredRecords().size());
    }
    view->SetFindText(QString());
}
BENCHMARK(BM_GridSearchFirstKeystroke)->Unit(benchmark::kMillisecond);

// A click on the header of a text column, once its collation keys are known:
// the rows change between ascending and descending Polish order.
static void BM_GridSortByText(benchmark::State& state)
{
    if (!EnsureApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    TAppGridView* view = SharedGrid()->View();
    view->SetFindText(QString());
    view->SetGroupColumns({});
    view->SetSort(1, Qt::AscendingOrder);
    bool descending = true;
    for (auto _ : state) {
        view->SetSort(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
        benchmark::DoNotOptimize(view->FilteredRecords().front());
    }
    view->SetSort(-1, Qt::AscendingOrder);
}
BENCHMARK(BM_GridSortByText)->Unit(benchmark::kMillisecond);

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
