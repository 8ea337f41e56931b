#pragma once
// The paper PIT-11 of one taxpayer for a year, for the payer to hand over:
// the parties, the income table by source with the form's positions, the
// contributions and exempt revenue, the due dates and a place for the
// signature. It is made of the same record as the filed XML and shows every
// advance as the XML files it (whole złoty, halves away from zero), so that
// the paper and the filing never differ by a złoty.

#include "base/uPrintDocument.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uPitRecords.h"

struct TContractPit11Print {
    // Validates nothing: missing data show as empty values.
    static TPrintDocument Document(const TContractPayer& payer, const TContractPit11& pit, bool correction);
    // The document in the print preview.
    static void Show(const TContractPayer& payer, const TContractPit11& pit, bool correction);
    // The document written to a PDF file with its fonts embedded.
    static void ExportToPdf(const TContractPayer& payer, const TContractPit11& pit, bool correction,
                            const QString& fileName);
};

// "1 - z jednego stosunku pracy" ... "4 - ..."; empty for any other code.
QString Pit11CostsCaption(int code);
