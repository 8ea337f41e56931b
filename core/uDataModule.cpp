/*
 * Opens one database connection, SQLite through QSQLITE or SQL Server through QODBC, and runs
 * statements and transactions on it. Both ways of connecting first drop the old connection, set
 * provider and dialect together, and end in OpenSqlite or OpenOdbc, which record the kind in
 * FKind; later code branches on that field. A statement goes through NewQuery, BindAll and Exec in
 * this order. A failed connect returns false and leaves its text in FLastError, while a failed
 * statement is logged and thrown. FConnectionName is the key of the connection in Qt's global
 * registry, so handles are fetched by name rather than stored.
 */
#include "core/uDataModule.h"
#include "core/uLogTable.h"

#include "base/uPolishText.h"

#include "base/uLog.h"
#include "base/uPrivateFiles.h"
#include "core/uDatabaseErrors.h"
#include "core/uDataModuleSqlite.h"
#include "core/uSqlCompactRuntime.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <cstring>
#include <iterator>

namespace {

// Shared by all instances. The constructor takes the old value plus one, so the first object is
// named pelvo_db_1 and the second pelvo_db_2. Qt replaces a connection when a name is added twice,
// so the names must differ; relaxed ordering is enough because only uniqueness matters.
QAtomicInteger<quint64> GConnectionCounter;

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// An option that is not present counts as false, and so does any value that does not match "True",
// such as "1".
bool OptionIsTrue(const QString& options, const QString& prefixed, const QString& bare)
{
    bool found = false;
    const QString v = ProviderOptionValue(options, prefixed, bare, &found);
    return found && SameText(v, QStringLiteral("True"));
}

// ---- Polish collation and functions on SQLite ----

struct TPolishCollation {
    // Each registered collation has a collator of its own, kept for as long as SQLite keeps the
    // collation, so that it is not rebuilt for each comparison.
    QCollator Collator;
    bool FoldAccents;
    TPolishCollation(bool ignoreCase, bool foldAccents)
        : Collator(PolishCollator(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)), FoldAccents(foldAccents)
    {
    }
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Callback of SQLite for the three collations; arg is the TPolishCollation given at registration.
// The lengths come in bytes, hence the halving: 8 bytes are 4 UTF-16 units. The views copy nothing
// and are valid only during the call.
int PolishCollate(void* arg, int len1, const void* s1, int len2, const void* s2)
{
    auto* c = static_cast<TPolishCollation*>(arg);
    // Registered as SQLITE_UTF16_ALIGNED: the buffers are aligned UTF-16.
    const QStringView a(static_cast<const char16_t*>(s1), len1 / 2);
    const QStringView b(static_cast<const char16_t*>(s2), len2 / 2);
    // Both sides are stripped before the comparison; stripping one alone would make a text differ
    // from itself.
    if (c->FoldAccents)
        return Sign(c->Collator.compare(RemovePolishAccents(a), RemovePolishAccents(b)));
    return Sign(c->Collator.compare(a, b));
}

// SQLite calls this when the collation is replaced, when the connection closes or when the
// registration fails. Nothing else may delete the object.
void DestroyCollation(void* arg) { delete static_cast<TPolishCollation*>(arg); }

enum class TPolishFunction { Upper, Lower, Unaccent };

// One callback serves all three SQL functions; which one is meant comes from the user data set at
// registration. NULL in gives NULL out, as with SQLite's own upper().
void PolishFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text must be fetched before its length: this call converts the value to UTF-16, a number
    // included, and sqlite3_value_bytes16 then gives the size of the converted text.
    const void* p = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    QString text(bytes / 2, Qt::Uninitialized);
    if (p && bytes > 0)
        std::memcpy(text.data(), p, size_t(bytes / 2) * sizeof(char16_t));
    QString result;
    switch (*static_cast<TPolishFunction*>(sqlite3_user_data(ctx))) {
    case TPolishFunction::Upper: result = text.toUpper(); break;
    case TPolishFunction::Lower: result = text.toLower(); break;
    case TPolishFunction::Unaccent: result = RemovePolishAccents(text); break;
    }
    // The length is in bytes, two for each unit. SQLITE_TRANSIENT makes SQLite take a copy at
    // once, which it needs because result is destroyed on return.
    sqlite3_result_text16(ctx, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

// A bound parameter can stand for a value but not for a table or column name, so InsertAndGetId
// joins names into the SQL text and tests them here first. For example firma_id passes, while
// 2firma, firma-id and dbo.firma are refused.
bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Splits "key=value;key={va;lue};..." into pairs; braces quote a value.
QList<QPair<QString, QString>> SplitConnectString(const QString& s)
{
    QList<QPair<QString, QString>> result;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // Skips separators and blanks before a key, so a doubled or trailing semicolon gives no
        // empty pair.
        while (i < n && (s[i] == u';' || s[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = s.indexOf(u'=', i);
        // With no equals sign left there is no further pair: the remaining text is dropped and the
        // pairs found so far are kept.
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        // A brace quotes only as the first character after the equals sign; further on it is
        // ordinary text.
        if (i < n && s[i] == u'{') {
            ++i;
            while (i < n) {
                if (s[i] == u'}') {
                    // Within braces a doubled closing brace stands for one, and a single one ends
                    // the value: {a}}b} is read as a}b.
                    if (i + 1 < n && s[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            // The value is put back in braces with its closing braces doubled, so that
            // ConnectByString can join it into an ODBC string where a semicolon inside it still
            // does not split it. The reader of a single value has to undo this, as is done there
            // for the SQLite file name.
            value = u'{' + value.replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
            // Whatever stands between the closing brace and the next semicolon is ignored.
            while (i < n && s[i] != u';')
                ++i;
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            const qsizetype end = semi < 0 ? n : semi;
            value = s.mid(i, end - i).trimmed();
            i = end;
        }
        result.append({key, value});
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- Polish text

void TdmDatabase::RegisterSQLitePolishCollations(const QSqlDatabase& connection)
{
    // Collations belong to the open connection and not to the file, so they have to be registered
    // again after every opening. A statement that names one of them fails on a connection without
    // it.
    sqlite3* h = SqliteHandleOf(connection);
    if (!h)
        throw EDatabaseError(QStringLiteral("Nie można zarejestrować polskich porównań tekstu: połączenie nie jest "
                                            "otwartą bazą SQLite."));
    struct TDef {
        const char* Name;
        bool IgnoreCase;
        bool FoldAccents;
    };
    // Case and accents count in POLISH, only accents count in POLISH_CI, and neither counts in
    // POLISH_CI_AI. Each needs its own object because SQLite frees each separately.
    for (const TDef& def : {TDef{"POLISH", false, false}, TDef{"POLISH_CI", true, false},
                            TDef{"POLISH_CI_AI", true, true}}) {
        auto* c = new TPolishCollation(def.IgnoreCase, def.FoldAccents);
        // On failure SQLite calls the destructor itself.
        const int rc =
            sqlite3_create_collation_v2(h, def.Name, SQLITE_UTF16_ALIGNED, c, &PolishCollate, &DestroyCollation);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Nie można zarejestrować porównania tekstu %1 w bazie SQLite: %2")
                                     .arg(QString::fromLatin1(def.Name), QString::fromUtf8(sqlite3_errmsg(h))));
    }
}

// Adds the text functions to this connection, with the same need to repeat it after each opening
// as for the collations. SQLITE_DETERMINISTIC promises the same result for the same argument,
// which lets SQLite reuse results and allow the functions in indexes; PolishFunction must
// therefore not come to depend on changing state.
void TdmDatabase::RegisterSQLitePolishFunctions(const QSqlDatabase& connection)
{
    sqlite3* h = SqliteHandleOf(connection);
    if (!h)
        throw EDatabaseError(QStringLiteral("Nie można zarejestrować polskich funkcji tekstowych: połączenie nie "
                                            "jest otwartą bazą SQLite."));
    // SQLite keeps only the address and no destructor is registered, so these must outlive every
    // connection; static storage gives them that.
    static TPolishFunction upper = TPolishFunction::Upper;
    static TPolishFunction lower = TPolishFunction::Lower;
    static TPolishFunction unaccent = TPolishFunction::Unaccent;
    struct TDef {
        const char* Name;
        TPolishFunction* Kind;
    };
    for (const TDef& def : {TDef{"PL_UPPER", &upper}, TDef{"PL_LOWER", &lower}, TDef{"PL_UNACCENT", &unaccent}}) {
        const int rc = sqlite3_create_function_v2(h, def.Name, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, def.Kind,
                                                  &PolishFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Nie można zarejestrować funkcji %1 w bazie SQLite: %2")
                                     .arg(QString::fromLatin1(def.Name), QString::fromUtf8(sqlite3_errmsg(h))));
    }
}

// Widens the small integer types to int, and unsigned int to 64 bits, because a value such as
// 3000000000 does not fit in an int. A null stays null but takes the wider type, so it is still
// bound as NULL and not as 0. Other types pass unchanged.
QVariant TdmDatabase::NormalizeParamValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
    case QMetaType::UInt:
        return value.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(value.toLongLong());
    default:
        return value;
    }
}

// ---------------------------------------------------------------- connection

TdmDatabase::TdmDatabase()
    : FConnectionName(QStringLiteral("pelvo_db_%1").arg(GConnectionCounter.fetchAndAddRelaxed(1) + 1))
{
}

// Ends an open transaction with a rollback, so work that was not committed is lost when the object
// goes.
TdmDatabase::~TdmDatabase()
{
    Disconnect();
}

// The dialect is derived from the other two values, so the three are set only together. The
// connect methods call this before opening, and the values stay set when the opening then fails.
void TdmDatabase::SetProvider(const QString& provider, const QString& options)
{
    FProvider = provider;
    FSpecificOptions = options;
    FDialect = TSqlDialect::FromProvider(provider, options);
}

// Connects by separate settings. The previous connection is given up before anything is checked,
// so after a failure the object is disconnected and does not fall back to the old database.
bool TdmDatabase::Connect(const TDbConnectionParams& params)
{
    FLastError.clear();
    Disconnect();
    FParams = params;
    const QString provider = params.Provider.trimmed();
    const QString options = BuildSpecificOptions(params);
    SetProvider(UniProviderName(provider), options);

    const TDbKind kind = DbKindOfProvider(provider, options);
    // SQL Server Compact is checked first so that the reason is the real one.
    if (kind == TDbKind::SqlServerCompact) {
        if (params.Database.trimmed().isEmpty()) {
            FLastError = QStringLiteral("Podaj plik bazy danych SQL Server Compact (.sdf).");
            return false;
        }
        QString error;
        if (!ActivateSqlCompact(error)) {
            FLastError = error;
            return false;
        }
        FLastError = QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(params.Database.trimmed());
        return false;
    }
    if (!IsProviderAvailable(provider)) {
        FLastError = QStringLiteral("Provider \"%1\" nie jest dostępny. Sprawdź instalację sterowników bazy danych "
                                    "(Qt SQL, FreeTDS).")
                         .arg(provider);
        return false;
    }
    if (kind == TDbKind::SQLite) {
        // A missing SQLite file is an error here unless the stored options ask for it to be
        // created.
        const bool force = OptionIsTrue(params.SpecificOptions, QStringLiteral("SQLite.ForceCreateDatabase"),
                                        QStringLiteral("ForceCreateDatabase"));
        return OpenSqlite(params.Database.trimmed(), force);
    }
    if (kind == TDbKind::SqlServer) {
        // A copy is changed, so FParams keeps the settings as the caller gave them.
        TDbConnectionParams effective = params;
        // A stored "Authentication=auWindows" option means the same as the flag.
        if (SameText(ProviderOptionValue(params.SpecificOptions, QStringLiteral("SQL Server.Authentication"),
                                         QStringLiteral("Authentication")),
                     QStringLiteral("auWindows")))
            effective.WindowsAuthentication = true;
        if (params.Server.trimmed().isEmpty()) {
            FLastError = QStringLiteral("Podaj serwer SQL Server w ustawieniach połączenia z bazą danych.");
            return false;
        }
        QString connectString;
        if (!BuildOdbcConnectionString(effective, connectString, FLastError))
            return false;
        return OpenOdbc(connectString);
    }
    FLastError = QStringLiteral("Program nie łączy się z bazami typu \"%1\". Wybierz bazę SQL Server lub SQLite.")
                     .arg(provider);
    return false;
}

// Connects by one string of key=value pairs. FParams is reset because the string is not taken
// apart into its fields.
bool TdmDatabase::ConnectByString(const QString& connectString)
{
    FLastError.clear();
    Disconnect();
    FParams = TDbConnectionParams();
    QString provider;
    QString database;
    // Collects all pairs but the provider name, in their order, as the ODBC string: "Provider
    // Name=X;Server=s;Database=d" leaves "Server=s;Database=d". The database is also kept apart
    // because SQLite needs the file name alone.
    QStringList rest;
    for (const auto& [key, value] : SplitConnectString(connectString)) {
        if (SameText(key, QStringLiteral("Provider Name")))
            provider = value;
        else if (SameText(key, QStringLiteral("Database")) || SameText(key, QStringLiteral("Data Source")))
            database = value, rest << key + u'=' + value;
        else
            rest << key + u'=' + value;
    }
    // A string without a provider name is taken for SQL Server.
    if (provider.isEmpty())
        provider = Text(ProviderSqlServer);
    const TDbKind kind = DbKindOfProvider(provider);
    if (kind == TDbKind::SQLite) {
        SetProvider(Text(ProviderSqlite), QStringLiteral("SQLite.UseUnicode=True"));
        // Undoes the quoting that SplitConnectString put back: {a}}b.db} becomes a}b.db. SQLite
        // would take the braces for part of the file name.
        if (database.startsWith(u'{') && database.endsWith(u'}'))
            database = database.mid(1, database.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        // Unlike Connect, this way creates a missing file without an option for it.
        return OpenSqlite(database, true);
    }
    if (kind == TDbKind::SqlServer) {
        SetProvider(Text(ProviderSqlServer), QString());
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            FLastError = QStringLiteral("Provider \"%1\" nie jest dostępny. Sprawdź instalację sterowników bazy "
                                        "danych (Qt SQL, FreeTDS).")
                             .arg(provider);
            return false;
        }
        return OpenOdbc(rest.join(u';'));
    }
    SetProvider(provider, QString());
    FLastError = QStringLiteral("Program nie łączy się z bazami typu \"%1\". Wybierz bazę SQL Server lub SQLite.")
                     .arg(provider);
    return false;
}

// Opens the file, prepares the connection and proves it readable before reporting success.
// Exceptions of the steps are caught here and turned into FLastError and false, and the connection
// is then taken out of Qt's registry.
bool TdmDatabase::OpenSqlite(const QString& fileName, bool forceCreate)
{
    if (fileName.isEmpty()) {
        FLastError = QStringLiteral("Podaj plik bazy danych SQLite.");
        return false;
    }
    const QFileInfo info(fileName);
    if (!info.exists()) {
        if (!forceCreate) {
            FLastError = QStringLiteral("Nie znaleziono pliku bazy danych %1.").arg(fileName);
            return false;
        }
        // A new database holds payroll data: readable by its owner alone,
        // in a folder of his own when the folder is made here. SQLite gives
        // its journal the rights of the database file.
        if (!MakePrivateFolder(info.absolutePath())) {
            FLastError = QStringLiteral("Nie można utworzyć katalogu %1 na plik bazy danych.")
                             .arg(QDir::toNativeSeparators(info.absolutePath()));
            return false;
        }
        // This has to come before the opening, since SQLite would otherwise create the file itself
        // with the default rights.
        MakePrivateFile(fileName);
    }
    {
        // The inner block ends the life of this handle, and the try block that of the query,
        // before removeDatabase below. Qt warns that a connection is still in use when handles to
        // it remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        db.setDatabaseName(fileName);
        if (db.open()) {
            try {
                InstallBusyHandler();
                RegisterSQLitePolishCollations(db);
                RegisterSQLitePolishFunctions(db);
                CheckSqliteLibrary(db);
                QSqlQuery q(db);
                // Reading the schema also proves that the file is a database.
                // A payroll database is read person by person across years of
                // lists: SQLite's default cache of 2 MB holds hardly a page of
                // one person's history at a large employer. The cache grows
                // only as pages are read.
                // The file is never mapped, whatever the library's default: a
                // mapped page that the disk, a pulled USB stick or a share
                // fails to read, or that another program cut short, arrives as
                // SIGBUS and ends the program; read through the cache it is an
                // error code the clerk is told.
                if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) ||
                    !q.exec(QStringLiteral("PRAGMA cache_size = -65536")) ||
                    !q.exec(QStringLiteral("PRAGMA mmap_size = 0")) ||
                    !q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
                    const QSqlError e = q.lastError();
                    throw EDatabaseError(
                        SqliteFailureText(SqliteHandleOf(db), e.nativeErrorCode().trimmed().toInt(), fileName),
                        q.lastQuery(), e.databaseText(), e.nativeErrorCode());
                }
                // True when the file already held a table, index or other schema object at
                // opening; a file just created counts 0 and gives false.
                FHadSchema = q.value(0).toLongLong() > 0;
                q.finish();
                // The state is set only after every check has passed, so a failed opening leaves
                // FKind at None as Disconnect set it.
                FKind = TDbKind::SQLite;
                FSqliteFile = fileName;
                FReopenDue = false;
                SetSqliteOwner(SqliteHandleOf(db), this);
                return true;
            } catch (const EDatabaseError& e) {
                FLastError = e.message();
                // Logged here because the exception ends in this handler; the caller gets only the
                // short message, while the statement and the native code go to the log.
                LogError(QStringLiteral("Baza danych: ") + e.message() + QStringLiteral(" [") + e.Details() + u']');
            } catch (const Exception& e) {
                FLastError = e.message();
            }
            db.close();
        } else {
            const QSqlError e = db.lastError();
            FLastError = SqliteErrorText(e, fileName);
            LogError(QStringLiteral("Baza danych: ") + FLastError + QStringLiteral(" [") +
                     EDatabaseError(FLastError, QString(), e.text(), e.nativeErrorCode()).Details() + u']');
        }
    }
    // Callers show FLastError after false, so it must not be blank even when the driver gave no
    // text.
    if (FLastError.trimmed().isEmpty())
        FLastError = QStringLiteral("Nie można otworzyć pliku bazy danych %1.").arg(fileName);
    QSqlDatabase::removeDatabase(FConnectionName);
    return false;
}

bool TdmDatabase::OpenOdbc(const QString& connectString)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FConnectionName);
        db.setDatabaseName(connectString);
        // Counted in seconds: an unreachable server is given up after 15 of them instead of the
        // driver's own limit.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        if (db.open()) {
            FKind = TDbKind::SqlServer;
            return true;
        }
        // The error text is read while the handle exists, before the connection is removed below.
        FLastError = db.lastError().text();
        if (FLastError.trimmed().isEmpty())
            FLastError = QStringLiteral("Nie można połączyć się z serwerem SQL Server.");
    }
    QSqlDatabase::removeDatabase(FConnectionName);
    return false;
}

// May be called at any time, also with nothing open. The order matters: the rollback needs the
// connection still registered, the owner entry is cleared while the SQLite handle is valid, and
// the handle has to be gone before removeDatabase.
void TdmDatabase::Disconnect()
{
    // Shared by all instances and raised at each call, even with nothing to close. ChangeStamp
    // puts the serial into its stamps, because SQLite's counters start afresh with a connection: a
    // stamp from before could otherwise equal a later one by chance.
    static QAtomicInteger<quint64> serials;
    FConnectionSerial = ++serials;
    if (!QSqlDatabase::contains(FConnectionName)) {
        FInTransaction = false;
        FKind = TDbKind::None;
        return;
    }
    Rollback();
    FReadDepth = 0;
    {
        // The false keeps Qt from opening a closed connection just to hand out its handle.
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        SetSqliteOwner(SqliteHandleOf(db), nullptr);
        db.close();
    }
    FSnapshotAllowed.reset();
    QSqlDatabase::removeDatabase(FConnectionName);
    FInTransaction = false;
    FKind = TDbKind::None;
}

bool TdmDatabase::IsConnected() const
{
    return QSqlDatabase::contains(FConnectionName) && QSqlDatabase::database(FConnectionName, false).isOpen();
}

// The handle shares the registered connection and does not copy it. A caller must let it go before
// Disconnect.
QSqlDatabase TdmDatabase::Connection() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

// Raises when there is no connection or, on SQLite, when the read fails, so an empty list there
// means that there are no tables. SQLite's internal tables, such as sqlite_sequence, are listed
// too.
QStringList TdmDatabase::Tables() const
{
    if (!IsConnected())
        RaiseDatabaseError(EDatabaseError(NotConnectedMessage()));
    if (FKind != TDbKind::SQLite)
        return Connection().tables(QSql::Tables);
    // Qt's list is empty when the read fails (another program's lock, a
    // failed disk): the caller would take the tables for missing.
    const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' UNION ALL "
                                       "SELECT name FROM sqlite_temp_master WHERE type = 'table'");
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        RaiseQueryError(q, sql);
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // next() returns false at the end of the rows and also on an error; without this test a read
    // cut short would pass for a complete list.
    if (q.lastError().isValid())
        RaiseQueryError(q, sql);
    return tables;
}

// ---------------------------------------------------------------- transactions

void TdmDatabase::StartTransaction()
{
    // Opening the connection again would lose a transaction or a read in progress, so it is done
    // only when there is neither.
    if (!FInTransaction && FReadDepth == 0)
        ReopenIfDue();
    if (FReadDepth > 0)
        throw EInvalidOperation(QStringLiteral("Na tym połączeniu z bazą danych trwa odczyt - zapis nie może się w nim "
                                               "zacząć."));
    if (!IsConnected())
        RaiseDatabaseError(EDatabaseError(NotConnectedMessage(), QStringLiteral("BEGIN TRANSACTION")));
    // Transactions do not nest here; code that may run inside another one uses RunInTransaction.
    if (FInTransaction)
        throw EInvalidOperation(QStringLiteral("Na tym połączeniu z bazą danych transakcja jest już otwarta."));
    QSqlDatabase db = Connection();
    if (FKind == TDbKind::SQLite) {
        // IMMEDIATE takes the write lock at once, so two programs writing the
        // same file wait for each other instead of failing on the upgrade.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            RaiseQueryError(q, QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!db.transaction()) {
        const QSqlError e = db.lastError();
        RaiseDatabaseError(EDatabaseError(QStringLiteral("Nie można rozpocząć transakcji: %1").arg(e.text()),
                                          QStringLiteral("BEGIN TRANSACTION"), e.databaseText(),
                                          e.nativeErrorCode()));
    }
    // Set only once the database has accepted the start, so a failed one leaves nothing to roll
    // back. LogWriteStarted is matched by LogWriteEnded in Commit or Rollback.
    FInTransaction = true;
    LogWriteStarted(FConnectionName);
}

void TdmDatabase::Commit()
{
    // Without an open transaction this does nothing and reports no error.
    if (!FInTransaction)
        return;
    QSqlDatabase db = Connection();
    if (FKind == TDbKind::SQLite) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            sqlite3* h = SqliteHandleOf(db);
            // A failed COMMIT can leave the transaction open, for example when the file is busy,
            // or SQLite may already have rolled it back. Autocommit being on again means that it
            // is gone, so the flag is cleared. Otherwise the flag stays set and the caller can
            // still roll back.
            if (h && sqlite3_get_autocommit(h)) {
                FInTransaction = false;
                LogWriteEnded(FConnectionName);
            }
            RaiseQueryError(q, QStringLiteral("COMMIT"));
        }
    } else if (!db.commit()) {
        const QSqlError e = db.lastError();
        RaiseDatabaseError(EDatabaseError(QStringLiteral("Nie można zatwierdzić transakcji: %1").arg(e.text()),
                                          QStringLiteral("COMMIT"), e.databaseText(), e.nativeErrorCode()));
    }
    FInTransaction = false;
    LogWriteEnded(FConnectionName);
}

void TdmDatabase::Rollback() noexcept
{
    if (!FInTransaction)
        return;
    // Cleared before the work, so a second call does nothing. Errors of the rollback itself are
    // not reported: the method is noexcept and runs in the destructor and while another exception
    // is on its way.
    FInTransaction = false;
    // The rows of what the write logged are written once it is undone.
    const auto ended = qScopeGuard([this] { LogWriteEnded(FConnectionName); });
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    QSqlDatabase db = Connection();
    if (!db.isOpen())
        return;
    if (FKind == TDbKind::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        db.rollback();
    }
}

// Gives a value that can be compared with an earlier one to learn whether the database changed.
// Two counters are needed: data_version moves when another connection commits but not for changes
// made here, and total_changes64 counts the rows changed here. After an own update of 3 rows the
// second has grown by 3 and the first is unchanged. No stamp means unknown and not unchanged.
std::optional<TDbChangeStamp> TdmDatabase::ChangeStamp() const noexcept
{
    if (FKind != TDbKind::SQLite || !QSqlDatabase::contains(FConnectionName))
        return std::nullopt;
    sqlite3* h = SqliteHandleOf(QSqlDatabase::database(FConnectionName, false));
    if (!h)
        return std::nullopt;
    // The pragma starts a read of its own, so it sees what other connections
    // committed up to now. Under another program's lock it gives no stamp at
    // once: the read that follows meets the lock and says so.
    const TDbNoLockWait noWait;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<TDbChangeStamp> stamp;
    if (sqlite3_step(statement) == SQLITE_ROW)
        stamp = TDbChangeStamp{FConnectionSerial, qint64(sqlite3_total_changes64(h)), sqlite3_column_int64(statement, 0)};
    // Run whether or not a row came, as a statement left open would hold up the closing of the
    // connection.
    sqlite3_finalize(statement);
    return stamp;
}

// Runs work as one unit. Inside an open transaction it joins that one: nothing is committed here,
// and an exception goes on to the outer caller, who has to undo the whole. Otherwise it starts,
// commits, and rolls back on any exception, a failed Commit included, before passing it on.
void TdmDatabase::RunInTransaction(const std::function<void()>& work)
{
    if (FInTransaction) {
        work();
        return;
    }
    StartTransaction();
    try {
        work();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

// ---------------------------------------------------------------- queries

QString EDatabaseError::Details() const
{
    QStringList parts;
    if (!FStatement.isEmpty())
        parts << QStringLiteral("polecenie: ") + FStatement;
    if (!FDatabaseText.isEmpty())
        parts << QStringLiteral("odpowiedź bazy: ") + FDatabaseText;
    if (!FNativeCode.isEmpty())
        parts << QStringLiteral("kod: ") + FNativeCode;
    // One line, as every entry of the log.
    return parts.join(QStringLiteral("; ")).simplified();
}

// Writes the message with its details to the log and then throws, so a caller need not log it
// again. It does not return.
void RaiseDatabaseError(const EDatabaseError& error)
{
    const QString details = error.Details();
    LogError(QStringLiteral("Baza danych: ") + error.message().simplified() +
             (details.isEmpty() ? QString() : QStringLiteral(" [") + details + u']'));
    throw error;
}

// Ends in a throw on both branches, so the code after a call to it runs only on success. Call it
// before the query is used again, since it reads the query's last error.
void TdmDatabase::RaiseQueryError(const QSqlQuery& query, const QString& sql) const
{
    const QSqlError e = query.lastError();
    if (FKind == TDbKind::SQLite) {
        // SQLite's own English and the driver's phrase go to the log only.
        RaiseDatabaseError(EDatabaseError(
            SqliteFailureText(SqliteHandleOf(QSqlDatabase::database(FConnectionName, false)),
                              e.nativeErrorCode().trimmed().toInt(), FSqliteFile),
            sql, e.text().trimmed(), e.nativeErrorCode()));
    }
    // The server's own text is preferred, then the driver's, then a fixed phrase, so the message
    // is not left without a reason.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("nieznany błąd");
    RaiseDatabaseError(EDatabaseError(QStringLiteral("Błąd bazy danych: %1").arg(text), sql, e.databaseText(),
                                      e.nativeErrorCode()));
}

QSqlQuery TdmDatabase::NewQuery(const QString& sql)
{
    // Comes before the check and the handle, because it may replace the connection that both look
    // at.
    ReopenIfDue();
    if (!IsConnected())
        RaiseDatabaseError(EDatabaseError(NotConnectedMessage(), sql));
    QSqlQuery q(Connection());
    // Rows are read once from first to last and not kept by Qt, which spares memory on long
    // results; stepping back in such a query does not work.
    q.setForwardOnly(true);
    // Asks Qt to hand over numbers that a double could not hold exactly as text, so decimal
    // amounts are not rounded on the way.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        RaiseQueryError(q, sql);
    return q;
}

// Turns a value into a form the connected database stores. SQLite has no types for money, dates or
// truth values, so these become a number, a text and 0 or 1; SQL Server gets dates and bool as
// they are. An invalid QVariant passes as it is.
QVariant TdmDatabase::ToDbValue(const QVariant& value) const
{
    if (!value.isValid())
        return value;
    const bool sqlite = FKind == TDbKind::SQLite;
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        // On SQLite an amount is stored as a floating number, its scaled integer divided by the
        // scale.
        if (sqlite)
            return QVariant(double(c.raw()) / double(Currency::Scale));
        // SQL Server gets the amount as text with four decimals, which avoids a detour through
        // binary fractions.
        return QVariant(c.toString(4));
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        if (!sqlite)
            return value;
        // A null date and an invalid one both become a NULL of type text, so no malformed date
        // text is written.
        return value.isNull() || !value.toDate().isValid() ? QVariant(QMetaType::fromType<QString>())
                                                           : QVariant(SqliteDateText(value.toDate()));
    case QMetaType::QDateTime:
        if (!sqlite)
            return value;
        return value.isNull() || !value.toDateTime().isValid() ? QVariant(QMetaType::fromType<QString>())
                                                               : QVariant(SqliteDateTimeText(value.toDateTime()));
    case QMetaType::Bool:
        if (sqlite)
            return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toBool() ? 1 : 0);
        return value;
    default:
        return NormalizeParamValue(value);
    }
}

void TdmDatabase::BindValue(QSqlQuery& query, const QString& name, const QVariant& value) const
{
    // The name may be given with or without its colon: "id" and ":id" bind the same placeholder.
    query.bindValue(name.startsWith(u':') ? name : u':' + name, ToDbValue(value));
}

void TdmDatabase::BindAll(QSqlQuery& query, const TSqlParams& params) const
{
    for (const TSqlParam& p : params)
        BindValue(query, p.Name, p.Value);
}

// Runs a prepared query. A caller may keep one and run it many times, so the reopening is checked
// here again and not only in NewQuery.
void TdmDatabase::Exec(QSqlQuery& query)
{
    ReopenIfDue();
    // Kept from a connection closed since (opened again after a failed read
    // of its file): prepared anew here, with the values bound to it.
    if (FKind == TDbKind::SQLite && !query.driver()) [[unlikely]] {
        QSqlQuery fresh = NewQuery(query.lastQuery());
        // The old query still knows its text and values although its connection is gone. The
        // values are carried over by position and were converted when first bound, so they do not
        // pass through ToDbValue again.
        const QVariantList values = query.boundValues();
        for (qsizetype i = 0; i < values.size(); ++i)
            fresh.bindValue(int(i), values[i]);
        query = std::move(fresh);
    }
    RunBeforeStatement(query);
    if (!query.exec())
        RaiseQueryError(query, query.lastQuery());
}

TDbRow TdmDatabase::Select(const QString& sql, const TSqlParams& params)
{
    return TDbRow(OpenQuery(sql, params));
}

// The query comes back standing before its first row, so the caller calls next() first. On SQLite
// an unfinished read keeps its lock on the file, so the query should be read to the end, finished
// or dropped soon.
QSqlQuery TdmDatabase::OpenQuery(const QString& sql, const TSqlParams& params)
{
    QSqlQuery q = NewQuery(sql);
    BindAll(q, params);
    Exec(q);
    return q;
}

int TdmDatabase::ExecSQL(const QString& sql, const TSqlParams& params)
{
    QSqlQuery q = NewQuery(sql);
    BindAll(q, params);
    Exec(q);
    // Has to be read before finish(), which ends the active statement.
    const int rows = q.numRowsAffected();
    q.finish();
    return rows;
}

// Returns the first column of the first row and ignores the rest. With no row the result is an
// invalid QVariant, whereas a NULL in the column gives a null one; isValid() tells them apart.
QVariant TdmDatabase::GetValue(const QString& sql, const TSqlParams& params)
{
    QSqlQuery q = NewQuery(sql);
    BindAll(q, params);
    Exec(q);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

// The overloads with separate names and values only pair them into TSqlParams and then take the
// same path as the others.
QSqlQuery TdmDatabase::OpenQuery(const QString& sql, const QStringList& names, const QVariantList& values)
{
    return OpenQuery(sql, MakeSqlParams(names, values));
}

int TdmDatabase::ExecSQL(const QString& sql, const QStringList& names, const QVariantList& values)
{
    return ExecSQL(sql, MakeSqlParams(names, values));
}

QVariant TdmDatabase::GetValue(const QString& sql, const QStringList& names, const QVariantList& values)
{
    return GetValue(sql, MakeSqlParams(names, values));
}

// Builds the INSERT from the columns, using each name as its placeholder too: nazwa and nip give
// "(nazwa, nip)" and "(:nazwa, :nip)". Values are always bound and only names enter the text. A
// refused name raises before anything reaches the database.
qint64 TdmDatabase::InsertAndGetId(const QString& table, const TSqlParams& columns, const QString& idColumn)
{
    if (!IsIdentifier(table) || !IsIdentifier(idColumn))
        throw EArgumentException(QStringLiteral("Nieprawidłowa nazwa tabeli lub kolumny w poleceniu INSERT."));
    QStringList names;
    QStringList placeholders;
    for (const TSqlParam& p : columns) {
        if (!IsIdentifier(p.Name))
            throw EArgumentException(
                QStringLiteral("Nieprawidłowa nazwa kolumny \"%1\" w poleceniu INSERT.").arg(p.Name));
        names << p.Name;
        placeholders << u':' + p.Name;
    }
    return ExecInsertReturningId(QStringLiteral("INSERT INTO %1 (%2)%3 VALUES (%4)")
                                     .arg(table, names.join(QStringLiteral(", ")),
                                          SqlOutputInsertedId(*this, idColumn), placeholders.join(QStringLiteral(", "))),
                                 columns);
}

qint64 TdmDatabase::ExecInsertReturningId(const QString& sql, const TSqlParams& params)
{
    QSqlQuery q = NewQuery(sql);
    BindAll(q, params);
    Exec(q);
    qint64 id = 0;
    // SQL Server returns the new id as a result row, so the statement passed in must itself output
    // it. On SQLite the driver is asked for the id of the last insert, which must happen before
    // finish().
    if (FKind == TDbKind::SqlServer) {
        if (q.next())
            id = ReadInt64(q.value(0));
    } else {
        id = ReadInt64(q.lastInsertId());
    }
    q.finish();
    // Zero stands for no id, whether no row came back or the value was empty, and is raised as an
    // error so that no caller links other rows to it.
    if (id == 0)
        RaiseDatabaseError(EDatabaseError(QStringLiteral("Baza danych nie podała numeru nowego wiersza."), sql));
    return id;
}
