#pragma once
// Indicators: every rate, limit and amount the calculations read is a code
// with dated values, each valid from its day until the next value of the same
// code. This module holds the shared records, the catalogue of the codes the
// program knows (94 codes in 12 groups), the canonical form of a code, the
// display of values, their validation and the choice of the value valid on a
// day among values held in memory. Nothing here touches storage.

#include "base/uCurrency.h"
#include "base/uException.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class EIndicatorError : public Exception { using Exception::Exception; };

enum class TIndicatorGroup {
    igMileageRates, igMileageLimits, igDomesticAllowances, igZusRates, igZusBases, igStatutoryInterest,
    igTaxArrearsInterest, igIncomeTaxRates, igDeductibleCosts, igVatThresholds, igMinimumWage, igAverageWage
};
inline constexpr int IndicatorGroupCount = 12;

enum class TIndicatorUnit { iuAmount, iuPercent, iuRatePerKm, iuKilometers };

// Database codes 1 (catalogue, "Qir") and 2 (entered by hand, "Ręczny").
enum class TIndicatorSource { isCatalog, isManual };

// How the law sets a code anew. Most codes keep a value until an act
// changes it (Months 0); the others get a value for each period: a year from
// a fixed month of it, a half-year or a quarter. A period's value is due on
// its first day, or DueAfterMonths later for an average announced after the
// period it describes.
struct TIndicatorPeriod {
    int Months = 0;          // 0 (not periodic), 12, 6 or 3
    int FirstMonth = 1;      // the month a year's first period starts (1..12)
    int DueAfterMonths = 0;
};

struct TIndicatorDefinition {
    QString Code;
    TIndicatorGroup Group = TIndicatorGroup::igMileageRates;
    QString Name;
    TIndicatorUnit UnitKind = TIndicatorUnit::iuAmount;
    QString LegalBasis;
    // Filled from the catalogue's table of periods (uIndicatorPeriods).
    TIndicatorPeriod Period;
};

struct TIndicatorValue {
    qint32 Id = 0;
    QString Code;
    QDate ValidFrom;
    Currency Value;
    TIndicatorSource Source = TIndicatorSource::isCatalog;
    QString LegalAct;       // at most 200 characters
    QString EnteredBy;      // at most 100 characters; empty for catalogue values
    QDateTime EnteredAt;    // invalid when absent
};

using TIndicatorDefinitions = QList<TIndicatorDefinition>;
using TIndicatorValues = QList<TIndicatorValue>;

// The codes of the catalogue, as the calculations name them.
namespace IndicatorCodes {
inline const QString KM_SAMOCHOD_DO_900 = QStringLiteral("KM_SAMOCHOD_DO_900");
inline const QString KM_SAMOCHOD_PONAD_900 = QStringLiteral("KM_SAMOCHOD_PONAD_900");
inline const QString KM_MOTOCYKL = QStringLiteral("KM_MOTOCYKL");
inline const QString KM_MOTOROWER = QStringLiteral("KM_MOTOROWER");
inline const QString LIMIT_KM_DO_100K = QStringLiteral("LIMIT_KM_DO_100K");
inline const QString LIMIT_KM_DO_200K = QStringLiteral("LIMIT_KM_DO_200K");
inline const QString LIMIT_KM_PONAD_200K = QStringLiteral("LIMIT_KM_PONAD_200K");
inline const QString DIETA_KRAJOWA = QStringLiteral("DIETA_KRAJOWA");
inline const QString DIETA_NOCLEG_LIMIT = QStringLiteral("DIETA_NOCLEG_LIMIT");
inline const QString DIETA_NOCLEG_RYCZALT = QStringLiteral("DIETA_NOCLEG_RYCZALT");
inline const QString DIETA_DOJAZDY_RYCZALT = QStringLiteral("DIETA_DOJAZDY_RYCZALT");
inline const QString DIETA_SNIADANIE = QStringLiteral("DIETA_SNIADANIE");
inline const QString DIETA_OBIAD = QStringLiteral("DIETA_OBIAD");
inline const QString DIETA_KOLACJA = QStringLiteral("DIETA_KOLACJA");
inline const QString ZUS_EMERYTALNA = QStringLiteral("ZUS_EMERYTALNA");
inline const QString ZUS_EMERYTALNA_PLATNIK = QStringLiteral("ZUS_EMERYTALNA_PLATNIK");
inline const QString ZUS_EMERYTALNA_UBEZPIECZONY = QStringLiteral("ZUS_EMERYTALNA_UBEZPIECZONY");
inline const QString ZUS_RENTOWA = QStringLiteral("ZUS_RENTOWA");
inline const QString ZUS_RENTOWA_PLATNIK = QStringLiteral("ZUS_RENTOWA_PLATNIK");
inline const QString ZUS_RENTOWA_UBEZPIECZONY = QStringLiteral("ZUS_RENTOWA_UBEZPIECZONY");
inline const QString ZUS_CHOROBOWA = QStringLiteral("ZUS_CHOROBOWA");
inline const QString ZUS_WYPADKOWA = QStringLiteral("ZUS_WYPADKOWA");
inline const QString ZUS_FP_FS = QStringLiteral("ZUS_FP_FS");
inline const QString ZUS_FGSP = QStringLiteral("ZUS_FGSP");
inline const QString ZUS_FEP = QStringLiteral("ZUS_FEP");
inline const QString ZUS_ZDROWOTNA = QStringLiteral("ZUS_ZDROWOTNA");
inline const QString ZUS_ZDROWOTNA_LINIOWY = QStringLiteral("ZUS_ZDROWOTNA_LINIOWY");
inline const QString ZUS_PODSTAWA = QStringLiteral("ZUS_PODSTAWA");
inline const QString ZUS_PODSTAWA_PREFERENCYJNA = QStringLiteral("ZUS_PODSTAWA_PREFERENCYJNA");
inline const QString ZUS_LIMIT_ROCZNY = QStringLiteral("ZUS_LIMIT_ROCZNY");
inline const QString ZUS_MALY_ZUS_LIMIT_PRZYCHODU = QStringLiteral("ZUS_MALY_ZUS_LIMIT_PRZYCHODU");
inline const QString ZUS_ZDROWOTNA_PODSTAWA_MIN = QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_MIN");
inline const QString ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1 = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1");
inline const QString ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2 = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2");
inline const QString ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3 = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3");
inline const QString ZUS_ZDROWOTNA_RYCZALT_PROG_1 = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PROG_1");
inline const QString ZUS_ZDROWOTNA_RYCZALT_PROG_2 = QStringLiteral("ZUS_ZDROWOTNA_RYCZALT_PROG_2");
inline const QString ZASILEK_KWOTA_WOLNA_ALIMENTY = QStringLiteral("ZASILEK_KWOTA_WOLNA_ALIMENTY");
inline const QString ZASILEK_KWOTA_WOLNA_EGZEKUCJA = QStringLiteral("ZASILEK_KWOTA_WOLNA_EGZEKUCJA");
inline const QString ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY = QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY");
inline const QString ODSETKI_USTAWOWE = QStringLiteral("ODSETKI_USTAWOWE");
inline const QString ODSETKI_ZA_OPOZNIENIE = QStringLiteral("ODSETKI_ZA_OPOZNIENIE");
inline const QString ODSETKI_MAKSYMALNE = QStringLiteral("ODSETKI_MAKSYMALNE");
inline const QString ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE = QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE");
inline const QString ODSETKI_HANDLOWE = QStringLiteral("ODSETKI_HANDLOWE");
inline const QString ODSETKI_HANDLOWE_LECZNICZE = QStringLiteral("ODSETKI_HANDLOWE_LECZNICZE");
inline const QString ODSETKI_PODATKOWE = QStringLiteral("ODSETKI_PODATKOWE");
inline const QString ODSETKI_PODATKOWE_OBNIZONE = QStringLiteral("ODSETKI_PODATKOWE_OBNIZONE");
inline const QString ODSETKI_PODATKOWE_PODWYZSZONE = QStringLiteral("ODSETKI_PODATKOWE_PODWYZSZONE");
inline const QString ODSETKI_PODATKOWE_PROG = QStringLiteral("ODSETKI_PODATKOWE_PROG");
inline const QString PIT_SKALA_STAWKA_1 = QStringLiteral("PIT_SKALA_STAWKA_1");
inline const QString PIT_SKALA_STAWKA_2 = QStringLiteral("PIT_SKALA_STAWKA_2");
inline const QString PIT_SKALA_PROG = QStringLiteral("PIT_SKALA_PROG");
inline const QString PIT_KWOTA_WOLNA = QStringLiteral("PIT_KWOTA_WOLNA");
inline const QString PIT_KWOTA_ZMNIEJSZAJACA = QStringLiteral("PIT_KWOTA_ZMNIEJSZAJACA");
inline const QString PIT_LINIOWY = QStringLiteral("PIT_LINIOWY");
inline const QString PIT_LINIOWY_LIMIT_ZDROWOTNEJ = QStringLiteral("PIT_LINIOWY_LIMIT_ZDROWOTNEJ");
inline const QString PIT_IP_BOX = QStringLiteral("PIT_IP_BOX");
inline const QString PIT_DANINA = QStringLiteral("PIT_DANINA");
inline const QString PIT_DANINA_PROG = QStringLiteral("PIT_DANINA_PROG");
inline const QString PIT_ULGI_LIMIT = QStringLiteral("PIT_ULGI_LIMIT");
inline const QString PIT_RYCZALT_UMOWY = QStringLiteral("PIT_RYCZALT_UMOWY");
inline const QString PIT_RYCZALT_UMOWY_PROG = QStringLiteral("PIT_RYCZALT_UMOWY_PROG");
inline const QString RYCZALT_17 = QStringLiteral("RYCZALT_17");
inline const QString RYCZALT_15 = QStringLiteral("RYCZALT_15");
inline const QString RYCZALT_14 = QStringLiteral("RYCZALT_14");
inline const QString RYCZALT_12_5 = QStringLiteral("RYCZALT_12_5");
inline const QString RYCZALT_12 = QStringLiteral("RYCZALT_12");
inline const QString RYCZALT_10 = QStringLiteral("RYCZALT_10");
inline const QString RYCZALT_8_5 = QStringLiteral("RYCZALT_8_5");
inline const QString RYCZALT_5_5 = QStringLiteral("RYCZALT_5_5");
inline const QString RYCZALT_3 = QStringLiteral("RYCZALT_3");
inline const QString RYCZALT_NAJEM_PROG = QStringLiteral("RYCZALT_NAJEM_PROG");
inline const QString RYCZALT_LIMIT_PRZYCHODU = QStringLiteral("RYCZALT_LIMIT_PRZYCHODU");
inline const QString RYCZALT_KWARTALNY_LIMIT = QStringLiteral("RYCZALT_KWARTALNY_LIMIT");
inline const QString PIT_KASOWY_LIMIT = QStringLiteral("PIT_KASOWY_LIMIT");
inline const QString KUP_PRACA = QStringLiteral("KUP_PRACA");
inline const QString KUP_PRACA_ROCZNY_MAKS = QStringLiteral("KUP_PRACA_ROCZNY_MAKS");
inline const QString KUP_PRACA_PODWYZSZONE = QStringLiteral("KUP_PRACA_PODWYZSZONE");
inline const QString KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS = QStringLiteral("KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS");
inline const QString KUP_ZLECENIE_DZIELO = QStringLiteral("KUP_ZLECENIE_DZIELO");
inline const QString KUP_PRAWA_AUTORSKIE = QStringLiteral("KUP_PRAWA_AUTORSKIE");
inline const QString KUP_PRAWA_AUTORSKIE_LIMIT = QStringLiteral("KUP_PRAWA_AUTORSKIE_LIMIT");
inline const QString VAT_ZWOLNIENIE_PODMIOTOWE = QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE");
inline const QString VAT_MALY_PODATNIK = QStringLiteral("VAT_MALY_PODATNIK");
inline const QString VAT_SPRZEDAZ_NA_ODLEGLOSC = QStringLiteral("VAT_SPRZEDAZ_NA_ODLEGLOSC");
inline const QString VAT_MPP_PROG = QStringLiteral("VAT_MPP_PROG");
inline const QString VAT_KASA_ZWOLNIENIE = QStringLiteral("VAT_KASA_ZWOLNIENIE");
inline const QString MINIMALNE_WYNAGRODZENIE = QStringLiteral("MINIMALNE_WYNAGRODZENIE");
inline const QString MINIMALNA_STAWKA_GODZINOWA = QStringLiteral("MINIMALNA_STAWKA_GODZINOWA");
inline const QString PRZECIETNE_PROGNOZOWANE = QStringLiteral("PRZECIETNE_PROGNOZOWANE");
inline const QString PRZECIETNE_IV_KW_Z_ZYSKIEM = QStringLiteral("PRZECIETNE_IV_KW_Z_ZYSKIEM");
inline const QString PRZECIETNE_KWARTALNE = QStringLiteral("PRZECIETNE_KWARTALNE");
inline const QString PRZECIETNE_ROCZNE = QStringLiteral("PRZECIETNE_ROCZNE");
}  // namespace IndicatorCodes

// Separators of every indicator number, whatever the user's locale.
struct TIndicatorFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = ThousandsSpace;
};
TIndicatorFormatSettings IndicatorFormatSettings();
// The number with between minDecimals and maxDecimals decimals (rounded half
// away from zero to maxDecimals, trailing zeros dropped down to minDecimals),
// thousands grouped with a no-break space when asked, decimal comma.
QString FormatIndicatorNumber(Currency value, bool grouped, int minDecimals, int maxDecimals);

struct TIndicatorGroupHelper {
    static QString Caption(TIndicatorGroup g);
    static QString LegalBasis(TIndicatorGroup g);
    static QString Description(TIndicatorGroup g);
};

struct TIndicatorUnitHelper {
    static QString Symbol(TIndicatorUnit u);
    // "5 203,80 zł", "19,52%", "0,89 zł/km", "300 km".
    static QString FormatValue(TIndicatorUnit u, Currency value);
    static Currency MaxValue(TIndicatorUnit u);
};

struct TIndicatorSourceHelper {
    static int Code(TIndicatorSource s);
    static QString Caption(TIndicatorSource s);
    // Raises EIndicatorError for a code other than 1 or 2.
    static TIndicatorSource FromCode(int code);
};

// First and last day a value may start on (both included).
QDate IndicatorMinValidFrom();
QDate IndicatorMaxValidFrom();

// The 93 definitions in catalogue order.
TIndicatorDefinitions IndicatorCatalog();
TIndicatorDefinitions IndicatorDefinitionsOfGroup(TIndicatorGroup group);
// True and the entry when the canonical code is in the catalogue; false and
// an empty definition otherwise.
bool FindIndicatorDefinition(const QString& code, TIndicatorDefinition& definition);
// All spaces removed, blanks and control characters trimmed, upper-cased.
QString NormalizeIndicatorCode(const QString& code);
TIndicatorDefinition NewIndicatorDefinition(const QString& code, TIndicatorGroup group, const QString& name,
                                            TIndicatorUnit unit, const QString& legalBasis);

struct TIndicatorDefinitionArrayHelper {
    static qsizetype IndexOf(const TIndicatorDefinitions& list, const QString& code);
};

struct TIndicatorValueHelper {
    // Code canonical, LegalAct and EnteredBy trimmed.
    static TIndicatorValue Normalized(const TIndicatorValue& v);
    // The value shown in its definition's unit ("#,##0.00##" for an unknown code).
    static QString ValueText(const TIndicatorValue& v);
    // "Składka emerytalna: 19,52% od 2025-01-01".
    static QString Describe(const TIndicatorValue& v);
};

struct TIndicatorValueArrayHelper {
    // The value of the code whose ValidFrom is the latest not after the date;
    // among equal days the first in the list wins.
    static bool TryFindValidAt(const TIndicatorValues& list, const QString& code, const QDate& date,
                               TIndicatorValue& value);
};

// True when valid; otherwise false and the first failed rule's message.
bool ValidateIndicatorValue(const TIndicatorValue& value, QString& message);
