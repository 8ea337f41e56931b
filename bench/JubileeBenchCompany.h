/*
 * Fills the database supplied by TPayrollBenchDatabase, all within the constructor. The company
 * row comes first because its id goes into the rows after it; then each employee gets a person and
 * a contract, and the thresholds are saved last through the payroll repository. Afterwards
 * CompanyId and Persons, the latter in order of insertion, let a benchmark address the data.
 */
#pragma once
// The company the bonus and jubilee benchmarks read: employees with contracts
// started month after month since 1995, so that every jubilee threshold has
// somebody near it, and the five thresholds of 20 to 40 years.

#include "PayrollBenchDatabase.h"

#include "payroll/storage/uPayrollBonusRepository.h"

struct TJubileeBenchCompany : TPayrollBenchDatabase {
    qint32 CompanyId = 0;
    QList<qint32> Persons;

    explicit TJubileeBenchCompany(int employees, const QString& name)
    {
        TdmDatabase& db = *Db;
        db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, :n, :n, "
                                  "'5260250274')"),
                   {{QStringLiteral("n"), name}});
        CompanyId = LastId(db);
        // One transaction around the loop means one commit instead of one for each of the two
        // inserts per employee.
        db.RunInTransaction([&] {
            for (int i = 0; i < employees; ++i) {
                // The number is i + 1 padded to 11 digits, 00000000001 for the first: unique, but
                // not built from the birth date.
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, "
                                          "data_urodzenia, aktywny, wersja) VALUES (:f, 'Anna', :n, :p, 'PL', "
                                          "'1970-04-12', 1, 0)"),
                           {{QStringLiteral("f"), CompanyId},
                            {QStringLiteral("n"), QStringLiteral("Nowak%1").arg(i)},
                            {QStringLiteral("p"), QStringLiteral("%1").arg(i + 1, 11, 10, QChar(u'0'))}});
                // Must be read before the contract is inserted, as LastId would then give the
                // contract's id.
                const qint32 person = LastId(db);
                Persons.append(person);
                // For i = 30 this is 1997-07-01 plus 2 days, 1997-07-03. At most 27 days are added
                // to the first of a month, so the date stays in that month.
                const QDate start = QDate(1995, 1, 1).addMonths(i).addDays(i % 28);
                db.ExecSQL(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, "
                                          "data_zawarcia, data_rozpoczecia, stanowisko, etat_licznik, etat_mianownik, "
                                          "sposob_wynagrodzenia, wynagrodzenie, koszty, wersja) VALUES (:f, :id, :numer, "
                                          "3, :d, :d, 'Specjalista', 1, 1, 1, :kwota, 1, 0)"),
                           {{QStringLiteral("f"), CompanyId},
                            {QStringLiteral("id"), person},
                            {QStringLiteral("numer"), QStringLiteral("UP/%1").arg(i)},
                            {QStringLiteral("d"), start},
                            {QStringLiteral("kwota"), Currency::fromInt(5000 + i)}});
            }
        });
        TJubileeThresholds thresholds;
        // The rate is five times the years: 100 for 20 years, up to 200 for 40.
        for (int years : {20, 25, 30, 35, 40})
            thresholds.append({years, Currency::fromInt(years * 5)});
        TPayrollBonusRepository(Payroll.get()).SaveJubileeThresholds(CompanyId, thresholds, QStringLiteral("kadry"));
    }
};
