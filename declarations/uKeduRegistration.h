#pragma once
// The registration KEDU file: one ZUS ZUA, ZZA or ZWUA document per chosen
// registration, for import into eZUS or Płatnik. The whole selection is
// checked first and refused with one list of everything missing; a RUD in
// the selection refuses it too (it is filed in the ZUS portal).

#include "declarations/uKeduWriter.h"
#include "declarations/uZusRegistrations.h"

bool IsKeduRegistration(TZusRegistrationKind kind);
// "ZUA", "ZZA", "ZWUA" or "RUD".
QString RegistrationKindCode(TZusRegistrationKind kind);
// "ZUS_<NIP>_ZUA_2025-03-01_<PESEL>.xml" for one registration,
// "ZUS_<NIP>_ZGLOSZENIA_<date>_<count>.xml" for several.
QString RegistrationKeduFileName(const TPayerKeduPayer& payer, const TPayerRegistrations& list, const QDate& date);
QStringList ValidateRegistration(const TPayerRegistration& registration, const QDate& fillDate);
// The KEDU text, or EPayerKeduError "Plik KEDU zgłoszeń - brakujące dane:".
QString BuildRegistrationKedu(const TPayerKeduPayer& payer, const TPayerRegistrations& list,
                              const TPayerKeduProgram& program, const QDate& fillDate);
