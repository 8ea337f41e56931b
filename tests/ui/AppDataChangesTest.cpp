// The notice of data the program changed: who hears it and who does not,
// when, and how often.
#include "ui/uAppDataChanges.h"

#include "base/uException.h"
#include "tests/common/DataChangesDelivery.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppProgress.h"

#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(AppDataChanges, ListenersOfTheKindHearItExceptTheSenderAndTheDestroyed)
{
    // Plain objects are enough here: a listener is known by its address and stops listening when
    // it is destroyed.
    QObject lists, ppk, bills;
    auto closed = std::make_unique<QObject>();
    QStringList heard;
    // A copy, so it can be examined after the handler has returned.
    TAppDataChange last;
    AddDataChangeListener(&lists, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("lists"); });
    AddDataChangeListener(&ppk, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("ppk (old)"); });
    // The same object and the same kind again: this handler takes the place of the one above, so
    // "ppk (old)" is not heard.
    AddDataChangeListener(&ppk, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("ppk"); });
    AddDataChangeListener(&bills, TAppDataKind::adkBills, [&](const TAppDataChange& c) {
        heard << QStringLiteral("bills");
        last = c;
    });
    AddDataChangeListener(closed.get(), TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("closed"); });
    // Destroyed before any notice, so its handler must be dropped together with it.
    closed.reset();

    // The second argument names the sender, which already knows what it wrote and is left out. Of
    // the listeners to payrolls only ppk remains.
    NotifyDataChanged(TAppDataKind::adkPayrolls, &lists);

    // A notice only queues the change, so the test has to force delivery before it looks at the
    // result.
    DeliverPendingDataChanges();
    EXPECT_EQ(heard, QStringList{QStringLiteral("ppk")});
    heard.clear();
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    // Without a sender both hear it, in the order they registered.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("lists"), QStringLiteral("ppk")}));
    heard.clear();
    NotifyDataChanged({TAppDataKind::adkBills, 7, QDate(2025, 5, 31)});
    DeliverPendingDataChanges();
    EXPECT_EQ(heard, QStringList{QStringLiteral("bills")});
    EXPECT_EQ(last.Id, 7);
    EXPECT_EQ(last.Date, QDate(2025, 5, 31));
    heard.clear();
    // A kind nobody listens to is delivered to no one and causes no error.
    NotifyDataChanged(TAppDataKind::adkAbsences);
    DeliverPendingDataChanges();
    EXPECT_TRUE(heard.isEmpty());
}

TEST(AppDataChanges, AWriteOfSeveralKindsReachesEachListenerOnceAndAReplacedHandlerKeepsTheOtherKinds)
{
    QObject declarations, deductions, bills;
    QStringList heard;
    AddDataChangeListener(&declarations,
                          {TAppDataKind::adkPayrolls, TAppDataKind::adkBills, TAppDataKind::adkPayer},
                          [&](const TAppDataChange&) { heard << QStringLiteral("declarations"); });
    AddDataChangeListener(&deductions, TAppDataKind::adkDeductions,
                          [&](const TAppDataChange&) { heard << QStringLiteral("deductions"); });
    // A different kind for the same object adds a second handler and leaves the first one alone.
    AddDataChangeListener(&deductions, TAppDataKind::adkPayrolls,
                          [&](const TAppDataChange&) { heard << QStringLiteral("deductions: lists"); });
    // Bills replace only the bills handler of the declarations window.
    AddDataChangeListener(&declarations, TAppDataKind::adkBills,
                          [&](const TAppDataChange&) { heard << QStringLiteral("declarations: bills"); });

    // A bonus grant recalculates draft lists: one notice of two kinds.
    NotifyDataChanged({TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls}, &bills);
    DeliverPendingDataChanges();
    // Declarations listens to payrolls and not to bonuses, and hears the pair once. The sender
    // listens to nothing, so naming it leaves no one out.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions: lists")}));
    heard.clear();

    NotifyDataChanged({TAppDataKind::adkDeductions, TAppDataKind::adkPayrolls});

    DeliverPendingDataChanges();
    // Both kinds concern the deductions window, each through its own handler, so both handlers
    // run.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions"),
                                  QStringLiteral("deductions: lists")}));
    heard.clear();

    // The fourth field adds kinds to the main one, and Kinds gives them together.
    TAppDataChange bill{TAppDataKind::adkBills, 3, QDate(2025, 4, 10), TAppDataKind::adkPayrolls};
    EXPECT_TRUE(bill.Kinds().Has(TAppDataKind::adkBills));
    EXPECT_TRUE(bill.Kinds().Has(TAppDataKind::adkPayrolls));
    EXPECT_FALSE(bill.Kinds().Has(TAppDataKind::adkTransfers));
    NotifyDataChanged(bill);
    DeliverPendingDataChanges();
    // Declarations appears twice because its kinds now belong to two handlers: payrolls to the
    // first, bills to the one that replaced it.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("deductions: lists"),
                                  QStringLiteral("declarations: bills")}));
    heard.clear();

    NotifyDataChanged(TAppDataKind::adkPayer);

    DeliverPendingDataChanges();
    // The first handler lost only bills, so the payer's data still reaches it.
    EXPECT_EQ(heard, QStringList{QStringLiteral("declarations")});
}

TEST(AppDataChanges, AHandlerThatClosesAnotherListenerKeepsItFromBeingCalled)
{
    auto first = std::make_unique<QObject>();
    // Held by pointers so that a handler can destroy the other listener in the middle of a
    // delivery.
    auto second = std::make_unique<QObject>();
    QStringList heard;
    AddDataChangeListener(first.get(), TAppDataKind::adkTransfers, [&](const TAppDataChange&) {
        heard << QStringLiteral("first");
        // At this moment second is still due to be called in the same round, so delivery has to
        // check that a listener is alive just before calling it, not only when the round starts.
        second.reset();
    });
    AddDataChangeListener(second.get(), TAppDataKind::adkTransfers,
                          [&](const TAppDataChange&) { heard << QStringLiteral("second"); });
    NotifyDataChanged(TAppDataKind::adkTransfers);
    DeliverPendingDataChanges();
    EXPECT_EQ(heard, QStringList{QStringLiteral("first")});
}

TEST(AppDataChanges, TheNoticeReachesTheListenersAfterTheWritingCommandHasReturnedAndOnceForAllItsNotices)
{
    QObject lists, bills;
    QList<TAppDataChange> heardByLists, heardByBills;
    AddDataChangeListener(&lists, {TAppDataKind::adkPayrolls, TAppDataKind::adkBonuses},
                          [&](const TAppDataChange& c) { heardByLists << c; });
    AddDataChangeListener(&bills, {TAppDataKind::adkBills, TAppDataKind::adkPayrolls},
                          [&](const TAppDataChange& c) { heardByBills << c; });

    // One command: a bonus grant recalculating lists, then the lists again.
    NotifyDataChanged({TAppDataKind::adkBonuses, 5});
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    // The writer's call returns before any listener runs, so a listener cannot read data in the
    // middle of the command.
    EXPECT_TRUE(heardByLists.isEmpty()) << "heard inside the writer's call";
    EXPECT_TRUE(DataChangesPending());
    // The event loop delivers by itself; the helper used in other tests only saves waiting for it.
    QCoreApplication::processEvents();
    // The test stops here on a wrong count, as the next lines index the list.
    ASSERT_EQ(heardByLists.size(), 1);
    EXPECT_TRUE(heardByLists[0].Kinds().Has(TAppDataKind::adkBonuses));
    EXPECT_TRUE(heardByLists[0].Kinds().Has(TAppDataKind::adkPayrolls));
    // Record 5 came with one notice and no record with the other, so naming 5 would hide part of
    // the change.
    EXPECT_EQ(heardByLists[0].Id, 0) << "two notices, one of them of no record: no record named";
    ASSERT_EQ(heardByBills.size(), 1);
    EXPECT_FALSE(DataChangesPending());
    // A second turn of the loop shows that delivery was not queued once for each notice.
    QCoreApplication::processEvents();
    EXPECT_EQ(heardByLists.size(), 1);

    // The same bill twice, with a recalculation: the bill is still named.
    heardByBills.clear();
    NotifyDataChanged({TAppDataKind::adkBills, 3, QDate(2025, 4, 10)});
    NotifyDataChanged({TAppDataKind::adkBills, 3, QDate(2025, 4, 10), TAppDataKind::adkPayrolls});
    DeliverPendingDataChanges();
    ASSERT_EQ(heardByBills.size(), 1);
    // Both notices name bill 3 with the same date, so the record survives the merge while the
    // kinds add up.
    EXPECT_EQ(heardByBills[0].Id, 3);
    EXPECT_EQ(heardByBills[0].Date, QDate(2025, 4, 10));
    EXPECT_TRUE(heardByBills[0].Kinds().Has(TAppDataKind::adkPayrolls));
    // Two bills: the window reads its list whole.
    heardByBills.clear();
    NotifyDataChanged({TAppDataKind::adkBills, 3, QDate(2025, 4, 10)});
    NotifyDataChanged({TAppDataKind::adkBills, 4, QDate(2025, 4, 10)});
    DeliverPendingDataChanges();
    ASSERT_EQ(heardByBills.size(), 1);
    EXPECT_EQ(heardByBills[0].Id, 0);
    // The date is dropped along with the record, although both bills had the same one.
    EXPECT_FALSE(heardByBills[0].Date.isValid());
}

TEST(AppDataChanges, AHiddenWindowOrTabReadsItsDataWhenItIsShownAndOnlyThen)
{
    QWidget lists;
    QTabWidget declarations;
    auto* zus = new QWidget;
    auto* payments = new QWidget;
    // Added first, so this tab is in front and payments starts out hidden behind it.
    declarations.addTab(zus, QStringLiteral("ZUS"));
    declarations.addTab(payments, QStringLiteral("Płatności"));
    int listsRead = 0, paymentsRead = 0;
    AddDataChangeListener(&lists, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) { ++listsRead; });
    // The tab says which part of it must be seen to read.
    AddDataChangeListener(
        payments, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) { ++paymentsRead; }, payments);
    // Only the tabbed window is shown; lists stays hidden until later.
    declarations.show();
    declarations.setCurrentIndex(0);

    NotifyDataChanged(TAppDataKind::adkPayrolls);
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_EQ(listsRead, 0) << "a window not shown read its data";
    EXPECT_EQ(paymentsRead, 0) << "a tab behind another read its data";
    // Held back is not lost: the change stays pending until both hidden listeners have read it.
    EXPECT_TRUE(DataChangesPending());

    // Shown: read once, before it paints, whatever number of notices it missed.
    lists.show();
    // Checked straight after show with no event processing in between, so the reading happens
    // inside the call.
    EXPECT_EQ(listsRead, 1);
    declarations.setCurrentIndex(1);
    // Bringing the tab to the front counts as showing it, although its window was visible all
    // along.
    EXPECT_EQ(paymentsRead, 1);
    EXPECT_FALSE(DataChangesPending());
    // Shown again with nothing new: nothing is read.
    declarations.setCurrentIndex(0);
    declarations.setCurrentIndex(1);
    // Hiding and showing again must not repeat a reading that has already caught up.
    lists.hide();
    lists.show();
    EXPECT_EQ(listsRead, 1);
    EXPECT_EQ(paymentsRead, 1);

    // A visible one reads at the delivery.
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    // Lists is on screen and payments is the front tab, so neither has to wait.
    EXPECT_EQ(listsRead, 2);
    EXPECT_EQ(paymentsRead, 2);
}

TEST(AppDataChanges, AListenerThatFailsSaysSoInItsOwnWindowAndTheOthersHearTheNotice)
{
    // A real form, because the failure is reported in the listener's own status line.
    TAppCodeForm declarations(nullptr, QStringLiteral("ZUS i PIT płatnika"));
    QObject bills;
    // A hidden window would put its reading off and the handler would not run at the delivery.
    declarations.show();
    QStringList heard;
    AddDataChangeListener(&declarations, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) {
        heard << QStringLiteral("declarations");
        // Thrown from the first of two listeners, so the second is heard only if delivery catches
        // the exception and goes on.
        throw Exception(QStringLiteral("database is locked"));
    });
    AddDataChangeListener(&bills, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) { heard << QStringLiteral("bills"); });

    EXPECT_NO_THROW(NotifyDataChanged(TAppDataKind::adkPayrolls));
    EXPECT_NO_THROW(DeliverPendingDataChanges());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("declarations"), QStringLiteral("bills")}));
    EXPECT_TRUE(declarations.StatusIsError());
    // The message of the exception stands between a fixed introduction and the advice to reopen
    // the window.
    EXPECT_EQ(declarations.StatusText(), QStringLiteral("Nie odczytano zmian zapisanych w innym oknie: database is "
                                                        "locked Zamknij to okno i otwórz je ponownie."));
}

TEST(AppDataChanges, NothingIsDeliveredWhileALongWriteIsOpen)
{
    QObject lists;
    int read = 0;
    AddDataChangeListener(&lists, TAppDataKind::adkPayrolls, [&](const TAppDataChange&) { ++read; });
    {
        // While this object lives a long write counts as open. Neither the event loop nor a direct
        // call for delivery gets through, because the write may still be rolled back and listeners
        // would have read data that never was.
        TAppProgress progress(nullptr, QStringLiteral("Zatwierdzanie listy płac LP/1/2025"), true);
        NotifyDataChanged(TAppDataKind::adkPayrolls);
        progress.Step(1, 2);
        QCoreApplication::processEvents();
        DeliverPendingDataChanges();
        EXPECT_EQ(read, 0) << "a listener read in the middle of a write that may still roll back";
    }
    // Leaving the block ended the progress and released the notice, which arrives once although
    // delivery was attempted several times.
    QCoreApplication::processEvents();
    EXPECT_EQ(read, 1);
}

namespace {
// Builds a payrolls notice that names its persons, one list and one month. All three sets are
// filled in, because a set that names nothing stands for any key and would make the notice wide.
TAppDataChange ItemsOf(std::initializer_list<qint32> persons, qint32 list, const QDate& month)
{
    TAppDataChange c(TAppDataKind::adkPayrolls);
    c.Persons = TAppDataIds::Of(persons);
    c.Payrolls = TAppDataIds::Of({list});
    c.Months = TAppDataMonths::Of({month});
    return c;
}
}  // namespace

TEST(AppDataChanges, TheNoticeCarriesTheChangedKeysAndAHiddenWindowGathersThemUntilTheyOverflowOrAWideNoticeComes)
{
    // Both listen to the same kind; only visible is shown, so one hears each delivery and the
    // other gathers what it missed.
    QWidget visible, hidden;
    QList<TAppDataChange> seen, caughtUp;
    AddDataChangeListener(&visible, TAppDataKind::adkPayrolls, [&](const TAppDataChange& c) { seen << c; });
    AddDataChangeListener(&hidden, TAppDataKind::adkPayrolls, [&](const TAppDataChange& c) { caughtUp << c; });
    visible.show();
    const QDate may(2026, 5, 1), june(2026, 6, 1);

    // One command's two notices reach the visible window as one, with the keys of both.
    NotifyDataChanged(ItemsOf({7}, 40, may));
    NotifyDataChanged(ItemsOf({9}, 41, june));
    DeliverPendingDataChanges();
    ASSERT_EQ(seen.size(), 1);
    // Merging joins each set of keys on its own: persons 7 and 9, lists 40 and 41, both months.
    // Which person belonged to which list is no longer known.
    EXPECT_EQ(seen[0].Persons.Keys(), (QSet<qint32>{7, 9}));
    EXPECT_EQ(seen[0].Payrolls.Keys(), (QSet<qint32>{40, 41}));
    EXPECT_EQ(seen[0].Months.Keys(), (QSet<QDate>{may, june}));
    EXPECT_FALSE(seen[0].IsWide());
    EXPECT_TRUE(seen[0].Persons.Has(9));
    EXPECT_FALSE(seen[0].Persons.Has(8));

    // The hidden window kept both too, and reads them once when shown.
    hidden.show();
    // Read inside show, from what was gathered while the window was hidden.
    ASSERT_EQ(caughtUp.size(), 1);
    EXPECT_EQ(caughtUp[0].Persons.Keys(), (QSet<qint32>{7, 9}));
    // Hidden again, so that the next notices gather from an empty start.
    hidden.hide();

    // A notice of a kind naming no keys makes what the hidden window missed wide.
    NotifyDataChanged(ItemsOf({7}, 40, may));
    // Names no keys, so it stands for any person, and merging it with person 7 must give any
    // person rather than 7 alone.
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    hidden.show();
    ASSERT_EQ(caughtUp.size(), 2);
    EXPECT_TRUE(caughtUp[1].IsWide());
    EXPECT_TRUE(caughtUp[1].Persons.IsAny());
    // A number that was never sent is matched as well, so a window asking about its own person is
    // not told that nothing changed.
    EXPECT_TRUE(caughtUp[1].Persons.Has(12345));
    hidden.hide();

    // More persons than a window follows one by one: any person, the lists still named.
    for (qint32 person = 1; person <= TAppDataIds::Limit + 1; ++person)
        NotifyDataChanged(ItemsOf({person}, 40, may));
    // Limit + 1 different persons were sent, each with list 40 and May. Only the persons overflow
    // and turn into any; the repeated list and month remain sets of one key, so overflow is judged
    // for each set separately.
    DeliverPendingDataChanges();
    hidden.show();
    ASSERT_EQ(caughtUp.size(), 3);
    EXPECT_TRUE(caughtUp[2].Persons.IsAny());
    EXPECT_EQ(caughtUp[2].Payrolls.Keys(), QSet<qint32>{40});
    EXPECT_EQ(caughtUp[2].Months.Keys(), QSet<QDate>{may});

    // A notice made the old way names no key.
    EXPECT_TRUE(TAppDataChange(TAppDataKind::adkBills, 7, may).IsWide());
}
