/*
 * Plans imports of hand-built certificates against the fake store and checks the proposed action,
 * message and absences, then writes the planned rows with Apply. Plan only proposes: each row
 * carries the absences and leave changes to be saved, and Selected tells whether it is ticked in
 * advance. Apply works on those same rows in place, recording the outcome in Done and Result, so a
 * row that failed can be applied again without new planning.
 */
#include "ezla/uEzlaImport.h"

#include "tests/ezla/EzlaFakeStore.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// An issued certificate of series ZY, by default for employee 7 of the fake store. Payer NIP,
// codes and kinship stay unset, so a test adds just the one it is about.
TEzlaDocument Certificate(const QString& number, const QDate& from, const QDate& to,
                          const QString& pesel = QStringLiteral("85010112345"))
{
    TEzlaDocument d;
    d.Series = QStringLiteral("ZY");
    d.Number = number;
    d.Pesel = pesel;
    d.DateFrom = from;
    d.DateTo = to;
    d.Status = esIssued;
    return d;
}

// The Id matches the company of the fake store's people. The NIP is written with dashes, while
// documents carry bare digits.
TCompany Company()
{
    TCompany c;
    c.Id = 1;
    c.Nip = QStringLiteral("526-025-02-74");
    return c;
}

// Each call builds a new import, so changes made to the store between two calls are seen. The size
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value;
// value(0) then gives a default row if there is none.
TEzlaImportRow PlanOne(TFakeStore& store, const TEzlaDocuments& documents)
{
    TEzlaImport import(&store, Company());
    const TEzlaImportRows rows = import.Plan(documents);
    EXPECT_EQ(rows.size(), 1);
    return rows.value(0);
}

}  // namespace

TEST(EzlaImportPlan, CertificatesThatCannotBeImported)
{
    // The expected messages contain dates such as 05.03.2025, so the locale is fixed first. The
    // setting holds for the whole process and outlasts this test.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // Every case starts from certificate ZY 001 for 3 to 7 March 2025 and an unchanged store;
    // Setup then alters one of the two.
    struct Row {
        const char* Name;
        std::function<void(TEzlaDocument&, TFakeStore&)> Setup;
        TEzlaImportAction Action;
        QString Message;
    };
    // Certificate numbers are compared regardless of case and leading zeros: the stored "zy 1"
    // counts as the document's ZY 001 and is reported as imported before. The same number at
    // another employee is an error and not a repeat.
    const Row rows[] = {
        {"another payer", [](TEzlaDocument& d, TFakeStore&) { d.PayerNip = QStringLiteral("7740001454"); }, eaError,
         QStringLiteral("zaświadczenie dla innego płatnika (NIP 7740001454)")},
        {"no PESEL", [](TEzlaDocument& d, TFakeStore&) { d.Pesel.clear(); d.Passport = QStringLiteral("AB1"); }, eaError,
         QStringLiteral("zaświadczenie bez numeru PESEL (paszport AB1) - wpisz nieobecność ręcznie")},
        {"nobody's PESEL", [](TEzlaDocument& d, TFakeStore&) { d.Pesel = QStringLiteral("11111111111"); }, eaError,
         QStringLiteral("brak pracownika z numerem PESEL 11111111111 w firmie")},
        {"cancelled, never imported", [](TEzlaDocument& d, TFakeStore&) { d.Status = esCancelled; }, eaSkip,
         QStringLiteral("zaświadczenie anulowane - pominięte")},
        {"number stored at another employee",
         [](TEzlaDocument&, TFakeStore& s) { s.Store(8, akSickness, D(2025, 3, 3), D(2025, 3, 7), QStringLiteral("ZY 001")); },
         eaError, QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (Kowal Jan)")},
        {"imported before", [](TEzlaDocument&, TFakeStore& s) { s.Store(7, akSickness, D(2025, 3, 3), D(2025, 3, 7), QStringLiteral("zy 1")); },
         eaSkip, QStringLiteral("wczytane wcześniej")},
        {"overlaps a hand-entered absence of another kind",
         [](TEzlaDocument&, TFakeStore& s) { s.Store(7, akUnpaidLeave, D(2025, 3, 5), D(2025, 3, 6)); }, eaError,
         QStringLiteral("nakłada się na nieobecność %1 (05.03.2025 - 06.03.2025) - popraw ręcznie")
             .arg(TAbsenceKindHelper::Caption(akUnpaidLeave))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TFakeStore store;
        TEzlaDocument d = Certificate(QStringLiteral("001"), D(2025, 3, 3), D(2025, 3, 7));
        r.Setup(d, store);
        const TEzlaImportRow row = PlanOne(store, {d});
        EXPECT_EQ(row.Action, r.Action);
        EXPECT_EQ(row.Message, r.Message);
        // Rows with nothing to write, errors and skips alike, are never ticked in advance.
        EXPECT_FALSE(row.Selected);
    }
}

TEST(EzlaImportPlan, ACancellationDeletesOnlyItsEmployeesAbsencesAndNeedsNoPesel)
{
    TFakeStore store;
    store.Store(7, akSickness, D(2025, 3, 3), D(2025, 3, 7), QStringLiteral("ZY 5"));
    // The cancellation has neither PESEL nor dates, so its employee can only be found through the
    // absence stored under ZY 5.
    TEzlaDocument cancel;
    cancel.Series = QStringLiteral("ZY");
    cancel.Number = QStringLiteral("5");
    cancel.Status = esCancelled;
    cancel.StatusText = QStringLiteral("Anulowane (ZUS AZLA)");
    TEzlaImportRow row = PlanOne(store, {cancel});
    EXPECT_EQ(row.Action, eaDelete);
    EXPECT_EQ(row.PersonId, 7);
    EXPECT_FALSE(row.Selected);  // a deletion is the user's choice
    EXPECT_EQ(row.Absences.size(), 1);

    // Absences of another employee under the same number are never offered
    // for deletion.
    store.Store(8, akSickness, D(2025, 3, 10), D(2025, 3, 12), QStringLiteral("ZY 5"));
    // The number now belongs to absences of employees 7 and 8. The whole row becomes an error;
    // employee 7's absence is not offered on its own either.
    row = PlanOne(store, {cancel});
    EXPECT_EQ(row.Action, eaError);
    EXPECT_EQ(row.Message, QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (Kowal Jan)"));
}

TEST(EzlaImportPlan, NewCertificates)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    {
        SCOPED_TRACE("shortened by its ZLA/K");
        TFakeStore store;
        // A ZLA/K has no start date, only the new end. Planned together with its certificate it
        // gives no row of its own: 3 to 10 March becomes 3 to 5 March in the certificate's row.
        TEzlaDocument k = Certificate(QStringLiteral("2"), QDate(), D(2025, 3, 5));
        k.IsEnd = true;
        const TEzlaImportRow row = PlanOne(store, {Certificate(QStringLiteral("2"), D(2025, 3, 3), D(2025, 3, 10)), k});
        EXPECT_EQ(row.Action, eaAdd);
        EXPECT_EQ(row.DateTo, D(2025, 3, 5));
        EXPECT_EQ(row.Message, QStringLiteral("skrócone przez ZLA/K (kontrola lekarza orzecznika ZUS) do 05.03.2025"));
        // The note saved with the absence writes the date in ISO form, unlike the message shown to
        // the user.
        EXPECT_EQ(row.Absences.value(0).Notes, QStringLiteral("ZLA/K: do 2025-03-05"));
        EXPECT_TRUE(row.Selected);
    }
    {
        SCOPED_TRACE("code C");
        TFakeStore store;
        // Ten days with code C are split after the fifth: 3 to 7 March excused without pay, 8 to
        // 12 March as the second absence.
        TEzlaDocument c = Certificate(QStringLiteral("3"), D(2025, 3, 3), D(2025, 3, 12));
        c.Codes = QStringLiteral("C");
        TEzlaImportRow row = PlanOne(store, {c});
        ASSERT_EQ(row.Absences.size(), 2);
        EXPECT_EQ(row.Absences[0].Kind, akExcusedUnpaid);
        EXPECT_EQ(row.Absences[0].DateTo, D(2025, 3, 7));
        EXPECT_EQ(row.Absences[1].DateFrom, D(2025, 3, 8));
        // Three days fit within the first five, so no second part is made.
        c.DateTo = D(2025, 3, 5);
        EXPECT_EQ(PlanOne(store, {c}).Absences.size(), 1);
        // This sickness ends on 2 March, the day before the certificate begins, which makes the
        // certificate a continuation. The five unpaid days then fall away and all ten days are
        // sickness.
        store.Store(7, akSickness, D(2025, 2, 20), D(2025, 3, 2));
        c.DateTo = D(2025, 3, 12);
        row = PlanOne(store, {c});
        ASSERT_EQ(row.Absences.size(), 1);
        EXPECT_EQ(row.Absences[0].Kind, akSickness);
        EXPECT_EQ(row.Message, QStringLiteral("kod C - przedłużenie niezdolności, bez 5 dni bez wynagrodzenia"));
    }
    {
        SCOPED_TRACE("sickness inside an annual leave");
        TFakeStore store;
        // Sickness on 5 to 8 March cuts the leave of 1 to 20 March into 1 to 4 and 9 to 20. Both
        // parts are in LeaveChanges, apart from the sickness itself in Absences.
        store.Store(7, akLeave, D(2025, 3, 1), D(2025, 3, 20));
        const TEzlaImportRow row = PlanOne(store, {Certificate(QStringLiteral("4"), D(2025, 3, 5), D(2025, 3, 8))});
        EXPECT_EQ(row.Action, eaInterruptLeave);
        ASSERT_EQ(row.LeaveChanges.size(), 2);
        EXPECT_EQ(row.LeaveChanges[0].DateTo, D(2025, 3, 4));
        EXPECT_EQ(row.LeaveChanges[1].DateFrom, D(2025, 3, 9));
        EXPECT_TRUE(row.Message.startsWith(QStringLiteral("przerwanie urlopu (art. 166 KP): "))) << row.Message.toStdString();
    }
    {
        SCOPED_TRACE("care on annual leave");
        TFakeStore store;
        store.Store(7, akLeave, D(2025, 3, 3), D(2025, 3, 5));
        TEzlaDocument care = Certificate(QStringLiteral("6"), D(2025, 3, 3), D(2025, 3, 5));
        // With a kinship set the certificate is for care, which does not interrupt annual leave.
        // All its days are covered by the leave here, so nothing is left to import.
        care.Kinship = 1;
        EXPECT_EQ(PlanOne(store, {care}).Action, eaSkip);
        // Two days now reach past the leave, and only 6 and 7 March are added.
        care.DateTo = D(2025, 3, 7);
        const TEzlaImportRow row = PlanOne(store, {care});
        EXPECT_EQ(row.Action, eaAdd);
        ASSERT_EQ(row.Absences.size(), 1);
        EXPECT_EQ(row.Absences[0].DateFrom, D(2025, 3, 6));
        EXPECT_TRUE(row.Message.contains(QStringLiteral("opieka w czasie urlopu wypoczynkowego (3 dni)")));
    }
    {
        SCOPED_TRACE("a hand-entered absence gets its number; an approved list only warns");
        TFakeStore store;
        // A sickness with the same dates but no certificate number is taken for the same absence:
        // it is updated with the number, so no duplicate is added.
        store.Store(7, akSickness, D(2025, 3, 3), D(2025, 3, 7));
        TPayrollItem item;
        item.PayrollStatus = prsApproved;
        item.PayrollNumber = QStringLiteral("LP/3/2025");
        item.PeriodFrom = D(2025, 3, 1);
        item.PeriodTo = D(2025, 3, 31);
        store.Items = {item};
        TEzlaImportRow row = PlanOne(store, {Certificate(QStringLiteral("7"), D(2025, 3, 3), D(2025, 3, 7))});
        EXPECT_EQ(row.Action, eaUpdate);
        EXPECT_EQ(row.Absences[0].Certificate, QStringLiteral("ZY 7"));
        // With the absence gone the same certificate is an addition within the period of the
        // approved list. The row stays ticked, and the message tells the user to withdraw the
        // approval before saving.
        store.Absences.clear();
        row = PlanOne(store, {Certificate(QStringLiteral("7"), D(2025, 3, 3), D(2025, 3, 7))});
        EXPECT_EQ(row.Action, eaAdd);
        EXPECT_TRUE(row.Selected);
        EXPECT_EQ(row.Message, QStringLiteral("lista płac LP/3/2025 jest zatwierdzona - przed zapisem cofnij jej zatwierdzenie"));
    }
}

TEST(EzlaImportPlan, StandAloneLossOfValidityDocuments)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TFakeStore store;
    // The ZLA/K is planned alone here, so the absence to shorten has to come from the store: it
    // ends on 14 March and is cut to 10 March.
    store.Store(7, akSickness, D(2025, 3, 3), D(2025, 3, 14), QStringLiteral("ZY 9"));
    TEzlaDocument k;
    k.IsEnd = true;
    k.Series = QStringLiteral("ZY");
    k.Number = QStringLiteral("9");
    k.DateTo = D(2025, 3, 10);
    TEzlaImportRow row = PlanOne(store, {k});
    EXPECT_EQ(row.Action, eaUpdate);
    EXPECT_EQ(row.Absences[0].DateTo, D(2025, 3, 10));
    EXPECT_EQ(row.Message, QStringLiteral("skrócenie zwolnienia (ZLA/K - kontrola lekarza orzecznika ZUS): było do 14.03.2025"));
    // An end later than the stored 14 March shortens nothing, so the row is skipped.
    k.DateTo = D(2025, 3, 20);
    EXPECT_EQ(PlanOne(store, {k}).Action, eaSkip);
    k.Number = QStringLiteral("10");
    row = PlanOne(store, {k});
    EXPECT_EQ(row.Message,
              QStringLiteral("ZLA/K do zaświadczenia ZY 10, którego nie ma w programie ani w pliku - wczytaj najpierw e-ZLA"));
    // With no certificate to take it from, the row has no start date, and it must not show an
    // invented one.
    EXPECT_FALSE(row.DateFrom.isValid());
}

TEST(EzlaImportApply, EachRowIsWrittenWholeOrNotAtAll)
{
    TFakeStore store;
    // The leave makes the first certificate a row of several writes: the shortened leave, its new
    // second part and the sickness. The other certificate is a single addition for employee 8.
    store.Store(7, akLeave, D(2025, 3, 1), D(2025, 3, 20));
    TEzlaImport import(&store, Company());
    TEzlaImportRows rows = import.Plan({Certificate(QStringLiteral("4"), D(2025, 3, 5), D(2025, 3, 8)),
                                        Certificate(QStringLiteral("11"), D(2025, 4, 1), D(2025, 4, 2),
                                                    QStringLiteral("90020212345"))});
    ASSERT_EQ(rows.size(), 2);
    const TAbsences before = store.Absences;

    // The sickness is refused: the shortened leave and its new part go too.
    store.RefuseCertificate = QStringLiteral("ZY 4");
    // Apply returns the number of rows written. One row's failure does not stop the other,
    // whichever comes first.
    EXPECT_EQ(import.Apply(rows, QStringLiteral("kadry")), 1);
    // The row is found by its person, so the test does not depend on the order of the plan. Being
    // a reference into rows, it also shows the outcome of the later Apply calls.
    const TEzlaImportRow& failed = rows[1].PersonId == 7 ? rows[1] : rows[0];
    EXPECT_FALSE(failed.Done);
    // The text of the store's exception reaches the user unchanged as the row's Result.
    EXPECT_EQ(failed.Result, QStringLiteral("Nieobecność nakłada się na inną nieobecność pracownika."));
    EXPECT_EQ(failed.LeaveChanges[1].Id, 0);  // kept as planned, ready for another try
    EXPECT_EQ(store.Absences.size(), before.size() + 1);  // only the other row's absence

    // Tried again once the cause is gone, it succeeds.
    store.RefuseCertificate.clear();
    EXPECT_EQ(import.Apply(rows, QStringLiteral("kadry")), 1);
    EXPECT_TRUE(failed.Done);
    EXPECT_EQ(failed.Result, QStringLiteral("zapisano"));
    // One absence before, then employee 8's, the second leave part and the sickness: four in all.
    // The shortened leave keeps its record and adds nothing.
    EXPECT_EQ(store.Absences.size(), before.size() + 3);
    EXPECT_EQ(import.Apply(rows, QStringLiteral("kadry")), 0);  // done rows are not written again
}
