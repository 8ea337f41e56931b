// Input a window may pass on: each refusal carries its Polish message and
// leaves every stored row as it was; texts outside the basic plane (emoji)
// are kept exactly.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

// Gives each test one stored person, one contract of that person and one bill under that contract.
// Most tests copy one of these members, spoil a single field and save the copy through Repo, so
// the refusal can only come from that field and the member stays usable for the next case.
class BadInput : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the rows below would be added to a database that is not ready.
        if (HasFatalFailure())
            return;
        // The order matters: the contract takes the person, and the bill takes the contract.
        Jan = AddPerson("Jan", "Nowak");
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2025"));
        Bill = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    }

    TContractPerson Jan;
    TCivilContract Contract;
    TContractBill Bill;
};

TEST_F(BadInput, RefusedWithTheMessageAndNothingStoredChanges)
{
    // One visible character, but QString holds it as a surrogate pair, so it adds 2 to size(). The
    // length cases below count on this.
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        std::function<void()> save;
        const char* message;
    };
    // The lambdas capture by reference and run only in the loop below, while emoji and the
    // fixture's members are still alive.
    const std::vector<Case> cases = {
        {"PESEL with a wrong check digit",
         [&] {
             TContractPerson p = MakePerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
             // Moves the check digit to the next one, 4 to 5 or 9 to 0. The first ten digits stay,
             // and they allow just one check digit, so the result is wrong whatever PESEL
             // MakePerson produced.
             p.Pesel[10] = QChar(u'0' + (p.Pesel[10].digitValue() + 1) % 10);
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."},
        {"PESEL with an emoji in place of a digit",
         [&] {
             TContractPerson p = MakePerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
             // Eleven characters to the eye, but 10 + 2 = 12 UTF-16 units.
             p.Pesel = p.Pesel.left(10) + emoji;
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."},
        {"postal code with an emoji",
         [&] {
             TContractPerson p = Jan;
             p.PostalCode = QStringLiteral("00-00") + emoji;
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "Kod pocztowy ma postać 00-000."},
        {"last name over 160 characters",
         [&] {
             TContractPerson p = Jan;
             p.LastName = QString(161, u'N');
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "Pole „Nazwisko” może mieć najwyżej 160 znaków - skróć tekst."},
        {"notes of 999 characters and an emoji (two in the database)",
         [&] {
             TContractPerson p = Jan;
             // 999 + 2 = 1001 units, one over the limit, though a reader would count 1000
             // characters. EmojiAreKeptExactly covers the accepted side with 998.
             p.Notes = QString(999, u'n') + emoji;
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "Pole „Uwagi” może mieć najwyżej 1000 znaków - skróć tekst."},
        {"country code of three letters",
         [&] {
             TContractPerson p = Jan;
             p.CountryCode = QStringLiteral("DEU");
             Repo->SavePerson(p, QStringLiteral("kadry"));
         },
         "Pole „Kod kraju” może mieć najwyżej 2 znaki - skróć tekst."},
        {"duplicate contract number",
         [&] {
             // Built anew instead of copied from Contract, so it is a second contract claiming the
             // number SetUp has already used.
             TCivilContract c = MakeContract(Jan, QStringLiteral("UZ/1/2025"), "1000");
             Repo->SaveContract(c, QStringLiteral("kadry"));
         },
         "Umowa o numerze UZ/1/2025 już jest - zmień numer."},
        {"contract ends before it starts",
         [&] {
             TCivilContract c = Contract;
             // Relies on AddContract giving a start date later than 1 December 2024.
             c.EndDate = QDate(2024, 12, 1);
             Repo->SaveContract(c, QStringLiteral("kadry"));
         },
         "Data zakończenia jest wcześniejsza niż data rozpoczęcia."},
        {"contract subject over 1000 characters",
         [&] {
             TCivilContract c = Contract;
             c.Subject = QString(1001, u's');
             Repo->SaveContract(c, QStringLiteral("kadry"));
         },
         "Pole „Przedmiot umowy” może mieć najwyżej 1000 znaków - skróć tekst."},
        {"contract number over 50 characters",
         [&] {
             TCivilContract c = Contract;
             // 3 + 48 = 51 characters, one over the limit.
             c.Number = QStringLiteral("UZ/") + QString(48, u'1');
             Repo->SaveContract(c, QStringLiteral("kadry"));
         },
         "Pole „Numer umowy” może mieć najwyżej 50 znaków - skróć tekst."},
        {"bill period out of order",
         [&] {
             TContractBill b = Bill;
             b.PeriodFrom = QDate(2025, 3, 20);
             b.PeriodTo = QDate(2025, 3, 10);
             Repo->SaveBill(b, QStringLiteral("kadry"));
         },
         "Okres rachunku: data końcowa jest wcześniejsza niż początkowa."},
        {"bill number over 50 characters",
         [&] {
             TContractBill b = Bill;
             // 49 + 2 = 51 units, so the emoji alone carries the number past 50.
             b.Number = QString(49, u'R') + emoji;
             Repo->SaveBill(b, QStringLiteral("kadry"));
         },
         "Pole „Numer rachunku” może mieć najwyżej 50 znaków - skróć tekst."},
        {"negative hours",
         [&] {
             TContractBill b = Bill;
             b.Hours = M("-1");
             Repo->SaveBill(b, QStringLiteral("kadry"));
         },
         "Liczba godzin nie może być ujemna."},
        {"statement notes over 1000 characters",
         [&] { AddStatement(Jan.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Notes = QString(1001, u'u'); }); },
         "Pole „Uwagi” może mieć najwyżej 1000 znaków - skróć tekst."},
        {"student with voluntary social insurance",
         [&] {
             // Both flags have to be set, as the refusal is about their combination.
             AddStatement(Jan.Id, QDate(2025, 1, 1), [](TPersonStatement& s) {
                 s.Student = true;
                 s.VoluntarySocial = true;
             });
         },
         "Uczeń / student do 26 lat nie podlega ubezpieczeniom z umowy zlecenia - dobrowolne ubezpieczenia społeczne "
         "wyłącz albo usuń status ucznia."},
        {"owner's PESEL with a wrong check digit",
         [&] {
             TContractPayerSettings s = NewContractPayerSettings(CompanyId);
             // The weighted sum of the first ten digits is 110, which calls for the check digit 0;
             // the number ends in 1. Its date part, 10 May 1995, is valid, so only the check digit
             // is at fault.
             s.OwnerPesel = QStringLiteral("95051012341");
             Repo->SavePayerSettings(s, QStringLiteral("kadry"));
         },
         "PESEL właściciela jest niepoprawny."},
        {"ZUS account with hyphens",
         [&] {
             TContractPayerSettings s = NewContractPayerSettings(CompanyId);
             // The 26 digits pass the mod 97 check, so the six hyphens alone cause the refusal.
             s.ZusAccount = QStringLiteral("16-6000-0002-6004-1234-5678-9012");
             Repo->SavePayerSettings(s, QStringLiteral("kadry"));
         },
         "Numer rachunku składkowego ZUS (NRS) ma 26 cyfr z poprawną liczbą kontrolną."},
        {"user name over 100 characters",
         [&] {
             TContractPerson p = Jan;
             // The person is unchanged and valid; only the name of the saving user, 101
             // characters, is too long.
             Repo->SavePerson(p, QString(101, u'u'));
         },
         "Pole „Użytkownik” może mieć najwyżej 100 znaków - skróć tekst."},
    };
    const QString before = Snapshot();
    // Two empty snapshots would compare equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectErrorMessage<ECivilContractError>(k.save, Q(k.message));
        // Compared with the state before the first case, so a row changed by one case also fails
        // the cases after it; the first trace reported names the culprit.
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(BadInput, EmojiAreKeptExactly)
{
    const QString smile = QStringLiteral("Jan \U0001F600");
    TContractPerson p = Jan;
    p.Notes = smile;
    p.LastName = QStringLiteral("Nowak\U0001F3BB");
    Repo->SavePerson(p, QStringLiteral("kadry"));
    TContractPerson back;
    // Compares what the database returns, not the object that was saved.
    ASSERT_TRUE(Repo->FindPerson(Jan.Id, back));
    EXPECT_EQ(back.Notes, smile);
    EXPECT_EQ(back.LastName, QStringLiteral("Nowak\U0001F3BB"));
    // Exactly at the limit: 998 characters and one emoji are 1000.
    p = back;
    p.Notes = QString(998, u'n') + QStringLiteral("\U0001F600");
    Repo->SavePerson(p, QStringLiteral("kadry"));
    ASSERT_TRUE(Repo->FindPerson(Jan.Id, back));
    EXPECT_EQ(back.Notes, p.Notes);

    TContractBill b = Bill;
    b.Notes = QStringLiteral("\U0001F4B0 premia");
    Repo->SaveBill(b, QStringLiteral("kadry"));
    EXPECT_EQ(StoredBill(Bill.Id).Notes, QStringLiteral("\U0001F4B0 premia"));
    // SetUp made the bill while the surname was plain Nowak, so the name read with the bill must
    // follow the later rename, surname first.
    EXPECT_EQ(StoredBill(Bill.Id).PersonName, QStringLiteral("Nowak\U0001F3BB Jan"));
}

}  // namespace
