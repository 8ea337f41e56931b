#pragma once
// The check an official receipt (UPO) passes before its document is called
// accepted: well-formed XML, the reference number of this very sending, and
// an XML signature of sound structure (SignedInfo with its references and a
// signature value). The signature's certificate is not checked here: the
// program holds no trust anchor of the gateway to check it against.

#include <QString>

// Empty when the receipt passes; otherwise what is wrong with it, a Polish
// phrase without a closing full stop.
QString EDeclarationReceiptProblem(const QString& upo, const QString& referenceId);
