#pragma once
// The payroll printouts: the list (landscape, the employees' figures, then
// the employer's contributions with the due dates and the signature block)
// and the payslip of one item (portrait). Each reads the stored state afresh
// by id; the builders take their data and touch no storage.

#include "base/uPrintDocument.h"
#include "core/uCompany.h"
#include "payroll/windows/uPayrollsForm.h"

QString PrintAmountText(Currency amount);
QString PrintMoneyText(Currency amount);
QString CompanyPrintLine(const TCompany& company);
QString ItemPeriodText(const TPayrollItem& item);
// What the payslip says of the free amount of the item's deductions: none for
// alimony alone, else the free amount of the other kinds.
QString DeductionsFreeAmountText(const TPayrollItem& item);

struct TPayrollPrint {
    static TPayrollPrintProc PayrollPrintProc(TPayrollRepository* repository);
    static TPayslipPrintProc PayslipPrintProc(TPayrollRepository* repository);
};

// EPayrollError when the list or its company is gone.
TPrintDocument LoadPayrollListDocument(TPayrollRepository* repository, qint32 payrollId);
// EPayrollError when the item, its list, contract, person or company is gone.
TPrintDocument LoadPayslipDocument(TPayrollRepository* repository, qint32 itemId);
// The ZUS due date in the notes follows the payer's kind of the payer settings.
TPrintDocument BuildPayrollListDocument(const TCompany& company, const TPayroll& payroll, const TPayrollItems& items,
                                        TZusPayerKind payerKind);
TPrintDocument BuildPayslipDocument(const TCompany& company, const TPayroll& payroll, const TPayrollItem& item,
                                    const TContractPerson& person, const TEmploymentContract& contract,
                                    const TEmploymentTerms& terms);
