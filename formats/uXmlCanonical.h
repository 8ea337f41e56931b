#pragma once
// Exclusive XML Canonicalization 1.0 without comments (W3C), the form in
// which a tax form is digested and embedded in its XML signature: the XML
// declaration goes, line ends become LF, empty-element tags become start and
// end tags, attributes are sorted, a namespace is declared on each element
// that uses it and has no ancestor in the output declaring it.
//
// libxml2 does the work, so the output is that of `xmllint --exc-c14n`. A
// document type declaration is refused: the forms never have one, and a
// foreign one could expand entities.

#include "base/uException.h"

#include <QByteArray>
#include <QString>

class EXmlCanonicalError : public Exception { using Exception::Exception; };

// The canonical UTF-8 bytes of a whole document; EXmlCanonicalError with the
// parser's reason when it is not well-formed XML.
QByteArray ExclusiveC14nBytes(const QByteArray& xml);
QString ExclusiveC14nText(const QString& xml);
