#pragma once
// The rules the official schemas set for the texts of a form, checked on the
// data before a file is written so that the clerk sees every problem in the
// list of missing data together with the rest: lengths (counted as the
// schema counts them, in characters after runs of blanks are collapsed),
// blank values and characters XML 1.0 cannot hold.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

// One text field as a form carries it.
struct TFormField {
    const char16_t* Caption;  // "ulica"
    const char16_t* Pronoun;  // "ją": skróć ją, popraw ją
    int MaxLength;            // 0 = no limit of its own
};

namespace FormFields {
inline constexpr TFormField FirstName{u"pierwsze imię", u"je", 30};
inline constexpr TFormField LastName{u"nazwisko", u"je", 81};
inline constexpr TFormField FullName{u"pełna nazwa", u"ją", 240};
inline constexpr TFormField Voivodeship{u"województwo", u"je", 36};
inline constexpr TFormField County{u"powiat", u"go", 36};
inline constexpr TFormField Commune{u"gmina", u"ją", 36};
inline constexpr TFormField Street{u"ulica", u"ją", 65};
inline constexpr TFormField HouseNumber{u"numer domu", u"go", 9};
inline constexpr TFormField FlatNumber{u"numer lokalu", u"go", 10};
inline constexpr TFormField City{u"miejscowość", u"ją", 56};
inline constexpr TFormField PostalCode{u"kod pocztowy", u"go", 8};
inline constexpr TFormField ShortName{u"nazwa skrócona", u"ją", 0};
inline constexpr TFormField KeduLastName{u"nazwisko", u"je", 0};
inline constexpr TFormField KeduFirstName{u"imię", u"je", 0};
}  // namespace FormFields

// Length as an xsd:token counts it: blanks trimmed and collapsed, characters
// (not UTF-16 units).
int FormTextLength(const QString& text);
// The first n UTF-16 units of the text, one fewer when the cut would split a
// character beyond the BMP (half of it could not be written).
QString FormTextLeft(const QString& text, int n);
// The e-Declarations date type takes 1900-01-01 to 2050-12-31.
bool IsFormDate(const QDate& date);
// "67 znaków", "22 znaki", "1 znak".
QString CharactersText(int n);

// The problems of one text that the form will carry, each a sentence ending
// with where to mend it ("w danych osoby"): a character XML cannot hold, and
// a length above the field's limit. Empty when the text is fine; an empty
// text is fine here (whether it is required is the caller's rule).
QStringList FormTextProblems(const QString& value, const TFormField& field, const QString& where);

// The two-letter country codes of the forms' dictionary (KodyKrajow v13,
// read from the built-in schema).
const QSet<QString>& FormCountryCodes();
