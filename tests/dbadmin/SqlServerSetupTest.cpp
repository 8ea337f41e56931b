// The parts of the SQL Server Express installation that do not need Windows:
// the checks, the two generated files byte by byte, the command lines, the
// script's log; and the plain refusal of the installation itself here.
#include "dbadmin/uSqlServerSetup.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlServerSetup, InstanceNameAndPasswordRules)
{
    // An empty message marks a valid value; the same struct serves instance names and passwords.
    struct Row {
        QString value;
        QString message;
    };
    // 17 characters is one above the limit. Reserved names match in any letter case, and the
    // message repeats them as typed.
    const Row names[] = {
        {QStringLiteral("Qir"), QString()},
        {QString(), QStringLiteral("Podaj nazwę instancji SQL Server.")},
        {QString(17, u'a'), QStringLiteral("Nazwa instancji może mieć najwyżej 16 znaków.")},
        {QStringLiteral("1Qir"), QStringLiteral("Nazwa instancji musi zaczynać się literą (A-Z).")},
        {QStringLiteral("Qir-2"), QStringLiteral("Nazwa instancji może zawierać tylko litery A-Z, cyfry i znak _.")},
        {QStringLiteral("default"), QStringLiteral("Nazwa instancji \"default\" jest zastrzeżona.")},
        {QStringLiteral("MSSQLServer"), QStringLiteral("Nazwa instancji \"MSSQLServer\" jest zastrzeżona.")},
    };
    for (const Row& row : names) {
        QString message;
        EXPECT_EQ(ValidateInstanceName(row.value, message), row.message.isEmpty()) << row.value.toStdString();
        EXPECT_EQ(message, row.message);
    }
    // Kept apart because it is the longest message and states the rule that the password rows
    // below turn on.
    const QString groups = QStringLiteral("Hasło sa musi zawierać znaki z co najmniej 3 grup: wielkie litery, małe "
                                          "litery, cyfry, znaki specjalne.");
    // "abcdefg1" has only two groups, lower case and digits. "Abc1" has three but is too short,
    // and 129 letters A report the length although they form a single group, so length is checked
    // before groups. "abc def 1" passes with lower case, a digit and the space.
    const Row passwords[] = {
        {QStringLiteral("Abcdefg1"), QString()},
        {QStringLiteral("abcdefg1"), groups},
        {QStringLiteral("Łabcdef1"), QString()},  // a Polish capital letter is a capital letter
        {QStringLiteral("Abc1"), QStringLiteral("Hasło sa musi mieć co najmniej 8 znaków.")},
        {QString(129, u'A'), QStringLiteral("Hasło sa może mieć najwyżej 128 znaków.")},
        {QStringLiteral("Abcdefg1\""), QStringLiteral("Hasło sa nie może zawierać cudzysłowu (\").")},
        {QStringLiteral("Abcdefg1\t"), QStringLiteral("Hasło sa nie może zawierać znaków sterujących.")},
        {QStringLiteral("abc def 1"), QString()},  // the space is a special character
    };
    for (const Row& row : passwords) {
        QString message;
        EXPECT_EQ(ValidateSaPassword(row.value, message), row.message.isEmpty()) << row.value.toStdString();
        EXPECT_EQ(message, row.message);
    }
}

TEST(SqlServerSetup, ConfigurationFileIsUtf16WithPreamble)
{
    TSqlServerSetupOptions o;
    o.InstanceName = QStringLiteral("Qir");
    o.SaPassword = QStringLiteral("Zażółć#1");
    // Polish letters in the password show that they survive the encoding unchanged.
    o.SysAdminAccount = QStringLiteral("BIURO\\anna");
    const QByteArray bytes = ConfigurationFileBytes(o);
    // Written as UTF-8 with hex escapes and converted below, so the expected text does not depend
    // on the encoding of this source. The order of the lines counts as well.
    const char expected[] =
        "; SQL Server 2022 Express - instalacja instancji programu (Qir Software)\r\n"
        "; Plik tymczasowy - zawiera has\xC5\x82o sa, usuwany po instalacji\r\n"
        "[OPTIONS]\r\nACTION=\"Install\"\r\nQUIETSIMPLE=\"True\"\r\nIACCEPTSQLSERVERLICENSETERMS=\"True\"\r\n"
        "SUPPRESSPRIVACYSTATEMENTNOTICE=\"True\"\r\nENU=\"True\"\r\nUPDATEENABLED=\"False\"\r\nFEATURES=SQLENGINE\r\n"
        "INSTANCENAME=\"Qir\"\r\nINSTANCEID=\"Qir\"\r\nSQLCOLLATION=\"Polish_CI_AS\"\r\nSECURITYMODE=\"SQL\"\r\n"
        "SAPWD=\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87#1\"\r\nSQLSYSADMINACCOUNTS=\"BIURO\\anna\"\r\n"
        "SQLSVCSTARTUPTYPE=\"Automatic\"\r\nBROWSERSVCSTARTUPTYPE=\"Automatic\"\r\nTCPENABLED=\"1\"\r\nNPENABLED=\"0\"\r\n";
    QByteArray want("\xFF\xFE", 2);
    // Builds UTF-16 little endian by hand, low byte first: ż is U+017C and becomes 7C 01. This
    // keeps the expectation independent of the byte order of the machine running the test.
    for (const char16_t unit : QString::fromUtf8(expected).toStdU16String()) {
        want.append(char(unit & 0xFF));
        want.append(char(unit >> 8));
    }
    EXPECT_EQ(bytes, want);
    // The length is given because the text contains a zero byte: the semicolon is stored as 3B 00.
    EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE;\0", 4));
}

TEST(SqlServerSetup, InstallScriptIsAsciiWithCrLf)
{
    const QByteArray script = InstallScriptBytes(QStringLiteral("Qir"));
    // cmd would read a byte order mark as part of the first command, and @echo off would fail.
    EXPECT_FALSE(script.startsWith("\xEF\xBB\xBF"));
    // Splitting on LF leaves the CR at the end of each piece, where the loop looks for it.
    const QList<QByteArray> lines = script.split('\n');
    ASSERT_EQ(lines.size(), 30);  // 29 lines and the empty rest after the last CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 29; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], QByteArray("@echo off\r"));
    // %~1 removes quotes around the first argument and the script adds its own, so a path with
    // spaces works whether or not it came quoted.
    EXPECT_EQ(lines[8], QByteArray("\"%~1\" /Q /X:\"%WORK%Setup\"\r"));
    // The old rule is deleted before the new one is added, because netsh would otherwise keep a
    // second rule of the same name on a repeated run. Its output is discarded, since on a first
    // run there is nothing to delete.
    EXPECT_EQ(lines[18], QByteArray("netsh advfirewall firewall delete rule name=\"SQL Server (Qir)\" >nul 2>&1\r"));
    // ProgramW6432 leads to the 64-bit program folder even when the script is started from a
    // 32-bit process. The instance name is part of the path, so the rule covers only this
    // instance's sqlservr.exe.
    EXPECT_EQ(lines[19], QByteArray("netsh advfirewall firewall add rule name=\"SQL Server (Qir)\" dir=in action=allow "
                                    "enable=yes program=\"%ProgramW6432%\\Microsoft SQL Server\\MSSQL16.Qir\\MSSQL\\Binn\\"
                                    "sqlservr.exe\" >nul\r"));
    EXPECT_EQ(lines[28], QByteArray("exit /b %RC%\r"));
    // With /s, cmd removes the first and the last quote of the command and leaves the rest, so the
    // outer pair protects the quotes around the two paths. Passing false adds the word nofirewall.
    EXPECT_EQ(InstallScriptParameters(QStringLiteral("C:\\T\\install.cmd"), QStringLiteral("C:\\T\\SQLEXPR_x64_ENU.exe"), false),
              QStringLiteral("/d /s /c \"\"C:\\T\\install.cmd\" \"C:\\T\\SQLEXPR_x64_ENU.exe\" nofirewall\""));
    EXPECT_EQ(WebInstallerParameters(QStringLiteral("C:\\T\\Download")),
              QStringLiteral("/ACTION=Download /MEDIAPATH=\"C:\\T\\Download\" /MEDIATYPE=Core /LANGUAGE=en-US /QUIET"));
}

TEST(SqlServerSetup, LogCodesOptionsAndTheRefusalHere)
{
    // Blanks and letter case around the keys do not matter. "firewall=x" is not a number, so that
    // step does not count as done.
    const TSqlServerInstallLog log = ParseInstallLog(QStringLiteral("extract=0\r\n SETUP = 3010 \r\nfirewall=x\r\nsetup=5"));
    EXPECT_TRUE(log.ExtractDone);
    EXPECT_EQ(log.SetupCode, 5);  // a later line wins
    EXPECT_FALSE(log.FirewallDone);
    // The code is shown as eight hex digits, and the folder is completed with the name of the
    // summary file.
    EXPECT_EQ(SetupExitCodeMessage(0x84B40000, QStringLiteral("C:\\Log")),
              QStringLiteral("Instalator SQL Server zakończył się błędem (kod 0x84B40000). Szczegóły w dzienniku: "
                             "C:\\Log\\Summary.txt"));
    // 3010 is the Windows code for success that needs a restart, so the text reports a finished
    // installation and no log folder.
    EXPECT_EQ(SetupExitCodeMessage(3010, QString()),
              QStringLiteral("Instalacja SQL Server zakończona - uruchom ponownie komputer, aby ją dokończyć."));
    // The missing option is appended as a new line, and the LF at the end of the old text gives
    // way to a CR LF.
    EXPECT_EQ(EnsureSqlServerProviderOption(QStringLiteral("A=1\n")), QStringLiteral("A=1\r\nSQL Server.Provider=prDirect"));
    // A provider already chosen is kept, even under the short key and in lower case.
    EXPECT_EQ(EnsureSqlServerProviderOption(QStringLiteral("provider=prCompact")), QStringLiteral("provider=prCompact"));

    TSqlServerSetupOptions o = DefaultSqlServerSetupOptions();
    o.SaPassword = QStringLiteral("Abcdefg1");
    // The options are complete, so the refusal comes from the platform and not from a failed check
    // of the input.
    const TSqlServerSetupResult r = RunSqlServerSetup(o);
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Message, SqlServerSetupUnavailableMessage());
    EXPECT_FALSE(SqlServerSetupAvailable());
    const TDbConnectionParams p = SqlServerConnectionParams(o, QStringLiteral("Lokalny"), QStringLiteral("BIURO"));
    // The server is the computer name, a backslash and the instance name; Qir comes from the
    // default options.
    EXPECT_EQ(p.Server, QStringLiteral("BIURO\\Qir"));
    EXPECT_EQ(p.UserName, QStringLiteral("sa"));
    EXPECT_EQ(p.SpecificOptions, QStringLiteral("SQL Server.Provider=prDirect"));
}

}  // namespace
