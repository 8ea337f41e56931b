#pragma once
// The characters an XML 1.0 document can hold: tab, line feed, carriage
// return and everything from U+0020 except the surrogates and U+FFFE/U+FFFF.
// A name or an address with any other character (a vertical tab pasted from
// a spreadsheet, a stray control code) would make every KEDU or PIT file
// written from it ill-formed, so such texts are refused where they are
// stored and dropped by the writers as a last safeguard.

#include <QString>

// The position (in UTF-16 units) of the first character XML 1.0 cannot hold,
// or -1 when there is none; `code` receives that character's code (a lone
// surrogate gives its own unit).
qsizetype FirstNonXmlChar(const QString& text, char32_t* code = nullptr);
inline bool IsXmlText(const QString& text) { return FirstNonXmlChar(text) < 0; }
// The text without the characters XML 1.0 cannot hold.
QString WithoutNonXmlChars(const QString& text);
// "U+000B": the code as the message names it.
QString CharCodeText(char32_t code);
// Empty when the text is fine, else "Pole „caption” zawiera znak, którego nie
// można zapisać w plikach deklaracji (kod U+000B) - usuń go."
QString NonXmlCharMessage(const QString& caption, const QString& text);
