/*
 * Fills a TContractRates for one date from the indicator values, driven by a table that pairs each
 * indicator code with a field. Codes lists the table's codes, RatesOn reads them all in one query,
 * records the gaps as notes and then copies each value into its field. A new rate therefore needs
 * only a new table row and a field to hold it.
 */
#include "domain/indicators/uContractRates.h"

#include "base/uDateTexts.h"
#include "domain/indicators/uIndicatorService.h"

namespace {

// Holds the address of the code, not a copy, so building the table does not depend on whether the
// global strings have been constructed yet.
struct TRateField {
    const QString* Code;
    Currency TContractRates::*Field;
};

// The order sets both the order of Codes and which missing indicator RatesOn reports first.
const TRateField RateFields[] = {
    {&IndicatorCodes::ZUS_EMERYTALNA_PLATNIK, &TContractRates::PensionPayer},
    {&IndicatorCodes::ZUS_EMERYTALNA_UBEZPIECZONY, &TContractRates::PensionInsured},
    {&IndicatorCodes::ZUS_RENTOWA_PLATNIK, &TContractRates::DisabilityPayer},
    {&IndicatorCodes::ZUS_RENTOWA_UBEZPIECZONY, &TContractRates::DisabilityInsured},
    {&IndicatorCodes::ZUS_CHOROBOWA, &TContractRates::Sickness},
    {&IndicatorCodes::ZUS_WYPADKOWA, &TContractRates::Accident},
    {&IndicatorCodes::ZUS_FP_FS, &TContractRates::LaborFund},
    {&IndicatorCodes::ZUS_FGSP, &TContractRates::Fgsp},
    {&IndicatorCodes::ZUS_ZDROWOTNA, &TContractRates::Health},
    {&IndicatorCodes::MINIMALNE_WYNAGRODZENIE, &TContractRates::MinimumWage},
    {&IndicatorCodes::MINIMALNA_STAWKA_GODZINOWA, &TContractRates::MinimumHourlyRate},
    {&IndicatorCodes::ZUS_LIMIT_ROCZNY, &TContractRates::AnnualPensionLimit},
    {&IndicatorCodes::PIT_SKALA_STAWKA_1, &TContractRates::TaxRate},
    {&IndicatorCodes::PIT_KWOTA_ZMNIEJSZAJACA, &TContractRates::AnnualReducingAmount},
    {&IndicatorCodes::KUP_ZLECENIE_DZIELO, &TContractRates::StandardCostPercent},
    {&IndicatorCodes::KUP_PRAWA_AUTORSKIE, &TContractRates::CopyrightCostPercent},
    {&IndicatorCodes::KUP_PRAWA_AUTORSKIE_LIMIT, &TContractRates::CopyrightCostLimit},
    {&IndicatorCodes::PIT_ULGI_LIMIT, &TContractRates::ReliefLimit},
    {&IndicatorCodes::PIT_RYCZALT_UMOWY, &TContractRates::LumpSumRate},
    {&IndicatorCodes::PIT_RYCZALT_UMOWY_PROG, &TContractRates::LumpSumThreshold},
};

// The value of the code among those of the date; EIndicatorError when none.
Currency ValueOf(const QHash<QString, Currency>& values, const QString& code)
{
    // The code is normalized here but the keys of the hash are not, so a row is found only if its
    // Code came in upper case and without spaces.
    const auto at = values.constFind(NormalizeIndicatorCode(code));
    if (at == values.constEnd())
        throw EIndicatorError(code);
    return at.value();
}

}  // namespace

TIndicatorContractRates::TIndicatorContractRates(TIndicatorServiceFunc serviceFunc)
    : FServiceFunc(std::move(serviceFunc))
{
    if (!FServiceFunc)
        throw EArgumentNullException(QStringLiteral("Stawki umów wymagają modułu Wskaźniki."));
}

TContractRates TIndicatorContractRates::RatesOn(const QDate& date)
{
    // Asked anew on each call and not stored, so a service replaced during the session is picked
    // up.
    TIndicatorService* service = FServiceFunc();
    if (!service)
        throw ECivilContractError(
            QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i podatku rachunku."));
    TContractRates rates;
    rates.Date = date;
    // All the values of the date in one read instead of one read a rate.
    static const QStringList codes = Codes();
    const TIndicatorValues rows = service->ValidRowsOn(date, codes);
    QHash<QString, Currency> values;
    // If a code came twice, the later row would replace the earlier one.
    for (const TIndicatorValue& v : rows)
        values.insert(v.Code, v.Value);
    // IndicatorNotes and IndicatorNoteFields grow together, so the same index gives a note and the
    // field it concerns. The field stays null when no table row has the code of the gap.
    for (const TIndicatorGap& gap : FindIndicatorGaps(rows, date, codes)) {
        Currency TContractRates::*field = nullptr;
        for (const TRateField& f : RateFields)
            if (NormalizeIndicatorCode(*f.Code) == NormalizeIndicatorCode(gap.Definition.Code))
                field = f.Field;
        rates.IndicatorNotes << TIndicatorGapHelper::Note(gap);
        rates.IndicatorNoteFields << field;
    }
    for (const TRateField& f : RateFields) {
        try {
            rates.*f.Field = ValueOf(values, *f.Code);
        } catch (const EIndicatorError&) {
            TIndicatorDefinition def;
            const QString name = FindIndicatorDefinition(*f.Code, def) ? def.Name : *f.Code;
            throw ECivilContractError(
                QStringLiteral("Brak wartości wskaźnika „%1” na dzień %2 - uzupełnij ją w oknie „Wskaźniki” "
                               "(wartość ręczna albo aktualizacja).")
                    .arg(name, FormatAppDate(date)));
        }
    }
    return rates;
}

QStringList TIndicatorContractRates::Codes()
{
    QStringList codes;
    for (const TRateField& f : RateFields)
        codes << *f.Code;
    return codes;
}
