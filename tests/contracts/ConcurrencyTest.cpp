// Two workstations on one database file: every save over a row that the
// other one changed meanwhile is refused, whether the change came before the
// save read the row (the version check names the other user) or between that
// check and the write (the versioned update finds no row). Statements have
// no version: the last save wins.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

class TwoWorkstations : public TTwoWorkstationsTest {
protected:
    void SetUp() override
    {
        TTwoWorkstationsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The first workstation takes its time stamp after its checks and
        // before it writes: the other workstation's save put there lands
        // between the two.
        Repo->SetClock([this] {
            if (Meanwhile) {
                const std::function<void()> work = std::move(Meanwhile);
                Meanwhile = nullptr;
                work();
            }
            return Now;
        });
        Jan = AddPerson("Jan", "Nowak");
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    }

    std::function<void()> Meanwhile;
    TContractPerson Jan;
    TCivilContract Contract;
};

TEST_F(TwoWorkstations, PersonSavedByTheOtherOneIsNotOverwritten)
{
    TContractPerson mine = Jan, theirs = Jan;
    theirs.Phone = QStringLiteral("111 222 333");
    Repo2->SavePerson(theirs, QStringLiteral("ewa"));
    mine.Phone = QStringLiteral("999 888 777");
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SavePerson(mine, QStringLiteral("jan")); },
        Q("Wykonawcę Jan Nowak zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    TContractPerson stored;
    ASSERT_TRUE(Repo->FindPerson(Jan.Id, stored));
    EXPECT_EQ(stored.Phone, QStringLiteral("111 222 333"));

    // A person deleted by the other one is no success either.
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    TContractPerson stale = ewa;
    Repo2->DeletePerson(ewa.Id);
    EXPECT_THROW(Repo->SavePerson(stale, QStringLiteral("jan")), ECivilContractConflictError);
    EXPECT_FALSE(Repo->FindPerson(ewa.Id, stored));
}

TEST_F(TwoWorkstations, ContractSavedBeforeOrDuringTheSave)
{
    TCivilContract mine = Contract, theirs = Contract;
    theirs.Subject = QStringLiteral("Ich zmiana");
    Repo2->SaveContract(theirs, QStringLiteral("ewa"));
    mine.Subject = QStringLiteral("Moja zmiana");
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveContract(mine, QStringLiteral("jan")); },
        Q("Umowę UZ/1/2025 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz ją ponownie."));

    mine = theirs;
    Meanwhile = [&] {
        TCivilContract again = theirs;
        again.Notes = QStringLiteral("w tej samej chwili");
        Repo2->SaveContract(again, QStringLiteral("ewa"));
    };
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveContract(mine, QStringLiteral("jan")); },
        Q("Umowę UZ/1/2025 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
    TCivilContract stored;
    ASSERT_TRUE(Repo->FindContract(Contract.Id, stored));
    EXPECT_EQ(stored.Notes, QStringLiteral("w tej samej chwili"));
    EXPECT_EQ(stored.Subject, QStringLiteral("Ich zmiana"));

    // Registration dates of a contract deleted meanwhile are not reported as recorded.
    const TCivilContract spare = AddContract(Jan, QStringLiteral("UZ/2/2025"));
    Meanwhile = [&] { Repo2->DeleteContract(spare.Id); };
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->SetRegistrationDates(spare.Id, QDate(2025, 1, 5), QDate(), QDate(), QStringLiteral("jan")); },
        Q("Nie znaleziono umowy."));
}

TEST_F(TwoWorkstations, BillSavedBeforeOrDuringTheSave)
{
    TContractBill mine = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    TContractBill theirs = mine;
    theirs.Notes = QStringLiteral("ich");
    Repo2->SaveBill(theirs, QStringLiteral("ewa"));
    mine.Gross = M("2500");
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveBill(mine, QStringLiteral("jan")); },
        Q("Rachunek R/1/2025 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz go ponownie."));

    // Saved by the other one after the first look: the checks are made
    // again under the write lock and see it.
    mine = theirs;
    mine.Gross = M("2500");
    Meanwhile = [&] {
        TContractBill again = theirs;
        again.Notes = QStringLiteral("w tej samej chwili");
        Repo2->SaveBill(again, QStringLiteral("ewa"));
    };
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveBill(mine, QStringLiteral("jan")); },
        Q("Rachunek R/1/2025 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz go ponownie."));
    const TContractBill stored = StoredBill(mine.Id);
    EXPECT_EQ(stored.Gross, M("3000"));
    EXPECT_EQ(stored.Notes, QStringLiteral("w tej samej chwili"));

    // Approved by the other one after the first look: the save is refused
    // as a save of an approved bill.
    mine = stored;
    mine.Gross = M("2000");
    Meanwhile = [&] { Repo2->ApproveBill(mine.Id, QStringLiteral("ewa")); };
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(mine, QStringLiteral("jan")); },
                                            Q("Rachunek R/1/2025 jest zatwierdzony - najpierw cofnij zatwierdzenie."));
    EXPECT_EQ(StoredBill(mine.Id).Gross, M("3000"));
}

TEST_F(TwoWorkstations, ApprovalOrWithdrawalThatChangesNoRowIsAConflict)
{
    const TContractBill b = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    Meanwhile = [&] { Repo2->ApproveBill(b.Id, QStringLiteral("ewa")); };
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->ApproveBill(b.Id, QStringLiteral("jan")); },
        Q("Rachunek R/1/2025 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz go ponownie."));
    EXPECT_EQ(StoredBill(b.Id).ModifiedBy, QStringLiteral("ewa"));

    Meanwhile = [&] { Repo2->UnapproveBill(b.Id, QStringLiteral("ewa")); };
    EXPECT_THROW(Repo->UnapproveBill(b.Id, QStringLiteral("jan")), ECivilContractConflictError);
    EXPECT_EQ(StoredBill(b.Id).Status, TContractBillStatus::cbsDraft);

    Meanwhile = [&] { Repo2->DeleteBill(b.Id); };
    EXPECT_THROW(Repo->ApproveBill(b.Id, QStringLiteral("jan")), ECivilContractConflictError);
    TContractBill gone;
    EXPECT_FALSE(Repo->FindBill(b.Id, gone));
}

TEST_F(TwoWorkstations, PayerSettingsSavedBeforeOrDuringTheSave)
{
    TContractPayerSettings first = NewContractPayerSettings(CompanyId);
    first.PayDay = 10;
    Repo->SavePayerSettings(first, QStringLiteral("jan"));
    TContractPayerSettings mine = first, theirs = first;
    theirs.TaxOfficeCode = QStringLiteral("1471");
    Repo2->SavePayerSettings(theirs, QStringLiteral("ewa"));
    mine.PayDay = 15;
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SavePayerSettings(mine, QStringLiteral("jan")); },
        Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));

    mine = theirs;
    mine.PayDay = 15;
    Meanwhile = [&] {
        TContractPayerSettings again = theirs;
        again.PayDay = 20;
        Repo2->SavePayerSettings(again, QStringLiteral("ewa"));
    };
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SavePayerSettings(mine, QStringLiteral("jan")); },
        Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    EXPECT_EQ(Repo->GetPayerSettings(CompanyId).PayDay, 20);
}

TEST_F(TwoWorkstations, StatementsHaveNoVersionTheLastSaveWins)
{
    TPersonStatement mine;
    mine.PersonId = Jan.Id;
    mine.ValidFrom = QDate(2025, 1, 1);
    Repo->SaveStatement(mine, QStringLiteral("jan"));
    TPersonStatement theirs = mine;
    theirs.Pit2 = TPit2Fraction::p2Twelfth;
    Repo2->SaveStatement(theirs, QStringLiteral("ewa"));
    mine.Relief = TTaxRelief::trSenior;
    Repo->SaveStatement(mine, QStringLiteral("jan"));
    const TPersonStatement stored = Repo->StatementOn(Jan.Id, QDate(2025, 6, 1));
    EXPECT_EQ(stored.Relief, TTaxRelief::trSenior);
    EXPECT_EQ(stored.Pit2, TPit2Fraction::p2None);
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("jan"));

    // A statement the other one deleted is not saved as if it were there.
    Repo2->DeleteStatement(mine.Id);
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveStatement(mine, QStringLiteral("jan")); },
        Q("Oświadczenie usunął w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    EXPECT_TRUE(Repo->GetStatements(Jan.Id).isEmpty());
}

}  // namespace
