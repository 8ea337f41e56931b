#pragma once
// The PPK window of a company: participants, the month's contributions with
// the files for the financial institution, the notices of the employer's
// duties and the company's PPK settings. It reads and writes only through
// IPpkStore; editors, confirmation and the file writer are replaceable
// function references, so that a host (or a test) can put its own in place.

#include "domain/uPayrollAccess.h"
#include "ppk/uPpkFileActions.h"
#include "ppk/uPpkStore.h"

#include <QHash>
#include "ui/uAppCodeForm.h"
#include "ui/uAppDataChanges.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TAppGridSearch;

using TPpkMemberEditorFunc = std::function<bool(TPpkMember& member)>;
using TPpkSettingsEditorFunc = std::function<bool(TPpkSettings& settings)>;
using TPpkConfirmFunc = std::function<bool(const QString& question)>;

class TfrmPpk : public TAppCodeForm {
    Q_OBJECT
public:
    // A null day means the system date. Raises EArgumentNullException without a store.
    TfrmPpk(QWidget* owner, std::shared_ptr<IPpkStore> store, const TCompany& company, const TPayrollAccess& access,
            const QDate& today = QDate());

    void LoadAll();
    // After another window's write: lists and bills reach only the month's
    // contributions and the notices, and only when the write touched the
    // months they are read from; entries, contracts and names read all.
    void ReloadChanged(const TAppDataChange& change);
    void LoadMembers(qint32 selectId = 0);
    void LoadSettings(qint32 selectId = 0);
    void LoadNotices();
    void LoadMonth();
    void SetMonth(int year, int month);
    int SelectedYear() const;
    int SelectedMonth() const;
    int SelectedMemberIndex() const;
    int SelectedSettingsIndex() const;
    // The text of the column "Stan na dziś".
    static QString StateText(const TPpkRates& rates, const TPpkMember& member, const QDate& day);

    bool AddMember();
    bool EditMember();
    bool DeleteMember();
    bool AddSettings();
    bool EditSettings();
    bool DeleteSettings();
    bool SaveMonthFile();
    bool SaveRegistrationFile();
    bool SaveDeclarationsFile();

    const TPpkMembers& Members() const { return FMembers; }
    const TPpkSettingsList& Settings() const { return FSettings; }
    const TPpkNotices& Notices() const { return FNotices; }
    const TPpkMonth& MonthData() const { return FMonthData; }
    TAppGridView* MemberView() const { return FMemberView; }
    TAppGridView* SettingsView() const { return FSettingsView; }
    TAppGridView* NoticeView() const { return FNoticeView; }
    TAppGridView* MonthView() const { return FMonthView; }
    QLabel* MonthSummary() const { return FMonthSummary; }
    QPushButton* AddMemberButton() const { return FAddMemberButton; }
    QPushButton* EditMemberButton() const { return FEditMemberButton; }
    QPushButton* DeleteMemberButton() const { return FDeleteMemberButton; }
    QPushButton* AddSettingsButton() const { return FAddSettingsButton; }
    QPushButton* EditSettingsButton() const { return FEditSettingsButton; }
    QPushButton* DeleteSettingsButton() const { return FDeleteSettingsButton; }
    QPushButton* SaveFileButton() const { return FSaveFileButton; }
    QPushButton* SaveRegistrationButton() const { return FSaveRegistrationButton; }
    QPushButton* SaveDeclarationsButton() const { return FSaveDeclarationsButton; }
    TAppLayoutGroup* Tabs() const { return FTabs; }

    TPpkMemberEditorFunc MemberEditor;
    TPpkSettingsEditorFunc SettingsEditor;
    TPpkConfirmFunc Confirm;
    TPpkFileSaveFunc SaveFile;
    // The generation time of the files; the current time unless replaced.
    TPpkClockFunc Clock;

private:
    // The persons whose every contract ended before today, with the last day.
    QHash<qint32, QDate> EndedWork() const;
    void BuildMembersTab(TAppLayoutGroup* tab);
    void BuildMonthTab(TAppLayoutGroup* tab);
    void BuildNoticesTab(TAppLayoutGroup* tab);
    void BuildSettingsTab(TAppLayoutGroup* tab);
    void UpdateButtons();
    void AttachMonthHandlers(bool attach);
    void ShowResult(const TPpkActionResult& result);
    // What the month tab shows (summary and every cell), to tell a change.
    QStringList MonthTexts() const;
    TPpkFileActions Actions();

    std::shared_ptr<IPpkStore> FStore;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    QDate FToday;
    TAppLayoutGroup* FTabs = nullptr;
    TPpkMembers FMembers;
    TAppGridView* FMemberView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FMonthSearch = nullptr;
    TAppGridSearch* FNoticeSearch = nullptr;
    QPushButton* FAddMemberButton = nullptr;
    QPushButton* FEditMemberButton = nullptr;
    QPushButton* FDeleteMemberButton = nullptr;
    QComboBox* FYear = nullptr;
    QComboBox* FMonth = nullptr;
    TPpkMonth FMonthData;
    TAppGridView* FMonthView = nullptr;
    QLabel* FMonthSummary = nullptr;
    QPushButton* FSaveFileButton = nullptr;
    QPushButton* FSaveRegistrationButton = nullptr;
    QPushButton* FSaveDeclarationsButton = nullptr;
    TPpkNotices FNotices;
    TAppGridView* FNoticeView = nullptr;
    TPpkSettingsList FSettings;
    TAppGridView* FSettingsView = nullptr;
    QPushButton* FAddSettingsButton = nullptr;
    QPushButton* FEditSettingsButton = nullptr;
    QPushButton* FDeleteSettingsButton = nullptr;
    QList<QMetaObject::Connection> FMonthHandlers;
};

// The default file writer: a save dialog with the suggested name, then the
// content written through a temporary file renamed over the chosen one.
bool SavePpkFileWithDialog(QWidget* parent, const QString& suggestedName, const QByteArray& content);
// "1,5%": the rate with at most two decimals and the Polish decimal comma.
QString PpkPercentText(Currency value);
