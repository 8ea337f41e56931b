#include "ui/uAppDataChanges.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace {
struct TEntry {
    QPointer<QObject> Owner;
    TAppDataKinds Kinds;
    // Shared, so that a handler replaced or dropped while a notice runs
    // stays alive until the call that is running it returns.
    std::shared_ptr<TAppDataChangeHandler> Handler;
};

std::vector<TEntry>& Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}

void Prune()
{
    auto& list = Entries();
    std::erase_if(list, [](const TEntry& e) { return !e.Owner || e.Kinds.IsEmpty(); });
}

TAppDataKinds Without(TAppDataKinds kinds, TAppDataKinds removed)
{
    TAppDataKinds rest;
    for (int k = 0; k <= static_cast<int>(TAppDataKind::adkRegistrations); ++k) {
        const auto kind = static_cast<TAppDataKind>(k);
        if (kinds.Has(kind) && !removed.Has(kind))
            rest = rest | kind;
    }
    return rest;
}
}  // namespace

void AddDataChangeListener(QObject* owner, TAppDataKinds kinds, TAppDataChangeHandler handler)
{
    if (!owner || !handler || kinds.IsEmpty())
        return;
    // The owner's earlier handler keeps only the kinds the new one does not take.
    for (TEntry& e : Entries())
        if (e.Owner == owner)
            e.Kinds = Without(e.Kinds, kinds);
    Prune();
    Entries().push_back(
        {QPointer<QObject>(owner), kinds, std::make_shared<TAppDataChangeHandler>(std::move(handler))});
}

void NotifyDataChanged(const TAppDataChange& change, const QObject* sender)
{
    Prune();
    const TAppDataKinds kinds = change.Kinds();
    // A copy: a handler may open or close windows, or listen anew.
    const std::vector<TEntry> copy = Entries();
    for (const TEntry& e : copy) {
        if (!e.Owner || e.Owner == sender || !e.Kinds.Meets(kinds))
            continue;
        // A handler may have closed this owner or replaced its handler meanwhile.
        bool current = false;
        for (const TEntry& now : Entries())
            if (now.Handler == e.Handler && now.Owner && now.Kinds.Meets(kinds))
                current = true;
        if (current)
            (*e.Handler)(change);
    }
}
