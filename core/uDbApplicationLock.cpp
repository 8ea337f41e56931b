/*
 * Builds the SQL Server batch that asks for an exclusive application lock, runs it and turns its
 * result code into a Polish refusal. The code from TakeApplicationLock is meant to go through
 * CompanyDataLockRefusal or ApplicationLockRefusal, where an empty text means the write may go on.
 * Nothing is kept between calls.
 */
#include "core/uDbApplicationLock.h"

#include "core/uDataModule.h"
#include "core/uSqlDialect.h"

QString SqlServerApplicationLockSql(TAppLockOwner owner, int timeoutMs)
{
    const QString ownerName = owner == TAppLockOwner::Transaction ? QStringLiteral("Transaction") : QStringLiteral("Session");
    // The owner and the timeout are put into the text, while the resource stays a bound parameter.
    // A negative timeout becomes 0, which means no waiting, because sp_getapplock takes -1 as a
    // wait without end.
    return QStringLiteral("DECLARE @wynik INT; EXEC @wynik = sp_getapplock @Resource = :zasob, @LockMode = 'Exclusive', "
                          "@LockOwner = '%1', @LockTimeout = %2; SELECT @wynik AS wynik")
        .arg(ownerName)
        .arg(qMax(0, timeoutMs));
}

int TakeApplicationLock(TdmDatabase& db, const QString& resource, TAppLockOwner owner, int timeoutMs)
{
    // 0 is also the code of a lock granted at once, so callers need no branch of their own for
    // other databases.
    if (!IsSqlServer(db))
        return 0;
    const QString sql = SqlServerApplicationLockSql(owner, timeoutMs);
    QSqlQuery query = db.OpenQuery(sql, {{QStringLiteral("zasob"), resource}});
    // Without SET NOCOUNT the driver may first report counts of the batch's
    // inner statements: skip to the result that has the row.
    for (;;) {
        if (query.isSelect() && query.next())
            return query.value(0).toInt();
        if (!query.nextResult())
            break;
    }
    // Reached when no result set held a row; the statement goes along with the error.
    RaiseDatabaseError(EDatabaseError(QStringLiteral("Serwer SQL nie zwrócił wyniku blokady (sp_getapplock)."), sql));
}

QString CompanyDataBusyMessage()
{
    return QStringLiteral("Dane kadrowo-płacowe zapisuje teraz inny użytkownik i nie skończył w ciągu minuty. Zapisz "
                          "zmianę ponownie za chwilę.");
}

QString ApplicationLockRefusal(int code, const QString& busy, const QString& data, const QString& again)
{
    switch (code) {
    case 0:
    case 1:
        // 1 is a lock granted after waiting, as good as 0.
        return {};
    case -1:
        return busy;
    case -3:
        return QStringLiteral("Serwer bazy danych przerwał zapis, bo zderzył się on z zapisem innego użytkownika w tej "
                              "samej chwili (zakleszczenie). Nic nie zostało zapisane - %1.")
            .arg(again);
    // Takes -2, -999 and any other code; the number is shown in the sentence.
    default:
        return QStringLiteral("Serwer bazy danych odmówił blokady zapisu %1 (kod %2). Nic nie zostało zapisane - %3, a "
                              "jeśli błąd się powtórzy, powiadom administratora bazy danych.")
            .arg(data)
            .arg(code)
            .arg(again);
    }
}

QString CompanyDataLockRefusal(int code)
{
    return ApplicationLockRefusal(code, CompanyDataBusyMessage(), QStringLiteral("danych kadrowo-płacowych"),
                                  QStringLiteral("zapisz zmianę ponownie"));
}
