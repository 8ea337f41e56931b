/*
 * Declares the list window and the window for one account, joined by EditAccount: the list hands
 * over a copy of an account, and true makes it read the repository again. The list keeps the
 * repository as a plain pointer it does not own, so the repository must outlive it.
 */
#pragma once
// The bank accounts a company pays its transfers from: the list (active and
// inactive) with add, change and delete, and the editor of one account. The
// repository decides what may be stored; the windows show its refusals.

#include "transfers/uTransferRepository.h"
#include "transfers/windows/uTransferWindowTools.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

using TCompanyAccountEditFunc = std::function<bool(TCompanyBankAccount& account)>;
using TCompanyAccountConfirmFunc = std::function<bool(const QString& question)>;

class TfrmCompanyAccounts : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanyAccounts(QWidget* owner = nullptr);
    ~TfrmCompanyAccounts() override;

    static void Execute(TTransferRepository* repository, qint32 companyId, const QString& companyText, bool canEdit,
                        bool canDelete = false);
    // `canEdit` gives the delete right too; SetCanDelete narrows it.
    void Initialize(TTransferRepository* repository, qint32 companyId, const QString& companyText, bool canEdit);
    void SetCanDelete(bool canDelete);
    // Pass 0 to ask for no particular account; the first one then gets the focus.
    void LoadAccounts(qint32 idToSelect);
    // False when the id is not in the loaded list; the focus then stays where it was.
    bool SelectAccount(qint32 id);
    bool SelectedAccount(TCompanyBankAccount& account) const;
    // This and the next two return true only after a completed change and a reload; a missing
    // right, a cancelled dialog or a refusal gives false.
    bool AddAccount();
    bool EditSelected();
    bool DeleteSelected();

    const TCompanyBankAccounts& Accounts() const { return FAccounts; }
    TAppGridView* View() const { return FView; }
    QPushButton* AddButton_() const { return btnAdd; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }

    // Must leave the stored Id in the account when it returns true, because the list looks for
    // that Id after reloading.
    TCompanyAccountEditFunc EditAccount;
    TCompanyAccountConfirmFunc ConfirmFunc;

private:
    void UpdateButtons();

    TTransferRepository* FRepository = nullptr;
    qint32 FCompanyId = 0;
    bool FCanEdit = false;
    // Never true while FCanEdit is false: Initialize sets the two equal and SetCanDelete combines
    // them.
    bool FCanDelete = false;
    // Same order as the grid records, whose numbers serve as indexes here.
    TCompanyBankAccounts FAccounts;
    TAppGridView* FView = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
};

class TfrmCompanyAccount : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanyAccount(QWidget* owner = nullptr);
    ~TfrmCompanyAccount() override;

    // The default EditAccount of the list calls this with its own repository.
    static bool Execute(TTransferRepository* repository, TCompanyBankAccount& account);
    void Initialize(TTransferRepository* repository, const TCompanyBankAccount& account);
    TCompanyBankAccount GetAccount() const;
    bool Save();

    const TCompanyBankAccount& Account() const { return FAccount; }
    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* NumberEdit() const { return edNumber; }
    QLineEdit* CurrencyEdit() const { return edCurrency; }
    QCheckBox* DefaultCheck() const { return chkDefault; }
    QCheckBox* ActiveCheck() const { return chkActive; }

private:
    TTransferRepository* FRepository = nullptr;
    TCompanyBankAccount FAccount;
    QLineEdit* edName = nullptr;
    QLineEdit* edNumber = nullptr;
    QLineEdit* edCurrency = nullptr;
    QCheckBox* chkDefault = nullptr;
    QCheckBox* chkActive = nullptr;
};
