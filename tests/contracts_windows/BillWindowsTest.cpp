// The bill editor with its live breakdown and the list of bills, driven
// headless over a real SQLite file.
#include "ContractsWindowsTestSupport.h"

#include "tests/common/DataChangesDelivery.h"
#include "ui/uAppDataChanges.h"

namespace {

// Drives the bill editor and the bill list through their widgets and checks what they show against
// what the repository holds. Most tests open an editor on a bill made from the fixture's contract,
// change fields, and read the calculated lines, the status text and the stored state. Saved bills
// reach other windows as data change notices, which the tests deliver explicitly before looking at
// the listeners. The list tests use the same repository, and one adds a second connection to act
// as another workstation. Two tests call the text helpers for sums and percentages without opening
// a window.
class BillWindows : public TContractsWindowTest {
protected:
    void SetUp() override
    {
        TContractsWindowTest::SetUp();
        Jan = AddPerson("Jan", "Kowalski", QDate(1995, 5, 10));
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2025"), "3000");
        // Reads the contract back, so the editor gets it in its stored form and not as it was
        // built in memory.
        Repo->FindContract(Contract.Id, Contract);
    }

    // The editor is opened on the fixture's Contract, whatever contract the bill was made from. A
    // test that needs another contract must replace that member first.
    std::unique_ptr<TfrmContractBill> Editor(const TContractBill& bill, const TCivilContractAccess& access)
    {
        return std::make_unique<TfrmContractBill>(nullptr, Repo.get(), Contract, bill, access);
    }

    // A caption with no line in the breakdown gives the raw value -1, the smallest negative
    // amount. Zero is a real result here, so it cannot stand for a missing line.
    static Currency Value(const TfrmContractBill& d, const char* caption)
    {
        const QVariant v = d.CalcValue(QString::fromUtf8(caption));
        return v.isValid() ? v.value<Currency>() : Currency::fromRaw(-1);
    }

    static QStringList Captions(const TfrmContractBill& d)
    {
        QStringList captions;
        for (const TBillCalcLine& line : d.Lines())
            captions << line.Caption;
        return captions;
    }

    TContractPerson Jan;
    TCivilContract Contract;
};

// Checks the full calculation of a 3,000.00 bill as soon as the editor opens, then what is left of
// it when the payment date is taken away.
TEST_F(BillWindows, NewBillOpensCalculatedAndAnEmptyPaymentDateClearsTheCalculation)
{
    TContractBill bill = NewContractBill(Contract, QDate(2025, 3, 31));
    bill.Number = QStringLiteral("R/1/2025");
    auto d = Editor(bill, Access);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Nowy rachunek"));
    EXPECT_EQ(d->GrossEdit()->CurrencyValue().value_or(Currency()), M("3000"));
    EXPECT_EQ(d->RateLabel()->text(), QStringLiteral("Wynagrodzenie w umowie: %1.").arg(FormatMoney(M("3000"))));
    // From 3000 the insured person's contributions take 337.80, leaving 2662.20 as the health
    // base. Health at 9% is 239.598, rounded to 239.60, which leaves 2422.60; the advance of 256
    // brings it to 2166.60.
    EXPECT_EQ(Value(*d, "Do wypłaty"), M("2166.60"));
    EXPECT_EQ(Value(*d, "Zdrowotna"), M("239.60"));
    EXPECT_EQ(d->CalcNote(QStringLiteral("Zdrowotna")), QStringLiteral("9% od ") + FormatMoney(M("2662.20")));
    // The payer's cost is the gross plus the payer's own contributions: 3000 + 292.80 + 195.00 +
    // 50.10 + 3.00 = 3540.90.
    EXPECT_EQ(Value(*d, "Koszt płatnika"), M("3000") + M("292.80") + M("195.00") + M("50.10") + M("3.00"));
    EXPECT_EQ(d->CalcNote(QStringLiteral("Podstawa emerytalnej")), QString());
    EXPECT_TRUE(Repo->GetBills(CompanyId, TContractBillFilter()).isEmpty()) << "a recalculation stores nothing";

    SetEditDate(d->PaymentDateEdit(), QDate());
    // The signal is emitted by hand after the date is set, standing for an edit by the user, so
    // that the window recalculates.
    emit d->PaymentDateEdit()->DateEdited(QDate());
    EXPECT_EQ(d->CalcNote(QStringLiteral("Ubezpieczenia")), TContractInsuranceHelper::Caption(TContractInsurance::ciNone));
    // The lines stay in the breakdown with zero in them; a line that had vanished would give -1
    // from Value.
    EXPECT_EQ(Value(*d, "Do wypłaty"), Currency());
    EXPECT_EQ(Value(*d, "Składki ZUS razem"), Currency());
    // With no contributions left, the payer's cost falls back to the gross alone.
    EXPECT_EQ(Value(*d, "Koszt płatnika"), M("3000"));
}

TEST_F(BillWindows, BreakdownShowsTheHealthRateInForceOnThePaymentDay)
{
    TIndicatorValue v;
    v.Code = IndicatorCodes::ZUS_ZDROWOTNA;
    v.ValidFrom = QDate(2025, 3, 1);
    v.Value = M("9.5");
    v.EnteredBy = QStringLiteral("admin");
    // The new rate is stored before the editor opens, since the breakdown is calculated on
    // opening.
    Indicators->SaveManualValue(v);

    TContractBill bill = NewContractBill(Contract, QDate(2025, 3, 31));
    auto d = Editor(bill, Access);
    EXPECT_EQ(Value(*d, "Zdrowotna"), M("252.91"));  // 9,5% of 2662,20
    EXPECT_EQ(d->CalcNote(QStringLiteral("Zdrowotna")), QStringLiteral("9,5% od ") + FormatMoney(M("2662.20")));
    // Paid in February the bill takes the rate of February.
    SetEditDate(d->PaymentDateEdit(), QDate(2025, 2, 28));
    emit d->PaymentDateEdit()->DateEdited(QDate(2025, 2, 28));
    EXPECT_EQ(d->CalcNote(QStringLiteral("Zdrowotna")), QStringLiteral("9% od ") + FormatMoney(M("2662.20")));
}

// Covers both ways to the gross: typed directly, or worked out from the hours when the contract
// pays by the hour.
TEST_F(BillWindows, EveryKeystrokeOfTheAmountRecalculatesAndHoursOfAnHourlyContractGiveTheAmount)
{
    auto d = Editor(NewContractBill(Contract, QDate(2025, 3, 31)), Access);
    ShowActive(d.get());
    // The editor opens with the contract's amount already filled in, so the field is emptied
    // before the new digits are typed.
    d->GrossEdit()->clear();
    TypeInto(d->GrossEdit(), QStringLiteral("5000"));
    // The breakdown has no line with this caption, hence the -1 from Value. The typed amount is
    // checked through ReadBill instead.
    EXPECT_EQ(Value(*d, "Wynagrodzenie") , Currency::fromRaw(-1));
    EXPECT_EQ(d->ReadBill().Gross, M("5000"));
    // A net above 3000 cannot be left over from the opening calculation, which gave 2166.60 for
    // the contract's 3000.
    EXPECT_GT(Value(*d, "Do wypłaty"), M("3000"));

    TCivilContract hourly = MakeContract(Jan, QStringLiteral("UZ/2/2025"), "0");
    hourly.PayKind = TContractPayKind::cpkHourly;
    hourly.HourlyRate = M("33.33");
    Repo->SaveContract(hourly, QStringLiteral("kadry"));
    // Editor passes this member to the window, so it must hold the hourly contract before the next
    // editor is opened.
    Contract = hourly;
    auto h = Editor(NewContractBill(hourly, QDate(2025, 3, 31)), Access);
    EXPECT_EQ(h->RateLabel()->text(),
              QStringLiteral("Stawka %1 za godzinę - kwota brutto z liczby godzin.").arg(FormatMoney(M("33.33"))));
    h->HoursEdit()->setText(QStringLiteral("10,5"));
    // 10.5 hours at 33.33 give 349.965, rounded to 349.97. The hours are entered with a decimal
    // comma.
    EXPECT_EQ(h->GrossEdit()->CurrencyValue().value_or(Currency()), M("349.97"));
    EXPECT_EQ(h->ReadBill().Gross, M("349.97"));
    EXPECT_NE(Value(*h, "Do wypłaty"), Currency());
}

// Each case spoils one thing in an otherwise good bill. The save must fail, say why, put the focus
// on the field to correct, and leave the database as it was.
TEST_F(BillWindows, SaveRefusesBadInputWithTheFieldFocusedAndStoresNothing)
{
    AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 2, 28));
    // Taken after the first bill is stored, so the comparison at the end covers existing data as
    // well as new rows.
    const QString before = Snapshot();
    struct Case {
        const char* name;
        std::function<void(TfrmContractBill&)> spoil;
        // Null where the exact wording is not compared; the status must still be a non-empty
        // error.
        const char* message;
        // A function and not a pointer, because the widgets exist only once the case's editor has
        // been created.
        std::function<QWidget*(TfrmContractBill&)> focused;
    };
    const std::vector<Case> cases = {
        {"period out of order",
         [](TfrmContractBill& d) {
             SetEditDate(d.PeriodFromEdit(), QDate(2025, 3, 20));
             SetEditDate(d.PeriodToEdit(), QDate(2025, 3, 10));
         },
         "Okres rachunku: data końcowa jest wcześniejsza niż początkowa.",
         [](TfrmContractBill& d) -> QWidget* { return d.PeriodToEdit(); }},
        {"no payment day",
         [](TfrmContractBill& d) { SetEditDate(d.PaymentDateEdit(), QDate()); },
         nullptr, [](TfrmContractBill& d) -> QWidget* { return d.PaymentDateEdit(); }},
        {"notes over 1000 characters",
         [](TfrmContractBill& d) { d.NotesMemo()->setPlainText(QString(1001, u'u')); },
         "Pole „Uwagi” może mieć najwyżej 1000 znaków - skróć tekst.",
         [](TfrmContractBill& d) -> QWidget* { return d.NotesMemo(); }},
    };
    for (const Case& c : cases) {
        TContractBill bill = NewContractBill(Contract, QDate(2025, 3, 31));
        bill.Number = QStringLiteral("R/2/2025");
        auto d = Editor(bill, Access);
        // Qt reports a focus widget only for an active window, so the focus check needs the editor
        // shown and activated.
        ShowActive(d.get());
        c.spoil(*d);
        EXPECT_FALSE(d->Save(false)) << c.name;
        if (c.message) {
            EXPECT_EQ(d->StatusText(), QString::fromUtf8(c.message)) << c.name;
        }
        EXPECT_FALSE(d->StatusText().isEmpty()) << c.name;
        EXPECT_TRUE(d->StatusIsError()) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), c.focused(*d)) << c.name;
    }
    EXPECT_EQ(Snapshot(), before);

    // The edit's limit cuts an emoji typed at its end; half of it is never read.
    auto d = Editor(NewContractBill(Contract, QDate(2025, 3, 31)), Access);
    // The emoji takes two UTF-16 units, so the text is 49 + 2 = 51 units long. The limit falls
    // between the two halves, and ReadBill must give the 49 letters without the lone half.
    d->NumberEdit()->setText(QString(49, u'R') + QStringLiteral("\U0001F600"));
    EXPECT_EQ(d->ReadBill().Number, QString(49, u'R'));
}

// The second bill is given the number of the first, so the repository refuses it. Listeners must
// hear nothing until a save has really succeeded.
TEST_F(BillWindows, ARefusedSaveOfAStoredBillTellsTheOtherWindowsNothing)
{
    AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 2, 28));
    const TContractBill second = AddBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 3, 31));
    QObject bills;
    QList<TAppDataChange> heard;
    // Stands in for another open window: it records each notice about bills that reaches it.
    AddDataChangeListener(&bills, TAppDataKind::adkBills, [&](const TAppDataChange& c) { heard << c; });
    const QString before = Snapshot();

    auto d = Editor(second, Access);
    d->NumberEdit()->setText(QStringLiteral("R/1/2025"));
    EXPECT_FALSE(d->Save(false));
    EXPECT_EQ(d->StatusText(), QStringLiteral("Rachunek o numerze R/1/2025 już jest - zmień numer."));
    // Notices are delivered later and not during the save. Without this call the list would be
    // empty even if a notice had been queued.
    DeliverPendingDataChanges();
    EXPECT_TRUE(heard.isEmpty()) << "a notice of a save that did not happen";
    EXPECT_EQ(Snapshot(), before);

    // The same window's save once the number is mended is told.
    d->NumberEdit()->setText(QStringLiteral("R/3/2025"));
    ASSERT_TRUE(d->Save(false)) << d->StatusText().toStdString();
    DeliverPendingDataChanges();
    // Exactly one notice for the one good save, so the refused attempt has left nothing behind in
    // the queue.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].Id, second.Id);
}

// Follows a bill from a new editor through approval to a preview, then checks how the print right
// and read-only access limit the window.
TEST_F(BillWindows, SavedAndApprovedBillOpensAsAReadOnlyPreview)
{
    TContractBill bill = NewContractBill(Contract, QDate(2025, 3, 31));
    bill.Number = QStringLiteral("R/1/2025");
    auto d = Editor(bill, Access);
    // The argument asks for approval along with the save; the other tests pass false and only
    // save.
    ASSERT_TRUE(d->Save(true)) << d->StatusText().toStdString();
    // The editor's own bill is updated by the save, so the new id, the status and the calculated
    // net can be read from it.
    const TContractBill saved = d->Bill();
    EXPECT_NE(saved.Id, 0);
    EXPECT_EQ(saved.Status, TContractBillStatus::cbsApproved);
    EXPECT_EQ(saved.Net, M("2166.60"));

    auto preview = Editor(saved, Access);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Rachunek R/1/2025"));
    EXPECT_EQ(preview->StatusText(),
              QStringLiteral("Rachunek zatwierdzony - podgląd (zmiana po cofnięciu zatwierdzenia na liście rachunków)."));
    // The preview has no save button at all, so callers must expect a null pointer here.
    EXPECT_EQ(preview->SaveButton(), nullptr);
    EXPECT_FALSE(preview->GrossEdit()->isEnabled());
    EXPECT_EQ(Value(*preview, "Do wypłaty"), M("2166.60"));
    // Printing is offered only once a print procedure is set. isVisibleTo is used because the
    // window itself is never shown, and isVisible would be false in either case.
    EXPECT_FALSE(preview->PrintButton()->isVisibleTo(preview.get()));
    int printed = 0;
    // Counts only a call that brings the saved bill, so a click printing some other bill would
    // leave the counter at 0.
    preview->SetPrintProc([&](const TContractBill& b) { printed += b.Id == saved.Id; });
    EXPECT_TRUE(preview->PrintButton()->isVisibleTo(preview.get()));
    preview->PrintButton()->click();
    EXPECT_EQ(printed, 1);

    TCivilContractAccess noPrint = Access;
    // Setting a procedure is not enough: without the print right the button stays hidden.
    noPrint.Contracts.remove(upPrint);
    auto withoutRight = Editor(saved, noPrint);
    withoutRight->SetPrintProc([](const TContractBill&) {});
    EXPECT_FALSE(withoutRight->PrintButton()->isVisibleTo(withoutRight.get()));

    auto readOnly = Editor(NewContractBill(Contract, QDate(2025, 3, 31)), ReadOnly);
    EXPECT_EQ(readOnly->StatusText(), QStringLiteral("Tylko podgląd."));
    // Save itself refuses under read-only access, even when it is called directly and not through
    // a button.
    EXPECT_FALSE(readOnly->Save(false));
}

// Walks one list window through several periods and then through approving, withdrawing and
// deleting the same bill. The steps build on each other, so their order matters.
TEST_F(BillWindows, BillListSumsTheMonthAndNamesTheDueDates)
{
    const TContractBill march = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    TCivilContract work = AddContract(Jan, QStringLiteral("UD/1/2025"), "1000", TContractKind::ckSpecificWork);
    AddBill(work, QStringLiteral("R/2/2025"), QDate(2025, 3, 20), "1000");
    AddBill(Contract, QStringLiteral("R/3/2025"), QDate(2025, 11, 30));
    AddBill(Contract, QStringLiteral("R/4/2025"), QDate(2025, 12, 31));

    // The date given to the window picks the first period shown, here March 2025, so two of the
    // four bills are listed.
    TfrmContractBills w(nullptr, Repo.get(), Company, Access, QDate(2025, 3, 15));
    EXPECT_EQ(w.YearCombo()->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(w.MonthCombo()->currentText(), QStringLiteral("marzec"));
    ASSERT_EQ(w.Items().size(), 2);
    const TContractBills bills = w.Items();
    // Contributions and tax are due in the month after payment: for March, ZUS on 15 April and PIT
    // on 20 April.
    EXPECT_EQ(w.SummaryText(), BillsSummaryText(bills) + QStringLiteral(" Terminy: ZUS do %1, PIT do %2.")
                                                              .arg(DateText(QDate(2025, 4, 15)), DateText(QDate(2025, 4, 20))));
    // The two March bills give 3000 + 1000 = 4000.
    EXPECT_TRUE(BillsSummaryText(bills).startsWith(QStringLiteral("Rachunków: 2; brutto ") + FormatMoney(M("4000"))));

    w.SetPeriod(2025, 11);
    EXPECT_TRUE(w.SummaryText().endsWith(
        QStringLiteral(" Terminy: ZUS do %1, PIT do %2.").arg(DateText(QDate(2025, 12, 15)), DateText(QDate(2025, 12, 20)))));
    // December's due dates fall in January of the next year, so the year has to move on with the
    // month.
    w.SetPeriod(2025, 12);
    EXPECT_TRUE(w.SummaryText().endsWith(
        QStringLiteral(" Terminy: ZUS do %1, PIT do %2.").arg(DateText(QDate(2026, 1, 15)), DateText(QDate(2026, 1, 20)))));
    // The payer's kind of the payer settings decides the ZUS day.
    TContractPayerSettings settings = Repo->GetPayerSettings(Company.Id);
    settings.PayerKind = TZusPayerKind::zpkOther;
    Repo->SavePayerSettings(settings, QStringLiteral("kadry"));
    // Setting the period again rebuilds the summary with the new payer's kind, which moves the ZUS
    // day from the 15th to the 20th.
    w.SetPeriod(2025, 3);
    EXPECT_TRUE(w.SummaryText().endsWith(
        QStringLiteral(" Terminy: ZUS do %1, PIT do %2.").arg(DateText(QDate(2025, 4, 20)), DateText(QDate(2025, 4, 20)))));
    // Month 0 stands for the whole year. All four bills are listed, and no due dates are given
    // because they belong to a single month.
    w.SetPeriod(2025, 0);
    EXPECT_EQ(w.Items().size(), 4);
    EXPECT_FALSE(w.SummaryText().contains(QStringLiteral("Terminy")));

    // Approving asks nothing; withdrawing asks; both keep the bill selected.
    QStringList asked;
    // Takes the place of the question window: it records the text and answers yes, so the test can
    // tell which actions ask.
    w.Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    ASSERT_TRUE(w.SelectBill(march.Id));
    EXPECT_TRUE(w.ApproveButton()->isEnabled());
    EXPECT_FALSE(w.UnapproveButton()->isEnabled());
    ASSERT_TRUE(w.ApproveBill());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zatwierdzono rachunek R/1/2025."));
    // The index is checked before it is used, since no selection would make the access below go
    // out of range.
    ASSERT_GE(w.SelectedIndex(), 0);
    EXPECT_EQ(w.Items()[w.SelectedIndex()].Id, march.Id);
    // An approved bill cannot be deleted, so the approval has to be withdrawn before the deletion
    // further down.
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    EXPECT_TRUE(w.UnapproveButton()->isEnabled());
    ASSERT_TRUE(w.UnapproveBill());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Cofnąć zatwierdzenie rachunku R/1/2025?")});
    EXPECT_EQ(w.StatusText(), QStringLiteral("Cofnięto zatwierdzenie rachunku R/1/2025."));
    EXPECT_EQ(w.Items()[w.SelectedIndex()].Id, march.Id);

    asked.clear();
    ASSERT_TRUE(w.DeleteBill());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć rachunek R/1/2025 (Kowalski Jan)?")});
    EXPECT_EQ(w.StatusText(), QStringLiteral("Usunięto rachunek R/1/2025."));
    // The period is still the whole year, so one of four bills is gone.
    EXPECT_EQ(w.Items().size(), 3);
}

// Three bills differ only in tax mode, tax and deductions. Gross is 3 x 1000 and net 3 x 900,
// while the advance sum holds 50 and the lump sum 120.
TEST_F(BillWindows, ExemptBillsCountInTheSumsButInNeitherTax)
{
    TContractBill a;
    a.Gross = M("1000");
    a.Net = M("900");
    a.Tax = M("50");
    a.TaxMode = TContractTaxMode::ctmAdvance;
    TContractBill b = a;
    b.TaxMode = TContractTaxMode::ctmLumpSum;
    b.Tax = M("120");
    TContractBill c = a;
    c.TaxMode = TContractTaxMode::ctmExempt;
    // A tax amount on an exempt bill must appear in neither sum: a 57 or a 127 below would show
    // that it had been counted.
    c.Tax = M("7");
    c.DeductionTotal = M("100");
    EXPECT_EQ(BillsSummaryText({a, b, c}),
              QStringLiteral("Rachunków: 3; brutto %1; do wypłaty %2; składki ZUS razem %3; zaliczki PIT %4; podatek "
                             "zryczałtowany %5. Potrącenia egzekucyjne (komornik): %6.")
                  .arg(FormatMoney(M("3000")), FormatMoney(M("2700")), FormatMoney(Currency()), FormatMoney(M("50")),
                       FormatMoney(M("120")), FormatMoney(M("100"))));
}

// Covers whole numbers up to four decimal places: the decimal sign is a comma, and it goes too
// when nothing follows it.
TEST_F(BillWindows, PercentTextDropsTrailingZeros)
{
    EXPECT_EQ(PercentSignText(M("9")), QStringLiteral("9%"));
    EXPECT_EQ(PercentSignText(M("9.5")), QStringLiteral("9,5%"));
    EXPECT_EQ(PercentSignText(M("4.9")), QStringLiteral("4,9%"));
    EXPECT_EQ(PercentSignText(M("0.0125")), QStringLiteral("0,0125%"));
}

}  // namespace

// The list must move to the period of a bill that was just saved, first when the save happens in
// another window and then when it is edited from the list itself.
TEST_F(BillWindows, ASavedBillIsShownInItsMonthAndSelected)
{
    TfrmContractBills w(nullptr, Repo.get(), Company, Access, QDate(2025, 3, 15));
    w.show();
    ASSERT_EQ(w.MonthCombo()->currentText(), QStringLiteral("marzec"));

    // A new bill saved in the bill dialog (opened from the contracts window)
    // for May.
    TContractBill bill = NewContractBill(Contract, QDate(2025, 5, 31));
    bill.Number = QStringLiteral("R/7/2025");
    auto d = Editor(bill, Access);
    ASSERT_TRUE(d->Save(false)) << d->StatusText().toStdString();
    // The list learns of the bill through the notice, so it still shows March until the notice is
    // delivered.
    DeliverPendingDataChanges();
    EXPECT_EQ(w.MonthCombo()->currentText(), QStringLiteral("maj"));
    EXPECT_EQ(w.YearCombo()->currentText(), QStringLiteral("2025"));
    ASSERT_GE(w.SelectedIndex(), 0);
    EXPECT_EQ(w.Items()[w.SelectedIndex()].Id, d->Bill().Id);

    // Edited from the list to a payment day in another year: the list follows.
    w.Editor = [&](TContractBill& b) {
        // Calls the fixture's helper of the same name, not the window's callback being set here.
        // It plays the user who changes the payment day and saves.
        auto e = Editor(b, Access);
        SetEditDate(e->PaymentDateEdit(), QDate(2026, 1, 10));
        if (!e->Save(false))
            return false;
        // Hands the saved state back to the list, with the new payment day by which it finds the
        // period to show.
        b = e->Bill();
        return true;
    };
    // Works on the bill the list selected by itself above; the test makes no selection of its own.
    ASSERT_TRUE(w.EditBill());
    EXPECT_EQ(w.YearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(w.MonthCombo()->currentText(), QStringLiteral("styczeń"));
    ASSERT_GE(w.SelectedIndex(), 0);
    EXPECT_EQ(w.Items()[w.SelectedIndex()].Number, QStringLiteral("R/7/2025"));
}

// The printout is of the bill as stored at the click: one deleted on another
// workstation is not printed from the list's copy, one changed there is
// printed as it is now and the list says so.
TEST_F(BillWindows, PrintoutOfABillGoneOrChangedOnAnotherWorkstation)
{
    const TContractBill kept = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 20), "3000");
    const TContractBill gone = AddBill(Contract, QStringLiteral("R/2/2025"), QDate(2025, 3, 25), "1000");
    TfrmContractBills w(nullptr, Repo.get(), Company, Access, QDate(2025, 3, 15));
    QList<qint32> printed;
    w.SetPrintProc([&](const TContractBill& b) { printed << b.Id; });
    // A second connection to the same data with its own repository, so its changes are made
    // outside the list window's repository.
    std::unique_ptr<TdmDatabase> otherDb = Connect();
    std::unique_ptr<TCivilContractRepository> station = NewRepository(*otherDb);

    // Starts from the bill as stored, so that only the gross differs when the other workstation
    // saves it.
    TContractBill changed = StoredBill(kept.Id);
    changed.Gross = M("3500");
    station->SaveBill(changed, QStringLiteral("ewa"));
    // The list was filled before that change, so its own copy still holds the gross of 3000 when
    // printing is asked for.
    ASSERT_TRUE(w.SelectBill(kept.Id));
    EXPECT_TRUE(w.PrintBill());
    EXPECT_EQ(printed, QList<qint32>{kept.Id});
    // Printing also refreshes the row, so the list and the paper show the same amount.
    EXPECT_EQ(w.Items()[w.SelectedIndex()].Gross, M("3500"));
    EXPECT_EQ(w.StatusText(), QStringLiteral("Rachunek R/1/2025 zmienił się od wyświetlenia - lista i wydruk pokazują "
                                             "jego stan bieżący."));

    printed.clear();
    // The bill is selected before it is deleted elsewhere, so the list still has a row to print
    // from. The print procedure must not be called for it.
    ASSERT_TRUE(w.SelectBill(gone.Id));
    station->DeleteBill(gone.Id);
    EXPECT_FALSE(w.PrintBill());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Rachunku R/2/2025 już nie ma - usunięto go w innym oknie albo na innym "
                                             "stanowisku."));
    EXPECT_TRUE(w.StatusIsError());
}
