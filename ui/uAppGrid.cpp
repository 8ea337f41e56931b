/*
 * Implements the list control: a tree view under a panel of grouping chips and above a footer of
 * column texts. The view object holds columns, records, sorting and grouping and supplies the
 * display model; the tree, panel and footer read it through the grid. Header signals write sort
 * order and column weights back to the view, the tree's signals the expanded groups, and a resize
 * of the tree's viewport queues FitColumnsToWidth, which spreads the width and then sets the
 * header's height. FFitting marks widths set by that fit, so that they are not taken for the
 * user's.
 */
#include "ui/uAppGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QHelpEvent>
#include <QAbstractItemView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

// ===========================================================================
// TAppGridTree

namespace {
// The caption of a column narrower than its text, broken between words into
// lines that fit (the grid makes the header tall enough for them).
QString WrapCaption(const QString& caption, const QFontMetrics& fm, int width)
{
    // A caption that fits is returned untouched, spaces included; splitting would merge double
    // ones.
    if (fm.horizontalAdvance(caption) <= width)
        return caption;
    QStringList lines;
    QString line;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word moves to the next line only if the current one holds something, so a word wider
        // than the column gets a line of its own and is shortened with an ellipsis below. At width
        // 70, words of 40, 20 and 50 with spaces of 4 give two lines: 40 + 4 + 20 = 64 fits, 118
        // does not.
        if (!line.isEmpty() && fm.horizontalAdvance(joined) > width) {
            lines << line;
            line = word;
        } else {
            line = joined;
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString& l : lines)
        l = fm.elidedText(l, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

class TAppGridHeader : public QHeaderView {
public:
    explicit TAppGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Room taken by the margins left and right of a caption: a style margin of 4 gives 10.
    // Painting, FitHeaderHeight and FitColumnsToWidth share it; with different values the painted
    // line breaks would not match the height set for them.
    static int TextMargin(const QHeaderView* h)
    {
        return 2 * (h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 1);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        // The base class fills in the caption, which is then replaced by its wrapped form, so this
        // order matters.
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = WrapCaption(option->text, fontMetrics(), sectionSize(logicalIndex) - TextMargin(this));
    }
};

// Paints cells as usual and marks the fragment the list is searched for; a
// cell whose text is cut shows the whole text in its hint.
class TAppGridDelegate : public QStyledItemDelegate {
public:
    TAppGridDelegate(TAppGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // An index with its own tool tip is left to the base class.
        if (e && view && e->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            if (!opt.text.isEmpty() && IsCut(opt)) {
                QToolTip::showText(e->globalPos(), opt.text, view->viewport(), option.rect);
                return true;
            }
            // Takes down the hint of the cell the mouse came from; returning true ends the
            // handling here.
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        return QStyledItemDelegate::helpEvent(e, view, option, index);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString find = FGrid->View()->FindText().trimmed();
        const QString text = index.data(Qt::DisplayRole).toString();
        const int pos = find.isEmpty() ? -1 : text.indexOf(find, 0, Qt::CaseInsensitive);
        // Cells without a match take the normal path, which is also the one for an empty search
        // text.
        if (pos < 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString full = opt.text;
        // With the text emptied the style draws background, selection and icon; the mark and the
        // text follow on top, in that order, so the mark lies behind the letters.
        opt.text.clear();
        QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
        st->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        // Repeats the inset Qt's common style gives item text, so that marked cells line up with
        // the others.
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect r = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
        const QFontMetrics& fm = opt.fontMetrics;
        const QString shown = fm.elidedText(full, Qt::ElideRight, r.width());
        int x = r.left();
        if (opt.displayAlignment & Qt::AlignRight)
            x = r.right() + 1 - fm.horizontalAdvance(shown);
        else if (opt.displayAlignment & Qt::AlignHCenter)
            x = r.left() + (r.width() - fm.horizontalAdvance(shown)) / 2;
        if (pos < shown.size()) {
            const int from = x + fm.horizontalAdvance(shown.left(pos));
            // The mark ends with the visible text: a fragment of 3 found at 2 in a text shortened
            // to 4 characters marks min(3, 4 - 2) = 2.
            const int len = fm.horizontalAdvance(shown.mid(pos, std::min<int>(int(find.size()), int(shown.size()) - pos)));
            p->fillRect(QRect(from, r.top() + 1, len, r.height() - 2), QColor(255, 177, 21, 150));
        }
        const bool selected = opt.state & QStyle::State_Selected;
        p->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(opt.font);
        p->drawText(QRect(x, r.top(), r.right() + 1 - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
private:
    // The text is wider than the room the style gives it in the cell.
    static bool IsCut(const QStyleOptionViewItem& opt)
    {
        // Text with a line break counts as cut whatever its width.
        if (opt.text.contains(QLatin1Char('\n')))
            return true;
        QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect r = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        return opt.fontMetrics.horizontalAdvance(opt.text) > r.width() - 2 * margin;
    }
    TAppGrid* FGrid;
};
}  // namespace

namespace {
// The selection of a list without the focus: the highlight faded into the
// background, the text in its usual colour.
QColor MutedHighlight(const QPalette& p)
{
    const QColor h = p.color(QPalette::Highlight);
    const QColor b = p.color(QPalette::Base);
    // One part highlight to three parts background: 0 over 255 gives 765 / 4 = 191.
    return QColor((h.red() + 3 * b.red()) / 4, (h.green() + 3 * b.green()) / 4, (h.blue() + 3 * b.blue()) / 4);
}
}  // namespace

bool TAppGridTree::event(QEvent* e)
{
    const bool result = QTreeView::event(e);
    // Drawn after the base class so that the frame lies on top. The rectangle is inset by 1
    // because the 2 pixel pen is centred on its line and would otherwise be clipped.
    if (e->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    return result;
}

void TAppGridTree::focusInEvent(QFocusEvent* e)
{
    QTreeView::focusInEvent(e);
    // Focus changes both the tree's frame and the colours of the rows, which are painted on the
    // viewport, so both are repainted.
    update();
    viewport()->update();
}

void TAppGridTree::focusOutEvent(QFocusEvent* e)
{
    QTreeView::focusOutEvent(e);
    update();
    viewport()->update();
}

TAppGridTree::TAppGridTree(TAppGrid* grid) : QTreeView(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("gridTree"));
    setItemDelegate(new TAppGridDelegate(grid));
}

void TAppGridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TAppGridView* view = FGrid->View();
    const int g = view->GroupOfIndex(index);
    // A negative group means a record row; it just needs other selection colours when the list
    // lacks the focus.
    if (g < 0) {
        if (hasFocus()) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        QStyleOptionViewItem muted = option;
        muted.palette.setColor(QPalette::Highlight, MutedHighlight(palette()));
        muted.palette.setColor(QPalette::HighlightedText, palette().color(QPalette::Text));
        QTreeView::drawRow(painter, muted, index);
        return;
    }
    const TAppGridGroup& G = view->Groups()[size_t(g)];
    // A group row ignores the columns and spans the viewport, starting at 0 whatever the
    // horizontal scroll.
    const QRect r(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->save();
    // Compared by row and parent, because the current index may lie in any column of the row.
    const bool current = currentIndex().isValid() && currentIndex().row() == index.row()
                         && currentIndex().parent() == index.parent();
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    QColor back = palette().color(QPalette::Button);
    if (selected)
        back = palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid);
    painter->fillRect(r, back);
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    const int ind = indentation();
    const int treeCol = treePosition() >= 0 ? treePosition() : 0;
    // Follows the column carrying the expand marks and moves in by level: level 2 with an
    // indentation of 20 starts 40 further right.
    const int x0 = columnViewportPosition(treeCol) + ind * G.Level;
    QStyleOption arrow;
    arrow.rect = QRect(x0 + 2, r.top(), ind - 4, r.height());
    arrow.palette = palette();
    arrow.state = QStyle::State_Enabled;
    style()->drawPrimitive(isExpanded(index) ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow,
                           painter, this);
    QFont f = font();
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(palette().color(selected && hasFocus() ? QPalette::HighlightedText : QPalette::ButtonText));
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(x0 + ind, r.top(), r.width() - x0 - ind - 4, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    if (current && hasFocus()) {
        QStyleOptionFocusRect fo;
        fo.rect = r.adjusted(0, 0, -1, -1);
        fo.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, this);
    }
    painter->restore();
}

void TAppGridTree::paintEvent(QPaintEvent* e)
{
    QTreeView::paintEvent(e);
    // With no columns defined the text for an empty list is not shown.
    if (model() && model()->rowCount() == 0 && FGrid->View()->ColumnCount() > 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   FGrid->View()->EmptyText);
    }
}

void TAppGridTree::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // The footer takes its cell positions from the header's scroll position and does not scroll by
    // itself.
    if (dx)
        FGrid->Footer()->update();
}

// ===========================================================================
// TAppGroupPanel

TAppGroupPanel::TAppGroupPanel(TAppGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("groupPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(6, 4, 6, 4);
    FLayout->setSpacing(4);
    FHint = new QLabel(QStringLiteral("Przeciągnij tutaj nagłówek kolumny, aby pogrupować według niej"), this);
    FHint->setObjectName(QStringLiteral("groupPanelHint"));
    FHint->setEnabled(false);
    FLayout->addWidget(FHint);
    FLayout->addStretch(1);
}

void TAppGroupPanel::Sync()
{
    // Drop old chips.
    for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        FLayout->removeWidget(b);
        // Deferred deletion keeps a chip valid if Sync runs during that chip's own click.
        b->deleteLater();
    }
    const QList<int> cols = FGrid->View()->GroupColumns();
    FHint->setVisible(cols.isEmpty());
    int pos = 0;
    for (int n : cols) {
        const TAppGridColumn* c = FGrid->View()->Column(n);
        if (!c)
            continue;
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("groupChip%1").arg(n));
        chip->setText(c->Caption + QStringLiteral("  ×"));
        chip->setToolTip(QStringLiteral("Kliknij, aby przestać grupować według tej kolumny"));
        chip->setAutoRaise(false);
        TAppGridView* view = FGrid->View();
        connect(chip, &QToolButton::clicked, view, [view, n] { view->Ungroup(n); });
        // Position 0 is the hint and the stretch comes last, so chips go in between in grouping
        // order.
        FLayout->insertWidget(1 + pos++, chip);
    }
}

// ===========================================================================
// TAppGridFooter

TAppGridFooter::TAppGridFooter(TAppGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize TAppGridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void TAppGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    const TAppGridView* view = FGrid->View();
    QTreeView* tree = FGrid->Tree();
    QHeaderView* h = tree->header();
    // Turns viewport positions into the footer's own coordinates, which takes in the tree's frame.
    const int offset = tree->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - x();
    for (int c = 0; c < view->ColumnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString text = view->FooterTextForColumn(c);
        if (text.isEmpty())
            continue;
        // 4 pixels are kept free on each side; FitColumnsToWidth adds the same 8 to what a footer
        // text needs.
        const QRect cell(offset + h->sectionViewportPosition(c) + 4, 0, h->sectionSize(c) - 8, height());
        p.drawText(cell, int(view->Column(c)->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(text, Qt::ElideLeft, cell.width()));
    }
}

// ===========================================================================
// TAppGrid

TAppGrid::TAppGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grid"));
    // Created before the panel, tree and footer, which reach the view through the grid.
    FView = new TAppGridView(this);
    FView->setObjectName(QString());
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FGroupPanel = new TAppGroupPanel(this);
    FTree = new TAppGridTree(this);
    // Replaced before header() is used below, since setHeader deletes the previous header together
    // with its connections.
    FTree->setHeader(new TAppGridHeader(FTree));
    FFooter = new TAppGridFooter(this);
    FFooter->hide();
    lay->addWidget(FGroupPanel);
    lay->addWidget(FTree, 1);
    lay->addWidget(FFooter);
    FTree->setModel(FView->DisplayModel());
    // Lets the tree take one row's height for all, as ThreeRowsHeight does with row 0.
    FTree->setUniformRowHeights(true);
    FTree->setRootIsDecorated(false);
    FTree->setItemsExpandable(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setAlternatingRowColors(false);
    // Sorting by the tree itself stays off; a click on a header is turned into SetSort below.
    FTree->setSortingEnabled(false);
    QHeaderView* h = FTree->header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setStretchLastSection(false);
    FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // eventFilter uses this one for width fitting; the filter on the header's viewport serves
    // dragging to the group panel.
    FTree->viewport()->installEventFilter(this);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (FView->ColumnCount() == 0)
            return;
        // Clicking the column sorted ascending turns it descending; other clicks sort ascending.
        const Qt::SortOrder order = FView->SortColumn() == logical && FView->SortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        FView->SetSort(logical, order);
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // A width set by the program or the user becomes the column's share.
        if (!FFitting && newSize > 0)
            if (TAppGridColumn* c = FView->Column(logical))
                c->Weight = newSize;
        if (!FFitting)
            FitHeaderHeight();
        FFooter->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        SyncHeader();
        FFooter->update();
        emit FView->LayoutChanged();
    });
    connect(FTree, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        const int g = FView->GroupOfIndex(i);
        // Remembered by key rather than by index, which is tied to the model's current rows.
        if (g >= 0)
            FView->FExpanded.insert(FView->Groups()[size_t(g)].Key);
    });
    connect(FTree, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        const int g = FView->GroupOfIndex(i);
        if (g >= 0)
            FView->FExpanded.remove(FView->Groups()[size_t(g)].Key);
    });
    FGroupPanel->Sync();
}

TAppGrid::~TAppGrid()
{
    // Called while the view and the child widgets still exist, so the handler can read the layout.
    if (BeforeDestroy)
        BeforeDestroy(this);
}

void TAppGrid::SyncHeader()
{
    // The flag stops a nested call, should one of the setters below lead back here.
    if (FSyncing)
        return;
    FSyncing = true;
    QHeaderView* h = FTree->header();
    // The tree's expand marks go in the first column the user sees.
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) {
            if (FTree->treePosition() != l)
                FTree->setTreePosition(l);
            break;
        }
    }
    FTree->setRootIsDecorated(!FView->GroupColumns().isEmpty());
    FSyncing = false;
    FFooter->update();
}

int TAppGrid::ThreeRowsHeight() const
{
    // An empty list has no row to measure and uses the font height + 6. Row 20, header 24 and
    // frame 1 give 24 + 60 + 2 = 86, plus panel and footer if shown. isVisibleTo gives the right
    // answer for a grid not yet on screen, where isVisible would report false.
    const int row = FTree->model() && FTree->model()->rowCount() > 0 ? FTree->sizeHintForRow(0)
                                                                     : FTree->fontMetrics().height() + 6;
    const int header = FTree->isHeaderHidden() ? 0 : FTree->header()->sizeHint().height();
    return header + 3 * std::max(row, 1) + 2 * FTree->frameWidth()
           + (FGroupPanel->isVisibleTo(const_cast<TAppGrid*>(this)) ? FGroupPanel->sizeHint().height() : 0)
           + (FFooter->isVisibleTo(const_cast<TAppGrid*>(this)) ? FFooter->sizeHint().height() : 0);
}

void TAppGrid::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The footer's height hint depends on the font, and the layout has to ask for it again.
    if (e->type() == QEvent::FontChange)
        FFooter->updateGeometry();
}

void TAppGrid::FitColumnsToWidth()
{
    // The flag stops a nested fit, and a viewport not on screen has no final width yet; its Show
    // event queues the fit again.
    if (FFitting || !FTree->viewport()->isVisible())
        return;
    QHeaderView* h = FTree->header();
    QList<int> visible;
    double total = 0;
    int fixed = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || !FView->Column(c))
            continue;
        if (h->sectionResizeMode(c) == QHeaderView::Fixed) {
            fixed += h->sectionSize(c);  // a fixed column (the tick) keeps its width
            continue;
        }
        visible << c;
        // At least 1 per column, so a column without a weight still gets a share and the total
        // cannot be 0 while columns are left.
        total += std::max(1.0, FView->Column(c)->Weight);
    }
    const int available = FTree->viewport()->width() - fixed;
    if (visible.isEmpty() || available <= 0 || total <= 0)
        return;
    // A date is never cut: a date column whose share would not show a whole
    // date gets what it needs first, the others share the rest.
    const int margin = 2 * (FTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FTree) + 2);
    const int dateWidth = FTree->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + margin;
    const int dateTimeWidth = FTree->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + margin;
    const QFontMetrics headerMetrics(h->font());
    const int headerMargin = TAppGridHeader::TextMargin(h) + 2;
    QFont footerFont = FFooter->font();
    footerFont.setBold(true);
    const QFontMetrics footerMetrics(footerFont);
    // Width by column number for columns settled ahead of the proportional split.
    QHash<int, int> pinned;
    // What a column needs: a whole date; a whole sum under the list (the
    // column keeps room for it); and every word of its caption, while the
    // list has room for all of that (else a caption is shortened, whole in
    // its hint).
    QHash<int, int> needs, wordNeeds, contents, wrappedContents;
    int allNeeds = 0, allContents = 0, allWrapped = 0;
    // Bounds the measuring, which is repeated on each resize of the viewport.
    const size_t rows = std::min<size_t>(FView->FilteredRecords().size(), 300);
    for (const int c : visible) {
        const TAppGridColumn* col = FView->Column(c);
        int need = col->ValueType == TAppValueType::Date       ? dateWidth
                   : col->ValueType == TAppValueType::DateTime ? dateTimeWidth
                                                                : 0;
        const QString footer = FView->FooterTextForColumn(c);
        if (!footer.isEmpty())
            need = std::max(need, footerMetrics.horizontalAdvance(footer) + 8 + margin);
        if (!col->WidthSample.isEmpty())
            need = std::max(need, FTree->fontMetrics().horizontalAdvance(col->WidthSample) + margin + 2);
        int words = 0;
        // The longest word sets the narrowest width at which the caption can wrap without being
        // shortened.
        for (const QString& word : col->Caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words = std::max(words, headerMetrics.horizontalAdvance(word) + headerMargin);
        needs.insert(c, need);
        wordNeeds.insert(c, words);
        allNeeds += std::max(need, words);
        // What the column shows whole: its caption on one line and the texts
        // of its rows (a sample of them in a long list).
        int texts = std::max(need, words);
        for (size_t i = 0; i < rows; ++i) {
            const QString text = FView->DisplayText(FView->FilteredRecords()[i], c);
            texts = std::max(texts, FTree->fontMetrics().horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0))
                                        + margin + 2);
        }
        texts = std::max(texts, h->minimumSectionSize());
        const int content = std::max(texts, headerMetrics.horizontalAdvance(col->Caption) + headerMargin);
        contents.insert(c, content);
        allContents += content;
        // The same with the caption wrapped onto more lines.
        wrappedContents.insert(c, texts);
        allWrapped += texts;
    }
    // With 260 available, full widths 200 and 100 and wrapped widths 120 and 80, the spare 60 goes
    // to the first column: 180 and 80. allContents becomes 260, so the branch below is taken.
    if (allContents > available && allWrapped <= available) {
        // Every text shows whole once long captions wrap: each column gets
        // what its texts need, and the room left unwraps captions, first
        // column first; the fit below then gives the rest away as usual.
        int spare = available - allWrapped;
        for (const int c : visible) {
            const int more = std::min(spare, contents.value(c) - wrappedContents.value(c));
            wrappedContents[c] += more;
            spare -= more;
        }
        contents = wrappedContents;
        allContents = available - spare;
    }
    if (allContents <= available) {
        // Everything fits: each column as wide as what it shows, the last one
        // takes the rest of the width. Where the list ends in numbers, the
        // last column of text takes it instead: a stretched column of numbers
        // would stand them and their caption alone at the far edge, while
        // this way the numbers stay side by side under their captions.
        int restColumn = visible.last();
        for (qsizetype i = visible.size() - 1; i >= 0; --i)
            if (const TAppGridColumn* col = FView->Column(visible[i]);
                col->ValueType == TAppValueType::String && !(col->Alignment & Qt::AlignRight)) {
                restColumn = visible[i];
                break;
            }
        // Header signals during the loop then leave weights and header height alone; the height is
        // set once afterwards.
        FFitting = true;
        for (const int c : visible) {
            // With 500 available and contents of 100, 150 and 120, a rest column in the middle
            // gets 500 - (370 - 150) = 280.
            const int w = std::max(c == restColumn ? available - (allContents - contents.value(c)) : contents.value(c),
                                   h->minimumSectionSize());
            if (h->sectionSize(c) != w)
                h->resizeSection(c, w);
        }
        FFitting = false;
        FitHeaderHeight();
        FFooter->update();
        return;
    }
    // If there is no room for the whole words of every caption, they are given up for all columns,
    // and just dates, footers and samples remain protected.
    const bool wordsFit = allNeeds <= available;
    // First a column whose share is more than all it shows keeps only what
    // it shows and leaves the rest to the columns with cut texts; then a
    // column whose share would not show what it must gets that.
    for (bool again = true; again;) {
        // Each pinned column changes the free width and the weight total, so the search starts
        // over with the surplus pass. A round either pins one more column or ends the loop.
        again = false;
        for (const bool surplus : {true, false}) {
            for (const int c : visible) {
                const TAppGridColumn* col = FView->Column(c);
                const int need = wordsFit ? std::max(needs.value(c), wordNeeds.value(c)) : needs.value(c);
                // The last column left takes the rest; only what it must show
                // whole is kept for it (the list then scrolls sideways).
                const bool last = total - std::max(1.0, col->Weight) <= 0;
                if (pinned.contains(c) || (last && surplus))
                    continue;
                // With 600 available, three equal weights and contents of 80, 400 and 400, each
                // share is 200. The first column is pinned at 80, and the other two then share
                // 520, 260 each.
                const int free = available - std::accumulate(pinned.begin(), pinned.end(), 0);
                const double share = std::max(1.0, col->Weight) * free / total;
                const int pin = surplus ? (share > contents.value(c) ? contents.value(c) : 0) : (share < need ? need : 0);
                if (pin > 0) {
                    pinned.insert(c, pin);
                    total -= std::max(1.0, col->Weight);
                    again = true;
                    break;
                }
            }
            if (again)
                break;
        }
    }
    const int shared = available - std::accumulate(pinned.begin(), pinned.end(), 0);
    // The last shared column takes what rounding left over.
    int lastShared = -1;
    // Shares are rounded down: 500 over three equal weights gives 166, 166 and, as the remainder,
    // 168.
    for (const int c : visible)
        if (!pinned.contains(c))
            lastShared = c;
    if (lastShared < 0 && shared > 0)
        pinned[visible.last()] += shared;  // every column got what it shows: the last takes the rest
    int sharedWidths = 0;
    // Uses the same minimum as the loop below, or the remainder for the last shared column would
    // be wrong.
    for (const int c : visible)
        if (!pinned.contains(c) && c != lastShared)
            sharedWidths += std::max(int(std::max(1.0, FView->Column(c)->Weight) * shared / total),
                                     h->minimumSectionSize());
    FFitting = true;
    for (const int c : visible) {
        int w = pinned.value(c, 0);
        if (w == 0)
            w = c == lastShared ? shared - sharedWidths : int(std::max(1.0, FView->Column(c)->Weight) * shared / total);
        // The minimum is applied last, so the widths can add up to more than the viewport.
        w = std::max(w, h->minimumSectionSize());
        if (h->sectionSize(c) != w)
            h->resizeSection(c, w);
    }
    FFitting = false;
    FitHeaderHeight();
    FFooter->update();
}

void TAppGrid::FitHeaderHeight()
{
    // A caption wider than its column wraps onto more lines instead of
    // showing only the part that happens to fit.
    QHeaderView* h = FTree->header();
    if (FTree->isHeaderHidden() || !FTree->model())
        return;
    const QFontMetrics fm(h->font());
    int lines = 1;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString caption = FTree->model()->headerData(c, Qt::Horizontal).toString();
        const QString wrapped = WrapCaption(caption, fm, h->sectionSize(c) - TAppGridHeader::TextMargin(h));
        // The caption that needs the most lines sets the height for the whole header.
        lines = std::max(lines, int(wrapped.count(QLatin1Char('\n'))) + 1);
    }
    // The size hint already holds one line: 24 with three lines spaced 16 gives 24 + 2 * 16 = 56.
    const int height = h->sizeHint().height() + (lines - 1) * fm.lineSpacing();
    if (h->minimumHeight() != height)
        h->setMinimumHeight(height);
}

bool TAppGrid::eventFilter(QObject* o, QEvent* e)
{
    // Put off until the resize or show is finished, because changing sections inside it would act
    // on geometry still being settled.
    if (o == FTree->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { FitColumnsToWidth(); });
    QHeaderView* h = FTree->header();
    if (o == h->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            // -1 for another button or a place beside the sections, so the release below is then
            // ignored.
            FPressedSection = me->button() == Qt::LeftButton ? h->logicalIndexAt(me->position().toPoint()) : -1;
        } else if (e->type() == QEvent::MouseButtonRelease && FPressedSection >= 0) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int section = FPressedSection;
            FPressedSection = -1;
            // The release arrives at the header's viewport even over the panel, as Qt sends it to
            // the widget that was pressed; global coordinates translate between the two.
            const QPoint inPanel = FGroupPanel->mapFromGlobal(me->globalPosition().toPoint());
            const TAppGridColumn* c = FView->Column(section);
            if (FView->GroupingAllowed && FGroupPanel->isVisible() && FGroupPanel->rect().contains(inPanel) && c
                && c->Offered) {
                // A header dropped on the grouping panel groups by it; the
                // header's own move is undone.
                QList<int> order;
                // The order is read before the header sees the release and carries out its own
                // move.
                for (int v = 0; v < h->count(); ++v)
                    order << h->logicalIndex(v);
                // Runs once the header has finished with the release; moving sections or
                // regrouping inside its handler would interfere with its drag.
                QTimer::singleShot(0, this, [this, order, section] {
                    QHeaderView* hh = FTree->header();
                    // Going from left to right, positions below v are already right, and a move
                    // from further right does not disturb them.
                    for (int v = 0; v < order.size(); ++v)
                        if (hh->logicalIndex(v) != order[v])
                            hh->moveSection(hh->visualIndex(order[v]), v);
                    FView->GroupBy(section);
                });
            }
        }
    }
    // The events are watched, not consumed, so the header still sorts and resizes.
    return QWidget::eventFilter(o, e);
}
