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
