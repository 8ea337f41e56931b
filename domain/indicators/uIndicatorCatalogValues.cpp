/*
 * Builds the list of indicator values that ship with the program: code, first day in force, value
 * and legal act. Fixed figures go in as text through Add, while interest rates are worked out from
 * one central bank rate by the three interest functions and go in through AddDerived. A row has no
 * end day and holds until a later row of the same code begins, so a change in the law is a new
 * row, not an edit. InsertCatalogValues in the repository skips a code and day already stored, so
 * a figure corrected here does not reach a database that has that row.
 */
#include "domain/indicators/uIndicatorCatalogValues.h"

namespace {

// The value comes as text, so no figure is written as a floating-point literal; give it a decimal
// point and no spaces or unit. The act is a UTF-16 literal because it holds Polish letters such as
// ś that Latin-1 lacks.
void Add(TIndicatorValues& list, const char16_t* code, const QDate& validFrom, const char* value,
         const char16_t* legalAct)
{
    TIndicatorValue v;
    v.Code = QString::fromUtf16(code);
    v.ValidFrom = validFrom;
    v.Value = Currency::fromString(QString::fromLatin1(value));
    // TIndicatorRepository refuses to change or delete a row whose source is not isManual, so this
    // mark is what locks the built-in values.
    v.Source = TIndicatorSource::isCatalog;
    v.LegalAct = QString::fromUtf16(legalAct);
    list.append(v);
}

// The counterpart of Add for a value that is already a Currency. Here as in Add, Id, EnteredBy and
// EnteredAt are left alone, because InsertCatalogValues sets or clears them when it stores the
// row.
void AddDerived(TIndicatorValues& list, const QString& code, const QDate& validFrom, Currency value,
                const QString& legalAct)
{
    TIndicatorValue v;
    v.Code = code;
    v.ValidFrom = validFrom;
    v.Value = value;
    v.Source = TIndicatorSource::isCatalog;
    v.LegalAct = legalAct;
    list.append(v);
}

// Records the rate a value was derived from next to its legal act, so that the result can be
// recalculated by hand. With an empty act the rate text stands alone, without a leading separator.
QString RateAct(const char16_t* rateName, Currency rate, const QString& legalAct)
{
    // rateName must contain %1 for the rate; the percent sign after it is plain text and stays.
    // The rate is filled in before the act is joined on, so a % sequence in legalAct cannot be
    // taken for a placeholder.
    const QString text = QString::fromUtf16(rateName).arg(FormatIndicatorNumber(rate, false, 2, 2));
    return legalAct.isEmpty() ? text : legalAct + QStringLiteral("; ") + text;
}

}  // namespace

// The list below has its days as literals and does not call this function, so a new day here moves
// no row.
QDate IndicatorCatalogStartDate()
{
    return QDate(2025, 1, 1);
}

// A reference rate of 5.75 gives 9.25 and 11.25, and the maximum rates 18.50 and 22.50. The four
// rows are written by one call with one day and one act, so none of them can be left behind when
// the rate changes.
void AddStatutoryInterest(TIndicatorValues& list, const QDate& validFrom, Currency referenceRate,
                          const QString& legalAct)
{
    const QString act = RateAct(u"Stopa referencyjna NBP %1%", referenceRate, legalAct);
    // fromParts takes the fraction in ten-thousandths: (3, 5000) is 3.5, whereas (3, 5) would be
    // 3.0005.
    const Currency capital = referenceRate + Currency::fromParts(3, 5000);
    const Currency delay = referenceRate + Currency::fromParts(5, 5000);
    AddDerived(list, IndicatorCodes::ODSETKI_USTAWOWE, validFrom, capital, act);
    AddDerived(list, IndicatorCodes::ODSETKI_ZA_OPOZNIENIE, validFrom, delay, act);
    // The doubling covers the margin as well: 2 × (5.75 + 3.5) = 18.50, not 2 × 5.75 + 3.5 =
    // 15.00.
    AddDerived(list, IndicatorCodes::ODSETKI_MAKSYMALNE, validFrom, capital * 2, act);
    AddDerived(list, IndicatorCodes::ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE, validFrom, delay * 2, act);
}

// A reference rate of 5.75 gives 15.75 and 13.75. The caller passes the rate in force on the first
// day of the half-year; later changes within that half-year must not be added here.
void AddCommercialInterest(TIndicatorValues& list, const QDate& validFrom, Currency referenceRate,
                           const QString& legalAct)
{
    const QString act = RateAct(u"Stopa referencyjna NBP %1%", referenceRate, legalAct);
    AddDerived(list, IndicatorCodes::ODSETKI_HANDLOWE, validFrom, referenceRate + Currency::fromInt(10), act);
    AddDerived(list, IndicatorCodes::ODSETKI_HANDLOWE_LECZNICZE, validFrom, referenceRate + Currency::fromInt(8), act);
}

// A lombard rate of 6.25 gives 14.50, 7.25 and 21.75. The reduced and raised rates are taken from
// the base after its floor, so they cannot fall below 4 and 12.
void AddTaxArrearsInterest(TIndicatorValues& list, const QDate& validFrom, Currency lombardRate,
                           const QString& legalAct)
{
    const QString act = RateAct(u"Stopa lombardowa NBP %1%", lombardRate, legalAct);
    Currency base = lombardRate * 2 + Currency::fromInt(2);
    // The floor matters below a lombard rate of 3: a rate of 2.5 gives 2 × 2.5 + 2 = 7, which is
    // raised to 8, while 3 gives exactly 8 and passes unchanged.
    if (base < Currency::fromInt(8))
        base = Currency::fromInt(8);
    AddDerived(list, IndicatorCodes::ODSETKI_PODATKOWE, validFrom, base, act);
    AddDerived(list, IndicatorCodes::ODSETKI_PODATKOWE_OBNIZONE, validFrom, base / qint64(2), act);
    AddDerived(list, IndicatorCodes::ODSETKI_PODATKOWE_PODWYZSZONE, validFrom, base * Currency::fromParts(1, 5000), act);
}

// Rows are grouped by subject, not sorted by day. A pair of code and day should occur once:
// InsertCatalogValues keeps the first of two such rows and drops the second without an error. The
// codes are plain literals, so a code that is set anew for each period has to be spelled as in the
// table of uIndicatorPeriods.cpp.
TIndicatorValues IndicatorCatalogValues()
{
    TIndicatorValues list;
    // Matches the rows below: 112 from Add, 32 of statutory, 8 of commercial and 24 of tax arrears
    // interest. It saves regrowing the list but is no limit, so more rows still fit.
    list.reserve(176);
    Add(list, u"KM_SAMOCHOD_DO_900", QDate(2025, 1, 1), "0.89", u"Dz.U. 2023 poz. 5");
    Add(list, u"KM_SAMOCHOD_PONAD_900", QDate(2025, 1, 1), "1.15", u"Dz.U. 2023 poz. 5");
    Add(list, u"KM_MOTOCYKL", QDate(2025, 1, 1), "0.69", u"Dz.U. 2023 poz. 5");
    Add(list, u"KM_MOTOROWER", QDate(2025, 1, 1), "0.42", u"Dz.U. 2023 poz. 5");
    Add(list, u"LIMIT_KM_DO_100K", QDate(2025, 1, 1), "300", u"Dz.U. 2002 nr 27 poz. 271");
    Add(list, u"LIMIT_KM_DO_200K", QDate(2025, 1, 1), "500", u"Dz.U. 2002 nr 27 poz. 271");
    Add(list, u"LIMIT_KM_PONAD_200K", QDate(2025, 1, 1), "700", u"Dz.U. 2002 nr 27 poz. 271");
    Add(list, u"DIETA_KRAJOWA", QDate(2025, 1, 1), "45", u"Dz.U. 2022 poz. 2302");
    // This row and the next two follow from the 45 above: 20 × 45 = 900, 150 % is 67.50 and 20 %
    // is 9. They are stored as finished figures, so a new base amount needs new rows here too.
    Add(list, u"DIETA_NOCLEG_LIMIT", QDate(2025, 1, 1), "900", u"Dz.U. 2022 poz. 2302; 20 × dieta");
    Add(list, u"DIETA_NOCLEG_RYCZALT", QDate(2025, 1, 1), "67.50", u"Dz.U. 2022 poz. 2302; 150% diety");
    Add(list, u"DIETA_DOJAZDY_RYCZALT", QDate(2025, 1, 1), "9", u"Dz.U. 2022 poz. 2302; 20% diety");
    Add(list, u"DIETA_SNIADANIE", QDate(2025, 1, 1), "25", u"Dz.U. 2013 poz. 167");
    Add(list, u"DIETA_OBIAD", QDate(2025, 1, 1), "50", u"Dz.U. 2013 poz. 167");
    Add(list, u"DIETA_KOLACJA", QDate(2025, 1, 1), "25", u"Dz.U. 2013 poz. 167");
    // The _PLATNIK and _UBEZPIECZONY rows add up to the row without a suffix: 9.76 + 9.76 = 19.52
    // here and 6.5 + 1.5 = 8 below. Nothing checks the sum, so change the three together.
    Add(list, u"ZUS_EMERYTALNA", QDate(2025, 1, 1), "19.52", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_EMERYTALNA_PLATNIK", QDate(2025, 1, 1), "9.76", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_EMERYTALNA_UBEZPIECZONY", QDate(2025, 1, 1), "9.76", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_RENTOWA", QDate(2025, 1, 1), "8", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_RENTOWA_PLATNIK", QDate(2025, 1, 1), "6.5", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_RENTOWA_UBEZPIECZONY", QDate(2025, 1, 1), "1.5", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_CHOROBOWA", QDate(2025, 1, 1), "2.45", u"Ustawa o systemie ubezpieczeń społecznych");
    Add(list, u"ZUS_WYPADKOWA", QDate(2025, 1, 1), "1.67", u"Ustawa o ubezpieczeniu wypadkowym; 50% najwyższej stopy");
    Add(list, u"ZUS_FP_FS", QDate(2025, 1, 1), "2.45", u"Fundusz Pracy i Fundusz Solidarnościowy");
    Add(list, u"ZUS_FGSP", QDate(2025, 1, 1), "0.10", u"Ustawa o ochronie roszczeń pracowniczych");
    Add(list, u"ZUS_FEP", QDate(2025, 1, 1), "1.5", u"Ustawa o emeryturach pomostowych");
    Add(list, u"ZUS_ZDROWOTNA", QDate(2025, 1, 1), "9", u"Ustawa o świadczeniach opieki zdrowotnej");
    Add(list, u"ZUS_ZDROWOTNA_LINIOWY", QDate(2025, 1, 1), "4.9", u"Ustawa o świadczeniach opieki zdrowotnej");
    // Figures that follow from a wage are stored as results, with the formula as their legal act,
    // and nothing recalculates them. When a wage row is added further down, these need rows of
    // their own: 60 % of 8673 is 5203.80, 30 % of 4666 is 1399.80 and 30 × 8673 is 260190.
    Add(list, u"ZUS_PODSTAWA", QDate(2025, 1, 1), "5203.80", u"60% × 8 673,00 zł");
    Add(list, u"ZUS_PODSTAWA", QDate(2026, 1, 1), "5652", u"60% × 9 420,00 zł");
    Add(list, u"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2025, 1, 1), "1399.80", u"30% × 4 666,00 zł");
    Add(list, u"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2026, 1, 1), "1441.80", u"30% × 4 806,00 zł");
    // A row for a coming year can be listed ahead of time: the lookup by day passes over it until
    // its first day, so a date in 2026 still finds 1441.80.
    Add(list, u"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2027, 1, 1), "1485", u"30% × 4 950,00 zł (Dz.U. 2026 poz. 1213)");
    Add(list, u"ZUS_LIMIT_ROCZNY", QDate(2025, 1, 1), "260190", u"30 × 8 673,00 zł");
    Add(list, u"ZUS_LIMIT_ROCZNY", QDate(2026, 1, 1), "282600", u"30 × 9 420,00 zł");
    Add(list, u"ZUS_MALY_ZUS_LIMIT_PRZYCHODU", QDate(2025, 1, 1), "120000", u"Art. 18c ust. 1 ustawy o sus");
    // The later rows of this code start on 1 February, so January keeps the previous base: January
    // 2025 uses 4242 and January 2026 still 3499.50. Without this first row January 2025 would
    // have no value.
    Add(list, u"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2025, 1, 1), "4242", u"Minimalne wynagrodzenie od 1.01.2024 (styczeń 2025)");
    Add(list, u"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2025, 2, 1), "3499.50", u"75% × 4 666,00 zł");
    Add(list, u"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2026, 2, 1), "4806", u"100% × 4 806,00 zł");
    // The products are rounded to two decimals: 60 % of 8549.18 is 5129.508, stored as 5129.51,
    // and 180 % is 15388.524, stored as 15388.52. The wage is the PRZECIETNE_IV_KW_Z_ZYSKIEM row
    // of the quarter just before.
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", QDate(2025, 1, 1), "5129.51", u"60% × 8 549,18 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", QDate(2026, 1, 1), "5537.18", u"60% × 9 228,64 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", QDate(2025, 1, 1), "8549.18", u"100% × 8 549,18 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", QDate(2026, 1, 1), "9228.64", u"100% × 9 228,64 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", QDate(2025, 1, 1), "15388.52", u"180% × 8 549,18 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", QDate(2026, 1, 1), "16611.55", u"180% × 9 228,64 zł");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PROG_1", QDate(2025, 1, 1), "60000", u"Art. 81 ust. 2b ustawy o świadczeniach");
    Add(list, u"ZUS_ZDROWOTNA_RYCZALT_PROG_2", QDate(2025, 1, 1), "300000", u"Art. 81 ust. 2b ustawy o świadczeniach");
    Add(list, u"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2025, 1, 1), "764.62", u"Komunikat Prezesa ZUS (od 1.03.2024)");
    Add(list, u"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2025, 3, 1), "806.67", u"Komunikat Prezesa ZUS (od 1.03.2025)");
    Add(list, u"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2026, 3, 1), "849.42", u"M.P. 2026 poz. 220");
    Add(list, u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2025, 1, 1), "1261.64", u"Komunikat Prezesa ZUS (od 1.03.2024)");
    Add(list, u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2025, 3, 1), "1331.03", u"Komunikat Prezesa ZUS (od 1.03.2025)");
    Add(list, u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2026, 3, 1), "1401.57", u"M.P. 2026 poz. 220");
    Add(list, u"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", QDate(2025, 1, 1), "620", u"Art. 81 ust. 5 ustawy o świadczeniach opieki zdrowotnej");

    const auto rate = [](const char* text) { return Currency::fromString(QString::fromLatin1(text)); };
    const QString noAct;
    // One call for each change of the reference rate, dated with the day it takes effect; its four
    // rates apply until the day of the next call.
    AddStatutoryInterest(list, QDate(2025, 1, 1), rate("5.75"), noAct);
    AddStatutoryInterest(list, QDate(2025, 5, 8), rate("5.25"), noAct);
    AddStatutoryInterest(list, QDate(2025, 7, 3), rate("5.00"), noAct);
    AddStatutoryInterest(list, QDate(2025, 9, 4), rate("4.75"), noAct);
    AddStatutoryInterest(list, QDate(2025, 10, 9), rate("4.50"), noAct);
    AddStatutoryInterest(list, QDate(2025, 11, 6), rate("4.25"), noAct);
    AddStatutoryInterest(list, QDate(2025, 12, 4), rate("4.00"), noAct);
    AddStatutoryInterest(list, QDate(2026, 3, 5), rate("3.75"), QStringLiteral("M.P. 2026 poz. 367"));

    // The rate is the one in force on the half-year's first day: 1 July 2025 takes 5.25, although
    // the statutory rows move to 5.00 two days later.
    AddCommercialInterest(list, QDate(2025, 1, 1), rate("5.75"), noAct);
    AddCommercialInterest(list, QDate(2025, 7, 1), rate("5.25"), noAct);
    AddCommercialInterest(list, QDate(2026, 1, 1), rate("4.00"), noAct);
    AddCommercialInterest(list, QDate(2026, 7, 1), rate("3.75"), QStringLiteral("M.P. 2026 poz. 642"));

    // The days are those of the statutory rows, and the lombard rate is 0.50 above the reference
    // rate in all eight pairs, which is a quick check of the figures listed here.
    AddTaxArrearsInterest(list, QDate(2025, 1, 1), rate("6.25"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 5, 8), rate("5.75"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 7, 3), rate("5.50"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 9, 4), rate("5.25"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 10, 9), rate("5.00"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 11, 6), rate("4.75"), noAct);
    AddTaxArrearsInterest(list, QDate(2025, 12, 4), rate("4.50"), noAct);
    AddTaxArrearsInterest(list, QDate(2026, 3, 5), rate("4.25"), QStringLiteral("M.P. 2026 poz. 269"));

    Add(list, u"ODSETKI_PODATKOWE_PROG", QDate(2025, 1, 1), "8.70", u"Trzykrotność opłaty za list polecony");
    Add(list, u"PIT_SKALA_STAWKA_1", QDate(2025, 1, 1), "12", u"Ustawa o PIT");
    Add(list, u"PIT_SKALA_STAWKA_2", QDate(2025, 1, 1), "32", u"Ustawa o PIT");
    Add(list, u"PIT_SKALA_PROG", QDate(2025, 1, 1), "120000", u"Ustawa o PIT");
    Add(list, u"PIT_KWOTA_WOLNA", QDate(2025, 1, 1), "30000", u"Ustawa o PIT");
    // Follows from two rows above: 12 % of 30000 is 3600.
    Add(list, u"PIT_KWOTA_ZMNIEJSZAJACA", QDate(2025, 1, 1), "3600", u"Ustawa o PIT");
    Add(list, u"PIT_LINIOWY", QDate(2025, 1, 1), "19", u"Ustawa o PIT");
    Add(list, u"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", QDate(2025, 1, 1), "12900", u"Obwieszczenie Ministra Finansów (2025)");
    Add(list, u"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", QDate(2026, 1, 1), "14100", u"Obwieszczenie Ministra Finansów (M.P. z 17.12.2025)");
    Add(list, u"PIT_IP_BOX", QDate(2025, 1, 1), "5", u"Ustawa o PIT");
    Add(list, u"PIT_DANINA", QDate(2025, 1, 1), "4", u"Ustawa o PIT");
    Add(list, u"PIT_DANINA_PROG", QDate(2025, 1, 1), "1000000", u"Ustawa o PIT");
    Add(list, u"PIT_ULGI_LIMIT", QDate(2025, 1, 1), "85528", u"Ustawa o PIT");
    Add(list, u"PIT_RYCZALT_UMOWY", QDate(2025, 1, 1), "12", u"Ustawa o PIT (od 1.07.2022)");
    Add(list, u"PIT_RYCZALT_UMOWY_PROG", QDate(2025, 1, 1), "200", u"Ustawa o PIT");
    Add(list, u"RYCZALT_17", QDate(2025, 1, 1), "17", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_15", QDate(2025, 1, 1), "15", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_14", QDate(2025, 1, 1), "14", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_12_5", QDate(2025, 1, 1), "12.5", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_12", QDate(2025, 1, 1), "12", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_10", QDate(2025, 1, 1), "10", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_8_5", QDate(2025, 1, 1), "8.5", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_5_5", QDate(2025, 1, 1), "5.5", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_3", QDate(2025, 1, 1), "3", u"Ustawa o ryczałcie");
    Add(list, u"RYCZALT_NAJEM_PROG", QDate(2025, 1, 1), "100000", u"Ustawa o ryczałcie");
    // 2 000 000 × 4.2846 = 8 569 200. The same figures stand in IndicatorLimitValues, which a
    // migration step writes; keep both lists equal, because the row stored first stays.
    Add(list, u"RYCZALT_LIMIT_PRZYCHODU", QDate(2025, 1, 1), "8569200", u"2 000 000 euro × 4,2846 (kurs NBP z 1.10.2024)");
    Add(list, u"RYCZALT_LIMIT_PRZYCHODU", QDate(2026, 1, 1), "8517200", u"2 000 000 euro × 4,2586 (kurs NBP z 1.10.2025)");
    Add(list, u"RYCZALT_KWARTALNY_LIMIT", QDate(2025, 1, 1), "856920", u"200 000 euro × 4,2846 (kurs NBP z 1.10.2024)");
    Add(list, u"RYCZALT_KWARTALNY_LIMIT", QDate(2026, 1, 1), "851720", u"200 000 euro × 4,2586 (kurs NBP z 1.10.2025)");
    Add(list, u"PIT_KASOWY_LIMIT", QDate(2025, 1, 1), "1000000", u"Art. 14c ust. 1 pkt 1 ustawy o PIT");
    Add(list, u"PIT_KASOWY_LIMIT", QDate(2026, 1, 1), "2000000", u"Art. 14c ust. 1 pkt 1 ustawy o PIT (od 2026 r.)");
    Add(list, u"KUP_PRACA", QDate(2025, 1, 1), "250", u"Ustawa o PIT");
    Add(list, u"KUP_PRACA_ROCZNY_MAKS", QDate(2025, 1, 1), "4500", u"Ustawa o PIT");
    Add(list, u"KUP_PRACA_PODWYZSZONE", QDate(2025, 1, 1), "300", u"Ustawa o PIT");
    Add(list, u"KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS", QDate(2025, 1, 1), "5400", u"Ustawa o PIT");
    Add(list, u"KUP_ZLECENIE_DZIELO", QDate(2025, 1, 1), "20", u"Ustawa o PIT");
    Add(list, u"KUP_PRAWA_AUTORSKIE", QDate(2025, 1, 1), "50", u"Ustawa o PIT");
    Add(list, u"KUP_PRAWA_AUTORSKIE_LIMIT", QDate(2025, 1, 1), "120000", u"Ustawa o PIT");
    Add(list, u"VAT_ZWOLNIENIE_PODMIOTOWE", QDate(2025, 1, 1), "200000", u"Art. 113 ust. 1 ustawy o VAT");
    Add(list, u"VAT_ZWOLNIENIE_PODMIOTOWE", QDate(2026, 1, 1), "240000", u"Art. 113 ust. 1 ustawy o VAT (od 2026 r.)");
    // The same product as for RYCZALT_LIMIT_PRZYCHODU, but rounded to full thousands: 8 569 200
    // becomes 8 569 000.
    Add(list, u"VAT_MALY_PODATNIK", QDate(2025, 1, 1), "8569000", u"2 000 000 euro × 4,2846 (kurs NBP z 1.10.2024)");
    Add(list, u"VAT_MALY_PODATNIK", QDate(2026, 1, 1), "8517000", u"2 000 000 euro × 4,2586 (kurs NBP z 1.10.2025)");
    Add(list, u"VAT_SPRZEDAZ_NA_ODLEGLOSC", QDate(2025, 1, 1), "42000", u"Art. 22a ustawy o VAT");
    Add(list, u"VAT_MPP_PROG", QDate(2025, 1, 1), "15000", u"Art. 108a ust. 1a ustawy o VAT");
    Add(list, u"VAT_KASA_ZWOLNIENIE", QDate(2025, 1, 1), "20000", u"Rozporządzenie MF w sprawie zwolnień z kas rejestrujących");
    Add(list, u"MINIMALNE_WYNAGRODZENIE", QDate(2025, 1, 1), "4666", u"Dz.U. 2024 poz. 1362");
    Add(list, u"MINIMALNE_WYNAGRODZENIE", QDate(2026, 1, 1), "4806", u"Rozporządzenie RM w sprawie minimalnego wynagrodzenia w 2026 r.");
    Add(list, u"MINIMALNE_WYNAGRODZENIE", QDate(2027, 1, 1), "4950", u"Dz.U. 2026 poz. 1213");
    Add(list, u"MINIMALNA_STAWKA_GODZINOWA", QDate(2025, 1, 1), "30.50", u"Dz.U. 2024 poz. 1362");
    Add(list, u"MINIMALNA_STAWKA_GODZINOWA", QDate(2026, 1, 1), "31.40", u"Rozporządzenie RM w sprawie minimalnego wynagrodzenia w 2026 r.");
    Add(list, u"MINIMALNA_STAWKA_GODZINOWA", QDate(2027, 1, 1), "32.30", u"Dz.U. 2026 poz. 1213");
    Add(list, u"PRZECIETNE_PROGNOZOWANE", QDate(2025, 1, 1), "8673", u"Ustawa budżetowa na 2025 r.");
    Add(list, u"PRZECIETNE_PROGNOZOWANE", QDate(2026, 1, 1), "9420", u"Ustawa budżetowa na 2026 r.");
    // Dated by the quarter it describes, hence before 2025. With the four-month delay in the table
    // of periods this row is the one due from 1 February 2025; dating it by its announcement would
    // break that reckoning.
    Add(list, u"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2024, 10, 1), "8549.18", u"Komunikat Prezesa GUS (styczeń 2025)");
    Add(list, u"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2025, 10, 1), "9228.64", u"Komunikat Prezesa GUS z 22.01.2026");
    Add(list, u"PRZECIETNE_KWARTALNE", QDate(2026, 1, 1), "9562.88", u"Komunikat Prezesa GUS (I kwartał 2026)");
    Add(list, u"PRZECIETNE_KWARTALNE", QDate(2026, 4, 1), "9233.13", u"Komunikat Prezesa GUS z 10.08.2026");
    Add(list, u"PRZECIETNE_ROCZNE", QDate(2024, 1, 1), "8181.72", u"Komunikat Prezesa GUS (2024 r.)");
    Add(list, u"PRZECIETNE_ROCZNE", QDate(2025, 1, 1), "8903.56", u"Komunikat Prezesa GUS z 9.02.2026");
    return list;
}
