/*
 * Holds the fixed catalogue of indicators with the texts of their groups, and the rules for
 * writing, finding and checking indicator values. Lookups first normalize the code and then search
 * the table by index; the entry found supplies the name, the unit and, through ToDefinition, a
 * full definition. The unit in turn decides how a value is written and how large it may be, so
 * formatting and validation both depend on the table. Dated values are not kept here: callers pass
 * them in as lists or single records. Apart from the constant tables there is no shared state.
 */
#include "domain/indicators/uIndicatorCatalog.h"
#include "base/uDateTexts.h"

#include "domain/indicators/uIndicatorPeriods.h"
#include "domain/uMoney.h"

namespace {

// One row of the catalogue. The texts are plain UTF-16 literals that live as long as the program,
// so the table builds no QString at start-up; ToDefinition converts them when a definition is
// asked for.
struct TCatalogEntry {
    // Written in upper case without spaces, the form NormalizeIndicatorCode produces. A code with
    // a space in it could never be found, because the search ignores only letter case.
    const char16_t* Code;
    TIndicatorGroup Group;
    const char16_t* Name;
    // Decides the suffix and the number of decimals in FormatValue and the upper limit in
    // MaxValue, so a wrong unit changes both the display and the accepted range.
    TIndicatorUnit Unit;
    const char16_t* LegalBasis;
};

// The rows of one group stand together, in the order of the group texts further down.
// IndicatorCatalog and IndicatorDefinitionsOfGroup return definitions in exactly this order, so
// moving a row changes every list built from them. A code must appear once: the search stops at
// the first match and a second row with the same code would never be reached. The period of an
// indicator is not a column here; it is worked out from the code in ToDefinition, so a new row has
// to be considered there as well.
const TCatalogEntry Catalog[] = {
    {u"KM_SAMOCHOD_DO_900", TIndicatorGroup::igMileageRates, u"Samochód osobowy - silnik do 900 cm³", TIndicatorUnit::iuRatePerKm,
     u"§ 2 pkt 1 lit. a rozporządzenia MI z 25.03.2002"},
    {u"KM_SAMOCHOD_PONAD_900", TIndicatorGroup::igMileageRates, u"Samochód osobowy - silnik powyżej 900 cm³", TIndicatorUnit::iuRatePerKm,
     u"§ 2 pkt 1 lit. b rozporządzenia MI z 25.03.2002"},
    {u"KM_MOTOCYKL", TIndicatorGroup::igMileageRates, u"Motocykl", TIndicatorUnit::iuRatePerKm,
     u"§ 2 pkt 2 rozporządzenia MI z 25.03.2002"},
    {u"KM_MOTOROWER", TIndicatorGroup::igMileageRates, u"Motorower", TIndicatorUnit::iuRatePerKm,
     u"§ 2 pkt 3 rozporządzenia MI z 25.03.2002"},
    {u"LIMIT_KM_DO_100K", TIndicatorGroup::igMileageLimits, u"Gmina lub miasto do 100 000 mieszkańców", TIndicatorUnit::iuKilometers,
     u"§ 3 ust. 1 pkt 1 rozporządzenia MI z 25.03.2002"},
    {u"LIMIT_KM_DO_200K", TIndicatorGroup::igMileageLimits, u"Gmina lub miasto od 100 001 do 200 000 mieszkańców", TIndicatorUnit::iuKilometers,
     u"§ 3 ust. 1 pkt 2 rozporządzenia MI z 25.03.2002"},
    {u"LIMIT_KM_PONAD_200K", TIndicatorGroup::igMileageLimits, u"Gmina lub miasto powyżej 200 000 mieszkańców", TIndicatorUnit::iuKilometers,
     u"§ 3 ust. 1 pkt 3 rozporządzenia MI z 25.03.2002"},
    {u"DIETA_KRAJOWA", TIndicatorGroup::igDomesticAllowances, u"Dieta za dobę podróży krajowej", TIndicatorUnit::iuAmount,
     u"§ 7 ust. 1 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_NOCLEG_LIMIT", TIndicatorGroup::igDomesticAllowances, u"Limit zwrotu za nocleg (20-krotność diety)", TIndicatorUnit::iuAmount,
     u"§ 8 ust. 2 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_NOCLEG_RYCZALT", TIndicatorGroup::igDomesticAllowances, u"Ryczałt za nocleg (150% diety)", TIndicatorUnit::iuAmount,
     u"§ 8 ust. 3 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_DOJAZDY_RYCZALT", TIndicatorGroup::igDomesticAllowances, u"Ryczałt na dojazdy komunikacją miejscową (20% diety)", TIndicatorUnit::iuAmount,
     u"§ 4 ust. 1 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_SNIADANIE", TIndicatorGroup::igDomesticAllowances, u"Zmniejszenie diety - śniadanie", TIndicatorUnit::iuPercent,
     u"§ 7 ust. 3 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_OBIAD", TIndicatorGroup::igDomesticAllowances, u"Zmniejszenie diety - obiad", TIndicatorUnit::iuPercent,
     u"§ 7 ust. 3 rozporządzenia MPiPS z 29.01.2013"},
    {u"DIETA_KOLACJA", TIndicatorGroup::igDomesticAllowances, u"Zmniejszenie diety - kolacja", TIndicatorUnit::iuPercent,
     u"§ 7 ust. 3 rozporządzenia MPiPS z 29.01.2013"},
    {u"ZUS_EMERYTALNA", TIndicatorGroup::igZusRates, u"Składka emerytalna", TIndicatorUnit::iuPercent,
     u"Art. 22 ust. 1 pkt 1 ustawy o sus"},
    {u"ZUS_EMERYTALNA_PLATNIK", TIndicatorGroup::igZusRates, u"Składka emerytalna - część płatnika", TIndicatorUnit::iuPercent,
     u"Art. 16 ust. 1 ustawy o sus"},
    {u"ZUS_EMERYTALNA_UBEZPIECZONY", TIndicatorGroup::igZusRates, u"Składka emerytalna - część ubezpieczonego", TIndicatorUnit::iuPercent,
     u"Art. 16 ust. 1 ustawy o sus"},
    {u"ZUS_RENTOWA", TIndicatorGroup::igZusRates, u"Składki rentowe", TIndicatorUnit::iuPercent,
     u"Art. 22 ust. 1 pkt 2 ustawy o sus"},
    {u"ZUS_RENTOWA_PLATNIK", TIndicatorGroup::igZusRates, u"Składki rentowe - część płatnika", TIndicatorUnit::iuPercent,
     u"Art. 16 ust. 1b ustawy o sus"},
    {u"ZUS_RENTOWA_UBEZPIECZONY", TIndicatorGroup::igZusRates, u"Składki rentowe - część ubezpieczonego", TIndicatorUnit::iuPercent,
     u"Art. 16 ust. 1b ustawy o sus"},
    {u"ZUS_CHOROBOWA", TIndicatorGroup::igZusRates, u"Składka chorobowa", TIndicatorUnit::iuPercent,
     u"Art. 22 ust. 1 pkt 3 ustawy o sus"},
    {u"ZUS_WYPADKOWA", TIndicatorGroup::igZusRates, u"Składka wypadkowa - płatnik zgłaszający do 9 ubezpieczonych", TIndicatorUnit::iuPercent,
     u"Art. 28 ustawy o ubezpieczeniu wypadkowym"},
    {u"ZUS_FP_FS", TIndicatorGroup::igZusRates, u"Fundusz Pracy i Fundusz Solidarnościowy", TIndicatorUnit::iuPercent,
     u"Art. 104 ustawy o promocji zatrudnienia i instytucjach rynku pracy; ustawa o Funduszu Solidarnościowym"},
    {u"ZUS_FGSP", TIndicatorGroup::igZusRates, u"Fundusz Gwarantowanych Świadczeń Pracowniczych", TIndicatorUnit::iuPercent,
     u"Art. 29 ustawy o ochronie roszczeń pracowniczych w razie niewypłacalności pracodawcy"},
    {u"ZUS_FEP", TIndicatorGroup::igZusRates, u"Fundusz Emerytur Pomostowych", TIndicatorUnit::iuPercent,
     u"Art. 35 ustawy o emeryturach pomostowych"},
    {u"ZUS_ZDROWOTNA", TIndicatorGroup::igZusRates, u"Składka zdrowotna", TIndicatorUnit::iuPercent,
     u"Art. 79 ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_LINIOWY", TIndicatorGroup::igZusRates, u"Składka zdrowotna - podatek liniowy", TIndicatorUnit::iuPercent,
     u"Art. 79 ust. 1 pkt 2 ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_PODSTAWA", TIndicatorGroup::igZusBases, u"Najniższa podstawa składek przedsiębiorcy (60% prognozowanego przeciętnego wynagrodzenia)", TIndicatorUnit::iuAmount,
     u"Art. 18 ust. 8 ustawy o sus"},
    {u"ZUS_PODSTAWA_PREFERENCYJNA", TIndicatorGroup::igZusBases, u"Preferencyjna podstawa składek (30% minimalnego wynagrodzenia)", TIndicatorUnit::iuAmount,
     u"Art. 18a ustawy o sus"},
    {u"ZUS_LIMIT_ROCZNY", TIndicatorGroup::igZusBases, u"Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)", TIndicatorUnit::iuAmount,
     u"Art. 19 ust. 1 ustawy o sus"},
    {u"ZUS_MALY_ZUS_LIMIT_PRZYCHODU", TIndicatorGroup::igZusBases, u"Mały ZUS plus - limit przychodu poprzedniego roku", TIndicatorUnit::iuAmount,
     u"Art. 18c ustawy o sus"},
    {u"ZUS_ZDROWOTNA_PODSTAWA_MIN", TIndicatorGroup::igZusBases, u"Najniższa podstawa składki zdrowotnej (skala, podatek liniowy)", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2 ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", TIndicatorGroup::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie do 60 000 zł (60%)", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", TIndicatorGroup::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie do 300 000 zł (100%)", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", TIndicatorGroup::igZusBases, u"Składka zdrowotna, ryczałt - podstawa przy przychodzie powyżej 300 000 zł (180%)", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_RYCZALT_PROG_1", TIndicatorGroup::igZusBases, u"Składka zdrowotna, ryczałt - pierwszy próg przychodu", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZUS_ZDROWOTNA_RYCZALT_PROG_2", TIndicatorGroup::igZusBases, u"Składka zdrowotna, ryczałt - drugi próg przychodu", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej"},
    {u"ZASILEK_KWOTA_WOLNA_ALIMENTY", TIndicatorGroup::igZusBases, u"Kwota wolna od potrąceń z zasiłków - egzekucja alimentów (miesięcznie, netto)", TIndicatorUnit::iuAmount,
     u"Art. 141 ust. 1 pkt 1 ustawy o emeryturach i rentach z FUS"},
    {u"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", TIndicatorGroup::igZusBases, u"Kwota wolna od potrąceń z zasiłków - egzekucja innych należności (miesięcznie, netto)", TIndicatorUnit::iuAmount,
     u"Art. 141 ust. 1 pkt 2 ustawy o emeryturach i rentach z FUS"},
    {u"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", TIndicatorGroup::igZusBases, u"Podstawa składki zdrowotnej osoby na urlopie wychowawczym (finansowanej z budżetu państwa)", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 5 ustawy o świadczeniach opieki zdrowotnej"},
    {u"ODSETKI_USTAWOWE", TIndicatorGroup::igStatutoryInterest, u"Odsetki ustawowe (kapitałowe)", TIndicatorUnit::iuPercent,
     u"Art. 359 § 2 KC"},
    {u"ODSETKI_ZA_OPOZNIENIE", TIndicatorGroup::igStatutoryInterest, u"Odsetki ustawowe za opóźnienie", TIndicatorUnit::iuPercent,
     u"Art. 481 § 2 KC"},
    {u"ODSETKI_MAKSYMALNE", TIndicatorGroup::igStatutoryInterest, u"Odsetki maksymalne (kapitałowe)", TIndicatorUnit::iuPercent,
     u"Art. 359 § 2¹ KC"},
    {u"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", TIndicatorGroup::igStatutoryInterest, u"Odsetki maksymalne za opóźnienie", TIndicatorUnit::iuPercent,
     u"Art. 481 § 2¹ KC"},
    {u"ODSETKI_HANDLOWE", TIndicatorGroup::igStatutoryInterest, u"Odsetki za opóźnienie w transakcjach handlowych", TIndicatorUnit::iuPercent,
     u"Art. 4 pkt 3 lit. a ustawy o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych"},
    {u"ODSETKI_HANDLOWE_LECZNICZE", TIndicatorGroup::igStatutoryInterest, u"Odsetki w transakcjach handlowych - dłużnik będący publicznym podmiotem leczniczym", TIndicatorUnit::iuPercent,
     u"Art. 4 pkt 3 lit. b ustawy o przeciwdziałaniu nadmiernym opóźnieniom w transakcjach handlowych"},
    {u"ODSETKI_PODATKOWE", TIndicatorGroup::igTaxArrearsInterest, u"Stawka podstawowa odsetek za zwłokę", TIndicatorUnit::iuPercent,
     u"Art. 56 § 1 Ordynacji podatkowej"},
    {u"ODSETKI_PODATKOWE_OBNIZONE", TIndicatorGroup::igTaxArrearsInterest, u"Obniżona stawka odsetek za zwłokę (50%)", TIndicatorUnit::iuPercent,
     u"Art. 56a Ordynacji podatkowej"},
    {u"ODSETKI_PODATKOWE_PODWYZSZONE", TIndicatorGroup::igTaxArrearsInterest, u"Podwyższona stawka odsetek za zwłokę (150%)", TIndicatorUnit::iuPercent,
     u"Art. 56b Ordynacji podatkowej"},
    {u"ODSETKI_PODATKOWE_PROG", TIndicatorGroup::igTaxArrearsInterest, u"Próg poboru odsetek (odsetek nie pobiera się do tej kwoty)", TIndicatorUnit::iuAmount,
     u"Art. 54 § 1 pkt 5 Ordynacji podatkowej"},
    {u"PIT_SKALA_STAWKA_1", TIndicatorGroup::igIncomeTaxRates, u"Skala podatkowa - pierwsza stawka", TIndicatorUnit::iuPercent,
     u"Art. 27 ust. 1 ustawy o PIT"},
    {u"PIT_SKALA_STAWKA_2", TIndicatorGroup::igIncomeTaxRates, u"Skala podatkowa - druga stawka", TIndicatorUnit::iuPercent,
     u"Art. 27 ust. 1 ustawy o PIT"},
    {u"PIT_SKALA_PROG", TIndicatorGroup::igIncomeTaxRates, u"Skala podatkowa - próg dochodu", TIndicatorUnit::iuAmount,
     u"Art. 27 ust. 1 ustawy o PIT"},
    {u"PIT_KWOTA_WOLNA", TIndicatorGroup::igIncomeTaxRates, u"Kwota wolna od podatku", TIndicatorUnit::iuAmount,
     u"Art. 27 ust. 1 ustawy o PIT"},
    {u"PIT_KWOTA_ZMNIEJSZAJACA", TIndicatorGroup::igIncomeTaxRates, u"Kwota zmniejszająca podatek (roczna)", TIndicatorUnit::iuAmount,
     u"Art. 27 ust. 1a ustawy o PIT"},
    {u"PIT_LINIOWY", TIndicatorGroup::igIncomeTaxRates, u"Podatek liniowy", TIndicatorUnit::iuPercent,
     u"Art. 30c ust. 1 ustawy o PIT"},
    {u"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", TIndicatorGroup::igIncomeTaxRates, u"Podatek liniowy - roczny limit odliczenia składki zdrowotnej", TIndicatorUnit::iuAmount,
     u"Art. 26 ust. 1 pkt 2a ustawy o PIT"},
    {u"PIT_IP_BOX", TIndicatorGroup::igIncomeTaxRates, u"IP Box - kwalifikowany dochód z praw własności intelektualnej", TIndicatorUnit::iuPercent,
     u"Art. 30ca ustawy o PIT"},
    {u"PIT_DANINA", TIndicatorGroup::igIncomeTaxRates, u"Danina solidarnościowa", TIndicatorUnit::iuPercent,
     u"Art. 30h ust. 1 ustawy o PIT"},
    {u"PIT_DANINA_PROG", TIndicatorGroup::igIncomeTaxRates, u"Danina solidarnościowa - próg dochodów", TIndicatorUnit::iuAmount,
     u"Art. 30h ust. 1 ustawy o PIT"},
    {u"PIT_ULGI_LIMIT", TIndicatorGroup::igIncomeTaxRates, u"Ulgi dla młodych, na powrót, dla rodzin 4+ i dla seniorów - roczny limit przychodów zwolnionych", TIndicatorUnit::iuAmount,
     u"Art. 21 ust. 1 pkt 148, 152, 153 i 154 ustawy o PIT"},
    {u"PIT_RYCZALT_UMOWY", TIndicatorGroup::igIncomeTaxRates, u"Podatek zryczałtowany - umowy zlecenia i o dzieło do progu kwoty", TIndicatorUnit::iuPercent,
     u"Art. 30 ust. 1 pkt 5a ustawy o PIT"},
    {u"PIT_RYCZALT_UMOWY_PROG", TIndicatorGroup::igIncomeTaxRates, u"Podatek zryczałtowany - kwota umowy najwyżej", TIndicatorUnit::iuAmount,
     u"Art. 30 ust. 1 pkt 5a ustawy o PIT"},
    {u"RYCZALT_17", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 17%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_15", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 15%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_14", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 14%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_12_5", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 12,5%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_12", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 12%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_10", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 10%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_8_5", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 8,5%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_5_5", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 5,5%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_3", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - stawka 3%", TIndicatorUnit::iuPercent,
     u"Art. 12 ust. 1 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_NAJEM_PROG", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt od najmu prywatnego - próg przychodu dla stawki 8,5%", TIndicatorUnit::iuAmount,
     u"Art. 12 ust. 1 pkt 3 lit. a ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_LIMIT_PRZYCHODU", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt - limit przychodu poprzedniego roku (2 000 000 euro)", TIndicatorUnit::iuAmount,
     u"Art. 6 ust. 4 ustawy o zryczałtowanym podatku dochodowym"},
    {u"RYCZALT_KWARTALNY_LIMIT", TIndicatorGroup::igIncomeTaxRates, u"Ryczałt kwartalny - limit przychodu poprzedniego roku (200 000 euro)", TIndicatorUnit::iuAmount,
     u"Art. 21 ust. 1a ustawy o zryczałtowanym podatku dochodowym"},
    {u"PIT_KASOWY_LIMIT", TIndicatorGroup::igIncomeTaxRates, u"Metoda kasowa PIT - limit przychodu poprzedniego roku", TIndicatorUnit::iuAmount,
     u"Art. 14c ust. 1 ustawy o PIT"},
    {u"KUP_PRACA", TIndicatorGroup::igDeductibleCosts, u"Stosunek pracy - koszty miesięczne", TIndicatorUnit::iuAmount,
     u"Art. 22 ust. 2 pkt 1 ustawy o PIT"},
    {u"KUP_PRACA_ROCZNY_MAKS", TIndicatorGroup::igDeductibleCosts, u"Kilka stosunków pracy - koszty roczne najwyżej", TIndicatorUnit::iuAmount,
     u"Art. 22 ust. 2 pkt 3 ustawy o PIT"},
    {u"KUP_PRACA_PODWYZSZONE", TIndicatorGroup::igDeductibleCosts, u"Pracownik dojeżdżający - koszty miesięczne", TIndicatorUnit::iuAmount,
     u"Art. 22 ust. 2 pkt 2 ustawy o PIT"},
    {u"KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS", TIndicatorGroup::igDeductibleCosts, u"Pracownik dojeżdżający, kilka stosunków pracy - koszty roczne najwyżej", TIndicatorUnit::iuAmount,
     u"Art. 22 ust. 2 pkt 4 ustawy o PIT"},
    {u"KUP_ZLECENIE_DZIELO", TIndicatorGroup::igDeductibleCosts, u"Umowy zlecenia i o dzieło - koszty ryczałtowe", TIndicatorUnit::iuPercent,
     u"Art. 22 ust. 9 pkt 4 ustawy o PIT"},
    {u"KUP_PRAWA_AUTORSKIE", TIndicatorGroup::igDeductibleCosts, u"Prawa autorskie i pokrewne - koszty ryczałtowe", TIndicatorUnit::iuPercent,
     u"Art. 22 ust. 9 pkt 3 ustawy o PIT"},
    {u"KUP_PRAWA_AUTORSKIE_LIMIT", TIndicatorGroup::igDeductibleCosts, u"Prawa autorskie - roczny limit kosztów 50%", TIndicatorUnit::iuAmount,
     u"Art. 22 ust. 9a ustawy o PIT"},
    {u"VAT_ZWOLNIENIE_PODMIOTOWE", TIndicatorGroup::igVatThresholds, u"Zwolnienie podmiotowe - limit sprzedaży", TIndicatorUnit::iuAmount,
     u"Art. 113 ust. 1 ustawy o VAT"},
    {u"VAT_MALY_PODATNIK", TIndicatorGroup::igVatThresholds, u"Mały podatnik (VAT i PIT) - limit sprzedaży brutto (2 000 000 euro)", TIndicatorUnit::iuAmount,
     u"Art. 2 pkt 25 ustawy o VAT"},
    {u"VAT_SPRZEDAZ_NA_ODLEGLOSC", TIndicatorGroup::igVatThresholds, u"Sprzedaż na odległość w UE - próg (10 000 euro)", TIndicatorUnit::iuAmount,
     u"Art. 22a ustawy o VAT"},
    {u"VAT_MPP_PROG", TIndicatorGroup::igVatThresholds, u"Mechanizm podzielonej płatności - kwota faktury powyżej", TIndicatorUnit::iuAmount,
     u"Art. 108a ust. 1a ustawy o VAT"},
    {u"VAT_KASA_ZWOLNIENIE", TIndicatorGroup::igVatThresholds, u"Kasa rejestrująca - limit zwolnienia", TIndicatorUnit::iuAmount,
     u"§ 3 rozporządzenia MF w sprawie zwolnień z obowiązku prowadzenia ewidencji przy zastosowaniu kas rejestrujących"},
    {u"MINIMALNE_WYNAGRODZENIE", TIndicatorGroup::igMinimumWage, u"Minimalne wynagrodzenie miesięczne", TIndicatorUnit::iuAmount,
     u"Art. 2 ustawy o minimalnym wynagrodzeniu za pracę"},
    {u"MINIMALNA_STAWKA_GODZINOWA", TIndicatorGroup::igMinimumWage, u"Minimalna stawka godzinowa", TIndicatorUnit::iuAmount,
     u"Art. 2 ust. 3a ustawy o minimalnym wynagrodzeniu za pracę"},
    {u"PRZECIETNE_PROGNOZOWANE", TIndicatorGroup::igAverageWage, u"Prognozowane przeciętne wynagrodzenie (ustawa budżetowa)", TIndicatorUnit::iuAmount,
     u"Ustawa budżetowa; art. 18 ust. 8 ustawy o sus"},
    {u"PRZECIETNE_IV_KW_Z_ZYSKIEM", TIndicatorGroup::igAverageWage, u"Przeciętne wynagrodzenie w sektorze przedsiębiorstw w IV kwartale z wypłatami z zysku", TIndicatorUnit::iuAmount,
     u"Art. 81 ust. 2b ustawy o świadczeniach opieki zdrowotnej (komunikat Prezesa GUS)"},
    {u"PRZECIETNE_KWARTALNE", TIndicatorGroup::igAverageWage, u"Przeciętne wynagrodzenie w gospodarce narodowej w kwartale", TIndicatorUnit::iuAmount,
     u"Komunikat Prezesa GUS"},
    {u"PRZECIETNE_ROCZNE", TIndicatorGroup::igAverageWage, u"Przeciętne wynagrodzenie w gospodarce narodowej w roku", TIndicatorUnit::iuAmount,
     u"Art. 20 pkt 1 lit. a ustawy o emeryturach i rentach z FUS (komunikat Prezesa GUS)"},
};

// Counted from the array itself, so the loops and the reserve call follow the table without a
// number to maintain.
constexpr int CatalogSize = int(sizeof(Catalog) / sizeof(Catalog[0]));
// Stops the build when a row is added or removed without updating this number, which catches a row
// lost by accident in a long table.
static_assert(CatalogSize == 94);

// The three texts shown for a whole group, as opposed to the name and legal basis of a single
// indicator.
struct TGroupText {
    const char16_t* Caption;
    const char16_t* LegalBasis;
    const char16_t* Description;
};

// The position is the numeric value of TIndicatorGroup, so the rows must follow the order of that
// enum; swapping two would give groups each other's texts without any error. The array bound makes
// a surplus row a compile error, but a missing one still compiles and leaves null pointers at the
// end. A new group therefore needs its enum value, the count and its row here changed together.
const TGroupText GroupTexts[IndicatorGroupCount] = {
    {u"Stawki kilometrówki",
     u"Rozporządzenie Ministra Infrastruktury z 25 marca 2002 r. w sprawie warunków ustalania oraz sposobu "
     u"dokonywania zwrotu kosztów używania do celów służbowych samochodów osobowych, motocykli i motorowerów "
     u"niebędących własnością pracodawcy (§ 2); art. 23 ust. 1 pkt 46 ustawy o PIT.",
     u"Stawki za 1 km przebiegu pojazdu niebędącego własnością pracodawcy, używanego do celów służbowych. "
     u"Zwrot kosztów = liczba kilometrów × stawka; pracodawca może przyjąć stawkę niższą, nie wyższą. "
     u"Kwota ponad stawkę nie jest kosztem uzyskania przychodu pracodawcy i jest przychodem pracownika."},
    {u"Limity kilometrów dla miast",
     u"§ 3 rozporządzenia Ministra Infrastruktury z 25 marca 2002 r. w sprawie warunków ustalania oraz sposobu "
     u"dokonywania zwrotu kosztów używania do celów służbowych samochodów osobowych, motocykli i motorowerów "
     u"niebędących własnością pracodawcy.",
     u"Miesięczny limit kilometrów przy ryczałcie za jazdy lokalne, zależny od liczby mieszkańców gminy lub "
     u"miasta. Ryczałt = limit × stawka za 1 km, zmniejszony o 1/22 za każdy dzień nieobecności pracownika "
     u"(urlop, choroba, podróż służbowa trwająca co najmniej 8 godzin)."},
    {u"Diety w podróżach krajowych",
     u"Rozporządzenie Ministra Pracy i Polityki Społecznej z 29 stycznia 2013 r. w sprawie należności "
     u"przysługujących pracownikowi zatrudnionemu w państwowej lub samorządowej jednostce sfery budżetowej "
     u"z tytułu podróży służbowej; art. 21 ust. 1 pkt 16 ustawy o PIT.",
     u"Dieta za dobę podróży krajowej: do 8 godzin nie przysługuje, od 8 do 12 godzin - 50% diety, ponad 12 "
     u"godzin - cała dieta. Dietę zmniejsza się o 25% za śniadanie, 50% za obiad i 25% za kolację zapewnione "
     u"pracownikowi. Nocleg: zwrot według rachunku do limitu albo ryczałt 150% diety; dojazdy - ryczałt 20% "
     u"diety za dobę."},
    {u"Stawki składek ZUS",
     u"Art. 22 ustawy z 13 października 1998 r. o systemie ubezpieczeń społecznych; art. 28 ustawy o "
     u"ubezpieczeniu społecznym z tytułu wypadków przy pracy; art. 104 ustawy o promocji zatrudnienia; "
     u"ustawa o ochronie roszczeń pracowniczych; ustawa o emeryturach pomostowych; art. 79 ustawy o "
     u"świadczeniach opieki zdrowotnej.",
     u"Procent podstawy wymiaru składek. Emerytalna dzielona po połowie między płatnika i ubezpieczonego, "
     u"rentowe: 6,5% płatnik i 1,5% ubezpieczony, chorobowa w całości ubezpieczony, wypadkowa, Fundusz Pracy "
     u"z Funduszem Solidarnościowym i FGŚP w całości płatnik. Składka zdrowotna 9% podstawy pomniejszonej o "
     u"składki społeczne ubezpieczonego; nie odlicza się jej od podatku."},
    {u"Podstawy i składki ZUS",
     u"Art. 18, 18a, 18c i 19 ustawy o systemie ubezpieczeń społecznych; art. 81 ustawy o świadczeniach "
     u"opieki zdrowotnej; art. 141 ustawy o emeryturach i rentach z Funduszu Ubezpieczeń Społecznych.",
     u"Najniższe podstawy składek przedsiębiorcy (60% prognozowanego przeciętnego wynagrodzenia, "
     u"preferencyjna 30% minimalnego wynagrodzenia), roczny limit podstawy składek emerytalnej i rentowych "
     u"(30-krotność prognozowanego przeciętnego wynagrodzenia - po jego przekroczeniu składek tych się nie "
     u"pobiera), podstawy składki zdrowotnej przedsiębiorców oraz kwoty wolne od potrąceń z zasiłków."},
    {u"Odsetki ustawowe",
     u"Art. 359 § 2-2¹ i art. 481 § 2-2¹ Kodeksu cywilnego (obwieszczenia Ministra Sprawiedliwości); art. 4 "
     u"pkt 3, art. 10 i art. 11c ustawy z 8 marca 2013 r. o przeciwdziałaniu nadmiernym opóźnieniom w "
     u"transakcjach handlowych (obwieszczenia ministra właściwego do spraw gospodarki).",
     u"Odsetki ustawowe (kapitałowe) = stopa referencyjna NBP + 3,5 p.p.; za opóźnienie = stopa referencyjna "
     u"+ 5,5 p.p.; maksymalne - dwukrotność odsetek ustawowych (kapitałowych lub za opóźnienie). Zmiana od "
     u"dnia zmiany stopy referencyjnej. Transakcje handlowe: stopa referencyjna z 1 stycznia lub 1 lipca + "
     u"10 p.p. (dłużnik - podmiot publiczny będący podmiotem leczniczym: + 8 p.p.), stała przez półrocze, "
     u"oraz rekompensata 40, 70 lub 100 euro. Do obliczenia: kwota, termin zapłaty, dzień zapłaty i stawka "
     u"w każdym dniu opóźnienia."},
    {u"Odsetki od zaległości podatkowych",
     u"Art. 53, art. 54 § 1 pkt 5, art. 56, 56a, 56b i art. 63 § 1 Ordynacji podatkowej (obwieszczenia "
     u"Ministra Finansów); art. 23 ustawy o systemie ubezpieczeń społecznych (zaległe składki).",
     u"Stawka podstawowa = 200% podstawowej stopy oprocentowania kredytu lombardowego NBP + 2%, nie mniej niż "
     u"8%; obniżona (50%) - korekta deklaracji w ciągu 6 miesięcy od terminu płatności i zapłata zaległości w "
     u"ciągu 7 dni od korekty; podwyższona (150%) - VAT i akcyza, zaległość ujawniona przez organ (art. 56b). "
     u"Odsetki = kwota × dni zwłoki × stawka / 365, zaokrąglone do pełnych złotych; nie pobiera się ich, gdy "
     u"nie przekraczają progu (8,70 zł - trzykrotność opłaty za list polecony). Zmiana stawki od dnia zmiany "
     u"stopy lombardowej. Te same stawki - zaległe składki ZUS."},
    {u"Stawki podatku dochodowego",
     u"Art. 27, 30, 30c, 30ca i 30h ustawy z 26 lipca 1991 r. o podatku dochodowym od osób fizycznych; "
     u"art. 12 ustawy o zryczałtowanym podatku dochodowym od niektórych przychodów osiąganych przez osoby "
     u"fizyczne.",
     u"Skala podatkowa: 12% do progu dochodu, 32% od nadwyżki; kwota zmniejszająca podatek rocznie (1/12 "
     u"miesięcznie przy oświadczeniu PIT-2). Zaliczka od umowy zlecenia i o dzieło - 12% dochodu; umowy do "
     u"kwoty progu - podatek zryczałtowany od przychodu. Ulgi dla młodych, na powrót, dla rodzin 4+ i dla "
     u"seniorów zwalniają przychód do wspólnego rocznego limitu. Stawki ryczałtu od przychodów ewidencjonowanych "
     u"i limity przychodu poprzedniego roku."},
    {u"Koszty uzyskania przychodu",
     u"Art. 22 ust. 2, 9 i 9a ustawy z 26 lipca 1991 r. o podatku dochodowym od osób fizycznych.",
     u"Pracownik: koszty miesięczne w stałej kwocie, wyższe dla dojeżdżającego spoza miejscowości zakładu, "
     u"przy kilku stosunkach pracy najwyżej kwota roczna. Umowy zlecenia i o dzieło: 20% przychodu "
     u"pomniejszonego o składki społeczne. Prawa autorskie: 50% tej części przychodu, łącznie w roku najwyżej "
     u"do limitu; po jego przekroczeniu ta część przychodu nie ma kosztów."},
    {u"Progi podatku VAT",
     u"Art. 2 pkt 25, art. 22a, art. 108a i art. 113 ustawy z 11 marca 2004 r. o podatku od towarów i usług; "
     u"rozporządzenie Ministra Finansów w sprawie zwolnień z obowiązku prowadzenia ewidencji przy zastosowaniu "
     u"kas rejestrujących.",
     u"Limity sprzedaży decydujące o zwolnieniu podmiotowym z VAT, o statusie małego podatnika, o miejscu "
     u"opodatkowania sprzedaży na odległość w Unii Europejskiej, o obowiązku podzielonej płatności oraz o "
     u"zwolnieniu z ewidencji na kasie rejestrującej. Kwoty w euro przelicza się po kursie NBP z pierwszego "
     u"dnia roboczego października poprzedniego roku, w zaokrągleniu do 1000 zł."},
    {u"Wynagrodzenia minimalne",
     u"Art. 2 ustawy z 10 października 2002 r. o minimalnym wynagrodzeniu za pracę; rozporządzenia Rady "
     u"Ministrów w sprawie wysokości minimalnego wynagrodzenia za pracę oraz minimalnej stawki godzinowej.",
     u"Minimalne wynagrodzenie pełnego etatu (proporcjonalnie mniej przy niepełnym) i minimalna stawka za "
     u"każdą godzinę wykonania umowy zlecenia. Od minimalnego wynagrodzenia zależą m.in. kwota wolna od "
     u"potrąceń, składka na Fundusz Pracy, preferencyjna podstawa składek i tytuły ubezpieczeń umów zlecenia."},
    {u"Wynagrodzenia przeciętne",
     u"Ustawa budżetowa (prognozowane przeciętne wynagrodzenie); komunikaty Prezesa Głównego Urzędu "
     u"Statystycznego ogłaszane w Monitorze Polskim.",
     u"Prognozowane przeciętne wynagrodzenie wyznacza najniższą podstawę składek przedsiębiorcy i roczny limit "
     u"podstawy składek emerytalnej i rentowych. Przeciętne wynagrodzenie w sektorze przedsiębiorstw w IV "
     u"kwartale z wypłatami z zysku - podstawy składki zdrowotnej ryczałtowców; przeciętne kwartalne i roczne - "
     u"limity dorabiania emerytów i rencistów oraz inne świadczenia."},
};

// Builds a definition that owns its strings, so callers may change or keep it without touching the
// table.
TIndicatorDefinition ToDefinition(const TCatalogEntry& e)
{
    TIndicatorDefinition d = NewIndicatorDefinition(QString::fromUtf16(e.Code), e.Group, QString::fromUtf16(e.Name),
                                                    e.Unit, QString::fromUtf16(e.LegalBasis));
    // Taken from the code already stored in the definition, hence after the line that creates it.
    // NewIndicatorDefinition knows nothing of periods, and a definition made only with it keeps
    // the default one.
    d.Period = IndicatorPeriodOf(d.Code);
    return d;
}

// Returns the position in Catalog or -1. It walks the table from the start, which is enough for
// under a hundred rows. The caller must have removed the spaces: the comparison forgives letter
// case but not blanks, so "kup_praca" is found and "KUP PRACA" is not.
int CatalogIndexOf(const QString& normalizedCode)
{
    for (int i = 0; i < CatalogSize; ++i) {
        if (normalizedCode.compare(QStringView(Catalog[i].Code), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One place for the date format, so Describe and the validation message write dates alike.
QString DayText(const QDate& date)
{
    return FormatAppDate(date);
}

}  // namespace

// Gives the default settings, the same that FormatIndicatorNumber creates for itself, so other
// code can use the separators seen in formatted values.
TIndicatorFormatSettings IndicatorFormatSettings()
{
    return TIndicatorFormatSettings();
}

// Writes a value with between minDecimals and maxDecimals decimals, working on the scaled integer
// so that no floating-point error comes in. The steps are rounding, splitting into whole and
// fractional digits, dropping spare zeros and joining. For 1234.5 with limits 2 and 4 the raw
// value is 12345000, the whole part 1234 and the fraction "5000", which is shortened to "50". With
// grouping the whole part also gets the thousand separator.
QString FormatIndicatorNumber(Currency value, bool grouped, int minDecimals, int maxDecimals)
{
    const TIndicatorFormatSettings fs;
    // The raw value has four decimals, so neither limit can go beyond 4. The minimum is settled
    // first because it is the lower bound for the maximum: a request for 3 and 1 gives 3 and 3.
    minDecimals = qBound(0, minDecimals, 4);
    maxDecimals = qBound(minDecimals, maxDecimals, 4);
    // The raw size of the last decimal shown: 1 for four decimals, 100 for two, 10000 for none.
    // With 1 there is nothing to round and the block below is skipped.
    qint64 unit = 1;
    for (int k = maxDecimals; k < 4; ++k)
        unit *= 10;
    // Round half away from zero to the last decimal shown.
    qint64 raw = value.raw();
    if (unit > 1) {
        // The remainder has the sign of the value, so subtracting it moves towards zero and each
        // sign needs its own test. With two decimals 12350 leaves 50, goes down to 12300 and up to
        // 12400, so 1.235 becomes 1.24; -12350 becomes -12400 in the same way.
        const qint64 r = raw % unit;
        raw -= r;
        if (r * 2 >= unit)
            raw += unit;
        else if (r * 2 <= -unit)
            raw -= unit;
    }
    // Read after rounding, so a small negative value that rounds to zero gets no minus sign: raw
    // -40 with two decimals becomes 0.
    const bool negative = raw < 0;
    // Adding one before the negation keeps the lowest qint64 from overflowing, since its positive
    // counterpart does not fit in the signed type. For -5 this gives -(-4) + 1 = 5.
    const quint64 a = negative ? quint64(-(raw + 1)) + 1 : quint64(raw);
    const QString units = QString::number(a / quint64(Currency::Scale));
    // The padding restores leading zeros lost in the number: a remainder of 500 must read "0500",
    // not "500". Cutting to maxDecimals loses nothing, because rounding has already made the
    // digits after it zero.
    QString frac = QString::number(a % quint64(Currency::Scale)).rightJustified(4, u'0').left(maxDecimals);
    // Removes zeros from the end but never goes below minDecimals, so 2.45 stays "45", 2.4 keeps
    // "40" and 0.8358 keeps all four digits.
    while (frac.size() > minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    QString text;
    if (grouped) {
        text = GroupThousands(units, fs.ThousandSeparator);
    } else {
        text = units;
    }
    // With minDecimals 0 a whole number has no fraction left, and then the separator is left out
    // too.
    if (!frac.isEmpty())
        text += fs.DecimalSeparator + frac;
    return negative ? u'-' + text : text;
}

// The group is clamped to the table, here and in the two methods below, so a number outside the
// enum, for example from a cast, gives the text of the first or last group instead of reading past
// the array.
QString TIndicatorGroupHelper::Caption(TIndicatorGroup g)
{
    const int i = qBound(0, static_cast<int>(g), IndicatorGroupCount - 1);
    return QString::fromUtf16(GroupTexts[i].Caption);
}

QString TIndicatorGroupHelper::LegalBasis(TIndicatorGroup g)
{
    const int i = qBound(0, static_cast<int>(g), IndicatorGroupCount - 1);
    return QString::fromUtf16(GroupTexts[i].LegalBasis);
}

QString TIndicatorGroupHelper::Description(TIndicatorGroup g)
{
    const int i = qBound(0, static_cast<int>(g), IndicatorGroupCount - 1);
    return QString::fromUtf16(GroupTexts[i].Description);
}

// An unknown unit gives an empty string. There is no default branch, which lets a compiler that
// checks enum switches point out a unit added later.
QString TIndicatorUnitHelper::Symbol(TIndicatorUnit u)
{
    switch (u) {
    case TIndicatorUnit::iuAmount: return QStringLiteral("zł");
    case TIndicatorUnit::iuPercent: return QStringLiteral("%");
    case TIndicatorUnit::iuRatePerKm: return QStringLiteral("zł/km");
    case TIndicatorUnit::iuKilometers: return QStringLiteral("km");
    }
    return QString();
}

// Amounts and kilometres have their thousands grouped, percentages and rates per kilometre do not.
// All but kilometres show at least two decimals, so a contribution of 9 is written with "00" after
// the separator, while a limit of 300 reads "300 km". Up to four decimals are kept, so a rate such
// as 0.8358 is not shortened.
QString TIndicatorUnitHelper::FormatValue(TIndicatorUnit u, Currency value)
{
    switch (u) {
    case TIndicatorUnit::iuAmount: return FormatIndicatorNumber(value, true, 2, 4) + QStringLiteral(" zł");
    case TIndicatorUnit::iuPercent: return FormatIndicatorNumber(value, false, 2, 4) + QStringLiteral("%");
    case TIndicatorUnit::iuRatePerKm: return FormatIndicatorNumber(value, false, 2, 4) + QStringLiteral(" zł/km");
    case TIndicatorUnit::iuKilometers: return FormatIndicatorNumber(value, true, 0, 4) + QStringLiteral(" km");
    }
    // Reached only by a value outside the enum; it is written like an amount but without a suffix.
    return FormatIndicatorNumber(value, true, 2, 4);
}

// The largest value ValidateIndicatorValue accepts, itself included. These are broad bounds that
// catch typing errors such as a missing decimal separator; they are not the legal limits of the
// indicators.
Currency TIndicatorUnitHelper::MaxValue(TIndicatorUnit u)
{
    switch (u) {
    case TIndicatorUnit::iuAmount: return Currency::fromInt(100000000);
    case TIndicatorUnit::iuPercent: return Currency::fromInt(100);
    case TIndicatorUnit::iuRatePerKm: return Currency::fromInt(100);
    case TIndicatorUnit::iuKilometers: return Currency::fromInt(100000);
    }
    return Currency::fromInt(100000000);
}

// The code is the enum value plus one, so 0 never stands for a source. FromCode is written out
// separately, and the two agree only while isCatalog is 0 and isManual is 1; reordering the enum
// would break the round trip.
int TIndicatorSourceHelper::Code(TIndicatorSource s)
{
    return static_cast<int>(s) + 1;
}

// Every source other than isManual gets the second caption, so a source added to the enum would
// show it too until it has its own branch.
QString TIndicatorSourceHelper::Caption(TIndicatorSource s)
{
    return s == TIndicatorSource::isManual ? QStringLiteral("Ręczny") : QStringLiteral("Qir");
}

// Accepts exactly 1 and 2. Any other number, 0 and 3 included, raises EIndicatorError rather than
// being taken for one of the known sources.
TIndicatorSource TIndicatorSourceHelper::FromCode(int code)
{
    if (code == 1)
        return TIndicatorSource::isCatalog;
    if (code == 2)
        return TIndicatorSource::isManual;
    throw EIndicatorError(QStringLiteral("Nieznane źródło wartości wskaźnika (kod %1).").arg(code));
}

// The first day accepted as the start of a value. The validation uses it both for the test and for
// the range quoted in its message, so changing it here keeps the two in line.
QDate IndicatorMinValidFrom()
{
    return QDate(1990, 1, 1);
}

// The last day accepted, inclusive; future starts are allowed so that announced values can be
// entered ahead of time.
QDate IndicatorMaxValidFrom()
{
    return QDate(2099, 12, 31);
}

// Builds a new list on each call, with a period lookup and string conversions for every row. Code
// that needs it repeatedly should keep the result, and changes made to the list do not reach the
// catalogue.
TIndicatorDefinitions IndicatorCatalog()
{
    TIndicatorDefinitions list;
    list.reserve(CatalogSize);
    for (const TCatalogEntry& e : Catalog)
        list.append(ToDefinition(e));
    return list;
}

// Goes through the whole table rather than a range of it, so the result would stay complete even
// if the rows of a group were not next to each other. A group without rows gives an empty list.
TIndicatorDefinitions IndicatorDefinitionsOfGroup(TIndicatorGroup group)
{
    TIndicatorDefinitions list;
    for (const TCatalogEntry& e : Catalog) {
        if (e.Group == group)
            list.append(ToDefinition(e));
    }
    return list;
}

// Accepts the code in any letter case and with spaces. The output is overwritten either way: on
// failure it becomes an empty definition, so a variable reused in a loop cannot keep the previous
// indicator.
bool FindIndicatorDefinition(const QString& code, TIndicatorDefinition& definition)
{
    const int i = CatalogIndexOf(NormalizeIndicatorCode(code));
    if (i < 0) {
        definition = TIndicatorDefinition();
        return false;
    }
    definition = ToDefinition(Catalog[i]);
    return true;
}

// Gives the one form in which codes are compared: " kup_ praca " becomes "KUP_PRACA". Plain spaces
// go everywhere, also inside the code, while the other blanks TrimBlanks knows are removed only at
// the ends. Doing it twice changes nothing, so callers need not know whether a code is already
// normalized.
QString NormalizeIndicatorCode(const QString& code)
{
    QString s = code;
    s.remove(u' ');
    return TrimBlanks(s).toUpper();
}

// Stores the parts as given: the code is not normalized, and nothing checks that it exists in the
// catalogue or is unique.
TIndicatorDefinition NewIndicatorDefinition(const QString& code, TIndicatorGroup group, const QString& name,
                                            TIndicatorUnit unit, const QString& legalBasis)
{
    TIndicatorDefinition d;
    d.Code = code;
    d.Group = group;
    d.Name = name;
    d.UnitKind = unit;
    d.LegalBasis = legalBasis;
    return d;
}

// Position of the first definition with the code, or -1. Only the code searched for is normalized;
// those in the list are compared as they are, ignoring case, so an entry with a space in its code
// is not found.
qsizetype TIndicatorDefinitionArrayHelper::IndexOf(const TIndicatorDefinitions& list, const QString& code)
{
    const QString normalized = NormalizeIndicatorCode(code);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].Code.compare(normalized, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns a cleaned copy and leaves the argument, the date and the value alone. It belongs before
// ValidateIndicatorValue, which does not trim: without it a code of blanks is reported as unknown
// instead of not chosen, and blanks around the legal act count towards its length.
TIndicatorValue TIndicatorValueHelper::Normalized(const TIndicatorValue& v)
{
    TIndicatorValue r = v;
    r.Code = NormalizeIndicatorCode(v.Code);
    r.LegalAct = TrimBlanks(v.LegalAct);
    r.EnteredBy = TrimBlanks(v.EnteredBy);
    return r;
}

// The unit is not part of a value, so it is looked up through the code. An unknown code still
// gives a readable number, grouped and with two to four decimals but no suffix.
QString TIndicatorValueHelper::ValueText(const TIndicatorValue& v)
{
    const int i = CatalogIndexOf(NormalizeIndicatorCode(v.Code));
    if (i < 0)
        return FormatIndicatorNumber(v.Value, true, 2, 4);
    return TIndicatorUnitHelper::FormatValue(Catalog[i].Unit, v.Value);
}

// One line for messages: name, value with unit, first day. For a code outside the catalogue the
// code itself stands in for the name.
QString TIndicatorValueHelper::Describe(const TIndicatorValue& v)
{
    const int i = CatalogIndexOf(NormalizeIndicatorCode(v.Code));
    const QString name = i < 0 ? v.Code : QString::fromUtf16(Catalog[i].Name);
    // The three texts go in with a single arg call, which fills all the markers at once; chained
    // calls could take a percent sign with a digit inside a name for another marker.
    return QStringLiteral("%1: %2 od %3").arg(name, ValueText(v), DayText(v.ValidFrom));
}

// Finds the value in force on a date: of the rows with the code, the one with the latest ValidFrom
// that is not after the date. With rows from 1 January and 1 July, 30 June gives the January row
// and 1 July already the July one. The list may be in any order, because every row is looked at.
// Before the first start nothing is found.
bool TIndicatorValueArrayHelper::TryFindValidAt(const TIndicatorValues& list, const QString& code,
                                                const QDate& date, TIndicatorValue& value)
{
    const QString normalized = NormalizeIndicatorCode(code);
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TIndicatorValue& v = list[i];
        // Rows that start later are skipped, but the start day itself counts. Only the searched
        // code was normalized, so the codes in the list must not contain spaces.
        if (v.Code.compare(normalized, Qt::CaseInsensitive) != 0 || v.ValidFrom > date)
            continue;
        // The strict comparison keeps the earlier row in the list when two have the same code and
        // start day. The test for found below zero comes first, since list[found] may not be read
        // before a row was chosen.
        if (found < 0 || v.ValidFrom > list[found].ValidFrom)
            found = i;
    }
    // The output is reset when nothing matches, so the caller never sees a value left from an
    // earlier call; the result tells the two cases apart.
    value = found < 0 ? TIndicatorValue() : list[found];
    return found >= 0;
}

// Checks one value and stops at the first problem, putting a text for the user in message. On
// success the message is empty, since it is cleared at the start. It looks at this record alone: a
// second value with the same code and day is not noticed here.
bool ValidateIndicatorValue(const TIndicatorValue& value, QString& message)
{
    message.clear();
    if (value.Code.isEmpty()) {
        message = QStringLiteral("Wybierz wskaźnik.");
        return false;
    }
    TIndicatorDefinition def;
    // Comes before the checks of the value, which need the definition for the name in their
    // messages and for the unit that sets the limit.
    if (!FindIndicatorDefinition(value.Code, def)) {
        message = QStringLiteral("Nieznany wskaźnik \"%1\".").arg(value.Code);
        return false;
    }
    // Validity is tested on its own first, because an empty date has no place in the range. Both
    // end days are accepted.
    if (!value.ValidFrom.isValid() || value.ValidFrom < IndicatorMinValidFrom()
        || value.ValidFrom > IndicatorMaxValidFrom()) {
        message = QStringLiteral("Podaj datę, od której obowiązuje wartość (%1 - %2).")
                      .arg(DayText(IndicatorMinValidFrom()), DayText(IndicatorMaxValidFrom()));
        return false;
    }
    // Zero is refused along with negative values, so an indicator that no longer applies cannot be
    // expressed by entering 0.
    if (value.Value <= Currency()) {
        message = QStringLiteral("Wartość wskaźnika \"%1\" musi być większa od zera.").arg(def.Name);
        return false;
    }
    // The limit depends on the unit of the indicator: for a percentage 100 passes and 100.01 does
    // not, while an amount may go up to 100 000 000. The message writes the limit in the same
    // unit.
    const Currency max = TIndicatorUnitHelper::MaxValue(def.UnitKind);
    if (value.Value > max) {
        message = QStringLiteral("Wartość wskaźnika \"%1\" nie może przekraczać %2.")
                      .arg(def.Name, TIndicatorUnitHelper::FormatValue(def.UnitKind, max));
        return false;
    }
    // The length is counted in UTF-16 units, as QString does, and exactly 200 still passes. The
    // number stands both in the test and in the message argument, so the two have to be changed
    // together.
    if (value.LegalAct.size() > 200) {
        message = QStringLiteral("Akt prawny może mieć najwyżej %1 znaków.").arg(200);
        return false;
    }
    // The same kind of test with a limit of 100. An empty name passes, as does an empty legal act
    // above, so both fields are optional here.
    if (value.EnteredBy.size() > 100) {
        message = QStringLiteral("Nazwa użytkownika może mieć najwyżej %1 znaków.").arg(100);
        return false;
    }
    return true;
}
