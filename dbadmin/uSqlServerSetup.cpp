/*
 * Builds the text, bytes and command lines for an unattended SQL Server setup, reads back its log
 * and refuses the setup run itself. The two validators put a Polish message into an out-parameter
 * and succeed when it stays empty. One options struct feeds the configuration file and the
 * connection parameters, and its instance name is also what the script needs, so all three have to
 * be built from the same values. The script appends name=number lines to install.log, which
 * ParseInstallLog turns into flags and codes. Nothing is kept between calls; the only outside
 * inputs are environment variables and the temporary folder path.
 */
#include "dbadmin/uSqlServerSetup.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Both generators join their lines with this and append it once more, so the last line is
// terminated too.
const QString Crlf = QStringLiteral("\r\n");

// Compares code ranges instead of using QChar::isLetter, which would also accept letters such as
// Ł. The instance name ends up in a file path and in a script written as Latin-1.
bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

bool SqlServerSetupAvailable() { return false; }

QString SqlServerSetupUnavailableMessage()
{
    return QStringLiteral("Instalacja SQL Server 2022 Express jest dostępna tylko w systemie Windows. Zainstaluj SQL "
                          "Server na komputerze z Windows albo SQL Server dla Linuksa i wpisz jego adres w połączeniu.");
}

TSqlServerSetupOptions DefaultSqlServerSetupOptions()
{
    // The instance name, collation and firewall flag come from the member initialisers of the
    // struct. SaPassword and SetupFile stay empty, so the caller has to fill in the password
    // before building the configuration.
    TSqlServerSetupOptions o;
    o.SysAdminAccount = DefaultSysAdminAccount();
    o.WorkDirectory = SqlServerSetupWorkDirectory();
    return o;
}

bool CheckSqlServerSystemRequirements(QString& message)
{
    message = SqlServerSetupUnavailableMessage();
    return false;
}

// The first rule that fails decides the message. The empty check has to stay first, because
// name.at(0) needs at least one character. For example "Qir_1" passes, "1Qir" fails on its first
// character, "Qir-1" on the hyphen, and "default" is refused because the reserved names are
// compared without regard to case.
bool ValidateInstanceName(const QString& name, QString& message)
{
    // Cleared first because the result is derived from it: text left by an earlier call would make
    // a valid name look refused.
    message.clear();
    if (name.isEmpty())
        message = QStringLiteral("Podaj nazwę instancji SQL Server.");
    else if (name.size() > 16)
        message = QStringLiteral("Nazwa instancji może mieć najwyżej %1 znaków.").arg(16);
    else if (!IsAsciiLetter(name.at(0)))
        message = QStringLiteral("Nazwa instancji musi zaczynać się literą (A-Z).");
    else if (!std::all_of(name.begin(), name.end(),
                          [](QChar c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }))
        message = QStringLiteral("Nazwa instancji może zawierać tylko litery A-Z, cyfry i znak _.");
    else if (name.compare(QStringLiteral("MSSQLSERVER"), Qt::CaseInsensitive) == 0
             || name.compare(QStringLiteral("DEFAULT"), Qt::CaseInsensitive) == 0)
        message = QStringLiteral("Nazwa instancji \"%1\" jest zastrzeżona.").arg(name);
    return message.isEmpty();
}

// Length is counted in UTF-16 units. Quotes and control characters are refused because
// BuildConfigurationFile puts the password unescaped between quotes on a single line; either could
// end the value early.
bool ValidateSaPassword(const QString& password, QString& message)
{
    message.clear();
    if (password.size() < 8)
        message = QStringLiteral("Hasło sa musi mieć co najmniej %1 znaków.").arg(8);
    else if (password.size() > 128)
        message = QStringLiteral("Hasło sa może mieć najwyżej %1 znaków.").arg(128);
    else if (password.contains(u'"'))
        message = QStringLiteral("Hasło sa nie może zawierać cudzysłowu (\").");
    else if (std::any_of(password.begin(), password.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        message = QStringLiteral("Hasło sa nie może zawierać znaków sterujących.");
    else {
        // Every character falls into exactly one of four groups, and at least three groups must
        // occur. "Haslo123" has upper, lower and digit, so 3 passes; "haslo123" reaches only 2.
        // The categories are Unicode ones, so Ł counts as upper case, while a space or a letter
        // without case counts as special.
        bool upper = false, lower = false, digit = false, special = false;
        for (const QChar c : password) {
            if (c.category() == QChar::Letter_Uppercase)
                upper = true;
            else if (c.category() == QChar::Letter_Lowercase)
                lower = true;
            else if (c.category() == QChar::Number_DecimalDigit)
                digit = true;
            else
                special = true;
        }
        if (int(upper) + int(lower) + int(digit) + int(special) < 3)
            message = QStringLiteral("Hasło sa musi zawierać znaki z co najmniej 3 grup: wielkie litery, małe litery, "
                                     "cyfry, znaki specjalne.");
    }
    return message.isEmpty();
}

QString DefaultSysAdminAccount()
{
    const QString domain = qEnvironmentVariable("USERDOMAIN");
    // USER is the fallback only when USERNAME is not set at all; a USERNAME that is set but empty
    // is used as it is.
    const QString user = qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
    return domain.isEmpty() ? user : domain + u'\\' + user;
}

// Only composes the path; the folder is not created here.
QString SqlServerSetupWorkDirectory() { return QDir(QDir::tempPath()).filePath(QStringLiteral("Qir-SqlServer2022")); }

// Values go between quotes without escaping, so the options should have passed
// ValidateInstanceName and ValidateSaPassword first; the collation and the administrator account
// are not checked here. Each literal has a single placeholder filled by its own arg call, so a
// password that contains "%1" is kept literally.
QString BuildConfigurationFile(const TSqlServerSetupOptions& o)
{
    // INSTANCEID repeats INSTANCENAME on purpose: the id names the instance folder, and the
    // firewall rule in BuildInstallScript points to MSSQL16.<name>. SECURITYMODE "SQL" turns on
    // SQL logins, which the "sa" connection from SqlServerConnectionParams depends on.
    const QStringList lines = {
        QStringLiteral("; SQL Server 2022 Express - instalacja instancji programu (Qir Software)"),
        QStringLiteral("; Plik tymczasowy - zawiera hasło sa, usuwany po instalacji"),
        QStringLiteral("[OPTIONS]"),
        QStringLiteral("ACTION=\"Install\""),
        QStringLiteral("QUIETSIMPLE=\"True\""),
        QStringLiteral("IACCEPTSQLSERVERLICENSETERMS=\"True\""),
        QStringLiteral("SUPPRESSPRIVACYSTATEMENTNOTICE=\"True\""),
        QStringLiteral("ENU=\"True\""),
        QStringLiteral("UPDATEENABLED=\"False\""),
        QStringLiteral("FEATURES=SQLENGINE"),
        QStringLiteral("INSTANCENAME=\"%1\"").arg(o.InstanceName),
        QStringLiteral("INSTANCEID=\"%1\"").arg(o.InstanceName),
        QStringLiteral("SQLCOLLATION=\"%1\"").arg(o.Collation),
        QStringLiteral("SECURITYMODE=\"SQL\""),
        QStringLiteral("SAPWD=\"%1\"").arg(o.SaPassword),
        QStringLiteral("SQLSYSADMINACCOUNTS=\"%1\"").arg(o.SysAdminAccount),
        QStringLiteral("SQLSVCSTARTUPTYPE=\"Automatic\""),
        QStringLiteral("BROWSERSVCSTARTUPTYPE=\"Automatic\""),
        QStringLiteral("TCPENABLED=\"1\""),
        QStringLiteral("NPENABLED=\"0\""),
    };
    return lines.join(Crlf) + Crlf;
}

QByteArray ConfigurationFileBytes(const TSqlServerSetupOptions& options)
{
    QByteArray bytes("\xFF\xFE", 2);
    // The low byte goes first whatever the byte order of the host: "A" (0041) becomes 41 00 and
    // "ą" (0105) becomes 05 01. Characters beyond 16 bits are already two units in a QString and
    // are written one after the other.
    for (const QChar c : BuildConfigurationFile(options)) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

QString BuildInstallScript(const QString& n)
{
    // The same name serves the delete and the add, so a repeated run replaces the rule instead of
    // adding a second one.
    const QString rule = QStringLiteral("SQL Server (%1)").arg(n);
    // The instance name is joined in with + because the batch text has its own %1 and %2, which
    // QString::arg would replace. The redirection stands before echo, since in "echo
    // setup=0>>file" cmd would read the 0 as a handle number. FW takes the second rule's code only
    // if the first was 0, so the first failure is kept.
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("rem Instalacja SQL Server 2022 Express - Qir Software (plik tymczasowy)"),
        QStringLiteral("rem %1 = pakiet SQLEXPR_x64_ENU.exe, %2 = firewall - reguly zapory Windows"),
        QStringLiteral("setlocal"),
        QStringLiteral("set \"WORK=%~dp0\""),
        QStringLiteral("set \"LOG=%WORK%install.log\""),
        QStringLiteral("del /q \"%LOG%\" 2>nul"),
        QStringLiteral("rd /s /q \"%WORK%Setup\" 2>nul"),
        QStringLiteral("\"%~1\" /Q /X:\"%WORK%Setup\""),
        QStringLiteral("set RC=%ERRORLEVEL%"),
        QStringLiteral("if \"%RC%\"==\"0\" if not exist \"%WORK%Setup\\SETUP.EXE\" set RC=2"),
        QStringLiteral(">>\"%LOG%\" echo extract=%RC%"),
        QStringLiteral("if not \"%RC%\"==\"0\" goto cleanup"),
        QStringLiteral("\"%WORK%Setup\\SETUP.EXE\" /CONFIGURATIONFILE=\"%WORK%Configuration.ini\""),
        QStringLiteral("set RC=%ERRORLEVEL%"),
        QStringLiteral(">>\"%LOG%\" echo setup=%RC%"),
        QStringLiteral("if /i not \"%~2\"==\"firewall\" goto cleanup"),
        QStringLiteral("if not \"%RC%\"==\"0\" if not \"%RC%\"==\"3010\" goto cleanup"),
        QStringLiteral("netsh advfirewall firewall delete rule name=\"") + rule + QStringLiteral("\" >nul 2>&1"),
        QStringLiteral("netsh advfirewall firewall add rule name=\"") + rule
            + QStringLiteral("\" dir=in action=allow enable=yes program=\"%ProgramW6432%\\Microsoft SQL Server\\MSSQL16.")
            + n + QStringLiteral("\\MSSQL\\Binn\\sqlservr.exe\" >nul"),
        QStringLiteral("set FW=%ERRORLEVEL%"),
        QStringLiteral("netsh advfirewall firewall delete rule name=\"SQL Server Browser\" >nul 2>&1"),
        QStringLiteral("netsh advfirewall firewall add rule name=\"SQL Server Browser\" dir=in action=allow enable=yes "
                       "protocol=UDP localport=1434 >nul"),
        QStringLiteral("if \"%FW%\"==\"0\" set FW=%ERRORLEVEL%"),
        QStringLiteral(">>\"%LOG%\" echo firewall=%FW%"),
        QStringLiteral(":cleanup"),
        QStringLiteral("del /q \"%WORK%Configuration.ini\" 2>nul"),
        QStringLiteral("rd /s /q \"%WORK%Setup\" 2>nul"),
        QStringLiteral("exit /b %RC%"),
    };
    return lines.join(Crlf) + Crlf;
}

// toLatin1 loses characters outside Latin-1. A name accepted by ValidateInstanceName has none, and
// the script's own texts are written without Polish letters for the same reason.
QByteArray InstallScriptBytes(const QString& instanceName) { return BuildInstallScript(instanceName).toLatin1(); }

QString InstallScriptParameters(const QString& script, const QString& package, bool openFirewall)
{
    // With /s cmd strips just the first and the last quote after /c, so the outer pair disappears
    // and the quotes around the two paths survive. The three values are filled in one arg call, so
    // a path containing "%2" is not expanded again. The script compares the last word with
    // "firewall"; any other word skips the rules.
    return QStringLiteral("/d /s /c \"\"%1\" \"%2\" %3\"")
        .arg(script, package, openFirewall ? QStringLiteral("firewall") : QStringLiteral("nofirewall"));
}

QString WebInstallerParameters(const QString& mediaFolder)
{
    return QStringLiteral("/ACTION=Download /MEDIAPATH=\"%1\" /MEDIATYPE=Core /LANGUAGE=en-US /QUIET").arg(mediaFolder);
}

// Lines without "=" or without a whole decimal number are skipped, and a repeated name keeps its
// last value. The Done flags separate code 0 from a step that was never reached: "extract=0"
// followed by "setup=3010" sets two flags and leaves FirewallDone false. Values are signed because
// cmd prints %ERRORLEVEL% as a signed number.
TSqlServerInstallLog ParseInstallLog(const QString& text)
{
    TSqlServerInstallLog log;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        bool ok = false;
        const int value = line.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (name.compare(QStringLiteral("extract"), Qt::CaseInsensitive) == 0)
            log.ExtractDone = true, log.ExtractCode = value;
        else if (name.compare(QStringLiteral("setup"), Qt::CaseInsensitive) == 0)
            log.SetupDone = true, log.SetupCode = value;
        else if (name.compare(QStringLiteral("firewall"), Qt::CaseInsensitive) == 0)
            log.FirewallDone = true, log.FirewallCode = value;
    }
    return log;
}

QString SetupExitCodeMessage(quint32 exitCode, const QString& logFolder)
{
    switch (exitCode) {
    case 0: return QStringLiteral("Instalacja SQL Server zakończona powodzeniem.");
    case 1223: return QStringLiteral("Instalację SQL Server przerwano.");
    case 3010: return QStringLiteral("Instalacja SQL Server zakończona - uruchom ponownie komputer, aby ją dokończyć.");
    default: break;
    }
    // Taking the code as unsigned gives failures the usual eight hex digits: 1603 becomes
    // 0x00000643, and a code of -1 converted by the caller becomes 0xFFFFFFFF.
    QString text = QStringLiteral("Instalator SQL Server zakończył się błędem (kod 0x%1).")
                       .arg(QString::number(exitCode, 16).toUpper().rightJustified(8, u'0'));
    if (!logFolder.isEmpty())
        text += QStringLiteral(" Szczegóły w dzienniku: ") + logFolder + QStringLiteral("\\Summary.txt");
    return text;
}

TSqlServerSetupResult RunSqlServerSetup(const TSqlServerSetupOptions&, const TSqlServerSetupProgress&,
                                        const TSqlServerSetupCancelled&)
{
    // Success keeps its default of false, and neither the progress nor the cancel callback is
    // called.
    TSqlServerSetupResult result;
    result.Message = SqlServerSetupUnavailableMessage();
    return result;
}

TDbConnectionParams SqlServerConnectionParams(const TSqlServerSetupOptions& options, const QString& name,
                                              const QString& computerName)
{
    TDbConnectionParams p;
    p.Name = name;
    p.Provider = QStringLiteral("SQL Server");
    // A dot stands for the local computer, so instance "Qir" gives ".\Qir" without a computer name
    // and "PC1\Qir" with one. The database name is not set here.
    p.Server = (computerName.isEmpty() ? QStringLiteral(".") : computerName) + u'\\' + options.InstanceName;
    p.UserName = QStringLiteral("sa");
    p.Password = options.SaPassword;
    p.SpecificOptions = EnsureSqlServerProviderOption(QString());
    return p;
}

// Only the text before the first "=" is compared, so a line with just "Provider" also counts as
// named, and an existing choice is left alone. "Encrypt=yes" comes back with the prDirect line
// after it; an empty input gives that line alone.
QString EnsureSqlServerProviderOption(const QString& specificOptions)
{
    QStringList lines = specificOptions.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    const bool named = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        const QString name = line.section(u'=', 0, 0).trimmed();
        return name.compare(QStringLiteral("SQL Server.Provider"), Qt::CaseInsensitive) == 0
               || name.compare(QStringLiteral("Provider"), Qt::CaseInsensitive) == 0;
    });
    if (!named)
        lines << QStringLiteral("SQL Server.Provider=prDirect");
    return lines.join(Crlf).trimmed();
}
