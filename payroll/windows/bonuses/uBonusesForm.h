#pragma once
// The bonuses window: the company's bonus types and the bonuses granted for
// the payroll lists of a year, with the statement of the grants; and the two
// dialogs that edit one type and one grant (or the same grant for a group of
// employees). The window owns a bonus repository over the session's payroll
// repository; the amounts come from payroll storage, never from here. The
// dialogs, the question and the printout display reach the window as
// function references, so that tests pass their own.

#include "base/uPrintDocument.h"
#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAccess.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;

// Edits one type in place; true when it was saved (the type then holds the
// stored record with its Id).
using TBonusTypeEditorFunc = std::function<bool(TBonusType& type)>;
// Edits one grant, or grants the same bonus to several employees; true when
// saved. A single grant then holds the stored record, a group grant keeps Id 0.
using TBonusGrantEditorFunc = std::function<bool(TBonusGrant& grant, bool group)>;
// Shows a printout.
using TBonusDocumentProc = std::function<void(const TPrintDocument& document)>;

// The years a year combo offers: from the year after `today` down to 2020,
// or only the year of `today` when that lies before 2020.
QStringList BonusYearItems(const QDate& today);
// The number in a year combo; `fallback` when its text is not a number.
int ComboYear(const QComboBox* combo, int fallback);
// Selects the year in the combo, adding it at the end when it is missing.
void SelectComboYear(QComboBox* combo, int year);

class TfrmBonuses : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmBonuses(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                const TPayrollAccess& access, const QDate& today = QDate());
    ~TfrmBonuses() override;

    int Year() const;
    void LoadAll();
    void LoadGrants(qint32 selectId);
    void LoadTypes(qint32 selectId);
    // After another window's write: only the grants of the persons it names
    // are read and worked out again, all of them when it names none.
    void ReloadChanged(const TAppDataChange& change);
    // How many grant amounts the window has worked out since it was made.
    int AmountsWorkedOut() const { return FAmountsWorkedOut; }
    int SelectedGrantIndex() const;
    int SelectedTypeIndex() const;
    bool AddGrant(bool group);
    bool EditGrant();
    bool DeleteGrant();
    bool AddType();
    bool EditType();
    bool DeleteType();
    // The statement of the grants shown, from the lists as loaded.
    TPrintDocument Report();
    // "Zestawienie": the statement handed to ShowDocument.
    void PrintReport();

    TPayrollBonusRepository* Bonuses() const { return FBonuses.get(); }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    const TBonusGrants& Grants() const { return FGrants; }
    TAppGridView* GrantView() const { return FGrantView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QComboBox* YearCombo() const { return FYear; }
    QLabel* GrantSummary() const { return FGrantSummary; }
    const TBonusTypes& Types() const { return FTypes; }
    TAppGridView* TypeView() const { return FTypeView; }
    QPushButton* GrantButton() const { return FGrantButton; }
    QPushButton* GroupButton() const { return FGroupButton; }
    QPushButton* EditGrantButton() const { return FEditGrantButton; }
    QPushButton* DeleteGrantButton() const { return FDeleteGrantButton; }
    QPushButton* AddTypeButton() const { return FAddTypeButton; }
    QPushButton* EditTypeButton() const { return FEditTypeButton; }
    QPushButton* DeleteTypeButton() const { return FDeleteTypeButton; }
    bool CanEdit() const { return FCanEdit; }

    TBonusTypeEditorFunc TypeEditor;
    TBonusGrantEditorFunc GrantEditor;
    TContractConfirmFunc Confirm;
    TBonusDocumentProc ShowDocument;

private:
    // The amount a grant shows: what the lists carry once it is on one,
    // otherwise what it would give now.
    Currency GrantShownAmount(const TBonusGrant& grant);
    QString GrantPeriodText(const TBonusGrant& grant) const;
    void ShowGrants(qint32 selectId);
    void UpdateButtons();

    TPayrollRepository* FRepository = nullptr;
    std::unique_ptr<TPayrollBonusRepository> FBonuses;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TAppLayoutGroup* FTabs = nullptr;
    TBonusGrants FGrants;
    // The amount shown for each of FGrants, by position.
    QList<Currency> FShownAmounts;
    int FAmountsWorkedOut = 0;
    TAppGridView* FGrantView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FTypeSearch = nullptr;
    QComboBox* FYear = nullptr;
    QPushButton *FGrantButton = nullptr, *FGroupButton = nullptr, *FEditGrantButton = nullptr,
                *FDeleteGrantButton = nullptr;
    QLabel* FGrantSummary = nullptr;
    TBonusTypes FTypes;
    TAppGridView* FTypeView = nullptr;
    QPushButton *FAddTypeButton = nullptr, *FEditTypeButton = nullptr, *FDeleteTypeButton = nullptr;
};

class TfrmBonusType : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises Exception without a bonus repository.
    TfrmBonusType(QWidget* owner, TPayrollBonusRepository* bonuses, const TBonusType& type, const QString& userName,
                  bool canEdit);
    ~TfrmBonusType() override { SilenceChildren(this); }
    static bool Execute(TPayrollBonusRepository* bonuses, TBonusType& type, const QString& userName, bool canEdit);

    TBonusType ReadType() const;
    bool Save();

    const TBonusType& BonusType() const { return FType; }
    QLineEdit* NameEdit() const { return FName; }
    QComboBox* KindCombo() const { return FKind; }
    QComboBox* PeriodCombo() const { return FPeriod; }
    QComboBox* MethodCombo() const { return FMethod; }
    TAppNumberEdit* ValueEdit() const { return FValue; }
    QCheckBox* ReducedCheck() const { return FReduced; }
    QCheckBox* ZusCheck() const { return FZus; }
    QCheckBox* PitCheck() const { return FPit; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QPlainTextEdit* NotesEdit() const { return FNotes; }

private:
    TPayrollBonusRepository* FBonuses = nullptr;
    TBonusType FType;
    QString FUserName;
    bool FCanEdit = false;
    QLineEdit* FName = nullptr;
    QComboBox *FKind = nullptr, *FPeriod = nullptr, *FMethod = nullptr;
    TAppNumberEdit* FValue = nullptr;
    QCheckBox *FReduced = nullptr, *FZus = nullptr, *FPit = nullptr, *FActive = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmBonusGrant : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises Exception without a bonus repository; a null `today` means the
    // system date.
    TfrmBonusGrant(QWidget* owner, TPayrollBonusRepository* bonuses, const TCompany& company, const TBonusGrant& grant,
                   const QString& userName, bool canEdit, bool group, const QDate& today = QDate());
    ~TfrmBonusGrant() override { SilenceChildren(this); }
    static bool Execute(TPayrollBonusRepository* bonuses, const TCompany& company, TBonusGrant& grant,
                        const QString& userName, bool canEdit, bool group);

    TBonusGrant ReadGrant() const;
    bool Save();
    void SetSelected(int index, bool selected);
    QList<qint32> SelectedPersonIds() const;
    // The selected type, null when none.
    const TBonusType* SelectedType() const;

    const TBonusGrant& Grant() const { return FGrant; }
    const TContractPersons& Persons() const { return FPersons; }
    const TBonusTypes& Types() const { return FTypes; }
    int SavedCount() const { return FSavedCount; }
    QComboBox* TypeCombo() const { return FType; }
    QComboBox* PersonCombo() const { return FPerson; }
    TAppGridView* PersonView() const { return FView; }
    QComboBox* YearCombo() const { return FYear; }
    QComboBox* IndexCombo() const { return FIndex; }
    TAppDateEdit* ForFromEdit() const { return FForFrom; }
    TAppDateEdit* ForToEdit() const { return FForTo; }
    QComboBox* PayYearCombo() const { return FPayYear; }
    QComboBox* PayMonthCombo() const { return FPayMonth; }
    QComboBox* PayrollCombo() const { return FPayroll; }
    TAppNumberEdit* AmountEdit() const { return FAmount; }
    QLabel* PreviewLabel() const { return FPreview; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }

protected:
    void showEvent(QShowEvent* e) override;
    // The info line takes its wrapped height again whenever its width changes.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildIndexList();
    void SetPeriodDates();
    void BuildPayrollList();
    void UpdatePreview();
    void FitPreview();
    void ToggleFocused();

    TPayrollBonusRepository* FBonuses = nullptr;
    TCompany FCompany;
    TBonusGrant FGrant;
    QString FUserName;
    bool FCanEdit = false;
    bool FGroup = false;
    bool FLoading = false;
    QDate FToday;
    TBonusTypes FTypes;
    TContractPersons FPersons;
    QList<bool> FSelected;
    TPayrolls FPayrolls;
    int FSavedCount = 0;
    QComboBox *FType = nullptr, *FPerson = nullptr;
    TAppGridView* FView = nullptr;
    QComboBox *FYear = nullptr, *FIndex = nullptr;
    TAppDateEdit *FForFrom = nullptr, *FForTo = nullptr;
    QComboBox *FPayYear = nullptr, *FPayMonth = nullptr, *FPayroll = nullptr;
    TAppNumberEdit* FAmount = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FPreview = nullptr;
};
