#pragma once
// The payer's window "ZUS i PIT płatnika": the month's ZUS settlement with
// its KEDU file, the registrations, the yearly PIT forms, the month's
// payments and the e-Declarations sendings of a year, for one company. The
// window computes nothing itself: every figure, file and list comes through
// the function references the host sets after construction.
//
// Every file, sending, printout and transfer is made from the data read when
// the clerk presses its button. When those are no longer what the tab shows
// (another window or workstation changed them), the tab shows them, says so
// and makes nothing: the clerk looks first and presses again. The tabs also
// read their data again on the program's change notices of the kinds they
// show, keeping the clerk's place. Only the tab in front reads at once: a
// tab behind it is marked out of date and reads when the clerk shows it.

#include "base/uPrintDocument.h"
#include "core/uCompany.h"
#include "declarations/uKeduWriter.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uPayerPit11Row.h"
#include "declarations/uPayerSends.h"
#include "declarations/uPitRecords.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uZusOwner.h"
#include "declarations/uZusRegistrations.h"
#include "declarations/windows/uPayerTabRows.h"
#include "domain/uCivilContractAccess.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <QDate>
#include <QHash>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TAppGridSearch;
class TPayrollRepository;

using TPayerDocumentProc = std::function<void(const TPrintDocument&)>;
// Writes the text to a file the clerk chooses, proposing the name; the path
// of the file written, or empty when the clerk cancelled.
using TPayerXmlSaveFunc = std::function<QString(const QString& proposedName, const QString& xml)>;
using TPayerOwnerZusFunc = std::function<TPayerOwnerZus(int year, int month)>;
using TPayerPaymentCreateFunc = std::function<void(const TPayerPayment&)>;
using TPayerPaymentKeysFunc = std::function<QStringList()>;
// What the company's live (not cancelled) transfers made from payments hold,
// by payment key in upper case.
using TPayerPaymentTotals = QHash<QString, Currency>;
using TPayerPaymentTotalsFunc = std::function<TPayerPaymentTotals()>;
using TPayerSendDocumentFunc = std::function<bool(const QString& document, int year, qint32 personId,
                                                  const QString& personName, bool correction, const QString& xml)>;
using TPayerRequestUpoFunc = std::function<bool(const TPayerSend&)>;
// Reads of the window's lists, wired by the host to the repositories.
using TPayerZusMonthFunc = std::function<TPayerZusMonth(int year, int month)>;
using TPayerKeduMonthFunc = std::function<QString(const TPayerZusMonth& month, const TPayerOwnerZus& owner)>;
using TPayerRegistrationsFunc = std::function<TPayerRegistrations(const QDate& today)>;
// Records the registration as filed on the day; raises the repositories' errors.
using TPayerRegistrationFiledProc = std::function<void(const TPayerRegistration& registration, const QDate& filedOn)>;
// The KEDU payer block of the company with the owner's PESEL of the payer settings.
using TPayerKeduPayerFunc = std::function<TPayerKeduPayer()>;
using TPayerPit11Func = std::function<TPayerPit11Rows(int year)>;
// The PIT-11 row of one person of the year (none when the person has no form).
using TPayerPit11PersonFunc = std::function<TPayerPit11Rows(int year, qint32 personId)>;
// A text that stays the same while nothing the year's PIT-11 forms are made
// of changes (empty: it cannot be told).
using TPayerPit11StampFunc = std::function<QString(int year)>;
using TPayerTaxTableFunc = std::function<TContractYearTax(int year)>;
// The payer block of the PIT forms: the company with its tax office.
using TPayerPitPayerFunc = std::function<TContractPayer()>;
using TPayerPaymentsFunc = std::function<TPayerPaymentArray(int year, int month, const TPayerOwnerZus& owner)>;

class TfrmPayerDeclarations : public TAppCodeForm {
    Q_OBJECT
public:
    // A zero date means today; a date and time counts only by its day.
    // EArgumentNullException without a repository.
    TfrmPayerDeclarations(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                          const TCivilContractAccess& access, const QDate& today = QDate());

    // Writes the text in UTF-8 after a byte-order mark, whole or not at all;
    // raises EFileWriteError naming the file and the cause when it cannot be
    // written (the old file stays as it was).
    static bool WriteXmlFile(const QString& path, const QString& xml);
    // The year texts of the combos: next year down to 2020.
    static QStringList YearItems(int currentYear);

    QTabWidget* Tabs() const { return FTabs; }
    QDate Today() const { return FToday; }

    // Function references (read and write).
    TPayerXmlSaveFunc SaveXml;
    TPayerDocumentProc ShowDocument;
    TPayerOwnerZusFunc OwnerZus;
    TPayerKeduProgram KeduProgram;
    TPayerZusMonthFunc ReadZusMonth;
    // A text that stays the same while nothing is written to the database
    // (empty: it cannot be told): the KEDU file of a month read since is made
    // of the shown month without reading and building it again.
    std::function<QString()> ReadZusStamp;
    TPayerKeduMonthFunc KeduMonthXml;
    TPayerPaymentsFunc ReadPayments;
    TPayerPaymentCreateFunc CreatePayment;
    TPayerPaymentKeysFunc PaymentKeys;
    // When set, the payments tab compares each payment's amount with what its
    // transfers hold (PaymentKeys then serves nothing): the rest is still to
    // pay, by a top-up, and an excess is shown.
    TPayerPaymentTotalsFunc PaymentTotals;
    // The payments of the month whose transfers are already approved or
    // exported (on their way to the bank or gone), one per key, with what
    // those transfers hold; the tab lists the ones the month no longer has
    // (an approval withdrawn) with nothing due and their excess.
    std::function<TPayerPaymentArray(int year, int month)> SentPayments;
    TPayerSendRepository* SendRepository = nullptr;
    TPayerRequestUpoFunc RequestUpo;
    const TPayerSendDocumentFunc& SendDocument() const { return FSendDocument; }
    void SetSendDocument(TPayerSendDocumentFunc value);
    const QString& ProgramDraInfo() const { return FProgramDraInfo; }
    void SetProgramDraInfo(const QString& text);

    // "ZUS za miesiąc"
    const TPayerZusMonth& Zus() const { return FZus; }
    TAppGridView* ZusView() const { return FZusView; }
    QPushButton* KeduButton() const { return FKeduButton; }
    QComboBox* ZusYearCombo() const { return FZusYear; }
    QComboBox* ZusMonthCombo() const { return FZusMonth; }
    void LoadZus();
    void SetZusPeriod(int year, int month);
    QString ZusSummaryText() const;
    bool SaveKedu();

    // "Zgłoszenia do ZUS"
    TPayerRegistrationsFunc ReadRegistrations;
    TPayerRegistrationFiledProc RegistrationFiled;
    TPayerKeduPayerFunc KeduPayer;
    const TPayerRegistrations& Registrations() const { return FVisibleRegistrations; }
    TAppGridView* RegistrationView() const { return FRegistrationView; }
    TAppGridSearch* RegistrationSearch() const { return FRegistrationSearch; }
    QPushButton* FiledButton() const { return FFiledButton; }
    QPushButton* RegistrationKeduButton() const { return FRegistrationKeduButton; }
    QPushButton* PendingKeduButton() const { return FPendingKeduButton; }
    void LoadRegistrations();
    void SetPendingOnly(bool value);
    bool MarkFiled();
    bool SaveRegistrationKedu();
    bool SavePendingKedu();

    // "PIT za rok"
    TPayerTaxTableFunc ReadTaxTable;
    TPayerPitPayerFunc PitPayerData;
    const TContractYearTax& Tax() const { return FTax; }
    TAppGridView* TaxView() const { return FTaxView; }
    QCheckBox* TaxCorrectionCheck() const { return FTaxCorrection; }
    QPushButton* SendPit4RButton() const { return FSendPit4RButton; }
    QComboBox* TaxYearCombo() const { return FTaxYear; }
    void LoadTax();
    void SetTaxYear(int year);
    QString TaxSummaryText() const;
    bool SavePit4R();
    bool SavePit8AR();
    bool SendPit4R();
    bool SendPit8AR();

    // "PIT-11"
    TPayerPit11Func ReadPit11;
    // A click of a person's form checks the shown list by the stamp, and
    // when it moved by the person's own row: one form costs as much in a
    // large company as in a small one. Without them the whole year is read
    // again for each click.
    TPayerPit11StampFunc ReadPit11Stamp;
    TPayerPit11PersonFunc ReadPit11Person;
    const TPayerPit11Rows& Pit11() const { return FPit11; }
    TAppGridView* Pit11View() const { return FPit11View; }
    QCheckBox* Pit11CorrectionCheck() const { return FPit11Correction; }
    QLabel* Pit11Summary() const { return FPit11Summary; }
    void LoadPit11();
    bool SavePit11();
    bool PrintPit11();
    bool SendPit11();

    QComboBox* Pit11YearCombo() const { return FPit11Year; }

    // "Przelewy"
    const TPayerPaymentArray& Payments() const { return FPayments; }
    TAppGridView* PaymentView() const { return FPaymentView; }
    QPushButton* PaymentButton() const { return FPaymentButton; }
    QLabel* PaymentSummary() const { return FPaymentSummary; }
    QComboBox* PaymentYearCombo() const { return FPaymentYear; }
    QComboBox* PaymentMonthCombo() const { return FPaymentMonth; }
    void LoadPayments();
    void SetPaymentPeriod(int year, int month);
    int CreatePayments();

    // "e-Deklaracje"
    const TPayerSends& Sends() const { return FSends; }
    TAppGridView* SendView() const { return FSendView; }
    QPushButton* UpoButton() const { return FUpoButton; }
    QComboBox* SendYearCombo() const { return FSendYear; }
    void LoadSends();
    bool RequestSelectedUpo();
    bool SaveSelectedUpo();

    // The tabs in their order.
    enum TTab { ptZus, ptRegistrations, ptTax, ptPit11, ptPayments, ptSends, ptTabCount };
    // Reads the tab in front again; the others read when shown.
    void ReloadAll();
    // Reads again the tab in front when it shows data of the kinds (a change
    // notice); the other tabs showing them read when shown.
    // The tabs showing the change's kinds and months read again (the one in
    // front) or when shown (the others).
    void ReloadTabsShowing(const TAppDataChange& change);
    // Whether the tab's year or month is among the changed months.
    bool TabShowsMonths(int tab, const TAppDataMonths& months) const;
    // The tab read nothing since it was marked out of date.
    bool IsTabStale(TTab tab) const { return FStale[tab]; }

private:
    void BuildZusTab(TAppLayoutGroup* tabs);
    void BuildRegistrationsTab(TAppLayoutGroup* tabs);
    void BuildPitTabs(TAppLayoutGroup* tabs);
    void BuildPaymentsTab(TAppLayoutGroup* tabs);
    void BuildSendsTab(TAppLayoutGroup* tabs);
    QComboBox* AddYearCombo(TAppLayoutGroup* toolbar, const QString& caption, int year);
    QComboBox* AddMonthCombo(TAppLayoutGroup* toolbar, int month);
    int ComboYear(QComboBox* combo) const;
    static void SelectYear(QComboBox* combo, int year);
    bool IsPaymentCreated(const TPayerPayment& payment) const;
    bool CanSendDocuments() const;
    // CanSendDocuments, saying in the status why not.
    bool MaySend();
    void UpdateSendControls();
    using TXmlBuilder = std::function<QString()>;
    bool SaveDeclarationXml(const QString& fileName, const TXmlBuilder& builder);
    bool SendDocumentXml(const QString& document, int year, qint32 personId, const QString& personName, bool correction,
                         const TXmlBuilder& builder);
    bool NoLumpSum();
    // Saves or sends PIT-4R or PIT-8AR of the year as stored now.
    bool TaxFormCommand(const QString& symbol, bool send);
    int SelectedPit11Index();
    bool SaveRegistrationsKedu(const QList<int>& positions);
    int FocusedRegistration() const;
    TPayerOwnerZus OwnerData(int year, int month, bool showErrors);

    // What each tab shows, from its data, and the showing.
    TPayerTabRows ZusRows(const TPayerZusMonth& month) const;
    QString ZusSummaryFor(const TPayerZusMonth& month) const;
    void ShowZus(const TPayerZusMonth& month);
    TPayerZusMonth ReadZus(int year, int month) const;
    TPayerBuilt KeduMonthFor(const TPayerZusMonth& month, const TPayerOwnerZus& owner) const;
    TPayerTabRows RegistrationRows(const TPayerRegistrations& visible) const;
    TPayerRegistrations VisibleOf(const TPayerRegistrations& all) const;
    void ShowRegistrations(const TPayerRegistrations& all);
    bool ReadRegistrationsNow(TPayerRegistrations& all);
    TPayerTabRows TaxRows(const TContractYearTax& tax) const;
    QString TaxSummaryFor(const TContractYearTax& tax) const;
    void ShowTax(const TContractYearTax& tax);
    TContractYearTax ReadTax(int year) const;
    // The year's table read now, when it is still what the tab shows; else
    // the tab shows it, the status says so and the result is false.
    bool TaxStillShown(const QString& redo, const std::function<QString(const TContractYearTax&)>& build,
                       TContractYearTax& fresh);
    TPayerTabRows Pit11Rows(const TPayerPit11Rows& rows, int year) const;
    void ShowPit11(const TPayerPit11Rows& rows, int year);
    // The year's list read and shown, with the stamp taken before the read.
    void ReadAndShowPit11(int year);
    // The focused person's entry read now, when the tab still shows what was
    // read (index of the person in the fresh list); -1 otherwise.
    int Pit11StillShown(const QString& redo, TPayerPit11Row& fresh);
    TPayerTabRows PaymentRows(const TPayerPaymentArray& payments, const TPayerPaymentTotals& transferred) const;
    void ShowPayments(const TPayerPaymentArray& payments, const TPayerPaymentTotals& transferred, int year, int month);
    // What the transfers of the payments hold now, from PaymentTotals or,
    // without it, from PaymentKeys (a payment with a transfer counts whole).
    TPayerPaymentTotals TransferredNow(const TPayerPaymentArray& payments) const;
    // The month's payments as stored now, followed by the sent ones the month
    // no longer has, each due 0,00.
    TPayerPaymentArray PaymentsNow(int year, int month, const TPayerOwnerZus& owner) const;
    // The notice after a write of this window: the other windows showing the
    // kinds read again.
    void TellOtherWindows(TAppDataKinds kinds);
    // Reads the tab's data now.
    void LoadTab(int tab);
    // A tab shown reads its data when it is out of date, saying in the status
    // why it could not.
    void ShowingTab(int tab);
    // The tab's data changed: read now when it is in front, else when shown.
    void OutOfDate(TTab tab);
    // Reads the tab under the hourglass; a read that fails says so in the
    // status line (`afterNotice`: the read followed another window's write),
    // and a read that goes through takes back what a failed one said.
    bool ReadTab(int tab, bool afterNotice);
    QString ReadFailureText(int tab, const std::exception& e, bool afterNotice) const;
    QString FReadFailure;  // the status sentence of the last failed read, until one goes through

    // The tabs marked out of date, by TTab.
    std::array<bool, ptTabCount> FStale{};

    TPayrollRepository* FRepository;
    TCompany FCompany;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    QTabWidget* FTabs = nullptr;

    TPayerZusMonth FZus;
    TPayerTabRows FZusRows;
    // The stamp taken before the shown month was read.
    QString FZusStamp;
    QComboBox* FZusYear = nullptr;
    QComboBox* FZusMonth = nullptr;
    TAppGridView* FZusView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FZusSummary = nullptr;
    QPushButton* FKeduButton = nullptr;

    TPayerRegistrations FRegistrations;
    TPayerRegistrations FVisibleRegistrations;
    TPayerTabRows FRegistrationRows;
    QCheckBox* FPendingOnly = nullptr;
    TAppGridView* FRegistrationView = nullptr;
    TAppGridSearch* FRegistrationSearch = nullptr;
    QPushButton* FFiledButton = nullptr;
    QPushButton* FRegistrationKeduButton = nullptr;
    QPushButton* FPendingKeduButton = nullptr;
    TContractYearTax FTax;
    TPayerTabRows FTaxRows;
    QComboBox* FTaxYear = nullptr;
    TAppGridView* FTaxView = nullptr;
    QLabel* FTaxSummary = nullptr;
    QCheckBox* FTaxCorrection = nullptr;
    QPushButton* FPit4RButton = nullptr;
    QPushButton* FPit8ARButton = nullptr;
    QPushButton* FSendPit4RButton = nullptr;
    QPushButton* FSendPit8ARButton = nullptr;
    TPayerPit11Rows FPit11;
    int FPit11ShownYear = 0;
    // The stamp of the year taken before the shown list was read.
    QString FPit11Stamp;
    TPayerTabRows FPit11Rows;
    QComboBox* FPit11Year = nullptr;
    TAppGridView* FPit11View = nullptr;
    TAppGridSearch* FPit11Search = nullptr;
    QLabel* FPit11Summary = nullptr;
    QCheckBox* FPit11Correction = nullptr;
    QPushButton* FPit11Button = nullptr;
    QPushButton* FPrintPit11Button = nullptr;
    QPushButton* FSendPit11Button = nullptr;

    TPayerPaymentArray FPayments;
    TPayerPaymentTotals FTransferred;
    int FPaymentShownYear = 0;
    int FPaymentShownMonth = 0;
    TPayerTabRows FPaymentRows;
    QComboBox* FPaymentYear = nullptr;
    QComboBox* FPaymentMonth = nullptr;
    TAppGridView* FPaymentView = nullptr;
    TAppGridSearch* FPaymentSearch = nullptr;
    QLabel* FPaymentSummary = nullptr;
    QPushButton* FPaymentButton = nullptr;

    TPayerSends FSends;
    QComboBox* FSendYear = nullptr;
    TAppGridView* FSendView = nullptr;
    TAppGridSearch* FSendSearch = nullptr;
    QPushButton* FUpoButton = nullptr;
    QPushButton* FSaveUpoButton = nullptr;

    TPayerSendDocumentFunc FSendDocument;
    QString FProgramDraInfo;
};
