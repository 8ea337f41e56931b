#pragma once
// One transfer shown and edited: kind, company account, date, amount,
// recipient, title, the split-payment or tax fields its kind needs, notes,
// the title as the bank will receive it and the white-list situation of the
// recipient's account. Saves through the transfer service; a refusal names
// the reason and puts the cursor into the offending field.

#include "transfers/uTransferService.h"
#include "transfers/windows/uTransferWindowTools.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppDateEdit;

using TTransferSelectRecipientFunc = std::function<bool(TTransferRecipient& recipient)>;

class TfrmTransfer : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransfer(QWidget* owner = nullptr);
    ~TfrmTransfer() override;

    // True when the transfer was saved; `transfer` is then the stored one.
    static bool Execute(TTransferService* service, TTransfer& transfer, bool readOnly,
                        TTransferSelectRecipientFunc selectRecipient);
    void Initialize(TTransferService* service, const TTransfer& transfer, bool readOnly,
                    TTransferSelectRecipientFunc selectRecipient);

    // Spaces and no-break spaces dropped, comma as point, brought to
    // hundredths (ties to even); false and 0 for anything else.
    static bool TryParseAmount(const QString& text, Currency& amount);
    static QString FormatAmountText(Currency amount);

    TTransfer GetTransfer() const;
    void ApplyRecipient(const TTransferRecipient& recipient);
    bool SelectRecipient();
    bool CheckWhiteList();
    bool Save();

    QString FullTitleText() const;
    QString WhiteListText() const;
    bool ReadOnly() const { return FReadOnly; }
    const TTransfer& Transfer() const { return FTransfer; }

    QComboBox* KindCombo() const { return cbKind; }
    QComboBox* AccountCombo() const { return cbAccount; }
    TAppDateEdit* ExecutionDate() const { return deExecution; }
    QLineEdit* AmountEdit() const { return edAmount; }
    QLineEdit* NameEdit() const { return edRecipientName; }
    QLineEdit* NipEdit() const { return edNip; }
    QLineEdit* AccountEdit() const { return edRecipientAccount; }
    QLineEdit* TitleEdit() const { return edTitle; }
    QLineEdit* InvoiceEdit() const { return edInvoice; }
    QLineEdit* VatEdit() const { return edVat; }
    QLineEdit* TaxIdEdit() const { return edTaxId; }
    QLineEdit* TaxPeriodEdit() const { return edTaxPeriod; }
    QLineEdit* TaxFormEdit() const { return edTaxForm; }
    QPushButton* SaveButton() const { return btnSave; }
    QPushButton* SelectRecipientButton() const { return btnSelectRecipient; }
    TAppLayoutGroup* SplitGroup() const { return FSplitGroup; }
    TAppLayoutGroup* TaxGroup() const { return FTaxGroup; }
    TAppLayoutGroup* WhiteListGroup() const { return FWhiteListGroup; }

private:
    void FillAccounts();
    void UpdateKind();
    void UpdateFullTitle();
    void UpdateWhiteListInfo();
    void EditChange();
    void FocusField(TTransferField field);

    TTransferService* FService = nullptr;
    TTransfer FTransfer;
    TTransfer FChecked;
    TCompanyBankAccounts FAccounts;
    bool FReadOnly = false;
    bool FLoading = false;
    TTransferSelectRecipientFunc FSelectRecipient;

    QComboBox* cbKind = nullptr;
    QComboBox* cbAccount = nullptr;
    TAppDateEdit* deExecution = nullptr;
    QLineEdit* edAmount = nullptr;
    QLineEdit* edRecipientName = nullptr;
    QLineEdit* edAddress1 = nullptr;
    QLineEdit* edAddress2 = nullptr;
    QLineEdit* edNip = nullptr;
    QLineEdit* edRecipientAccount = nullptr;
    QPushButton* btnSelectRecipient = nullptr;
    QLineEdit* edTitle = nullptr;
    QLabel* lblFullTitle = nullptr;
    QLineEdit* edNotes = nullptr;
    QLineEdit* edInvoice = nullptr;
    QLineEdit* edVat = nullptr;
    QComboBox* cbTaxIdType = nullptr;
    QLineEdit* edTaxId = nullptr;
    QLineEdit* edTaxPeriod = nullptr;
    QLineEdit* edTaxForm = nullptr;
    QLineEdit* edTaxObligation = nullptr;
    QLabel* lblWhiteList = nullptr;
    QPushButton* btnCheckWhiteList = nullptr;
    QPushButton* btnSave = nullptr;
    TAppLayoutGroup* FSplitGroup = nullptr;
    TAppLayoutGroup* FTaxGroup = nullptr;
    TAppLayoutGroup* FWhiteListGroup = nullptr;
};
