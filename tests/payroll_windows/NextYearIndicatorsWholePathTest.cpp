// The turn of 2026 to 2027 as a clerk meets it, on a real SQLite file with
// the indicators the program ships and the clock set: on 27 December 2026,
// with the December list paid on 10 January 2027, the indicators window names
// the values of 2027 the program lacks, one row each with its own "Dodaj";
// the 2026 value in force says its successor is missing; "Aktualizuj" says
// what it added and what is still missing. On 20 January 2027 the approval
// of that list asks once, naming the missing values, "Nie" by default; the
// items whose figures the missing limit does not touch carry no note. Once
// the clerk enters the limit through the row's "Dodaj", nothing is missing.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/indicators/windows/uIndicatorsForm.h"
#include "tests/payroll_storage/IndicatorPayroll.h"
#include "payroll/windows/uPayrollsForm.h"
#include "ui/uAppDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString LimitName = QString::fromUtf8("Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)");

class NextYearIndicators : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Indicator.Open(Db.get(), [this] { return Now; }));
        Indicators = Indicator.Service.get();
        Payroll = Indicator.NewPayroll(Db.get());
        Payroll->SetClock([this] { return Now; });
        TPayrollRepository* payroll = Payroll.get();
        Indicators->SetReach([payroll] { return payroll->LatestPaymentDate(); });
    }

    void TearDown() override
    {
        SetAppDialogShownHook(nullptr);
        Payroll.reset();
        TPayrollWindowTest::TearDown();
    }

    static int RowOf(const TfrmIndicators& w, const QString& code)
    {
        for (int i = 0; i < w.Gaps().size(); ++i)
            if (w.Gaps()[i].Definition.Code == code)
                return i;
        return -1;
    }

    TIndicatorPayroll Indicator;
    TIndicatorService* Indicators = nullptr;
};

// An amount whose thousands are parted by a breaking space: a wrapped line could break it.
const QRegularExpression BreakableNumber(QStringLiteral("\\d \\d{3}(?: \\d{3})*,\\d"));

TEST_F(NextYearIndicators, TheClerkLearnsOfNextYearsValuesInTimeAndInAFewLines)
{
    // 20 November 2026 with no list yet: 2027 is not near, nothing is missing.
    Now = QDateTime(QDate(2026, 11, 20), QTime(9, 0));
    const TIndicatorUpdateResult start = Indicators->UpdateFromCatalog();  // the start-up check
    ASSERT_TRUE(TIndicatorUpdateResultHelper::Succeeded(start)) << start.Error.toStdString();
    for (const TIndicatorGap& g : start.Gaps)
        EXPECT_LT(g.DueFrom, QDate(2027, 1, 1)) << g.Definition.Code.toStdString();

    // Two employees at 300,000.00 reach the limit with December's list,
    // one at 6,000.00 stays far below it.
    const TEmploymentContract first = Hire("300000");
    const qint32 secondPerson = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Ewa"));
    const TEmploymentContract second = Hire("300000", secondPerson);
    const qint32 thirdPerson = AddEmployee(QStringLiteral("Lis"), QStringLiteral("Adam"));
    const TEmploymentContract third = Hire("6000", thirdPerson);
    TPayroll december = List(2026, 12, QDate(2027, 1, 10));
    ASSERT_EQ(Payroll->AddEmployees(december.Id), 3);

    // A list paid in 2027 brings 2027 near already in November.
    bool limitNamed = false;
    for (const TIndicatorGap& g : Indicators->CurrentGaps())
        limitNamed = limitNamed || (g.Definition.Code == IndicatorCodes::ZUS_LIMIT_ROCZNY && g.DueFrom == QDate(2027, 1, 1));
    EXPECT_TRUE(limitNamed);

    // 27 December 2026: the window.
    Now = QDateTime(QDate(2026, 12, 27), QTime(9, 0));
    TfrmIndicators w;
    w.Initialize(Indicators, true);
    const int limitRow = RowOf(w, IndicatorCodes::ZUS_LIMIT_ROCZNY);
    ASSERT_GE(limitRow, 0);
    EXPECT_EQ(w.Gaps()[limitRow].DueFrom, QDate(2027, 1, 1));
    EXPECT_EQ(w.GapRowText(limitRow),
              QStringLiteral("„%1” od 01.01.2027 - stosowana jest wartość 282\u00A0600,00 zł od 01.01.2026").arg(LimitName));
    EXPECT_TRUE(w.GapsBox()->isVisibleTo(&w));
    for (int i = 0; i < w.Gaps().size(); ++i) {
        SCOPED_TRACE(w.GapRowText(i).toStdString());
        ASSERT_NE(w.GapAddButton(i), nullptr);
        EXPECT_EQ(w.GapAddButton(i)->text(), QStringLiteral("Dodaj"));
        EXPECT_TRUE(w.GapAddButton(i)->isEnabled());
        EXPECT_FALSE(BreakableNumber.match(w.GapRowText(i)).hasMatch());
    }
    // The 2026 limit in force says its successor is missing; values shown never break inside a number.
    w.SelectGroup(TIndicatorGroup::igZusBases);
    bool marked = false;
    for (int r = 0; r < w.Values().size(); ++r) {
        const TIndicatorValue& v = w.Values()[r];
        EXPECT_FALSE(BreakableNumber.match(w.View()->DisplayText(r, 2)).hasMatch()) << w.View()->DisplayText(r, 2).toStdString();
        if (v.Code == IndicatorCodes::ZUS_LIMIT_ROCZNY && v.ValidFrom == QDate(2026, 1, 1)) {
            EXPECT_EQ(w.View()->DisplayText(r, 3), QStringLiteral("tak - brak wartości od 01.01.2027"));
            marked = true;
        }
    }
    EXPECT_TRUE(marked);

    // "Aktualizuj": nothing to add, and what is still missing.
    ASSERT_TRUE(w.UpdateFromCatalog());
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Katalog programu nie miał wartości do dodania. Nadal brakuje (")))
        << w.StatusText().toStdString();
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("„%1” od 01.01.2027").arg(LimitName))) << w.StatusText().toStdString();

    // 20 January 2027: the list's items and the approval.
    Now = QDateTime(QDate(2027, 1, 20), QTime(10, 0));
    Payroll->RecalculatePayroll(december.Id);
    const QString note = QStringLiteral("Brak wartości wskaźnika „%1” od 01.01.2027 - przyjęto ostatnią wartość "
                                        "282\u00A0600,00 zł (od 01.01.2026); wpisz nową wartość w oknie „Wskaźniki”.")
                             .arg(LimitName);
    EXPECT_EQ(ItemOf(december, first).IndicatorNotes, note);
    EXPECT_EQ(ItemOf(december, second).IndicatorNotes, note);
    EXPECT_TRUE(ItemOf(december, third).IndicatorNotes.isEmpty()) << ItemOf(december, third).IndicatorNotes.toStdString();

    TfrmPayrolls lists(nullptr, Payroll.get(), Company, Access, QDate(2027, 1, 20));
    ASSERT_TRUE(lists.SelectPayroll(december.Id));
    QStringList asked;
    SetAppDialogShownHook([&](TfrmAppDialog* d) {
        asked << d->MessageLabel()->text();
        EXPECT_TRUE(d->ButtonControl(TAppDialogButton::dbNo)->isDefault());
        QTest::mouseClick(d->ButtonControl(TAppDialogButton::dbNo), Qt::LeftButton);
    });
    EXPECT_FALSE(lists.ApprovePayroll());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].count(LimitName), 1) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("przyjęto ostatnią wartość 282\u00A0600,00 zł (od 01.01.2026)")));
    ASSERT_TRUE(Payroll->FindPayroll(december.Id, december));
    EXPECT_NE(december.Status, prsApproved);

    asked.clear();
    SetAppDialogShownHook([&](TfrmAppDialog* d) {
        asked << d->MessageLabel()->text();
        QTest::mouseClick(d->ButtonControl(TAppDialogButton::dbYes), Qt::LeftButton);
    });
    EXPECT_TRUE(lists.ApprovePayroll()) << lists.StatusText().toStdString();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(Payroll->FindPayroll(december.Id, december));
    EXPECT_EQ(december.Status, prsApproved);
    SetAppDialogShownHook(nullptr);

    // The rows on 20 January, one value each; the limit entered through its own "Dodaj".
    w.UpdateGaps();
    const int row = RowOf(w, IndicatorCodes::ZUS_LIMIT_ROCZNY);
    ASSERT_GE(row, 0);
    QStringList texts;
    for (int i = 0; i < w.Gaps().size(); ++i)
        texts << w.GapRowText(i);
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), w.Gaps().size());
    TIndicatorValue edited;
    w.Editor = [&](TIndicatorService* service, TIndicatorGroup group, TIndicatorValue& value) {
        EXPECT_EQ(group, TIndicatorGroup::igZusBases);
        edited = value;
        value.Value = M("290000");
        service->SaveManualValue(value);
        return true;
    };
    QTest::mouseClick(w.GapAddButton(row), Qt::LeftButton);
    EXPECT_EQ(edited.Code, IndicatorCodes::ZUS_LIMIT_ROCZNY);
    EXPECT_EQ(edited.ValidFrom, QDate(2027, 1, 1));
    EXPECT_EQ(RowOf(w, IndicatorCodes::ZUS_LIMIT_ROCZNY), -1);
    ASSERT_TRUE(w.UpdateFromCatalog());
    if (w.Gaps().isEmpty())
        EXPECT_TRUE(w.StatusText().endsWith(
            QStringLiteral("Nie brakuje żadnej wartości na bieżący ani na najbliższy okres.")));
    else
        EXPECT_FALSE(w.StatusText().contains(LimitName));
}

}  // namespace
