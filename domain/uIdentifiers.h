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
// Polish postal code in the form 00-000.
bool IsValidPostalCode(const QString& text);
// Health-fund branch "01R" to "16R" (the letter in either case).
bool IsValidNfzBranch(const QString& text);
// Six-digit occupation code of the classification of occupations.
bool IsValidOccupationCode(const QString& text);
// Exactly four characters, all digits (tax office codes).
bool IsFourDigitCode(const QString& text);
