/*
 * Checks that one declaration of columns over a record type both shapes a grid view and fills it.
 * SetGridColumns creates the view's columns from the declaration, then LoadGridRecords reads the
 * records through the declared getters into cells, and the checks look at texts, sums, order and
 * focus. The records stay in a list outside the view, and a record index taken from the view is
 * used as an index into that list, so the list that was loaded and the one used for lookups must
 * match.
 */
#include "base/uException.h"
#include "tests/common/ExpectError.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridRecords.h"

#include <QDate>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {
// A row of a list of contracts, as a list window gets it from storage.
struct TContractRow {
    int Id = 0;
    QString Number;
    QString Person;
    Currency Gross;
    Currency Net;
    Currency Rate;
    QDate SignedOn;
    bool Approved = false;
};

// These numbers are positions in ContractColumns(), counted from 0: cRate is 5, the sixth Add.
// Adding or moving a column there means changing this order too, or the checks read another
// column.
enum { cId, cNumber, cPerson, cGross, cNet, cRate, cSigned, cApproved };

TAppGridColumns<TContractRow> ContractColumns()
{
    // Covers both forms of getter, a member pointer and a lambda, and the three summary choices:
    // gross is left to the default rule, net opts out with None, the rate opts in with Sum.
    TAppGridColumns<TContractRow> c;
    c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TContractRow::Id,
          {.FieldName = QStringLiteral("id"), .Hidden = true})
        .Add(QStringLiteral("Numer"), TAppValueType::String, &TContractRow::Number,
             {.FieldName = QStringLiteral("numer"), .Width = 90})
        .Add(QStringLiteral("Zleceniobiorca"), TAppValueType::String, [](const TContractRow& r) { return r.Person; })
        .Add(QStringLiteral("Kwota brutto"), TAppValueType::Currency, &TContractRow::Gross,
             {.Format = QStringLiteral(",0.00")})
        .Add(QStringLiteral("Kwota netto"), TAppValueType::Currency, &TContractRow::Net,
             {.Summary = TAppColumnSummary::None})
        .Add(QStringLiteral("Stawka"), TAppValueType::Currency, &TContractRow::Rate,
             {.Summary = TAppColumnSummary::Sum})
        .Add(QStringLiteral("Data zawarcia"), TAppValueType::Date, &TContractRow::SignedOn)
        .Add(QStringLiteral("Zatwierdzona"), TAppValueType::Boolean, &TContractRow::Approved);
    return c;
}

// fromParts takes its fraction in ten-thousandths, so cents are multiplied by 100: Money(466, 75)
// becomes fromParts(466, 7500), which is 466.75.
Currency Money(qint64 units, qint64 cents) { return Currency::fromParts(units, cents * 100); }

QList<TContractRow> Contracts()
{
    // Ids, names, amounts and dates each put these rows in a different order, and two names share
    // the letters "Kowal". Changing a value means working out the expected sums and orders again.
    return {
        {1, QStringLiteral("U/1/2025"), QStringLiteral("Kowalski Jan"), Money(1234, 50), Money(1000, 0),
         Money(25, 0), QDate(2025, 3, 7), true},
        {2, QStringLiteral("U/2/2025"), QStringLiteral("Łukasik Anna"), Money(2000, 0), Money(1600, 0),
         Money(30, 0), QDate(2025, 1, 15), false},
        {3, QStringLiteral("U/3/2025"), QStringLiteral("Mazur Piotr"), Money(466, 75), Money(380, 0),
         Money(20, 0), QDate(2025, 2, 1), true},
        {4, QStringLiteral("U/4/2025"), QStringLiteral("Kowalczyk Ewa"), Money(100, 0), Money(80, 0),
         Money(15, 0), QDate(2024, 12, 31), false},
    };
}

struct ContractList {
    TAppGrid grid;
    // Members are initialised in the order they are declared, so grid has to stand before view.
    TAppGridView* view = grid.View();
    TAppGridColumns<TContractRow> columns = ContractColumns();
    QList<TContractRow> records = Contracts();
    ContractList()
    {
        // The columns must come first: LoadGridRecords refuses a view whose column count differs
        // from the declaration.
        SetGridColumns(view, columns);
        LoadGridRecords(view, columns, records);
    }
    // The ids of the rows shown, in display order.
    QList<int> ShownIds() const
    {
        QList<int> ids;
        // FilteredRecords gives record indexes, not ids: index 3 leads to records[3], whose id is
        // 4. That holds only while records is the list last loaded.
        for (int r : view->FilteredRecords())
            ids << records[r].Id;
        return ids;
    }
};
}  // namespace

TEST(AppGridRecords, DeclaredColumnsBecomeTheListColumns)
{
    ContractList l;
    ASSERT_EQ(l.view->ColumnCount(), 8);
    struct Case { int number; const char16_t* caption; TAppValueType type; TAppColumnKind kind; bool summed; };
    const Case cases[] = {
        {cId, u"Id", TAppValueType::Integer, TAppColumnKind::Text, false},
        {cNumber, u"Numer", TAppValueType::String, TAppColumnKind::Text, false},
        {cGross, u"Kwota brutto", TAppValueType::Currency, TAppColumnKind::Text, true},
        {cNet, u"Kwota netto", TAppValueType::Currency, TAppColumnKind::Text, false},  // left out on purpose
        {cRate, u"Stawka", TAppValueType::Currency, TAppColumnKind::Text, true},      // summed on purpose
        {cSigned, u"Data zawarcia", TAppValueType::Date, TAppColumnKind::Date, false},
        {cApproved, u"Zatwierdzona", TAppValueType::Boolean, TAppColumnKind::Check, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        const TAppGridColumn* col = l.view->Column(c.number);
        // Ends the test on a missing column, since the next lines go through the pointer.
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->Caption, QString::fromUtf16(c.caption));
        EXPECT_EQ(col->ValueType, c.type);
        EXPECT_EQ(col->Kind, c.kind);
        // A column without a sum has an empty footer text, so emptiness tells whether it is
        // summed.
        EXPECT_EQ(!l.view->FooterTextForColumn(c.number).isEmpty(), c.summed);
    }
    // The key column is hidden and never offered; the others show.
    EXPECT_FALSE(l.view->IsColumnVisible(cId));
    EXPECT_FALSE(l.view->Column(cId)->Offered);
    EXPECT_TRUE(l.view->IsColumnVisible(cNumber));
    EXPECT_EQ(l.view->Column(cNumber)->DesignWidth, 90);
    // The field was declared as "numer"; finding it as "NUMER" shows that the lookup ignores case.
    EXPECT_EQ(l.view->ColumnByField(QStringLiteral("NUMER")), l.view->Column(cNumber));
    EXPECT_EQ(l.columns.NumberOf(QStringLiteral("id")), cId);
    EXPECT_EQ(l.columns.NumberOf(QStringLiteral("brak")), -1);
    // A null name finds nothing, although several columns are declared without a field name.
    EXPECT_EQ(l.columns.NumberOf(QString()), -1);
}

TEST(AppGridRecords, LoadedRecordsShowSortSearchAndSum)
{
    ContractList l;
    EXPECT_EQ(l.view->RecordCount(), 4);
    EXPECT_EQ(l.view->Value(0, cGross).value<Currency>(), Money(1234, 50));
    // Thousands are parted by a non-breaking space (U+00A0); a plain space in the expected text
    // would not match.
    EXPECT_EQ(l.view->DisplayText(0, cGross), QStringLiteral("1\u00a0234,50"));
    EXPECT_EQ(l.view->DisplayText(0, cSigned), QStringLiteral("07.03.2025"));
    EXPECT_EQ(l.view->DisplayText(3, cApproved), QStringLiteral("Nie"));
    // 1234.50 + 2000.00 + 466.75 + 100.00 = 3801.25; the rates give 25 + 30 + 20 + 15 = 90.
    EXPECT_EQ(l.view->FooterTextForColumn(cGross), QStringLiteral("3\u00a0801,25"));
    EXPECT_EQ(l.view->FooterTextForColumn(cRate), QStringLiteral("90,00"));
    EXPECT_EQ(l.ShownIds(), (QList<int>{1, 2, 3, 4}));

    struct Sort { int column; Qt::SortOrder order; QList<int> ids; };
    // Dates sort by value: as text, 01.02.2025 would come before 31.12.2024. Names sort in Polish
    // order, with Ł between K and M, where bare character codes would put it after M.
    const Sort sorts[] = {
        {cPerson, Qt::AscendingOrder, {4, 1, 2, 3}},  // Kowalczyk, Kowalski, Łukasik, Mazur
        {cGross, Qt::DescendingOrder, {2, 1, 3, 4}},
        {cSigned, Qt::AscendingOrder, {4, 2, 3, 1}},
    };
    for (const Sort& s : sorts) {
        SCOPED_TRACE(s.column);
        l.view->SetSort(s.column, s.order);
        EXPECT_EQ(l.ShownIds(), s.ids);
    }

    // The search looks at the shown texts (money as shown) and sums only what it keeps.
    l.view->SetSort(cPerson, Qt::AscendingOrder);
    struct Find { const char16_t* text; QList<int> ids; const char16_t* gross; };
    // "KOWAL" keeps contracts 4 and 1, so the footer falls to 100.00 + 1234.50 = 1334.50. When
    // nothing matches, the sum is a shown zero, not an empty text.
    const Find finds[] = {
        {u"KOWAL", {4, 1}, u"1\u00a0334,50"},
        {u"466,75", {3}, u"466,75"},
        {u"15.01.2025", {2}, u"2\u00a0000,00"},
        {u"nikt", {}, u"0,00"},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(QString::fromUtf16(f.text).toStdString());
        l.view->SetFindText(QString::fromUtf16(f.text));
        EXPECT_EQ(l.ShownIds(), f.ids);
        EXPECT_EQ(l.view->FooterTextForColumn(cGross), QString::fromUtf16(f.gross));
    }
    l.view->SetFindText(QString());

    l.view->GroupBy(cApproved);
    ASSERT_EQ(l.view->TopGroups().size(), 2u);
    // TopGroups holds indexes into Groups, so a group is reached in two steps. Group 0 is "Nie",
    // with contracts 2 and 4.
    const TAppGridGroup& no = l.view->Groups()[size_t(l.view->TopGroups()[0])];
    EXPECT_EQ(no.Text, QStringLiteral("Zatwierdzona: Nie"));
    // GroupSummaryText takes the position of a summary item, not a column number, so the column's
    // item is looked up first. The placeholder text stands for a column that has no item, as cNet
    // must.
    auto groupSum = [&](int group, int column) {
        for (int i = 0; i < l.view->GroupItems().size(); ++i)
            if (l.view->GroupItems()[i].ColumnId == column)
                return l.view->GroupSummaryText(l.view->TopGroups()[size_t(group)], i);
        return QStringLiteral("(brak sumy)");
    };
    EXPECT_EQ(groupSum(0, cGross), QStringLiteral("2\u00a0100,00"));
    // "Tak" holds contracts 1 and 3: 1234.50 + 466.75 = 1701.25.
    EXPECT_EQ(groupSum(1, cGross), QStringLiteral("1\u00a0701,25"));
    EXPECT_EQ(groupSum(0, cRate), QStringLiteral("45,00"));
    EXPECT_EQ(groupSum(0, cNet), QStringLiteral("(brak sumy)"));
}

TEST(AppGridRecords, ReloadReplacesTheRecordsAndKeepsTheListState)
{
    ContractList l;
    l.view->SetSort(cGross, Qt::DescendingOrder);
    l.view->SetFindText(QStringLiteral("kowal"));
    ASSERT_EQ(l.ShownIds(), (QList<int>{1, 4}));

    // After an edit the window reloads: one contract gone, one amount changed.
    l.records = Contracts();
    l.records.removeAt(1);
    // With contract 2 removed the list holds ids 1, 3 and 4, so index 2 is contract 4. Its new
    // 5000.00 outranks 1234.50, which turns the order from 1, 4 into 4, 1 and makes the sum
    // 6234.50.
    l.records[2].Gross = Money(5000, 0);  // Kowalczyk
    LoadGridRecords(l.view, l.columns, l.records);
    EXPECT_EQ(l.view->RecordCount(), 3);
    EXPECT_EQ(l.ShownIds(), (QList<int>{4, 1}));
    EXPECT_EQ(l.view->FooterTextForColumn(cGross), QStringLiteral("6\u00a0234,50"));

    // The focused row leads back to its record; the key column finds it.
    EXPECT_EQ(FocusedGridItem(l.view, l.records), nullptr);
    ASSERT_TRUE(l.view->FocusRecord(2));
    ASSERT_NE(FocusedGridItem(l.view, l.records), nullptr);
    EXPECT_EQ(FocusedGridItem(l.view, l.records)->Id, 4);
    l.view->SetFindText(QString());
    const int idColumn = l.columns.NumberOf(QStringLiteral("id"));
    ASSERT_TRUE(l.view->FocusRecord(0));
    EXPECT_EQ(FocusedGridItem(l.view, l.records)->Id, 1);
    EXPECT_EQ(l.view->Value(1, idColumn).toInt(), 3);

    LoadGridRecords(l.view, l.columns, QList<TContractRow>());
    EXPECT_TRUE(l.view->FilteredRecords().empty());
    EXPECT_EQ(l.view->FooterTextForColumn(cGross), QStringLiteral("0,00"));
    // l.records still holds three contracts here; the null comes from the view, which has no row
    // left to focus.
    EXPECT_EQ(FocusedGridItem(l.view, l.records), nullptr);
}

TEST(AppGridRecords, RecordsNeedTheColumnsOfTheirDeclaration)
{
    TAppGrid grid;
    const TAppGridColumns<TContractRow> columns{
        {QStringLiteral("Numer"), TAppValueType::String, [](const TContractRow& r) { return r.Number; }},
        {QStringLiteral("Uwagi"), TAppValueType::String, nullptr},
    };
    // The column counts are compared: 0 in the fresh view against 2 in the declaration. Once
    // SetGridColumns has run, the same load goes through.
    ExpectErrorMessage<EInvalidOperation>(
        [&] { LoadGridRecords(grid.View(), columns, Contracts()); },
        QStringLiteral("Liczba kolumn listy (0) nie zgadza się z liczbą kolumn wczytywanych rekordów (2). Kolumny "
                       "listy trzeba najpierw utworzyć z tej samej deklaracji (SetGridColumns)."));
    SetGridColumns(grid.View(), columns);
    LoadGridRecords(grid.View(), columns, Contracts());
    EXPECT_EQ(grid.View()->DisplayText(3, 0), QStringLiteral("U/4/2025"));
    EXPECT_TRUE(grid.View()->Value(3, 1).isNull());  // no getter: an empty cell
    // Declaring again replaces the columns, it does not add to them.
    SetGridColumns(grid.View(), ContractColumns());
    EXPECT_EQ(grid.View()->ColumnCount(), 8);
    EXPECT_EQ(grid.View()->RecordCount(), 4);  // the records wait, empty, for the next load
    EXPECT_TRUE(grid.View()->Value(0, cNumber).isNull());
}
