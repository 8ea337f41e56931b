#pragma once
// The dialog of a letter to the bailiff for one enforcement title: the kind
// of letter, place, day and signatory, the end of employment or the change
// of circumstances, and a print preview. It stores nothing.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "payroll/windows/deductions/uDeductionLetters.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TPayrollRepository;

// Shows a finished document (preview, print, PDF).
using TDeductionPreviewProc = std::function<void(const TPrintDocument& document)>;

class TfrmDeductionLetter : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmDeductionLetter() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmDeductionLetter(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                        const TDeductionTitle& title, const QDate& today = QDate());
    static void Execute(TPayrollRepository* repository, const TCompany& company, const TDeductionTitle& title,
                        const QDate& today);

    TDeductionLetterOptions Options() const;
    // Raises EPayrollError as the letter builder does.
    TPrintDocument Document() const;
    // True when the document was built and handed to the preview.
    bool Preview();

    QComboBox* KindCombo() const { return FKind; }
    QLineEdit* PlaceEdit() const { return FPlace; }
    TAppDateEdit* DateEdit() const { return FDate; }
    QLineEdit* SignatoryEdit() const { return FSignatory; }
    TAppDateEdit* EndDateEdit() const { return FEndDate; }
    QLineEdit* NewEmployerEdit() const { return FNewEmployer; }
    QPlainTextEdit* ChangeMemo() const { return FChange; }
    QLabel* InfoLabel() const { return FInfo; }

    TDeductionPreviewProc PreviewProc;

private:
    void KindChanged();
    TDeductionLetterKind ChosenKind() const;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TDeductionTitle FTitle;
    QComboBox* FKind = nullptr;
    QLineEdit* FPlace = nullptr;
    TAppDateEdit* FDate = nullptr;
    QLineEdit* FSignatory = nullptr;
    TAppDateEdit* FEndDate = nullptr;
    QLineEdit* FNewEmployer = nullptr;
    QPlainTextEdit* FChange = nullptr;
    QLabel* FInfo = nullptr;
};
