// Printing a long payroll list (10 columns, a bold row every ten, totals):
// the layout pass alone and the whole way to a PDF file, by number of pages.
#include "ui/uPrintReport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times TPrintReport on payroll lists made to fill a requested number of pages, once for Prepare
// alone and once for Prepare followed by ExportToPdf. Each benchmark first secures a GUI
// application, then turns pages into rows through a rate measured by a trial layout, builds the
// document and enters the timed loop. The order matters, because the trial layout itself runs a
// report. The page count finally reported comes from the report, not from the request.
bool EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // A platform chosen by the caller is kept. The default has to be set before QGuiApplication is
    // constructed, which is when Qt picks its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "pelvo_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

TPrintDocument PayrollList(int rows)
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Lista płac nr 3/2025 za marzec 2025"),
        QStringLiteral("Przedsiębiorstwo Usługowe Żuraw sp. z o.o., NIP 123-456-32-18"), true);
    d.Footer = QStringLiteral("Pelvo i Płace");
    TPrintSection s = TPrintSection::Make(QStringLiteral("Pracownicy"));
    const char* captions[] = {"Lp.", "Nazwisko i imię", "Brutto", "Składki ZUS", "Zdrowotna", "Koszty",
        "Zaliczka PIT", "PPK", "Potrącenia", "Do wypłaty"};
    for (int c = 0; c < 10; ++c)
        s.AddColumn(QString::fromUtf8(captions[c]), c == 1 ? 3 : 1, c == 1 ? paLeft : paRight);
    Currency sums[10];
    for (int r = 0; r < rows; ++r) {
        QStringList cells{QString::number(r + 1), QStringLiteral("Brzęczyszczykiewicz Łucja %1").arg(r)};
        for (int c = 2; c < 10; ++c) {
            // Amounts differ by row and column but repeat on every run: row 3, column 2 gives
            // fromParts(2003, 1100), as 3 * 37 % 100 is 11.
            const Currency v = Currency::fromParts(1000 * c + r % 997, (r * 37 % 100) * 100);
            sums[c] += v;
            cells.append(FormatPrintAmount(v));
        }
        s.AddRow(cells, r % 10 == 9);
    }
    QStringList total{QString(), QStringLiteral("Razem")};
    for (int c = 2; c < 10; ++c)
        total.append(FormatPrintAmount(sums[c]));
    s.AddTotal(total);
    AppendPrintSection(d, s);
    return d;
}

// Rows that fill about the given number of pages.
int RowsForPages(int pages)
{
    // Measured once per process, on the first call, which falls in a benchmark's setup and not in
    // its timed loop. If 5000 rows took 100 pages, the rate would be 50 and a request for 50 pages
    // would give 2500 rows.
    static const double rowsPerPage = [] {
        TPrintReport r;
        r.Prepare(PayrollList(5000));
        return 5000.0 / r.PageCount();
    }();
    return int(pages * rowsPerPage);
}

void BM_PrintLayout(benchmark::State& state)
{
    if (!EnsureGuiApplication()) {
        state.SkipWithError("needs a GUI application object");
        return;
    }
    const TPrintDocument d = PayrollList(RowsForPages(int(state.range(0))));
    int pages = 0;
    for (auto _ : state) {
        TPrintReport r;
        r.Prepare(d);
        pages = r.PageCount();
    }
    state.counters["pages"] = pages;
    // The rate multiplies pages by iterations and divides by the time, and the inversion turns it
    // into seconds per page: 50 pages in 0.1 s give 0.002.
    state.counters["s_per_page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrintPayrollToPdf(benchmark::State& state)
{
    if (!EnsureGuiApplication()) {
        state.SkipWithError("needs a GUI application object");
        return;
    }
    const TPrintDocument d = PayrollList(RowsForPages(int(state.range(0))));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TPrintReport r;
        r.Prepare(d);
        r.ExportToPdf(file);
        pages = r.PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PrintLayout)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPayrollToPdf)->Arg(50)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
