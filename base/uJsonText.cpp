/*
 * Escapes each UTF-16 unit separately, so a character stored as a surrogate pair becomes two
 * escapes.
 */
#include "base/uJsonText.h"

void AppendAsciiJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 32 || u > 127) {
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        } else {
            out += char(u);
        }
    }
    out += '"';
}
