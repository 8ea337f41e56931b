/*
 * Lets the user change the window scale, the theme and, where the database provider supports it,
 * the automatic database backup. The constructor builds both pages but leaves the backup page out
 * of the tabs; Initialize takes the options, decides whether that page applies and loads its
 * values. ShowBackupSettings and BackupSettingsFromFields carry the settings to the controls and
 * back. Save checks everything before it stores anything, while BackupNow works with the fields as
 * typed, without storing them. FitHeight adapts the window whenever its content may have changed.
 */
#include "core/windows/uProgramSettingsForm.h"

#include "core/uProgramParameters.h"
#include "core/uSqlCompactRuntime.h"
#include "core/windows/uWindowCommand.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Until the database tools join, the window says plainly what it cannot do.
const QString NoLastBackupText =
    QStringLiteral("Data ostatniej kopii bazy danych nie jest dostępna w tej wersji programu.");
const QString NoBackupNowHint =
    QStringLiteral("Wykonywanie kopii bazy danych z tego okna nie jest dostępne w tej wersji programu.");

// The constructor calls this with an empty provider, before the options are known; Initialize
// calls it again with the real one. Without POSIX paths the provider makes no difference.
QString DirectoryHint(const QString& provider)
{
    if (!kPosixBackupPaths)
        return QStringLiteral("Katalog na komputerze z SQL Server, np. D:\\Kopie lub \\\\serwer\\kopie; puste - "
                              "katalog kopii serwera");
    if (IsSqliteProvider(provider))
        return QStringLiteral("Katalog kopii na tym komputerze - pełna ścieżka zaczynająca się od „/”, np. "
                              "/home/kopie; puste - katalog Kopie obok pliku bazy danych");
    return QStringLiteral("Katalog na komputerze z SQL Server - pełna ścieżka, np. /var/opt/mssql/kopie, D:\\Kopie "
                          "lub \\\\serwer\\kopie; puste - katalog kopii serwera");
}

// Zero is in the range because it switches the function off: no old copies removed, or no
// reminder. The upper limit suits the keep count; the reminder box sets its own afterwards.
QSpinBox* NewSpin(QWidget* parent, const QString& hint)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, TDbAutoBackupSettings::MaxKeepCount);
    spin->setFixedWidth(80);
    spin->setToolTip(hint);
    return spin;
}

}  // namespace

TfrmProgramSettings::TfrmProgramSettings(QWidget* owner) : TAppCodeForm(owner, QStringLiteral("Parametry programu"))
{
    setObjectName(QStringLiteral("frmProgramSettings"));
    // Both functions are taken over when the window is made and may be empty. RefreshLastBackup
    // and UpdateBackupEnabled then show that the function is not available.
    LastBackupTime = DbAutoBackupFuncs().LastBackupTime;
    RunBackup = DbAutoBackupFuncs().RunBackup;

    grpTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    grpTabs->setObjectName(QStringLiteral("grpTabs"));

    tabAppearance = AddGroup(grpTabs, QStringLiteral("Wygląd"), TAppLayoutDirection::ldVertical);
    tabAppearance->setObjectName(QStringLiteral("tabAppearance"));
    // The theme sits next to the scale, in one row.
    TAppLayoutGroup* themeRow = AddPanel(tabAppearance, TAppLayoutDirection::ldHorizontal);
    themeRow->setObjectName(QStringLiteral("grpThemeRow"));
    cbScale = AddCombo(themeRow, QStringLiteral("Wielkość okien:"), {}, 100);
    cbScale->setToolTip(QStringLiteral("Wielkość okien programu: 100%, 125% lub 150%"));
    FillScaleItems(cbScale);
    // Save uses the index of this box directly in kWindowScales, so the items must keep the order
    // of that array.
    cbScale->setCurrentIndex(ScaleIndex(CurrentWindowScale()));
    FThemeCombo = AddCombo(themeRow, QStringLiteral("Motyw:"), {}, 130);
    FThemeCombo->setToolTip(
        QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - zapamiętany na tym komputerze"));
    FillThemeItems(FThemeCombo);
    // The item index is the number of the theme mode, here and when Save turns it back with
    // ThemeModeFromInt; the items must follow the order of the modes.
    FThemeCombo->setCurrentIndex(int(AppThemeMode()));
    lblScaleNote = AddLabel(
        tabAppearance,
        QStringLiteral("Wielkość okien jest zapamiętywana przy zalogowanym użytkowniku i działa od razu po zapisie."),
        true);

    tabBackup = AddGroup(grpTabs, QStringLiteral("Kopie bazy danych"), TAppLayoutDirection::ldVertical);
    tabBackup->setObjectName(QStringLiteral("tabBackup"));
    for (TAppLayoutGroup* page : {tabAppearance, tabBackup})
        page->layout()->setContentsMargins(8, 8, 8, 8);
    chkAutoBackup = AddCheck(tabBackup, QStringLiteral("Automatyczna kopia bazy danych przy zamykaniu programu"));
    // The captions must stand in the order of the TDbBackupFrequency values, as the index is cast
    // to that type: the second item, index 1, is stored as TDbBackupFrequency(1).
    cbFrequency = AddCombo(tabBackup, QStringLiteral("Częstotliwość:"),
                           {BackupFrequencyCaption(bfEveryClose), BackupFrequencyCaption(bfDaily),
                            BackupFrequencyCaption(bfWeekly)},
                           280);
    cbFrequency->setToolTip(QStringLiteral("Jak często wykonywać kopię - zawsze przy zamykaniu programu"));
    // No length limit on the edit: a longer path would be cut without a
    // word; the settings check refuses it with its message instead.
    edDirectory = AddText(tabBackup, QStringLiteral("Katalog kopii (na serwerze):"), 0, 0);
    edDirectory->setToolTip(DirectoryHint(QString()));
    seKeepCount = NewSpin(this, QStringLiteral("Ile najnowszych kopii automatycznych zachować; 0 - nie usuwać "
                                               "starych kopii"));
    AddItem(tabBackup, seKeepCount, QStringLiteral("Zachowaj kopii automatycznych:"), TAppAlignHorz::ahLeft);
    seReminderDays = NewSpin(this, QStringLiteral("Przypomnienie po zalogowaniu, gdy ostatnia kopia jest starsza; "
                                                  "0 - bez przypomnienia"));
    // Replaces the keep-count limit that NewSpin has set.
    seReminderDays->setRange(0, TDbAutoBackupSettings::MaxReminderDays);
    AddItem(tabBackup, seReminderDays, QStringLiteral("Przypomnij po dniach bez kopii:"), TAppAlignHorz::ahLeft);
    lblBackupNote = AddLabel(tabBackup, QString(), true);
    lblBackupNote->setObjectName(QStringLiteral("lblBackupNote"));
    TAppLayoutGroup* lastRow = AddPanel(tabBackup, TAppLayoutDirection::ldHorizontal);
    lastRow->setObjectName(QStringLiteral("grpLastBackup"));
    // The line follows the theme's palette itself, so that it also greys
    // while it is disabled.
    lblLastBackup = AddLabel(lastRow, QString(), false);
    lblLastBackup->setWordWrap(true);
    lblLastBackup->setObjectName(QStringLiteral("lblLastBackup"));
    if (TAppLayoutItem* item = LayoutItemOf(lblLastBackup))
        item->SetAlignVert(TAppAlignVert::avCenter);
    btnBackupNow = AddButton(lastRow, QStringLiteral("Wykonaj kopię teraz"), TAppIcon::aiDatabase,
                             [this] { RunWindowCommand([this] { BackupNow(); }); }, 170);

    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        RunWindowCommand([this] {
            if (Save())
                done(mrOk);
        });
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    btnSave->setFixedWidth(110);
    btnCancel->setFixedWidth(110);

    // While ShowBackupSettings fills the fields the signal is ignored; Initialize sets the enabled
    // states itself once all values are in.
    connect(chkAutoBackup, &QCheckBox::toggled, this, [this](bool) {
        if (!FUpdating)
            UpdateBackupEnabled();
    });
    // The theme may change while the window is open (another window, the
    // desktop): the combo box follows it. Labels and the status are
    // re-coloured by the base window.
    AddThemeListener(FThemeCombo, [this] { FThemeCombo->setCurrentIndex(int(AppThemeMode())); });

    // The fields start with valid defaults, and the backup page stays out of the tabs until
    // Initialize has options that call for it.
    ShowBackupSettings(TDbAutoBackupSettings::Default());
    SetBackupTabVisible(false);
    SetStatus(QString());
    resize(700, 560);
    FitHeight();
}

bool TfrmProgramSettings::Execute(const TProgramSettingsOptions& options, QWidget* owner)
{
    InitializeAppUi();
    TfrmProgramSettings form(owner ? owner : QApplication::activeWindow());
    form.Initialize(options);
    return form.exec() == mrOk;
}

bool TfrmProgramSettings::Execute(QWidget* owner) { return Execute(TProgramSettingsOptions{}, owner); }

// Also protects the pointer: Initialize and Save dereference FOptions.Parameters only when the
// page applies or is among the tabs, which needs a true result here.
bool TfrmProgramSettings::BackupTabApplies() const
{
    return FOptions.Parameters && SupportsAutoBackup(FOptions.ConnectionParams.Provider);
}

// Tells whether the page is among the tabs, not whether it is in front: it also counts while the
// user looks at the other tab.
bool TfrmProgramSettings::BackupTabShown() const { return grpTabs->Tabs()->indexOf(tabBackup) >= 0; }

// May be called repeatedly with the same value: a page already in the tabs is not added twice, and
// a missing one is not removed again.
void TfrmProgramSettings::SetBackupTabVisible(bool visible)
{
    // A page taken out of the tabs no longer counts for the window's height.
    QTabWidget* tabs = grpTabs->Tabs();
    const int index = tabs->indexOf(tabBackup);
    if (visible && index < 0)
        tabs->addTab(tabBackup, tabBackup->Caption());
    else if (!visible && index >= 0) {
        // Qt does not delete a removed page, so tabBackup and its fields stay valid and can be put
        // back later.
        tabs->removeTab(index);
        tabBackup->hide();
    }
}

void TfrmProgramSettings::Initialize(const TProgramSettingsOptions& options)
{
    // Must come first, as BackupTabApplies and the methods called below read the options from the
    // member.
    FOptions = options;
    const bool applies = BackupTabApplies();
    SetBackupTabVisible(applies);
    if (applies) {
        const QString& provider = FOptions.ConnectionParams.Provider;
        edDirectory->setToolTip(DirectoryHint(provider));
        // Unreadable settings do not keep the window from opening: the page shows the defaults,
        // the status line tells the reason, and scale and theme can still be changed.
        try {
            ShowBackupSettings(LoadAutoBackupSettings(*FOptions.Parameters));
        } catch (const std::exception& e) {
            ShowBackupSettings(TDbAutoBackupSettings::Default());
            SetStatus(QStringLiteral("Nie można odczytać ustawień kopii bazy danych: ") + ExceptionMessage(e), true);
        }
        // The note is put together from the time of the copy, the place used for an empty
        // directory field, the rule for removing old copies and, for a user without the right, who
        // may change the settings.
        QString note = QStringLiteral("Kopia wykonuje się przy zamykaniu programu. ");
        if (IsSqliteProvider(provider))
            note += QStringLiteral("Katalog kopii jest na tym komputerze (puste pole - %1).")
                        .arg(DefaultFileBackupDirectory(FOptions.ConnectionParams.Database));
        else
            note += QStringLiteral("Katalog kopii jest na komputerze z SQL Server (puste pole - katalog kopii serwera).");
        note += QStringLiteral(" Usuwane są tylko najstarsze kopie automatyczne.");
        if (!FOptions.CanEditBackup)
            note += QStringLiteral(" Ustawienia kopii zmienia administrator programu.");
        lblBackupNote->setText(note);
        // Follows the loading, because the enabled states depend on the check box and the date of
        // the last copy is looked up with the directory in the field.
        UpdateBackupEnabled();
        RefreshLastBackup();
    }
    // The backup page and its note change the height the content needs.
    FitHeight();
}

void TfrmProgramSettings::ShowBackupSettings(const TDbAutoBackupSettings& s)
{
    FUpdating = true;
    chkAutoBackup->setChecked(s.Enabled);
    // A frequency without a caption is unknown to the box and leaves it with no choice, index -1;
    // BackupSettingsFromFields then keeps the default frequency.
    cbFrequency->setCurrentIndex(BackupFrequencyCaption(s.Frequency).isEmpty() ? -1 : int(s.Frequency));
    edDirectory->setText(s.Directory);
    // A spin box brings a value outside its range to the nearest limit, so a stored number above
    // the maximum is shown as the maximum.
    seKeepCount->setValue(s.KeepCount);
    seReminderDays->setValue(s.ReminderDays);
    FUpdating = false;
}

// With the edit right but the check box off, frequency and keep count are greyed, while directory
// and reminder stay open: BackupNow and the search for the last copy use the directory too.
void TfrmProgramSettings::UpdateBackupEnabled()
{
    const bool canEdit = FOptions.CanEditBackup;
    SetControlEnabled(chkAutoBackup, canEdit);
    SetControlEnabled(edDirectory, canEdit);
    SetControlEnabled(seReminderDays, canEdit);
    const bool on = canEdit && chkAutoBackup->isChecked();
    SetControlEnabled(cbFrequency, on);
    SetControlEnabled(seKeepCount, on);
    // Making a copy by hand depends only on the function being there, not on the right to change
    // the settings.
    btnBackupNow->setEnabled(bool(RunBackup));
    btnBackupNow->setToolTip(RunBackup ? QString() : NoBackupNowHint);
}

// Needs the directory field filled. It looks in the directory as typed, so the result can differ
// from what the stored settings would give.
void TfrmProgramSettings::RefreshLastBackup()
{
    if (!BackupTabApplies())
        return;
    if (!LastBackupTime) {
        lblLastBackup->setText(NoLastBackupText);
        lblLastBackup->setEnabled(false);
        return;
    }
    lblLastBackup->setEnabled(true);
    QDateTime time;
    QString message;
    bool ok = false;
    // A failure may come as false with a message or as an exception; both end in the same text
    // below.
    try {
        ok = LastBackupTime(FOptions.ConnectionParams, time, message, edDirectory->text().trimmed());
    } catch (const std::exception& e) {
        message = ExceptionMessage(e);
    }
    lblLastBackup->setText(ok ? LastBackupText(time, QDateTime::currentDateTime())
                              : QStringLiteral("Nie można odczytać daty ostatniej kopii: ") + message);
}

TDbAutoBackupSettings TfrmProgramSettings::BackupSettingsFromFields() const
{
    // Starting from the defaults gives a valid frequency even when the box has no choice.
    TDbAutoBackupSettings s = TDbAutoBackupSettings::Default();
    s.Enabled = chkAutoBackup->isChecked();
    if (cbFrequency->currentIndex() >= 0)
        s.Frequency = TDbBackupFrequency(cbFrequency->currentIndex());
    s.Directory = edDirectory->text().trimmed();
    s.KeepCount = seKeepCount->value();
    s.ReminderDays = seReminderDays->value();
    return s;
}

// Returns false with the message in the status line and the focus on the field at fault.
bool TfrmProgramSettings::CheckBackupFields()
{
    QString message;
    if (BackupSettingsFromFields().ValidateFor(FOptions.ConnectionParams.Provider, message))
        return true;
    SetStatus(message, true);
    // The field is recognised by the first word of the validation message, so rewording those
    // messages also means changing this: "Katalog" leads to the directory, "Liczba" to the keep
    // count, anything else to the reminder.
    if (message.startsWith(QStringLiteral("Katalog")))
        FocusControl(edDirectory);
    else if (message.startsWith(QStringLiteral("Liczba")))
        FocusControl(seKeepCount);
    else
        FocusControl(seReminderDays);
    return false;
}

// Stores and applies the choices but does not close the window; the button does that after a true
// result.
bool TfrmProgramSettings::Save()
{
    const int scaleIndex = cbScale->currentIndex();
    // An index of -1 would read outside kWindowScales below.
    if (scaleIndex < 0) {
        SetStatus(QStringLiteral("Wybierz wielkość okien."), true);
        return false;
    }
    // A user without the edit right neither rewrites the backup settings nor is held up by values
    // he cannot correct.
    const bool storeBackup = BackupTabShown() && FOptions.CanEditBackup;
    if (storeBackup && !CheckBackupFields())
        return false;
    try {
        // An exception skips the steps after it: when storing the backup settings fails, scale and
        // theme are not touched.
        if (storeBackup)
            SaveAutoBackupSettings(*FOptions.Parameters, BackupSettingsFromFields());
        SetWindowScale(kWindowScales[scaleIndex], true);
        const int themeIndex = FThemeCombo->currentIndex();
        // The theme is set only when another one was chosen; a box without a choice leaves it
        // alone.
        if (themeIndex >= 0 && ThemeModeFromInt(themeIndex) != AppThemeMode())
            SetAppThemeMode(ThemeModeFromInt(themeIndex), true);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie udało się zapisać parametrów: ") + ExceptionMessage(e), true);
        return false;
    }
    // The message names the scale and theme now in force, read back after the change and not taken
    // from the boxes.
    SetStatus(QStringLiteral("Zapisano. Wielkość okien: %1, motyw: %2.")
                  .arg(ScaleCaption(CurrentWindowScale()), ThemeModeCaption(AppThemeMode())),
              false);
    return true;
}

// Without the page or the function it returns false silently; wrong fields are explained by
// CheckBackupFields.
bool TfrmProgramSettings::BackupNow()
{
    if (!BackupTabShown() || !RunBackup || !CheckBackupFields())
        return false;
    const TDbAutoBackupResult result = RunBackup(FOptions.ConnectionParams, BackupSettingsFromFields());
    SetStatus(result.Message, !result.Success);
    // Runs after a failed copy too, so the line shows the state found after the attempt.
    RefreshLastBackup();
    return result.Success;
}

// Fits the height at once and again from the event loop. The timer is bound to this window, so Qt
// drops the call if the window is destroyed before.
void TfrmProgramSettings::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    FitHeight();
    // Once the shown widgets have laid themselves out, the fit is exact.
    QTimer::singleShot(0, this, [this] { FitHeight(); });
}

void TfrmProgramSettings::FitHeight()
{
    QLayout* l = layout();
    if (!l)
        return;
    // Nested groups keep the sizes they had while hidden until their own
    // layout requests are processed: forget them all first.
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();
    // The outer layout comes after the nested ones, so that activating it measures them afresh.
    l->invalidate();
    l->activate();
    // Without wrapped text the height does not depend on the width, and the size hint is enough,
    // though never below the minimum height.
    if (!l->hasHeightForWidth()) {
        resize(width(), std::max(l->totalSizeHint().height(), minimumHeight()));
        return;
    }
    // Word-wrapped notes: the height the content takes at this width. A
    // minimum taken before the content was laid out may be taller than that.
    const int height = l->totalHeightForWidth(width());
    // Qt does not resize a window below its minimum. With a minimum of 600 and content of 480 the
    // minimum is lowered to 480 first; otherwise the window would stay at 600.
    if (minimumHeight() > height)
        setMinimumHeight(height);
    if (height != this->height())
        resize(width(), height);
}
