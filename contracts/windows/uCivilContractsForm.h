/*
 * Declares two forms that share one repository, handed in by the caller, and take the company and
 * the user's rights as copies when they are constructed. The list form holds the contracts and a
 * filtered view of them; the editor form holds its own copy of one contract together with its
 * bills and persons. Rights are kept as FCanEdit and FCanDelete in both. Dialogs, questions and
 * printing go through public function members, so a caller can replace them after construction.
 * Widgets are reachable through read accessors.
 */
#pragma once
// The windows through which users keep the civil-law contracts of the
// selected company: the contract list with the ZUS or RUD registration status
// of every contract, and the contract editor on three tabs (the contract,
// its registrations with their deadlines, its bills).

#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uCivilContractAccess.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmCivilContract : public TAppCodeForm {
    Q_OBJECT
public:
    // The body runs while FContract, FBills and the other members still exist. Qt deletes the
    // child widgets later, in the base class destructor, when nothing may call back into this
    // class any more, so the children have to be dealt with here.
    ~TfrmCivilContract() override { SilenceChildren(this); }
    // Raises EArgumentNullException without a repository.
    TfrmCivilContract(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                      const TCivilContract& contract, const TCivilContractAccess& access);
    // The form edits its own copy, FContract, so this non-const reference is the one way, besides
    // the returned bool, for a result to reach the caller.
    static bool Execute(TCivilContractRepository* repository, const TCompany& company, TCivilContract& contract,
                        const TCivilContractAccess& access, const TContractBillPrintProc& print);

    // Returns a new value and is const, so reading the controls leaves FContract as it was.
    TCivilContract ReadContract() const;
    bool Save();
    void LoadBills();
    int SelectedBillIndex() const;
    bool AddBill();
    bool EditBill();
    bool DeleteBill();
    bool ApproveBill();
    bool UnapproveBill();
    QString DeadlinesText() const;

    // This and the next two accessors return references to the form's own members. Copy what has
    // to outlive the form or a later change of its data.
    const TCivilContract& Contract() const { return FContract; }
    const TContractBills& Bills() const { return FBills; }
    const TContractPersons& Persons() const { return FPersons; }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    QComboBox* KindCombo() const { return FKind; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QComboBox* StatusCombo() const { return FStatus; }
    QComboBox* PersonCombo() const { return FPerson; }
    TAppDateEdit* ConclusionEdit() const { return FConclusion; }
    TAppDateEdit* StartEdit() const { return FStart; }
    TAppDateEdit* EndEdit() const { return FEnd; }
    QPlainTextEdit* SubjectMemo() const { return FSubject; }
    QComboBox* PayKindCombo() const { return FPayKind; }
    TAppNumberEdit* AmountEdit() const { return FAmount; }
    TAppNumberEdit* RateEdit() const { return FRate; }
    TAppNumberEdit* CopyrightEdit() const { return FCopyright; }
    QCheckBox* PremisesCheck() const { return FPremises; }
    QCheckBox* EnforcementCheck() const { return FEnforcement; }
    QLineEdit* OccupationEdit() const { return FOccupation; }
    TAppDateEdit* ZusRegisteredEdit() const { return FZusRegistered; }
    TAppDateEdit* RudSentEdit() const { return FRudSent; }
    QLabel* DeadlinesLabel() const { return FDeadlines; }
    TAppGridView* BillView() const { return FBillView; }
    QPushButton* AddBillButton() const { return FAddBillButton; }

    // The constructor has no parameters for these three, so they are set on the finished form. An
    // empty TContractBillPrintProc is a legal value: the bill window then hides its print button.
    TContractBillEditorFunc BillEditor;
    TContractConfirmFunc Confirm;
    TContractBillPrintProc PrintProc;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLayout();
    void UpdateControls();
    void UpdateBillButtons();
    void ShowDeadlines();
    // Takes an id rather than a row number, because a row number may name another bill once the
    // list has been filled again.
    void FillBills(qint32 focusId);
    QWidget* ControlOf(TContractField field) const;

    // The destructor does not delete it, so the repository belongs to the caller and must live
    // longer than the form.
    TCivilContractRepository* FRepository = nullptr;
    TCompany FCompany;
    // A copy: a change to the user's rights made elsewhere does not reach a window that is already
    // open.
    TCivilContractAccess FAccess;
    TCivilContract FContract;
    bool FCanEdit = false;
    bool FCanDelete = false;  // besides FCanEdit: the delete right
    TContractPersons FPersons;
    TContractBills FBills;
    TAppLayoutGroup* FTabs = nullptr;
    QComboBox *FKind = nullptr, *FStatus = nullptr, *FPerson = nullptr, *FPayKind = nullptr;
    QLineEdit *FNumber = nullptr, *FOccupation = nullptr;
    TAppDateEdit *FConclusion = nullptr, *FStart = nullptr, *FEnd = nullptr, *FZusRegistered = nullptr,
                 *FZusDeregistered = nullptr, *FRudSent = nullptr;
    QPlainTextEdit *FSubject = nullptr, *FNotes = nullptr;
    TAppNumberEdit *FAmount = nullptr, *FRate = nullptr, *FCopyright = nullptr;
    QCheckBox *FPremises = nullptr, *FEnforcement = nullptr;
    QLabel* FDeadlines = nullptr;
    TAppGridView* FBillView = nullptr;
    QPushButton *FAddBillButton = nullptr, *FEditBillButton = nullptr, *FDeleteBillButton = nullptr,
                *FApproveBillButton = nullptr, *FUnapproveBillButton = nullptr;
};

// Works on two lists, FAll and FVisible, and gives outside code just the second. The date that
// registrations are judged against is a constructor argument, so the window can be run for a
// chosen day.
class TfrmCivilContracts : public TAppCodeForm {
    Q_OBJECT
public:
    // As in the editor form, this comes before the members are destroyed and before Qt deletes the
    // child widgets.
    ~TfrmCivilContracts() override { SilenceChildren(this); }
    // Raises EArgumentNullException without a repository; a null `today`
    // means the system date.
    TfrmCivilContracts(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                       const TCivilContractAccess& access, const QDate& today = QDate(),
                       const QStringList& taxOffices = QStringList());

    // "ZUS: do …", "RUD: po terminie …", "nie dotyczy".
    static QString RegistrationText(const TCivilContract& contract, const QDate& today);
    void LoadContracts(qint32 selectId);
    void SetFilter(int year, int kindIndex, int stateIndex);
    void SetSearchText(const QString& text);
    int SelectedIndex() const;
    bool SelectContract(qint32 id);
    bool AddContract(TContractKind kind);
    bool EditContract();
    bool DeleteContract();
    bool AddBill();
    void ShowPersons();
    QString SummaryText() const;

    // Returns the filtered list: a contract missing here may still be in FAll, which has no
    // accessor.
    const TCivilContracts& Items() const { return FVisible; }
    TAppGridView* View() const { return FView; }
    QComboBox* YearCombo() const { return FYear; }
    QComboBox* KindCombo() const { return FKind; }
    QComboBox* StateCombo() const { return FState; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddMandateButton() const { return FAddMandateButton; }
    QPushButton* AddWorkButton() const { return FAddWorkButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* BillButton() const { return FBillButton; }

    // These four are set after construction, like their counterparts in the editor form.
    TCivilContractEditorFunc Editor;
    TContractBillEditorFunc BillEditor;
    TContractConfirmFunc Confirm;
    TContractBillPrintProc PrintProc;
    // Opens the person register; the default shows it modally.
    std::function<void()> PersonsWindow;

private:
    bool MatchesFilter(const TCivilContract& contract) const;
    void UpdateButtons();

    // Not owned, as in the editor form: it must outlive this window.
    TCivilContractRepository* FRepository = nullptr;
    TCompany FCompany;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    bool FCanDelete = false;  // besides FCanEdit: the delete right
    // RegistrationText is static and cannot read this member, so the date has to be passed to it
    // on each call.
    QDate FToday;
    QStringList FTaxOffices;
    TCivilContracts FAll;
    TCivilContracts FVisible;
    QComboBox *FYear = nullptr, *FKind = nullptr, *FState = nullptr;
    QLineEdit* FSearch = nullptr;
    TAppGridView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddMandateButton = nullptr, *FAddWorkButton = nullptr, *FEditButton = nullptr,
                *FDeleteButton = nullptr, *FBillButton = nullptr;
};
