/*
 * Checks how bank file templates become text: values put in place of {NAME} mnemonics, their
 * formats, the modifiers chained after "|", and the exact Polish error messages. Template cases go
 * through RenderTemplate with one fixed sample transfer, while ApplyModifier and ApplyFormat are
 * also called directly, so their rules are tested apart from the template parsing. Failure cases
 * turn the thrown ETransferFormatError into its message, and so errors are compared as plain text
 * just like results. The tests share no state and build their data afresh, so they can run in any
 * order.
 */
#include "transfers/uTransferFormat.h"

#include <gtest/gtest.h>

namespace {

// The expected texts below depend on these exact values. The file date (14 October) and the
// transfer's date (15 October) differ on purpose, so that {DATA_PLIKU} and {DATA} cannot be mixed
// up unnoticed. The payer's account has a PL prefix and spaces while the recipient's is bare
// digits, which covers both ways of writing one.
TTransferExportData OneTransfer(const char* amount = "1230.50")
{
    TTransferExportData data;
    data.Payer = {QStringLiteral("Firma Łąka"), QStringLiteral("ul. Polna 1"), QStringLiteral("90-001 Łódź"),
                  QStringLiteral("5260250274")};
    data.FileDate = QDateTime(QDate(2026, 10, 14), QTime(9, 30, 15));
    TTransfer t = NewTransferDraft(1, QDate(2026, 10, 15));
    t.Id = 5;
    t.Amount = Currency::fromString(QString::fromLatin1(amount));
    t.PayerAccount = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    t.RecipientAccount = QStringLiteral("10105000997603123456789123");
    t.RecipientName = QStringLiteral("Zakład \"Kowalski\"");
    t.RecipientAddress1 = QStringLiteral("ul. Długa 2");
    t.RecipientAddress2 = QStringLiteral("00-001 Warszawa");
    t.Title = QStringLiteral("Zapłata za fakturę nr FV/2026/10/457 - materiały biurowe");
    data.Transfers = {t};
    return data;
}

// Renders in line scope for the transfer at index 0, the only one in the default data.
QString Line(const QString& templ, const TTransferExportData& data = OneTransfer())
{
    return RenderTemplate(templ, true, data, 0, QStringLiteral("\r\n"));
}

// Renders outside line scope; the index is -1 because no transfer belongs to a header.
QString Header(const QString& templ)
{
    return RenderTemplate(templ, false, OneTransfer(), -1, QStringLiteral("\r\n"));
}

// Returns the error text, or a marker when nothing was thrown. A missing error then shows up as an
// ordinary text mismatch instead of passing silently.
QString LineError(const QString& templ, bool lineScope = true)
{
    try {
        RenderTemplate(templ, lineScope, OneTransfer(), lineScope ? 0 : -1, QStringLiteral("\r\n"));
    } catch (const ETransferFormatError& e) {
        return e.message();
    }
    return QStringLiteral("<brak błędu>");
}

// Same idea as LineError, but without a template around the modifier, so the message has no "Znak
// n:" position in front.
QString ModifierError(const QString& text, const QString& modifier)
{
    try {
        ApplyModifier(text, modifier);
    } catch (const ETransferFormatError& e) {
        return e.message();
    }
    return QStringLiteral("<brak błędu>");
}

// The two overloads let EXPECT_QSTR take a QString or a plain literal on either side. Both end up
// as UTF-8 std::string, which gtest prints readably on failure.
std::string Str(const QString& s) { return s.toStdString(); }
std::string Str(const char* s) { return s; }
#define EXPECT_QSTR(a, b) EXPECT_EQ(Str(a), Str(b))

}  // namespace

TEST(BankFileTemplate, CatalogueOfMnemonics)
{
    const TTransferMnemonics all = TransferMnemonics();
    // Stops the test here on a wrong count, as first() and last() need a non-empty list. Adding or
    // removing a mnemonic means changing this number.
    ASSERT_EQ(all.size(), 38);
    EXPECT_EQ(all.first().Name, QStringLiteral("DATA_PLIKU"));
    EXPECT_EQ(all.last().Name, QStringLiteral("UWAGI"));
    TTransferMnemonic m;
    // The lookup ignores letter case and surrounding spaces.
    EXPECT_TRUE(FindTransferMnemonic(QStringLiteral(" kwota_vat "), m));
    EXPECT_EQ(m.Name, QStringLiteral("KWOTA_VAT"));
    EXPECT_EQ(TTransferMnemonicHelper::ScopeCaption(m.Scope), QStringLiteral("pozycja"));
    EXPECT_EQ(TTransferMnemonicHelper::KindCaption(m.Kind), QStringLiteral("kwota"));
    EXPECT_EQ(TTransferMnemonicHelper::Placeholder(m), QStringLiteral("{KWOTA_VAT}"));
    // m still holds KWOTA_VAT from the lookup above, so the empty name below proves that a failed
    // lookup clears its output and leaves no stale entry.
    EXPECT_FALSE(FindTransferMnemonic(QStringLiteral("XYZ"), m));
    EXPECT_TRUE(m.Name.isEmpty());
}

TEST(BankFileTemplate, ValuesOfALine)
{
    // A doubled brace stands for one literal brace, so {{KWOTA}} is plain text and no value is put
    // in.
    EXPECT_QSTR(Line(QStringLiteral("{{KWOTA}}")), "{KWOTA}");
    EXPECT_QSTR(Line(QStringLiteral("}}")), "}");
    EXPECT_QSTR(Line(QStringLiteral("{kwota}|{ KWOTA }")), "1230.50|1230.50");
    // With a single transfer the sum equals its amount and the count is 1. The line number counts
    // from one, so index 0 gives 001.
    EXPECT_QSTR(Line(QStringLiteral("{SUMA}/{LICZBA}/{LP|FORMAT:000}")), "1230.50/1/001");
    // FORMAT counts even when written after MAX: 1230.50 becomes 123050 in hundredths, and its
    // first three characters are 123.
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA|MAX:3|FORMAT:GR}")), "123");
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA_VAT|FORMAT:GR}")), "0");
    // The payer's account loses its PL prefix and spaces here. The bank number is the eight digits
    // after the two check digits: 61 10901014 0000... gives 10901014.
    EXPECT_QSTR(Line(QStringLiteral("{RACHUNEK_ZLECENIODAWCY} {BANK_ZLECENIODAWCY} {BANK_ODBIORCY}")),
                "61109010140000071219812874 10901014 10500099");
    // This mnemonic, in contrast, keeps the account exactly as it was typed.
    EXPECT_QSTR(Line(QStringLiteral("{RACHUNEK_FIRMY}")), "PL61 1090 1014 0000 0712 1981 2874");
    // Without FORMAT a date comes out as year-month-day. Pattern letters may be in either case,
    // and separators are copied through.
    EXPECT_QSTR(Line(QStringLiteral("{DATA}|{DATA|FORMAT:rrrr/mm/dd}|{DATA|FORMAT:DD.MM.RRRR}")),
                "2026-10-15|2026/10/15|15.10.2026");
    // MM is the month and MI the minutes, so both can stand in one pattern.
    EXPECT_QSTR(Header(QStringLiteral("{DATA_PLIKU|FORMAT:RRRR-MM-DD GG:MI}")), "2026-10-14 09:30");
    // The company data has several lines. Without a line modifier they are joined with spaces;
    // with LINIE they stay apart and are joined with "|".
    EXPECT_QSTR(Header(QStringLiteral("{DANE_FIRMY}")), "Firma Łąka ul. Polna 1 90-001 Łódź");
    EXPECT_QSTR(Header(QStringLiteral("{DANE_FIRMY|LINIE:35}")), "Firma Łąka|ul. Polna 1|90-001 Łódź");
    // Line breaks in the template take the ending passed by the caller, here \r\n for a bare \n.
    // The next case turns both \r\n and a lone \r into \n.
    EXPECT_QSTR(Header(QStringLiteral("a{TAB}b\nc")), "a\tb\r\nc");
    EXPECT_QSTR(RenderTemplate(QStringLiteral("a\r\nb\rc"), false, OneTransfer(), -1, QStringLiteral("\n")),
                "a\nb\nc");
    EXPECT_QSTR(Line(QStringLiteral("{RODZAJ}{KLASYFIKACJA} {RODZAJ_OPIS}")), "151 Przelew zwykły");
    EXPECT_QSTR(Line(QStringLiteral("{TYP_IDENTYFIKATORA}{NUMER_FAKTURY}|")), "|");  // cleared for another kind
    // A line index outside the list reads an empty transfer.
    EXPECT_QSTR(RenderTemplate(QStringLiteral("{NAZWA_ODBIORCY}{DATA|FORMAT:RRRRMMDD}{KWOTA}"), true, OneTransfer(),
                               4, QStringLiteral("\n")),
                "0.00");
}

TEST(BankFileTemplate, AmountFormats)
{
    // A tie goes to the even neighbour: 0.5 of a hundredth gives 0, while 1.5 gives 2.
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA|FORMAT:GR}"), OneTransfer("0.005")), "0");
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA|FORMAT:GR}"), OneTransfer("0.015")), "2");
    // Spaces around the pattern are ignored, the comma in it becomes the decimal separator, and
    // the minus sign is kept.
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA|FORMAT: 0,00 }"), OneTransfer("-12.30")), "-12,30");
    EXPECT_QSTR(Line(QStringLiteral("{KWOTA|FORMAT:gr}"), OneTransfer("1230.50")), "123050");
    TMnemonicValue n;
    n.Kind = vkInteger;
    n.Number = 1000;
    // The zeros set a minimum width, not a maximum: 1000 is wider than 000 and keeps all its
    // digits.
    EXPECT_QSTR(ApplyFormat(n, QStringLiteral("000"), true), "1000");
    TMnemonicValue d;
    d.Kind = vkDate;
    // A date that was not set gives an empty text, not an error.
    EXPECT_QSTR(ApplyFormat(d, QStringLiteral("RRRRMMDD"), true), "");
}

TEST(BankFileTemplate, ErrorsCarryTheirPositions)
{
    // Positions count from one. A fault inside a mnemonic is reported at its opening brace, so "ab
    // {KWOTA|foo}" gives 4 and not the place of foo. A mnemonic must close before a line break or
    // another opening brace; otherwise the first brace is reported as unclosed. Unknown modifier
    // names are quoted in capitals.
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("abc}"), QStringLiteral("Znak 4: pojedynczy znak \"}\" - użyj }} dla znaku }.")},
        {QStringLiteral("ab{KWOTA"), QStringLiteral("Znak 3: brak zamknięcia mnemonika \"}\".")},
        {QStringLiteral("x{KWOTA\n}"), QStringLiteral("Znak 2: brak zamknięcia mnemonika \"}\".")},
        {QStringLiteral("{A{KWOTA}"), QStringLiteral("Znak 1: brak zamknięcia mnemonika \"}\".")},
        {QStringLiteral("{XYZ}"), QStringLiteral("Znak 1: Nieznany mnemonik {XYZ}.")},
        {QStringLiteral("{}"), QStringLiteral("Znak 1: Pusty mnemonik {}.")},
        {QStringLiteral("{   }"), QStringLiteral("Znak 1: Pusty mnemonik {}.")},
        {QStringLiteral("{|MAX:3}"), QStringLiteral("Znak 1: Pusty mnemonik {}.")},
        {QStringLiteral("{KWOTA||MAX:3}"), QStringLiteral("Znak 1: Pusty modyfikator w mnemoniku {KWOTA}.")},
        {QStringLiteral("{KWOTA|FORMAT:GR|FORMAT:0.00}"), QStringLiteral("Znak 1: Modyfikator FORMAT podano więcej niż raz.")},
        {QStringLiteral("{DATA|FORMAT}"), QStringLiteral("Znak 1: Modyfikator FORMAT wymaga wzoru (np. FORMAT:RRRRMMDD).")},
        {QStringLiteral("{DATA|FORMAT:}"), QStringLiteral("Znak 1: Modyfikator FORMAT wymaga wzoru (np. FORMAT:RRRRMMDD).")},
        {QStringLiteral("{NAZWA_ODBIORCY|FORMAT:0}"), QStringLiteral("Znak 1: Modyfikator FORMAT dotyczy tylko kwot, dat i liczb.")},
        {QStringLiteral("{LP|FORMAT:00X}"), QStringLiteral("Znak 1: Nieznany format liczby \"00X\" (dozwolone: zera, np. 000000).")},
        {QStringLiteral("{KWOTA|FORMAT:x}"), QStringLiteral("Znak 1: Nieznany format kwoty \"x\" (dozwolone: GR, 0.00, 0,00).")},
        {QStringLiteral("ab {KWOTA|foo}"), QStringLiteral("Znak 4: Nieznany modyfikator \"FOO\".")},
        {QStringLiteral("{KWOTA|MAX:abc}"), QStringLiteral("Znak 1: Modyfikator MAX wymaga liczby (np. MAX:35).")},
    };
    for (const auto& [templ, message] : rows)
        EXPECT_QSTR(LineError(templ), message) << templ.toStdString();
    // The same template is valid in line scope, as the tests above show; outside it there is no
    // transfer to take the amount from, so it is refused.
    EXPECT_QSTR(LineError(QStringLiteral("{KWOTA}"), false),
                "Znak 1: Mnemonik {KWOTA} można użyć tylko w szablonie pozycji.");
}

TEST(BankFileModifiers, NumbersAndPadding)
{
    // Zero is a valid MAX and leaves nothing, whereas LINIE:0 below is refused, since lines of no
    // width could not hold the text.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("abcdef"), QStringLiteral("MAX:0")), "");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("ab"), QStringLiteral("MAX:3")), "ab");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("abcdef"), QStringLiteral(" max : 3 ")), "abc");
    // Negative, non-numeric, too large and missing lengths all end in the same message.
    for (const char* bad : {"MAX:-1", "MAX:x", "MAX:10001", "MAX:", "MAX"})
        EXPECT_QSTR(ModifierError(QStringLiteral("a"), QString::fromLatin1(bad)),
                    "Modyfikator MAX wymaga liczby (np. MAX:35).")
            << bad;
    EXPECT_QSTR(ModifierError(QStringLiteral("a"), QStringLiteral("LINIE:0")),
                "Modyfikator LINIE wymaga liczby (np. LINIE:35).");
    // Padding does not cut: the text has seven characters, more than the five asked for, and stays
    // whole.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("siedem7"), QStringLiteral("DOPELNIJ:5")), "siedem7");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("ab"), QStringLiteral("DOPELNIJ:4")), "ab  ");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("123"), QStringLiteral("ZERA:6")), "000123");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("7"), QStringLiteral("DOPELNIJ_L:4")), "   7");
}

TEST(BankFileModifiers, TextModifiers)
{
    EXPECT_QSTR(ApplyModifier(QStringLiteral("zażółć gęślą"), QStringLiteral("WIELKIE")), "ZAŻÓŁĆ GĘŚLĄ");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("ŁÓDŹ"), QStringLiteral("MALE")), "łódź");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ x"), QStringLiteral("BEZ_PL")),
                "acelnoszz ACELNOSZZ x");
    // Removes spaces but keeps the tab.
    EXPECT_QSTR(ApplyModifier(QStringLiteral(" a b\tc "), QStringLiteral("BEZ_SPACJI")), "ab\tc");
    // The argument is a set of characters, each removed wherever it occurs. It is not trimmed: in
    // the next case " -" removes both the space and the hyphen.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("\"a'\" b-c"), QStringLiteral("USUN:\"")), "a' b-c");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("\"a'\" b-c"), QStringLiteral("USUN: -")), "\"a'\"bc");
    EXPECT_QSTR(ModifierError(QStringLiteral("a"), QStringLiteral("USUN:")),
                "Modyfikator USUN wymaga znaków do usunięcia (np. USUN:\").");
    // Wraps the text in quotes and doubles those inside. Empty text still gives a pair of quotes,
    // so the field stays visible.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("Hurtownia \"Pod Lipą\""), QStringLiteral("CUDZYSLOW")),
                "\"Hurtownia \"\"Pod Lipą\"\"\"");
    EXPECT_QSTR(ApplyModifier(QString(), QStringLiteral("CUDZYSLOW")), "\"\"");
    // The ampersands that escaping adds must not be escaped again: "<" gives &lt; and not
    // &amp;lt;.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("a<b & 'c' \"d\">"), QStringLiteral("XML")),
                "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
    // Text made of spaces counts as empty and gets the default. Only the first colon ends the
    // modifier's name, so a default such as a:b may contain one.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("  "), QStringLiteral("DOMYSLNIE:brak")), "brak");
    EXPECT_QSTR(ApplyModifier(QString(), QStringLiteral("DOMYSLNIE:a:b")), "a:b");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("x"), QStringLiteral("DOMYSLNIE:brak")), "x");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("  "), QStringLiteral("DOMYSLNIE")), "");
    EXPECT_QSTR(ModifierError(QStringLiteral("a"), QStringLiteral("foo")), "Nieznany modyfikator \"FOO\".");
}

TEST(BankFileModifiers, LinesAndPieces)
{
    const QString title = QStringLiteral("Zapłata za fakturę nr FV/2026/10/457 - materiały biurowe");
    // The cuts below are worked out for this length, so a changed title must stop the test here.
    ASSERT_EQ(title.size(), 56);
    EXPECT_QSTR(ApplyModifier(QStringLiteral("Firma\nul. Polna 1\n00-001 Miasto"), QStringLiteral("LINIE:35")),
                "Firma|ul. Polna 1|00-001 Miasto");
    // Breaks at words: the first 21 characters fit, but adding the 14-character invoice number
    // would make 36, one over the limit. The remaining 34 fit on the second line.
    EXPECT_QSTR(ApplyModifier(title, QStringLiteral("LINIE:35")),
                "Zapłata za fakturę nr|FV/2026/10/457 - materiały biurowe");
    // The arguments are width, separator and greatest number of lines; the third line is dropped.
    // In the next case the separator is a space and is kept, though the width is trimmed.
    EXPECT_QSTR(ApplyModifier(QStringLiteral("a\nb\nc"), QStringLiteral("LINIE:35:;:2")), "a;b");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("a\nb"), QStringLiteral("LINIE: 35 : ")), "a b");
    // PODZIEL cuts at exact positions, even inside a word. An empty separator, as in the next
    // case, falls back to "|".
    EXPECT_QSTR(ApplyModifier(title, QStringLiteral("PODZIEL:35")), title.left(35) + u'|' + title.mid(35));
    EXPECT_QSTR(ApplyModifier(title, QStringLiteral("PODZIEL:10::2")), title.left(10) + u'|' + title.mid(10, 10));
    // The line break first becomes a space, which counts towards the piece: "ab cd" is cut into
    // "ab " and "cd".
    EXPECT_QSTR(ApplyModifier(QStringLiteral("ab\ncd"), QStringLiteral("PODZIEL:3")), "ab |cd");
    // Gives the same second line as LINIE:35 above. Asking for a line that does not exist gives
    // empty text, not an error.
    EXPECT_QSTR(ApplyModifier(title, QStringLiteral("LINIA:2")), "FV/2026/10/457 - materiały biurowe");
    EXPECT_QSTR(ApplyModifier(QStringLiteral("jeden"), QStringLiteral("LINIA:2")), "");
    EXPECT_QSTR(ApplyModifier(title, QStringLiteral("LINIA:1:10")), "Zapłata za");
    for (const char* bad : {"LINIA", "LINIA:", "LINIA: :5"})
        EXPECT_QSTR(ModifierError(title, QString::fromLatin1(bad)),
                    "Modyfikator LINIA wymaga numeru wiersza (np. LINIA:1).");
    // Pins the size and order of the modifier list; an entry added before index 12 moves the one
    // checked next.
    EXPECT_EQ(TransferModifiers().size(), 16);
    EXPECT_EQ(TransferModifiers().at(12).Syntax, QStringLiteral("LINIE:n:s:k"));
}
