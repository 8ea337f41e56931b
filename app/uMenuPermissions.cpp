/*
 * Turns a user's rights into shown and hidden menu and ribbon items. Bindings and containers are
 * kept in two lists of plain pointers, and an object's destroyed signal takes it out of both.
 * Apply first has VisibilityMap work out the whole picture without touching a control: IsAllowed
 * settles each binding, then ContainerVisible walks the containers down to their items. Only then
 * does it write the differences, items before containers, between BeginUpdate and EndUpdate of the
 * ribbons concerned.
 */
#include "app/uMenuPermissions.h"

#include "base/uException.h"
#include "ui/uAppRibbon.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QWidget>

TMenuPermissions::TMenuPermissions(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("MenuPermissions"));
}

// ------------------------------------------------------------------- kinds

bool TMenuPermissions::IsSupportedItem(const QObject* item)
{
    // Menus pass here as widgets, since QMenu derives from QWidget; a null pointer gives false.
    return qobject_cast<const QAction*>(item) || (item && item->isWidgetType());
}

bool TMenuPermissions::IsSupportedContainer(const QObject* container)
{
    return qobject_cast<const QMenu*>(container) || qobject_cast<const TAppRibbonGroup*>(container) ||
           qobject_cast<const TAppRibbonTab*>(container);
}

bool TMenuPermissions::IsItemVisible(const QObject* item)
{
    if (auto* a = qobject_cast<const QAction*>(item))
        return a->isVisible();
    // Must come before the widget test: a QMenu that is not popped up is a hidden widget, while
    // its entry in the parent menu is shown or hidden through menuAction.
    if (auto* m = qobject_cast<const QMenu*>(item))
        return m->menuAction()->isVisible();
    // The ribbon keeps a tab's visibility, so a tab outside a ribbon counts as hidden.
    if (auto* t = qobject_cast<const TAppRibbonTab*>(item))
        return t->Ribbon() && t->Ribbon()->IsTabVisible(t);
    // isHidden tells only of the control's own flag. isVisible would also be false while a parent
    // is not shown yet, and Apply would then misjudge items before the window opens.
    if (item && item->isWidgetType())
        return !static_cast<const QWidget*>(item)->isHidden();
    return false;
}

void TMenuPermissions::SetItemVisible(QObject* item, bool visible)
{
    if (auto* a = qobject_cast<QAction*>(item))
        a->setVisible(visible);
    else if (auto* m = qobject_cast<QMenu*>(item))
        m->menuAction()->setVisible(visible);
    else if (auto* t = qobject_cast<TAppRibbonTab*>(item)) {
        if (t->Ribbon())
            t->Ribbon()->SetTabVisible(t, visible);
    } else if (item && item->isWidgetType())
        static_cast<QWidget*>(item)->setVisible(visible);
}

// ---------------------------------------------------------------- bindings

int TMenuPermissions::IndexOf(const QObject* item) const
{
    for (int i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].Item == item)
            return i;
    return -1;
}

void TMenuPermissions::Watch(QObject* object)
{
    // The signal comes from the QObject destructor, when the derived parts are already gone, so
    // the pointer may only be compared, never cast or called. An object watched twice does no
    // harm: the second Forget finds nothing.
    connect(object, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
}

void TMenuPermissions::Forget(QObject* object)
{
    // One removal is enough, because binding an item again replaces its entry instead of adding
    // another.
    const int i = IndexOf(object);
    if (i >= 0)
        FBindings.removeAt(i);
    FContainers.removeAll(object);
}

namespace {

void CheckItem(const QObject* item)
{
    if (!item)
        throw EArgumentNullException(QStringLiteral("Nie podano pozycji menu do powiązania z uprawnieniem."));
    if (!TMenuPermissions::IsSupportedItem(item))
        throw EArgumentException(
            QStringLiteral("Pozycja \"%1\" (%2) nie może być powiązana z uprawnieniem - obsługiwane są akcje, pozycje "
                           "menu, przyciski wstążki i kontrolki.")
                .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className())));
}

}  // namespace

void TMenuPermissions::Bind(QObject* item, const QString& functionCode, TUserPermission permission,
                            TMenuCondition condition)
{
    // All checks run before the list is touched, so a refused call leaves an earlier binding of
    // the item as it was.
    const QString code = NormalizeFunctionCode(functionCode);
    if (code.isEmpty())
        throw EArgumentException(QStringLiteral("Nie podano kodu funkcji programu dla pozycji menu."));
    CheckItem(item);
    TMenuPermissionBinding b;
    b.Item = item;
    b.FunctionCode = code;
    b.Permission = permission;
    b.Condition = std::move(condition);
    const int i = IndexOf(item);
    // The item is already watched, and it keeps its place in the list.
    if (i >= 0) {
        FBindings[i] = b;
        return;
    }
    FBindings.append(b);
    Watch(item);
}

void TMenuPermissions::BindAdminOnly(QObject* item)
{
    CheckItem(item);
    TMenuPermissionBinding b;
    b.Item = item;
    b.AdminOnly = true;
    const int i = IndexOf(item);
    if (i >= 0) {
        FBindings[i] = b;
        return;
    }
    FBindings.append(b);
    Watch(item);
}

void TMenuPermissions::BindCondition(QObject* item, TMenuCondition condition)
{
    // Without this check an empty condition would leave a binding that IsAllowed grants to every
    // active user.
    if (!condition)
        throw EArgumentNullException(QStringLiteral("Nie podano warunku widoczności pozycji menu."));
    CheckItem(item);
    TMenuPermissionBinding b;
    b.Item = item;
    b.Condition = std::move(condition);
    const int i = IndexOf(item);
    if (i >= 0) {
        FBindings[i] = b;
        return;
    }
    FBindings.append(b);
    Watch(item);
}

void TMenuPermissions::Unbind(QObject* item)
{
    // Takes away the binding alone: the item keeps the visibility it has now and, if it is also a
    // container, stays one.
    const int i = IndexOf(item);
    if (i >= 0)
        FBindings.removeAt(i);
}

void TMenuPermissions::AddContainer(QObject* container)
{
    if (!container)
        throw EArgumentNullException(QStringLiteral("Nie podano kontenera menu."));
    if (!IsSupportedContainer(container))
        throw EArgumentException(
            QStringLiteral("Komponent \"%1\" (%2) nie jest obsługiwanym kontenerem menu - obsługiwane są podmenu, "
                           "grupy i karty wstążki.")
                .arg(container->objectName(), QString::fromLatin1(container->metaObject()->className())));
    if (FContainers.contains(container))
        return;
    FContainers.append(container);
    Watch(container);
}

// --------------------------------------------------------------- decisions

bool TMenuPermissions::IsAllowed(const TMenuPermissionBinding& binding, const TUser& user)
{
    // The role or right is settled first and the condition can only narrow it. An inactive
    // administrator is refused an administrator item, and the condition is not even run.
    bool result;
    if (binding.AdminOnly)
        result = user.IsAdmin && user.IsActive;
    else if (!binding.FunctionCode.isEmpty())
        result = user.HasPermission(binding.FunctionCode, binding.Permission);
    else
        result = user.IsActive;
    if (result && binding.Condition)
        result = binding.Condition();
    return result;
}

// Works out one container and, by recursion, what it holds; map serves as both result and memory,
// so a container shared by several parents is decided once.
bool TMenuPermissions::ContainerVisible(QObject* c, const TUser& user, const QHash<QObject*, bool>& allowed,
                                        QHash<QObject*, bool>& map) const
{
    if (auto it = map.constFind(c); it != map.constEnd())
        return *it;
    if (!FContainers.contains(c)) {
        // An item met inside a container: the action behind it decides when
        // it is bound, otherwise what it shows now.
        if (auto* m = qobject_cast<QMenu*>(c))
            if (auto it = map.constFind(m->menuAction()); it != map.constEnd())
                return *it;
        return IsItemVisible(c);
    }
    // Not visible while it is being worked out, so that a container holding
    // itself (directly or further down) does not show itself.
    map.insert(c, false);
    bool visible = false;
    if (auto* menu = qobject_cast<QMenu*>(c)) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // A submenu is judged by its menu rather than its action, so that a registered one is
            // decided by its own contents.
            QObject* child = a->menu() ? static_cast<QObject*>(a->menu()) : static_cast<QObject*>(a);
            // One visible child settles it. Containers among the skipped children still get their
            // turn in the loop of VisibilityMap.
            if (ContainerVisible(child, user, allowed, map)) {
                visible = true;
                break;
            }
        }
    } else if (auto* group = qobject_cast<TAppRibbonGroup*>(c)) {
        for (TAppRibbonButton* b : group->Buttons())
            if (ContainerVisible(b, user, allowed, map)) {
                visible = true;
                break;
            }
    } else if (auto* tab = qobject_cast<TAppRibbonTab*>(c)) {
        for (TAppRibbonGroup* g : tab->Groups())
            if (ContainerVisible(g, user, allowed, map)) {
                visible = true;
                break;
            }
    }
    // A binding can hide a container, never show an empty one.
    if (visible)
        if (auto it = allowed.constFind(c); it != allowed.constEnd())
            visible = *it;
    map.insert(c, visible);
    return visible;
}

QHash<QObject*, bool> TMenuPermissions::VisibilityMap(const TUser& user) const
{
    QHash<QObject*, bool> allowed;
    QHash<QObject*, bool> map;
    for (const TMenuPermissionBinding& b : FBindings) {
        const bool decision = IsAllowed(b, user);
        allowed.insert(b.Item, decision);
        // A bound container stays out of the map for now: ContainerVisible would take the entry as
        // final and never look inside. With a granted group whose two buttons are both refused,
        // the group must still end up hidden.
        if (!FContainers.contains(b.Item))
            map.insert(b.Item, decision);
    }
    // Containers may be added in any order, as a tab listed before its groups works them out on
    // the way.
    for (QObject* c : FContainers)
        ContainerVisible(c, user, allowed, map);
    return map;
}

void TMenuPermissions::Apply(const TUser& user)
{
    // Conditions run here, before any update begins, so one that throws leaves the menu unchanged.
    const QHash<QObject*, bool> map = VisibilityMap(user);
    QList<TAppRibbon*> ribbons;
    // Finds the ribbon an object sits in, if any, and lists it once, so that each BeginUpdate gets
    // exactly one EndUpdate.
    auto collect = [&](QObject* o) {
        TAppRibbon* ribbon = nullptr;
        if (auto* b = qobject_cast<TAppRibbonButton*>(o)) {
            // A button is traced through its parents up to the nearest ribbon.
            for (QObject* p = b->parent(); p && !ribbon; p = p->parent())
                ribbon = qobject_cast<TAppRibbon*>(p);
        } else if (auto* g = qobject_cast<TAppRibbonGroup*>(o)) {
            ribbon = g->Tab() ? g->Tab()->Ribbon() : nullptr;
        } else if (auto* t = qobject_cast<TAppRibbonTab*>(o)) {
            ribbon = t->Ribbon();
        }
        if (ribbon && !ribbons.contains(ribbon))
            ribbons << ribbon;
    };
    for (const TMenuPermissionBinding& b : FBindings)
        collect(b.Item);
    for (QObject* c : FContainers)
        collect(c);
    for (TAppRibbon* r : ribbons)
        r->BeginUpdate();
    try {
        for (const TMenuPermissionBinding& b : FBindings) {
            // A bound container is written once, in the loop below, with its contents taken into
            // account.
            if (FContainers.contains(b.Item))
                continue;
            const bool visible = map.value(b.Item);
            if (IsItemVisible(b.Item) != visible)
                SetItemVisible(b.Item, visible);
        }
        for (QObject* c : FContainers) {
            const bool visible = map.value(c);
            if (IsItemVisible(c) != visible)
                SetItemVisible(c, visible);
        }
    } catch (...) {
        // The updates are closed on failure too, in reverse order, before the exception goes on to
        // the caller.
        for (auto it = ribbons.crbegin(); it != ribbons.crend(); ++it)
            (*it)->EndUpdate();
        throw;
    }
    for (auto it = ribbons.crbegin(); it != ribbons.crend(); ++it)
        (*it)->EndUpdate();
}
