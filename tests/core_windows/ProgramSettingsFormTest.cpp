/*
 * Checks the program settings window: which tabs and fields it offers, what a save writes and
 * where, and how the backup tools are called. Backup settings go to the parameters table of the
 * test database, while window scale and theme go to the user's settings store and take effect in
 * the running process. Because of that shared state the fixture resets scale, theme and their
 * stored keys around a test. The tests fill the options, call Initialize, change the controls
 * directly and then run Save, BackupNow or the modal Execute.
 */
#include "CoreWindowsTestSupport.h"
#include "core/windows/uProgramSettingsForm.h"
#include "platform/uSettingsStore.h"
#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Extends the database fixture with the parameters object and a known starting look. The helpers
// take the form as an argument because several tests compare two or more windows.
class ProgramSettingsFormTest : public CoreWindowsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it opens the database that Parameters is built on.
        CoreWindowsTest::SetUp();
        Parameters = std::make_unique<TProgramParameters>(Db.get());
        // The first set-up reads the stored theme: it must not come later
        // and undo the theme the test starts from.
        InitializeAppUi();
        SetWindowScale(100, false);
        SetAppThemeMode(TAppThemeMode::tmLight, false);
        // The stored keys are removed after the look is set, so that a value found later was
        // written by the test itself and a missing one proves that nothing was stored.
        auto st = Platform::UserSettings();
        st->remove(QStringLiteral("SkalaOkien"));
        st->remove(QStringLiteral("TrybWygladu"));
        st->sync();
    }
    void TearDown() override
    {
        SetWindowScale(100, false);
        SetAppThemeMode(TAppThemeMode::tmLight, false);
        // Parameters works on the connection owned by the base fixture, so it is released before
        // the base tear-down closes that connection.
        Parameters.reset();
        CoreWindowsTest::TearDown();
    }
    // Options for a file database, with or without the right to edit backups. The path merely
    // feeds the window's texts and the tool calls; storage goes through Parameters, so tests can
    // swap the provider name and still write to the test database. The options borrow Parameters
    // and do not own it.
    TProgramSettingsOptions Sqlite(bool canEdit = true) const
    {
        TProgramSettingsOptions o;
        o.Parameters = Parameters.get();
        o.ConnectionParams.Provider = QStringLiteral("SQLite");
        o.ConnectionParams.Database = QStringLiteral("/dane/Pelvo/Pelvo.db");
        o.CanEditBackup = canEdit;
        return o;
    }
    static QVariant Stored(const QString& key) { return Platform::UserSettings()->value(key); }
    static QStringList Tabs(TfrmProgramSettings& form)
    {
        QStringList out;
        for (int i = 0; i < form.grpTabs->Tabs()->count(); ++i)
            out << form.grpTabs->Tabs()->tabText(i);
        return out;
    }
    // The height the content needs at the window's width, measured afresh.
    static int ContentHeight(TfrmProgramSettings& form)
    {
        // Layouts cache their size hints. The nested ones are invalidated along with the outer
        // one, or the height could be computed from sizes that no longer hold.
        for (QLayout* l : form.findChildren<QLayout*>())
            l->invalidate();
        form.layout()->invalidate();
        form.layout()->activate();
        return form.layout()->totalHeightForWidth(form.width());
    }
    // Shows the window and lets it fit itself.
    static void Show(TfrmProgramSettings& form)
    {
        form.show();
        // The window fits its height after it is shown, so the event loop needs a moment to run.
        QTest::qWait(20);
    }

    std::unique_ptr<TProgramParameters> Parameters;
};

}  // namespace

TEST_F(ProgramSettingsFormTest, BackupTabOnlyWhereTheProgramMakesBackups)
{
    TfrmProgramSettings plain;
    plain.Initialize({});
    Show(plain);
    EXPECT_EQ(Tabs(plain), QStringList({S(u"Wygląd")}));
    EXPECT_FALSE(plain.BackupTabApplies());

    TProgramSettingsOptions other = Sqlite();
    // Parameters and the edit right are both present here, so the provider alone is what removes
    // the backup tab.
    other.ConnectionParams.Provider = QStringLiteral("PostgreSQL");
    TfrmProgramSettings unsupported;
    unsupported.Initialize(other);
    EXPECT_EQ(Tabs(unsupported), QStringList({S(u"Wygląd")}));

    TfrmProgramSettings full;
    full.Initialize(Sqlite());
    // The taller backup page is brought to the front before showing, since the height is fitted to
    // the visible page.
    full.grpTabs->Tabs()->setCurrentWidget(full.tabBackup);
    Show(full);
    EXPECT_EQ(Tabs(full), QStringList({S(u"Wygląd"), S(u"Kopie bazy danych")}));
    // The window's height fits what it shows.
    EXPECT_LT(plain.height(), full.height());
    // The window must hold its content with at most 12 pixels to spare: a smaller height would cut
    // the content, a larger one would leave a gap. The unsupported window is left out because it
    // is not shown.
    for (TfrmProgramSettings* form : {&plain, &full}) {
        EXPECT_GE(form->height(), ContentHeight(*form));
        EXPECT_LE(form->height(), ContentHeight(*form) + 12);
    }
    EXPECT_EQ(full.windowTitle(), QStringLiteral("Parametry programu"));
}

TEST_F(ProgramSettingsFormTest, FieldsShowTheStoredSettingsAndTheNote)
{
    TDbAutoBackupSettings s;
    s.Enabled = false;
    s.Frequency = bfWeekly;
    s.Directory = S(u"/srv/kopie \"płace\" 😀");
    s.KeepCount = 30;
    s.ReminderDays = 0;
    // Saved before Initialize, because that is when the fields are filled.
    SaveAutoBackupSettings(*Parameters, s);

    TfrmProgramSettings form;
    form.Initialize(Sqlite());
    EXPECT_FALSE(form.chkAutoBackup->isChecked());
    EXPECT_EQ(form.cbFrequency->currentText(), S(u"Raz w tygodniu (przy zamknięciu programu)"));
    EXPECT_EQ(form.edDirectory->text(), s.Directory);
    EXPECT_EQ(form.seKeepCount->value(), 30);
    EXPECT_EQ(form.seReminderDays->value(), 0);
    // Reading the fields back must give the same record, so no value is lost or changed between
    // storage and controls.
    EXPECT_EQ(form.BackupSettingsFromFields(), s);
    // The default folder is derived from the database path: /dane/Pelvo/Pelvo.db gives
    // /dane/Pelvo/Kopie.
    EXPECT_EQ(form.lblBackupNote->text(),
              S(u"Kopia wykonuje się przy zamykaniu programu. Katalog kopii jest na tym komputerze (puste pole - "
                u"/dane/Pelvo/Kopie). Usuwane są tylko najstarsze kopie automatyczne."));
    EXPECT_TRUE(form.StatusText().isEmpty());

    // A server keeps its backups on its own computer, so the note names no local path. Without the
    // edit right it gains a last sentence on who may change the settings.
    TProgramSettingsOptions server = Sqlite(false);
    server.ConnectionParams.Provider = QStringLiteral("SQL Server");
    TfrmProgramSettings readOnly;
    readOnly.Initialize(server);
    EXPECT_EQ(readOnly.lblBackupNote->text(),
              S(u"Kopia wykonuje się przy zamykaniu programu. Katalog kopii jest na komputerze z SQL Server (puste "
                u"pole - katalog kopii serwera). Usuwane są tylko najstarsze kopie automatyczne. Ustawienia kopii "
                u"zmienia administrator programu."));
}

TEST_F(ProgramSettingsFormTest, EnabledStatesFollowTheRightAndTheCheckBox)
{
    TfrmProgramSettings form;
    form.Initialize(Sqlite());
    Show(form);
    EXPECT_TRUE(form.chkAutoBackup->isEnabled());
    EXPECT_TRUE(form.cbFrequency->isEnabled());
    EXPECT_TRUE(form.seKeepCount->isEnabled());
    // Frequency and number of copies belong to the automatic backup and go grey with it. The
    // folder and the reminder do not depend on the check box.
    form.chkAutoBackup->setChecked(false);
    EXPECT_FALSE(form.cbFrequency->isEnabled());
    EXPECT_FALSE(form.seKeepCount->isEnabled());
    EXPECT_TRUE(form.edDirectory->isEnabled());
    EXPECT_TRUE(form.seReminderDays->isEnabled());
    form.chkAutoBackup->setChecked(true);
    EXPECT_TRUE(form.cbFrequency->isEnabled());

    TfrmProgramSettings readOnly;
    readOnly.Initialize(Sqlite(false));
    Show(readOnly);
    // The list type is spelled out because the controls are of different classes and a plain
    // braced list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{readOnly.chkAutoBackup, readOnly.cbFrequency,
                                                      readOnly.edDirectory, readOnly.seKeepCount,
                                                      readOnly.seReminderDays})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
}

TEST_F(ProgramSettingsFormTest, SaveStoresBackupScaleAndChangedThemeOnly)
{
    TfrmProgramSettings form;
    form.Initialize(Sqlite());
    form.chkAutoBackup->setChecked(false);
    form.cbFrequency->setCurrentIndex(0);
    // Outer spaces are trimmed on save, while the inner tab, the quotes and the emoji must be
    // kept.
    form.edDirectory->setText(S(u"  /home/anna/Kopie\t'płac' 💾  "));
    form.seKeepCount->setValue(0);
    form.seReminderDays->setValue(365);
    // Index 1 is 125%, index 2 is 150%.
    form.cbScale->setCurrentIndex(1);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), S(u"Zapisano. Wielkość okien: 125%, motyw: Jasny."));

    const TDbAutoBackupSettings stored = LoadAutoBackupSettings(*Parameters);
    EXPECT_FALSE(stored.Enabled);
    EXPECT_EQ(stored.Frequency, bfEveryClose);
    EXPECT_EQ(stored.Directory, S(u"/home/anna/Kopie\t'płac' 💾"));
    EXPECT_EQ(stored.KeepCount, 0);
    EXPECT_EQ(stored.ReminderDays, 365);
    // The new scale is both in force at once and written to the user's settings.
    EXPECT_EQ(CurrentWindowScale(), 125);
    EXPECT_EQ(Stored(QStringLiteral("SkalaOkien")).toInt(), 125);
    // The theme in force was chosen again: nothing stored for it.
    EXPECT_FALSE(Stored(QStringLiteral("TrybWygladu")).isValid());

    TfrmProgramSettings again;
    again.Initialize({});
    // The combo lists the themes in the order of the enum, so the enum value serves as the index.
    again.FThemeCombo->setCurrentIndex(int(TAppThemeMode::tmDark));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(AppThemeMode(), TAppThemeMode::tmDark);
    EXPECT_EQ(Stored(QStringLiteral("TrybWygladu")).toInt(), int(TAppThemeMode::tmDark));
    // The scale is still 125% from the first window's save, which this second one reports
    // unchanged.
    EXPECT_EQ(again.StatusText(), S(u"Zapisano. Wielkość okien: 125%, motyw: Ciemny."));
}

TEST_F(ProgramSettingsFormTest, WithoutTheRightOnlyScaleAndThemeAreStored)
{
    TDbAutoBackupSettings s = TDbAutoBackupSettings::Default();
    s.KeepCount = 5;
    SaveAutoBackupSettings(*Parameters, s);
    TfrmProgramSettings form;
    form.Initialize(Sqlite(false));
    // Code can change a disabled control, so these values do reach the fields. Save itself has to
    // skip the backup part when the right is missing.
    form.seKeepCount->setValue(100);
    form.edDirectory->setText(QStringLiteral("Kopie"));  // would fail the check
    form.cbScale->setCurrentIndex(2);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    // The stored 5 survives the 100 in the field, and the relative folder did not stop the save
    // because it was not checked.
    EXPECT_EQ(LoadAutoBackupSettings(*Parameters).KeepCount, 5);
    EXPECT_EQ(CurrentWindowScale(), 150);
}

TEST_F(ProgramSettingsFormTest, RefusedFoldersFocusTheFolderAndStoreNothing)
{
    struct Row {
        const char* name;
        QString provider;
        QString folder;
        QString message;
    };
    // The cases differ by provider: a file database takes local full paths, so a drive path is
    // refused, while a server also takes drive and network paths but needs the backslash after the
    // colon. The last folder is a slash plus 260 letters, 261 characters, one over the limit.
    const Row rows[] = {
        {"relative folder", QStringLiteral("SQLite"), QStringLiteral("Kopie"),
         S(u"Katalog kopii: podaj pełną ścieżkę, np. /home/kopie.")},
        {"drive path for a file on this computer", QStringLiteral("SQLite"), QStringLiteral("C:\\Kopie"),
         S(u"Katalog kopii: podaj pełną ścieżkę, np. /home/kopie.")},
        {"drive without backslash for a server", QStringLiteral("SQL Server"), QStringLiteral("D:Kopie"),
         S(u"Katalog kopii: podaj pełną ścieżkę, np. /kopie, C:\\Kopie lub \\\\serwer\\kopie.")},
        {"261 characters, not cut", QStringLiteral("SQLite"), u'/' + QString(260, u'k'),
         S(u"Katalog kopii: najwyżej 260 znaków.")},
    };
    for (const Row& r : rows) {
        TProgramSettingsOptions o = Sqlite();
        o.ConnectionParams.Provider = r.provider;
        TfrmProgramSettings form;
        form.Initialize(o);
        // The folder field lies on this page, which is opened so that the field is visible when it
        // should receive the focus.
        form.grpTabs->Tabs()->setCurrentWidget(form.tabBackup);
        Show(form);
        form.edDirectory->setText(r.folder);
        // A valid scale is changed along with the bad folder to show that a refusal stops the
        // whole save, not just the backup part.
        form.cbScale->setCurrentIndex(2);
        EXPECT_FALSE(form.Save()) << r.name;
        EXPECT_EQ(form.StatusText().toStdString(), r.message.toStdString()) << r.name;
        EXPECT_TRUE(form.StatusIsError()) << r.name;
        EXPECT_EQ(form.focusWidget(), form.edDirectory) << r.name;
        // The refused text stays as typed, also the one that is too long, so the user can correct
        // it.
        EXPECT_EQ(form.edDirectory->text(), r.folder) << r.name;
        EXPECT_EQ(CurrentWindowScale(), 100) << r.name;
        EXPECT_FALSE(Parameters->Exists(QStringLiteral("kopia_katalog"))) << r.name;
        form.close();
    }
    // A server folder in either form passes.
    TProgramSettingsOptions server = Sqlite();
    server.ConnectionParams.Provider = QStringLiteral("SQL Server");
    TfrmProgramSettings form;
    form.Initialize(server);
    // Without the C++ escapes the text is \\serwer\kopie, a network path.
    form.edDirectory->setText(QStringLiteral("\\\\serwer\\kopie"));
    EXPECT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(Parameters->GetString(QStringLiteral("kopia_katalog")), QStringLiteral("\\\\serwer\\kopie"));
}

TEST_F(ProgramSettingsFormTest, StorageErrorsAreShownAndKeepTheWindowOpen)
{
    TfrmProgramSettings form;
    form.Initialize(Sqlite());
    // Index -1 means no choice in a combo box, which Save must refuse.
    form.cbScale->setCurrentIndex(-1);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Wybierz wielkość okien."));

    // With the table gone, both writing and reading the settings fail. The database belongs to
    // this test, so no other one is affected.
    Db->ExecSQL(QStringLiteral("DROP TABLE parametr_programu"));
    form.cbScale->setCurrentIndex(1);
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusText().startsWith(S(u"Nie udało się zapisać parametrów: "))) << form.StatusText().toStdString();
    EXPECT_TRUE(form.StatusIsError());
    // The backup settings come first: nothing after them was stored.
    EXPECT_EQ(CurrentWindowScale(), 100);

    TfrmProgramSettings unreadable;
    unreadable.Initialize(Sqlite());
    EXPECT_TRUE(unreadable.StatusText().startsWith(S(u"Nie można odczytać ustawień kopii bazy danych: ")))
        << unreadable.StatusText().toStdString();
    // When reading fails, the fields fall back to the default settings instead of staying unset,
    // and the status carries the reason.
    EXPECT_EQ(unreadable.BackupSettingsFromFields(), TDbAutoBackupSettings::Default());
}

TEST_F(ProgramSettingsFormTest, ExecuteIsTrueOnlyAfterASave)
{
    AnswerModal<TfrmProgramSettings>([](TfrmProgramSettings* f) {
        f->cbScale->setCurrentIndex(1);
        QTest::mouseClick(f->btnSave, Qt::LeftButton);
    });
    EXPECT_TRUE(TfrmProgramSettings::Execute(Sqlite()));
    EXPECT_EQ(CurrentWindowScale(), 125);
    // The second run picks another scale and cancels. The scale staying at 125% shows that a
    // choice in the combo has no effect before Save.
    AnswerModal<TfrmProgramSettings>([](TfrmProgramSettings* f) {
        f->cbScale->setCurrentIndex(0);
        QTest::mouseClick(f->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(TfrmProgramSettings::Execute());
    EXPECT_EQ(CurrentWindowScale(), 125);
}

TEST_F(ProgramSettingsFormTest, WithoutTheBackupToolsTheirPartsStayDisabled)
{
    // The test holds just while no backup functions are registered for the process, so it stops at
    // once if some are.
    ASSERT_FALSE(DbAutoBackupFuncs().LastBackupTime);
    ASSERT_FALSE(DbAutoBackupFuncs().RunBackup);
    TfrmProgramSettings form;
    form.Initialize(Sqlite());
    EXPECT_FALSE(form.btnBackupNow->isEnabled());
    EXPECT_FALSE(form.lblLastBackup->isEnabled());
    EXPECT_EQ(form.lblLastBackup->text(),
              S(u"Data ostatniej kopii bazy danych nie jest dostępna w tej wersji programu."));
    // Called directly, past the disabled button, BackupNow still has to decline.
    EXPECT_FALSE(form.BackupNow());
}

TEST_F(ProgramSettingsFormTest, BackupToolsGetTheFieldsAsShown)
{
    // A user without the right may still make a backup now, with the
    // settings as the fields show them, saved or not.
    QStringList calls;
    TDbAutoBackupSettings used;
    // Both hooks capture this flag by reference, so setting it later turns the following calls
    // into failures.
    bool fail = false;
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(12, 30));
    TfrmProgramSettings form;
    // The hooks are set before Initialize, which already asks for the last backup time and decides
    // whether the button is enabled.
    form.LastBackupTime = [&](const TDbConnectionParams& p, QDateTime& time, QString& message, const QString& dir) {
        calls << QStringLiteral("last ") + p.Database + u' ' + dir;
        if (fail) {
            message = QStringLiteral("Brak dostępu do katalogu.");
            return false;
        }
        time = yesterday;
        return true;
    };
    form.RunBackup = [&](const TDbConnectionParams& p, const TDbAutoBackupSettings& s) {
        calls << QStringLiteral("run ") + p.Database;
        used = s;
        TDbAutoBackupResult r;
        r.Success = !fail;
        r.Message = fail ? QStringLiteral("Brak miejsca na dysku.") : QStringLiteral("Wykonano kopię bazy danych: x.zip.");
        return r;
    };
    form.Initialize(Sqlite(false));
    EXPECT_TRUE(form.btnBackupNow->isEnabled());
    EXPECT_EQ(form.lblLastBackup->text(), LastBackupText(yesterday, QDateTime::currentDateTime()));

    form.edDirectory->setText(QStringLiteral(" /mnt/kopie "));
    form.seKeepCount->setValue(3);
    QTest::mouseClick(form.btnBackupNow, Qt::LeftButton);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wykonano kopię bazy danych: x.zip."));
    EXPECT_FALSE(form.StatusIsError());
    // The tool receives the trimmed folder, the same value a save would store.
    EXPECT_EQ(used.Directory, QStringLiteral("/mnt/kopie"));
    EXPECT_EQ(used.KeepCount, 3);
    // The expected order is one query during Initialize with an empty folder, then the backup,
    // then a new query with the folder from the field, so the date shown matches the place just
    // written to.
    EXPECT_EQ(calls, QStringList({QStringLiteral("last /dane/Pelvo/Pelvo.db "),
                                  QStringLiteral("run /dane/Pelvo/Pelvo.db"),
                                  QStringLiteral("last /dane/Pelvo/Pelvo.db /mnt/kopie")}));
    // Making a backup must not save the settings as a side effect.
    EXPECT_FALSE(Parameters->Exists(QStringLiteral("kopia_katalog")));

    fail = true;
    EXPECT_FALSE(form.BackupNow());
    // Two failures are shown in two places: the backup's message in the status line, the failed
    // date query in its own label.
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak miejsca na dysku."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.lblLastBackup->text(), S(u"Nie można odczytać daty ostatniej kopii: Brak dostępu do katalogu."));

    // Fields that fail the check run nothing.
    calls.clear();
    // A relative folder is refused before the tools are reached, so the cleared list of calls
    // stays empty.
    form.edDirectory->setText(QStringLiteral("kopie"));
    EXPECT_FALSE(form.BackupNow());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(form.StatusText(), S(u"Katalog kopii: podaj pełną ścieżkę, np. /home/kopie."));
}

TEST_F(ProgramSettingsFormTest, ThemeComboFollowsTheThemeInForce)
{
    TfrmProgramSettings form;
    form.Initialize({});
    form.SetStatus(QStringLiteral("Błąd"), true);
    // The theme is changed from outside the window, not through its combo, and the open form has
    // to follow.
    SetAppThemeMode(TAppThemeMode::tmDark, false);
    EXPECT_EQ(form.FThemeCombo->currentIndex(), int(TAppThemeMode::tmDark));
    // The status was set as an error before the switch, so it must stay an error and take the dark
    // theme's error colour, while the scale note takes the normal text colour.
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    EXPECT_EQ(form.lblScaleNote->palette().color(QPalette::WindowText), NormalTextColor());
}
