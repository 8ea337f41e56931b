// Renders the core's windows with sample data into PNG files when
// PELVO_SCREENSHOT_DIR names a folder (run it under xvfb-run to see the real
// fonts and frames); without it the test checks that every control is laid
// out inside its window and that the window is drawn.
#include "tests/common/WindowPictureCheck.h"
#include "CoreWindowsTestSupport.h"
#include "core/windows/uCompanyForm.h"
#include "core/windows/uCompanySelectForm.h"
#include "core/windows/uProgramSettingsForm.h"
#include "ui/uAppEditors.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

// Adds the picture step to the database fixture, so the windows are drawn with companies read from
// a real register.
class CoreWindowsScreenshot : public CoreWindowsTest {
protected:
    // Shows, checks, optionally saves and then closes the window. The caller keeps ownership and
    // may call it again on the same form; a form that is already visible is simply left shown.
    void Grab(QWidget* form, const QString& name)
    {
        form->show();
        // Runs the event loop for a moment so that layout and painting are done before the picture
        // is taken.
        QTest::qWait(60);
        const QPixmap pm = TestPictures::GrabChecked(form, name);
        const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
        // An unset variable reads as an empty string, so no file is written then. The check above
        // has run in either case.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            pm.save(dir + u'/' + name + QStringLiteral(".png"));
        }
        form->close();
    }
    static QString ThemeName(TAppThemeMode mode)
    {
        return mode == TAppThemeMode::tmDark ? QStringLiteral("dark") : QStringLiteral("light");
    }
};

}  // namespace

// The sample data is stored once and shared by the pictures: eight per theme, sixteen for the two
// themes, and one more at 150%, seventeen together.
TEST_F(CoreWindowsScreenshot, AllThreeWindows)
{
    InitializeAppUi();
    QApplication::setApplicationDisplayName(QStringLiteral("Pelvo i Płace"));
    TCompany alfa = StoreBusiness(S(u"Alfa Księgowość"), QStringLiteral("1234563218"));
    alfa.Email = QStringLiteral("biuro@alfa.pl");
    alfa.Regon = QStringLiteral("123456785");
    alfa.FirstName = QStringLiteral("Jan");
    alfa.LastName = QStringLiteral("Kowalski");
    alfa.BirthDate = QDate(1975, 3, 14);
    alfa.Phone = QStringLiteral("600100200");
    alfa.AddressLine1 = S(u"ul. Długa 5/7");
    alfa.AddressLine2 = S(u"00-950 Warszawa");
    alfa.StartDate = QDate(2015, 1, 2);
    // The company was already stored by StoreBusiness, so this second save adds the remaining
    // fields to the same record.
    Companies->Save(alfa);
    StoreRevenue(S(u"Kwiaciarnia Róża"), QStringLiteral("roza@example.pl"));
    StoreBusiness(S(u"Żabka Handel"), QStringLiteral("5260250995"));
    TProgramParameters parameters(Db.get());

    // The scale and the theme apply to the whole process, so both are set explicitly instead of
    // relying on what ran before.
    SetWindowScale(100, false);
    for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        SetAppThemeMode(mode, false);
        {
            TfrmCompany form;
            form.Initialize(alfa, Companies.get());
            // A lookup that finds nothing takes the place of the real one, so the picture does not
            // depend on an outside service.
            form.SetRegistryLookup([](TCompany&, QString&) { return false; });
            // The checksum of 123456321 is 8, not 9, so Save below is refused and the picture
            // shows the dialog with its error message.
            form.edNip->setText(QStringLiteral("123-456-32-19"));
            form.show();
            form.Save();
            Grab(&form, QStringLiteral("company_") + ThemeName(mode));
        }
        {
            TfrmCompany form;
            form.Initialize(NewCompany(ckRevenueRecords), Companies.get());
            Grab(&form, QStringLiteral("company_revenue_") + ThemeName(mode));
        }
        {
            TfrmCompanySelect form;
            form.Initialize(Companies.get(), alfa.Id);
            // The status is set by hand to picture the state after an addition without running
            // one.
            form.SetStatus(S(u"Dodano firmę Alfa Księgowość."));
            Grab(&form, QStringLiteral("company_select_") + ThemeName(mode));
        }
        {
            TfrmCompanySelect form;
            form.Filter = [](const TCompany&) { return false; };
            form.Initialize(Companies.get(), 0);
            Grab(&form, QStringLiteral("company_select_noaccess_") + ThemeName(mode));
        }
        {
            TProgramSettingsOptions options;
            options.Parameters = &parameters;
            options.ConnectionParams.Provider = QStringLiteral("SQLite");
            // The path is sample text for the window; the settings are read through
            // options.Parameters, which points at the test database.
            options.ConnectionParams.Database = QStringLiteral("/home/anna/Pelvo/Pelvo.db");
            options.CanEditBackup = true;
            TfrmProgramSettings form;
            form.Initialize(options);
            // A folder must be a full path, so this relative one makes Save fail and puts the
            // refusal into the picture.
            form.edDirectory->setText(QStringLiteral("Kopie"));
            form.show();
            form.Save();
            Grab(&form, QStringLiteral("settings_") + ThemeName(mode));
            // Grab closed the window but the form still exists, so the second tab can be pictured
            // with the same state.
            form.grpTabs->Tabs()->setCurrentIndex(1);
            Grab(&form, QStringLiteral("settings_backup_") + ThemeName(mode));
        }
        {
            TProgramSettingsOptions options;
            options.Parameters = &parameters;
            options.ConnectionParams.Provider = QStringLiteral("SQL Server");
            options.ConnectionParams.Database = QStringLiteral("Pelvo");
            TfrmProgramSettings form;
            form.Initialize(options);
            form.grpTabs->Tabs()->setCurrentIndex(1);
            form.edDirectory->setText(QStringLiteral("Kopie"));
            form.show();
            form.BackupNow();
            Grab(&form, QStringLiteral("settings_sqlserver_readonly_") + ThemeName(mode));
        }
        {
            TfrmProgramSettings form;
            // With default options the window has just the appearance tab and no backup settings.
            form.Initialize({});
            Grab(&form, QStringLiteral("settings_plain_") + ThemeName(mode));
        }
    }
    SetAppThemeMode(TAppThemeMode::tmLight, false);
    // The widest window at the largest scale still fits a common screen.
    SetWindowScale(150, false);
    {
        TfrmCompany form;
        form.Initialize(alfa, Companies.get());
        Grab(&form, QStringLiteral("company_150"));
    }
    // Puts the scale back, since later tests in the same process would otherwise start at 150%.
    SetWindowScale(100, false);
}
