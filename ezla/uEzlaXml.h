#pragma once
// Readers of the e-ZLA XML files: the e-ZLA report of the ZUS portal and of
// the report service ("raportEzla"), KEDU files with ZUSZLA and ZUSAZLA blocks
// ("KEDU") and single documents ("Dokument"). Elements are found by their
// local names in any ASCII letter case; namespaces and prefixes play no part.
//
// The files come from outside: a document type declaration is refused before
// anything of it is read (no entity is ever expanded), and so is nesting
// deeper than any e-ZLA file needs. What a file may build in memory is
// bounded far beyond any real report (elements, their text, documents); a
// larger file is read as one problem document, so that a small crafted
// archive cannot exhaust the memory.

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

// Elements of one XML source, at most.
constexpr qsizetype MaxEzlaXmlElements = 500000;
// Characters of element text kept for one e-ZLA XML file, at most: every
// element keeps the text of its descendants too, so a character counts once
// for each element it lies in.
constexpr qsizetype MaxEzlaXmlText = qsizetype(32) * 1024 * 1024;

// Documents of one source (a file, an archive with all its entries, one
// report of the service), at most.
constexpr qsizetype MaxEzlaDocuments = 10000;

// The problem document of a source beyond the bounds: `what` says what it
// holds too much of ("ponad 10 000 wierszy").
TEzlaDocument EzlaTooLargeDocument(const QString& sourceName, const QString& what);
// A count for those texts, grouped the Polish way ("500 000").
QString EzlaCountText(qsizetype count);

// Loads the text; a text that is not well-formed or holds a document type
// declaration raises EEzlaError "%s nie jest poprawnym plikiem XML: %s".
TEzlaElement LoadEzlaXml(const QString& text, const QString& sourceName);
// The same without the message around the reason: false with the reason.
// More than MaxEzlaXmlElements elements are refused too.
bool TryLoadEzlaXml(const QString& text, TEzlaElement& root, QString& reason);

// The documents of one XML file in document order, each with Source set to
// the source name. A file beyond the bounds (MaxEzlaXmlElements,
// MaxEzlaXmlText, MaxEzlaDocuments) gives one problem document instead.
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
