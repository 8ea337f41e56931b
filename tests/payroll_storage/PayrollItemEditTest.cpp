// Filling a draft list and editing its items: the employees of the month,
// one contract, the entered inputs with the manual-hours decision, two clerks
// editing one item, deletion and the warnings beside an item.
#include "tests/payroll_storage/PayrollItemsFixture.h"

using PayrollItemEdit = TPayrollItemsTest;

// March is probed at both edges: one contract was already running, one ended on 28 February, the
// day before the month begins, and one starts on 31 March, its last day. A single shared day puts
// a contract on the list; having none keeps it off.
TEST_F(PayrollItemEdit, EmployeesOfTheMonthAreAddedOnce)
{
    const qint32 ended = AddEmployee(QStringLiteral("Ended"));
    const qint32 lastDay = AddEmployee(QStringLiteral("LastDay"));
    const TEmploymentContract whole = Hire("6000");
    TEmploymentContract endedBefore = MakeContract(QStringLiteral("UP/1/2024"), QDate(2024, 1, 1), 5000, ended);
    endedBefore.Kind = ekFixedTerm;
    endedBefore.EndDate = QDate(2025, 2, 28);
    Payroll->SaveContract(endedBefore, QStringLiteral("kadry"));
    TEmploymentContract startsLastDay = MakeContract(QStringLiteral("UP/2/2025"), QDate(2025, 3, 31), 5000, lastDay);
    Payroll->SaveContract(startsLastDay, QStringLiteral("kadry"));

    const TPayroll march = List(2025, 3);
    // The result counts the items added by this call, not those on the list: 2 the first time,
    // then 0, because contracts that already have an item are skipped without an error.
    EXPECT_EQ(Payroll->AddEmployees(march.Id), 2);
    EXPECT_EQ(Payroll->AddEmployees(march.Id), 0);
    QList<qint32> contracts;
    for (const TPayrollItem& i : Payroll->GetItems(march.Id))
        contracts << i.ContractId;
    // Sorting frees the comparison from the order GetItems returns. The expected ids are ascending
    // because the running contract was saved before the one starting on the last day.
    std::sort(contracts.begin(), contracts.end());
    EXPECT_EQ(contracts, (QList<qint32>{whole.Id, startsLastDay.Id}));
    const TPayrollItem oneDay = ItemOf(march, startsLastDay);
    EXPECT_EQ(oneDay.PeriodFrom, QDate(2025, 3, 31));
    // The bounds leave the exact proration open: one day of a 5,000.00 month must pay something,
    // but less than a tenth of the salary.
    EXPECT_GT(oneDay.Gross, Currency());
    EXPECT_LT(oneDay.Gross, M("500"));

    ExpectErrorMessage<EPayrollError>([&] { Payroll->AddEmployees(999); },
                                      Q("Nie znaleziono listy płac - zapisz najpierw listę."));
    // AddItem is asked for one particular contract, so a duplicate is an error here, while
    // AddEmployees passes over it silently.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->AddItem(march.Id, whole.Id, QStringLiteral("kadry")); },
                                      Q("Umowa UP/1/2020 jest już na liście płac LP/1/2025."));
}

TEST_F(PayrollItemEdit, RefusalsBeforeAnythingIsWritten)
{
    // The foreign contract has both its person and its company outside the list's company. It
    // shares the number UP/1/2020 with the contract hired below, so only the id tells the two
    // apart and the refusal has to come from the company check.
    const qint32 other = AddCompany(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    const qint32 stranger = AddPersonRow(QStringLiteral("Obcy"), QStringLiteral("80010112345"), other);
    TEmploymentContract foreign = NewEmploymentContract(other, stranger, QDate(2020, 1, 1));
    foreign.Number = QStringLiteral("UP/1/2020");
    foreign.Position = QStringLiteral("Magazynier");
    foreign.MonthlySalary = M("5000");
    Payroll->SaveContract(foreign, QStringLiteral("kadry"));
    const TEmploymentContract c = Hire("6000");
    const TEmploymentContract second = Hire("5000");
    const TPayroll l = List(2025, 1);
    // Dumped while the list has no items yet, so an equal dump afterwards shows that the refused
    // AddItem left no row behind.
    const QString before = Sqlite3(QStringLiteral(".dump lista_plac_pozycja"));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->AddItem(l.Id, foreign.Id, QStringLiteral("kadry")); },
                                      Q("Umowa o pracę nie należy do firmy listy płac."));
    EXPECT_EQ(Sqlite3(QStringLiteral(".dump lista_plac_pozycja")), before);

    TPayrollItem item = Payroll->AddItem(l.Id, c.Id, QStringLiteral("kadry"));
    // The copy keeps the stored item's id and changes only the contract, so SaveItem sees an
    // existing item being moved to another contract. The contract is fixed once the item is
    // stored.
    TPayrollItem moved = item;
    moved.ContractId = second.Id;
    ExpectErrorMessage<EPayrollError>(
        [&] { Payroll->SaveItem(moved); },
        Q("Umowy pozycji listy płac nie można zmienić - usuń pozycję i dodaj pracownika."));
    // Built anew for a contract already on the list, so this takes the insert path of SaveItem,
    // which has to apply the same one-item-per-contract rule as AddItem.
    TPayrollItem twice = NewPayrollItem(l, c);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveItem(twice); },
                                      Q("Umowa UP/1/2020 jest już na liście płac LP/1/2025."));
    TPayrollItem negative = item;
    negative.WorkHours = M("-1");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveItem(negative); }, Q("Liczba godzin nie może być ujemna."));

    // Deletion by id takes the item's components with it. The component count below can be 0 only
    // because this was the sole stored item and the refused saves above added none.
    Payroll->DeleteItem(item.Id);
    Payroll->DeleteItem(item.Id);  // gone already: nothing happens
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik")), QStringLiteral("0"));
    // The copy in memory still carries the id of the deleted row. SaveItem treats it as an update
    // of a missing item and refuses, rather than inserting it again.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveItem(item); },
                                      Q("Nie znaleziono pozycji listy płac - mogła zostać usunięta."));

    // A new item saved directly is inserted and calculated.
    TPayrollItem fresh = NewPayrollItem(l, second);
    // SaveItem writes back into its argument, so the new id and the calculated gross can be read
    // without fetching the item. The second contract is still free on this list because the
    // attempt to move an item to it was refused.
    Payroll->SaveItem(fresh);
    EXPECT_NE(fresh.Id, 0);
    EXPECT_EQ(fresh.Gross, M("5000"));
}

TEST_F(PayrollItemEdit, HoursEnteredByHandOnlyWhenTheyDifferFromTheMonth)
{
    const TEmploymentContract hourly = HireHourly("40", Employee);
    const TPayroll l = List(2025, 1);
    TPayrollItem item = Payroll->AddItem(l.Id, hourly.Id, QStringLiteral("kadry"));
    // AddItem has already filled in the hours of the month. They are the reference for the checks
    // below: saving them unchanged leaves the flag off, and one hour more turns it on.
    const Currency month = item.WorkHours;
    ASSERT_GT(month, Currency());
    EXPECT_FALSE(item.ManualHours);
    Payroll->SaveItem(item);
    EXPECT_FALSE(item.ManualHours);
    item.WorkHours = month + M("1");
    Payroll->SaveItem(item);
    EXPECT_TRUE(item.ManualHours);
    EXPECT_EQ(item.WorkHours, month + M("1"));
    // The entered hours must survive the recalculation and drive the pay: if the month had 168
    // hours, 169 x 40 would give 6,760.00.
    EXPECT_EQ(item.Gross, (month + M("1")) * 40);

    const TEmploymentContract monthly = Hire("6000");
    TPayrollItem paid = Payroll->AddItem(l.Id, monthly.Id, QStringLiteral("kadry"));
    // For a monthly salary the entered hours do not decide the pay, so even a figure far from the
    // month's hours must not set the flag.
    paid.WorkHours = M("10");
    Payroll->SaveItem(paid);
    EXPECT_FALSE(paid.ManualHours);
}

// Items carry no version: the inputs each clerk read are compared with those
// stored, so neither clerk's hours or components are silently lost.
TEST_F(PayrollItemEdit, TwoClerksSavingOneItemLoseNothing)
{
    const TEmploymentContract hourly = HireHourly("40");
    const TPayroll l = List(2025, 1);
    const TPayrollItem added = Payroll->AddItem(l.Id, hourly.Id, QStringLiteral("kadry"));

    auto other = Connect();
    TPayrollRepository theirs(other.get(), Rates, nullptr);
    TPayrollItem mine, their;
    ASSERT_TRUE(Payroll->FindItem(added.Id, mine));
    ASSERT_TRUE(theirs.FindItem(added.Id, their));
    // SaveItem's second argument is the item as the clerk read it, which is compared with what is
    // stored. These copies must be taken before any edit, or the comparison would use the clerk's
    // own changes.
    const TPayrollItem mineRead = mine, theirRead = their;

    TPayComponent bonus = NewPayComponent(pckBonus, M("300"));
    bonus.Name = QStringLiteral("Premia");
    their.Components.append(bonus);
    theirs.SaveItem(their, theirRead);

    const QString conflict = Q("Pozycję listy płac zmienił w międzyczasie inny użytkownik. Zamknij okno i otwórz je ponownie.");
    // The two clerks touch different inputs, a component and the hours with a note. The save is
    // refused all the same and as a whole: the bonus stays, and neither the hours nor the note is
    // written.
    mine.WorkHours = added.WorkHours + M("8");
    mine.Notes = QStringLiteral("Dyżur");
    ExpectErrorMessage<EPayrollConflictError>([&] { Payroll->SaveItem(mine, mineRead); }, conflict);
    TPayrollItem stored;
    ASSERT_TRUE(Payroll->FindItem(added.Id, stored));
    ASSERT_EQ(stored.Components.size(), 2);
    EXPECT_EQ(stored.Components[1].Amount, M("300"));
    EXPECT_EQ(stored.WorkHours, added.WorkHours);
    EXPECT_EQ(stored.Notes, QString());

    // Hours entered by hand by one clerk refuse the other's save too.
    TPayrollItem again = stored;
    const TPayrollItem againRead = stored;
    TPayrollItem hours = stored;
    hours.WorkHours = added.WorkHours + M("8");
    theirs.SaveItem(hours, stored);
    ASSERT_TRUE(hours.ManualHours);
    // This clerk removes the bonus, not knowing of the 8 hours added since the reading; the two
    // components found afterwards show that the removal was not stored.
    again.Components.removeLast();
    ExpectErrorMessage<EPayrollConflictError>([&] { Payroll->SaveItem(again, againRead); }, conflict);
    ASSERT_TRUE(Payroll->FindItem(added.Id, stored));
    EXPECT_EQ(stored.Components.size(), 2);

    // Read afresh, the save goes through; a recalculation caused by another
    // change (the basic salary taken from the contract) is no conflict.
    TPayrollItem fresh;
    ASSERT_TRUE(Payroll->FindItem(added.Id, fresh));
    // The reading is taken before the hourly rate rises from 40 to 45. The calculated amounts in
    // it are therefore out of date when SaveItem compares it, while the entered inputs still
    // match.
    const TPayrollItem freshRead = fresh;
    TEmploymentContract raised;
    theirs.FindContract(hourly.Id, raised);
    raised.HourlyRate = M("45");
    theirs.SaveContract(raised, QStringLiteral("ewa"));
    fresh.Components.removeLast();
    Payroll->SaveItem(fresh, freshRead);
    EXPECT_EQ(fresh.Components.size(), 1);
    // The entered hours outlive both the raise and the save: with 168 hours in the month this
    // would be 176 x 45 = 7,920.00.
    EXPECT_EQ(fresh.Gross, (added.WorkHours + M("8")) * 45);
}

TEST_F(PayrollItemEdit, OvertimeOfTheYearAboveTheLimitIsWarned)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const TPayroll feb = List(2025, 2);
    TPayrollItem first = Payroll->AddItem(jan.Id, c.Id, QStringLiteral("kadry"));
    first.Overtime50 = M("100");
    first.Overtime100 = M("40");
    Payroll->SaveItem(first);
    TPayrollItem second = Payroll->AddItem(feb.Id, c.Id, QStringLiteral("kadry"));
    second.Overtime50 = M("10");
    // The limit itself is still allowed: January's stored 100 + 40 hours and these 10 make exactly
    // 150. The February figure comes from the item passed in, which has not been saved with it.
    EXPECT_TRUE(Payroll->ItemWarnings(second).isEmpty());
    // 140 + 12.5 = 152.5 hours, the first total here above 150. The expected text formats it with
    // the default locale, so the decimal separator follows the machine's settings.
    second.Overtime50 = M("12.5");
    const QString limit = QStringLiteral("Godziny nadliczbowe pracownika w 2025 r.: %1 - ponad limit 150 godz. (art. 151 § "
                                         "3 KP; inny limit tylko z układu, regulaminu pracy albo umowy).")
                              .arg(QLocale().toString(152.5, 'f', 1));
    EXPECT_EQ(Payroll->ItemWarnings(second), QStringList{limit});
    // A repository built without a source of rates gives no warnings, even for the item that has
    // just exceeded the limit.
    TPayrollRepository noRates(Db.get(), nullptr, nullptr);
    EXPECT_TRUE(noRates.ItemWarnings(second).isEmpty());
}

// Every input of the item dialog carries the item's version: whichever one
// another clerk saved meanwhile, a save over the stale reading is refused
// and leaves the file as it was.
TEST_F(PayrollItemEdit, StaleSaveOfAnyInputIsRefused)
{
    const TEmploymentContract hourly = HireHourly("40");
    const TEmploymentContract monthly = Hire("6000");
    const TPayroll l = List(2025, 1);
    Payroll->AddEmployees(l.Id);

    // Hourly selects the item to edit. The hours are changed on the hourly contract because on a
    // monthly one they would not count as entered by hand.
    struct TInput {
        const char* Name;
        bool Hourly;
        std::function<void(TPayrollItem&)> Change;
    };
    const QList<TInput> inputs{
        {"overtime 50%", false, [](TPayrollItem& i) { i.Overtime50 = M("10"); }},
        {"overtime 100%", false, [](TPayrollItem& i) { i.Overtime100 = M("4"); }},
        {"night hours", false, [](TPayrollItem& i) { i.NightHours = M("16"); }},
        {"notes", false, [](TPayrollItem& i) { i.Notes = QStringLiteral("Dyżur świąteczny"); }},
        {"hours", true, [](TPayrollItem& i) { i.WorkHours += M("8"); }},
        {"component", false,
         [](TPayrollItem& i) {
             TPayComponent bonus = NewPayComponent(pckBonus, M("300"));
             bonus.Name = QStringLiteral("Premia");
             i.Components.append(bonus);
         }},
    };
    const QString conflict =
        Q("Pozycję listy płac zmienił w międzyczasie inny użytkownik. Zamknij okno i otwórz je ponownie.");
    auto other = Connect();
    TPayrollRepository theirs(other.get(), Rates, nullptr);
    // The rounds work on the same two items, so saved inputs pile up; each round therefore starts
    // from a fresh reading.
    for (const TInput& input : inputs) {
        SCOPED_TRACE(input.Name);
        const TEmploymentContract& c = input.Hourly ? hourly : monthly;
        const TPayrollItem read = ItemOf(l, c);
        // The other clerk saves this input; this one, who read the item
        // before, saves something else (a note, or overtime over a note).
        TPayrollItem their = read;
        input.Change(their);
        theirs.SaveItem(their, read);
        // The whole database is dumped after the other clerk's save, so the refused save may not
        // leave a trace in any table.
        const QString before = Sqlite3(QStringLiteral(".dump"));
        TPayrollItem mine = read;
        if (QString::fromLatin1(input.Name) == QStringLiteral("notes"))
            mine.Overtime50 = M("2");
        else
            mine.Notes = QStringLiteral("Moja uwaga");
        ExpectErrorMessage<EPayrollConflictError>([&] { Payroll->SaveItem(mine, read); }, conflict);
        EXPECT_EQ(Sqlite3(QStringLiteral(".dump")), before);
        // Read afresh, the save goes through and keeps the other's input.
        TPayrollItem fresh = ItemOf(l, c);
        const TPayrollItem freshRead = fresh;
        fresh.Notes = QStringLiteral("Moja uwaga");
        Payroll->SaveItem(fresh, freshRead);
        TPayrollItem expected = their;
        expected.Notes = fresh.Notes;
        EXPECT_EQ(fresh.Overtime50, expected.Overtime50);
        EXPECT_EQ(fresh.Overtime100, expected.Overtime100);
        EXPECT_EQ(fresh.NightHours, expected.NightHours);
        EXPECT_EQ(fresh.WorkHours, expected.WorkHours);
        EXPECT_EQ(fresh.Components.size(), expected.Components.size());
    }
    // The example of the report: 10 h of overtime saved by one clerk stay
    // after the other's stale note.
    EXPECT_EQ(ItemOf(l, monthly).Overtime50, M("10"));
}
