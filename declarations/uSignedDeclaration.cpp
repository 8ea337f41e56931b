/*
 * Identifies the tax form inside a block of XML and decides whether a signed file holds the same
 * form as the request about to be sent. ReadIdentity parses the bytes, looks for a Deklaracja
 * element by local name and, failing that, opens Base64 signature objects through
 * ReadBase64Objects, which calls back into ReadIdentity. SignedFileDifference takes this path
 * twice, once for the file and once for the request's own XML, and returns the first mismatch as a
 * message. Node pointers are borrowed from a document that lives only inside ReadIdentity, so
 * results leave as QString copies.
 */
#include "declarations/uSignedDeclaration.h"

#include "declarations/uEDeclarationSending.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <QRegularExpression>

#include <memory>

namespace {

// Lets unique_ptr release the parsed tree through libxml2 on every return path of ReadIdentity.
struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

const char XmlDsigNamespace[] = "http://www.w3.org/2000/09/xmldsig#";

// Compares the local name only: libxml2 keeps the prefix out of node->name, so "ds:Object" and
// "Object" both match. Where the namespace matters, the caller checks it as well.
bool IsElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// The first element of that local name, the node itself included, depth
// first in document order.
const xmlNode* FindFirst(const xmlNode* node, const char* name)
{
    // The loop also covers the siblings after the starting node, so a search meant for one
    // element's content has to start at its children.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (IsElement(node, name))
            return node;
        if (const xmlNode* found = FindFirst(node->children, name))
            return found;
    }
    return nullptr;
}

// Looks at direct children only. A null parent gives null, so lookups can be chained without
// testing each step.
const xmlNode* Child(const xmlNode* parent, const char* name)
{
    for (const xmlNode* node = parent ? parent->children : nullptr; node; node = node->next)
        if (IsElement(node, name))
            return node;
    return nullptr;
}

QString Text(const xmlNode* node)
{
    if (!node)
        return {};
    // libxml2 returns an allocated copy of the text of the node and its descendants, which has to
    // be given back with xmlFree after the conversion.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

QString Attribute(const xmlNode* node, const char* name)
{
    if (!node)
        return {};
    // A missing attribute comes back as null, which fromUtf8 turns into an empty text.
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed();
    xmlFree(value);
    return text;
}

// The first NIP or PESEL of a subject, whichever comes first.
const xmlNode* FirstIdentifier(const xmlNode* node)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Both names are tested in a single walk; two separate FindFirst calls would prefer one
        // name over the other regardless of their order in the document.
        if (IsElement(node, "NIP") || IsElement(node, "PESEL"))
            return node;
        if (const xmlNode* found = FirstIdentifier(node->children))
            return found;
    }
    return nullptr;
}

TDeclarationSubject ReadSubject(const xmlNode* subject)
{
    TDeclarationSubject s;
    if (!subject)
        return s;
    // Starts at the children rather than at the subject: the finders run on into following
    // siblings, so from Podmiot1 itself they could pick up the number of Podmiot2.
    if (const xmlNode* id = FirstIdentifier(subject->children)) {
        s.IdKind = QString::fromUtf8(reinterpret_cast<const char*>(id->name));
        s.Id = Text(id);
    }
    // A full name wins when its element exists. Otherwise first name and surname are joined, and
    // the outer trim removes the lone space left when either is missing.
    if (const xmlNode* fullName = FindFirst(subject->children, "PelnaNazwa"))
        s.Name = Text(fullName);
    else
        s.Name = (Text(FindFirst(subject->children, "ImiePierwsze")) + u' ' +
                  Text(FindFirst(subject->children, "Nazwisko")))
                     .trimmed();
    return s;
}

void ReadDeclaration(const xmlNode* declaration, TDeclarationIdentity& identity)
{
    if (declaration->ns && declaration->ns->href)
        identity.Namespace = QString::fromUtf8(reinterpret_cast<const char*>(declaration->ns->href));
    // Missing elements need no special case, since Child, Text and Attribute accept null. A form
    // without KodFormularza ends with an empty Form, which callers read as "no declaration".
    const xmlNode* header = Child(declaration, "Naglowek");
    const xmlNode* code = Child(header, "KodFormularza");
    identity.Form = Text(code);
    identity.SystemCode = Attribute(code, "kodSystemowy");
    identity.Year = Text(Child(header, "Rok"));
    identity.Purpose = Text(Child(header, "CelZlozenia"));
    identity.Payer = ReadSubject(Child(declaration, "Podmiot1"));
    identity.Taxpayer = ReadSubject(Child(declaration, "Podmiot2"));
}

// Declared ahead because it and ReadBase64Objects call each other. The depth is 0 for the file
// itself and 1 for a document decoded from it.
bool ReadIdentity(const QByteArray& xml, TDeclarationIdentity& identity, QString& error, int depth);

// A form signed "enveloping" may lie in ds:Object as Base64 instead of XML.
bool ReadBase64Objects(const xmlNode* node, TDeclarationIdentity& identity, int depth)
{
    // Base64 in XML is often wrapped into lines, and the strict decoding below fails on
    // whitespace, so it is removed first.
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (IsElement(node, "Object") && node->ns && xmlStrcmp(node->ns->href, BAD_CAST XmlDsigNamespace) == 0) {
            const QString text = Text(node).remove(whitespace);
            const auto decoded =
                QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // The reason for a failed attempt is dropped: an Object may hold something other than
            // a form, and the search then simply goes on.
            QString ignored;
            if (!text.isEmpty() && decoded && ReadIdentity(*decoded, identity, ignored, depth + 1) &&
                !identity.Form.isEmpty())
                return true;
            // A decoded document may have filled some fields yet lack a form name; they are
            // cleared so that nothing of it mixes with the next object.
            identity = {};
        } else if (ReadBase64Objects(node->children, identity, depth)) {
            return true;
        }
    }
    return false;
}

QString LastParserError()
{
    // The library's message usually ends with a line break, hence the trim before it is put into a
    // sentence.
    const xmlError* error = xmlGetLastError();
    if (!error || !error->message)
        return QStringLiteral("nieznany błąd parsera XML");
    return QStringLiteral("wiersz %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

bool ReadIdentity(const QByteArray& xml, TDeclarationIdentity& identity, QString& error, int depth)
{
    identity = {};
    error.clear();
    // No document type: nothing is fetched and no entity is expanded.
    if (xml.contains("<!DOCTYPE")) {
        error = QStringLiteral("plik z deklaracją typu dokumentu (DTD) nie jest przyjmowany");
        return false;
    }
    // The last error outlives the call that caused it, so it is cleared to keep LastParserError
    // from reporting an earlier parse.
    xmlResetLastError();
    std::unique_ptr<xmlDoc, TDocFree> doc(xmlReadMemory(xml.constData(), int(xml.size()), "podpisany.xml", nullptr,
                                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        error = LastParserError();
        return false;
    }
    // A second test on the parsed tree, because the byte search above recognises only
    // ASCII-compatible text; in UTF-16 the same declaration has other bytes.
    if (doc->intSubset) {
        error = QStringLiteral("plik z deklaracją typu dokumentu (DTD) nie jest przyjmowany");
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // The search goes down the whole tree, so it finds a bare form, a form with the signature
    // inside it and a form lying as XML inside a signature.
    if (const xmlNode* declaration = FindFirst(root, "Deklaracja")) {
        ReadDeclaration(declaration, identity);
        return true;
    }
    // Only the outer document is searched for Base64, which limits the mutual recursion to one
    // level. The result is not needed: without a declaration the identity stays empty and the call
    // still succeeds.
    if (depth == 0)
        ReadBase64Objects(root, identity, depth);
    return true;
}

// Names the variant for messages: the system code, such as "PIT-11 (29)", or the form with its
// namespace when there is no code.
QString Variant(const TDeclarationIdentity& identity)
{
    return identity.SystemCode.isEmpty() ? identity.Form + QStringLiteral(" (") + identity.Namespace + u')'
                                         : identity.SystemCode;
}

QString YearText(const QString& year)
{
    return year.isEmpty() ? QStringLiteral("bez podanego roku") : QStringLiteral("za %1 r.").arg(year);
}

}  // namespace

QString TDeclarationSubject::Text() const
{
    // Without an identifier the text says so, after the name if there is one, so a message never
    // shows a blank subject.
    if (Id.isEmpty())
        return Name.isEmpty() ? QStringLiteral("bez NIP-u i PESEL-u") : Name + QStringLiteral(" (bez NIP-u i PESEL-u)");
    const QString id = IdKind + u' ' + Id;
    return Name.isEmpty() ? id : Name + QStringLiteral(" (") + id + u')';
}

bool ReadDeclarationIdentity(const QByteArray& xml, TDeclarationIdentity& identity, QString& error)
{
    return ReadIdentity(xml, identity, error, 0);
}

// The checks run from the form down to the person, and later messages rely on earlier ones: once
// the form matches, file.Form can name both sides.
QString SignedFileDifference(const QByteArray& signedFile, const TPelvoSendRequest& request)
{
    TDeclarationIdentity file;
    QString error;
    if (!ReadDeclarationIdentity(signedFile, file, error))
        return QStringLiteral("Wybrany plik podpisany nie jest poprawnym dokumentem XML (%1) - wybierz plik z podpisanym "
                              "dokumentem %2.")
            .arg(error, request.Document);
    if (file.Form.isEmpty())
        return QStringLiteral("Wybrany plik podpisany nie zawiera dokumentu %1.").arg(request.Document);

    // The form as the program wrote it holds the variant, the payer and the
    // taxpayer; the form's name, year and purpose are those of the request,
    // which the history records.
    TDeclarationIdentity sent;
    // Only the variant, payer and taxpayer are taken from here, and each is compared only if the
    // sent form has it. A form that names no taxpayer therefore skips that check.
    ReadDeclarationIdentity(request.Xml.toUtf8(), sent, error);
    const QString year = QString::number(request.Year);
    const QString holds = QStringLiteral("Wybrany plik podpisany zawiera ");
    if (file.Form != request.Document)
        return holds + QStringLiteral("%1, a wysyłany jest %2 - wybierz plik z podpisanym dokumentem %2.")
                           .arg(file.Form, request.Document);
    if (!sent.Namespace.isEmpty() && file.Namespace != sent.Namespace) {
        QString held = Variant(file), sending = Variant(sent);
        // Two namespaces can share one system code. The message would then show the same text
        // twice, so the namespaces are added to tell them apart.
        if (held == sending) {
            held += QStringLiteral(" (") + file.Namespace + u')';
            sending += QStringLiteral(" (") + sent.Namespace + u')';
        }
        return holds + QStringLiteral("%1, a wysyłany jest %2 - podpisz plik zapisany teraz w programie.").arg(held, sending);
    }
    // A file without a year also differs here, and YearText words that case.
    if (file.Year != year)
        return holds + QStringLiteral("%1 %2, a wysyłany jest %1 za %3 r. - wybierz plik podpisany za %3 r.")
                           .arg(file.Form, YearText(file.Year), year);
    const bool fileCorrection = file.Purpose == QStringLiteral("2");
    // A file that states no purpose passes. Otherwise "2" is a correction and any other value a
    // filing: "1" against a request with Correction set is refused.
    if (!file.Purpose.isEmpty() && fileCorrection != request.Correction)
        return holds + (fileCorrection ? QStringLiteral("korektę %1 za %2 r., a wysyłane jest złożenie %1 za %2 r. (nie "
                                                        "korekta) - wybierz plik zgodny z wysyłką.")
                                       : QStringLiteral("złożenie %1 za %2 r. (nie korektę), a wysyłana jest korekta - "
                                                        "wybierz plik z podpisaną korektą."))
                           .arg(file.Form, year);
    // Kind and number must both match, so equal digits under NIP and PESEL still differ. Names are
    // shown in the message but not compared, as their spelling may vary.
    if (!sent.Payer.Id.isEmpty() && (file.Payer.IdKind != sent.Payer.IdKind || file.Payer.Id != sent.Payer.Id))
        return holds + QStringLiteral("%1 płatnika %2, a wysyłany jest %1 płatnika %3 - wybierz plik podpisany dla "
                                      "tego płatnika.")
                           .arg(file.Form, file.Payer.Text(), sent.Payer.Text());
    if (!sent.Taxpayer.Id.isEmpty() &&
        (file.Taxpayer.IdKind != sent.Taxpayer.IdKind || file.Taxpayer.Id != sent.Taxpayer.Id))
        return holds + QStringLiteral("%1 podatnika %2, a wysyłany jest %1 podatnika %3 - wybierz plik podpisany dla "
                                      "tej osoby.")
                           .arg(file.Form, file.Taxpayer.Text(), sent.Taxpayer.Text());
    return {};
}
