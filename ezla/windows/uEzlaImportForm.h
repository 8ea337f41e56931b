#pragma once
// The import of the month's sick-leave certificates (e-ZLA) of one company:
// from a file exported from eZUS or from the ZUS report service, shown as the
// plan of one row per certificate, ticked by the user and written row by row.
// Failures of reading, passwords and the service end the current action with
// a status message; the window stays open.

#include "domain/uPayrollAccess.h"
#include "ezla/uEzlaImport.h"
#include "ezla/uEzlaService.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppDateEdit;
class TAppGridView;

using TEzlaOpenFileFunc = std::function<QString()>;
using TEzlaPasswordFunc = std::function<bool(const QString& fileName, const QString& message, QString& password)>;
using TEzlaReadFileFunc = std::function<TEzlaDocuments(const QString& fileName, const QString& password)>;

class TfrmEzlaImport : public TAppCodeForm {
public:
    TfrmEzlaImport(QWidget* owner, IEzlaImportStore* store, const TCompany& company, const TPayrollAccess& access,
                   const QDate& today = {});
    // True when anything was saved, whatever closed the window.
    static bool Execute(IEzlaImportStore* store, const TCompany& company, const TPayrollAccess& access);

    TEzlaOpenFileFunc OpenFileFunc;
    TEzlaPasswordFunc AskPassword;
    TEzlaSoapTransport ServiceTransport;
    // Reads the chosen file; ReadEzlaFile when empty.
    TEzlaReadFileFunc ReadFileFunc;

    bool OpenFile();
    bool LoadFile(const QString& fileName);
    void LoadDocuments(const TEzlaDocuments& documents, const QString& source);
    bool DownloadFromZus();
    TEzlaServiceSettings ServiceSettings() const;
    bool ToggleFocused();
    void SetSelected(int index, bool selected);
    void SelectAll(bool selected);
    int ApplySelected();
    QString SummaryText() const;

    const TEzlaImportRows& Rows() const { return FRows; }
    TAppGridView* View() const { return FView; }
    int SavedCount() const { return FSavedCount; }
    QPushButton* ApplyButton() const { return FApplyButton; }
    QPushButton* DownloadButton() const { return FDownloadButton; }
    QLineEdit* ServiceLoginEdit() const { return FServiceLogin; }
    QLineEdit* ServicePasswordEdit() const { return FServicePassword; }
    QLineEdit* ServiceZipPasswordEdit() const { return FServiceZipPassword; }
    TAppDateEdit* ServiceFromEdit() const { return FServiceFrom; }
    QCheckBox* RememberCheck() const { return FRemember; }
    QLabel* FileLabel() const { return FFileLabel; }

private:
    void BuildGrid(TAppLayoutGroup* parent);
    void FillGrid();
    void UpdateButtons();
    bool CanApplyRow(int index) const;
    // The status text of a reading that failed otherwise than the readers
    // refuse a source (memory and the like); logged as an error.
    static QString ReadFailureText(const QString& source, const std::exception& e);

    IEzlaImportStore* FStore;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TEzlaImport FImport;
    TEzlaImportRows FRows;
    QString FFileName;
    int FSavedCount = 0;
    QDate FToday;
    QLabel* FFileLabel = nullptr;
    QLabel* FSummary = nullptr;
    TAppGridView* FView = nullptr;
    QPushButton* FToggleButton = nullptr;
    QPushButton* FSelectAllButton = nullptr;
    QPushButton* FSelectNoneButton = nullptr;
    QPushButton* FApplyButton = nullptr;
    QPushButton* FDownloadButton = nullptr;
    QLineEdit* FServiceLogin = nullptr;
    QLineEdit* FServicePassword = nullptr;
    QLineEdit* FServiceZipPassword = nullptr;
    TAppDateEdit* FServiceFrom = nullptr;
    QCheckBox* FRemember = nullptr;
};

// Asks for the password of an encrypted ZIP archive; true with a non-empty
// password.
struct TfrmEzlaPassword {
    static bool Execute(const QString& fileName, const QString& message, QString& password);
};
