// The bill editor warns of pay below the minimum hourly rate of the payment
// day, however the hours are entered, over a real SQLite file with the
// indicator values the program ships.
#include "ContractsWindowsTestSupport.h"

namespace {

class BillMinimumHourlyRate : public TContractsWindowTest {
protected:
    void SetUp() override
    {
        TContractsWindowTest::SetUp();
        Jan = AddPerson("Jan", "Kowalski", QDate(1995, 5, 10));
        Contract = AddContract(Jan, QStringLiteral("UZ/1/2026"), "3000");
        Repo->FindContract(Contract.Id, Contract);
    }

    TContractPerson Jan;
    TCivilContract Contract;
};

}  // namespace

TEST_F(BillMinimumHourlyRate, HoursTypedIntoTheEditorShowTheWarning)
{
    const QString low =
        QStringLiteral("Wynagrodzenie za godzinę (%1) jest niższe niż minimalna stawka godzinowa (%2).");
    struct Row {
        const char* name;
        QDate paid;
        const char* hours;
        QString expected;
    };
    const Row rows[] = {
        {"6,500 hours on 3,000.00 in 2026", QDate(2026, 3, 31), "6500",
         low.arg(FormatMoney(M("0.46")), FormatMoney(M("31.40")))},
        {"100 hours on 3,000.00 in 2026: 30.00 under 31.40", QDate(2026, 3, 31), "100",
         low.arg(FormatMoney(M("30")), FormatMoney(M("31.40")))},
        {"90 hours on 3,000.00 in 2026: 33.33 is enough", QDate(2026, 3, 31), "90", QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContractBill bill = NewContractBill(Contract, r.paid);
        bill.Number = QStringLiteral("R/1/2026");
        TfrmContractBill d(nullptr, Repo.get(), Contract, bill, Access);
        ShowActive(&d);
        d.HoursEdit()->clear();
        TypeInto(d.HoursEdit(), QString::fromUtf8(r.hours));
        EXPECT_EQ(d.ReadBill().Hours, M(r.hours));
        EXPECT_EQ(d.WarningsLabel()->text(), r.expected);
        EXPECT_EQ(Repo->BillWarnings(d.ReadBill()).join(u' '), r.expected);
        ASSERT_TRUE(d.Save(false)) << d.StatusText().toStdString();

        // Opened again from storage, the saved bill shows it too.
        TContractBill stored;
        ASSERT_TRUE(Repo->FindBill(d.Bill().Id, stored));
        TfrmContractBill again(nullptr, Repo.get(), Contract, stored, Access);
        EXPECT_EQ(again.WarningsLabel()->text(), r.expected);
        Repo->DeleteBill(stored.Id);
    }
}
