/*
 * Builds a window as nested layout groups under one root (header, body, hidden wide status row,
 * footer) and offers builders that create a control, wrap it in a layout item and hang it into a
 * group. The group builders pass through AddGroup and the control builders through AddItem; both
 * end in Placed, so a control added to an already scaled window gets the window's scale. Clicks
 * pass the check for invalid dates before a handler runs, except on footer buttons that leave the
 * window. Showing the window fits it to its content, places the cursor and records the field
 * values as the unchanged state. The free functions at the end prepare, fill and read grid views
 * and mostly accept a null view.
 */
#include "ui/uAppCodeForm.h"
#include "ui/uAppCodeFormParts.h"

#include "ui/uAppFormFit.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AppCodeFormParts;

// The order of the AddPanel calls is the order of the window's parts from top to bottom: header,
// body, status row, footer. Only the body is aligned as client vertically, so it takes the height
// the other parts leave.
TAppCodeForm::TAppCodeForm(QWidget* owner, const QString& title, const QString& subtitle) : QDialog(owner)
{
    InitializeAppUi();
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(0);
    FRoot = new TAppLayoutGroup(this, TAppLayoutDirection::ldVertical);
    FRoot->setObjectName(QStringLiteral("lcMainGroup_Root"));
    outer->addWidget(FRoot);

    FHeader = AddPanel(FRoot, TAppLayoutDirection::ldHorizontal);
    FHeader->setObjectName(QStringLiteral("grpHeader"));
    FLogo = new QLabel(this);
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFixedSize(52, 52);
    FLogo->setScaledContents(true);
    FLogo->setPixmap(QPixmap::fromImage(CreateAppLogoImage()));
    TAppLayoutItem* logoItem = AddItem(FHeader, FLogo, QString(), TAppAlignHorz::ahLeft);
    logoItem->setObjectName(QStringLiteral("liLogo"));
    logoItem->SetAlignVert(TAppAlignVert::avCenter);
    TAppLayoutGroup* titles = AddPanel(FHeader, TAppLayoutDirection::ldVertical);
    titles->setObjectName(QStringLiteral("grpHeaderText"));
    titles->SetAlignHorz(TAppAlignHorz::ahClient);
    titles->SetAlignVert(TAppAlignVert::avCenter);
    FTitle = AddLabel(titles, title, false);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = FTitle->font();
    tf.setPointSize(18);
    tf.setBold(true);
    FTitle->setFont(tf);
    const QString appTitle = QApplication::applicationDisplayName();
    // Without a subtitle of its own the window shows the application's display name there.
    FSubtitle = AddLabel(titles, subtitle.isEmpty() ? appTitle : subtitle, false);
    FSubtitle->setObjectName(QStringLiteral("lblSubtitle"));

    FBody = AddPanel(FRoot, TAppLayoutDirection::ldVertical);
    FBody->setObjectName(QStringLiteral("grpBody"));
    FBody->SetAlignVert(TAppAlignVert::avClient);
    FStatusRow = AddPanel(FRoot, TAppLayoutDirection::ldHorizontal);
    FStatusRow->setObjectName(QStringLiteral("grpStatusRow"));
    FStatusRow->SetAlignVert(TAppAlignVert::avBottom);
    FStatusWide = new QLabel(this);
    FStatusWide->setObjectName(QStringLiteral("lblStatusWide"));
    FStatusWide->setWordWrap(true);
    FStatusWide->setMinimumWidth(20);
    AddItem(FStatusRow, FStatusWide, QString(), TAppAlignHorz::ahClient);
    // Hidden until a message needs it; the usual place of the status is FStatus in the footer.
    FStatusRow->setVisible(false);
    FFooter = AddPanel(FRoot, TAppLayoutDirection::ldHorizontal);
    FFooter->setObjectName(QStringLiteral("grpFooter"));
    FFooter->SetAlignVert(TAppAlignVert::avBottom);

    // Added to the footer before any button can be, so it stands first and, as the client item,
    // takes the width the buttons leave.
    FStatus = new TElidedLabel(this);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TAppLayoutItem* statusItem = AddItem(FFooter, FStatus, QString(), TAppAlignHorz::ahClient);
    statusItem->SetAlignVert(TAppAlignVert::avCenter);
    FInfoLabels << FStatus;
    Paint(FStatus, NormalTextColor());

    // The listener is registered under this window as its key; the destructor removes it by the
    // same key, as the lambda holds a bare pointer to the window.
    AddThemeListener(this, [this] { ThemeChanged(); });
    // A starting size. FitToContent only adds to it, unless the work area is smaller.
    resize(640, 480);
}

TAppCodeForm::~TAppCodeForm() { RemoveThemeListener(this); }

// Scales a control that joins the window after it was scaled; at 100 percent or before scaling
// nothing is done. The whole layout item is scaled when there is one, so that caption and control
// keep in step. Call it after the control has been put in its group.
void TAppCodeForm::Placed(QWidget* control)
{
    if (HasScaleMarker(this) && FormWindowScale(this) != 100)
        ScaleNewWidgets(LayoutItemOf(control) ? static_cast<QWidget*>(LayoutItemOf(control)) : control);
}

// An empty subtitle leaves the former one as it is. A cleaned subtitle that is not redundant is
// shown. A redundant one is hidden only when cleaning changed it; otherwise its visibility stays
// as it was.
void TAppCodeForm::SetTitle(const QString& title, const QString& subtitle)
{
    setWindowTitle(title);
    FTitle->setText(title);
    if (subtitle.isEmpty())
        return;
    const QString cleaned = CleanSubtitle(subtitle);
    FSubtitle->setText(cleaned);
    if (!IsRedundantSubtitle(cleaned))
        SetControlVisible(FSubtitle, true);
    else if (cleaned != subtitle)
        SetControlVisible(FSubtitle, false);
}

// Walks from the control up to its window. A tab page sits in the stacked widget inside the
// QTabWidget, so the tab widget is the page's grandparent, which is why two parents are tried at
// each step. With nested tabs every level is switched. Returns false for null and for a control
// that is hidden, disabled or takes no focus, and the caller may then choose another.
bool TAppCodeForm::FocusControl(QWidget* control)
{
    // A refused field on a page not shown (a card's second tab) is brought
    // to the front first: the clerk must see what he is told to mend.
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (const int page = tabs->indexOf(w); page >= 0 && tabs->isTabEnabled(page))
                tabs->setCurrentIndex(page);
    if (!control || !control->isVisible() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    return FocusForTyping(control);
}

// Width and height are worked out alike: the larger of the present and the needed size, cut to the
// work area less the frame. With a width of 640, a need of 900 and room for 1904 the result is
// 900. The window moves only when its size changes.
bool TAppCodeForm::FitToContent()
{
    if (!layout())
        return false;
    // Brings the layout up to date first, so that the size hint counts controls just added, shown
    // or hidden.
    layout()->activate();
    const QSize needed = layout()->sizeHint();
    if (needed.width() < 1 || needed.height() < 1)
        return false;
    const QRect wa = WorkAreaNearest(this);
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize largest = wa.size() - frame;
    const int w = std::min(std::max(width(), needed.width()), largest.width());
    const int h = std::min(std::max(height(), needed.height()), largest.height());
    if (w == width() && h == height())
        return false;
    resize(w, h);
    const QSize outer = QSize(w, h) + frame;
    // QRect::right() is the last pixel inside, hence the + 1. On a work area from 0 to 1919 a
    // window 916 wide at x 1200 moves to 1920 - 916 = 1004. The outer max lets the left and top
    // edges win, so the title bar stays within reach.
    int left = std::max(wa.left(), std::min(x(), wa.right() + 1 - outer.width()));
    int top = std::max(wa.top(), std::min(y(), wa.bottom() + 1 - outer.height()));
    move(left, top);
    return true;
}

// The steps depend on their order: the header and size are settled before the base class handles
// the event, and the field state is taken last.
void TAppCodeForm::showEvent(QShowEvent* e)
{
    ApplyFormHeader(this);
    // When the scaling hook is in place and applies to this window, the fitting is not done here.
    const bool hooked = ScaleHookInstalled() && FormScaledProc() && IsScalableForm(this) && isWindow();
    // A window shown as a tab of the main window takes the tab's size.
    if (!hooked && isWindow())
        FitToContent();
    QDialog::showEvent(e);
    WatchClerkEdits();
    // Without an initial control FocusControl gets null and returns false, so the cursor goes to
    // the place WhereTypingStarts finds in the body.
    if (!FocusControl(InitialFocusControl()))
        FocusForTyping(WhereTypingStarts(FBody));
    // Taken once: showing a hidden window again must not turn the clerk's unsaved entries into the
    // unchanged state.
    if (!FStateTaken)
        MarkUnchanged();
}

void TAppCodeForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A new width can change whether the message fits beside the buttons. Growing is refused here,
    // since it would resize the window from within its own resize.
    PlaceStatus(false);
}

void TAppCodeForm::hideEvent(QHideEvent* e) { QDialog::hideEvent(e); }

// Builders ---------------------------------------------------------------------

TAppLayoutGroup* TAppCodeForm::AddGroup(TAppLayoutGroup* parent, const QString& caption,
                                        TAppLayoutDirection direction)
{
    // A group on a tab page, or a tabbed group without a caption, gets no frame.
    auto* g = new TAppLayoutGroup(parent, direction, caption);
    if (parent->Direction() == TAppLayoutDirection::ldTabbed || (direction == TAppLayoutDirection::ldTabbed && caption.isEmpty()))
        g->SetFrameVisible(false);
    parent->AddChild(g, TAppAlignHorz::ahClient, TAppAlignVert::avTop);
    Placed(g);
    return g;
}

TAppLayoutGroup* TAppCodeForm::AddPanel(TAppLayoutGroup* parent, TAppLayoutDirection direction)
{
    TAppLayoutGroup* g = AddGroup(parent, QString(), direction);
    g->SetFrameVisible(false);
    return g;
}

// The layout item carries the caption and the alignment; LayoutItemOf finds it later from the
// control. Items start at the top, and callers that want another vertical alignment set it on the
// returned item.
TAppLayoutItem* TAppCodeForm::AddItem(TAppLayoutGroup* parent, QWidget* control, const QString& caption,
                                      TAppAlignHorz alignHorz)
{
    auto* item = new TAppLayoutItem(parent, control, caption, alignHorz, TAppAlignVert::avTop);
    parent->AddChild(item, alignHorz, TAppAlignVert::avTop);
    Placed(control);
    return item;
}

// A width above 0 fixes the field and aligns it left; 0 lets it fill the row. A maxLength of 0 or
// less keeps the limit of QLineEdit itself.
QLineEdit* TAppCodeForm::AddText(TAppLayoutGroup* parent, const QString& caption, int maxLength, int width)
{
    auto* e = new QLineEdit(this);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (width > 0)
        e->setFixedWidth(width);
    AddItem(parent, e, caption, width > 0 ? TAppAlignHorz::ahLeft : TAppAlignHorz::ahClient);
    return e;
}

QPlainTextEdit* TAppCodeForm::AddMemo(TAppLayoutGroup* parent, const QString& caption, int height)
{
    auto* m = new QPlainTextEdit(this);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab would otherwise be typed into the text and the clerk could not leave the memo with it.
    m->setTabChangesFocus(true);
    if (height > 0)
        m->setFixedHeight(height);
    AddItem(parent, m, caption, TAppAlignHorz::ahClient);
    return m;
}

TAppDateEdit* TAppCodeForm::AddDate(TAppLayoutGroup* parent, const QString& caption)
{
    auto* d = new TAppDateEdit(this);
    d->setFixedWidth(120);
    AddItem(parent, d, caption, TAppAlignHorz::ahLeft);
    return d;
}

TAppNumberEdit* TAppCodeForm::AddNumber(TAppLayoutGroup* parent, const QString& caption, int decimals, int width)
{
    auto* n = new TAppNumberEdit(decimals, this);
    if (width > 0)
        n->setFixedWidth(width);
    AddItem(parent, n, caption, TAppAlignHorz::ahLeft);
    return n;
}

QComboBox* TAppCodeForm::AddCombo(TAppLayoutGroup* parent, const QString& caption, const QStringList& items,
                                  int width)
{
    auto* c = new QComboBox(this);
    c->setMaxVisibleItems(20);
    c->addItems(items);
    // Adding items to an empty combo selects the first one; -1 leaves the choice open until the
    // clerk or the window makes it.
    c->setCurrentIndex(-1);
    // A fixed width still shows the longest entry offered when the combo is made.
    if (width > 0)
        c->setFixedWidth(std::max(width, c->sizeHint().width()));
    AddItem(parent, c, caption, width > 0 ? TAppAlignHorz::ahLeft : TAppAlignHorz::ahClient);
    return c;
}

QComboBox* TAppCodeForm::AddSearchCombo(TAppLayoutGroup* parent, const QString& caption, const QStringList& items,
                                        int width)
{
    QComboBox* c = AddCombo(parent, caption, items, width);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCurrentIndex(-1);
    c->setProperty("_appSearchComboWanted", true);
    TAppSearchCombo::Attach(c);
    return c;
}

QCheckBox* TAppCodeForm::AddCheck(TAppLayoutGroup* parent, const QString& caption)
{
    // The check box draws its own caption, so the layout item gets none.
    auto* c = new QCheckBox(caption, this);
    AddItem(parent, c, QString(), TAppAlignHorz::ahLeft);
    return c;
}

QLabel* TAppCodeForm::AddLabel(TAppLayoutGroup* parent, const QString& text, bool info)
{
    auto* l = new QLabel(text, this);
    // Keeps Qt from taking a text that looks like markup for rich text; it is shown as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(info);
    if (info) {
        Paint(l, NormalTextColor());
        // Labels in this list are the ones recoloured after a theme change.
        FInfoLabels << l;
    }
    AddItem(parent, l, QString(), TAppAlignHorz::ahClient);
    return l;
}

QLabel* TAppCodeForm::AddSummaryLabel(TAppLayoutGroup* parent)
{
    auto* l = new TElidedLabel(this);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setFixedSize(120, 21);
    Paint(l, NormalTextColor());
    FInfoLabels << l;
    TAppLayoutItem* item = AddItem(parent, l, QString(), TAppAlignHorz::ahClient);
    item->SetAlignVert(TAppAlignVert::avCenter);
    return l;
}

// With a null onClick nothing is connected, not even the date check. AddFooterButton relies on
// this and connects a handler of its own.
QPushButton* TAppCodeForm::AddButton(TAppLayoutGroup* parent, const QString& caption, TAppIcon icon,
                                     TNotifyEvent onClick, int width)
{
    auto* b = new QPushButton(caption, this);
    // In a dialog push buttons are auto-default, and Enter would press whichever has the focus.
    // Only a button made the default explicitly shall answer it.
    b->setAutoDefault(false);
    b->setFixedHeight(32);
    LoadAppIcon(b, icon, 16);
    // A date field still holding a text that is no date stops the command:
    // nothing may run on a date the clerk did not type.
    if (onClick)
        connect(b, &QPushButton::clicked, this, [this, onClick] {
            if (RefuseInvalidDates())
                return;
            ClearStaleStatus();
            onClick();
        });
    // Text width without the accelerator mark plus 56 pixels for the icon and margins: a caption
    // of 80 pixels gives a button of 136.
    const int w = width > 0 ? width : fontMetrics().horizontalAdvance(StripAccelerator(caption)) + 56;
    b->setFixedWidth(w);
    TAppLayoutItem* item = AddItem(parent, b, QString(), TAppAlignHorz::ahLeft);
    item->SetAlignVert(parent->Direction() == TAppLayoutDirection::ldHorizontal ? TAppAlignVert::avCenter
                                                                                : TAppAlignVert::avTop);
    return b;
}

// Hands the grid's view back through the view parameter; the grid itself is the result.
TAppGrid* TAppCodeForm::AddGrid(TAppLayoutGroup* parent, TAppGridView*& view, int height)
{
    auto* grid = new TAppGrid(this);
    if (height > 0)
        grid->setMinimumHeight(height);
    view = grid->View();
    PrepareGridView(view);
    AddItem(parent, grid, QString(), TAppAlignHorz::ahClient);
    StretchGridItem(grid);
    return grid;
}

void TAppCodeForm::AddSaveButtons(bool canEdit, std::function<bool()> save)
{
    if (!canEdit) {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        return;
    }
    // No modal result is passed, so the click handler does not close the window by itself: a save
    // that returns false leaves it open with the entries in place. The date check still applies,
    // as this button is not one that leaves.
    QPushButton* button = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this, save] {
        if (save())
            done(mrOk);
    });
    button->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

QPushButton* TAppCodeForm::AddFooterButton(const QString& caption, TAppIcon icon, TNotifyEvent onClick,
                                           TModalResult modalResult)
{
    // 120 pixels, or more when the caption needs it: a footer caption is
    // never cut.
    const int width = std::max(120, fontMetrics().horizontalAdvance(StripAccelerator(caption)) + 56);
    // Null goes in place of onClick: AddButton's handler would run the date check for Cancel as
    // well, and the command would run twice.
    QPushButton* b = AddButton(FFooter, caption, icon, nullptr, width);
    if (TAppLayoutItem* item = LayoutItemOf(b))
        item->SetAlignHorz(TAppAlignHorz::ahRight);
    // What the button does, for the tabbed host: a Cancel that only closes
    // the window is hidden in a tab, whose own close button takes its place.
    b->setProperty(kModalResultProperty, modalResult);
    b->setProperty(kHasClickHandlerProperty, bool(onClick));
    // Only the first button with this caption is bound, while FSaveButton is still null.
    if (!FSaveButton && StripAccelerator(caption) == QStringLiteral("Zapisz"))
        BindSaveKey(b);
    connect(b, &QPushButton::clicked, this, [this, onClick, modalResult] {
        // A date field still holding a text that is no date stops every
        // button but the ones that leave without taking anything.
        const bool leaves = modalResult == mrCancel || modalResult == mrNo || modalResult == mrAbort
                            || modalResult == mrIgnore;
        if (!leaves && RefuseInvalidDates())
            return;
        if (onClick) {
            ClearStaleStatus();
            onClick();
        }
        // Comes after the handler and does not depend on it: a button with both a handler and a
        // modal result closes the window whatever the handler did. A command that may fail must
        // leave the result at mrNone and call done itself.
        if (modalResult != mrNone)
            done(modalResult);
    });
    UpdateFooter();
    return b;
}

// Hiding the layout item takes the caption along; a control without an item is shown or hidden
// directly.
void TAppCodeForm::SetControlVisible(QWidget* control, bool visible)
{
    if (!control)
        return;
    if (TAppLayoutItem* item = LayoutItemOf(control))
        item->setVisible(visible);
    else
        control->setVisible(visible);
}

void TAppCodeForm::SetControlEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    if (TAppLayoutItem* item = LayoutItemOf(control))
        item->setEnabled(enabled);
    // Set on the control as well as on its item: in Qt a widget disabled in its own right stays
    // disabled when its parent is enabled.
    control->setEnabled(enabled);
}

// Grid routines ------------------------------------------------------------------

void PrepareGridView(TAppGridView* view)
{
    if (!view)
        return;
    view->ReadOnly = true;
    view->EmptyText = QStringLiteral("<Brak danych>");
    if (QTreeView* t = view->Tree()) {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    EnableGridGrouping(view);
}

// A width of 0 leaves the view's own column width. Returns null only for want of a view or a
// column, so callers that set further properties check the result.
TAppGridColumn* AddGridColumn(TAppGridView* view, const QString& caption, TAppValueType type, int width, bool hidden)
{
    if (!view)
        return nullptr;
    TAppGridColumn* c = view->AddColumn(caption, type);
    if (hidden) {
        // Marked as not offered as well as made invisible, for columns that carry data such as a
        // key.
        c->Offered = false;
        view->SetColumnVisibleRaw(c->Id, false);
    }
    if (width > 0) {
        c->DesignWidth = width;
        view->SetColumnWidth(c->Id, width);
    }
    RebuildGridSummaries(view);
    return c;
}

void SetCurrencyColumn(TAppGridColumn* column, const QString& displayFormat)
{
    if (!column)
        return;
    column->DisplayFormat = displayFormat;
    column->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A column not yet in a view only keeps the settings; one in a view must tell it of the change
    // and have the summaries rebuilt.
    if (column->View) {
        column->View->ColumnChanged(column->Id);
        RebuildGridSummaries(column->View);
    }
}

TAppGridColumn* AddDateColumn(TAppGridView* view, const QString& caption, int width)
{
    TAppGridColumn* c = AddGridColumn(view, caption, TAppValueType::Date, width, false);
    if (c)
        c->Kind = TAppColumnKind::Date;
    return c;
}

TAppGridColumn* AddDateTimeColumn(TAppGridView* view, const QString& caption, int width)
{
    TAppGridColumn* c = AddGridColumn(view, caption, TAppValueType::DateTime, width, false);
    if (c)
        c->Kind = TAppColumnKind::DateTime;
    return c;
}

// The values stay of type Date and only the Kind differs, which suits SetGridMonth, as it stores
// the first day of the month.
TAppGridColumn* AddMonthColumn(TAppGridView* view, const QString& caption, int width)
{
    TAppGridColumn* c = AddDateColumn(view, caption, width);
    if (c)
        c->Kind = TAppColumnKind::Month;
    return c;
}

void SetGridRowCount(TAppGridView* view, int count)
{
    if (view)
        view->SetRecordCount(count);
}

int GridRowCount(TAppGridView* view) { return view ? view->RecordCount() : 0; }

void SetGridValue(TAppGridView* view, int row, int column, const QVariant& value)
{
    if (view)
        view->SetValue(row, column, value);
}

QVariant GetGridValue(TAppGridView* view, int row, int column)
{
    return view ? view->Value(row, column) : QVariant();
}

// An invalid date is stored as an empty value.
void SetGridDate(TAppGridView* view, int row, int column, const QDate& date)
{
    SetGridValue(view, row, column, date.isValid() ? QVariant(date) : QVariant());
}

// Year 2024 and month 3 give 2024-03-01; a month of 13 or a year of 0 empties the cell.
void SetGridMonth(TAppGridView* view, int row, int column, int year, int month)
{
    if (year <= 0 || month < 1 || month > 12)
        SetGridValue(view, row, column, QVariant());
    else
        SetGridValue(view, row, column, QDate(year, month, 1));
}

// Expects a view without columns, because FillRemarks writes to columns 0 and 1. Call it after
// PrepareGridView, which would set the text for an empty grid back to the general one.
void AddRemarkColumns(TAppGridView* view, int kindWidth)
{
    if (!view)
        return;
    AddGridColumn(view, QStringLiteral("Rodzaj"), TAppValueType::String, kindWidth, false);
    TAppGridColumn* d = AddGridColumn(view, QStringLiteral("Opis"), TAppValueType::String, 0, false);
    d->Kind = TAppColumnKind::Memo;
    view->CellAutoHeight = true;
    if (QTreeView* t = view->Tree()) {
        // Uniform heights would give every row the height of one, and wrapped descriptions would
        // be cut.
        t->setUniformRowHeights(false);
        t->setWordWrap(true);
    }
    view->EmptyText = QStringLiteral("<Brak uwag>");
}

// The descriptions decide the number of rows. With three descriptions and one kind, rows 1 and 2
// get an empty kind; surplus kinds are ignored. Former rows are replaced, within one update of the
// view.
void FillRemarks(TAppGridView* view, const QStringList& kinds, const QStringList& descriptions)
{
    if (!view)
        return;
    view->BeginUpdate();
    view->SetRecordCount(int(descriptions.size()));
    for (int i = 0; i < descriptions.size(); ++i) {
        view->SetValue(i, 0, i < kinds.size() ? QVariant(kinds[i]) : QVariant());
        view->SetValue(i, 1, descriptions[i]);
    }
    view->EndUpdate();
}

int FocusedGridRecord(TAppGridView* view) { return view ? view->FocusedRecord() : -1; }

// Returns 0 for no focused row, an empty cell or a value that is no number, so use it for columns
// where 0 is not a real value, such as keys.
int FocusedGridInteger(TAppGridView* view, int column)
{
    const int r = FocusedGridRecord(view);
    if (r < 0)
        return 0;
    const QVariant v = view->Value(r, column);
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    return ok ? int(i) : 0;
}

// Focuses the first row whose cell equals the value. A match the view refuses to focus does not
// end the search; the next rows are tried, and false means no row took the focus.
bool LocateGridValue(TAppGridView* view, qint64 value, int column)
{
    if (!view || !view->Column(column))
        return false;
    for (int r = 0; r < view->RecordCount(); ++r) {
        const QVariant v = view->Value(r, column);
        // A null of a numeric type converts to 0 without an error and would match a search for 0.
        if (!v.isValid() || v.isNull())
            continue;
        bool ok = false;
        const qint64 x = v.toLongLong(&ok);
        if (ok && x == value && view->FocusRecord(r))
            return true;
    }
    return false;
}
