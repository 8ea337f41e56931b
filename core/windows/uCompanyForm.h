#pragma once
// The company dialog: a new company or the data of a stored one (kind, names,
// identifiers, owner, addresses, start of business). It checks the entries
// with the company rules, stores the company through the repository and hands
// the stored record back; refusals stay in its status line with the entries
// as typed and the field at fault focused.

#include "core/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TAppDateEdit;
class TCompanyRepository;

// Fills the company (holding the dialog's values, the NIP included) from
// public registers; true when it found something. The message is shown
// either way.
using TCompanyRegistryLookupFunc = std::function<bool(TCompany& company, QString& message)>;

// The payer's tax office (PIT-4R, PIT-8AR) is kept with the payer settings
// of the declarations, not with the company: the program binds the list of
// offices and where the chosen code is read and stored. Without offices the
// dialog shows no choice.
struct TCompanyTaxOfficeBinding {
    // Display texts, each the code, " - " and the name.
    std::function<QStringList()> Offices;
    // The stored code of a company; empty when none.
    std::function<QString(qint32 companyId)> Read;
    // Stores the code of a stored company; raises with a Polish message.
    std::function<void(qint32 companyId, const QString& code)> Save;
};
// The binding every company dialog takes when it is made.
TCompanyTaxOfficeBinding& CompanyTaxOfficeBinding();

class TfrmCompany : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompany(QWidget* owner = nullptr);

    // Shows the dialog modally for the company; true with `company` replaced by
    // the stored record when the user saved it, otherwise `company` stays.
    // `readOnly`: the company's data are shown, nothing can be changed.
    static bool Execute(TCompany& company, TCompanyRepository* repository,
                        const TCompanyRegistryLookupFunc& registryLookup = {}, QWidget* owner = nullptr,
                        bool readOnly = false);
    // Shows the data without a way to change them (the view right alone).
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return FReadOnly; }

    // Shows the company; the repository (not owned) may be none, and the
    // company is then handed back unstored.
    void Initialize(const TCompany& company, TCompanyRepository* repository);
    // The company as the fields describe it, cleaned as for storage.
    TCompany EditedCompany() const;
    // Checks and stores; false with the refusal in the status line. Errors
    // other than the company rules' pass on.
    bool Save();
    bool FetchFromRegistry();
    void FocusField(TCompanyField field);
    QWidget* FieldControl(TCompanyField field) const;

    const TCompany& Company() const { return FCompany; }
    const TCompanyRegistryLookupFunc& RegistryLookup() const { return FRegistryLookup; }
    // The registry button shows exactly while a function is set.
    void SetRegistryLookup(const TCompanyRegistryLookupFunc& lookup);
    // The tax-office choice: shown exactly while the binding gives offices.
    void SetTaxOfficeBinding(const TCompanyTaxOfficeBinding& binding);
    // The code of the chosen (or typed) office, empty when none.
    QString TaxOfficeCode() const;
    void SetTaxOfficeCode(const QString& code);

    QComboBox* cbKind = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edNip = nullptr;
    QLineEdit* edRegon = nullptr;
    QLineEdit* edBdo = nullptr;
    QLineEdit* edEmail = nullptr;
    TAppDateEdit* deStartDate = nullptr;
    QComboBox* cbTaxOffice = nullptr;
    QPushButton* btnFetchRegistry = nullptr;
    QLineEdit* edFirstName = nullptr;
    QLineEdit* edLastName = nullptr;
    TAppDateEdit* deBirthDate = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edAddressLine1 = nullptr;
    QLineEdit* edAddressLine2 = nullptr;
    QLineEdit* edCorrAddressLine1 = nullptr;
    QLineEdit* edCorrAddressLine2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    QWidget* InitialFocusControl() override;

private:
    void ShowCompany(const TCompany& company);
    void UpdateKindFields();
    TCompanyKind SelectedKind() const;

    TCompany FCompany;
    TCompanyRepository* FRepository = nullptr;
    TCompanyRegistryLookupFunc FRegistryLookup;
    TCompanyTaxOfficeBinding FTaxOffice;
    bool FUpdating = false;
    bool FReadOnly = false;
};
