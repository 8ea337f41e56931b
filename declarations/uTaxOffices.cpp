/*
 * Extracts tax offices from the text of an XML schema with regular expressions and keeps two
 * dictionaries made from it for the life of the program. FromSchemaType does the parsing for both:
 * BuiltInTaxOffices feeds it the newest matching built-in schema, Pit11TaxOfficeCodes one fixed
 * resource of which only the codes are kept. Each cache has a flag that is set last, so a load
 * that throws is tried again on the next call.
 */
#include "declarations/uTaxOffices.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Lets "." match line breaks, since a type or its documentation usually spans several lines.
constexpr auto Options = QRegularExpression::DotMatchesEverythingOption;

QString FormatOfficeWord(const QString& word)
{
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QString lower = polish.toLower(word);
    static const QStringList small{QStringLiteral("w"), QStringLiteral("we"), QStringLiteral("nad"),
                                   QStringLiteral("pod"), QStringLiteral("i")};
    if (small.contains(lower))
        return lower;
    // Each part of a hyphenated name gets its own capital: "BIELSKO-BIAŁA" is lowered to
    // "bielsko-biała" and comes back as "Bielsko-Biała". Empty parts stay, so the hyphens are kept
    // as they were.
    QStringList pieces = lower.split(QLatin1Char('-'));
    for (QString& p : pieces)
        if (!p.isEmpty())
            p = polish.toUpper(p.left(1)) + p.mid(1);
    return pieces.join(QLatin1Char('-'));
}

}  // namespace

QString TTaxOffice::Text(const TTaxOffice& office)
{
    return office.Name.isEmpty() ? office.Code : office.Code + QStringLiteral(" - ") + office.FormattedName();
}

QString TTaxOffice::FormattedName() const
{
    return FormatOfficeName(Name);
}

QString XmlUnescape(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Must come last: "&amp;lt;" has to end as "&lt;", while replacing the ampersand first would
    // turn it into "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

QString FormatOfficeName(const QString& name)
{
    QStringList words = name.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
        w = FormatOfficeWord(w);
    QString result = words.join(QLatin1Char(' '));
    // FormatOfficeWord leaves words such as "w" in small letters even at the start, so the first
    // letter of the whole name is raised here.
    if (!result.isEmpty())
        result = QLocale(QLocale::Polish, QLocale::Poland).toUpper(result.left(1)) + result.mid(1);
    return result;
}

qsizetype IndexOfTaxOffice(const TTaxOfficeList& list, const QString& code)
{
    // Only the argument is trimmed; FromSchemaType has already trimmed the codes it stores.
    const QString c = code.trimmed();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].Code == c)
            return i;
    return -1;
}

TTaxOfficeList TTaxOffices::FromSchema(const QString& text)
{
    return FromSchemaType(text, QStringLiteral("TKodUS"));
}

TTaxOfficeList TTaxOffices::FromSchemaType(const QString& text, const QString& typeName)
{
    // The closing quote right after the name keeps TKodUS from matching TKodUS1, and the lazy
    // group ends at the first closing simpleType tag. The name is escaped so that it is taken
    // literally.
    const QRegularExpression typeRe(
        QStringLiteral(R"x(<(?:\w+:)?simpleType\b[^>]*\bname\s*=\s*")x") + QRegularExpression::escape(typeName) +
            QStringLiteral(R"x("[^>]*>(.*?)</(?:\w+:)?simpleType\s*>)x"),
        Options);
    const QRegularExpressionMatch type = typeRe.match(text);
    if (!type.hasMatch())
        throw EXmlSchemaError(
            QStringLiteral("Schemat nie zawiera słownika kodów urzędów skarbowych (typ %1).").arg(typeName));
    // Matches an empty element or one with a body. The lazy run before "/>" matters: a greedy one
    // could swallow the slash, take ">" as an opening tag and run on to the end of a later entry.
    static const QRegularExpression enumRe(
        QStringLiteral(R"x(<(?:\w+:)?enumeration\b[^>]*?\bvalue\s*=\s*"([^"]*)"[^>]*?(?:/>|>(.*?)</(?:\w+:)?enumeration\s*>))x"),
        Options);
    static const QRegularExpression docRe(
        QStringLiteral(R"x(<(?:\w+:)?documentation\b[^>]*>(.*?)</(?:\w+:)?documentation\s*>)x"), Options);
    TTaxOfficeList list;
    QRegularExpressionMatchIterator it = enumRe.globalMatch(type.captured(1));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        TTaxOffice office;
        office.Code = XmlUnescape(m.captured(1));
        // The group has no position for a self-closing entry; such an office is kept with an empty
        // name.
        if (m.capturedStart(2) >= 0) {
            const QRegularExpressionMatch doc = docRe.match(m.captured(2));
            if (doc.hasMatch())
                office.Name = XmlUnescape(doc.captured(1));
        }
        // The first entry of a code wins, and entries with an empty code are dropped.
        if (!office.Code.isEmpty() && IndexOfTaxOffice(list, office.Code) < 0)
            list << office;
    }
    if (list.isEmpty())
        throw EXmlSchemaError(
            QStringLiteral("Słownik kodów urzędów skarbowych (typ %1) jest pusty.").arg(typeName));
    // Codes are unique by now, so the order is fully determined. They compare as text, which suits
    // codes of equal length with leading zeros.
    std::sort(list.begin(), list.end(),
              [](const TTaxOffice& a, const TTaxOffice& b) { return QString::compare(a.Code, b.Code) < 0; });
    return list;
}

TXmlSchemaFile FindTaxOfficeSchema(const TXmlSchemaFiles& schemas)
{
    // The "_v" must follow the name directly, so the ExWUS dictionary of the PIT forms is not
    // taken for a version of this one.
    static const QRegularExpression re(QStringLiteral(R"x(^KodyUrzedowSkarbowych_v(\d+))x"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Starts below -1, the rank of a version number too large for an int, so such a file can still
    // be chosen when nothing better exists. With versions 6, 8 and 8 the second 8 is returned.
    int best = -2;
    const TXmlSchemaFile* found = nullptr;
    for (const TXmlSchemaFile& f : schemas) {
        const QRegularExpressionMatch m = re.match(f.FileName);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        int version = m.captured(1).toInt(&ok);
        if (!ok)
            version = -1;
        if (version >= best) {
            best = version;
            found = &f;
        }
    }
    if (!found)
        throw EXmlSchemaError(QStringLiteral("Brak wbudowanego słownika kodów urzędów skarbowych w programie."));
    return *found;
}

const TTaxOfficeList& BuiltInTaxOffices()
{
    static TTaxOfficeList cache;
    static bool loaded = false;
    if (!loaded) {
        // Loading goes through all the embedded schemas to use a single one, which is why the
        // parsed list is cached.
        cache = TTaxOffices::FromSchema(FindTaxOfficeSchema(BuiltInSchemas()).Content);
        loaded = true;
    }
    return cache;
}

TTaxOfficeList TaxOfficeList()
{
    return BuiltInTaxOffices();
}

QStringList TaxOfficeTexts()
{
    QStringList texts;
    for (const TTaxOffice& o : BuiltInTaxOffices())
        texts << o.Text();
    return texts;
}

const QSet<QString>& Pit11TaxOfficeCodes()
{
    static QSet<QString> codes;
    static bool loaded = false;
    if (!loaded) {
        // The dictionary of the PIT forms, the one resource that PIT-11 imports.
        const TTaxOfficeList list =
            TTaxOffices::FromSchemaType(LoadSchemaResource(QStringLiteral("XSD_29")), QStringLiteral("TKodUS1"));
        for (const TTaxOffice& o : list)
            codes.insert(o.Code);
        // Reached only after the whole set is filled; a missing resource or type throws earlier
        // and leaves the set empty.
        loaded = true;
    }
    return codes;
}
