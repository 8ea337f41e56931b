#pragma once
// The fixture of the contract windows' tests: a real SQLite file with the
// contract tables, the built-in indicators and a company (from the storage
// tests' fixture), the company record and access records the windows take,
// and helpers that drive the windows the way a user does.

#include "tests/common/ExternalTool.h"
#include "tests/contracts/ContractsTestDatabase.h"

#include "contracts/windows/uCivilContractsForm.h"
#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractBillPrint.h"
#include "contracts/windows/uContractPayerSettingsForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include "tests/common/ModalScript.h"


// Saves a picture of the window when PELVO_SCREENSHOT_DIR names a folder
// (run under xvfb-run to see the real fonts).
inline void Snap(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    QTest::qWait(150);
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    // Under xvfb-run the whole screen too, as the X server shows it.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") &&
        !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + u'/' + name + QStringLiteral("-ekran.png")});
}

inline QStringList ColumnTexts(TAppGridView* view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->RecordCount(); ++r)
        texts << view->DisplayText(r, column);
    return texts;
}

// Shows the window as the active one, so that the focus moves as for a user.
inline void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 2000);
}

// The text of a PDF laid out as on paper; empty when pdftotext is missing.
inline QString PdfText(const QString& fileName)
{
    const TestTools::TToolRun run =
        TestTools::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    EXPECT_TRUE(run.Ok()) << "pdftotext: " << run.ErrText().toStdString();
    return run.OutText();
}

class TContractsWindowTest : public TContractsDatabaseTest {
protected:
    void SetUp() override
    {
        TContractsDatabaseTest::SetUp();
        InitializeAppUi();
        Repo->Companies().FindById(CompanyId, Company);
        Access.UserName = QStringLiteral("kadry");
        Access.Contracts = {upView, upAdd, upEdit, upDelete, upPrint};
        Access.Declarations = {upView, upAdd, upEdit};
        ReadOnly.UserName = QStringLiteral("gosc");
        ReadOnly.Contracts = {upView};
    }

    // Asks the repository under the window's own clock: the windows take the system date.
    TCompany Company;
    TCivilContractAccess Access;
    TCivilContractAccess ReadOnly;
};
