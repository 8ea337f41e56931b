#pragma once
// The printout of one contract bill: the bill the contractor issues to the
// payer, with the contract, the parties, the calculation from gross pay to the
// amount paid out and the contractor's statement with the signature lines.
// Built as a print document and shown in the print preview, from which the
// user prints it or saves a PDF.

#include "base/uPrintDocument.h"
#include "contracts/windows/uContractWindowTools.h"

struct TCompany;

// "1 234,50 zł".
QString BillAmountText(Currency amount);

class TContractBillPrint {
public:
    // A procedure that prints a bill from current stored data (the record
    // given when the bill is not stored yet). The repository is not owned.
    static TContractBillPrintProc PrintProc(TCivilContractRepository* repository);
};

// The document of a bill, read again by its id (falls back to the record),
// with its contract, contractor and company; ECivilContractError when one of
// them cannot be found.
TPrintDocument LoadBillDocument(TCivilContractRepository* repository, const TContractBill& bill);
TPrintDocument BuildBillDocument(const TCompany& company, const TCivilContract& contract,
                                 const TContractPerson& person, const TContractBill& bill);
