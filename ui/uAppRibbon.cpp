/*
 * Builds and paints a ribbon: a tab bar over stacked pages, each page a row of groups, each group
 * columns of large and small buttons. A change of buttons, size, font or scale goes through the
 * group's Relayout, which arranges the columns, and the ribbon's Refit, which makes groups of the
 * active tab compact or folded until they fit the width. Between BeginUpdate and the matching
 * EndUpdate both are put off and then done once. A collapsed ribbon shows its commands for a while
 * after a click on a tab, and an application-wide event filter watches for the press that ends
 * this. Tab bar and page stack share one index, so they have to grow together.
 */
#include "ui/uAppRibbon.h"

#include "ui/uAppCommand.h"
#include "ui/uAppRibbonKeyTips.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>

namespace {

// Icons drawn for every size a button may show at 100-150 % (the icon
// engine picks the nearest and never has to blow a small drawing up).
QIcon RibbonIcon(TAppIcon icon)
{
    QIcon result;
    for (int size : {16, 24, 32, 48, 64})
        result.addPixmap(QPixmap::fromImage(CreateAppIconImage(icon, size)));
    return result;
}

int Scaled(const QWidget* w, int designValue) { return ScaledValue(w, designValue); }

// Removes every column of a row of columns; the widgets stay where they are.
void ClearColumns(QBoxLayout* row)
{
    // takeAt hands the item over to the caller, so it is deleted here. Deleting a widget's layout
    // item does not delete the widget, which still belongs to its parent.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QLayout* column = item->layout()) {
            while (QLayoutItem* inner = column->takeAt(0))
                delete inner;
        }
        delete item;
    }
}

}  // namespace

// ------------------------------------------------------------------ buttons

TAppRibbonButton::TAppRibbonButton(QWidget* parent, const QString& caption, const QString& hint, TAppIcon icon,
                                   bool hasIcon)
    : QToolButton(parent), FCaption(caption), FIcon(icon), FHasIcon(hasIcon)
{
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    // Without a focus policy a click leaves the keyboard focus in the field the user was working
    // in.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (hasIcon)
        setIcon(RibbonIcon(icon));
    ApplyScale();
}

void TAppRibbonButton::SetIcon(TAppIcon icon)
{
    FIcon = icon;
    FHasIcon = true;
    setIcon(RibbonIcon(icon));
    ApplyScale();
}

void TAppRibbonButton::SetLarge(bool large)
{
    if (FLarge == large)
        return;
    FLarge = large;
    ApplyScale();
}

// The icon size follows both the scale and the large or small form, and the size hint depends on
// it, so this has to run after a change of either.
void TAppRibbonButton::ApplyScale()
{
    const int size = Scaled(this, FLarge ? 32 : 16);
    setIconSize(QSize(size, size));
    updateGeometry();
    update();
}

// Breaks a caption at the space nearest its middle; of two equally near the earlier wins. "Nowa
// lista płac" has 15 characters and spaces at 4 and 10, so the middle 7.5 picks 10 and gives "Nowa
// lista" and "płac". Captions under 10 characters stay on one line.
QStringList TAppRibbonButton::LargeCaptionLines(const QString& caption)
{
    const QString text = caption.simplified();
    if (text.size() < 10 || !text.contains(u' '))
        return {text};
    int best = -1;
    const double middle = text.size() / 2.0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != u' ')
            continue;
        // In "Dane o pracy" the space at 6 is exactly in the middle, but the word before it starts
        // at 5 and is one letter long, so the break falls at 4: "Dane" and "o pracy".
        const int wordStart = text.lastIndexOf(u' ', i - 1) + 1;
        if (i - wordStart < 2)
            continue;  // a one-letter word stays with the next one
        if (best < 0 || std::abs(i - middle) < std::abs(best - middle))
            best = i;
    }
    if (best < 0)
        return {text};
    return {text.left(best), text.mid(best + 1)};
}

// Room for two caption lines is counted whatever the caption, so large buttons with the same font
// and scale are equally high. The sum is rounded up to a multiple of three: with unscaled design
// values and a line of 15 pixels, 4 + 32 + 3 + 30 + 4 = 73 becomes 75, and a small button gets 25.
int TAppRibbonButton::LargeHeight(const QWidget* w)
{
    const int line = w->fontMetrics().height();
    const int natural = Scaled(w, 4) + Scaled(w, 32) + Scaled(w, 3) + 2 * line + Scaled(w, 4);
    // Three small buttons stand where one large one does.
    return (natural + 2) / 3 * 3;
}

int TAppRibbonButton::SmallHeight(const QWidget* w) { return LargeHeight(w) / 3; }

QSize TAppRibbonButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    if (FLarge) {
        int textWidth = 0;
        const QStringList lines = LargeCaptionLines(FCaption);
        for (const QString& line : lines)
            textWidth = std::max(textWidth, fm.horizontalAdvance(line));
        // The 11 are the arrow (8) and its gap (3) as paintEvent draws them beside the last of two
        // lines. Under a one-line caption the arrow stands below and needs no width of its own.
        if (menu() && lines.size() > 1)
            textWidth = std::max(textWidth, fm.horizontalAdvance(lines.last()) + Scaled(this, 11));
        const int w = std::max({textWidth + Scaled(this, 12), iconSize().width() + Scaled(this, 16), Scaled(this, 46)});
        return {w, LargeHeight(this)};
    }
    int w = Scaled(this, 6) + fm.horizontalAdvance(FCaption) + Scaled(this, 8);
    if (FHasIcon)
        w += iconSize().width() + Scaled(this, 5);
    if (menu())
        w += Scaled(this, 12);
    return {w, SmallHeight(this)};
}

void TAppRibbonButton::DrawMenuArrow(QPainter* p, const QRect& r, const QColor& color) const
{
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = r;
    arrow.palette.setColor(QPalette::ButtonText, color);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, p, this);
}

void TAppRibbonButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Text, icon and menu marks are taken out of the option, so the style draws just the button's
    // frame and its hover, pressed or checked look; the content is painted below at positions of
    // our own.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);

    // The colour group is chosen by the enabled state alone, so the caption does not change colour
    // when the window becomes inactive.
    const QColor textColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
    const QFontMetrics fm = fontMetrics();
    p.setPen(textColor);
    const QRect r = rect();
    if (FLarge) {
        int y = Scaled(this, 4);
        if (FHasIcon) {
            const QSize is = iconSize();
            icon().paint(&p, QRect((r.width() - is.width()) / 2, y, is.width(), is.height()), Qt::AlignCenter, mode,
                         state);
            y += is.height() + Scaled(this, 3);
        }
        const QStringList lines = LargeCaptionLines(FCaption);
        const int arrow = menu() ? Scaled(this, 8) : 0;
        const int gap = menu() ? Scaled(this, 3) : 0;
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            // The arrow of a button that opens a menu follows a caption of
            // two lines on its last line and stands under one of one line.
            const bool arrowBeside = last && arrow > 0 && lines.size() > 1;
            // Text, gap and arrow are centred as one piece, so the last line moves left by half of
            // what the arrow adds.
            const int textWidth = fm.horizontalAdvance(lines[i]);
            const int total = textWidth + (arrowBeside ? gap + arrow : 0);
            const int left = (r.width() - total) / 2;
            p.drawText(QRect(left, y, textWidth + 2, fm.height()), Qt::AlignLeft | Qt::AlignTop, lines[i]);
            if (arrowBeside)
                DrawMenuArrow(&p, QRect(left + textWidth + gap, y + (fm.height() - arrow) / 2, arrow, arrow),
                              textColor);
            y += fm.height();
        }
        // The arrow takes the place of the missing second line, for which LargeHeight has left
        // room.
        if (arrow > 0 && lines.size() < 2)
            DrawMenuArrow(&p, QRect((r.width() - arrow) / 2, y + (fm.height() - arrow) / 2, arrow, arrow), textColor);
        return;
    }
    int x = Scaled(this, 6);
    if (FHasIcon) {
        const QSize is = iconSize();
        icon().paint(&p, QRect(x, (r.height() - is.height()) / 2, is.width(), is.height()), Qt::AlignCenter, mode,
                     state);
        x += is.width() + Scaled(this, 5);
    }
    const QRect textRect(x, 0, r.width() - x - Scaled(this, 4), r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(FCaption, Qt::ElideRight, textRect.width()));
}

// Uses the same offsets as paintEvent; a change of the spacing there has to be made here and in
// CaptionRect too. Without an icon the rectangle is null.
QRect TAppRibbonButton::IconRect() const
{
    if (!FHasIcon)
        return {};
    const QSize is = iconSize();
    if (FLarge)
        return QRect((width() - is.width()) / 2, Scaled(this, 4), is.width(), is.height());
    return QRect(Scaled(this, 6), (height() - is.height()) / 2, is.width(), is.height());
}

QRect TAppRibbonButton::CaptionRect() const
{
    const QFontMetrics fm = fontMetrics();
    if (FLarge) {
        int y = Scaled(this, 4);
        if (FHasIcon)
            y += iconSize().height() + Scaled(this, 3);
        // Starts as a null rectangle, and uniting with a null one gives the other, so the result
        // covers just the caption lines.
        QRect all;
        for (const QString& line : LargeCaptionLines(FCaption)) {
            const int w = fm.horizontalAdvance(line);
            all |= QRect((width() - w) / 2, y, w, fm.height());
            y += fm.height();
        }
        return all;
    }
    int x = Scaled(this, 6);
    if (FHasIcon)
        x += iconSize().width() + Scaled(this, 5);
    // Cut to the room paintEvent leaves for the text; on a very narrow button that room is
    // negative, hence the floor of zero below.
    const int w = std::min(fm.horizontalAdvance(FCaption), width() - x - Scaled(this, 4));
    return QRect(x, (height() - fm.height()) / 2, std::max(0, w), fm.height());
}

void TAppRibbonButton::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    updateGeometry();
    update();
}

// ------------------------------------------------------------------- groups

TAppRibbonGroup::TAppRibbonGroup(TAppRibbonTab* tab, const QString& caption)
    : QWidget(tab), FTab(tab), FCaption(caption)
{
    setObjectName(QStringLiteral("AppRibbonGroup"));
    FOuter = new QVBoxLayout(this);
    // The wide right margin keeps the content clear of the dividing line that paintEvent draws
    // three pixels from the edge.
    FOuter->setContentsMargins(3, 2, 7, 1);
    FOuter->setSpacing(0);
    FContent = new QWidget(this);
    FColumns = new QHBoxLayout(FContent);
    FColumns->setContentsMargins(0, 0, 0, 0);
    FColumns->setSpacing(1);
    FOuter->addWidget(FContent, 1);
    // The folder icon is a start value: when the group folds, Relayout replaces it with the icon
    // of the first visible button, if that one has an icon.
    FFoldButton = new TAppRibbonButton(this, caption, caption, TAppIcon::aiFolder, true);
    FFoldButton->setObjectName(QStringLiteral("AppRibbonFoldButton"));
    FFoldMenu = new QMenu(FFoldButton);
    FFoldMenu->setToolTipsVisible(true);
    // Filled at the moment of opening, so the entries show which buttons are visible, enabled and
    // checked right now.
    connect(FFoldMenu, &QMenu::aboutToShow, this, [this] { FillFoldMenu(); });
    FFoldButton->setMenu(FFoldMenu);
    FFoldButton->setPopupMode(QToolButton::InstantPopup);
    FFoldButton->hide();
    FOuter->addWidget(FFoldButton, 1, Qt::AlignLeft | Qt::AlignTop);
    FCaptionLabel = new QLabel(caption, this);
    FCaptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    FCaptionLabel->setForegroundRole(QPalette::PlaceholderText);
    FOuter->addWidget(FCaptionLabel);
}

TAppRibbonButton* TAppRibbonGroup::AddButton(const QString& caption, const QString& hint, TAppIcon icon,
                                             std::function<void()> onClick, bool large)
{
    return Add(new TAppRibbonButton(FContent, caption, hint, icon, true), std::move(onClick), large);
}

TAppRibbonButton* TAppRibbonGroup::AddTextButton(const QString& caption, const QString& hint,
                                                 std::function<void()> onClick)
{
    // The icon passed here is not drawn, because the last argument says the button has none.
    return Add(new TAppRibbonButton(FContent, caption, hint, TAppIcon::aiOk, false), std::move(onClick), false);
}

TAppRibbonButton* TAppRibbonGroup::Add(TAppRibbonButton* b, std::function<void()> onClick, bool large)
{
    b->SetLarge(large && !FCompact);
    // The command runs first and the ribbon is told afterwards, so commands shown for one click
    // are put away even when the button has no action of its own.
    connect(b, &QToolButton::clicked, this, [this, onClick = std::move(onClick)] {
        if (onClick)
            RunAppCommand(onClick);
        if (FTab && FTab->Ribbon())
            FTab->Ribbon()->CommandRan();
    });
    b->installEventFilter(this);
    // The two lists run in parallel by index. A button that no longer exists is skipped by the
    // loops, not removed, because dropping an entry from one list alone would shift the size
    // wishes of those after it.
    FButtons << b;
    FPreferLarge << large;
    Relayout();
    return b;
}

QList<TAppRibbonButton*> TAppRibbonGroup::Buttons() const
{
    QList<TAppRibbonButton*> list;
    for (const auto& b : FButtons)
        if (b)
            list << b.data();
    return list;
}

// Asks isHidden, not isVisible: buttons in a folded group or on a page that is not showing are
// invisible on screen, yet still count as long as they were not hidden themselves.
QList<TAppRibbonButton*> TAppRibbonGroup::VisibleButtons() const
{
    QList<TAppRibbonButton*> list;
    for (TAppRibbonButton* b : Buttons())
        if (!b->isHidden())
            list << b;
    return list;
}

void TAppRibbonGroup::SetCompact(bool compact)
{
    if (FCompact == compact)
        return;
    FCompact = compact;
    Relayout();
}

// True when going compact would change something: the group is not compact yet and at least one
// button that is not hidden prefers the large form.
bool TAppRibbonGroup::CanCompact() const
{
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i] && !FButtons[i]->isHidden() && FPreferLarge[i])
            return !FCompact;
    return false;
}

void TAppRibbonGroup::SetFolded(bool folded)
{
    if (FFolded == folded)
        return;
    FFolded = folded;
    Relayout();
}

QMenu* TAppRibbonGroup::FoldMenu()
{
    FillFoldMenu();
    return FFoldMenu;
}

void TAppRibbonGroup::FillFoldMenu()
{
    FFoldMenu->clear();
    for (TAppRibbonButton* b : VisibleButtons()) {
        QAction* a = FFoldMenu->addAction(b->Caption());
        if (b->HasIcon())
            a->setIcon(b->icon());
        a->setToolTip(b->toolTip());
        a->setEnabled(b->isEnabled());
        a->setCheckable(b->isCheckable());
        a->setChecked(b->isChecked());
        // The entry clicks the real button, so the command takes the same way as a direct click,
        // through the handler set in Add. The button is the context object, so the connection ends
        // with it.
        connect(a, &QAction::triggered, b, [b] { b->click(); });
    }
}

// Rebuilds the columns from the button list. A large button gets a column to itself and small ones
// stack three to a column: one large and four small give columns of 1, 3 and 1. During an update
// nothing is done, since EndUpdate lays out every group. FLayingOut stops a show or hide event
// sent midway from starting a second run on half-built columns.
void TAppRibbonGroup::Relayout()
{
    if (FLayingOut || (FTab && FTab->Ribbon() && FTab->Ribbon()->IsUpdating()))
        return;
    FLayingOut = true;
    ClearColumns(FColumns);
    QVBoxLayout* smallColumn = nullptr;
    const QList<TAppRibbonButton*> visible = VisibleButtons();
    for (int i = 0; i < FButtons.size(); ++i) {
        TAppRibbonButton* b = FButtons[i];
        if (!b || b->isHidden())
            continue;
        const bool large = FPreferLarge[i] && !FCompact;
        b->SetLarge(large);
        if (large || !smallColumn || smallColumn->count() >= 3) {
            // A large button also closes the column of small ones before it, so buttons keep the
            // order in which they were added.
            smallColumn = nullptr;
            auto* column = new QVBoxLayout();
            column->setSpacing(0);
            column->setContentsMargins(0, 0, 0, 0);
            column->setAlignment(Qt::AlignTop);
            FColumns->addLayout(column);
            if (!large)
                smallColumn = column;
            column->addWidget(b);
        } else {
            smallColumn->addWidget(b);
        }
    }
    // A group with no visible button does not show its fold button, as the menu behind it would be
    // empty.
    const bool folded = FFolded && !visible.isEmpty();
    if (folded && visible.first()->HasIcon())
        FFoldButton->SetIcon(visible.first()->Icon());
    FContent->setVisible(!folded);
    FFoldButton->setVisible(folded);
    FCaptionLabel->setVisible(!folded);
    // The size caches of the layouts above hold the old arrangement.
    FColumns->invalidate();
    FContent->updateGeometry();
    FOuter->invalidate();
    updateGeometry();
    FLayingOut = false;
}

bool TAppRibbonGroup::eventFilter(QObject* watched, QEvent* e)
{
    // These events come when a button itself is shown or hidden, even while the page is not on
    // screen, so groups on other tabs keep up too. The parent test limits this to buttons in the
    // content area. The refit follows because the group's width may have changed.
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && watched->parent() == FContent) {
        Relayout();
        if (FTab && FTab->Ribbon())
            FTab->Ribbon()->Refit();
    }
    return QWidget::eventFilter(watched, e);
}

void TAppRibbonGroup::paintEvent(QPaintEvent*)
{
    // The line that parts this group from the next one.
    QPainter p(this);
    QColor line = palette().color(QPalette::Mid);
    line.setAlpha(160);
    p.setPen(line);
    const int x = width() - 3;
    p.drawLine(x, Scaled(this, 4), x, height() - Scaled(this, 4));
}

// --------------------------------------------------------------------- tabs

TAppRibbonTab::TAppRibbonTab(TAppRibbon* ribbon, const QString& caption)
    : QWidget(ribbon), FRibbon(ribbon), FCaption(caption)
{
    setObjectName(QStringLiteral("AppRibbonTab"));
    FGroups = new QHBoxLayout(this);
    FGroups->setContentsMargins(4, 3, 4, 2);
    FGroups->setSpacing(3);
    FGroups->addStretch(1);
}

TAppRibbonGroup* TAppRibbonTab::AddGroup(const QString& caption)
{
    auto* g = new TAppRibbonGroup(this, caption);
    // Goes in before the stretch that the constructor put at the end, which keeps the groups
    // packed to the left.
    FGroups->insertWidget(FGroups->count() - 1, g);
    FGroupList << g;
    // The ribbon watches the group itself, so that showing or hiding a whole group fits the tab
    // again.
    if (FRibbon)
        g->installEventFilter(FRibbon);
    return g;
}

QList<TAppRibbonGroup*> TAppRibbonTab::Groups() const
{
    QList<TAppRibbonGroup*> list;
    for (const auto& g : FGroupList)
        if (g)
            list << g.data();
    return list;
}

// Adds up the size hints of the groups that are not hidden. With groups of 100, 80 and 60, side
// margins of 4 and spacing of 3 this gives 240 + 8 + 6 = 254.
int TAppRibbonTab::NeededWidth() const
{
    int width = FGroups->contentsMargins().left() + FGroups->contentsMargins().right();
    int count = 0;
    for (TAppRibbonGroup* g : Groups()) {
        if (g->isHidden())
            continue;
        width += g->sizeHint().width();
        ++count;
    }
    return width + std::max(0, count - 1) * FGroups->spacing();
}

// A minimum width of zero lets the ribbon become narrower than its groups; with the layout's own
// minimum the window would stop shrinking before FitToWidth had anything to do.
QSize TAppRibbonTab::minimumSizeHint() const { return QSize(0, QWidget::minimumSizeHint().height()); }

// Starts from full size on every call, so groups regain their room when the ribbon widens and the
// result does not depend on earlier fits. Groups first go compact; if that is not enough they stay
// compact and are folded as well. If even that is too wide, the tab stays as far reduced as it can
// be.
void TAppRibbonTab::FitToWidth(int width)
{
    const QList<TAppRibbonGroup*> groups = Groups();
    QList<TAppRibbonGroup*> shown;
    for (TAppRibbonGroup* g : groups) {
        g->SetFolded(false);
        g->SetCompact(false);
        if (!g->isHidden())
            shown << g;
    }
    if (NeededWidth() <= width)
        return;
    // Groups give way from the right until the tab fits; then those that gave
    // way before the last one take their room back where it is still there
    // (a small group on the right need not stay small when a large one on
    // the left made the room).
    auto giveWay = [&](const std::function<bool(TAppRibbonGroup*)>& can,
                       const std::function<void(TAppRibbonGroup*, bool)>& set) {
        QList<TAppRibbonGroup*> gaveWay;
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            if (!can(*it))
                continue;
            set(*it, true);
            gaveWay << *it;
            if (NeededWidth() <= width) {
                // Starts at size - 2 because the last group to give way is the one that made the
                // tab fit. Leaving margins aside, take a room of 200, a left group of 200 (compact
                // 120) and a right one of 60 (compact 40): the right gives way for 240, the left
                // for 160, and then the right returns to 60, as 180 still fits.
                for (qsizetype i = gaveWay.size() - 2; i >= 0; --i) {
                    set(gaveWay[i], false);
                    if (NeededWidth() > width)
                        set(gaveWay[i], true);
                }
                return true;
            }
        }
        return false;
    };
    if (giveWay([](TAppRibbonGroup* g) { return g->CanCompact(); },
                [](TAppRibbonGroup* g, bool on) { g->SetCompact(on); }))
        return;
    // Groups with a single visible button are left out, since the fold button would merely stand
    // in for that one button.
    giveWay([](TAppRibbonGroup* g) { return g->VisibleButtons().size() > 1; },
            [](TAppRibbonGroup* g, bool on) { g->SetFolded(on); });
}

// ------------------------------------------------------------------- ribbon

TAppRibbon::TAppRibbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppRibbon"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 1);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(4, 2, 4, 0);
    top->setSpacing(2);
    FTabBar = new QTabBar(this);
    FTabBar->setObjectName(QStringLiteral("AppRibbonTabBar"));
    FTabBar->setDocumentMode(true);
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setFocusPolicy(Qt::NoFocus);
    top->addWidget(FTabBar);
    top->addStretch(1);

    FOptionsButton = new QToolButton(this);
    FOptionsButton->setObjectName(QStringLiteral("AppRibbonOptions"));
    FOptionsButton->setArrowType(Qt::DownArrow);
    FOptionsButton->setAutoRaise(true);
    FOptionsButton->setFocusPolicy(Qt::NoFocus);
    FOptionsButton->setToolTip(AppRibbonText::DisplayOptions);
    FOptionsButton->setAccessibleName(AppRibbonText::DisplayOptions);
    FOptionsButton->setPopupMode(QToolButton::InstantPopup);
    auto* options = new QMenu(FOptionsButton);
    options->setToolTipsVisible(true);
    // The action group is exclusive, so checking one of the two display modes unchecks the other.
    auto* modes = new QActionGroup(options);
    FTabsAndCommandsAction = options->addAction(AppRibbonText::ShowTabsAndCommands);
    FTabsAndCommandsAction->setToolTip(AppRibbonText::ShowTabsAndCommandsHint);
    FTabsOnlyAction = options->addAction(AppRibbonText::ShowTabsOnly);
    FTabsOnlyAction->setToolTip(AppRibbonText::ShowTabsOnlyHint);
    for (QAction* a : {FTabsAndCommandsAction, FTabsOnlyAction}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    connect(FTabsAndCommandsAction, &QAction::triggered, this, [this] { SetCollapsed(false); });
    connect(FTabsOnlyAction, &QAction::triggered, this, [this] { SetCollapsed(true); });
    FOptionsButton->setMenu(options);
    top->addWidget(FOptionsButton, 0, Qt::AlignVCenter);
    outer->addLayout(top);

    FPages = new QStackedWidget(this);
    outer->addWidget(FPages);

    FContextMenu = new QMenu(this);
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < FPages->count())
            FPages->setCurrentIndex(index);
        Refit();
    });
    // This signal comes on the press, before the tab bar changes its current tab; TabClicked
    // relies on that order to tell a new tab from the one already showing.
    connect(FTabBar, &QTabBar::tabBarClicked, this, [this](int index) { TabClicked(index); });
    connect(FTabBar, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            SetCollapsed(!FCollapsed);
    });
    AddScaleListener(this, [this] { ScaleChanged(); });
    AddThemeListener(this, [this] { update(); });
    SyncOptions();
    FKeyTips = new TAppRibbonKeyTips(this);
}

TAppRibbon::~TAppRibbon()
{
    if (FTemporary)
        qApp->removeEventFilter(this);
    // Both listeners were registered under this object and capture it, so they have to go before
    // it does.
    RemoveScaleListener(this);
    RemoveThemeListener(this);
}

TAppRibbonTab* TAppRibbon::AddTab(const QString& caption)
{
    auto* tab = new TAppRibbonTab(this, caption);
    // The page goes in before the tab: adding the first tab makes it current and emits
    // currentChanged, whose handler looks for the page at the same index.
    FPages->addWidget(tab);
    FTabs << tab;
    FTabBar->addTab(caption);
    return tab;
}

QList<TAppRibbonTab*> TAppRibbon::Tabs() const
{
    QList<TAppRibbonTab*> list;
    for (const auto& t : FTabs)
        if (t)
            list << t.data();
    return list;
}

TAppRibbonTab* TAppRibbon::FindTab(const QString& caption) const
{
    for (TAppRibbonTab* t : Tabs())
        if (t->Caption() == caption)
            return t;
    return nullptr;
}

// Gives the index that the tab bar and the page stack share, or -1 for a null tab or one that is
// not in this ribbon.
int TAppRibbon::IndexOf(const TAppRibbonTab* tab) const
{
    return tab ? FPages->indexOf(const_cast<TAppRibbonTab*>(tab)) : -1;
}

void TAppRibbon::SetTabVisible(TAppRibbonTab* tab, bool visible)
{
    const int index = IndexOf(tab);
    if (index < 0 || FTabBar->isTabVisible(index) == visible)
        return;
    FTabBar->setTabVisible(index, visible);
    // Hiding the current tab makes the tab bar choose another, and the page has to follow it. With
    // no visible tab left the index is -1 and the page stays as it was.
    if (FTabBar->currentIndex() >= 0)
        FPages->setCurrentIndex(FTabBar->currentIndex());
}

bool TAppRibbon::IsTabVisible(const TAppRibbonTab* tab) const
{
    const int index = IndexOf(tab);
    return index >= 0 && FTabBar->isTabVisible(index);
}

void TAppRibbon::SetActiveTab(TAppRibbonTab* tab)
{
    const int index = IndexOf(tab);
    if (index >= 0 && FTabBar->isTabVisible(index))
        FTabBar->setCurrentIndex(index);
}

TAppRibbonTab* TAppRibbon::ActiveTab() const
{
    return qobject_cast<TAppRibbonTab*>(FPages->currentWidget());
}

void TAppRibbon::SetCollapsed(bool collapsed)
{
    // Commands on temporary show are put away first, which also takes the event filter off the
    // application; the lasting state is set after that.
    if (FTemporary)
        ShowCommands(false);
    FCollapsed = collapsed;
    FPages->setVisible(!collapsed);
    SyncOptions();
    updateGeometry();
    if (!collapsed)
        Refit();
}

void TAppRibbon::SyncOptions()
{
    // setChecked does not emit triggered, so bringing the marks in line here does not call
    // SetCollapsed again.
    FTabsOnlyAction->setChecked(FCollapsed);
    FTabsAndCommandsAction->setChecked(!FCollapsed);
}

void TAppRibbon::TabClicked(int index)
{
    // With tab 0 current and the ribbon collapsed, a click on tab 1 shows its commands, a click on
    // tab 2 then keeps them open and changes the page, and another click on tab 2 hides them.
    if (!FCollapsed || index < 0)
        return;
    // The click selects the tab right after this signal; a second click on
    // the tab whose commands show hides them again.
    ShowCommands(!(FTemporary && index == FTabBar->currentIndex()));
}

// FTemporary is true exactly while the filter sits on the application, and the early return keeps
// the two in step. Refit is needed on showing because the page may have been hidden when the width
// last changed.
void TAppRibbon::ShowCommands(bool show)
{
    if (FTemporary == show)
        return;
    FTemporary = show;
    FPages->setVisible(show || !FCollapsed);
    if (show) {
        qApp->installEventFilter(this);
        Refit();
    } else {
        qApp->removeEventFilter(this);
    }
    updateGeometry();
}

void TAppRibbon::CommandRan()
{
    if (FTemporary)
        ShowCommands(false);
}

QMenu* TAppRibbon::ContextMenu()
{
    // Built afresh at each call, because the one entry depends on whether the ribbon is collapsed
    // now.
    FContextMenu->clear();
    if (FCollapsed) {
        QAction* pin = FContextMenu->addAction(AppRibbonText::Pin);
        connect(pin, &QAction::triggered, this, [this] { SetCollapsed(false); });
    } else {
        QAction* collapse = FContextMenu->addAction(AppRibbonText::Collapse);
        connect(collapse, &QAction::triggered, this, [this] { SetCollapsed(true); });
    }
    return FContextMenu;
}

void TAppRibbon::contextMenuEvent(QContextMenuEvent* e)
{
    ContextMenu()->popup(e->globalPos());
}

void TAppRibbon::BeginUpdate() { ++FUpdating; }

void TAppRibbon::EndUpdate()
{
    // Updates may nest: after two calls of BeginUpdate the first EndUpdate just counts down and
    // the second does the work. A call without a matching BeginUpdate does nothing.
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    for (TAppRibbonTab* t : Tabs())
        for (TAppRibbonGroup* g : t->Groups())
            g->Relayout();
    Refit();
}

// Fits the active tab alone; another tab gets its turn when it becomes current. FFitting is needed
// because compacting and folding groups can send events that lead back here in the middle of a
// fit.
void TAppRibbon::Refit()
{
    if (FUpdating > 0 || FFitting)
        return;
    TAppRibbonTab* tab = ActiveTab();
    if (!tab)
        return;
    FFitting = true;
    tab->FitToWidth(std::max(0, width()));
    FFitting = false;
}

void TAppRibbon::ScaleChanged()
{
    for (TAppRibbonTab* t : Tabs())
        for (TAppRibbonGroup* g : t->Groups()) {
            // Hidden buttons are included, so they have the right size when they are shown later.
            // The sizes come before Relayout and Refit, which measure them.
            for (TAppRibbonButton* b : g->Buttons())
                b->ApplyScale();
            g->FoldButton()->ApplyScale();
            g->Relayout();
        }
    Refit();
}

void TAppRibbon::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Refit();
}

void TAppRibbon::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Button heights and widths come from the font metrics, so a new font or style calls for the
    // same work as a new scale.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        ScaleChanged();
}

void TAppRibbon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (FPages->isVisible()) {
        QColor panel = AppThemeIsDark() ? palette().color(QPalette::Window).lighter(118)
                                        : palette().color(QPalette::Base);
        p.fillRect(FPages->geometry(), panel);
    }
    QColor line = palette().color(QPalette::Mid);
    p.setPen(line);
    // The last pixel row is free for this line because the outer layout has a bottom margin of 1.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// Serves two sources: the groups, whose showing or hiding calls for a refit, and, while commands
// are on temporary show, every object of the application.
bool TAppRibbon::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) &&
        qobject_cast<TAppRibbonGroup*>(watched)) {
        Refit();
        return false;
    }
    if (FTemporary && e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A menu is a window of its own and so no descendant of the ribbon; without the menu test
        // a press in a folded group's menu would count as outside and put the commands away. The
        // press is passed on in either case, so it still reaches the widget it was meant for.
        const bool inside = w == this || isAncestorOf(w) || qobject_cast<QMenu*>(w->window());
        if (!inside)
            ShowCommands(false);
    }
    return QWidget::eventFilter(watched, e);
}
