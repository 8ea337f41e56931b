/*
 * Describes the payroll and bonus tables as plain data: each table has the step that creates it,
 * each column its own step, and constraints and indexes are ready SQL text. Small helpers build
 * the columns, two builder functions assemble the table lists, and two accessors build each list
 * on first use and hand out a shared read-only reference. Nothing here runs SQL. Constraints and
 * indexes carry no step, so they name only columns born together with their table. The tables
 * firma and umowa_wykonawca are referenced throughout but declared in neither list, so they must
 * exist before the first step runs.
 */
#include "payroll/storage/uPayrollSchemaTables.h"

namespace PayrollSchema {

namespace {

// The rule of a column is SQL text. NotNull carries no default, so it is used only for columns
// born with their table: an ALTER TABLE with it would leave existing rows without a value. Columns
// of a later step take Nullable, Zero or One instead.
constexpr const char16_t* NotNull = u"NOT NULL";
constexpr const char16_t* Nullable = u"";
constexpr const char16_t* Zero = u"DEFAULT 0 NOT NULL";
// One is for columns where 0 would be wrong from the start: etat_mianownik and stan, for example,
// have checks that reject 0.
constexpr const char16_t* One = u"DEFAULT 1 NOT NULL";

// The last argument of every helper is the step that adds the column, and here it has to equal the
// step of the table. The rule does not say PRIMARY KEY and no table below adds one for id, so the
// key is left to the RowId kind.
TColumn Id(int step) { return {u"id", TKind::RowId, 0, NotNull, step}; }
TColumn Int(const char16_t* name, const char16_t* rule, int step) { return {name, TKind::Int, 0, rule, step}; }
TColumn Small(const char16_t* name, const char16_t* rule, int step) { return {name, TKind::SmallInt, 0, rule, step}; }
TColumn Time(const char16_t* name, const char16_t* rule, int step) { return {name, TKind::DateTime, 0, rule, step}; }
// The third value of a column is its size: the length for Text, the precision for Decimal, and 0
// for the kinds that need none.
TColumn Text(const char16_t* name, int length, const char16_t* rule, int step)
{
    return {name, TKind::Text, length, rule, step};
}
// Takes no rule, because every Money column is NOT NULL with default 0; an amount is never NULL
// and sums need no special case. The kind also stores hours, such as godziny_pracy, nadgodziny_50
// and the godziny of urlop_korekta.
TColumn Money(const char16_t* name, int step) { return {name, TKind::Money, 0, Zero, step}; }
// Only a precision is passed, not a scale. The rule stays a parameter because not every Decimal
// may start at 0: wplata_podstawowa in ppk_uczestnik starts at 2.
TColumn Decimal(const char16_t* name, int precision, const char16_t* rule, int step)
{
    return {name, TKind::Decimal, precision, rule, step};
}

// The four audit columns and the row version, as most tables carry them.
QList<TColumn> Audit(int step, bool version = true)
{
    // All four are nullable, so a row can be written without a user or a time. Tables that keep
    // only part of this set, such as umowa_o_prace_zmiana with its creation stamp, list those
    // columns by hand.
    QList<TColumn> columns{Text(u"utworzyl", 100, Nullable, step), Time(u"data_utworzenia", Nullable, step),
                           Text(u"zmienil", 100, Nullable, step), Time(u"data_modyfikacji", Nullable, step)};
    // The row version starts at 0 here. The day tables pass false and get only the four stamps.
    if (version)
        columns << Int(u"wersja", Zero, step);
    return columns;
}

// Working time planned and recorded share one shape; only the plan has a kind.
TTable DayTable(const char16_t* name, bool schedule)
{
    // The flag picks the extra column and also the whole set of constraints and the index below.
    const bool plan = schedule;
    // Every column of a day table is born in step 4 with the table. Constraints and indexes start
    // empty and are filled in below, once the flag has decided which set applies.
    TTable t{name, 4, {Id(4), Int(u"id_firma", NotNull, 4), Int(u"id_umowa_wykonawca", NotNull, 4), Time(u"data", NotNull, 4)}, {}, {}};
    // Added at this point so that rodzaj stands right after the date. It has no default, so each
    // planned day must state its kind, and the check below limits it to 1 to 10.
    if (plan)
        t.Columns << Small(u"rodzaj", NotNull, 4);
    t.Columns << Small(u"poczatek", Zero, 4) << Small(u"minuty", Zero, 4) << Text(u"uwagi", 200, Nullable, 4)
              << Audit(4, false);
    // Both sets allow one row for a person and date. The start is checked against 0 to 1439 and
    // the length against 0 to 1440, each on its own: a start of 1320 with 480 minutes passes
    // although the sum, 1800, runs past 1440, so a shift that crosses midnight stays on the day it
    // began.
    if (plan)
        t.Constraints = {u"CONSTRAINT fk_harmonogram_dzien_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
                         u"CONSTRAINT fk_harmonogram_dzien_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
                         u"CONSTRAINT uq_harmonogram_dzien_dzien UNIQUE (id_umowa_wykonawca, data)",
                         u"CONSTRAINT ck_harmonogram_dzien_rodzaj CHECK (rodzaj BETWEEN 1 AND 10)",
                         u"CONSTRAINT ck_harmonogram_dzien_poczatek CHECK (poczatek BETWEEN 0 AND 1439)",
                         u"CONSTRAINT ck_harmonogram_dzien_minuty CHECK (minuty BETWEEN 0 AND 1440)"};
    else
        t.Constraints = {u"CONSTRAINT fk_ewidencja_dzien_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
                         u"CONSTRAINT fk_ewidencja_dzien_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
                         u"CONSTRAINT uq_ewidencja_dzien_dzien UNIQUE (id_umowa_wykonawca, data)",
                         u"CONSTRAINT ck_ewidencja_dzien_poczatek CHECK (poczatek BETWEEN 0 AND 1439)",
                         u"CONSTRAINT ck_ewidencja_dzien_minuty CHECK (minuty BETWEEN 0 AND 1440)"};
    // The index and the constraints spell out the table name instead of building it from the name
    // argument. The name and the flag must therefore agree: with another name and schedule set to
    // true, the index would still be created on harmonogram_dzien.
    t.Indexes = {plan ? u"CREATE INDEX ix_harmonogram_dzien_firma ON harmonogram_dzien (id_firma, data)"
                      : u"CREATE INDEX ix_ewidencja_dzien_firma ON ewidencja_dzien (id_firma, data)"};
    return t;
}

// The order of the tables matters, because a foreign key needs its target to exist. Parents come
// first: umowa_o_prace and lista_plac before lista_plac_pozycja, that one before
// lista_plac_skladnik, and potracenie before lista_plac_potracenie.
QList<TTable> MakePayrollTables()
{
    QList<TTable> tables;
    // The column lists are typed as QList<TColumn> where Audit is joined on, since operator+ does
    // not take a bare braced list. Columns of later steps follow the audit columns, which is where
    // ALTER TABLE puts them. The etat check keeps the fraction above zero and at most one: 1/2 and
    // 4/4 pass, 0/1 and 5/4 are refused. A new column needs a new step number, as a database that
    // has already passed a step will not run it again.
    tables << TTable{u"umowa_o_prace", 1,
         QList<TColumn>{Id(1), Int(u"id_firma", NotNull, 1), Int(u"id_umowa_wykonawca", NotNull, 1),
          Text(u"numer", 50, NotNull, 1), Small(u"rodzaj", NotNull, 1), Time(u"data_zawarcia", NotNull, 1),
          Time(u"data_rozpoczecia", NotNull, 1), Time(u"data_zakonczenia", Nullable, 1),
          Text(u"stanowisko", 200, NotNull, 1), Small(u"etat_licznik", One, 1), Small(u"etat_mianownik", One, 1),
          Small(u"sposob_wynagrodzenia", NotNull, 1), Money(u"wynagrodzenie", 1), Money(u"stawka_godzinowa", 1),
          Small(u"koszty", One, 1), Small(u"prawa_autorskie", Zero, 1), Text(u"uwagi", 1000, Nullable, 1)}
             + Audit(1)
             + QList<TColumn>{Time(u"ubezpieczenie_chorobowe_od", Nullable, 2), Small(u"bez_okresu_wyczekiwania", Zero, 2),
          Small(u"dni_chorobowe_poprzednio", Zero, 2), Int(u"staz_przed_umowa", Zero, 3),
          Small(u"wyksztalcenie", Zero, 3), Small(u"pierwsza_praca", Zero, 3), Small(u"system_czasu_pracy", One, 4),
          Small(u"okres_rozliczeniowy", One, 4), Small(u"praca_nocna_8", Zero, 4), Text(u"kod_zawodu", 6, Nullable, 7),
          Text(u"rozwiazanie_tryb", 3, Nullable, 7), Text(u"rozwiazanie_podstawa", 3, Nullable, 7),
          Text(u"rozwiazanie_podstawa_opis", 72, Nullable, 7), Small(u"rozwiazanie_strona", Zero, 7),
          Small(u"warunki_szczegolne", Zero, 15), Time(u"zwolnienie_fp_do", Nullable, 15),
          Text(u"miejsce_pracy", 200, Nullable, 18)},
         {u"CONSTRAINT fk_umowa_o_prace_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_umowa_o_prace_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_umowa_o_prace_numer UNIQUE (id_firma, numer)",
          u"CONSTRAINT ck_umowa_o_prace_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)",
          u"CONSTRAINT ck_umowa_o_prace_etat CHECK (etat_licznik > 0 AND etat_mianownik >= etat_licznik)",
          u"CONSTRAINT ck_umowa_o_prace_sposob CHECK (sposob_wynagrodzenia IN (1, 2))",
          u"CONSTRAINT ck_umowa_o_prace_koszty CHECK (koszty IN (1, 2))",
          u"CONSTRAINT ck_umowa_o_prace_prawa_autorskie CHECK (prawa_autorskie BETWEEN 0 AND 100)"},
         {u"CREATE INDEX ix_umowa_o_prace_wykonawca ON umowa_o_prace (id_umowa_wykonawca)"}};
    // Terms of a contract from a given day on, with the same etat check as the contract itself.
    // The index leads with the contract and then the day, which suits finding the change in force
    // on a date. Rows carry only a creation stamp, with no modification stamp and no version.
    tables << TTable{u"umowa_o_prace_zmiana", 1,
         {Id(1), Int(u"id_umowa_o_prace", NotNull, 1), Time(u"obowiazuje_od", NotNull, 1),
          Text(u"stanowisko", 200, NotNull, 1), Small(u"etat_licznik", One, 1), Small(u"etat_mianownik", One, 1),
          Money(u"wynagrodzenie", 1), Money(u"stawka_godzinowa", 1), Text(u"uwagi", 1000, Nullable, 1),
          Text(u"utworzyl", 100, Nullable, 1), Time(u"data_utworzenia", Nullable, 1)},
         {u"CONSTRAINT fk_umowa_o_prace_zmiana_umowa FOREIGN KEY (id_umowa_o_prace) REFERENCES umowa_o_prace (id)",
          u"CONSTRAINT ck_umowa_o_prace_zmiana_etat CHECK (etat_licznik > 0 AND etat_mianownik >= etat_licznik)"},
         {u"CREATE INDEX ix_umowa_o_prace_zmiana_umowa ON umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od)"}};
    // The number is unique within a firm, not across firms. A list starts with stan 1, and the
    // check allows only 1 and 2. The index serves a search by firm, year and month; the database
    // does not limit how many lists a month has.
    tables << TTable{u"lista_plac", 1,
         QList<TColumn>{Id(1), Int(u"id_firma", NotNull, 1), Text(u"numer", 50, NotNull, 1), Small(u"rok", NotNull, 1),
          Small(u"miesiac", NotNull, 1), Time(u"data_wyplaty", NotNull, 1), Text(u"opis", 200, Nullable, 1),
          Decimal(u"stopa_wypadkowa", 5, Zero, 1), Small(u"stan", One, 1), Text(u"uwagi", 1000, Nullable, 1)}
             + Audit(1),
         {u"CONSTRAINT fk_lista_plac_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_lista_plac_numer UNIQUE (id_firma, numer)",
          u"CONSTRAINT ck_lista_plac_miesiac CHECK (miesiac BETWEEN 1 AND 12)",
          u"CONSTRAINT ck_lista_plac_stan CHECK (stan IN (1, 2))"},
         {u"CREATE INDEX ix_lista_plac_okres ON lista_plac (id_firma, rok, miesiac)"}};
    // Built as a variable because its columns are appended group by group below. The check on ulga
    // already names a column that is added only further down. A contract can appear once on a
    // list, while a person with two contracts can have two items there. The person is stored
    // beside the contract, so items can be found by person without a join.
    TTable item{u"lista_plac_pozycja", 1,
                {Id(1), Int(u"id_lista_plac", NotNull, 1), Int(u"id_umowa_o_prace", NotNull, 1),
                 Int(u"id_umowa_wykonawca", NotNull, 1), Time(u"okres_od", Nullable, 1), Time(u"okres_do", Nullable, 1),
                 Money(u"godziny_miesiaca", 1), Money(u"godziny_okresu", 1), Money(u"godziny_pracy", 1),
                 Small(u"etat_licznik", One, 1), Small(u"etat_mianownik", One, 1), Money(u"brutto", 1),
                 Text(u"kod_tytulu", 6, Nullable, 1)},
                {u"CONSTRAINT fk_lista_plac_pozycja_lista FOREIGN KEY (id_lista_plac) REFERENCES lista_plac (id)",
                 u"CONSTRAINT fk_lista_plac_pozycja_umowa FOREIGN KEY (id_umowa_o_prace) REFERENCES umowa_o_prace (id)",
                 u"CONSTRAINT fk_lista_plac_pozycja_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
                 u"CONSTRAINT uq_lista_plac_pozycja_umowa UNIQUE (id_lista_plac, id_umowa_o_prace)",
                 u"CONSTRAINT ck_lista_plac_pozycja_ulga CHECK (ulga BETWEEN 0 AND 4)"},
                {u"CREATE INDEX ix_lista_plac_pozycja_wykonawca ON lista_plac_pozycja (id_umowa_wykonawca)",
                 u"CREATE INDEX ix_lista_plac_pozycja_umowa ON lista_plac_pozycja (id_umowa_o_prace)"}};
    // These names become Money columns of step 1, in the order written. A name added to this loop
    // would change the CREATE TABLE of step 1 and would not reach a database that already has the
    // table.
    for (const char16_t* name : {u"podstawa_emerytalna", u"podstawa_spoleczna", u"podstawa_zdrowotna",
                                 u"emerytalna_ubezpieczony", u"emerytalna_platnik", u"rentowa_ubezpieczony",
                                 u"rentowa_platnik", u"chorobowa", u"wypadkowa", u"fp", u"fgsp", u"zdrowotna_pelna",
                                 u"zdrowotna", u"przychod", u"przychod_zwolniony"})
        item.Columns << Money(name, 1);
    // Must stay in step 1: the check ck_lista_plac_pozycja_ulga is part of the table from its
    // creation and fails if the column is not there yet. The default 0 lies within its range of 0
    // to 4.
    item.Columns << Small(u"ulga", Zero, 1);
    for (const char16_t* name : {u"skladki_odliczone", u"koszty", u"koszty_autorskie", u"dochod", u"podstawa_podatku",
                                 u"podstawa_32", u"pit2", u"podatek", u"do_wyplaty"})
        item.Columns << Money(name, 1);
    item.Columns << Text(u"uwagi", 1000, Nullable, 1);
    // Items stored before step 2 receive 0 in these columns, so a 0 on an old item does not prove
    // that the days were counted.
    for (const char16_t* name : {u"dni_wymagane", u"dni_przepracowane", u"dni_usprawiedliwione", u"dni_chorobowe",
                                 u"dni_zasilku"})
        item.Columns << Small(name, Zero, 2);
    // From here on the groups follow in rising step order, so the list matches the column order of
    // a database that was upgraded step by step.
    item.Columns << Money(u"potracenie_usprawiedliwione", 2) << Money(u"potracenie_inne", 2)
                 << Money(u"nadgodziny_50", 3) << Money(u"nadgodziny_100", 3) << Money(u"godziny_nocne", 3)
                 << Small(u"godziny_reczne", Zero, 3);
    // The PPK and deduction totals arrive in step 6, the step that also creates ppk_ustawienia,
    // ppk_uczestnik, potracenie and lista_plac_potracenie. One step can thus both create tables
    // and extend older ones.
    for (const char16_t* name : {u"ppk_podstawa", u"ppk_pracownik", u"ppk_pracownik_dodatkowa", u"ppk_pracodawca",
                                 u"ppk_pracodawca_dodatkowa", u"ppk_przychod", u"kwota_wolna", u"potracenia"})
        item.Columns << Money(name, 6);
    item.Columns << Money(u"zasilki", 9) << Money(u"zasilki_zaliczka", 9);
    // Step 10 also adds urlop_rodzaj to nieobecnosc, so the absence side and the payroll side of
    // these amounts appear together.
    for (const char16_t* name : {u"macierzynski", u"macierzynski_zwolniony", u"macierzynski_zaliczka",
                                 u"macierzynski_podstawa", u"macierzynski_emerytalna", u"macierzynski_rentowa",
                                 u"podwyzszenie", u"swiadczenie_rodzicielskie", u"swiadczenie_rodzicielskie_zasilek"})
        item.Columns << Money(name, 10);
    // The steps match changes elsewhere: 15 also adds warunki_szczegolne to umowa_o_prace, and 17
    // adds the inne_tytuly columns to nieobecnosc.
    item.Columns << Money(u"fep", 15) << Money(u"swiadczenie_rodzicielskie_inne", 17);
    // The version of what a clerk enters on an item (hours, overtime, night
    // hours, notes, entered components); a recalculation leaves it alone.
    item.Columns << Int(u"wersja", One, 22);
    // What each calculation noted of the indicator values it lacked.
    item.Columns << Text(u"braki_wskaznikow", 2000, Nullable, 23);
    // The list takes a copy, so every column has to be appended to item before this line; a later
    // change to the variable would be lost.
    tables << item;
    // The last four columns belong to step 13, the step that creates the bonus tables, so that
    // step touches this list as well as the bonus list. id_zrodla has no foreign key and defaults
    // to 0, so the database does not check that it points to an existing row.
    tables << TTable{u"lista_plac_skladnik", 1,
         {Id(1), Int(u"id_lista_plac_pozycja", NotNull, 1), Small(u"rodzaj", NotNull, 1), Text(u"nazwa", 100, NotNull, 1),
          Money(u"kwota", 1), Small(u"staly", Zero, 1), Small(u"zus", One, 1), Small(u"pit", One, 1),
          Small(u"chorobowe", Zero, 1), Small(u"z_umowy", Zero, 1), Int(u"kolejnosc", Zero, 1),
          Small(u"okres_premii", Zero, 13), Time(u"za_okres_od", Nullable, 13), Time(u"za_okres_do", Nullable, 13),
          Int(u"id_zrodla", Zero, 13)},
         {u"CONSTRAINT fk_lista_plac_skladnik_pozycja FOREIGN KEY (id_lista_plac_pozycja) REFERENCES lista_plac_pozycja (id)",
          u"CONSTRAINT ck_lista_plac_skladnik_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)"},
         {u"CREATE INDEX ix_lista_plac_skladnik_pozycja ON lista_plac_skladnik (id_lista_plac_pozycja)"}};
    // The date check accepts equal dates, so an absence of one day has data_od equal to data_do.
    // Both dates are required, which means an absence with an open end cannot be stored. The two
    // indexes serve a search by person and by firm, each ordered by the first day.
    tables << TTable{u"nieobecnosc", 2,
         QList<TColumn>{Id(2), Int(u"id_firma", NotNull, 2), Int(u"id_umowa_wykonawca", NotNull, 2), Small(u"rodzaj", NotNull, 2),
          Time(u"data_od", NotNull, 2), Time(u"data_do", NotNull, 2), Text(u"zaswiadczenie", 30, Nullable, 2),
          Money(u"podstawa", 2), Text(u"uwagi", 500, Nullable, 2)}
             + Audit(2)
             + QList<TColumn>{Small(u"urlop_rodzaj", Zero, 10), Time(u"szpital_od", Nullable, 11), Time(u"szpital_do", Nullable, 11),
          Small(u"inne_tytuly", Zero, 17), Money(u"zasilek_inne_tytuly", 17), Time(u"wyrownanie_wniosek", Nullable, 17),
          Small(u"opieka_nad", Zero, 21), Small(u"opieka_dni_wykorzystane", Zero, 21)},
         {u"CONSTRAINT fk_nieobecnosc_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_nieobecnosc_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT ck_nieobecnosc_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)",
          u"CONSTRAINT ck_nieobecnosc_daty CHECK (data_do >= data_od)"},
         {u"CREATE INDEX ix_nieobecnosc_wykonawca ON nieobecnosc (id_umowa_wykonawca, data_od)",
          u"CREATE INDEX ix_nieobecnosc_firma ON nieobecnosc (id_firma, data_od)"}};
    // No check limits the sign of godziny, so a correction can add hours or take them away. There
    // is no unique key either: a person may have several corrections in one year, and they have to
    // be summed.
    tables << TTable{u"urlop_korekta", 3,
         {Id(3), Int(u"id_firma", NotNull, 3), Int(u"id_umowa_wykonawca", NotNull, 3), Small(u"rok", NotNull, 3),
          Money(u"godziny", 3), Text(u"opis", 200, Nullable, 3), Text(u"utworzyl", 100, Nullable, 3),
          Time(u"data_utworzenia", Nullable, 3)},
         {u"CONSTRAINT fk_urlop_korekta_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_urlop_korekta_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"},
         {u"CREATE INDEX ix_urlop_korekta_wykonawca ON urlop_korekta (id_umowa_wykonawca, rok)"}};
    // Each name is paired with the flag that matches the table names written into the constraints,
    // true for the plan and false for the record.
    tables << DayTable(u"harmonogram_dzien", true) << DayTable(u"ewidencja_dzien", false);
    // One row per firm, enforced by making id_firma itself the primary key; this is why the table
    // has no id column and needs no index. The default 1320 lies inside the checked range of 1260
    // to 1380, so a row inserted with only the firm is valid.
    tables << TTable{u"pelvo_ustawienia", 4,
         {Int(u"id_firma", u"NOT NULL PRIMARY KEY", 4), Small(u"pora_nocna_od", u"DEFAULT 1320 NOT NULL", 4)},
         {u"CONSTRAINT fk_pelvo_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT ck_pelvo_ustawienia_pora_nocna CHECK (pora_nocna_od BETWEEN 1260 AND 1380)"},
         {}};
    // The unique key stops the same event from being recorded twice for a person, kind, day and
    // title code; data_zlozenia is not part of it, so another filing date does not make a second
    // row possible. All four key columns are NOT NULL, since NULL values do not count as equal in
    // a unique key. That is why kod_tytulu is required here but nullable in lista_plac_pozycja.
    tables << TTable{u"pelvo_zgloszenie_zus", 5,
         {Id(5), Int(u"id_firma", NotNull, 5), Int(u"id_umowa_wykonawca", NotNull, 5), Small(u"rodzaj", NotNull, 5),
          Time(u"data_zdarzenia", NotNull, 5), Text(u"kod_tytulu", 6, NotNull, 5), Time(u"data_zlozenia", NotNull, 5),
          Text(u"utworzyl", 100, Nullable, 5), Time(u"data_utworzenia", Nullable, 5)},
         {u"CONSTRAINT fk_pelvo_zgloszenie_zus_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_pelvo_zgloszenie_zus_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_pelvo_zgloszenie_zus UNIQUE (id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu)",
          u"CONSTRAINT ck_pelvo_zgloszenie_zus_rodzaj CHECK (rodzaj BETWEEN 1 AND 3)"},
         {u"CREATE INDEX ix_pelvo_zgloszenie_zus_firma ON pelvo_zgloszenie_zus (id_firma)"}};
    // Settings are kept by start date, one row per firm and day, so a change is a new row and
    // older periods keep their values. The unique key begins with id_firma and also serves the
    // search by firm, hence no separate index. Existing rows get plik_format 1 in step 16.
    tables << TTable{u"ppk_ustawienia", 6,
         QList<TColumn>{Id(6), Int(u"id_firma", NotNull, 6), Time(u"obowiazuje_od", NotNull, 6), Text(u"instytucja", 200, NotNull, 6),
          Text(u"rachunek", 34, Nullable, 6), Decimal(u"pracodawca_dodatkowa", 5, Zero, 6),
          Small(u"przychod_pracodawcy", One, 6), Text(u"uwagi", 500, Nullable, 6)}
             + Audit(6) + QList<TColumn>{Text(u"numer_umowy", 50, Nullable, 16), Small(u"plik_format", One, 16)},
         {u"CONSTRAINT fk_ppk_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_ppk_ustawienia_od UNIQUE (id_firma, obowiazuje_od)",
          u"CONSTRAINT ck_ppk_ustawienia_dodatkowa CHECK (pracodawca_dodatkowa BETWEEN 0 AND 2.5)",
          u"CONSTRAINT ck_ppk_ustawienia_przychod CHECK (przychod_pracodawcy IN (1, 2))"},
         {}};
    // wplata_podstawowa cannot use the usual default of 0, because its check demands 0.5 to 2; the
    // default 2 is the upper bound. The unique key on person and start date lets one person have
    // several periods, as long as they begin on different days.
    tables << TTable{u"ppk_uczestnik", 6,
         QList<TColumn>{Id(6), Int(u"id_firma", NotNull, 6), Int(u"id_umowa_wykonawca", NotNull, 6), Time(u"data_od", NotNull, 6),
          Time(u"data_rezygnacji", Nullable, 6), Decimal(u"wplata_podstawowa", 5, u"DEFAULT 2 NOT NULL", 6),
          Decimal(u"wplata_dodatkowa", 5, Zero, 6), Small(u"pracodawca_indywidualna", Zero, 6),
          Decimal(u"pracodawca_dodatkowa", 5, Zero, 6), Text(u"uwagi", 500, Nullable, 6)}
             + Audit(6),
         {u"CONSTRAINT fk_ppk_uczestnik_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_ppk_uczestnik_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_ppk_uczestnik_od UNIQUE (id_umowa_wykonawca, data_od)",
          u"CONSTRAINT ck_ppk_uczestnik_podstawowa CHECK (wplata_podstawowa BETWEEN 0.5 AND 2)",
          u"CONSTRAINT ck_ppk_uczestnik_dodatkowa CHECK (wplata_dodatkowa BETWEEN 0 AND 2)",
          u"CONSTRAINT ck_ppk_uczestnik_pracodawca CHECK (pracodawca_dodatkowa BETWEEN 0 AND 2.5)"},
         {u"CREATE INDEX ix_ppk_uczestnik_firma ON ppk_uczestnik (id_firma)"}};
    // An open end is allowed: data_do may be NULL, and otherwise must not precede data_od. Neither
    // amount may be negative, and both default to 0. Rows from before step 20 get zakres 1 and an
    // empty data_doreczenia.
    tables << TTable{u"potracenie", 6,
         QList<TColumn>{Id(6), Int(u"id_firma", NotNull, 6), Int(u"id_umowa_wykonawca", NotNull, 6), Small(u"rodzaj", NotNull, 6),
          Text(u"wierzyciel", 140, Nullable, 6), Text(u"adres_1", 35, Nullable, 6), Text(u"adres_2", 35, Nullable, 6),
          Text(u"sygnatura", 100, Nullable, 6), Text(u"rachunek", 34, Nullable, 6), Money(u"kwota_zadluzenia", 6),
          Money(u"kwota_miesieczna", 6), Time(u"data_od", NotNull, 6), Time(u"data_do", Nullable, 6),
          Int(u"kolejnosc", Zero, 6), Text(u"uwagi", 500, Nullable, 6)}
             + Audit(6) + QList<TColumn>{Small(u"zakres", One, 20), Time(u"data_doreczenia", Nullable, 20)},
         {u"CONSTRAINT fk_potracenie_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_potracenie_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT ck_potracenie_rodzaj CHECK (rodzaj BETWEEN 1 AND 20)",
          u"CONSTRAINT ck_potracenie_kwoty CHECK (kwota_zadluzenia >= 0 AND kwota_miesieczna >= 0)",
          u"CONSTRAINT ck_potracenie_daty CHECK (data_do IS NULL OR data_do >= data_od)"},
         {u"CREATE INDEX ix_potracenie_wykonawca ON potracenie (id_umowa_wykonawca, data_od)",
          u"CREATE INDEX ix_potracenie_firma ON potracenie (id_firma)"}};
    // Links an amount deducted on an item to its title. Both foreign keys must be satisfied, so
    // the rows here have to be deleted before the item or the title they point to. The two indexes
    // allow the search from either side.
    tables << TTable{u"lista_plac_potracenie", 6,
         {Id(6), Int(u"id_lista_plac_pozycja", NotNull, 6), Int(u"id_potracenie", NotNull, 6), Money(u"kwota", 6)},
         {u"CONSTRAINT fk_lista_plac_potracenie_pozycja FOREIGN KEY (id_lista_plac_pozycja) REFERENCES lista_plac_pozycja (id)",
          u"CONSTRAINT fk_lista_plac_potracenie_tytul FOREIGN KEY (id_potracenie) REFERENCES potracenie (id)"},
         {u"CREATE INDEX ix_lista_plac_potracenie_pozycja ON lista_plac_potracenie (id_lista_plac_pozycja)",
          u"CREATE INDEX ix_lista_plac_potracenie_tytul ON lista_plac_potracenie (id_potracenie)"}};
    // One row per firm, person and year. As with the payroll item, the checks name columns
    // appended below: ulga, dni_chorobowe and dni_okresu_zasilkowego must all remain in step 8, or
    // the CREATE TABLE would refer to columns it does not have.
    TTable opening{u"pracownik_dane_poczatkowe", 8,
                   {Id(8), Int(u"id_firma", NotNull, 8), Int(u"id_umowa_wykonawca", NotNull, 8), Small(u"rok", NotNull, 8),
                    Time(u"dzien_przejscia", NotNull, 8)},
                   {u"CONSTRAINT fk_pracownik_dane_poczatkowe_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
                    u"CONSTRAINT fk_pracownik_dane_poczatkowe_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
                    u"CONSTRAINT uq_pracownik_dane_poczatkowe UNIQUE (id_firma, id_umowa_wykonawca, rok)",
                    u"CONSTRAINT ck_pracownik_dane_poczatkowe_ulga CHECK (ulga BETWEEN 0 AND 4)",
                    u"CONSTRAINT ck_pracownik_dane_poczatkowe_dni CHECK (dni_chorobowe BETWEEN 0 AND 33 AND dni_okresu_zasilkowego BETWEEN 0 AND 270)"},
                   {u"CREATE INDEX ix_pracownik_dane_poczatkowe_osoba ON pracownik_dane_poczatkowe (id_umowa_wykonawca, rok)"}};
    for (const char16_t* name : {u"przychod", u"koszty", u"przychod_autorskie", u"koszty_autorskie",
                                 u"podstawa_opodatkowania", u"zaliczka", u"skladki_odliczone", u"skladka_zdrowotna",
                                 u"przychod_zwolniony"})
        opening.Columns << Money(name, 8);
    // The defaults of 0 satisfy the checks on ulga and on the two day counts, where 33 and 270 are
    // the highest values accepted. niezdolnosc_od is nullable because a date has no neutral
    // default.
    opening.Columns << Small(u"ulga", Zero, 8) << Money(u"skladki_od_zwolnionego", 8)
                    << Money(u"podstawa_emerytalna", 8) << Decimal(u"nadgodziny", 9, Zero, 8)
                    << Small(u"dni_chorobowe", Zero, 8) << Time(u"niezdolnosc_od", Nullable, 8)
                    << Small(u"dni_okresu_zasilkowego", Zero, 8) << Small(u"zasilek_zus", Zero, 8)
                    << Text(u"uwagi", 500, Nullable, 8) << Text(u"zmienil", 100, Nullable, 8)
                    << Time(u"data_modyfikacji", Nullable, 8);
    // Copied into the list, so this too must follow the last appended column.
    tables << opening;
    return tables;
}

// Follows the same ordering rule as the payroll list: premia_rodzaj comes before premia, which
// refers to it.
QList<TTable> MakeBonusTables()
{
    QList<TTable> tables;
    // The flags zus and pit start at 1, as they do in lista_plac_skladnik. Names are not unique,
    // so a firm can have two kinds of bonus with the same name.
    tables << TTable{u"premia_rodzaj", 13,
         QList<TColumn>{Id(13), Int(u"id_firma", NotNull, 13), Text(u"nazwa", 100, NotNull, 13), Small(u"rodzaj", One, 13),
          Small(u"okres", One, 13), Small(u"sposob", One, 13), Money(u"wartosc", 13), Small(u"zmniejszana", One, 13),
          Small(u"zus", One, 13), Small(u"pit", One, 13), Small(u"aktywny", One, 13), Text(u"uwagi", 500, Nullable, 13)}
             + Audit(13),
         {u"CONSTRAINT fk_premia_rodzaj_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT ck_premia_rodzaj_okres CHECK (okres BETWEEN 0 AND 3)"},
         {}};
    // id_lista_plac is NOT NULL with default 0 and has no foreign key, since a key would reject 0
    // unless a list with that id existed. The constraint fk_premia_rodzaj belongs to this table
    // and fk_premia_rodzaj_firma to premia_rodzaj; the names look alike and must stay distinct.
    tables << TTable{u"premia", 13,
         QList<TColumn>{Id(13), Int(u"id_firma", NotNull, 13), Int(u"id_premia_rodzaj", NotNull, 13),
          Int(u"id_umowa_wykonawca", NotNull, 13), Time(u"za_okres_od", NotNull, 13), Time(u"za_okres_do", NotNull, 13),
          Small(u"rok_wyplaty", NotNull, 13), Small(u"miesiac_wyplaty", NotNull, 13), Int(u"id_lista_plac", Zero, 13),
          Money(u"kwota", 13), Text(u"uwagi", 500, Nullable, 13)}
             + Audit(13),
         {u"CONSTRAINT fk_premia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_premia_rodzaj FOREIGN KEY (id_premia_rodzaj) REFERENCES premia_rodzaj (id)",
          u"CONSTRAINT fk_premia_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT ck_premia_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)"},
         {u"CREATE INDEX ix_premia_osoba ON premia (id_umowa_wykonawca, rok_wyplaty, miesiac_wyplaty)"}};
    // The unique key gives a firm one percentage for each number of years, so changing a threshold
    // means updating its row, not adding another.
    tables << TTable{u"nagroda_jubileuszowa_prog", 14,
         {Id(14), Int(u"id_firma", NotNull, 14), Small(u"lata", NotNull, 14), Decimal(u"procent", 9, Zero, 14),
          Text(u"zmienil", 100, Nullable, 14), Time(u"data_modyfikacji", Nullable, 14)},
         {u"CONSTRAINT fk_nagroda_prog_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_nagroda_prog UNIQUE (id_firma, lata)"},
         {}};
    // The key covers the person alone, without the firm, so there is one row per umowa_wykonawca.
    // staz_od may be empty.
    tables << TTable{u"pracownik_staz", 14,
         {Id(14), Int(u"id_firma", NotNull, 14), Int(u"id_umowa_wykonawca", NotNull, 14), Time(u"staz_od", Nullable, 14),
          Text(u"zmienil", 100, Nullable, 14), Time(u"data_modyfikacji", Nullable, 14)},
         {u"CONSTRAINT fk_pracownik_staz_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_pracownik_staz UNIQUE (id_umowa_wykonawca)"},
         {}};
    // A person can have many periods, and both dates of each are required. The index returns them
    // by person in date order.
    tables << TTable{u"staz_okres", 14,
         {Id(14), Int(u"id_firma", NotNull, 14), Int(u"id_umowa_wykonawca", NotNull, 14), Time(u"data_od", NotNull, 14),
          Time(u"data_do", NotNull, 14), Text(u"pracodawca", 200, Nullable, 14), Text(u"uwagi", 500, Nullable, 14),
          Text(u"zmienil", 100, Nullable, 14), Time(u"data_modyfikacji", Nullable, 14)},
         {u"CONSTRAINT fk_staz_okres_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"},
         {u"CREATE INDEX ix_staz_okres_osoba ON staz_okres (id_umowa_wykonawca, data_od)"}};
    // The unique key on person and years means the same jubilee can be recorded only once for a
    // person; it begins with the person and so also serves that search without another index.
    // id_lista_plac works as in premia, 0 by default and not checked by a foreign key.
    tables << TTable{u"nagroda_jubileuszowa", 14,
         QList<TColumn>{Id(14), Int(u"id_firma", NotNull, 14), Int(u"id_umowa_wykonawca", NotNull, 14), Small(u"lata", NotNull, 14),
          Time(u"data_nabycia", NotNull, 14), Decimal(u"procent", 9, Zero, 14), Money(u"podstawa", 14),
          Money(u"kwota", 14), Small(u"rok_wyplaty", NotNull, 14), Small(u"miesiac_wyplaty", NotNull, 14),
          Int(u"id_lista_plac", Zero, 14), Text(u"uwagi", 500, Nullable, 14)}
             + Audit(14),
         {u"CONSTRAINT fk_nagroda_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT fk_nagroda_wykonawca FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)",
          u"CONSTRAINT uq_nagroda_osoba_lata UNIQUE (id_umowa_wykonawca, lata)",
          u"CONSTRAINT ck_nagroda_miesiac CHECK (miesiac_wyplaty BETWEEN 1 AND 12)"},
         {}};
    // One row per firm as in pelvo_ustawienia, but reached differently: the table has its own id,
    // and a unique key on id_firma prevents a second row.
    tables << TTable{u"nagroda_jubileuszowa_ustawienia", 19,
         {Id(19), Int(u"id_firma", NotNull, 19), Small(u"z_dodatkami", Zero, 19), Text(u"zmienil", 100, Nullable, 19),
          Time(u"data_modyfikacji", Nullable, 19)},
         {u"CONSTRAINT fk_nagroda_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)",
          u"CONSTRAINT uq_nagroda_ustawienia UNIQUE (id_firma)"},
         {}};
    return tables;
}

}  // namespace

const QList<TTable>& PayrollTables()
{
    // A local static is built on the first call, once even if threads call it together, and lives
    // until the program ends. Callers may keep the reference, and no other static object can see
    // the list before it is built.
    static const QList<TTable> tables = MakePayrollTables();
    return tables;
}

const QList<TTable>& BonusTables()
{
    // Built and shared in the same way, but independently of the payroll list. Step 13 has entries
    // in both, so its full set of changes is found only by reading the two lists.
    static const QList<TTable> tables = MakeBonusTables();
    return tables;
}

}  // namespace PayrollSchema
