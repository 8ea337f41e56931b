#include "base/uPolishText.h"

#include <QLocale>
#include <memory>

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

QCollator PolishCollator(Qt::CaseSensitivity caseSensitivity, bool numeric)
{
    QCollator c{QLocale(QLocale::Polish, QLocale::Poland)};
    c.setCaseSensitivity(caseSensitivity);
    c.setNumericMode(numeric);
    return c;
}

int ComparePolish(QStringView a, QStringView b, bool ignoreCase, bool ignoreAccents)
{
    // A collator is costly to make and not safe to share between threads.
    thread_local std::unique_ptr<QCollator> collators[2];
    auto& c = collators[ignoreCase ? 1 : 0];
    if (!c)
        c = std::make_unique<QCollator>(PolishCollator(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive));
    if (ignoreAccents)
        return Sign(c->compare(RemovePolishAccents(a), RemovePolishAccents(b)));
    return Sign(c->compare(a, b));
}

QString RemovePolishAccents(QStringView text)
{
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString result = text.toString();
    for (QChar& ch : result) {
        const qsizetype i = from.indexOf(ch);
        if (i >= 0)
            ch = to[i];
    }
    return result;
}

QString FoldForSearch(QStringView text)
{
    // The same text as QString::toCaseFolded, whose folding of a character
    // of the basic plane is always that character's simple folding, made in
    // one pass into one new string (a list's first search folds every cell of
    // every column; Qt's general conversion took four times as long).
    // Surrogate pairs, rare in payroll data, take Qt's way.
    const qsizetype n = text.size();
    QString folded(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        } else if (QChar::isSurrogate(c)) {
            return text.toString().toCaseFolded();
        } else {
            out[i] = char16_t(QChar::toCaseFolded(char32_t(c)));
        }
    }
    return folded;
}

bool SameText(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString KeepDigits(QStringView text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            out.append(c);
    return out;
}

QString EndSentence(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    if (last != u'.' && last != u'!' && last != u'?' && last != QChar(0x2026))
        text += u'.';
    return text;
}

QString PolishCountWord(qint64 n, QStringView one, QStringView few, QStringView many)
{
    if (n == 1)
        return one.toString();
    const qint64 units = n % 10, tens = n % 100;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return few.toString();
    return many.toString();
}
