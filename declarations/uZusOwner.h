#pragma once
// The owner's own contributions of a month, as the accounting program Merolt
// calculated and stored them: read from its tables when the database is
// shared with it, so that the month's DRA and the ZUS payment include the
// owner of a natural-person payer.

#include "base/uCurrency.h"

#include <QList>
#include <QString>

class TdmDatabase;
struct TCompany;

// One row of the annual settlement of the health contribution.
struct TPayerOwnerAnnual {
    int TaxForm = 0;
    Currency Income;
    bool AssetSaleIncluded = false;
    Currency TaxDue;
    Currency Base;
    Currency Due;
    Currency Paid;
};
using TPayerOwnerAnnuals = QList<TPayerOwnerAnnual>;

struct TPayerOwnerAnnualHelper {
    static Currency ToPay(const TPayerOwnerAnnual& a);
    static Currency Overpaid(const TPayerOwnerAnnual& a);
};

// The owner's declaration of one month; empty (no title code) when there is none.
struct TPayerOwnerZus {
    QString LastName;
    QString FirstName;
    QString Pesel;
    QString InsuranceCode;
    Currency PensionBase;
    Currency SocialBase;
    Currency Pension;
    Currency Disability;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency HealthBase;
    Currency Health;
    bool LimitExceeded = false;
    int TaxForm = 0;
    Currency HealthIncome;
    bool HealthPreviousYear = false;
    bool Holiday = false;
    TPayerOwnerAnnuals Annual;
};

struct TPayerOwnerZusHelper {
    static bool IsEmpty(const TPayerOwnerZus& o) { return o.InsuranceCode.isEmpty(); }
    static Currency SocialTotal(const TPayerOwnerZus& o);
    static Currency SocialDue(const TPayerOwnerZus& o);
    static bool HasAnnual(const TPayerOwnerZus& o) { return !o.Annual.isEmpty(); }
    // The rows netted against each other: what is left to pay, or overpaid.
    static Currency AnnualToPay(const TPayerOwnerZus& o);
    static Currency AnnualOverpaid(const TPayerOwnerZus& o);
    static Currency HealthDue(const TPayerOwnerZus& o);
    static Currency TotalDue(const TPayerOwnerZus& o);
};

// Both tables "zus_deklaracja" and "wlasciciel" exist on the connection.
bool OwnerTablesExist(const TdmDatabase* db);
// The owner's declaration of the month (the latest correction, the newest
// row, of an owner with the company's NIP or none), or an empty record.
// Raises EPayerKeduError "Nie odczytano składek właściciela z bazy Merolt: …"
// when the reading fails; a failed read never hands back a partly filled
// record, so nothing read before the error can reach a payment amount.
TPayerOwnerZus ReadOwnerZus(TdmDatabase* db, const TCompany& company, int year, int month);
