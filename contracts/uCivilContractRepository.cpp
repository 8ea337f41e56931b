// The core of the contract storage: construction, the schema, the helpers
// every operation shares, the query family with its row readers, and the
// reads of persons, statements and contracts. The writes are in
// uCivilContractPersons.cpp, uCivilContractContracts.cpp and
// uCivilContractBills.cpp.
#include "contracts/uCivilContractRepository.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractSchema.h"
#include "contracts/uCivilContractTables.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbApplicationLock.h"
#include "core/uDbMigrator.h"
#include "core/uDbRow.h"
#include "domain/uCivilContractHelpers.h"

#include <QCollator>
#include <algorithm>

namespace {

// A flag is set exactly when the stored value is 1.
bool Flag(const TDbRow& row, const QString& column) { return row.Int(column) == 1; }

// The statement columns of the batched person read, named "o_<column>".
QString PrefixedStatementColumns()
{
    // For the column "id" this gives "o.id AS o_id"; the single arg call fills both places of %1.
    // The prefix is needed because persons and statements share column names (id, uwagi, utworzyl,
    // data_utworzenia), and a row is read by name. StatementFromRow must be given the same "o_".
    QStringList names;
    for (const TDbColumn& c : StatementTable().Columns())
        names << QStringLiteral("o.%1 AS o_%1").arg(c.Name);
    return names.join(QStringLiteral(", "));
}

// Sorts persons by the display name (last name first) under the Polish
// collation without regard to letter case, equal names by id. Each name's
// sort key is computed once: a register of ten thousand persons is sorted on
// every reload of its window.
template <typename T, typename PersonOf>
void SortByDisplayName(QList<T>& list, PersonOf personOf)
{
    // One person (a calculation reads them one by one) needs no collator.
    if (list.size() < 2)
        return;
    const QCollator collator = PolishCollator(Qt::CaseInsensitive);
    // Sorting moves these small entries, not the persons themselves. Index is the element's place
    // in the unsorted list and is what leads back to it afterwards, so the list must not change
    // until the entries have been used.
    struct TKeyed {
        QCollatorSortKey Key;
        qint32 Id;
        qsizetype Index;
    };
    std::vector<TKeyed> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TContractPerson& p = personOf(list[i]);
        keys.push_back({collator.sortKey(TContractPersonHelper::NameLastFirst(p)), p.Id, i});
    }
    // std::sort does not keep the order of equal elements, so the id decides between equal names.
    // Two persons named "Nowak Anna" with ids 12 and 7 come out as 7, 12 on every read.
    std::sort(keys.begin(), keys.end(), [](const TKeyed& a, const TKeyed& b) {
        const int c = a.Key.compare(b.Key);
        return c != 0 ? c < 0 : a.Id < b.Id;
    });
    QList<T> sorted;
    sorted.reserve(list.size());
    // The indexes are a permutation of the list's positions, so each element is moved out exactly
    // once. The old list holds moved-from elements until it is replaced below.
    for (const TKeyed& k : keys)
        sorted.append(std::move(list[k.Index]));
    list = std::move(sorted);
}

}  // namespace

TContractBillFilter TContractBillFilterHelper::Make(int year, int month)
{
    // The contract id keeps its default here, just as ForContract leaves year and month at theirs.
    TContractBillFilter f;
    f.Year = year;
    f.Month = month;
    return f;
}

TContractBillFilter TContractBillFilterHelper::ForContract(qint32 contractId)
{
    TContractBillFilter f;
    f.ContractId = contractId;
    return f;
}

// ------------------------------------------------------------------ the object

TCivilContractRepository::TCivilContractRepository(TdmDatabase* connection, IContractRatesProviderPtr rates)
{
    // Installed before anything else so that FClock always holds a callable function: Now and
    // Today call it without a test, and an empty std::function would throw.
    SetClock({});
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium umów wymaga połączenia z bazą danych."));
    // Decided by the connection's kind, so SQL Server Compact (provider "SQL
    // Server" with its own option) is refused too: the module's ids and types
    // are those of SQL Server and SQLite only.
    if (connection->Kind() != TDbKind::SQLite && connection->Kind() != TDbKind::SqlServer)
        throw ECivilContractError(QStringLiteral("Moduł umów jest obsługiwany w bazach SQL Server i SQLite (wybrano: %1).")
                                      .arg(DatabaseTypeName(*connection)));
    // A plain pointer without ownership: the connection has to outlive the repository, whose
    // prepared statements and company repository work on it.
    FConnection = connection;
    FCompanies = std::make_unique<TCompanyRepository>(connection);
    FRates = std::move(rates);
}

// Defined here and not in the header, where TCompanyRepository and TDbRow are only declared: the
// unique_ptr members need the complete types to destroy their objects.
TCivilContractRepository::~TCivilContractRepository() = default;

bool TCivilContractRepository::IsSupportedProvider(const QString& provider)
{
    // Looks at the provider's name alone, without a connection. It therefore cannot tell SQL
    // Server Compact from SQL Server; the constructor, which sees the connection's kind, makes
    // that distinction.
    return SameText(provider, QStringLiteral("SQL Server")) || SameText(provider, QStringLiteral("SQLite"));
}

void TCivilContractRepository::CreateSchema()
{
    // The migrator tells a failure by its result and the text in error. It is turned into an
    // exception here, so a caller cannot go on by overlooking a returned false.
    FCompanies->CreateSchema();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, QString::fromUtf16(CivilContractSchemaModule), error))
        throw ECivilContractError(error);
}

void TCivilContractRepository::SetClock(TContractClockFunc clock)
{
    // Passing an empty function is the way back to the system time, for example after a fixed
    // clock was set. The stored function is never empty after this line.
    FClock = clock ? std::move(clock) : TContractClockFunc([] { return QDateTime::currentDateTime(); });
}

// Each call asks the clock again, so two calls in one operation can give different times. Where
// several values must agree, take the time once and reuse it; the same holds for Now combined with
// Today around midnight.
QDateTime TCivilContractRepository::Now() const { return FClock(); }

QDate TCivilContractRepository::Today() const { return FClock().date(); }

void TCivilContractRepository::RunInTransaction(const std::function<void()>& work)
{
    // The checks of a write (approved bills of the month, the PESEL, the
    // number, what uses a row) come after the write lock the payroll side
    // takes too.
    RunUnderCompanyDataLock<ECivilContractError>(*FConnection, work);
}

void TCivilContractRepository::WriteAfterChecks(const std::function<void()>& checks, const std::function<void()>& write,
                                                TDbConstraint kind, const QString& unexplained)
{
    // The write is tried first and the checks are repeated only after a broken constraint, so an
    // ordinary save pays for them once. The checks passed in must be repeatable: they may run a
    // second time in the same transaction.
    try {
        write();
    } catch (const EDatabaseError& e) {
        const TDbConstraint broken = BrokenConstraint(FConnection->Kind(), e.NativeCode(), e.DatabaseText());
        // An error that is no broken key or reference, such as a lost connection, goes on
        // unchanged. Repeating the checks could not explain it and might hide it behind a second
        // error.
        if (broken == TDbConstraint::None)
            throw;
        // The statement failed alone; the transaction reads on.
        checks();
        // Reached only when the repeated checks refused nothing. If a unique key was expected and
        // a unique key broke, the user reads the prepared refusal; if a reference broke instead,
        // that text would be wrong, so the database's own error is passed on below.
        if (broken == kind)
            throw ECivilContractError(unexplained);
        throw;
    }
}

TCompany TCivilContractRepository::CompanyById(qint32 companyId)
{
    // Gives a filled company or raises, so callers need no test of the result.
    TCompany company;
    if (!FCompanies->FindById(companyId, company))
        throw ECivilContractError(QStringLiteral("Nie znaleziono firmy (id %1).").arg(companyId));
    return company;
}

// ------------------------------------------------------------- row readers

TContractPerson TCivilContractRepository::PersonFromRow(const TDbRow& r)
{
    // Columns are found by their plain names, so the query must select all of them unprefixed. A
    // query that joins another table has to rename that table's columns of the same name, as
    // GetPersonsWithStatements does with "o_".
    TContractPerson p;
    p.Id = r.Int(u"id");
    p.CompanyId = r.Int(u"id_firma");
    p.FirstName = r.Text(u"imie");
    p.SecondName = r.Text(u"drugie_imie");
    p.LastName = r.Text(u"nazwisko");
    p.FamilyName = r.Text(u"nazwisko_rodowe");
    p.Citizenship = r.Text(u"obywatelstwo");
    p.Pesel = r.Text(u"pesel");
    p.Nip = r.Text(u"nip");
    p.BirthDate = r.Date(u"data_urodzenia");
    p.CountryCode = r.Text(u"kod_kraju");
    p.Voivodeship = r.Text(u"wojewodztwo");
    p.County = r.Text(u"powiat");
    p.Commune = r.Text(u"gmina");
    p.Street = r.Text(u"ulica");
    p.HouseNumber = r.Text(u"nr_domu");
    p.FlatNumber = r.Text(u"nr_lokalu");
    p.City = r.Text(u"miejscowosc");
    p.PostalCode = r.Text(u"kod_pocztowy");
    p.Post = r.Text(u"poczta");
    // The registered address is a separate set of columns; the address fields read above are not
    // copied into it when it is empty.
    p.Registered.PostalCode = r.Text(u"zameldowanie_kod_pocztowy");
    p.Registered.City = r.Text(u"zameldowanie_miejscowosc");
    p.Registered.Commune = r.Text(u"zameldowanie_gmina");
    p.Registered.Street = r.Text(u"zameldowanie_ulica");
    p.Registered.HouseNumber = r.Text(u"zameldowanie_nr_domu");
    p.Registered.FlatNumber = r.Text(u"zameldowanie_nr_lokalu");
    p.TaxOfficeCode = r.Text(u"kod_urzedu");
    p.NfzBranch = r.Text(u"oddzial_nfz");
    p.BankAccount = r.Text(u"rachunek");
    p.Email = r.Text(u"email");
    p.Phone = r.Text(u"telefon");
    p.Notes = r.Text(u"uwagi");
    p.Active = Flag(r, QStringLiteral("aktywny"));
    p.CreatedBy = r.Text(u"utworzyl");
    p.CreatedAt = r.DateTime(u"data_utworzenia");
    p.ModifiedBy = r.Text(u"zmienil");
    p.ModifiedAt = r.DateTime(u"data_modyfikacji");
    // The row version as it was read. It has to travel with the object unchanged, since a later
    // save recognises another user's change by it.
    p.Version = r.Int(u"wersja");
    return p;
}

TPersonStatement TCivilContractRepository::StatementFromRow(const TDbRow& r, const QString& prefix)
{
    // With the default empty prefix "id" stays "id", and with "o_" it becomes "o_id", so one
    // reader serves both the plain statement queries and the joined one. The prefix is held by
    // reference, which is enough because the lambda does not leave this call.
    auto col = [&prefix](const char16_t* name) { return prefix + QString::fromUtf16(name); };
    TPersonStatement s;
    s.Id = r.Int(col(u"id"));
    s.PersonId = r.Int(col(u"id_umowa_wykonawca"));
    s.ValidFrom = r.Date(col(u"obowiazuje_od"));
    s.Student = Flag(r, col(u"uczen_student"));
    s.EmployedMinWage = Flag(r, col(u"umowa_o_prace"));
    s.OtherMandateMinWage = Flag(r, col(u"inne_zlecenie"));
    s.Business = TPersonBusinessHelper::FromCode(r.Int(col(u"dzialalnosc")));
    s.PensionRight = TPensionRightHelper::FromCode(r.Int(col(u"prawo_do_emerytury")));
    s.Disability = TDisabilityDegreeHelper::FromCode(r.Int(col(u"niepelnosprawnosc")));
    s.VoluntarySickness = Flag(r, col(u"dobrowolne_chorobowe"));
    s.VoluntarySocial = Flag(r, col(u"dobrowolne_spoleczne"));
    s.Pit2 = TPit2FractionHelper::FromCode(r.Int(col(u"pit2")));
    s.YouthReliefWaived = Flag(r, col(u"bez_ulgi_dla_mlodych"));
    s.Relief = TTaxReliefHelper::FromCode(r.Int(col(u"ulga")));
    s.Notes = r.Text(col(u"uwagi"));
    s.CreatedBy = r.Text(col(u"utworzyl"));
    s.CreatedAt = r.DateTime(col(u"data_utworzenia"));
    return s;
}

namespace {

// "nazwisko imie" of the joined person, ends trimmed, inner blanks as stored.
QString JoinedPersonName(const TDbRow& r)
{
    // Trimming removes the joining blank when one part is missing: "Nowak" with an empty first
    // name gives "Nowak", not "Nowak ".
    return (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed();
}

}  // namespace

TCivilContract TCivilContractRepository::ContractFromRow(const TDbRow& r)
{
    TCivilContract c;
    c.Id = r.Int(u"id");
    c.CompanyId = r.Int(u"id_firma");
    c.PersonId = r.Int(u"id_umowa_wykonawca");
    c.Kind = TContractKindHelper::FromCode(r.Int(u"rodzaj"));
    c.Number = r.Text(u"numer");
    c.ConclusionDate = r.Date(u"data_zawarcia");
    c.StartDate = r.Date(u"data_rozpoczecia");
    c.EndDate = r.Date(u"data_zakonczenia");
    c.Subject = r.Text(u"przedmiot");
    c.PayKind = TContractPayKindHelper::FromCode(r.Int(u"sposob_wynagrodzenia"));
    c.Amount = r.Money(u"kwota");
    c.HourlyRate = r.Money(u"stawka_godzinowa");
    c.CopyrightPercent = r.Int(u"prawa_autorskie");
    c.AtPayerPremises = Flag(r, QStringLiteral("w_siedzibie"));
    c.OccupationCode = r.Text(u"kod_zawodu");
    c.EnforcementProtected = Flag(r, QStringLiteral("ochrona_egzekucja"));
    c.Status = TContractStatusHelper::FromCode(r.Int(u"stan"));
    c.ZusRegisteredOn = r.Date(u"zus_zgloszenie");
    c.ZusDeregisteredOn = r.Date(u"zus_wyrejestrowanie");
    c.RudSentOn = r.Date(u"rud_zgloszenie");
    c.Notes = r.Text(u"uwagi");
    c.CreatedBy = r.Text(u"utworzyl");
    c.CreatedAt = r.DateTime(u"data_utworzenia");
    c.ModifiedBy = r.Text(u"zmienil");
    c.ModifiedAt = r.DateTime(u"data_modyfikacji");
    c.Version = r.Int(u"wersja");
    // The name is no column of the contract table but comes from the joined person, so this reader
    // fits the query of QueryContracts and not a plain select of the contract table.
    c.PersonName = JoinedPersonName(r);
    return c;
}

TContractBill TCivilContractRepository::BillFromRow(const TDbRow& r)
{
    TContractBill b;
    b.Id = r.Int(u"id");
    b.CompanyId = r.Int(u"id_firma");
    b.ContractId = r.Int(u"id_umowa");
    b.PersonId = r.Int(u"id_umowa_wykonawca");
    b.Number = r.Text(u"numer");
    b.IssueDate = r.Date(u"data_wystawienia");
    b.PaymentDate = r.Date(u"data_wyplaty");
    b.PeriodFrom = r.Date(u"okres_od");
    b.PeriodTo = r.Date(u"okres_do");
    b.Hours = r.Money(u"godziny");
    b.Gross = r.Money(u"brutto");
    b.Insurance = TContractInsuranceHelper::FromCode(r.Int(u"tytul_ubezpieczenia"));
    b.InsuranceCode = r.Text(u"kod_tytulu");
    b.PensionBase = r.Money(u"podstawa_emerytalna");
    b.SocialBase = r.Money(u"podstawa_spoleczna");
    b.HealthBase = r.Money(u"podstawa_zdrowotna");
    b.PensionInsured = r.Money(u"emerytalna_ubezpieczony");
    b.PensionPayer = r.Money(u"emerytalna_platnik");
    b.DisabilityInsured = r.Money(u"rentowa_ubezpieczony");
    b.DisabilityPayer = r.Money(u"rentowa_platnik");
    b.Sickness = r.Money(u"chorobowa");
    b.Accident = r.Money(u"wypadkowa");
    b.LaborFund = r.Money(u"fp");
    b.Fgsp = r.Money(u"fgsp");
    b.Health = r.Money(u"zdrowotna");
    b.TaxMode = TContractTaxModeHelper::FromCode(r.Int(u"opodatkowanie"));
    b.ExemptRevenue = r.Money(u"przychod_zwolniony");
    b.Relief = TBillReliefHelper::FromCode(r.Int(u"ulga"));
    b.DeductedSocial = r.Money(u"skladki_odliczone");
    b.Costs = r.Money(u"koszty");
    b.CopyrightCosts = r.Money(u"koszty_autorskie");
    b.TaxBase = r.Money(u"podstawa_podatku");
    b.Pit2Reduction = r.Money(u"pit2");
    b.Tax = r.Money(u"podatek");
    b.Net = r.Money(u"do_wyplaty");
    b.PpkBase = r.Money(u"ppk_podstawa");
    b.PpkEmployee = r.Money(u"ppk_uczestnik");
    b.PpkEmployeeExtra = r.Money(u"ppk_uczestnik_dodatkowa");
    b.PpkEmployer = r.Money(u"ppk_podmiot");
    b.PpkEmployerExtra = r.Money(u"ppk_podmiot_dodatkowa");
    b.PpkIncome = r.Money(u"ppk_przychod");
    // This total also steers the reading of the lines: LoadBillDeductions asks for them only when
    // it is not zero. Here the list of lines is not filled yet.
    b.DeductionTotal = r.Money(u"potracenia");
    b.Status = TContractBillStatusHelper::FromCode(r.Int(u"stan"));
    b.Notes = r.Text(u"uwagi");
    b.CreatedBy = r.Text(u"utworzyl");
    b.CreatedAt = r.DateTime(u"data_utworzenia");
    b.ModifiedBy = r.Text(u"zmienil");
    b.ModifiedAt = r.DateTime(u"data_modyfikacji");
    b.Version = r.Int(u"wersja");
    // The contract's number and kind come under names of their own, because "numer" is already the
    // bill's number. The aliases must stay in step with the SELECT in QueryBills.
    b.ContractNumber = r.Text(u"numer_umowy");
    b.ContractKind = TContractKindHelper::FromCode(r.Int(u"rodzaj_umowy"));
    b.PersonName = JoinedPersonName(r);
    return b;
}

// ------------------------------------------------------ prepared statements

TDbRow& TCivilContractRepository::Prepared(const QString& sql)
{
    // The whole SQL text is the key, so values belong in the parameters: a value written into the
    // text would add another prepared statement for each value, kept as long as the repository
    // lives. The returned reference survives later insertions, since std::map does not move its
    // entries and the row is held by pointer; it ends when the entry is erased.
    auto it = FPrepared.find(sql);
    if (it == FPrepared.end())
        it = FPrepared.emplace(sql, std::make_unique<TDbRow>(FConnection->NewQuery(sql))).first;
    return *it->second;
}

void TCivilContractRepository::ForEachRow(const QString& sql, const TSqlParams& params,
                                          const std::function<void(const TDbRow&)>& perRow)
{
    // While the rows are read, perRow must not run the same SQL text through this repository: it
    // would get this very TDbRow and execute it anew in the middle of the loop. The callbacks in
    // this class just collect values, and follow-up reads wait until the loop is over.
    TDbRow& row = Prepared(sql);
    try {
        FConnection->ExecRow(row, params);
        while (row.Next())
            perRow(row);
        // Read to the end and released: SQL Server keeps one open result.
        row.Finish();
    } catch (...) {
        // Also reached when perRow throws, with the result half read. Erasing the entry destroys
        // the object behind row, so row must not be touched after this line; the next call
        // prepares the text again.
        FPrepared.erase(sql);
        throw;
    }
}

int TCivilContractRepository::ExecPrepared(const QString& sql, const TSqlParams& params)
{
    TDbRow& row = Prepared(sql);
    try {
        FConnection->ExecRow(row, params);
        // Taken before Finish, while the statement still holds its result.
        const int rows = row.RowsAffected();
        row.Finish();
        return rows;
    } catch (...) {
        FPrepared.erase(sql);
        throw;
    }
}

// ------------------------------------------------------------- query family

TContractPersons TCivilContractRepository::QueryPersons(const QString& where, const TSqlParams& params)
{
    // The condition is placed into the SQL as it stands. It must be text built by the code, with
    // user values passed as named parameters; the same holds for the other queries of this family.
    TContractPersons list;
    ForEachRow(PersonTable().SelectSql() + QStringLiteral(" WHERE ") + where +
                   QStringLiteral(" ORDER BY nazwisko, imie, id"),
               params, [&list](const TDbRow& row) { list.append(PersonFromRow(row)); });
    // Decides the final order. The ORDER BY above follows the database's collation, which may
    // place Polish letters differently on SQL Server and SQLite; after this sort both give the
    // same list.
    SortByDisplayName(list, [](const TContractPerson& p) -> const TContractPerson& { return p; });
    return list;
}

TContractPersons TCivilContractRepository::QueryPersonsById(const QString& where, const TSqlParams& params)
{
    TContractPersons list;
    ForEachRow(PersonTable().SelectSql() + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY id"), params,
               [&list](const TDbRow& row) { list.append(PersonFromRow(row)); });
    return list;
}

TCivilContracts TCivilContractRepository::QueryContracts(const QString& where, const TSqlParams& params)
{
    TCivilContracts list;
    // Both tables have columns such as id, id_firma and uwagi, so the condition has to name the
    // contract's with "u.", or the database rejects it as ambiguous. The join is by the person's
    // id and gives one row per contract.
    ForEachRow(QStringLiteral("SELECT ") + AliasedColumns(ContractTable(), QStringLiteral("u")) +
                   QStringLiteral(", w.nazwisko, w.imie FROM umowa u JOIN umowa_wykonawca w ON w.id = "
                                  "u.id_umowa_wykonawca WHERE ") +
                   where + QStringLiteral(" ORDER BY u.data_zawarcia DESC, u.id DESC"),
               params, [&list](const TDbRow& row) { list.append(ContractFromRow(row)); });
    return list;
}

TContractBills TCivilContractRepository::QueryBills(const QString& where, const TSqlParams& params)
{
    TContractBills list;
    // The condition names the bill's columns with "r.", for the same reason as in QueryContracts.
    // Both joins go by id, so a bill never appears twice.
    ForEachRow(QStringLiteral("SELECT ") + AliasedColumns(BillTable(), QStringLiteral("r")) +
                   QStringLiteral(", u.numer AS numer_umowy, u.rodzaj AS rodzaj_umowy, w.nazwisko, w.imie"
                                  " FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa"
                                  " JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE ") +
                   where + QStringLiteral(" ORDER BY r.data_wyplaty DESC, r.id DESC"),
               params, [&list](const TDbRow& row) { list.append(BillFromRow(row)); });
    // Runs after ForEachRow has released the bills' result; reading the lines inside the row
    // callback would need a second open result on the connection.
    LoadBillDeductions(list);
    return list;
}

void TCivilContractRepository::LoadBillDeductions(TContractBills& bills)
{
    // Only bills with a deduction total have lines; one prepared statement
    // serves every bill.
    for (TContractBill& bill : bills) {
        // Emptied before the test, so a bill whose total is zero ends without lines even if the
        // object carried some. Of 200 bills with 3 non-zero totals, only 3 reads are made.
        bill.Deductions.clear();
        if (bill.DeductionTotal == Currency())
            continue;
        ForEachRow(QStringLiteral("SELECT id_potracenie, rodzaj, kwota, opis FROM umowa_rachunek_potracenie "
                                  "WHERE id_umowa_rachunek = :id ORDER BY id"),
                   {{QStringLiteral("id"), bill.Id}}, [&bill](const TDbRow& row) {
                       // The values are matched to the members of TBillDeduction by position, so
                       // their order here must follow its declaration.
                       bill.Deductions.append(
                           {row.Int(u"id_potracenie"), row.Int(u"rodzaj"), row.Money(u"kwota"), row.Text(u"opis")});
                   });
    }
}

void TCivilContractRepository::SaveBillDeductions(qint32 billId, const TBillDeductions& deductions)
{
    // Replaces the whole set: an empty list simply removes all lines. Deleting and inserting are
    // separate statements, so call this inside the transaction of the bill's write; otherwise a
    // failure in between would leave the bill with part of its lines. The bill's stored total must
    // agree, because lines under a zero total are not read back.
    ExecPrepared(QStringLiteral("DELETE FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek = :id"),
                 {{QStringLiteral("id"), billId}});
    for (const TBillDeduction& d : deductions)
        BillDeductionTable().Insert(*FConnection, {{QStringLiteral("id_umowa_rachunek"), billId},
                                                   {QStringLiteral("id_potracenie"), d.TitleId},
                                                   {QStringLiteral("rodzaj"), d.KindCode},
                                                   {QStringLiteral("kwota"), d.Amount},
                                                   {QStringLiteral("opis"), d.Description.left(300)}});
}

// ------------------------------------------------------------------- reads

TContractPersons TCivilContractRepository::GetPersons(qint32 companyId, bool includeInactive)
{
    QString where = QStringLiteral("id_firma = :id_firma");
    if (!includeInactive)
        where += QStringLiteral(" AND aktywny = 1");
    return QueryPersons(where, {{QStringLiteral("id_firma"), companyId}});
}

TContractPersons TCivilContractRepository::PersonsOfCompany(qint32 companyId)
{
    return QueryPersonsById(QStringLiteral("id_firma = :id_firma"), {{QStringLiteral("id_firma"), companyId}});
}

bool TCivilContractRepository::FindPerson(qint32 id, TContractPerson& person)
{
    const TContractPersons list = QueryPersons(QStringLiteral("id = :id"), {{QStringLiteral("id"), id}});
    // The caller's object is overwritten in both cases; when nothing is found it is reset to an
    // empty person, so no old data remains in it.
    person = list.isEmpty() ? TContractPerson() : list.first();
    return !list.isEmpty();
}

TContractPersons TCivilContractRepository::FindPersons(const QString& idIn, const TSqlParams& params)
{
    // The condition is joined directly to the column name and must therefore begin with a blank: "
    // IN (:a, :b)" gives "id IN (:a, :b)". Each different number of placeholders is a text of its
    // own and thus a separate prepared statement.
    return QueryPersonsById(QStringLiteral("id") + idIn, params);
}

TPersonStatements TCivilContractRepository::GetStatements(qint32 personId)
{
    TPersonStatements list;
    ForEachRow(StatementTable().SelectSql() +
                   QStringLiteral(" WHERE id_umowa_wykonawca = :id ORDER BY obowiazuje_od DESC, id DESC"),
               {{QStringLiteral("id"), personId}}, [&list](const TDbRow& row) { list.append(StatementFromRow(row)); });
    return list;
}

TPersonStatements TCivilContractRepository::GetStatementsOf(const QString& personIn, const TSqlParams& params)
{
    TPersonStatements list;
    // The rows are ordered by day across all persons, not grouped by person. Person 7 with starts
    // in March 2025 and January 2024 and person 9 with February 2025 come as 7, 9, 7. A reader has
    // to pick by PersonId; within one person the newest comes first. The condition needs its
    // leading blank, as in FindPersons.
    ForEachRow(StatementTable().SelectSql() + QStringLiteral(" WHERE id_umowa_wykonawca") + personIn +
                   QStringLiteral(" ORDER BY obowiazuje_od DESC, id DESC"),
               params, [&list](const TDbRow& row) { list.append(StatementFromRow(row)); });
    return list;
}

TPersonStatement TCivilContractRepository::StatementOn(qint32 personId, const QDate& day)
{
    // Reads all statements of the person at each call. For a whole list of persons,
    // GetPersonsWithStatements or GetStatementsOf spares a query per person.
    return TPersonStatementArrayHelper::StatementOn(GetStatements(personId), day);
}

TPersonsWithStatements TCivilContractRepository::GetPersonsWithStatements(qint32 companyId, bool includeInactive,
                                                                          const QDate& day)
{
    // The statement in force is the newest started one, on equal days the
    // higher id: the rule of StatementOn, as one correlated lookup per person
    // along the index (person, start day).
    const QString inForce = QStringLiteral("SELECT ") + SqlTop(*FConnection, 1) +
                            QStringLiteral("o2.id FROM umowa_oswiadczenie o2 WHERE o2.id_umowa_wykonawca = w.id "
                                           "AND o2.obowiazuje_od <= :dzien ORDER BY o2.obowiazuje_od DESC, o2.id DESC") +
                            SqlLimit(*FConnection, 1);
    // Of starts on 1 January 2024 (id 3), 1 February 2025 (ids 8 and 9) and 1 June 2025 (id 12),
    // the inner lookup for 15 March 2025 picks id 9. Joining on that single id keeps one row per
    // person, and the LEFT JOIN keeps persons who have no statement yet.
    QString sql = QStringLiteral("SELECT ") + AliasedColumns(PersonTable(), QStringLiteral("w")) + QStringLiteral(", ") +
                  PrefixedStatementColumns() +
                  QStringLiteral(" FROM umowa_wykonawca w LEFT JOIN umowa_oswiadczenie o ON o.id = (") + inForce +
                  QStringLiteral(") WHERE w.id_firma = :id_firma");
    if (!includeInactive)
        sql += QStringLiteral(" AND w.aktywny = 1");
    TPersonsWithStatements list;
    // Executed directly and not through the prepared statements, so the row belongs to this call
    // alone and is released at its end.
    TDbRow row = FConnection->Select(sql, {{QStringLiteral("id_firma"), companyId}, {QStringLiteral("dzien"), day}});
    while (row.Next()) {
        TPersonWithStatement item;
        item.Person = PersonFromRow(row);
        // Without a match the LEFT JOIN delivers null in every "o_" column, and a stored statement
        // has an id, so a null id means there is none. The statement then stays empty instead of
        // being built from nulls.
        if (!row.IsNull(u"o_id"))
            item.Statement = StatementFromRow(row, QStringLiteral("o_"));
        list.append(std::move(item));
    }
    SortByDisplayName(list, [](const TPersonWithStatement& p) -> const TContractPerson& { return p.Person; });
    return list;
}

TCivilContracts TCivilContractRepository::GetContracts(qint32 companyId, qint32 personId, int year)
{
    QString where = QStringLiteral("u.id_firma = :id_firma");
    TSqlParams params{{QStringLiteral("id_firma"), companyId}};
    if (personId != 0) {
        where += QStringLiteral(" AND u.id_umowa_wykonawca = :id_osoby");
        // Added together with its condition, so that the parameters and the placeholders in the
        // text match.
        params.append({QStringLiteral("id_osoby"), personId});
    }
    TCivilContracts list = QueryContracts(where, params);
    // The year is compared in memory, which needs no date function that differs between the two
    // databases. All contracts of the company or person are read first. A contract without a
    // conclusion date has year 0 in Qt and drops out whenever a year is asked for.
    if (year != 0)
        list.removeIf([year](const TCivilContract& c) { return c.ConclusionDate.year() != year; });
    return list;
}

bool TCivilContractRepository::FindContract(qint32 id, TCivilContract& contract)
{
    const TCivilContracts list = QueryContracts(QStringLiteral("u.id = :id"), {{QStringLiteral("id"), id}});
    // As in FindPerson, a miss resets the caller's object; the result tells the two cases apart.
    contract = list.isEmpty() ? TCivilContract() : list.first();
    return !list.isEmpty();
}
