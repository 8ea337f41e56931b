#pragma once
// The payer's individual tax micro-account: the Polish account number (NRB)
// the tax office gives every NIP for income-tax payments, and the IBAN check
// digits that close it.

#include <QString>

// The 26-digit micro-account of the NIP (any written form: "PL", hyphens and
// spaces are dropped), without a country prefix or spaces; an empty text for
// a NIP that fails its check. Never raises.
QString TaxMicroAccount(const QString& nip);
// The two check digits of a Polish account number given without them (24
// digits): ISO 7064 MOD 97-10 over the number followed by "PL00".
// EArgumentException for anything but 24 digits.
QString IbanCheckDigits(const QString& accountWithoutCheck);
// "03/2026" for March 2026: the period named in transfer titles.
QString PaymentPeriodText(int year, int month);
