/*
 * Builds the set of payroll rates for a date out of stored indicator values. Two tables tie an
 * indicator code to the field of TPayrollRates it fills, and the reading, the gap notes and the
 * list of codes all work from these tables. RatesOn gets the service, reads the rows of the date
 * in one call, hashes them by code, notes the gaps and then copies values into the fields. A
 * missing required value stops the calculation, while a missing optional one becomes zero.
 */
#include "domain/indicators/uPayrollRates.h"

#include "base/uDateTexts.h"
#include "domain/indicators/uIndicatorService.h"

#include <span>

namespace {

// Pairs a code with a pointer to member, so one loop can fill fields of any name. Code is a
// pointer to the constant, which is read when the table is used and not when it is built.
struct TRateField {
    const QString* Code;
    Currency TPayrollRates::*Field;
};

// The order matters: RatesOn reports the first entry without a value, and Codes() returns this
// order. A rate added here becomes mandatory for every payroll date.
const TRateField RequiredFields[] = {
    {&IndicatorCodes::ZUS_EMERYTALNA_PLATNIK, &TPayrollRates::PensionPayer},
    {&IndicatorCodes::ZUS_EMERYTALNA_UBEZPIECZONY, &TPayrollRates::PensionInsured},
    {&IndicatorCodes::ZUS_RENTOWA_PLATNIK, &TPayrollRates::DisabilityPayer},
    {&IndicatorCodes::ZUS_RENTOWA_UBEZPIECZONY, &TPayrollRates::DisabilityInsured},
    {&IndicatorCodes::ZUS_CHOROBOWA, &TPayrollRates::Sickness},
    {&IndicatorCodes::ZUS_WYPADKOWA, &TPayrollRates::Accident},
    {&IndicatorCodes::ZUS_FP_FS, &TPayrollRates::LaborFund},
    {&IndicatorCodes::ZUS_FGSP, &TPayrollRates::Fgsp},
    {&IndicatorCodes::ZUS_ZDROWOTNA, &TPayrollRates::Health},
    {&IndicatorCodes::MINIMALNE_WYNAGRODZENIE, &TPayrollRates::MinimumWage},
    {&IndicatorCodes::MINIMALNA_STAWKA_GODZINOWA, &TPayrollRates::MinimumHourlyRate},
    {&IndicatorCodes::ZUS_LIMIT_ROCZNY, &TPayrollRates::AnnualPensionLimit},
    {&IndicatorCodes::PIT_SKALA_STAWKA_1, &TPayrollRates::TaxRate},
    {&IndicatorCodes::PIT_SKALA_STAWKA_2, &TPayrollRates::TaxRate2},
    {&IndicatorCodes::PIT_SKALA_PROG, &TPayrollRates::TaxThreshold},
    {&IndicatorCodes::PIT_KWOTA_ZMNIEJSZAJACA, &TPayrollRates::AnnualReducingAmount},
    {&IndicatorCodes::KUP_PRACA, &TPayrollRates::StandardCosts},
    {&IndicatorCodes::KUP_PRACA_PODWYZSZONE, &TPayrollRates::IncreasedCosts},
    {&IndicatorCodes::KUP_PRAWA_AUTORSKIE, &TPayrollRates::CopyrightCostPercent},
    {&IndicatorCodes::KUP_PRAWA_AUTORSKIE_LIMIT, &TPayrollRates::CopyrightCostLimit},
    {&IndicatorCodes::PIT_ULGI_LIMIT, &TPayrollRates::ReliefLimit},
};

// Read after the required ones; each is 0 when no value is valid on the date.
const TRateField OptionalFields[] = {
    {&IndicatorCodes::ZASILEK_KWOTA_WOLNA_ALIMENTY, &TPayrollRates::BenefitFreeAlimony},
    {&IndicatorCodes::ZASILEK_KWOTA_WOLNA_EGZEKUCJA, &TPayrollRates::BenefitFreeEnforcement},
    {&IndicatorCodes::ZUS_FEP, &TPayrollRates::Fep},
    {&IndicatorCodes::KUP_PRACA_ROCZNY_MAKS, &TPayrollRates::AnnualCostsLimit},
    {&IndicatorCodes::KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS, &TPayrollRates::AnnualIncreasedCostsLimit},
};

// The value of the code among those of the date; EIndicatorError when none.
Currency ValueOf(const QHash<QString, Currency>& values, const QString& code)
{
    // The code is normalised but the hash keys are not touched here, so a row is found when its
    // Code already has the normalised form.
    const auto at = values.constFind(NormalizeIndicatorCode(code));
    if (at == values.constEnd())
        throw EIndicatorError(code);
    return at.value();
}

// The codes of every rate above, read together.
const QStringList& RateCodes()
{
    // Built once, on the first call, and shared afterwards. The codes are normalised here, unlike
    // those returned by Codes().
    static const QStringList codes = [] {
        QStringList list;
        for (const TRateField& f : RequiredFields)
            list << NormalizeIndicatorCode(*f.Code);
        for (const TRateField& f : OptionalFields)
            list << NormalizeIndicatorCode(*f.Code);
        return list;
    }();
    return codes;
}

}  // namespace

TIndicatorPayrollRates::TIndicatorPayrollRates(TIndicatorServiceFunc serviceFunc)
    : FServiceFunc(std::move(serviceFunc))
{
    // Tests the member and not the parameter, which has already been moved from.
    if (!FServiceFunc)
        throw EArgumentNullException(QStringLiteral("Stawki list płac wymagają modułu Wskaźniki."));
}

TPayrollRates TIndicatorPayrollRates::RatesOn(const QDate& date)
{
    // The service is fetched anew on each call and not kept, so a null result is handled per
    // calculation.
    TIndicatorService* service = FServiceFunc();
    if (!service)
        throw EPayrollError(
            QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i zaliczki na liście płac."));
    TPayrollRates rates;
    rates.Date = date;
    // All the values of the date in one read instead of one read a rate.
    const TIndicatorValues rows = service->ValidRowsOn(date, RateCodes());
    // insert() replaces an earlier entry, so if two rows carried the same code the later one would
    // count.
    QHash<QString, Currency> values;
    for (const TIndicatorValue& v : rows)
        values.insert(v.Code, v.Value);
    // IndicatorNotes and IndicatorNoteFields grow together: the note at index i belongs to the
    // field at index i. A gap for ZUS_LIMIT_ROCZNY, for example, adds its text and
    // &TPayrollRates::AnnualPensionLimit. The field stays null if neither table has the code.
    for (const TIndicatorGap& gap : FindIndicatorGaps(rows, date, RateCodes())) {
        Currency TPayrollRates::*field = nullptr;
        for (const auto& fields : {std::span<const TRateField>(RequiredFields), std::span<const TRateField>(OptionalFields)})
            for (const TRateField& f : fields)
                if (NormalizeIndicatorCode(*f.Code) == NormalizeIndicatorCode(gap.Definition.Code))
                    field = f.Field;
        rates.IndicatorNotes << TIndicatorGapHelper::Note(gap);
        rates.IndicatorNoteFields << field;
    }
    for (const TRateField& f : RequiredFields) {
        // The lookup error carries just a code, so it is turned into an EPayrollError with the
        // indicator's name and the date. The code itself stands in when no definition is found.
        try {
            rates.*f.Field = ValueOf(values, *f.Code);
        } catch (const EIndicatorError&) {
            TIndicatorDefinition def;
            const QString name = FindIndicatorDefinition(*f.Code, def) ? def.Name : *f.Code;
            throw EPayrollError(QStringLiteral("Brak wartości wskaźnika „%1” na dzień %2 - uzupełnij ją w oknie "
                                               "„Wskaźniki” (wartość ręczna albo aktualizacja).")
                                    .arg(name, FormatAppDate(date)));
        }
    }
    // Set for every date; no indicator decides it.
    rates.HealthLimit2021 = true;
    for (const TRateField& f : OptionalFields) {
        // Same lookup as above, but here the exception means "not in force on this date" and
        // leaves zero.
        try {
            rates.*f.Field = ValueOf(values, *f.Code);
        } catch (const EIndicatorError&) {
            rates.*f.Field = Currency();
        }
    }
    return rates;
}

// Leaves out the optional codes and returns the constants as written, without normalising them.
QStringList TIndicatorPayrollRates::Codes()
{
    QStringList codes;
    for (const TRateField& f : RequiredFields)
        codes << *f.Code;
    return codes;
}
