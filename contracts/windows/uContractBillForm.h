#pragma once
// The windows of contract bills: the bill editor, in which one bill of one
// contract is entered, recalculated on every relevant change and shown with
// its full calculation breakdown, then saved, saved and approved, or printed;
// and the list of the company's bills of a payment month with their totals
// and the payment due dates. The calculation and every rule on storing and
// approving belong to the repository; the windows collect the input, show the
// results and report refusals.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uCivilContractAccess.h"
#include "ui/uAppCodeForm.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;

// One line of the calculation breakdown; an invalid Value is an empty cell.
struct TBillCalcLine {
    QString Caption;
    QVariant Value;
    QString Note;
};

// "9%", "9,5%": a percentage as the breakdown shows it.
QString PercentSignText(Currency percent);

class TfrmContractBill : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmContractBill() override { SilenceChildren(this); }
    // Raises EArgumentNullException without a repository.
    TfrmContractBill(QWidget* owner, TCivilContractRepository* repository, const TCivilContract& contract,
                     const TContractBill& bill, const TCivilContractAccess& access);
    static bool Execute(TCivilContractRepository* repository, const TCivilContract& contract, TContractBill& bill,
                        const TCivilContractAccess& access, const TContractBillPrintProc& print);

    TContractBill ReadBill() const;
    bool Recalculate();
    bool Save(bool approve);
    // The value of the first line whose caption begins with the text; invalid when none.
    QVariant CalcValue(const QString& caption) const;
    QString CalcNote(const QString& caption) const;
    void SetPrintProc(const TContractBillPrintProc& print);
    // Hands the bill to the printout; refused without the print right.
    bool PrintBill();

    const TContractBill& Bill() const { return FBill; }
    const QList<TBillCalcLine>& Lines() const { return FLines; }
    QLineEdit* NumberEdit() const { return FNumber; }
    TAppDateEdit* IssueDateEdit() const { return FIssueDate; }
    TAppDateEdit* PaymentDateEdit() const { return FPaymentDate; }
    TAppDateEdit* PeriodFromEdit() const { return FPeriodFrom; }
    TAppDateEdit* PeriodToEdit() const { return FPeriodTo; }
    TAppNumberEdit* HoursEdit() const { return FHours; }
    TAppNumberEdit* GrossEdit() const { return FGross; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    QLabel* RateLabel() const { return FRateLabel; }
    TAppGridView* CalcView() const { return FCalcView; }
    QLabel* WarningsLabel() const { return FWarnings; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* SaveButton() const { return FSaveButton; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowCalculation(const TContractBill& bill);
    void HoursChanged();
    QString HealthRateText(const TContractBill& bill) const;
    QWidget* ControlOf(TContractField field) const;

    TCivilContractRepository* FRepository = nullptr;
    TCivilContract FContract;
    TContractBill FBill;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    bool FLoading = true;
    QLineEdit* FNumber = nullptr;
    TAppDateEdit *FIssueDate = nullptr, *FPaymentDate = nullptr, *FPeriodFrom = nullptr, *FPeriodTo = nullptr;
    TAppNumberEdit *FHours = nullptr, *FGross = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FRateLabel = nullptr;
    QLabel* FWarnings = nullptr;
    TAppGridView* FCalcView = nullptr;
    QPushButton *FSaveButton = nullptr, *FPrintButton = nullptr, *FApproveButton = nullptr;
    TContractBillPrintProc FPrint;
    QList<TBillCalcLine> FLines;
};

// "Rachunków: …; brutto …; do wypłaty …; …" over the bills.
QString BillsSummaryText(const TContractBills& bills);
// The 20th of the month after the month: the income-tax advances.
QDate BillPitDueDate(int year, int month);

class TfrmContractBills : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmContractBills() override { SilenceChildren(this); }
    // Raises EArgumentNullException without a repository; a null `today`
    // means the system date.
    TfrmContractBills(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                      const TCivilContractAccess& access, const QDate& today = QDate());

    void LoadBills(qint32 selectId);
    void SetPeriod(int year, int month);
    // Shows the month of the bill's payment day (unless the list shows it already) and selects the bill.
    void ShowBill(qint32 id, const QDate& paymentDate);
    int SelectedIndex() const;
    bool SelectBill(qint32 id);
    bool EditBill();
    bool DeleteBill();
    bool ApproveBill();
    bool UnapproveBill();
    bool PrintBill();
    QString SummaryText() const;
    void SetPrintProc(const TContractBillPrintProc& print);

    const TContractBills& Items() const { return FItems; }
    TAppGridView* View() const { return FView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QComboBox* YearCombo() const { return FYear; }
    QComboBox* MonthCombo() const { return FMonth; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* ApproveButton() const { return FApproveButton; }
    QPushButton* UnapproveButton() const { return FUnapproveButton; }
    QPushButton* PrintButton() const { return FPrintButton; }

    TContractBillEditorFunc Editor;
    TContractConfirmFunc Confirm;

private:
    void UpdateButtons();

    TCivilContractRepository* FRepository = nullptr;
    TCompany FCompany;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    bool FCanDelete = false;  // besides FCanEdit: the delete right
    TContractBills FItems;
    QComboBox *FYear = nullptr, *FMonth = nullptr;
    TAppGridView* FView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FEditButton = nullptr, *FDeleteButton = nullptr, *FApproveButton = nullptr,
                *FUnapproveButton = nullptr, *FPrintButton = nullptr;
    TContractBillPrintProc FPrint;
};
