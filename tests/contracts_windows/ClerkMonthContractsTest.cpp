// What a clerk met in the contract windows: a bill printed without the print
// right, a contract ended in March still "W trakcie" in December, an
// employee's card titled as a contractor's, and "6.500" hours read as 6,50
// without a word.
#include "ContractsWindowsTestSupport.h"

#include "tests/common/ModalScript.h"

#include <QLabel>

namespace {

// Checks what the contract, bill and person windows let a clerk do and which words they show.
// SetUp stores one person and one contract for that person; each test adds the records it needs,
// opens windows over the same repository and drives them through their methods and controls. The
// outcome is read from return values, counters and visible text. Access records decide the
// printing test, while the test of contract states depends on the date handed to the window.
class ClerkMonthContracts : public TContractsWindowTest {
protected:
    void SetUp() override
    {
        TContractsWindowTest::SetUp();
        Jan = AddPerson("Jan", "Kowalski", QDate(1995, 5, 10));
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2025"), "3000");
        // Reads the contract back by its id, so that the tests start from the stored row and not
        // from the value AddContract returned.
        Repo->FindContract(Contract.Id, Contract);
    }

    TContractPerson Jan;
    TCivilContract Contract;
};

}  // namespace

TEST_F(ClerkMonthContracts, ABillIsPrintedOnlyWithThePrintRight)
{
    const TContractBill bill = AddBill(Contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    // A copy of ReadOnly with one right added: the two accesses differ only in upPrint, so any
    // difference in the outcome comes from that right.
    TCivilContractAccess viewAndPrint = ReadOnly;
    viewAndPrint.Contracts.insert(upPrint);
    for (const auto& [access, allowed] : {std::pair{ReadOnly, false}, std::pair{viewAndPrint, true}}) {
        SCOPED_TRACE(allowed);
        int printed = 0;
        TfrmContractBills list(nullptr, Repo.get(), Company, access, QDate(2025, 3, 15));
        list.SetPrintProc([&](const TContractBill&) { ++printed; });
        // PrintBill takes no bill and works on the selected one. Without this check a failed
        // selection would look like a refusal for want of the right.
        ASSERT_TRUE(list.SelectBill(bill.Id));
        EXPECT_EQ(list.PrintBill(), allowed);
        TfrmContractBill editor(nullptr, Repo.get(), Contract, StoredBill(bill.Id), access);
        editor.SetPrintProc([&](const TContractBill&) { ++printed; });
        EXPECT_EQ(editor.PrintBill(), allowed);
        // Both windows raise the same counter. With the right each calls its print procedure once,
        // which gives 2; without it the count must stay 0, so a refusal has to come before the
        // procedure is called.
        EXPECT_EQ(printed, allowed ? 2 : 0);
        if (!allowed) {
            for (const QString& status : {list.StatusText(), editor.StatusText()})
                EXPECT_EQ(status, QStringLiteral("Rachunek zawiera dane osobowe i wymaga prawa wydruku w funkcji „Umowy "
                                                 "zlecenia i o dzieło”. Poproś administratora o to prawo."));
        }
    }
}

TEST_F(ClerkMonthContracts, AContractPastItsEndIsFinishedWhateverItsStoredState)
{
    TCivilContract ended = MakeContract(Jan, QStringLiteral("UZ/2/2025"), "2000");
    ended.StartDate = QDate(2025, 1, 2);
    ended.EndDate = QDate(2025, 3, 31);
    Repo->SaveContract(ended, QStringLiteral("kadry"));
    // The stored state stays active after saving, so the finished state below can come only from
    // the end date.
    ASSERT_EQ(ended.Status, TContractStatus::cstActive);
    // The last day still belongs to the contract: 31 March is active, 1 April is finished.
    EXPECT_EQ(ContractStatusOn(ended, QDate(2025, 3, 31)), TContractStatus::cstActive);
    EXPECT_EQ(ContractStatusOn(ended, QDate(2025, 4, 1)), TContractStatus::cstFinished);

    TfrmCivilContracts w(nullptr, Repo.get(), Company, Access, QDate(2025, 12, 10));
    w.StateCombo()->setCurrentIndex(0);
    ASSERT_TRUE(w.SelectContract(ended.Id));
    const int row = w.View()->FocusedRecord();
    EXPECT_EQ(w.View()->DisplayText(row, 8), QStringLiteral("Zakończona"));
    // SelectContract finds only what the filter left in the list, so false here means that the
    // contract is no longer shown among those in progress.
    w.StateCombo()->setCurrentIndex(1);  // "W trakcie"
    EXPECT_FALSE(w.SelectContract(ended.Id));
    w.StateCombo()->setCurrentIndex(2);  // "Zakończone"
    EXPECT_TRUE(w.SelectContract(ended.Id));
}

TEST_F(ClerkMonthContracts, APersonsCardSaysWhoThePersonIsToTheCompany)
{
    const TContractPerson anna = AddPerson("Anna", "Nowak", QDate(1990, 1, 1), 4321);
    // The first argument stands for being a contractor, the second for being an employee. The
    // remaining pair, contractor only, is covered by Jan's card below.
    EXPECT_EQ(TfrmContractPerson::RoleCaption(false, true), QStringLiteral("Pracownik"));
    EXPECT_EQ(TfrmContractPerson::RoleCaption(true, true), QStringLiteral("Pracownik i wykonawca umów zlecenia i o dzieło"));
    EXPECT_EQ(TfrmContractPerson::RoleCaption(false, false), QStringLiteral("Osoba"));

    TfrmContractPersons w(nullptr, Repo.get(), Company, Access, {});
    // Anna is an employee only through this callback, and Jan is a contractor through the contract
    // stored in SetUp, so one window has to give two different roles.
    w.IsEmployee = [&](qint32 id) { return id == anna.Id; };
    w.LoadPersons(0);
    for (const auto& [person, role] : {std::pair{anna, QStringLiteral("Pracownik")},
                                       std::pair{Jan, QStringLiteral("Wykonawca umów zlecenia i o dzieło")}}) {
        SCOPED_TRACE(role.toStdString());
        ASSERT_TRUE(w.SelectPerson(person.Id));
        QString subtitle;
        TModalScript script;
        // The script is prepared before EditPerson opens the card. It copies the subtitle while
        // the dialog exists and then rejects it, so the card closes without saving.
        script.Then<TfrmContractPerson>([&](TfrmContractPerson* d) {
            subtitle = d->SubtitleLabel()->text();
            d->reject();
        });
        w.EditPerson();
        EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
        EXPECT_EQ(subtitle, role + QStringLiteral(" - ") + Company.ShortName);
    }
}

TEST_F(ClerkMonthContracts, HoursWithAPointAsThousandsAreRefusedWithAWord)
{
    TfrmContractBill editor(nullptr, Repo.get(), Contract, NewContractBill(Contract, QDate(2025, 3, 31)), Access);
    TAppNumberEdit* hours = editor.HoursEdit();
    hours->clear();
    hours->setFocus();
    // Typed as key presses and not set as text, so that the field's own handling of each key
    // decides what gets in.
    QTest::keyClicks(hours, QStringLiteral("6.500"));
    // The point separates the decimals: the third digit is refused, and the
    // field says why instead of reading 6,50 in silence.
    EXPECT_EQ(hours->text(), QStringLiteral("6.50"));
    EXPECT_EQ(hours->LastRefusal(), QStringLiteral("W tym polu mieszczą się najwyżej 2 cyfry po przecinku; kropka też "
                                                   "oddziela tu część ułamkową. Tysiące wpisz bez kropki (np. 6500)."));
    hours->clear();
    // The same digits without the point are taken whole, which is the way out the message advises.
    QTest::keyClicks(hours, QStringLiteral("6500"));
    EXPECT_EQ(hours->CurrencyValue(), std::optional<Currency>(M("6500")));
}
