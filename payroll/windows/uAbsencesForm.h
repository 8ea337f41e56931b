#pragma once
// The windows of absences and leave: the company's absences with how each is
// paid, one leave card per employee and the manual leave adjustments of a
// year (TfrmAbsences); the dialog of one absence with a live preview of its
// days and pay (TfrmAbsence); the dialog of a new leave adjustment
// (TfrmLeaveAdjustment). They read and write only through the payroll
// repository; every dialog and outside window is a function reference that
// the main window (or a test) replaces.

#include "base/uPrintDocument.h"
#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollAccess.h"
#include "domain/uPayrollLeave.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QPair>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAppDateRangeFilter;
class TAppGridSearch;

// Edits an absence in place; true when it was saved (the saved row comes back).
using TAbsenceEditorFunc = std::function<bool(TAbsence& absence)>;
// Edits a new leave adjustment in place; true when it was saved.
using TLeaveAdjustmentEditorFunc = std::function<bool(TLeaveAdjustment& adjustment)>;
// Shows a print document (preview, print, PDF).
using TAbsenceDocumentProc = std::function<void(const TPrintDocument& document)>;
// The e-ZLA import window of the company; true when something was imported.
using TAbsenceEzlaImportFunc = std::function<bool()>;

// The Z-3 certificate of one stored absence as the window shows it: the
// printout and what the status line names.
struct TAbsenceZ3 {
    TPrintDocument Document;
    QString BenefitCaption;
    QList<QPair<QDate, QDate>> Periods;
};
// Builds the Z-3 certificate of a stored absence on the day; raises
// EPayrollError (the certificate's own refusals included) when it cannot.
using TAbsenceZ3Func = std::function<TAbsenceZ3(qint32 absenceId, const QDate& today)>;

// One row of the leave cards.
struct TLeaveCard {
    TContractPerson Person;
    TLeaveYear Leave;
};
using TLeaveCards = QList<TLeaveCard>;

// One preview row: a run of consecutive days treated alike.
struct TAbsenceSegment {
    QDate DateFrom;
    QDate DateTo;
    int Days = 0;
    TAbsencePay Pay = apNone;
    bool DayOff = false;
    bool Hospital = false;
    bool Rehabilitation = false;
    Currency Rate;      // 0: none shown
    Currency Base;      // 0: the employer does not pay
    Currency DailyPay;  // for paid leave the pay per hour
    Currency Amount;    // the employer's amount for the run
};
using TAbsenceSegments = QList<TAbsenceSegment>;

class TfrmAbsence : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int TabAbsence = 0;
    static constexpr int TabPreview = 1;

    ~TfrmAbsence() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmAbsence(QWidget* owner, TPayrollRepository* repository, const TCompany& company, const TAbsence& absence,
                const TPayrollAccess& access);
    // True when saved; the saved row is copied into `absence`.
    static bool Execute(TPayrollRepository* repository, const TCompany& company, TAbsence& absence,
                        const TPayrollAccess& access);

    TAbsence ReadAbsence() const;
    void UpdatePreview();
    bool Save();
    void UpdateControls();

    static TAbsenceSegments Segments(const TAbsenceDays& days, bool payerPays);
    static QString SummaryText(const TAbsenceDays& days, bool payerPays);
    static QString PayText(const TAbsenceDays& days);
    static bool IsDayOff(const TAbsenceDay& day);
    static int DaysCount(const TAbsence& absence, const TAbsenceDays& days);
    static QString LeaveText(const TLeaveYear& leave);
    // The "Świadczenie" text of a preview row.
    static QString SegmentText(const TAbsenceSegment& segment);

    const TAbsence& Absence() const { return FAbsence; }
    const TAbsenceDays& Days() const { return FDays; }
    const TAbsenceSegments& PreviewSegments() const { return FSegments; }
    bool PayerPays() const { return FPayerPays; }
    const TContractPersons& Persons() const { return FPersons; }
    QComboBox* PersonCombo() const { return FPerson; }
    QComboBox* KindCombo() const { return FKind; }
    TAppDateEdit* FromEdit() const { return FFrom; }
    TAppDateEdit* ToEdit() const { return FTo; }
    QLineEdit* CertificateEdit() const { return FCertificate; }
    TAppDateEdit* HospitalFromEdit() const { return FHospitalFrom; }
    TAppDateEdit* HospitalToEdit() const { return FHospitalTo; }
    TAppNumberEdit* BaseEdit() const { return FBase; }
    QComboBox* MaternityCombo() const { return FMaternity; }
    TAppDateEdit* CompensationEdit() const { return FCompensation; }
    QComboBox* OtherTitlesCombo() const { return FOtherTitles; }
    TAppNumberEdit* OtherBenefitEdit() const { return FOtherBenefit; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    TAppGridView* PreviewView() const { return FView; }
    QLabel* SummaryLabel() const { return FSummary; }
    TAppLayoutGroup* Tabs() const { return FTabs; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLayout();
    void FillControls();
    void Changed();

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TAbsence FAbsence;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    TAbsenceDays FDays;
    TAbsenceSegments FSegments;
    TAppLayoutGroup* FTabs = nullptr;
    QComboBox *FPerson = nullptr, *FKind = nullptr, *FMaternity = nullptr, *FOtherTitles = nullptr;
    TAppDateEdit *FFrom = nullptr, *FTo = nullptr, *FHospitalFrom = nullptr, *FHospitalTo = nullptr,
                 *FCompensation = nullptr;
    QLineEdit* FCertificate = nullptr;
    TAppNumberEdit *FBase = nullptr, *FOtherBenefit = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    TAppGridView* FView = nullptr;
    QLabel* FSummary = nullptr;
    bool FPayerPays = false;
};

class TfrmLeaveAdjustment : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmLeaveAdjustment() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmLeaveAdjustment(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                        const TLeaveAdjustment& adjustment, const QString& userName);
    // True when saved; the stored adjustment is copied into `adjustment`.
    static bool Execute(TPayrollRepository* repository, const TCompany& company, TLeaveAdjustment& adjustment,
                        const QString& userName);

    TLeaveAdjustment ReadAdjustment() const;
    bool Save();

    const TLeaveAdjustment& Adjustment() const { return FAdjustment; }
    const TContractPersons& Persons() const { return FPersons; }
    QComboBox* PersonCombo() const { return FPerson; }
    QComboBox* YearCombo() const { return FYear; }
    TAppNumberEdit* HoursEdit() const { return FHours; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

private:
    TPayrollRepository* FRepository = nullptr;
    TLeaveAdjustment FAdjustment;
    QString FUserName;
    TContractPersons FPersons;
    QComboBox *FPerson = nullptr, *FYear = nullptr;
    TAppNumberEdit* FHours = nullptr;
    QLineEdit* FDescription = nullptr;
};

class TfrmAbsences : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int TabAbsences = 0;
    static constexpr int TabLeave = 1;
    static constexpr int TabAdjustments = 2;

    ~TfrmAbsences() override { SilenceChildren(this); }
    // Raises Exception without a repository; a null `today` means the system date.
    TfrmAbsences(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                 const TPayrollAccess& access, const QDate& today = QDate());

    void LoadAbsences(qint32 selectId);
    // After another window's write: the days of the persons it names, or of
    // those whose absences it may have priced anew, priced again.
    void ReloadChanged(const TAppDataChange& change);
    // How many persons' days the window has priced since it was made.
    int PersonsPriced() const { return FPersonsPriced; }
    int SelectedIndex() const;
    bool SelectAbsence(qint32 id);
    bool AddAbsence();
    bool EditAbsence();
    bool DeleteAbsence();
    bool ImportEzla();
    bool PrintZ3();
    bool AddAdjustment();
    bool DeleteAdjustment();
    void SetLeaveYear(int year);
    // Reads the leave cards and adjustments of the chosen year.
    void LoadLeave();
    // The leave or adjustments tab is the one shown.
    bool LeaveShown() const;
    // The leave figures changed while their tabs were hidden; showing them reads them.
    bool LeaveStale() const { return FLeaveStale; }
    void UpdateControls();
    QString SummaryText() const;
    // The selected leave year; the year of today when the list shows no number.
    int LeaveYearValue() const;

    const TAbsences& Items() const { return FItems; }
    const TAbsenceDays& AllDays() const { return FDays; }
    TAppGridView* View() const { return FView; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* NewButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* ImportButton() const { return FImportButton; }
    QPushButton* Z3Button() const { return FZ3Button; }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    QComboBox* LeaveYearCombo() const { return FLeaveYear; }
    const TLeaveCards& Cards() const { return FCards; }
    TAppGridView* CardView() const { return FCardView; }
    const TLeaveAdjustments& Adjustments() const { return FAdjustments; }
    TAppGridView* AdjustmentView() const { return FAdjustmentView; }
    QLabel* AdjustmentsYearLabel() const { return FAdjustmentsYear; }
    QPushButton* AddAdjustmentButton() const { return FAddAdjustmentButton; }
    QPushButton* DeleteAdjustmentButton() const { return FDeleteAdjustmentButton; }

    TAbsenceEditorFunc Editor;
    TLeaveAdjustmentEditorFunc AdjustmentEditor;
    TContractConfirmFunc Confirm;
    TAbsenceDocumentProc ShowDocument;
    // Set by the main window, whose e-ZLA import window belongs to another
    // module; the command stays disabled while it is empty.
    TAbsenceEzlaImportFunc EzlaImporter;
    // Set by the main window, whose certificate builder belongs to the
    // employment documents; the command stays disabled while it is empty.
    TAbsenceZ3Func Z3Builder;

private:
    void BuildLayout();
    int SelectedAdjustmentIndex() const;
    // Reads the absences again; with a person (not 0) whose absence the
    // window itself just changed, only that person's days are priced again.
    void ReloadAbsences(qint32 selectId, qint32 changedPerson);
    // Every absence read again; only the changed persons' days priced again
    // (all persons' when `all`).
    void ReloadAbsences(qint32 selectId, const QSet<qint32>& changedPersons, bool all);

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TAbsences FItems;
    TAbsenceDays FDays;
    // The priced days of each listed person, kept for the window's own changes.
    QHash<qint32, TPayrollRepository::TPersonAbsenceDays> FPersonDays;
    // The first day of the range the days above were priced for.
    QDate FPricedFrom;
    TAppLayoutGroup* FTabs = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TAppGridView* FView = nullptr;
    TAppGridSearch *FGridSearch = nullptr, *FCardSearch = nullptr, *FAdjustmentSearch = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddButton = nullptr, *FEditButton = nullptr, *FDeleteButton = nullptr;
    QComboBox* FLeaveYear = nullptr;
    bool FLeaveStale = true;
    TLeaveCards FCards;
    TAppGridView* FCardView = nullptr;
    TLeaveAdjustments FAdjustments;
    TAppGridView* FAdjustmentView = nullptr;
    QLabel* FAdjustmentsYear = nullptr;
    QPushButton *FAddAdjustmentButton = nullptr, *FDeleteAdjustmentButton = nullptr;
    QPushButton *FImportButton = nullptr, *FZ3Button = nullptr;
    int FPersonsPriced = 0;
};
