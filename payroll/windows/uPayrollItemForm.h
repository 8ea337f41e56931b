/*
 * Two dialogs, one for a payroll item and one for a single pay component, each working on its own
 * copy of the record it is given. The constructors take that record by const reference, while the
 * static Execute functions take it by non-const reference, so an edit can reach the caller's
 * object. The accessors hand out the input widgets themselves, so code that holds a form can fill
 * the fields and call Save or the component commands without Execute. The item dialog takes its
 * component editor, its question and its check before saving as replaceable function members.
 */
#pragma once
// The dialog of one payroll item (one employee in one month) with its live
// calculation breakdown, and the dialog of one pay component.

#include "payroll/windows/uPaidListQuestion.h"
#include "payroll/windows/uPayrollsForm.h"

class QCheckBox;
class QPlainTextEdit;

class TfrmPayComponent : public TAppCodeForm {
    Q_OBJECT
public:
    // Must stay in the derived destructor: the members still exist here, while the base class
    // deletes the child widgets later, when a signal from one of them would reach a form already
    // half destroyed.
    ~TfrmPayComponent() override { SilenceChildren(this); }
    TfrmPayComponent(QWidget* owner, const TPayComponent& component, bool canEdit);
    static bool Execute(TPayComponent& component, bool canEdit);

    // Const and returned by value, so reading the fields leaves FComponent as it was; Component()
    // gives the stored record instead.
    TPayComponent ReadComponent() const;
    bool Save();

    const TPayComponent& Component() const { return FComponent; }
    QComboBox* KindCombo() const { return FKind; }
    QLineEdit* NameEdit() const { return FNameEdit; }
    TAppNumberEdit* AmountEdit() const { return FAmount; }
    QCheckBox* FixedCheck() const { return FFixed; }
    QCheckBox* ZusCheck() const { return FZus; }
    QCheckBox* PitCheck() const { return FPit; }
    QCheckBox* SicknessCheck() const { return FSickness; }
    QCheckBox* AutoCheck() const { return FAuto; }

private:
    void KindChanged();
    void UpdateControls();

    TPayComponent FComponent;
    bool FCanEdit = false;
    // True from before the constructor body runs, so the form counts as loading while its controls
    // are being built.
    bool FLoading = true;
    TPayComponentKind FLastKind = pckBasic;
    QComboBox* FKind = nullptr;
    QLineEdit* FNameEdit = nullptr;
    TAppNumberEdit* FAmount = nullptr;
    QCheckBox *FFixed = nullptr, *FZus = nullptr, *FPit = nullptr, *FSickness = nullptr, *FAuto = nullptr;
};

class TfrmPayrollItem : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmPayrollItem() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmPayrollItem(QWidget* owner, TPayrollRepository* repository, const TPayroll& payroll, const TPayrollItem& item,
                    const TPayrollAccess& access, const THasScheduleFunc& hasSchedule = {});
    // The print function has no default, so a caller has to pass one, if only an empty one; the
    // schedule check and the check before saving may be left out.
    static bool Execute(TPayrollRepository* repository, const TPayroll& payroll, TPayrollItem& item,
                        const TPayrollAccess& access, const TPayslipPrintProc& print,
                        const THasScheduleFunc& hasSchedule = {}, const TPaidListWriteCheck& beforeSave = {});

    // Gives the item by value without touching FItem, so the fields as typed and the stored item
    // can be held side by side.
    TPayrollItem ReadItem() const;
    bool Recalculate();
    bool Save();
    void LoadComponents();
    int SelectedComponentIndex() const;
    bool AddComponent(TPayComponentKind kind);
    bool EditComponent();
    bool DeleteComponent();
    // The value of the first breakdown line whose caption begins with the
    // text; null when none does.
    QVariant CalcValue(const QString& caption) const;
    QString CalcNote(const QString& caption) const;
    QStringList CalcCaptions() const;
    void SetPrintProc(const TPayslipPrintProc& value);
    // Hands the item to the payslip printout; refused without the print right.
    bool PrintPayslip();

    const TPayrollItem& Item() const { return FItem; }
    const TPayComponents& Components() const { return FComponents; }
    TAppNumberEdit* HoursEdit() const { return FHours; }
    TAppNumberEdit* Overtime50Edit() const { return FOvertime50; }
    TAppNumberEdit* Overtime100Edit() const { return FOvertime100; }
    TAppNumberEdit* NightHoursEdit() const { return FNightHours; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    QLabel* InfoLabel() const { return FInfo; }
    QLabel* WarningsLabel() const { return FWarnings; }
    TAppGridView* ComponentView() const { return FComponentView; }
    TAppGridView* CalcView() const { return FCalcView; }
    QPushButton* AddComponentButton() const { return FAddComponentButton; }
    QPushButton* EditComponentButton() const { return FEditComponentButton; }
    QPushButton* DeleteComponentButton() const { return FDeleteComponentButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    const TPayslipPrintProc& PrintProc() const { return FPrint; }

    TPayComponentEditorFunc ComponentEditor;
    // Inside the class this name hides a global function called Confirm, so a method that wants
    // the global one has to write ::Confirm.
    TContractConfirmFunc Confirm;
    // Asked with the save before it is made (the question of a paid list).
    TPaidListWriteCheck BeforeSave;

    // One row of FLines. The QVariant lets rows carry values of different types, or none at all.
    struct TLine {
        QString Caption;
        QVariant Value;
        QString Note;
    };

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowInfo(const TPayrollItem& item);
    void ShowCalculation(const TPayrollItem& item);
    void UpdateControls();

    // Borrowed: the destructor does not delete it, so the repository must outlive the dialog.
    TPayrollRepository* FRepository = nullptr;
    // A copy taken at construction, so a later change to the caller's list does not show in an
    // open dialog.
    TPayroll FPayroll;
    TPayrollItem FItem;
    // What the dialog read, so that a save over another user's change is refused.
    TPayrollItem FAsRead;
    TEmploymentContract FContract;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FLoading = true;
    TPayComponents FComponents;
    QList<TLine> FLines;
    QLabel *FInfo = nullptr, *FWarnings = nullptr;
    TAppNumberEdit *FHours = nullptr, *FOvertime50 = nullptr, *FOvertime100 = nullptr, *FNightHours = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TAppGridView *FComponentView = nullptr, *FCalcView = nullptr;
    QPushButton *FAddComponentButton = nullptr, *FEditComponentButton = nullptr, *FDeleteComponentButton = nullptr,
                *FPrintButton = nullptr, *FSaveButton = nullptr;
    TPayslipPrintProc FPrint;
};
