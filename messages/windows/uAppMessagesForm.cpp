/*
 * Runs the messages window: a filtered grid on the left, the selected message as an HTML page on
 * the right, and buttons for download, unread mark and print. LoadList reads the repository with
 * the current filter, fills the grid and selects a row; OpenMessage then builds the page, marks
 * the message read and refreshes the status. FCurrent is the open message, and an Id of 0 means
 * none. The browser is created only when the window is shown, so a page built earlier waits in
 * FHtml. Downloads run through the updater and come back to DownloadDone, which applies them and
 * reloads.
 */
#include "messages/windows/uAppMessagesForm.h"

#include "base/uDateTexts.h"
#include "base/uLog.h"
#include "base/uSafeFile.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The order must match the Add calls in MessageColumns, since these values are passed as column
// indexes to the grid helpers. The id column is hidden but needed, as rows are located and read by
// it.
enum { colId, colDate, colTitle, colCategory, colPriority, colState };

// Shared by the column and SetRowState, so a cell changed in place reads the same as a loaded one.
QString StateText(bool read) { return read ? QStringLiteral("Przeczytana") : QStringLiteral("Nowa"); }

const TAppGridColumns<TAppMessage>& MessageColumns()
{
    static const TAppGridColumns<TAppMessage> columns = [] {
        TAppGridColumns<TAppMessage> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TAppMessage::Id,
              {.FieldName = QStringLiteral("id"), .Hidden = true})
            .Add(QStringLiteral("Data"), TAppValueType::Date,
                 [](const TAppMessage& m) { return QVariant(m.PublishedAt.date()); }, {.Width = 90})
            .Add(QStringLiteral("Tytuł"), TAppValueType::String, &TAppMessage::Title, {.Width = 230})
            .Add(QStringLiteral("Kategoria"), TAppValueType::String, &TAppMessage::Category, {.Width = 100})
            .Add(QStringLiteral("Priorytet"), TAppValueType::String,
                 [](const TAppMessage& m) { return QVariant(m.Important ? QStringLiteral("Ważna") : QString()); },
                 {.Width = 70})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TAppMessage& m) { return QVariant(StateText(m.Read)); }, {.Width = 100});
        return c;
    }();
    return columns;
}

// The page file is written with a byte-order mark, as the browser of the
// system this program comes from expects it, whole or not at all. The window
// shows the page from memory, so a page file that cannot be written costs the
// clerk nothing: it is logged, with the file and the cause.
void WritePageFile(const QString& path, const QString& html)
{
    try {
        TSafeFile::WriteWhole(path, "\xEF\xBB\xBF" + html.toUtf8());
    } catch (const EFileWriteError& e) {
        LogWarning(QStringLiteral("Wiadomości: ") + e.MessageFor(QStringLiteral("strony wiadomości")));
    }
}

}  // namespace

TfrmAppMessages::TfrmAppMessages(QWidget* owner, const TAppMessageSettings& settings, qint32 focusId)
    : TAppCodeForm(owner, QStringLiteral("Wiadomości"), QStringLiteral("Poradniki i komunikaty Qir Software")),
      FSettings(settings)
{
    setObjectName(QStringLiteral("frmAppMessages"));
    TdmDatabase* db = FSettings.Database();
    if (!db)
        throw EAppMessageError(
            QStringLiteral("Wiadomości wymagają połączenia z bazą danych programu (SQL Server albo SQLite)."));
    FRepository = std::make_unique<TAppMessageRepository>(db, FSettings.Product);
    FRepository->CreateSchema();
    // The token is handed to the download and cancelled in the destructor; the download's callback
    // holds a bare pointer to this window.
    FCancel = TAppMessageUpdater::NewCancel();

    OpenExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    PrintPage = [this](QTextBrowser* browser) {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            browser->document()->print(&printer);
    };

    TAppLayoutGroup* filters = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FSearch = AddText(filters, QStringLiteral("Szukaj:"), 100, 260);
    FSearch->setObjectName(QStringLiteral("edtSearch"));
    FSearch->installEventFilter(this);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data:"), TAppDateRangePreset::drpAll, {});
    FUnreadOnly = AddCheck(filters, QStringLiteral("Tylko nieprzeczytane"));
    FUnreadOnly->setObjectName(QStringLiteral("chkUnreadOnly"));

    FSearchTimer.setSingleShot(false);
    FSearchTimer.setInterval(SearchDelayMs);
    // The timer repeats, so the handler stops it. Each change of the text restarts the interval,
    // and only a pause of SearchDelayMs reloads the list.
    connect(&FSearchTimer, &QTimer::timeout, this, [this] {
        FSearchTimer.stop();
        LoadList(0);
    });
    connect(FSearch, &QLineEdit::textChanged, this, [this] { FSearchTimer.start(); });
    FDates->OnChange = [this] { LoadList(0); };
    connect(FUnreadOnly, &QCheckBox::toggled, this, [this] { LoadList(0); });

    TAppLayoutGroup* row = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    row->SetAlignVert(TAppAlignVert::avClient);
    TAppGrid* grid = AddGrid(row, FView, 420);
    grid->setMinimumWidth(600);
    if (TAppLayoutItem* item = qobject_cast<TAppLayoutItem*>(grid->parentWidget()))
        item->SetAlignHorz(TAppAlignHorz::ahLeft);
    SetGridColumns(FView, MessageColumns());
    FView->EmptyText = QStringLiteral("<Brak wiadomości>");
    connect(FView->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FocusChanged(); });
    FHost = new QWidget(this);
    FHost->setObjectName(QStringLiteral("pnlBrowserHost"));
    FHost->setMinimumSize(560, 420);
    auto* hostLayout = new QVBoxLayout(FHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    AddItem(row, FHost, QString(), TAppAlignHorz::ahClient)->SetAlignVert(TAppAlignVert::avClient);

    FDownloadButton = AddFooterButton(QStringLiteral("Pobierz teraz"), TAppIcon::aiDownload, [this] { StartDownload(); });
    FUnreadButton =
        AddFooterButton(QStringLiteral("Oznacz jako nieprzeczytaną"), TAppIcon::aiMail, [this] { MarkUnread(); });
    FUnreadButton->setMinimumWidth(200);
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { Print(); });
    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    resize(1120, 660);
    FHtml = TAppMessageText::Page(QString(), QString(), QString());
    // Comes last because it reads the filter controls and, through OpenMessage, switches the
    // footer buttons; all of them must exist by now. The browser does not exist yet, so the page
    // only lands in FHtml.
    LoadList(focusId);
}

TfrmAppMessages::~TfrmAppMessages()
{
    // Cancelled before the repository goes, as DownloadDone uses both the window and FRepository.
    if (FCancel)
        FCancel->Cancel();
    FRepository.reset();
    if (!FTempFile.isEmpty() && QFile::exists(FTempFile))
        QFile::remove(FTempFile);
}

bool TfrmAppMessages::Execute(const TAppMessageSettings& settings, qint32 focusId,
                              const std::function<void()>& onChanged)
{
    InitializeAppUi();
    std::unique_ptr<TfrmAppMessages> form;
    // Only construction is covered: a missing database or a failed schema is logged, shown and
    // reported as false. True means that the window was opened and has been closed again, not that
    // a message was read.
    try {
        form = std::make_unique<TfrmAppMessages>(nullptr, settings, focusId);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        LogError(QStringLiteral("Nie otwarto wiadomości: ") + message);
        ShowError(message, QStringLiteral("Wiadomości"));
        return false;
    }
    form->OnChanged = onChanged;
    form->exec();
    return true;
}

QWidget* TfrmAppMessages::InitialFocusControl() { return FSearch; }

bool TfrmAppMessages::IsExternalAddress(const QString& address)
{
    // Lower-cased so that the scheme matches in any letter case. Other addresses, such as file:
    // ones or bare fragments, are not external, and Navigate does not pass them to OpenExternal.
    const QString a = address.toLower();
    return a.startsWith(QStringLiteral("http://")) || a.startsWith(QStringLiteral("https://")) ||
           a.startsWith(QStringLiteral("mailto:"));
}

void TfrmAppMessages::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    CreateBrowser();
    FocusControl(FSearch);
}

bool TfrmAppMessages::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FSearch && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter loads at once, and stopping the timer avoids a second load for the same text.
            // Returning true ends the handling of the key, so it does not reach the edit.
            FSearchTimer.stop();
            LoadList(0);
            return true;
        }
    }
    return TAppCodeForm::eventFilter(watched, e);
}

void TfrmAppMessages::CreateBrowser()
{
    if (FBrowser)
        return;
    FBrowser = new QTextBrowser(FHost);
    FBrowser->setObjectName(QStringLiteral("brwMessage"));
    // The browser follows no link by itself: every address comes to Navigate.
    FBrowser->setOpenLinks(false);
    FBrowser->setOpenExternalLinks(false);
    FHost->layout()->addWidget(FBrowser);
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Navigate(url); });
    // A new GUID per window keeps two open windows from writing to the same page file. The name
    // must be set before ShowPage, which writes to it.
    FTempFile = QDir(QDir::tempPath())
                    .filePath(QStringLiteral("Qir-wiadomosc-") + QUuid::createUuid().toString(QUuid::WithBraces).toUpper()
                              + QStringLiteral(".html"));
    ShowPage();
}

void TfrmAppMessages::ShowPage()
{
    if (!FBrowser)
        return;
    WritePageFile(FTempFile, FHtml);
    FBrowser->setHtml(FHtml);
}

void TfrmAppMessages::Navigate(const QUrl& url)
{
    const QString address = url.toString();
    if (IsExternalAddress(address)) {
        if (OpenExternal)
            OpenExternal(url);
        return;
    }
    // Anything else is the page itself (an anchor inside it): it stays.
    if (url.hasFragment() && FBrowser)
        FBrowser->scrollToAnchor(url.fragment());
}

TAppMessageFilter TfrmAppMessages::Filter() const
{
    TAppMessageFilter f;
    f.Query = FSearch->text().trimmed();
    const TAppDateRange range = FDates->Range();
    f.DateFrom = range.DateFrom;
    f.DateTo = range.DateTo;
    f.UnreadOnly = FUnreadOnly->isChecked();
    return f;
}

void TfrmAppMessages::LoadList(qint32 focusId)
{
    // A focusId of 0 means to keep the open message, so a filter change does not move the
    // selection while that message is still listed.
    const qint32 wanted = focusId != 0 ? focusId : FCurrent.Id;
    QString error;
    try {
        FMessages = FRepository->List(Filter(), FSettings.UserId);
    } catch (const std::exception& e) {
        FMessages.clear();
        error = QStringLiteral("Nie odczytano wiadomości: ") + ExceptionMessage(e);
    }
    // Filling and locating can move the grid's focus; the flag keeps FocusChanged from opening
    // messages on the way, which would mark them read. Only the final choice is opened, below.
    FLoading = true;
    LoadGridRecords(FView, MessageColumns(), FMessages);
    qint32 selected = 0;
    if (wanted != 0 && LocateGridValue(FView, wanted, colId))
        selected = wanted;
    else if (!FMessages.isEmpty() && FView->FocusRecord(0))
        selected = FMessages.first().Id;
    FLoading = false;
    // Opened even when the id is unchanged, as a download may have altered the content; 0 shows a
    // hint page. The error is set afterwards because OpenMessage ends in UpdateStatus, which
    // writes its own status text.
    OpenMessage(selected);
    if (!error.isEmpty())
        SetStatus(error, true);
}

void TfrmAppMessages::FocusChanged()
{
    if (FLoading)
        return;
    const qint32 id = FocusedGridInteger(FView, colId);
    // The open message is skipped, so a focus change within its row does not mark it read again
    // after MarkUnread.
    if (id != 0 && id != FCurrent.Id)
        OpenMessage(id);
}

void TfrmAppMessages::SetRowState(qint32 id, bool read)
{
    // Relies on FMessages and the grid holding the records in the same order, as one index serves
    // both. There is no reload, so the filter is not applied again and the row stays in view.
    for (int i = 0; i < FMessages.size(); ++i)
        if (FMessages[i].Id == id) {
            FMessages[i].Read = read;
            SetGridValue(FView, i, colState, StateText(read));
        }
}

void TfrmAppMessages::OpenMessage(qint32 id)
{
    // Reset first, so that an id of 0 or a message no longer found leaves Id at 0, on which
    // MarkUnread, Print and the state of the buttons depend.
    FCurrent = TAppMessage();
    TAppMessage found;
    if (id != 0 && FRepository->Find(id, FSettings.UserId, found)) {
        FCurrent = found;
        QString meta = FormatAppDate(FCurrent.PublishedAt.date()) + QStringLiteral("  ·  ") + FCurrent.Category;
        if (FCurrent.Important)
            meta += QStringLiteral("  ·  Ważna");
        FHtml = TAppMessageText::Page(FCurrent.Title, meta, FCurrent.Content);
        if (!FCurrent.Read) {
            // The page is already built, so a failed write costs only the read mark: it is logged
            // and the row stays new. The database is written before FCurrent and the row, so the
            // window does not show a state that was not stored.
            try {
                FRepository->SetRead(FCurrent.Id, FSettings.UserId, true);
                FCurrent.Read = true;
                SetRowState(FCurrent.Id, true);
                if (OnChanged)
                    OnChanged();
            } catch (const std::exception& e) {
                LogWarning(QStringLiteral("Nie zapisano przeczytania wiadomości: ") + ExceptionMessage(e));
            }
        }
    } else {
        // Tells a filter without hits from an empty store, as Count is not given the filter.
        const QString body = FRepository->Count() > 0
                                 ? QStringLiteral("Wybierz wiadomość z listy.")
                                 : QStringLiteral("Nie ma jeszcze wiadomości. Program pobiera je z serwera Qir przy "
                                                  "uruchomieniu i co kilka godzin")
                                       + QStringLiteral(" - albo kliknij „Pobierz teraz”.");
        FHtml = TAppMessageText::Page(QString(), QString(), body);
    }
    ShowPage();
    UpdateStatus();
}

void TfrmAppMessages::MarkUnread()
{
    if (FCurrent.Id == 0)
        return;
    // If this throws, FCurrent and the row keep their state, since both change only after it.
    FRepository->SetRead(FCurrent.Id, FSettings.UserId, false);
    FCurrent.Read = false;
    SetRowState(FCurrent.Id, false);
    if (OnChanged)
        OnChanged();
    UpdateStatus();
}

void TfrmAppMessages::Print()
{
    if (!FBrowser || FCurrent.Id == 0) {
        SetStatus(QStringLiteral("Wiadomość jeszcze się wczytuje - spróbuj za chwilę."), true);
        return;
    }
    if (PrintPage)
        PrintPage(FBrowser);
}

void TfrmAppMessages::UpdateStatus()
{
    FUnreadButton->setEnabled(FCurrent.Id != 0 && FCurrent.Read);
    FPrintButton->setEnabled(FCurrent.Id != 0);
    FDownloadButton->setEnabled(!FDownloading);
    if (FDownloading)
        return;
    try {
        const QDateTime last = FRepository->LastCheck();
        SetStatus(QStringLiteral("Wiadomości: %1, nieprzeczytane: %2. Ostatnie pobieranie z serwera Qir: %3.")
                      .arg(FRepository->Count())
                      .arg(FRepository->UnreadCount(FSettings.UserId))
                      .arg(last.isValid() ? FormatAppDateTime(last) : QStringLiteral("jeszcze nie pobierano")));
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano wiadomości: ") + ExceptionMessage(e), true);
    }
}

void TfrmAppMessages::StartDownload()
{
    if (FDownloading)
        return;
    // The flag goes first: it blocks a second start, and UpdateStatus then disables the button and
    // returns before it would replace the text set here.
    FDownloading = true;
    SetStatus(QStringLiteral("Pobieranie wiadomości z serwera Qir..."));
    UpdateStatus();
    // The window's token: a window closed meanwhile hears nothing of it.
    TAppMessageUpdater::StartDownload(FSettings.MessageServer(), FSettings.PublicKey, FRepository->Product(),
                                      FSettings.Token(), FRepository->Revision(), FCancel,
                                      [this](const TAppMessageDownload& download) { DownloadDone(download); });
}

void TfrmAppMessages::DownloadDone(const TAppMessageDownload& download)
{
    // Cleared before UpdateStatus runs on either path below; otherwise the button would stay
    // disabled and the counts unwritten.
    FDownloading = false;
    const TAppMessageUpdateResult result = TAppMessageUpdater::ApplyDownload(*FRepository, download);
    if (!result.Error.isEmpty()) {
        LogWarning(result.Summary());
        UpdateStatus();
        SetStatus(QStringLiteral("Nie pobrano wiadomości: ") + result.Error, true);
        return;
    }
    if (result.Applied.Changed())
        LogInfo(result.Summary());
    // Runs even when nothing changed, and keeps the open message by passing 0. The result text is
    // set after it, because LoadList writes the status line itself.
    LoadList(0);
    if (OnChanged)
        OnChanged();
    SetStatus(result.Applied.Changed()
                  ? QStringLiteral("Pobrano wiadomości: nowe %1, zmienione %2, wycofane %3.")
                        .arg(result.Applied.Added)
                        .arg(result.Applied.Updated)
                        .arg(result.Applied.Removed)
                  : QStringLiteral("Nie ma nowych wiadomości."));
}
