#pragma once
// The working-time window: an employee's schedule of a whole settlement
// period planned in memory (from a pattern or day by day), checked against
// the Labour Code and saved as a whole; the monthly working-time card with
// the actual work of single days; the company's night time; the printouts.
// Also the two day dialogs and the parsers of the time they take.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAccess.h"
#include "domain/uScheduleRule.h"
#include "domain/uWorkRecord.h"
#include "domain/uWorkSchedule.h"
#include "domain/uWorkTimeRecord.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
struct TPrintDocument;

// Edits one schedule day; true when the user confirmed (the day then holds the result).
using TScheduleDayEditorFunc = std::function<bool(TScheduleDay& day)>;
// Edits the actual work of one day; `remove` asks to delete the stored record.
using TWorkRecordEditorFunc =
    std::function<bool(TWorkRecordDay& record, const TScheduleDay& planned, bool hasRecord, bool& remove)>;
// Shows a printout.
using TWorkTimeDocumentProc = std::function<void(const TPrintDocument& document)>;

// A start of work: "7", "07", "7:30" or "7.30" (hour 0..23, minutes 0..59).
bool TryParseClockTime(const QString& text, int& minute);
// A length of work in hours: "12", "7:30" (up to 24:00), or a decimal number
// 0..24 with a point or the user's decimal separator ("7,5", "7.5").
bool TryParseHours(const QString& text, int& minutes);
// The minutes as hours with up to two decimals and the user's decimal separator.
QString HoursEditText(int minutes);
// "poniedziałek" … "niedziela".
QString FullDayName(const QDate& date);

class TfrmScheduleDay : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmScheduleDay(QWidget* owner, const TScheduleDay& day);
    static bool Execute(TScheduleDay& day);

    const TScheduleDay& Day() const { return FDay; }
    QComboBox* KindCombo() const { return FKind; }
    QLineEdit* StartEdit() const { return FStart; }
    QLineEdit* DurationEdit() const { return FDuration; }
    QLineEdit* NotesEdit() const { return FNotes; }
    // The save step of "Zapisz"; true when the dialog closed with OK.
    bool SaveDay();

private:
    bool ReadDay(TScheduleDay& day);
    void KindChanged();

    TScheduleDay FDay;
    QComboBox* FKind = nullptr;
    QLineEdit* FStart = nullptr;
    QLineEdit* FDuration = nullptr;
    QLineEdit* FNotes = nullptr;
};

class TfrmWorkRecordDay : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmWorkRecordDay(QWidget* owner, const TWorkRecordDay& record, const TScheduleDay& scheduled, bool hasRecord);
    static bool Execute(TWorkRecordDay& record, const TScheduleDay& scheduled, bool hasRecord, bool& remove);

    const TWorkRecordDay& WorkRecord() const { return FRecord; }
    bool DeleteRequested() const { return FDelete; }
    QLineEdit* StartEdit() const { return FStart; }
    QLineEdit* DurationEdit() const { return FDuration; }
    QLineEdit* NotesEdit() const { return FNotes; }
    // Null when the day has no stored record.
    QPushButton* FollowScheduleButton() const { return FFollowSchedule; }
    bool SaveRecord();
    void FollowSchedule();

private:
    bool ReadRecord(TWorkRecordDay& record);

    TWorkRecordDay FRecord;
    bool FDelete = false;
    QLineEdit* FStart = nullptr;
    QLineEdit* FDuration = nullptr;
    QLineEdit* FNotes = nullptr;
    QPushButton* FFollowSchedule = nullptr;
};

class TfrmWorkSchedules : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmWorkSchedules() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmWorkSchedules(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                      const TPayrollAccess& access, const QDate& today = QDate());

    void SelectPerson(qint32 personId);
    // Drops unsaved changes without asking.
    void SelectMonth(int year, int month);
    void LoadSchedule();
    // Reads the employees, the night time, the schedule and the card again
    // for a change made elsewhere; unsaved schedule edits and the clerk's
    // place stay.
    void ReloadShown();
    TScheduleProblems Validate();
    bool FillPattern(int pattern, int offset);
    int SuggestedOffset(int pattern);
    bool EditDay(const QDate& date);
    bool SaveSchedule();
    bool EditRecord(const QDate& date);
    void PrintSchedule();
    void PrintCard();
    // Asks before unsaved schedule changes are dropped; true when the window may close.
    bool CanCloseSchedule();

    const TScheduleDays& Days() const { return FDays; }
    const QList<QDate>& Dates() const { return FDates; }
    const TScheduleProblems& Problems() const { return FProblems; }
    const TWorkTimeCard& Card() const { return FCard; }
    const TSettlementPeriod& Period() const { return FPeriod; }
    const TScheduleSettings& Settings() const { return FSettings; }
    bool Dirty() const { return FDirty; }
    // The employee and month the grids were loaded for.
    qint32 LoadedPersonId() const { return FLoadedPerson; }
    QDate LoadedMonthStart() const { return FLoadedMonth; }
    TAppGridView* View() const { return FView; }
    TAppGridView* ProblemView() const { return FProblemView; }
    TAppGridView* CardView() const { return FCardView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    TAppLayoutGroup* ProblemsTab() const { return FProblemsTab; }
    QComboBox* PersonCombo() const { return FPersonCombo; }
    QComboBox* YearCombo() const { return FYearCombo; }
    QComboBox* MonthCombo() const { return FMonthCombo; }
    QComboBox* NightCombo() const { return FNightCombo; }
    QComboBox* PatternCombo() const { return FPatternCombo; }
    QComboBox* OffsetCombo() const { return FOffsetCombo; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* FillButton() const { return FFillButton; }
    QPushButton* EditDayButton() const { return FEditDayButton; }
    QPushButton* PrintScheduleButton() const { return FPrintScheduleButton; }
    QPushButton* RecordButton() const { return FRecordButton; }
    QPushButton* PrintCardButton() const { return FPrintCardButton; }
    QLabel* SettingsLabel() const { return FSettingsLabel; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* CardSummaryLabel() const { return FCardSummary; }

    TScheduleDayEditorFunc DayEditor;
    TWorkRecordEditorFunc RecordEditor;
    TContractConfirmFunc Confirm;
    TWorkTimeDocumentProc ShowDocument;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void BuildLayout();
    void BuildCardTab(TAppLayoutGroup* tabs);
    qint32 SelectedPersonId() const;
    QDate SelectedMonthStart() const;
    QString SelectedPersonName() const;
    TScheduleDay ScheduleDayOn(const QDate& date) const;
    void PutDay(const TScheduleDay& day);
    TScheduleDays DaysInRange() const;
    void ShowSchedule();
    void ShowCard();
    void UpdateActions();
    void FillOffsets();
    void SelectionChanged();
    void PatternChanged();
    void NightTimeChanged();
    void RestoreChoices();
    // LoadSchedule, with unsaved schedule edits put back.
    void ReloadKeepingEdits();
    // Everyone who ever had an employment contract here, the former ones included.
    TContractPersons EmployedPersons() const;
    QDate FocusedDate(TAppGridView* view, bool card) const;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    QDate FToday;
    bool FCanEdit = false;
    bool FLoading = false;
    bool FCloseAllowed = false;
    TContractPersons FPersons;
    QComboBox *FPersonCombo = nullptr, *FYearCombo = nullptr, *FMonthCombo = nullptr, *FNightCombo = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSettingsLabel = nullptr;
    TAppLayoutGroup* FTabs = nullptr;
    QComboBox *FPatternCombo = nullptr, *FOffsetCombo = nullptr;
    QPushButton *FFillButton = nullptr, *FEditDayButton = nullptr, *FSaveButton = nullptr,
                *FPrintScheduleButton = nullptr;
    TAppGridView* FView = nullptr;
    TAppGridView* FProblemView = nullptr;
    TAppLayoutGroup* FProblemsTab = nullptr;
    QLabel* FSummary = nullptr;
    TAppGridView* FCardView = nullptr;
    QLabel* FCardSummary = nullptr;
    QPushButton *FRecordButton = nullptr, *FPrintCardButton = nullptr;
    bool FHasContract = false;
    TScheduleSettings FSettings;
    TSettlementPeriod FPeriod;
    QDate FFrom, FTo;
    QList<QDate> FDates;
    TScheduleDays FDays;
    bool FDirty = false;
    TScheduleProblems FProblems;
    TWorkTimeCard FCard;
    // The choices the loaded data belong to, put back when the user keeps
    // unsaved changes instead of switching.
    qint32 FLoadedPerson = 0;
    QDate FLoadedMonth;
    int FLoadedPersonIndex = -1, FLoadedYearIndex = -1, FLoadedMonthIndex = -1;
};

// The night-time choices of the company: "21:00-5:00" and the others, with their start minutes.
QStringList NightTimeCaptions();
QList<int> NightTimeMinutes();
