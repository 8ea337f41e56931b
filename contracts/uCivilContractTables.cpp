/*
 * Gives the module's data access code its view of the six tables: the column names with the kind
 * of value each holds, plus helpers for select lists and for checking text before it is stored.
 * Each description is built on first use and returned by reference to one shared constant object.
 * The names repeat those in the schema's table list by hand, so a column added by a new schema
 * step has to be added here too. The kinds are finer than the SQL types, which tell neither a flag
 * from a number nor a date from a time stamp.
 */
#include "contracts/uCivilContractTables.h"

#include "base/uPolishText.h"
#include "base/uXmlChars.h"
#include "domain/uCivilContract.h"

namespace {

using enum TDbColumnKind;

// "znak", "znaki", "znaków" after a number.
QString CharactersWord(int n)
{
    return PolishCountWord(n, u"znak", u"znaki", u"znaków");
}

}  // namespace

// The kinds follow the meaning, not the SQL type: aktywny is a small integer in the schema but
// Bool here, and data_urodzenia is Date while data_utworzenia is DateTime, although both columns
// have the same SQL type.
const TDbTable& PersonTable()
{
    static const TDbTable table(
        QStringLiteral("umowa_wykonawca"),
        {{u"id", Int},           {u"id_firma", Int},
         {u"imie", Text},        {u"drugie_imie", Text},
         {u"nazwisko", Text},    {u"pesel", Text},
         {u"nip", Text},         {u"data_urodzenia", Date},
         {u"kod_kraju", Text},   {u"wojewodztwo", Text},
         {u"powiat", Text},      {u"gmina", Text},
         {u"ulica", Text},       {u"nr_domu", Text},
         {u"nr_lokalu", Text},   {u"miejscowosc", Text},
         {u"kod_pocztowy", Text}, {u"poczta", Text},
         {u"kod_urzedu", Text},  {u"oddzial_nfz", Text},
         {u"rachunek", Text},    {u"email", Text},
         {u"telefon", Text},     {u"uwagi", Text},
         {u"aktywny", Bool},     {u"utworzyl", Text},
         {u"data_utworzenia", DateTime}, {u"zmienil", Text},
         {u"data_modyfikacji", DateTime}, {u"wersja", Int},
         {u"nazwisko_rodowe", Text}, {u"obywatelstwo", Text},
         {u"zameldowanie_kod_pocztowy", Text}, {u"zameldowanie_miejscowosc", Text},
         {u"zameldowanie_gmina", Text}, {u"zameldowanie_ulica", Text},
         {u"zameldowanie_nr_domu", Text}, {u"zameldowanie_nr_lokalu", Text}});
    return table;
}

// The flags are Bool, but dzialalnosc, prawo_do_emerytury, niepelnosprawnosc, pit2 and ulga must
// stay Int: their CHECK constraints allow values up to 2 or 3, which a Bool would lose.
const TDbTable& StatementTable()
{
    static const TDbTable table(
        QStringLiteral("umowa_oswiadczenie"),
        {{u"id", Int}, {u"id_umowa_wykonawca", Int}, {u"obowiazuje_od", Date}, {u"uczen_student", Bool},
         {u"umowa_o_prace", Bool}, {u"inne_zlecenie", Bool}, {u"dzialalnosc", Int}, {u"prawo_do_emerytury", Int},
         {u"niepelnosprawnosc", Int}, {u"dobrowolne_chorobowe", Bool}, {u"dobrowolne_spoleczne", Bool},
         {u"pit2", Int}, {u"bez_ulgi_dla_mlodych", Bool}, {u"ulga", Int}, {u"uwagi", Text}, {u"utworzyl", Text},
         {u"data_utworzenia", DateTime}});
    return table;
}

// Here prawa_autorskie is Int, not a flag, as the schema allows 0 to 100 in it; w_siedzibie and
// ochrona_egzekucja are the yes/no columns.
const TDbTable& ContractTable()
{
    static const TDbTable table(
        QStringLiteral("umowa"),
        {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"rodzaj", Int}, {u"numer", Text},
         {u"data_zawarcia", Date}, {u"data_rozpoczecia", Date}, {u"data_zakonczenia", Date}, {u"przedmiot", Text},
         {u"sposob_wynagrodzenia", Int}, {u"kwota", Money}, {u"stawka_godzinowa", Money},
         {u"prawa_autorskie", Int}, {u"w_siedzibie", Bool}, {u"stan", Int}, {u"zus_zgloszenie", Date},
         {u"zus_wyrejestrowanie", Date}, {u"rud_zgloszenie", Date}, {u"uwagi", Text}, {u"utworzyl", Text},
         {u"data_utworzenia", DateTime}, {u"zmienil", Text}, {u"data_modyfikacji", DateTime}, {u"wersja", Int},
         {u"kod_zawodu", Text}, {u"ochrona_egzekucja", Bool}});
    return table;
}

// The company and the person are stored on the bill itself, though the contract has them too: the
// unique bill number per company and the index by person and payment date need them in this table.
// The hours in godziny use Money because they share its two-decimal column type.
const TDbTable& BillTable()
{
    static const TDbTable table(
        QStringLiteral("umowa_rachunek"),
        {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa", Int}, {u"id_umowa_wykonawca", Int}, {u"numer", Text},
         {u"data_wystawienia", Date}, {u"data_wyplaty", Date}, {u"okres_od", Date}, {u"okres_do", Date},
         {u"godziny", Money}, {u"brutto", Money}, {u"tytul_ubezpieczenia", Int}, {u"kod_tytulu", Text},
         {u"podstawa_emerytalna", Money}, {u"podstawa_spoleczna", Money}, {u"podstawa_zdrowotna", Money},
         {u"emerytalna_ubezpieczony", Money}, {u"emerytalna_platnik", Money}, {u"rentowa_ubezpieczony", Money},
         {u"rentowa_platnik", Money}, {u"chorobowa", Money}, {u"wypadkowa", Money}, {u"fp", Money}, {u"fgsp", Money},
         {u"zdrowotna", Money}, {u"opodatkowanie", Int}, {u"przychod_zwolniony", Money}, {u"ulga", Int},
         {u"skladki_odliczone", Money}, {u"koszty", Money}, {u"koszty_autorskie", Money},
         {u"podstawa_podatku", Money}, {u"pit2", Money}, {u"podatek", Money}, {u"do_wyplaty", Money},
         {u"stan", Int}, {u"uwagi", Text}, {u"utworzyl", Text}, {u"data_utworzenia", DateTime},
         {u"zmienil", Text}, {u"data_modyfikacji", DateTime}, {u"wersja", Int}, {u"ppk_podstawa", Money},
         {u"ppk_uczestnik", Money}, {u"ppk_uczestnik_dodatkowa", Money}, {u"ppk_podmiot", Money},
         {u"ppk_podmiot_dodatkowa", Money}, {u"ppk_przychod", Money}, {u"potracenia", Money}});
    return table;
}

// The lines have no company column; it is reached through id_umowa_rachunek. That foreign key has
// no cascade, so a bill is inserted before its lines and deleted after them.
const TDbTable& BillDeductionTable()
{
    static const TDbTable table(QStringLiteral("umowa_rachunek_potracenie"),
                                {{u"id", Int},
                                 {u"id_umowa_rachunek", Int},
                                 {u"id_potracenie", Int},
                                 {u"rodzaj", Int},
                                 {u"kwota", Money},
                                 {u"opis", Text}});
    return table;
}

// The schema's unique constraint on id_firma allows one row per company. Unlike zasilki, which
// defaults to 0, rodzaj_platnika may be null, so a reader must be ready for a row without a kind.
const TDbTable& PayerSettingsTable()
{
    static const TDbTable table(QStringLiteral("umowa_platnik"),
                                {{u"id", Int},
                                 {u"id_firma", Int},
                                 {u"kod_urzedu", Text},
                                 {u"pesel_wlasciciela", Text},
                                 {u"dzien_wyplaty", Int},
                                 {u"wyplata_nastepny_miesiac", Bool},
                                 {u"zmienil", Text},
                                 {u"data_modyfikacji", DateTime},
                                 {u"wersja", Int},
                                 {u"rachunek_zus", Text},
                                 {u"zasilki", Int},
                                 {u"rodzaj_platnika", Int}});
    return table;
}

// With alias "u" the contract table gives "u.id, u.id_firma, ..." in the order of Columns(). The
// prefix is needed in joins, where names such as id or uwagi occur in several tables. No AS is
// added, so two tables selected this way still return columns of the same name. The alias enters
// the SQL as it stands and must be a fixed, non-empty identifier.
QString AliasedColumns(const TDbTable& table, const QString& alias)
{
    QStringList names;
    for (const TDbColumn& c : table.Columns())
        names << alias + u'.' + c.Name;
    return names.join(QStringLiteral(", "));
}

// A subset of the columns of BillTable. The entered values, such as brutto, godziny and the dates,
// are not in it, nor are numer and stan.
const QStringList& BillCalculationColumns()
{
    // The list is split at a comma and one space, so each literal but the last has to end with ",
    // "; otherwise the last name of one line would fuse with the first name of the next.
    static const QStringList columns = QStringLiteral(
        "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
        "emerytalna_ubezpieczony, emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, "
        "fp, fgsp, zdrowotna, opodatkowanie, przychod_zwolniony, ulga, skladki_odliczone, koszty, koszty_autorskie, "
        "podstawa_podatku, pit2, podatek, do_wyplaty, ppk_podstawa, ppk_uczestnik, ppk_uczestnik_dodatkowa, "
        "ppk_podmiot, ppk_podmiot_dodatkowa, ppk_przychod, potracenia").split(QStringLiteral(", "));
    return columns;
}

// Returns silently when the text is acceptable and throws ECivilContractError otherwise. The text
// is checked as given, without trimming, so spaces at the ends count. Characters are tested before
// length, so a text that breaks both rules is reported for its characters.
void RequireTextFits(const QString& text, int maxLength, const QString& caption)
{
    // Names, addresses and notes reach the KEDU and PIT files, which cannot
    // hold control characters.
    if (const QString m = NonXmlCharMessage(caption, text); !m.isEmpty())
        throw ECivilContractError(m);
    // A text of exactly maxLength passes. The size counts UTF-16 units, so a character outside the
    // basic plane, such as an emoji, counts as two.
    if (text.size() <= maxLength)
        return;
    // The noun is chosen for the same number that is printed, so the two agree in the sentence.
    throw ECivilContractError(QStringLiteral("Pole „%1” może mieć najwyżej %2 %3 - skróć tekst.")
                                  .arg(caption)
                                  .arg(maxLength)
                                  .arg(CharactersWord(maxLength)));
}

// The limit equals the length of the utworzyl and zmienil columns in the schema; change them
// together. Trimming affects only this check, so a caller that stores the name has to trim it
// itself.
void RequireUserFits(const QString& user)
{
    RequireTextFits(user.trimmed(), 100, QStringLiteral("Użytkownik"));
}
