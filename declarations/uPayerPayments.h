#pragma once
// The payer's payments of a month: net pay of payroll items and bills, the
// ZUS contributions, the income-tax advances and flat-rate tax, the PPK
// contributions and the amounts deducted for creditors. Each payment carries
// a key beginning "Pelvo/" that becomes the notes of the transfer made from
// it, and a problem text when a transfer cannot be made yet. Nothing here
// raises of its own: what blocks a transfer goes into Problem.

#include "base/uCurrency.h"
#include "core/uCompany.h"
#include "declarations/uPitRecords.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusOwner.h"
#include "domain/uCivilContract.h"
#include "domain/uPayrollDeductions.h"
#include "domain/uPayrollItem.h"
#include "domain/uPpkMonth.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TPayrollRepository;
class IZusDataSource;

enum class TPayerPaymentKind { ppkSalary, ppkZus, ppkPit4R, ppkPit8AR, ppkPpk, ppkDeduction };

struct TPayerPaymentKindHelper {
    static QString Caption(TPayerPaymentKind kind);
};

struct TPayerPayment {
    TPayerPaymentKind Kind = TPayerPaymentKind::ppkSalary;
    QString Key;
    qint32 PersonId = 0;
    QString RecipientName;
    QString RecipientAddress1;
    QString RecipientAddress2;
    QString Account;
    Currency Amount;
    QString Title;
    QDate DueDate;
    QString TaxNip;
    QString TaxPeriod;
    QString TaxForm;
    QString Problem;

    bool IsTaxTransfer() const
    {
        return Kind == TPayerPaymentKind::ppkPit4R || Kind == TPayerPaymentKind::ppkPit8AR;
    }
    bool CanTransfer() const { return Problem.isEmpty() && Amount > Currency(); }
};
using TPayerPaymentArray = QList<TPayerPayment>;

using TDeductionHistoryLines = QList<TDeductionHistoryLine>;

// Everything the payments of a month are made of, already read.
struct TPayerPaymentData {
    TCompany Company;
    int Year = 0;
    int Month = 0;
    TContractPersons Persons;      // inactive ones included
    TPayrollItems Items;           // the company's items paid in the month (others are passed over)
    TContractBills Bills;          // the company's bills of the month
    TContractPayerSettings PayerSettings;
    TPayerZusMonth Zus;
    TPayerOwnerZus Owner;          // empty when the owner filed nothing
    TContractYearTax Tax;          // tax by month of payment
    TPpkMonth Ppk;
    TDeductionTitles Deductions;   // every title of the company
    TDeductionHistoryLines History;
};

// Reads of payroll storage the host hands in (PPK groups, deduction titles and
// their history); unwired they give nothing.
struct TPayerPaymentReads {
    // The month's ZUS reports, when the caller keeps them built (else built
    // from the ZUS source).
    std::function<TPayerZusMonth(qint32 companyId, int year, int month)> ZusMonth;
    std::function<TPpkMonth(qint32 companyId, int year, int month)> PpkMonth;
    std::function<TDeductionTitles(qint32 companyId)> Deductions;
    std::function<TDeductionHistoryLines(qint32 companyId)> DeductionHistory;
};

struct TPayerPayments {
    // The payments of the month, in the order salaries from lists, salaries
    // from bills, ZUS, PIT-4R, PIT-8AR, PPK, deductions.
    static TPayerPaymentArray Build(const TPayerPaymentData& data);
    // Reads the data through the repositories and builds the list; errors
    // of the repositories pass through.
    static TPayerPaymentArray ForMonth(TPayrollRepository& repository, IZusDataSource& zus, const TCompany& company,
                                   int year, int month, const TPayerOwnerZus& owner,
                                   const TPayerPaymentReads& reads = {});
};

// What a payment key ("Pelvo/ZUS/2026-03", "Pelvo/LP/17"…) says of its
// payment: the kind, and the month for the keys that carry one (a salary's
// key names its item or bill, whose payment date gives the month).
struct TPayerPaymentKey {
    TPayerPaymentKind Kind = TPayerPaymentKind::ppkSalary;
    int Year = 0, Month = 0;  // 0 when the key carries no month
    qint32 ItemId = 0;        // "Pelvo/LP/<item>"
    qint32 BillId = 0;        // "Pelvo/R/<bill>"
    // False for a key the payments never make.
    static bool Parse(const QString& key, TPayerPaymentKey& parsed);
};

// The salary payment of a person: recipient and account from the person's data.
TPayerPayment NewSalaryPayment(const TContractPerson& person, const QString& key, Currency amount,
                               const QString& title, const QDate& dueDate);
