/*
 * Reads a company's stored rows for the yearly PIT figures and offers static readers that the
 * one-person source uses too. Payroll items are chosen by the payment day of their list. The
 * company's read and the person's read share one column list and one row reader, so both fill the
 * same fields. Item columns are read by position, so the order of the SELECT and the order of
 * reading must change together.
 */
#include "declarations/uPitStoredData.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "payroll/storage/uPayrollItemColumns.h"
#include "payroll/storage/uPayrollItemsByList.h"
#include "payroll/storage/uPayrollRepository.h"

TPitStoredData::TPitStoredData(TPayrollRepository& repository) : FRepository(repository) {}

TContractPersons TPitStoredData::Persons(qint32 companyId)
{
    return FRepository.Persons().GetPersons(companyId, true);
}

TContractBills TPitStoredData::Bills(qint32 companyId, int year)
{
    TContractBillFilter filter;
    filter.Year = year;
    return FRepository.Persons().GetBills(companyId, filter);
}

TPayrollItems TPitStoredData::Items(qint32 companyId, int year)
{
    return ReadItems(*FRepository.Connection(), companyId, year);
}

TEmploymentContracts TPitStoredData::Contracts(qint32 companyId)
{
    return FRepository.GetContracts(companyId, 0);
}

TPayrollOpenings TPitStoredData::Openings(qint32 companyId)
{
    return ReadOpenings(*FRepository.Connection(), companyId);
}

QString TPitStoredData::PayerTaxOfficeCode(qint32 companyId)
{
    return FRepository.Persons().GetPayerSettings(companyId).TaxOfficeCode;
}

TPpkSettingsList TPitStoredData::PpkSettings(qint32 companyId)
{
    return FRepository.GetPpkSettings(companyId);
}

Currency TPitStoredData::ReliefLimitOn(const QDate& date)
{
    return FRepository.Rates()->RatesOn(date).ReliefLimit;
}

namespace {

// The amounts of a tax year's items, read by position after the keys.
const TItemMoneyColumns& TaxAmounts()
{
    // The same object writes the SELECT list and reads the values back, so a column added here
    // reaches both item reads and also moves the list columns located through Count(). An item
    // amount not named here is not filled by ReadTaxItem.
    static const TItemMoneyColumns columns{
        u"brutto", u"emerytalna_ubezpieczony", u"rentowa_ubezpieczony", u"chorobowa", u"zdrowotna", u"przychod",
        u"przychod_zwolniony", u"skladki_odliczone", u"koszty", u"koszty_autorskie", u"podatek", u"zasilki",
        u"zasilki_zaliczka", u"macierzynski", u"macierzynski_zwolniony", u"macierzynski_zaliczka", u"ppk_przychod",
        u"ppk_pracodawca", u"ppk_pracodawca_dodatkowa", u"do_wyplaty"};
    return columns;
}

}  // namespace

namespace {

// The columns of a tax year's item after its keys (id, list, contract,
// person), and the item they fill: one reading for the company's year and
// for one person's.
const QString& TaxItemColumns()
{
    // The two code columns must stay in front of the amounts, because ReadTaxItem takes them from
    // the first two places after the keys.
    static const QString columns =
        QStringLiteral("p.kod_tytulu, p.ulga, ") + TaxAmounts().SelectList(QStringLiteral("p."));
    return columns;
}

void ReadTaxItem(const TDbRow& row, TPayrollItem& i)
{
    // Positions count from 0. After the four keys selected in ReadPersonItems, the title code is
    // at 4, the relief at 5 and the amounts start at 6.
    constexpr int at = TItemsByListRead::ItemKeyColumns;
    i.InsuranceCode = row.TextAt(at);
    i.Relief = TBillReliefHelper::FromCode(row.IntAt(at + 1));
    TaxAmounts().Read(row, at + 2, i);
}

}  // namespace

// A month within 1..12 limits the read to payments of that month, and any other value means the
// whole year. List status is not tested, so items of unapproved lists come back too;
// ItemCountsForYear leaves them out later.
TPayrollItems TPitStoredData::ReadItems(TdmDatabase& db, qint32 companyId, int year, int month)
{
    // By the list's payment day: a December list paid in January belongs to
    // the next tax year.
    const QDate from(year, month >= 1 && month <= 12 ? month : 1, 1);
    // The end day is exclusive. Month 12 of 2024 reads from 1 December 2024 to before 1 January
    // 2025, with addMonths turning the year; month 0 reads from 1 January 2024 to the same end.
    return ReadItemsByList(
        db, {.ListCondition = QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"),
             .Params = {{QStringLiteral("id_firma"), companyId},
                        {QStringLiteral("od"), from},
                        {QStringLiteral("do"), month >= 1 && month <= 12 ? from.addMonths(1) : QDate(year + 1, 1, 1)}},
             // The lists in the order of their payment.
             .ListOrder = QStringLiteral("l.data_wyplaty, l.id"),
             .ItemColumns = TaxItemColumns(),
             .ReadItem = ReadTaxItem});
}

// The joined list columns come with each item, so no second query for the lists is needed. As in
// ReadItems, unapproved lists are not filtered out. The company condition stays beside the
// person's id, so a person id from another company finds nothing among this company's lists.
TPayrollItems TPitStoredData::ReadPersonItems(TdmDatabase& db, qint32 companyId, qint32 personId, int year)
{
    // In the order of the company's read: the lists by payment, each list's
    // items by id. A person's items of a year are a few dozen rows, found
    // through the person's index, so one statement with its sort is cheap.
    static const QString select =
        QStringLiteral("SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, ") + TaxItemColumns() +
        QStringLiteral(", l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan, l.stopa_wypadkowa, l.id_firma "
                       "FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
                       "WHERE p.id_umowa_wykonawca = :id_osoby AND l.id_firma = :id_firma AND l.data_wyplaty >= :od "
                       "AND l.data_wyplaty < :do ORDER BY l.data_wyplaty, l.id, p.id");
    // Four keys, two codes and twenty amounts put the first list column, l.numer, at 26 and the
    // last, l.id_firma, at 32. A column inserted before them in the SELECT must be counted here.
    static const int listAt = TItemsByListRead::ItemKeyColumns + 2 + int(TaxAmounts().Count());
    TDbRow row = db.Select(select, {{QStringLiteral("id_osoby"), personId},
                                    {QStringLiteral("id_firma"), companyId},
                                    {QStringLiteral("od"), QDate(year, 1, 1)},
                                    {QStringLiteral("do"), QDate(year + 1, 1, 1)}});
    TPayrollItems items;
    while (row.Next()) {
        // The reference points into the growing list and may dangle after the next emplaceBack, so
        // the item is filled completely within this pass.
        TPayrollItem& i = items.emplaceBack();
        ReadItemKeyColumns(row, i);
        ReadTaxItem(row, i);
        // The seven positions follow the order of the l. columns in the SELECT, from the list's
        // number to its company.
        SetItemList(i, ReadItemListRow(row, listAt, listAt + 1, listAt + 2, listAt + 3, listAt + 4, listAt + 5,
                                       listAt + 6));
    }
    return items;
}

// Rows of all years are returned; NewPayrollPit11 picks the one for its person and year. Columns
// are read by name here, so their order in the SELECT does not matter, but a column left out of it
// cannot be read below.
TPayrollOpenings TPitStoredData::ReadOpenings(TdmDatabase& db, qint32 companyId)
{
    TDbRow row = db.Select(
        QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, rok, dzien_przejscia, przychod, koszty, "
                       "przychod_autorskie, koszty_autorskie, podstawa_opodatkowania, zaliczka, skladki_odliczone, "
                       "skladka_zdrowotna, przychod_zwolniony, ulga, skladki_od_zwolnionego "
                       "FROM pracownik_dane_poczatkowe WHERE id_firma = :id_firma ORDER BY id"),
        {{QStringLiteral("id_firma"), companyId}});
    TPayrollOpenings list;
    while (row.Next()) {
        // A new object for each row keeps values of the previous row from carrying over.
        TPayrollOpening o;
        o.Id = row.Int(u"id");
        o.CompanyId = row.Int(u"id_firma");
        o.PersonId = row.Int(u"id_umowa_wykonawca");
        o.Year = row.Int(u"rok");
        o.TransitionDate = row.Date(u"dzien_przejscia");
        o.Revenue = row.Money(u"przychod");
        o.Costs = row.Money(u"koszty");
        o.CopyrightRevenue = row.Money(u"przychod_autorskie");
        o.CopyrightCosts = row.Money(u"koszty_autorskie");
        o.TaxBase = row.Money(u"podstawa_opodatkowania");
        o.Advance = row.Money(u"zaliczka");
        o.SocialDeducted = row.Money(u"skladki_odliczone");
        o.Health = row.Money(u"skladka_zdrowotna");
        o.ExemptRevenue = row.Money(u"przychod_zwolniony");
        // The stored code goes through the same conversion as an item's relief, so NewPayrollPit11
        // can treat both alike when it looks for senior relief.
        o.Relief = TBillReliefHelper::FromCode(row.Int(u"ulga"));
        o.SocialExempt = row.Money(u"skladki_od_zwolnionego");
        list << o;
    }
    return list;
}
