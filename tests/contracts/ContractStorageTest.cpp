// Contracts with their numbering, registration dates and the rules of a
// contract that has bills; the payer settings of a company.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

// Runs the contract repository against a fresh SQLite file for each test and checks what it
// stores, what it writes back into the saved object and the exact text of its refusals. The base
// class makes the database, two companies and Repo; this fixture adds one person, Jan, to whom
// most contracts here belong. Contracts and bills go in through Repo, while Db is used directly to
// look at raw columns or to plant values past the repository. Saved objects carry a version, so
// some tests keep an older copy to provoke a conflict.
class ContractStorage : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so without this check
        // AddPerson could run while Repo is still null.
        if (!HasFatalFailure())
            Jan = AddPerson("Jan", "Nowak");
    }

    // Stores a contract with a given number, kind and conclusion date.
    void Numbered(const char* number, TContractKind kind, const QDate& date = QDate(2025, 1, 2))
    {
        AddContract(Jan, Q(number), "1000", kind, date);
    }

    // Filled in SetUp, since saving a person needs Repo. It belongs to CompanyId, because
    // AddPerson is given no other company.
    TContractPerson Jan;
};

// The proposal is one above the highest middle part among the numbers with the kind's prefix and
// the year at the end. For mandates of 2025 the first round counts 1, 7 and 4, so it proposes 8.
TEST_F(ContractStorage, NextNumberFollowsTheHighestOfItsKindAndYear)
{
    using K = TContractKind;
    Numbered("UZ/1/2025", K::ckMandate);
    Numbered("UZ/7/2025", K::ckMandate);
    // 12 is above 7 but its text ends in 2024; counted for 2025 it would lead to UZ/13/2025.
    Numbered("UZ/12/2024", K::ckMandate);
    // Specific work contracts run under UD/ in a sequence of their own: this 9 leads to UD/10/2025
    // and leaves the mandates at 7.
    Numbered("UD/9/2025", K::ckSpecificWork);
    // Typed by hand in other forms: they do not raise the sequence.
    Numbered("umowa 5", K::ckMandate);
    // The prefix is compared with its case. If case were ignored, this 40 would make the proposal
    // UZ/41/2025.
    Numbered("uz/40/2025", K::ckMandate);
    Numbered("UZ/4a/2025", K::ckMandate);
    // A number of the right form counts for the year in its text, whatever
    // the conclusion date.
    Numbered("UZ/004/2025", K::ckMandate, QDate(2024, 12, 30));
    EXPECT_EQ(Repo->NextContractNumber(CompanyId, K::ckMandate, 2025), QStringLiteral("UZ/8/2025"));
    // A year without numbers begins at 1, and so does a company without contracts.
    EXPECT_EQ(Repo->NextContractNumber(CompanyId, K::ckMandate, 2026), QStringLiteral("UZ/1/2026"));
    EXPECT_EQ(Repo->NextContractNumber(CompanyId, K::ckSpecificWork, 2025), QStringLiteral("UD/10/2025"));
    EXPECT_EQ(Repo->NextContractNumber(OtherCompanyId, K::ckMandate, 2025), QStringLiteral("UZ/1/2025"));
    // Concluded in June 2024, yet the 2025 in its text counts: 8 becomes the highest and the next
    // proposal is 9.
    Numbered("UZ/8/2025", K::ckMandate, QDate(2024, 6, 1));
    EXPECT_EQ(Repo->NextContractNumber(CompanyId, K::ckMandate, 2025), QStringLiteral("UZ/9/2025"));
}

// SaveContract takes the object by reference and leaves in it what was stored, so the first group
// of checks reads c without loading it again. The second save uses the same object, which now has
// an Id, and therefore updates the row instead of adding one.
TEST_F(ContractStorage, SaveNormalisesAndReadsBackWithThePersonName)
{
    TCivilContract c = MakeContract(Jan, QStringLiteral("  UZ/1/2025 "), "2500");
    c.HourlyRate = M("40");  // cleared: the contract is paid by amount
    c.OccupationCode = QStringLiteral("411 003");
    c.EnforcementProtected = true;
    c.ZusRegisteredOn = QDate(2025, 1, 8);
    Repo->SaveContract(c, QStringLiteral("kadry"));
    ASSERT_NE(c.Id, 0);
    EXPECT_EQ(c.Number, QStringLiteral("UZ/1/2025"));
    EXPECT_EQ(c.HourlyRate, Currency());
    EXPECT_EQ(c.Amount, M("2500"));
    EXPECT_EQ(c.OccupationCode, QStringLiteral("411003"));
    EXPECT_TRUE(c.EnforcementProtected);
    EXPECT_EQ(c.ZusRegisteredOn, QDate(2025, 1, 8));
    EXPECT_FALSE(c.ZusDeregisteredOn.isValid());
    // The contract was made with the person's id only; the save fills in the name, last name
    // first.
    EXPECT_EQ(c.PersonName, QStringLiteral("Nowak Jan"));
    EXPECT_EQ(c.Version, 0);
    // The repository's clock returns Now, so the time of creation can be compared exactly.
    EXPECT_EQ(c.CreatedAt, Now);
    // Read past the repository: an invalid date in the object would not tell whether the column
    // holds NULL or an empty text.
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT zus_wyrejestrowanie FROM umowa WHERE id = :id"),
                             {{QStringLiteral("id"), c.Id}})
                    .isNull());

    c.Subject = QStringLiteral("Tłumaczenia");
    Repo->SaveContract(c, QStringLiteral("kadry"));
    EXPECT_EQ(c.Version, 1);
    TCivilContract back;
    ASSERT_TRUE(Repo->FindContract(c.Id, back));
    EXPECT_EQ(back.Subject, Q("Tłumaczenia"));
    // An id without a row gives false, not an exception.
    EXPECT_FALSE(Repo->FindContract(c.Id + 10, back));
}

// Each case spoils one field of an otherwise acceptable contract, so the expected message can come
// from that field alone. The contract tables are compared as text before and after the whole run,
// which shows that none of the refusals left a row or a partial change behind.
TEST_F(ContractStorage, RefusalsBeforeAnythingIsWritten)
{
    const TCivilContract first = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    // Stored in the other company, so that this person's id exists but may not be used in a
    // contract of CompanyId.
    const TContractPerson stranger = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222, OtherCompanyId);
    struct Case {
        const char* name;
        std::function<void(TCivilContract&)> change;
        const char* message;
    };
    // 101 is the first value past the 0-100 range. The id 999 stands for a row that does not
    // exist, once as a company and once as a contract that was stored earlier.
    const std::vector<Case> cases = {
        {"number of another contract", [](TCivilContract& c) { c.Number = QStringLiteral("UZ/1/2025"); },
         "Umowa o numerze UZ/1/2025 już jest - zmień numer."},
        {"person of another company", [&](TCivilContract& c) { c.PersonId = stranger.Id; },
         "Wykonawca umowy nie należy do firmy."},
        {"end before start", [](TCivilContract& c) { c.EndDate = QDate(2024, 12, 31); },
         "Data zakończenia jest wcześniejsza niż data rozpoczęcia."},
        {"copyright share", [](TCivilContract& c) { c.CopyrightPercent = 101; },
         "Część wynagrodzenia za prawa autorskie: 0-100%."},
        {"company", [](TCivilContract& c) { c.CompanyId = 999; }, "Nie znaleziono firmy (id 999)."},
        {"stored contract gone", [](TCivilContract& c) { c.Id = 999; },
         "Nie znaleziono umowy - mogła zostać usunięta."},
    };
    // Taken after the first contract and the stranger are stored, as they belong to the state that
    // must survive.
    const QString before = Snapshot();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // UZ/2/2025 can be used again in each round, because no round gets as far as storing it.
        TCivilContract c = MakeContract(Jan, QStringLiteral("UZ/2/2025"), "1000");
        k.change(c);
        ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveContract(c, QStringLiteral("kadry")); }, Q(k.message));
    }
    EXPECT_EQ(Snapshot(), before);
    // The same number in another company is another contract.
    AddContract(stranger, QStringLiteral("UZ/1/2025"));
    EXPECT_EQ(first.Number, QStringLiteral("UZ/1/2025"));
}

// The bill ties the contract to its kind and person: changing either is refused, and so is
// deleting the contract. Other fields stay editable.
TEST_F(ContractStorage, AContractWithBillsKeepsItsKindAndPerson)
{
    TCivilContract c = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    const TContractBill approved = AddBill(c, QStringLiteral("R/1/2025"), QDate(2025, 1, 31));
    Repo->ApproveBill(approved.Id, QStringLiteral("kadry"));
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);

    // The refused changes are made on copies, so c keeps its stored kind and person and can still
    // be saved at the end.
    TCivilContract moved = c;
    // Ewa is in the same company as Jan, so the refusal comes from the bills and not from the
    // check of the person's company.
    moved.PersonId = ewa.Id;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveContract(moved, QStringLiteral("kadry")); },
                                            Q("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
    TCivilContract other = c;
    other.Kind = TContractKind::ckSpecificWork;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveContract(other, QStringLiteral("kadry")); },
                                            Q("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->DeleteContract(c.Id); },
        Q("Umowa UZ/1/2025 ma rachunki - najpierw usuń rachunki albo anuluj umowę."));

    // Its amount may change; an approved bill is not recalculated.
    const TContractBill before = StoredBill(approved.Id);
    // AddContract stored the default 3000, so this is a real change of the amount.
    c.Amount = M("3500");
    Repo->SaveContract(c, QStringLiteral("kadry"));
    const TContractBill after = StoredBill(approved.Id);
    EXPECT_EQ(after.Version, before.Version);
    EXPECT_EQ(after.ModifiedAt, before.ModifiedAt);
}

// The three drafts belong to one person but to two contracts. Saving the contract of the March
// bill recalculates from March onwards, including the April draft of the other contract, and
// leaves February alone.
TEST_F(ContractStorage, ChangingAContractRecalculatesTheDraftsFromTheMonthOfItsBills)
{
    TCivilContract c = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    const TCivilContract other = AddContract(Jan, QStringLiteral("UZ/2/2025"));
    const qint32 feb = AddBill(other, QStringLiteral("R/1/2025"), QDate(2025, 2, 28)).Id;
    const qint32 mar = AddBill(c, QStringLiteral("R/2/2025"), QDate(2025, 3, 10)).Id;
    const qint32 apr = AddBill(other, QStringLiteral("R/3/2025"), QDate(2025, 4, 30)).Id;
    // Plants a net of 1 in each bill past the repository. A bill that still shows 1 after the save
    // was not recalculated.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_rachunek SET do_wyplaty = 1"));
    // A note has no effect on amounts, yet saving it is enough to start the recalculation.
    c.Notes = QStringLiteral("aneks");
    Repo->SaveContract(c, QStringLiteral("kadry"));
    EXPECT_EQ(StoredBill(feb).Net, M("1"));
    EXPECT_EQ(StoredBill(mar).Net, M("2166.60"));
    // The same 2166.60 as in March: both bills have the default gross of 3000.
    EXPECT_EQ(StoredBill(apr).Net, M("2166.60"));
}

TEST_F(ContractStorage, DeleteAndRegistrationDates)
{
    const TCivilContract spare = AddContract(Jan, QStringLiteral("UZ/9/2025"));
    Repo->DeleteContract(spare.Id);
    TCivilContract gone;
    EXPECT_FALSE(Repo->FindContract(spare.Id, gone));
    Repo->DeleteContract(spare.Id);  // again: nothing happens

    TCivilContract c = MakeContract(Jan, QStringLiteral("UZ/1/2025"), "1000");
    // Set beforehand, so that the null day passed later has something to clear.
    c.RudSentOn = QDate(2025, 2, 1);
    Repo->SaveContract(c, QStringLiteral("kadry"));
    const TCivilContract dialog = c;  // a dialog opened before the dates are recorded
    // Moves the clock, so that the modification time checked below can only come from the call
    // that follows.
    Now = Now.addDays(1);
    // Works by id and leaves c as it was: c keeps its old version while the row goes one up. The
    // user name is stored without the spaces around it.
    Repo->SetRegistrationDates(c.Id, QDate(2025, 1, 9), QDate(2025, 3, 1), QDate(), QStringLiteral(" zus "));
    TCivilContract back;
    ASSERT_TRUE(Repo->FindContract(c.Id, back));
    EXPECT_EQ(back.ZusRegisteredOn, QDate(2025, 1, 9));
    EXPECT_EQ(back.ZusDeregisteredOn, QDate(2025, 3, 1));
    EXPECT_FALSE(back.RudSentOn.isValid());  // a null day clears the date
    EXPECT_EQ(back.Version, c.Version + 1);
    EXPECT_EQ(back.ModifiedBy, QStringLiteral("zus"));
    EXPECT_EQ(back.ModifiedAt, Now);
    // The copy carries the version from before the dates were recorded, so saving it would
    // overwrite them. The conflict message names the user of the last change.
    TCivilContract stale = dialog;
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SaveContract(stale, QStringLiteral("kadry")); },
        Q("Umowę UZ/1/2025 zmienił w międzyczasie inny użytkownik (zus) - zamknij okno i otwórz ją ponownie."));
    // An unknown id is an error here, unlike a repeated delete, which does nothing.
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->SetRegistrationDates(c.Id + 50, QDate(), QDate(), QDate(), QStringLiteral("zus")); },
        Q("Nie znaleziono umowy."));
}

TEST_F(ContractStorage, ListsByConclusionDateAndFiltersByPersonAndYear)
{
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    const qint32 dec = AddContract(Jan, QStringLiteral("UZ/1/2024"), "1000", TContractKind::ckMandate,
                                   QDate(2024, 12, 31)).Id;
    const qint32 feb = AddContract(ewa, QStringLiteral("UZ/1/2025"), "1000", TContractKind::ckMandate,
                                   QDate(2025, 2, 1)).Id;
    // Same conclusion date as Ewa's contract, to settle the order within a day: this one, stored
    // later and with the higher number, comes first.
    const qint32 jan2 = AddContract(Jan, QStringLiteral("UZ/2/2025"), "1000", TContractKind::ckMandate,
                                    QDate(2025, 2, 1)).Id;
    // Keeps the order of the list, so the comparisons below check the sorting as well as the
    // filter.
    auto ids = [](const TCivilContracts& list) {
        QList<qint32> r;
        for (const TCivilContract& c : list)
            r << c.Id;
        return r;
    };
    // Newest conclusion date first.
    EXPECT_EQ(ids(Repo->GetContracts(CompanyId)), (QList<qint32>{jan2, feb, dec}));
    EXPECT_EQ(ids(Repo->GetContracts(CompanyId, Jan.Id)), (QList<qint32>{jan2, dec}));
    // Concluded on 31 December 2024: not a contract of 2025.
    EXPECT_EQ(ids(Repo->GetContracts(CompanyId, 0, 2025)), (QList<qint32>{jan2, feb}));
    // Position 1 is Ewa's contract, which shows that the name is taken for each row. A person id
    // of 0 means no filter by person.
    EXPECT_EQ(Repo->GetContracts(CompanyId, 0, 2025)[1].PersonName, QStringLiteral("Lis Ewa"));
    EXPECT_TRUE(Repo->GetContracts(OtherCompanyId).isEmpty());
}

// One row with a kind the program does not know makes the whole list fail, although the second
// contract is good. The reader gets an error instead of a list that silently lacks a contract.
TEST_F(ContractStorage, AnUnknownStoredKindEndsEveryReadThatMeetsIt)
{
    const TCivilContract c = AddContract(Jan, QStringLiteral("UZ/1/2025"));
    AddContract(Jan, QStringLiteral("UZ/2/2025"));
    // SQLite then skips CHECK constraints on this connection, so that the next statement can store
    // a kind outside the known ones.
    Db->ExecSQL(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    Db->ExecSQL(QStringLiteral("UPDATE umowa SET rodzaj = 7 WHERE id = :id"), {{QStringLiteral("id"), c.Id}});
    ExpectErrorMessage<ECivilContractError>([&] { Repo->GetContracts(CompanyId); },
                                            QStringLiteral("Nieznany rodzaj umowy: 7."));
    TCivilContract found;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->FindContract(c.Id, found); },
                                            QStringLiteral("Nieznany rodzaj umowy: 7."));
}

// A company without a row gets default settings with Id 0; the first save adds the row and later
// saves raise its version. The test then tries the two ways of being late, an old copy and a
// window that saw no row, and ends with a stored value the program does not know.
TEST_F(ContractStorage, PayerSettingsOnePerCompanyWithVersion)
{
    TContractPayerSettings s = Repo->GetPayerSettings(CompanyId);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.CompanyId, CompanyId);
    EXPECT_EQ(s.PayDay, 0);
    EXPECT_FALSE(s.PayNextMonth);
    EXPECT_EQ(s.BenefitsPayer, TBenefitsPayer::bpAuto);
    EXPECT_EQ(Repo->GetBenefitsPayer(CompanyId), TBenefitsPayer::bpAuto);

    s.TaxOfficeCode = QStringLiteral(" 1471 ");
    // Spaces within the account number are removed on save; the office code above loses those
    // around it.
    s.ZusAccount = QStringLiteral("16 6000 0002 6004 1234 5678 9012");
    s.PayDay = 10;
    s.PayNextMonth = true;
    s.BenefitsPayer = TBenefitsPayer::bpZus;
    Repo->SavePayerSettings(s, QStringLiteral("kadry"));
    EXPECT_NE(s.Id, 0);
    EXPECT_EQ(s.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(s.ZusAccount, QStringLiteral("16600000026004123456789012"));
    EXPECT_TRUE(s.OwnerPesel.isEmpty());
    // An empty PESEL is stored as NULL. The query needs no condition, as this is the only row in
    // the table.
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT pesel_wlasciciela FROM umowa_platnik")).isNull());
    EXPECT_EQ(s.BenefitsPayer, TBenefitsPayer::bpZus);
    EXPECT_EQ(Repo->GetBenefitsPayer(CompanyId), TBenefitsPayer::bpZus);
    EXPECT_EQ(s.Version, 0);
    EXPECT_EQ(s.ModifiedBy, QStringLiteral("kadry"));

    // Holds version 0; the save below brings the row to version 1.
    const TContractPayerSettings stale = s;
    s.PayDay = 5;
    Repo->SavePayerSettings(s, QStringLiteral("płace"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.PayDay, 5);
    TContractPayerSettings old = stale;
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SavePayerSettings(old, QStringLiteral("kadry")); },
        Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (płace) - zamknij okno i otwórz je ponownie."));
    // Has Id 0, as if the row were still to be added. The company has one by now, so the save ends
    // in the same conflict instead of a second row.
    TContractPayerSettings late = NewContractPayerSettings(CompanyId);  // a window that saw no row
    ExpectErrorMessage<ECivilContractConflictError>(
        [&] { Repo->SavePayerSettings(late, QStringLiteral("kadry")); },
        Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (płace) - zamknij okno i otwórz je ponownie."));
    // Copied from the current version, so the refusal is about the day and not a conflict. With
    // payment in the next month 10 was accepted above, and 11 is the first day past the limit.
    TContractPayerSettings invalid = s;
    invalid.PayDay = 11;
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->SavePayerSettings(invalid, QStringLiteral("kadry")); },
        Q("Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, art. 85 § 2)."));

    // An unknown payer of benefits reads as bpAuto, whereas an unknown contract kind raises an
    // error.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_platnik SET zasilki = 7"));
    EXPECT_EQ(Repo->GetPayerSettings(CompanyId).BenefitsPayer, TBenefitsPayer::bpAuto);
    EXPECT_EQ(Repo->GetBenefitsPayer(CompanyId), TBenefitsPayer::bpAuto);
    EXPECT_EQ(Repo->GetPayerSettings(OtherCompanyId).Id, 0);
}

}  // namespace
