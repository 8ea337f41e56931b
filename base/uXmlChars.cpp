/*
 * Finds, drops or reports the characters XML 1.0 cannot hold, with FirstNonXmlChar as the check
 * behind the message and behind the early return of WithoutNonXmlChars.
 */
#include "base/uXmlChars.h"

namespace {

bool IsXmlBmpChar(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

}  // namespace

qsizetype FirstNonXmlChar(const QString& text, char32_t* code)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // Only a complete pair is skipped; a lone surrogate falls through to IsXmlBmpChar, whose
        // ranges leave out D800 to DFFF.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;  // every character beyond the BMP is allowed
            continue;
        }
        if (!IsXmlBmpChar(c)) {
            if (code)
                *code = c;
            return i;
        }
    }
    return -1;
}

QString WithoutNonXmlChars(const QString& text)
{
    if (IsXmlText(text))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(text.at(i));
            // Moves past the low half as well, which taken alone in the next round would be
            // dropped.
            out.append(text.at(++i));
        } else if (IsXmlBmpChar(c)) {
            out.append(text.at(i));
        }
    }
    return out;
}

QString CharCodeText(char32_t code)
{
    // 0xB becomes "b", then "B", then "000B"; codes longer than four digits are not cut.
    return QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
}

QString NonXmlCharMessage(const QString& caption, const QString& text)
{
    char32_t code = 0;
    if (FirstNonXmlChar(text, &code) < 0)
        return {};
    return QStringLiteral("Pole „%1” zawiera znak, którego nie można zapisać w plikach deklaracji (kod %2) - usuń go.")
        .arg(caption, CharCodeText(code));
}
