#pragma once
// The authorising data with which the e-Declarations gateway takes a form
// without an electronic signature from a taxpayer who is a natural person:
// NIP, first name, surname, birth date and the income of an earlier year's
// return. For the payer's own forms they are the company owner's.

#include "base/uCurrency.h"
#include "core/uCompany.h"

#include <QDate>
#include <QString>

struct TJpkAuthData {
    QString Nip;  // ten digits, no separators
    QString FirstName;
    QString LastName;
    QDate BirthDate;
    Currency Amount;

    // The first problem as a message; empty when the data are complete.
    QString Validate() const;
    // The podp:DaneAutoryzujace document (not validated here).
    QString Xml() const;
};

// The namespace of the authorising data (the gateway's signature
// definitions): a fixed identifier, whatever address the gateway has.
inline constexpr char16_t EDeclarationSignatureNamespaceUri[] =
    u"http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/Podpis/";
QString EDeclarationSignatureNamespace();

bool HasOwnerData(const TCompany& company);
TJpkAuthData CompanyAuthData(const TCompany& company, const Currency& amount);
