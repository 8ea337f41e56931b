/*
 * Turns domain records into SQLite rows through one object bound to a company, which keeps its
 * prepared queries, civil contract ids and running document numbers between calls. Rows refer to
 * each other by database id, so a person goes in before the bills, contracts and openings that
 * name them, and a list before its items. Inserting a person, an employment contract or a list
 * returns the new id for use in later calls. A record's own Id is not written, so the caller has
 * to check or map it. No transaction is opened here; the caller wraps the calls in one.
 */
#pragma once
// Writes the rows the yearly PIT figures are read from straight into the
// tables (persons, civil contracts and bills, employment contracts, payroll
// lists and items, previous-program data, payer settings), with statements
// prepared once, so that a test or a benchmark can lay out a year quickly.
// The storage's own rules are not the subject here.

#include "core/uDataModule.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollItem.h"
#include "domain/uPayrollOpening.h"

#include <QHash>
#include <QSqlQuery>
#include <map>

// Holds the database by reference and keeps queries prepared on it, so an object should be gone
// before the connection is closed. In the golden test it lives inside the transaction's lambda and
// ends with it.
class TPitStoredRows {
public:
    TPitStoredRows(TdmDatabase& db, qint32 companyId) : FDb(db), FCompanyId(companyId) {}

    // The company comes from the constructor and the person is stored as active, whatever
    // CompanyId and Active say in the record. The returned id is the database's own, which callers
    // compare with p.Id when other records already refer to it.
    qint32 AddPerson(const TContractPerson& p)
    {
        Run(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, data_urodzenia, kod_kraju, "
                           "wojewodztwo, powiat, gmina, ulica, nr_domu, nr_lokalu, miejscowosc, kod_pocztowy, "
                           "kod_urzedu, aktywny) VALUES (:f, :imie, :nazwisko, :pesel, :ur, :kraj, :woj, :pow, :gm, "
                           ":ul, :dom, :lok, :miasto, :kod, :us, 1)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("imie"), p.FirstName},
             {QStringLiteral("nazwisko"), p.LastName}, {QStringLiteral("pesel"), p.Pesel},
             {QStringLiteral("ur"), p.BirthDate}, {QStringLiteral("kraj"), p.CountryCode},
             {QStringLiteral("woj"), SqlTextOrNull(p.Voivodeship)}, {QStringLiteral("pow"), SqlTextOrNull(p.County)},
             {QStringLiteral("gm"), SqlTextOrNull(p.Commune)}, {QStringLiteral("ul"), SqlTextOrNull(p.Street)},
             {QStringLiteral("dom"), SqlTextOrNull(p.HouseNumber)}, {QStringLiteral("lok"), SqlTextOrNull(p.FlatNumber)},
             {QStringLiteral("miasto"), SqlTextOrNull(p.City)}, {QStringLiteral("kod"), SqlTextOrNull(p.PostalCode)},
             {QStringLiteral("us"), SqlTextOrNull(p.TaxOfficeCode)}});
        return LastId();
    }

    // A civil contract of the kind with its bill; the contract is made once per person and kind.
    void AddBill(qint32 personId, const TContractBill& b)
    {
        // Person and kind packed into one number: person 3 with a kind code of 2 gives 32. This
        // stays unique while the codes are below 10; a code of 12 for person 3 would give 42, the
        // same as person 4 with code 2. The key also serves as the contract's number, U/32.
        const qint64 key = qint64(personId) * 10 + TContractKindHelper::Code(b.ContractKind);
        auto it = FCivilContracts.find(key);
        if (it == FCivilContracts.end()) {
            Run(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, "
                               "data_rozpoczecia, przedmiot, sposob_wynagrodzenia) VALUES (:f, :p, :r, :n, "
                               "'2020-01-01', '2020-01-01', 'Usługi', 1)"),
                {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("p"), personId},
                 {QStringLiteral("r"), TContractKindHelper::Code(b.ContractKind)},
                 {QStringLiteral("n"), QStringLiteral("U/%1").arg(key)}});
            // The id is read straight after the insert of the contract, before the bill's own
            // insert replaces the last row id. Later bills of the same person and kind find it in
            // the map and skip the insert.
            it = FCivilContracts.emplace(key, LastId()).first;
        }
        // The person is taken from the argument, not from b.PersonId, and the bill hangs on the
        // contract found or made above. The number comes from the counter: R/1, R/2 and so on.
        Run(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, "
                           "brutto, emerytalna_ubezpieczony, rentowa_ubezpieczony, chorobowa, zdrowotna, opodatkowanie, "
                           "przychod_zwolniony, ulga, skladki_odliczone, koszty, podatek, ppk_przychod, stan) VALUES "
                           "(:f, :u, :p, :n, :d, :brutto, :em, :ren, :chor, :zdr, :opod, :zw, :ulga, :odl, :koszty, "
                           ":podatek, :ppk, :stan)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("u"), it->second}, {QStringLiteral("p"), personId},
             {QStringLiteral("n"), QStringLiteral("R/%1").arg(++FBillNumber)}, {QStringLiteral("d"), b.PaymentDate},
             {QStringLiteral("brutto"), b.Gross}, {QStringLiteral("em"), b.PensionInsured},
             {QStringLiteral("ren"), b.DisabilityInsured}, {QStringLiteral("chor"), b.Sickness},
             {QStringLiteral("zdr"), b.Health}, {QStringLiteral("opod"), TContractTaxModeHelper::Code(b.TaxMode)},
             {QStringLiteral("zw"), b.ExemptRevenue}, {QStringLiteral("ulga"), TBillReliefHelper::Code(b.Relief)},
             {QStringLiteral("odl"), b.DeductedSocial}, {QStringLiteral("koszty"), b.Costs},
             {QStringLiteral("podatek"), b.Tax}, {QStringLiteral("ppk"), b.PpkIncome},
             {QStringLiteral("stan"), TContractBillStatusHelper::Code(b.Status)}});
    }

    qint32 AddContract(const TEmploymentContract& c)
    {
        Run(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                           "data_rozpoczecia, data_zakonczenia, stanowisko, sposob_wynagrodzenia, koszty, "
                           "prawa_autorskie) VALUES (:f, :p, :n, 3, :od, :od, :do, 'Specjalista', 1, :koszty, :pa)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("p"), c.PersonId},
             {QStringLiteral("n"), QStringLiteral("UP/%1").arg(++FContractNumber)}, {QStringLiteral("od"), c.StartDate},
             {QStringLiteral("do"), c.EndDate}, {QStringLiteral("koszty"), TEmploymentCostsKindHelper::Code(c.CostsKind)},
             {QStringLiteral("pa"), c.CopyrightPercent}});
        return LastId();
    }

    // Year and month say what the pay is for, while paid is the day of payment, which may fall in
    // another month or year. The state is written as 2 for an approved list and 1 for any other.
    qint32 AddList(int year, int month, const QDate& paid, bool approved)
    {
        Run(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan) VALUES (:f, :n, "
                           ":r, :m, :d, :s)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("n"), QStringLiteral("LP/%1").arg(++FListNumber)},
             {QStringLiteral("r"), year}, {QStringLiteral("m"), month}, {QStringLiteral("d"), paid},
             {QStringLiteral("s"), approved ? 2 : 1}});
        return LastId();
    }

    // The item's Year, Month, PaymentDate and PayrollStatus are not stored with it: they belong to
    // the list. The caller has to pass a list made with the same four values, or the item reads
    // back with different ones.
    void AddItem(qint32 listId, const TPayrollItem& i)
    {
        Run(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, brutto, "
                           "emerytalna_ubezpieczony, rentowa_ubezpieczony, chorobowa, zdrowotna, przychod, "
                           "przychod_zwolniony, ulga, skladki_odliczone, koszty, koszty_autorskie, podatek, zasilki, "
                           "zasilki_zaliczka, macierzynski, macierzynski_zwolniony, macierzynski_zaliczka, ppk_przychod) "
                           "VALUES (:l, :u, :p, :brutto, :em, :ren, :chor, :zdr, :przychod, :zw, :ulga, :odl, :koszty, "
                           ":ka, :podatek, :zas, :zasz, :mac, :macz, :macp, :ppk)"),
            {{QStringLiteral("l"), listId}, {QStringLiteral("u"), i.ContractId}, {QStringLiteral("p"), i.PersonId},
             {QStringLiteral("brutto"), i.Gross}, {QStringLiteral("em"), i.PensionInsured},
             {QStringLiteral("ren"), i.DisabilityInsured}, {QStringLiteral("chor"), i.Sickness},
             {QStringLiteral("zdr"), i.Health}, {QStringLiteral("przychod"), i.TaxRevenue},
             {QStringLiteral("zw"), i.ExemptRevenue}, {QStringLiteral("ulga"), TBillReliefHelper::Code(i.Relief)},
             {QStringLiteral("odl"), i.DeductedSocial}, {QStringLiteral("koszty"), i.Costs},
             {QStringLiteral("ka"), i.CopyrightCosts}, {QStringLiteral("podatek"), i.Tax},
             {QStringLiteral("zas"), i.Benefit}, {QStringLiteral("zasz"), i.BenefitTax},
             {QStringLiteral("mac"), i.Maternity}, {QStringLiteral("macz"), i.MaternityExempt},
             {QStringLiteral("macp"), i.MaternityTax}, {QStringLiteral("ppk"), i.PpkIncome}});
    }

    // The figures carried over for one person and year. The person must have been inserted
    // already, under the id held in o.PersonId.
    void AddOpening(const TPayrollOpening& o)
    {
        Run(QStringLiteral("INSERT INTO pracownik_dane_poczatkowe (id_firma, id_umowa_wykonawca, rok, dzien_przejscia, "
                           "przychod, koszty, zaliczka, skladki_odliczone, skladka_zdrowotna, przychod_zwolniony, ulga, "
                           "skladki_od_zwolnionego) VALUES (:f, :p, :r, :d, :przychod, :koszty, :zal, :odl, :zdr, :zw, "
                           ":ulga, :szw)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("p"), o.PersonId}, {QStringLiteral("r"), o.Year},
             {QStringLiteral("d"), o.TransitionDate}, {QStringLiteral("przychod"), o.Revenue},
             {QStringLiteral("koszty"), o.Costs}, {QStringLiteral("zal"), o.Advance},
             {QStringLiteral("odl"), o.SocialDeducted}, {QStringLiteral("zdr"), o.Health},
             {QStringLiteral("zw"), o.ExemptRevenue}, {QStringLiteral("ulga"), TBillReliefHelper::Code(o.Relief)},
             {QStringLiteral("szw"), o.SocialExempt}});
    }

    // A plain insert that does not replace an earlier row, so it is meant to be called once for
    // the company.
    void SetPayerOffice(const QString& code)
    {
        Run(QStringLiteral("INSERT INTO umowa_platnik (id_firma, kod_urzedu) VALUES (:f, :k)"),
            {{QStringLiteral("f"), FCompanyId}, {QStringLiteral("k"), code}});
    }

private:
    // The text of the statement is the key to its prepared query, so each distinct text is
    // prepared once and then only bound and executed again. Texts must therefore stay constant,
    // with the changing values passed as parameters; a value built into the text would add a new
    // query to the map on each call.
    void Run(const QString& sql, const TSqlParams& params)
    {
        auto it = FQueries.find(sql);
        if (it == FQueries.end())
            it = FQueries.emplace(sql, FDb.NewQuery(sql)).first;
        // Names are given without the colon, which is added here. A query keeps its bound values
        // between executions, so a parameter left out of a later call would silently reuse the
        // previous row's value.
        for (const TSqlParam& p : params)
            FDb.BindValue(it->second, QLatin1Char(':') + p.Name, p.Value);
        FDb.Exec(it->second);
    }

    // SQLite keeps this value per connection and overwrites it on the next insert, so it has to be
    // read before anything else is inserted through FDb.
    qint32 LastId() { return qint32(ReadInt64(FDb.GetValue(QStringLiteral("SELECT last_insert_rowid()")))); }

    TdmDatabase& FDb;
    qint32 FCompanyId = 0;
    // Prepared queries by their SQL text, kept for the life of the object.
    std::map<QString, QSqlQuery> FQueries;
    // Ids of the civil contracts already made, by the combined key of person and kind built in
    // AddBill.
    std::map<qint64, qint32> FCivilContracts;
    // The three counters start from zero in each object, so a second object on the same database
    // and company would hand out R/1, UP/1 and LP/1 again.
    int FBillNumber = 0;
    int FContractNumber = 0;
    int FListNumber = 0;
};
