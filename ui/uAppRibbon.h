#pragma once
// The ribbon of the main window: tabs of captioned groups of tool buttons.
// A large button shows its 32-pixel icon above a caption of up to two lines;
// small buttons show the 16-pixel icon beside the caption and stand three to
// a column. When the window is too narrow for a tab, its groups give way from
// the right: first their large buttons become small ones, then whole groups
// fold into one button that opens their commands as a menu. The ribbon can
// be collapsed to its tab row ("Pokaż tylko karty"): a click on a tab then
// shows the commands until one is chosen or the user clicks elsewhere.
//
// Hidden buttons, groups and tabs take no room; an empty group or tab is not
// hidden by the ribbon itself (the menu permissions decide that).

#include "ui/uAppIcons.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QAction;
class QBoxLayout;
class QLabel;
class QPainter;
class QMenu;
class QStackedWidget;
class QTabBar;
class TAppRibbon;
class TAppRibbonKeyTips;
class TAppRibbonTab;

// The ribbon's own texts (display options and collapsing), in Polish.
namespace AppRibbonText {
inline const QString DisplayOptions = QStringLiteral("Opcje wyświetlania wstążki");
inline const QString ShowTabsAndCommands = QStringLiteral("Pokaż karty i polecenia");
inline const QString ShowTabsAndCommandsHint = QStringLiteral("Karty i polecenia wstążki widoczne przez cały czas.");
inline const QString ShowTabsOnly = QStringLiteral("Pokaż tylko karty");
inline const QString ShowTabsOnlyHint =
    QStringLiteral("Pokazuje tylko karty wstążki. Kliknij kartę, aby pokazać polecenia.");
inline const QString Collapse = QStringLiteral("Zwiń wstążkę");
inline const QString Pin = QStringLiteral("Przypnij wstążkę");
}  // namespace AppRibbonText

// One command of the ribbon. The caption stays whole in Caption(); a large
// button shows it on two lines when it is long.
class TAppRibbonButton : public QToolButton {
    Q_OBJECT
public:
    TAppRibbonButton(QWidget* parent, const QString& caption, const QString& hint, TAppIcon icon, bool hasIcon);
    QString Caption() const { return FCaption; }
    // A caption that changes while the program runs (a counter in it).
    void SetCaption(const QString& caption);
    bool HasIcon() const { return FHasIcon; }
    TAppIcon Icon() const { return FIcon; }
    void SetIcon(TAppIcon icon);
    // Large: icon above the caption; small: icon beside it.
    void SetLarge(bool large);
    bool IsLarge() const { return FLarge; }
    // The icon size the button shows at the window's scale.
    void ApplyScale();
    // Where the button paints its caption and its icon (empty without one),
    // in the button's coordinates: a key tip goes beside them, never on the
    // caption.
    QRect CaptionRect() const;
    QRect IconRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The lines of a large button's caption: split at the space nearest the
    // middle when it is long and has several words, never after a
    // one-letter word (Polish typesetting keeps "o", "z", "i" with the next word).
    static QStringList LargeCaptionLines(const QString& caption);
    // The height of one small button and of a large one (three small ones).
    static int SmallHeight(const QWidget* w);
    static int LargeHeight(const QWidget* w);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void DrawMenuArrow(QPainter* p, const QRect& r, const QColor& color) const;
    QString FCaption;
    TAppIcon FIcon;
    bool FHasIcon;
    bool FLarge = true;
};

class TAppRibbonGroup : public QWidget {
    Q_OBJECT
public:
    TAppRibbonGroup(TAppRibbonTab* tab, const QString& caption);
    QString Caption() const { return FCaption; }
    TAppRibbonTab* Tab() const { return FTab; }

    // A large button (or a small one); `onClick` runs through RunAppCommand.
    TAppRibbonButton* AddButton(const QString& caption, const QString& hint, TAppIcon icon,
                                std::function<void()> onClick, bool large = true);
    // A small button without an icon.
    TAppRibbonButton* AddTextButton(const QString& caption, const QString& hint, std::function<void()> onClick);
    QList<TAppRibbonButton*> Buttons() const;
    QList<TAppRibbonButton*> VisibleButtons() const;

    // Every button small.
    void SetCompact(bool compact);
    bool IsCompact() const { return FCompact; }
    bool CanCompact() const;
    // One button with the group's caption that opens its commands as a menu.
    void SetFolded(bool folded);
    bool IsFolded() const { return FFolded; }
    TAppRibbonButton* FoldButton() const { return FFoldButton; }
    // The menu the fold button opens, built from the visible buttons.
    QMenu* FoldMenu();

    // Lays the buttons out again; done by itself when a button is shown or hidden.
    void Relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TAppRibbonButton* Add(TAppRibbonButton* button, std::function<void()> onClick, bool large);
    void FillFoldMenu();
    TAppRibbonTab* FTab;
    QString FCaption;
    QLabel* FCaptionLabel = nullptr;
    // Holds the buttons; hidden while the group is folded, so that folding
    // never touches the buttons' own visibility (the permissions' business).
    QWidget* FContent = nullptr;
    QBoxLayout* FOuter = nullptr;
    QBoxLayout* FColumns = nullptr;
    TAppRibbonButton* FFoldButton = nullptr;
    QMenu* FFoldMenu = nullptr;
    QList<QPointer<TAppRibbonButton>> FButtons;
    QList<bool> FPreferLarge;
    bool FCompact = false;
    bool FFolded = false;
    bool FLayingOut = false;
};

// The page of one tab: its groups side by side.
class TAppRibbonTab : public QWidget {
    Q_OBJECT
public:
    TAppRibbonTab(TAppRibbon* ribbon, const QString& caption);
    QString Caption() const { return FCaption; }
    TAppRibbon* Ribbon() const { return FRibbon; }
    TAppRibbonGroup* AddGroup(const QString& caption);
    QList<TAppRibbonGroup*> Groups() const;
    // Makes the groups fit the width (see the top of this file).
    void FitToWidth(int width);
    // The width the visible groups need as they are laid out now.
    int NeededWidth() const;
    // The ribbon never holds the window wider than it is: its groups give
    // way instead (and are cut when even that is not enough).
    QSize minimumSizeHint() const override;

private:
    TAppRibbon* FRibbon;
    QString FCaption;
    QBoxLayout* FGroups = nullptr;
    QList<QPointer<TAppRibbonGroup>> FGroupList;
};

class TAppRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TAppRibbon(QWidget* parent = nullptr);
    ~TAppRibbon() override;

    TAppRibbonTab* AddTab(const QString& caption);
    QList<TAppRibbonTab*> Tabs() const;
    TAppRibbonTab* FindTab(const QString& caption) const;
    // A hidden tab leaves the tab row; the active tab moves to a visible one.
    void SetTabVisible(TAppRibbonTab* tab, bool visible);
    bool IsTabVisible(const TAppRibbonTab* tab) const;
    void SetActiveTab(TAppRibbonTab* tab);
    TAppRibbonTab* ActiveTab() const;

    // Only the tab row shows; a click on a tab shows the commands for a moment.
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const { return FCollapsed; }
    // Collapsed, and the commands are shown for the moment.
    bool IsShownTemporarily() const { return FTemporary; }

    // Between BeginUpdate and EndUpdate nothing is laid out; EndUpdate lays
    // out and fits the ribbon once.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }
    // Fits the active tab to the ribbon's width (after a change of size,
    // scale, font or of what is visible).
    void Refit();

    QTabBar* TabBar() const { return FTabBar; }
    QToolButton* DisplayOptionsButton() const { return FOptionsButton; }
    QAction* ShowTabsOnlyAction() const { return FTabsOnlyAction; }
    QAction* ShowTabsAndCommandsAction() const { return FTabsAndCommandsAction; }
    // The ribbon's context menu as it would open now (owned by the ribbon).
    QMenu* ContextMenu();

    // Called by a button of the ribbon after its command ran.
    void CommandRan();
    // The letters that run the ribbon from the keyboard (Alt, F10).
    TAppRibbonKeyTips* KeyTips() const { return FKeyTips; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class TAppRibbonKeyTips;
    void TabClicked(int index);
    void ShowCommands(bool show);
    void SyncOptions();
    void ScaleChanged();
    int IndexOf(const TAppRibbonTab* tab) const;
    QTabBar* FTabBar = nullptr;
    QStackedWidget* FPages = nullptr;
    QToolButton* FOptionsButton = nullptr;
    QAction* FTabsOnlyAction = nullptr;
    QAction* FTabsAndCommandsAction = nullptr;
    QMenu* FContextMenu = nullptr;
    TAppRibbonKeyTips* FKeyTips = nullptr;
    QList<QPointer<TAppRibbonTab>> FTabs;
    bool FCollapsed = false;
    bool FTemporary = false;
    bool FFitting = false;
    int FUpdating = 0;
};
