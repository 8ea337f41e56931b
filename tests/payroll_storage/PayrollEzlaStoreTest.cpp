// The e-ZLA import writing through the payroll repository on a real SQLite
// file: a certificate becomes an absence, a failing row leaves nothing behind.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "ezla/uEzlaImport.h"
#include "payroll/storage/uPayrollAbsencesEzlaStore.h"

class PayrollEzlaStore : public TPayrollItemsTest {
protected:
    TEzlaDocument Certificate(const QDate& from, const QDate& to)
    {
        TEzlaDocument d;
        d.Series = QStringLiteral("ZA");
        d.Number = QStringLiteral("1234567");
        d.Pesel = Sqlite3(QStringLiteral("SELECT pesel FROM umowa_wykonawca WHERE id = %1").arg(Employee));
        d.FirstName = QStringLiteral("Anna");
        d.LastName = QStringLiteral("Kowalska");
        d.DateFrom = from;
        d.DateTo = to;
        d.IssueDate = from;
        return d;
    }
    TCompany Company()
    {
        TCompany c;
        c.Id = CompanyId;
        c.Nip = QStringLiteral("5260250274");
        return c;
    }
};

TEST_F(PayrollEzlaStore, CertificateBecomesAnAbsenceAndStaysOneTransaction)
{
    Hire("6000");
    TPayrollEzlaStore store(*Payroll);
    TEzlaImport import(&store, Company());
    TEzlaImportRows rows = import.Plan({Certificate(QDate(2025, 3, 3), QDate(2025, 3, 7))});
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows.first().Action, eaAdd) << rows.first().Message.toStdString();
    rows.first().Selected = true;
    EXPECT_EQ(import.Apply(rows, QStringLiteral("kadry")), 1);
    const TAbsences stored = store.GetAbsences(CompanyId);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().Certificate, QStringLiteral("ZA 1234567"));
    EXPECT_EQ(store.AbsenceDays(Employee).size(), 5);

    // The store's transaction is the repository's: a refusal inside it
    // undoes the delete done before it.
    TAbsence held = stored.first();
    EXPECT_THROW(store.InTransaction([&] {
        store.DeleteAbsence(held.Id, held.Version);
        TAbsence outside = NewAbsence(CompanyId, Employee, akSickness, QDate(2019, 1, 1), QDate(2019, 1, 2));
        store.SaveAbsence(outside, QStringLiteral("kadry"));
    }),
                 EPayrollError);
    TAbsence still;
    EXPECT_TRUE(store.FindAbsence(held.Id, still));
    // A stale version is refused.
    TAbsence changed = still;
    changed.Notes = QStringLiteral("x");
    store.SaveAbsence(changed, QStringLiteral("ewa"));
    EXPECT_THROW(store.DeleteAbsence(held.Id, held.Version), EPayrollConflictError);
}
