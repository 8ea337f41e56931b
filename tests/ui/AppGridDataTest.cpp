/*
 * Checks the grid's data store and its column summaries without any widget. Store loads four
 * records of name, amount and date, and the tests sort, search, change and sum them by record
 * number. Sorting reorders a list of record numbers that the caller passes in, while searching
 * returns the matching ones. Search texts and sort keys may already be built when a cell, the
 * format or the record count changes, so the tests query first, change something and query again.
 */
#include "ui/uAppGridData.h"
#include "ui/uAppGridSummary.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {
// The data store alone, with no widget: name, amount, date.
struct Store {
    TAppGridData data;
    Store()
    {
        data.AddColumn(QStringLiteral("Nazwisko"), TAppValueType::String);
        data.AddColumn(QStringLiteral("Kwota"), TAppValueType::Currency)->DisplayFormat = QStringLiteral(",0.00");
        data.AddColumn(QStringLiteral("Data"), TAppValueType::Date);
        // Amounts are raw Currency values with four decimal places: 12345000 is 1234.50, 5000 is
        // 0.50 and -10000 is -1.00. The third record has no date, which the sorting and counting
        // tests rely on.
        const struct { const char16_t* name; qint64 raw; QDate date; } rows[] = {
            {u"Mazur", 12345000, QDate(2025, 3, 7)},
            {u"Łukasik", 5000, QDate(2025, 1, 2)},
            {u"kowalski", 20000000, QDate()},
            {u"Kowalczyk", -10000, QDate(2024, 12, 31)},
        };
        data.Load(4, [&](int r, int c) -> QVariant {
            switch (c) {
            case 0: return QString::fromUtf16(rows[r].name);
            case 1: return QVariant::fromValue(Currency::fromRaw(rows[r].raw));
            default: return rows[r].date;
            }
        });
    }
    // Starts from the natural order 0 to 3 and returns the record numbers as sorted; the store
    // itself keeps its order.
    std::vector<int> Sorted(int column, Qt::SortOrder order = Qt::AscendingOrder) const
    {
        std::vector<int> all{0, 1, 2, 3};
        data.SortRecords(all, column, order);
        return all;
    }
    // The list {0, 1, 2} names columns, not records, so record 3 can be found too. The fragment
    // has to be case-folded already.
    std::vector<int> Found(const QString& folded) const { return data.FindRecords(folded, {0, 1, 2}); }
};
}  // namespace

TEST(AppGridData, SortsTextsInPolishOrderAndValuesByValue)
{
    Store s;
    EXPECT_EQ(s.Sorted(0), (std::vector<int>{3, 2, 1, 0}));  // Kowalczyk, kowalski, Łukasik, Mazur
    // By value the amounts run -1.00, 0.50, 1234.50, 2000.00. Compared as text they could come out
    // differently.
    EXPECT_EQ(s.Sorted(1), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(s.Sorted(1, Qt::DescendingOrder), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(s.Sorted(2), (std::vector<int>{2, 3, 1, 0}));  // the empty date first
    EXPECT_EQ(s.Sorted(7), (std::vector<int>{0, 1, 2, 3}));  // an unknown column leaves the order
}

TEST(AppGridData, SearchesTheDisplayTexts)
{
    Store s;
    struct Case { const char16_t* fragment; std::vector<int> records; };
    // The fragments follow what a cell shows, not the stored value: 1234.50 is found with a
    // no-break space between the thousands and a decimal comma. An empty fragment matches every
    // record.
    const Case cases[] = {
        {u"kowal", {2, 3}}, {u"łuk", {1}}, {u"1\u00a0234,50", {0}}, {u"-1,00", {3}},
        {u"07.03.2025", {0}}, {u"", {0, 1, 2, 3}}, {u"nikt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.fragment).toStdString());
        EXPECT_EQ(s.Found(QString::fromUtf16(c.fragment)), c.records);
    }
    // With no columns to search nothing matches, although "mazur" is in the store.
    EXPECT_TRUE(s.data.FindRecords(QStringLiteral("mazur"), {}).empty());
}

// The first search builds the texts of a whole column at once, the quick way
// for numbers and dates; they must be exactly the folded texts the cells show.
TEST(AppGridData, ColumnSearchTextsAreTheFoldedDisplayTexts)
{
    TAppGridData data;
    struct Column { const char* caption; TAppValueType type; const char* format; TAppColumnKind kind; };
    // The order here is also the column number in the grid: the loader and the failure message
    // below both look up columns[c].
    const Column columns[] = {
        {"kwota", TAppValueType::Currency, ",0.00", TAppColumnKind::Text},
        {"kwota bez formatu", TAppValueType::Currency, "", TAppColumnKind::Text},
        {"kwota w złotych", TAppValueType::Currency, ",0.00 ZŁ;(,0.00 ZŁ)", TAppColumnKind::Text},
        {"kwota zaokrąglona", TAppValueType::Currency, "0.#", TAppColumnKind::Text},
        {"liczba", TAppValueType::Integer, "", TAppColumnKind::Text},
        {"liczba z grupami", TAppValueType::Integer, ",0", TAppColumnKind::Text},
        {"ułamek", TAppValueType::Float, ",0.###", TAppColumnKind::Text},
        {"data", TAppValueType::Date, "", TAppColumnKind::Date},
        {"miesiąc", TAppValueType::Date, "", TAppColumnKind::Month},
        {"czas", TAppValueType::DateTime, "", TAppColumnKind::DateTime},
        {"tak/nie", TAppValueType::Boolean, "", TAppColumnKind::Check},
        {"tekst", TAppValueType::String, "", TAppColumnKind::Text},
    };
    for (const Column& c : columns) {
        TAppGridColumn* col = data.AddColumn(QString::fromUtf8(c.caption), c.type);
        col->DisplayFormat = QString::fromUtf8(c.format);
        col->Kind = c.kind;
    }
    // 49, 50, -50 and -51 sit around half of a hundredth, since 0.01 is 100 raw units, so they
    // test rounding to two places. The two long values test the ends of the 64-bit range.
    const qint64 amounts[] = {0, 1, 49, 50, -50, -51, 12345678, -99999999, 9223372036854775807LL,
                              -9223372036854775807LL, 1000000000, -4};
    // Folding is more than lowering ASCII letters: there are Polish capitals, ß, a titlecase
    // digraph and a letter that takes two UTF-16 units.
    const char16_t* texts[] = {u"ŁÓDŹ Żółć", u"Straße", u"ǅ", u"𐐀x", u"", u"KOWALSKI Jan 12"};
    const int count = 60;
    data.Load(count, [&](int r, int c) -> QVariant {
        // Empties records 10, 21, 32, 43 and 54. They fall on different entries of the twelve
        // amounts, so each amount is still loaded at least four times in 60 records.
        if (r % 11 == 10)
            return QVariant();  // empty cells in every column
        const qint64 a = amounts[r % 12];
        switch (columns[c].type) {
        case TAppValueType::Currency: return QVariant::fromValue(Currency::fromRaw(a));
        // Integer division drops the remainder, so 50 becomes 7 and the small amounts become 0.
        case TAppValueType::Integer: return a / 7;
        case TAppValueType::Float: return double(a) / 1000.0;
        case TAppValueType::Date: return QDate(2025, 1 + r % 3, 1 + r % 5);  // days repeat
        case TAppValueType::DateTime: return QDateTime(QDate(2025, 2, 1 + r % 4), QTime(r % 24, 5));
        case TAppValueType::Boolean: return r % 2 == 0;
        default: return QString::fromUtf16(texts[r % 6]);
        }
    });
    for (int c = 0; c < data.ColumnCount(); ++c)
        for (int r = 0; r < count; ++r)
            ASSERT_EQ(data.SearchText(r, c), data.DisplayText(r, c).toCaseFolded())
                << columns[c].caption << " record " << r << ": " << data.DisplayText(r, c).toStdString();
}

TEST(AppGridData, SearchAndSortFollowChangedCells)
{
    Store s;
    // Build the search texts and sort keys first, then change under them.
    ASSERT_EQ(s.Found(QStringLiteral("mazur")), std::vector<int>{0});
    ASSERT_EQ(s.Sorted(0).front(), 3);
    // Must discard both the old search text and the old sort key of the cell: "mazur" no longer
    // matches, and record 0 moves from last to first.
    s.data.SetValue(0, 0, QStringLiteral("Adamczyk"));
    EXPECT_TRUE(s.Found(QStringLiteral("mazur")).empty());
    EXPECT_EQ(s.Found(QStringLiteral("adam")), std::vector<int>{0});
    EXPECT_EQ(s.Sorted(0), (std::vector<int>{0, 3, 2, 1}));

    // Only two of three values are given. The plain integer 1 must arrive in the amount column as
    // a Currency of 1.00.
    const int added = s.data.AppendRecord({QStringLiteral("Żak"), 1});
    EXPECT_EQ(added, 4);
    EXPECT_EQ(s.data.Value(4, 1).value<Currency>(), Currency::fromInt(1));
    EXPECT_EQ(s.data.FindRecords(QStringLiteral("żak"), {0}), std::vector<int>{4});
    // The list now includes the added record and starts out of order. Ż comes last in the Polish
    // alphabet, so record 4 leads when descending.
    std::vector<int> all{4, 3, 2, 1, 0};
    s.data.SortRecords(all, 0, Qt::DescendingOrder);
    EXPECT_EQ(all.front(), 4);

    // A new display format is searched once the column is told.
    s.data.Column(1)->DisplayFormat = QStringLiteral("0.##");
    // DisplayFormat is a plain field, so the store has to be told that it changed. Under the old
    // format the amount read 1 234,50 with a separator, which "1234,5" could not match.
    s.data.ColumnChanged(1);
    EXPECT_EQ(s.Found(QStringLiteral("1234,5")), std::vector<int>{0});

    // Cuts off both Kowal... names, which were records 2 and 3.
    s.data.SetRecordCount(2);
    EXPECT_EQ(s.Found(QStringLiteral("kowal")), std::vector<int>{});
    // Growing again must give an empty record 2, not bring back the name that was cut off.
    s.data.SetRecordCount(3);
    EXPECT_TRUE(s.data.Value(2, 0).isNull());
    std::vector<int> three{0, 1, 2};
    s.data.SortRecords(three, 0, Qt::AscendingOrder);
    EXPECT_EQ(three, (std::vector<int>{2, 0, 1}));  // the new empty record first
}

TEST(AppGridData, SummariesOfRecords)
{
    Store s;
    struct Case { TAppSummaryKind kind; std::vector<int> records; QVariant value; };
    // The sum is 12345000 + 5000 + 20000000 - 10000 = 32340000, or 3234.00. The average of records
    // 1 and 3 is (5000 - 10000) / 2 = -2500, or -0.25. Over no records the sum is a zero Currency,
    // while the average has no value at all.
    const Case cases[] = {
        {TAppSummaryKind::skSum, {0, 1, 2, 3}, QVariant::fromValue(Currency::fromRaw(32340000))},
        {TAppSummaryKind::skSum, {}, QVariant::fromValue(Currency())},
        {TAppSummaryKind::skMin, {0, 1, 2, 3}, QVariant::fromValue(Currency::fromRaw(-10000))},
        {TAppSummaryKind::skMax, {0, 1}, QVariant::fromValue(Currency::fromRaw(12345000))},
        {TAppSummaryKind::skAverage, {1, 3}, QVariant::fromValue(Currency::fromRaw(-2500))},
        {TAppSummaryKind::skAverage, {}, QVariant()},
        {TAppSummaryKind::skCount, {0, 1, 2}, QVariant(qint64(3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TAppSummaryItem item;
        item.ColumnId = 1;
        item.Kind = c.kind;
        EXPECT_EQ(SummarizeGridColumn(s.data, c.records, item), c.value);
    }
    TAppSummaryItem dates;
    dates.ColumnId = 2;
    dates.Kind = TAppSummaryKind::skCount;
    EXPECT_EQ(SummarizeGridColumn(s.data, {0, 1, 2, 3}, dates), QVariant(qint64(3)));  // empty cells not counted
    dates.Kind = TAppSummaryKind::skSum;
    // Dates can be counted but not added up, so the result is an invalid QVariant rather than some
    // number.
    EXPECT_FALSE(SummarizeGridColumn(s.data, {0, 1}, dates).isValid());
}
