#pragma once
// Changes the program itself made to stored data (a recalculation after an
// absence, an approval, an import, a bill saved in another window), so that
// every open window showing those figures reads them again, as it does after
// its own saves. Windows listen for the kinds they show; a destroyed window
// drops out by itself.
//
// A notice is delivered after the writing command has returned, from the
// event loop, never inside the writer's call: the writer's window answers at
// once, and a listener hears all the notices of one command as one (their
// kinds joined), so it reloads once. A listener whose window is not visible
// (a tab behind another, a hidden page) is only marked out of date and reads
// its data when it is shown. A listener that fails says so in its own window;
// the others hear the notice all the same. While a long write is open (the
// progress window) nothing is delivered: a listener would read figures the
// write may still roll back.
//
// The notice only keeps the screens of this program current: a second
// workstation's writes never reach it, so a command that writes a file, sends,
// prints or pays still reads its data when the clerk presses the button.

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QWidget>

#include <functional>
#include <initializer_list>

enum class TAppDataKind {
    adkPayrolls,    // payroll lists and their items (also PPK contributions, sums, statuses)
    adkAbsences,    // absences and sick-leave certificates
    adkBills,       // bills of civil contracts
    adkTransfers,   // bank transfers (drafts created, edited, cancelled, exported)
    adkPayer,       // the payer's settings: payer kind, ZUS and tax accounts, owner
    adkEmployment,  // employment contracts and their changes
    adkPersons,     // the register of persons and their statements (PIT-2, insurance title)
    adkContracts,   // civil-law contracts
    adkBonuses,     // bonus types and grants, jubilee awards and seniority
    adkDeductions,  // deduction titles
    adkWorkTime,    // schedules, work records and night time
    adkPpk,         // PPK settings and members
    adkLeave,       // leave entitlement adjustments
    adkRegistrations,  // ZUS registrations filed or unfiled
};

// A set of kinds: one write often changes several (an absence recalculates
// draft lists), and a window that shows several hears such a write once.
class TAppDataKinds {
public:
    constexpr TAppDataKinds() = default;
    constexpr TAppDataKinds(TAppDataKind kind) : FBits(Bit(kind)) {}
    constexpr TAppDataKinds(std::initializer_list<TAppDataKind> kinds)
    {
        for (TAppDataKind k : kinds)
            FBits |= Bit(k);
    }
    constexpr bool Has(TAppDataKind kind) const { return (FBits & Bit(kind)) != 0; }
    constexpr bool Meets(TAppDataKinds other) const { return (FBits & other.FBits) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TAppDataKinds operator|(TAppDataKinds other) const { return FromBits(FBits | other.FBits); }
    constexpr bool operator==(const TAppDataKinds&) const = default;

private:
    static constexpr quint32 Bit(TAppDataKind kind) { return quint32(1) << static_cast<int>(kind); }
    static constexpr TAppDataKinds FromBits(quint32 bits)
    {
        TAppDataKinds k;
        k.FBits = bits;
        return k;
    }
    quint32 FBits = 0;
};

// The records of one sort (persons, payroll lists, months) a write changed:
// a few named, or any of them (the writer does not know, or they are more
// than a window would follow one by one). Default: any.
template <typename TKey>
class TAppDataKeys {
public:
    // Past this many keys a window reads its whole load anyway.
    static constexpr int Limit = 256;

    TAppDataKeys() = default;
    static TAppDataKeys Of(const QSet<TKey>& keys)
    {
        TAppDataKeys k;
        k.FAny = keys.size() > Limit;
        if (!k.FAny)
            k.FKeys = keys;
        return k;
    }
    static TAppDataKeys Of(const QList<TKey>& keys) { return Of(QSet<TKey>(keys.cbegin(), keys.cend())); }
    static TAppDataKeys Of(std::initializer_list<TKey> keys) { return Of(QSet<TKey>(keys)); }

    bool IsAny() const { return FAny; }
    // Named keys only; empty when any.
    const QSet<TKey>& Keys() const { return FKeys; }
    // Whether the change may have touched the key.
    bool Has(const TKey& key) const { return FAny || FKeys.contains(key); }
    // The keys of both changes; any once either is any or they grow past the limit.
    TAppDataKeys Joined(const TAppDataKeys& other) const
    {
        if (FAny || other.FAny)
            return {};
        return Of(FKeys | other.FKeys);
    }
    bool operator==(const TAppDataKeys&) const = default;

private:
    bool FAny = true;
    QSet<TKey> FKeys;
};

using TAppDataIds = TAppDataKeys<qint32>;
using TAppDataMonths = TAppDataKeys<QDate>;  // first days of months

struct TAppDataChange {
    TAppDataChange() = default;
    TAppDataChange(TAppDataKind kind, qint64 id = 0, const QDate& date = QDate(), TAppDataKinds also = {})
        : Kind(kind), Id(id), Date(date), Also(also)
    {
    }

    TAppDataKind Kind = TAppDataKind::adkPayrolls;  // the kind of the record named by Id and Date
    qint64 Id = 0;  // the record changed, 0 when several or unknown
    QDate Date;     // the date the record is listed by (a bill's payment day), when known
    TAppDataKinds Also;  // further kinds the same write changed (draft lists it recalculated)

    // What the writer knows it changed, each a bound on all of the change:
    // every record it changed, of whatever kind, belongs to one of Persons,
    // every payroll item or list it changed is on one of Payrolls, and every
    // dated record it changed falls in one of Months (a list by its month and
    // by its pay day's month). A window follows the bound it can: it reads
    // again only the rows of those keys, and all of its load when the bound
    // it needs is any.
    TAppDataIds Persons;
    TAppDataIds Payrolls;
    TAppDataMonths Months;

    TAppDataKinds Kinds() const { return Also | Kind; }
    // Named no key at all: every window showing its kinds reads its whole load.
    bool IsWide() const { return Persons.IsAny() && Payrolls.IsAny() && Months.IsAny(); }
};

// The first day of the date's month, as Months holds it.
inline QDate AppDataMonth(const QDate& day) { return day.isValid() ? QDate(day.year(), day.month(), 1) : QDate(); }

using TAppDataChangeHandler = std::function<void(const TAppDataChange&)>;

// One handler per owner: a second call for the same owner replaces the first
// for the kinds it names and keeps the others. A handler listening to several
// kinds is called once for a change that touches more than one of them.
// The handler runs while `shownBy` is visible (by default the owner, when it
// is a widget); while it is not, it waits until it is shown.
void AddDataChangeListener(QObject* owner, TAppDataKinds kinds, TAppDataChangeHandler handler,
                           QWidget* shownBy = nullptr);
// Tells the handlers listening to any of the change's kinds, except the one of
// `sender` (which already shows what it changed), once the current command
// has returned to the event loop.
void NotifyDataChanged(const TAppDataChange& change, const QObject* sender = nullptr);
// Delivers the notices waiting for the event loop now, to the listeners that
// are visible; the event loop calls it, and a caller that must see the other
// windows current before it goes on may too.
void DeliverDataChanges();
// Queues the delivery of the notices that wait (the end of a long write).
void QueueDataChangeDelivery();
// True while a notice waits for a listener (a hidden one counts too).
bool DataChangesPending();
// The change a listener hears for two notices of one command (or for all a
// hidden window missed): the kinds of both; the record named only when both
// name the same one; the keys of both, any when either names none.
TAppDataChange MergeDataChanges(const TAppDataChange& first, const TAppDataChange& second);
// A change of these kinds naming no record and no key; the first kind of the
// set names it, Kinds() gives all of them.
inline TAppDataChange DataChangeOf(TAppDataKinds kinds)
{
    TAppDataChange change;
    for (int k = 0; k <= static_cast<int>(TAppDataKind::adkRegistrations); ++k)
        if (kinds.Has(static_cast<TAppDataKind>(k))) {
            change.Kind = static_cast<TAppDataKind>(k);
            break;
        }
    change.Also = kinds;
    return change;
}
inline void NotifyDataChanged(TAppDataKinds kinds, const QObject* sender = nullptr)
{
    NotifyDataChanged(DataChangeOf(kinds), sender);
}
inline void NotifyDataChanged(TAppDataKind kind, const QObject* sender = nullptr)
{
    NotifyDataChanged(TAppDataChange(kind), sender);
}
