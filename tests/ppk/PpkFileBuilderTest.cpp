/*
 * Checks how PPK membership entries turn into registration files and declaration files for one
 * month. The lists are built in memory and passed straight to the static functions of
 * TPpkFileBuilder, so no reader, service or disk takes part. A person's history is a series of
 * dated entries, and what is reported follows from comparing an entry with those before it. A
 * month with nothing to report, or with faulty data, ends in an exception whose text the tests
 * compare. The last test takes the rule for adding a single declaration by itself.
 */
#include "PpkTestData.h"

#include "ppk/uPpkFileBuilder.h"

#include <gtest/gtest.h>

using namespace ppktest;

namespace {

// The defaults are the plain case: 2 % basic and no resignation, which calls for no declaration on
// joining. Several entries with one person number form that person's history, and a resignation
// dated on the entry's first day means the entry never brought a contribution.
TPpkMember Entry(qint32 id, qint32 person, QDate from, Currency basic = Amt(2), QDate resign = {})
{
    TPpkMember m = NewPpkMember(1, person, from);
    m.Id = id;
    m.EmployeeBasic = basic;
    m.ResignDate = resign;
    return m;
}

TEmploymentContract Contract(qint32 person, QDate start)
{
    TEmploymentContract c;
    c.PersonId = person;
    c.StartDate = start;
    return c;
}

// Catches only EPpkFileError; another exception type ends the test as a failure. When nothing is
// thrown the returned text matches none of the expected messages, so a missing error shows up in
// the comparison.
QString Message(const std::function<void()>& build)
{
    try {
        build();
    } catch (const EPpkFileError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

struct Declared {
    QString kind;
    QDate date;
    Currency percent;
};

// Flattens files, declarants and declarations in their order and drops who declared, so it suits
// the tests in which one person declares.
std::vector<Declared> KindsOf(const TPpkDeclarationFiles& files)
{
    std::vector<Declared> out;
    for (const TPpkDeclarationFile& f : files)
        for (const TPpkDeclarant& d : f.Declarants)
            for (const TPpkDeclaration& x : d.Declarations)
                out.push_back({x.Kind, x.Date, x.Percent});
    return out;
}

const QString Alfa = QStringLiteral("Alfa TFI S.A.");

}  // namespace

TEST(PpkRegistrations, WhoIsRegisteredInTheMonth)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffXml)};
    const TEmploymentContracts contracts{Contract(1, QDate(2024, 12, 1)), Contract(2, QDate(2024, 11, 20))};
    // Anna joins with 1.50 instead of 2 and an extra 1.00, which makes two declarations. Her
    // employer's extra is set for her alone at 2.50, so the rate in the settings must not be used
    // for her.
    TPpkMember reduced = Entry(1, 1, QDate(2025, 3, 5), Amt(1, 50));
    reduced.EmployeeExtra = Amt(1);
    reduced.EmployerExtraOwn = true;
    reduced.EmployerExtra = Amt(2, 50);
    // Jan resigned before enrolment in February, then joined in March.
    const TPpkMembers members{reduced, Entry(2, 2, QDate(2025, 2, 3), Amt(2), QDate(2025, 2, 3)),
                              Entry(3, 2, QDate(2025, 3, 20))};
    const TPpkRegistrationFiles files =
        TPpkFileBuilder::Registrations(2025, 3, members, Persons(), settings, contracts, Company());
    ASSERT_EQ(files.size(), 1);
    const TPpkRegistrationFile& f = files[0];
    EXPECT_EQ(f.Institution, Alfa);
    EXPECT_EQ(f.ContractNumber, QStringLiteral("PPK/2019/77"));
    // Jan has two entries but is registered once: the February one ended on the day it began, so
    // 20 March is his first with contributions.
    ASSERT_EQ(f.Registrants.size(), 2);
    // Sorted by name: O'Brien before Żółć.
    EXPECT_EQ(f.Registrants[0].Identity.PersonId, 2);
    EXPECT_TRUE(f.Registrants[0].Declarations.isEmpty());
    EXPECT_EQ(f.Registrants[0].EmployerExtra, Amt(0, 50));  // the settings' rate
    const TPpkRegistrant& anna = f.Registrants[1];
    EXPECT_EQ(anna.ObligationDate, QDate(2025, 3, 5));
    // Taken from her contract's start, not from the day she joined PPK.
    EXPECT_EQ(anna.EmploymentDate, QDate(2024, 12, 1));
    EXPECT_EQ(anna.Email, QStringLiteral("anna@example.pl"));
    EXPECT_EQ(anna.Phone, QStringLiteral("601202303"));
    EXPECT_EQ(anna.Country, QStringLiteral("PL"));
    EXPECT_EQ(anna.PostalCode, QStringLiteral("90-001"));
    EXPECT_EQ(anna.EmployerExtra, Amt(2, 50));
    ASSERT_EQ(anna.Declarations.size(), 2);
    EXPECT_EQ(anna.Declarations[0].Kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"));
    EXPECT_EQ(anna.Declarations[0].Percent, Amt(1, 50));
    EXPECT_EQ(anna.Declarations[0].Date, QDate(2025, 3, 5));
    EXPECT_EQ(anna.Declarations[1].Kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD"));
    // Counts over all registrants: two from Anna and none from Jan, who joined at the plain rates.
    EXPECT_EQ(TPpkRegistrationFileHelper::DeclarationCount(f), 2);

    // Nobody starts in April; February holds only Jan's resignation before enrolment.
    for (int month : {2, 4}) {
        SCOPED_TRACE(month);
        // Anna and Jan still contribute in April, but registration belongs to the month of the
        // first contributing entry. The month is padded to two digits, so 2 gives 2025-02.
        EXPECT_EQ(Message([&] { TPpkFileBuilder::Registrations(2025, month, members, Persons(), settings, contracts,
                                                               Company()); }),
                  QStringLiteral("Brak uczestników z umową o prowadzenie PPK od dnia w miesiącu 2025-%1 (pierwszy wpis "
                                 "z wpłatami) - nie ma kogo zgłosić.").arg(month, 2, 10, QLatin1Char('0')));
    }
}

TEST(PpkRegistrations, InstitutionsPhonesAndRefusals)
{
    // Two participants whose settings name one institution in different case
    // share one file.
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffCsv),
                                    Settings(2, QDate(2025, 3, 10), QStringLiteral("ALFA tfi s.a."), pffCsv)};
    TContractPersons persons = Persons();
    persons[0].Phone = QStringLiteral("0048 601 202 303");
    persons[1].Phone = QStringLiteral("+1 555 0100");
    const TPpkMembers members{Entry(1, 1, QDate(2025, 3, 5)), Entry(2, 2, QDate(2025, 3, 12))};
    const TPpkRegistrationFiles files = TPpkFileBuilder::Registrations(2025, 3, members, persons, settings, {}, Company());
    // Anna's entry falls under the first settings and Jan's, of 12 March, under the second. The
    // names differ only in case, so they must not be split into two files.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].Registrants.size(), 2);
    EXPECT_EQ(files[0].Format, pffCsv);
    // Registrants are sorted by name, so index 1 is Anna, although her entry is first in the
    // input; the 0048 prefix and the spaces are gone.
    EXPECT_EQ(files[0].Registrants[1].Phone, QStringLiteral("601202303"));
    EXPECT_FALSE(files[0].Registrants[0].EmploymentDate.isValid());  // no contract on the day
    // A foreign number does not stop the file: the participant is included without a telephone and
    // a warning says so.
    EXPECT_TRUE(files[0].Warnings.contains(QStringLiteral(
        "Jan \"Kowal\" O'Brien & Syn - numer telefonu nie jest polskim numerem komórkowym (9 cyfr) - w pliku bez "
        "telefonu.")));

    struct Row { const char* phone; const char* number; };
    // Only digits count, and 9 must remain once 48 or 0048 is taken off. "+48 (22) 601 20 30"
    // gives 48226012030 and then 226012030, while "4860120230" leaves the 8 digits 60120230 and so
    // gives an empty text.
    const Row phones[] = {{"601202303", "601202303"}, {"48601202303", "601202303"}, {"+48 (22) 601 20 30", "226012030"},
                          {"0048601202303", "601202303"}, {"60120230", ""}, {"4860120230", ""}, {"", ""}};
    for (const Row& r : phones)
        EXPECT_EQ(PpkPhoneNumber(QString::fromUtf8(r.phone)), QString::fromUtf8(r.number)) << r.phone;

    // Every problem of the month at once.
    TContractPersons broken = Persons();
    // Anna loses her city, and Jan gets a bad postal code and no PESEL; the entries below add
    // person 7, who is not in the list.
    broken[0].City.clear();
    broken[1].PostalCode = QStringLiteral("9000");
    broken[1].Pesel.clear();
    const TPpkMembers three{Entry(1, 1, QDate(2025, 3, 5)), Entry(2, 2, QDate(2025, 3, 12)), Entry(3, 7, QDate(2025, 3, 1))};
    // The settings begin on 10 March, so Anna's entry of 5 March has no institution while Jan's of
    // 12 March has one.
    const TPpkSettingsList late{Settings(1, QDate(2025, 3, 10), Alfa, pffXml)};
    const QStringList lines = Message([&] {
        TPpkFileBuilder::Registrations(2025, 3, three, broken, late, {}, Company());
    }).split(QStringLiteral("\r\n"));
    // One line for Anna, two for Jan and one for person 7. Anna's missing city is not listed, as
    // the missing settings are the only problem reported for her. The assertion also guards the
    // indexing below when the message is shorter.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Anna Żółć - brak ustawień PPK (instytucja finansowa) w dniu 2025-03-05."));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("brak numeru PESEL (cudzoziemiec bez PESEL-u: plik wymaga dokumentu "
                                                 "tożsamości - wpisz uczestnika w serwisie instytucji).")));
    EXPECT_EQ(lines[2], QStringLiteral("Jan \"Kowal\" O'Brien & Syn - adres zamieszkania niepełny (miejscowość, numer "
                                       "domu i kod pocztowy - w Polsce 99-999) - uzupełnij dane osoby."));
    EXPECT_EQ(lines[3], QStringLiteral("Nie znaleziono osoby (id 7) w kartotece."));
}

TEST(PpkDeclarations, ResignationResumptionAndChanges)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffXml)};
    // Anna resigns on 1 February and comes back on 10 March at 1 %, so the second entry is both a
    // resumption and a change of rate.
    const TPpkMembers members{Entry(1, 1, QDate(2025, 1, 1), Amt(2), QDate(2025, 2, 1)),
                              Entry(2, 1, QDate(2025, 3, 10), Amt(1))};
    const auto feb = KindsOf(TPpkFileBuilder::Declarations(2025, 2, members, Persons(), settings, Company()));
    ASSERT_EQ(feb.size(), 1u);
    EXPECT_EQ(feb[0].kind, QStringLiteral("UCZ_REZYGNACJA"));
    // The declaration carries the day of the resignation, not the start of the entry that holds
    // it.
    EXPECT_EQ(feb[0].date, QDate(2025, 2, 1));

    const TPpkDeclarationFiles march = TPpkFileBuilder::Declarations(2025, 3, members, Persons(), settings, Company());
    const auto m = KindsOf(march);
    // The resumption comes before the new rate. The change is measured against the 2 % she paid
    // before resigning.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].kind, QStringLiteral("UCZ_WZNOWIENIE"));
    EXPECT_EQ(m[1].kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"));
    EXPECT_EQ(m[1].date, QDate(2025, 3, 10));
    EXPECT_EQ(m[1].percent, Amt(1));
    EXPECT_EQ(TPpkDeclarationFileHelper::DeclarationCount(march[0]), 2);
    EXPECT_TRUE(march[0].Warnings.isEmpty());

    // Her entry of March still applies in April, but only events dated in the month are declared,
    // so an unchanged state raises the error.
    EXPECT_EQ(Message([&] { TPpkFileBuilder::Declarations(2025, 4, members, Persons(), settings, Company()); }),
              QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu 2025-04 (rezygnacja, wznowienie, zmiana "
                             "wysokości wpłat) - nie ma czego zgłaszać."));
}

TEST(PpkDeclarations, TwoChangesOfOneKindKeepTheLaterWithAWarning)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffXml)};
    TPpkMember extra = Entry(4, 1, QDate(2025, 5, 20), Amt(1, 50));
    extra.EmployeeExtra = Amt(0, 75);
    // The basic rate goes from 2 to 1 on 5 May and to 1.50 on 12 May. The entry of 20 May keeps
    // 1.50 and adds an extra 0.75, so it changes only the extra rate.
    const TPpkMembers members{Entry(1, 1, QDate(2025, 1, 1)), Entry(2, 1, QDate(2025, 5, 5), Amt(1)),
                              Entry(3, 1, QDate(2025, 5, 12), Amt(1, 50)), extra};
    const TPpkDeclarationFiles files = TPpkFileBuilder::Declarations(2025, 5, members, Persons(), settings, Company());
    const auto d = KindsOf(files);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"));
    // The date stays 12 May: the entry of 20 May repeats the same basic rate and must not count as
    // another change.
    EXPECT_EQ(d[0].date, QDate(2025, 5, 12));
    EXPECT_EQ(d[0].percent, Amt(1, 50));
    EXPECT_EQ(d[1].kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD"));
    EXPECT_EQ(d[1].date, QDate(2025, 5, 20));
    // One warning, for the two basic changes; the extra rate was declared once and is of another
    // kind.
    ASSERT_EQ(files[0].Warnings.size(), 1);
    EXPECT_EQ(files[0].Warnings[0], QStringLiteral("Anna Żółć - kilka deklaracji tego samego rodzaju w miesiącu: w pliku "
                                                   "ostatnia (standard - jeden rodzaj raz na uczestnika w pliku)."));
}

TEST(PpkDeclarations, AutomaticReenrolment)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffXml)};
    TContractPersons persons = Persons();
    // Registered and resigned on 10 March 2025: re-enrolled on 1 April 2027.
    const TPpkMembers resigned{Entry(1, 1, QDate(2024, 6, 1), Amt(2), QDate(2025, 3, 10))};
    // No entry is dated 2027. The builder works out the re-enrolment from the resignation of 2025
    // alone and gives it a kind of its own, different from a resumption the participant asks for.
    const auto april = KindsOf(TPpkFileBuilder::Declarations(2027, 4, resigned, persons, settings, Company()));
    ASSERT_EQ(april.size(), 1u);
    EXPECT_EQ(april[0].kind, QStringLiteral("UCZ_WZNOWIENIE_4"));
    EXPECT_EQ(april[0].date, QDate(2027, 4, 1));

    // 55 or more on that day: no re-enrolment, nothing to declare.
    persons[0].BirthDate = QDate(1972, 4, 1);
    // Born on 1 April 1972, she turns 55 on 1 April 2027 itself, so this is the exact limit: that
    // birthday already rules her out.
    EXPECT_TRUE(Message([&] { TPpkFileBuilder::Declarations(2027, 4, resigned, persons, settings, Company()); })
                    .startsWith(QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu 2027-04")));

    // A resignation before enrolment: never registered, so a note instead of
    // a declaration; with another participant's declaration the note rides on
    // the first file.
    const TPpkMembers never{Entry(1, 1, QDate(2025, 3, 10), Amt(2), QDate(2025, 3, 10))};
    const QStringList lines =
        Message([&] { TPpkFileBuilder::Declarations(2027, 4, never, Persons(), settings, Company()); })
            .split(QStringLiteral("\r\n"));
    // The first line says that there is nothing to declare and the second is the note about Anna.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("Anna Żółć - ponowne wpłaty z mocy ustawy od 2027-04-01 po deklaracji rezygnacji "
                                       "przed zapisem: uczestnik niezgłoszony - zgłoś go w serwisie instytucji."));
    TPpkMembers both = never;
    // Jan starts at 2 % in January 2027 and goes down to 1 % on 2 April, which gives the month its
    // one real declaration.
    both << Entry(5, 2, QDate(2027, 1, 1)) << Entry(6, 2, QDate(2027, 4, 2), Amt(1));
    const TPpkDeclarationFiles files = TPpkFileBuilder::Declarations(2027, 4, both, Persons(), settings, Company());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].Declarants.size(), 1);
    // Anna is no declarant in this file, yet her note is carried in its warnings, word for word as
    // in the error above.
    EXPECT_EQ(files[0].Warnings, QStringList{lines[1]});
}

TEST(PpkDeclarations, ResignationAsItsOwnEntryAndSorting)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffCsv)};
    // Jan contributes from January and records his resignation of 6 March
    // as an entry of its own; Anna changes her rate the same month.
    const TPpkMembers members{Entry(1, 2, QDate(2025, 1, 1)), Entry(2, 2, QDate(2025, 3, 6), Amt(2), QDate(2025, 3, 6)),
                              Entry(3, 1, QDate(2025, 1, 1)), Entry(4, 1, QDate(2025, 3, 1), Amt(0, 50))};
    const TPpkDeclarationFiles files = TPpkFileBuilder::Declarations(2025, 3, members, Persons(), settings, Company());
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].Declarants.size(), 2);
    EXPECT_EQ(files[0].Declarants[0].Identity.LastName, QStringLiteral("O'Brien & Syn"));
    // Jan's entry begins and ends on 6 March, like a resignation before enrolment. As he has
    // contributed since January, it counts here as an ordinary resignation.
    EXPECT_EQ(files[0].Declarants[0].Declarations[0].Kind, QStringLiteral("UCZ_REZYGNACJA"));
    EXPECT_EQ(files[0].Declarants[1].Identity.LastName, QStringLiteral("Żółć"));
    EXPECT_EQ(files[0].Format, pffCsv);
    // Spaces and dots in the institution's name turn into single underscores, with none left at
    // the end: "Alfa TFI S.A." gives Alfa_TFI_S_A.
    EXPECT_EQ(TPpkDeclarationFileHelper::FileName(files[0]), QStringLiteral("PPK_deklaracje_2025-03_Alfa_TFI_S_A.csv"));
    // Each person appears once, in the order of the first entry, not sorted by number.
    EXPECT_EQ(PpkMemberPersonIds(members), (QList<qint32>{2, 1}));
}

TEST(PpkDeclarations, AddDeclarationRule)
{
    TPpkDeclarations list;
    bool duplicate = false;
    // 28 February is one day before the month, so the call must leave the list as it is.
    AddPpkDeclaration(list, 2025, 3, QDate(2025, 2, 28), QStringLiteral("UCZ_REZYGNACJA"), {}, duplicate);
    EXPECT_TRUE(list.isEmpty());
    AddPpkDeclaration(list, 2025, 3, QDate(2025, 3, 20), QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"), Amt(1), duplicate);
    // Same kind, day and rate as the one held: it is neither added again nor reported as a
    // duplicate.
    AddPpkDeclaration(list, 2025, 3, QDate(2025, 3, 20), QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"), Amt(1), duplicate);
    EXPECT_FALSE(duplicate);
    // A second declaration of the kind with another date and rate sets the flag, whichever of the
    // two is kept.
    AddPpkDeclaration(list, 2025, 3, QDate(2025, 3, 2), QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"), Amt(1, 50), duplicate);
    EXPECT_TRUE(duplicate);  // an earlier one does not replace the held one
    ASSERT_EQ(list.size(), 1);
    // The rate of 20 March stays at 1.00, and the 1.50 of 2 March is dropped.
    EXPECT_EQ(list[0].Percent, Amt(1));
}
