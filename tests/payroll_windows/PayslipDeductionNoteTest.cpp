// What the payslip says of the free amount of an item's deductions, read from
// a list stored and calculated on a real SQLite file: alimony is taken
// without one, the other kinds keep theirs.
#include "tests/payroll_windows/DeductionTestSupport.h"

#include "payroll/windows/uPayrollPrint.h"

namespace {

struct TNoteCase {
    const char* Name;
    QList<TDeductionKind> Kinds;  // each title: alimony 800 a month, the others a debt of 500
    const char* Total;
    // The bracket of the note; %1 is the free amount the item worked out.
    const char* Bracket;
    // Whether the note names a free amount at all.
    bool NamesFreeAmount;
};

const TNoteCase NoteCases[] = {
    {"alimony alone", {dkAlimony}, "800,00 zł", "bez kwoty wolnej: świadczenia alimentacyjne", false},
    {"a bailiff's other claim alone", {dkEnforcement}, "500,00 zł", "kwota wolna od potrąceń %1", true},
    {"both", {dkAlimony, dkEnforcement}, "1 300,00 zł",
     "świadczenia alimentacyjne bez kwoty wolnej; kwota wolna od pozostałych potrąceń %1", true},
};

}  // namespace

class TPayslipDeductionNoteTest : public TDeductionWindowTest {};

TEST_F(TPayslipDeductionNoteTest, NamesTheFreeAmountOnlyOfTheKindsThatHaveOne)
{
    for (const TNoteCase& c : NoteCases) {
        SCOPED_TRACE(c.Name);
        const qint32 person = AddEmployee(QStringLiteral("Zając%1").arg(NextPesel));
        Hire("9000", person);
        for (TDeductionKind kind : c.Kinds) {
            TDeductionTitle t = NewDeductionTitle(CompanyId, person, QDate(2025, 1, 1));
            t.Kind = kind;
            t.Creditor = QStringLiteral("Komornik Jan Nowak");
            t.Reference = QStringLiteral("KM %1/25").arg(kind);
            if (kind == dkAlimony)
                t.MonthlyAmount = M("800");
            else
                t.Debt = M("500");
            Payroll->SaveDeduction(t, QStringLiteral("kadry"));
        }
        TPayroll march = List(2025, 3);
        Payroll->AddEmployees(march.Id);
        const TPayrollItem item = ItemOf(march.Id, person);
        ASSERT_NE(item.Id, 0);
        ASSERT_GT(item.FreeAmount, Currency());

        const TPrintDocument payslip = LoadPayslipDocument(Payroll.get(), item.Id);
        ASSERT_EQ(payslip.Sections.size(), 1);
        const QString notes = payslip.Sections[0].Notes;
        QString bracket = QString::fromUtf8(c.Bracket);
        bracket.replace(QStringLiteral("%1"), PrintMoneyText(item.FreeAmount));
        const QString expected =
            QStringLiteral(" Potrącenia razem: %1 (%2).").arg(QString::fromUtf8(c.Total), bracket);
        EXPECT_TRUE(notes.endsWith(expected)) << notes.toStdString() << "\nexpected the end: " << expected.toStdString();
        EXPECT_EQ(notes.contains(QStringLiteral("kwota wolna")), c.NamesFreeAmount) << notes.toStdString();
        Payroll->DeletePayroll(march.Id);
    }
}

// Kinds with different shares of the net minimum wage are named each with its own.
TEST(TPayslipDeductionNoteText, KindsWithDifferentFreeAmounts)
{
    TPayrollItem item;
    item.FreeAmount = Currency::fromInt(3600);
    item.Deductions = {{0, 0, 1, dkPenalty, Currency::fromInt(50), QString()},
                       {0, 0, 2, dkAdvance, Currency::fromInt(200), QString()},
                       {0, 0, 3, dkAlimony, Currency::fromInt(800), QString()}};
    EXPECT_EQ(DeductionsFreeAmountText(item),
              QStringLiteral("świadczenia alimentacyjne bez kwoty wolnej; kwota wolna od pozostałych potrąceń: zaliczka "
                             "pieniężna 2 700,00 zł, kara porządkowa (pieniężna) 3 240,00 zł"));
    item.Deductions.removeLast();
    item.Deductions.removeFirst();
    EXPECT_EQ(DeductionsFreeAmountText(item), QStringLiteral("kwota wolna od potrąceń 2 700,00 zł"));
}
