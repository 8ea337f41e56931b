#pragma once
// Requests to the e-Declarations gateway checked against the official
// schemas kept in the repository (libxml2): the operation inside the SOAP
// body against GateService.xsd, and the authorising data of an unsigned
// send against SIG-2008, as the last element of the declaration.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

inline QString GateServiceSchema()
{
    return QStringLiteral(PELVO_SCHEMAS_DIR "/bramka.e-deklaracje.mf.gov.pl/GateService.xsd");
}

inline QString AuthorisingDataSchema()
{
    return QStringLiteral(PELVO_SCHEMAS_DIR "/www.podatki.gov.pl/media/10553/sig-2008_v2-0.xsd");
}

namespace GatewaySchemaDetail {

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

#if LIBXML_VERSION >= 21200
inline void Collect(void* sink, const xmlError* error)
#else
inline void Collect(void* sink, xmlError* error)
#endif
{
    if (error && error->message)
        static_cast<QStringList*>(sink)->append(
            QStringLiteral("wiersz %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

inline TDoc Parse(const QByteArray& xml)
{
    return TDoc(xmlReadMemory(xml.constData(), int(xml.size()), "dokument.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

inline bool IsElement(const xmlNode* node, const char* name, const char* ns = nullptr)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0 &&
           (!ns || (node->ns && xmlStrcmp(node->ns->href, BAD_CAST ns) == 0));
}

inline const xmlNode* FirstElementChild(const xmlNode* parent)
{
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

inline const xmlNode* LastElementChild(const xmlNode* parent)
{
    const xmlNode* last = nullptr;
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            last = n;
    return last;
}

inline int ElementChildCount(const xmlNode* parent)
{
    int count = 0;
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        count += n->type == XML_ELEMENT_NODE ? 1 : 0;
    return count;
}

// The element as a document of its own, with the namespaces it uses.
inline TDoc Detached(const xmlNode* element)
{
    TDoc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), doc.get(), 1);
    xmlDocSetRootElement(doc.get(), copy);
    xmlReconciliateNs(doc.get(), copy);
    return doc;
}

// Empty when the document is valid against the schema file.
inline QString Validate(xmlDoc* doc, const QString& schemaPath)
{
    QStringList problems;
    const QByteArray path = schemaPath.toUtf8();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
    xmlSchemaSetParserStructuredErrors(parser, Collect, &problems);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return QStringLiteral("schemat %1 nie daje się wczytać: %2").arg(schemaPath, problems.join(u'\n'));
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(valid, Collect, &problems);
    const int result = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    xmlSchemaFree(schema);
    if (result != 0 && problems.isEmpty())
        problems << QStringLiteral("błąd walidacji %1").arg(result);
    return problems.join(u'\n');
}

}  // namespace GatewaySchemaDetail

// Empty when the captured request is a SOAP 1.1 envelope whose body holds
// one operation element valid against GateService.xsd; else the problems.
inline QString GateServiceErrors(const QByteArray& envelope)
{
    using namespace GatewaySchemaDetail;
    const TDoc doc = Parse(envelope);
    if (!doc)
        return QStringLiteral("żądanie nie jest poprawnym XML");
    const char* soap = "http://schemas.xmlsoap.org/soap/envelope/";
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!IsElement(root, "Envelope", soap))
        return QStringLiteral("żądanie nie jest kopertą SOAP 1.1");
    const xmlNode* body = nullptr;
    for (const xmlNode* n = root->children; n; n = n->next)
        if (IsElement(n, "Body", soap))
            body = n;
    if (!body || ElementChildCount(body) != 1)
        return QStringLiteral("treść koperty SOAP nie zawiera dokładnie jednej operacji");
    const TDoc operation = Detached(FirstElementChild(body));
    return Validate(operation.get(), GateServiceSchema());
}

// Empty when the declaration ends with podp:DaneAutoryzujace valid against
// SIG-2008; else the problems.
inline QString AuthorisingDataErrors(const QByteArray& declaration)
{
    using namespace GatewaySchemaDetail;
    const TDoc doc = Parse(declaration);
    if (!doc)
        return QStringLiteral("deklaracja nie jest poprawnym XML");
    const xmlNode* last = LastElementChild(xmlDocGetRootElement(doc.get()));
    if (!IsElement(last, "DaneAutoryzujace"))
        return QStringLiteral("dane autoryzujące nie są ostatnim elementem deklaracji");
    const TDoc data = Detached(last);
    return Validate(data.get(), AuthorisingDataSchema());
}

// Every captured request against GateService.xsd and, for an unsigned send,
// its authorising data against SIG-2008; empty when all are valid.
inline QString CapturedRequestErrors(const QList<QByteArray>& bodies)
{
    using namespace GatewaySchemaDetail;
    QStringList problems;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        if (const QString errors = GateServiceErrors(bodies[i]); !errors.isEmpty())
            problems << QStringLiteral("żądanie %1: %2").arg(i + 1).arg(errors);
        if (!bodies[i].contains("<ns:sendUnsignDocument>"))
            continue;
        const qsizetype from = bodies[i].indexOf("<ns:document>") + 13;
        const QByteArray document =
            QByteArray::fromBase64(bodies[i].mid(from, bodies[i].indexOf("</ns:document>") - from));
        if (const QString errors = AuthorisingDataErrors(document); !errors.isEmpty())
            problems << QStringLiteral("dane autoryzujące żądania %1: %2").arg(i + 1).arg(errors);
    }
    return problems.join(u'\n');
}
