/*
 * Joins the XML from string literals, so attribute order, the absence of whitespace between
 * elements and the explicit closing tags are fixed here. SignedPropertiesXml takes its time from
 * XadesTime and its issuer from XadesXmlEscape. Its two forms differ only in the xmlns
 * declarations.
 */
#include "declarations/uKsefXades.h"

QString XadesXmlEscape(const QString& text)
{
    QString out = text;
    // Run after the others, this would turn the "&lt;" they produce into "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'\r', QStringLiteral("&#xD;"));
    return out;
}

QString XadesTime(const QDateTime& time)
{
    // The Z is a literal, true only because of toUTC: 12:00 at +02:00 gives 10:00:00Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString SignedPropertiesXml(const TKsefCertificateInfo& certificate, const QDateTime& signingTime, bool namespaces)
{
    const QString xades = namespaces ? QStringLiteral(" xmlns:xades=\"%1\"").arg(XadesNamespace) : QString();
    // Goes on each ds element, since none of them lies inside another; xades is declared once, on
    // the root.
    const QString ds = namespaces ? QStringLiteral(" xmlns:ds=\"%1\"").arg(XmlDsigNamespace) : QString();
    return QStringLiteral("<xades:SignedProperties") + xades +
           QStringLiteral(" Id=\"SignedProperties\"><xades:SignedSignatureProperties>") +
           QStringLiteral("<xades:SigningTime>") + XadesTime(signingTime) + QStringLiteral("</xades:SigningTime>") +
           QStringLiteral("<xades:SigningCertificate><xades:Cert><xades:CertDigest><ds:DigestMethod") + ds +
           QStringLiteral(" Algorithm=\"") + Sha256Algorithm + QStringLiteral("\"></ds:DigestMethod><ds:DigestValue") +
           ds + QStringLiteral(">") + Base64Text(Sha256Bytes(certificate.Der)) + QStringLiteral("</ds:DigestValue>") +
           QStringLiteral("</xades:CertDigest><xades:IssuerSerial><ds:X509IssuerName") + ds + QStringLiteral(">") +
           XadesXmlEscape(certificate.Issuer) + QStringLiteral("</ds:X509IssuerName><ds:X509SerialNumber") + ds +
           QStringLiteral(">") + certificate.SerialNumber + QStringLiteral("</ds:X509SerialNumber>") +
           QStringLiteral("</xades:IssuerSerial></xades:Cert></xades:SigningCertificate>"
                          "</xades:SignedSignatureProperties></xades:SignedProperties>");
}
