/*
 * Keeps list files, checks and download sessions in three tables, through statements with named
 * parameters. Two migration steps create the tables, and their column names and widths are what
 * the readers and inserts below rely on. Each Read function turns a row of a SELECT * into a
 * struct, so a new column has to be added to the step, the insert and the reader together. Finders
 * return false and leave the caller's struct alone when no row matches. StartDownload, SaveCheck
 * and RegisterFile also write back what the database assigned or the clock filled in. The schema
 * must exist before the other calls.
 */
#include "transfers/uWhiteListRepository.h"

#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"
#include "core/uDbMigrator.h"
#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "core/uSqlDialect.h"

namespace {

// The steps are registered under this key and CreateSchema asks for them by it. If the two
// differed, the migration would not find the steps.
const QString ModuleName = QStringLiteral("BialaLista");

// The one gate for the constructor, the first migration step and IsSupportedProvider. A further
// kind added here would also get the LIMIT syntax, since First and GetFiles only tell SQL Server
// from the rest.
bool IsSupported(TDbKind kind) { return kind == TDbKind::SqlServer || kind == TDbKind::SQLite; }

QString UnsupportedMessage(const QString& provider)
{
    return QStringLiteral("Biała lista jest obsługiwana w bazach SQL Server i SQLite (wybrano: %1).").arg(provider);
}

// Day columns hold the whole day; a null day is NULL.
QVariant DayValue(const QDate& day)
{
    // Inserts and lookups both bind a day as its midnight, so 5 March is 5 March 00:00:00 on both
    // sides and plain equality finds the row. The null case keeps the QDateTime type, so the
    // parameter is a typed NULL.
    return day.isValid() ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>());
}

QDate DayOf(const TDbRow& row, QStringView column) { return row.DateTime(column).date(); }

// The fallback is the local clock of this workstation, not the database server's, so times written
// by different stations are only as comparable as their clocks.
QDateTime NowOr(const QDateTime& time) { return time.isValid() ? time : QDateTime::currentDateTime(); }

}  // namespace

void RegisterWhiteListSchemaSteps(TDbMigrator& migrator)
{
    // Only pending steps are run, so a later change to these tables belongs in a new step with the
    // next number; a database that has passed this one would not see an edit here.
    migrator.AddProc(ModuleName, 1, QStringLiteral("Biała lista - pliki płaskie i sprawdzenia"), [](TdmDatabase& db) {
        // The migrator can run without a repository, so the constructor's check does not cover
        // this path. It comes before the first CREATE TABLE, so an unsupported database gets no
        // table.
        if (!IsSupported(db.Kind()))
            throw EWhiteListError(UnsupportedMessage(DatabaseTypeName(db.Dialect())));
        const QString id = SqlIdentityColumn(db), time = SqlDateTimeType(db), integer = SqlIntType(db);
        // The unique day is what RegisterFile depends on: of two stations inserting the same day,
        // the second gets a database error and then reads the first one's row. The hash column
        // takes 128 characters, the length of a SHA-512 in hex.
        db.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_plik (id ") + id + QStringLiteral(", data_pliku ") + time
                   + QStringLiteral(" NOT NULL, liczba_transformacji ") + integer
                   + QStringLiteral(" NOT NULL, liczba_czynnych ") + integer
                   + QStringLiteral(" NOT NULL, liczba_zwolnionych ") + integer
                   + QStringLiteral(" NOT NULL, liczba_masek ") + integer + QStringLiteral(" NOT NULL, skrot_pliku ")
                   + SqlStringType(db, 128) + QStringLiteral(" NULL, data_pobrania ") + time
                   + QStringLiteral(" NOT NULL, pobral ") + SqlStringType(db, 100) + QStringLiteral(" NULL, stanowisko ")
                   + SqlStringType(db, 100)
                   + QStringLiteral(" NULL, CONSTRAINT uq_biala_lista_plik_data UNIQUE (data_pliku))"));
        // A NULL rachunek marks a check of the NIP alone, which FindLastCheck looks for with IS
        // NULL. The range 1 to 3 must cover what WhiteListResultCode returns, or SaveCheck's
        // insert would be refused.
        db.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_sprawdzenie (id ") + id + QStringLiteral(", nip ")
                   + SqlStringType(db, 10) + QStringLiteral(" NOT NULL, rachunek ") + SqlStringType(db, 26)
                   + QStringLiteral(" NULL, data_wykazu ") + time + QStringLiteral(" NOT NULL, wynik ")
                   + SqlSmallIntType(db) + QStringLiteral(" NOT NULL, maska ") + SqlStringType(db, 26)
                   + QStringLiteral(" NULL, skrot ") + SqlStringType(db, 128) + QStringLiteral(" NOT NULL, czas_sprawdzenia ")
                   + time + QStringLiteral(" NOT NULL, uzytkownik ") + SqlStringType(db, 100)
                   + QStringLiteral(" NULL, dokument ") + SqlStringType(db, 100)
                   + QStringLiteral(" NULL, CONSTRAINT ck_biala_lista_sprawdzenie_wynik CHECK (wynik BETWEEN 1 AND 3))"));
        // Equality on nip comes first and the time second, which fits FindLastCheck and GetChecks
        // with a NIP: rows of one NIP lie together in time order.
        db.ExecSQL(QStringLiteral(
            "CREATE INDEX ix_biala_lista_sprawdzenie_nip ON biala_lista_sprawdzenie (nip, czas_sprawdzenia)"));
        // For GetChecks without a NIP, where the index above cannot narrow the search by time.
        db.ExecSQL(
            QStringLiteral("CREATE INDEX ix_biala_lista_sprawdzenie_czas ON biala_lista_sprawdzenie (czas_sprawdzenia)"));
    });
    migrator.AddProc(ModuleName, 2, QStringLiteral("Biała lista - sesje pobierania wykazu"), [](TdmDatabase& db) {
        const QString time = SqlDateTimeType(db);
        // data_pliku is not unique here, unlike in biala_lista_plik: a day may have many sessions,
        // for example a failed one and its repeat. zakonczono stays NULL until FinishDownload
        // fills it in.
        db.ExecSQL(QStringLiteral("CREATE TABLE biala_lista_pobieranie (id ") + SqlIdentityColumn(db)
                   + QStringLiteral(", data_pliku ") + time + QStringLiteral(" NOT NULL, rozpoczeto ") + time
                   + QStringLiteral(" NOT NULL, zakonczono ") + time + QStringLiteral(" NULL, stanowisko ")
                   + SqlStringType(db, 100) + QStringLiteral(" NULL, uzytkownik ") + SqlStringType(db, 100)
                   + QStringLiteral(" NULL, stan ") + SqlSmallIntType(db) + QStringLiteral(" NOT NULL, komunikat ")
                   + SqlStringType(db, 500)
                   + QStringLiteral(" NULL, CONSTRAINT ck_biala_lista_pobieranie_stan CHECK (stan BETWEEN 0 AND 4))"));
        // Matches FindRunningDownload, which fixes the day, bounds the start time and sorts by it.
        db.ExecSQL(
            QStringLiteral("CREATE INDEX ix_biala_lista_pobieranie_data ON biala_lista_pobieranie (data_pliku, rozpoczeto)"));
    });
}

TWhiteListRepository::TWhiteListRepository(TdmDatabase* connection) : FConnection(connection)
{
    // Must precede the dialect check, which already dereferences the connection.
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium białej listy wymaga połączenia z bazą danych."));
    if (!IsSupported(connection->Dialect().Kind))
        throw EWhiteListError(UnsupportedMessage(DatabaseTypeName(connection->Dialect())));
    // Read once here; First and GetFiles choose their row-limit syntax by it.
    FSqlServer = connection->Dialect().Kind == TDbKind::SqlServer;
}

bool TWhiteListRepository::IsSupportedProvider(const QString& provider)
{
    return IsSupported(DbKindOfProvider(provider));
}

bool TWhiteListRepository::SchemaExists()
{
    // Looks for a table of the first step only, so true does not tell whether the second step has
    // run. CreateSchema runs whichever steps are pending.
    return FConnection->Tables().contains(QStringLiteral("biala_lista_sprawdzenie"), Qt::CaseInsensitive);
}

void TWhiteListRepository::CreateSchema()
{
    QString error;
    // The migrator reports failure by its return value and a text; callers of the repository get
    // it as an exception like the other faults.
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EWhiteListError(error);
}

// The newest row only: TOP 1 on SQL Server, LIMIT 1 elsewhere.
QString TWhiteListRepository::First(const QString& select) const
{
    // Skips the 7 characters of "SELECT ", so the text must begin with exactly that: "SELECT *
    // FROM t" becomes "SELECT TOP 1 * FROM t". In the other branch LIMIT goes at the very end, so
    // the ORDER BY must already be in the text.
    if (FSqlServer)
        return QStringLiteral("SELECT TOP 1 ") + select.mid(7);
    return select + QStringLiteral(" LIMIT 1");
}

// ---- Download sessions ---------------------------------------------------------

TWhiteListDownloadSession TWhiteListRepository::ReadSession(const TDbRow& row)
{
    TWhiteListDownloadSession s;
    s.Id = row.Int(u"id");
    s.FileDate = DayOf(row, u"data_pliku");
    s.StartedAt = row.DateTime(u"rozpoczeto");
    // An unfinished session keeps an invalid time here, so callers can test isValid() instead of
    // meeting a made-up end time.
    s.FinishedAt = row.IsNull(u"zakonczono") ? QDateTime() : row.DateTime(u"zakonczono");
    s.Station = row.Text(u"stanowisko");
    s.UserName = row.Text(u"uzytkownik");
    s.State = WhiteListDownloadStateFromCode(row.Int(u"stan"));
    s.Message = row.Text(u"komunikat");
    return s;
}

void TWhiteListRepository::StartDownload(TWhiteListDownloadSession& session)
{
    // The caller's struct is changed along with the row: a reused session loses its old end time
    // and state, and afterwards describes the new row.
    session.StartedAt = NowOr(session.StartedAt);
    session.State = wdsRunning;
    session.FinishedAt = QDateTime();
    // The end time and the message are not in the insert, so they start as NULL.
    // FindRunningDownload requires that NULL end time.
    const TSqlParams params{{QStringLiteral("data_pliku"), DayValue(session.FileDate)},
                            {QStringLiteral("rozpoczeto"), session.StartedAt},
                            {QStringLiteral("stanowisko"), SqlTextOrNull(session.Station)},
                            {QStringLiteral("uzytkownik"), SqlTextOrNull(session.UserName)},
                            {QStringLiteral("stan"), WhiteListDownloadStateCode(wdsRunning)}};
    // The dialect's id fragment has to stand between the column list and VALUES, the place where
    // SQL Server expects its OUTPUT clause. The new id is what FinishDownload needs later.
    session.Id = qint32(FConnection->ExecInsertReturningId(
        QStringLiteral("INSERT INTO biala_lista_pobieranie (data_pliku, rozpoczeto, stanowisko, uzytkownik, stan)")
            + SqlOutputInsertedId(FConnection->Dialect())
            + QStringLiteral(" VALUES (:data_pliku, :rozpoczeto, :stanowisko, :uzytkownik, :stan)"),
        params));
}

void TWhiteListRepository::FinishDownload(qint32 id, TWhiteListDownloadState state, const QString& message,
                                          const QDateTime& finishedAt)
{
    // A row with an end time but a running state would contradict itself: FindRunningDownload
    // would skip it, yet its state would never show how it ended.
    if (state == wdsRunning)
        throw EWhiteListError(QStringLiteral("Zakończone pobieranie wykazu musi mieć stan inny niż \"w toku\"."));
    // The message is cut to the 500 characters of its column, so a long error text cannot make the
    // update itself fail. The WHERE tests only the id, so a second call for the same session
    // replaces the first outcome.
    FConnection->ExecSQL(QStringLiteral("UPDATE biala_lista_pobieranie SET zakonczono = :zakonczono, stan = :stan, "
                                        "komunikat = :komunikat WHERE id = :id"),
                         {{QStringLiteral("zakonczono"), NowOr(finishedAt)},
                          {QStringLiteral("stan"), WhiteListDownloadStateCode(state)},
                          {QStringLiteral("komunikat"), SqlTextOrNull(message.left(500))},
                          {QStringLiteral("id"), id}});
}

bool TWhiteListRepository::FindRunningDownload(const QDate& day, const QDateTime& startedAfter, qint32 excludeId,
                                               TWhiteListDownloadSession& session)
{
    // A very early bound stands in for "any time", which lets one SQL text serve both cases. The
    // year 1900 also fits the range of SQL Server's datetime type.
    const QDateTime after = startedAfter.isValid() ? startedAfter : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    // The literal 0 is the running state and must agree with
    // WhiteListDownloadStateCode(wdsRunning), which StartDownload writes. Excluding an id lets a
    // station insert its own row first and then look for others. The start bound lets a caller
    // pass over old rows that were never finished.
    TDbRow row = FConnection->Select(
        First(QStringLiteral("SELECT * FROM biala_lista_pobieranie WHERE data_pliku = :dzien AND stan = 0 "
                             "AND zakonczono IS NULL AND rozpoczeto >= :po AND id <> :pomin "
                             "ORDER BY rozpoczeto DESC, id DESC")),
        {{QStringLiteral("dzien"), DayValue(day)}, {QStringLiteral("po"), after}, {QStringLiteral("pomin"), excludeId}});
    if (!row.Next())
        return false;
    session = ReadSession(row);
    return true;
}

bool TWhiteListRepository::FindDownload(qint32 id, TWhiteListDownloadSession& session)
{
    // Finds the session in any state, finished or not, unlike FindRunningDownload.
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM biala_lista_pobieranie WHERE id = :id"),
                                     {{QStringLiteral("id"), id}});
    if (!row.Next())
        return false;
    session = ReadSession(row);
    return true;
}

// ---- Files -----------------------------------------------------------------------

TWhiteListFileInfo TWhiteListRepository::ReadFile(const TDbRow& row)
{
    TWhiteListFileInfo info;
    info.Id = row.Int(u"id");
    info.FileDate = DayOf(row, u"data_pliku");
    info.Transformations = row.Int(u"liczba_transformacji");
    info.ActiveCount = row.Int(u"liczba_czynnych");
    info.ExemptCount = row.Int(u"liczba_zwolnionych");
    info.MaskCount = row.Int(u"liczba_masek");
    info.SourceHash = row.Text(u"skrot_pliku");
    info.DownloadedAt = row.DateTime(u"data_pobrania");
    info.DownloadedBy = row.Text(u"pobral");
    info.Station = row.Text(u"stanowisko");
    return info;
}

bool TWhiteListRepository::FindFile(const QDate& day, TWhiteListFileInfo& info)
{
    // The unique constraint allows one row per day at most, so no row limit or order is needed. A
    // null day is bound as NULL, which equals nothing in SQL, so the answer is then false.
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM biala_lista_plik WHERE data_pliku = :dzien"),
                                     {{QStringLiteral("dzien"), DayValue(day)}});
    if (!row.Next())
        return false;
    info = ReadFile(row);
    return true;
}

bool TWhiteListRepository::RegisterFile(TWhiteListFileInfo& info)
{
    // An existing row replaces the caller's values in info. When none is found, info is untouched
    // and still holds what the insert below is to write.
    if (FindFile(info.FileDate, info))
        return false;
    const TSqlParams params{{QStringLiteral("data_pliku"), DayValue(info.FileDate)},
                            {QStringLiteral("liczba_transformacji"), info.Transformations},
                            {QStringLiteral("liczba_czynnych"), info.ActiveCount},
                            {QStringLiteral("liczba_zwolnionych"), info.ExemptCount},
                            {QStringLiteral("liczba_masek"), info.MaskCount},
                            {QStringLiteral("skrot_pliku"), SqlTextOrNull(info.SourceHash)},
                            {QStringLiteral("data_pobrania"), NowOr(info.DownloadedAt)},
                            {QStringLiteral("pobral"), SqlTextOrNull(info.DownloadedBy)},
                            {QStringLiteral("stanowisko"), SqlTextOrNull(info.Station)}};
    // The lookup above and this insert are separate statements, so another station can get in
    // between them. The unique day then rejects this insert, and the catch block tells that case
    // from a real failure by looking for the day again.
    try {
        FConnection->ExecSQL(
            QStringLiteral("INSERT INTO biala_lista_plik (data_pliku, liczba_transformacji, liczba_czynnych, "
                           "liczba_zwolnionych, liczba_masek, skrot_pliku, data_pobrania, pobral, stanowisko) "
                           "VALUES (:data_pliku, :liczba_transformacji, :liczba_czynnych, :liczba_zwolnionych, "
                           ":liczba_masek, :skrot_pliku, :data_pobrania, :pobral, :stanowisko)"),
            params);
    } catch (const EDatabaseError&) {
        // Another workstation registered the day in between: its row stands.
        if (FindFile(info.FileDate, info))
            return false;
        // The day is still absent, so the error was not a duplicate and the caller has to see it.
        throw;
    }
    // Read back because the insert does not return the id; info then also holds the download time
    // as stored.
    FindFile(info.FileDate, info);
    return true;
}

TWhiteListFileInfoArray TWhiteListRepository::GetFiles(int limit)
{
    QString sql = QStringLiteral("SELECT * FROM biala_lista_plik ORDER BY data_pliku DESC");
    // A limit of 0 or less returns every row. With 3 the text becomes "SELECT TOP 3 * FROM ..." or
    // ends in "LIMIT 3"; as in First, mid(7) drops the leading "SELECT ".
    if (limit >= 1)
        sql = FSqlServer ? QStringLiteral("SELECT TOP %1 ").arg(limit) + sql.mid(7)
                         : sql + QStringLiteral(" LIMIT %1").arg(limit);
    TWhiteListFileInfoArray list;
    TDbRow row = FConnection->Select(sql);
    while (row.Next())
        list.append(ReadFile(row));
    return list;
}

// ---- Checks ----------------------------------------------------------------------

TWhiteListCheck TWhiteListRepository::ReadCheck(const TDbRow& row)
{
    TWhiteListCheck c;
    c.Id = row.Int(u"id");
    c.Nip = row.Text(u"nip");
    c.AccountNumber = row.Text(u"rachunek");
    c.FileDate = DayOf(row, u"data_wykazu");
    c.Outcome = WhiteListResultFromCode(row.Int(u"wynik"));
    c.Mask = row.Text(u"maska");
    c.Hash = row.Text(u"skrot");
    c.CheckedAt = row.DateTime(u"czas_sprawdzenia");
    c.CheckedBy = row.Text(u"uzytkownik");
    c.Reference = row.Text(u"dokument");
    return c;
}

void TWhiteListRepository::SaveCheck(TWhiteListCheck& check)
{
    // An Id other than 0 means the check already has a row. Since a successful save sets the Id,
    // saving the same object twice is refused and the log only grows.
    if (check.Id != 0)
        throw EWhiteListError(QStringLiteral("Zapisanego wyniku sprawdzenia białej listy nie można zmieniać."));
    // The NIP is tested as it stands, not normalised first: GetChecks and FindLastCheck search by
    // the normalised form, so a row written in another form would not be found.
    if (!IsValidNip(check.Nip))
        throw EWhiteListError(QStringLiteral("Nieprawidłowy NIP w wyniku sprawdzenia: \"%1\".").arg(check.Nip));
    if (!check.FileDate.isValid())
        throw EWhiteListError(QStringLiteral("Brak dnia wykazu w wyniku sprawdzenia."));
    check.CheckedAt = NowOr(check.CheckedAt);
    // An empty account has to go in as NULL, not as an empty text, or FindLastCheck would miss
    // checks of a NIP alone.
    const TSqlParams params{{QStringLiteral("nip"), check.Nip},
                            {QStringLiteral("rachunek"), SqlTextOrNull(check.AccountNumber)},
                            {QStringLiteral("data_wykazu"), DayValue(check.FileDate)},
                            {QStringLiteral("wynik"), WhiteListResultCode(check.Outcome)},
                            {QStringLiteral("maska"), SqlTextOrNull(check.Mask)},
                            {QStringLiteral("skrot"), check.Hash},
                            {QStringLiteral("czas_sprawdzenia"), check.CheckedAt},
                            {QStringLiteral("uzytkownik"), SqlTextOrNull(check.CheckedBy)},
                            {QStringLiteral("dokument"), SqlTextOrNull(check.Reference)}};
    check.Id = qint32(FConnection->ExecInsertReturningId(
        QStringLiteral("INSERT INTO biala_lista_sprawdzenie (nip, rachunek, data_wykazu, wynik, maska, skrot, "
                       "czas_sprawdzenia, uzytkownik, dokument)")
            + SqlOutputInsertedId(FConnection->Dialect())
            + QStringLiteral(" VALUES (:nip, :rachunek, :data_wykazu, :wynik, :maska, :skrot, :czas_sprawdzenia, "
                             ":uzytkownik, :dokument)"),
        params));
}

bool TWhiteListRepository::FindCheck(qint32 id, TWhiteListCheck& check)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE id = :id"),
                                     {{QStringLiteral("id"), id}});
    if (!row.Next())
        return false;
    check = ReadCheck(row);
    return true;
}

TWhiteListCheckArray TWhiteListRepository::GetChecks(const QString& nip, const QDate& from, const QDate& to)
{
    // Normalised before the emptiness test below, so it is the cleaned NIP that decides between
    // one taxpayer and all.
    const QString n = NormalizeNip(nip);
    QString sql = QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE czas_sprawdzenia >= :od "
                                 "AND czas_sprawdzenia < :do");
    // A half-open range: for 3 to 4 May it asks for times from 3 May 00:00 up to but not including
    // 5 May 00:00, so a check in the last second of 4 May still counts.
    TSqlParams params{{QStringLiteral("od"), DayValue(from)}, {QStringLiteral("do"), DayValue(to.addDays(1))}};
    // Condition and parameter are added together, so the statement never carries a name without
    // its value or the reverse.
    if (!n.isEmpty()) {
        sql += QStringLiteral(" AND nip = :nip");
        params.append({QStringLiteral("nip"), n});
    }
    // The id settles the order of checks saved with the same time, the later insert first.
    sql += QStringLiteral(" ORDER BY czas_sprawdzenia DESC, id DESC");
    TWhiteListCheckArray list;
    TDbRow row = FConnection->Select(sql, params);
    while (row.Next())
        list.append(ReadCheck(row));
    return list;
}

bool TWhiteListRepository::FindLastCheck(const QString& nip, const QString& account, TWhiteListCheck& check)
{
    const QString a = NormalizeAccountNumber(account);
    TSqlParams params{{QStringLiteral("nip"), NormalizeNip(nip)}};
    QString sql = QStringLiteral("SELECT * FROM biala_lista_sprawdzenie WHERE nip = :nip AND ");
    // In SQL "= NULL" is true for no row, so the case without an account needs its own condition.
    // It finds checks made of the NIP alone, not the latest check with whatever account.
    if (a.isEmpty()) {
        sql += QStringLiteral("rachunek IS NULL");
    } else {
        sql += QStringLiteral("rachunek = :rachunek");
        params.append({QStringLiteral("rachunek"), a});
    }
    TDbRow row = FConnection->Select(First(sql + QStringLiteral(" ORDER BY czas_sprawdzenia DESC, id DESC")), params);
    if (!row.Next())
        return false;
    check = ReadCheck(row);
    return true;
}

int TWhiteListRepository::CheckCount()
{
    // COUNT(*) gives one row even for an empty table, so there is a value to read: 0.
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM biala_lista_sprawdzenie")));
}
