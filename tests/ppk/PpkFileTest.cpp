/*
 * Checks how a month of payroll lines becomes a contribution file: the identity taken from a
 * person, the file names, the sums per participant and the refusals. A test lists its lines,
 * MonthOf groups them by institution, and BuildPpkContributionFile takes one group by index
 * together with the persons, the settings and the company. The result is then compared field by
 * field. When the builder refuses, ErrorLines turns its exception into a list of problems.
 */
#include "PpkTestData.h"

#include <gtest/gtest.h>

using namespace ppktest;

namespace {

// The lines go through AddLine one by one because it does the grouping that the tests later
// address by index. Year and month are fixed, so payment dates should lie in March 2025.
TPpkMonth MonthOf(const TPpkMonthLines& lines)
{
    TPpkMonth m;
    m.Year = 2025;
    m.Month = 3;
    for (const TPpkMonthLine& l : lines)
        TPpkMonthHelper::AddLine(m, l);
    return m;
}

// The builder puts all its problems into one message, separated by CR LF, and each becomes one
// entry here. When nothing is thrown the test is marked as failed but goes on with an empty list,
// so a caller must assert the size before indexing. Exceptions of other types pass through.
QStringList ErrorLines(const std::function<void()>& build)
{
    try {
        build();
    } catch (const EPpkFileError& e) {
        return e.message().split(QStringLiteral("\r\n"));
    }
    ADD_FAILURE() << "no EPpkFileError";
    return {};
}

const QString Alfa = QStringLiteral("Alfa TFI S.A.");

}  // namespace

TEST(PpkIdentity, CountryCodesOfCitizenship)
{
    struct Row { const char* text; const char* code; };
    // A blank text counts as Polish, while a text that is not recognised gives an empty code, so
    // the two cases stay distinct. Letter case and outer spaces do not matter, and a two-letter
    // code is accepted as it is, but "d1" is not.
    const Row rows[] = {
        {"ukraińskie", "UA"}, {"de", "DE"},       {"Polska", "PL"},   {"", "PL"},          {"  ", "PL"},
        {"kanadyjskie", ""},  {"BIAŁORUSKIE", "BY"}, {"łotewskie", "LV"}, {"chińskie", "CN"}, {"Indyjskie", "IN"},
        {"d1", ""},           {"polskie ", "PL"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(PpkCountryCode(QString::fromUtf8(r.text)), QString::fromUtf8(r.code));
    }
}

TEST(PpkIdentity, FromPersonAndChecks)
{
    TContractPerson p = Persons()[0];
    // 62 characters go in and 50 must come out, the limit for a first name.
    p.FirstName = QStringLiteral("  ") + QString(60, QLatin1Char('A'));
    p.Citizenship = QStringLiteral("kanadyjskie");
    const TPpkIdentity id = TPpkIdentity::FromPerson(p);
    EXPECT_EQ(id.FirstName.size(), 50);
    // The person holds "900101 00029"; the space has to be gone from the identity.
    EXPECT_EQ(id.Pesel, QStringLiteral("90010100029"));
    // The tenth digit of a PESEL tells the sex: it is 2 here, and even means female. Jan's number
    // has 5 there, so he gets "M" at the end of this test.
    EXPECT_TRUE(id.Female);
    EXPECT_EQ(PpkSexCode(id), QStringLiteral("K"));
    QStringList errors, warnings;
    CheckPpkIdentity(id, p.Citizenship, errors, warnings);
    // With a PESEL present an unknown citizenship is only a warning, because the number already
    // identifies the person.
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], id.FullName() + QStringLiteral(" - nie rozpoznano kodu kraju obywatelstwa „kanadyjskie” "
                                                          "(w pliku bez OBYW - identyfikacja po PESEL-u)."));

    TPpkIdentity noPesel = TPpkIdentity::FromPerson(Persons()[1]);
    noPesel.Pesel.clear();
    // Without a PESEL the code is left empty rather than taken from the Female flag, which would
    // otherwise make everyone without a number look male or female by default.
    EXPECT_TRUE(PpkSexCode(noPesel).isEmpty());
    errors.clear();
    CheckPpkIdentity(noPesel, QString(), errors, warnings);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - brak numeru PESEL (cudzoziemiec bez PESEL-u: plik wymaga "
                                                  "dokumentu tożsamości - wpisz uczestnika w serwisie instytucji).")));
    EXPECT_EQ(PpkSexCode(TPpkIdentity::FromPerson(Persons()[1])), QStringLiteral("M"));
}

TEST(PpkFileNames, NamesAndTheirLimit)
{
    // Each run of spaces and punctuation becomes one underscore, and none is left before the
    // extension: "S.A." ends as "S_A".
    EXPECT_EQ(PpkFileName(QStringLiteral("skladka"), 2025, 3, Alfa, QStringLiteral(".PPK")),
              QStringLiteral("PPK_skladka_2025-03_Alfa_TFI_S_A.PPK"));
    // An institution made only of separators adds nothing, not even the underscore after the
    // month.
    EXPECT_EQ(PpkFileName(QStringLiteral("deklaracje"), 2025, 3, QStringLiteral(" .,-; "), QStringLiteral(".csv")),
              QStringLiteral("PPK_deklaracje_2025-03.csv"));
    // Polish letters stay in the name, and the dash with its two spaces gives a single underscore.
    EXPECT_EQ(PpkFileName(QStringLiteral("skladka"), 2025, 3, QStringLiteral("Łódzki Fundusz – Zdrój"),
                          QStringLiteral(".csv")),
              QStringLiteral("PPK_skladka_2025-03_Łódzki_Fundusz_Zdrój.csv"));
    // A long name is cut to 80 characters with the extension; the cut never
    // leaves an underscore at the end.
    const QString longName = PpkFileName(QStringLiteral("skladka"), 2025, 3, QString(200, QLatin1Char('X')),
                                         QStringLiteral(".PPK"));
    // The extension takes 4 of the 80 characters and the prefix 20, which leaves room for 56 of
    // the 200 letters.
    EXPECT_EQ(longName.size(), 80);
    EXPECT_TRUE(longName.endsWith(QStringLiteral("XXX.PPK")));
    // "PPK_skladka_2025-03_" is 20 characters; an underscore falls at 76.
    const QString cut = PpkFileName(QStringLiteral("skladka"), 2025, 3,
                                    QString(55, QLatin1Char('A')) + QStringLiteral(" B"), QStringLiteral(".PPK"));
    // The stem may have 76 characters: 20 of prefix, 55 letters and the underscore. Dropping that
    // underscore makes the whole name 79 characters long, one under the limit.
    EXPECT_EQ(cut, QStringLiteral("PPK_skladka_2025-03_") + QString(55, QLatin1Char('A')) + QStringLiteral(".PPK"));
    EXPECT_EQ(PpkPeriodText(2025, 3), QStringLiteral("2025-03"));
}

TEST(PpkContributionFile, SumsReducedDraftsAndSettings)
{
    // The second entry spells the institution in another letter case and must still match the
    // lines of Alfa. Both its format and its contract number differ from the first, so the checks
    // below show which one was used.
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffCsv, QStringLiteral("OLD")),
                                    Settings(2, QDate(2025, 3, 15), QStringLiteral("ALFA tfi s.a."), pffXml)};
    const TPpkMonth month = MonthOf({
        Line(1, QStringLiteral("Żółć Anna"), QDate(2025, 3, 10), true, Alfa, Amt(4000), Amt(80)),
        Line(1, QStringLiteral("Żółć Anna"), QDate(2025, 3, 20), true, Alfa, Amt(1000), Amt(5)),  // reduced
        Line(2, QStringLiteral("O'Brien Jan"), QDate(2025, 3, 20), false, Alfa, Amt(3000), Amt(60)),
        Line(2, QStringLiteral("O'Brien Jan"), QDate(2025, 3, 12), true, Alfa, Amt(3000), Amt(60), Amt(30), Amt(15)),
        Line(3, QStringLiteral("Inna"), QDate(2025, 3, 25), true, QStringLiteral("Beta"), Amt(3000), Amt(60)),
    });
    // Alfa and Beta. The Beta line is paid on 25 March, later than any in Alfa, and must not
    // influence the file of group 0.
    ASSERT_EQ(month.Groups.size(), 2);
    const TPpkFile f = BuildPpkContributionFile(month, 0, Persons(), settings, Company());
    // The company's NIP is stored as "PL 526-000-12-46"; the file gets the digits only.
    EXPECT_EQ(f.Nip, QStringLiteral("5260001246"));
    EXPECT_EQ(f.Regon, QStringLiteral("012345678"));
    EXPECT_EQ(f.Institution, Alfa);
    ASSERT_EQ(f.Participants.size(), 2);
    EXPECT_EQ(f.Participants[0].Identity.LastName, QStringLiteral("Żółć"));
    // Both approved lines of Anna are added up: 80 + 5 from the employee, and 1.5% of 4000 and of
    // 1000, 60 + 15, from the employer.
    EXPECT_EQ(f.Participants[0].EmployeeBasic, Amt(85));
    EXPECT_EQ(f.Participants[0].EmployerBasic, Amt(75));
    // One reduced line is enough to mark the whole month: 5 on a base of 1000 is 0.5%, against 2%
    // in her other line.
    EXPECT_TRUE(f.Participants[0].Reduced);
    EXPECT_FALSE(f.Participants[1].Reduced);
    EXPECT_EQ(f.Participants[1].EmployeeExtra, Amt(30));
    // 310 in all. Jan's draft line is left out of the sums and only counted in Drafts.
    EXPECT_EQ(TPpkFileHelper::Total(f), Amt(85 + 75 + 60 + 30 + 45 + 15));
    EXPECT_EQ(f.Drafts, 1);
    // The settings of the latest approved payment (20 March) give the number
    // and the format.
    EXPECT_EQ(f.ContractNumber, QStringLiteral("PPK/2019/77"));
    EXPECT_EQ(f.Format, pffXml);
    // Warnings: the Ukrainian citizenship is recognised, so only the drafts.
    ASSERT_EQ(f.Warnings.size(), 1);
    EXPECT_EQ(f.Warnings[0], QStringLiteral("Pominięto pozycje list i rachunki robocze: 1 - po zatwierdzeniu zapisz "
                                            "plik ponownie."));
    EXPECT_EQ(TPpkFileHelper::FileName(f), QStringLiteral("PPK_skladka_2025-03_Alfa_TFI_S_A.PPK"));
}

TEST(PpkContributionFile, Refusals)
{
    const TPpkSettingsList settings{Settings(1, QDate(2024, 1, 1), Alfa, pffXml)};
    const TPpkMonth drafts = MonthOf({Line(1, {}, QDate(2025, 3, 10), false, Alfa, Amt(1000), Amt(20)),
                                      Line(2, {}, QDate(2025, 3, 10), false, Alfa, Amt(1000), Amt(20))});
    EXPECT_EQ(ErrorLines([&] { BuildPpkContributionFile(drafts, 0, Persons(), settings, Company()); }),
              QStringList{QStringLiteral("Brak wpłat z list płac i rachunków zatwierdzonych (pozycji roboczych: 2) - "
                                         "zatwierdź listy przed zapisem pliku.")});
    // Both lines belong to Alfa, so there is no group 1; an index without a group is refused with
    // a message of its own.
    EXPECT_EQ(ErrorLines([&] { BuildPpkContributionFile(drafts, 1, Persons(), settings, Company()); }),
              QStringList{QStringLiteral("Brak wpłat PPK do zapisania w pliku za ten miesiąc.")});

    // Every problem of the file at once, the employer's first.
    TCompany noIds = Company();
    noIds.Nip.clear();
    // A REGON without a single digit counts as missing, just like the empty NIP.
    noIds.Regon = QStringLiteral(" - ");
    TContractPersons persons = Persons();
    persons[1].Pesel = QStringLiteral("brak");
    const TPpkMonth month = MonthOf({
        Line(1, {}, QDate(2025, 3, 10), true, Alfa, Amt(1000), Amt(20)),
        Line(1, {}, QDate(2025, 3, 11), true, Alfa, Amt(0), -Amt(30)),  // refund of an overpayment
        Line(2, {}, QDate(2025, 3, 10), true, Alfa, Amt(1000), Amt(20)),
        Line(9, {}, QDate(2025, 3, 10), true, Alfa, Amt(1000), Amt(20)),
    });
    const QStringList lines = ErrorLines([&] { BuildPpkContributionFile(month, 0, persons, settings, noIds); });
    // Anna's month sums to 20 - 30 = -10, Jan's PESEL has no digits and person 9 is not in the
    // list. With the employer's problem that makes four lines.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Firma bez NIP-u i REGON-u - uzupełnij dane firmy (identyfikacja pracodawcy w "
                                       "pliku)."));
    EXPECT_EQ(lines[1], QStringLiteral("Anna Żółć - ujemna wpłata w miesiącu (zwrot nadpłaty z poprzednich miesięcy - "
                                       "korekta w serwisie instytucji; w pliku wpłat kwoty nie mogą być ujemne)."));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Jan \"Kowal\" O'Brien & Syn - brak numeru PESEL")));
    EXPECT_EQ(lines[3], QStringLiteral("Nie znaleziono osoby (id 9) w kartotece."));
}

TEST(PpkContributionFile, WithoutSettingsXmlAndNoNumber)
{
    const TPpkMonth month = MonthOf({Line(1, {}, QDate(2025, 3, 10), true, QString(), Amt(1000), Amt(20))});
    const TPpkFile f = BuildPpkContributionFile(month, 0, Persons(), {}, Company());
    EXPECT_EQ(f.Format, pffXml);
    EXPECT_TRUE(f.ContractNumber.isEmpty());
    // With no institution the name ends after the month, and the default XML format gives the
    // extension .PPK.
    EXPECT_EQ(TPpkFileHelper::FileName(f), QStringLiteral("PPK_skladka_2025-03.PPK"));
}
