// What the payroll repository installs in the contract repository it owns:
// one clock, the question before a person is deleted, and the recalculation
// of payroll items when a statement or a bill of the person changes.
#include "tests/payroll_storage/PayrollItemsFixture.h"

using PayrollHooks = TPayrollItemsTest;

TEST_F(PayrollHooks, PersonWithPayrollDataIsNotDeleted)
{
    struct Row {
        const char* name;
        bool contract, ppk, deduction;
        const char* usage;  // nullptr: deleted
    };
    const Row rows[] = {{"Umowa", true, false, false, "umowy o pracę"},
                        {"Ppk", false, true, false, "wpisy PPK"},
                        {"Oba", true, true, false, "umowy o pracę"},
                        {"Potracenie", false, false, true, "tytuły potrąceń"},
                        {"Nic", false, false, false, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qint32 person = AddEmployee(QString::fromLatin1(row.name));
        const TSqlParams key{{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), person}};
        if (row.contract)
            Hire("6000", person);
        if (row.ppk)
            Db->ExecSQL(QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od) VALUES (:f, :p, "
                                       "'2025-01-01')"),
                        key);
        if (row.deduction)
            Db->ExecSQL(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (:f, "
                                       ":p, 3, '2025-01-01')"),
                        key);
        if (!row.usage) {
            Payroll->Persons().DeletePerson(person);
            TContractPerson gone;
            EXPECT_FALSE(Payroll->Persons().FindPerson(person, gone));
            continue;
        }
        ExpectErrorMessage<ECivilContractError>(
            [&] { Payroll->Persons().DeletePerson(person); },
            Q("Osoba Anna %1 ma %2 - nie można jej usunąć (można ją wyłączyć).")
                .arg(QString::fromLatin1(row.name), QString::fromUtf8(row.usage)));
    }
}

TEST_F(PayrollHooks, ChangedStatementRecalculatesDraftsAndStampsWithThePayrollClock)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const TPayroll feb = List(2025, 2);
    Payroll->AddEmployees(jan.Id);
    Payroll->AddEmployees(feb.Id);
    Payroll->ApprovePayroll(jan.Id, QStringLiteral("ewa"));
    ASSERT_EQ(ItemOf(feb, c).Tax, M("291"));

    Now = QDateTime(QDate(2025, 2, 14), QTime(11, 30));
    TPersonStatement noPit2;
    noPit2.PersonId = Employee;
    noPit2.ValidFrom = QDate(2025, 2, 1);
    Payroll->Persons().SaveStatement(noPit2, QStringLiteral("kadry"));
    // No PIT-2 from February: the draft pays 300 more tax; the approved
    // January list is neither recalculated nor a reason to refuse.
    EXPECT_EQ(ItemOf(feb, c).Tax, M("591"));
    EXPECT_EQ(ItemOf(jan, c).Tax, M("291"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT data_utworzenia FROM umowa_oswiadczenie ORDER BY id DESC LIMIT 1")),
              QStringLiteral("2025-02-14 11:30:00.000"));

    Payroll->Persons().DeleteStatement(noPit2.Id);
    EXPECT_EQ(ItemOf(feb, c).Tax, M("291"));
}

// A bill of the person is asked about before its transaction and checked
// inside it: a payroll refusal reaches the contract side as its own error.
TEST_F(PayrollHooks, BillChangeThatWouldAlterAnApprovedListIsRefusedOnTheContractSide)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const TPayroll feb = List(2025, 2);
    Payroll->AddEmployees(jan.Id);
    Payroll->AddEmployees(feb.Id);
    Payroll->ApprovePayroll(jan.Id, QStringLiteral("ewa"));
    ASSERT_TRUE(Payroll->Persons().BillsChanging());

    // Nothing that matters changed: the drafts are recalculated, no refusal.
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 1 WHERE id = %1").arg(ItemOf(feb, c).Id));
    Payroll->Persons().BillsChanging()(Employee)(QDate(2025, 1, 1));
    EXPECT_EQ(ItemOf(feb, c).Net, M("4420.43"));

    // Written behind the repository's back between the question and the
    // write, increased costs would change the approved January figures.
    const TContractBillsChangedProc changed = Payroll->Persons().BillsChanging()(Employee);
    Db->ExecSQL(QStringLiteral("UPDATE umowa_o_prace SET koszty = 2 WHERE id = %1").arg(c.Id));
    ExpectErrorMessage<ECivilContractError>(
        [&] { changed(QDate(2025, 1, 1)); },
        Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac LP/1/2025 (składki lub zaliczka pracownika, wpłaty PPK albo "
          "potrącenia) - najpierw cofnij zatwierdzenie listy LP/1/2025."));
}
