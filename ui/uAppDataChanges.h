#pragma once
// Changes the program itself made to stored data (a recalculation after an
// absence, an approval, an import, a bill saved in another window), so that
// every open window showing those figures reads them again, as it does after
// its own saves. Windows listen for the kinds they show; a destroyed window
// drops out by itself.

#include <QDate>
#include <QObject>

#include <functional>

enum class TAppDataKind {
    adkPayrolls,  // payroll lists and their items (also PPK contributions, sums, statuses)
    adkAbsences,  // absences and sick-leave certificates
    adkBills,     // bills of civil contracts
};

struct TAppDataChange {
    TAppDataKind Kind = TAppDataKind::adkPayrolls;
    qint64 Id = 0;  // the record changed, 0 when several or unknown
    QDate Date;     // the date the record is listed by (a bill's payment day), when known
};

using TAppDataChangeHandler = std::function<void(const TAppDataChange&)>;

// One handler per owner and kind; a second for the same pair replaces the first.
void AddDataChangeListener(QObject* owner, TAppDataKind kind, TAppDataChangeHandler handler);
// Calls the handlers of the kind, except the one of `sender` (which already
// shows what it changed).
void NotifyDataChanged(const TAppDataChange& change, const QObject* sender = nullptr);
inline void NotifyDataChanged(TAppDataKind kind, const QObject* sender = nullptr)
{
    NotifyDataChanged(TAppDataChange{kind, 0, QDate()}, sender);
}
