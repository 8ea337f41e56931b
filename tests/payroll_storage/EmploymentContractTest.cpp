// Employment contracts in storage: numbering, what a save writes and reads
// back, the refusals (validation, another company's person, duplicate
// numbers, both version conflicts, fields frozen by a payroll list, changes
// dated before the start) and the rules of deletion.
#include "tests/payroll_storage/PayrollTestDatabase.h"

#include "domain/uWorkSchedule.h"

namespace {

class EmploymentContracts : public TPayrollContractsTest {
protected:
    // Saves a contract whose number is the only thing of interest. For another company it also
    // adds a person there, because SaveContract refuses a person from outside the contract's
    // company.
    void InsertNumber(const QString& number, qint32 companyId)
    {
        TEmploymentContract c = MakeContract(number, QDate(2025, 1, 1), 5000);
        c.CompanyId = companyId;
        if (companyId != CompanyId)
            c.PersonId = AddPersonRow(QStringLiteral("Inny"), QStringLiteral("80010154321"), companyId);
        Payroll->SaveContract(c, QStringLiteral("kadry"));
    }
};

// The next number is the highest one in use plus one, counted separately for each company and
// year; it is neither the number of contracts nor the first gap.
TEST_F(EmploymentContracts, NextNumberCountsOnlyTheUsualFormOfTheYear)
{
    EXPECT_EQ(Payroll->NextContractNumber(CompanyId, 2025), QStringLiteral("UP/1/2025"));
    // Only UP/9/2025 decides the result for 2025. UP/3/2024 belongs to another year, x is not a
    // number, and UP/12/2025 A has a tail; if that one counted, the answer would be 13.
    for (const char* number : {"UP/3/2024", "UP/9/2025", "up/5/2025", "UP/x/2025", "UP/12/2025 A"})
        InsertNumber(Q(number), CompanyId);
    // The other company's 40 must not push this company's next number to 41.
    const qint32 other = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    InsertNumber(QStringLiteral("UP/40/2025"), other);

    // Numbers 1 to 8 of this form are free, yet the answer is 10.
    EXPECT_EQ(Payroll->NextContractNumber(CompanyId, 2025), QStringLiteral("UP/10/2025"));
    EXPECT_EQ(Payroll->NextContractNumber(CompanyId, 2024), QStringLiteral("UP/4/2024"));
    EXPECT_EQ(Payroll->NextContractNumber(CompanyId, 2026), QStringLiteral("UP/1/2026"));
    EXPECT_EQ(Payroll->NextContractNumber(other, 2025), QStringLiteral("UP/41/2025"));
}

// Sets the fields to values that differ from one another where possible, saves, and reads into a
// second record, so that what is compared comes from the database and not from the record that was
// filled in.
TEST_F(EmploymentContracts, SaveWritesEveryFieldAndReadsItBack)
{
    // The spaces around the number must be gone in the stored row.
    TEmploymentContract c = MakeContract(QStringLiteral("  UP/1/2025 "), QDate(2025, 2, 1), 6000);
    c.Kind = ekFixedTerm;
    c.ConclusionDate = QDate(2025, 1, 20);
    c.EndDate = QDate(2026, 1, 31);
    c.WorkTimeNumerator = 3;
    c.WorkTimeDenominator = 4;
    c.HourlyRate = Currency::fromInt(55);  // unused by a monthly contract
    c.CostsKind = eckIncreased;
    c.CopyrightPercent = 40;
    c.SicknessInsuredFrom = QDate(2025, 2, 1);
    c.NoWaitingPeriod = true;
    c.PreviousSickDays = 12;
    c.PriorExperienceMonths = 30;
    c.Education = elHigher;
    c.FirstJob = true;
    c.WorkTimeSystem = wtsEquivalent;
    c.SettlementMonths = 3;
    c.LimitedNightWork = true;
    c.OccupationCode = QStringLiteral("241103");
    c.TerminationModeCode = QStringLiteral("22R");
    c.TerminationLegalCode = QStringLiteral("550");  // the one code that carries a text
    c.TerminationLegalText = QStringLiteral("art. 30 § 1 pkt 4 KP");
    c.TerminationInitiatedBy = 2;
    c.SpecialConditions = true;
    c.FundsExemptTo = QDate(2025, 12, 31);
    c.WorkPlace = QStringLiteral("Warszawa, ul. Lipowa 5");
    // The user's name is trimmed as well: CreatedBy is compared with the bare name below.
    Payroll->SaveContract(c, QStringLiteral(" kadry "));

    TEmploymentContract s;
    ASSERT_TRUE(Payroll->FindContract(c.Id, s));
    EXPECT_EQ(s.Number, QStringLiteral("UP/1/2025"));
    EXPECT_EQ(s.Kind, ekFixedTerm);
    EXPECT_EQ(s.ConclusionDate, QDate(2025, 1, 20));
    EXPECT_EQ(s.EndDate, QDate(2026, 1, 31));
    EXPECT_EQ(s.WorkTimeNumerator, 3);
    EXPECT_EQ(s.WorkTimeDenominator, 4);
    EXPECT_EQ(s.MonthlySalary, Currency::fromInt(6000));
    EXPECT_EQ(s.HourlyRate, Currency());
    EXPECT_EQ(s.CostsKind, eckIncreased);
    EXPECT_EQ(s.CopyrightPercent, 40);
    EXPECT_EQ(s.SicknessInsuredFrom, QDate(2025, 2, 1));
    EXPECT_TRUE(s.NoWaitingPeriod);
    EXPECT_EQ(s.PreviousSickDays, 12);
    EXPECT_EQ(s.PriorExperienceMonths, 30);
    EXPECT_EQ(s.Education, elHigher);
    EXPECT_TRUE(s.FirstJob);
    EXPECT_EQ(s.WorkTimeSystem, wtsEquivalent);
    EXPECT_EQ(s.SettlementMonths, 3);
    EXPECT_TRUE(s.LimitedNightWork);
    EXPECT_EQ(s.OccupationCode, QStringLiteral("241103"));
    EXPECT_EQ(s.TerminationModeCode, QStringLiteral("22R"));
    EXPECT_EQ(s.TerminationLegalCode, QStringLiteral("550"));
    EXPECT_EQ(s.TerminationLegalText, Q("art. 30 § 1 pkt 4 KP"));
    EXPECT_EQ(s.TerminationInitiatedBy, 2);
    EXPECT_TRUE(s.SpecialConditions);
    EXPECT_EQ(s.FundsExemptTo, QDate(2025, 12, 31));
    EXPECT_EQ(s.WorkPlace, QStringLiteral("Warszawa, ul. Lipowa 5"));
    EXPECT_EQ(s.PersonName, QStringLiteral("Nowak Jan"));
    // A new contract starts at version 0, and its creation time and modification time are the
    // same.
    EXPECT_EQ(s.Version, 0);
    EXPECT_EQ(s.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(s.CreatedAt, Now);
    EXPECT_EQ(s.ModifiedAt, Now);
    EXPECT_EQ(c.Id, s.Id);
    EXPECT_EQ(c.PersonName, s.PersonName);  // the caller's record is the stored row

    // Empty texts are NULL, flags exactly 1, and an update raises the version.
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT uwagi FROM umowa_o_prace")).isNull());
    // Moves the clock a day ahead, so that ModifiedAt cannot pass with the time of the first save.
    Now = Now.addDays(1);
    s.Notes = QStringLiteral("Aneks w przygotowaniu");
    s.FirstJob = false;
    Payroll->SaveContract(s, QStringLiteral("płace"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.ModifiedBy, Q("płace"));
    // Another user made the update, but the name of the one who created the contract stays.
    EXPECT_EQ(s.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(s.ModifiedAt, Now);
    EXPECT_FALSE(s.FirstJob);
    // Written directly, past the repository. The flag is true only for 1; a test for any nonzero
    // value would read this 2 as true.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_o_prace SET pierwsza_praca = 2"));
    ASSERT_TRUE(Payroll->FindContract(c.Id, s));
    EXPECT_FALSE(s.FirstJob);

    // Person id 0 means no filter by person, so the contracts of the whole company come back.
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).size(), 1);
    EXPECT_EQ(Payroll->GetContracts(CompanyId, PersonId).size(), 1);
    EXPECT_TRUE(Payroll->GetContracts(CompanyId, PersonId + 1).isEmpty());
    // A failed search also clears the record passed in: the number set here must not survive it,
    // or a caller could go on with stale data.
    TEmploymentContract none;
    none.Number = QStringLiteral("x");
    EXPECT_FALSE(Payroll->FindContract(c.Id + 1, none));
    EXPECT_TRUE(none.Number.isEmpty());
}

// Each refused record has one thing wrong, and the number of contracts is checked afterwards to
// show that none of them was stored.
TEST_F(EmploymentContracts, RefusalsBeforeAnythingIsWritten)
{
    const qint32 other = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    const qint32 stranger = AddPersonRow(QStringLiteral("Obcy"), QStringLiteral("80010154321"), other);
    AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);

    TEmploymentContract noSalary = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 0);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(noSalary, QStringLiteral("kadry")); },
                                      QStringLiteral("Podaj wynagrodzenie miesięczne."));
    TEmploymentContract foreign = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 5000, stranger);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(foreign, QStringLiteral("kadry")); },
                                      Q("Pracownik umowy nie należy do firmy."));
    TEmploymentContract noCompany = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 5000);
    // The default person is not from company 999 either, so the message shows that the missing
    // company is reported ahead of the person.
    noCompany.CompanyId = 999;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(noCompany, QStringLiteral("kadry")); },
                                      QStringLiteral("Nie znaleziono firmy (id 999)."));
    TEmploymentContract twin = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(twin, QStringLiteral("kadry")); },
                                      Q("Umowa o numerze UP/1/2025 już jest - zmień numer."));
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).size(), 1);
    // The same number in another company is another contract.
    TEmploymentContract elsewhere = MakeContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000, stranger);
    // The person belongs to this company, so the record is consistent, and only a check for equal
    // numbers across companies could refuse it.
    elsewhere.CompanyId = other;
    Payroll->SaveContract(elsewhere, QStringLiteral("kadry"));
    EXPECT_NE(elsewhere.Id, 0);

    // A stored contract cannot be given another company's employee by naming
    // that company in the record: it stays in the company it was stored in.
    TEmploymentContract moved = Payroll->GetContracts(CompanyId, 0).first();
    // The record agrees with itself, since the stranger does work for the company it names. A
    // check against the record's own company would let it through; the refusal shows that the
    // stored company is used.
    moved.CompanyId = other;
    moved.PersonId = stranger;
    // UP/1/2025 is taken in both companies, so a free number keeps a duplicate from being the
    // reason for the refusal.
    moved.Number = QStringLiteral("UP/7/2025");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(moved, QStringLiteral("kadry")); },
                                      Q("Pracownik umowy nie należy do firmy."));
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).first().PersonId, PersonId);
    // The one contract here is the one saved under elsewhere; nothing was moved in.
    EXPECT_EQ(Payroll->GetContracts(other, 0).size(), 1);

    // A character XML cannot hold is refused naming the field.
    TEmploymentContract pasted = MakeContract(QStringLiteral("UP/3/2025"), QDate(2025, 1, 1), 5000);
    // U+000B is a vertical tab, which QString::trimmed removes as whitespace. If the text were
    // trimmed that way before the check, the character at its end would vanish and the save would
    // succeed.
    pasted.Position = Q("Księgowa\u000B");
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveContract(pasted, QStringLiteral("kadry")); },
        Q("Pole „Stanowisko” zawiera znak, którego nie można zapisać w plikach deklaracji (kod U+000B) - usuń go."));
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).size(), 1);
}

// A conflict can be noticed at two moments, when the stored row is read and when the update runs,
// and each has its own message.
TEST_F(EmploymentContracts, BothVersionConflictsRefuseAndWriteNothing)
{
    const TEmploymentContract first = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    // Both copies carry version 0. Saving theirs raises the stored version to 1, which leaves mine
    // out of date.
    TEmploymentContract mine = first;
    TEmploymentContract theirs = first;
    theirs.MonthlySalary = Currency::fromInt(5500);
    Payroll->SaveContract(theirs, QStringLiteral("ewa"));

    // Seen when the stored row is read: the message names who changed it.
    mine.MonthlySalary = Currency::fromInt(7000);
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SaveContract(mine, QStringLiteral("kadry")); },
        Q("Umowę UP/1/2025 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz ją ponownie."));

    // Changed between that read and the update: caught by the update itself.
    TEmploymentContract fresh;
    // Reads the row again, so fresh has the current version and passes the first check.
    ASSERT_TRUE(Payroll->FindContract(first.Id, fresh));
    fresh.MonthlySalary = Currency::fromInt(8000);
    auto other = Connect();
    // SaveContract asks for the time between its read and its update. Raising the version at that
    // moment leaves the update with a version that no longer matches. The row is not read again,
    // so this message cannot name the other user.
    Payroll->SetClock([&] {
        other->ExecSQL(QStringLiteral("UPDATE umowa_o_prace SET wersja = wersja + 1"));
        return Now;
    });
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SaveContract(fresh, QStringLiteral("kadry")); },
        Q("Umowę UP/1/2025 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
    TEmploymentContract stored;
    ASSERT_TRUE(Payroll->FindContract(first.Id, stored));
    // The salary saved by ewa stands; neither 7000 nor 8000 was written.
    EXPECT_EQ(stored.MonthlySalary, Currency::fromInt(5500));

    // A contract deleted meanwhile.
    Db->ExecSQL(QStringLiteral("DELETE FROM umowa_o_prace"));
    // Puts the plain clock back, because the one above would write through the second connection
    // again during the next save.
    Payroll->SetClock([this] { return Now; });
    // The record has the id of a row that is gone. It is refused and not inserted as a new
    // contract.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(stored, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono umowy o pracę - mogła zostać usunięta."));
}

// Once a contract is on a payroll list, its person and pay kind are fixed and it cannot be
// deleted, while the salary may still be corrected.
TEST_F(EmploymentContracts, ListFreezesPersonAndPayKindButNotTheSalary)
{
    TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    const qint32 other = AddPersonRow(QStringLiteral("Lis"), QStringLiteral("90020312345"));
    // Before any list both may change.
    c.PersonId = other;
    // The save brings c up to the stored row, version included, so it can be changed back and
    // saved again at once without a conflict.
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    c.PersonId = PersonId;
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    PutOnList(c);

    const QString frozen = Q("Umowa jest na listach płac - pracownika i sposobu wynagradzania nie można zmienić "
                             "(zmianę warunków wpisz jako zmianę od dnia).");
    // The refused edits are made on copies, because c itself is saved again further down and must
    // not carry them.
    TEmploymentContract person = c;
    person.PersonId = other;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(person, QStringLiteral("kadry")); }, frozen);
    TEmploymentContract hourly = c;
    hourly.PayKind = epkHourly;
    // With a rate filled in, the changed pay kind is the only thing left to refuse.
    hourly.HourlyRate = Currency::fromInt(40);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(hourly, QStringLiteral("kadry")); }, frozen);
    c.MonthlySalary = Currency::fromInt(5200);
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    EXPECT_EQ(c.MonthlySalary, Currency::fromInt(5200));

    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->DeleteContract(c.Id); },
        Q("Umowa UP/1/2025 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia)."));
    EXPECT_EQ(Payroll->GetContracts(CompanyId, 0).size(), 1);
}

// The start date must stay before the first change: moved to 1 April, the day of the change, it is
// refused, and 31 March, one day earlier, is accepted.
TEST_F(EmploymentContracts, ChangeOnOrBeforeTheStartMakesTheContractUnsavable)
{
    TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    TEmploymentChange z = MakeChange(c, QDate(2025, 4, 1), 5500);
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    c.StartDate = QDate(2025, 4, 1);
    c.ConclusionDate = QDate(2025, 3, 20);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveContract(c, QStringLiteral("kadry")); },
                                      Q("Umowa ma zmianę warunków obowiązującą przed dniem rozpoczęcia albo w tym dniu "
                                        "- popraw datę zmiany."));
    c.StartDate = QDate(2025, 3, 31);
    // The refused save left the id and version in c usable, so correcting the date is enough and
    // the contract need not be read again.
    Payroll->SaveContract(c, QStringLiteral("kadry"));
    EXPECT_EQ(c.StartDate, QDate(2025, 3, 31));
}

TEST_F(EmploymentContracts, DeleteTakesTheChangesAlong)
{
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    TEmploymentChange z = MakeChange(c, QDate(2025, 4, 1), 5500);
    Payroll->SaveChange(z, QStringLiteral("kadry"));
    Payroll->DeleteContract(c.Id);
    EXPECT_TRUE(Payroll->GetContracts(CompanyId, 0).isEmpty());
    // Counts the rows of the whole table, so a change left behind without its contract would show
    // up here.
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace_zmiana"))), 0);
    Payroll->DeleteContract(c.Id);  // gone already: nothing to do

    // The person register refuses a person with an employment contract only
    // once the payroll side answers its question; the database refuses anyway.
    AddContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 5000);
    // The first contract was deleted above, so only UP/2/2025 still holds this person.
    EXPECT_FALSE(Accepted(QStringLiteral("DELETE FROM umowa_wykonawca WHERE id = %1").arg(PersonId)));
}

// A save inside the caller's transaction is part of it: the caller's
// rollback takes the contract away again.
TEST_F(EmploymentContracts, SaveJoinsTheCallersTransaction)
{
    // The exception is thrown after the contract has been saved without error. RunInTransaction
    // rolls back and passes the exception on. Had the save committed by itself, the contract would
    // still be found afterwards.
    EXPECT_THROW(Db->RunInTransaction([&] {
        AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
        throw EPayrollError(QStringLiteral("Przerwano."));
    }),
                 EPayrollError);
    EXPECT_TRUE(Payroll->GetContracts(CompanyId, 0).isEmpty());
}

// Neither person has a contract here, yet both can be listed: the list comes from the register,
// not from contracts.
TEST_F(EmploymentContracts, EmployeesAreThePersonsOfTheRegister)
{
    AddPersonRow(QStringLiteral("Lis"), QStringLiteral("90020312345"));
    Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE nazwisko = 'Lis'"));
    // The flag decides whether inactive persons are included: without them only the fixture's
    // person remains, and with them Lis is counted too.
    EXPECT_EQ(Payroll->GetEmployees(CompanyId, false).size(), 1);
    EXPECT_EQ(Payroll->GetEmployees(CompanyId, true).size(), 2);
}

}  // namespace
