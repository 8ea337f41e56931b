#pragma once
// A message from the maker (a guide or a notice), the subsystem's error, and
// the text helpers every part of the messages uses: the search form of a
// text and the HTML page of a message body (the renderer itself is
// TMessageHtmlBuilder, messages/uMessageHtml.h).

#include "base/uException.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The error of the messages: storage, download and window raise it with a
// complete Polish message.
class EAppMessageError : public Exception { using Exception::Exception; };

struct TAppMessage {
    qint32 Id = 0;          // the message's number on the maker's server; its key
    qint64 Revision = 0;    // the server's revision of the message's last change
    QString Title;          // required when stored
    QString Category;       // shown beside the title; may be empty
    bool Important = false; // shown to the user unasked
    QDateTime PublishedAt;  // local time
    QString Content;        // body in the formatting syntax of TAppMessageText::ToHtml
    bool Read = false;      // the current user has read it (from storage only)
    bool Withdrawn = false; // the server withdrew it (from the server only, never stored)
};
using TAppMessages = QList<TAppMessage>;

void AppendAppMessage(TAppMessages& messages, const TAppMessage& message);
// The index of the message with that id; -1 when absent.
qsizetype IndexOfAppMessage(const TAppMessages& messages, qint32 id);

class TAppMessageText {
public:
    // "&", "<", ">" and the double quote as entities, in that order; the
    // single quote stays.
    static QString Escape(const QString& text);
    // True for addresses that begin with http://, https:// or mailto:, in
    // any letter case. Nothing else becomes a link.
    static bool IsSafeLink(const QString& url);
    // The inline syntax of one line (code spans, links, bold, italic,
    // backslash escapes) as HTML; everything else of the line is escaped.
    static QString InlineHtml(const QString& line);
    // The body as HTML blocks: headings (the text's top level becomes h2),
    // paragraphs, lists, tables, quotes, code blocks and rules.
    static QString ToHtml(const QString& content);
    // The whole self-contained page: title, meta line, body and the style sheet.
    static QString Page(const QString& title, const QString& meta, const QString& content);

    // The search form of a text: lower case, the Polish and the common
    // Central European accented letters folded to their base letters.
    static QString Normalize(const QString& text);
    // Normalize of the title, the category and the content, joined by spaces;
    // storage keeps it with each message.
    static QString SearchText(const TAppMessage& message);
    // The words of a search query in the search form; the wildcard characters
    // of LIKE ("%", "_", "[", "]") become spaces, so a word is always literal.
    static QStringList SearchWords(const QString& query);
};
