#pragma once
// Operations on the civil-contract records: constructors with defaults, the
// clean-up before validation and saving, display texts, the statement in
// force on a date, sums over bills and the fixed lists of the person window.
// All pure; only the Delete operations raise (ERangeError for a bad index).

#include "domain/uCivilContract.h"

#include <QStringList>

TContractPerson NewContractPerson(qint32 companyId);
TCivilContract NewCivilContract(qint32 companyId, qint32 personId, TContractKind kind, const QDate& date);
TContractBill NewContractBill(const TCivilContract& contract, const QDate& date);
TContractPayerSettings NewContractPayerSettings(qint32 companyId);

struct TPersonAddressHelper {
    // PostalCode trimmed, the other parts with spaces collapsed.
    static TPersonAddress Normalized(const TPersonAddress& a);
    // Postal code, city, street and house number all blank (commune and flat
    // number alone do not make an address).
    static bool IsEmpty(const TPersonAddress& a);
};

struct TContractPersonHelper {
    static TContractPerson Normalized(const TContractPerson& p);
    // "Jan Kowalski": prints, files, letters.
    static QString NameFirstLast(const TContractPerson& p);
    // "Kowalski Jan": lists, declarations, the person name of bills.
    static QString NameLastFirst(const TContractPerson& p);
    // "Lipowa 5/2, 00-001 Warszawa" (and ", DE" for a foreign residence).
    static QString AddressLine(const TContractPerson& p);
    static TPersonAddress ResidenceAddress(const TContractPerson& p);
    static bool HasPolishAddress(const TContractPerson& p);
    static bool IsFemale(const TContractPerson& p);
};

struct TPersonStatementHelper {
    // One-line summary; "bez innych tytułów i ulg" when nothing applies.
    static QString Summary(const TPersonStatement& s);
};

struct TPersonStatementArrayHelper {
    // The statement in force on the date (latest ValidFrom not after it; on a
    // tie the higher id); -1 when none.
    static qsizetype IndexOn(const TPersonStatements& list, const QDate& date);
    // That statement, or an empty one (no titles, no reliefs, no PIT-2).
    static TPersonStatement StatementOn(const TPersonStatements& list, const QDate& date);
    static void Delete(TPersonStatements& list, qsizetype index);
};

struct TCivilContractHelper {
    static TCivilContract Normalized(const TCivilContract& c);
    // The contract amount for a fixed-amount contract, 0 for an hourly one.
    static Currency FixedAmount(const TCivilContract& c);
};

struct TContractBillHelper {
    // Resets every calculated field; the entered fields stay.
    static void ClearCalculation(TContractBill& b);
    static Currency SocialInsured(const TContractBill& b);
    static Currency SocialPayer(const TContractBill& b);
    static Currency ZusTotal(const TContractBill& b);
    static Currency PayerCost(const TContractBill& b);
    static Currency PpkEmployeeTotal(const TContractBill& b);
    static Currency PpkEmployerTotal(const TContractBill& b);
    static Currency NetBeforeDeductions(const TContractBill& b);
    // year × 100 + month of the payment date.
    static int YearMonth(const TContractBill& b);
};

struct TContractPayerSettingsHelper {
    // Pay date of the bills of a month.
    static QDate PaymentDate(const TContractPayerSettings& s, int year, int month);
    // "10. dzień następnego miesiąca", "ostatni dzień miesiąca".
    static QString PayDayText(const TContractPayerSettings& s);
};

struct TContractPersonArrayHelper {
    static qsizetype IndexOfId(const TContractPersons& list, qint32 id);
};

struct TCivilContractArrayHelper {
    static void Delete(TCivilContracts& list, qsizetype index);
    static qsizetype IndexOfId(const TCivilContracts& list, qint32 id);
};

struct TContractBillArrayHelper {
    static void Delete(TContractBills& list, qsizetype index);
    static qsizetype IndexOfId(const TContractBills& list, qint32 id);
    static Currency TotalGross(const TContractBills& list);
    static Currency TotalNet(const TContractBills& list);
    static Currency TotalZus(const TContractBills& list);
};

struct TBillDeductionArrayHelper {
    static Currency Total(const TBillDeductions& list);
    static Currency TotalOfTitle(const TBillDeductions& list, qint32 titleId);
};

// "01R - Dolnośląski" … "16R - Zachodniopomorski".
QStringList NfzBranchItems();
// The stored code of an item of NfzBranchItems: "01R".
QString NfzBranchCodeOf(const QString& item);
// "DOLNOŚLĄSKIE" … "ZACHODNIOPOMORSKIE".
QStringList VoivodeshipNames();
