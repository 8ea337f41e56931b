// The bill printout: the pairs, the rows chosen by insurance and tax mode,
// the deductions, the notes with the signature lines, and the PDF a user
// saves, read back with pdftotext.
#include "ContractsWindowsTestSupport.h"

#include "ui/uPrintReport.h"

namespace {

// Checks the bill printout in three stages: the document built in memory from plain structs, the
// same document loaded through the repository, and the PDF text read back. SetUp fills a payer, a
// person, a contract and a bill that are not stored, and the tests change these or a copy before
// calling BuildBillDocument. The bill carries amounts set by hand, so the expected texts show what
// the builder prints and not what a calculation would give. Only the loading test adds records to
// the database. The helpers and tests look at the first section of the document, which holds the
// pairs, rows, totals and notes.
class BillPrint : public TContractsWindowTest {
protected:
    void SetUp() override
    {
        TContractsWindowTest::SetUp();
        Payer.Name = QStringLiteral("Alfa Sp. z o.o.");
        Payer.Nip = QStringLiteral("5260250274");
        Payer.AddressLine1 = QStringLiteral("ul. Długa 1");
        Payer.AddressLine2 = QStringLiteral("00-950 Warszawa");
        Person = MakePerson("Jan", "Kowalski", QDate(1995, 5, 10), 1234);
        Person.BankAccount = QStringLiteral("PL61109010140000071219812874");
        Contract.Kind = TContractKind::ckMandate;
        Contract.Number = QStringLiteral("UZ/1/2025");
        Contract.ConclusionDate = QDate(2025, 1, 2);
        // The line breaks in the subject are deliberate: the pairs test expects them to come out
        // as single spaces.
        Contract.Subject = QStringLiteral("Prowadzenie\r\nszkoleń\r\nBHP");
        Bill.Number = QStringLiteral("R/1/2025");
        Bill.IssueDate = QDate(2025, 3, 31);
        Bill.PaymentDate = QDate(2025, 3, 31);
        Bill.Gross = M("1234.5");
        Bill.Net = M("1000");
    }

    // Takes the first cell of each row in order, so comparing the list checks which rows are
    // present and also their sequence.
    static QStringList RowCaptions(const TPrintDocument& d)
    {
        QStringList captions;
        for (const TPrintRow& r : d.Sections[0].Rows)
            captions << r.Cells[0];
        return captions;
    }
    // Gives the value of the first pair with this caption. A missing pair gives the marker
    // "<brak>" and not an empty text, so a pair left out can be told from one printed with no
    // value.
    static QString Pair(const TPrintDocument& d, const QString& caption)
    {
        for (const TPrintPair& p : d.Sections[0].Pairs)
            if (p.Caption == caption)
                return p.Value;
        return QStringLiteral("<brak>");
    }

    TCompany Payer;
    TContractPerson Person;
    TCivilContract Contract;
    TContractBill Bill;
};

// Each case changes a few fields of the common bill and lists all the captions expected. The
// insurance cases leave the tax mode alone and get the three advance rows; the tax cases leave the
// insurance alone and get no contribution rows.
TEST_F(BillPrint, RowsFollowInsuranceTaxModeAndDeductions)
{
    struct Case {
        const char* name;
        std::function<void(TContractBill&)> set;
        QStringList rows;
        bool payerNote;
    };
    const QString gross = QStringLiteral("Wynagrodzenie brutto (przychód)");
    const QStringList advance = {QStringLiteral("Koszty uzyskania przychodu"), QStringLiteral("Podstawa obliczenia zaliczki"),
                                 QStringLiteral("Zaliczka na podatek dochodowy")};
    const std::vector<Case> cases = {
        {"no insurance", [](TContractBill& b) { b.Insurance = TContractInsurance::ciNone; },
         QStringList{gross} + advance, false},
        {"health only", [](TContractBill& b) { b.Insurance = TContractInsurance::ciHealthOnly; },
         QStringList{gross, QStringLiteral("Składka na ubezpieczenie zdrowotne")} + advance, false},
        {"obligatory with sickness",
         [](TContractBill& b) {
             b.Insurance = TContractInsurance::ciObligatory;
             b.Sickness = M("73.50");
         },
         QStringList{gross, QStringLiteral("Składka emerytalna (finansowana przez wykonawcę)"),
                     QStringLiteral("Składki rentowe (finansowane przez wykonawcę)"), QStringLiteral("Składka chorobowa"),
                     QStringLiteral("Składka na ubezpieczenie zdrowotne")} +
             advance,
         true},
        {"lump sum", [](TContractBill& b) { b.TaxMode = TContractTaxMode::ctmLumpSum; },
         {gross, QStringLiteral("Zryczałtowany podatek dochodowy (art. 30 ust. 1 pkt 5a)")}, false},
        {"exempt", [](TContractBill& b) { b.TaxMode = TContractTaxMode::ctmExempt; },
         {gross, QStringLiteral("Podatek - przychód zwolniony (ulga w PIT)")}, false},
        {"two deductions",
         [](TContractBill& b) {
             b.TaxMode = TContractTaxMode::ctmExempt;
             b.Deductions = {{1, 1, M("100"), QStringLiteral("KM 12/25")}, {2, 1, M("50"), QStringLiteral("alimenty")}};
             // The total is set by hand to match the two deductions, 100 + 50.
             b.DeductionTotal = M("150");
         },
         {gross, QStringLiteral("Podatek - przychód zwolniony (ulga w PIT)"), QStringLiteral("Kwota przed potrąceniami"),
          QStringLiteral("Potrącenie: KM 12/25"), QStringLiteral("Potrącenie: alimenty")},
         false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's insurance or deductions do not reach the
        // next.
        TContractBill b = Bill;
        c.set(b);
        const TPrintDocument d = BuildBillDocument(Payer, Contract, Person, b);
        EXPECT_EQ(RowCaptions(d), c.rows) << c.name;
        EXPECT_TRUE(d.Sections[0].Rows[0].Bold) << c.name;
        EXPECT_EQ(d.Sections[0].Totals.size(), 1) << c.name;
        // The amount to pay is the bill's Net as it stands. It stays 1 000,00 zł in every case,
        // also with deductions of 150, because the builder does not subtract them again.
        EXPECT_EQ(d.Sections[0].Totals[0].Cells, (QStringList{QStringLiteral("Do wypłaty"), QStringLiteral("1 000,00 zł")}))
            << c.name;
        // Compares two booleans, so the note on the payer's contributions must open the notes in
        // the obligatory case and must not open them in the others.
        EXPECT_EQ(d.Sections[0].Notes.startsWith(QStringLiteral("Składki finansowane przez płatnika")), c.payerNote) << c.name;
        EXPECT_TRUE(d.Sections[0].Notes.contains(QStringLiteral("podpis wykonawcy"))) << c.name;
    }
    // An exempt bill keeps its tax row, with a zero amount, instead of dropping it.
    TContractBill exempt = Bill;
    exempt.TaxMode = TContractTaxMode::ctmExempt;
    EXPECT_EQ(BuildBillDocument(Payer, Contract, Person, exempt).Sections[0].Rows[1].Cells[1], QStringLiteral("0,00 zł"));
}

// Builds the document twice from the same structs: first with the optional data filled in, then
// with it cleared, to see which pairs disappear.
TEST_F(BillPrint, PairsAndTheStatementWithSignatureLines)
{
    Bill.Hours = M("10.5");
    // Only the start of the period is set. The pair is still printed, with nothing after the dash:
    // "01.03.2025 - ".
    Bill.PeriodFrom = QDate(2025, 3, 1);
    TPrintDocument d = BuildBillDocument(Payer, Contract, Person, Bill);
    EXPECT_EQ(d.Title, QStringLiteral("Rachunek R/1/2025"));
    EXPECT_EQ(d.Subtitle, QStringLiteral("Umowa zlecenia nr UZ/1/2025 z dnia 02.01.2025"));
    EXPECT_FALSE(d.Landscape);
    EXPECT_EQ(Pair(d, QStringLiteral("Data wystawienia")), QStringLiteral("31.03.2025"));
    EXPECT_EQ(Pair(d, QStringLiteral("Wykonawca (wystawca rachunku)")), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(Pair(d, QStringLiteral("Zamawiający (płatnik)")), QStringLiteral("Alfa Sp. z o.o. NIP ") + Payer.FormattedNip());
    EXPECT_EQ(Pair(d, QStringLiteral("Adres zamawiającego")), QStringLiteral("ul. Długa 1 00-950 Warszawa"));
    EXPECT_EQ(Pair(d, QStringLiteral("Umowa")), QStringLiteral("Umowa zlecenia nr UZ/1/2025 z dnia 02.01.2025"));
    EXPECT_EQ(Pair(d, QStringLiteral("Przedmiot umowy")), QStringLiteral("Prowadzenie szkoleń BHP"));
    EXPECT_EQ(Pair(d, QStringLiteral("Okres wykonania")), QStringLiteral("01.03.2025 - "));
    EXPECT_EQ(Pair(d, QStringLiteral("Liczba godzin")), QStringLiteral("10,50"));
    EXPECT_EQ(Pair(d, QStringLiteral("Rachunek bankowy do wypłaty")), Person.BankAccount);
    EXPECT_EQ(d.Sections[0].Rows[0].Cells[1], QStringLiteral("1 234,50 zł"));
    const QString crlf = QStringLiteral("\r\n");
    // The whole text is compared, so the spacing counts. The dotted lines take 52 characters each
    // with 16 spaces between, so the second starts at column 68. Under them, 6 spaces, the 16
    // characters of the first caption and 53 spaces put the second caption at column 75, inside
    // its line.
    EXPECT_EQ(d.Sections[0].Notes,
              QStringLiteral("Oświadczam, że prace objęte umową zostały wykonane. Proszę o wypłatę wynagrodzenia.") + crlf +
                  crlf + QString(52, u'.') + QString(16, u' ') + QString(52, u'.') + crlf + QString(6, u' ') +
                  QStringLiteral("podpis wykonawcy") + QString(53, u' ') + QStringLiteral("zatwierdzam (zamawiający)"));

    // What is empty is left out.
    Payer.Nip.clear();
    Payer.AddressLine1.clear();
    Payer.AddressLine2.clear();
    Person.BankAccount.clear();
    // Zero hours count as not given, so the pair is left out and not printed as "0,00".
    Bill.Hours = Currency();
    Bill.PeriodFrom = QDate();
    Bill.PeriodTo = QDate();
    d = BuildBillDocument(Payer, Contract, Person, Bill);
    // Without the number the "NIP" label goes too, and the name stands alone.
    EXPECT_EQ(Pair(d, QStringLiteral("Zamawiający (płatnik)")), QStringLiteral("Alfa Sp. z o.o."));
    for (const char* absent : {"Adres zamawiającego", "Rachunek bankowy do wypłaty", "Liczba godzin", "Okres wykonania"})
        EXPECT_EQ(Pair(d, QString::fromUtf8(absent)), QStringLiteral("<brak>")) << absent;
}

// Covers three inputs of LoadBillDocument: a stored bill, one that was never saved, and one whose
// contract does not exist.
TEST_F(BillPrint, LoadsStoredDataAndNamesWhatIsMissing)
{
    const TContractPerson jan = AddPerson("Jan", "Kowalski");
    const TCivilContract contract = AddContract(jan, QStringLiteral("UZ/1/2025"));
    const TContractBill stored = AddBill(contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    TContractBill outdated = stored;
    // Changes only the copy in memory. The document must show 2 166,60 zł from the database and
    // not this 1.
    outdated.Net = M("1");
    TPrintDocument d = LoadBillDocument(Repo.get(), outdated);
    EXPECT_EQ(d.Sections[0].Totals[0].Cells[1], QStringLiteral("2 166,60 zł")) << "the stored state prints";

    TContractBill unsaved = MakeBill(contract, QStringLiteral("R/9/2025"), QDate(2025, 3, 31), "500");
    // There is no stored state to read for this bill, so the amount handed in is what must be
    // printed.
    unsaved.Net = M("432.10");
    d = LoadBillDocument(Repo.get(), unsaved);
    EXPECT_EQ(d.Title, QStringLiteral("Rachunek R/9/2025"));
    EXPECT_EQ(d.Sections[0].Totals[0].Cells[1], QStringLiteral("432,10 zł"));

    TContractBill orphan = unsaved;
    // No contract has this id, so loading must end with an error message and not with a document
    // lacking contract data.
    orphan.ContractId = 999;
    ExpectErrorMessage<ECivilContractError>([&] { LoadBillDocument(Repo.get(), orphan); },
                                            QStringLiteral("Nie znaleziono umowy rachunku."));
}

// Follows the whole path from structs to a file and back to text, which the tests on the document
// alone do not cover.
TEST_F(BillPrint, PdfShowsPairsRowsAmountsAndTheSignatureBlock)
{
    REQUIRE_TOOL("pdftotext");
    Bill.Insurance = TContractInsurance::ciObligatory;
    // These amounts do not add up to the net: 1234.50 - 120.48 - 98.64 - 105 is 910.38, yet 1
    // 000,00 zł is expected below. The printout shows the fields as given and does not
    // recalculate.
    Bill.PensionInsured = M("120.48");
    Bill.PensionPayer = M("120.48");
    Bill.Health = M("98.64");
    Bill.Tax = M("105");
    TPrintReport report;
    // The report has to be given its document before it can export it.
    report.Prepare(BuildBillDocument(Payer, Contract, Person, Bill));
    const QString file = Dir.filePath(QStringLiteral("rachunek.pdf"));
    report.ExportToPdf(file);
    const QString text = PdfText(file);
    // Only the presence of each text is checked, not its position. On failure the whole extracted
    // text is shown, which helps to tell a missing row from one broken across lines.
    for (const QString& expected :
         {QStringLiteral("Rachunek R/1/2025"), QStringLiteral("Wykonawca (wystawca rachunku)"), QStringLiteral("Jan Kowalski"),
          QStringLiteral("Wynagrodzenie brutto (przychód)"), QStringLiteral("1 234,50 zł"), QStringLiteral("120,48 zł"),
          QStringLiteral("Do wypłaty"), QStringLiteral("1 000,00 zł"), QStringLiteral("podpis wykonawcy"),
          QStringLiteral("zatwierdzam (zamawiający)"), QStringLiteral("Prowadzenie szkoleń BHP")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
