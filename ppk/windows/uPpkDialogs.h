#pragma once
// The two dialogs of the PPK window: one settings entry of the company and one
// participation entry of a person. Each reads its controls into a record,
// validates it, saves it through IPpkStore and reports in its status line.

#include "ppk/uPpkStore.h"
#include "ui/uAppCodeForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TfrmPpkSettings : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPpkSettings(QWidget* owner, std::shared_ptr<IPpkStore> store, const TPpkSettings& settings,
                    const QString& userName, bool canEdit);
    // Shows the dialog modally; true (and the saved entry in `settings`) when saved.
    static bool Execute(std::shared_ptr<IPpkStore> store, TPpkSettings& settings, const QString& userName,
                        bool canEdit);
    TPpkSettings ReadSettings() const;
    bool Save();

    const TPpkSettings& Settings() const { return FSettings; }
    TAppDateEdit* ValidFromEdit() const { return FValidFrom; }
    QLineEdit* InstitutionEdit() const { return FInstitution; }
    QLineEdit* AccountEdit() const { return FAccount; }
    QLineEdit* ContractNumberEdit() const { return FContractNumber; }
    QComboBox* FileFormatCombo() const { return FFileFormat; }
    TAppNumberEdit* EmployerExtraEdit() const { return FEmployerExtra; }
    QComboBox* IncomeMomentCombo() const { return FIncomeMoment; }

private:
    std::shared_ptr<IPpkStore> FStore;
    TPpkSettings FSettings;
    QString FUserName;
    bool FCanEdit = false;
    TAppDateEdit* FValidFrom = nullptr;
    QLineEdit* FInstitution = nullptr;
    QLineEdit* FAccount = nullptr;
    QLineEdit* FContractNumber = nullptr;
    QComboBox* FFileFormat = nullptr;
    TAppNumberEdit* FEmployerExtra = nullptr;
    QComboBox* FIncomeMoment = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmPpkMember : public TAppCodeForm {
    Q_OBJECT
public:
    // A null day means the system date.
    TfrmPpkMember(QWidget* owner, std::shared_ptr<IPpkStore> store, const TCompany& company, const TPpkMember& member,
                  const QString& userName, bool canEdit, const QDate& today = QDate());
    static bool Execute(std::shared_ptr<IPpkStore> store, const TCompany& company, TPpkMember& member,
                        const QString& userName, bool canEdit);
    TPpkMember ReadMember() const;
    bool Save();
    void UpdateState();

    const TPpkMember& Member() const { return FMember; }
    const TContractPersons& Persons() const { return FPersons; }
    QComboBox* PersonCombo() const { return FPerson; }
    TAppDateEdit* DateFromEdit() const { return FDateFrom; }
    TAppDateEdit* ResignDateEdit() const { return FResignDate; }
    TAppNumberEdit* EmployeeBasicEdit() const { return FEmployeeBasic; }
    TAppNumberEdit* EmployeeExtraEdit() const { return FEmployeeExtra; }
    QCheckBox* EmployerOwnCheck() const { return FEmployerOwn; }
    TAppNumberEdit* EmployerExtraEdit() const { return FEmployerExtra; }
    QLabel* StateLabel() const { return FState; }

private:
    std::shared_ptr<IPpkStore> FStore;
    TPpkMember FMember;
    QString FUserName;
    bool FCanEdit = false;
    bool FLoading = true;
    QDate FToday;
    TContractPersons FPersons;
    QComboBox* FPerson = nullptr;
    TAppDateEdit* FDateFrom = nullptr;
    TAppDateEdit* FResignDate = nullptr;
    TAppNumberEdit* FEmployeeBasic = nullptr;
    TAppNumberEdit* FEmployeeExtra = nullptr;
    QCheckBox* FEmployerOwn = nullptr;
    TAppNumberEdit* FEmployerExtra = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FState = nullptr;
};

// The rate of a number edit: 0 when empty.
Currency PpkEditCurrency(const TAppNumberEdit* edit);
