// The modifiers of a placeholder ({TYTUL|BEZ_PL|MAX:35}) and the text helpers
// they share with the encodings.

#include "transfers/uTransferFormat.h"

namespace {

// Upper limit for each number a modifier takes, which bounds the padding one placeholder can add:
// ZERA:10000 is accepted, ZERA:10001 is refused.
constexpr int MaxNumber = 10000;

// Being [[noreturn]], it lets functions that return a value, such as ApplyModifier, end in a call
// to it without a return statement.
[[noreturn]] void Fail(const QString& message)
{
    throw ETransferFormatError(message);
}

[[noreturn]] void NeedsNumber(const QString& name)
{
    Fail(QStringLiteral("Modyfikator %1 wymaga liczby (np. %1:35).").arg(name));
}

// A whole number from `minimum` to 10000; anything else names the modifier.
int Number(const QString& name, const QString& argument, int minimum)
{
    // Blanks around the number are tolerated, so "MAX: 35 " still gives 35.
    const QString text = argument.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt also fails on an empty text and on a value too big for int, so a missing argument gets
    // the same message as a malformed one.
    if (!ok || value < minimum || value > MaxNumber)
        NeedsNumber(name);
    return value;
}

// A numeric part of LINIE, PODZIEL or LINIA: its default when missing or blank.
int NumberPart(const QString& name, const QStringList& parts, int index, int minimum, int fallback)
{
    // The size test must come first, because the split list is only as long as the argument has
    // parts.
    if (index >= parts.size() || parts[index].trimmed().isEmpty())
        return fallback;
    return Number(name, parts[index], minimum);
}

QString Separator(const QStringList& parts, int index)
{
    // The separator is not trimmed, so a single space is a valid one. The parts come from a split
    // on colons, which means a colon cannot be the separator.
    if (index >= parts.size() || parts[index].isEmpty())
        return QStringLiteral("|");
    return parts[index];
}

}  // namespace

QString RemovePolishLetters(const QString& text)
{
    // The two strings are parallel: the letter at an index in `from` is replaced by the one at the
    // same index in `to`. Ł is at index 12, and so is L. A letter added to one needs its partner
    // at the same place in the other.
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString out = text;
    for (QChar& c : out) {
        const int i = int(from.indexOf(c));
        if (i >= 0)
            c = to[i];
    }
    return out;
}

QString XmlEscape(const QString& text)
{
    QString out = text;
    // The ampersand has to go first. Replaced later, it would also hit the entities made by the
    // other lines and turn &lt; into &amp;lt;.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

QString ApplyModifier(const QString& text, const QString& modifier)
{
    // Only the first colon separates the name, so LINIE:35:/:2 leaves "35:/:2" for its branch to
    // split. The name is trimmed and upper-cased, but the argument is kept as written because
    // blanks count in USUN, DOMYSLNIE and the separators.
    const int colon = int(modifier.indexOf(u':'));
    const QString name = (colon < 0 ? modifier : modifier.left(colon)).trimmed().toUpper();
    const QString argument = colon < 0 ? QString() : modifier.mid(colon + 1);

    if (name == u"MAX")
        return text.left(Number(name, argument, 0));
    if (name == u"DOPELNIJ") {
        // Padding never shortens a text: "abc" with 5 gets two spaces, with 2 it stays "abc". The
        // size test also keeps the fill count above zero.
        const int n = Number(name, argument, 0);
        return text.size() >= n ? text : text + QString(n - text.size(), u' ');
    }
    if (name == u"DOPELNIJ_L") {
        const int n = Number(name, argument, 0);
        return text.size() >= n ? text : QString(n - text.size(), u' ') + text;
    }
    if (name == u"ZERA") {
        const int n = Number(name, argument, 0);
        return text.size() >= n ? text : QString(n - text.size(), u'0') + text;
    }
    if (name == u"WIELKIE")
        return text.toUpper();
    if (name == u"MALE")
        return text.toLower();
    if (name == u"BEZ_PL")
        return RemovePolishLetters(text);
    if (name == u"BEZ_SPACJI")
        return QString(text).remove(u' ');
    if (name == u"USUN") {
        if (argument.isEmpty())
            Fail(QStringLiteral("Modyfikator USUN wymaga znaków do usunięcia (np. USUN:\")."));
        QString out = text;
        // The argument is a set of single characters, not a phrase: USUN:-/ turns "12-3/4" into
        // "1234".
        for (const QChar c : argument)
            out.remove(c);
        return out;
    }
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single.
    if (name == u"CUDZYSLOW")
        return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    if (name == u"XML")
        return XmlEscape(text);
    if (name == u"LINIE" || name == u"PODZIEL") {
        const QStringList parts = argument.split(u':');
        const int width = NumberPart(name, parts, 0, 1, 35);
        const QString separator = Separator(parts, 1);
        const int count = NumberPart(name, parts, 2, 1, 4);
        QStringList lines;
        if (name == u"LINIE") {
            lines = SplitTextLines(text, width);
        } else {
            // Each line break becomes one space, so the length stays the same. The text is then
            // cut at fixed places: 80 characters at width 35 give pieces of 35, 35 and 10.
            const QString flat = QString(text).replace(u'\n', u' ');
            for (int i = 0; i < flat.size(); i += width)
                lines.append(flat.mid(i, width));
        }
        // Pieces beyond the count are dropped without an error: 150 characters under PODZIEL:35
        // make five pieces, and the default of 4 leaves out the last 10 characters.
        return lines.mid(0, count).join(separator);
    }
    if (name == u"LINIA") {
        const QStringList parts = argument.split(u':');
        // Splitting an empty argument still yields one empty part, so first() is valid here.
        // Unlike the width, the row number has no default.
        if (parts.first().trimmed().isEmpty())
            Fail(QStringLiteral("Modyfikator LINIA wymaga numeru wiersza (np. LINIA:1)."));
        const int line = Number(name, parts.first(), 1);
        const int width = NumberPart(name, parts, 1, 1, 35);
        const QStringList lines = SplitTextLines(text, width);
        // Rows count from 1. A row past the end gives an empty text instead of an error, so a
        // format can ask for row 4 of a shorter text.
        return line <= lines.size() ? lines[line - 1] : QString();
    }
    // A text of blanks alone counts as empty too.
    if (name == u"DOMYSLNIE")
        return text.trimmed().isEmpty() ? argument : text;
    Fail(QStringLiteral("Nieznany modyfikator \"%1\".").arg(name));
}

TTransferModifierInfos TransferModifiers()
{
    // These are plain texts that nothing ties to ApplyModifier, so the defaults quoted here (35, 4
    // and |) have to be changed together with the code above.
    return {
        {QStringLiteral("FORMAT:wzór"),
         QStringLiteral("Kwota: GR (w groszach), 0.00, 0,00. Data: RRRR, RR, MM, DD, GG, MI, SS (np. RRRRMMDD). "
                        "Liczba: zera z lewej, np. 000000.")},
        {QStringLiteral("MAX:n"), QStringLiteral("Najwyżej n znaków (dłuższy tekst jest obcinany).")},
        {QStringLiteral("DOPELNIJ:n"), QStringLiteral("Spacje z prawej do długości n.")},
        {QStringLiteral("DOPELNIJ_L:n"), QStringLiteral("Spacje z lewej do długości n.")},
        {QStringLiteral("ZERA:n"), QStringLiteral("Zera z lewej do długości n.")},
        {QStringLiteral("WIELKIE"), QStringLiteral("Wielkie litery.")},
        {QStringLiteral("MALE"), QStringLiteral("Małe litery.")},
        {QStringLiteral("BEZ_PL"), QStringLiteral("Bez polskich znaków (ą -> a, Ł -> L).")},
        {QStringLiteral("BEZ_SPACJI"), QStringLiteral("Usuwa spacje.")},
        {QStringLiteral("USUN:znaki"), QStringLiteral("Usuwa podane znaki, np. USUN:\" usuwa cudzysłowy.")},
        {QStringLiteral("CUDZYSLOW"), QStringLiteral("W cudzysłowie; cudzysłów wewnątrz podwojony (CSV).")},
        {QStringLiteral("XML"), QStringLiteral("Znaki specjalne XML (&amp; &lt; &gt; &quot; &apos;).")},
        {QStringLiteral("LINIE:n:s:k"),
         QStringLiteral("Podział na wiersze po n znaków (na granicy słów) połączone separatorem s (domyślnie |), "
                        "najwyżej k wierszy (domyślnie 4). Np. LINIE:35 - format Elixir 4 x 35.")},
        {QStringLiteral("PODZIEL:n:s:k"),
         QStringLiteral("Podział na części po dokładnie n znaków (bez szukania granicy słów) połączone separatorem s "
                        "(domyślnie |), najwyżej k części (domyślnie 4). Np. PODZIEL:35 - tytuł Elixir: bank skleja "
                        "części, więc tekst (np. numer faktury w MPP) pozostaje bez zmian.")},
        {QStringLiteral("LINIA:k:n"), QStringLiteral("Tylko k-ty wiersz podziału po n znaków (domyślnie 35).")},
        {QStringLiteral("DOMYSLNIE:tekst"), QStringLiteral("Tekst wstawiany, gdy wartość jest pusta.")},
    };
}
