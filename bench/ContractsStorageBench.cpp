// Contract storage on a company of 10,000 persons (each with a statement and
// a contract) and 50,000 bills, five a person from January to May 2025, all
// approved but the May bills of 1,000 persons: reading the register with each
// person's statement in one statement, and recalculating the month's 1,000
// draft bills in one transaction, as payroll storage does after a change.

#include "contracts/uCivilContractRepository.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uCivilContractHelpers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "BenchDatabase.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int PersonCount = 10000;
// Months run from 1 to this number, so five gives January to May. It must not be less than the
// month of DraftMonth, or no draft bill is made, and not more than 12, where QDate has no valid
// month.
constexpr int BillsPerPerson = 5;
constexpr int DraftCount = 1000;
const QDate DraftMonth(2025, 5, 1);

// The base is built first, so the connection and the indicator service already exist when Data()
// makes Repo over them. Fill() sets CompanyId and DraftPersons.
struct ContractsBenchData : TBenchDatabase {
    std::unique_ptr<TCivilContractRepository> Repo;
    qint32 CompanyId = 0;
    QList<qint32> DraftPersons;
};

// Needs d.Repo to be set already, because the sample bill is calculated through it. Persons,
// statements and contracts go in first, since the sample and the bills refer to them by number.
void Fill(ContractsBenchData& d)
{
    TdmDatabase& db = *d.Db;
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                              "'5260250274')"));
    // The highest id is that of the company just inserted, as nothing else writes to this database
    // meanwhile.
    d.CompanyId = qint32(ReadInt64(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma"))));
    const QStringList lastNames{QStringLiteral("Nowak"), QStringLiteral("Kowalski"), QStringLiteral("Wiśniewski"),
                                QStringLiteral("Wójcik"), QStringLiteral("Kamiński"), QStringLiteral("Lewandowski"),
                                QStringLiteral("Zieliński"), QStringLiteral("Szymański"), QStringLiteral("Woźniak"),
                                QStringLiteral("Dąbrowski"), QStringLiteral("Łukasik"), QStringLiteral("Ślusarz")};
    const QStringList firstNames{QStringLiteral("Anna"), QStringLiteral("Jan"), QStringLiteral("Łucja"),
                                 QStringLiteral("Piotr"), QStringLiteral("Zofia"), QStringLiteral("Żaneta"),
                                 QStringLiteral("Ewa")};
    // One transaction holds all 30,000 inserts. Without it SQLite would commit each row on its
    // own, which would make the set-up very slow. The three statements are prepared once and bound
    // again for each person.
    db.RunInTransaction([&] {
        QSqlQuery person = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, miejscowosc, nr_domu, "
            "kod_pocztowy, aktywny, wersja) VALUES (:id_firma, :imie, :nazwisko, :pesel, 'PL', 'Warszawa', '1', "
            "'00-001', 1, 0)"));
        QSqlQuery statement = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2) VALUES (:id, :od, :pit2)"));
        QSqlQuery contract = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
            "przedmiot, sposob_wynagrodzenia, kwota, stan, wersja) VALUES (:id_firma, :id, 1, :numer, :od, :od, "
            "'Szkolenia', 1, :kwota, 1, 0)"));
        // The loop number stands in for the database ids: rows put into empty tables are numbered
        // from 1, so person i and contract i both get id i. An extra person or contract inserted
        // before this loop would break the links made below.
        for (int i = 1; i <= PersonCount; ++i) {
            Bind(db, person, ":id_firma", d.CompanyId);
            Bind(db, person, ":imie", firstNames[i % firstNames.size()]);
            // The 12 surnames, 7 first names and 97 suffixes have no common factor, so a full name
            // comes back only after 12 * 7 * 97 = 8,148 persons. Person 1 is Jan Kowalski1. The
            // sort by name therefore has varied keys, Polish letters among them.
            Bind(db, person, ":nazwisko", lastNames[i % lastNames.size()] + QString::number(i % 97));
            // Padded with zeros to 11 digits, so each person has a different number: 42 becomes
            // 00000000042.
            Bind(db, person, ":pesel", QStringLiteral("%1").arg(i, 11, 10, QChar(u'0')));
            db.Exec(person);
            Bind(db, statement, ":id", i);
            Bind(db, statement, ":od", QDate(2025, 1, 1));
            Bind(db, statement, ":pit2", i % 2);
            db.Exec(statement);
            Bind(db, contract, ":id_firma", d.CompanyId);
            Bind(db, contract, ":id", i);
            Bind(db, contract, ":numer", QStringLiteral("UZ/%1/2025").arg(i));
            // The statement names :od twice, so this one value fills both the signing date and the
            // start date.
            Bind(db, contract, ":od", QDate(2025, 1, 2));
            Bind(db, contract, ":kwota", QVariant::fromValue(Currency::fromInt(3000)));
            db.Exec(contract);
        }
    });

    // Every bill carries the figures of a real one.
    TContractBill sample;
    // The sample is never saved; it is calculated once and its figures are copied into all 50,000
    // bills, which spares a calculation for each. Its gross has to stay equal to the 3000 written
    // in the bill insert below, or the stored figures would not match the stored gross.
    sample.ContractId = 1;
    sample.PaymentDate = QDate(2025, 1, 31);
    sample.Gross = Currency::fromInt(3000);
    d.Repo->Calculate(sample);
    QString columns;
    QString values;
    TSqlParams figures{
        {QStringLiteral("tytul_ubezpieczenia"), TContractInsuranceHelper::Code(sample.Insurance)},
        {QStringLiteral("kod_tytulu"), sample.InsuranceCode},
        {QStringLiteral("podstawa_emerytalna"), sample.PensionBase},
        {QStringLiteral("podstawa_spoleczna"), sample.SocialBase},
        {QStringLiteral("podstawa_zdrowotna"), sample.HealthBase},
        {QStringLiteral("emerytalna_ubezpieczony"), sample.PensionInsured},
        {QStringLiteral("emerytalna_platnik"), sample.PensionPayer},
        {QStringLiteral("rentowa_ubezpieczony"), sample.DisabilityInsured},
        {QStringLiteral("rentowa_platnik"), sample.DisabilityPayer},
        {QStringLiteral("wypadkowa"), sample.Accident},
        {QStringLiteral("fgsp"), sample.Fgsp},
        {QStringLiteral("zdrowotna"), sample.Health},
        {QStringLiteral("skladki_odliczone"), sample.DeductedSocial},
        {QStringLiteral("koszty"), sample.Costs},
        {QStringLiteral("podstawa_podatku"), sample.TaxBase},
        {QStringLiteral("podatek"), sample.Tax},
        {QStringLiteral("do_wyplaty"), sample.Net},
    };
    // Column names and placeholders come from the same list, so they cannot get out of step. Each
    // piece starts with a comma because it follows the fixed columns: "podatek" adds ", podatek"
    // to one text and ", :podatek" to the other.
    for (const TSqlParam& p : figures) {
        columns += QStringLiteral(", ") + p.Name;
        values += QStringLiteral(", :") + p.Name;
    }
    db.RunInTransaction([&] {
        // Here :id fills both the contract and the person, which works only because contract i
        // belongs to person i. In the same way :dzien is both the issue date and the payment date.
        QSqlQuery bill = db.NewQuery(
            QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, "
                           "data_wystawienia, data_wyplaty, godziny, brutto, stan, wersja") +
            columns + QStringLiteral(") VALUES (:id_firma, :id, :id, :numer, :dzien, :dzien, 100, 3000, :stan, 0") +
            values + u')');
        int number = 0;
        for (int i = 1; i <= PersonCount; ++i) {
            for (int month = 1; month <= BillsPerPerson; ++month) {
                // The last day of the month: for month 2, 1 February becomes 1 March and then 28
                // February.
                const QDate day = QDate(2025, month, 1).addMonths(1).addDays(-1);
                // Only the May bills of persons 1 to 1,000 are drafts, stored with state 1; the
                // other 49,000 bills get state 2.
                const bool draft = month == DraftMonth.month() && i <= DraftCount;
                Bind(db, bill, ":id_firma", d.CompanyId);
                Bind(db, bill, ":id", i);
                // The number runs on across persons and does not restart: person 1 has bills 1 to
                // 5, person 2 has 6 to 10.
                Bind(db, bill, ":numer", QStringLiteral("R/%1/2025").arg(++number));
                Bind(db, bill, ":dzien", day);
                Bind(db, bill, ":stan", draft ? 1 : 2);
                for (const TSqlParam& p : figures)
                    db.BindValue(bill, u':' + p.Name, p.Value);
                db.Exec(bill);
            }
            // Outside the month loop, so that a person is listed once and not five times.
            if (i <= DraftCount)
                d.DraftPersons << i;
        }
    });
}

// Built on the first call and then shared by both benchmarks. They call it before their timed
// loops, so the filling is not measured.
ContractsBenchData& Data()
{
    static ContractsBenchData* data = [] {
        auto* d = new ContractsBenchData;
        // The rates ask for the indicator service through a function. It captures the pointer d by
        // value, which stays valid after this lambda returns because the object is kept for the
        // rest of the run.
        d->Repo = std::make_unique<TCivilContractRepository>(
            d->Db.get(), std::make_shared<TIndicatorContractRates>([d] { return d->Indicators.get(); }));
        Fill(*d);
        return d;
    }();
    return *data;
}

// The register: every person of the company with the statement in force
// today, sorted by name (items: persons).
void BM_ContractRegisterWithStatements(benchmark::State& state)
{
    ContractsBenchData& d = Data();
    qsizetype read = 0;
    for (auto _ : state) {
        // The date lies after 1 January 2025, when every statement takes effect, so each person
        // has one in force.
        const TPersonsWithStatements list = d.Repo->GetPersonsWithStatements(d.CompanyId, true, QDate(2025, 6, 1));
        read = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["persons"] = double(read);
    state.SetItemsProcessed(state.iterations() * read);
}
BENCHMARK(BM_ContractRegisterWithStatements)->Unit(benchmark::kMillisecond);

// The month's 1,000 draft bills recalculated in one transaction, person by
// person, against each one's bills of the year (items: bills).
void BM_RecalculateMonthOfDraftBills(benchmark::State& state)
{
    ContractsBenchData& d = Data();
    for (auto _ : state) {
        // The transaction is opened and committed inside the timed loop, so the commit is part of
        // the measured time.
        d.Db->RunInTransaction([&] {
            for (qint32 person : d.DraftPersons)
                d.Repo->RecalculateBills(person, DraftMonth);
        });
    }
    // Each listed person has exactly one draft bill, so the number of persons is also the number
    // of bills: 1,000 a pass.
    state.SetItemsProcessed(state.iterations() * d.DraftPersons.size());
}
BENCHMARK(BM_RecalculateMonthOfDraftBills)->Unit(benchmark::kMillisecond);

}  // namespace
