/*
 * Arranges controls in nested groups that can be changed while the window lives. An item pairs one
 * control with a caption; a group keeps its children in its own ordered list, and its Qt
 * containers (box, frame or tabs) are only a view of that list. Changing the direction or the
 * frame goes through Rebuild, which makes new containers, while a change of alignment goes through
 * Realign, which only refills the box. Both read the alignments from dynamic properties on the
 * children, so items and groups are handled alike. Realign ends by lining up the captions.
 */
#include "ui/uAppLayout.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {
const char* const kAlignH = "_appAlignH";
const char* const kAlignV = "_appAlignV";

// No flag for ahClient: Qt then lets the widget take the whole width of its cell.
Qt::Alignment HorzFlag(TAppAlignHorz a)
{
    switch (a) {
    case TAppAlignHorz::ahLeft: return Qt::AlignLeft;
    case TAppAlignHorz::ahCenter: return Qt::AlignHCenter;
    case TAppAlignHorz::ahRight: return Qt::AlignRight;
    case TAppAlignHorz::ahClient: break;
    }
    return {};
}

Qt::Alignment VertFlag(TAppAlignVert a)
{
    switch (a) {
    case TAppAlignVert::avTop: return Qt::AlignTop;
    case TAppAlignVert::avCenter: return Qt::AlignVCenter;
    case TAppAlignVert::avBottom: return Qt::AlignBottom;
    case TAppAlignVert::avClient: break;
    }
    return {};
}
}  // namespace

// ---------------------------------------------------------------------------

TAppLayoutItem::TAppLayoutItem(TAppLayoutGroup* parent, QWidget* control, const QString& caption,
                               TAppAlignHorz alignHorz, TAppAlignVert alignVert)
    : QWidget(parent), FControl(control), FAlignHorz(alignHorz), FAlignVert(alignVert)
{
    // The item becomes a child widget of the group here, but the group lays it out only after
    // AddChild has put it in its list.
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("itemCaption"));
    // Plain text, so that a caption holding "<" or "&lt;" is shown as written.
    FCaption->setTextFormat(Qt::PlainText);
    // Beside a list or a multi-line text the caption stands at the top, level with the first line;
    // beside a one-line field it is centred.
    const bool tall = qobject_cast<QAbstractScrollArea*>(control) != nullptr;
    lay->addWidget(FCaption, 0, tall ? (Qt::AlignTop | Qt::AlignLeft) : (Qt::AlignVCenter | Qt::AlignLeft));
    control->setParent(this);
    lay->addWidget(control, 1);
    SetCaption(caption);
    FCaption->setBuddy(control);
}

QString TAppLayoutItem::Caption() const { return FCaption->text(); }

void TAppLayoutItem::SetCaption(const QString& caption)
{
    FCaption->setText(caption);
    FCaption->setVisible(!caption.isEmpty());
}

void TAppLayoutItem::SetAlignHorz(TAppAlignHorz a)
{
    if (FAlignHorz == a)
        return;
    FAlignHorz = a;
    if (Group())
        Group()->Realign(this);
}

void TAppLayoutItem::SetAlignVert(TAppAlignVert a)
{
    if (FAlignVert == a)
        return;
    FAlignVert = a;
    if (Group())
        Group()->Realign(this);
}

TAppLayoutGroup* TAppLayoutItem::Group() const
{
    // Climbs through all parents, because a frame or a tab set of the group may stand between the
    // item and the group.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* g = qobject_cast<TAppLayoutGroup*>(p))
            return g;
    return nullptr;
}

TAppLayoutItem* LayoutItemOf(const QWidget* control)
{
    if (!control)
        return nullptr;
    auto* item = qobject_cast<TAppLayoutItem*>(control->parentWidget());
    // The caption label is a child of the item too; comparing with Control() keeps it from passing
    // for the held control.
    return item && item->Control() == control ? item : nullptr;
}

// ---------------------------------------------------------------------------

TAppLayoutGroup::TAppLayoutGroup(QWidget* parent, TAppLayoutDirection direction, const QString& caption)
    : QWidget(parent), FDirection(direction), FCaption(caption)
{
    // Rebuild casts layout() to this type, so the outer layout must exist before the first call
    // and stay for the group's life.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Rebuild();
}

TAppLayoutGroup* TAppLayoutGroup::ParentGroup() const
{
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* g = qobject_cast<TAppLayoutGroup*>(p))
            return g;
    return nullptr;
}

void TAppLayoutGroup::SetDirection(TAppLayoutDirection direction)
{
    if (FDirection == direction)
        return;
    FDirection = direction;
    Rebuild();
}

void TAppLayoutGroup::SetFrameVisible(bool visible)
{
    if (FFrame == visible)
        return;
    FFrame = visible;
    Rebuild();
}

void TAppLayoutGroup::SetAlignHorz(TAppAlignHorz a)
{
    if (FAlignHorz == a)
        return;
    FAlignHorz = a;
    setProperty(kAlignH, int(a));
    // A root group has no parent group: the value is only stored.
    if (ParentGroup())
        ParentGroup()->Realign(this);
}

void TAppLayoutGroup::SetAlignVert(TAppAlignVert a)
{
    if (FAlignVert == a)
        return;
    FAlignVert = a;
    setProperty(kAlignV, int(a));
    if (ParentGroup())
        ParentGroup()->Realign(this);
}

// Makes the containers anew from FDirection, FCaption and FFrame and puts the children back in
// list order. The children must leave the old containers first, since deleting a frame or a tab
// set deletes the widgets inside it.
void TAppLayoutGroup::Rebuild()
{
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // Keep the children; throw the old containers away.
    for (QWidget* c : FChildren)
        c->setParent(this);
    while (QLayoutItem* it = outer->takeAt(0)) {
        // Without a frame, FBox itself is an item of the outer layout; it is left here for the
        // delete below, so that it is not freed twice.
        if (!(FBox && it->layout() == FBox))
            delete it;  // widget wrappers only; the widgets live on
    }
    if (FGroupBox) {
        delete FGroupBox;  // owns FBox
        FBox = nullptr;
    }
    FGroupBox = nullptr;
    delete FTabs;
    FTabs = nullptr;
    // No member points to this label, so it is found by name; looking at direct children only
    // spares the captions of nested tab sets.
    delete findChild<QLabel*>(QStringLiteral("tabsCaption"), Qt::FindDirectChildrenOnly);
    delete FBox;
    FBox = nullptr;
    if (FDirection == TAppLayoutDirection::ldTabbed) {
        FTabs = new QTabWidget(this);
        FTabs->setObjectName(QStringLiteral("tabs"));
        outer->addWidget(FTabs);
        if (!FCaption.isEmpty() && FFrame) {
            // A captioned tab set keeps its caption above the tabs.
            auto* cap = new QLabel(FCaption, this);
            cap->setObjectName(QStringLiteral("tabsCaption"));
            outer->insertWidget(0, cap);
        }
    } else {
        FBox = new QBoxLayout(FDirection == TAppLayoutDirection::ldHorizontal ? QBoxLayout::LeftToRight
                                                                              : QBoxLayout::TopToBottom);
        FBox->setSpacing(6);
        if (!FCaption.isEmpty() && FFrame) {
            FGroupBox = new QGroupBox(FCaption, this);
            FGroupBox->setObjectName(QStringLiteral("groupBox"));
            FGroupBox->setLayout(FBox);
            FBox->setContentsMargins(8, 6, 8, 8);
            outer->addWidget(FGroupBox);
        } else {
            FBox->setContentsMargins(0, 0, 0, 0);
            outer->addLayout(FBox);
        }
    }
    QWidget* host = FGroupBox ? static_cast<QWidget*>(FGroupBox) : this;
    if (FTabs) {
        for (QWidget* c : FChildren) {
            QString caption;
            // Only a group brings a page title; an item placed directly in a tab set gets a page
            // with an empty one.
            if (auto* g = qobject_cast<TAppLayoutGroup*>(c))
                caption = g->Caption();
            FTabs->addTab(c, caption);
        }
        return;
    }
    for (QWidget* c : FChildren)
        c->setParent(host);
    Realign(nullptr);
}

void TAppLayoutGroup::AddChild(QWidget* child, TAppAlignHorz alignHorz, TAppAlignVert alignVert, int index)
{
    child->setProperty(kAlignH, int(alignHorz));
    child->setProperty(kAlignV, int(alignVert));
    if (auto* g = qobject_cast<TAppLayoutGroup*>(child)) {
        // Written straight to the fields: the setters would start a Realign of the parent group
        // before the child is in its list.
        g->FAlignHorz = alignHorz;
        g->FAlignVert = alignVert;
    }
    // An index outside the list, such as the default -1 or one equal to the size, appends.
    if (index >= 0 && index < FChildren.size())
        FChildren.insert(index, child);
    else
        FChildren.append(child);
    if (FTabs) {
        QString caption;
        if (auto* g = qobject_cast<TAppLayoutGroup*>(child))
            caption = g->Caption();
        // Pages follow FChildren, so the position in the list is also the page number.
        FTabs->insertTab(int(FChildren.indexOf(child)), child, caption);
        return;
    }
    child->setParent(FGroupBox ? static_cast<QWidget*>(FGroupBox) : this);
    Realign(nullptr);
    // setParent hides a widget, so it has to be shown again; in a tab set the tab widget decides
    // which page is visible.
    child->show();
}

// Takes over the alignment of the given item, then refills the box from FChildren; null means
// refill only. A group writes its own properties in its setters, so only items are copied here.
void TAppLayoutGroup::Realign(QWidget* child)
{
    if (child) {
        if (auto* item = qobject_cast<TAppLayoutItem*>(child)) {
            child->setProperty(kAlignH, int(item->AlignHorz()));
            child->setProperty(kAlignV, int(item->AlignVert()));
        }
    }
    // A tab set has no box. The properties set above stay, and count once the group becomes a row
    // or a column.
    if (!FBox)
        return;
    while (QLayoutItem* it = FBox->takeAt(0)) {
        if (!it->widget())
            delete it;
        else
            delete it;
    }
    auto alignH = [](QWidget* c) { return static_cast<TAppAlignHorz>(c->property(kAlignH).toInt()); };
    auto alignV = [](QWidget* c) { return static_cast<TAppAlignVert>(c->property(kAlignV).toInt()); };
    // In a column only avClient matters vertically: such children share the spare height. With
    // none, the stretch at the end takes it and keeps the rows at the top.
    if (FDirection == TAppLayoutDirection::ldVertical) {
        bool anyFill = false;
        for (QWidget* c : FChildren) {
            const bool fill = alignV(c) == TAppAlignVert::avClient;
            anyFill = anyFill || fill;
            FBox->addWidget(c, fill ? 1 : 0, HorzFlag(alignH(c)));
        }
        if (!anyFill)
            FBox->addStretch(1);
    } else {
        bool anyFill = false;
        // A row is filled in two passes, right-aligned children last. Children A (right), B
        // (left), C (left) give B, C, stretch, A; if B were ahClient, it would take the spare
        // width and the stretch would be left out.
        for (QWidget* c : FChildren)
            if (alignH(c) != TAppAlignHorz::ahRight) {
                const bool fill = alignH(c) == TAppAlignHorz::ahClient;
                anyFill = anyFill || fill;
                FBox->addWidget(c, fill ? 1 : 0, VertFlag(alignV(c)));
            }
        if (!anyFill)
            FBox->addStretch(1);
        for (QWidget* c : FChildren)
            if (alignH(c) == TAppAlignHorz::ahRight)
                FBox->addWidget(c, 0, VertFlag(alignV(c)));
    }
    AlignCaptions();
}

QList<TAppLayoutItem*> TAppLayoutGroup::Items() const
{
    QList<TAppLayoutItem*> out;
    for (QWidget* c : FChildren) {
        if (auto* item = qobject_cast<TAppLayoutItem*>(c))
            out << item;
        else if (auto* g = qobject_cast<TAppLayoutGroup*>(c))
            out << g->Items();
    }
    return out;
}

namespace {

// A caption up to this many average characters is short ("Rodzaj:",
// "Pobyt w szpitalu od:"); a longer one is a sentence that may wrap.
constexpr int kShortCaptionChars = 32;

}  // namespace

// Gives the captions of the direct items one common width; a nested vertical group aligns its own.
// FAligning stops a second run from starting inside the first, should changing the labels lead
// back here.
void TAppLayoutGroup::AlignCaptions()
{
    if (FDirection != TAppLayoutDirection::ldVertical || FAligning)
        return;
    FAligning = true;
    int widest = 0;
    QList<QPair<QLabel*, int>> labels;
    for (QWidget* c : FChildren)
        if (auto* item = qobject_cast<TAppLayoutItem*>(c))
            if (!item->Caption().isEmpty()) {
                const int w = item->CaptionLabel()->fontMetrics().horizontalAdvance(item->Caption()) + 2;
                labels.append({item->CaptionLabel(), w});
                widest = std::max(widest, w);
            }
    // The fields start where the longest short caption ends: a long
    // caption (a sentence) wraps in that column instead of pushing every
    // field of the group far to the right.
    int column = widest;
    if (!labels.isEmpty())
        column = std::min(widest, labels.first().first->fontMetrics().averageCharWidth() * kShortCaptionChars);
    for (const auto& [label, w] : std::as_const(labels)) {
        const bool wraps = w > column;
        label->setWordWrap(wraps);
        label->setMinimumWidth(column);
        // Lifts the limit left by an earlier run, for a caption that wrapped then and fits now.
        label->setMaximumWidth(wraps ? column : QWIDGETSIZE_MAX);
        // The row grows to show every line of a wrapped caption.
        label->setMinimumHeight(wraps ? label->heightForWidth(column) : 0);
    }
    FAligning = false;
}

bool TAppLayoutGroup::event(QEvent* e)
{
    // Caption widths are measured with the label's font, so a new font or style makes the old
    // column wrong.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        AlignCaptions();
    return QWidget::event(e);
}
