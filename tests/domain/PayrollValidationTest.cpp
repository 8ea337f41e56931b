/*
 * Runs the payroll validators over tables of small edits to records that start out valid, and
 * checks the exact outcome of each edit. A table row holds a name, a lambda that changes the
 * record and the expected field and message. The loops copy the valid record, apply the lambda to
 * the copy, call the validator and hand the result to a shared comparison. In the second test the
 * records build on one another: the contract feeds the change of terms, and the contract and the
 * payroll feed the payroll item. Their ids and dates therefore have to be set before the next
 * record is made.
 */
#include "domain/uPayrollValidation.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The baseline the contract rows start from: it must pass validation as it stands, or a row would
// report a different error than the one it provokes. The "valid" row guards this. The start day, 1
// February 2025, is fixed because the end date rows are counted from it.
TEmploymentContract ValidContract()
{
    TEmploymentContract c = NewEmploymentContract(1, 5, QDate(2025, 2, 1));
    c.Number = QStringLiteral("UP/1/2025");
    c.Position = QStringLiteral("Magazynier");
    c.MonthlySalary = M("5000");
    return c;
}

// Takes the record by value, so the lambda changes a private copy and the caller's record stays as
// it was. This lets one baseline serve a whole table without one row's edit leaking into the next.
template <typename T>
T With(T value, const std::function<void(T&)>& change)
{
    change(value);
    return value;
}

// The expected outcome of one row. A field of pfNone does not mean success by itself: the 201
// character work place fails with a message and pfNone, so validity is read from the message
// alone.
struct Expect {
    TPayrollField field;
    const char* message;  // empty: valid
};

// Derives the expected Valid flag from the message, so a row cannot ask for a valid result with a
// text or a failure without one. The message is compared in full, which means that a changed word
// in a validator's text breaks the row that expects it. The literals hold Polish letters and are
// read as UTF-8.
void Check(const TPayrollValidationResult& r, const Expect& e)
{
    const QString msg = QString::fromUtf8(e.message);
    EXPECT_EQ(r.Valid, msg.isEmpty());
    EXPECT_EQ(r.Field, e.field);
    EXPECT_EQ(r.Message, msg);
}
}  // namespace

// Changes one aspect of a valid contract per row, so the message that comes back belongs to that
// aspect. Where a row leaves two things wrong, the expected message also fixes which check reports
// first.
TEST(PayrollValidation, EmploymentContract)
{
    using F = std::function<void(TEmploymentContract&)>;
    // The lambdas take the contract by reference and return nothing; the edit reaches the
    // validator through the copy that With returns.
    struct Row { const char* name; F change; Expect expect; };
    // Several rows sit on both sides of a limit. A probation contract from 1 February may end on
    // 30 April, exactly three months, but not on 1 May. Work time 100/100 passes while 1/101
    // fails, so the denominator is limited as well as the ratio. A number made of two spaces
    // counts as missing.
    const Row rows[] = {
        {"valid", [](TEmploymentContract&) {}, {pfNone, ""}},
        {"no person", [](TEmploymentContract& c) { c.PersonId = 0; }, {pfPerson, "Wybierz pracownika (osobę z kartoteki)."}},
        {"no number", [](TEmploymentContract& c) { c.Number = QStringLiteral("  "); }, {pfNumber, "Podaj numer umowy o pracę."}},
        {"end before start", [](TEmploymentContract& c) { c.EndDate = QDate(2025, 1, 31); },
         {pfEndDate, "Data zakończenia jest wcześniejsza niż data rozpoczęcia."}},
        {"fixed term without end", [](TEmploymentContract& c) { c.Kind = ekFixedTerm; },
         {pfEndDate, "Umowa na czas określony wymaga daty zakończenia."}},
        {"probation to 30 April", [](TEmploymentContract& c) { c.Kind = ekProbation; c.EndDate = QDate(2025, 4, 30); },
         {pfNone, ""}},
        {"probation to 1 May", [](TEmploymentContract& c) { c.Kind = ekProbation; c.EndDate = QDate(2025, 5, 1); },
         {pfEndDate, "Umowa na okres próbny może trwać najwyżej 3 miesiące (art. 25 § 2 Kodeksu pracy)."}},
        {"work place of 201 characters", [](TEmploymentContract& c) { c.WorkPlace = QString(201, u'x'); },
         {pfNone, "Miejsce wykonywania pracy może mieć najwyżej 200 znaków."}},
        {"work time 3/2", [](TEmploymentContract& c) { c.WorkTimeNumerator = 3; c.WorkTimeDenominator = 2; },
         {pfWorkTime, "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik (np. 1/1, 1/2, 3/4)."}},
        {"work time 0/1", [](TEmploymentContract& c) { c.WorkTimeNumerator = 0; }, {pfWorkTime,
         "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik (np. 1/1, 1/2, 3/4)."}},
        {"work time 1/101", [](TEmploymentContract& c) { c.WorkTimeDenominator = 101; }, {pfWorkTime,
         "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik (np. 1/1, 1/2, 3/4)."}},
        {"work time 100/100", [](TEmploymentContract& c) { c.WorkTimeNumerator = 100; c.WorkTimeDenominator = 100; },
         {pfNone, ""}},
        {"monthly contract typed with an hourly rate only",
         [](TEmploymentContract& c) { c.MonthlySalary = Currency(); c.HourlyRate = M("30"); },
         {pfSalary, "Podaj wynagrodzenie miesięczne."}},
        {"copyright 101", [](TEmploymentContract& c) { c.CopyrightPercent = 101; },
         {pfCopyright, "Część wynagrodzenia za prawa autorskie: 0-100%."}},
        {"sick days 34", [](TEmploymentContract& c) { c.PreviousSickDays = 34; }, {pfPreviousSickDays,
         "Dni wynagrodzenia chorobowego u poprzednich pracodawców w roku rozpoczęcia: 0-33 (świadectwo pracy)."}},
        {"occupation code of 5 digits", [](TEmploymentContract& c) { c.OccupationCode = QStringLiteral("41100"); },
         {pfOccupation, "Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003)."}},
        {"only the initiating party, no end date", [](TEmploymentContract& c) { c.TerminationInitiatedBy = 2; },
         {pfTermination, "Rozwiązanie umowy: podaj datę zakończenia (ostatni dzień zatrudnienia) na zakładce Umowa."}},
        {"complete termination with 22r and 402",
         [](TEmploymentContract& c) {
             // The mode code is given in lower case, "22r", and still passes, so the look-up of
             // the mode must not depend on letter case. Code 402 needs no text here, unlike 550
             // below.
             c.TerminationInitiatedBy = 2;
             c.EndDate = QDate(2025, 6, 30);
             c.TerminationModeCode = QStringLiteral("22r");
             c.TerminationLegalCode = QStringLiteral("402");
         },
         {pfNone, ""}},
        {"unknown mode", [](TEmploymentContract& c) { c.EndDate = QDate(2025, 6, 30); c.TerminationModeCode = QStringLiteral("99R"); },
         {pfTermination, "Rozwiązanie umowy: wybierz tryb rozwiązania / wygaśnięcia stosunku pracy ze słownika ZUS (np. 22R, 23R, 28R)."}},
        {"550 with 72 characters",
         [](TEmploymentContract& c) {
             // Exactly 72 characters is the longest text accepted with code 550. The end date, the
             // mode and the initiator are filled in as well, so the length is the only thing under
             // test.
             c.EndDate = QDate(2025, 6, 30);
             c.TerminationModeCode = QStringLiteral("22R");
             c.TerminationLegalCode = QStringLiteral("550");
             c.TerminationLegalText = QString(72, u'a');
             c.TerminationInitiatedBy = 1;
         },
         {pfNone, ""}},
        {"550 with 73 characters",
         [](TEmploymentContract& c) {
             // The same termination with one character more, which moves the result from valid to
             // the length message.
             c.EndDate = QDate(2025, 6, 30);
             c.TerminationModeCode = QStringLiteral("22R");
             c.TerminationLegalCode = QStringLiteral("550");
             c.TerminationLegalText = QString(73, u'a');
             c.TerminationInitiatedBy = 1;
         },
         {pfTermination, "Rozwiązanie umowy: podstawa prawna może mieć najwyżej 72 znaki (ZUS ZWUA)."}},
        {"550 without text",
         [](TEmploymentContract& c) {
             // No initiator is set here either, yet the missing text is what gets reported. The
             // check of the text under code 550 therefore has to come before the check of the
             // initiator.
             c.EndDate = QDate(2025, 6, 30);
             c.TerminationModeCode = QStringLiteral("22R");
             c.TerminationLegalCode = QStringLiteral("550");
         },
         {pfTermination, "Rozwiązanie umowy: przy podstawie 550 (inna) wpisz podstawę prawną."}},
        {"403 with a long text, no initiator",
         [](TEmploymentContract& c) {
             // The text has 100 characters, more than the 72 allowed with code 550, but the
             // expected message is about the initiator. With code 403 the length must not be what
             // is reported.
             c.EndDate = QDate(2025, 6, 30);
             c.TerminationModeCode = QStringLiteral("23R");
             c.TerminationLegalCode = QStringLiteral("403");
             c.TerminationLegalText = QString(100, u'a');
         },
         {pfTermination, "Rozwiązanie umowy: wybierz stronę inicjującą (pracownik albo pracodawca; umowa terminowa z upływem czasu - pracodawca)."}},
    };
    // The baseline is built anew for each row, so the order of the rows has no effect on the
    // results.
    for (const Row& r : rows) {
        // Adds the row's name to a failure message; without it a failure inside Check would point
        // at the same line for the whole table.
        SCOPED_TRACE(r.name);
        Check(ValidateEmploymentContract(With<TEmploymentContract>(ValidContract(), r.change)), r.expect);
    }
}

// Checks three validators on records derived from one contract. The contract and the payroll must
// be complete before the next record is made from them, as the later tables rely on their dates.
TEST(PayrollValidation, ChangeListComponentAndItem)
{
    // Stays unchanged through the first table, because the validator compares the change with this
    // contract's start and end.
    TEmploymentContract c = ValidContract();
    // Gives the contract an id before the change is made from it: a change whose ContractId is 0
    // is refused as belonging to an unsaved contract.
    c.Id = 3;
    // An end date is required by the fixed term set on the next line. It also gives the "after the
    // end" row its limit: 1 January 2026 is the first day outside the contract.
    c.EndDate = QDate(2025, 12, 31);
    c.Kind = ekFixedTerm;
    // Dated 2 February, the earliest day a change may take effect, since the contract starts on
    // the 1st and a change on the start day itself is refused.
    TEmploymentChange ch = NewEmploymentChange(c, TEmploymentContractHelper::InitialTerms(c), QDate(2025, 2, 2));
    using FC = std::function<void(TEmploymentChange&)>;
    struct ChangeRow { const char* name; FC change; Expect expect; };
    // The work time message ends without the examples that the contract's own message gives, so
    // the two validators need separate texts for the same rule.
    const ChangeRow changeRows[] = {
        {"a day after the start", [](TEmploymentChange&) {}, {pfNone, ""}},
        {"on the start day", [](TEmploymentChange& x) { x.ValidFrom = QDate(2025, 2, 1); },
         {pfValidFrom, "Zmiana obowiązuje po dniu rozpoczęcia umowy (warunki od rozpoczęcia zmienia się w umowie)."}},
        {"after the end", [](TEmploymentChange& x) { x.ValidFrom = QDate(2026, 1, 1); },
         {pfValidFrom, "Zmiana obowiązuje po zakończeniu umowy."}},
        {"unsaved contract", [](TEmploymentChange& x) { x.ContractId = 0; }, {pfNone, "Zmiana wymaga zapisanej umowy o pracę."}},
        {"work time without examples", [](TEmploymentChange& x) { x.WorkTimeNumerator = 2; x.WorkTimeDenominator = 1; },
         {pfWorkTime, "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik."}},
        {"no salary", [](TEmploymentChange& x) { x.MonthlySalary = Currency(); }, {pfSalary, "Podaj wynagrodzenie miesięczne."}},
    };
    for (const ChangeRow& r : changeRows) {
        SCOPED_TRACE(r.name);
        Check(ValidateEmploymentChange(With<TEmploymentChange>(ch, r.change), c), r.expect);
    }

    // December is chosen so that a payment on 5 January falls in the next year. That row fails if
    // the payment day is compared by month number without the year.
    TPayroll list = NewMonthPayroll(1, 2025, 12);
    list.Number = QStringLiteral("LP/12/2025");
    using FL = std::function<void(TPayroll&)>;
    struct ListRow { const char* name; FL change; Expect expect; };
    // The accident rate limit is inclusive: 10 passes and 10.01 does not. The years 1999 and 2101
    // are refused with the same field and text as month 13, so the year has no message of its own.
    const ListRow listRows[] = {
        {"valid", [](TPayroll&) {}, {pfNone, ""}},
        {"paid on 5 January of the next year", [](TPayroll& p) { p.PaymentDate = QDate(2026, 1, 5); }, {pfNone, ""}},
        {"month 13", [](TPayroll& p) { p.Month = 13; }, {pfMonth, "Wybierz miesiąc, za który jest lista płac."}},
        {"year 1999", [](TPayroll& p) { p.Year = 1999; }, {pfMonth, "Wybierz miesiąc, za który jest lista płac."}},
        {"year 2101", [](TPayroll& p) { p.Year = 2101; }, {pfMonth, "Wybierz miesiąc, za który jest lista płac."}},
        {"paid before the month", [](TPayroll& p) { p.PaymentDate = QDate(2025, 11, 30); },
         {pfPaymentDate, "Dzień wypłaty jest wcześniejszy niż miesiąc listy płac."}},
        {"accident rate 10", [](TPayroll& p) { p.AccidentRate = M("10"); }, {pfNone, ""}},
        {"accident rate 10.01", [](TPayroll& p) { p.AccidentRate = M("10.01"); }, {pfAccidentRate, "Stopa składki wypadkowej: 0-10%."}},
    };
    for (const ListRow& r : listRows) {
        SCOPED_TRACE(r.name);
        Check(ValidatePayroll(With<TPayroll>(list, r.change)), r.expect);
    }

    // The new item must already hold one component taken from the contract at index 0, because
    // several rows below edit or copy Components[0].
    TPayrollItem item = NewPayrollItem(list, c);
    // Stands in for the id of a saved payroll; the "no list" row sets it back to 0 and expects a
    // refusal.
    item.PayrollId = 1;
    using FI = std::function<void(TPayrollItem&)>;
    struct ItemRow { const char* name; FI change; Expect expect; };
    // An amount of 0 is accepted for the salary taken from the contract but not for a bonus. A
    // negative component is allowed while the sum stays at zero or above: 100 - 100 = 0 passes, 50
    // - 100 = -50 fails. The hour limit is inclusive, with 400 accepted and 400.01 refused.
    const ItemRow itemRows[] = {
        {"basic from the contract with amount 0", [](TPayrollItem&) {}, {pfNone, ""}},
        {"bonus flagged as from the contract",
         [](TPayrollItem& i) { TPayComponent b = NewPayComponent(pckBonus, M("10")); b.Auto = true; i.Components << b; },
         {pfComponentAmount, "Z umowy wylicza się tylko wynagrodzenie zasadnicze."}},
        {"sick pay in the ZUS base",
         [](TPayrollItem& i) { TPayComponent s = NewPayComponent(pckSickPay, M("10")); s.Zus = true; i.Components << s; },
         {pfComponentAmount, "Wynagrodzenie chorobowe nie jest podstawą składek społecznych."}},
        {"empty name", [](TPayrollItem& i) { i.Components[0].Name = QStringLiteral(" "); },
         {pfComponentName, "Podaj nazwę składnika wynagrodzenia."}},
        {"zero bonus", [](TPayrollItem& i) { i.Components << NewPayComponent(pckBonus, Currency()); },
         {pfComponentAmount, "Podaj kwotę składnika."}},
        {"two components from the contract", [](TPayrollItem& i) { i.Components << i.Components[0]; },
         {pfComponentAmount, "Wynagrodzenie zasadnicze z umowy może być tylko jedno."}},
        {"negative total",
         [](TPayrollItem& i) { i.Components[0].Amount = M("50"); i.Components << NewPayComponent(pckOther, M("-100")); },
         {pfComponentAmount, "Suma składników wynagrodzenia nie może być ujemna."}},
        {"correction covered by the salary",
         [](TPayrollItem& i) { i.Components[0].Amount = M("100"); i.Components << NewPayComponent(pckOther, M("-100")); },
         {pfNone, ""}},
        {"400 overtime hours", [](TPayrollItem& i) { i.Overtime50 = M("400"); }, {pfNone, ""}},
        {"400.01 night hours", [](TPayrollItem& i) { i.NightHours = M("400.01"); },
         {pfOvertime, "Godziny nadliczbowe i nocne w miesiącu: najwyżej 400."}},
        {"negative hours", [](TPayrollItem& i) { i.WorkHours = M("-1"); }, {pfHours, "Liczba godzin nie może być ujemna."}},
        {"no list", [](TPayrollItem& i) { i.PayrollId = 0; }, {pfNone, "Pozycja wymaga zapisanej listy płac."}},
    };
    for (const ItemRow& r : itemRows) {
        SCOPED_TRACE(r.name);
        Check(ValidatePayrollItem(With<TPayrollItem>(item, r.change)), r.expect);
    }
}
