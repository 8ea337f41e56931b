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
    static const TItemMoneyColumns columns{
        u"brutto", u"emerytalna_ubezpieczony", u"rentowa_ubezpieczony", u"chorobowa", u"zdrowotna", u"przychod",
        u"przychod_zwolniony", u"skladki_odliczone", u"koszty", u"koszty_autorskie", u"podatek", u"zasilki",
        u"zasilki_zaliczka", u"macierzynski", u"macierzynski_zwolniony", u"macierzynski_zaliczka", u"ppk_przychod",
        u"ppk_pracodawca", u"ppk_pracodawca_dodatkowa", u"do_wyplaty"};
    return columns;
}

}  // namespace

TPayrollItems TPitStoredData::ReadItems(TdmDatabase& db, qint32 companyId, int year, int month)
{
    // By the list's payment day: a December list paid in January belongs to
    // the next tax year.
    const QDate from(year, month >= 1 && month <= 12 ? month : 1, 1);
    static const QString columns = QStringLiteral("p.kod_tytulu, p.ulga, ") +
                                   TaxAmounts().SelectList(QStringLiteral("p."));
    return ReadItemsByList(
        db, {.ListCondition = QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"),
             .Params = {{QStringLiteral("id_firma"), companyId},
                        {QStringLiteral("od"), from},
                        {QStringLiteral("do"), month >= 1 && month <= 12 ? from.addMonths(1) : QDate(year + 1, 1, 1)}},
             // The lists in the order of their payment.
             .ListOrder = QStringLiteral("l.data_wyplaty, l.id"),
             .ItemColumns = columns,
             .ReadItem = [](const TDbRow& row, TPayrollItem& i) {
                 constexpr int at = TItemsByListRead::ItemKeyColumns;
                 i.InsuranceCode = row.TextAt(at);
                 i.Relief = TBillReliefHelper::FromCode(row.IntAt(at + 1));
                 TaxAmounts().Read(row, at + 2, i);
             }});
}

QString TPitStoredData::ItemSelect()
{
    return QStringLiteral("SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, "
                          "p.kod_tytulu, p.ulga, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan, ") +
           TaxAmounts().SelectList(QStringLiteral("p.")) +
           QStringLiteral(" FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE ");
}

TPayrollItem TPitStoredData::ItemOf(const TDbRow& row, qint32 companyId)
{
    TPayrollItem i;
    i.Id = row.IntAt(0);
    i.PayrollId = row.IntAt(1);
    i.ContractId = row.IntAt(2);
    i.PersonId = row.IntAt(3);
    i.CompanyId = companyId;
    i.InsuranceCode = row.TextAt(4);
    i.Relief = TBillReliefHelper::FromCode(row.IntAt(5));
    i.PayrollNumber = row.TextAt(6);
    i.Year = row.IntAt(7);
    i.Month = row.IntAt(8);
    i.PaymentDate = row.DateAt(9);
    i.PayrollStatus = TPayrollStatusHelper::FromCode(row.IntAt(10));
    TaxAmounts().Read(row, 11, i);
    return i;
}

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
        o.Relief = TBillReliefHelper::FromCode(row.Int(u"ulga"));
        o.SocialExempt = row.Money(u"skladki_od_zwolnionego");
        list << o;
    }
    return list;
}
