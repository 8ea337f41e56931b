#pragma once
// The fixture of the payroll windows' tests: the payroll storage fixture (a
// real SQLite file, one company, the 2025 rates), the company record and the
// access records the windows take, and a picture of a window when asked.

#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "tests/common/ModalScript.h"

// Saves a picture of the window when PELVO_SCREENSHOT_DIR names a folder.
inline void SnapPayroll(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    window->show();
    QTest::qWait(150);
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

inline QStringList GridColumnTexts(TAppGridView* view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->RecordCount(); ++r)
        texts << view->DisplayText(r, column);
    return texts;
}

// The button of the window with the caption (a visible one), null when none.
inline QPushButton* ButtonOf(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (StripAccelerator(b->text()) == caption && b->isVisibleTo(window))
            return b;
    return nullptr;
}

// The footer button of the form with the caption, null when none.
inline QPushButton* FooterButtonOf(TAppCodeForm* form, const QString& caption)
{
    for (QPushButton* b : form->Footer()->findChildren<QPushButton*>())
        if (StripAccelerator(b->text()) == caption)
            return b;
    return nullptr;
}

class TPayrollWindowTest : public TPayrollItemsTest {
protected:
    void SetUp() override
    {
        TPayrollItemsTest::SetUp();
        if (HasFatalFailure())
            return;
        InitializeAppUi();
        Payroll->Companies().FindById(CompanyId, Company);
        Access.UserName = QStringLiteral("kadry");
        Access.Employment = {upView, upAdd, upEdit, upDelete, upPrint};
        Access.Payrolls = {upView, upAdd, upEdit, upDelete, upPrint};
        ReadOnly.UserName = QStringLiteral("gosc");
        ReadOnly.Employment = {upView};
        ReadOnly.Payrolls = {upView};
    }

    // An active monthly bonus type of a fixed amount, stored.
    TBonusType MonthlyBonusType(const QString& name, const char* amount)
    {
        TBonusType type = NewBonusType(CompanyId);
        type.Name = name;
        type.Period = bnpMonthly;
        type.Method = bmAmount;
        type.Value = M(amount);
        type.Active = true;
        TPayrollBonusRepository(Payroll.get()).SaveBonusType(type, QStringLiteral("kadry"));
        return type;
    }

    // An absences editor that stores the absence of the fixture's employee,
    // of the kind and days given, as its dialog would.
    std::function<bool(TAbsence&)> StoringAbsenceEditor(TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        return [this, kind, from, to](TAbsence& a) {
            a.PersonId = Employee;
            a.Kind = kind;
            a.DateFrom = from;
            a.DateTo = to;
            Payroll->SaveAbsence(a, QStringLiteral("kadry"));
            return true;
        };
    }

    TCompany Company;
    TPayrollAccess Access;
    TPayrollAccess ReadOnly;
    const QDate Today{2025, 3, 10};
};
