// The notice of data the program changed: who hears it and who does not.
#include "ui/uAppDataChanges.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AppDataChanges, ListenersOfTheKindHearItExceptTheSenderAndTheDestroyed)
{
    QObject lists, ppk, bills;
    auto closed = std::make_unique<QObject>();
    QStringList heard;
    TAppDataChange last;
    AddDataChangeListener(&lists, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("lists"); });
    AddDataChangeListener(&ppk, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("ppk (old)"); });
    AddDataChangeListener(&ppk, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("ppk"); });
    AddDataChangeListener(&bills, TAppDataKind::adkBills, [&](const TAppDataChange& c) {
        heard << QStringLiteral("bills");
        last = c;
    });
    AddDataChangeListener(closed.get(), TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("closed"); });
    closed.reset();

    NotifyDataChanged(TAppDataKind::adkPayrolls, &lists);
    EXPECT_EQ(heard, QStringList{QStringLiteral("ppk")});
    heard.clear();
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("lists"), QStringLiteral("ppk")}));
    heard.clear();
    NotifyDataChanged({TAppDataKind::adkBills, 7, QDate(2025, 5, 31)});
    EXPECT_EQ(heard, QStringList{QStringLiteral("bills")});
    EXPECT_EQ(last.Id, 7);
    EXPECT_EQ(last.Date, QDate(2025, 5, 31));
    heard.clear();
    NotifyDataChanged(TAppDataKind::adkAbsences);
    EXPECT_TRUE(heard.isEmpty());
}

TEST(AppDataChanges, AWriteOfSeveralKindsReachesEachListenerOnceAndAReplacedHandlerKeepsTheOtherKinds)
{
    QObject declarations, deductions, bills;
    QStringList heard;
    AddDataChangeListener(&declarations,
                          {TAppDataKind::adkPayrolls, TAppDataKind::adkBills, TAppDataKind::adkPayer},
                          [&](const TAppDataChange&) { heard << QStringLiteral("declarations"); });
    AddDataChangeListener(&deductions, TAppDataKind::adkDeductions,
                          [&](const TAppDataChange&) { heard << QStringLiteral("deductions"); });
    AddDataChangeListener(&deductions, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("deductions: lists"); });
    // Bills replace only the bills handler of the declarations window.
    AddDataChangeListener(&declarations, TAppDataKind::adkBills,
                          [&](const TAppDataChange&) { heard << QStringLiteral("declarations: bills"); });

    // A bonus grant recalculates draft lists: one notice of two kinds.
    NotifyDataChanged({TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls}, &bills);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions: lists")}));
    heard.clear();

    NotifyDataChanged({TAppDataKind::adkDeductions, TAppDataKind::adkPayrolls});
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions"),
                                  QStringLiteral("deductions: lists")}));
    heard.clear();

    TAppDataChange bill{TAppDataKind::adkBills, 3, QDate(2025, 4, 10), TAppDataKind::adkPayrolls};
    EXPECT_TRUE(bill.Kinds().Has(TAppDataKind::adkBills));
    EXPECT_TRUE(bill.Kinds().Has(TAppDataKind::adkPayrolls));
    EXPECT_FALSE(bill.Kinds().Has(TAppDataKind::adkTransfers));
    NotifyDataChanged(bill);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions: lists"),
                                  QStringLiteral("declarations: bills")}));
    heard.clear();

    NotifyDataChanged(TAppDataKind::adkPayer);
    EXPECT_EQ(heard, QStringList{QStringLiteral("declarations")});
}

TEST(AppDataChanges, AHandlerThatClosesAnotherListenerKeepsItFromBeingCalled)
{
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    QStringList heard;
    AddDataChangeListener(first.get(), TAppDataKind::adkTransfers, [&](const TAppDataChange&) {
        heard << QStringLiteral("first");
        second.reset();
    });
    AddDataChangeListener(second.get(), TAppDataKind::adkTransfers,
                          [&](const TAppDataChange&) { heard << QStringLiteral("second"); });
    NotifyDataChanged(TAppDataKind::adkTransfers);
    EXPECT_EQ(heard, QStringList{QStringLiteral("first")});
}
