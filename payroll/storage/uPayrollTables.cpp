/*
 * Holds, in code, the column names and value kinds of the employment contract, contract change and
 * payroll tables, and finds the next free document number in a set of rows. Each description is a
 * local static, built on the first call and handed out by const reference, so callers share one
 * object for the life of the program. The number helper uses none of the descriptions: it only
 * collects texts from the rows it is given and leaves the choice to the shared numbering function.
 */
#include "payroll/storage/uPayrollTables.h"

#include "contracts/uDocumentNumbers.h"

#include "core/uDbRow.h"

using enum TDbColumnKind;

const TDbTable& EmploymentContractTable()
{
    // These kinds tell Date from DateTime and Bool from Int. The TKind of the schema lists has
    // neither Date nor Bool, so a kind cannot be copied from there unchanged.
    static const TDbTable table(
        QStringLiteral("umowa_o_prace"),
        {{u"id", Int},
         {u"id_firma", Int},
         {u"id_umowa_wykonawca", Int},
         {u"numer", Text},
         {u"rodzaj", Int},
         {u"data_zawarcia", Date},
         {u"data_rozpoczecia", Date},
         {u"data_zakonczenia", Date},
         {u"stanowisko", Text},
         {u"etat_licznik", Int},
         {u"etat_mianownik", Int},
         {u"sposob_wynagrodzenia", Int},
         {u"wynagrodzenie", Money},
         {u"stawka_godzinowa", Money},
         {u"koszty", Int},
         {u"prawa_autorskie", Int},
         {u"uwagi", Text},
         {u"utworzyl", Text},
         {u"data_utworzenia", DateTime},
         {u"zmienil", Text},
         {u"data_modyfikacji", DateTime},
         {u"wersja", Int},
         {u"ubezpieczenie_chorobowe_od", Date},
         {u"bez_okresu_wyczekiwania", Bool},
         {u"dni_chorobowe_poprzednio", Int},
         {u"staz_przed_umowa", Int},
         {u"wyksztalcenie", Int},
         {u"pierwsza_praca", Bool},
         {u"system_czasu_pracy", Int},
         {u"okres_rozliczeniowy", Int},
         {u"praca_nocna_8", Bool},
         {u"kod_zawodu", Text},
         {u"rozwiazanie_tryb", Text},
         {u"rozwiazanie_podstawa", Text},
         {u"rozwiazanie_podstawa_opis", Text},
         {u"rozwiazanie_strona", Int},
         {u"warunki_szczegolne", Bool},
         {u"zwolnienie_fp_do", Date},
         {u"miejsce_pracy", Text}});
    return table;
}

const TDbTable& EmploymentChangeTable()
{
    // A row holds the terms valid from obowiazuje_od for the contract in id_umowa_o_prace. It
    // records who created it and when, but has no columns for a later edit or a version.
    static const TDbTable table(QStringLiteral("umowa_o_prace_zmiana"),
                                {{u"id", Int},
                                 {u"id_umowa_o_prace", Int},
                                 {u"obowiazuje_od", Date},
                                 {u"stanowisko", Text},
                                 {u"etat_licznik", Int},
                                 {u"etat_mianownik", Int},
                                 {u"wynagrodzenie", Money},
                                 {u"stawka_godzinowa", Money},
                                 {u"uwagi", Text},
                                 {u"utworzyl", Text},
                                 {u"data_utworzenia", DateTime}});
    return table;
}

const TDbTable& PayrollTable()
{
    // The audit columns are not listed here but requested through TDbAudit::Full, while the two
    // tables above name theirs one by one. The accident rate stopa_wypadkowa is read as Money
    // although it is a percentage.
    static const TDbTable table(QStringLiteral("lista_plac"),
                                {{u"id", Int},
                                 {u"id_firma", Int},
                                 {u"numer", Text},
                                 {u"rok", Int},
                                 {u"miesiac", Int},
                                 {u"data_wyplaty", Date},
                                 {u"opis", Text},
                                 {u"stopa_wypadkowa", Money},
                                 {u"stan", Int},
                                 {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

// Reads the rows to their end, so the caller cannot use them afterwards, and the query must select
// "numer". With prefix "LP/", suffix "/2024" and the numbers LP/3/2024 and LP/7/2024, the proposal
// is built on 8.
QString NextNumberInSequence(TDbRow& numbers, const QString& prefix, const QString& suffix)
{
    QStringList list;
    while (numbers.Next())
        list.append(numbers.Text(u"numer"));
    return NextSequenceNumber(list, prefix, suffix);
}
