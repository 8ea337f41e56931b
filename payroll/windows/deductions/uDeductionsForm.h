#pragma once
// The windows of deductions from pay: the company's deduction titles
// (garnishments for alimony and other debts, cash advances, fines, voluntary
// deductions) with what payroll lists and bills deducted under them, and the
// dialog of one title. They read and write only through the payroll
// repository; the limits are applied when items and bills are calculated,
// never here. Dialogs, questions and letters are function references that a
// test can replace.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAccess.h"
#include "domain/uPayrollDeductions.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;

// Edits a title in place; true when saved, the title then holding the stored
// record with its id.
using TDeductionEditorFunc = std::function<bool(TDeductionTitle& title)>;
// Opens the letters to the bailiff for an enforcement title.
using TDeductionLetterProc = std::function<void(const TDeductionTitle& title)>;

// "zatwierdzona", "robocza", "rachunek zatwierdzony", "rachunek roboczy".
QString DeductionLineStatusText(const TDeductionHistoryLine& line);

class TfrmDeduction : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmDeduction() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmDeduction(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                  const TDeductionTitle& title, const QString& userName, bool canEdit);
    // True when the dialog was closed after a save; the stored title is then
    // copied into `title`, which otherwise stays as it was.
    static bool Execute(TPayrollRepository* repository, const TCompany& company, TDeductionTitle& title,
                        const QString& userName, bool canEdit);

    TDeductionTitle ReadTitle() const;
    bool Save();

    const TDeductionTitle& Title() const { return FTitle; }
    const QList<TDeductionHistoryLine>& History() const { return FHistory; }
    const TContractPersons& Persons() const { return FPersons; }
    QComboBox* PersonCombo() const { return FPerson; }
    QComboBox* KindCombo() const { return FKind; }
    QComboBox* ScopeCombo() const { return FScope; }
    TAppDateEdit* ServedEdit() const { return FServed; }
    QLabel* LimitLabel() const { return FLimit; }
    QLineEdit* CreditorEdit() const { return FCreditor; }
    QLineEdit* Address1Edit() const { return FAddress1; }
    QLineEdit* Address2Edit() const { return FAddress2; }
    QLineEdit* ReferenceEdit() const { return FReference; }
    QLineEdit* AccountEdit() const { return FAccount; }
    TAppNumberEdit* DebtEdit() const { return FDebt; }
    TAppNumberEdit* MonthlyEdit() const { return FMonthly; }
    TAppNumberEdit* OrderEdit() const { return FOrder; }
    TAppDateEdit* DateFromEdit() const { return FDateFrom; }
    TAppDateEdit* DateToEdit() const { return FDateTo; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    TAppGridView* HistoryView() const { return FHistoryView; }
    QLabel* SummaryLabel() const { return FSummary; }
    TAppLayoutGroup* Tabs() const { return FTabs; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLayout();
    void FillControls();
    void UpdateLimitText();
    void PersonChanged();
    void ShowHistory();
    int ChosenPerson() const;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TDeductionTitle FTitle;
    QString FUserName;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    QList<qint32> FEmployees;
    QList<qint32> FContractors;
    QList<TDeductionHistoryLine> FHistory;
    TAppLayoutGroup* FTabs = nullptr;
    QComboBox *FPerson = nullptr, *FKind = nullptr, *FScope = nullptr;
    TAppDateEdit* FServed = nullptr;
    QLabel* FLimit = nullptr;
    QLineEdit *FCreditor = nullptr, *FAddress1 = nullptr, *FAddress2 = nullptr, *FReference = nullptr,
              *FAccount = nullptr;
    TAppNumberEdit *FDebt = nullptr, *FMonthly = nullptr, *FOrder = nullptr;
    TAppDateEdit *FDateFrom = nullptr, *FDateTo = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TAppGridView* FHistoryView = nullptr;
    QLabel* FSummary = nullptr;
};

class TfrmDeductions : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int TabTitles = 0;
    static constexpr int TabHistory = 1;

    ~TfrmDeductions() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmDeductions(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                   const TPayrollAccess& access, const QDate& today = QDate());

    void LoadTitles(qint32 selectId);
    void LoadHistory();
    // After another window's write: only the titles and history lines of
    // the persons it names are read again, all of them when it names none.
    void ReloadChanged(const TAppDataChange& change);
    // How often the window has read all titles and all history since it was made.
    int WholeReads() const { return FWholeReads; }
    int SelectedIndex() const;
    bool SelectTitle(qint32 id);
    bool AddTitle();
    bool EditTitle();
    bool DeleteTitle();
    bool OpenLetter();
    QString SummaryText() const;
    void UpdateButtons();

    bool CanEdit() const { return FCanEdit; }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    const TDeductionTitles& Items() const { return FItems; }
    TAppGridView* View() const { return FView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    TAppGridSearch* HistorySearch() const { return FHistorySearch; }
    const QList<TDeductionHistoryLine>& History() const { return FHistory; }
    TAppGridView* HistoryView() const { return FHistoryView; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* HistorySummaryLabel() const { return FHistorySummary; }
    QPushButton* NewButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* LetterButton() const { return FLetterButton; }

    TDeductionEditorFunc Editor;
    TContractConfirmFunc Confirm;
    TDeductionLetterProc Letter;

private:
    QString SavedText(const TDeductionTitle& title) const;
    void ShowTitles(qint32 selectId);
    void ShowHistory();
    // The person's titles and history lines put in place of those shown;
    // false when they are other ones than shown (a whole read places them).
    bool ReplacePerson(qint32 person, TDeductionTitles& titles, QList<TDeductionHistoryLine>& history);

    int FWholeReads = 0;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TAppLayoutGroup* FTabs = nullptr;
    TDeductionTitles FItems;
    TAppGridView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FHistorySearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddButton = nullptr, *FEditButton = nullptr, *FDeleteButton = nullptr, *FLetterButton = nullptr;
    QList<TDeductionHistoryLine> FHistory;
    TAppGridView* FHistoryView = nullptr;
    QLabel* FHistorySummary = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
};
