#include "core/uDatabaseErrors.h"

#include <QDir>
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
