/*
 * Compiles an XML schema from texts in memory and checks documents against it, turning libxml2's
 * error callbacks into a list of problems with their place. The constructor puts its sources
 * behind a temporary process-wide loader, compiles, and keeps only the finished schema. Validate
 * parses the document first and runs the schema over the tree only if that succeeds; parse errors
 * come back in the same list form. The well-formedness check shares that parsing step, so both
 * refuse the same documents.
 */
#include "formats/uXmlSchemaCheck.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <mutex>

namespace {

// The external-entity loader of libxml2 is process-wide: it is swapped only
// while a schema compiles, under this lock, and put back afterwards.
std::mutex LoaderLock;
// Points at a local of the constructor, so it is set only while LoaderLock is held and is null
// otherwise.
const QHash<QString, QByteArray>* LoaderSources = nullptr;

xmlParserInputPtr MemoryLoader(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    if (!url || !LoaderSources)
        return nullptr;
    // The address must match a supplied one exactly; a miss returns null instead of falling back
    // to the previous loader.
    const auto it = LoaderSources->constFind(QString::fromUtf8(url));
    if (it == LoaderSources->constEnd())
        return nullptr;
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(it->constData(), int(it->size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        // Until an input exists the buffer belongs to this function; afterwards the input owns it
        // and frees it.
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    // Duplicated with libxml2's allocator because the input frees its filename itself.
    input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
    return input;
}

QString Trimmed(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

void CollectMessage(void* list, const xmlError* error)
{
    if (error)
        static_cast<QStringList*>(list)->append(Trimmed(error->message));
}

QString LocalName(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// Only element children count: an element that is empty or holds just text and comments is a leaf.
bool IsLeaf(const xmlNode* node)
{
    for (const xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return false;
    return true;
}

QString Content(const xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    const QString value = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    xmlFree(text);
    return value;
}

// Looks two levels down. A child p2 holding text is stored as "p2", and a p1 inside a child A as
// "A/p1"; anything deeper is left out. When a key repeats, the last text replaces the earlier
// ones.
QHash<QString, QString> LeavesAround(const xmlNode* element)
{
    QHash<QString, QString> texts;
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (IsLeaf(c)) {
            texts.insert(LocalName(c), Content(c));
            continue;
        }
        for (const xmlNode* g = c->children; g; g = g->next)
            if (g->type == XML_ELEMENT_NODE && IsLeaf(g))
                texts.insert(LocalName(c) + u'/' + LocalName(g), Content(g));
    }
    return texts;
}

struct TValidationRun {
    TXmlValidationProblems Problems;
};

// Called by libxml2 for each error during validation, with the TValidationRun as its data. The
// texts are copied at once, because the tree and the error do not outlive Validate.
void CollectProblem(void* data, const xmlError* error)
{
    if (!error)
        return;
    TXmlValidationProblem problem;
    problem.Line = error->line;
    problem.Message = Trimmed(error->message);
    const xmlNode* node = static_cast<const xmlNode*>(error->node);
    // An attribute has no place in Path, so its fault is reported at the element that carries it.
    if (node && node->type == XML_ATTRIBUTE_NODE)
        node = node->parent;
    if (node && node->type == XML_ELEMENT_NODE) {
        if (IsLeaf(node))
            problem.Value = Content(node);
        // Climbs from the faulty element and stops at the document node. Prepending to both lists
        // in the same step puts the root first and keeps Around[i] describing Path[i].
        for (const xmlNode* n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
            problem.Path.prepend(LocalName(n));
            problem.Around.prepend(LeavesAround(n));
        }
    }
    static_cast<TValidationRun*>(data)->Problems.append(problem);
}

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TParserFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// The two "NO" message flags stop libxml2 from printing; the error is still recorded in the
// context, where Parse reads it.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The document, or null with the parser's message.
std::unique_ptr<xmlDoc, TDocFree> Parse(const QByteArray& xml, QString& error, int& line)
{
    // A context of its own keeps the error tied to this parse rather than to the thread's last
    // one.
    std::unique_ptr<xmlParserCtxt, TParserFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        error = QStringLiteral("brak pamięci na parser XML");
        return {};
    }
    std::unique_ptr<xmlDoc, TDocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), xml.constData(), int(xml.size()), "dokument.xml", nullptr, ParseOptions));
    if (!doc || !ctxt->wellFormed) {
        const xmlError* last = &ctxt->lastError;
        error = last->message ? Trimmed(last->message) : QStringLiteral("dokument nie jest poprawnym XML");
        line = last->line;
        return {};
    }
    // Checked on the finished tree, so the text "<!DOCTYPE" inside a comment does no harm here.
    // The line stays as the caller set it, which is 0 in both callers.
    if (doc->intSubset || doc->extSubset) {
        error = QStringLiteral("dokument z deklaracją typu dokumentu (DTD) nie jest przyjmowany");
        return {};
    }
    return doc;
}

}  // namespace

// Keeps libxml2's types out of the header. When the constructor throws, FImpl is already built and
// is still destroyed.
struct TXmlSchemaSet::TImpl {
    xmlSchemaPtr Schema = nullptr;
    ~TImpl()
    {
        if (Schema)
            xmlSchemaFree(Schema);
    }
};

TXmlSchemaSet::TXmlSchemaSet(const QString& mainUrl, const QList<TXmlSchemaText>& sources) : FImpl(new TImpl)
{
    QHash<QString, QByteArray> byUrl;
    // If two sources share an address, the later one wins.
    for (const TXmlSchemaText& s : sources)
        byUrl.insert(s.Url, s.Content);
    if (!byUrl.contains(mainUrl))
        throw EXmlSchemaCheckError(QStringLiteral("Brak schematu %1 do sprawdzenia pliku.").arg(mainUrl));
    QStringList messages;
    {
        const std::lock_guard<std::mutex> lock(LoaderLock);
        const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
        LoaderSources = &byUrl;
        xmlSetExternalEntityLoader(MemoryLoader);
        // The main schema is fetched by its address through MemoryLoader as well, which is why the
        // loader must be in place before this.
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(mainUrl.toUtf8().constData());
        if (parser) {
            // The auto parameter lets the lambda fit a callback type with either a const or a
            // non-const error pointer.
            xmlSchemaSetParserStructuredErrors(
                parser, [](void* data, auto* error) { CollectMessage(data, error); }, &messages);
            FImpl->Schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        xmlSetExternalEntityLoader(previous);
        LoaderSources = nullptr;
    }
    if (!FImpl->Schema)
        throw EXmlSchemaCheckError(QStringLiteral("Schematu %1 nie można skompilować: %2")
                                       .arg(mainUrl, messages.isEmpty() ? QStringLiteral("nieznany błąd")
                                                                        : messages.join(QStringLiteral("; "))));
}

// Defaulted here because unique_ptr needs the complete TImpl to delete it.
TXmlSchemaSet::~TXmlSchemaSet() = default;

TXmlValidationProblems TXmlSchemaSet::Validate(const QByteArray& xml) const
{
    TValidationRun run;
    QString error;
    int line = 0;
    const auto doc = Parse(xml, error, line);
    if (!doc) {
        TXmlValidationProblem p;
        p.Line = line;
        p.Message = error;
        run.Problems.append(p);
        return run.Problems;
    }
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(FImpl->Schema);
    if (!ctxt)
        throw EXmlSchemaCheckError(QStringLiteral("Brak pamięci na sprawdzenie pliku ze schematem."));
    xmlSchemaSetValidStructuredErrors(ctxt, [](void* data, auto* error) { CollectProblem(data, error); }, &run);
    const int result = xmlSchemaValidateDoc(ctxt, doc.get());
    xmlSchemaFreeValidCtxt(ctxt);
    // An internal failure can give a non-zero result without any callback; the added entry keeps
    // an empty list meaning "valid".
    if (result != 0 && run.Problems.isEmpty()) {
        TXmlValidationProblem p;
        p.Message = QStringLiteral("dokument nie spełnia schematu (kod %1)").arg(result);
        run.Problems.append(p);
    }
    return run.Problems;
}

QString XmlWellFormedError(const QByteArray& xml)
{
    QString error;
    int line = 0;
    const auto doc = Parse(xml, error, line);
    if (doc)
        return {};
    return line > 0 ? QStringLiteral("wiersz %1: %2").arg(line).arg(error) : error;
}
