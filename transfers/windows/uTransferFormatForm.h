/*
 * Offers two ways to use the editor: the static Execute runs it as a dialog and returns the saved
 * format, while other code can construct the form, call Initialize and then use Check, Preview or
 * Save itself. The accessors expose state and controls for that second way. The methods share the
 * format, the read-only flag and the active template memo.
 */
#pragma once
// The editor of one bank file format: name, description, encoding, line
// break, extension, the three templates with the catalogues of mnemonics and
// modifiers beside them, the check (which puts the caret at the reported
// character), the preview and the save.

#include "transfers/uTransferService.h"
#include "transfers/windows/uTransferWindowTools.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmTransferFormat : public TTransferCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferFormat(QWidget* owner = nullptr);
    ~TfrmTransferFormat() override;

    static bool Execute(TTransferService* service, TTransferFileFormat& format, bool readOnly, qint32 companyId,
                        const TTransferIds& ids);
    void Initialize(TTransferService* service, const TTransferFileFormat& format, bool readOnly, qint32 companyId,
                    const TTransferIds& ids);
    // Reflects the controls at the moment of the call, including unsaved edits, whereas FileFormat
    // returns the state as opened or last saved.
    TTransferFileFormat GetFormat() const;
    void SetActiveTemplate(QPlainTextEdit* memo);
    bool SelectedMnemonic(TTransferMnemonic& mnemonic) const;
    // Takes the catalogue name of a mnemonic, not its placeholder with braces.
    bool InsertMnemonic(const QString& name);
    bool Check();
    bool Preview();
    bool Save();

    const TTransferFileFormat& FileFormat() const { return FFormat; }
    bool ReadOnly() const { return FReadOnly; }
    QPlainTextEdit* ActiveTemplate() const { return FActiveTemplate; }
    const TTransferMnemonics& Mnemonics() const { return FMnemonics; }
    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* ExtensionEdit() const { return edExtension; }
    QComboBox* EncodingCombo() const { return cbEncoding; }
    QPlainTextEdit* HeaderMemo() const { return memHeader; }
    QPlainTextEdit* LineMemo() const { return memLine; }
    QPlainTextEdit* FooterMemo() const { return memFooter; }
    QPlainTextEdit* PreviewMemo() const { return memPreview; }
    QPushButton* PreviewButton() const { return btnPreview; }
    QPushButton* SaveButton() const { return btnSave; }
    TAppGridView* MnemonicsView() const { return FMnemonicsView; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FocusError(const QString& message);
    void InsertFocusedMnemonic();

    // Borrowed from the caller and never deleted here. It may be null: Preview then uses sample
    // data and Save returns false.
    TTransferService* FService = nullptr;
    TTransferFileFormat FFormat;
    bool FReadOnly = false;
    qint32 FCompanyId = 0;
    // Transfers to show in the preview; when empty, the captions and status speak of sample data.
    TTransferIds FIds;
    TTransferMnemonics FMnemonics;
    // Target of the next insertion; it keeps its value when the focus moves to a control other
    // than a template memo.
    QPlainTextEdit* FActiveTemplate = nullptr;

    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QComboBox* cbEncoding = nullptr;
    QComboBox* cbLineBreak = nullptr;
    QLineEdit* edExtension = nullptr;
    QCheckBox* chkActive = nullptr;
    QPlainTextEdit* memHeader = nullptr;
    QPlainTextEdit* memLine = nullptr;
    QPlainTextEdit* memFooter = nullptr;
    QPlainTextEdit* memPreview = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnSave = nullptr;
    TAppGridView* FMnemonicsView = nullptr;
    TAppGridView* FModifiersView = nullptr;
};
