// Persons of the register and their statements on a real SQLite file: what a
// save writes and reads back, the PESEL rule, the display order, deleting with
// its refusals, the statement in force on a day and the draft bills a changed
// statement recalculates.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

using PersonStorage = TContractsDatabaseTest;

// SavePerson writes the stored form back into the record it is given, so the same p is both the
// input and the result checked here. The first save inserts, the second updates the row under the
// id the first one filled in.
TEST_F(PersonStorage, SaveNormalisesStampsAndReadsBack)
{
    TContractPerson p = MakePerson("  Jan ", "Nowak   Kowalski", QDate(1995, 5, 10), 1234);
    // A PESEL typed with a space after the six birth-date digits must be stored without it, or the
    // uniqueness check would take it for a different number.
    p.Pesel = p.Pesel.left(6) + QStringLiteral(" ") + p.Pesel.mid(6);
    // An empty country is not an error: the save fills in PL, as checked below.
    p.CountryCode = QString();
    Repo->SavePerson(p, QStringLiteral("  kadry "));
    ASSERT_NE(p.Id, 0);
    EXPECT_EQ(p.FirstName, QStringLiteral("Jan"));
    EXPECT_EQ(p.LastName, QStringLiteral("Nowak Kowalski"));
    EXPECT_EQ(p.Pesel, TestPesel(QDate(1995, 5, 10), 1234));
    EXPECT_EQ(p.BirthDate, QDate(1995, 5, 10));  // taken from the PESEL
    EXPECT_EQ(p.CountryCode, QStringLiteral("PL"));
    EXPECT_TRUE(p.Active);
    // An insert starts the version at 0 and each later save of the record adds one, so the second
    // save below gives 1.
    EXPECT_EQ(p.Version, 0);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(p.CreatedAt, Now);
    EXPECT_EQ(p.ModifiedAt, Now);
    // Empty texts are NULL in the table and empty in the record.
    EXPECT_TRUE(p.SecondName.isEmpty() && p.Nip.isEmpty() && p.Notes.isEmpty());
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT drugie_imie FROM umowa_wykonawca WHERE id = :id"),
                             {{QStringLiteral("id"), p.Id}})
                    .isNull());

    // The clock moves an hour on so that the stamp of the second save differs from the first.
    // Without it the ModifiedAt check would pass even if the update left the old stamp.
    Now = Now.addSecs(3600);
    p.Notes = QStringLiteral("Faktury e-mailem");
    // The address is filled by position. The second value is read back as City and the fourth as
    // Street, so a change in the order of its fields has to be followed here.
    p.Registered = {QStringLiteral("26-600"), QStringLiteral("Radom"), QString(), QStringLiteral("Długa"),
                    QStringLiteral("7"), QString()};
    Repo->SavePerson(p, QStringLiteral("płace"));
    EXPECT_EQ(p.Version, 1);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(p.ModifiedBy, Q("płace"));
    EXPECT_EQ(p.ModifiedAt, Now);
    TContractPerson back;
    ASSERT_TRUE(Repo->FindPerson(p.Id, back));
    EXPECT_EQ(back.Registered.City, QStringLiteral("Radom"));
    EXPECT_EQ(back.Registered.Street, Q("Długa"));
    EXPECT_EQ(back.Notes, QStringLiteral("Faktury e-mailem"));
    // back still holds Jan from the read above. A failed find must clear the record as well as
    // return false, hence the Id of 0 expected next.
    EXPECT_FALSE(Repo->FindPerson(p.Id + 50, back));
    EXPECT_EQ(back.Id, 0);
}

// The rule is tried three ways: the same PESEL in one company is refused, in another company it is
// accepted, and a person saved again does not clash with himself.
TEST_F(PersonStorage, PeselIsUniqueWithinTheCompany)
{
    TContractPerson jan = AddPerson("Jan", "Nowak");
    // The clash relies on AddPerson giving Jan this same birth date and serial number when none
    // are passed. Change those defaults and the two PESELs differ, so nothing is refused.
    TContractPerson twin = MakePerson("Adam", "Lis", QDate(1995, 5, 10), 1234);
    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->SavePerson(twin, QStringLiteral("kadry")); },
        Q("Wykonawca z PESEL-em %1 jest już w kartotece (Nowak Jan).").arg(jan.Pesel));
    EXPECT_EQ(Snapshot(), before);
    // The very record that was refused is used again. With nothing but the company changed it must
    // go in as a new person, so the refusal comes from the PESEL within one company.
    twin.CompanyId = OtherCompanyId;
    Repo->SavePerson(twin, QStringLiteral("kadry"));
    EXPECT_NE(twin.Id, 0);
    // Its own row does not count.
    jan.Phone = QStringLiteral("600 100 200");
    Repo->SavePerson(jan, QStringLiteral("kadry"));
    EXPECT_EQ(jan.Version, 1);
}

// Names, addresses and notes go into the KEDU and PIT files: a character XML
// 1.0 cannot hold is refused with the field named, as typed (a vertical tab
// is not quietly turned into a space), and nothing is written.
TEST_F(PersonStorage, CharactersXmlCannotHoldAreRefusedNamingTheField)
{
    // Change puts the forbidden character into one field of whichever person it gets, so one case
    // serves both a new person and a stored one.
    struct Case {
        const char* Title;
        std::function<void(TContractPerson&)> Change;
        QString Message;
    };
    const auto message = [](const char* caption, const char* code) {
        return Q("Pole „%1” zawiera znak, którego nie można zapisać w plikach deklaracji (kod %2) - usuń go.")
            .arg(Q(caption), Q(code));
    };
    // The NUL and the lone surrogate are joined in as QChar, because a C string ends at its first
    // NUL and a literal may not name a surrogate. The last case has the tab at the very end of the
    // text, where trimming would drop it unseen, so the check has to come before the trimming.
    const QList<Case> cases{
        {"pionowy tabulator w nazwisku", [](TContractPerson& p) { p.LastName = Q("Kowal\u000Bski"); },
         message("Nazwisko", "U+000B")},
        {"NUL w imieniu", [](TContractPerson& p) { p.FirstName = Q("Jan") + QChar(0) + Q("ek"); }, message("Imię", "U+0000")},
        {"U+FFFE w ulicy", [](TContractPerson& p) { p.Street = Q("Lipowa\uFFFE"); }, message("Ulica", "U+FFFE")},
        {"samotny surogat w miejscowości", [](TContractPerson& p) { p.City = Q("Rad") + QChar(0xDC00) + Q("om"); },
         message("Miejscowość", "U+DC00")},
        {"znak sterujący w uwagach", [](TContractPerson& p) { p.Notes = Q("uwaga\u001B[0m"); }, message("Uwagi", "U+001B")},
        {"pionowy tabulator na końcu adresu zameldowania",
         [](TContractPerson& p) { p.Registered.Street = Q("Długa\u000B"); },
         message("Ulica adresu zameldowania", "U+000B")},
    };
    TContractPerson stored = AddPerson("Jan", "Nowak");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // The snapshot is taken anew for each case and compared after both refusals, so a write by
        // either the insert or the update is caught in the case that made it.
        const QString before = Snapshot();
        TContractPerson fresh = MakePerson("Adam", "Lis", QDate(1990, 1, 1), 2345);
        c.Change(fresh);
        ExpectErrorMessage<ECivilContractError>([&] { Repo->SavePerson(fresh, QStringLiteral("kadry")); }, c.Message);
        // The bad character goes into a copy. stored stays as it is in the database and can still
        // be saved after the loop.
        TContractPerson changed = stored;
        c.Change(changed);
        ExpectErrorMessage<ECivilContractError>([&] { Repo->SavePerson(changed, QStringLiteral("kadry")); }, c.Message);
        EXPECT_EQ(Snapshot(), before);
    }
    // Tabs and line breaks in the notes, Polish letters and characters beyond
    // the BMP are kept.
    stored.Notes = Q("wiersz 1\r\nwiersz 2\tkoniec 😀");
    stored.LastName = Q("Źdźbło-Żółć");
    Repo->SavePerson(stored, QStringLiteral("kadry"));
    EXPECT_EQ(stored.Notes, Q("wiersz 1\r\nwiersz 2\tkoniec 😀"));
    EXPECT_EQ(stored.LastName, Q("Źdźbło-Żółć"));
}

// Both kinds of write name the missing company in the same sentence. Building the person or the
// settings for company 999 raises nothing; the refusal comes from the save.
TEST_F(PersonStorage, WritesForAMissingCompanyAreRefusedBeforeAnyStatement)
{
    TContractPerson p = MakePerson("Jan", "Nowak", QDate(1995, 5, 10), 1234, 999);
    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SavePerson(p, QStringLiteral("kadry")); },
                                            QStringLiteral("Nie znaleziono firmy (id 999)."));
    TContractPayerSettings s = NewContractPayerSettings(999);
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SavePayerSettings(s, QStringLiteral("kadry")); },
                                            QStringLiteral("Nie znaleziono firmy (id 999)."));
    EXPECT_EQ(Snapshot(), before);
}

// Ł is a letter of its own between L and M. Ordered by character code, Łaski would come after
// Zięba; with Ł read as L, it would come before Lis. Case is ignored, so "nowak jan" and "Nowak
// Jan" are equal and the lower id goes first.
TEST_F(PersonStorage, ListedByLastAndFirstNameInPolishOrderEqualNamesById)
{
    const qint32 a = AddPerson("jan", "nowak", QDate(1980, 1, 1), 1).Id;
    const qint32 b = AddPerson("Jan", "Nowak", QDate(1980, 1, 2), 2).Id;
    const qint32 lis = AddPerson("Ewa", "Lis", QDate(1980, 1, 3), 3).Id;
    const qint32 laski = AddPerson("Adam", "Łaski", QDate(1980, 1, 4), 4).Id;
    const qint32 zieba = AddPerson("Olga", "Zięba", QDate(1980, 1, 5), 5).Id;
    // A third Jan Nowak, switched off. He must be missing from the list of active persons and, in
    // the full list, stand after the two others by his id.
    TContractPerson gone = MakePerson("Jan", "Nowak", QDate(1980, 1, 6), 6);
    gone.Active = false;
    Repo->SavePerson(gone, QStringLiteral("kadry"));
    // A person of the other company, who must appear in neither list.
    AddPerson("Piotr", "Adamski", QDate(1980, 1, 7), 7, OtherCompanyId);

    // Keeps the order of the list, so comparing the ids checks the order as well as who is in it.
    auto ids = [](const TContractPersons& list) {
        QList<qint32> r;
        for (const TContractPerson& p : list)
            r << p.Id;
        return r;
    };
    EXPECT_EQ(ids(Repo->GetPersons(CompanyId, false)), (QList<qint32>{lis, laski, a, b, zieba}));
    EXPECT_EQ(ids(Repo->GetPersons(CompanyId, true)), (QList<qint32>{lis, laski, a, b, gone.Id, zieba}));

    // The batched read gives the same persons in the same order, each with
    // the statement in force on the day.
    AddStatement(b, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
    // Starts the day after the one asked about below, so the batched read must pass it over and
    // take the January statement.
    AddStatement(b, QDate(2025, 6, 1), [](TPersonStatement& s) { s.Student = true; });
    const TPersonsWithStatements withStatements = Repo->GetPersonsWithStatements(CompanyId, true, QDate(2025, 5, 31));
    ASSERT_EQ(withStatements.size(), 6);
    // The batched read is held against StatementOn person by person. That covers those without a
    // statement too, for whom both must give an empty one with Id 0.
    for (qsizetype i = 0; i < withStatements.size(); ++i) {
        const TPersonWithStatement& item = withStatements[i];
        EXPECT_EQ(item.Person.Id, ids(Repo->GetPersons(CompanyId, true))[i]);
        const TPersonStatement expected = Repo->StatementOn(item.Person.Id, QDate(2025, 5, 31));
        EXPECT_EQ(item.Statement.Id, expected.Id);
        EXPECT_EQ(item.Statement.Pit2, expected.Pit2);
        EXPECT_EQ(item.Statement.ValidFrom, expected.ValidFrom);
    }
    // Index 3 is b in the order lis, laski, a, b. The inactive person comes after b, so the index
    // is the same in the shorter list below, where the June statement is in force from its first
    // day.
    EXPECT_EQ(withStatements[3].Statement.Pit2, TPit2Fraction::p2Twelfth);
    EXPECT_EQ(Repo->GetPersonsWithStatements(CompanyId, false, QDate(2025, 6, 1))[3].Statement.Student, true);
}

// Two different refusals: contracts are found by the repository itself, while other uses are
// reported by the hook. Each has its own sentence, and neither attempt may change the data.
TEST_F(PersonStorage, DeleteIsRefusedWhileSomethingUsesThePerson)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    AddContract(jan, QStringLiteral("UZ/1/2025"));
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    AddStatement(ewa.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Student = true; });
    const TContractPerson olga = AddPerson("Olga", "Zięba", QDate(1991, 3, 4), 3333);

    const QString before = Snapshot();
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->DeletePerson(jan.Id); },
        QStringLiteral("Wykonawca Jan Nowak ma umowy - nie można go usunąć (można go wyłączyć)."));
    QList<qint32> asked;
    // The text the hook returns becomes part of the refusal, as in "ma umowy o pracę"; an empty
    // text lets the deletion go on. The hook is set after Jan's refusal, so he is not among the
    // ids asked about.
    Repo->SetPersonUsage([&](qint32 id) {
        asked << id;
        return id == olga.Id ? Q("umowy o pracę") : QString();
    });
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->DeletePerson(olga.Id); },
        Q("Osoba Olga Zięba ma umowy o pracę - nie można jej usunąć (można ją wyłączyć)."));
    EXPECT_EQ(Snapshot(), before);

    // Statements go with the person.
    Repo->DeletePerson(ewa.Id);
    // Ewa was asked about as well, and the empty answer let her go although she had a statement.
    EXPECT_EQ(asked, (QList<qint32>{olga.Id, ewa.Id}));
    TContractPerson gone;
    EXPECT_FALSE(Repo->FindPerson(ewa.Id, gone));
    EXPECT_TRUE(Repo->GetStatements(ewa.Id).isEmpty());
    Repo->DeletePerson(ewa.Id);  // gone: nothing happens
}

TEST_F(PersonStorage, StatementInForceOnADay)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    // With no statement in force the result is an empty record with Id 0, not an error.
    EXPECT_EQ(Repo->StatementOn(jan.Id, QDate(2025, 1, 1)).Id, 0);
    AddStatement(jan.Id, QDate(2025, 3, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
    AddStatement(jan.Id, QDate(2025, 6, 1), [](TPersonStatement& s) { s.Relief = TTaxRelief::trFamily; });
    // A second statement for the same day does not replace the first: both rows stay, three in
    // all, and the later one counts.
    AddStatement(jan.Id, QDate(2025, 6, 1), [](TPersonStatement& s) {
        s.Relief = TTaxRelief::trReturn;
        s.Notes = QStringLiteral("  poprawione ");
    });
    const TPersonStatements all = Repo->GetStatements(jan.Id);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].Relief, TTaxRelief::trReturn);  // newest first, on one day the higher id first
    EXPECT_EQ(all[0].Notes, QStringLiteral("poprawione"));
    EXPECT_EQ(all[0].CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(all[0].CreatedAt, Now);
    EXPECT_EQ(all[2].ValidFrom, QDate(2025, 3, 1));

    EXPECT_EQ(Repo->StatementOn(jan.Id, QDate(2025, 2, 28)).Id, 0);
    // A statement holds from its first day until the day before the next one starts: nothing on 28
    // February, the March one from 1 March to 31 May, the June one from 1 June.
    EXPECT_EQ(Repo->StatementOn(jan.Id, QDate(2025, 3, 1)).Pit2, TPit2Fraction::p2Twelfth);
    EXPECT_EQ(Repo->StatementOn(jan.Id, QDate(2025, 5, 31)).Pit2, TPit2Fraction::p2Twelfth);
    EXPECT_EQ(Repo->StatementOn(jan.Id, QDate(2025, 6, 1)).Relief, TTaxRelief::trReturn);
    EXPECT_TRUE(Repo->GetStatements(jan.Id + 99).isEmpty());

    // Each of the two bad statements has a single fault, so the sentence shows which check refused
    // it: this one is dated but its person does not exist, the next has a person but no date.
    TPersonStatement orphan;
    orphan.PersonId = jan.Id + 99;
    orphan.ValidFrom = QDate(2025, 1, 1);
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveStatement(orphan, QStringLiteral("kadry")); },
                                            Q("Nie znaleziono wykonawcy oświadczenia."));
    TPersonStatement undated;
    undated.PersonId = jan.Id;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveStatement(undated, QStringLiteral("kadry")); },
                                            Q("Podaj datę, od której obowiązuje oświadczenie."));
}

// Every draft bill whose figures were overwritten in the table shows
// whether a change recalculated it: a recalculation writes the figures back.
class StatementRecalculation : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        // A fatal failure in the base SetUp ends that function alone. Without this return the
        // lines below would go on with a database that may not be ready.
        if (HasFatalFailure())
            return;
        RatesAlsoFrom(QDate(2024, 1, 1));
        Jan = AddPerson("Jan", "Nowak");
        const TCivilContract c = AddContract(Jan, QStringLiteral("UZ/1/2024"), "3000", TContractKind::ckMandate,
                                             QDate(2024, 1, 2));
        // The tests pick bills by their place here: Bills[2] is February 2025 and Bills[3] is
        // March 2025. The dates run from before the earliest statement used to the year after
        // next, so both ends of a recalculation show.
        for (const QDate& day : {QDate(2024, 10, 31), QDate(2024, 11, 30), QDate(2025, 2, 28), QDate(2025, 3, 31),
                                 QDate(2025, 6, 30), QDate(2026, 1, 31), QDate(2027, 1, 31)})
            Bills << AddBill(c, QStringLiteral("R/%1/%2").arg(day.month()).arg(day.year()), day).Id;
        // Records each call of the hook with the person and the day it was given. One test puts a
        // refusing hook in its place.
        Repo->SetStatementChanged([this](qint32 person, const QDate& day) { Reported << qMakePair(person, day); });
    }

    // Sets the net amount of every bill to 1, which no recalculation of a 3000 bill gives. It has
    // to be called again before each change, or bills recalculated earlier would be counted once
    // more.
    void Tamper() { Db->ExecSQL(QStringLiteral("UPDATE umowa_rachunek SET do_wyplaty = 1")); }

    // The payment dates of the bills a change recalculated.
    QList<QDate> Recalculated()
    {
        // Goes through the bills in the order they were added, which is by payment date, so the
        // result can be compared with a list of dates.
        QList<QDate> days;
        for (qint32 id : Bills) {
            const TContractBill b = StoredBill(id);
            if (b.Net != M("1"))
                days << b.PaymentDate;
        }
        return days;
    }

    TContractPerson Jan;
    QList<qint32> Bills;
    QList<QPair<qint32, QDate>> Reported;
};

TEST_F(StatementRecalculation, FromTheEarlierOfTheOldAndNewStartUpToNextYear)
{
    // The same record is saved three times. The first save inserts it and fills in its id, the
    // later ones move its start, and the deletion at the end uses that id.
    TPersonStatement s;
    s.PersonId = Jan.Id;
    s.ValidFrom = QDate(2025, 3, 1);
    Repo->SaveStatement(s, QStringLiteral("kadry"));
    ASSERT_EQ(Reported.size(), 1);
    EXPECT_EQ(Reported.last().second, QDate(2025, 3, 1));

    // Moved from March to June: still from March, and the hook hears March.
    Tamper();
    s.ValidFrom = QDate(2025, 6, 1);
    Repo->SaveStatement(s, QStringLiteral("kadry"));
    // Moving the start from 1 March to 1 June takes the statement away from the bills in between,
    // so they need new figures too. The February bill lies before both dates and the one of 2027
    // beyond next year, and both keep the 1.
    EXPECT_EQ(Recalculated(), (QList<QDate>{QDate(2025, 3, 31), QDate(2025, 6, 30), QDate(2026, 1, 31)}));
    EXPECT_EQ(Reported.last(), qMakePair(Jan.Id, QDate(2025, 3, 1)));

    // Back from June to March: from March too.
    Tamper();
    s.ValidFrom = QDate(2025, 3, 1);
    Repo->SaveStatement(s, QStringLiteral("kadry"));
    EXPECT_EQ(Recalculated(), (QList<QDate>{QDate(2025, 3, 31), QDate(2025, 6, 30), QDate(2026, 1, 31)}));
    EXPECT_EQ(Reported.last().second, QDate(2025, 3, 1));

    // The current year is 2025: a statement of 15 November 2024 recalculates
    // 2024 from November and 2025 and 2026 whole, never 2027.
    Tamper();
    TPersonStatement older;
    older.PersonId = Jan.Id;
    older.ValidFrom = QDate(2024, 11, 15);
    Repo->SaveStatement(older, QStringLiteral("kadry"));
    EXPECT_EQ(Recalculated(), (QList<QDate>{QDate(2024, 11, 30), QDate(2025, 2, 28), QDate(2025, 3, 31),
                                            QDate(2025, 6, 30), QDate(2026, 1, 31)}));

    Tamper();
    // The deleted statement started on 1 March 2025, so the bills from that day on are worked out
    // again, now under the one of November 2024. Earlier bills were not covered by it and stay as
    // they are.
    Repo->DeleteStatement(s.Id);
    EXPECT_EQ(Recalculated(), (QList<QDate>{QDate(2025, 3, 31), QDate(2025, 6, 30), QDate(2026, 1, 31)}));
    EXPECT_EQ(Reported.last(), qMakePair(Jan.Id, QDate(2025, 3, 1)));
    Repo->DeleteStatement(s.Id);  // gone: nothing happens
    // Five changes were reported: the first save, two moves, the older statement and one deletion.
    // Deleting a statement that is already gone does not call the hook.
    EXPECT_EQ(Reported.size(), 5);
}

TEST_F(StatementRecalculation, AStatementChangesTheDraftsItCovers)
{
    const TContractBill march = StoredBill(Bills[3]);
    EXPECT_EQ(march.Net, M("2166.60"));
    // The reduction stored is limited to the advance: 3600 / 12 = 300 is more than 255.60, so
    // 255.60 is recorded and the tax stops at zero.
    AddStatement(Jan.Id, QDate(2025, 3, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
    // 1/12 of 3600 lowers the advance of 255.60 to nothing.
    EXPECT_EQ(StoredBill(Bills[3]).Pit2Reduction, M("255.60"));
    EXPECT_EQ(StoredBill(Bills[3]).Tax, Currency());
    EXPECT_EQ(StoredBill(Bills[3]).Version, march.Version);  // a recalculation keeps the version
    // The February bill is paid on the 28th, the day before the statement starts, so it gets no
    // reduction.
    EXPECT_EQ(StoredBill(Bills[2]).Pit2Reduction, Currency());

    // A hook that refuses rolls the statement back with the recalculation.
    Repo->SetStatementChanged([](qint32, const QDate&) { throw ECivilContractError(QStringLiteral("Odmowa.")); });
    const QString before = Snapshot();
    // This statement would cover the February bill and the later ones. The hook's exception
    // reaches the caller unchanged, and neither the new row nor any recalculated figure may
    // remain.
    ExpectErrorMessage<ECivilContractError>(
        [&] { AddStatement(Jan.Id, QDate(2025, 2, 1), [](TPersonStatement& s) { s.Student = true; }); },
        QStringLiteral("Odmowa."));
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
