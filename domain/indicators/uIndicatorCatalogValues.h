#pragma once
// The indicator values built into the program: every catalogue code from 2025
// on, so that bills and payroll can be calculated on a fresh database without
// manual entry. Interest rates are derived from the NBP reference and lombard
// rates. The catalogue update writes every listed value whose code and day
// are not stored yet.

#include "domain/indicators/uIndicatorCatalog.h"

// 1 January 2025: the first day of the built-in values unless a value says otherwise.
QDate IndicatorCatalogStartDate();
// The built-in values (176), built anew on each call.
TIndicatorValues IndicatorCatalogValues();

// Statutory interest from the NBP reference rate: capital (r + 3.5), for
// delay (r + 5.5) and the two maximum rates (twice each).
void AddStatutoryInterest(TIndicatorValues& list, const QDate& validFrom, Currency referenceRate,
                          const QString& legalAct = QString());
// Commercial-transaction interest: r + 10, and r + 8 for a public medical debtor.
void AddCommercialInterest(TIndicatorValues& list, const QDate& validFrom, Currency referenceRate,
                           const QString& legalAct = QString());
// Tax arrears interest from the lombard rate L: 2 × L + 2 (at least 8), half
// of it and one and a half of it.
void AddTaxArrearsInterest(TIndicatorValues& list, const QDate& validFrom, Currency lombardRate,
                           const QString& legalAct = QString());
