#pragma once
// A list of handlers kept per owner object, for program-wide changes (window
// scale, theme) that open windows follow. One handler per owner; a destroyed
// owner drops out by itself, so a window need not unregister on close.

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class TAppListeners {
public:
    // Adds the handler unless the owner already has one (the first stays).
    // A null owner or an empty handler is ignored.
    void Add(QObject* owner, std::function<void()> handler)
    {
        if (!owner || !handler)
            return;
        for (auto it = FList.begin(); it != FList.end();) {
            if (!it->owner)
                it = FList.erase(it);
            else if (it->owner == owner)
                return;
            else
                ++it;
        }
        FList.push_back({QPointer<QObject>(owner), std::move(handler)});
    }

    // Drops the owner's handler, and those of destroyed owners.
    void Remove(QObject* owner)
    {
        for (auto it = FList.begin(); it != FList.end();) {
            if (!it->owner || it->owner == owner)
                it = FList.erase(it);
            else
                ++it;
        }
    }

    // Calls the handler of every living owner, in the order they were added.
    void Notify() const
    {
        // A copy: a handler may add or remove listeners.
        const std::vector<TEntry> copy = FList;
        for (const TEntry& e : copy)
            if (e.owner && e.handler)
                e.handler();
    }

    // Handlers whose owner still lives.
    int Count() const
    {
        int n = 0;
        for (const TEntry& e : FList)
            if (e.owner)
                ++n;
        return n;
    }

private:
    struct TEntry {
        QPointer<QObject> owner;
        std::function<void()> handler;
    };
    std::vector<TEntry> FList;
};
