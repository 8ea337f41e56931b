#pragma once
// The windows of payroll lists: the company's lists with their totals, and
// the dialog of one list with its items. The printouts reach them as
// procedures set by the main window; the item dialog as a function.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAccess.h"
#include "domain/uPayrollItem.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;

// Prints the list; only its id is used.
using TPayrollPrintProc = std::function<void(const TPayroll& payroll)>;
// Prints the payslip of one item; only its id is used.
using TPayslipPrintProc = std::function<void(const TPayrollItem& item)>;
// Opens an item; true when it was saved.
using TPayrollItemEditorFunc = std::function<bool(TPayrollItem& item)>;
// Opens a list; true when it was saved (an existing list always).
using TPayrollEditorFunc = std::function<bool(TPayroll& payroll)>;
// Whether the person has a work schedule in the month. Working-time storage
// answers it; an empty function means no schedule.
using THasScheduleFunc = std::function<bool(qint32 personId, int year, int month)>;
// Opens a pay component; true when accepted.
using TPayComponentEditorFunc = std::function<bool(TPayComponent& component)>;
// What the question before a withdrawal of the list's approval tells of the
// list's money already exported to the bank or approved for it; empty when
// there is none. The main window gives it when the program has transfers.
using TPayrollSentTransfersFunc = std::function<QString(const TPayroll& payroll)>;

// "Pracowników: 2; brutto …; do wypłaty …; …" of a list's items.
QString ItemsSummaryText(const TPayrollItems& items);
// The due dates of a list's contributions and tax advances; empty without
// a month or a payment day.
QString PayrollTermsText(const TPayroll& payroll, TZusPayerKind payerKind);
// "Cofnąć zatwierdzenie listy płac LP/3/2026?", after what `sent` tells of
// the list's transfers.
QString UnapproveQuestion(const TPayroll& payroll, const TPayrollSentTransfersFunc& sent);

class TfrmPayroll : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmPayroll() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmPayroll(QWidget* owner, TPayrollRepository* repository, const TCompany& company, const TPayroll& payroll,
                const TPayrollAccess& access, const QDate& today = QDate());
    static bool Execute(TPayrollRepository* repository, const TCompany& company, TPayroll& payroll,
                        const TPayrollAccess& access, const TPayrollPrintProc& print, const TPayslipPrintProc& payslip,
                        const THasScheduleFunc& hasSchedule = {}, const TPayrollSentTransfersFunc& sentTransfers = {});

    TPayroll ReadPayroll() const;
    bool Save();
    void LoadItems(qint32 selectId);
    int SelectedItemIndex() const;
    bool SelectItem(qint32 id);
    bool AddEmployees();
    bool EditItem();
    bool DeleteItem();
    bool Recalculate();
    bool Approve();
    bool Unapprove();
    bool PrintPayroll();
    bool PrintPayslip();
    QString TermsText() const;
    QString SummaryText() const;
    void SetPrintProc(const TPayrollPrintProc& value);
    void SetPayslipProc(const TPayslipPrintProc& value);

    const TPayroll& Payroll() const { return FPayroll; }
    const TPayrollItems& Items() const { return FItems; }
    TAppGridView* View() const { return FView; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QComboBox* YearCombo() const { return FYear; }
    QComboBox* MonthCombo() const { return FMonth; }
    TAppDateEdit* PaymentDateEdit() const { return FPaymentDate; }
    TAppNumberEdit* AccidentRateEdit() const { return FAccidentRate; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QLabel* TermsLabel() const { return FTerms; }
    // The indicator values the items' calculation lacked (hidden when none).
    QLabel* IndicatorNotesLabel() const { return FIndicatorNotes; }
    QPushButton* AddEmployeesButton() const { return FAddEmployeesButton; }
    QPushButton* EditItemButton() const { return FEditItemButton; }
    QPushButton* DeleteItemButton() const { return FDeleteItemButton; }
    QPushButton* RecalculateButton() const { return FRecalculateButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* UnapproveButton() const { return FUnapproveButton; }
    QPushButton* PayslipButton() const { return FPayslipButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    const TPayrollPrintProc& PrintProc() const { return FPrint; }
    const TPayslipPrintProc& PayslipProc() const { return FPayslip; }

    TPayrollItemEditorFunc ItemEditor;
    TContractConfirmFunc Confirm;
    // Handed on to the item dialog.
    THasScheduleFunc HasSchedule;
    TPayrollSentTransfersFunc SentTransfers;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool CanChange() const;
    // Reads the stored state and items of the list again, keeping what the
    // clerk typed into the header.
    void ReloadStored();
    void UpdateControls();
    void UpdateTerms();
    // A change of the month or year carries the proposed payment day,
    // description and number of a new list along, unless the clerk typed
    // them.
    void PeriodChanged();

    TPayrollRepository* FRepository = nullptr;
    int FShownYear = 0, FShownMonth = 0;
    TCompany FCompany;
    TPayroll FPayroll;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TPayrollItems FItems;
    QHash<qint32, QString> FItemNotes;  // by item id: why an item carries no salary
    TPayrollPrintProc FPrint;
    TPayslipPrintProc FPayslip;
    QLineEdit *FNumber = nullptr, *FDescription = nullptr;
    QComboBox *FYear = nullptr, *FMonth = nullptr;
    TAppDateEdit* FPaymentDate = nullptr;
    TAppNumberEdit* FAccidentRate = nullptr;
    QLabel *FTerms = nullptr, *FSummary = nullptr, *FIndicatorNotes = nullptr;
    TAppGridView* FView = nullptr;
    QPushButton *FAddEmployeesButton = nullptr, *FEditItemButton = nullptr, *FDeleteItemButton = nullptr,
                *FRecalculateButton = nullptr, *FApproveButton = nullptr, *FUnapproveButton = nullptr,
                *FPayslipButton = nullptr, *FPrintButton = nullptr, *FSaveButton = nullptr;
};

class TfrmPayrolls : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmPayrolls() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmPayrolls(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                 const TPayrollAccess& access, const QDate& today = QDate());

    void LoadPayrolls(qint32 selectId);
    // After another window's write: only the rows of the lists the change
    // names are read again, all of them when it names no lists or a list the
    // window does not show yet.
    void ReloadChanged(const TAppDataChange& change);
    // How often the window has read all of its lists since it was made.
    int WholeReads() const { return FWholeReads; }
    int SelectedIndex() const;
    bool SelectPayroll(qint32 id);
    // 0 for either: the year or month of today.
    bool AddPayroll(int year, int month);
    bool OpenPayroll();
    bool DeletePayroll();
    bool ApprovePayroll();
    bool UnapprovePayroll();
    bool PrintPayroll();
    QString SummaryText() const;
    void SetPrintProc(const TPayrollPrintProc& value);

    const TPayrolls& Items() const { return FItems; }
    TAppGridView* View() const { return FView; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QPushButton* NewButton() const { return FAddButton; }
    QPushButton* OpenButton() const { return FOpenButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* UnapproveButton() const { return FUnapproveButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    const TPayrollPrintProc& PrintProc() const { return FPrint; }

    TPayrollEditorFunc Editor;
    TContractConfirmFunc Confirm;
    // Handed on to the list dialog; nothing else happens when it is set.
    TPayslipPrintProc PayslipProc;
    // Handed on through the list dialog to the item dialog; empty: no schedules.
    THasScheduleFunc HasSchedule;
    // Also handed on to the list dialog.
    TPayrollSentTransfersFunc SentTransfers;

private:
    void ShowPayrolls(qint32 selectId);
    void UpdateControls();

    int FWholeReads = 0;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TPayrolls FItems;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddButton = nullptr, *FOpenButton = nullptr, *FDeleteButton = nullptr, *FApproveButton = nullptr,
                *FUnapproveButton = nullptr, *FPrintButton = nullptr;
    TPayrollPrintProc FPrint;
    // The status line telling the state a command left a list in, and that
    // state: a read that finds the list in another state takes it away.
    void SetStateStatus(const TPayroll& payroll, const QString& text);
    QString FStateStatus;
    qint32 FStateStatusId = 0;
    TPayrollStatus FStateStatusState = prsDraft;
};
