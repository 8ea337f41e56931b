/*
 * Exercises the grid view through its helper functions: number formats, the choice of summed
 * columns, footer and group sums, grouping, find, focus, header dragging, the wheel and column
 * widths. A list is built by adding columns, setting the row count and writing cells, after which
 * Refresh or EndUpdate brings the view up to date. Cells are addressed by record index and logical
 * column number, which stay the same when rows are grouped or columns moved. The layout tests show
 * the grid and let the event loop run before they measure, so that pending layout work is done.
 */
#include "base/uException.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppMouseWheel.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// A list of payments: id (hidden), name, department, amount, count.
struct Payments {
    TAppGrid grid;
    TAppGridView* view = grid.View();
    TAppLayoutGroup* panel;
    QWidget host;
    Payments()
    {
        PrepareGridView(view);
        AddGridColumn(view, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
        AddGridColumn(view, QStringLiteral("Nazwisko"), TAppValueType::String, 150);
        AddGridColumn(view, QStringLiteral("Dział"), TAppValueType::String, 100);
        SetCurrencyColumn(AddGridColumn(view, QStringLiteral("Kwota"), TAppValueType::Currency, 100),
                          QStringLiteral(",0.00"));
        AddGridColumn(view, QStringLiteral("Liczba osób"), TAppValueType::Integer, 80);
        AddGridColumn(view, QStringLiteral("Wypłacono"), TAppValueType::Boolean, 40);
        // Raw amounts count ten-thousandths: 30003 is 3.0003 and shows as 3,00, while 1 and 5 both
        // show as 0,00. The find, maximum and grouping tests below rely on these exact rows.
        const struct { const char16_t* name; const char16_t* dept; qint64 raw; int n; } rows[] = {
            {u"Łukasik", u"Kadry", 10001, 1}, {u"Nowak", u"Księgowość", 20002, 2}, {u"ŻÓŁW", u"Kadry", 30003, 3},
            {u"Kowalski", u"Magazyn", 1, 4},  {u"Zając", u"Księgowość", 5, 5},
        };
        SetGridRowCount(view, 5);
        for (int i = 0; i < 5; ++i) {
            // Ids start at 100, so an id never equals its record index and a mix-up of the two
            // shows: record 2 has id 102.
            SetGridValue(view, i, 0, 100 + i);
            SetGridValue(view, i, 1, QString::fromUtf16(rows[i].name));
            SetGridValue(view, i, 2, QString::fromUtf16(rows[i].dept));
            SetGridValue(view, i, 3, Currency::fromRaw(rows[i].raw));
            SetGridValue(view, i, 4, rows[i].n);
            SetGridValue(view, i, 5, i % 2 == 0);
        }
        grid.resize(600, 300);
        view->Refresh();
    }
};

// Makes a column that belongs to no view, enough for a rule that is handed just the column.
TAppGridColumn Column(const QString& caption, TAppValueType type)
{
    TAppGridColumn c;
    c.Caption = caption;
    c.ValueType = type;
    return c;
}
}  // namespace

TEST(AppGrid, DisplayFormats)
{
    struct Case { qint64 raw; const char* format; const char16_t* text; };
    // Raw 49 is 0.0049 and rounds to 0,00, while 50 is 0.0050 and rounds up to 0,01. A negative
    // amount that rounds to zero loses its minus sign. "#" drops digits that are not needed, the
    // separator included, so 1.0000 gives "1". The part of a format after ";" is used for negative
    // amounts, here with brackets in place of the sign.
    const Case cases[] = {
        {12345000, ",0.00", u"1\u00a0234,50"},  {-5000, ",0.00", u"-0,50"},      {0, ",0.00", u"0,00"},
        {10000000000, ",0.00", u"1\u00a0000\u00a0000,00"}, {12345, "0.##", u"1,23"}, {10000, "0.##", u"1"},
        {-12345000, ",0.00;(,0.00)", u"(1\u00a0234,50)"}, {49, ",0.00", u"0,00"}, {50, ",0.00", u"0,01"},
        {-49, ",0.00", u"0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDisplayNumber(Currency::fromRaw(c.raw), QString::fromLatin1(c.format)), QString::fromUtf16(c.text));
    }
    // A qint64 is a plain whole number here, not a raw Currency: 1234567 keeps all its digits.
    EXPECT_EQ(FormatDisplayNumber(qint64(1234567), QStringLiteral(",0")), QStringLiteral("1\u00a0234\u00a0567"));
    EXPECT_EQ(FormatDisplayNumber(2.5, QStringLiteral(",0.####")), QStringLiteral("2,5"));
}

TEST(AppGrid, SummableColumnsByCaptionAndType)
{
    struct Case { const char16_t* caption; TAppValueType type; bool summed; };
    // Both the type and the words of the caption decide, and small differences count: "dni" is
    // summed but "Dni urlopu" is not, "Podatek 19%" is but "Udział %" is not. Money is left out
    // too under captions such as "Saldo".
    const Case cases[] = {
        {u"Kwota", TAppValueType::Currency, true},       {u"Stawka VAT", TAppValueType::Float, false},
        {u"Udział %", TAppValueType::Float, false},       {u"Podatek 19%", TAppValueType::Float, true},
        {u"Liczba osób", TAppValueType::Integer, true},   {u"Rok", TAppValueType::Integer, false},
        {u"dni", TAppValueType::Integer, true},           {u"Dni urlopu", TAppValueType::Integer, false},
        {u"CENA netto", TAppValueType::Currency, false},  {u"Saldo", TAppValueType::Currency, false},
        {u"Nazwisko", TAppValueType::String, false},      {u"Ilość DOKUMENTÓW", TAppValueType::Integer, true},
        {u"Data", TAppValueType::Date, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        TAppGridColumn col = Column(QString::fromUtf16(c.caption), c.type);
        EXPECT_EQ(IsSummableColumn(&col), c.summed);
    }
    // By caption and type this column would be summed, as the first case above shows; Offered and
    // SummaryExcluded each overrule that.
    TAppGridColumn hidden = Column(QStringLiteral("Kwota"), TAppValueType::Currency);
    hidden.Offered = false;
    EXPECT_FALSE(IsSummableColumn(&hidden));
    TAppGridColumn excluded = Column(QStringLiteral("Kwota"), TAppValueType::Currency);
    excluded.SummaryExcluded = true;
    EXPECT_FALSE(IsSummableColumn(&excluded));
}

TEST(AppGrid, FooterAndGroupSumsAreExactMoney)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Grupa"), TAppValueType::String);
    AddGridColumn(view, QStringLiteral("Kwota"), TAppValueType::Currency);
    // 0.1 as a double would drift; ten thousand of them are exactly 1000.00.
    view->BeginUpdate();
    SetGridRowCount(view, 10000);
    for (int i = 0; i < 10000; ++i) {
        SetGridValue(view, i, 0, i % 2 ? QStringLiteral("B") : QStringLiteral("A"));
        // The fraction counts ten-thousandths, so 1000 means 0.10.
        SetGridValue(view, i, 1, Currency::fromParts(0, 1000));
    }
    view->EndUpdate();
    ASSERT_EQ(view->FooterItems().size(), 1);
    EXPECT_EQ(view->FooterValue(0).value<Currency>(), Currency::fromInt(1000));
    EXPECT_EQ(view->FooterTextForColumn(1), QStringLiteral("1\u00a0000,00"));
    view->GroupBy(0);
    ASSERT_EQ(view->TopGroups().size(), 2u);
    // Rows alternate between A and B, 5,000 in each group, and 5,000 times 0.10 is 500.00.
    for (int g : view->TopGroups())
        EXPECT_EQ(view->GroupSummaryText(g, 0), QStringLiteral("500,00"));
    // Filtering sums only what is shown.
    view->SetFindText(QStringLiteral("b"));
    // Only the B rows contain the letter, so the total halves while the grouping stays on.
    EXPECT_EQ(view->FooterValue(0).value<Currency>(), Currency::fromInt(500));
}

TEST(AppGrid, ManualItemsAndPositionListsKeepTheirOwnSums)
{
    Payments p;
    ASSERT_EQ(p.view->FooterItems().size(), 2);  // Kwota and Liczba osób
    TAppSummaryItem manual;
    manual.ColumnId = 3;
    manual.Kind = TAppSummaryKind::skMax;
    manual.Tag = 7;
    // The amount column now has two items, the automatic sum and this maximum. The rebuild must
    // leave one, and the tag 7 tells that it is the manual one.
    p.view->FooterItems().append(manual);
    RebuildGridSummaries(p.view);
    int forAmount = 0;
    for (const TAppSummaryItem& it : p.view->FooterItems())
        if (it.ColumnId == 3) {
            ++forAmount;
            EXPECT_EQ(it.Tag, 7);
        }
    EXPECT_EQ(forAmount, 1);
    // The largest amount is raw 30003, shown as 3,00. A sum would be raw 60012 and show 6,00, so
    // the text also proves which kind of summary was kept.
    EXPECT_EQ(p.view->FooterTextForColumn(3), QStringLiteral("3,00"));

    // Built like the "Grupa" and "Kwota" list of the test above, but the first column is called
    // "Pozycja" and no rows are set. Here the money column gets no automatic sum and the footer
    // stays off.
    TAppGrid grid;
    PrepareGridView(grid.View());
    AddGridColumn(grid.View(), QStringLiteral("Pozycja"), TAppValueType::String);
    AddGridColumn(grid.View(), QStringLiteral("Kwota"), TAppValueType::Currency);
    EXPECT_TRUE(grid.View()->FooterItems().isEmpty());
    EXPECT_FALSE(grid.View()->ShowFooter());
}

TEST(AppGrid, GroupRowsAreNotRecords)
{
    Payments p;
    // By department, Kadry holds records 0 and 2, Księgowość 1 and 4, and Magazyn record 3.
    p.view->GroupBy(2);
    ASSERT_EQ(p.view->TopGroups().size(), 3u);
    // Groups follow Polish order: Kadry, Księgowość, Magazyn.
    EXPECT_EQ(p.view->Groups()[size_t(p.view->TopGroups()[0])].Text, QStringLiteral("Dział: Kadry"));
    EXPECT_EQ(p.view->Groups()[size_t(p.view->TopGroups()[1])].Text, QStringLiteral("Dział: Księgowość"));
    QTreeView* tree = p.grid.Tree();
    const QModelIndex group = tree->model()->index(0, 0);
    // A group row can be current in the tree without being a record: the index functions then give
    // -1 and FocusedGridInteger gives 0. As 0 can also be a real cell value, a caller that must
    // tell the two apart has to look at the index.
    tree->setCurrentIndex(group);
    EXPECT_EQ(FocusedRecordIndex(p.view), -1);
    EXPECT_EQ(FocusedGridRecord(p.view), -1);
    EXPECT_EQ(FocusedGridInteger(p.view, 0), 0);
    // Looks for 102 in column 0, focuses that record and leaves its group expanded, so the row can
    // be seen.
    ASSERT_TRUE(LocateGridValue(p.view, 102, 0));
    EXPECT_EQ(FocusedGridRecord(p.view), 2);
    EXPECT_EQ(FocusedGridInteger(p.view, 0), 102);
    EXPECT_TRUE(tree->isExpanded(p.view->RecordIndex(2).parent()));
    // Selecting a group row with two records skips the group row.
    tree->selectionModel()->select(group, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree->selectionModel()->select(p.view->RecordIndex(0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QList<int> selected = SelectedRecordIndexes(p.view);
    // Sorted first, so that the check does not depend on the order in which the selection lists
    // its rows.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{0, 2}));
    // A search that finds nothing returns false and leaves the focus where it was.
    EXPECT_FALSE(LocateGridValue(p.view, 999, 0));
    EXPECT_EQ(FocusedGridRecord(p.view), 2);
}

TEST(AppGrid, EmptyGridAndEmptyCells)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Id"), TAppValueType::Integer);
    AddDateColumn(view, QStringLiteral("Data"));
    AddMonthColumn(view, QStringLiteral("Miesiąc"));
    // With no rows yet the search fails, and the focused integer falls back to 0.
    EXPECT_FALSE(LocateGridValue(view, 1, 0));
    EXPECT_EQ(FocusedGridInteger(view, 0), 0);
    SetGridRowCount(view, 1);
    // A null date and a month of 13 both leave the cell null; month 13 does not roll over into
    // January of the next year.
    SetGridDate(view, 0, 1, QDate());
    SetGridMonth(view, 0, 2, 2025, 13);
    EXPECT_TRUE(GetGridValue(view, 0, 1).isNull());
    EXPECT_TRUE(GetGridValue(view, 0, 2).isNull());
    // A month is stored as the date of its first day, and the column's format shows only month and
    // year.
    SetGridMonth(view, 0, 2, 2025, 3);
    EXPECT_EQ(GetGridValue(view, 0, 2).toDate(), QDate(2025, 3, 1));
    EXPECT_EQ(view->DisplayText(0, 2), QStringLiteral("03.2025"));
    SetGridDate(view, 0, 1, QDate(2025, 3, 7));
    EXPECT_EQ(view->DisplayText(0, 1), QStringLiteral("07.03.2025"));
}

TEST(AppGrid, LogicalNumbersSurviveMovedColumns)
{
    Payments p;
    // The columns now stand in the order 0, 3, 1, 2, 4, 5, so number 3 is at position 1 and number
    // 1 at position 2. Values are still read by number, whatever the position.
    p.view->MoveColumn(3, 1);  // Kwota before Nazwisko
    EXPECT_EQ(ColumnIndexOfNumber(p.view, 3), 1);
    EXPECT_EQ(ColumnIndexOfNumber(p.view, 1), 2);
    // An unknown number comes back unchanged, not as -1. Only ColumnByNumber, with its null, shows
    // that a column does not exist; the valid numbers here are 0 to 5.
    EXPECT_EQ(ColumnIndexOfNumber(p.view, 42), 42);
    EXPECT_EQ(ColumnByNumber(p.view, 3)->Caption, QStringLiteral("Kwota"));
    EXPECT_EQ(ColumnByNumber(p.view, 6), nullptr);
    EXPECT_EQ(GetGridValue(p.view, 0, 1).toString(), QStringLiteral("Łukasik"));
}

TEST(AppGrid, FindTextIgnoresCaseHiddenAndCheckColumns)
{
    Payments p;
    struct Case { const char16_t* text; int rows; };
    // 102 is a real id, but its column is hidden, so it finds nothing. "3,00" is found because the
    // search reads the shown text, while the stored amount is 3.0003. An empty text lifts the
    // filter and brings back all five rows.
    const Case cases[] = {
        {u"żółw", 1}, {u"KADRY", 2}, {u"ks", 2}, {u"102", 0}, {u"true", 0}, {u"", 5}, {u"3,00", 1},
    };
    p.view->ExcludeCheckColumns();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        p.view->SetFindText(QString::fromUtf16(c.text));
        EXPECT_EQ(int(p.view->FilteredRecords().size()), c.rows);
    }
    // Hiding a column takes it out of the find.
    p.view->SetFindText(QStringLiteral("kadry"));
    p.view->SetColumnVisibleRaw(2, false);
    // The find text is still set. Refresh runs it again over the columns left visible, and "kadry"
    // occurs only in the hidden one.
    p.view->Refresh();
    EXPECT_EQ(p.view->FilteredRecords().size(), 0u);
}

TEST(AppGrid, SearchBoxWaitsForTypingAndHandlesEnterAndEsc)
{
    Payments p;
    TAppLayoutGroup group(&p.host, TAppLayoutDirection::ldHorizontal);
    TAppGridSearch search(&p.host, &group, {p.view}, 150);
    QLineEdit* edit = search.Edit();
    edit->show();
    QTest::keyClicks(edit, QStringLiteral("kad"));
    EXPECT_TRUE(search.IsPending());
    EXPECT_EQ(p.view->FilteredRecords().size(), 5u);
    // Typing only starts the delay, so halfway through it the list still shows all five rows. The
    // wait below allows up to two seconds, so a slow machine does not fail the test.
    QTest::qWait(TAppGridSearch::DelayMs / 2);
    EXPECT_EQ(p.view->FilteredRecords().size(), 5u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.view->FilteredRecords().size() == 2u; }, 2000));

    QTest::keyClicks(edit, QStringLiteral("r"));
    // Enter applies the text at once and ends the delay, so the checks need no waiting. Escape
    // empties the box and restores all rows just as directly.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(search.IsPending());
    EXPECT_EQ(p.view->FindText(), QStringLiteral("kadr"));

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(p.view->FilteredRecords().size(), 5u);

    // A view added while text is present is filtered at once.
    Payments other;
    search.SetText(QStringLiteral("nowak"));
    search.AddView(other.view);
    // Adding the same view a second time must leave its filter as it was, with one row found.
    search.AddView(other.view);
    EXPECT_EQ(other.view->FilteredRecords().size(), 1u);
    EXPECT_THROW(TAppGridSearch(&p.host, nullptr, {}, 100), Exception);
}

TEST(AppGrid, HeaderDroppedOnGroupPanelGroups)
{
    Payments p;
    p.grid.show();
    QHeaderView* h = p.grid.Tree()->header();
    // Ten pixels in from the left edge of the section, clear of the border strip where a press
    // would start a resize.
    const int x = h->sectionViewportPosition(2) + 10;
    const QPoint start(x, h->height() / 2);
    // The panel's centre in the header's own coordinates: the whole drag is sent to the header's
    // viewport, so its end point lies outside the header.
    const QPoint panel =
        h->viewport()->mapFromGlobal(p.grid.GroupPanel()->mapToGlobal(p.grid.GroupPanel()->rect().center()));
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the event carries the held left button, without which the move would
    // not count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(panel), h->viewport()->mapToGlobal(QPointF(panel)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, panel);
    // Waits with the event loop running, since the grouping need not happen within the release
    // itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.view->GroupColumns() == QList<int>{2}; }, 2000));
    EXPECT_EQ(h->visualIndex(2), 2);  // the header's own move was undone
    EXPECT_TRUE(p.grid.GroupPanel()->HintLabel()->isHidden());
}

TEST(AppGrid, WheelMovesTheFocusedRowByWholeNotches)
{
    InstallMouseWheelEvents();
    Payments p;
    p.grid.show();
    QTreeView* tree = p.grid.Tree();
    // Column 0 is the hidden id, so the current cell is set in column 1.
    tree->setCurrentIndex(tree->model()->index(0, 1));
    // An angle of 120 is one notch of an ordinary wheel; a negative one turns towards the user and
    // goes down the list.
    auto wheel = [&](int delta) {
        const QPointF pos(20, 20);
        QWheelEvent e(pos, tree->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(tree->currentIndex().row(), 1);
    // Fine wheels send parts of a notch, which have to add up: two steps of -40 make -80 and move
    // nothing, the third reaches -120 and moves one row.
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(tree->currentIndex().row(), 1);
    wheel(-40);
    EXPECT_EQ(tree->currentIndex().row(), 2);
    // Two notches back in a single event: from row 2 to row 0.
    wheel(240);
    EXPECT_EQ(tree->currentIndex().row(), 0);
}

TEST(AppGrid, ChangingACellKeepsTheScrollPositionAndFocus)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Id"), TAppValueType::Integer);
    AddGridColumn(view, QStringLiteral("Nazwa"), TAppValueType::String);
    view->BeginUpdate();
    SetGridRowCount(view, 500);
    for (int i = 0; i < 500; ++i) {
        SetGridValue(view, i, 0, i);
        SetGridValue(view, i, 1, QStringLiteral("Pozycja %1").arg(i));
    }
    view->EndUpdate();
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(view->FocusRecord(300));
    QTest::qWait(10);
    // Record 300 of 500 cannot be seen in a list 300 pixels high without scrolling. Were the
    // position 0, the comparison below would prove nothing.
    const int scroll = grid.Tree()->verticalScrollBar()->value();
    EXPECT_GT(scroll, 0);
    SetGridValue(view, 300, 1, QStringLiteral("Zmieniona"));
    // A refresh that lost its place would change the scroll position or drop the focus from record
    // 300.
    view->Refresh();
    EXPECT_EQ(grid.Tree()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(FocusedGridInteger(view, 0), 300);
}

TEST(AppGrid, NarrowListKeepsWholeDatesAndWrapsLongCaptions)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Pracownik"), TAppValueType::String, 170);
    AddGridColumn(view, QStringLiteral("Okres od"), TAppValueType::Date, 85);
    for (int i = 0; i < 8; ++i)
        SetCurrencyColumn(AddGridColumn(view, QStringLiteral("Składki pracownika %1").arg(i), TAppValueType::Currency,
                                        100),
                          QStringLiteral(",0.00"));
    SetGridRowCount(view, 1);
    SetGridValue(view, 0, 0, QStringLiteral("Kowalska Anna"));
    SetGridValue(view, 0, 1, QDate(2025, 3, 31));
    // The declared widths add up to 170 + 85 + 8 * 100 = 1055 pixels, so at 700 the columns have
    // to shrink.
    grid.resize(700, 300);
    grid.show();
    QTest::qWait(20);
    QHeaderView* h = grid.Tree()->header();
    // Taken while the captions are already wrapped, so it relies on sizeHint giving the height of
    // a single line even then.
    const int oneLine = h->sizeHint().height();
    // The date column is squeezed by the fitting no further than a whole date.
    EXPECT_GE(h->sectionSize(1), grid.Tree()->fontMetrics().horizontalAdvance(QStringLiteral("31.03.2025")));
    // The columns still fill the list exactly.
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    EXPECT_EQ(sum, grid.Tree()->viewport()->width());
    // The money captions do not fit their narrow columns: the header grows to show them on more lines.
    EXPECT_GT(h->height(), oneLine);

    // More than twice the declared 1055 pixels: the captions fit again and the header must go back
    // to one line.
    grid.resize(2400, 300);
    QTest::qWait(20);
    EXPECT_EQ(h->height(), oneLine);
}

// A sum under a narrow money column is never cut: the column keeps room for
// it in bold, the other columns share the rest, and a larger sum loaded later
// widens it again.
TEST(AppGrid, NarrowListKeepsWholeSumsUnderItsColumns)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Pracownik"), TAppValueType::String, 300);
    for (int i = 0; i < 6; ++i)
        SetCurrencyColumn(AddGridColumn(view, QStringLiteral("Kwota %1").arg(i), TAppValueType::Currency, 40),
                          QStringLiteral(",0.00"));
    // Both rows get the same amount in all six money columns, so each footer shows twice the
    // units: 12000 gives 24 000,00.
    auto load = [&](qint64 units) {
        view->BeginUpdate();
        SetGridRowCount(view, 2);
        for (int r = 0; r < 2; ++r) {
            SetGridValue(view, r, 0, QStringLiteral("Kowalska Anna"));
            for (int c = 1; c <= 6; ++c)
                SetGridValue(view, r, c, Currency::fromInt(units));
        }
        view->EndUpdate();
    };
    load(12000);
    grid.resize(640, 300);
    grid.show();
    QTest::qWait(20);
    QHeaderView* h = grid.Tree()->header();
    // Bold text usually runs wider than plain, so measuring in the plain font could pass a column
    // that cuts its sum.
    QFont bold = grid.Footer()->font();
    bold.setBold(true);
    // Eight pixels of each section are held back as margin; the sum has to fit into what is left.
    auto sumFits = [&] {
        for (int c = 1; c <= 6; ++c)
            if (h->sectionSize(c) - 8 < QFontMetrics(bold).horizontalAdvance(view->FooterTextForColumn(c)))
                return false;
        return true;
    };
    EXPECT_EQ(view->FooterTextForColumn(1), QStringLiteral("24\u00a0000,00"));
    EXPECT_TRUE(sumFits());
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    EXPECT_EQ(sum, grid.Tree()->viewport()->width());
    // Sums too wide for the list together: the list scrolls sideways rather
    // than cut them.
    load(6000000);
    QTest::qWait(20);
    EXPECT_EQ(view->FooterTextForColumn(1), QStringLiteral("12\u00a0000\u00a0000,00"));
    // The total width is not compared with the viewport this time, because the columns together
    // may now be wider than the list.
    EXPECT_TRUE(sumFits());
}

// A cell too narrow for its text shows it cut with "…": the whole text is
// in the cell's hint. A cell that shows its text whole has no hint.
TEST(AppGrid, ACutCellShowsItsWholeTextInItsHint)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Osoba"), TAppValueType::String, 100);
    AddGridColumn(view, QStringLiteral("Stan"), TAppValueType::String, 100);
    const QString longText = QStringLiteral("Brak numeru rachunku osoby (dane do uzupełnienia w kartotece)");
    SetGridRowCount(view, 1);
    SetGridValue(view, 0, 0, QStringLiteral("Nowak"));
    SetGridValue(view, 0, 1, longText);
    grid.resize(300, 200);
    grid.show();
    QTest::qWait(20);
    QTreeView* tree = grid.Tree();
    // Sends a hint request to the middle of a cell in the first row and returns the hint's text,
    // or an empty string if none appears. The previous hint is hidden and waited out first, or its
    // text could be taken for this cell's.
    auto hintAt = [&](int column) {
        QToolTip::hideText();
        static_cast<void>(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));  // a hint fades before it goes
        const QRect cell = tree->visualRect(tree->model()->index(0, column));
        QHelpEvent e(QEvent::ToolTip, cell.center(), tree->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(tree->viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Without this the hint check would mean nothing: the text must really be wider than its
    // column.
    ASSERT_LT(tree->header()->sectionSize(1), tree->fontMetrics().horizontalAdvance(longText));
    EXPECT_EQ(hintAt(1), longText);
    EXPECT_EQ(hintAt(0), QString());
    // Wide enough: no hint either.
    grid.resize(1600, 200);
    QTest::qWait(20);
    EXPECT_EQ(hintAt(1), QString());
}

// A column given a sample of what it must show whole (a full name, a PESEL)
// never gets narrower than the sample while the others share the rest.
TEST(AppGrid, AColumnKeepsRoomForItsSampleText)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    TAppGridColumn* pesel = AddGridColumn(view, QStringLiteral("PESEL"), TAppValueType::String, 100);
    // The room is set by this sample, not by the loaded value. Its eleven digits match the length
    // of the number put in the cell below.
    pesel->WidthSample = QStringLiteral("00000000000");
    // Thirteen columns of 100 pixels ask for 1300, but the list has 700. Shared evenly that would
    // be about 53 each.
    for (int i = 0; i < 12; ++i)
        AddGridColumn(view, QStringLiteral("K%1").arg(i), TAppValueType::String, 100);
    SetGridRowCount(view, 1);
    SetGridValue(view, 0, 0, QStringLiteral("90051512340"));
    grid.resize(700, 200);
    grid.show();
    QTest::qWait(20);
    QTreeView* tree = grid.Tree();
    const QRect cell = tree->visualRect(tree->model()->index(0, 0));
    EXPECT_GE(cell.width(), tree->fontMetrics().horizontalAdvance(QStringLiteral("90051512340")) + 8);
    int sum = 0;
    for (int c = 0; c < tree->header()->count(); ++c)
        sum += tree->header()->sectionSize(c);
    // The total still equals the viewport, so the room came from the other columns and not from
    // scrolling sideways.
    EXPECT_EQ(sum, tree->viewport()->width());
}
