#pragma once
// Picks one recipient for a transfer from the persons of the company that
// have a bank account, with a search over name, NIP and account digits.

#include "transfers/uTransfer.h"
#include "transfers/windows/uTransferWindowTools.h"

class QLineEdit;
class QPushButton;

class TfrmTransferRecipientSelect : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferRecipientSelect(QWidget* owner = nullptr);
    ~TfrmTransferRecipientSelect() override;

    static bool Execute(const TTransferRecipients& recipients, TTransferRecipient& recipient);
    void Initialize(const TTransferRecipients& recipients);
    void SetFilter(const QString& text);
    bool SelectFocused();
    // Polish letters plain, letters upper-cased, spaces and hyphens gone.
    static QString SearchKey(const QString& text);

    const TTransferRecipients& Shown() const { return FVisible; }
    const TTransferRecipient& Selected() const { return FSelected; }
    TAppGridView* View() const { return FView; }
    QLineEdit* SearchEdit() const { return edSearch; }
    QPushButton* SelectButton() const { return btnSelect; }

private:
    void Pick();

    TTransferRecipients FRecipients;
    TTransferRecipients FVisible;
    TTransferRecipient FSelected;
    QLineEdit* edSearch = nullptr;
    TAppGridView* FView = nullptr;
    QPushButton* btnSelect = nullptr;
};
