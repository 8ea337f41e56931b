#include "domain/uCivilContract.h"

#include <array>

namespace {

template <typename E, std::size_t N>
QString CaptionOf(E v, const std::array<const char16_t*, N>& captions)
{
    const int i = static_cast<int>(v);
    if (i < 0 || i >= int(N))
        return QString::fromUtf16(captions[N - 1]);
    return QString::fromUtf16(captions[i]);
}

// Finds the value whose code (ordinal + base) equals the argument or raises
// the module's error with the message naming the code.
template <typename E>
E FromCodeOf(int code, int count, int base, const char16_t* message)
{
    const int ordinal = code - base;
    if (ordinal < 0 || ordinal >= count)
        throw ECivilContractError(QString::fromUtf16(message).arg(code));
    return static_cast<E>(ordinal);
}

const std::array<const char16_t*, 2> KindCaptions = {u"Umowa zlecenia", u"Umowa o dzieło"};
const std::array<const char16_t*, 2> PayKindCaptions = {u"Kwota", u"Stawka godzinowa"};
const std::array<const char16_t*, 3> StatusCaptions = {u"W trakcie", u"Zakończona", u"Anulowana"};
const std::array<const char16_t*, 3> BusinessCaptions = {
    u"Nie prowadzi działalności",
    u"Prowadzi działalność (składki społeczne z działalności)",
    u"Prowadzi działalność - ulga na start (bez składek społecznych)"};
const std::array<const char16_t*, 3> PensionCaptions = {
    u"Brak prawa do emerytury i renty", u"Ustalone prawo do emerytury", u"Ustalone prawo do renty"};
const std::array<const char16_t*, 4> DisabilityCaptions = {u"Brak orzeczenia", u"Lekki", u"Umiarkowany", u"Znaczny"};
const std::array<const char16_t*, 4> TaxReliefCaptions = {
    u"Brak",
    u"Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)",
    u"Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)",
    u"Ulga na powrót (art. 21 ust. 1 pkt 152)"};
const std::array<const char16_t*, 4> Pit2Captions = {
    u"Bez oświadczenia PIT-2",
    u"PIT-2: 1/12 kwoty zmniejszającej",
    u"PIT-2: 1/24 kwoty zmniejszającej",
    u"PIT-2: 1/36 kwoty zmniejszającej"};
const std::array<const char16_t*, 2> BillStatusCaptions = {u"Roboczy", u"Zatwierdzony"};
const std::array<const char16_t*, 4> InsuranceCaptions = {
    u"Bez składek ZUS",
    u"Tylko składka zdrowotna",
    u"Obowiązkowe ubezpieczenia społeczne i zdrowotne",
    u"Dobrowolne ubezpieczenia społeczne i zdrowotne"};
const std::array<const char16_t*, 3> TaxModeCaptions = {
    u"Zaliczka na podatek (PIT-4R, PIT-11)",
    u"Podatek zryczałtowany (PIT-8AR)",
    u"Przychód zwolniony (ulga w PIT)"};
const std::array<const char16_t*, 3> TaxModeShortCaptions = {u"zaliczka", u"ryczałt", u"zwolniony"};
const std::array<const char16_t*, 5> BillReliefCaptions = {
    u"Brak",
    u"Ulga dla młodych (art. 21 ust. 1 pkt 148)",
    u"Ulga na powrót (art. 21 ust. 1 pkt 152)",
    u"Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)",
    u"Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)"};
const std::array<const char16_t*, 3> BenefitsPayerCaptions = {
    u"automatycznie - płatnik przy ponad 20 ubezpieczonych na 30 listopada poprzedniego roku",
    u"płatnik (firma)",
    u"ZUS"};

}  // namespace

int TContractKindHelper::Code(TContractKind v) { return static_cast<int>(v) + 1; }
TContractKind TContractKindHelper::FromCode(int code)
{
    return FromCodeOf<TContractKind>(code, 2, 1, u"Nieznany rodzaj umowy: %1.");
}
QString TContractKindHelper::Caption(TContractKind v) { return CaptionOf(v, KindCaptions); }
QString TContractKindHelper::Symbol(TContractKind v)
{
    return v == TContractKind::ckMandate ? QStringLiteral("UZ") : QStringLiteral("UD");
}

int TContractPayKindHelper::Code(TContractPayKind v) { return static_cast<int>(v) + 1; }
TContractPayKind TContractPayKindHelper::FromCode(int code)
{
    return FromCodeOf<TContractPayKind>(code, 2, 1, u"Nieznany sposób ustalenia wynagrodzenia: %1.");
}
QString TContractPayKindHelper::Caption(TContractPayKind v) { return CaptionOf(v, PayKindCaptions); }

int TContractStatusHelper::Code(TContractStatus v) { return static_cast<int>(v) + 1; }
TContractStatus TContractStatusHelper::FromCode(int code)
{
    return FromCodeOf<TContractStatus>(code, 3, 1, u"Nieznany stan umowy: %1.");
}
QString TContractStatusHelper::Caption(TContractStatus v) { return CaptionOf(v, StatusCaptions); }

int TPersonBusinessHelper::Code(TPersonBusiness v) { return static_cast<int>(v); }
TPersonBusiness TPersonBusinessHelper::FromCode(int code)
{
    return FromCodeOf<TPersonBusiness>(code, 3, 0, u"Nieznany rodzaj działalności wykonawcy: %1.");
}
QString TPersonBusinessHelper::Caption(TPersonBusiness v) { return CaptionOf(v, BusinessCaptions); }

int TPensionRightHelper::Code(TPensionRight v) { return static_cast<int>(v); }
TPensionRight TPensionRightHelper::FromCode(int code)
{
    return FromCodeOf<TPensionRight>(code, 3, 0, u"Nieznane prawo do emerytury / renty: %1.");
}
QString TPensionRightHelper::Caption(TPensionRight v) { return CaptionOf(v, PensionCaptions); }

int TDisabilityDegreeHelper::Code(TDisabilityDegree v) { return static_cast<int>(v); }
TDisabilityDegree TDisabilityDegreeHelper::FromCode(int code)
{
    return FromCodeOf<TDisabilityDegree>(code, 4, 0, u"Nieznany stopień niepełnosprawności: %1.");
}
QString TDisabilityDegreeHelper::Caption(TDisabilityDegree v) { return CaptionOf(v, DisabilityCaptions); }

int TTaxReliefHelper::Code(TTaxRelief v) { return static_cast<int>(v); }
TTaxRelief TTaxReliefHelper::FromCode(int code)
{
    return FromCodeOf<TTaxRelief>(code, 4, 0, u"Nieznana ulga w PIT: %1.");
}
QString TTaxReliefHelper::Caption(TTaxRelief v) { return CaptionOf(v, TaxReliefCaptions); }

int TPit2FractionHelper::Code(TPit2Fraction v) { return static_cast<int>(v); }
TPit2Fraction TPit2FractionHelper::FromCode(int code)
{
    return FromCodeOf<TPit2Fraction>(code, 4, 0, u"Nieznane oświadczenie PIT-2: %1.");
}
QString TPit2FractionHelper::Caption(TPit2Fraction v) { return CaptionOf(v, Pit2Captions); }
int TPit2FractionHelper::Divisor(TPit2Fraction v)
{
    switch (v) {
    case TPit2Fraction::p2Twelfth: return 12;
    case TPit2Fraction::p2TwentyFourth: return 24;
    case TPit2Fraction::p2ThirtySixth: return 36;
    default: return 0;
    }
}

int TContractBillStatusHelper::Code(TContractBillStatus v) { return static_cast<int>(v) + 1; }
TContractBillStatus TContractBillStatusHelper::FromCode(int code)
{
    return FromCodeOf<TContractBillStatus>(code, 2, 1, u"Nieznany stan rachunku: %1.");
}
QString TContractBillStatusHelper::Caption(TContractBillStatus v) { return CaptionOf(v, BillStatusCaptions); }

int TContractInsuranceHelper::Code(TContractInsurance v) { return static_cast<int>(v); }
TContractInsurance TContractInsuranceHelper::FromCode(int code)
{
    return FromCodeOf<TContractInsurance>(code, 4, 0, u"Nieznany tytuł ubezpieczeń: %1.");
}
QString TContractInsuranceHelper::Caption(TContractInsurance v) { return CaptionOf(v, InsuranceCaptions); }
bool TContractInsuranceHelper::HasSocial(TContractInsurance v)
{
    return v == TContractInsurance::ciObligatory || v == TContractInsurance::ciVoluntary;
}
bool TContractInsuranceHelper::HasHealth(TContractInsurance v)
{
    return v != TContractInsurance::ciNone;
}

int TContractTaxModeHelper::Code(TContractTaxMode v) { return static_cast<int>(v) + 1; }
TContractTaxMode TContractTaxModeHelper::FromCode(int code)
{
    return FromCodeOf<TContractTaxMode>(code, 3, 1, u"Nieznany sposób opodatkowania: %1.");
}
QString TContractTaxModeHelper::Caption(TContractTaxMode v) { return CaptionOf(v, TaxModeCaptions); }
QString TContractTaxModeHelper::ShortCaption(TContractTaxMode v) { return CaptionOf(v, TaxModeShortCaptions); }

int TBillReliefHelper::Code(TBillRelief v) { return static_cast<int>(v); }
TBillRelief TBillReliefHelper::FromCode(int code)
{
    return FromCodeOf<TBillRelief>(code, 5, 0, u"Nieznana ulga rachunku: %1.");
}
QString TBillReliefHelper::Caption(TBillRelief v) { return CaptionOf(v, BillReliefCaptions); }

int TBenefitsPayerHelper::Code(TBenefitsPayer v) { return static_cast<int>(v); }
TBenefitsPayer TBenefitsPayerHelper::FromCode(int code)
{
    if (code < 0 || code > 2)
        return TBenefitsPayer::bpAuto;
    return static_cast<TBenefitsPayer>(code);
}
QString TBenefitsPayerHelper::Caption(TBenefitsPayer v)
{
    const int i = static_cast<int>(v);
    if (i < 0 || i > 2)
        return QString::fromUtf16(BenefitsPayerCaptions[0]);
    return QString::fromUtf16(BenefitsPayerCaptions[i]);
}

TBillRelief BillReliefFor(TTaxRelief relief)
{
    switch (relief) {
    case TTaxRelief::trSenior: return TBillRelief::brSenior;
    case TTaxRelief::trFamily: return TBillRelief::brFamily;
    case TTaxRelief::trReturn: return TBillRelief::brReturn;
    default: return TBillRelief::brNone;
    }
}
