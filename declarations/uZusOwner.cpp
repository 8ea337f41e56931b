/*
 * Reads the owner's stored contributions for one month and works out from them what is due.
 * ReadOwnerZus guards the read done by ReadRows, which settles on a single declaration row and
 * then attaches the annual settlement rows that belong to it. The helpers keep no state and
 * compute from the record alone: TotalDue builds on SocialDue and HealthDue, and HealthDue in turn
 * on the annual balance. A record without a title code stands for no declaration and totals to
 * nothing.
 */
#include "declarations/uZusOwner.h"

#include "core/uDatabaseErrors.h"

#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "core/uSqlDialect.h"
#include "declarations/uKeduWriter.h"

Currency TPayerOwnerAnnualHelper::ToPay(const TPayerOwnerAnnual& a)
{
    // Clamped at zero, so a row never gives a negative payment: due 100 and paid 130 gives 0 here
    // and 30 in Overpaid.
    const Currency d = a.Due - a.Paid;
    return d > Currency() ? d : Currency();
}

Currency TPayerOwnerAnnualHelper::Overpaid(const TPayerOwnerAnnual& a)
{
    const Currency d = a.Paid - a.Due;
    return d > Currency() ? d : Currency();
}

Currency TPayerOwnerZusHelper::SocialTotal(const TPayerOwnerZus& o)
{
    return o.Pension + o.Disability + o.Sickness + o.Accident;
}

// A holiday month drops only the social part. The stored amounts stay readable through
// SocialTotal, and TotalDue still adds the labor fund and health.
Currency TPayerOwnerZusHelper::SocialDue(const TPayerOwnerZus& o) { return o.Holiday ? Currency() : SocialTotal(o); }

static Currency AnnualBalance(const TPayerOwnerZus& o)
{
    // The sum stays signed until all rows are in. Rows of +50 and -30 leave 20 to pay, while
    // clamping each row first would give 50.
    Currency sum;
    for (const TPayerOwnerAnnual& a : o.Annual)
        sum += a.Due - a.Paid;
    return sum;
}

Currency TPayerOwnerZusHelper::AnnualToPay(const TPayerOwnerZus& o)
{
    const Currency b = AnnualBalance(o);
    return b > Currency() ? b : Currency();
}

Currency TPayerOwnerZusHelper::AnnualOverpaid(const TPayerOwnerZus& o)
{
    const Currency b = AnnualBalance(o);
    return b < Currency() ? -b : Currency();
}

// Only an underpayment changes the month's health amount: health 300 with a balance of +80 gives
// 380, but with -80 it stays 300.
Currency TPayerOwnerZusHelper::HealthDue(const TPayerOwnerZus& o) { return o.Health + AnnualToPay(o); }

Currency TPayerOwnerZusHelper::TotalDue(const TPayerOwnerZus& o)
{
    if (IsEmpty(o))
        return {};
    return SocialDue(o) + o.LaborFund + HealthDue(o);
}

bool OwnerTablesExist(const TdmDatabase* db)
{
    // The null test comes first because the connection is dereferenced by the table checks.
    return db && TableExists(*db, QStringLiteral("zus_deklaracja")) && TableExists(*db, QStringLiteral("wlasciciel"));
}

namespace {

bool FlagOf(const TDbRow& row, QStringView column) { return !row.IsNull(column) && row.Int64(column) != 0; }

TPayerOwnerZus ReadRows(TdmDatabase* db, const TCompany& company, int year, int month)
{
    TPayerOwnerZus owner;
    if (!OwnerTablesExist(db))
        return owner;
    const QString nip = KeepDigits(company.Nip);
    // The order decides the result, since the loop below keeps the first acceptable row: highest
    // correction number, then highest id.
    TDbRow row = db->Select(
        QStringLiteral("SELECT d.id, d.kod_tytulu, d.forma_opodatkowania, d.podstawa_spoleczne, d.podstawa_emerytalna, "
                       "d.emerytalna, d.rentowa, d.chorobowa, d.wypadkowa, d.fundusz_pracy, d.dochod_zdrowotna, "
                       "d.podstawa_zdrowotna, d.zdrowotna, d.przekroczenie_limitu, d.wakacje, d.zdrowotna_rok_poprzedni, "
                       "w.imie, w.nazwisko, w.pesel, w.nip FROM zus_deklaracja d JOIN wlasciciel w ON w.id = d.id_wlasciciel "
                       "WHERE d.id_firma = :id_firma AND d.rok = :rok AND d.miesiac = :miesiac "
                       "ORDER BY d.numer_korekty DESC, d.id DESC"),
        {{QStringLiteral("id_firma"), company.Id}, {QStringLiteral("rok"), year}, {QStringLiteral("miesiac"), month}});
    qint64 id = 0;
    bool taken = false;
    while (row.Next()) {
        // Both numbers are reduced to digits, so separators don't matter. A row of an owner with a
        // different NIP is passed over even when its correction number is higher.
        const QString ownerNip = KeepDigits(row.Text(u"nip"));
        if (!ownerNip.isEmpty() && ownerNip != nip)
            continue;
        owner.FirstName = row.Text(u"imie");
        owner.LastName = row.Text(u"nazwisko");
        owner.Pesel = KeepDigits(row.Text(u"pesel"));
        owner.InsuranceCode = KeepDigits(row.Text(u"kod_tytulu"));
        owner.TaxForm = row.Int(u"forma_opodatkowania");
        owner.SocialBase = row.Money(u"podstawa_spoleczne");
        owner.PensionBase = row.Money(u"podstawa_emerytalna");
        owner.Pension = row.Money(u"emerytalna");
        owner.Disability = row.Money(u"rentowa");
        owner.Sickness = row.Money(u"chorobowa");
        owner.Accident = row.Money(u"wypadkowa");
        owner.LaborFund = row.Money(u"fundusz_pracy");
        owner.HealthIncome = row.Money(u"dochod_zdrowotna");
        owner.HealthBase = row.Money(u"podstawa_zdrowotna");
        owner.Health = row.Money(u"zdrowotna");
        owner.LimitExceeded = FlagOf(row, u"przekroczenie_limitu");
        owner.Holiday = FlagOf(row, u"wakacje");
        owner.HealthPreviousYear = FlagOf(row, u"zdrowotna_rok_poprzedni");
        id = row.Int64(u"id");
        taken = true;
        break;
    }
    row.Finish();
    if (!taken)
        return TPayerOwnerZus();
    // This table is optional: without it the list stays empty and the annual balance is zero.
    if (TableExists(*db, QStringLiteral("zus_deklaracja_roczne"))) {
        // Bound to the id of the chosen row, so settlements of other corrections are not mixed in.
        TDbRow annual = db->Select(QStringLiteral("SELECT forma, dochod, zbycie_majatku, podatek, podstawa, nalezna, zaplacona "
                                                  "FROM zus_deklaracja_roczne WHERE id_zus_deklaracja = :id ORDER BY forma"),
                                   {{QStringLiteral("id"), id}});
        while (annual.Next()) {
            TPayerOwnerAnnual a;
            a.TaxForm = annual.Int(u"forma");
            a.Income = annual.Money(u"dochod");
            a.AssetSaleIncluded = FlagOf(annual, u"zbycie_majatku");
            a.TaxDue = annual.Money(u"podatek");
            a.Base = annual.Money(u"podstawa");
            a.Due = annual.Money(u"nalezna");
            a.Paid = annual.Money(u"zaplacona");
            owner.Annual.append(a);
        }
    }
    return owner;
}

}  // namespace

TPayerOwnerZus ReadOwnerZus(TdmDatabase* db, const TCompany& company, int year, int month)
{
    // Missing tables are not a failure and give an empty record. Callers must expect two outcomes
    // on error: a busy database passes through unchanged, other standard exceptions arrive as
    // EPayerKeduError.
    try {
        return ReadRows(db, company, year, month);
    } catch (const std::exception& e) {
        // Another program's lock on the database is the whole read's: the
        // payments would wait for it again.
        if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && IsDatabaseBusy(db->NativeCode()))
            throw;
        // The record is built apart and handed back only whole: a failure
        // leaves the caller nothing half read to pay from.
        throw EPayerKeduError(QStringLiteral("Nie odczytano składek właściciela z bazy Merolt: ") + ExceptionMessage(e));
    }
}
