#pragma once
// The jubilee awards window: the forecast of the awards falling due (with the
// overdue ones), the seniority of the current employees, the awards granted
// and the company's thresholds; and the dialogs of one award and of one
// employee's seniority data. Seniority, right dates, bases, amounts and the
// forecast come from the bonus repository the window owns.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAccess.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;

// Edits one award in place; true when it was saved (the award then holds the
// stored record with its Id).
using TJubileeAwardEditorFunc = std::function<bool(TJubileeAward& award)>;
// Edits the seniority data of one person; true when anything was stored.
using TSeniorityEditorFunc = std::function<bool(qint32 personId)>;

// A new award paid from a forecast row: its threshold, right date, percent,
// salary and amount, on the list of the month of the later of the right date
// and today (an overdue award goes on the current month's list).
TJubileeAward JubileeAwardOfForecast(const TJubileeForecast& row, qint32 companyId, const QDate& today);

class TfrmJubilee : public TAppCodeForm {
    Q_OBJECT
public:
    // The forecast looks this many months ahead.
    static constexpr int ForecastMonths = 2;

    // Raises Exception without a repository; a null `today` means the system date.
    TfrmJubilee(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                const TPayrollAccess& access, const QDate& today = QDate());
    ~TfrmJubilee() override;

    void LoadAll();
    // Reads everything again for a change made elsewhere, keeping the
    // clerk's place and an edited, unsaved thresholds buffer.
    void ReloadShown();
    // After another window's write: items of persons with no award and no
    // forecast row change nothing shown here; lists change the awards, and
    // the forecast only when the write names no lists (seniority follows the
    // contracts); anything else reads what ReloadShown reads.
    void ReloadChanged(const TAppDataChange& change);
    void LoadForecast();
    void LoadEmployees();
    void LoadAwards(qint32 selectId);
    void LoadThresholds();
    int SelectedForecastIndex() const;
    int SelectedAwardIndex() const;
    bool PayForecast();
    bool EditForecastSeniority();
    bool EditEmployeeSeniority();
    bool EditAward();
    bool DeleteAward();
    bool SaveThresholds();
    // The buffer of the "Progi" tab; nothing is stored.
    void SetThreshold(int years, Currency percent);
    void RemoveThreshold(int years);
    void UseExample();
    // "Dodaj / zmień" and "Usuń" of the "Progi" tab.
    void AddThresholdFromEdits();
    void RemoveFocusedThreshold();

    TPayrollBonusRepository* Bonuses() const { return FBonuses.get(); }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    const TJubileeForecasts& Forecast() const { return FForecast; }
    TAppGridView* ForecastView() const { return FForecastView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* ForecastSummary() const { return FForecastSummary; }
    const TContractPersons& Employees() const { return FEmployees; }
    TAppGridView* EmployeeView() const { return FEmployeeView; }
    const TJubileeAwards& Awards() const { return FAwards; }
    TAppGridView* AwardView() const { return FAwardView; }
    const TJubileeThresholds& Thresholds() const { return FThresholds; }
    TAppGridView* ThresholdView() const { return FThresholdView; }
    QCheckBox* WithAllowancesCheck() const { return FWithAllowances; }
    TAppNumberEdit* ThresholdYearsEdit() const { return FThresholdYears; }
    TAppNumberEdit* ThresholdPercentEdit() const { return FThresholdPercent; }
    QPushButton* PayButton() const { return FPayButton; }
    QPushButton* EditAwardButton() const { return FEditAwardButton; }
    QPushButton* DeleteAwardButton() const { return FDeleteAwardButton; }
    bool CanEdit() const { return FCanEdit; }

    TJubileeAwardEditorFunc AwardEditor;
    TSeniorityEditorFunc SeniorityEditor;
    TContractConfirmFunc Confirm;

private:
    void FillThresholds();
    void UpdateButtons();
    bool OpenSeniority(qint32 personId);
    int ForecastIndexOf(qint32 personId, int years) const;

    TPayrollRepository* FRepository = nullptr;
    std::unique_ptr<TPayrollBonusRepository> FBonuses;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TAppLayoutGroup* FTabs = nullptr;
    TJubileeForecasts FForecast;
    TAppGridView* FForecastView = nullptr;
    TAppGridSearch *FGridSearch = nullptr, *FEmployeeSearch = nullptr, *FAwardSearch = nullptr;
    QPushButton* FPayButton = nullptr;
    QLabel* FForecastSummary = nullptr;
    TContractPersons FEmployees;
    TAppGridView* FEmployeeView = nullptr;
    TJubileeAwards FAwards;
    TAppGridView* FAwardView = nullptr;
    QPushButton *FEditAwardButton = nullptr, *FDeleteAwardButton = nullptr;
    TJubileeThresholds FThresholds;
    // The thresholds and the allowances choice as last read: the buffer
    // differs from them when the clerk edited it.
    TJubileeThresholds FStoredThresholds;
    bool FStoredWithAllowances = false;
    TAppGridView* FThresholdView = nullptr;
    TAppNumberEdit *FThresholdYears = nullptr, *FThresholdPercent = nullptr;
    QCheckBox* FWithAllowances = nullptr;
};

class TfrmJubileeAward : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises Exception without a bonus repository; a null `today` means the
    // system date.
    TfrmJubileeAward(QWidget* owner, TPayrollBonusRepository* bonuses, const TCompany& company,
                     const TJubileeAward& award, const QString& userName, bool canEdit, const QDate& today = QDate());
    ~TfrmJubileeAward() override { SilenceChildren(this); }
    static bool Execute(TPayrollBonusRepository* bonuses, const TCompany& company, TJubileeAward& award,
                        const QString& userName, bool canEdit);

    TJubileeAward ReadAward() const;
    bool Save();

    const TJubileeAward& Award() const { return FAward; }
    const TJubileeThresholds& Thresholds() const { return FThresholds; }
    QComboBox* YearsCombo() const { return FYears; }
    TAppDateEdit* RightDateEdit() const { return FRightDate; }
    TAppNumberEdit* PercentEdit() const { return FPercent; }
    TAppNumberEdit* BaseEdit() const { return FBase; }
    TAppNumberEdit* AmountEdit() const { return FAmount; }
    QComboBox* PayYearCombo() const { return FPayYear; }
    QComboBox* PayMonthCombo() const { return FPayMonth; }
    QComboBox* PayrollCombo() const { return FPayroll; }
    QPlainTextEdit* NotesEdit() const { return FNotes; }

private:
    void ThresholdChanged();
    void RecomputeAmount();
    void BuildPayrollList();
    // The monthly salary the award is taken from, as stored for the day.
    Currency StoredBaseOn(const QDate& rightDate);

    TPayrollBonusRepository* FBonuses = nullptr;
    TCompany FCompany;
    TJubileeAward FAward;
    QString FUserName;
    bool FCanEdit = false;
    bool FLoading = false;
    QDate FToday;
    // The stored salary of the right date when the dialog last worked it
    // out (absent without a right date), and whether the clerk typed the
    // salary himself: a save compares it with the salary stored at the click.
    std::optional<Currency> FStoredBase;
    QDate FStoredBaseDate;  // the day FStoredBase is the salary of
    bool FBaseTyped = false;
    TJubileeThresholds FThresholds;
    TPayrolls FPayrolls;
    QComboBox* FYears = nullptr;
    TAppDateEdit* FRightDate = nullptr;
    TAppNumberEdit *FPercent = nullptr, *FBase = nullptr, *FAmount = nullptr;
    QComboBox *FPayYear = nullptr, *FPayMonth = nullptr, *FPayroll = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmSeniority : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises Exception without a bonus repository; a null `today` means the
    // system date.
    TfrmSeniority(QWidget* owner, TPayrollBonusRepository* bonuses, qint32 companyId, qint32 personId,
                  const QString& personName, const QString& userName, bool canEdit, const QDate& today = QDate());
    ~TfrmSeniority() override { SilenceChildren(this); }
    // True when anything was stored: the start date saved with "Zapisz", or
    // an earlier period added or removed, however the dialog was closed.
    static bool Execute(TPayrollBonusRepository* bonuses, qint32 companyId, qint32 personId,
                        const QString& personName, const QString& userName, bool canEdit, bool canDelete = false);
    // Removing an earlier period needs the delete right besides the edit right.
    void SetCanDelete(bool canDelete);

    void LoadPeriods();
    QString SummaryText();
    bool AddPeriod();
    bool DeletePeriod();
    bool Save();
    // An earlier period was added or removed in this dialog.
    bool PeriodsChanged() const { return FPeriodsChanged; }

    const TSeniorityPeriods& Periods() const { return FPeriods; }
    TAppDateEdit* StartEdit() const { return FStart; }
    TAppDateEdit* FromEdit() const { return FFrom; }
    TAppDateEdit* ToEdit() const { return FTo; }
    QLineEdit* EmployerEdit() const { return FEmployer; }
    TAppGridView* PeriodView() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TPayrollBonusRepository* FBonuses = nullptr;
    qint32 FCompanyId = 0;
    qint32 FPersonId = 0;
    QString FUserName;
    bool FCanEdit = false;
    bool FCanDelete = false;
    QPushButton* FDeletePeriodButton = nullptr;
    QDate FToday;
    bool FPeriodsChanged = false;
    TSeniorityPeriods FPeriods;
    TAppDateEdit* FStart = nullptr;
    TAppGridView* FView = nullptr;
    TAppDateEdit *FFrom = nullptr, *FTo = nullptr;
    QLineEdit* FEmployer = nullptr;
    QLabel* FSummary = nullptr;
};
