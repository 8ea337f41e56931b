/*
 * Drives a two-column check list with mouse and key events and compares both its ticks and the
 * changes it reports. The fixture configures the grid's view, fills it with three rows, registers
 * a recorder and shows the grid. Each test builds its own fixture, so no tick carries over to the
 * next. Configuring has to come before a handler is registered, which the last test checks on a
 * grid left plain.
 */
#include "base/uException.h"
#include "ui/uAppCheckList.h"
#include "ui/uAppGrid.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct CheckList {
    TAppGrid grid;
    // Initialised from grid, so it must stay declared after it.
    TAppGridView* view = grid.View();
    QList<std::pair<int, bool>> changes;
    CheckList()
    {
        TAppCheckList::Configure(view, QStringLiteral("Firma"));
        TAppCheckList::SetItems(view, {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        // The handler captures this, so a copied fixture would still report into the original's
        // list.
        TAppCheckList::SetOnChange(view, [this](int row, bool checked) { changes.append({row, checked}); });
        grid.resize(400, 200);
        grid.show();
        view->Refresh();
    }
    // The point is in viewport coordinates, so clicks must go to the viewport and not to the tree
    // itself.
    QPoint CellCentre(int row, int column)
    {
        QTreeView* t = grid.Tree();
        return t->visualRect(t->model()->index(row, column)).center();
    }
};
}  // namespace

TEST(AppCheckList, ClickOnTickDoubleClickAndSpaceToggle)
{
    CheckList c;
    QWidget* vp = c.grid.Tree()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, c.CellCentre(0, 0));
    EXPECT_TRUE(TAppCheckList::IsChecked(c.view, 0));
    // A click on the text does not toggle.
    QTest::mouseClick(vp, Qt::LeftButton, {}, c.CellCentre(1, 1));
    EXPECT_FALSE(TAppCheckList::IsChecked(c.view, 1));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, c.CellCentre(1, 1));
    EXPECT_TRUE(TAppCheckList::IsChecked(c.view, 1));
    // The current cell is in the text column, so Space has to act on the whole row.
    c.grid.Tree()->setCurrentIndex(c.grid.Tree()->model()->index(2, 1));
    QTest::keyClick(c.grid.Tree(), Qt::Key_Space);
    EXPECT_TRUE(TAppCheckList::IsChecked(c.view, 2));
    QTest::keyClick(c.grid.Tree(), Qt::Key_Space);
    EXPECT_FALSE(TAppCheckList::IsChecked(c.view, 2));
    // Row 1 appears once although it was clicked and then double-clicked, and row 2 once for each
    // press of Space.
    const QList<std::pair<int, bool>> expected{{0, true}, {1, true}, {2, true}, {2, false}};
    EXPECT_EQ(c.changes, expected);
}

TEST(AppCheckList, DisabledListAndSilentSetChecked)
{
    CheckList c;
    TAppCheckList::SetChecked(c.view, 1, true);
    EXPECT_TRUE(TAppCheckList::IsChecked(c.view, 1));
    EXPECT_TRUE(c.changes.isEmpty());
    TAppCheckList::SetEnabled(c.view, false);
    TAppCheckList::Toggle(c.view, 0);
    c.grid.Tree()->setCurrentIndex(c.grid.Tree()->model()->index(0, 1));
    QTest::keyClick(c.grid.Tree(), Qt::Key_Space);
    EXPECT_FALSE(TAppCheckList::IsChecked(c.view, 0));
    EXPECT_TRUE(c.changes.isEmpty());
    // Enabled again first, so that the silence below comes from the row number and not from the
    // disabled list.
    TAppCheckList::SetEnabled(c.view, true);
    TAppCheckList::Toggle(c.view, 7);  // out of range: nothing
    EXPECT_TRUE(c.changes.isEmpty());
}

TEST(AppCheckList, ConfiguredOnceAndRequiredForHandlers)
{
    CheckList c;
    // A second Configure changes nothing: the caption stays "Firma" and no columns are added to
    // the two.
    TAppCheckList::Configure(c.view, QStringLiteral("Inna"));
    EXPECT_EQ(c.view->ColumnCount(), 2);
    EXPECT_EQ(c.view->Column(1)->Caption, QStringLiteral("Firma"));
    EXPECT_EQ(c.view->EmptyText, QStringLiteral("<Brak pozycji>"));
    EXPECT_EQ(c.grid.Tree()->header()->sectionSize(0), 28);
    TAppGrid plain;
    try {
        TAppCheckList::SetOnChange(plain.View(), [](int, bool) {});
        FAIL() << "expected EInvalidOperation";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Lista do zaznaczania bez TAppCheckList.Configure."));
    }
}
