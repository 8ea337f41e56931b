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
#include <QObject>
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

    TAppDataKinds Kinds() const { return Also | Kind; }
};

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
// The change a listener hears for two notices of one command: the kinds of
// both; the record named only when both name the same one.
TAppDataChange MergeDataChanges(const TAppDataChange& first, const TAppDataChange& second);
inline void NotifyDataChanged(TAppDataKinds kinds, const QObject* sender = nullptr)
{
    // The first kind of the set names the change; Kinds() gives all of them.
    TAppDataChange change;
    for (int k = 0; k <= static_cast<int>(TAppDataKind::adkRegistrations); ++k)
        if (kinds.Has(static_cast<TAppDataKind>(k))) {
            change.Kind = static_cast<TAppDataKind>(k);
            break;
        }
    change.Also = kinds;
    NotifyDataChanged(change, sender);
}
inline void NotifyDataChanged(TAppDataKind kind, const QObject* sender = nullptr)
{
    NotifyDataChanged(TAppDataChange(kind), sender);
}
