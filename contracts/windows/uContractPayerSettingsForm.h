#pragma once
// The dialog of the payer settings of the selected company: the payer's tax
// office, the owner's PESEL, the ZUS contribution account, the payer's kind
// for ZUS (its deadline) for the clerk to confirm, the pay-day rule of
// new payroll lists with an example for the current month, and who pays the
// benefits. The company's own identification data are shown read-only.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uCivilContractAccess.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Values a caller proposes for blank fields, with the name of their source.
struct TContractPayerDefaults {
    QString OwnerPesel;
    QString TaxOfficeCode;
    QString Source;
    bool IsEmpty() const { return OwnerPesel.trimmed().isEmpty() && TaxOfficeCode.trimmed().isEmpty(); }
};

class TfrmContractPayerSettings : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmContractPayerSettings() override { SilenceChildren(this); }
    // Raises Exception without a repository. A null `today` means the system date.
    TfrmContractPayerSettings(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                              const TCivilContractAccess& access, const QStringList& taxOffices,
                              const QDate& today = QDate());
    static bool Execute(TCivilContractRepository* repository, const TCompany& company,
                        const TCivilContractAccess& access, const QStringList& taxOffices,
                        const TContractPayerDefaults& defaults = TContractPayerDefaults());

    void ApplyDefaults(const TContractPayerDefaults& defaults);
    TContractPayerSettings ReadSettings() const;
    bool Save();
    QString ExampleText() const;
    QString TaxOfficeCode() const;

    const TContractPayerSettings& Settings() const { return FSettings; }
    bool CanEdit() const { return FCanEdit; }
    QLabel* CompanyLabel() const { return FCompanyLabel; }
    QComboBox* TaxOfficeCombo() const { return FTaxOffice; }
    QLineEdit* PeselEdit() const { return FPesel; }
    QLineEdit* ZusAccountEdit() const { return FZusAccount; }
    QComboBox* PayDayCombo() const { return FPayDay; }
    QCheckBox* NextMonthCheck() const { return FNextMonth; }
    QLabel* ExampleLabel() const { return FExample; }
    QComboBox* BenefitsCombo() const { return FBenefits; }
    QComboBox* PayerKindCombo() const { return FPayerKind; }
    // Shown while the payer's kind is the proposal from the company's names.
    QLabel* PayerKindHint() const { return FPayerKindHint; }

private:
    void UpdateExample();
    QWidget* ControlOf(TContractField field) const;

    TCivilContractRepository* FRepository = nullptr;
    TCompany FCompany;
    TContractPayerSettings FSettings;
    QString FUserName;
    bool FCanEdit = false;
    QDate FToday;
    QLabel* FCompanyLabel = nullptr;
    QComboBox* FTaxOffice = nullptr;
    QLineEdit* FPesel = nullptr;
    QLineEdit* FZusAccount = nullptr;
    QComboBox* FPayDay = nullptr;
    QCheckBox* FNextMonth = nullptr;
    QLabel* FExample = nullptr;
    QComboBox* FBenefits = nullptr;
    QComboBox* FPayerKind = nullptr;
    QLabel* FPayerKindHint = nullptr;
};
