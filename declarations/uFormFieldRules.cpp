/*
 * Measures and checks form texts the way the schema does. FormTextProblems takes one value with
 * its TFormField and builds Polish sentences from the character check, FormTextLength and
 * CharactersText. The country codes come from an embedded schema, read on first use and then kept.
 */
#include "declarations/uFormFieldRules.h"

#include "base/uPolishText.h"
#include "base/uXmlChars.h"
#include "declarations/uSchemaCatalog.h"

#include <QRegularExpression>

int FormTextLength(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    QString collapsed = text;
    collapsed.replace(blanks, QStringLiteral(" "));
    int n = 0;
    // Trimming follows collapsing, so "  ul.  Długa " counts as "ul. Długa", 9 characters.
    // Skipping low surrogates makes a surrogate pair count once.
    for (const QChar c : collapsed.trimmed())
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

QString FormTextLeft(const QString& text, int n)
{
    if (text.size() <= n)
        return text;
    // If n is 3 and unit 2 is a high surrogate, the cut moves to 2 and the whole pair is dropped.
    // The test on n keeps the index from going below zero.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

bool IsFormDate(const QDate& date)
{
    return date.isValid() && date >= QDate(1900, 1, 1) && date <= QDate(2050, 12, 31);
}

QString CharactersText(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(PolishCountWord(n, u"znak", u"znaki", u"znaków"));
}

QStringList FormTextProblems(const QString& value, const TFormField& field, const QString& where)
{
    QStringList list;
    const QString caption = QString::fromUtf16(field.Caption);
    const QString pronoun = QString::fromUtf16(field.Pronoun);
    char32_t code = 0;
    // A negative result means no such character. This check and the length check are independent,
    // so one value can yield two sentences.
    if (FirstNonXmlChar(value, &code) >= 0)
        list << QStringLiteral("%1 zawiera znak, którego nie można zapisać w pliku XML (kod %2) - popraw %3 %4.")
                    .arg(caption, CharCodeText(code), pronoun, where);
    const int length = FormTextLength(value);
    if (field.MaxLength > 0 && length > field.MaxLength)
        list << QStringLiteral("%1 ma %2, a formularz przyjmuje najwyżej %3 - skróć %4 %5.")
                    .arg(caption, CharactersText(length))
                    .arg(field.MaxLength)
                    .arg(pronoun, where);
    return list;
}

const QSet<QString>& FormCountryCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        // Takes only values of exactly two capital letters; other enumeration values are passed
        // over.
        static const QRegularExpression value(QStringLiteral("<xsd:enumeration value=\"([A-Z]{2})\""));
        const QString text = LoadSchemaResource(QStringLiteral("XSD_08"));
        for (auto it = value.globalMatch(text); it.hasNext();)
            set.insert(it.next().captured(1));
        return set;
    }();
    return codes;
}
