#pragma once
// Validation of a document against an XML schema held in memory (libxml2).
// The schema and every file it imports or includes are handed over as texts
// under their official addresses; nothing is read from disk or the network
// while the schema is compiled, so a schema that names a file not supplied
// fails to compile instead of reaching out.
//
// Each problem comes with the place it was found: the element names from the
// root down and the leaf texts around every element of that way, so that the
// caller can say whose data and which field broke the rule.

#include "base/uException.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class EXmlSchemaCheckError : public Exception { using Exception::Exception; };

// One schema file under the address the others use to import it.
struct TXmlSchemaText {
    QString Url;
    QByteArray Content;
};

struct TXmlValidationProblem {
    int Line = 0;
    // Local names of the elements from the root to the element at fault.
    QStringList Path;
    // Per element of Path: the texts of its leaf children ("p1") and leaf
    // grandchildren ("A/p1"), by local name.
    QList<QHash<QString, QString>> Around;
    // The element's text when it holds text only.
    QString Value;
    // libxml2's own description, trimmed.
    QString Message;

    QString Element() const { return Path.isEmpty() ? QString() : Path.last(); }
};
using TXmlValidationProblems = QList<TXmlValidationProblem>;

class TXmlSchemaSet {
public:
    // Compiles the schema of mainUrl from the sources; EXmlSchemaCheckError
    // with libxml2's reasons when it cannot be compiled.
    TXmlSchemaSet(const QString& mainUrl, const QList<TXmlSchemaText>& sources);
    ~TXmlSchemaSet();
    TXmlSchemaSet(const TXmlSchemaSet&) = delete;
    TXmlSchemaSet& operator=(const TXmlSchemaSet&) = delete;

    // The problems of the UTF-8 document, empty when it is valid. A document
    // that is not well-formed gives one problem with the parser's message and
    // an empty path.
    TXmlValidationProblems Validate(const QByteArray& xml) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The parser's message when the UTF-8 document is not well-formed XML (no
// DTD, no network), empty when it is.
QString XmlWellFormedError(const QByteArray& xml);
