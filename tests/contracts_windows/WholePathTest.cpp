// The whole path of the module through its own windows on one real SQLite
// file: a person added in the register with a statement, a contract added in
// the contract list, a bill entered, saved and approved in the bill editor,
// and the bill printed to a PDF whose text is read back with pdftotext.
//
// With PELVO_SCREENSHOT_DIR set (and under xvfb-run) every step leaves a
// picture of its window, and PELVO_PDF_COPY names a file the PDF is copied to.
#include "ContractsWindowsTestSupport.h"

#include "ui/uPrintReport.h"

namespace {

// Finds a button by its exact caption. isVisibleTo leaves out buttons hidden inside the window,
// such as those on a tab that is not shown. When none fits, the failure is recorded, the test goes
// on and the caller gets null.
QPushButton* ButtonOf(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisibleTo(window))
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

void Click(QWidget* window, const QString& caption)
{
    // A missing button has already been reported by ButtonOf, so null is just skipped here.
    if (QPushButton* b = ButtonOf(window, caption))
        QTest::mouseClick(b, Qt::LeftButton);
}

class WholePath : public TContractsWindowTest {};

// Each step works on what the one before it stored through the same Repo. That is why a failure
// the later steps could not survive is an ASSERT, which ends the test, and the rest are EXPECTs.
TEST_F(WholePath, PersonContractBillApprovalAndPrintout)
{
    // A fixed day handed to the windows, so the numbers ending in 2025 and the printed contract
    // date do not depend on when the test runs.
    const QDate today(2025, 3, 20);
    const QString pesel = TestPesel(QDate(1995, 5, 10), 1234);
    const QString pdf = Dir.filePath(QStringLiteral("rachunek.pdf"));

    // 1. The register: a new person with a statement.
    TfrmContractPersons persons(nullptr, Repo.get(), Company, Access, {}, QStringLiteral("Osoby (pracownicy i wykonawcy)"),
                                today);
    persons.show();
    {
        // The script must be filled before AddPerson is called. A modal dialog blocks that call
        // until it closes, so there is no later moment to reach the dialog from here.
        TModalScript script;
        script.Then<TfrmContractPerson>([&](TfrmContractPerson* d) {
            d->FirstNameEdit()->setText(QStringLiteral("Jan"));
            d->LastNameEdit()->setText(QStringLiteral("Kowalski"));
            TypeInto(d->PeselEdit(), pesel);
            d->StreetEdit()->setText(QStringLiteral("Lipowa"));
            d->HouseEdit()->setText(QStringLiteral("5"));
            d->PostalCodeEdit()->setText(QStringLiteral("00-001"));
            d->CityEdit()->setText(QStringLiteral("Warszawa"));
            Snap(d, QStringLiteral("01-osoba"));
            // The button for adding a statement is on tab 3 and has to be shown before it can be
            // clicked.
            d->Tabs()->Tabs()->setCurrentIndex(3);
            // The click opens the statement dialog and returns when it is closed, so the script's
            // second step runs inside the first. This is why picture 02 is taken before picture
            // 03.
            QTest::mouseClick(d->AddStatementButton(), Qt::LeftButton);  // the statement dialog below
            Snap(d, QStringLiteral("03-osoba-oswiadczenia"));
            Click(d, QStringLiteral("Zapisz"));
        });
        script.Then<TfrmPersonStatement>([&](TfrmPersonStatement* s) {
            SetEditDate(s->ValidFromEdit(), QDate(2025, 1, 1));
            s->NotesMemo()->setPlainText(QStringLiteral("bez innych tytułów"));
            Snap(s, QStringLiteral("02-oswiadczenie"));
            Click(s, QStringLiteral("Zapisz"));
        });
        ASSERT_TRUE(persons.AddPerson()) << script.FailureText().toStdString();
        // Zero means that both steps ran. A dialog that never opened would leave its step waiting.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    }
    EXPECT_EQ(persons.StatusText(), QStringLiteral("Zapisano osobę Jan Kowalski."));
    ASSERT_EQ(persons.Items().size(), 1);
    const TContractPerson jan = persons.Items()[0];
    // The script never sets the birth date, so it can only have come from the typed PESEL.
    EXPECT_EQ(jan.BirthDate, QDate(1995, 5, 10));
    ASSERT_EQ(Repo->GetStatements(jan.Id).size(), 1);
    Snap(&persons, QStringLiteral("04-rejestr"));

    // 2. The contract list: a new contract of mandate.
    TfrmCivilContracts contracts(nullptr, Repo.get(), Company, Access, today);
    // Takes the place of real printing and writes the bill to a PDF. The lambda refers to the
    // local path and the fixture's Repo, so it must not be called after this test ends.
    contracts.PrintProc = [&](const TContractBill& bill) {
        TPrintReport report;
        report.Prepare(LoadBillDocument(Repo.get(), bill));
        report.ExportToPdf(pdf);
    };
    contracts.show();
    {
        TModalScript script;
        script.Then<TfrmCivilContract>([&](TfrmCivilContract* d) {
            // The number is proposed by the dialog: the first contract of its kind in 2025.
            EXPECT_EQ(d->NumberEdit()->text(), QStringLiteral("UZ/1/2025"));
            d->PersonCombo()->setCurrentIndex(0);
            SetEditDate(d->StartEdit(), QDate(2025, 3, 1));
            SetEditDate(d->EndEdit(), QDate(2025, 12, 31));
            d->SubjectMemo()->setPlainText(QStringLiteral("Prowadzenie szkoleń BHP"));
            d->AmountEdit()->SetValue(M("3000"));
            Snap(d, QStringLiteral("05-umowa"));
            Click(d, QStringLiteral("Zapisz"));
        });
        ASSERT_TRUE(contracts.AddContract(TContractKind::ckMandate)) << contracts.StatusText().toStdString();
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    }
    EXPECT_EQ(contracts.StatusText(), QStringLiteral("Zapisano umowę UZ/1/2025."));
    Snap(&contracts, QStringLiteral("06-umowy"));

    // 3. A bill of the contract: calculated at once, saved and approved.
    {
        TModalScript script;
        script.Then<TfrmContractBill>([&](TfrmContractBill* d) {
            // From 3000.00 go 292.80 for the pension (9.76%) and 45.00 for disability (1.5%),
            // which leaves 2662.20. Health is 9% of that, 239.60. Costs of 20% bring the tax base
            // to 2129.76, rounded to 2130, and 12% of it is 255.60, rounded to 256. So 2662.20 -
            // 239.60 - 256.00 = 2166.60.
            EXPECT_EQ(d->CalcValue(QStringLiteral("Do wypłaty")).value<Currency>(), M("2166.60"));
            EXPECT_EQ(d->CalcNote(QStringLiteral("Zdrowotna")), QStringLiteral("9% od ") + FormatMoney(M("2662.20")));
            Snap(d, QStringLiteral("07-rachunek"));
            // Approving is the only click in this dialog. It must save the bill too, as the stored
            // status and net amount below show.
            QTest::mouseClick(d->ApproveButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(contracts.AddBill()) << contracts.StatusText().toStdString();
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    }
    EXPECT_EQ(contracts.StatusText(), QStringLiteral("Zapisano rachunek R/1/2025 do umowy UZ/1/2025."));
    const TContractBills stored = Repo->GetBills(CompanyId, TContractBillFilter());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Status, TContractBillStatus::cbsApproved);
    EXPECT_EQ(stored[0].Net, M("2166.60"));

    // 4. The bill list prints it.
    TfrmContractBills bills(nullptr, Repo.get(), Company, Access, today);
    // The bill list gets the same procedure, so its print also ends in the PDF path set above.
    bills.SetPrintProc(contracts.PrintProc);
    bills.show();
    ASSERT_EQ(bills.Items().size(), 1);
    ASSERT_TRUE(bills.SelectBill(stored[0].Id));
    // The bill is approved, so the list does not offer to delete it.
    EXPECT_FALSE(bills.DeleteButton()->isEnabled());
    Snap(&bills, QStringLiteral("08-rachunki"));
    ASSERT_TRUE(bills.PrintBill());
    ASSERT_TRUE(QFile::exists(pdf));
    if (const QString copy = qEnvironmentVariable("PELVO_PDF_COPY"); !copy.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so a copy from an earlier run has to go
        // first.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    // Stands after the checks on the windows and on the file, so those have run even where the
    // tool is not installed.
    REQUIRE_TOOL("pdftotext");
    const QString text = PdfText(pdf);
    // The amounts are those of the calculation above, now as printed: 292,80, 239,60, 256,00 and 2
    // 166,60. The contract date 20.03.2025 is the fixed day, since the script typed no date of
    // signing.
    for (const QString& expected :
         {QStringLiteral("Rachunek R/1/2025"), QStringLiteral("Umowa zlecenia nr UZ/1/2025 z dnia 20.03.2025"),
          QStringLiteral("Wykonawca (wystawca rachunku)"), QStringLiteral("Jan Kowalski"), pesel,
          QStringLiteral("Lipowa 5, 00-001 Warszawa"), QStringLiteral("Zamawiający (płatnik)"),
          QStringLiteral("Przedmiot umowy"), QStringLiteral("Prowadzenie szkoleń BHP"),
          QStringLiteral("Wynagrodzenie brutto (przychód)"), QStringLiteral("3 000,00 zł"),
          QStringLiteral("Składka emerytalna (finansowana przez wykonawcę)"), QStringLiteral("292,80 zł"),
          QStringLiteral("Składka na ubezpieczenie zdrowotne"), QStringLiteral("239,60 zł"),
          QStringLiteral("Zaliczka na podatek dochodowy"), QStringLiteral("256,00 zł"), QStringLiteral("Do wypłaty"),
          QStringLiteral("2 166,60 zł"), QStringLiteral("Oświadczam, że prace objęte umową zostały wykonane."),
          QStringLiteral("podpis wykonawcy"), QStringLiteral("zatwierdzam (zamawiający)")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The signature lines stand side by side.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\.{20,} +\\.{20,}")))) << text.toStdString();
}

}  // namespace
