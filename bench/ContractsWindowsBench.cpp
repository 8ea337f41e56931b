// The contract windows over a company of 10,000 persons, each with a
// statement, and one contractor with a contract and four bills of the year:
// the person register opened (read, filtered and shown) and reloaded, and one
// keystroke in the bill editor's amount, which recalculates the bill against
// the person's other bills and redraws the breakdown.

#include "contracts/uCivilContractSchema.h"
#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractHelpers.h"
#include "ui/uAppTheme.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include "BenchDatabase.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Also the item count reported by BM_PersonRegisterOpen, so it counts the persons stored, inactive
// ones included.
constexpr int PersonCount = 10000;

// Company and Contract are kept as read back from the database, and the windows under test are
// opened on them.
struct TWindowsBenchData : TBenchDatabase {
    std::unique_ptr<TCivilContractRepository> Repo;
    TCompany Company;
    TCivilContract Contract;
    TCivilContractAccess Access;
};

// Needs d.Company to be loaded already, since its Id goes into every person row.
void FillPersons(TWindowsBenchData& d)
{
    TdmDatabase& db = *d.Db;
    const QStringList lastNames{QStringLiteral("Nowak"), QStringLiteral("Kowalski"), QStringLiteral("Wiśniewski"),
                                QStringLiteral("Wójcik"), QStringLiteral("Kamiński"), QStringLiteral("Łukasik"),
                                QStringLiteral("Zieliński"), QStringLiteral("Ślusarz")};
    const QStringList firstNames{QStringLiteral("Anna"), QStringLiteral("Jan"), QStringLiteral("Łucja"),
                                 QStringLiteral("Piotr"), QStringLiteral("Żaneta")};
    db.RunInTransaction([&] {
        QSqlQuery person = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, miejscowosc, nr_domu, "
            "kod_pocztowy, aktywny, wersja) VALUES (:id_firma, :imie, :nazwisko, :pesel, 'PL', :miasto, '1', "
            "'00-001', :aktywny, 0)"));
        QSqlQuery statement = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2, uczen_student) VALUES (:id, :od, "
            ":pit2, :student)"));
        for (int i = 1; i <= PersonCount; ++i) {
            db.BindValue(person, QStringLiteral(":id_firma"), d.Company.Id);
            db.BindValue(person, QStringLiteral(":imie"), firstNames[i % firstNames.size()]);
            // Eight surnames with 97 suffixes give 776 different surnames; person 1 is Jan
            // Kowalski1.
            db.BindValue(person, QStringLiteral(":nazwisko"), lastNames[i % lastNames.size()] + QString::number(i % 97));
            db.BindValue(person, QStringLiteral(":pesel"), QStringLiteral("%1").arg(i, 11, 10, QChar(u'0')));
            db.BindValue(person, QStringLiteral(":miasto"), i % 3 ? QStringLiteral("Warszawa") : QStringLiteral("Kraków"));
            // Every tenth person is inactive, which leaves 9,000 active and 1,000 inactive, so the
            // switch for inactive persons has rows to add.
            db.BindValue(person, QStringLiteral(":aktywny"), i % 10 ? 1 : 0);
            db.Exec(person);
            db.BindValue(statement, QStringLiteral(":id"), i);
            db.BindValue(statement, QStringLiteral(":od"), QDate(2025, 1, 1));
            db.BindValue(statement, QStringLiteral(":pit2"), i % 2);
            // Every fifth person is a student. With pit2 set for odd numbers, the statements come
            // in four combinations: person 5 has both marks, person 10 only the student one,
            // person 1 only pit2 and person 2 neither.
            db.BindValue(statement, QStringLiteral(":student"), i % 5 == 0 ? 1 : 0);
            db.Exec(statement);
        }
    });
}

// Built once, on the first call from a benchmark. By then main has made the application object,
// which the user-interface set-up and the windows need; a static object filled before main would
// come too early.
TWindowsBenchData& Data()
{
    static TWindowsBenchData* data = [] {
        InitializeAppUi();
        auto* d = new TWindowsBenchData;
        d->Repo = std::make_unique<TCivilContractRepository>(
            d->Db.get(), std::make_shared<TIndicatorContractRates>([d] { return d->Indicators.get(); }));
        d->Db->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                                      "'Alfa', '5260250274')"));
        // Has to come before FillPersons and the contract, which both take the company's Id from
        // here.
        d->Repo->Companies().FindById(qint32(ReadInt64(d->Db->GetValue(QStringLiteral("SELECT MAX(id) FROM firma")))),
                                      d->Company);
        FillPersons(*d);
        d->Access.UserName = QStringLiteral("kadry");
        d->Access.Contracts = {upView, upAdd, upEdit, upDelete, upPrint};
        // The contract goes to person 1, the first row FillPersons inserted into the empty table.
        TCivilContract c = NewCivilContract(d->Company.Id, 1, TContractKind::ckMandate, QDate(2025, 1, 2));
        c.Number = QStringLiteral("UZ/1/2025");
        c.Subject = QStringLiteral("Szkolenia");
        c.Amount = Currency::fromInt(3000);
        // Saved before the bills are made, because they are built from c, and c.Id is used below
        // to read the contract back.
        d->Repo->SaveContract(c, d->Access.UserName);
        for (int month = 1; month <= 4; ++month) {
            // Dated on the last day of the month: for month 4, 1 April becomes 1 May and then 30
            // April.
            TContractBill b = NewContractBill(c, QDate(2025, month, 1).addMonths(1).addDays(-1));
            b.Number = QStringLiteral("R/%1/2025").arg(month);
            d->Repo->SaveBill(b, d->Access.UserName);
        }
        d->Repo->FindContract(c.Id, d->Contract);
        return d;
    }();
    return *data;
}

// The register opened: every person with today's statement read in one
// statement, filtered and shown (items: persons).
void BM_PersonRegisterOpen(benchmark::State& state)
{
    TWindowsBenchData& d = Data();
    for (auto _ : state) {
        // The window lives for one pass, so closing it down is timed along with opening it.
        TfrmContractPersons w(nullptr, d.Repo.get(), d.Company, d.Access, {}, QString(), QDate(2025, 6, 1));
        benchmark::DoNotOptimize(w.Items().size());
    }
    state.SetItemsProcessed(state.iterations() * PersonCount);
}
BENCHMARK(BM_PersonRegisterOpen)->Unit(benchmark::kMillisecond);

// The register reloaded with everybody shown ("Odśwież", the inactive switch,
// the search once the typing pauses).
void BM_PersonRegisterReload(benchmark::State& state)
{
    TWindowsBenchData& d = Data();
    // Made once outside the loop, so only the reloading is timed. Inactive persons are switched on
    // before the loop, so each reload has the full list to show.
    TfrmContractPersons w(nullptr, d.Repo.get(), d.Company, d.Access, {}, QString(), QDate(2025, 6, 1));
    w.SetShowInactive(true);
    for (auto _ : state)
        w.LoadPersons(0);
    state.counters["shown"] = double(w.Items().size());
}
BENCHMARK(BM_PersonRegisterReload)->Unit(benchmark::kMillisecond);

// One keystroke in the bill editor's amount: the bill recalculated against the
// person's four other bills of the year and the breakdown and warnings redrawn.
void BM_BillEditorKeystroke(benchmark::State& state)
{
    TWindowsBenchData& d = Data();
    // This May bill is never saved; it exists only in the editor. The stored bills stay the four
    // from January to April in every pass.
    TContractBill bill = NewContractBill(d.Contract, QDate(2025, 5, 31));
    TfrmContractBill editor(nullptr, d.Repo.get(), d.Contract, bill, d.Access);
    int i = 0;
    // The text has to change on each pass, because a line edit emits textChanged only when the new
    // text differs from the old. The first pass sets 3000,5, the second 3000, and so on.
    for (auto _ : state)
        editor.GrossEdit()->setText(++i % 2 ? QStringLiteral("3000,5") : QStringLiteral("3000"));
    // Read after the loop, so it belongs to the last text set: 3000,5 after an odd number of
    // passes, 3000 after an even one.
    state.counters["net"] = editor.CalcValue(QStringLiteral("Do wypłaty")).value<Currency>().toDouble();
}
BENCHMARK(BM_BillEditorKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
