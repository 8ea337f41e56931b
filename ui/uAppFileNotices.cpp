#include "ui/uAppFileNotices.h"

#include "base/uFileNotices.h"
#include "base/uLog.h"
#include "base/uSafeFile.h"
#include "ui/uAppStatusPanel.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>

namespace {

const QString PanelName = QStringLiteral("lblFileNotices");

void Paint(TAppStatusPanel* panel)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::WindowText, ErrorTextColor());
    panel->setPalette(p);
}

void Append(TAppStatusPanel* panel, const QString& text)
{
    const QString shown = panel->text().isEmpty() ? text : panel->text() + u' ' + text;
    panel->SetMessage(shown, true);
    Paint(panel);
    panel->setVisible(true);
}

// The sentence about a settings file the store could not write. The store
// gives no system code, so a probe write of the same size beside the file
// finds the cause.
QString SettingsNotice(const QString& fileName)
{
    const qint64 size = std::max<qint64>(QFileInfo(fileName).size(), 4096);
    const int code = ProbeFileWrite(fileName, size);
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString lost = QStringLiteral("do tego czasu układ okien i skala nie są zapamiętywane.");
    if (code == 0)
        return QStringLiteral("Nie zapisano ustawień okien i skali w pliku „%1”. Sprawdź wolne miejsce na dysku i prawo "
                              "zapisu do tego pliku; %2")
            .arg(shown, lost);
    const TFileWriteCause cause = FileWriteCauseOf(code, QFileInfo(fileName).absolutePath());
    const QString advice = cause == TFileWriteCause::fwcDiskFull
                               ? QStringLiteral("Zwolnij miejsce na dysku")
                               : QStringLiteral("Poproś administratora o usunięcie przyczyny");
    return QStringLiteral("Nie zapisano ustawień okien i skali w pliku „%1”: %2. %3; %4")
        .arg(shown, FileWriteCauseText(cause, code), advice, lost);
}

}  // namespace

void InstallAppFileNotices(QMainWindow* mainForm)
{
    if (!mainForm)
        return;
    QStatusBar* bar = mainForm->statusBar();
    auto* panel = bar->findChild<TAppStatusPanel*>(PanelName);
    if (!panel) {
        panel = new TAppStatusPanel(bar);
        panel->setObjectName(PanelName);
        panel->setVisible(false);
        bar->addWidget(panel, 2);
        AddThemeListener(panel, [panel] { Paint(panel); });
    }
    // A later main window (a new sign-in) takes the notices over; the panel of
    // the earlier one leaves them alone when it goes.
    static int installed = 0;
    const int generation = ++installed;
    QPointer<TAppStatusPanel> target(panel);
    SetFileNoticeProc([target](const QString& text) {
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [target, text] {
                    if (target)
                        Append(target, text);
                },
                Qt::QueuedConnection);
    });
    QObject::connect(panel, &QObject::destroyed, [generation] {
        if (generation == installed)
            SetFileNoticeProc(nullptr);
    });
}

void CheckUserSettingsSaved(QSettings& settings)
{
    if (settings.status() != QSettings::AccessError)
        return;
    const QString file = settings.fileName();
    // Logged at every failure; the status line tells the first one.
    LogWarning(QStringLiteral("Nie zapisano ustawień użytkownika w pliku %1.").arg(QDir::toNativeSeparators(file)));
    const QString key = QStringLiteral("ustawienia");
    if (!FileNoticeTold(key))
        TellFileNoticeOnce(key, SettingsNotice(file));
}
