#pragma once
// Readers of the e-ZLA XML files: the e-ZLA report of the ZUS portal and of
// the report service ("raportEzla"), KEDU files with ZUSZLA and ZUSAZLA blocks
// ("KEDU") and single documents ("Dokument"). Elements are found by their
// local names in any ASCII letter case; namespaces and prefixes play no part.
//
// The files come from outside: a document type declaration is refused before
// anything of it is read (no entity is ever expanded), and so is nesting
// deeper than any e-ZLA file needs.

#include "ezla/uEzla.h"

#include <QString>

#include <vector>

// One element of a loaded file: its local name, its text content (its own
// text and that of all its descendants, in document order) and its element
// children. Comments and processing instructions are dropped when loading.
struct TEzlaElement {
    QString LocalName;
    QString Text;
    std::vector<TEzlaElement> Children;
};

// Loads the text; a text that is not well-formed or holds a document type
// declaration raises EEzlaError "%s nie jest poprawnym plikiem XML: %s".
TEzlaElement LoadEzlaXml(const QString& text, const QString& sourceName);
// The same without the message around the reason: false with the reason.
bool TryLoadEzlaXml(const QString& text, TEzlaElement& root, QString& reason);

// The documents of one XML file in document order, each with Source set to
// the source name.
TEzlaDocuments ReadEzlaXml(const QString& text, const QString& sourceName);

TEzlaDocument ReadZuszlaDocument(const TEzlaElement& block, const QString& sourceName);
TEzlaDocument ReadZlaKDocument(const TEzlaElement& content, const QString& sourceName);
TEzlaDocument ReadEzlaReportDocument(const TEzlaElement& document, const TEzlaElement& data, const QString& payerNip,
                                     const QString& sourceName);

// ---- Element access ----------------------------------------------------

const std::vector<TEzlaElement>& EzlaElementChildren(const TEzlaElement& node);
// The first child element of that local name (ASCII letter case ignored);
// null when the node is null or has none.
const TEzlaElement* EzlaChildElement(const TEzlaElement* node, const QString& name);
// The trimmed text content; empty for a null node.
QString EzlaNodeText(const TEzlaElement* node);
QString EzlaChildText(const TEzlaElement* node, const QString& name);
// Depth first in document order: a matching element is collected and its
// inside not searched further.
std::vector<const TEzlaElement*> EzlaFindElements(const TEzlaElement& node, const QString& name);
// The first descendant of that local name, depth first in document order;
// null when there is none.
const TEzlaElement* EzlaFindFirst(const TEzlaElement& node, const QString& name);
