// The template language of bank files: the mnemonic catalogue and values,
// the FORMAT conversions, one placeholder and the scanner of a template.

#include "transfers/uTransferFormat.h"

#include "transfers/uWhiteList.h"

namespace {

// One catalogue row. The texts are pointers to UTF-16 literals, which live as long as the program,
// so a row owns nothing and the lookups below make a QString from them each time. Kind is what is
// reported about the mnemonic; the conversion in ApplyFormat goes by the kind of the resolved
// value, so the two have to agree.
struct TMnemonicRow {
    const char16_t* Name;
    TTransferMnemonicScope Scope;
    TTransferValueKind Kind;
    const char16_t* Description;
};

// The catalogue in the order the format editor lists it.
const QList<TMnemonicRow>& Rows()
{
    // Built on the first call and constant afterwards. A name added here also needs its own branch
    // in ResolveMnemonic: without one the name is found in the catalogue, but resolving it ends in
    // the unknown-mnemonic error.
    static const QList<TMnemonicRow> rows{
        {u"DATA_PLIKU", msFile, vkDate, u"Data utworzenia pliku"},
        {u"LICZBA", msFile, vkInteger, u"Liczba przelewów w pliku"},
        {u"SUMA", msFile, vkAmount, u"Suma kwot przelewów w pliku"},
        {u"NUMER_EKSPORTU", msFile, vkInteger, u"Numer eksportu (paczki przelewów) w programie"},
        {u"NAZWA_FIRMY", msFile, vkText, u"Nazwa firmy (zleceniodawcy)"},
        {u"ADRES_FIRMY_1", msFile, vkText, u"Adres firmy - wiersz 1 (ulica i numer)"},
        {u"ADRES_FIRMY_2", msFile, vkText, u"Adres firmy - wiersz 2 (kod pocztowy i miejscowość)"},
        {u"NIP_FIRMY", msFile, vkText, u"NIP firmy"},
        {u"DANE_FIRMY", msFile, vkText,
         u"Nazwa i adres firmy w kolejnych wierszach - do podziału modyfikatorem LINIE"},
        {u"RACHUNEK_FIRMY", msFile, vkText, u"Rachunek firmy (zleceniodawcy) pierwszego przelewu"},
        {u"TAB", msFile, vkText, u"Znak tabulacji"},
        {u"LP", msLine, vkInteger, u"Numer kolejny przelewu w pliku"},
        {u"ID_PRZELEWU", msLine, vkInteger, u"Identyfikator przelewu w programie"},
        {u"RODZAJ", msLine, vkInteger, u"Rodzaj przelewu: 1 zwykły, 2 MPP, 3 podatkowy"},
        {u"RODZAJ_OPIS", msLine, vkText, u"Rodzaj przelewu słownie"},
        {u"KLASYFIKACJA", msLine, vkText, u"Klasyfikacja polecenia Elixir: 51 zwykły, 53 MPP, 71 podatkowy"},
        {u"DATA", msLine, vkDate, u"Data realizacji przelewu"},
        {u"KWOTA", msLine, vkAmount, u"Kwota przelewu"},
        {u"WALUTA", msLine, vkText, u"Waluta przelewu (PLN)"},
        {u"RACHUNEK_ZLECENIODAWCY", msLine, vkText, u"Rachunek firmy (NRB, 26 cyfr)"},
        {u"BANK_ZLECENIODAWCY", msLine, vkText, u"Numer rozliczeniowy banku firmy (8 cyfr z rachunku)"},
        {u"RACHUNEK_ODBIORCY", msLine, vkText, u"Rachunek odbiorcy (NRB, 26 cyfr)"},
        {u"BANK_ODBIORCY", msLine, vkText, u"Numer rozliczeniowy banku odbiorcy (8 cyfr z rachunku)"},
        {u"NAZWA_ODBIORCY", msLine, vkText, u"Nazwa odbiorcy"},
        {u"ADRES_ODBIORCY_1", msLine, vkText, u"Adres odbiorcy - wiersz 1"},
        {u"ADRES_ODBIORCY_2", msLine, vkText, u"Adres odbiorcy - wiersz 2"},
        {u"NIP_ODBIORCY", msLine, vkText, u"NIP odbiorcy"},
        {u"DANE_ODBIORCY", msLine, vkText,
         u"Nazwa i adres odbiorcy w kolejnych wierszach - do podziału modyfikatorem LINIE"},
        {u"TYTUL", msLine, vkText,
         u"Tytuł przelewu przekazywany do banku (MPP: /VAT/.../IDC/.../INV/...; podatkowy: /TI/.../OKR/.../SFP/...)"},
        {u"OPIS", msLine, vkText, u"Tytuł wpisany przez użytkownika (bez pól komunikatu MPP / US)"},
        {u"KWOTA_VAT", msLine, vkAmount, u"MPP: kwota VAT"},
        {u"NUMER_FAKTURY", msLine, vkText, u"MPP: numer faktury"},
        {u"TYP_IDENTYFIKATORA", msLine, vkText, u"Przelew podatkowy: typ identyfikatora (N, R, P, 1, 2, 3)"},
        {u"IDENTYFIKATOR", msLine, vkText, u"Przelew podatkowy: identyfikator zobowiązanego"},
        {u"OKRES", msLine, vkText, u"Przelew podatkowy: okres, np. 26M10"},
        {u"SYMBOL_FORMULARZA", msLine, vkText, u"Przelew podatkowy: symbol formularza, np. VAT-7"},
        {u"IDENTYFIKACJA_ZOBOWIAZANIA", msLine, vkText, u"Przelew podatkowy: identyfikacja zobowiązania"},
        {u"UWAGI", msLine, vkText, u"Uwagi do przelewu (nie trafiają do banku, chyba że w szablonie)"},
    };
    return rows;
}

TMnemonicValue TextValue(const QString& text)
{
    TMnemonicValue v;
    v.Kind = vkText;
    v.Text = text;
    return v;
}

TMnemonicValue AmountValue(Currency amount)
{
    TMnemonicValue v;
    v.Kind = vkAmount;
    v.Amount = amount;
    return v;
}

TMnemonicValue NumberValue(qint64 number)
{
    TMnemonicValue v;
    v.Kind = vkInteger;
    v.Number = number;
    return v;
}

TMnemonicValue DateValue(const QDateTime& date)
{
    TMnemonicValue v;
    v.Kind = vkDate;
    v.Date = date;
    return v;
}

TMnemonicValue DayValue(const QDate& day)
{
    // An invalid day becomes a null date-time, which ApplyFormat turns into an empty text. A valid
    // day gets midnight, so time parts in a pattern print as zeros.
    return DateValue(day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime());
}

// Marked noreturn so that functions with a result may end in a call to it without a return
// statement. RenderTemplate catches this exception type to put the position in front of the
// message.
[[noreturn]] void Fail(const QString& message)
{
    throw ETransferFormatError(message);
}

QString TwoDecimals(Currency amount, QChar separator)
{
    // Rounding is done on the raw integer before the text is made. The separator is exchanged in
    // the finished text, so 12.50 becomes 12,50 when a comma is asked for.
    QString text = Currency::fromRaw(RoundHalfAwayFromZero(amount.raw(), 100)).toString(2);
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

QString Pad2(int n)
{
    // Two is the minimum width: 7 gives 07, while a longer number would be printed whole.
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

}  // namespace

QString TTransferMnemonicHelper::ScopeCaption(TTransferMnemonicScope scope)
{
    return scope == msLine ? QStringLiteral("pozycja") : QStringLiteral("plik");
}

QString TTransferMnemonicHelper::KindCaption(TTransferValueKind kind)
{
    switch (kind) {
    case vkAmount: return QStringLiteral("kwota");
    case vkDate: return QStringLiteral("data");
    case vkInteger: return QStringLiteral("liczba");
    default: return QStringLiteral("tekst");
    }
}

TTransferMnemonics TransferMnemonics()
{
    // The caller gets its own list with its own strings, in catalogue order.
    TTransferMnemonics list;
    for (const TMnemonicRow& r : Rows())
        list.append({QString::fromUtf16(r.Name), r.Scope, r.Kind, QString::fromUtf16(r.Description)});
    return list;
}

bool FindTransferMnemonic(const QString& name, TTransferMnemonic& mnemonic)
{
    // Blanks around the name and letter case do not matter. The result carries the catalogue's own
    // spelling, which ResolveMnemonic relies on because it compares names exactly.
    const QString wanted = name.trimmed();
    for (const TMnemonicRow& r : Rows())
        if (wanted.compare(QString::fromUtf16(r.Name), Qt::CaseInsensitive) == 0 &&
            wanted.size() == QString::fromUtf16(r.Name).size()) {
            mnemonic = {QString::fromUtf16(r.Name), r.Scope, r.Kind, QString::fromUtf16(r.Description)};
            return true;
        }
    // The output is cleared on failure, so a caller that reuses its variable does not keep the
    // mnemonic found before.
    mnemonic = {};
    return false;
}

QString JoinNonEmptyLines(const QStringList& texts)
{
    // Blank parts are dropped instead of leaving an empty line: a name, an empty first address
    // line and a town give two lines, not three. The line feeds are there for a modifier to
    // divide; those still present at the end are made spaces by RenderTemplate.
    QStringList lines;
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            lines.append(t.trimmed());
    return lines.join(u'\n');
}

QString BankCodeFromAccount(const QString& account)
{
    // The first two digits of an account are its check digits and the next eight the bank's
    // number: 12 1020 3040 ... gives 10203040. The account is stripped to digits first, so spaces
    // or a country prefix do not shift the positions. A short account gives fewer digits or none,
    // without an error.
    return NormalizeAccountNumber(account).mid(2, 8);
}

TMnemonicValue ResolveMnemonic(const QString& name, const TTransferExportData& data, int lineIndex)
{
    // The name must be in catalogue spelling, upper case and trimmed, as EvaluatePlaceholder
    // passes it. The file mnemonics come first and do not use lineIndex, so they resolve in a
    // header or footer where there is no current transfer.
    const TTransferPayer& p = data.Payer;
    if (name == u"DATA_PLIKU")
        return DateValue(data.FileDate);
    if (name == u"LICZBA")
        return NumberValue(data.Transfers.size());
    if (name == u"SUMA")
        return AmountValue(TransfersTotal(data.Transfers));
    if (name == u"NUMER_EKSPORTU")
        return NumberValue(data.ExportId);
    if (name == u"NAZWA_FIRMY")
        return TextValue(p.Name);
    if (name == u"ADRES_FIRMY_1")
        return TextValue(p.Address1);
    if (name == u"ADRES_FIRMY_2")
        return TextValue(p.Address2);
    if (name == u"NIP_FIRMY")
        return TextValue(p.Nip);
    if (name == u"DANE_FIRMY")
        return TextValue(JoinNonEmptyLines({p.Name, p.Address1, p.Address2}));
    // The account is taken from the first transfer alone and is empty for an empty list. It is
    // read as stored, whereas the line mnemonics below read a normalized copy.
    if (name == u"RACHUNEK_FIRMY")
        return TextValue(data.Transfers.isEmpty() ? QString() : data.Transfers.first().PayerAccount);
    if (name == u"TAB")
        return TextValue(QStringLiteral("\t"));

    // Line mnemonics read from a normalized copy, so the caller's data stays unchanged. With an
    // index outside the list, t stays a default transfer and its default values are written; no
    // error is raised. The copy is made again for each line mnemonic resolved.
    TTransfer t;
    if (lineIndex >= 0 && lineIndex < data.Transfers.size())
        t = data.Transfers[lineIndex].Normalized();
    // Numbering starts at 1 while lineIndex starts at 0. Widening before the addition keeps the
    // sum from overflowing an int.
    if (name == u"LP")
        return NumberValue(qint64(lineIndex) + 1);
    if (name == u"ID_PRZELEWU")
        return NumberValue(t.Id);
    if (name == u"RODZAJ")
        return NumberValue(TTransferKindHelper::Code(t.Kind));
    if (name == u"RODZAJ_OPIS")
        return TextValue(TTransferKindHelper::Caption(t.Kind));
    if (name == u"KLASYFIKACJA")
        return TextValue(TTransferKindHelper::ElixirClassification(t.Kind));
    if (name == u"DATA")
        return DayValue(t.ExecutionDate);
    if (name == u"KWOTA")
        return AmountValue(t.Amount);
    if (name == u"WALUTA")
        return TextValue(t.CurrencyCode);
    if (name == u"RACHUNEK_ZLECENIODAWCY")
        return TextValue(t.PayerAccount);
    if (name == u"BANK_ZLECENIODAWCY")
        return TextValue(BankCodeFromAccount(t.PayerAccount));
    if (name == u"RACHUNEK_ODBIORCY")
        return TextValue(t.RecipientAccount);
    if (name == u"BANK_ODBIORCY")
        return TextValue(BankCodeFromAccount(t.RecipientAccount));
    if (name == u"NAZWA_ODBIORCY")
        return TextValue(t.RecipientName);
    if (name == u"ADRES_ODBIORCY_1")
        return TextValue(t.RecipientAddress1);
    if (name == u"ADRES_ODBIORCY_2")
        return TextValue(t.RecipientAddress2);
    if (name == u"NIP_ODBIORCY")
        return TextValue(t.RecipientNip);
    if (name == u"DANE_ODBIORCY")
        return TextValue(JoinNonEmptyLines({t.RecipientName, t.RecipientAddress1, t.RecipientAddress2}));
    // TYTUL takes the composed title and OPIS only the Title field, so exchanging the two in a
    // template changes what is written for kinds whose title is composed from further fields.
    if (name == u"TYTUL")
        return TextValue(t.FullTitle());
    if (name == u"OPIS")
        return TextValue(t.Title);
    if (name == u"KWOTA_VAT")
        return AmountValue(t.VatAmount);
    if (name == u"NUMER_FAKTURY")
        return TextValue(t.InvoiceNumber);
    if (name == u"TYP_IDENTYFIKATORA")
        return TextValue(t.TaxIdentifierType);
    if (name == u"IDENTYFIKATOR")
        return TextValue(t.TaxIdentifier);
    if (name == u"OKRES")
        return TextValue(t.TaxPeriod);
    if (name == u"SYMBOL_FORMULARZA")
        return TextValue(t.TaxForm);
    if (name == u"IDENTYFIKACJA_ZOBOWIAZANIA")
        return TextValue(t.TaxObligationId);
    if (name == u"UWAGI")
        return TextValue(t.Notes);
    // Reached only when no branch above matches, for instance for a catalogue row that was given
    // no branch here.
    Fail(QStringLiteral("Nieznany mnemonik {%1}.").arg(name));
}

QString FormatDatePattern(const QDateTime& date, const QString& pattern)
{
    // Tokens are matched on an upper-case copy, so rrrr-mm-dd works like RRRR-MM-DD. For 5 October
    // 2026, RRMMDD gives 261005 and DD.MM.RRRR gives 05.10.2026.
    const QString upper = pattern.toUpper();
    const QDate d = date.date();
    const QTime t = date.time();
    QString out;
    int i = 0;
    while (i < upper.size()) {
        const QStringView rest = QStringView(upper).mid(i);
        // The four-letter year has to be tried before the two-letter one; otherwise RRRR would
        // match RR twice and print 2626 for 2026.
        if (rest.startsWith(u"RRRR")) {
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            i += 4;
        } else if (rest.startsWith(u"RR")) {
            out += Pad2(d.year() % 100);
            i += 2;
        } else if (rest.startsWith(u"MM")) {
            // MM is always the month and MI the minutes, so the meaning of a token does not depend
            // on its neighbours.
            out += Pad2(d.month());
            i += 2;
        } else if (rest.startsWith(u"DD")) {
            out += Pad2(d.day());
            i += 2;
        } else if (rest.startsWith(u"GG")) {
            out += Pad2(t.hour());
            i += 2;
        } else if (rest.startsWith(u"MI")) {
            out += Pad2(t.minute());
            i += 2;
        } else if (rest.startsWith(u"SS")) {
            out += Pad2(t.second());
            i += 2;
        } else {
            // Anything that is not a token is copied from the pattern as typed, so separators and
            // other letters keep their case. A single R, M or D is copied too, not rejected.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

QString ApplyFormat(const TMnemonicValue& value, const QString& pattern, bool hasPattern)
{
    // The conversion depends on the kind of the value. An amount, date or number without FORMAT
    // gets a default form; a pattern that does not fit an amount or a number raises an error, so a
    // mistyped format does not reach the file unnoticed.
    switch (value.Kind) {
    case vkAmount: {
        const QString p = hasPattern ? pattern.trimmed().toUpper() : QString();
        if (!hasPattern || p == u"0.00")
            return TwoDecimals(value.Amount, u'.');
        if (p == u"0,00")
            return TwoDecimals(value.Amount, u',');
        // GR writes the amount as a whole number of hundredths with no separator: 12.34 becomes
        // 1234. A remainder below one hundredth is rounded half to even, so 12.345 gives 1234 and
        // 12.355 gives 1236.
        if (p == u"GR")
            return QString::number(DivRoundHalfEven(value.Amount.raw(), Currency::Scale / 100));
        Fail(QStringLiteral("Nieznany format kwoty \"%1\" (dozwolone: GR, 0.00, 0,00).").arg(pattern));
    }
    case vkDate:
        // A missing date gives an empty text whatever the pattern is, so an optional date leaves
        // an empty field.
        if (!value.Date.isValid())
            return {};
        return FormatDatePattern(value.Date, hasPattern ? pattern : QStringLiteral("RRRR-MM-DD"));
    case vkInteger: {
        QString text = QString::number(value.Number);
        if (!hasPattern)
            return text;
        const QString p = pattern.trimmed();
        // The pattern may hold only zeros, and their count is the minimum width: 42 with 0000
        // becomes 0042, while 12345 with 000 stays whole. Cutting digits would change the number.
        if (p.isEmpty() || p.count(u'0') != p.size())
            Fail(QStringLiteral("Nieznany format liczby \"%1\" (dozwolone: zera, np. 000000).").arg(pattern));
        while (text.size() < p.size())
            text.prepend(u'0');
        return text;
    }
    default:
        if (hasPattern)
            Fail(QStringLiteral("Modyfikator FORMAT dotyczy tylko kwot, dat i liczb."));
        return value.Text;
    }
}

QString EvaluatePlaceholder(const QString& content, bool lineScope, const TTransferExportData& data, int lineIndex)
{
    if (content.trimmed().isEmpty())
        Fail(QStringLiteral("Pusty mnemonik {}."));
    // The first piece is the name and the others are modifiers. The order of work is fixed: look
    // up, check the scope, find FORMAT, convert to text, then apply the other modifiers.
    const QStringList pieces = content.split(u'|');
    const QString name = pieces.first().trimmed().toUpper();
    if (name.isEmpty())
        Fail(QStringLiteral("Pusty mnemonik {}."));
    TTransferMnemonic mnemonic;
    if (!FindTransferMnemonic(name, mnemonic))
        Fail(QStringLiteral("Nieznany mnemonik {%1}.").arg(name));
    // A line mnemonic needs a current transfer, so it is refused outside a line template. File
    // mnemonics are accepted in both.
    if (mnemonic.Scope == msLine && !lineScope)
        Fail(QStringLiteral("Mnemonik {%1} można użyć tylko w szablonie pozycji.").arg(name));

    bool hasPattern = false;
    QString pattern;
    // FORMAT is looked for in a pass of its own because it acts on the typed value, while the
    // other modifiers act on text. It therefore works from any position in the placeholder.
    for (int i = 1; i < pieces.size(); ++i) {
        const QString upper = pieces[i].trimmed().toUpper();
        if (!upper.startsWith(u"FORMAT:") && upper != u"FORMAT")
            continue;
        if (hasPattern)
            Fail(QStringLiteral("Modyfikator FORMAT podano więcej niż raz."));
        hasPattern = true;
        // Only the first colon separates the pattern, so FORMAT:GG:MI gives the pattern GG:MI. The
        // pattern is taken from the piece as typed, keeping its case and spaces; a bare FORMAT
        // leaves it empty and is refused.
        const int colon = int(pieces[i].indexOf(u':'));
        pattern = colon < 0 ? QString() : pieces[i].mid(colon + 1);
        if (pattern.isEmpty())
            Fail(QStringLiteral("Modyfikator FORMAT wymaga wzoru (np. FORMAT:RRRRMMDD)."));
    }

    QString text = ApplyFormat(ResolveMnemonic(mnemonic.Name, data, lineIndex), pattern, hasPattern);
    // The remaining modifiers run from left to right, each on the result of the one before, so
    // their order in the template matters. An empty piece, as in {KWOTA|}, is an error.
    for (int i = 1; i < pieces.size(); ++i) {
        const QString upper = pieces[i].trimmed().toUpper();
        if (upper.isEmpty())
            Fail(QStringLiteral("Pusty modyfikator w mnemoniku {%1}.").arg(name));
        if (upper.startsWith(u"FORMAT"))
            continue;
        text = ApplyModifier(text, pieces[i]);
    }
    return text;
}

QString RenderTemplate(const QString& templ, bool lineScope, const TTransferExportData& data, int lineIndex,
                       const QString& lineBreak)
{
    QString text = templ;
    // Line ends are reduced to a line feed so that each becomes exactly one lineBreak. CR LF has
    // to go first, or it would count as two breaks. The positions in error messages count
    // characters of this reduced text, starting at 1.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString out;
    out.reserve(text.size() * 2);
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'{') {
            // A doubled brace stands for the character itself and is tested before a placeholder
            // is looked for; otherwise {{ would start one.
            if (i + 1 < n && text[i + 1] == u'{') {
                out += u'{';
                i += 2;
                continue;
            }
            const int close = int(text.indexOf(u'}', i + 1));
            const QString content = close < 0 ? QString() : text.mid(i + 1, close - i - 1);
            // An opening brace or a line end before the closing brace means that this placeholder
            // was left open and the brace found belongs to a later one. The message gives the
            // position of the opening brace, where the correction is needed.
            if (close < 0 || content.contains(u'{') || content.contains(u'\n'))
                Fail(QStringLiteral("Znak %1: brak zamknięcia mnemonika \"}\".").arg(i + 1));
            QString value;
            // EvaluatePlaceholder does not know where its text stands in the template, so its
            // errors are caught here and raised again with the position of the opening brace.
            try {
                value = EvaluatePlaceholder(content, lineScope, data, lineIndex);
            } catch (const ETransferFormatError& e) {
                Fail(QStringLiteral("Znak %1: %2").arg(i + 1).arg(e.message()));
            }
            // No value may end the record or smuggle a byte the bank's
            // reader splits on: CR, LF, NUL and every other control
            // character become a space (CR LF one space). The format's own
            // tab mnemonic is the one control character a value may be.
            const bool formatTab = content.section(u'|', 0, 0).trimmed().compare(u"TAB", Qt::CaseInsensitive) == 0;
            // This runs after the modifiers, so it also covers what they produce. A name and a
            // street still joined by a line feed come out on one line with a space between them.
            if (!formatTab) {
                value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                for (QChar& ch : value)
                    if (ch.category() == QChar::Other_Control)
                        ch = u' ';
            }
            // The value goes straight to the output and scanning resumes behind the closing brace,
            // so braces inside a recipient's name are plain text and do not start a placeholder.
            out += value;
            i = close + 1;
        } else if (c == u'}') {
            // A closing brace belonging to a placeholder has already been consumed above, so
            // {LP}}} writes the number and one brace. A single brace left over is an error, which
            // reveals a missing opening brace.
            if (i + 1 < n && text[i + 1] == u'}') {
                out += u'}';
                i += 2;
                continue;
            }
            Fail(QStringLiteral("Znak %1: pojedynczy znak \"}\" - użyj }} dla znaku }.").arg(i + 1));
        } else if (c == u'\n') {
            // The record separator comes from the caller, and only line ends of the template
            // itself produce it.
            out += lineBreak;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
