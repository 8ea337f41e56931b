#include "core/uDbApplicationLock.h"

#include "core/uDataModule.h"
#include "core/uSqlDialect.h"

QString SqlServerApplicationLockSql(TAppLockOwner owner, int timeoutMs)
{
    const QString ownerName = owner == TAppLockOwner::Transaction ? QStringLiteral("Transaction") : QStringLiteral("Session");
    return QStringLiteral("DECLARE @wynik INT; EXEC @wynik = sp_getapplock @Resource = :zasob, @LockMode = 'Exclusive', "
                          "@LockOwner = '%1', @LockTimeout = %2; SELECT @wynik AS wynik")
        .arg(ownerName)
        .arg(qMax(0, timeoutMs));
}

int TakeApplicationLock(TdmDatabase& db, const QString& resource, TAppLockOwner owner, int timeoutMs)
{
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
    RaiseDatabaseError(EDatabaseError(QStringLiteral("Serwer SQL nie zwrócił wyniku blokady (sp_getapplock)."), sql));
}

QString CompanyDataBusyMessage()
{
    return QStringLiteral("Dane kadrowo-płacowe zapisuje teraz inny użytkownik i nie skończył w ciągu minuty. Zapisz "
                          "zmianę ponownie za chwilę.");
}

QString CompanyDataLockRefusal(int code)
{
    switch (code) {
    case 0:
    case 1:
        return {};
    case -1:
        return CompanyDataBusyMessage();
    case -3:
        return QStringLiteral("Serwer bazy danych przerwał zapis, bo zderzył się on z zapisem innego użytkownika w tej "
                              "samej chwili (zakleszczenie). Nic nie zostało zapisane - zapisz zmianę ponownie.");
    default:
        return QStringLiteral("Serwer bazy danych odmówił blokady zapisu danych kadrowo-płacowych (kod %1). Nic nie "
                              "zostało zapisane - zapisz zmianę ponownie, a jeśli błąd się powtórzy, powiadom "
                              "administratora bazy danych.")
            .arg(code);
    }
}
