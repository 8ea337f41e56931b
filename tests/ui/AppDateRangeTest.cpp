/*
 * Checks the date range value type and the filter built on it. Fixed "today" dates go into
 * ForPreset, so the results do not depend on the day of the run. The filter is then driven through
 * its setters, and after each step its range, preset and editors are compared. A counter hooked to
 * OnChange runs through the whole filter test, so the order of the steps matters to the counts.
 */
#include "base/uException.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppEditors.h"
#include "ui/uAppLayout.h"

#include <QComboBox>
#include <gtest/gtest.h>

using P = TAppDateRangePreset;

TEST(AppDateRange, PresetsForAGivenDay)
{
    // A default QDate in from or to means that side is open, so drpAll and drpCustom both expect
    // two null dates. The other rows pick edges: from 31 March the last month is 1 to 28 February,
    // and from 10 January the last quarter falls in the previous year.
    struct Case { QDate today; P preset; QDate from, to; };
    const Case cases[] = {
        {{2025, 5, 15}, P::drpThisQuarter, {2025, 4, 1}, {2025, 6, 30}},
        {{2025, 5, 15}, P::drpLastQuarter, {2025, 1, 1}, {2025, 3, 31}},
        {{2025, 5, 15}, P::drpLastMonth, {2025, 4, 1}, {2025, 4, 30}},
        {{2025, 5, 15}, P::drpLastYear, {2024, 1, 1}, {2024, 12, 31}},
        {{2025, 5, 15}, P::drpThisMonth, {2025, 5, 1}, {2025, 5, 31}},
        {{2025, 5, 15}, P::drpThisYear, {2025, 1, 1}, {2025, 12, 31}},
        {{2025, 3, 31}, P::drpLastMonth, {2025, 2, 1}, {2025, 2, 28}},
        {{2025, 1, 10}, P::drpLastQuarter, {2024, 10, 1}, {2024, 12, 31}},
        {{2024, 2, 29}, P::drpThisMonth, {2024, 2, 1}, {2024, 2, 29}},
        {{2025, 5, 15}, P::drpAll, {}, {}},
        {{2025, 5, 15}, P::drpCustom, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DateRangePresetCaption(c.preset).toStdString() + " " + c.today.toString().toStdString());
        const TAppDateRange r = TAppDateRange::ForPreset(c.preset, c.today);
        EXPECT_EQ(r.DateFrom, c.from);
        EXPECT_EQ(r.DateTo, c.to);
    }
}

TEST(AppDateRange, ContainsAndText)
{
    const TAppDateRange all = TAppDateRange::All();
    EXPECT_TRUE(all.Contains(QDate()));
    EXPECT_EQ(all.Text(), QStringLiteral("wszystkie daty"));
    const TAppDateRange from = TAppDateRange::Make(QDate(2025, 1, 1), QDate());
    // A null date is inside only when the range has no bounds; one bound is enough to shut it out.
    // Both bounds are inclusive, as 31 March below shows.
    EXPECT_FALSE(from.Contains(QDate()));
    EXPECT_TRUE(from.Contains(QDate(2090, 1, 1)));
    EXPECT_FALSE(from.Contains(QDate(2024, 12, 31)));
    EXPECT_EQ(from.Text(), QStringLiteral("od 01.01.2025"));
    const TAppDateRange to = TAppDateRange::Make(QDate(), QDate(2025, 3, 31));
    EXPECT_EQ(to.Text(), QStringLiteral("do 31.03.2025"));
    const TAppDateRange both = TAppDateRange::Make(QDate(2025, 1, 1), QDate(2025, 3, 31));
    EXPECT_EQ(both.Text(), QStringLiteral("01.01.2025 - 31.03.2025"));
    EXPECT_TRUE(both.Contains(QDate(2025, 3, 31)));
    EXPECT_FALSE(both.Contains(QDate(2025, 4, 1)));
}

TEST(AppDateRange, FilterKeepsItsDatesConsistent)
{
    QWidget host;
    TAppLayoutGroup group(&host, TAppLayoutDirection::ldHorizontal);
    TAppDateRangeFilter f(&host, &group, QStringLiteral("Okres:"), P::drpThisYear,
                          {QStringLiteral("wypłaty"), QStringLiteral("rachunku"), QStringLiteral("umowy")},
                          QDate(2025, 5, 15));
    int changes = 0;
    f.OnChange = [&] { ++changes; };
    EXPECT_EQ(f.Range(), TAppDateRange::Make(QDate(2025, 1, 1), QDate(2025, 12, 31)));

    f.SetPreset(P::drpLastQuarter);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.Range(), TAppDateRange::Make(QDate(2025, 1, 1), QDate(2025, 3, 31)));

    // A from date after the to date drags the to date along.
    f.SetDateFrom(QDate(2025, 6, 10));
    // One call moved both dates, from 1 January - 31 March to 10 June - 10 June, yet OnChange ran
    // once.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(f.Preset(), P::drpCustom);
    EXPECT_EQ(f.PresetCombo()->currentText(), QStringLiteral("Inny zakres"));
    EXPECT_EQ(f.Range(), TAppDateRange::Make(QDate(2025, 6, 10), QDate(2025, 6, 10)));
    // The same rule the other way: 1 June lies before the from date of 10 June, so the from date
    // is pulled back to it.
    f.SetDateTo(QDate(2025, 6, 1));
    EXPECT_EQ(f.Range(), TAppDateRange::Make(QDate(2025, 6, 1), QDate(2025, 6, 1)));

    f.SetRange(TAppDateRange::All());
    EXPECT_EQ(f.Preset(), P::drpAll);
    EXPECT_TRUE(f.FromEdit()->IsEmpty());
    EXPECT_TRUE(f.ToEdit()->IsEmpty());

    // With three kinds the valid indexes are 0 to 2. 5 and -1 are ignored and 0 is already
    // current, so OnChange must stay silent.
    const int before = changes;
    f.SetDateKind(5);
    f.SetDateKind(-1);
    f.SetDateKind(0);
    EXPECT_EQ(changes, before);
    f.SetDateKind(2);
    EXPECT_EQ(f.DateKind(), 2);
    EXPECT_EQ(changes, before + 1);

    // One kind gives no kind combo.
    TAppDateRangeFilter single(&host, &group, QStringLiteral("Okres:"), P::drpAll, {QStringLiteral("x")},
                               QDate(2025, 5, 15));
    EXPECT_EQ(single.KindCombo(), nullptr);
    EXPECT_EQ(single.DateKind(), 0);
    // With no layout group and no kinds the constructor must throw.
    EXPECT_THROW(TAppDateRangeFilter(&host, nullptr, QString(), P::drpAll, {}), Exception);
}
