// The registration KEDU file (ZUA, ZZA, ZWUA): the golden file, schema
// validation, file names, and the refusal that lists every problem.

#include "ZusFixture.h"

#include "declarations/uKeduRegistration.h"

#include <gtest/gtest.h>

using namespace ZusTest;

namespace {

// Builds registration KEDU files from four fixture registrations and checks the XML, the file name
// and the refusal texts. FixtureRegistrations makes a new list on every call, so a test can spoil
// its own copy and pass it to BuildRegistrationKedu, which either returns the XML or throws
// EPayerKeduError with the problems gathered in one message. The tests pick registrations by
// position, and the golden file and the expected names depend on the same list, so a change to the
// fixture reaches well beyond one test. FillDate is fixed because it goes into the output.
const QDate FillDate(2025, 5, 12);

TPayerKeduPayer Payer()
{
    return NewKeduPayer(NaturalPersonCompany(), QStringLiteral("85050523457"), TZusPayerKind::zpkOther);
}

TPayerKeduProgram Program()
{
    return {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0.0")};
}

// The contract number follows the source: UP/1/2025 for payroll, UZ/1/2025 otherwise. The refusal
// texts show it in brackets after the person's name and the form, so the two bill registrations
// share a number and are told apart by name.
TPayerRegistration Registration(TZusRegistrationKind kind, const TContractPerson& person, const QString& code,
                                const QDate& event, TContractInsurance insurance, TPayerZusSource source)
{
    TPayerRegistration r;
    r.Kind = kind;
    r.Source = source;
    r.Person = person;
    r.InsuranceCode = code;
    r.EventDate = event;
    r.DueDate = event.addDays(7);
    r.Insurance = insurance;
    r.OccupationCode = QStringLiteral("331403");
    r.ContractNumber = source == TPayerZusSource::pzsPayroll ? QStringLiteral("UP/1/2025") : QStringLiteral("UZ/1/2025");
    return r;
}

// Four registrations of the fixture payer: an employee with a registered
// address and a phone, a mandate with voluntary pension insurance at the
// payer's premises, a health-only mandate and an employee's deregistration
// with termination data.
TPayerRegistrations FixtureRegistrations()
{
    TContractPerson anna = Person(1, "Kowalska-Nowak", "Anna", "92020256781");
    anna.SecondName = QStringLiteral("Maria");
    anna.FamilyName = QStringLiteral("Kowalska");
    // Written as 48601234567: the plus sign and the spaces go and the 11 digits stay.
    anna.Phone = QStringLiteral("+48 601 234 567");
    anna.Registered = {QStringLiteral("31-100"), QStringLiteral("Wieliczka"), QStringLiteral("Wieliczka"),
                       QStringLiteral("Krótka"), QStringLiteral("2"), QStringLiteral("4")};
    TPayerRegistration zua = Registration(TZusRegistrationKind::crkZua, anna, QStringLiteral("011000"),
                                          QDate(2025, 5, 5), TContractInsurance::ciObligatory, TPayerZusSource::pzsPayroll);

    TContractPerson tomasz = Person(3, "Bąk", "Tomasz", "75121299019");
    tomasz.Phone = QStringLiteral("1234567890123");  // 13 digits: left out
    TPayerRegistration voluntary = Registration(TZusRegistrationKind::crkZua, tomasz, QStringLiteral("041100"),
                                                QDate(2025, 5, 6), TContractInsurance::ciVoluntary,
                                                TPayerZusSource::pzsBills);
    voluntary.Civil.Contract.AtPayerPremises = true;
    voluntary.VoluntarySickness = true;

    TPayerRegistration zza = Registration(TZusRegistrationKind::crkZza, Person(6, "Wiśniewska", "Marta", "88070788907"),
                                          QStringLiteral("041100"), QDate(2025, 5, 7), TContractInsurance::ciHealthOnly,
                                          TPayerZusSource::pzsBills);

    TPayerRegistration zwua = Registration(TZusRegistrationKind::crkZwua, Person(2, "Zieliński", "Piotr", "77030345676"),
                                           QStringLiteral("011000"), QDate(2025, 5, 1), TContractInsurance::ciObligatory,
                                           TPayerZusSource::pzsPayroll);
    zwua.ReasonCode = QStringLiteral("100");
    // The employment ends on 30 April, the day before the event date of 1 May; the refusal test
    // breaks this pair.
    zwua.Termination = {QDate(2025, 4, 30), QStringLiteral("23r"), QStringLiteral("550"),
                        QStringLiteral("art. 30 § 1 pkt 2 KP"), 2};
    // The order counts: tests reach for first(), at(2) and list[0] to list[3], and the golden file
    // is compared byte for byte.
    return {zua, voluntary, zza, zwua};
}

QString Golden(const QString& name) { return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/kedu/") + name; }

class KeduRegistration : public ::testing::Test {
protected:
    QTemporaryDir Dir;
};

TEST_F(KeduRegistration, FixtureFileMatchesTheGoldenFileAndTheSchema)
{
    const TPayerRegistrations list = FixtureRegistrations();
    const QString xml = BuildRegistrationKedu(Payer(), list, Program(), FillDate);
    // The list of four gives a name with the NIP, the fill date and the count; a single
    // registration is named by form, event date and PESEL, as the data change test shows.
    const QString name = RegistrationKeduFileName(Payer(), list, FillDate);
    EXPECT_EQ(name, QStringLiteral("ZUS_5250001233_ZGLOSZENIA_2025-05-12_4.xml"));
    const QString file = Dir.filePath(name);
    EXPECT_EQ(SaveAndValidate(xml, file), QString());
    // The byte-order mark of UTF-8, then "<?xml".
    EXPECT_EQ(LeadingBytes(file, 8), QStringLiteral("efbbbf3c3f786d6c"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBF<?xml")));
    // With the variable set, the file just built replaces the golden one before the comparison,
    // which then can only confirm the write. The inner scope matters: out closes at its end, so
    // the bytes are written out before golden reads the same path.
    if (qEnvironmentVariableIsSet("PELVO_REGENERATE_GOLDEN")) {
        QFile out(Golden(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile golden(Golden(name));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, golden.readAll());
}

TEST_F(KeduRegistration, BlocksOfTheFixture)
{
    const QString xml = BuildRegistrationKedu(Payer(), FixtureRegistrations(), Program(), FillDate);
    // Registered address with the phone first, the residence without it next.
    EXPECT_TRUE(xml.contains(QStringLiteral("<XI><p1>31100</p1><p2>WIELICZKA</p2><p3>WIELICZKA</p3><p4>KRÓTKA</p4>"
                                            "<p5>2</p5><p6>4</p6><p7>48601234567</p7></XI><XII><p1>30001</p1>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<IV><p1>MARIA</p1><p2>KOWALSKA</p2><p3>POLSKIE</p3><p4>K</p4></IV>")));
    // Voluntary pension insurance at the payer's premises: accident only in VI.
    EXPECT_TRUE(xml.contains(QStringLiteral("<VI><p1>2025-05-06</p1><p2>false</p2><p3>false</p3><p4>false</p4>"
                                            "<p5>true</p5></VI>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<VIII><p1>true</p1><p2>2025-05-06</p2><p3>true</p3><p4>2025-05-06</p4>"
                                            "<p5>true</p5><p6>2025-05-06</p6></VIII>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("1234567890123")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<V><p1>2025-04-30</p1><p2>23R</p2><p3>550</p3><p4>ART. 30 § 1 PKT 2 KP</p4>"
                                            "<p5>2</p5></V>")));
}

TEST_F(KeduRegistration, DataChangeWritesTheInsuredFromDate)
{
    // Only the first registration is used, with its event date still 5 May 2025. InsuredFrom takes
    // the place of that date in blocks VI and VII, while the file name keeps the event date.
    TPayerRegistration r = FixtureRegistrations().first();
    r.DataChange = true;
    r.InsuredFrom = QDate(2024, 1, 1);
    const QString xml = BuildRegistrationKedu(Payer(), {r}, Program(), FillDate);
    EXPECT_EQ(SaveAndValidate(xml, Dir.filePath(QStringLiteral("change.xml"))), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("<I><p2>1</p2></I>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<VI><p1>2024-01-01</p1>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<VII><p1>2024-01-01</p1><p2>06R</p2></VII>")));
    EXPECT_EQ(RegistrationKeduFileName(Payer(), {r}, FillDate),
              QStringLiteral("ZUS_5250001233_ZUA_2025-05-05_92020256781.xml"));
}

TEST_F(KeduRegistration, RefusalListsEveryProblemAndARudRefusesTheFile)
{
    TPayerRegistrations list = FixtureRegistrations();
    // PESEL 92020256781 begins with 920202, that is 2 February 1992, so 3 February contradicts it.
    list[0].Person.BirthDate = QDate(1992, 2, 3);
    list[1].Person.LastName = QStringLiteral("Bąk2");
    // Both names are now wrong, yet only the digit in the last name gets a line. A hyphen in the
    // first name is reported when the last name is fine, as the last test shows.
    list[1].Person.FirstName = QStringLiteral("Jan-Paweł");
    list[2].Person.Commune.clear();
    list[2].OccupationCode.clear();
    // Two days short of the 30 April that goes with the event on 1 May, which brings the line
    // about the termination date.
    list[3].Termination.EndDate = QDate(2025, 4, 28);
    // Copied after the commune and the occupation code were cleared, but the RUD gets one line
    // only: its kind alone refuses it, and the missing data is not listed again.
    TPayerRegistration rud = list[2];
    rud.Kind = TZusRegistrationKind::crkRud;
    rud.ContractNumber = QStringLiteral("UD/1/2025");
    list.append(rud);
    try {
        BuildRegistrationKedu(Payer(), list, Program(), FillDate);
        FAIL();
    } catch (const EPayerKeduError& e) {
        const QStringList lines = e.message().split(QStringLiteral("\r\n"));
        // The header and six problems. ASSERT stops here on another count, since the checks below
        // index up to lines[6].
        ASSERT_EQ(lines.size(), 7) << qPrintable(e.message());
        EXPECT_EQ(lines[0], QStringLiteral("Plik KEDU zgłoszeń - brakujące dane:"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Kowalska-Nowak Anna (ZUA UP/1/2025): data urodzenia ")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("nie zgadza się z numerem PESEL")));
        EXPECT_EQ(lines[2], QStringLiteral("Bąk2 Jan-Paweł (ZUA UZ/1/2025): niedozwolony znak „2” w nazwisku "
                                           "(tylko litery, spacja, kreska, apostrof)."));
        EXPECT_EQ(lines[3], QStringLiteral("Wiśniewska Marta (ZZA UZ/1/2025) - adres zamieszkania (zameldowania): "
                                           "brak gminy / dzielnicy (wymagana w zgłoszeniu do ZUS)."));
        EXPECT_EQ(lines[4], QStringLiteral("Wiśniewska Marta (ZZA UZ/1/2025): brak kodu zawodu w umowie zlecenia "
                                           "(zakładka Zgłoszenia umowy)."));
        EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Zieliński Piotr (ZWUA UP/1/2025): data rozwiązania stosunku pracy")));
        EXPECT_EQ(lines[6], QStringLiteral("Wiśniewska Marta (RUD UD/1/2025): zgłoszenie umowy o dzieło (RUD) składa się "
                                           "w PUE ZUS - nie ma go w pliku KEDU."));
    }
}

TEST_F(KeduRegistration, EmptySelectionIsRefused)
{
    try {
        BuildRegistrationKedu(Payer(), {}, Program(), FillDate);
        FAIL();
    } catch (const EPayerKeduError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Plik KEDU zgłoszeń - brakujące dane:\r\nBrak zgłoszeń do zapisania w pliku."));
    }
}

TEST_F(KeduRegistration, FirstNameWithHyphenIsReported)
{
    TPayerRegistration r = FixtureRegistrations().at(2);
    r.Person.FirstName = QStringLiteral("Anna-Maria");
    // The expected text is written for Marta and the name is swapped in the temporary list, giving
    // "Wiśniewska Anna-Maria". A hyphen is allowed in last names but not in first names, so the
    // two messages list different characters.
    EXPECT_EQ(ValidateRegistration(r, FillDate),
              QStringList{QStringLiteral("Wiśniewska Marta (ZZA UZ/1/2025): niedozwolony znak „-” w imieniu "
                                         "(tylko litery, spacja, apostrof).")}
                  .replaceInStrings(QStringLiteral("Marta"), QStringLiteral("Anna-Maria")));
}

}  // namespace
