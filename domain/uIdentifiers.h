#pragma once
// Checks of the identifiers kept on persons, contracts and the payer: PESEL,
// NIP, the ZUS contribution account (NRS), postal code, health-fund branch and
// occupation code. None of them trims its argument: callers pass the value as
// it is to be stored.

#include <QString>

// 11 digits, correct check digit and a birth date that exists.
bool IsValidPesel(const QString& text);
// 10 digits with a correct check digit (a weighted sum giving remainder 10 is
// never valid).
bool IsValidNipNumber(const QString& text);
// A NIP in compared form, the form in which NIPs are stored and compared:
// the digits only (spaces, hyphens and a leading "PL" go).
QString NormalizeNip(const QString& text);
// A NIP in compared form with a correct check digit; it does not normalize
// its argument ("PL" or hyphens make it false).
bool IsValidNip(const QString& nip);
// 26 digits, optionally grouped with spaces (nothing else allowed), passing the
// IBAN check for Poland.
bool IsValidZusAccount(const QString& text);
// A Polish account number (NRB) in compared form: exactly 26 digits whose two
// check digits hold for country PL (ISO 13616, ISO 7064 MOD 97-10). It does
// not normalize its argument.
bool IsValidNrbDigits(const QString& digits);
// What is wrong with a bank account as typed, as the end of a sentence that
// begins with the field's name ("Rachunek bankowy: ..."); empty when the
// number is a Polish NRB (26 digits, with or without "PL", spaces or hyphens)
// or an IBAN of another country of that country's length with correct check
// digits. An empty text is not judged here (a field may stay empty).
QString BankAccountProblem(const QString& text);
inline bool IsValidBankAccount(const QString& text) { return BankAccountProblem(text).isEmpty(); }
// Polish postal code in the form 00-000.
bool IsValidPostalCode(const QString& text);
// Health-fund branch "01R" to "16R" (the letter in either case).
bool IsValidNfzBranch(const QString& text);
// Six-digit occupation code of the classification of occupations.
bool IsValidOccupationCode(const QString& text);
// Exactly four characters, all digits (tax office codes).
bool IsFourDigitCode(const QString& text);
