#include "core/uDataModule.h"

#include "base/uPolishText.h"

#include "core/uSqlCompactRuntime.h"
#include "core/uSqlServerDiscovery.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

QAtomicInteger<quint64> GConnectionCounter;

QString Text(const char16_t* s) { return QString::fromUtf16(s); }


bool InList(const QString& name, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* item : list)
        if (SameText(name, Text(item)))
            return true;
    return false;
}

const QString& NotConnectedMessage()
{
    static const QString m = QStringLiteral("Brak połączenia z bazą danych.");
    return m;
}

QString OptionsLine(const QString& name, const QString& value) { return name + u'=' + value; }

bool OptionIsTrue(const QString& options, const QString& prefixed, const QString& bare)
{
    bool found = false;
    const QString v = ProviderOptionValue(options, prefixed, bare, &found);
    return found && SameText(v, QStringLiteral("True"));
}

// ---- Polish collation and functions on SQLite ----

struct TPolishCollation {
    QCollator Collator;
    bool FoldAccents;
    TPolishCollation(bool ignoreCase, bool foldAccents)
        : Collator(PolishCollator(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)), FoldAccents(foldAccents)
    {
    }
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int PolishCollate(void* arg, int len1, const void* s1, int len2, const void* s2)
{
    auto* c = static_cast<TPolishCollation*>(arg);
    // Registered as SQLITE_UTF16_ALIGNED: the buffers are aligned UTF-16.
    const QStringView a(static_cast<const char16_t*>(s1), len1 / 2);
    const QStringView b(static_cast<const char16_t*>(s2), len2 / 2);
    if (c->FoldAccents)
        return Sign(c->Collator.compare(RemovePolishAccents(a), RemovePolishAccents(b)));
    return Sign(c->Collator.compare(a, b));
}

void DestroyCollation(void* arg) { delete static_cast<TPolishCollation*>(arg); }

enum class TPolishFunction { Upper, Lower, Unaccent };

void PolishFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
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
    sqlite3_result_text16(ctx, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
}

sqlite3* SqliteHandle(const QSqlDatabase& connection)
{
    if (!connection.isValid() || !connection.driver())
        return nullptr;
    const QVariant v = connection.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// A value of an ODBC connection string attribute, quoted so that it cannot
// end the attribute or add another one.
QString OdbcValue(const QString& value)
{
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// Splits "key=value;key={va;lue};..." into pairs; braces quote a value.
QList<QPair<QString, QString>> SplitConnectString(const QString& s)
{
    QList<QPair<QString, QString>> result;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && (s[i] == u';' || s[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        if (i < n && s[i] == u'{') {
            ++i;
            while (i < n) {
                if (s[i] == u'}') {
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
            value = u'{' + value.replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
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

// ---------------------------------------------------------------- values

QVariant SqlTextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant SqlIdOrNull(qint64 id)
{
    return id == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(id));
}

QString ReadString(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

qint64 ReadInt64(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    if (ok)
        return r;
    const QString s = v.toString().trimmed();
    return s.toLongLong(&ok);
}

int ReadInt(const QVariant& v) { return int(ReadInt64(v)); }

bool ReadBool(const QVariant& v) { return ReadInt64(v) != 0; }

Currency ReadCurrency(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Currency::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::fromDouble(v.toDouble());
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return Currency();
    if (auto c = Currency::parse(s))
        return *c;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return Currency::fromDouble(d);
    throw EConvertError(QStringLiteral("Wartość \"%1\" odczytana z bazy danych nie jest kwotą.").arg(s));
}

QDate ReadDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    if (s.size() < 10)
        return QDate();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

QDateTime ReadDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime t = QDateTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (t.isValid())
        return t.toLocalTime();
    const QDate d = ReadDate(v);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QString SqliteDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqliteDateTimeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

TSqlParams MakeSqlParams(const QStringList& names, const QVariantList& values)
{
    if (names.size() != values.size())
        throw EArgumentException(QStringLiteral("Liczba nazw parametrów różni się od liczby wartości."));
    TSqlParams params;
    params.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        params.append(TSqlParam(names[i], values[i]));
    return params;
}

// ---------------------------------------------------------------- providers

void TdmDatabase::GetProviderNames(QStringList& list)
{
    list.clear();
    const QStringList drivers = QSqlDatabase::drivers();
    if (drivers.contains(QStringLiteral("QODBC")) && !FreeTdsDriverPath().isEmpty())
        list << Text(ProviderSqlServer);
    if (drivers.contains(QStringLiteral("QSQLITE")))
        list << Text(ProviderSqlite);
    if (drivers.contains(QStringLiteral("QPSQL")))
        list << QStringLiteral("PostgreSQL");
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
    list = QStringList{Text(ProviderSqlServerCompact), Text(ProviderSqlServer), Text(ProviderSqlite)};
}

void TdmDatabase::GetAllProviderNames(QStringList& list)
{
    GetProviderNames(list);
    if (!list.contains(Text(ProviderSqlServerCompact), Qt::CaseInsensitive))
        list << Text(ProviderSqlServerCompact);
}

bool TdmDatabase::IsProviderAvailable(const QString& provider)
{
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
    if (!IsProviderAvailable(provider) || IsFileProvider(provider) ||
        InList(provider, {u"PostgreSQL", u"MySQL", u"ASE", u"Redshift"}))
        return false;
    // Only SQL Server has an enumerator of its own (the SQL Server Browser query).
    return IsSqlServerProvider(provider);
}

bool TdmDatabase::SupportsDatabaseList(const QString& provider)
{
    return InList(provider, {u"SQL Server", u"PostgreSQL", u"MySQL", u"Redshift", u"ASE"}) &&
           IsProviderAvailable(provider);
}

namespace {

// Sorted without regard to case, without duplicates.
QStringList SortedUnique(const QStringList& names)
{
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
        DiscoverSqlServers(names, 2000);
        list = SortedUnique(names);
        return true;
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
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
    if (!IsSqlServerProvider(params.Provider)) {
        error = QStringLiteral("Dla typu bazy \"%1\" nie można pobrać listy baz danych.").arg(params.Provider);
        return false;
    }
    TDbConnectionParams master = params;
    master.Database = QStringLiteral("master");
    TdmDatabase db;
    if (!db.Connect(master)) {
        error = QStringLiteral("Nie można pobrać listy baz danych: ") + db.LastError();
        return false;
    }
    try {
        QStringList names;
        QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT name FROM sys.databases"));
        while (q.next())
            names << ReadString(q.value(0));
        q.finish();
        list = SortedUnique(names);
        return true;
    } catch (const Exception& e) {
        error = QStringLiteral("Nie można pobrać listy baz danych: ") + e.message();
        return false;
    }
}

bool TdmDatabase::SupportsWindowsAuthentication(const QString& provider)
{
    return IsSqlServerProvider(provider);
}

bool TdmDatabase::SupportsUnicodeOption(const QString& provider)
{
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
    QStringList lines = params.SpecificOptions.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                     Qt::SkipEmptyParts);
    const QString& provider = params.Provider;
    auto present = [&lines](const QString& prefixed, const QString& bare) {
        bool found = false;
        ProviderOptionValue(lines.join(u'\n'), prefixed, bare, &found);
        return found;
    };
    if (SupportsUnicodeOption(provider) &&
        !present(provider + QStringLiteral(".UseUnicode"), QStringLiteral("UseUnicode")))
        lines << OptionsLine(provider + QStringLiteral(".UseUnicode"), QStringLiteral("True"));
    if (IsSqliteProvider(provider) &&
        !present(QStringLiteral("SQLite.LockingMode"), QStringLiteral("LockingMode")))
        lines << OptionsLine(QStringLiteral("SQLite.LockingMode"), QStringLiteral("lmNormal"));
    if (params.WindowsAuthentication && IsSqlServerProvider(provider) &&
        !present(QStringLiteral("SQL Server.Authentication"), QStringLiteral("Authentication")))
        lines << OptionsLine(QStringLiteral("SQL Server.Authentication"), QStringLiteral("auWindows"));
    if (IsSqlCompactProvider(provider)) {
        if (!present(QStringLiteral("SQL Server.Provider"), QStringLiteral("Provider")))
            lines << OptionsLine(QStringLiteral("SQL Server.Provider"), QStringLiteral("prCompact"));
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
    static const QString path = [] {
        QStringList candidates;
        for (const QString& dir : {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/i386-linux-gnu/odbc"),
                                   QStringLiteral("/usr/lib/arm-linux-gnueabihf/odbc"),
                                   QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64"),
                                   QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/lib")})
            candidates << dir + QStringLiteral("/libtdsodbc.so");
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
    connectString.clear();
    error.clear();
    const QString driver = FreeTdsDriverPath();
    if (driver.isEmpty()) {
        error = QStringLiteral("Brak sterownika FreeTDS (pakiet tdsodbc) potrzebnego do połączenia z SQL Server. "
                               "Zainstaluj go i spróbuj ponownie.");
        return false;
    }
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
        parts << QStringLiteral("UID=") + OdbcValue(params.UserName);
        parts << QStringLiteral("PWD=") + OdbcValue(params.Password);
    }
    parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    connectString = parts.join(u';');
    return true;
}

// ---------------------------------------------------------------- Polish text

void TdmDatabase::RegisterSQLitePolishCollations(const QSqlDatabase& connection)
{
    sqlite3* h = SqliteHandle(connection);
    if (!h)
        throw EDatabaseError(QStringLiteral("Nie można zarejestrować polskich porównań tekstu: połączenie nie jest "
                                            "otwartą bazą SQLite."));
    struct TDef {
        const char* Name;
        bool IgnoreCase;
        bool FoldAccents;
    };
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

void TdmDatabase::RegisterSQLitePolishFunctions(const QSqlDatabase& connection)
{
    sqlite3* h = SqliteHandle(connection);
    if (!h)
        throw EDatabaseError(QStringLiteral("Nie można zarejestrować polskich funkcji tekstowych: połączenie nie "
                                            "jest otwartą bazą SQLite."));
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

TdmDatabase::~TdmDatabase()
{
    Disconnect();
}

void TdmDatabase::SetProvider(const QString& provider, const QString& options)
{
    FProvider = provider;
    FSpecificOptions = options;
    FDialect = TSqlDialect::FromProvider(provider, options);
}

bool TdmDatabase::Connect(const TDbConnectionParams& params)
{
    FLastError.clear();
    Disconnect();
    FParams = params;
    const QString provider = params.Provider.trimmed();
    const QString options = BuildSpecificOptions(params);
    SetProvider(UniProviderName(provider), options);

    // SQL Server Compact is checked first so that the reason is the real one.
    if (IsSqlCompactProvider(provider) || (IsSqlServerProvider(provider) && IsCompactProviderOption(options))) {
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
    if (IsSqliteProvider(provider)) {
        const bool force = OptionIsTrue(params.SpecificOptions, QStringLiteral("SQLite.ForceCreateDatabase"),
                                        QStringLiteral("ForceCreateDatabase"));
        return OpenSqlite(params.Database.trimmed(), force);
    }
    if (IsSqlServerProvider(provider)) {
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

bool TdmDatabase::ConnectByString(const QString& connectString)
{
    FLastError.clear();
    Disconnect();
    FParams = TDbConnectionParams();
    QString provider;
    QString database;
    QStringList rest;
    for (const auto& [key, value] : SplitConnectString(connectString)) {
        if (SameText(key, QStringLiteral("Provider Name")))
            provider = value;
        else if (SameText(key, QStringLiteral("Database")) || SameText(key, QStringLiteral("Data Source")))
            database = value, rest << key + u'=' + value;
        else
            rest << key + u'=' + value;
    }
    if (provider.isEmpty())
        provider = Text(ProviderSqlServer);
    if (IsSqliteProvider(provider)) {
        SetProvider(Text(ProviderSqlite), QStringLiteral("SQLite.UseUnicode=True"));
        if (database.startsWith(u'{') && database.endsWith(u'}'))
            database = database.mid(1, database.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        return OpenSqlite(database, true);
    }
    if (IsSqlServerProvider(provider)) {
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
        if (!QDir().mkpath(info.absolutePath())) {
            FLastError = QStringLiteral("Nie można utworzyć katalogu %1 na plik bazy danych.")
                             .arg(QDir::toNativeSeparators(info.absolutePath()));
            return false;
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            try {
                RegisterSQLitePolishCollations(db);
                RegisterSQLitePolishFunctions(db);
                QSqlQuery q(db);
                // Reading the schema also proves that the file is a database.
                if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) ||
                    !q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
                    throw EDatabaseError(q.lastError().text());
                q.finish();
                return true;
            } catch (const Exception& e) {
                FLastError = e.message();
            }
            db.close();
        } else {
            FLastError = db.lastError().text();
        }
    }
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
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        if (db.open())
            return true;
        FLastError = db.lastError().text();
        if (FLastError.trimmed().isEmpty())
            FLastError = QStringLiteral("Nie można połączyć się z serwerem SQL Server.");
    }
    QSqlDatabase::removeDatabase(FConnectionName);
    return false;
}

void TdmDatabase::Disconnect()
{
    if (!QSqlDatabase::contains(FConnectionName)) {
        FInTransaction = false;
        return;
    }
    Rollback();
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
    FInTransaction = false;
}

bool TdmDatabase::IsConnected() const
{
    return QSqlDatabase::contains(FConnectionName) && QSqlDatabase::database(FConnectionName, false).isOpen();
}

QSqlDatabase TdmDatabase::Connection() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

QStringList TdmDatabase::Tables() const
{
    if (!IsConnected())
        throw EDatabaseError(NotConnectedMessage());
    return Connection().tables(QSql::Tables);
}

// ---------------------------------------------------------------- transactions

void TdmDatabase::StartTransaction()
{
    if (!IsConnected())
        throw EDatabaseError(NotConnectedMessage());
    if (FInTransaction)
        throw EInvalidOperation(QStringLiteral("Na tym połączeniu z bazą danych transakcja jest już otwarta."));
    QSqlDatabase db = Connection();
    if (IsSqlite(FDialect)) {
        // IMMEDIATE takes the write lock at once, so two programs writing the
        // same file wait for each other instead of failing on the upgrade.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            RaiseQueryError(q, QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!db.transaction()) {
        const QSqlError e = db.lastError();
        throw EDatabaseError(QStringLiteral("Nie można rozpocząć transakcji: %1").arg(e.text()), e.databaseText(),
                             e.nativeErrorCode());
    }
    FInTransaction = true;
}

void TdmDatabase::Commit()
{
    if (!FInTransaction)
        return;
    QSqlDatabase db = Connection();
    if (IsSqlite(FDialect)) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            sqlite3* h = SqliteHandle(db);
            if (h && sqlite3_get_autocommit(h))
                FInTransaction = false;
            RaiseQueryError(q, QStringLiteral("COMMIT"));
        }
    } else if (!db.commit()) {
        const QSqlError e = db.lastError();
        throw EDatabaseError(QStringLiteral("Nie można zatwierdzić transakcji: %1").arg(e.text()), e.databaseText(),
                             e.nativeErrorCode());
    }
    FInTransaction = false;
}

void TdmDatabase::Rollback() noexcept
{
    if (!FInTransaction)
        return;
    FInTransaction = false;
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    QSqlDatabase db = Connection();
    if (!db.isOpen())
        return;
    if (IsSqlite(FDialect)) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        db.rollback();
    }
}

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

void TdmDatabase::RaiseQueryError(const QSqlQuery& query, const QString& sql) const
{
    Q_UNUSED(sql);
    const QSqlError e = query.lastError();
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("nieznany błąd");
    throw EDatabaseError(QStringLiteral("Błąd bazy danych: %1").arg(text), e.databaseText(), e.nativeErrorCode());
}

QSqlQuery TdmDatabase::NewQuery(const QString& sql)
{
    if (!IsConnected())
        throw EDatabaseError(NotConnectedMessage());
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        RaiseQueryError(q, sql);
    return q;
}

QVariant TdmDatabase::ToDbValue(const QVariant& value) const
{
    if (!value.isValid())
        return value;
    const bool sqlite = IsSqlite(FDialect);
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        if (sqlite)
            return QVariant(double(c.raw()) / double(Currency::Scale));
        return QVariant(c.toString(4));
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        if (!sqlite)
            return value;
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
    query.bindValue(name.startsWith(u':') ? name : u':' + name, ToDbValue(value));
}

void TdmDatabase::BindAll(QSqlQuery& query, const TSqlParams& params) const
{
    for (const TSqlParam& p : params)
        BindValue(query, p.Name, p.Value);
}

void TdmDatabase::Exec(QSqlQuery& query)
{
    if (!query.exec())
        RaiseQueryError(query, query.lastQuery());
}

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
    const int rows = q.numRowsAffected();
    q.finish();
    return rows;
}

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
    const QString sql = QStringLiteral("INSERT INTO %1 (%2)%3 VALUES (%4)")
                            .arg(table, names.join(QStringLiteral(", ")), SqlOutputInsertedId(FDialect, idColumn),
                                 placeholders.join(QStringLiteral(", ")));
    QSqlQuery q = NewQuery(sql);
    BindAll(q, columns);
    Exec(q);
    qint64 id = 0;
    if (IsSqlServer(FDialect)) {
        if (q.next())
            id = ReadInt64(q.value(0));
    } else {
        id = ReadInt64(q.lastInsertId());
    }
    q.finish();
    if (id == 0)
        throw EDatabaseError(QStringLiteral("Baza danych nie podała numeru nowego wiersza tabeli %1.").arg(table));
    return id;
}
