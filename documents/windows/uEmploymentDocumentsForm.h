#pragma once
// The HR documents of one employment contract: the user picks the document,
// its date, the year of a leave card, the change for an amendment agreement
// and whether the employment certificate states the pay; the preview button
// builds the document and shows its print preview. Printing needs the print
// right on payrolls; without it the window says so and previews nothing.

#include "documents/uEmploymentDocumentBuilder.h"
#include "domain/uPayrollAccess.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TAppDateEdit;

using TEmploymentDocumentProc = std::function<void(const TPrintDocument& document)>;

class TfrmEmploymentDocuments : public TAppCodeForm {
public:
    TfrmEmploymentDocuments(QWidget* owner, IEmploymentDocumentSource* source, const TCompany& company,
                            const TEmploymentContract& contract, const TPayrollAccess& access, const QDate& today = {});
    static void Execute(IEmploymentDocumentSource* source, const TCompany& company, const TEmploymentContract& contract,
                        const TPayrollAccess& access);

    TEmploymentDocumentRequest ReadRequest() const;
    void SelectKind(TEmploymentDocumentKind kind);
    bool Preview();

    // Shows the built document; the print preview by default, replaceable
    // for tests.
    TEmploymentDocumentProc ShowDocument;

    QComboBox* KindBox() const { return FKind; }
    TAppDateEdit* DateEdit() const { return FDate; }
    QComboBox* YearBox() const { return FYear; }
    QComboBox* ChangeBox() const { return FChange; }
    QCheckBox* IncludePayBox() const { return FIncludePay; }
    QLabel* InfoLabel() const { return FInfo; }
    QPushButton* PreviewButton() const { return FPreviewButton; }

private:
    void UpdateControls();

    IEmploymentDocumentSource* FSource;
    TCompany FCompany;
    TEmploymentContract FContract;
    TPayrollAccess FAccess;
    TEmploymentChanges FChanges;
    QComboBox* FKind = nullptr;
    TAppDateEdit* FDate = nullptr;
    QComboBox* FYear = nullptr;
    QComboBox* FChange = nullptr;
    QCheckBox* FIncludePay = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FPreviewButton = nullptr;
};
