// Approved bills: approval and its withdrawal, the protection of an approved
// bill against changes of its month, approval refused when an indicator
// changed the figures since the last calculation, the recalculation payroll
// storage asks for, the hooks at their call points, and writes inside a
// transaction the caller holds.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

class BillApproval : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        Jan = AddPerson("Jan", "Nowak");
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    }

    // A manual accident rate from the day: the figures of every bill paid
    // since then change.
    void AccidentRateFrom(const QDate& day, const char* rate)
    {
        TIndicatorValue v;
        v.Code = IndicatorCodes::ZUS_WYPADKOWA;
        v.ValidFrom = day;
        v.Value = M(rate);
        v.EnteredBy = QStringLiteral("admin");
        Indicators->SaveManualValue(v);
    }

    TContractPerson Jan;
    TCivilContract Contract;
};

TEST_F(BillApproval, ApprovalAndWithdrawalAreConditionalOnTheStatus)
{
    const TContractBill b = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    Now = Now.addDays(1);
    Repo->ApproveBill(b.Id, QStringLiteral(" szef "));
    TContractBill approved = StoredBill(b.Id);
    EXPECT_EQ(approved.Status, TContractBillStatus::cbsApproved);
    EXPECT_EQ(approved.Version, b.Version + 1);
    EXPECT_EQ(approved.ModifiedBy, QStringLiteral("szef"));
    EXPECT_EQ(approved.ModifiedAt, Now);
    EXPECT_EQ(approved.Net, b.Net);
    // Approving an approved bill changes nothing.
    Repo->ApproveBill(b.Id, QStringLiteral("inny"));
    EXPECT_EQ(StoredBill(b.Id).Version, approved.Version);

    TContractBill edit = approved;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(edit, QStringLiteral("kadry")); },
                                            Q("Rachunek R/1/2025 jest zatwierdzony - najpierw cofnij zatwierdzenie."));
    ExpectErrorMessage<ECivilContractError>([&] { Repo->DeleteBill(b.Id); },
                                            Q("Rachunek R/1/2025 jest zatwierdzony - najpierw cofnij zatwierdzenie."));

    Repo->UnapproveBill(b.Id, QStringLiteral("szef"));
    const TContractBill draft = StoredBill(b.Id);
    EXPECT_EQ(draft.Status, TContractBillStatus::cbsDraft);
    EXPECT_EQ(draft.Version, approved.Version + 1);
    // Withdrawing the approval of a draft changes nothing.
    Repo->UnapproveBill(b.Id, QStringLiteral("szef"));
    EXPECT_EQ(StoredBill(b.Id).Version, draft.Version);

    ExpectErrorMessage<ECivilContractError>([&] { Repo->ApproveBill(b.Id + 9, QStringLiteral("szef")); },
                                            Q("Nie znaleziono rachunku."));
    ExpectErrorMessage<ECivilContractError>([&] { Repo->UnapproveBill(b.Id + 9, QStringLiteral("szef")); },
                                            Q("Nie znaleziono rachunku."));
}

// An approved bill's figures are frozen: approval takes the figures the bill
// gives at that moment, never a calculation made before an indicator changed.
TEST_F(BillApproval, ApprovalIsRefusedWhenTheFiguresChangedSinceTheLastCalculation)
{
    TContractBill b = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    EXPECT_EQ(b.Accident, M("50.10"));
    AccidentRateFrom(QDate(2025, 3, 1), "1.80");
    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->ApproveBill(b.Id, QStringLiteral("szef")); },
        Q("Rachunek R/1/2025 zmienił się od ostatniego przeliczenia (np. po zmianie wskaźników). Przelicz go i "
          "zatwierdź ponownie."));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(StoredBill(b.Id).Status, TContractBillStatus::cbsDraft);

    // Saved again it is recalculated with the new rate, and then approved.
    Repo->SaveBill(b, QStringLiteral("kadry"));
    EXPECT_EQ(b.Accident, M("54.00"));
    Repo->ApproveBill(b.Id, QStringLiteral("szef"));
    EXPECT_EQ(StoredBill(b.Id).Status, TContractBillStatus::cbsApproved);
    EXPECT_EQ(StoredBill(b.Id).Accident, M("54.00"));
}

TEST_F(BillApproval, AChangeThatWouldAlterAnApprovedBillOfTheMonthIsRefused)
{
    const TContractBill first = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 15));
    Repo->ApproveBill(first.Id, QStringLiteral("szef"));
    // Another bill of the month would bring the Labour Fund onto the approved one.
    TContractBill second = MakeBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 3, 31), "3000");
    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->SaveBill(second, QStringLiteral("kadry")); },
        Q("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku R/1/2025 z tego samego miesiąca (przychód "
          "osoby w miesiącu) - najpierw cofnij zatwierdzenie rachunku R/1/2025."));
    EXPECT_EQ(Snapshot(), before);
    // A bill of another month is no concern of it.
    AddBill(Contract, QStringLiteral("R/3/2025"), QDate(2025, 4, 30));

    Repo->UnapproveBill(first.Id, QStringLiteral("szef"));
    Repo->SaveBill(second, QStringLiteral("kadry"));
    EXPECT_EQ(second.LaborFund, M("73.50"));
    EXPECT_EQ(StoredBill(first.Id).LaborFund, M("73.50"));  // the former approved bill follows
}

TEST_F(BillApproval, ARecalculationKeepsTheVersionAWindowHolds)
{
    TContractBill held = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 15));
    AddBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 3, 31));
    EXPECT_EQ(StoredBill(held.Id).Version, held.Version);
    EXPECT_EQ(StoredBill(held.Id).LaborFund, M("73.50"));
    held.Notes = QStringLiteral("poprawka");
    Repo->SaveBill(held, QStringLiteral("kadry"));
    EXPECT_EQ(held.Version, 1);
    EXPECT_EQ(held.LaborFund, M("73.50"));
}

// Every draft whose net pay was overwritten in the table shows whether a
// recalculation reached it.
TEST_F(BillApproval, RecalculateBillsFromADayAndWithTheCheckOfApprovedBills)
{
    RatesAlsoFrom(QDate(2024, 1, 1));
    QList<qint32> ids;
    for (const QDate& day : {QDate(2024, 6, 30), QDate(2025, 4, 30), QDate(2025, 5, 31), QDate(2025, 7, 31)})
        ids << AddBill(Contract, QStringLiteral("R/%1/%2").arg(day.month()).arg(day.year()), day).Id;
    auto tamper = [&] { Db->ExecSQL(QStringLiteral("UPDATE umowa_rachunek SET do_wyplaty = 1")); };
    auto restored = [&] {
        QList<bool> r;
        for (qint32 id : ids)
            r << (StoredBill(id).Net != M("1"));
        return r;
    };
    tamper();
    Repo->RecalculateBills(Jan.Id, QDate());
    EXPECT_EQ(restored(), (QList<bool>{true, true, true, true}));
    tamper();
    Repo->RecalculateBills(Jan.Id, QDate(2025, 5, 15));
    EXPECT_EQ(restored(), (QList<bool>{false, false, true, true}));
    Repo->RecalculateBills(Jan.Id + 50, QDate());  // a person without bills: nothing
    EXPECT_TRUE(Repo->ApprovedBillResultsOf(Jan.Id + 50).isEmpty());

    // The approved bill is compared afresh before and after a change; its
    // stored figures (here spoilt, as those of an older rule would differ)
    // play no part, so a recalculation that changes nothing passes.
    Repo->RecalculateBills(Jan.Id, QDate());
    Repo->ApproveBill(ids[2], QStringLiteral("szef"));
    tamper();
    const TCivilContractRepository::TApprovedBillResults approved = Repo->ApprovedBillResultsOf(Jan.Id);
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approved[0].Id, ids[2]);
    EXPECT_EQ(approved[0].Number, QStringLiteral("R/5/2025"));
    EXPECT_EQ(approved[0].Net, M("2166.60"));
    Repo->RecalculateBills(Jan.Id, QDate(2025, 5, 1));
    Repo->RequireApprovedBillsUnchanged(Jan.Id, approved);
    EXPECT_EQ(StoredBill(ids[2]).Net, M("1"));

    // A change that alters the approved bill is refused, naming it; so is
    // one against a snapshot without the bill (approved meanwhile).
    AccidentRateFrom(QDate(2025, 5, 1), "1.80");
    Repo->RecalculateBills(Jan.Id, QDate(2025, 5, 1));
    const QString before = Snapshot();
    const QString refused = Q("Zmiana zmienia wyliczenie zatwierdzonego rachunku R/5/2025 (składki, zaliczka albo "
                              "potrącenia egzekucyjne) - najpierw cofnij zatwierdzenie rachunku R/5/2025.");
    ExpectErrorMessage<ECivilContractError>([&] { Repo->RequireApprovedBillsUnchanged(Jan.Id, approved); }, refused);
    ExpectErrorMessage<ECivilContractError>([&] { Repo->RequireApprovedBillsUnchanged(Jan.Id, {}); }, refused);
    EXPECT_EQ(Snapshot(), before);
    // The drafts follow and the approved bill stays as it is.
    EXPECT_EQ(StoredBill(ids[3]).Accident, M("54.00"));
    EXPECT_EQ(StoredBill(ids[2]).Accident, M("50.10"));
}

// Stand-ins of the payroll side's hooks.
class IncomeOfAnEmployee : public IContractOtherIncome {
public:
    void AddTo(const TContractBill& bill, TContractCalcContext& context) override
    {
        Bills << bill.Number;
        context.EmployedByPayer = true;
    }
    QStringList Bills;
};

class Enforcement : public IContractBillDeductions {
public:
    TBillDeductions Allocate(const TContractBill& bill, const TCivilContract& contract,
                             const TContractBills& others) override
    {
        Seen = others.size();
        EXPECT_EQ(contract.Id, bill.ContractId);
        return {{7, 2, MinAmount(bill.Net, M("500")), QString(301, u'x')}, {8, 1, M("0.50"), QString()}};
    }
    qsizetype Seen = 0;
};

TEST_F(BillApproval, HooksAtTheirCallPoints)
{
    auto income = std::make_shared<IncomeOfAnEmployee>();
    auto enforcement = std::make_shared<Enforcement>();
    Repo->SetOtherIncome(income);
    Repo->SetBillDeductions(enforcement);
    TContractBill b = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    EXPECT_FALSE(income->Bills.isEmpty());
    // The payer's own employee: no lump sum, the employee's title code.
    EXPECT_EQ(b.InsuranceCode, QStringLiteral("011000"));
    ASSERT_EQ(b.Deductions.size(), 2);
    EXPECT_EQ(b.DeductionTotal, M("500.50"));
    EXPECT_EQ(b.Deductions[0].Description, QString(300, u'x'));
    EXPECT_EQ(b.Deductions[0].TitleId, 7);
    EXPECT_EQ(b.Deductions[0].KindCode, 2);
    EXPECT_TRUE(b.Deductions[1].Description.isEmpty());
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek_potracenie"))), 2);
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT opis FROM umowa_rachunek_potracenie WHERE id_potracenie = 8")).isNull());

    // A recalculation replaces the lines; without the hook there are none.
    Repo->SetBillDeductions(nullptr);
    Repo->RecalculateBills(Jan.Id, QDate());
    const TContractBill plain = StoredBill(b.Id);
    EXPECT_TRUE(plain.Deductions.isEmpty());
    EXPECT_EQ(plain.DeductionTotal, Currency());
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek_potracenie"))), 0);

    // Lines of a bill whose total is 0 are not read.
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota) "
                               "VALUES (:id, 3, 1, 10)"),
                {{QStringLiteral("id"), b.Id}});
    EXPECT_TRUE(StoredBill(b.Id).Deductions.isEmpty());

    // The bills-changing hook: asked before the write with the person, its
    // procedure called inside it; a refusal there undoes the whole save.
    QList<qint32> asked;
    Repo->SetBillsChanging([&](qint32 person) -> TContractBillsChangedProc {
        asked << person;
        return [](const QDate&) {
            throw ECivilContractError(QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac."));
        };
    });
    const QString before = Snapshot();
    TContractBill another = MakeBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 4, 30), "1000");
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(another, QStringLiteral("kadry")); },
                                            Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac."));
    ExpectErrorMessage<ECivilContractError>([&] { Repo->DeleteBill(b.Id); },
                                            Q("Zmiana zmienia wyliczenie zatwierdzonej listy płac."));
    EXPECT_EQ(asked, (QList<qint32>{Jan.Id, Jan.Id}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(Db->InTransaction());
}

TEST_F(BillApproval, WritesJoinATransactionTheCallerHolds)
{
    Db->StartTransaction();
    AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    // A refused write inside it rolls nothing back by itself.
    TContractBill clash = MakeBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 4, 30), "1000");
    EXPECT_THROW(Repo->SaveBill(clash, QStringLiteral("kadry")), ECivilContractError);
    EXPECT_TRUE(Db->InTransaction());
    TContractBill kept = MakeBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 4, 30), "1000");
    Repo->SaveBill(kept, QStringLiteral("kadry"));
    EXPECT_EQ(Repo->GetBills(CompanyId, {}).size(), 2);
    Db->Rollback();
    // The caller's rollback undoes every write it held.
    EXPECT_TRUE(Repo->GetBills(CompanyId, {}).isEmpty());
}

}  // namespace

// A draft bill leaving the month of an approved bill (deleted, or paid in
// another month) takes its income out of that month: refused like a bill
// entering it, and nothing changes.
TEST_F(BillApproval, ABillLeavingTheMonthOfAnApprovedBillIsRefused)
{
    const TContractBill first = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 15));
    TContractBill second = AddBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 3, 31));
    Repo->ApproveBill(first.Id, QStringLiteral("szef"));
    ASSERT_EQ(StoredBill(first.Id).LaborFund, M("73.50"));
    const QString refusal =
        Q("Rachunek zmienia składki albo potrącenia zatwierdzonego rachunku R/1/2025 z tego samego miesiąca (przychód "
          "osoby w miesiącu) - najpierw cofnij zatwierdzenie rachunku R/1/2025.");
    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>([&] { Repo->DeleteBill(second.Id); }, refusal);
    EXPECT_EQ(Snapshot(), before);
    for (const QDate& paid : {QDate(2025, 4, 10), QDate(2025, 2, 28), QDate(2026, 1, 10)}) {
        TContractBill moved = second;
        moved.PaymentDate = paid;
        moved.IssueDate = paid;
        ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(moved, QStringLiteral("kadry")); }, refusal);
        EXPECT_EQ(Snapshot(), before);
    }
    // Within the month the bill may move; without the approval it may leave.
    TContractBill within = second;
    within.PaymentDate = QDate(2025, 3, 20);
    Repo->SaveBill(within, QStringLiteral("kadry"));
    Repo->UnapproveBill(first.Id, QStringLiteral("szef"));
    Repo->DeleteBill(second.Id);
    EXPECT_EQ(StoredBill(first.Id).LaborFund, M("0.00"));
}
