#pragma once
// The window in which a user reads the maker's guides and notices: the list
// of stored messages with search, a date range and an unread-only filter,
// the selected message as a page in a browser that follows no link itself
// (web and mail links go to the user's own programs), the read state that
// is recorded when a message is opened and can be set back, printing, and a
// download on demand. The notifier opens it from its ribbon button or for an
// important message.

#include "messages/uAppMessageRepository.h"
#include "messages/uAppMessageServer.h"
#include "messages/uAppMessageUpdater.h"
#include "ui/uAppCodeForm.h"

#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class TAppDateRangeFilter;
class TAppGridView;

class TfrmAppMessages : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 400;

    // Raises EAppMessageError without a usable connection; the schema of the
    // messages is brought up to date here.
    TfrmAppMessages(QWidget* owner, const TAppMessageSettings& settings, qint32 focusId);
    ~TfrmAppMessages() override;

    // Shows the window modally; false (logged and shown) when it cannot be made.
    static bool Execute(const TAppMessageSettings& settings, qint32 focusId, const std::function<void()>& onChanged);

    TAppMessageFilter Filter() const;
    void LoadList(qint32 focusId);
    void OpenMessage(qint32 id);
    void MarkUnread();
    void StartDownload();
    void Print();

    QLineEdit* SearchEdit() const { return FSearch; }
    QCheckBox* UnreadOnlyCheck() const { return FUnreadOnly; }
    TAppDateRangeFilter* Dates() const { return FDates; }
    TAppGridView* View() const { return FView; }
    QTextBrowser* Browser() const { return FBrowser; }
    const TAppMessages& Messages() const { return FMessages; }
    const TAppMessage& Current() const { return FCurrent; }
    const QString& Html() const { return FHtml; }
    const QString& TempFile() const { return FTempFile; }
    QPushButton* DownloadButton() const { return FDownloadButton; }
    QPushButton* UnreadButton() const { return FUnreadButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    bool Downloading() const { return FDownloading; }
    TAppMessageRepository* Repository() const { return FRepository.get(); }
    QTimer* SearchTimer() { return &FSearchTimer; }

    std::function<void()> OnChanged;
    // Hands a web or mail address to the user's programs (the system's by default).
    std::function<void(const QUrl&)> OpenExternal;
    // Prints the page with the user's print dialog (Qt's by default).
    std::function<void(QTextBrowser*)> PrintPage;

    QWidget* InitialFocusControl() override;
    // Whether the browser takes the address itself (only the page file) or
    // hands it on: http, https and mailto by their lower-cased beginning.
    static bool IsExternalAddress(const QString& address);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateBrowser();
    void ShowPage();
    void Navigate(const QUrl& url);
    void FocusChanged();
    void UpdateStatus();
    void SetRowState(qint32 id, bool read);
    void DownloadDone(const TAppMessageDownload& download);

    TAppMessageSettings FSettings;
    std::unique_ptr<TAppMessageRepository> FRepository;
    TAppMessages FMessages;
    TAppMessage FCurrent;
    QString FHtml;
    QLineEdit* FSearch = nullptr;
    QTimer FSearchTimer;
    TAppDateRangeFilter* FDates = nullptr;
    QCheckBox* FUnreadOnly = nullptr;
    TAppGridView* FView = nullptr;
    QWidget* FHost = nullptr;
    QTextBrowser* FBrowser = nullptr;
    QString FTempFile;
    QPushButton* FDownloadButton = nullptr;
    QPushButton* FUnreadButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    bool FDownloading = false;
    IAppMessageCancelPtr FCancel;
    bool FLoading = false;
};
