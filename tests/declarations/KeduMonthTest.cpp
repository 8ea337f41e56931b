// The month's KEDU file (DRA, RCA, RSA): the golden file of the fixture
// payer, schema validation of every file written, the refusal that lists
// everything missing, and the owner's blocks.
//
// Regenerate the golden files after an intended change of the output:
//   PELVO_REGENERATE_GOLDEN=1 ctest --test-dir build/hl -R 'Kedu'

#include "ZusFixture.h"
#include "declarations/uPayerDeclarations.h"

#include <gtest/gtest.h>

using namespace ZusTest;

namespace {

const QDate FillDate(2025, 5, 12);

// The fixture payer's April 2025: employees (one sick in March with the
// March list paid on 10 April, which April declares, one on maternity, one on
// childcare leave),
// mandate bills, a specific-work bill of an employee, PPK and FEP.
TZusMemorySource FixtureSource()
{
    TZusMemorySource s;
    s.CompanyRecord = NaturalPersonCompany();
    s.PersonList = {Person(1, "Kowalska", "Anna", "92020256781"), Person(2, "Zieliński", "Piotr", "77030345676"),
                    Person(3, "Bąk", "Tomasz", "75121299019"), Person(4, "Lis", "Ewa", "90121234569"),
                    Person(5, "Mazur", "Karolina", "66010155547"), Person(6, "Wiśniewska", "Marta", "88070788907")};
    s.PayerPaysIn = {{2025, true}};
    s.Rates = std::make_shared<TFixedRates>();
    s.ParentalBase = [](qint32, const QDate&, const QDate&) { return M("3499.50"); };

    TPayrollItem annaMarch = Item(1, 1, 2025, 3, QDate(2025, 4, 10), "0");
    annaMarch.Maternity = M("3000.00");
    annaMarch.MaternityPensionBase = M("3000.00");
    annaMarch.MaternityPension = M("585.60");
    annaMarch.MaternityDisability = M("45.00");
    // Contributions belong to the month they are paid in: the March lists paid
    // on 10 April are April's, Piotr's April list paid on 9 May is May's.
    TPayrollItem piotrMarch = Item(2, 2, 2025, 3, QDate(2025, 4, 10), "5000");
    piotrMarch.Fep = M("75.00");
    TPayrollItem piotrApril = Item(3, 2, 2025, 4, QDate(2025, 5, 9), "5000");
    piotrApril.Fep = M("75.00");
    s.Items = {annaMarch, piotrMarch, piotrApril, Item(4, 6, 2025, 4, QDate(2025, 4, 30), "2500", prsDraft)};
    s.Bills = {Bill(1, 3, QDate(2025, 4, 5), TContractInsurance::ciHealthOnly, QStringLiteral("041100"), "1000"),
               Bill(2, 3, QDate(2025, 4, 25), TContractInsurance::ciObligatory, QStringLiteral("041100"), "1000"),
               Bill(3, 6, QDate(2025, 4, 28), TContractInsurance::ciObligatory, QStringLiteral("041100"), "1500.50"),
               Bill(4, 2, QDate(2025, 4, 20), TContractInsurance::ciObligatory, QStringLiteral("011000"), "800",
                    TContractBillStatus::cbsApproved, TContractKind::ckSpecificWork)};
    s.DaysOf[1] = {Day(QDate(2025, 3, 28), akMaternity, apZus, "100.00"),
                   Day(QDate(2025, 3, 29), akMaternity, apZus, "100.00"),
                   Day(QDate(2025, 3, 30), akMaternity, apZus, "100.00"),
                   Day(QDate(2025, 3, 31), akMaternity, apZus, "100.00")};
    s.DaysOf[2] = {Day(QDate(2025, 3, 3), akSickness, apEmployer, "80.10"),
                   Day(QDate(2025, 3, 4), akSickness, apEmployer, "80.10"),
                   Day(QDate(2025, 3, 5), akSickness, apEmployer, "80.10"),
                   Day(QDate(2025, 3, 10), akSickness, apEmployer, "80.10"),
                   Day(QDate(2025, 3, 11), akSickness, apEmployer, "80.10")};
    s.AbsenceList = {Absence(1, 4, akParentalLeave, QDate(2025, 4, 1), QDate(2025, 4, 10))};
    s.Ppk = [](qint32, const TPayrollItems&, const TContractBills&, int, int) {
        return TZusPpkTransfers{{2, false, QStringLiteral("011000"), 1, 1, QDate(2025, 5, 9), M("75.00")},
                                {5, false, QStringLiteral("011010"), 1, 1, QDate(2025, 4, 10), M("30.00")}};
    };
    return s;
}

TPayerZusMonth FixtureMonth()
{
    TZusMemorySource s = FixtureSource();
    return TPayerDeclarations::ZusMonth(s, 1, 2025, 4);
}

TPayerKeduPayer FixturePayer()
{
    return NewKeduPayer(NaturalPersonCompany(), QStringLiteral("85050523457"), TZusPayerKind::zpkOther);
}

TPayerKeduProgram FixtureProgram()
{
    return {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0.0")};
}

QString Golden(const QString& name) { return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/kedu/") + name; }

class KeduMonth : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

TEST_F(KeduMonth, FixtureMonthMatchesTheGoldenFileAndTheSchema)
{
    const QString xml = KeduMonthDocuments(FixturePayer(), FixtureMonth(), Owner(), M("1.67"), FillDate, FixtureProgram());
    const QString name = KeduMonthFileName(2025, 4);
    EXPECT_EQ(name, QStringLiteral("KEDU_DRA_2025-04.xml"));
    const QString file = Path(name);
    EXPECT_EQ(SaveAndValidate(xml, file), QString());
    // The byte-order mark of UTF-8, then "<?xml".
    EXPECT_EQ(LeadingBytes(file, 8), QStringLiteral("efbbbf3c3f786d6c"));

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // UTF-8 with its byte-order mark, then the declaration on the one line.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><KEDU ")));
    EXPECT_FALSE(bytes.contains('\n'));

    if (qEnvironmentVariableIsSet("PELVO_REGENERATE_GOLDEN")) {
        QFile out(Golden(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile golden(Golden(name));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "brak pliku wzorcowego " << qPrintable(golden.fileName());
    EXPECT_EQ(bytes, golden.readAll());
    EXPECT_EQ(SchemaErrors(golden.fileName()), QString());
}

TEST_F(KeduMonth, DraFiguresOfTheFixture)
{
    const TPayerZusMonth m = FixtureMonth();
    const QString xml = KeduMonthDocuments(FixturePayer(), m, Owner(), M("1.67"), FillDate, FixtureProgram());
    // A natural person pays by the 20th: deadline code 6.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSDRA id_dokumentu=\"1\"><I><p1>6</p1><p2><p1>01</p1><p2>2025-04</p2></p2></I>")));
    // Persons of the month (PPK-only line left out) plus the owner.
    EXPECT_EQ(TPayerZusMonthHelper::InsuredCount(m), 5);
    EXPECT_TRUE(xml.contains(QStringLiteral("<III><p1>6</p1><p3>1.67</p3></III>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRCA id_dokumentu=\"2\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRSA id_dokumentu=\"3\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<VIII><p1>1</p1><p2>1</p2><p3>75.00</p3></VIII>")));
    // The owner's block comes first and the report blocks follow it.
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"1\"><A><p1>NOWAK</p1><p2>JAN</p2>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"2\"><A><p1>BĄK</p1>")));
}

TEST_F(KeduMonth, RefusalListsEveryProblemUnderOneHeader)
{
    TPayerKeduPayer payer = FixturePayer();
    payer.Nip = QStringLiteral("5250001234");
    TPayerZusMonth m = FixtureMonth();
    m.Reports[0].Report.Person.Pesel = QStringLiteral("123");
    m.Reports[1].Report.InsuranceCode = QStringLiteral("0411");
    TPayerOwnerZus owner = Owner();
    owner.Holiday = true;
    owner.InsuranceCode = QStringLiteral("057000");
    owner.Annual = {TPayerOwnerAnnual{5, {}, false, {}, {}, {}, {}}};
    try {
        KeduMonthDocuments(payer, m, owner, M("100"), FillDate, FixtureProgram());
        FAIL() << "plik zapisany mimo braków";
    } catch (const EPayerKeduError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Plik KEDU - brakujące dane:\r\n"
                                 "Płatnik: brak poprawnego NIP-u firmy.\r\n"
                                 "Tomasz Bąk: brak poprawnego PESEL-u.\r\n"
                                 "Anna Kowalska: brak kodu tytułu ubezpieczenia - przelicz dokumenty.\r\n"
                                 "Właściciel: rozliczenie roczne zdrowotnej - nieznana forma opodatkowania.\r\n"
                                 "Brak stopy procentowej składki wypadkowej płatnika."));
    }
}

TEST_F(KeduMonth, OwnerAloneGivesNoFile)
{
    TPayerZusMonth empty;
    empty.Year = 2025;
    empty.Month = 4;
    try {
        KeduMonthDocuments(FixturePayer(), empty, Owner(), M("1.67"), FillDate, FixtureProgram());
        FAIL();
    } catch (const EPayerKeduError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("W 2025-04 nie ma zatwierdzonych rachunków ani list płac")));
    }
}

TEST_F(KeduMonth, WithoutRsaEntriesTheFileHoldsTwoDocumentsAndBenefitsAboveDueAreAnExcess)
{
    TPayerZusMonth m = FixtureMonth();
    m.Rsa.clear();
    m.SicknessBenefits = M("100000");
    const QString xml = KeduMonthDocuments(FixturePayer(), m, TPayerOwnerZus(), M("1.67"), FillDate, FixtureProgram());
    EXPECT_EQ(SaveAndValidate(xml, Path(QStringLiteral("two.xml"))), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRCA id_dokumentu=\"2\">")));
    EXPECT_FALSE(xml.contains(QStringLiteral("ZUSRSA")));
    // Without the owner the persons' blocks are numbered from 1.
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"1\"><A><p1>BĄK</p1>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<III><p1>5</p1><p3>1.67</p3></III>")));
    // 2457.70 + 766.17 + 122.50 + 5.00 + 75.00 due, 100000.00 paid out.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IX><p1>96573.63</p1><p2>0.00</p2></IX>")));
}

TEST_F(KeduMonth, OwnerOnContributionHolidayMovesContributionsToTheBudget)
{
    TPayerOwnerZus owner = Owner();
    owner.Holiday = true;
    owner.Annual = {TPayerOwnerAnnual{1, M("50000"), false, M("6000"), M("50000"), M("100"), M("40")},
                    TPayerOwnerAnnual{1, M("1"), false, {}, M("1"), M("20"), M("90")}};
    const QString xml = KeduMonthDocuments(FixturePayer(), FixtureMonth(), owner, M("1.67"), FillDate, FixtureProgram());
    EXPECT_EQ(SaveAndValidate(xml, Path(QStringLiteral("holiday.xml"))), QString());
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"1\"><A><p1>NOWAK</p1><p2>JAN</p2><p3>P</p3>"
                                            "<p4>85050523457</p4></A><B><p1><p1>0514</p1><p2>0</p2><p3>0</p3></p1>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p15>1015.78</p15><p16>416.30</p16><p17>127.49</p17><p18>86.90</p18>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"2\"><A><p1>NOWAK</p1><p2>JAN</p2><p3>P</p3><p4>85050523457</p4>"
                                            "</A><B><p1><p1>0510</p1><p2>0</p2><p3>0</p3></p1><p4>0.00</p4><p5>0.00</p5>"
                                            "<p6>0.00</p6><p29>0.00</p29></B>")));
    // Only the first row of form 1; the nets of both rows cancel out to 10 overpaid.
    EXPECT_TRUE(xml.contains(QStringLiteral("<F><p1>2024</p1><p4>true</p4><p5>50000.00</p5><p7>6000.00</p7>"
                                            "<p8>50000.00</p8><p9>100.00</p9><p10>40.00</p10><p11>60.00</p11>"
                                            "<p29>10.00</p29></F>")));
    // The owner's social contributions go to the budget columns, not p37.
    EXPECT_TRUE(xml.contains(QStringLiteral("<p10>1829.08</p10>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p37>2457.70</p37>")));
}

}  // namespace
