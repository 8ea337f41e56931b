#pragma once
// The list grid of the program: an unbound table filled from code, shown in
// a tree view that can group rows by columns (group rows with counts, group
// footers and a footer with sums), sort by a header click, filter by a find
// text, and hide, move and size columns. The pieces: the values and their
// display texts (uAppGridValues), the data store of columns and records
// (uAppGridData), the sums (uAppGridSummary), the logical view with its
// filtering, sorting and grouping (uAppGridView), the item model the tree
// shows (uAppGridModel), and here the control that shows it all (grouping
// panel, rows, footer).

#include "ui/uAppGridModel.h"
#include "ui/uAppGridView.h"

#include <QTreeView>
#include <QWidget>
#include <functional>

class QLabel;
class QHBoxLayout;
class TAppGrid;

class TAppGridTree : public QTreeView {
    Q_OBJECT
public:
    explicit TAppGridTree(TAppGrid* grid);
    TAppGrid* Grid() const { return FGrid; }
protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    // A list with the focus wears a frame in the highlight colour and its
    // selected rows in full colour; without it they are muted, so that the
    // clerk sees which list his keys go to.
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
private:
    TAppGrid* FGrid;
};

// The panel above the rows: the grouped columns, or the hint to drag one here.
class TAppGroupPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAppGroupPanel(TAppGrid* grid);
    void Sync();
    QLabel* HintLabel() const { return FHint; }
private:
    TAppGrid* FGrid;
    QLabel* FHint;
    QHBoxLayout* FLayout;
};

// The footer under the rows: sums under their columns.
class TAppGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TAppGridFooter(TAppGrid* grid);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    TAppGrid* FGrid;
};

class TAppGrid : public QWidget {
    Q_OBJECT
public:
    explicit TAppGrid(QWidget* parent = nullptr);
    ~TAppGrid() override;
    TAppGridView* View() const { return FView; }
    TAppGridTree* Tree() const { return FTree; }
    TAppGroupPanel* GroupPanel() const { return FGroupPanel; }
    TAppGridFooter* Footer() const { return FFooter; }
    // Height of the header, three rows and the frame: the least a list shows.
    int ThreeRowsHeight() const;
    // Spreads the visible columns over the width of the rows (proportionally).
    void FitColumnsToWidth();
    // Runs before the grid is destroyed (layout saving).
    std::function<void(TAppGrid*)> BeforeDestroy;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SyncHeader();
    void FitHeaderHeight();
    void UpdateRowHeight();
    TAppGridView* FView;
    TAppGridTree* FTree;
    TAppGroupPanel* FGroupPanel;
    TAppGridFooter* FFooter;
    int FPressedSection = -1;
    bool FSyncing = false;
    bool FFitting = false;
    friend class TAppGridView;
};
