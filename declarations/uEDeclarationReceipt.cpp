/*
 * Reads a receipt in one streaming pass, noting in a TReceiptShape the reference numbers it names
 * and which parts of its first XML signature are present. EDeclarationReceiptProblem then tests
 * those notes in a fixed order and returns the first fault: broken XML, then the reference number,
 * then the signature. Missing signature parts are gathered into one message instead of being
 * reported one by one.
 */
#include "declarations/uEDeclarationReceipt.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

const QString SignatureNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

struct TReceiptShape {
    QStringList References;  // the texts of NumerReferencyjny
    bool Signature = false;
    bool SignedInfo = false;
    bool SignedReference = false;
    bool Digest = false;
    bool SignatureValue = false;
};

bool IsSignatureElement(const QXmlStreamReader& xml, const char16_t* name)
{
    return xml.namespaceUri() == SignatureNamespace && xml.name() == QStringView(name);
}

}  // namespace

QString EDeclarationReceiptProblem(const QString& upo, const QString& referenceId)
{
    if (upo.trimmed().isEmpty())
        return QStringLiteral("UPO jest puste");
    QXmlStreamReader xml(upo);
    TReceiptShape shape;
    // Depths inside the first signature and its SignedInfo; 0 outside.
    int signatureDepth = 0, signedInfoDepth = 0, depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // Matched by local name in whatever namespace. readElementText leaves the reader on
            // the closing tag, so the end branch below does not see that tag and depth is lowered
            // here; the same holds for DigestValue and SignatureValue.
            if (xml.name() == QStringLiteral("NumerReferencyjny")) {
                shape.References << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                --depth;
                continue;
            }
            // Only the first signature sets signatureDepth. The parts below count at their exact
            // level: with Signature at depth 2, SignedInfo must stand at 3 and its Reference at 4.
            if (!shape.Signature && IsSignatureElement(xml, u"Signature")) {
                shape.Signature = true;
                signatureDepth = depth;
            } else if (signatureDepth && depth == signatureDepth + 1 && IsSignatureElement(xml, u"SignedInfo")) {
                shape.SignedInfo = true;
                signedInfoDepth = depth;
            } else if (signedInfoDepth && depth == signedInfoDepth + 1 && IsSignatureElement(xml, u"Reference")) {
                shape.SignedReference = true;
            } else if (signedInfoDepth && IsSignatureElement(xml, u"DigestValue")) {
                // A child element inside DigestValue makes readElementText raise a reader error,
                // which ends the loop and is reported as malformed XML.
                shape.Digest = shape.Digest || !xml.readElementText().trimmed().isEmpty();
                --depth;
            } else if (signatureDepth && depth == signatureDepth + 1 && IsSignatureElement(xml, u"SignatureValue")) {
                shape.SignatureValue = !xml.readElementText().trimmed().isEmpty();
                --depth;
            }
        } else if (xml.isEndElement()) {
            // Compared before depth is lowered, because a closing tag still has the depth its
            // opening tag was given. An open element has a depth of at least 1, so a mark of 0
            // cannot match here.
            if (depth == signedInfoDepth)
                signedInfoDepth = 0;
            if (depth == signatureDepth)
                signatureDepth = 0;
            --depth;
        }
    }
    // Tested before the notes are used: after a parse error they cover just the part read so far.
    if (xml.hasError())
        return QStringLiteral("UPO nie jest poprawnym dokumentem XML (błąd w wierszu %1, kolumna %2)")
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    if (shape.References.isEmpty())
        return QStringLiteral("UPO nie podaje numeru referencyjnego dokumentu");
    // One matching number among those found is enough; the message quotes the first one.
    if (!shape.References.contains(referenceId.trimmed()))
        return QStringLiteral("UPO dotyczy innego dokumentu (numer referencyjny %1 zamiast %2)")
            .arg(shape.References.first(), referenceId.trimmed());
    if (!shape.Signature)
        return QStringLiteral("UPO nie ma podpisu elektronicznego bramki");
    QStringList missing;
    if (!shape.SignedInfo)
        missing << QStringLiteral("SignedInfo");
    if (!shape.SignedReference || !shape.Digest)
        missing << QStringLiteral("Reference z DigestValue");
    if (!shape.SignatureValue)
        missing << QStringLiteral("SignatureValue");
    if (!missing.isEmpty())
        return QStringLiteral("podpis UPO jest niepełny (brak: %1)").arg(missing.join(QStringLiteral(", ")));
    return {};
}
