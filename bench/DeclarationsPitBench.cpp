// PIT-11 of a whole company from stored data: 10,000 employees, each with
// twelve approved payroll items of 2025 and every fourth also with two
// approved mandate bills, in a SQLite file. One iteration reads the year
// (persons, bills, items, contracts, previous-program data), builds every
// person's PIT-11 figures and writes every PIT-11 document; then PIT-4R and
// PIT-8AR from the monthly table. Goal: under 10 s.

#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uPitForms.h"
#include "declarations/uPitStoredData.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "tests/declarations/PitStoredRows.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times the yearly tax documents of one company, read from a SQLite file that is filled once. Both
// benchmarks share the object from Data(): whichever runs first pays for migration and Fill(),
// before its timed loop starts. Each pass then reads the payer and the year from the repository
// again. The first benchmark writes one document per person, the second writes two company
// documents from a single monthly table. Neither of them changes the stored rows, so their order
// does not matter.
constexpr int PersonCount = 10000;
constexpr int Year = 2025;

// Two digits each for year, month and day, four for the serial, then the check digit. Person 1234
// is born on 1994-11-03, which gives "9411031234", a weighted sum of 86 and the last digit 4, so
// "94110312344". The month is written as it is, which suits births from 1900 to 1999 only; in
// PESEL numbers later centuries shift the month.
QString BenchPesel(const QDate& birth, int serial)
{
    const QString digits = QStringLiteral("%1%2%3%4")
                               .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                               .arg(birth.month(), 2, 10, QLatin1Char('0'))
                               .arg(birth.day(), 2, 10, QLatin1Char('0'))
                               .arg(serial % 10000, 4, 10, QLatin1Char('0'));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digits[i].digitValue();
    return digits + QString::number((10 - sum % 10) % 10);
}

Currency Amount(const char* text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

// Repository works on Db through a plain pointer, and the file of Db lies in Dir, so the members
// are declared in the order in which they depend on each other.
struct PitBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TPayrollRepository> Repository;
    TCompany Company;
};

void Fill(PitBenchData& d)
{
    TdmDatabase& db = *d.Db;
    db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', "
                              "'Alfa sp. z o.o.', '5260250274')"));
    // The company is filled by hand with the values of the row just inserted. Its id is 1 because
    // this is the first row of a new table, and the same 1 is passed to TPitStoredRows below; all
    // of them must stay in step.
    d.Company.Id = 1;
    d.Company.Name = QStringLiteral("Alfa sp. z o.o.");
    d.Company.Nip = QStringLiteral("5260250274");
    db.RunInTransaction([&] {
        TPitStoredRows rows(db, 1);
        rows.SetPayerOffice(QStringLiteral("0202"));
        QList<qint32> lists;
        // The 28th exists in each month, February included. The list of month m ends up at index m
        // - 1, which the item loop below relies on.
        for (int m = 1; m <= 12; ++m)
            lists << rows.AddList(Year, m, QDate(Year, m, 28), true);
        for (int n = 0; n < PersonCount; ++n) {
            TContractPerson p;
            p.FirstName = QStringLiteral("Jan");
            p.LastName = QStringLiteral("Pracownik %1").arg(n);
            // Years run from 1960 to 1999, which BenchPesel needs, and days from 1 to 28, so that
            // each combination is a real date.
            p.BirthDate = QDate(1960 + n % 40, 1 + n % 12, 1 + n % 28);
            p.Pesel = BenchPesel(p.BirthDate, n);
            p.CountryCode = QStringLiteral("PL");
            p.City = QStringLiteral("Bolesławiec");
            p.Street = QStringLiteral("Kościuszki");
            p.HouseNumber = QString::number(n % 200 + 1);
            p.PostalCode = QStringLiteral("59-700");
            p.TaxOfficeCode = QStringLiteral("0202");
            const qint32 personId = rows.AddPerson(p);
            TEmploymentContract c;
            c.PersonId = personId;
            c.StartDate = QDate(2020, 1, 1);
            const qint32 contractId = rows.AddContract(c);
            // Here m is an index from 0 to 11 into lists, not a month number. With 10,000 persons
            // this makes 120,000 items.
            for (int m = 0; m < 12; ++m) {
                TPayrollItem i;
                i.PersonId = personId;
                i.ContractId = contractId;
                // The amounts belong together: 634.40 + 97.50 + 159.25 is the deducted social
                // total of 891.15, and 504.80 is 9% of 6500.00 - 891.15. Change the gross and the
                // rest has to follow.
                i.Gross = i.TaxRevenue = Amount("6500.00");
                i.Costs = Amount("250");
                i.Tax = Amount("420.35");
                i.DeductedSocial = Amount("891.15");
                i.PensionInsured = Amount("634.40");
                i.DisabilityInsured = Amount("97.50");
                i.Sickness = Amount("159.25");
                i.Health = Amount("504.80");
                rows.AddItem(lists[m], i);
            }
            // Persons 0, 4, 8 and so on get bills, 2,500 of them, and here m is a real month:
            // March and September.
            if (n % 4 == 0)
                for (int m : {3, 9}) {
                    TContractBill b;
                    b.ContractKind = TContractKind::ckMandate;
                    b.PaymentDate = QDate(Year, m, 10);
                    b.Gross = Amount("1000");
                    b.Costs = Amount("200");
                    b.Tax = Amount("58.40");
                    b.Status = TContractBillStatus::cbsApproved;
                    rows.AddBill(personId, b);
                }
        }
    });
}

// Migration comes before Fill(), because the new file has no tables until then. The object is
// never deleted, so both benchmarks may keep the reference they get.
PitBenchData& Data()
{
    static PitBenchData* data = [] {
        auto* d = new PitBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d->Dir.filePath(QStringLiteral("Pelvo.db")));
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        RegisterCivilContractSchemaSteps(migrator);
        RegisterPayrollModuleSchemaSteps(migrator);
        QString error;
        migrator.Migrate(d->Db.get(), error);
        Fill(*d);
        d->Repository = std::make_unique<TPayrollRepository>(d->Db.get(), nullptr, nullptr);
        return d;
    }();
    return *data;
}

void BM_Pit11ForTenThousandPersons(benchmark::State& state)
{
    PitBenchData& d = Data();
    qint64 bytes = 0;
    int forms = 0;
    for (auto _ : state) {
        const TContractPayer payer = PitPayer(*d.Repository, d.Company);
        const TPayerPit11List list = TPayerDeclarations::PitYear(*d.Repository, d.Company.Id, Year);
        // Set back to zero in each pass, so that after the loop it holds the count of the last
        // pass alone and can be compared with PersonCount.
        forms = 0;
        for (const TPayerPit11& pit : list) {
            const QString xml = TCivilContractDeclarations::Pit11Xml(payer, TPayerPit11Helper::Merged(pit), false);
            // Grows over all passes and is not reported; it only gives the documents a use, so
            // that building them cannot be dropped as dead work.
            bytes += xml.size();
            ++forms;
        }
        benchmark::DoNotOptimize(bytes);
    }
    // Guards the meaning of the time: a run that produced fewer or more documents than persons is
    // reported as an error instead of a result.
    if (forms != PersonCount)
        state.SkipWithError("not every person got a PIT-11");
    state.counters["forms"] = forms;
}
BENCHMARK(BM_Pit11ForTenThousandPersons)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pit4RAndPit8ARForTenThousandPersons(benchmark::State& state)
{
    PitBenchData& d = Data();
    for (auto _ : state) {
        const TContractPayer payer = PitPayer(*d.Repository, d.Company);
        // Read once per pass and used for both documents, so the time covers one table and two XML
        // texts.
        const TContractYearTax tax = TPayerDeclarations::PitMonthTable(*d.Repository, d.Company.Id, Year);
        benchmark::DoNotOptimize(TCivilContractDeclarations::Pit4RXml(payer, tax, false));
        benchmark::DoNotOptimize(TCivilContractDeclarations::Pit8ARXml(payer, tax, false));
    }
}
BENCHMARK(BM_Pit4RAndPit8ARForTenThousandPersons)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
