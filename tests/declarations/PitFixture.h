#pragma once
// The fixture year 2025 of the PIT golden files: employees (one with a
// copyright part and PPK, one who turns 26 in June, one senior with the
// senior relief, one with maternity and sickness benefits), contractors with
// mandate and specific-work bills (one with PPK, one with lump-sum bills), a
// December list paid in January of the year and one paid in January of the
// next, a draft list, previous-program data, and one person whose tax office
// is a specialised one that PIT-11 does not accept.

#include "PitTestSupport.h"

namespace PitTest {

inline constexpr int FixtureYear = 2025;

struct TPitFixture {
    TContractPersons Persons;       // ids 1..n in this order
    TContractBills Bills;           // PersonId set
    TPayrollItems Items;            // PersonId, ContractId, list data set
    TEmploymentContracts Contracts; // ids 1..n in this order
    TPayrollOpenings Openings;
    qint32 RefusedPersonId = 0;     // the specialised office
};

inline TPayrollItem FixtureItem(qint32 person, qint32 contract, int listYear, int listMonth, const QDate& paid,
                                const char* revenue, const char* costs, const char* tax, const char* social,
                                const char* health)
{
    TPayrollItem i = Item(person, contract, paid, revenue, costs, tax);
    i.Year = listYear;
    i.Month = listMonth;
    i.DeductedSocial = M(social);
    i.PensionInsured = RoundGrosze(i.DeductedSocial * M("0.712"));
    i.DisabilityInsured = RoundGrosze(i.DeductedSocial * M("0.1094"));
    i.Sickness = i.DeductedSocial - i.PensionInsured - i.DisabilityInsured;
    i.Health = M(health);
    return i;
}

inline TPitFixture MakePitFixture()
{
    TPitFixture f;
    f.Persons << Person(1, "Anna Maria", "Kowalska", QDate(1985, 4, 12), true)      // employee, PPK, copyright
              << Person(2, "Piotr", "Młody", QDate(1999, 6, 15))                    // 26 on 15 June 2025
              << Person(3, "Zofia", "Zleceniobiorczyni", QDate(1978, 9, 30), true)  // one mandate bill
              << Person(4, "Tomasz", "Twórca", QDate(1970, 2, 2))                   // specific work, lump sum
              << Person(5, "Ewa", "Duża", QDate(1980, 1, 20), true)                 // specialised office
              << Person(6, "Krystyna", "Mama", QDate(1990, 11, 3), true)            // maternity, sickness
              << Person(7, "Stanisław", "Senior", QDate(1958, 3, 1))                // senior relief
              << Person(8, "Marek", "Zlecenie", QDate(1988, 8, 8))                  // mandate with PPK
              << Person(9, "Jerzy", "Przeniesiony", QDate(1975, 5, 5));             // previous program only
    f.Persons[3].FlatNumber = QStringLiteral("12");
    f.Persons[4].TaxOfficeCode = QStringLiteral("1471");
    f.RefusedPersonId = 5;
    f.Persons[7].Voivodeship.clear();
    f.Persons[7].County.clear();
    f.Persons[7].Street.clear();

    TEmploymentContract anna = Contract(1, 1, QDate(2020, 1, 1));
    anna.CopyrightPercent = 40;
    TEmploymentContract annaSecond = Contract(2, 1, QDate(2025, 9, 1), QDate(2025, 12, 31));
    f.Contracts << anna << annaSecond << Contract(3, 2, QDate(2023, 7, 1)) << Contract(4, 6, QDate(2019, 3, 1))
                << Contract(5, 7, QDate(2010, 1, 1));
    f.Contracts[4].CostsKind = eckIncreased;

    // Anna: the December 2024 list paid on 5 January, twelve lists of 2025 paid
    // on the 10th of the next month up to November, December paid in 2026.
    for (int m = 0; m <= 12; ++m) {
        const int listYear = m == 0 ? 2024 : 2025;
        const int listMonth = m == 0 ? 12 : m;
        const QDate paid = m == 0 ? QDate(2025, 1, 5) : m == 12 ? QDate(2026, 1, 9) : QDate(2025, m + 1, 10);
        TPayrollItem i = FixtureItem(1, 1, listYear, listMonth, paid, "8120.50", "250", "571.35", "1113.32", "630.68");
        i.PpkIncome = M("120.50");
        // The item's costs hold its copyright costs, as the calculation
        // writes them: 250.00 standard plus 1,300.40 of the copyright part.
        i.CopyrightCosts = M("1300.40");
        i.Costs += i.CopyrightCosts;
        f.Items << i;
    }
    f.Items << FixtureItem(1, 2, 2025, 9, QDate(2025, 10, 10), "1000", "250", "34", "137.10", "77.66");

    // Piotr: exempt up to and including his 26th birthday, taxed after it.
    for (int m = 1; m <= 12; ++m) {
        const QDate paid = m == 6 ? QDate(2025, 6, 15) : m == 7 ? QDate(2025, 6, 16) : QDate(2025, m, 28);
        if (paid <= QDate(2025, 6, 15)) {
            TPayrollItem i = FixtureItem(2, 3, 2025, m, paid, "5200", "250", "0", "0", "403.72");
            i.ExemptRevenue = M("5200");
            i.Relief = TBillRelief::brYouth;
            i.PensionInsured = M("507.52");
            i.DisabilityInsured = M("78");
            i.Sickness = M("127.40");
            f.Items << i;
        } else {
            f.Items << FixtureItem(2, 3, 2025, m, paid, "5200", "250", "212", "712.92", "403.72");
        }
    }
    // A draft list counts nowhere.
    TPayrollItem draft = FixtureItem(2, 3, 2025, 12, QDate(2025, 12, 30), "900", "250", "20", "123.39", "69.89");
    draft.PayrollStatus = prsDraft;
    f.Items << draft;

    // Krystyna: maternity benefit partly exempt (family relief), sickness benefit.
    for (int m = 1; m <= 6; ++m) {
        TPayrollItem i = FixtureItem(6, 4, 2025, m, QDate(2025, m, 28), "6500", "250", "420", "890.50", "504.44");
        if (m >= 4) {
            i.Maternity = M("4100");
            i.MaternityExempt = M("900");
            i.MaternityTax = M("256");
            i.ExemptRevenue = M("900");
            i.Relief = TBillRelief::brFamily;
            i.TaxRevenue = M("6500") + M("4100");
        }
        if (m == 2) {
            i.Benefit = M("812.40");
            i.BenefitTax = M("65");
            i.TaxRevenue = M("6500") + M("812.40");
            i.Tax = M("485");
        }
        f.Items << i;
    }

    // Stanisław: the senior relief on the first item, taxed items after it.
    for (int m = 1; m <= 4; ++m) {
        TPayrollItem i = FixtureItem(7, 5, 2025, m, QDate(2025, m, 25), "7000", "300", m == 1 ? "0" : "480",
                                     m == 1 ? "0" : "959.70", "543.63");
        if (m == 1) {
            i.ExemptRevenue = M("7000");
            i.Relief = TBillRelief::brSenior;
            i.PensionInsured = M("683.20");
            i.DisabilityInsured = M("105");
            i.Sickness = M("171.50");
        }
        f.Items << i;
    }

    // Zofia: the mandate of the known answer.
    f.Bills << Bill(3, TContractKind::ckMandate, QDate(2025, 5, 12), "1000", "200", "58.40");
    // Tomasz: specific work and lump-sum bills; one bill of the year before.
    f.Bills << Bill(4, TContractKind::ckSpecificWork, QDate(2025, 2, 14), "3000", "1500", "180")
            << Bill(4, TContractKind::ckSpecificWork, QDate(2025, 10, 14), "2500.55", "500.11", "120.26")
            << Bill(4, TContractKind::ckSpecificWork, QDate(2024, 12, 30), "999", "199", "60");
    TContractBill lump = Bill(4, TContractKind::ckMandate, QDate(2025, 3, 3), "150", "0", "18");
    lump.TaxMode = TContractTaxMode::ctmLumpSum;
    TContractBill lump2 = Bill(4, TContractKind::ckMandate, QDate(2025, 12, 1), "141.50", "0", "17");
    lump2.TaxMode = TContractTaxMode::ctmLumpSum;
    f.Bills << lump << lump2;
    // Ewa: a bill like any other, but her office is refused.
    f.Bills << Bill(5, TContractKind::ckMandate, QDate(2025, 7, 7), "2000", "400", "110");
    // Piotr: a youth-exempt mandate bill besides his employment.
    TContractBill youth = Bill(2, TContractKind::ckMandate, QDate(2025, 4, 20), "1200", "0", "0");
    youth.ExemptRevenue = M("1200");
    youth.Relief = TBillRelief::brYouth;
    youth.PensionInsured = M("117.12");
    youth.DisabilityInsured = M("18");
    youth.Health = M("0");
    f.Bills << youth;
    // Marek: mandate bills with the employer's PPK contribution as revenue, one a draft.
    for (int m : {3, 6, 9}) {
        TContractBill b = Bill(8, TContractKind::ckMandate, QDate(2025, m, 15), "3100", "568.12", "181");
        b.PpkIncome = M("46.50");
        b.DeductedSocial = M("425.01");
        b.PensionInsured = M("302.56");
        b.DisabilityInsured = M("46.50");
        b.Sickness = M("75.95");
        b.Health = M("240.73");
        f.Bills << b;
    }
    TContractBill draftBill = Bill(8, TContractKind::ckMandate, QDate(2025, 12, 15), "3100", "568.12", "181");
    draftBill.Status = TContractBillStatus::cbsDraft;
    f.Bills << draftBill;

    // Jerzy: only the previous program's figures up to 31 March.
    TPayrollOpening o = NewPayrollOpening(1, 9, 2025, QDate(2025, 4, 1));
    o.Revenue = M("21000");
    o.Costs = M("750");
    o.Advance = M("1404");
    o.SocialDeducted = M("2879.10");
    o.Health = M("1630.89");
    f.Openings << o;
    return f;
}

inline void FillSource(TMemorySource& source, const TPitFixture& f)
{
    source.PersonList = f.Persons;
    source.BillList = f.Bills;
    source.ItemList = f.Items;
    source.ContractList = f.Contracts;
    source.OpeningList = f.Openings;
}

// "PIT-11_2025_<PESEL>.xml", as the payer's window names the files.
inline QString Pit11FileName(const TContractPerson& person)
{
    return QStringLiteral("PIT-11_%1_%2.xml").arg(FixtureYear).arg(person.Pesel);
}

}  // namespace PitTest
