#pragma once
// The ribbon from the keyboard, as in the ribbon programs clerks know: Alt
// (pressed and let go alone) or F10 shows a letter on each tab of the
// ribbon; the letter of a tab shows a letter on each of its commands, and
// the letter of a command runs it. Alt with a tab's letter goes straight to
// that tab's commands. Escape goes back one step; a click, another window or
// Alt again hides the letters. The hint of every command names its keys.
//
// Letters are given once, in the order the tabs and commands were added, so
// that a command keeps its keys whatever the user may see: the first letter
// of a word of the caption not yet taken, else another of its letters, else
// a digit (Polish letters count as their plain ones: "Ł" is L).

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;
class TAppRibbon;
class TAppRibbonButton;
class TAppRibbonTab;

class TAppRibbonKeyTips : public QObject {
    Q_OBJECT
public:
    enum class TLevel { Off, Tabs, Commands };

    explicit TAppRibbonKeyTips(TAppRibbon* ribbon);
    ~TAppRibbonKeyTips() override;

    TLevel Level() const { return FLevel; }
    TAppRibbonTab* CommandsTab() const { return FCommandsTab; }
    void ShowTabs();
    void ShowCommands(TAppRibbonTab* tab);
    void Hide();

    // The letter of a tab or of a command (empty when it has none).
    QString TabTip(const TAppRibbonTab* tab) const;
    QString CommandTip(const TAppRibbonButton* button) const;
    // The keys that run a command from anywhere in the window: "Alt, S, O".
    QString CommandKeys(const TAppRibbonButton* button) const;
    // The letters shown now, each over its tab or command.
    QList<QLabel*> ShownTips() const;

    // One letter (or digit) for each caption, none twice; "" when none is left.
    static QStringList AssignKeyTips(const QStringList& captions);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Assign();
    bool HandleKey(int key, Qt::KeyboardModifiers mods);
    bool Typed(const QString& letter);
    void ClearLabels();
    void AddLabel(const QString& text, QWidget* over, const QPoint& bottomCentre);
    QSize TipSize(const QString& text) const;
    QPoint TipCentre(const TAppRibbonButton* button, const QString& text) const;
    bool IsInWindow(QObject* watched) const;

    TAppRibbon* FRibbon;
    TLevel FLevel = TLevel::Off;
    QPointer<TAppRibbonTab> FCommandsTab;
    bool FAltAlone = false;
    int FAssignedTabs = -1;
    int FAssignedButtons = -1;
    QHash<const TAppRibbonTab*, QString> FTabTips;
    QHash<const TAppRibbonButton*, QString> FCommandTips;
    QList<QPointer<QLabel>> FLabels;
};
