#pragma once
// Application locks of SQL Server (sp_getapplock): the way two workstations
// on a shared server take turns at a write that SQLite serialises by its file
// lock (BEGIN IMMEDIATE). A lock owned by the transaction is released by its
// commit or rollback; one owned by the session lasts until it is released or
// the connection ends.
//
// The batch sets no session option: SET NOCOUNT ON would outlive it on the
// connection and silence the rows-affected counts every version check and
// approval relies on. The result code is read from the first result set that
// has a row, whatever counts come before it.

#include "core/uDataModule.h"

#include <QString>

enum class TAppLockOwner { Transaction, Session };

// The batch taking an exclusive lock of the resource bound as :zasob; its one
// row, column "wynik", is sp_getapplock's code (0 or 1 granted, -1 timed out,
// -2 cancelled, -3 chosen as a deadlock victim, -999 a wrong call).
QString SqlServerApplicationLockSql(TAppLockOwner owner, int timeoutMs);

// Takes the lock on SQL Server and returns the code; on any other database
// nothing is run and 0 is returned. An owner Transaction needs an open
// transaction.
int TakeApplicationLock(TdmDatabase& db, const QString& resource, TAppLockOwner owner, int timeoutMs);

// The resource every write of the payroll and contract data takes, so that
// the checks a write makes (draft lists, approved results, same-month bills)
// see a state no other workstation changes before the commit. One lock for
// the database: a write often learns its company only by reading, and the
// reads must come after the lock.
inline constexpr char16_t CompanyDataLockResource[] = u"Qir_kadry_place";
// How long a write waits for another workstation's write to end.
inline constexpr int CompanyDataLockTimeoutMs = 60000;
// The refusal when that wait ends without the lock.
QString CompanyDataBusyMessage();
// The refusal of a write whose lock sp_getapplock did not grant, by its code:
// the busy message only for a wait that ran out, a sentence of its own for a
// deadlock and for any other failure of the lock. Empty for a granted lock.
QString CompanyDataLockRefusal(int code);
// The same sentences for the lock of other data: `busy` for a wait that ran
// out, `data` names what was to be written ("danych kadrowo-płacowych"),
// `again` says what to do ("zapisz zmianę ponownie").
QString ApplicationLockRefusal(int code, const QString& busy, const QString& data, const QString& again);

// Runs `work` in a transaction of the connection (joining one already open)
// that first takes the write lock of the payroll and contract data, so the
// checks `work` makes before it writes see what other workstations committed
// and nothing they write until the commit. A lock not granted raises TError
// with its refusal, before anything is read.
template <typename TError, typename TWork>
void RunUnderCompanyDataLock(TdmDatabase& db, TWork&& work)
{
    db.RunInTransaction([&] {
        const QString refusal = CompanyDataLockRefusal(TakeApplicationLock(
            db, QString::fromUtf16(CompanyDataLockResource), TAppLockOwner::Transaction, CompanyDataLockTimeoutMs));
        if (!refusal.isEmpty())
            throw TError(refusal);
        work();
    });
}
