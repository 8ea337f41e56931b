#pragma once
// The signed properties of an XAdES-BES signature (ETSI TS 101 903 v1.3.2):
// the signing time and the signing certificate's digest and issuer serial.

#include "platform/uKsefCertificate.h"

#include <QDateTime>
#include <QString>

inline const QString XmlDsigNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
inline const QString XadesNamespace = QStringLiteral("http://uri.etsi.org/01903/v1.3.2#");
inline const QString ExcC14nAlgorithm = QStringLiteral("http://www.w3.org/2001/10/xml-exc-c14n#");
inline const QString Sha256Algorithm = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
inline const QString RsaSha256Algorithm = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
inline const QString EcdsaSha256Algorithm = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256");
inline const QString XadesSignedPropertiesType = QStringLiteral("http://uri.etsi.org/01903#SignedProperties");

// "&" first, then "<", ">" and the carriage return (as "&#xD;"). Named apart from
// the bank files' escape of the transfers, which differs, so that a program
// linking both has one of each.
QString XadesXmlEscape(const QString& text);
// yyyy-MM-ddThh:mm:ssZ of a UTC time.
QString XadesTime(const QDateTime& time);
// With the namespace flag: the text that is digested, each element carrying
// the declarations exclusive canonicalisation gives it; without: the text
// embedded in the signature, where they are inherited.
QString SignedPropertiesXml(const TKsefCertificateInfo& certificate, const QDateTime& signingTime, bool namespaces);
