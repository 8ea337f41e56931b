/*
 * Runs one database backup behind a status window and decides when the program should offer it.
 * RunAutoBackupOnClose and RemindAutoBackup load the settings, look up the last backup and ask
 * TDbAutoBackup whether something is due, then reach the window through AutoBackupEntryUi. Showing
 * the window starts the run as a background task; progress and the result come back through
 * PostToWindow with a token, so the task never touches a widget directly. FBusy and FFinished
 * guard both starting and closing. Prepare has to be called before the window is shown, because
 * showing it starts the backup with the stored parameters.
 */
#include "dbadmin/windows/uDbAutoBackupForm.h"

#include "base/uException.h"
#include "base/uLog.h"
#include "core/uProgramParameters.h"
#include "dbadmin/uDbAutoBackup.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

const QString Title = QStringLiteral("Kopia bazy danych");

QColor KindColor(TAutoBackupStatusKind kind)
{
    switch (kind) {
    case abkSuccess: return SuccessTextColor();
    case abkWarning: return WarningTextColor();
    case abkError: return ErrorTextColor();
    case abkInfo: break;
    }
    return NormalTextColor();
}

TDbAutoBackupResult ShowWindow(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings)
{
    return TfrmDbAutoBackup::Execute(params, settings);
}

bool AskReminderDialog(const QString& message)
{
    TAppDialogOptions o = DefaultDialogOptions(TAppDialogKind::dkWarning, message, Title);
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
    o.DefaultButton = TAppDialogButton::dbYes;
    o.caption(TAppDialogButton::dbYes) = QStringLiteral("Wykonaj kopię teraz");
    o.caption(TAppDialogButton::dbNo) = QStringLiteral("Później");
    // Only an explicit Yes starts a backup; closing the dialog any other way counts as postponing.
    return ShowAppDialog(o) == mrYes;
}

}  // namespace

// Returns a reference so that the delay can be changed from outside; it is read at the moment the
// timer starts.
int& AutoBackupCloseDelayMs()
{
    static int delay = 1500;
    return delay;
}

TAutoBackupEntryUi& AutoBackupEntryUi()
{
    // The initialisers follow the member order of the struct: RunWindow, then AskReminder. The
    // entry functions read them on each call, so a replacement takes effect at once.
    static TAutoBackupEntryUi ui{ShowWindow, AskReminderDialog};
    return ui;
}

TfrmDbAutoBackup::TfrmDbAutoBackup(QWidget* owner) : TAppCodeForm(owner, Title), FToken(std::make_shared<TDbWindowToken>())
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmDbAutoBackup"));
    setWindowTitle(Title);
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint) & ~Qt::WindowContextHelpButtonHint);
    if (QLabel* logo = LogoImage())
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 48));
    lblInfo = AddLabel(Body(), QString(), true);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // An empty range makes the bar a busy indicator, as the run reports texts and no percentage.
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(false);
    AddItem(Body(), pbProgress, QString(), TAppAlignHorz::ahClient);
    lblStatus = AddLabel(Body(), QString(), false);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(60);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (TAppLayoutItem* item = LayoutItemOf(lblStatus))
        item->SetAlignVert(TAppAlignVert::avClient);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiOk, nullptr, mrOk);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    tmrClose = new QTimer(this);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, [this] {
        tmrClose->stop();
        done(mrOk);
    });
    // The status colour is fixed in the label's palette when it is set, so a theme change has to
    // apply the same text and kind again. The listener is registered under lblStatus, and the
    // destructor removes it by the same key.
    AddThemeListener(lblStatus, [this] { SetStatus(lblStatus->text(), FStatusKind); });
    resize(520, 250);
    SetStatus(QString(), abkInfo);
    UpdateView();
    ScaleForm(this);
}

TfrmDbAutoBackup::~TfrmDbAutoBackup()
{
    // Tasks share ownership of the token and may outlive the window. Releasing it marks the window
    // as gone for callbacks that arrive later.
    FToken->Release();
    RemoveThemeListener(lblStatus);
}

TDbAutoBackupResult TfrmDbAutoBackup::Execute(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings)
{
    InitializeAppUi();
    TfrmDbAutoBackup form;
    form.Prepare(params, settings);
    // Blocks until the window is closed. Running it modally is also what lets RunFinished start
    // the closing timer.
    form.exec();
    return form.IsFinished() ? form.BackupResult() : TDbAutoBackupResult();
}

void TfrmDbAutoBackup::Prepare(const TDbConnectionParams& params, const TDbAutoBackupSettings& settings)
{
    FParams = params;
    FSettings = settings;
    // Without a server name, as with a file database, only the database is named.
    SetTitle(Title, params.Server.trimmed().isEmpty()
                        ? QStringLiteral("Baza ") + params.Database
                        : QStringLiteral("Baza %1 na serwerze %2").arg(params.Database, params.Server));
}

QString TfrmDbAutoBackup::InformationText() const
{
    if (FBusy)
        return QStringLiteral("Trwa kopia bazy danych. Nie wyłączaj komputera - po zakończeniu okno zamknie się samo.");
    if (!FFinished)
        return QStringLiteral("Kopia bazy danych.");
    if (FResult.Success)
        return QStringLiteral("Kopia bazy danych zakończona.");
    return QStringLiteral("Nie wykonano kopii bazy danych. Sprawdź komunikat poniżej i ustawienia kopii w parametrach "
                          "programu.");
}

QString TfrmDbAutoBackup::StatusText() const { return lblStatus->text(); }

// Derives the bar, the button and the heading from FBusy, FFinished and FResult, so it has to be
// called after each change of these.
void TfrmDbAutoBackup::UpdateView()
{
    pbProgress->setVisible(FBusy);
    btnClose->setEnabled(!FBusy);
    lblInfo->setText(InformationText());
}

// Keeps the kind for the theme listener, and repeats the text as a tooltip so that a long message
// can still be read when the label is too small for it.
void TfrmDbAutoBackup::SetStatus(const QString& text, TAutoBackupStatusKind kind)
{
    FStatusKind = kind;
    lblStatus->setText(text);
    lblStatus->setToolTip(text);
    QPalette p = lblStatus->palette();
    p.setColor(QPalette::WindowText, KindColor(kind));
    lblStatus->setPalette(p);
}

void TfrmDbAutoBackup::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Centred on the screen: it may come before or after the main window.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // A window can be shown more than once; the two flags keep a later show from starting a second
    // backup.
    if (!FBusy && !FFinished)
        Start();
}

void TfrmDbAutoBackup::Start()
{
    if (FBusy)
        return;
    // Set before the task starts, so that closing is refused from the first moment of the run.
    FBusy = true;
    FFinished = false;
    FResult = TDbAutoBackupResult();
    UpdateView();
    SetStatus(QStringLiteral("Rozpoczęto kopię bazy danych..."), abkInfo);
    // The task gets copies and does not read the members from its own thread. It captures "this"
    // solely for the callbacks that are posted together with the token.
    const TDbWindowTokenPtr token = FToken;
    const TDbConnectionParams params = FParams;
    const TDbAutoBackupSettings settings = FSettings;
    StartWindowTask([this, token, params, settings] {
        TDbAutoBackupResult result;
        // An exception becomes a failed result, so RunFinished is still posted. Without it FBusy
        // would stay set and the window would go on refusing to close.
        try {
            result = TDbAutoBackup::Run(params, settings, [this, token](const QString& text) {
                PostToWindow(token, [this, text] { SetStatus(text, abkInfo); });
            });
        } catch (const std::exception& e) {
            result = TDbAutoBackupResult();
            result.Message = ExceptionMessage(e);
        }
        PostToWindow(token, [this, result] { RunFinished(result); });
    });
}

// The flags change first, because UpdateView reads them and the close button is enabled from
// FBusy. Failure and warning both return before the timer, which leaves their message on screen.
void TfrmDbAutoBackup::RunFinished(const TDbAutoBackupResult& result)
{
    FBusy = false;
    FFinished = true;
    FResult = result;
    UpdateView();
    if (!result.Success) {
        SetStatus(result.Message, abkError);
        return;
    }
    if (!result.Warning.isEmpty()) {
        SetStatus(result.Message + u' ' + result.Warning, abkWarning);
        return;
    }
    QString text = result.Message;
    if (result.DeletedCount > 0)
        text += QStringLiteral(" Usunięto najstarsze kopie automatyczne: %1.").arg(result.DeletedCount);
    SetStatus(text, abkSuccess);
    // Only a window run through exec closes itself; one shown without being modal stays open until
    // the user closes it.
    if (isVisible() && isModal())
        tmrClose->start(AutoBackupCloseDelayMs());
}

void TfrmDbAutoBackup::RefuseClose()
{
    SetStatus(QStringLiteral("Trwa kopia bazy danych - poczekaj na jej zakończenie."), abkWarning);
}

// Covers closing through the window frame, while reject covers Esc. Both ways need the guard,
// since the task is still working for this window.
void TfrmDbAutoBackup::closeEvent(QCloseEvent* e)
{
    if (FBusy) {
        e->ignore();
        RefuseClose();
        return;
    }
    TAppCodeForm::closeEvent(e);
}

void TfrmDbAutoBackup::reject()
{
    if (FBusy) {
        RefuseClose();
        return;
    }
    TAppCodeForm::reject();
}

// A failure gives one error line and nothing else. A success gives an information line, with a
// separate warning line when there is one, so that the warning keeps its own level in the log.
void LogAutoBackupResult(const TDbAutoBackupResult& result)
{
    if (!result.Success) {
        LogError(QStringLiteral("Automatyczna kopia bazy danych nieudana: ") + result.Message);
        return;
    }
    QString line = result.Message;
    if (result.DeletedCount >= 1)
        line += QStringLiteral(" Usunięto najstarsze kopie automatyczne: %1.").arg(result.DeletedCount);
    LogInfo(line);
    if (!result.Warning.isEmpty())
        LogWarning(result.Warning);
}

// False covers every case without a successful backup: an unsupported provider, no parameters,
// unreadable settings, backups switched off, nothing due, or a failed run. Standard exceptions are
// logged and not passed on, so that they do not interrupt the closing of the program.
bool RunAutoBackupOnClose(const TDbConnectionParams& params, TProgramParameters* parameters)
{
    try {
        if (!SupportsAutoBackup(params.Provider) || !parameters)
            return false;
        TDbAutoBackupSettings settings;
        try {
            settings = LoadAutoBackupSettings(*parameters);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Automatyczna kopia bazy danych: nie można odczytać ustawień: ") + ExceptionMessage(e));
            return false;
        }
        if (!settings.Enabled)
            return false;
        QDateTime last;
        QString error;
        // A failed lookup does not end the attempt: it is logged, and IsDue decides with an
        // invalid time. RemindAutoBackup gives up in the same situation.
        if (!TDbAutoBackup::LastBackupTime(params, last, error, settings.Directory)) {
            LogWarning(QStringLiteral("Automatyczna kopia bazy danych: ") + error);
            last = QDateTime();
        }
        if (!TDbAutoBackup::IsDue(settings, last, QDateTime::currentDateTime()))
            return false;
        const TDbAutoBackupResult result = AutoBackupEntryUi().RunWindow(params, settings);
        LogAutoBackupResult(result);
        return result.Success;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Automatyczna kopia bazy danych nieudana: ") + ExceptionMessage(e));
        return false;
    }
}

// The parameter holds an ISO date and time. The extern declaration in the header is what gives
// this const external linkage.
const QString NoBackupSinceParam = QStringLiteral("kopia_brak_od");

// Returns true once the question has been asked, whatever the answer and whether or not a backup
// started from it succeeded; that outcome goes to the log only.
bool RemindAutoBackup(const TDbConnectionParams& params, TProgramParameters* parameters)
{
    try {
        if (!SupportsAutoBackup(params.Provider) || !parameters)
            return false;
        TDbAutoBackupSettings settings;
        try {
            settings = LoadAutoBackupSettings(*parameters);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Przypomnienie o kopii bazy danych: nie można odczytać ustawień: ")
                     + ExceptionMessage(e));
            return false;
        }
        QDateTime last;
        QString error;
        if (!TDbAutoBackup::LastBackupTime(params, last, error, settings.Directory)) {
            LogWarning(QStringLiteral("Przypomnienie o kopii bazy danych: ") + error);
            return false;
        }
        const QDateTime now = QDateTime::currentDateTime();
        if (!last.isValid() && settings.ReminderDays > 0) {
            // A database just made holds nothing worth a copy: without any
            // copy the days count from the first start that found none, so
            // the first question comes once there is work to lose.
            QDateTime since = QDateTime::fromString(parameters->GetString(NoBackupSinceParam), Qt::ISODate);
            // A missing or unreadable value restarts the wait from now, which also makes this
            // first call return false below.
            if (!since.isValid()) {
                since = now;
                parameters->SetString(NoBackupSinceParam, now.toString(Qt::ISODate));
            }
            // With 7 days the limit is 604800 seconds, so 6 days and 23 hours is still too early.
            // The cast comes before the multiplication so that a large number of days cannot
            // overflow an int.
            if (since.secsTo(now) < qint64(settings.ReminderDays) * 24 * 3600)
                return false;
        }
        if (!TDbAutoBackup::IsReminderDue(settings, last, now))
            return false;
        const QString message = LastBackupText(last, now)
                                + QStringLiteral("\n\nRegularna kopia chroni dane przed utratą (awaria dysku, błąd, "
                                                 "wirus). Czy wykonać kopię teraz?");
        if (AutoBackupEntryUi().AskReminder(message))
            LogAutoBackupResult(AutoBackupEntryUi().RunWindow(params, settings));
        else
            LogInfo(QStringLiteral("Przypomnienie o kopii bazy danych - kopia odłożona."));
        return true;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Przypomnienie o kopii bazy danych: ") + ExceptionMessage(e));
        return false;
    }
}
