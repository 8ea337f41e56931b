/*
 * Turns down requests to use SQL Server Compact with a Polish message, and reads the provider
 * options that show whether a connection asks for it. Creating a database goes on to
 * ActivateSqlCompact once the file name has passed its own checks, so both end in the same
 * refusal. IsCompactProviderOption relies on ProviderOptionValue, which searches the option text
 * line by line. No state is kept between calls.
 */
#include "core/uSqlCompactRuntime.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

bool SqlCompactAvailable()
{
    return false;
}

bool ActivateSqlCompact(QString& error)
{
    error = QStringLiteral("SQL Server Compact 4.0 nie jest dostępny w tym systemie operacyjnym. "
                           "Przenieś dane do bazy SQLite lub SQL Server i wybierz to połączenie "
                           "w ustawieniach połączenia z bazą danych.");
    return false;
}

bool CreateSqlCompactDatabase(const QString& fileName, int /*localeId*/, QString& error)
{
    if (fileName.trimmed().isEmpty()) {
        error = QStringLiteral("Podaj plik bazy danych SQL Server Compact.");
        return false;
    }
    // QFileInfo::exists is also true for a directory, so a folder of that name is reported here
    // too.
    if (QFileInfo::exists(fileName.trimmed())) {
        error = QStringLiteral("Plik bazy danych %1 już istnieje.").arg(fileName.trimmed());
        return false;
    }
    return ActivateSqlCompact(error);
}

QString ProviderOptionValue(const QString& specificOptions, const QString& prefixedName,
                            const QString& bareName, bool* found)
{
    const QStringList lines = specificOptions.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                    Qt::SkipEmptyParts);
    auto lookup = [&lines](const QString& name, QString& value) {
        // An empty name switches a lookup off; otherwise a line such as "=x" would match it.
        // IsCompactProviderOption passes an empty bare name to search for one exact name.
        if (name.isEmpty())
            return false;
        for (const QString& line : lines) {
            // Splitting at the first "=" keeps later ones in the value: "Provider = a=b" gives
            // "Provider" and "a=b". The first line with a matching name wins.
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                value = line.mid(eq + 1).trimmed();
                return true;
            }
        }
        return false;
    };
    QString value;
    bool ok = lookup(prefixedName, value) || lookup(bareName, value);
    if (found)
        *found = ok;
    return ok ? value : QString();
}

bool IsCompactProviderOption(const QString& specificOptions)
{
    const QString compact = QStringLiteral("prCompact");
    bool found = false;
    const QString prefixed =
        ProviderOptionValue(specificOptions, QStringLiteral("SQL Server.Provider"), QString(), &found);
    if (found && prefixed.compare(compact, Qt::CaseInsensitive) == 0)
        return true;
    // Reached also when the prefixed option exists with another value, so a bare
    // "Provider=prCompact" still counts then.
    const QString bare = ProviderOptionValue(specificOptions, QStringLiteral("Provider"), QString(), &found);
    return found && bare.compare(compact, Qt::CaseInsensitive) == 0;
}

bool IsSqlServerProvider(const QString& provider)
{
    return provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

bool IsSqliteProvider(const QString& provider)
{
    return provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}
