/*
 * Parses a document with libxml2 and writes its tree back in canonical form; the text variant
 * wraps the byte variant, converting to UTF-8 and back.
 */
#include "formats/uXmlCanonical.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <memory>

namespace {

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString LastParserError()
{
    const xmlError* error = xmlGetLastError();
    if (!error || !error->message)
        return QStringLiteral("nieznany błąd parsera XML");
    return QStringLiteral("wiersz %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

}  // namespace

QByteArray ExclusiveC14nBytes(const QByteArray& xml)
{
    // A plain byte search made before parsing, so the same characters inside a comment or CDATA
    // section are refused too.
    if (xml.contains("<!DOCTYPE"))
        throw EXmlCanonicalError(QStringLiteral("Dokument XML z deklaracją typu dokumentu (DTD) nie jest przyjmowany."));
    // Clears what an earlier call left behind, which LastParserError could otherwise report as the
    // reason for this failure.
    xmlResetLastError();
    std::unique_ptr<xmlDoc, TDocFree> doc(xmlReadMemory(xml.constData(), int(xml.size()), "dokument.xml", nullptr,
                                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        throw EXmlCanonicalError(QStringLiteral("Dokument nie jest poprawnym XML: %1.").arg(LastParserError()));
    xmlChar* out = nullptr;
    // The null node set selects the whole document.
    const int length = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, &out);
    if (length < 0 || !out)
        throw EXmlCanonicalError(QStringLiteral("Nie można sprowadzić dokumentu XML do postaci kanonicznej."));
    // libxml2 allocated the buffer: its bytes are copied out first, then xmlFree releases it.
    QByteArray bytes(reinterpret_cast<const char*>(out), length);
    xmlFree(out);
    return bytes;
}

QString ExclusiveC14nText(const QString& xml) { return QString::fromUtf8(ExclusiveC14nBytes(xml.toUtf8())); }
