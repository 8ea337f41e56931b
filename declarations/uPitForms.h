#pragma once
// The e-Declarations XML of the yearly tax forms: PIT-11 (29) for one
// taxpayer, PIT-4R (13) and PIT-8AR (14) for the payer. Each writer checks all
// its input first and raises one ECivilContractError listing every problem
// under the form's header; nothing is written then.

#include "declarations/uDeclarationXml.h"
#include "declarations/uPitRecords.h"

// Target namespaces of the forms and of the common type schemas they use.
inline constexpr char16_t Pit11Namespace[] = u"http://crd.gov.pl/wzor/2024/10/15/13535/";
inline constexpr char16_t Pit4RNamespace[] = u"http://crd.gov.pl/wzor/2023/11/07/12978/";
inline constexpr char16_t Pit8ARNamespace[] = u"http://crd.gov.pl/wzor/2024/10/10/13525/";
inline constexpr char16_t EtdV13Namespace[] = u"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2024/07/08/eD/DefinicjeTypy/";
inline constexpr char16_t EtdV12Namespace[] = u"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/";

inline constexpr int Pit4RFirstYear = 2023;
inline constexpr int Pit8ARFirstYear = 2024;

struct TCivilContractDeclarations {
    static QString Pit11Xml(const TContractPayer& payer, const TContractPit11& pit, bool correction);
    static QString Pit4RXml(const TContractPayer& payer, const TContractYearTax& tax, bool correction);
    static QString Pit8ARXml(const TContractPayer& payer, const TContractYearTax& tax, bool correction);
};

// P_<first> .. P_<first+11> from twelve monthly amounts, January first; whole
// złoty when `whole`, else two decimals. Zero months are written too.
void WriteMonthPositions(TContractXml& xml, int first, const TMonthAmounts& amounts, bool whole);
