#pragma once
// The bank transfers of one company: the list with a date and status filter
// and a search box, counts and sums, and every command on them (new, change
// or view, delete, approve, cancel, white-list check, export to a bank file),
// plus the company's accounts and the bank file formats. Everything it
// changes goes through the transfer service; the service's refusals reach the
// user in the status line. Other windows are reached only through the
// function references below, so tests can replace them.

#include "base/uPermissions.h"
#include "transfers/uTransferService.h"
#include "transfers/windows/uTransferWindowTools.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TAppDateEdit;
class TAppGridSearch;

using TTransferRecipientsFunc = std::function<TTransferRecipients()>;
using TTransferSelectRecipientFunc = std::function<bool(TTransferRecipient& recipient)>;
using TTransferEditFunc = std::function<bool(TTransfer& transfer, bool readOnly)>;
using TTransferConfirmFunc = std::function<bool(const QString& text)>;
using TTransferSelectFileFunc = std::function<bool(const QString& defaultName, const QString& extension, QString& fileName)>;

class TfrmTransfers : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransfers(QWidget* owner = nullptr);
    ~TfrmTransfers() override;

    static void Execute(TTransferService* service, qint32 companyId, const QString& companyText, bool canEdit,
                        TTransferRecipientsFunc recipients);
    // `canEdit` gives every right on the transfers; SetRights narrows them.
    void Initialize(TTransferService* service, qint32 companyId, const QString& companyText, bool canEdit,
                    TTransferRecipientsFunc recipients);
    // The user's rights on the transfers: adding needs "Dodawanie", changing,
    // approving and cancelling "Edycja", deleting "Kasowanie"; the accounts
    // and formats windows opened from here get the same rights.
    void SetRights(TUserPermissions rights);

    // ---- commands ----
    void LoadTransfers(const TTransferIds& idsToSelect = {});
    void LoadFormats(qint32 idToSelect);
    void FilterChange();
    bool NewTransfer();
    bool EditFocused();
    void DeleteSelected();
    void ApproveSelected();
    void CancelSelected();
    void CheckWhiteListSelected();
    bool ExportSelected();
    void ShowAccounts();
    void ShowFormats();

    TTransferFilter Filter() const;
    TTransferIds SelectedIds() const;
    bool FocusedTransfer(TTransfer& transfer) const;
    QString SummaryText() const;
    // Add or edit: checking the white list and exporting.
    bool MayEdit() const { return FService && FCanEdit; }
    bool MayAdd() const { return MayEdit() && FRights.contains(upAdd); }
    bool MayChange() const { return MayEdit() && FRights.contains(upEdit); }
    bool MayDelete() const { return MayEdit() && FRights.contains(upDelete); }
    const TTransfers& Transfers() const { return FTransfers; }
    const TTransferFileFormats& Formats() const { return FFormats; }

    // ---- replaceable windows ----
    TTransferEditFunc EditTransfer;
    TTransferConfirmFunc ConfirmFunc;
    TTransferSelectFileFunc SelectFile;
    std::function<void()> ShowAccountsProc;
    std::function<void()> ShowFormatsProc;

    // ---- controls, for the tests ----
    TAppGridView* View() const { return FView; }
    TAppDateEdit* DateFrom() const { return deFrom; }
    TAppDateEdit* DateTo() const { return deTo; }
    QComboBox* StatusCombo() const { return cbStatus; }
    QComboBox* FormatCombo() const { return cbFormat; }
    QPushButton* NewButton() const { return btnNew; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* ApproveButton() const { return btnApprove; }
    QPushButton* CancelButton() const { return btnCancelTransfer; }
    QPushButton* WhiteListButton() const { return btnCheckWhiteList; }
    QPushButton* ExportButton() const { return btnExport; }
    QPushButton* AccountsButton() const { return btnAccounts; }
    QPushButton* FormatsButton() const { return btnFormats; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QWidget* InitialFocusControl() override;

private:
    void FillGrid();
    void SelectTransfers(const TTransferIds& ids);
    void UpdateSummary();
    void UpdateButtons();
    void RunOnSelected(const QString& caption, const std::function<void(const TTransfer&)>& action);
    // A transfer of the ids is stored otherwise than the list shows it.
    bool SelectedChangedSinceShown(const TTransferIds& ids) const;
    bool DefaultEditor(TTransfer& transfer, bool readOnly);
    bool DefaultSelectFile(const QString& defaultName, const QString& extension, QString& fileName);

    TTransferService* FService = nullptr;
    qint32 FCompanyId = 0;
    bool FCanEdit = false;
    TUserPermissions FRights;
    bool FLoading = false;
    TTransfers FTransfers;
    TTransferFileFormats FFormats;
    TTransferRecipientsFunc FRecipients;

    TAppDateEdit* deFrom = nullptr;
    TAppDateEdit* deTo = nullptr;
    QComboBox* cbStatus = nullptr;
    QPushButton* btnRefresh = nullptr;
    TAppGridView* FView = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnApprove = nullptr;
    QPushButton* btnCancelTransfer = nullptr;
    QPushButton* btnCheckWhiteList = nullptr;
    QLabel* lblSummary = nullptr;
    QComboBox* cbFormat = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnAccounts = nullptr;
    QPushButton* btnFormats = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
};
