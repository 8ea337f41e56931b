// The class functions of the data module about providers: which exist on
// this machine, what each supports, the lists of servers and databases, the
// provider options and the ODBC connection string of SQL Server.

#include "core/uDataModule.h"

#include "base/uPolishText.h"
#include "core/uSqlCompactRuntime.h"
#include "core/uSqlServerDiscovery.h"

#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <algorithm>

namespace {

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

bool InList(const QString& name, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* item : list)
        if (SameText(name, Text(item)))
            return true;
    return false;
}

bool IsKind(const QString& provider, TDbKind kind) { return DbKindOfProvider(provider) == kind; }

QString OptionsLine(const QString& name, const QString& value) { return name + u'=' + value; }

// A value of an ODBC connection string attribute, quoted so that it cannot
// end the attribute or add another one.
QString OdbcValue(const QString& value)
{
    // Leading or trailing blanks also call for braces, because value differs from its trimmed
    // form; a plain value such as db1 goes in as it is.
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString v = value;
    // The closing braces are doubled before the outer pair is added, since doubling afterwards
    // would also double the brace that ends the value. For example p;w}1 becomes {p;w}}1}.
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

}  // namespace

// Builds the list from the driver plugins Qt reports on this machine, so the result can differ
// between computers. IsProviderAvailable and GetAllProviderNames both start from it.
void TdmDatabase::GetProviderNames(QStringList& list)
{
    list.clear();
    const QStringList drivers = QSqlDatabase::drivers();
    // The ODBC plugin alone is not enough: BuildOdbcConnectionString names the FreeTDS library as
    // the driver, so SQL Server is offered only when that library was found too.
    if (drivers.contains(QStringLiteral("QODBC")) && !FreeTdsDriverPath().isEmpty())
        list << Text(ProviderSqlServer);
    if (drivers.contains(QStringLiteral("QSQLITE")))
        list << Text(ProviderSqlite);
    if (drivers.contains(QStringLiteral("QPSQL")))
        list << QStringLiteral("PostgreSQL");
    // Either plugin serves the same provider, so one entry is added even when both are installed.
    if (drivers.contains(QStringLiteral("QMYSQL")) || drivers.contains(QStringLiteral("QMARIADB")))
        list << QStringLiteral("MySQL");
    if (drivers.contains(QStringLiteral("QOCI")))
        list << QStringLiteral("Oracle");
    if (drivers.contains(QStringLiteral("QIBASE")))
        list << QStringLiteral("InterBase");
    if (drivers.contains(QStringLiteral("QDB2")))
        list << QStringLiteral("DB2");
}

void TdmDatabase::GetProgramProviderNames(QStringList& list)
{
    // A fixed list that does not look at the installed drivers; IsProviderAvailable tells whether
    // a name from it can be used here.
    list = QStringList{Text(ProviderSqlServerCompact), Text(ProviderSqlServer), Text(ProviderSqlite)};
}

void TdmDatabase::GetAllProviderNames(QStringList& list)
{
    GetProviderNames(list);
    // Compact has no Qt driver of its own to be found by, so it is added here whether or not its
    // runtime is present.
    if (!list.contains(Text(ProviderSqlServerCompact), Qt::CaseInsensitive))
        list << Text(ProviderSqlServerCompact);
}

bool TdmDatabase::IsProviderAvailable(const QString& provider)
{
    // Compact is reached through the SQL Server provider (see UniProviderName), so it needs that
    // provider as well as its own runtime. The test must precede the lookup below, because
    // GetProviderNames does not add Compact.
    if (IsSqlCompactProvider(provider))
        return IsProviderAvailable(Text(ProviderSqlServer)) && SqlCompactAvailable();
    QStringList list;
    GetProviderNames(list);
    return list.contains(provider, Qt::CaseInsensitive);
}

bool TdmDatabase::IsFileProvider(const QString& provider)
{
    return InList(provider, {u"SQLite", u"Access", u"DBF", u"Excel", u"SQL Server Compact"});
}

bool TdmDatabase::SupportsServerList(const QString& provider)
{
    // Compact leaves here as a file provider, before the test of the kind. A provider that is not
    // available also gives false, which is why GetServerList checks availability first to show the
    // right message.
    if (!IsProviderAvailable(provider) || IsFileProvider(provider) ||
        InList(provider, {u"PostgreSQL", u"MySQL", u"ASE", u"Redshift"}))
        return false;
    // Only SQL Server has an enumerator of its own (the SQL Server Browser query).
    return IsKind(provider, TDbKind::SqlServer);
}

bool TdmDatabase::SupportsDatabaseList(const QString& provider)
{
    // The name is compared first, so the installed drivers are looked up just for the providers
    // listed here.
    return InList(provider, {u"SQL Server", u"PostgreSQL", u"MySQL", u"Redshift", u"ASE"}) &&
           IsProviderAvailable(provider);
}

namespace {

// Sorted without regard to case, without duplicates.
QStringList SortedUnique(const QStringList& names)
{
    // The first spelling met is the one kept: Sales, sales, Abc gives Abc, Sales. The comparison
    // ignores case in both steps, so names differing by case alone cannot appear twice.
    QStringList result;
    for (const QString& n : names)
        if (!result.contains(n, Qt::CaseInsensitive))
            result << n;
    std::sort(result.begin(), result.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return result;
}

}  // namespace

bool TdmDatabase::GetServerList(const QString& provider, QStringList& list, QString& error)
{
    // Both results are emptied before any check, so after a failure the caller finds an empty list
    // and a message, and after a success an empty error.
    error.clear();
    list.clear();
    if (!IsProviderAvailable(provider)) {
        error = QStringLiteral("Provider \"%1\" nie jest dostępny.").arg(provider);
        return false;
    }
    if (!SupportsServerList(provider)) {
        error = QStringLiteral("Typ bazy \"%1\" nie obsługuje wyszukiwania serwerów.").arg(provider);
        return false;
    }
    try {
        QStringList names;
        // Names are gathered in a local list and handed over at the end, so an exception thrown
        // during the search leaves the caller's list empty.
        DiscoverSqlServers(names, 2000);
        list = SortedUnique(names);
        return true;
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        // The error is recognised by its number anywhere in the message text; any other failure is
        // shown with its own message after a general introduction.
        if (message.contains(QStringLiteral("6118")))
            error = QStringLiteral("Nie można wyszukać serwerów: w sieci nie działa usługa przeglądania komputerów "
                                   "Windows (błąd 6118). Wpisz nazwę lub adres serwera ręcznie.");
        else
            error = QStringLiteral("Wyszukiwanie serwerów nie powiodło się: ") + message;
        return false;
    }
}

bool TdmDatabase::GetDatabaseList(const TDbConnectionParams& params, QStringList& list, QString& error)
{
    error.clear();
    list.clear();
    if (!SupportsDatabaseList(params.Provider)) {
        error = QStringLiteral("Dla typu bazy \"%1\" nie można pobrać listy baz danych.").arg(params.Provider);
        return false;
    }
    if (params.Server.trimmed().isEmpty()) {
        error = QStringLiteral("Podaj serwer, aby pobrać listę baz danych.");
        return false;
    }
    if (!IsKind(params.Provider, TDbKind::SqlServer)) {
        error = QStringLiteral("Dla typu bazy \"%1\" nie można pobrać listy baz danych.").arg(params.Provider);
        return false;
    }
    // The copy keeps the caller's server and login but replaces the database, so the list can be
    // fetched before a database has been chosen. Whatever params.Database holds plays no part.
    TDbConnectionParams master = params;
    master.Database = QStringLiteral("master");
    TdmDatabase db;
    if (!db.Connect(master)) {
        error = QStringLiteral("Nie można pobrać listy baz danych: ") + db.LastError();
        return false;
    }
    try {
        QStringList names;
        TDbRow row = db.Select(QStringLiteral("SELECT name FROM sys.databases"));
        while (row.Next())
            names << row.Text(QStringLiteral("name"));
        row.Finish();
        list = SortedUnique(names);
        return true;
    } catch (const Exception& e) {
        error = QStringLiteral("Nie można pobrać listy baz danych: ") + e.message();
        return false;
    }
}

bool TdmDatabase::SupportsWindowsAuthentication(const QString& provider)
{
    // Answers for the kind of database alone; whether this computer can log in that way is decided
    // by IntegratedLoginSupported.
    return IsKind(provider, TDbKind::SqlServer);
}

bool TdmDatabase::SupportsUnicodeOption(const QString& provider)
{
    // BuildSpecificOptions adds a UseUnicode line for each provider named here that has none yet,
    // so adding a name also changes the options built for it.
    return InList(provider, {u"SQLite", u"InterBase", u"PostgreSQL", u"MySQL", u"Oracle", u"ODBC", u"Access",
                             u"DBF", u"Excel", u"Advantage", u"ASE", u"DB2", u"MongoDB"});
}

bool TdmDatabase::IsSqlCompactProvider(const QString& provider)
{
    return SameText(provider, Text(ProviderSqlServerCompact));
}

QString TdmDatabase::UniProviderName(const QString& provider)
{
    return IsSqlCompactProvider(provider) ? Text(ProviderSqlServer) : provider;
}

QString TdmDatabase::BuildSpecificOptions(const TDbConnectionParams& params)
{
    // Splitting on runs of CR and LF makes a Windows line end count once and drops empty lines.
    // The caller's lines stay first and in their order; defaults are appended after them.
    QStringList lines = params.SpecificOptions.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                     Qt::SkipEmptyParts);
    const QString& provider = params.Provider;
    // Looks in the lines as they stand at the moment of the call, under the prefixed and the bare
    // name, so a value already given is not joined by a default. Empty options for SQLite end as
    // SQLite.UseUnicode=True and SQLite.LockingMode=lmNormal.
    auto present = [&lines](const QString& prefixed, const QString& bare) {
        bool found = false;
        ProviderOptionValue(lines.join(u'\n'), prefixed, bare, &found);
        return found;
    };
    if (SupportsUnicodeOption(provider) &&
        !present(provider + QStringLiteral(".UseUnicode"), QStringLiteral("UseUnicode")))
        lines << OptionsLine(provider + QStringLiteral(".UseUnicode"), QStringLiteral("True"));
    if (IsKind(provider, TDbKind::SQLite) &&
        !present(QStringLiteral("SQLite.LockingMode"), QStringLiteral("LockingMode")))
        lines << OptionsLine(QStringLiteral("SQLite.LockingMode"), QStringLiteral("lmNormal"));
    if (params.WindowsAuthentication && IsKind(provider, TDbKind::SqlServer) &&
        !present(QStringLiteral("SQL Server.Authentication"), QStringLiteral("Authentication")))
        lines << OptionsLine(QStringLiteral("SQL Server.Authentication"), QStringLiteral("auWindows"));
    // Compact's options carry the SQL Server prefix because UniProviderName maps it to that
    // provider.
    if (IsSqlCompactProvider(provider)) {
        if (!present(QStringLiteral("SQL Server.Provider"), QStringLiteral("Provider")))
            lines << OptionsLine(QStringLiteral("SQL Server.Provider"), QStringLiteral("prCompact"));
        // Removes the option under both names whatever its value. A line without an equals sign is
        // compared whole, because left() with -1 returns the entire string.
        lines.removeIf([](const QString& line) {
            const QString name = line.left(line.indexOf(u'=')).trimmed();
            return SameText(name, QStringLiteral("SQL Server.ForceCreateDatabase")) ||
                   SameText(name, QStringLiteral("ForceCreateDatabase"));
        });
    }
    return lines.join(u'\n');
}

QString TdmDatabase::FreeTdsDriverPath()
{
    // Searched once per run of the program: a driver installed later is noticed after a restart.
    // An empty path means none was found, and callers test for that.
    static const QString path = [] {
        QStringList candidates;
        for (const QString& dir : {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/i386-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/arm-linux-gnueabihf/odbc"),
                                   QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64"),
                                   QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/lib")})
            candidates << dir + QStringLiteral("/libtdsodbc.so");
        // The order of the directories decides: the first existing file wins, the architecture's
        // own directories before the general ones.
        for (const QString& c : candidates)
            if (QFileInfo::exists(c))
                return c;
        return QString();
    }();
    return path;
}

bool TdmDatabase::IntegratedLoginSupported()
{
    static const bool supported = [] {
        if (FreeTdsDriverPath().isEmpty())
            return false;
        // Loads version 2 of the Kerberos GSSAPI library just to see that it is there, then lets
        // it go. Success does not mean that the user holds a valid ticket. The answer is kept
        // until the program ends.
        QLibrary gssapi(QStringLiteral("gssapi_krb5"), 2);
        const bool ok = gssapi.load();
        if (ok)
            gssapi.unload();
        return ok;
    }();
    return supported;
}

bool TdmDatabase::BuildOdbcConnectionString(const TDbConnectionParams& params, QString& connectString,
                                            QString& error)
{
    // On every failure connectString stays empty, as the parts are joined only after the last
    // check.
    connectString.clear();
    error.clear();
    const QString driver = FreeTdsDriverPath();
    if (driver.isEmpty()) {
        error = QStringLiteral("Brak sterownika FreeTDS (pakiet tdsodbc) potrzebnego do połączenia z SQL Server. "
                               "Zainstaluj go i spróbuj ponownie.");
        return false;
    }
    // The parts are joined with semicolons, so any free text added here has to pass through
    // OdbcValue. Server db1, port 1433, database Shop gives SERVER=db1;PORT=1433;DATABASE=Shop
    // after the driver. A port of zero or less, or a blank database name, is left out.
    QStringList parts;
    parts << QStringLiteral("DRIVER=") + OdbcValue(driver);
    parts << QStringLiteral("SERVER=") + OdbcValue(params.Server.trimmed());
    if (params.Port > 0)
        parts << QStringLiteral("PORT=%1").arg(params.Port);
    if (!params.Database.trimmed().isEmpty())
        parts << QStringLiteral("DATABASE=") + OdbcValue(params.Database.trimmed());
    if (params.WindowsAuthentication) {
        if (!IntegratedLoginSupported()) {
            error = QStringLiteral("Logowanie kontem Windows nie jest dostępne na tym komputerze (sterownik FreeTDS "
                                   "nie może użyć biletu Kerberos). W ustawieniach połączenia z bazą danych wybierz "
                                   "logowanie użytkownikiem i hasłem SQL Server.");
            return false;
        }
        parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        // Unlike the server and database, the user name and password are not trimmed: blanks at
        // their ends may belong to them, and OdbcValue keeps them by adding braces.
        parts << QStringLiteral("UID=") + OdbcValue(params.UserName);
        parts << QStringLiteral("PWD=") + OdbcValue(params.Password);
    }
    parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    connectString = parts.join(u';');
    return true;
}
