/*
 * Converts the enumerations of the contract records to stored codes and Polish captions and back.
 * The TEnumCodes tables hold the code of the first value, the captions in enumeration order and
 * the text for an unknown code, and the helpers hand their calls on to them; the benefits payer
 * does its own range checks instead. A few functions add rules on top: the state of a contract on
 * a day, the PIT-2 divisor, the insurances a title carries and the bill relief a claimed relief
 * becomes. Nothing here keeps state, so the calls need no order.
 */
#include "domain/uCivilContract.h"

#include "base/uEnumCodes.h"

#include <array>

namespace {

// The leading 1 is the code of the first value, so ckMandate is stored as 1 and ckSpecificWork as
// 2. Captions are matched by position: reordering the enumeration would change the meaning of
// stored codes, and reordering only the captions would mislabel them.
constexpr TEnumCodes<TContractKind, 2> KindCodes{
    1, {u"Umowa zlecenia", u"Umowa o dzieło"},
    u"Nieznany rodzaj umowy: %1."};
constexpr TEnumCodes<TContractPayKind, 2> PayKindCodes{
    1, {u"Kwota", u"Stawka godzinowa"},
    u"Nieznany sposób ustalenia wynagrodzenia: %1."};
constexpr TEnumCodes<TContractStatus, 3> StatusCodes{
    1, {u"W trakcie", u"Zakończona", u"Anulowana"},
    u"Nieznany stan umowy: %1."};
// Numbering starts at 0 here, so pbNone is 0 and pbStartRelief is 2; a 0 is a proper code, while
// the tables starting at 1 refuse it.
constexpr TEnumCodes<TPersonBusiness, 3> BusinessCodes{
    0, {u"Nie prowadzi działalności",
    u"Prowadzi działalność (składki społeczne z działalności)",
    u"Prowadzi działalność - ulga na start (bez składek społecznych)"},
    u"Nieznany rodzaj działalności wykonawcy: %1."};
constexpr TEnumCodes<TPensionRight, 3> PensionCodes{
    0, {u"Brak prawa do emerytury i renty", u"Ustalone prawo do emerytury", u"Ustalone prawo do renty"},
    u"Nieznane prawo do emerytury / renty: %1."};
constexpr TEnumCodes<TDisabilityDegree, 4> DisabilityCodes{
    0, {u"Brak orzeczenia", u"Lekki", u"Umiarkowany", u"Znaczny"},
    u"Nieznany stopień niepełnosprawności: %1."};
// Codes 1, 2 and 3 mean senior, family and return here, but the bill relief table numbers the same
// reliefs 4, 3 and 2, so a code of one must not be read with the other.
constexpr TEnumCodes<TTaxRelief, 4> TaxReliefCodes{
    0, {u"Brak",
    u"Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)",
    u"Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)",
    u"Ulga na powrót (art. 21 ust. 1 pkt 152)"},
    u"Nieznana ulga w PIT: %1."};
constexpr TEnumCodes<TPit2Fraction, 4> Pit2Codes{
    0, {u"Bez oświadczenia PIT-2",
    u"PIT-2: 1/12 kwoty zmniejszającej",
    u"PIT-2: 1/24 kwoty zmniejszającej",
    u"PIT-2: 1/36 kwoty zmniejszającej"},
    u"Nieznane oświadczenie PIT-2: %1."};
constexpr TEnumCodes<TContractBillStatus, 2> BillStatusCodes{
    1, {u"Roboczy", u"Zatwierdzony"},
    u"Nieznany stan rachunku: %1."};
constexpr TEnumCodes<TContractInsurance, 4> InsuranceCodes{
    0, {u"Bez składek ZUS",
    u"Tylko składka zdrowotna",
    u"Obowiązkowe ubezpieczenia społeczne i zdrowotne",
    u"Dobrowolne ubezpieczenia społeczne i zdrowotne"},
    u"Nieznany tytuł ubezpieczeń: %1."};
// Starts at 1 because no value stands for none: an exempt bill still has a mode, ctmExempt with
// code 3.
constexpr TEnumCodes<TContractTaxMode, 3> TaxModeCodes{
    1, {u"Zaliczka na podatek (PIT-4R, PIT-11)",
    u"Podatek zryczałtowany (PIT-8AR)",
    u"Przychód zwolniony (ulga w PIT)"},
    u"Nieznany sposób opodatkowania: %1."};
// The short captions of list columns (codes as above).
constexpr TEnumCodes<TContractTaxMode, 3> TaxModeShortCodes{1, {u"zaliczka", u"ryczałt", u"zwolniony"}, u""};
// Has one relief more than the statement's table: brYouth, code 1, has no counterpart in
// TTaxRelief.
constexpr TEnumCodes<TBillRelief, 5> BillReliefCodes{
    0, {u"Brak",
    u"Ulga dla młodych (art. 21 ust. 1 pkt 148)",
    u"Ulga na powrót (art. 21 ust. 1 pkt 152)",
    u"Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)",
    u"Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)"},
    u"Nieznana ulga rachunku: %1."};
// Indexed by the ordinal of TBenefitsPayer. Entry 0 also serves values out of range, so the
// automatic choice has to stay first.
const std::array<const char16_t*, 3> BenefitsPayerCaptions = {
    u"automatycznie - płatnik przy ponad 20 ubezpieczonych na 30 listopada poprzedniego roku",
    u"płatnik (firma)",
    u"ZUS"};

}  // namespace

int TContractKindHelper::Code(TContractKind v) { return KindCodes.Code(v); }
// The error class is passed as a template argument, so a bad code surfaces as the contract
// module's own exception.
TContractKind TContractKindHelper::FromCode(int code) { return KindCodes.FromCode<ECivilContractError>(code); }
QString TContractKindHelper::Caption(TContractKind v) { return KindCodes.Caption(v); }
// Every kind other than ckMandate gets "UD", so a third kind would need its own branch.
QString TContractKindHelper::Symbol(TContractKind v)
{
    return v == TContractKind::ckMandate ? QStringLiteral("UZ") : QStringLiteral("UD");
}

int TContractPayKindHelper::Code(TContractPayKind v) { return PayKindCodes.Code(v); }
TContractPayKind TContractPayKindHelper::FromCode(int code) { return PayKindCodes.FromCode<ECivilContractError>(code); }
QString TContractPayKindHelper::Caption(TContractPayKind v) { return PayKindCodes.Caption(v); }

int TContractStatusHelper::Code(TContractStatus v) { return StatusCodes.Code(v); }
TContractStatus TContractStatusHelper::FromCode(int code) { return StatusCodes.FromCode<ECivilContractError>(code); }
QString TContractStatusHelper::Caption(TContractStatus v) { return StatusCodes.Caption(v); }

// Derives the state for the day and leaves the record as it is. The end date itself still counts
// as active: a contract ending on 31 March is active that day and finished from 1 April.
TContractStatus ContractStatusOn(const TCivilContract& contract, const QDate& day)
{
    // An invalid QDate sorts before every valid one, so without the validity test a contract with
    // no end date would count as finished.
    if (contract.Status == TContractStatus::cstActive && contract.EndDate.isValid() && day.isValid() &&
        contract.EndDate < day)
        return TContractStatus::cstFinished;
    // Finished and cancelled contracts keep their stored state whatever the dates say, and so does
    // an active one when either date is missing.
    return contract.Status;
}

int TPersonBusinessHelper::Code(TPersonBusiness v) { return BusinessCodes.Code(v); }
TPersonBusiness TPersonBusinessHelper::FromCode(int code) { return BusinessCodes.FromCode<ECivilContractError>(code); }
QString TPersonBusinessHelper::Caption(TPersonBusiness v) { return BusinessCodes.Caption(v); }

int TPensionRightHelper::Code(TPensionRight v) { return PensionCodes.Code(v); }
TPensionRight TPensionRightHelper::FromCode(int code) { return PensionCodes.FromCode<ECivilContractError>(code); }
QString TPensionRightHelper::Caption(TPensionRight v) { return PensionCodes.Caption(v); }

int TDisabilityDegreeHelper::Code(TDisabilityDegree v) { return DisabilityCodes.Code(v); }
TDisabilityDegree TDisabilityDegreeHelper::FromCode(int code) { return DisabilityCodes.FromCode<ECivilContractError>(code); }
QString TDisabilityDegreeHelper::Caption(TDisabilityDegree v) { return DisabilityCodes.Caption(v); }

int TTaxReliefHelper::Code(TTaxRelief v) { return TaxReliefCodes.Code(v); }
TTaxRelief TTaxReliefHelper::FromCode(int code) { return TaxReliefCodes.FromCode<ECivilContractError>(code); }
QString TTaxReliefHelper::Caption(TTaxRelief v) { return TaxReliefCodes.Caption(v); }

int TPit2FractionHelper::Code(TPit2Fraction v) { return Pit2Codes.Code(v); }
TPit2Fraction TPit2FractionHelper::FromCode(int code) { return Pit2Codes.FromCode<ECivilContractError>(code); }
QString TPit2FractionHelper::Caption(TPit2Fraction v) { return Pit2Codes.Caption(v); }
int TPit2FractionHelper::Divisor(TPit2Fraction v)
{
    switch (v) {
    case TPit2Fraction::p2Twelfth: return 12;
    case TPit2Fraction::p2TwentyFourth: return 24;
    case TPit2Fraction::p2ThirtySixth: return 36;
    // A caller has to test for 0 before dividing by the result.
    default: return 0;
    }
}

int TContractBillStatusHelper::Code(TContractBillStatus v) { return BillStatusCodes.Code(v); }
TContractBillStatus TContractBillStatusHelper::FromCode(int code) { return BillStatusCodes.FromCode<ECivilContractError>(code); }
QString TContractBillStatusHelper::Caption(TContractBillStatus v) { return BillStatusCodes.Caption(v); }

int TContractInsuranceHelper::Code(TContractInsurance v) { return InsuranceCodes.Code(v); }
TContractInsurance TContractInsuranceHelper::FromCode(int code) { return InsuranceCodes.FromCode<ECivilContractError>(code); }
QString TContractInsuranceHelper::Caption(TContractInsurance v) { return InsuranceCodes.Caption(v); }
bool TContractInsuranceHelper::HasSocial(TContractInsurance v)
{
    // Voluntary cover counts like obligatory cover; ciHealthOnly gives false here but true in
    // HasHealth.
    return v == TContractInsurance::ciObligatory || v == TContractInsurance::ciVoluntary;
}
bool TContractInsuranceHelper::HasHealth(TContractInsurance v)
{
    // Tested by exclusion, so a title added to the enumeration would carry health insurance by
    // default, but social insurance only once HasSocial lists it.
    return v != TContractInsurance::ciNone;
}

int TContractTaxModeHelper::Code(TContractTaxMode v) { return TaxModeCodes.Code(v); }
TContractTaxMode TContractTaxModeHelper::FromCode(int code) { return TaxModeCodes.FromCode<ECivilContractError>(code); }
QString TContractTaxModeHelper::Caption(TContractTaxMode v) { return TaxModeCodes.Caption(v); }
// Codes still go through TaxModeCodes; the short list must keep the same order and length.
QString TContractTaxModeHelper::ShortCaption(TContractTaxMode v) { return TaxModeShortCodes.Caption(v); }

int TBillReliefHelper::Code(TBillRelief v) { return BillReliefCodes.Code(v); }
TBillRelief TBillReliefHelper::FromCode(int code) { return BillReliefCodes.FromCode<ECivilContractError>(code); }
QString TBillReliefHelper::Caption(TBillRelief v) { return BillReliefCodes.Caption(v); }

int TBenefitsPayerHelper::Code(TBenefitsPayer v) { return static_cast<int>(v); }
TBenefitsPayer TBenefitsPayerHelper::FromCode(int code)
{
    // The upper limit 2 is the ordinal of bpZus; a new value needs this limit, the one in Caption
    // and the caption array extended together.
    if (code < 0 || code > 2)
        return TBenefitsPayer::bpAuto;
    return static_cast<TBenefitsPayer>(code);
}
QString TBenefitsPayerHelper::Caption(TBenefitsPayer v)
{
    const int i = static_cast<int>(v);
    // Guards the array index; a value out of range shows the automatic caption, matching what
    // FromCode returns for an unknown code.
    if (i < 0 || i > 2)
        return QString::fromUtf16(BenefitsPayerCaptions[0]);
    return QString::fromUtf16(BenefitsPayerCaptions[i]);
}

// Maps by name because the ordinals differ: trSenior is 1 but brSenior is 4, so a cast would turn
// a senior's relief into brYouth. The result is never brYouth, since a statement cannot claim that
// relief here.
TBillRelief BillReliefFor(TTaxRelief relief)
{
    switch (relief) {
    case TTaxRelief::trSenior: return TBillRelief::brSenior;
    case TTaxRelief::trFamily: return TBillRelief::brFamily;
    case TTaxRelief::trReturn: return TBillRelief::brReturn;
    default: return TBillRelief::brNone;
    }
}
