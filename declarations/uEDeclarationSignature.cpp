// The XAdES-BES enveloping signature of a tax form. The whole signature is
// assembled as one text without white space between elements, so that what
// is signed is already in canonical form: the form is embedded as its
// exclusive canonical text, and each digest is taken over the canonical form
// of what its reference names.

#include "declarations/uEDeclarationGateway.h"

#include "declarations/uKsefXades.h"
#include "formats/uXmlCanonical.h"

// Turns the canonicaliser's exception into the gateway's type. SendDeclaration catches that type,
// and as signing precedes the row, the clerk gets the message as a plain refusal.
QString ExclusiveC14n(const QString& form)
{
    try {
        return ExclusiveC14nText(form);
    } catch (const EXmlCanonicalError& e) {
        throw EEDeclarationError(e.message());
    }
}

// The ds prefix is declared on the element itself because exclusive canonical form, taken from
// this element as its root, must show the namespace it uses. Inside the finished signature the
// same element inherits the declaration from ds:Signature.
QString CanonicalObject(const QString& form)
{
    return QStringLiteral("<ds:Object xmlns:ds=\"") + XmlDsigNamespace + QStringLiteral("\" Id=\"Dokument\">") +
           ExclusiveC14n(form) + QStringLiteral("</ds:Object>");
}

// Builds the signature from the inside out: digests of the form and of the signed properties, then
// SignedInfo holding both, then the signature over SignedInfo, and last the document around them.
QString SignXades(const QString& form, IKsefSigner* signer, const QDateTime& signingTimeUtc)
{
    if (!signer)
        throw EArgumentNullException(QStringLiteral("Podpis dokumentu wymaga certyfikatu z kluczem prywatnym."));
    const TKsefCertificateInfo certificate = signer->Certificate();
    QString method;
    // The key type decides which algorithm SignedInfo names, and that name must fit what
    // SignSha256 produces. Other key types are refused before anything is signed.
    switch (certificate.KeyAlgorithm) {
    case kkaRsa: method = RsaSha256Algorithm; break;
    case kkaEcdsa: method = EcdsaSha256Algorithm; break;
    default: throw EEDeclarationError(QStringLiteral("Certyfikat musi mieć klucz RSA lub ECDSA."));
    }
    // Computed once and used both for the digest and for the embedded object, so the two cannot
    // differ.
    const QString canonicalForm = ExclusiveC14n(form);
    const QString documentDigest = Base64Text(Sha256Bytes(
        (QStringLiteral("<ds:Object xmlns:ds=\"") + XmlDsigNamespace + QStringLiteral("\" Id=\"Dokument\">") +
         canonicalForm + QStringLiteral("</ds:Object>"))
            .toUtf8()));
    // This call and the one in the final text must get the same certificate and signing time, or
    // the embedded properties would no longer match their digest.
    const QString propertiesDigest = Base64Text(Sha256Bytes(SignedPropertiesXml(certificate, signingTimeUtc, true).toUtf8()));
    // Empty elements are written as a start and an end tag, since canonical XML has no
    // self-closing form.
    const QString transforms = QStringLiteral("<ds:Transforms><ds:Transform Algorithm=\"") + ExcC14nAlgorithm +
                               QStringLiteral("\"></ds:Transform></ds:Transforms><ds:DigestMethod Algorithm=\"") +
                               Sha256Algorithm + QStringLiteral("\"></ds:DigestMethod>");
    // Holds the inside of SignedInfo without its outer tag: the signed copy below declares the ds
    // namespace on that tag, while the embedded copy inherits it.
    const QString signedInfo =
        QStringLiteral("<ds:CanonicalizationMethod Algorithm=\"") + ExcC14nAlgorithm +
        QStringLiteral("\"></ds:CanonicalizationMethod><ds:SignatureMethod Algorithm=\"") + method +
        QStringLiteral("\"></ds:SignatureMethod>") + QStringLiteral("<ds:Reference URI=\"#Dokument\">") + transforms +
        QStringLiteral("<ds:DigestValue>") + documentDigest + QStringLiteral("</ds:DigestValue></ds:Reference>") +
        QStringLiteral("<ds:Reference Type=\"") + XadesSignedPropertiesType +
        QStringLiteral("\" URI=\"#SignedProperties\">") + transforms + QStringLiteral("<ds:DigestValue>") +
        propertiesDigest + QStringLiteral("</ds:DigestValue></ds:Reference>");
    // Signs the UTF-8 bytes of the canonical SignedInfo; the certificate's private key stays
    // behind the signer.
    const QByteArray signature =
        signer->SignSha256((QStringLiteral("<ds:SignedInfo xmlns:ds=\"") + XmlDsigNamespace + QStringLiteral("\">") +
                            signedInfo + QStringLiteral("</ds:SignedInfo>"))
                               .toUtf8());
    // The Id values are tied to the references: Dokument to the first Reference and Signature to
    // the Target of the qualifying properties. Renaming one alone breaks the link.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ds:Signature xmlns:ds=\"") + XmlDsigNamespace +
           QStringLiteral("\" Id=\"Signature\"><ds:SignedInfo>") + signedInfo + QStringLiteral("</ds:SignedInfo>") +
           QStringLiteral("<ds:SignatureValue>") + Base64Text(signature) + QStringLiteral("</ds:SignatureValue>") +
           QStringLiteral("<ds:KeyInfo><ds:X509Data><ds:X509Certificate>") + Base64Text(certificate.Der) +
           QStringLiteral("</ds:X509Certificate></ds:X509Data></ds:KeyInfo>") +
           QStringLiteral("<ds:Object Id=\"Dokument\">") + canonicalForm + QStringLiteral("</ds:Object>") +
           QStringLiteral("<ds:Object><xades:QualifyingProperties xmlns:xades=\"") + XadesNamespace +
           QStringLiteral("\" Target=\"#Signature\">") + SignedPropertiesXml(certificate, signingTimeUtc, false) +
           QStringLiteral("</xades:QualifyingProperties></ds:Object></ds:Signature>");
}
