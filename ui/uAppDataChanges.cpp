#include "ui/uAppDataChanges.h"

#include <QPointer>

#include <vector>

namespace {
struct TEntry {
    QPointer<QObject> Owner;
    TAppDataKind Kind;
    TAppDataChangeHandler Handler;
};

std::vector<TEntry>& Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}

void Prune()
{
    auto& list = Entries();
    std::erase_if(list, [](const TEntry& e) { return !e.Owner; });
}
}  // namespace

void AddDataChangeListener(QObject* owner, TAppDataKind kind, TAppDataChangeHandler handler)
{
    if (!owner || !handler)
        return;
    Prune();
    for (TEntry& e : Entries())
        if (e.Owner == owner && e.Kind == kind) {
            e.Handler = std::move(handler);
            return;
        }
    Entries().push_back({QPointer<QObject>(owner), kind, std::move(handler)});
}

void NotifyDataChanged(const TAppDataChange& change, const QObject* sender)
{
    Prune();
    // A copy: a handler may open or close windows.
    const std::vector<TEntry> copy = Entries();
    for (const TEntry& e : copy)
        if (e.Owner && e.Owner != sender && e.Kind == change.Kind && e.Handler)
            e.Handler(change);
}
