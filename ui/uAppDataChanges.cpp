#include "ui/uAppDataChanges.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace {
struct TEntry {
    QPointer<QObject> Owner;
    // The widget whose visibility decides when the handler runs; null for
    // an owner that is no widget (it hears every notice at once).
    QPointer<QWidget> ShownBy;
    TAppDataKinds Kinds;
    // Shared, so that a handler replaced or dropped while a notice runs
    // stays alive until the call that is running it returns.
    std::shared_ptr<TAppDataChangeHandler> Handler;
    // What the handler has not heard yet, all notices since the last call
    // joined into one. Shared with the copies a delivery walks over.
    std::shared_ptr<std::optional<TAppDataChange>> Pending = std::make_shared<std::optional<TAppDataChange>>();
};

std::vector<TEntry>& Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}

bool DeliveryQueued = false;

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

// The entry as it stands now (a handler may have closed its owner, or the
// owner may have given some kinds to another handler, meanwhile).
const TEntry* Live(const TEntry& e)
{
    for (const TEntry& now : Entries())
        if (now.Handler == e.Handler && now.Owner)
            return &now;
    return nullptr;
}
bool IsCurrent(const TEntry& e) { return Live(e) != nullptr; }

// A listener's failure belongs to its own window: the write that sent the
// notice went through, and the clerk learns there which window is behind.
void ReportFailure(QObject* owner, const QString& message)
{
    auto* form = qobject_cast<TAppCodeForm*>(owner);
    const QString title = form ? form->windowTitle() : QString();
    LogError(QStringLiteral("Odczyt zmian zapisanych w innym oknie%1: %2")
                 .arg(title.isEmpty() ? QString() : QStringLiteral(" (okno „%1”)").arg(title), message));
    const QString text =
        QStringLiteral("Nie odczytano zmian zapisanych w innym oknie: %1 Zamknij to okno i otwórz je ponownie.")
            .arg(message);
    if (form)
        form->SetStatus(text, true);
    else if (qobject_cast<QWidget*>(owner))
        ShowError(text);
}

void Call(const TEntry& e)
{
    if (!e.Pending->has_value())
        return;
    const TAppDataChange change = **e.Pending;
    e.Pending->reset();
    // Kinds the owner has since given to another handler are not this one's.
    const TEntry* live = Live(e);
    if (!live || !live->Kinds.Meets(change.Kinds()))
        return;
    try {
        (*e.Handler)(change);
    } catch (const std::exception& error) {
        ReportFailure(e.Owner, ExceptionMessage(error));
    } catch (...) {
        ReportFailure(e.Owner, QStringLiteral("nieznany błąd."));
    }
}

void QueueDelivery();

// Delivers the notices of a listener that waited while hidden once its
// widget is shown, before it paints: the clerk never sees the old figures.
class TShowWatch : public QObject {
public:
    static TShowWatch& Instance()
    {
        static TShowWatch* watch = new TShowWatch;
        return *watch;
    }
    void Watch(QWidget* widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (TAppProgress::IsRunning()) {
            QueueDelivery();
            return false;
        }
        Prune();
        const std::vector<TEntry> copy = Entries();
        for (const TEntry& e : copy)
            if (e.ShownBy == watched && e.Owner && e.Pending->has_value() && IsCurrent(e))
                Call(e);
        return false;
    }
};

void QueueDelivery()
{
    if (DeliveryQueued)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        DeliverDataChanges();
        return;
    }
    DeliveryQueued = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            DeliveryQueued = false;
            DeliverDataChanges();
        },
        Qt::QueuedConnection);
}
}  // namespace

void AddDataChangeListener(QObject* owner, TAppDataKinds kinds, TAppDataChangeHandler handler, QWidget* shownBy)
{
    if (!owner || !handler || kinds.IsEmpty())
        return;
    // The owner's earlier handler keeps only the kinds the new one does not take.
    for (TEntry& e : Entries())
        if (e.Owner == owner)
            e.Kinds = Without(e.Kinds, kinds);
    Prune();
    TEntry entry;
    entry.Owner = owner;
    entry.ShownBy = shownBy ? shownBy : qobject_cast<QWidget*>(owner);
    entry.Kinds = kinds;
    entry.Handler = std::make_shared<TAppDataChangeHandler>(std::move(handler));
    Entries().push_back(std::move(entry));
}

TAppDataChange MergeDataChanges(const TAppDataChange& first, const TAppDataChange& second)
{
    TAppDataChange merged = first;
    merged.Also = first.Kinds() | second.Kinds();
    if (first.Kind != second.Kind || first.Id != second.Id || first.Date != second.Date) {
        merged.Id = 0;
        merged.Date = QDate();
    }
    merged.Persons = first.Persons.Joined(second.Persons);
    merged.Payrolls = first.Payrolls.Joined(second.Payrolls);
    merged.Months = first.Months.Joined(second.Months);
    return merged;
}

void NotifyDataChanged(const TAppDataChange& change, const QObject* sender)
{
    Prune();
    const TAppDataKinds kinds = change.Kinds();
    bool anyone = false;
    for (TEntry& e : Entries()) {
        if (!e.Owner || e.Owner == sender || !e.Kinds.Meets(kinds))
            continue;
        *e.Pending = e.Pending->has_value() ? MergeDataChanges(**e.Pending, change) : change;
        anyone = true;
    }
    if (anyone)
        QueueDelivery();
}

void DeliverDataChanges()
{
    // The open write may still roll back what a listener would read; its end
    // delivers (see TAppProgress).
    if (TAppProgress::IsRunning())
        return;
    Prune();
    // A copy: a handler may open or close windows, or listen anew.
    const std::vector<TEntry> copy = Entries();
    for (const TEntry& e : copy) {
        if (!e.Owner || !e.Pending->has_value())
            continue;
        // A handler may have closed this owner or replaced its handler meanwhile.
        if (!IsCurrent(e))
            continue;
        if (e.ShownBy && !e.ShownBy->isVisible()) {
            TShowWatch::Instance().Watch(e.ShownBy);
            continue;
        }
        Call(e);
    }
}

bool DataChangesPending()
{
    Prune();
    for (const TEntry& e : Entries())
        if (e.Pending->has_value())
            return true;
    return false;
}

void QueueDataChangeDelivery()
{
    Prune();
    for (const TEntry& e : Entries())
        if (e.Pending->has_value()) {
            QueueDelivery();
            return;
        }
}
