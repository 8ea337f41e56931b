#include "core/uDatabaseErrors.h"

#include <QDir>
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

bool IsDatabaseBusy(const QString& nativeCode)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    const QStringList tokens = nativeCode.split(separators, Qt::SkipEmptyParts);
    if (tokens.size() == 1) {
        bool known = false;
        const int code = tokens[0].toInt(&known);
        if (known && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) && code < 1000)
            return true;
    }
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
        if (token == u"2627" || token == u"2601")
            return TDbConstraint::Unique;
        if (token == u"547" && !says("CHECK constraint"))
            return TDbConstraint::Reference;
    }
    // No code: the server's English text.
    if (says("Violation of UNIQUE KEY constraint") || says("Violation of PRIMARY KEY constraint") ||
        says("Cannot insert duplicate key"))
        return TDbConstraint::Unique;
    if (says("conflicted with the REFERENCE constraint") || says("conflicted with the FOREIGN KEY constraint"))
        return TDbConstraint::Reference;
    return TDbConstraint::None;
}
