#pragma once
// The layout control of code-built windows: groups (rows, columns, captioned
// frames and tab sets) holding items, each item one control with an optional
// caption beside it. Items size to their content unless they fill the row;
// a vertical group keeps its items at the top unless one fills the height.

#include <QString>
#include <QWidget>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QTabWidget;

enum class TAppLayoutDirection { ldHorizontal, ldVertical, ldTabbed };
enum class TAppAlignHorz { ahLeft, ahCenter, ahRight, ahClient };
enum class TAppAlignVert { avTop, avCenter, avBottom, avClient };

class TAppLayoutGroup;

class TAppLayoutItem : public QWidget {
    Q_OBJECT
public:
    TAppLayoutItem(TAppLayoutGroup* parent, QWidget* control, const QString& caption, TAppAlignHorz alignHorz,
                   TAppAlignVert alignVert);
    QWidget* Control() const { return FControl; }
    QLabel* CaptionLabel() const { return FCaption; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    TAppAlignHorz AlignHorz() const { return FAlignHorz; }
    TAppAlignVert AlignVert() const { return FAlignVert; }
    void SetAlignHorz(TAppAlignHorz a);
    void SetAlignVert(TAppAlignVert a);
    TAppLayoutGroup* Group() const;

private:
    QWidget* FControl;
    QLabel* FCaption;
    TAppAlignHorz FAlignHorz;
    TAppAlignVert FAlignVert;
};

class TAppLayoutGroup : public QWidget {
    Q_OBJECT
public:
    // A root group (parent is a plain widget) or a child of another group.
    TAppLayoutGroup(QWidget* parent, TAppLayoutDirection direction, const QString& caption = QString());
    TAppLayoutDirection Direction() const { return FDirection; }
    void SetDirection(TAppLayoutDirection direction);
    QString Caption() const { return FCaption; }
    // Captioned frame shown or hidden.
    void SetFrameVisible(bool visible);
    bool FrameVisible() const { return FFrame; }
    TAppAlignHorz AlignHorz() const { return FAlignHorz; }
    TAppAlignVert AlignVert() const { return FAlignVert; }
    void SetAlignHorz(TAppAlignHorz a);
    void SetAlignVert(TAppAlignVert a);
    // Places a child widget (an item or a group) in this group, at the end
    // or at the given position.
    void AddChild(QWidget* child, TAppAlignHorz alignHorz, TAppAlignVert alignVert, int index = -1);
    void Realign(QWidget* child);
    TAppLayoutGroup* ParentGroup() const;
    QTabWidget* Tabs() const { return FTabs; }
    // The items of this group and its subgroups (depth-first).
    QList<TAppLayoutItem*> Items() const;
    // Lines up the captions of the items directly in a vertical group.
    void AlignCaptions();

protected:
    bool event(QEvent* e) override;

private:
    void Rebuild();
    QBoxLayout* Box() const { return FBox; }
    TAppLayoutDirection FDirection;
    QString FCaption;
    bool FFrame = true;
    TAppAlignHorz FAlignHorz = TAppAlignHorz::ahClient;
    TAppAlignVert FAlignVert = TAppAlignVert::avTop;
    QGroupBox* FGroupBox = nullptr;
    QTabWidget* FTabs = nullptr;
    QBoxLayout* FBox = nullptr;
    QList<QWidget*> FChildren;
    bool FAligning = false;
};

// The layout item that holds a control, or null.
TAppLayoutItem* LayoutItemOf(const QWidget* control);
