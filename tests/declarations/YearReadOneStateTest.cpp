// A year's items are read a list at a time, and another workstation commits
// between two of those statements: the lists and their items still come
// from one state of the database, never a list's status from before the
// commit with its items from after it.

#include "tests/payroll_storage/PayrollTestDatabase.h"

#include "core/uDatabaseErrors.h"
#include "declarations/uPitStoredData.h"
#include "declarations/uZusStorageSource.h"
#include "tests/common/TestMoney.h"

#include <functional>

namespace {

struct TReader {
    const char* Name;
    std::function<TPayrollItems(TPayrollRepository&, qint32 companyId)> Read;
};

class YearReadOneState : public TPayrollContractsTest {
protected:
    void SetUp() override
    {
        TPayrollContractsTest::SetUp();
        if (HasFatalFailure())
            return;
        Contract = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
        First = AddApprovedList(QDate(2025, 3, 10));
        Second = AddApprovedList(QDate(2025, 4, 10));
    }

    // An approved list of the company paid on the day, with one item of 1000 zł.
    qint32 AddApprovedList(const QDate& paid)
    {
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan) "
                                   "VALUES (:f, :n, 2025, :m, :d, 2)"),
                    {{QStringLiteral("f"), CompanyId},
                     {QStringLiteral("n"), QStringLiteral("LP/%1/2025").arg(paid.month())},
                     {QStringLiteral("m"), paid.month() - 1},
                     {QStringLiteral("d"), paid}});
        const qint32 list = qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac"))));
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, "
                                   "kod_tytulu, brutto) VALUES (:l, :u, :p, '011000', 1000)"),
                    {{QStringLiteral("l"), list}, {QStringLiteral("u"), Contract.Id}, {QStringLiteral("p"), PersonId}});
        return list;
    }

    TEmploymentContract Contract;
    qint32 First = 0;
    qint32 Second = 0;
};

const TReader Readers[] = {
    {"ZUS month's year",
     [](TPayrollRepository& payroll, qint32 companyId) {
         return TZusStorageSource(&payroll, nullptr).YearItems(companyId, 2025);
     }},
    {"tax year",
     [](TPayrollRepository& payroll, qint32 companyId) {
         return TPitStoredData::ReadItems(*payroll.Connection(), companyId, 2025);
     }},
};

}  // namespace

TEST_F(YearReadOneState, ACommitBetweenTheStatementsOfTheReadLandsBeforeOrAfterAllOfThem)
{
    for (const TReader& reader : Readers) {
        SCOPED_TRACE(reader.Name);
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = :l"), {{QStringLiteral("l"), Second}});
        Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 1000"));

        // The other workstation withdraws the second list's approval and
        // recalculates its item, in one write, waiting for nobody.
        TdmDatabase other;
        ASSERT_TRUE(other.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + DatabaseFile()))
            << other.LastError().toStdString();
        other.SetBusyTimeout(0);
        bool written = false, committed = false;
        Db->BeforeStatement = [&](const QString& sql) {
            // Once the lists are read, before the first list's items.
            if (written || !sql.contains(QStringLiteral("p.id_lista_plac = :lista")))
                return;
            written = true;
            other.StartTransaction();
            other.ExecSQL(QStringLiteral("UPDATE lista_plac SET stan = 1 WHERE id = :l"), {{QStringLiteral("l"), Second}});
            other.ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET brutto = 2500 WHERE id_lista_plac = :l"),
                          {{QStringLiteral("l"), Second}});
            try {
                other.Commit();
                committed = true;
            } catch (const EDatabaseError& e) {
                // The read holds its state: the commit waits for its end.
                EXPECT_TRUE(IsDatabaseBusy(e.NativeCode())) << e.Details().toStdString();
            }
        };
        const TPayrollItems during = reader.Read(*Payroll, CompanyId);
        Db->BeforeStatement = nullptr;
        ASSERT_TRUE(written);
        ASSERT_EQ(during.size(), 2);
        const TPayrollItem& second = during.last();
        EXPECT_EQ(second.PayrollId, Second);
        // Approved with 1000 zł (before) or a draft with 2500 zł (after).
        EXPECT_EQ(second.PayrollStatus == prsApproved ? M("1000") : M("2500"), second.Gross)
            << "status " << int(second.PayrollStatus) << ", committed " << committed;

        if (!committed)
            other.Commit();
        const TPayrollItems after = reader.Read(*Payroll, CompanyId);
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after.last().PayrollStatus, prsDraft);
        EXPECT_EQ(after.last().Gross, M("2500"));
        EXPECT_EQ(after.first().PayrollStatus, prsApproved);
    }
}
