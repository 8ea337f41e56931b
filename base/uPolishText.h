#pragma once
// Polish text order and folding, the one place that knows them: the SQLite
// collations, list sorting, login order and grid search all go through here,
// so a name sorts the same in a list, in a printout and in an SQL ORDER BY.

#include <QCollator>
#include <QString>
#include <QStringView>

// A collator of the Polish locale (ICU): Ł after L, Ś after S, and so on.
// Numeric mode sorts "2" before "10" (list columns of numbers held as text).
QCollator PolishCollator(Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive, bool numeric = false);

// -1, 0 or +1 by the Polish collation; with ignoreAccents "Łódź" equals "Lodz".
int ComparePolish(QStringView a, QStringView b, bool ignoreCase, bool ignoreAccents = false);

// The nine Polish letters with diacritics (both cases) replaced by their base
// letters; every other character stays as it is.
QString RemovePolishAccents(QStringView text);

// The text a search compares: case folded, so "ŁÓDŹ" finds "łódź".
QString FoldForSearch(QStringView text);

// Equal apart from letter case (ASCII names: options, providers, keys).
bool SameText(QStringView a, QStringView b);

// Only the characters 0 to 9 of the text, in order (identifiers typed with
// dashes or spaces: NIP, PESEL, account numbers).
QString KeepDigits(QStringView text);

// The form of a counted noun after the number n: `one` for 1 ("osoba"),
// `few` for numbers ending in 2 to 4 but not 12 to 14 ("osoby"), `many`
// for the rest ("osób"); no number is put before it.
QString PolishCountWord(qint64 n, QStringView one, QStringView few, QStringView many);

// The text as the end of a sentence: a full stop added unless it already
// ends with one (a name such as "Kowalex Sp. z o.o." ends the sentence
// itself), or with "!", "?" or "…"; trailing spaces dropped.
QString EndSentence(QString text);
