#pragma once
// Hides the commands the signed-in user may not use. Each bound item (a
// ribbon button, an action, a menu item or any control) is tied to a right on
// a program function, to the active-administrator role or to a condition;
// containers (ribbon groups and tabs, submenus) with no visible item are
// hidden with them, so that the user never sees an empty group or tab. The
// main window binds once and applies whenever the user or the company changes;
// each Apply works out everything anew from the user passed in and writes
// only what differs.

#include "base/uPermissions.h"
#include "users/uUser.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

using TMenuCondition = std::function<bool()>;

struct TMenuPermissionBinding {
    QObject* Item = nullptr;
    // Normalised (trimmed, upper case); empty for administrator and condition bindings.
    QString FunctionCode;
    TUserPermission Permission = upView;
    bool AdminOnly = false;
    TMenuCondition Condition;
};

class TMenuPermissions : public QObject {
    Q_OBJECT
public:
    explicit TMenuPermissions(QObject* owner = nullptr);

    // EArgumentException for an empty code or an unsupported item,
    // EArgumentNullException without an item. Binding an item again replaces
    // its binding in place.
    void Bind(QObject* item, const QString& functionCode, TUserPermission permission,
              TMenuCondition condition = {});
    void BindAdminOnly(QObject* item);
    // Only the condition decides (for an active user).
    void BindCondition(QObject* item, TMenuCondition condition);
    void Unbind(QObject* item);
    // Once each; EArgumentNullException without one, EArgumentException for
    // an unsupported kind.
    void AddContainer(QObject* container);

    void Apply(const TUser& user);
    // What Apply would show: item or container → visible.
    QHash<QObject*, bool> VisibilityMap(const TUser& user) const;
    static bool IsAllowed(const TMenuPermissionBinding& binding, const TUser& user);

    const QList<TMenuPermissionBinding>& Bindings() const { return FBindings; }
    const QList<QObject*>& Containers() const { return FContainers; }

    // Actions, menus, ribbon buttons and controls (any widget).
    static bool IsSupportedItem(const QObject* item);
    // Submenus, ribbon groups and ribbon tabs.
    static bool IsSupportedContainer(const QObject* container);
    static bool IsItemVisible(const QObject* item);
    static void SetItemVisible(QObject* item, bool visible);

private:
    int IndexOf(const QObject* item) const;
    void Forget(QObject* object);
    void Watch(QObject* object);
    bool ContainerVisible(QObject* c, const TUser& user, const QHash<QObject*, bool>& allowed,
                          QHash<QObject*, bool>& map) const;

    QList<TMenuPermissionBinding> FBindings;
    QList<QObject*> FContainers;
};
