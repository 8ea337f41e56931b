/*
 * Turns the error codes of SQLite and SQL Server into sentences for the user and into answers the
 * program can act on: busy, broken constraint, unreadable or damaged file. SQLite codes are sorted
 * by their low byte, and the full extended code is consulted where the cause matters, as with a
 * failed read against a failed write. Because SQLite can report damage for a file that was merely
 * cut short, two checks look at the file itself: one compares its size with its header, the other
 * runs SQLite's own check on a separate connection. The functions keep no state between calls
 * apart from constant patterns.
 */
#include "core/uDatabaseErrors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// The file in a sentence: "Plik bazy danych" or "Plik bazy danych <name>".
QString TheFile(const QString& fileName)
{
    return fileName.isEmpty() ? QStringLiteral("Plik bazy danych")
                              : QStringLiteral("Plik bazy danych %1").arg(QDir::toNativeSeparators(fileName));
}

}  // namespace

QString SqliteErrorText(const QSqlError& error, const QString& fileName)
{
    bool known = false;
    // Extended result codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().trimmed().toInt(&known) & 0xff;
    // Text that is not a number converts to 0, which would pass for a real code, so it is turned
    // away before the switch. A known 2067 arrives below as 19, a constraint.
    if (!known)
        return QStringLiteral("Polecenie bazy danych nie powiodło się (szczegóły zapisano w dzienniku programu).");
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Baza danych jest zajęta przez inny program. Spróbuj ponownie za chwilę.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Brak uprawnień do bazy danych. Sprawdź prawa do pliku bazy danych i jego katalogu.");
    case SQLITE_READONLY:
        return TheFile(fileName) +
               QStringLiteral(" jest tylko do odczytu. Sprawdź prawa do pliku i jego katalogu.");
    case SQLITE_NOMEM:
        return QStringLiteral("Zabrakło pamięci na wykonanie polecenia bazy danych. Zamknij inne programy i spróbuj "
                              "ponownie.");
    case SQLITE_IOERR:
        // The full code is parsed again because code above has lost the upper bits that tell
        // reading from writing. The general sentence below is thus left for the write failures.
        if (SqliteFileFailureOf(error.nativeErrorCode().trimmed().toInt()) == TSqliteFileFailure::ReadError)
            return SqliteReadErrorText(fileName);
        return QStringLiteral("Nie można odczytać ani zapisać pliku bazy danych. Sprawdź dysk i prawa do pliku.");
    case SQLITE_CORRUPT:
        return TheFile(fileName) + QStringLiteral(" jest uszkodzony. Odtwórz bazę danych z kopii zapasowej.");
    case SQLITE_FULL:
        return QStringLiteral("Brak miejsca na dysku z bazą danych. Zwolnij miejsce i spróbuj ponownie.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Nie można otworzyć pliku bazy danych%1. Sprawdź, czy plik i jego katalog istnieją i "
                              "czy masz do nich prawa.")
            .arg(fileName.isEmpty() ? QString() : u' ' + QDir::toNativeSeparators(fileName));
    case SQLITE_NOTADB:
        return TheFile(fileName) + QStringLiteral(" nie jest bazą danych SQLite albo jest uszkodzony. Wybierz inny "
                                                  "plik w ustawieniach połączenia z bazą danych.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Zapis narusza regułę bazy danych (np. powtórzona wartość, która musi być jedyna, albo "
                              "odwołanie do wiersza, którego nie ma).");
    case SQLITE_TOOBIG:
        return QStringLiteral("Zapisywana wartość jest za duża dla bazy danych.");
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return QStringLiteral("Struktura bazy danych zmieniła się w trakcie polecenia. Spróbuj ponownie.");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return QStringLiteral("Polecenie bazy danych zostało przerwane.");
    case SQLITE_NOLFS:
        return QStringLiteral("System plików nie obsługuje tak dużego pliku bazy danych.");
    default:
        return QStringLiteral("Polecenie bazy danych nie powiodło się (szczegóły zapisano w dzienniku programu).");
    }
}

// Needs extended codes to tell writes from reads: 778 is a write failure and 266 a read failure,
// while a bare 10 falls to the default and counts as a read.
TSqliteFileFailure SqliteFileFailureOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_IOERR:
        switch (code) {
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_DIR_FSYNC:
        case SQLITE_IOERR_TRUNCATE:
        case SQLITE_IOERR_DELETE:
        case SQLITE_IOERR_DELETE_NOENT:
        case SQLITE_IOERR_DIR_CLOSE:
        case SQLITE_IOERR_NOMEM:
            return TSqliteFileFailure::WriteError;
        default:
            return TSqliteFileFailure::ReadError;
        }
    // This is what SQLite reports, not yet a proof: SqliteFailureText asks SqliteFileLooksDamaged
    // before it tells the user to restore a copy.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TSqliteFileFailure::Damage;
    default:
        return TSqliteFileFailure::None;
    }
}

QString SqliteReadErrorText(const QString& fileName)
{
    // The text promises that the file will be opened again; SqliteFailureText arranges that by
    // setting FReopenDue on the owner. The file name enters as a clause with its own commas, so
    // the sentence also reads well without it.
    return QStringLiteral("Nie można odczytać pliku bazy danych (błąd dysku lub połączenia z udziałem sieciowym). "
                          "Sprawdź dysk albo połączenie z udziałem sieciowym%1 i powtórz polecenie - program otworzy "
                          "plik ponownie; dane zapisane wcześniej nie zostały zmienione.")
        .arg(fileName.isEmpty() ? QString()
                                : QStringLiteral(", na którym leży plik %1,").arg(QDir::toNativeSeparators(fileName)));
}

bool SqliteFileLooksCut(const QString& fileName)
{
    // A file that cannot be opened, or an empty name, gives false: nothing is known about its
    // length.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size == 0)
        return true;
    // Fewer bytes come back from a short file, so the signature is compared over what was read, at
    // most 15 characters. A file of 5 bytes holding SQLit therefore passes and is reported as cut
    // by the length test that follows.
    const QByteArray header = file.read(100);
    // Not a database at all, rather than one cut short.
    if (!QByteArrayView("SQLite format 3").startsWith(QByteArrayView(header).first(qMin<qsizetype>(header.size(), 15))))
        return false;
    if (header.size() < 100)
        return true;
    // Reads a big-endian number: bytes 0, 0, 1, 2 give 258. The casts to quint8 keep bytes above
    // 127 from turning negative. It does not check its index, so it may be used only after the
    // header is known to be 100 bytes long.
    const auto be32 = [&header](int at) {
        return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16) |
               (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
    };
    // The page count in the header holds while its "valid for" number is
    // the change counter.
    if (be32(92) != be32(24))
        return false;
    quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    // 65536 does not fit in the two bytes of the field, so the format writes 1 for it.
    if (pageSize == 1)
        pageSize = 65536;
    // Multiplied in 64 bits, as large databases exceed 32. With 10 pages of 4096 the header
    // promises 40960 bytes, so a file of 36864 is cut; a longer file is not.
    return qint64(be32(28)) * qint64(pageSize) > size;
}

bool SqliteFileLooksDamaged(const QString& fileName)
{
    if (fileName.isEmpty() || SqliteFileLooksCut(fileName))
        return false;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(fileName);
    bool damaged = false;
    // A separate read-only connection leaves the program's own one alone and creates no file where
    // none exists. If it cannot be opened, damage is not claimed.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_stmt* check = nullptr;
        int code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(check);
            if (code == SQLITE_ROW)
                damaged = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") != 0;
            else if (code != SQLITE_DONE)
                code = sqlite3_reset(check);
        }
        // Damage may also come as an error of the prepare or the step instead of a row of text.
        // Other errors, such as a lock, leave the answer at false.
        if (SqliteFileFailureOf(code) == TSqliteFileFailure::Damage)
            damaged = true;
        // The statement must go before the connection, since sqlite3_close refuses while one is
        // left. Finalizing null, after a failed prepare, does nothing.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    // Cut while it was checked: not proven damaged.
    return damaged && !SqliteFileLooksCut(fileName);
}

bool IsDatabaseBusy(const QString& nativeCode)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    const QStringList tokens = nativeCode.split(separators, Qt::SkipEmptyParts);
    if (tokens.size() == 1) {
        bool known = false;
        const int code = tokens[0].toInt(&known);
        // The bound keeps larger SQL Server numbers from passing by their low byte: 1285 also ends
        // in 5, the value of SQLITE_BUSY.
        if (known && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) && code < 1000)
            return true;
    }
    // SQL Server's lock timeout and deadlock victim, found at any place among the joined codes.
    return tokens.contains(QStringLiteral("1222")) || tokens.contains(QStringLiteral("1205"));
}

TDbConstraint BrokenConstraint(TDbKind kind, const QString& nativeCode, const QString& databaseText)
{
    const auto says = [&databaseText](const char* phrase) {
        return databaseText.contains(QLatin1String(phrase), Qt::CaseInsensitive);
    };
    if (kind == TDbKind::SQLite) {
        bool known = false;
        const int code = nativeCode.trimmed().toInt(&known);
        if (!known || (code & 0xff) != SQLITE_CONSTRAINT)
            return TDbConstraint::None;
        // Extended codes settle it without the text: 2067 is a unique rule, 787 a foreign key.
        // Other rules, such as NOT NULL (1299), end as None.
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            return TDbConstraint::Unique;
        if (code == SQLITE_CONSTRAINT_FOREIGNKEY)
            return TDbConstraint::Reference;
        // The primary code alone: SQLite's text names the rule.
        if (code == SQLITE_CONSTRAINT) {
            if (says("UNIQUE constraint failed") || says("PRIMARY KEY constraint failed"))
                return TDbConstraint::Unique;
            if (says("FOREIGN KEY constraint failed"))
                return TDbConstraint::Reference;
        }
        return TDbConstraint::None;
    }
    if (kind != TDbKind::SqlServer)
        return TDbConstraint::None;
    // The ODBC driver may report several diagnostic records, their codes
    // joined.
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (const QString& token : nativeCode.split(separators, Qt::SkipEmptyParts)) {
        // Codes that decide nothing are passed over, so 3621;2627 still gives Unique.
        if (token == u"2627" || token == u"2601")
            return TDbConstraint::Unique;
        // SQL Server uses 547 for CHECK constraints too, so the text has to rule those out; such
        // an error ends as None.
        if (token == u"547" && !says("CHECK constraint"))
            return TDbConstraint::Reference;
    }
    // No code: the server's English text.
    if (says("Violation of UNIQUE KEY constraint") || says("Violation of PRIMARY KEY constraint") ||
        says("Cannot insert duplicate key"))
        return TDbConstraint::Unique;
    // The first phrase comes from deleting or changing a row still referred to, the second from
    // writing a row whose target is missing.
    if (says("conflicted with the REFERENCE constraint") || says("conflicted with the FOREIGN KEY constraint"))
        return TDbConstraint::Reference;
    return TDbConstraint::None;
}
