/*
 * Gives the tabs and commands of a ribbon one letter each and runs them from the keyboard. An
 * event filter on the whole application feeds key presses to a state of three levels (off, tab
 * letters, command letters); clicks, the wheel, resizing and deactivation of the window switch it
 * off. The letters sit in two hashes filled by Assign(), which has to run before they are read, so
 * the public lookups and the methods that show letters call it first. A change of level drops the
 * old labels and draws new ones as children of the window. A chosen command is clicked only after
 * the letters are gone.
 */
#include "ui/uAppRibbonKeyTips.h"

#include "ui/uAppRibbon.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QToolTip>

namespace {

// The plain capital of a letter as its key is named: "ł" is L, "ż" is Z.
QChar PlainCapital(QChar c)
{
    // Decomposition splits "ż" into "z" and a combining dot, so the first character is the plain
    // letter. "Ł" has no decomposition in Unicode and is replaced by hand below.
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    QChar base = decomposed.isEmpty() ? c : decomposed.front();
    if (base == u'ł' || base == u'Ł')
        base = u'L';
    base = base.toUpper();
    if ((base >= u'A' && base <= u'Z') || (base >= u'0' && base <= u'9'))
        return base;
    // A null QChar tells the caller to skip the character, as for a space, an "&" or a bracket.
    return QChar();
}

QString KeyLetter(int key)
{
    // Qt's codes for these keys equal the character codes of the capitals and digits, so the
    // result compares directly with an assigned tip.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    return QString();
}

// Asks for the hidden flags of the button and its group, not isVisible(): the buttons of a folded
// group sit in a hidden container, yet their letters must still work.
bool IsShown(TAppRibbonButton* b)
{
    auto* group = qobject_cast<TAppRibbonGroup*>(b->parentWidget() ? b->parentWidget()->parentWidget() : nullptr);
    return !b->isHidden() && (!group || !group->isHidden());
}

}  // namespace

// Earlier captions choose first. For "Zapisz", "Zapisz jako" and "Zamknij" the tips are Z, J and
// A: the second finds Z taken and uses its next word, the third has one word and goes on to its
// second letter.
QStringList TAppRibbonKeyTips::AssignKeyTips(const QStringList& captions)
{
    QStringList tips;
    QString taken;
    for (const QString& caption : captions) {
        QString candidates;
        const QStringList words = QString(caption).remove(u'&').split(u' ', Qt::SkipEmptyParts);
        for (const QString& w : words)
            if (const QChar c = PlainCapital(w.front()); !c.isNull())
                candidates += c;
        for (const QChar ch : caption)
            if (const QChar c = PlainCapital(ch); !c.isNull())
                candidates += c;
        candidates += QStringLiteral("123456789");
        QString tip;
        for (const QChar c : candidates)
            if (!taken.contains(c)) {
                tip = c;
                taken += c;
                break;
            }
        // An empty tip is added too, because callers match tips to captions by index.
        tips << tip;
    }
    return tips;
}

TAppRibbonKeyTips::TAppRibbonKeyTips(TAppRibbon* ribbon) : QObject(ribbon), FRibbon(ribbon)
{
    // The filter sees the events of every object in the application, so each case of eventFilter()
    // has to narrow them down itself.
    qApp->installEventFilter(this);
}

TAppRibbonKeyTips::~TAppRibbonKeyTips()
{
    qApp->removeEventFilter(this);
    // The labels are children of the window, not of this object, and would otherwise stay behind.
    ClearLabels();
}

void TAppRibbonKeyTips::Assign()
{
    const QList<TAppRibbonTab*> tabs = FRibbon->Tabs();
    int buttons = 0;
    for (TAppRibbonTab* t : tabs)
        for (TAppRibbonGroup* g : t->Groups())
            buttons += int(g->Buttons().size());
    // Letters are dealt again only when the number of tabs or buttons changes. A caption that
    // changes at run time, such as a counter, therefore keeps its letter.
    if (FAssignedTabs == int(tabs.size()) && FAssignedButtons == buttons)
        return;
    FAssignedTabs = int(tabs.size());
    FAssignedButtons = buttons;
    FTabTips.clear();
    FCommandTips.clear();
    QStringList tabCaptions;
    for (TAppRibbonTab* t : tabs)
        tabCaptions << t->Caption();
    const QStringList tabTips = AssignKeyTips(tabCaptions);
    for (int i = 0; i < tabs.size(); ++i) {
        FTabTips.insert(tabs[i], tabTips[i]);
        QList<TAppRibbonButton*> commands;
        QStringList captions;
        for (TAppRibbonGroup* g : tabs[i]->Groups())
            for (TAppRibbonButton* b : g->Buttons()) {
                commands << b;
                captions << b->Caption();
            }
        // Each tab deals its letters afresh, so the same letter may stand for commands on
        // different tabs; Typed() looks only at the tab being shown.
        const QStringList tips = AssignKeyTips(captions);
        for (int k = 0; k < commands.size(); ++k)
            FCommandTips.insert(commands[k], tips[k]);
    }
}

QString TAppRibbonKeyTips::TabTip(const TAppRibbonTab* tab) const
{
    const_cast<TAppRibbonKeyTips*>(this)->Assign();
    return FTabTips.value(tab);
}

QString TAppRibbonKeyTips::CommandTip(const TAppRibbonButton* button) const
{
    const_cast<TAppRibbonKeyTips*>(this)->Assign();
    return FCommandTips.value(button);
}

QString TAppRibbonKeyTips::CommandKeys(const TAppRibbonButton* button) const
{
    const QString command = CommandTip(button);
    auto* group = button ? qobject_cast<TAppRibbonGroup*>(button->parentWidget()->parentWidget()) : nullptr;
    const QString tab = group ? TabTip(group->Tab()) : QString();
    if (command.isEmpty() || tab.isEmpty())
        return QString();
    return QStringLiteral("Alt, %1, %2").arg(tab, command);
}

QList<QLabel*> TAppRibbonKeyTips::ShownTips() const
{
    QList<QLabel*> list;
    for (const auto& l : FLabels)
        if (l)
            list << l.data();
    return list;
}

void TAppRibbonKeyTips::ClearLabels()
{
    for (const auto& l : FLabels)
        if (l)
            l->deleteLater();
    // deleteLater() waits for the event loop; hiding takes the letters off the screen at once.
    for (const auto& l : FLabels)
        if (l)
            l->hide();
    FLabels.clear();
}

QSize TAppRibbonKeyTips::TipSize(const QString& text) const
{
    QFont f = FRibbon->font();
    f.setBold(true);
    const QFontMetrics fm(f);
    const int h = fm.height() + 4;
    // The margins match those in AddLabel(), since TipCentre() uses this size to keep the label
    // off the caption. The width is never less than the height, so a narrow letter such as "I"
    // still gets a square.
    return QSize(std::max(h, fm.horizontalAdvance(text) + 8), h);
}

// A tip never covers a caption, neither its own button's nor a group's
// name under the buttons: on the lower part of a large button's icon; on a
// small button's icon; beside the caption of a button without one.
QPoint TAppRibbonKeyTips::TipCentre(const TAppRibbonButton* b, const QString& text) const
{
    const QSize size = TipSize(text);
    const QRect icon = b->IconRect();
    const QRect caption = b->CaptionRect();
    if (!icon.isEmpty()) {
        // The tip ends above the caption even where the icon reaches lower. With the icon's bottom
        // at 40, the caption's top at 38 and a tip 18 high, the centre is min(40, 37) - 9 = 28 and
        // the tip covers rows 19 to 36.
        if (b->IsLarge())
            return QPoint(icon.center().x(), std::min(icon.bottom(), caption.top() - 1) - size.height() / 2);
        return icon.center();
    }
    if (b->IsLarge())
        return QPoint(caption.right() + 2 + size.width() / 2, caption.bottom() - size.height() / 2);
    return QPoint(caption.right() + 3 + size.width() / 2, b->height() / 2);
}

// The point given becomes the centre of the label, in the coordinates of `over`. A tab's letter,
// placed at the tab's bottom edge, thus hangs half below it.
void TAppRibbonKeyTips::AddLabel(const QString& text, QWidget* over, const QPoint& bottomCentre)
{
    QWidget* window = FRibbon->window();
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("AppRibbonKeyTip"));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    // Clicks pass through to the button under the letter.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    const int h = label->fontMetrics().height() + 4;
    const int w = std::max(h, label->fontMetrics().horizontalAdvance(text) + 8);
    const QPoint at = over->mapTo(window, bottomCentre);
    label->setGeometry(at.x() - w / 2, at.y() - h / 2, w, h);
    label->show();
    label->raise();
    FLabels << label;
}

void TAppRibbonKeyTips::ShowTabs()
{
    Assign();
    ClearLabels();
    FLevel = TLevel::Tabs;
    FCommandsTab = nullptr;
    QTabBar* bar = FRibbon->TabBar();
    const QList<TAppRibbonTab*> tabs = FRibbon->Tabs();
    for (int i = 0; i < tabs.size(); ++i)
        if (FRibbon->IsTabVisible(tabs[i]) && !FTabTips.value(tabs[i]).isEmpty()) {
            // The index in Tabs() serves as the index in the tab bar, so both must keep the same
            // order, hidden tabs included.
            const QRect r = bar->tabRect(i);
            AddLabel(FTabTips.value(tabs[i]), bar, QPoint(r.center().x(), r.bottom()));
        }
}

void TAppRibbonKeyTips::ShowCommands(TAppRibbonTab* tab)
{
    if (!tab || !FRibbon->IsTabVisible(tab))
        return;
    Assign();
    ClearLabels();
    // The page must be showing before the labels are made, because their places are computed once
    // from the buttons' current geometry.
    FRibbon->SetActiveTab(tab);
    if (FRibbon->IsCollapsed())
        FRibbon->ShowCommands(true);
    // Set only after the page is shown: a resize of the ribbon arriving meanwhile leads to Hide(),
    // which at this level would also call CommandRan().
    FLevel = TLevel::Commands;
    FCommandsTab = tab;
    for (TAppRibbonGroup* g : tab->Groups()) {
        if (g->isHidden())
            continue;
        int folded = 0;
        for (TAppRibbonButton* b : g->Buttons()) {
            const QString tip = FCommandTips.value(b);
            if (tip.isEmpty() || !IsShown(b))
                continue;
            // A folded group shows the letters of its commands on its button.
            if (g->IsFolded()) {
                // The letters stand below one another in steps of 18 pixels: on a button 90 high
                // their centres are at 60, 78, 96 and so on.
                TAppRibbonButton* fold = g->FoldButton();
                AddLabel(tip, fold, QPoint(fold->width() / 2, fold->height() * 2 / 3 + folded * 18));
                ++folded;
            } else {
                AddLabel(tip, b, TipCentre(b, tip));
            }
        }
    }
}

void TAppRibbonKeyTips::Hide()
{
    const bool wasCommands = FLevel == TLevel::Commands;
    // The state is reset before CommandRan(), so that events it causes find the level off and do
    // not enter Hide() again.
    FLevel = TLevel::Off;
    FCommandsTab = nullptr;
    ClearLabels();
    if (wasCommands)
        FRibbon->CommandRan();
}

// Returns true in every case: while letters are shown, one that matches nothing is swallowed and
// the letters stay.
bool TAppRibbonKeyTips::Typed(const QString& letter)
{
    if (FLevel == TLevel::Tabs) {
        for (TAppRibbonTab* t : FRibbon->Tabs())
            if (FTabTips.value(t) == letter && FRibbon->IsTabVisible(t)) {
                ShowCommands(t);
                return true;
            }
        return true;
    }
    if (FLevel == TLevel::Commands && FCommandsTab) {
        for (TAppRibbonGroup* g : FCommandsTab->Groups())
            for (TAppRibbonButton* b : g->Buttons())
                if (FCommandTips.value(b) == letter && IsShown(b)) {
                    // Hide() calls CommandRan() and the click runs foreign code, so the button is
                    // held by a guarded pointer and the loops are left right after the click. A
                    // disabled button only closes the letters.
                    QPointer<TAppRibbonButton> button = b;
                    Hide();
                    // Clicked as the mouse would: its command runs through the
                    // program's handler of errors.
                    if (button && button->isEnabled())
                        button->click();
                    return true;
                }
    }
    return true;
}

bool TAppRibbonKeyTips::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    // Digits on the numeric keypad count like those in the main row.
    const Qt::KeyboardModifiers plain = mods & ~Qt::KeypadModifier;
    if (FLevel == TLevel::Off) {
        if (key == Qt::Key_F10 && plain == Qt::NoModifier) {
            ShowTabs();
            return true;
        }
        // Alt with a tab's letter: its commands at once.
        const QString letter = KeyLetter(key);
        // Alt must be the only modifier. AltGr, which Windows reports as Ctrl+Alt, does not match,
        // so Polish letters can still be typed.
        if (plain == Qt::AltModifier && !letter.isEmpty()) {
            Assign();
            for (TAppRibbonTab* t : FRibbon->Tabs())
                if (FTabTips.value(t) == letter && FRibbon->IsTabVisible(t)) {
                    ShowCommands(t);
                    return true;
                }
        }
        return false;
    }
    if (key == Qt::Key_Escape) {
        if (FLevel == TLevel::Commands)
            ShowTabs();
        else
            Hide();
        return true;
    }
    if (key == Qt::Key_F10 || key == Qt::Key_Alt) {
        Hide();
        return true;
    }
    const QString letter = KeyLetter(key);
    // Alt is accepted because the user may still be holding it after Alt with a tab's letter. Ctrl
    // is not, so Ctrl+S closes the letters and travels on.
    if (!letter.isEmpty() && (plain == Qt::NoModifier || plain == Qt::ShiftModifier || plain == Qt::AltModifier))
        return Typed(letter);
    // Any other key leaves the letters and goes where it was meant.
    Hide();
    return false;
}

bool TAppRibbonKeyTips::IsInWindow(QObject* watched) const
{
    // Qt delivers a key to the native window object before the focused widget; skipping objects
    // that are not widgets keeps one press from being handled twice.
    if (!watched->isWidgetType())
        return false;
    QWidget* w = static_cast<QWidget*>(watched);
    return w->window() == FRibbon->window() && FRibbon->isVisible();
}

bool TAppRibbonKeyTips::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        if (!IsInWindow(watched))
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Alt && FLevel == TLevel::Off) {
            // Auto-repeat of a held Alt keeps the flag as it was but cannot set it again after
            // another key has cleared it.
            FAltAlone = !ke->isAutoRepeat() || FAltAlone;
            return false;
        }
        // Any other key makes this Alt part of a combination: after Alt+S the release of Alt
        // leaves the commands' letters up. The Alt that closes the letters also passes here, so
        // its release does not bring them back.
        FAltAlone = false;
        return HandleKey(ke->key(), ke->modifiers());
    }
    case QEvent::KeyRelease: {
        if (!IsInWindow(watched))
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Alt && FAltAlone) {
            FAltAlone = false;
            if (FLevel == TLevel::Off)
                ShowTabs();
            else
                Hide();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        FAltAlone = false;
        if (FLevel != TLevel::Off)
            Hide();
        // The click or wheel turn is not consumed and still reaches its target.
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::Resize:
        // The labels have fixed places in the window and would no longer match the buttons after a
        // resize.
        if (FLevel != TLevel::Off && (watched == FRibbon->window() || watched == FRibbon))
            Hide();
        return false;
    case QEvent::ToolTip: {
        auto* b = qobject_cast<TAppRibbonButton*>(watched);
        if (!b || !FRibbon->isAncestorOf(b) || b->toolTip().isEmpty())
            return false;
        const QString keys = CommandKeys(b);
        if (keys.isEmpty())
            return false;
        auto* he = static_cast<QHelpEvent*>(e);
        // Shows the hint with the keys on a second line; returning true keeps Qt from showing the
        // plain hint, which remains in use for buttons without keys.
        QToolTip::showText(he->globalPos(), b->toolTip() + QStringLiteral("\nKlawisze: ") + keys, b);
        return true;
    }
    default:
        return false;
    }
}
