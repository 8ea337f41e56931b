#pragma once
// Letters a payer sends to the bailiff about an attachment of the debtor's
// pay (alimony or other enforcement): the reply to the attachment of wages or
// of contract claims (art. 882 § 1, art. 896 § 2 KPC), the notice that the
// employment or contract has ended (art. 884 § 2 KPC) and the notice of a
// change of circumstances such as concurrent enforcement (art. 882 § 2 KPC).
// The figures are read from the payroll repository; the result is a print
// document and nothing is stored.

#include "base/uPrintDocument.h"
#include "core/uCompany.h"
#include "domain/uPayrollDeductions.h"

#include <QDate>
#include <QString>

class TPayrollRepository;

enum TDeductionLetterKind { dlkReply, dlkEnd, dlkChange };

struct TDeductionLetterKindHelper {
    static constexpr int Count = 3;
    // Raises EPayrollError for a value out of range.
    static QString Caption(TDeductionLetterKind value);
};

struct TDeductionLetterOptions {
    TDeductionLetterKind Kind = dlkReply;
    QString Place;
    QDate Date;
    QDate EndDate;        // dlkEnd; null: taken from the contracts
    QString NewEmployer;  // dlkEnd; empty: not known
    QString Change;       // dlkChange; empty: a standard sentence
    QString Signatory;

    static TDeductionLetterOptions New(TDeductionLetterKind kind, const QDate& date);
};

// "1 234,50 zł".
QString LetterAmountText(Currency amount);
// "2025.05.15"; "-" for a null date.
QString LetterDateText(const QDate& date);

// Raises EPayrollError for a title that is not an enforcement title and for a
// debtor missing from the register.
TPrintDocument BuildDeductionLetter(TPayrollRepository* repository, const TCompany& company,
                                    const TDeductionTitle& title, const TDeductionLetterOptions& options);
// The place of writing proposed from the company's second address line:
// "00-950 Warszawa" gives "Warszawa".
QString CompanyPlace(const TCompany& company);
// The latest end day of the contracts the attachment covers; null while any
// of them is open-ended or when there is none.
QDate PersonEndDate(TPayrollRepository* repository, const TDeductionTitle& title);
