#pragma once
// The window of an employee's year-to-date figures from the program used
// before, for a payer that moves to this program during a year: one year at
// a time, saved or deleted through the payroll repository, which recalculates
// the person's draft items of that year.

#include "contracts/windows/uContractWindowTools.h"
#include "domain/uPayrollOpening.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfrmPayrollOpening : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int TabTransition = 0;
    static constexpr int TabTax = 1;
    static constexpr int TabZus = 2;
    static constexpr int TabSickness = 3;

    ~TfrmPayrollOpening() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmPayrollOpening(QWidget* owner, TPayrollRepository* repository, qint32 companyId, qint32 personId,
                       const QString& personName, const QString& userName, bool canEdit,
                       const QDate& today = QDate());
    // True when the window closed after a save or a delete.
    static bool Execute(TPayrollRepository* repository, qint32 companyId, qint32 personId, const QString& personName,
                        const QString& userName, bool canEdit, bool canDelete = false);
    // Deleting the data needs the delete right besides the edit right.
    void SetCanDelete(bool canDelete);

    void LoadYear(int year);
    TPayrollOpening EditedOpening() const;
    // The controls hold something else than the record shown.
    bool IsModified() const;
    bool Save();
    bool DeleteOpening();
    void ShowOpening();

    const TPayrollOpening& Opening() const { return FOpening; }
    QSpinBox* YearEdit() const { return FYear; }
    TAppDateEdit* TransitionEdit() const { return FTransition; }
    QLabel* StateLabel() const { return FStateInfo; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    TAppNumberEdit* RevenueEdit() const { return FRevenue; }
    TAppNumberEdit* CostsEdit() const { return FCosts; }
    TAppNumberEdit* TaxBaseEdit() const { return FTaxBase; }
    TAppNumberEdit* AdvanceEdit() const { return FAdvance; }
    TAppNumberEdit* PensionBaseEdit() const { return FPensionBase; }
    TAppNumberEdit* OvertimeEdit() const { return FOvertime; }
    QComboBox* ReliefCombo() const { return FRelief; }
    QSpinBox* SickDaysEdit() const { return FSickDays; }
    TAppDateEdit* IncapacityFromEdit() const { return FIncapacityFrom; }
    QSpinBox* BenefitDaysEdit() const { return FBenefitDays; }
    QCheckBox* BenefitZusCheck() const { return FBenefitZus; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    // Asks before a delete; true for yes.
    TContractConfirmFunc Confirm;
    // Asks before another year replaces unsaved changes; true for yes.
    TContractConfirmFunc DiscardConfirm;

protected:
    QWidget* InitialFocusControl() override;

private:
    void BuildLayout(const QString& personName);
    void YearChanged();
    void DeleteCommand();

    TPayrollRepository* FRepository = nullptr;
    qint32 FCompanyId = 0;
    qint32 FPersonId = 0;
    QString FUserName;
    bool FCanEdit = false;
    bool FCanDelete = false;
    QDate FToday;
    TPayrollOpening FOpening;
    bool FLoading = false;
    QSpinBox* FYear = nullptr;
    TAppDateEdit* FTransition = nullptr;
    QLabel* FStateInfo = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TAppNumberEdit *FRevenue = nullptr, *FCosts = nullptr, *FCopyrightRevenue = nullptr, *FCopyrightCosts = nullptr,
                   *FTaxBase = nullptr, *FAdvance = nullptr, *FSocialDeducted = nullptr, *FHealth = nullptr,
                   *FExempt = nullptr;
    QComboBox* FRelief = nullptr;
    TAppNumberEdit *FSocialExempt = nullptr, *FPensionBase = nullptr, *FOvertime = nullptr;
    QSpinBox* FSickDays = nullptr;
    TAppDateEdit* FIncapacityFrom = nullptr;
    QSpinBox* FBenefitDays = nullptr;
    QCheckBox* FBenefitZus = nullptr;
    QPushButton *FSaveButton = nullptr, *FDeleteButton = nullptr;
};
