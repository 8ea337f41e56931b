// The bonuses window with its type and grant dialogs and the statement, on a
// real SQLite file: the dialogs are passed in as functions that drive the
// real dialogs without showing them, the question and the printout display
// as recorders.
#include "tests/common/ExternalTool.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/bonuses/uJubileeForm.h"
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "ui/uAppCodeForm.h"
#include "ui/uPrintReport.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// The text with every kind of space as a plain one (the grid groups thousands
// with the locale's own space).
QString Plain(QString text)
{
    // isSpace also holds for the no-break and narrow no-break spaces that locales put between
    // thousands. The text is taken by value, so the caller's string stays as it was.
    for (QChar& c : text)
        if (c.isSpace())
            c = u' ';
    return text;
}

// Fixture for the bonus windows. The question and the printout are replaced by recorders kept
// here, so a test can see what was asked and shown without a window opening. The type and grant
// editors are left to each test, which mostly drives the real dialog in them.
class BonusesWindows : public TPayrollWindowTest {
protected:
    // Saves a bonus type directly, without the dialog, and returns it with the id it was stored
    // under. The value is given as decimal text and converted by M; passing false at the end makes
    // a type that is not offered for new grants.
    TBonusType SaveType(const QString& name, TBonusPeriod period, TBonusMethod method, const char* value,
                        bool active = true)
    {
        TPayrollBonusRepository bonuses(Payroll.get());
        TBonusType t = NewBonusType(CompanyId);
        t.Name = name;
        t.Period = period;
        t.Method = method;
        t.Value = M(value);
        t.Active = active;
        bonuses.SaveBonusType(t, QStringLiteral("kadry"));
        return t;
    }

    std::unique_ptr<TfrmBonuses> Window(const TPayrollAccess& access)
    {
        auto w = std::make_unique<TfrmBonuses>(nullptr, Payroll.get(), Company, access, Today);
        // Reads Answer when the question is asked and not when the window is made, so a test can
        // switch between Yes and No from one command to the next. The recorders point to the
        // fixture, which therefore has to outlive the window.
        w->Confirm = [this](const QString& q) {
            Questions << q;
            return Answer;
        };
        w->ShowDocument = [this](const TPrintDocument& d) { Shown << d; };
        return w;
    }

    // The text pdftotext reads from the statement written as PDF.
    QString PdfText(const TPrintDocument& doc)
    {
        const QString file = Dir.filePath(QStringLiteral("premie.pdf"));
        TPrintReport report;
        report.Prepare(doc);
        report.ExportToPdf(file);
        const QString shots = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
        // Runs just when the environment variable is set, to keep the PDF for a look by eye. An
        // existing copy is left alone, because QFile::copy does not overwrite.
        if (!shots.isEmpty())
            QFile::copy(file, shots + QStringLiteral("/premie.pdf"));
        // With -layout the tool keeps the columns side by side, and the final dash sends the text
        // to standard output, from where it is read.
        return TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    }

    QStringList Questions;
    // Yes unless a test changes it.
    bool Answer = true;
    QList<TPrintDocument> Shown;
};

TEST_F(BonusesWindows, WindowsAndDialogsRefuseWithoutRepository)
{
    // One row for each window or dialog, created with a null repository. The functions run later,
    // inside the loop, so that an exception is caught next to the row it belongs to.
    const struct {
        const char* Name;
        std::function<void()> Make;
        QString Message;
    } rows[] = {
        {"premie", [&] { TfrmBonuses(nullptr, nullptr, Company, Access, Today); },
         QStringLiteral("Okno premii wymaga repozytorium kadr i płac.")},
        {"rodzaj premii", [&] { TfrmBonusType(nullptr, nullptr, NewBonusType(CompanyId), QString(), true); },
         QStringLiteral("Okno rodzaju premii wymaga repozytorium premii.")},
        {"premia", [&] { TfrmBonusGrant(nullptr, nullptr, Company, NewBonusGrant(CompanyId, 0, 0), QString(), true, false); },
         QStringLiteral("Okno premii wymaga repozytorium premii.")},
        {"nagrody", [&] { TfrmJubilee(nullptr, nullptr, Company, Access, Today); },
         QStringLiteral("Okno nagród jubileuszowych wymaga repozytorium kadr i płac.")},
        {"nagroda", [&] { TfrmJubileeAward(nullptr, nullptr, Company, TJubileeAward(), QString(), true); },
         QStringLiteral("Okno nagrody wymaga repozytorium nagród jubileuszowych.")},
        {"staż", [&] { TfrmSeniority(nullptr, nullptr, CompanyId, Employee, QString(), QString(), true); },
         QStringLiteral("Okno stażu wymaga repozytorium nagród jubileuszowych.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            row.Make();
            // Reached when the constructor accepted the null repository, which would otherwise
            // pass without a sound.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // The exact text is compared, so that an error raised for some other reason does not
            // count as the refusal.
            EXPECT_EQ(e.message(), row.Message);
        }
    }
}

// The whole path: a type through its dialog, a grant through its dialog, the
// grid and the summary, the row stored in the file, and the statement as PDF.
TEST_F(BonusesWindows, TypeAndGrantThroughTheDialogsAndTheStatementAsPdf)
{
    Hire("6000");
    auto w = Window(Access);
    EXPECT_TRUE(w->CanEdit());
    EXPECT_EQ(w->GrantSummary()->text(), QStringLiteral("Brak premii na listach płac 2025 r."));
    // The argument tells a single grant (false) from one for a group (true). No type exists yet,
    // so the command ends with a message before an editor is needed; GrantEditor is not set at
    // this point.
    EXPECT_FALSE(w->AddGrant(false));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Najpierw dodaj rodzaj premii (zakładka „Rodzaje premii”)."));
    EXPECT_TRUE(w->StatusIsError());

    // Does what the window's own editor would do, but on a dialog that is built, filled and saved
    // without being shown. The saved type is handed back through the reference, and the window
    // takes the name for its status and the row to focus from it.
    w->TypeEditor = [&](TBonusType& type) {
        TfrmBonusType d(nullptr, w->Bonuses(), type, Access.UserName, true);
        EXPECT_EQ(d.TitleLabel()->text(), QStringLiteral("Nowy rodzaj premii"));
        // A new type starts as the regulation's monthly amount reduced for sickness.
        EXPECT_EQ(d.PeriodCombo()->currentText(), QStringLiteral("miesięczna"));
        EXPECT_TRUE(d.ReducedCheck()->isChecked());
        // The spaces around the name are deliberate: the status and the grid further down show it
        // trimmed.
        d.NameEdit()->setText(QStringLiteral("  Premia kwartalna "));
        // The enum value serves as the index, so the items of the combo have to stay in the order
        // of the enum. The same goes for the method below.
        d.PeriodCombo()->setCurrentIndex(int(bnpQuarterly));
        d.MethodCombo()->setCurrentIndex(int(bmPercent));
        d.ValueEdit()->SetValue(M("10"));
        SnapPayroll(&d, QStringLiteral("bonus-type"));
        if (!d.Save())
            return false;
        type = d.BonusType();
        return true;
    };
    ASSERT_TRUE(w->AddType());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano rodzaj premii: Premia kwartalna."));
    ASSERT_EQ(w->Types().size(), 1);
    EXPECT_EQ(w->TypeView()->DisplayText(0, 4), QStringLiteral("10% zasadniczego"));
    EXPECT_EQ(w->TypeView()->DisplayText(0, 6), QStringLiteral("ZUS / PIT"));
    EXPECT_EQ(w->SelectedTypeIndex(), 0);

    // Same pattern for a grant. The checks before the first change look at what the dialog
    // proposes by itself for Today, a quarterly type and no person.
    w->GrantEditor = [&](TBonusGrant& grant, bool group) {
        TfrmBonusGrant d(nullptr, w->Bonuses(), Company, grant, Access.UserName, true, group, Today);
        // The person without a contract is not offered.
        EXPECT_EQ(d.Persons().size(), 1);
        // 10 March: the first quarter, paid on the March lists.
        EXPECT_EQ(d.IndexCombo()->currentText(), QStringLiteral("I kwartał"));
        EXPECT_EQ(d.ForFromEdit()->Date(), QDate(2025, 1, 1));
        EXPECT_EQ(d.ForToEdit()->Date(), QDate(2025, 3, 31));
        EXPECT_EQ(d.PayMonthCombo()->currentText(), QStringLiteral("marzec"));
        EXPECT_EQ(d.PayrollCombo()->currentText(), QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"));
        // With no person chosen there is no salary to take 10% of, so the preview gives the rule
        // without an amount.
        EXPECT_EQ(d.PreviewLabel()->text(),
                  QStringLiteral("regulaminowa, kwartalna, 10% wynagrodzenia zasadniczego, zmniejszana za nieobecność "
                                 "chorobową."));
        // Choosing the person adds the amount: 10% of 6000 is 600 a month, and three months of the
        // quarter make 1800.
        d.PersonCombo()->setCurrentIndex(0);
        EXPECT_EQ(d.PreviewLabel()->text(),
                  QStringLiteral("regulaminowa, kwartalna, 10% wynagrodzenia zasadniczego, zmniejszana za nieobecność "
                                 "chorobową. Kwota premii: 1\u00A0800,00 zł (składnik „Premia kwartalna za I kwartał 2025”)."));
        SnapPayroll(&d, QStringLiteral("bonus-grant"));
        if (!d.Save())
            return false;
        EXPECT_EQ(d.SavedCount(), 1);
        // Hands the stored grant back, so that the window can name it in the status and focus its
        // row.
        grant = d.Grant();
        return true;
    };
    ASSERT_TRUE(w->AddGrant(false));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano premię: Kowalska Anna - Premia kwartalna."));
    ASSERT_EQ(w->Grants().size(), 1);
    EXPECT_EQ(w->SelectedGrantIndex(), 0);
    TAppGridView* grid = w->GrantView();
    EXPECT_EQ(grid->DisplayText(0, 3), QStringLiteral("I kwartał 2025"));
    EXPECT_EQ(Plain(grid->DisplayText(0, 7)), QStringLiteral("1 800,00"));
    EXPECT_EQ(grid->DisplayText(0, 8), QStringLiteral("do wypłaty - lista za marzec 2025"));
    EXPECT_EQ(w->GrantSummary()->text(),
              QStringLiteral("Premie na listach płac 2025 r.: 1, razem 1\u00A0800,00 zł (na listach - kwota z listy, "
                             "pozostałe - wyliczona)."));
    // Read back from the file as sqlite3 sees it.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT substr(za_okres_od, 1, 10) || ' ' || substr(za_okres_do, 1, 10) || ' ' "
                                     "|| rok_wyplaty || '/' || miesiac_wyplaty || ' ' || utworzyl FROM premia")),
              QStringLiteral("2025-01-01 2025-03-31 2025/3 kadry"));

    // On a draft list the grid shows the list's amount and state.
    const TPayroll march = List(2025, 3);
    // Puts the employee, and with her the bonus due in March, on the draft list. This happens
    // outside the window, hence the LoadAll that follows.
    Payroll->AddEmployees(march.Id);
    w->LoadAll();
    EXPECT_EQ(grid->DisplayText(0, 8), QStringLiteral("na liście %1 (robocza)").arg(march.Number));
    EXPECT_EQ(Plain(grid->DisplayText(0, 7)), QStringLiteral("1 800,00"));

    w->PrintReport();
    // Asserted because the next line takes the first recorded document.
    ASSERT_EQ(Shown.size(), 1);
    const QString pdf = PdfText(Shown[0]);
    // The texts are looked up one by one, so the position of the columns does not matter. A
    // failure prints the whole extracted text, as the missing piece alone would say little.
    for (const QString& text : {QStringLiteral("Zestawienie premii"), QStringLiteral("Alfa - listy płac 2025 r."),
                                QStringLiteral("Kowalska Anna"), QStringLiteral("Premia kwartalna"),
                                QStringLiteral("I kwartał 2025"), QStringLiteral("03.2025"), QStringLiteral("1 800,00"),
                                QStringLiteral("Razem"), QStringLiteral("na liście %1 (robocza)").arg(march.Number),
                                QStringLiteral("pozostałe - wyliczona z rodzaju premii")})
        EXPECT_TRUE(pdf.contains(text)) << text.toStdString() << "\n" << pdf.toStdString();
    SnapPayroll(w.get(), QStringLiteral("bonuses-window"));
    w->Tabs()->Tabs()->setCurrentIndex(1);
    SnapPayroll(w.get(), QStringLiteral("bonuses-window-types"));
}

// Covers the edges of an empty window: a type that cannot be granted, the range of years and a
// statement without rows.
TEST_F(BonusesWindows, EmptyYearInactiveTypesAndTheYearList)
{
    SaveType(QStringLiteral("Stara premia"), bnpMonthly, bmAmount, "100", false);
    auto w = Window(Access);
    // Every type inactive: nothing to grant.
    EXPECT_FALSE(w->AddGrant(true));
    // The same message as with no types at all: inactive ones do not count here, although the grid
    // still lists them.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Najpierw dodaj rodzaj premii (zakładka „Rodzaje premii”)."));
    EXPECT_EQ(w->TypeView()->DisplayText(0, 7), QStringLiteral("nie"));

    QStringList years;
    for (int i = 0; i < w->YearCombo()->count(); ++i)
        years << w->YearCombo()->itemText(i);
    EXPECT_EQ(years, (QStringList{u"2026"_s, u"2025"_s, u"2024"_s, u"2023"_s, u"2022"_s, u"2021"_s, u"2020"_s}));
    EXPECT_EQ(w->YearCombo()->currentText(), QStringLiteral("2025"));
    // Normally the list runs from next year down to 2020. For a date before 2020 that range makes
    // no sense, so the date's own year is offered and the list is not empty.
    EXPECT_EQ(BonusYearItems(QDate(2018, 6, 1)), QStringList{QStringLiteral("2018")});

    const TPrintDocument doc = w->Report();
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa - listy płac 2025 r."));
    EXPECT_TRUE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 1);
    // An empty statement still has one row saying that there are no bonuses, and it carries no
    // totals.
    ASSERT_EQ(doc.Sections[0].Rows.size(), 1);
    EXPECT_EQ(doc.Sections[0].Rows[0].Cells.value(0), QStringLiteral("brak premii"));
    EXPECT_TRUE(doc.Sections[0].Totals.isEmpty());
}

// The editor runs twice on the same data. The first time it includes a person whose January list
// is approved, and nothing may be saved for the others either; the second time it leaves that
// person out.
TEST_F(BonusesWindows, GroupGrantIsAllOrNothingAndSwitchesTheYear)
{
    Hire("6000");
    const qint32 second = AddEmployee(QStringLiteral("Nowicka"));
    Hire("6000", second);
    const qint32 third = AddEmployee(QStringLiteral("Zielińska"));
    const TEmploymentContract blocked = Hire("6000", third);
    const TPayroll approved = List(2026, 1);
    // The item has to be added before the approval, since an approved list is closed to changes.
    // Just the third person is on it, so she alone blocks the grant.
    Payroll->AddItem(approved.Id, blocked.Id, QStringLiteral("kadry"));
    Payroll->ApprovePayroll(approved.Id, QStringLiteral("ewa"));
    SaveType(QStringLiteral("Premia roczna"), bnpAnnual, bmAmount, "1000");
    auto w = Window(Access);

    QString refusal;
    // Lets the one editor function behave differently in the two runs.
    int attempts = 0;
    w->GrantEditor = [&](TBonusGrant& grant, bool group) {
        EXPECT_TRUE(group);
        TfrmBonusGrant d(nullptr, w->Bonuses(), Company, grant, Access.UserName, true, true, Today);
        EXPECT_EQ(d.TitleLabel()->text(), QStringLiteral("Premia dla grupy pracowników"));
        // A group is picked from a list of people, so the dialog does not create the single person
        // combo at all.
        EXPECT_EQ(d.PersonCombo(), nullptr);
        EXPECT_EQ(d.IndexCombo()->count(), 1);
        EXPECT_EQ(d.ForFromEdit()->Date(), QDate(2025, 1, 1));
        EXPECT_EQ(d.ForToEdit()->Date(), QDate(2025, 12, 31));
        // Nobody is ticked yet, and the dialog refuses by itself.
        EXPECT_FALSE(d.Save());
        EXPECT_EQ(d.StatusText(), QStringLiteral("Zaznacz pracowników, którym przyznajesz premię."));
        // Paid on the January lists of the next year.
        d.PayYearCombo()->setCurrentText(QStringLiteral("2026"));
        d.PayMonthCombo()->setCurrentIndex(0);
        // The approved list is never offered.
        EXPECT_EQ(d.PayrollCombo()->count(), 1);
        for (int i = 0; i < d.Persons().size(); ++i)
            d.SetSelected(i, true);
        if (++attempts == 1) {
            EXPECT_EQ(d.SelectedPersonIds(), (QList<qint32>{Employee, second, third}));
            EXPECT_FALSE(d.Save());
            // Kept for later, because the dialog and its status are gone once the editor returns.
            refusal = d.StatusText();
            return false;
        }
        // Index 2 is the third person, as the order of the selected ids in the first run shows.
        // Two people remain.
        d.SetSelected(2, false);
        SnapPayroll(&d, QStringLiteral("bonus-group"));
        if (!d.Save())
            return false;
        EXPECT_EQ(d.SavedCount(), 2);
        grant = d.Grant();
        // A group save yields several grants, so no single id comes back and the window has none
        // to focus.
        EXPECT_EQ(grant.Id, 0);
        return true;
    };
    EXPECT_FALSE(w->AddGrant(true));
    EXPECT_EQ(refusal, QStringLiteral("Lista płac %1 za styczeń 2026 z pracownikiem jest zatwierdzona - wskaż listę "
                                      "roboczą (np. listę premii) albo cofnij zatwierdzenie.")
                           .arg(approved.Number));
    // Zero rows: the first two people could have been paid, but their grants were not stored
    // either.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM premia")), QStringLiteral("0"));

    ASSERT_TRUE(w->AddGrant(true));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano premie dla zaznaczonych pracowników."));
    // The window showed 2025. It moves to the year of payment, where the new grants are listed,
    // and not to 2025, the year they were earned in.
    EXPECT_EQ(w->YearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(GridColumnTexts(w->GrantView(), 1), (QStringList{u"Kowalska Anna"_s, u"Nowicka Anna"_s}));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM premia WHERE rok_wyplaty = 2026")), QStringLiteral("2"));
}

// The period list depends on the type, and the dates depend on the period. The first part changes
// the type in one dialog and watches both; the second part opens a stored grant whose type has
// since been switched off.
TEST_F(BonusesWindows, GrantDialogFollowsTheTypeAndKeepsAnInactiveOwnType)
{
    Hire("6000");
    const TBonusType monthly = SaveType(QStringLiteral("Miesięczna"), bnpMonthly, bmAmount, "500");
    const TBonusType quarterly = SaveType(QStringLiteral("Kwartalna"), bnpQuarterly, bmAmount, "900");
    const TBonusType yearly = SaveType(QStringLiteral("Roczna"), bnpAnnual, bmAmount, "2000");
    const TBonusType old = SaveType(QStringLiteral("Wycofana"), bnpMonthly, bmAmount, "50", false);
    TPayrollBonusRepository bonuses(Payroll.get());
    TfrmBonusGrant g(nullptr, &bonuses, Company, NewBonusGrant(CompanyId, monthly.Id, Employee), Access.UserName, true,
                     false, Today);
    // The inactive type is not offered for a new grant.
    EXPECT_EQ(g.Types().size(), 3);
    EXPECT_EQ(g.IndexCombo()->currentText(), QStringLiteral("marzec"));
    EXPECT_EQ(g.ForFromEdit()->Date(), QDate(2025, 3, 1));

    // The rows build on each other in one dialog, so their order matters. March is index 2 and
    // stays index 2 as the third quarter, the year has one item and forces index 0, and going back
    // to months then gives January instead of March.
    const struct {
        const char* Name;
        qint32 TypeId;
        int Index;
        QString Item;
        QDate From, To;
    } rows[] = {
        {"kwartał zachowuje pozycję do 3", quarterly.Id, 2, QStringLiteral("III kwartał"), QDate(2025, 7, 1),
         QDate(2025, 9, 30)},
        {"cały rok", yearly.Id, 0, QStringLiteral("cały rok"), QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {"z powrotem miesiąc", monthly.Id, 0, QStringLiteral("styczeń"), QDate(2025, 1, 1), QDate(2025, 1, 31)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Items of the combo match Types() one to one, so the index of the type is the index of
        // the item.
        g.TypeCombo()->setCurrentIndex(TBonusTypeArrayHelper::IndexOf(g.Types(), row.TypeId));
        EXPECT_EQ(g.IndexCombo()->currentIndex(), row.Index);
        EXPECT_EQ(g.IndexCombo()->currentText(), row.Item);
        EXPECT_EQ(g.ForFromEdit()->Date(), row.From);
        EXPECT_EQ(g.ForToEdit()->Date(), row.To);
    }
    // An inactive type stays selected in a grant of its own.
    TBonusGrant stored = NewBonusGrant(CompanyId, old.Id, Employee);
    stored.ForFrom = QDate(2025, 2, 1);
    stored.ForTo = QDate(2025, 2, 28);
    stored.PayYear = 2025;
    stored.PayMonth = 3;
    bonuses.SaveBonusGrant(stored, QStringLiteral("kadry"));
    TfrmBonusGrant own(nullptr, &bonuses, Company, stored, Access.UserName, true, false, Today);
    // The three active types and the grant's own inactive one. Without it the combo could not show
    // what is stored, and saving might change the type.
    EXPECT_EQ(own.Types().size(), 4);
    ASSERT_NE(own.SelectedType(), nullptr);
    EXPECT_EQ(own.SelectedType()->Id, old.Id);
    EXPECT_EQ(own.ForFromEdit()->Date(), QDate(2025, 2, 1));
    EXPECT_EQ(own.TitleLabel()->text(), QStringLiteral("Premia"));
    // A draft list of the month is offered after the first item.
    const TPayroll march = List(2025, 3, QDate(2025, 3, 28));
    // The list was created after the dialog had read the lists of March. Setting March again would
    // change nothing, so the month goes to February and back to make the dialog read them anew.
    own.PayMonthCombo()->setCurrentIndex(1);
    own.PayMonthCombo()->setCurrentIndex(2);
    ASSERT_EQ(own.PayrollCombo()->count(), 2);
    // Just the beginning is compared: the number, followed by the date of payment.
    EXPECT_TRUE(own.PayrollCombo()->itemText(1).startsWith(march.Number + QStringLiteral(" (wypłata ")));
    own.PayrollCombo()->setCurrentIndex(1);
    // ReadGrant collects the values of the controls without saving. Index 1 has to lead to the id
    // of the list and not to its position.
    EXPECT_EQ(own.ReadGrant().PayrollId, march.Id);
}

// Deletion is refused for as long as something depends on the record: a type with grants, a grant
// on an approved list. The test then removes the obstacles in the order that works, first the
// approval, then the grant, then the type.
TEST_F(BonusesWindows, DeletingAndTheRefusals)
{
    Hire("6000");
    const TBonusType type = SaveType(QStringLiteral("Premia"), bnpMonthly, bmAmount, "300");
    TPayrollBonusRepository bonuses(Payroll.get());
    TBonusGrant grant = NewBonusGrant(CompanyId, type.Id, Employee);
    grant.ForFrom = QDate(2025, 3, 1);
    grant.ForTo = QDate(2025, 3, 31);
    grant.PayYear = 2025;
    grant.PayMonth = 3;
    bonuses.SaveBonusGrant(grant, QStringLiteral("kadry"));
    auto w = Window(Access);
    LocateGridValue(w->TypeView(), type.Id, 0);
    // The question is answered Yes and the refusal follows it, so the message comes from the
    // attempt to delete and not from the user.
    EXPECT_FALSE(w->DeleteType());
    EXPECT_EQ(Questions.value(0), QStringLiteral("Usunąć rodzaj premii: Premia?"));
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Rodzaj premii „Premia” ma przyznane premie - usuń je albo oznacz rodzaj jako nieaktywny."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Types().size(), 1);

    // On an approved list the grant stays.
    const TPayroll march = List(2025, 3);
    Payroll->AddEmployees(march.Id);
    Payroll->ApprovePayroll(march.Id, QStringLiteral("ewa"));
    // Adding and approving went past the window, so it is reloaded before the grant is looked up.
    w->LoadAll();
    ASSERT_TRUE(LocateGridValue(w->GrantView(), grant.Id, 0));
    EXPECT_FALSE(w->DeleteGrant());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Premia jest na zatwierdzonej liście płac %1 - najpierw cofnij "
                                              "zatwierdzenie listy.")
                                   .arg(march.Number));
    EXPECT_EQ(w->Grants().size(), 1);

    // The window is not reloaded after this. The deletion below succeeds all the same, so it goes
    // by the present state of the list and not by what the grid last showed.
    Payroll->UnapprovePayroll(march.Id, QStringLiteral("ewa"));
    Answer = false;
    EXPECT_FALSE(w->DeleteGrant());
    EXPECT_EQ(Questions.last(), QStringLiteral("Usunąć premię: Kowalska Anna - Premia?"));
    Answer = true;
    EXPECT_TRUE(w->DeleteGrant());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto premię."));
    EXPECT_TRUE(w->Grants().isEmpty());
    EXPECT_FALSE(w->EditGrant());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz premię na liście."));
    // Focuses the type again, since the deletion of the grant may have reloaded the grid. With no
    // grant left, the type can go.
    LocateGridValue(w->TypeView(), type.Id, 0);
    EXPECT_TRUE(w->DeleteType());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto rodzaj premii."));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM premia_rodzaj")), QStringLiteral("0"));
}

TEST_F(BonusesWindows, ReadOnlyUserSeesButNeitherPrintsNorChanges)
{
    Hire("6000");
    const TBonusType type = SaveType(QStringLiteral("Premia"), bnpMonthly, bmAmount, "300");
    TPayrollBonusRepository bonuses(Payroll.get());
    TBonusGrant grant = NewBonusGrant(CompanyId, type.Id, Employee);
    grant.ForFrom = QDate(2025, 3, 1);
    grant.ForTo = QDate(2025, 3, 31);
    grant.PayYear = 2025;
    grant.PayMonth = 3;
    // Saved through the repository, because the window of this user cannot add one.
    bonuses.SaveBonusGrant(grant, QStringLiteral("kadry"));

    auto w = Window(ReadOnly);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(w->StatusIsError());
    // A row is focused in both grids, so the delete buttons are disabled for want of the right and
    // not for want of a selection.
    LocateGridValue(w->GrantView(), grant.Id, 0);
    LocateGridValue(w->TypeView(), type.Id, 0);
    for (QPushButton* b : {w->GrantButton(), w->GroupButton(), w->DeleteGrantButton(), w->AddTypeButton(),
                           w->DeleteTypeButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The edit buttons stay enabled because they are also the way to look at a record; the dialog
    // then opens without the possibility to save.
    EXPECT_TRUE(w->EditGrantButton()->isEnabled());
    EXPECT_TRUE(w->EditTypeButton()->isEnabled());
    EXPECT_FALSE(w->AddGrant(false));
    EXPECT_FALSE(w->DeleteGrant());
    // The right is checked before the question, so the user is not asked about something that
    // cannot be done.
    EXPECT_TRUE(Questions.isEmpty());

    // The dialogs open read-only: only "Zamknij", and no save.
    bool opened = false;
    // The false after the user name opens the dialog for viewing. The editor returns false, as it
    // would after Zamknij, so the window sees no change.
    w->GrantEditor = [&](TBonusGrant& g, bool group) {
        TfrmBonusGrant d(nullptr, w->Bonuses(), Company, g, ReadOnly.UserName, false, group, Today);
        opened = true;
        EXPECT_EQ(d.StatusText(), QStringLiteral("Tylko podgląd."));
        EXPECT_FALSE(d.TypeCombo()->isEnabled());
        EXPECT_FALSE(d.AmountEdit()->isEnabled());
        QStringList footer;
        // findChildren also finds buttons inside other controls, so just the three captions of the
        // footer are collected. One entry means that neither Zapisz nor Anuluj was created.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (QStringList{u"Zapisz"_s, u"Anuluj"_s, u"Zamknij"_s}.contains(b->text()))
                footer << b->text();
        EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
        EXPECT_FALSE(d.Save());
        return false;
    };
    EXPECT_FALSE(w->EditGrant());
    // EditGrant returns false for a refusal as well as for a closed dialog; the flag proves that
    // the dialog was really opened.
    EXPECT_TRUE(opened);
    TfrmBonusType t(nullptr, w->Bonuses(), type, ReadOnly.UserName, false);
    EXPECT_FALSE(t.NameEdit()->isEnabled());
    // Save is called directly to show that the dialog refuses by itself and does not rely on the
    // missing button.
    EXPECT_FALSE(t.Save());
    // The statement names the employees and their pay: the view right alone
    // does not print it.
    w->PrintReport();
    EXPECT_EQ(Shown.size(), 0);
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Zestawienie premii zawiera dane osobowe")))
        << w->StatusText().toStdString();
    SnapPayroll(w.get(), QStringLiteral("bonuses-readonly"));
}

}  // namespace
