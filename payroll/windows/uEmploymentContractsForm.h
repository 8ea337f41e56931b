#pragma once
// The windows of employment contracts: the company's contracts with a state
// filter and a search, the contract editor on six tabs and the dialog of one
// change of terms (annex). They read and write only through the payroll
// repository; the dialogs and windows they open are function references that
// a test can replace.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAccess.h"
#include "domain/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Edits a contract in place; true when saved. The record passed back is the
// stored one whenever it was stored on the way.
using TEmploymentContractEditorFunc = std::function<bool(TEmploymentContract& contract)>;
// Edits a change of terms in place; true when saved.
using TEmploymentChangeEditorFunc = std::function<bool(TEmploymentChange& change)>;
// Opens the register of persons modally.
using TEmploymentPersonsProc = std::function<void()>;
// Opens the HR documents of a contract.
using TEmploymentDocumentsProc = std::function<void(const TEmploymentContract& contract)>;

class TfrmEmploymentChange : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmEmploymentChange() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmEmploymentChange(QWidget* owner, TPayrollRepository* repository, const TEmploymentContract& contract,
                         const TEmploymentChange& change, const QString& userName, bool canEdit);
    static bool Execute(TPayrollRepository* repository, const TEmploymentContract& contract, TEmploymentChange& change,
                        const QString& userName, bool canEdit);

    TEmploymentChange ReadChange() const;
    bool Save();

    const TEmploymentChange& Change() const { return FChange; }
    TAppDateEdit* ValidFromEdit() const { return FValidFrom; }
    QLineEdit* PositionEdit() const { return FPosition; }
    TAppNumberEdit* NumeratorEdit() const { return FNumerator; }
    TAppNumberEdit* DenominatorEdit() const { return FDenominator; }
    TAppNumberEdit* SalaryEdit() const { return FSalary; }
    TAppNumberEdit* RateEdit() const { return FRate; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }

private:
    TPayrollRepository* FRepository = nullptr;
    TEmploymentContract FContract;
    TEmploymentChange FChange;
    QString FUserName;
    bool FCanEdit = false;
    TAppDateEdit* FValidFrom = nullptr;
    QLineEdit* FPosition = nullptr;
    TAppNumberEdit *FNumerator = nullptr, *FDenominator = nullptr, *FSalary = nullptr, *FRate = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmEmploymentContract : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int TabContract = 0;
    static constexpr int TabChanges = 1;
    static constexpr int TabSickness = 2;
    static constexpr int TabWorkTime = 3;
    static constexpr int TabTermination = 4;
    static constexpr int TabContributions = 5;

    ~TfrmEmploymentContract() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmEmploymentContract(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                           const TEmploymentContract& contract, const TPayrollAccess& access);
    // True only for "Zapisz"; the contract also comes back when it was
    // stored on the way to a change and the dialog was then cancelled.
    static bool Execute(TPayrollRepository* repository, const TCompany& company, TEmploymentContract& contract,
                        const TPayrollAccess& access);

    TEmploymentContract ReadContract() const;
    bool Save();
    bool SuggestExpiry();
    QString WarningsText() const;
    void LoadChanges();
    int SelectedChangeIndex() const;
    bool AddChange();
    bool EditChange();
    bool DeleteChange();

    const TEmploymentContract& Contract() const { return FContract; }
    const TContractPersons& Persons() const { return FPersons; }
    const TEmploymentChanges& Changes() const { return FChanges; }
    int CurrentTab() const;
    QLineEdit* NumberEdit() const { return FNumber; }
    QComboBox* KindCombo() const { return FKind; }
    QComboBox* PersonCombo() const { return FPerson; }
    TAppDateEdit* ConclusionEdit() const { return FConclusion; }
    TAppDateEdit* StartEdit() const { return FStart; }
    TAppDateEdit* EndEdit() const { return FEnd; }
    QLineEdit* PositionEdit() const { return FPosition; }
    TAppNumberEdit* NumeratorEdit() const { return FNumerator; }
    TAppNumberEdit* DenominatorEdit() const { return FDenominator; }
    QComboBox* PayKindCombo() const { return FPayKind; }
    TAppNumberEdit* SalaryEdit() const { return FSalary; }
    TAppNumberEdit* RateEdit() const { return FRate; }
    QComboBox* CostsCombo() const { return FCosts; }
    TAppNumberEdit* PreviousSickDaysEdit() const { return FPreviousSickDays; }
    QComboBox* SystemCombo() const { return FSystem; }
    QComboBox* SettlementCombo() const { return FSettlement; }
    QComboBox* ModeCombo() const { return FMode; }
    QComboBox* LegalCombo() const { return FLegal; }
    QLineEdit* LegalTextEdit() const { return FLegalText; }
    QComboBox* InitiatorCombo() const { return FInitiator; }
    QLabel* WarningsLabel() const { return FWarnings; }
    TAppGridView* ChangeView() const { return FChangeView; }
    QPushButton* AddChangeButton() const { return FAddChangeButton; }
    QPushButton* EditChangeButton() const { return FEditChangeButton; }
    QPushButton* DeleteChangeButton() const { return FDeleteChangeButton; }
    QPushButton* ExpiryButton() const { return FExpiryButton; }

    TEmploymentChangeEditorFunc ChangeEditor;
    TContractConfirmFunc Confirm;

    // A new contract begins with its employee.
    QWidget* InitialFocusControl() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLayout();
    void FillControls();
    void UpdateControls();
    void ShowWarnings();
    void ShowTermination(const QString& mode, const QString& legal, const QString& text, int initiator);
    QWidget* ControlOf(TPayrollField field) const;
    QString Subtitle() const;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TEmploymentContract FContract;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    TEmploymentChanges FChanges;
    TAppLayoutGroup* FTabs = nullptr;
    QLineEdit *FNumber = nullptr, *FOccupation = nullptr, *FPosition = nullptr, *FWorkPlace = nullptr,
              *FLegalText = nullptr;
    QComboBox *FKind = nullptr, *FPerson = nullptr, *FPayKind = nullptr, *FCosts = nullptr, *FEducation = nullptr,
              *FSystem = nullptr, *FSettlement = nullptr, *FMode = nullptr, *FLegal = nullptr, *FInitiator = nullptr;
    TAppDateEdit *FConclusion = nullptr, *FStart = nullptr, *FEnd = nullptr, *FInsuredFrom = nullptr,
                 *FFundsExemptTo = nullptr;
    TAppNumberEdit *FNumerator = nullptr, *FDenominator = nullptr, *FSalary = nullptr, *FRate = nullptr,
                   *FCopyright = nullptr, *FPriorYears = nullptr, *FPriorMonths = nullptr,
                   *FPreviousSickDays = nullptr;
    QCheckBox *FFirstJob = nullptr, *FNoWaiting = nullptr, *FLimitedNight = nullptr, *FSpecial = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FWarnings = nullptr;
    QPushButton *FExpiryButton = nullptr, *FAddChangeButton = nullptr, *FEditChangeButton = nullptr,
                *FDeleteChangeButton = nullptr;
    TAppGridView* FChangeView = nullptr;
};

class TfrmEmploymentContracts : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmEmploymentContracts() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmEmploymentContracts(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                            const TPayrollAccess& access, const QDate& today = QDate(),
                            const QStringList& taxOffices = QStringList());

    static QString StateText(const TEmploymentContract& contract, const QDate& date);
    void LoadContracts(qint32 selectId);
    void SetFilter(int stateIndex);
    void SetSearchText(const QString& text);
    int SelectedIndex() const;
    bool SelectContract(qint32 id);
    bool AddContract();
    bool EditContract();
    bool DeleteContract();
    bool ShowPersons();
    bool EditOpening();
    bool ShowDocuments();
    QString SummaryText() const;
    // Focuses the saved contract, or, when the filter no longer shows it, the
    // row now at `formerIndex`, saying where it went.
    void FocusSaved(const TEmploymentContract& contract, int formerIndex);

    const TEmploymentContracts& Items() const { return FVisible; }
    TAppGridView* View() const { return FView; }
    QComboBox* StateCombo() const { return FState; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* NewButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* OpeningButton() const { return FOpeningButton; }
    QPushButton* DocumentsButton() const { return FDocumentsButton; }

    TEmploymentContractEditorFunc Editor;
    TContractConfirmFunc Confirm;
    // Opens the register of persons; set by the main window, whose register
    // window belongs to the contract module.
    TEmploymentPersonsProc PersonsProc;
    // Not set until the opening-data window is registered: the command stays disabled.
    TEmploymentContractEditorFunc OpeningEditor;
    // Not set until a document source over the payroll repository exists.
    TEmploymentDocumentsProc DocumentsProc;

private:
    bool Passes(const TEmploymentContract& contract) const;
    void UpdateButtons();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    QStringList FTaxOffices;
    TEmploymentContracts FAll;
    TEmploymentContracts FVisible;
    QComboBox* FState = nullptr;
    QLineEdit* FSearch = nullptr;
    TAppGridView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddButton = nullptr, *FEditButton = nullptr, *FDeleteButton = nullptr, *FOpeningButton = nullptr,
                *FDocumentsButton = nullptr;
};
