#include "declarations/uPitStoredData.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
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

TPayrollItems TPitStoredData::ReadItems(TdmDatabase& db, qint32 companyId, int year)
{
    // By the list's payment day: a December list paid in January belongs to
    // the next tax year.
    TDbRow row = db.Select(
        QStringLiteral(
            "SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, p.kod_tytulu, p.brutto, "
            "p.emerytalna_ubezpieczony, p.rentowa_ubezpieczony, p.chorobowa, p.zdrowotna, p.przychod, "
            "p.przychod_zwolniony, p.ulga, p.skladki_odliczone, p.koszty, p.koszty_autorskie, p.podatek, "
            "p.zasilki, p.zasilki_zaliczka, p.macierzynski, p.macierzynski_zwolniony, p.macierzynski_zaliczka, "
            "p.ppk_przychod, p.ppk_pracodawca, p.ppk_pracodawca_dodatkowa, p.do_wyplaty, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan "
            "FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
            "WHERE l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do "
            "ORDER BY l.data_wyplaty, l.id, p.id"),
        {{QStringLiteral("id_firma"), companyId},
         {QStringLiteral("od"), QDate(year, 1, 1)},
         {QStringLiteral("do"), QDate(year + 1, 1, 1)}});
    TPayrollItems items;
    while (row.Next()) {
        TPayrollItem i;
        i.Id = row.Int(u"id");
        i.PayrollId = row.Int(u"id_lista_plac");
        i.ContractId = row.Int(u"id_umowa_o_prace");
        i.PersonId = row.Int(u"id_umowa_wykonawca");
        i.CompanyId = companyId;
        i.InsuranceCode = row.Text(u"kod_tytulu");
        i.Gross = row.Money(u"brutto");
        i.PensionInsured = row.Money(u"emerytalna_ubezpieczony");
        i.DisabilityInsured = row.Money(u"rentowa_ubezpieczony");
        i.Sickness = row.Money(u"chorobowa");
        i.Health = row.Money(u"zdrowotna");
        i.TaxRevenue = row.Money(u"przychod");
        i.ExemptRevenue = row.Money(u"przychod_zwolniony");
        i.Relief = TBillReliefHelper::FromCode(row.Int(u"ulga"));
        i.DeductedSocial = row.Money(u"skladki_odliczone");
        i.Costs = row.Money(u"koszty");
        i.CopyrightCosts = row.Money(u"koszty_autorskie");
        i.Tax = row.Money(u"podatek");
        i.Benefit = row.Money(u"zasilki");
        i.BenefitTax = row.Money(u"zasilki_zaliczka");
        i.Maternity = row.Money(u"macierzynski");
        i.MaternityExempt = row.Money(u"macierzynski_zwolniony");
        i.MaternityTax = row.Money(u"macierzynski_zaliczka");
        i.PpkIncome = row.Money(u"ppk_przychod");
        i.PpkEmployer = row.Money(u"ppk_pracodawca");
        i.PpkEmployerExtra = row.Money(u"ppk_pracodawca_dodatkowa");
        i.Net = row.Money(u"do_wyplaty");
        i.PayrollNumber = row.Text(u"numer");
        i.Year = row.Int(u"rok");
        i.Month = row.Int(u"miesiac");
        i.PaymentDate = row.Date(u"data_wyplaty");
        i.PayrollStatus = TPayrollStatusHelper::FromCode(row.Int(u"stan"));
        items << i;
    }
    return items;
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
