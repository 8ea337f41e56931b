#pragma once
// The payer's kind for ZUS (art. 47 ust. 1 of the social insurance act): it
// decides the day by which the month's contributions are paid and its DRA
// filed, and the code of that deadline in DRA section I. The kind is stored
// with the payer settings and confirmed by the clerk; the proposal from the
// company's names only fills it the first time.

#include "base/uEnumCodes.h"

#include <QDate>
#include <QString>

enum class TZusPayerKind {
    zpkBudgetUnit,   // budget units and local-government budget establishments: the 5th
    zpkLegalPerson,  // payers with legal personality: the 15th
    zpkOther         // natural persons, civil-law and commercial partnerships: the 20th
};

// Stored as ordinal + 1 (1 budget unit, 2 legal person, 3 other).
inline constexpr TEnumCodes<TZusPayerKind, 3> ZusPayerKindCodes{
    1,
    {u"jednostka budżetowa lub samorządowy zakład budżetowy — do 5. dnia",
     u"płatnik z osobowością prawną — do 15. dnia",
     u"pozostali płatnicy (osoba fizyczna, spółka cywilna, jawna, partnerska, komandytowa) — do 20. dnia"},
    u"Nieznany rodzaj płatnika składek: %1."};

struct TZusPayerKindHelper {
    // The caption the clerk chooses from; raises EArgumentOutOfRangeException
    // for a value outside the enumeration.
    static QString Caption(TZusPayerKind kind);
    // Day of the month after the settled one: 5, 15 or 20.
    static int DueDay(TZusPayerKind kind);
    // Code of the payment deadline in DRA I p1: "1", "3" or "6".
    static QString DeadlineCode(TZusPayerKind kind);
    // The stored code and back; an unknown stored code raises
    // EArgumentOutOfRangeException with the message of the table.
    static int Code(TZusPayerKind kind) { return ZusPayerKindCodes.Code(kind); }
    static TZusPayerKind FromCode(int code);
    // The kind proposed from the payer's names when the settings are first
    // made: a natural person (first and last name) and a partnership pay by
    // the 20th, a public budget unit (school, commune, court, welfare centre,
    // office) by the 5th, any other payer by the 15th. A company's own legal
    // form in its name decides before a public-sounding word in it.
    static TZusPayerKind Propose(const QString& name, const QString& shortName, const QString& firstName,
                                 const QString& lastName);
};

// The due date of the ZUS contributions (and DRA) of a settlement month: the
// kind's day of the month after it. Null for a month outside 1..12. Every
// window, printout and payment that shows a ZUS due date takes it from here.
QDate ZusDueDate(TZusPayerKind kind, int year, int month);
// The same for the month in which the pay was paid: contributions belong to
// the month of payment. Null for a null date.
QDate ZusDueDateOfPayment(TZusPayerKind kind, const QDate& paymentDate);
