#pragma once
// The bank file formats: the list with new, change or view, copy and delete,
// and (uTransferFormatForm.h) the editor of one format with the catalogues of
// mnemonics and modifiers, the check that moves the caret to the reported
// character, the preview and the save. Built-in formats are only viewed and
// copied.

#include "transfers/uTransferService.h"
#include "transfers/windows/uTransferWindowTools.h"

#include <functional>

class QPushButton;

using TTransferFormatEditFunc = std::function<bool(TTransferFileFormat& format, bool readOnly)>;
using TTransferFormatConfirmFunc = std::function<bool(const QString& text)>;

class TfrmTransferFormats : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferFormats(QWidget* owner = nullptr);
    ~TfrmTransferFormats() override;

    static void Execute(TTransferService* service, qint32 companyId, const TTransferIds& ids, bool canEdit,
                        bool canDelete = false);
    // `canEdit` gives the delete right too; SetCanDelete narrows it.
    void Initialize(TTransferService* service, qint32 companyId, const TTransferIds& ids, bool canEdit);
    void SetCanDelete(bool canDelete);
    void LoadFormats(qint32 selectId);
    bool SelectFormat(qint32 id);
    bool SelectedFormat(TTransferFileFormat& format) const;
    QString CopyName(const QString& name) const;
    bool AddFormat();
    bool EditSelected();
    bool CopySelected();
    bool DeleteSelected();

    const TTransferFileFormats& Formats() const { return FFormats; }
    bool CanEdit() const { return FCanEdit; }
    TAppGridView* View() const { return FView; }
    QPushButton* NewButton() const { return btnNew; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* CopyButton() const { return btnCopy; }
    QPushButton* DeleteButton() const { return btnDelete; }

    TTransferFormatEditFunc EditFormat;
    TTransferFormatConfirmFunc ConfirmFunc;

private:
    void UpdateButtons();

    TTransferService* FService = nullptr;
    qint32 FCompanyId = 0;
    TTransferIds FIds;
    bool FCanEdit = false;
    bool FCanDelete = false;
    TTransferFileFormats FFormats;
    TAppGridView* FView = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnDelete = nullptr;
};
