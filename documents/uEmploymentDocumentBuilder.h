#pragma once
// The HR documents of one employment contract, built from the data kept for
// it: the contract itself, the information on terms of employment (art. 29
// § 3 KP), the amendment agreement, the termination document, the referral
// for the initial medical examination, the leave card of a year and the
// employment certificate. What the system does not hold is printed as a
// dotted line to fill in by hand; what is missing or deserves a second look
// is listed in the last section, "Do uzupełnienia i sprawdzenia (poza
// dokumentem)". Nothing is written.

#include "base/uPrintDocument.h"
#include "documents/uEmploymentCertificate.h"
#include "documents/uEmploymentDocuments.h"

enum TEmploymentDocumentKind { edkContract, edkConditions, edkChange, edkTermination, edkMedical, edkLeaveCard, edkCertificate };

struct TEmploymentDocumentKindHelper {
    static QString Caption(TEmploymentDocumentKind kind);
    static bool UsesChange(TEmploymentDocumentKind kind) { return kind == edkChange; }
    static bool UsesYear(TEmploymentDocumentKind kind) { return kind == edkLeaveCard; }
};

struct TEmploymentDocumentRequest {
    TEmploymentDocumentKind Kind = edkContract;
    qint32 ContractId = 0;
    qint32 ChangeId = 0;
    QDate Date;  // null: today
    int Year = 0;  // 0: the year of the date
    bool IncludePay = false;
};

TEmploymentDocumentRequest NewEmploymentDocumentRequest(TEmploymentDocumentKind kind, qint32 contractId, const QDate& date);

class TEmploymentDocumentBuilder {
public:
    TEmploymentDocumentBuilder(IEmploymentDocumentSource* source, const TEmploymentDocumentRequest& request);
    TPrintDocument Build();

private:
    TPrintDocument ContractDocument();
    TPrintDocument ConditionsDocument();
    TPrintDocument ChangeDocument();
    TPrintDocument TerminationDocument();
    TPrintDocument MedicalDocument();
    TPrintDocument LeaveCardDocument();

    QString EmployerText() const;
    QString EmployerAddress() const;
    QString RepresentativeText() const;
    QString EmployeeText();
    QString PlaceAndDate(const QDate& date);
    static QString WorkTimeDescription(const TEmploymentTerms& terms);
    static QString PayDescription(const TEmploymentTerms& terms);
    static QString SignatureLines(const QString& left, const QString& right);
    void AddWarnings(TPrintDocument& document) const;
    QString Subtitle() const;
    QDate ContractDate() const;

    IEmploymentDocumentSource* FSource;
    TEmploymentDocumentRequest FRequest;
    TEmploymentContract FContract;
    TEmploymentContracts FContracts;
    TCompany FCompany;
    TContractPerson FPerson;
    QDate FDate;
    QStringList FWarnings;
};

// The document of the request; the certificate concerns the contract's
// person, not only this contract.
TPrintDocument BuildEmploymentDocument(IEmploymentDocumentSource* source, const TEmploymentDocumentRequest& request);

inline const QString DottedLine = QString(52, u'.');
// Equal when only the case of the letters A to Z differs.
bool SameIgnoringAsciiCase(const QString& a, const QString& b);
