#include "messages/uAppMessage.h"

#include <QLocale>

void AppendAppMessage(TAppMessages& messages, const TAppMessage& message) { messages.append(message); }

qsizetype IndexOfAppMessage(const TAppMessages& messages, qint32 id)
{
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (messages[i].Id == id)
            return i;
    return -1;
}

QString TAppMessageText::Escape(const QString& text)
{
    QString s = text;
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    return s;
}

bool TAppMessageText::IsSafeLink(const QString& url)
{
    const QString lower = QLocale().toLower(url);
    return lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://"))
           || lower.startsWith(QStringLiteral("mailto:"));
}

QString TAppMessageText::Normalize(const QString& text)
{
    // Each letter of the first text becomes the letter at the same place in
    // the second: the Polish ones, then the German, French, Czech and Slovak
    // ones that guides quote in names.
    static const QString accented = QStringLiteral("ąćęłńóśźżäöüéèáíúýčřšžťďňôůë");
    static const QString plain = QStringLiteral("acelnoszzaoueeaiuycrsztdnoue");
    QString s = QLocale().toLower(text);
    for (QChar& c : s) {
        if (c.unicode() < 128)
            continue;
        const qsizetype i = accented.indexOf(c);
        if (i >= 0)
            c = plain[i];
    }
    return s;
}

QString TAppMessageText::SearchText(const TAppMessage& message)
{
    return Normalize(message.Title + u' ' + message.Category + u' ' + message.Content);
}

QStringList TAppMessageText::SearchWords(const QString& query)
{
    QString s = Normalize(query);
    for (QChar& c : s)
        if (c == u'%' || c == u'_' || c == u'[' || c == u']' || c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return s.split(u' ', Qt::SkipEmptyParts);
}
