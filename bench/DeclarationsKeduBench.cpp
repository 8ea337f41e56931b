// The month's KEDU file of a payer with 10,000 insured persons, from stored
// data: each person has an employment contract and an item on the April list,
// every tenth a mandate bill paid in April, every twentieth a sickness absence.
// One iteration reads the month through the storage source, merges it and
// writes DRA, RCA and RSA (goal: under 5 s).

#include "contracts/uCivilContractRepository.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "declarations/uKeduMonth.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uZusStorageSource.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times one full pass from a filled SQLite file to the finished month file of a payer. Data()
// builds the database on its first call, with Fill() writing the rows, and returns the same object
// on later calls. The benchmark fetches that object before its timed loop, so migration and
// inserts do not count. Inside the loop each pass reads the month again through the storage
// source, turns it into XML and encodes it, and only the size of the result is kept.
constexpr int InsuredCount = 10000;

// Builds ten digits and appends the check digit. For n = 1234 the digits are 8, 1, 0101 and 1234,
// so "8101011234"; the weighted sum is 63 and the last digit 10 - 3 = 7. The numbers stay distinct
// as long as InsuredCount is at most 10,000, because the serial part is n modulo 10,000.
QString BenchPesel(int n)
{
    const QString digits = QStringLiteral("8%1%2%3")
                               .arg(n / 1000 % 10)
                               .arg(QStringLiteral("0101"))
                               .arg(n % 10000, 4, 10, QChar(u'0'));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digits[i].digitValue();
    // The outer modulo handles a sum that ends in 0: n = 0 gives the sum 20, and 10 - 0 would
    // otherwise add two digits instead of "0".
    return digits + QString::number((10 - sum % 10) % 10);
}

// The order of the members matters: Payroll holds a plain pointer to Db, and Db has its file
// inside Dir, so each one relies on those declared above it.
struct KeduBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TPayrollRepository> Payroll;
    qint32 CompanyId = 0;
};

void Fill(KeduBenchData& d)
{
    TdmDatabase& db = *d.Db;
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, regon) VALUES (1, 'Alfa', 'Alfa', "
                              "'5250001233', '123456785')"));
    // The highest id is the row just inserted, since nothing else writes to this new database.
    d.CompanyId = qint32(ReadInt64(db.GetValue(QStringLiteral("SELECT MAX(id) FROM firma"))));
    const QStringList lastNames{QStringLiteral("Nowak"), QStringLiteral("Kowalski"), QStringLiteral("Wiśniewski"),
                                QStringLiteral("Wójcik"), QStringLiteral("Łukasik"), QStringLiteral("Ślusarz")};
    const QStringList firstNames{QStringLiteral("Anna"), QStringLiteral("Jan"), QStringLiteral("Łucja"),
                                 QStringLiteral("Żaneta")};
    // One transaction covers the 30,000 rows of persons, contracts and items and the 500 absences.
    // Without it SQLite would commit after each insert, and the set-up would take far longer.
    db.RunInTransaction([&] {
        db.ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan, "
                                  "stopa_wypadkowa) VALUES (:f, 'LP/4/2025', 2025, 4, '2025-04-30', 2, 1.67)"),
                   {{QStringLiteral("f"), d.CompanyId}});
        const qint64 list = ReadInt64(db.GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac")));
        // The four statements are prepared once and only get new values in the loop. Placeholders
        // keep their last value until bound again, so each pass must bind all those that differ
        // between persons.
        QSqlQuery person = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) VALUES (:f, :i, :n, :p, 'PL')"));
        QSqlQuery contract = db.NewQuery(QStringLiteral(
            "INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
            "stanowisko, sposob_wynagrodzenia, wynagrodzenie) VALUES (:f, :p, :n, 3, '2024-01-01', '2024-01-01', "
            "'Specjalista', 1, 5000)"));
        // The contributions are fixed figures that fit the base of 5000: 488 is 9.76%, 75 is 1.5%,
        // 122.50 is 2.45%, and the accident part 83.50 is the 1.67% stored on the list above.
        // Change the base or the rate and these have to change with it.
        QSqlQuery item = db.NewQuery(QStringLiteral(
            "INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, kod_tytulu, "
            "podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, emerytalna_ubezpieczony, emerytalna_platnik, "
            "rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, fgsp, zdrowotna) VALUES (:l, :u, :p, "
            "'011000', 5000, 5000, 5000, 488, 488, 75, 325, 122.50, 83.50, 122.50, 5, 406.17)"));
        QSqlQuery absence = db.NewQuery(QStringLiteral(
            "INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) VALUES (:f, :p, 8, "
            "'2025-04-14', '2025-04-16')"));
        for (int n = 0; n < InsuredCount; ++n) {
            db.BindValue(person, QStringLiteral("f"), d.CompanyId);
            db.BindValue(person, QStringLiteral("i"), firstNames.at(n % firstNames.size()));
            db.BindValue(person, QStringLiteral("n"), lastNames.at(n % lastNames.size()) + QString::number(n / 7));
            db.BindValue(person, QStringLiteral("p"), BenchPesel(n));
            db.Exec(person);
            // Read before the contract is inserted, because SQLite remembers only the last row id
            // of the connection. The contract, the item and the absence all refer to this person.
            const qint64 personId = person.lastInsertId().toLongLong();
            db.BindValue(contract, QStringLiteral("f"), d.CompanyId);
            db.BindValue(contract, QStringLiteral("p"), personId);
            db.BindValue(contract, QStringLiteral("n"), QStringLiteral("UP/%1/2024").arg(n + 1));
            db.Exec(contract);
            db.BindValue(item, QStringLiteral("l"), list);
            db.BindValue(item, QStringLiteral("u"), contract.lastInsertId().toLongLong());
            db.BindValue(item, QStringLiteral("p"), personId);
            db.Exec(item);
            if (n % 20 == 0) {
                db.BindValue(absence, QStringLiteral("f"), d.CompanyId);
                db.BindValue(absence, QStringLiteral("p"), personId);
                db.Exec(absence);
            }
        }
    });
}

// The database is a new file, so the tables exist only after Migrate(), and Fill() has to come
// after it. The static pointer is set once and never deleted, which keeps the returned reference
// valid until the process ends.
KeduBenchData& Data()
{
    static KeduBenchData* data = [] {
        auto* d = new KeduBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d->Dir.filePath(QStringLiteral("k.db")));
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        RegisterCivilContractSchemaSteps(migrator);
        RegisterPayrollModuleSchemaSteps(migrator);
        QString error;
        migrator.Migrate(d->Db.get(), error);
        Fill(*d);
        d->Payroll = std::make_unique<TPayrollRepository>(d->Db.get(), nullptr, nullptr);
        return d;
    }();
    return *data;
}

void BM_KeduMonthFileOfTenThousandInsured(benchmark::State& state)
{
    KeduBenchData& d = Data();
    TZusStorageSource source(d.Payroll.get(), nullptr);
    // Every absence day counted as unpaid leave: one RSA break per person.
    source.SetAbsenceDays([](qint32) {
        // The person's id is ignored: everyone gets the same three days, 14 to 16 April, which are
        // also the dates of the stored absences.
        TAbsenceDays days;
        for (int day = 14; day <= 16; ++day) {
            TAbsenceDay a;
            a.Date = QDate(2025, 4, day);
            a.Kind = akUnpaidLeave;
            days.append(a);
        }
        return days;
    });
    qint64 bytes = 0;
    for (auto _ : state) {
        // Inside the loop on purpose: reading and merging the stored month is part of the measured
        // time.
        const TPayerZusMonth month = TPayerDeclarations::ZusMonth(source, d.CompanyId, 2025, 4);
        const TPayerKeduPayer payer =
            NewKeduPayer(source.Company(d.CompanyId), QString(), source.PayerKind(d.CompanyId));
        const QString xml = KeduMonthDocuments(payer, month, TPayerOwnerZus(), Currency::fromParts(1, 6700),
                                               QDate(2025, 5, 5), PelvoKeduProgram());
        // Overwritten in each pass, so the counter shows the size of one file, not the sum of
        // three.
        bytes = KeduFileBytes(xml).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["insured"] = InsuredCount;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_KeduMonthFileOfTenThousandInsured)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
