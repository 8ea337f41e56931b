#pragma once
// The fixture of the program's session tests: its own home (the common data
// folder lies below it in Qt's test mode), log file and connections file, the
// program's modules registered, the default windows and dialogs, and the
// smallest accepted password-hash and envelope costs so that the default
// administrator and the connections file are made quickly.

#include "app/uModuleRegistry.h"
#include "app/uPelvoSession.h"
#include "app/uStartupWindows.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uLogTable.h"
#include "core/uSessionStart.h"
#include "tests/common/SmallEnvelopeCost.h"
#include "users/uPasswordHash.h"
#include "tests/common/TestLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FOldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(Dir.filePath(QStringLiteral("home"))));
        SetLogFileName(Dir.filePath(QStringLiteral("Pelvo.log")));
        SetPasswordHashIterations(MinPasswordHashIterations);
        FSavedUi = StartupUi();
        FSavedWindows = StartupWindows();
        RegisterModules(Modules);
        Modules.RegisterSchemaSteps(TDbMigrator::Global());
        Session.ConfigFileName = ConfigFile();
    }
    void TearDown() override
    {
        TPelvoApp::EndSession(Session);
        StartupUi() = FSavedUi;
        StartupWindows() = FSavedWindows;
        SetPasswordHashIterations(DefaultPasswordHashIterations);
        SetLogFileName(TestMainLogFile());
        qputenv("HOME", FOldHome);
    }
    QString ConfigFile() const { return Dir.filePath(QStringLiteral("Pelvo_Polaczenia.dat")); }
    QString LogText()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void SaveDefault(const TDbConnectionParams& p)
    {
        QString error;
        ASSERT_TRUE(TPelvoApp::SaveConnection(ConfigFile(), p, error)) << error.toStdString();
    }
    // A SQLite file of the given name in the test's folder, saved as the
    // default connection, connected as the session's database and prepared
    // the way the program prepares it at its start.
    void PrepareLocalDatabase(const QString& fileName)
    {
        const TDbConnectionParams params = TPelvoApp::LocalDatabaseParams(Dir.filePath(fileName));
        SaveDefault(params);
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(params));
        bool adminCreated = false;
        QString error;
        ASSERT_TRUE(TPelvoApp::PrepareDatabase(Session, Modules, adminCreated, error)) << error.toStdString();
    }
    // The module window the program's command makes for the context (the
    // session's own when none is given); null, with the failure recorded,
    // when the command is missing or makes another kind of window.
    template <typename TForm>
    std::unique_ptr<TForm> OpenModuleWindow(const QString& commandId, TModuleWindowContext context = {})
    {
        const TWindowCommand* command = Modules.FindWindowCommand(commandId);
        if (!command || !command->Window) {
            ADD_FAILURE() << "No window command " << commandId.toStdString() << ".";
            return nullptr;
        }
        if (!context.Session)
            context.Session = &Session;
        std::unique_ptr<QWidget> window(command->Window(context));
        auto* form = qobject_cast<TForm*>(window.get());
        if (!form) {
            ADD_FAILURE() << "The command " << commandId.toStdString() << " made another window.";
            return nullptr;
        }
        window.release();
        return std::unique_ptr<TForm>(form);
    }
    // Ends the session and makes the record ready for the next start.
    void EndSession()
    {
        TPelvoApp::EndSession(Session);
        Session.ConfigFileName = ConfigFile();
    }

    QTemporaryDir Dir;
    TModuleRegistry Modules;
    TPelvoSession Session;

private:
    QByteArray FOldHome;
    TStartupUi FSavedUi;
    TStartupWindows FSavedWindows;
};
