#pragma once
// What a tax form says about itself: the form, its variant, the year, the
// purpose (filing or correction), the payer and, on a PIT-11, the taxpayer.
// Read from the form the program wrote and from a file the user signed
// outside the program, so that a signed file of another person, year or
// payer never goes out in place of the form the window sends.

#include <QByteArray>
#include <QString>

struct TPelvoSendRequest;

struct TDeclarationSubject {
    QString IdKind;  // "NIP" or "PESEL"; empty when the subject has none
    QString Id;
    QString Name;  // full name of a company, or first name and surname

    // "NIP 5260250274 (Alfa sp. z o.o.)"
    QString Text() const;
};

struct TDeclarationIdentity {
    QString Namespace;   // of the Deklaracja element: the form's variant
    QString Form;        // KodFormularza, e.g. "PIT-11"
    QString SystemCode;  // its kodSystemowy, e.g. "PIT-11 (29)"
    QString Year;
    QString Purpose;  // CelZlozenia: "1" a filing, "2" a correction
    TDeclarationSubject Payer;
    TDeclarationSubject Taxpayer;
};

// The declaration in an XML document: the document itself, or the form
// inside a signature (enveloped, enveloping, also as Base64 in ds:Object).
// False with a reason when the bytes are not XML (or carry a DTD); true with
// an empty Form when no declaration is in them.
bool ReadDeclarationIdentity(const QByteArray& xml, TDeclarationIdentity& identity, QString& error);

// Empty when the signed file holds the form the request sends; otherwise the
// refusal, naming what differs and what the file holds instead.
QString SignedFileDifference(const QByteArray& signedFile, const TPelvoSendRequest& request);
