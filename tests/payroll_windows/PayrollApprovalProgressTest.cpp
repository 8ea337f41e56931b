// Approving a list from the lists window: the hourglass and the progress
// window with the persons done while the approval runs, repainted as it
// goes; "Przerwij" in it rolls the approval back whole.
#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "payroll/windows/uPayrollsForm.h"
#include "base/uLongWork.h"
#include "ui/uAppProgress.h"

#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

// What the progress window showed each time the work let events through.
struct TSeen {
    QStringList Counts;
    QList<int> Bars;
    bool Modal = true;
    bool Hourglass = true;
    bool Painted = false;
};

// The progress window, when one is shown.
QWidget* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmAppProgress") && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

class TPayrollApprovalProgressTest : public TPayrollWindowTest {
protected:
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        TAppProgress::SetShowAfter(0);
        for (int n = 0; n < Persons; ++n)
            Hire("6000", n == 0 ? Employee : AddEmployee(QStringLiteral("Pracownik%1").arg(n)));
        January = List(2025, 1);
        Payroll->AddEmployees(January.Id);
    }
    void TearDown() override
    {
        TAppProgress::SetShowAfter(400);
        TPayrollWindowTest::TearDown();
    }

    // Clicks "Zatwierdź" in the window; `onShown` runs once on the progress
    // window while the approval runs.
    TSeen ClickApprove(TfrmPayrolls& window, const std::function<void(QWidget*)>& onShown = {})
    {
        TSeen seen;
        bool told = false;
        // Looked at where the work lets events through: the program's timers
        // (and a test's) wait until the work has ended.
        TAppProgress::SetPumpHook([&](QDialog*) {
            QWidget* progress = ProgressWindow();
            if (!progress)
                return;
            seen.Counts << progress->findChild<QLabel*>(QStringLiteral("lblProgressCount"))->text();
            seen.Bars << progress->findChild<QProgressBar*>(QStringLiteral("pbProgress"))->value();
            seen.Modal = seen.Modal && progress->isModal();
            seen.Hourglass =
                seen.Hourglass && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            seen.Painted = seen.Painted || !progress->grab().isNull();
            if (onShown && !told) {
                told = true;
                onShown(progress);
            }
        });
        const auto unhook = qScopeGuard([] { TAppProgress::SetPumpHook({}); });
        QTest::mouseClick(window.ApproveButton(), Qt::LeftButton);
        return seen;
    }

    static constexpr int Persons = 4;
    TPayroll January;
};

TEST_F(TPayrollApprovalProgressTest, ApprovalShowsThePersonsDoneAndEndsAtAll)
{
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    window.show();
    ASSERT_TRUE(window.SelectPayroll(January.Id));
    const TSeen seen = ClickApprove(window);

    ASSERT_FALSE(seen.Counts.isEmpty()) << "no progress window while the approval ran";
    EXPECT_EQ(seen.Counts.last(), QStringLiteral("Pracownicy: 4 z 4."));
    for (const QString& count : seen.Counts)
        EXPECT_TRUE(count.startsWith(QStringLiteral("Pracownicy: ")) && count.endsWith(QStringLiteral(" z 4.")))
            << count.toStdString();
    EXPECT_TRUE(std::is_sorted(seen.Bars.begin(), seen.Bars.end()));
    EXPECT_EQ(seen.Bars.last(), Persons);
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(seen.Hourglass);
    EXPECT_TRUE(seen.Painted);

    EXPECT_EQ(window.StatusText(), QStringLiteral("Zatwierdzono listę płac LP/1/2025."));
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Status, prsApproved);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The repository tells nobody once the command is done.
    EXPECT_FALSE(Payroll->Progress());
}

TEST_F(TPayrollApprovalProgressTest, StoppedInTheProgressWindowTheApprovalLeavesTheFileAsItWas)
{
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    window.show();
    ASSERT_TRUE(window.SelectPayroll(January.Id));
    const QString before = Sqlite3(QStringLiteral(".dump"));
    const TSeen seen = ClickApprove(window, [](QWidget* progress) {
        QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("btnProgressStop")), Qt::LeftButton);
    });

    ASSERT_FALSE(seen.Counts.isEmpty());
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Przerwano zatwierdzanie listy płac LP/1/2025 - lista pozostała bez zmian."));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Status, prsDraft);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TPayrollApprovalProgressTest, AProgramTimerThatWritesRunsAfterTheStoppedApprovalHasRolledBack)
{
    // The session watch and the message check are timers that write; one
    // that ran inside the approval would write into its transaction and
    // lose its rows with the rollback.
    Db->ExecSQL(QStringLiteral("CREATE TABLE znacznik_zegara (przebieg INTEGER NOT NULL)"));
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    window.show();
    ASSERT_TRUE(window.SelectPayroll(January.Id));
    int fired = 0;
    bool approving = false;
    QStringList firedWhile;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++fired;
        if (approving)
            firedWhile << QStringLiteral("przebieg %1 w trakcie zatwierdzania").arg(fired);
        Db->ExecSQL(QStringLiteral("INSERT INTO znacznik_zegara (przebieg) VALUES (:n)"), {{QStringLiteral("n"), fired}});
    });
    watch.start(100);
    int passes = 0;
    TAppProgress::SetPumpHook([&](QDialog* progress) {
        approving = true;
        // The work outlasts the timer's interval twice over, then the
        // clerk stops it.
        if (++passes < 3) {
            QThread::msleep(220);
            return;
        }
        if (progress)
            QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("btnProgressStop")), Qt::LeftButton);
    });
    const auto unhook = qScopeGuard([] { TAppProgress::SetPumpHook({}); });
    QTest::mouseClick(window.ApproveButton(), Qt::LeftButton);
    approving = false;
    ASSERT_GE(passes, 3) << "the approval ended before it was stopped";
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Przerwano zatwierdzanie listy płac LP/1/2025 - lista pozostała bez zmian."));
    // The held timer runs once the event loop has the program back.
    while (fired == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.stop();
    EXPECT_EQ(firedWhile, QStringList());
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM znacznik_zegara")).trimmed(), QString::number(fired));
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Status, prsDraft);
}

// A background task's result that writes, posted to the window thread in
// each of the ways the program posts (a zero-time single shot, a queued
// call, a queued call from a pool thread) before "Zatwierdź": it runs after
// the approval, stopped and rolled back, and its rows stay.
TEST_F(TPayrollApprovalProgressTest, PostedWritersRunAfterTheStoppedApprovalHasRolledBack)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE wynik_zadania (rodzaj VARCHAR(40) NOT NULL)"));
    TfrmPayrolls window(nullptr, Payroll.get(), Company, Access, Today);
    window.show();
    ASSERT_TRUE(window.SelectPayroll(January.Id));
    QStringList ranWhile;
    int ran = 0;
    const auto writer = [&](const QString& kind) {
        return [&, kind] {
            AfterLongWork([&, kind] {
                ++ran;
                // Inside the approval its transaction is open on the connection.
                if (Db->InTransaction())
                    ranWhile << kind;
                Db->ExecSQL(QStringLiteral("INSERT INTO wynik_zadania (rodzaj) VALUES (:r)"), {{QStringLiteral("r"), kind}});
            });
        };
    };
    QTimer::singleShot(0, &window, writer(QStringLiteral("single shot")));
    QMetaObject::invokeMethod(&window, writer(QStringLiteral("queued")), Qt::QueuedConnection);
    const std::function<void()> fromPool = writer(QStringLiteral("pool"));
    QThreadPool::globalInstance()->start([&] { QMetaObject::invokeMethod(qApp, fromPool, Qt::QueuedConnection); });
    QThreadPool::globalInstance()->waitForDone();

    EXPECT_EQ(ran, 0);
    TAppProgress::SetPumpHook([&](QDialog* progress) {
        if (progress)
            QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("btnProgressStop")), Qt::LeftButton);
    });
    const auto unhook = qScopeGuard([] { TAppProgress::SetPumpHook({}); });
    QTest::mouseClick(window.ApproveButton(), Qt::LeftButton);
    EXPECT_EQ(window.StatusText(),
              QStringLiteral("Przerwano zatwierdzanie listy płac LP/1/2025 - lista pozostała bez zmian."));
    while (ran < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ranWhile, QStringList());
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT rodzaj FROM wynik_zadania ORDER BY rowid")).trimmed(),
              QStringLiteral("single shot\nqueued\npool"));
    EXPECT_EQ(window.Items()[window.SelectedIndex()].Status, prsDraft);
}
