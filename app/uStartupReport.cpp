/*
 * Puts the start's messages on the terminal when no sign-in window can be shown. BindStartupReport
 * wraps the StartupUi entries it finds at the moment of the call; each wrapper prints first and
 * then calls the entry it replaced, if there was one. ReportStart prints the closing lines through
 * the same sink. Qt's own notices take a separate path into the program log.
 */
#include "app/uStartupReport.h"

#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "base/uLog.h"
#include "core/uDbConnectionConfig.h"
#include "core/uSessionStart.h"
#include "platform/uSettingsStore.h"
#include "users/uUserRepository.h"

#include <QDir>
#include <QSettings>

#include <cstdio>

namespace {

// The question after the connection error has no answer on a terminal: only
// the error is printed.
QString WithoutQuestion(const QString& message)
{
    // The cut is at the last blank line, so a message of two paragraphs and a question keeps both
    // paragraphs. A text without a blank line is printed whole.
    const qsizetype end = message.lastIndexOf(QStringLiteral("\r\n\r\n"));
    return end < 0 ? message : message.left(end);
}

// Each line goes to the sink alone and without its line break, because the default sink adds one.
// The CR LF pairs are reduced first; otherwise a CR would stay at the end of the lines. With an
// empty sink the text is dropped.
void Print(const QString& text, bool error)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : lines.split(u'\n'))
        if (TerminalSink())
            TerminalSink()(line, error);
}

// The installation-wide settings file in which an installer sets the first
// administrator's password (InitialAdminPassword, users/uUserRepository.h).
QString InitialAdminPasswordFile()
{
    // The object serves only to learn which path Qt gives the system-wide INI file of this
    // organisation and program; no value is read from it here.
    const QSettings system(QSettings::IniFormat, QSettings::SystemScope, QString::fromUtf16(Platform::OrganisationName),
                           QString::fromUtf16(TPelvoApp::ProgramKey));
    return QDir::toNativeSeparators(system.fileName());
}

// The first administrator has not signed in yet: he needs the password the
// installation gave him.
bool AdminAwaitsFirstSignIn(const TPelvoSession& session)
{
    if (!session.Users || !TPelvoApp::IsConnected(session))
        return false;
    // The report is also built after a failed start, so a database error here must not replace it;
    // the hint about the password is then simply left out.
    try {
        TUser admin;
        return session.Users->FindByLogin(QStringLiteral("Admin"), admin) && !admin.LastLoginAt.isValid();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool ReportsOnTerminal()
{
    // Either condition is enough: on a real screen with no Login entry the report is printed as
    // well.
    return !HasScreen() || !StartupWindows().Login;
}

TTerminalSink& TerminalSink()
{
    static TTerminalSink sink = [](const QString& line, bool error) {
        std::FILE* out = error ? stderr : stdout;
        std::fputs(line.toUtf8().append('\n').constData(), out);
        std::fflush(out);
    };
    return sink;
}

void BindStartupReport()
{
    TStartupUi& ui = StartupUi();
    // The capture copies the present entry before the assignment replaces it. A wrapper that
    // looked the entry up when called would find itself and recurse without end.
    ui.ShowError = [dialog = ui.ShowError](const QString& message, const QString& title) {
        if (ReportsOnTerminal())
            Print(title.isEmpty() ? message : title + QStringLiteral(": ") + message, true);
        if (dialog)
            dialog(message, title);
    };
    ui.AskConnectionSettings = [ask = ui.AskConnectionSettings](const QString& message) {
        if (ReportsOnTerminal())
            Print(WithoutQuestion(message), true);
        // With no dialog bound the answer is false, the same as the refusing button gives.
        return ask ? ask(message) : false;
    };
    ui.ShowException = [dialog = ui.ShowException](const QString& message, const QString& details) {
        if (ReportsOnTerminal())
            Print(message, true);
        if (dialog)
            dialog(message, details);
    };
}

QStringList StartReportLines(const TPelvoSession& session, bool started)
{
    QStringList lines;
    if (started)
        lines << QStringLiteral("Pelvo i Płace: baza danych jest gotowa.");
    else
        lines << QStringLiteral("Pelvo i Płace: program nie uruchomił się (przyczyna powyżej).");
    if (!session.ConnectionInfo.isEmpty())
        lines << QStringLiteral("Baza danych: ") + session.ConnectionInfo;
    if (!session.ConfigFileName.isEmpty())
        lines << QStringLiteral("Plik połączeń z bazą danych: ") +
                     QDir::toNativeSeparators(TDbConnectionConfig::SourceFileName(session.ConfigFileName));
    lines << QStringLiteral("Dziennik programu: ") + QDir::toNativeSeparators(LogFileName());
    if (AdminAwaitsFirstSignIn(session))
        lines << QStringLiteral("Konto administratora Admin czeka na pierwsze logowanie. Jego hasło początkowe "
                                "ustawia się w pliku %1, w ustawieniu %2 (bez tego ustawienia obowiązuje hasło "
                                "podane w dokumentacji programu); przy pierwszym logowaniu trzeba ustawić nowe "
                                "hasło.")
                     .arg(InitialAdminPasswordFile(), QString::fromUtf16(InitialAdminPasswordSetting));
    if (started && !StartupWindows().Login)
        lines << QStringLiteral("Bez ekranu program nie pokazuje okien: kończy pracę po przygotowaniu bazy danych.");
    return lines;
}

void ReportStart(const TPelvoSession& session, bool started)
{
    if (!ReportsOnTerminal())
        return;
    // After a failed start all these lines are marked as errors, the paths included, so the
    // default sink writes them to stderr.
    for (const QString& line : StartReportLines(session, started))
        Print(line, !started);
}

void LogQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        return;
    case QtWarningMsg:
    case QtCriticalMsg:
        LogWarning(QStringLiteral("Qt: ") + message);
        return;
    case QtFatalMsg:
        LogError(QStringLiteral("Qt: ") + message);
        // Qt aborts the program once the handler returns from a fatal message, so the text is
        // written straight to stderr here, without passing through TerminalSink.
        std::fputs(QStringLiteral("Błąd krytyczny biblioteki Qt: %1\n").arg(message).toUtf8().constData(), stderr);
        return;
    }
}
