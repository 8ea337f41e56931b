// Payroll lists in storage: numbering, the defaults of a new list, totals
// exact to the grosz, saving with its refusals and conflicts, deletion with
// the items, approval and its withdrawal.
#include "tests/payroll_storage/PayrollTestDatabase.h"

namespace {

// Checks how payroll lists are numbered, saved, totalled, approved and deleted in the database.
// Lists are saved through the repository, while items are inserted with plain SQL, so the totals
// can be compared with figures chosen by hand. Stale records are told apart by a version number
// that goes up with each change. To place another user's change in the middle of a save, tests
// replace the repository's clock with a function that makes that change, and this works because
// the save asks for the time between its read and its update.
class PayrollLists : public TPayrollContractsTest {
protected:
    // Returns the record as the save left it, with its id and version, so a caller can save it
    // again without reading it first. Without a valid pay day the date set by NewMonthPayroll
    // stays.
    TPayroll AddList(const QString& number, int year, int month, const QDate& paid = QDate())
    {
        TPayroll l = NewMonthPayroll(CompanyId, year, month);
        l.Number = number;
        if (paid.isValid())
            l.PaymentDate = paid;
        Payroll->SavePayroll(l, QStringLiteral("kadry"));
        return l;
    }

    // An item with its figures written directly, as a calculation would leave them.
    qint32 AddItem(const TPayroll& l, const TEmploymentContract& c, const char* gross, const char* net, const char* tax,
                   const char* eachContribution)
    {
        // The ids are bound, but the amounts go into the statement as text and are stored as plain
        // numeric literals. The fourth amount fills ten contribution columns at once, so a ZUS
        // total is ten times that value. No calculation runs, and the list's version does not
        // change.
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, "
                                   "brutto, do_wyplaty, podatek, emerytalna_ubezpieczony, emerytalna_platnik, "
                                   "rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, fgsp, fep, zdrowotna) "
                                   "VALUES (:l, :u, :p, %1, %2, %3, %4, %4, %4, %4, %4, %4, %4, %4, %4, %4)")
                        .arg(Q(gross), Q(net), Q(tax), Q(eachContribution)),
                    {{QStringLiteral("l"), l.Id}, {QStringLiteral("u"), c.Id}, {QStringLiteral("p"), c.PersonId}});
        // The newest id is the row just inserted, provided nothing else adds items in the
        // meantime.
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac_pozycja"))));
    }

    // A table name cannot be bound as a parameter, so it is put into the text. Callers pass fixed
    // names only.
    int Count(const char* table) { return ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Q(table)))); }
};

TEST_F(PayrollLists, NextNumberCountsOnlyTheUsualFormOfTheYear)
{
    EXPECT_EQ(Payroll->NextPayrollNumber(CompanyId, 2025), QStringLiteral("LP/1/2025"));
    int month = 0;
    // The numbers are compared as numbers: 10 beats 3, although as text "LP/3" sorts after
    // "LP/10". The year is taken from the number and not from the list, since LP/7/2024 is given
    // to a list of 2025 and still leads to LP/8/2024. A different prefix and a lower-case one are
    // passed over, and gaps are not filled.
    for (const char* number : {"LP/3/2025", "LP/10/2025", "LP/7/2024", "X/99/2025", "lp/50/2025"})
        AddList(Q(number), 2025, ++month);
    EXPECT_EQ(Payroll->NextPayrollNumber(CompanyId, 2025), QStringLiteral("LP/11/2025"));
    EXPECT_EQ(Payroll->NextPayrollNumber(CompanyId, 2024), QStringLiteral("LP/8/2024"));
    EXPECT_EQ(Payroll->NextPayrollNumber(CompanyId, 2026), QStringLiteral("LP/1/2026"));
}

TEST_F(PayrollLists, NewListTakesThePayDayAndTheNewestAccidentRate)
{
    // No pay day is set for the company yet, so the payment falls on the last day of the month.
    TPayroll first = Payroll->NewPayroll(CompanyId, 2025, 2);
    EXPECT_EQ(first.Id, 0);
    EXPECT_EQ(first.Number, QStringLiteral("LP/1/2025"));
    EXPECT_EQ(first.PaymentDate, QDate(2025, 2, 28));
    EXPECT_EQ(first.Status, prsDraft);
    EXPECT_EQ(first.AccidentRate, Currency());
    EXPECT_TRUE(first.Description.startsWith(QStringLiteral("Wynagrodzenia za ")));
    EXPECT_EQ(Count("lista_plac"), 0);  // nothing is written

    // From now on wages are paid on the 10th of the following month, which makes 10 June the pay
    // day of the May list.
    Db->ExecSQL(QStringLiteral("INSERT INTO umowa_platnik (id_firma, dzien_wyplaty, wyplata_nastepny_miesiac) VALUES (:f, "
                               "10, 1)"),
                {{QStringLiteral("f"), CompanyId}});
    TPayroll older = AddList(QStringLiteral("LP/1/2025"), 2025, 3);
    older.AccidentRate = Currency::fromParts(1, 6700);
    // AddList has already stored the list, so this second save is an update. It passes because the
    // record came back with the current version.
    Payroll->SavePayroll(older, QStringLiteral("kadry"));
    TPayroll newer = AddList(QStringLiteral("LP/2/2025"), 2025, 4);
    // The newer rate is the lower one, 0.93 against 1.67, so a result of 0.93 shows that the
    // newest list decides and not the highest rate. The second argument of fromParts counts
    // ten-thousandths.
    newer.AccidentRate = Currency::fromParts(0, 9300);
    Payroll->SavePayroll(newer, QStringLiteral("kadry"));
    const TPayroll next = Payroll->NewPayroll(CompanyId, 2025, 5);
    EXPECT_EQ(next.Number, QStringLiteral("LP/3/2025"));
    EXPECT_EQ(next.PaymentDate, QDate(2025, 6, 10));
    EXPECT_EQ(next.AccidentRate, Currency::fromParts(0, 9300));
}

TEST_F(PayrollLists, SaveReadsBackWithTotalsExactToTheGrosz)
{
    TPayroll l = NewMonthPayroll(CompanyId, 2025, 3);
    l.Number = QStringLiteral(" LP/1/2025 ");
    l.Description = QStringLiteral("  Marzec ");
    l.AccidentRate = Currency::fromParts(1, 6700);
    // The status is set on purpose to show that a save does not take it over. Only ApprovePayroll
    // approves a list.
    l.Status = prsApproved;  // a new list is always a draft
    Payroll->SavePayroll(l, QStringLiteral(" kadry "));
    EXPECT_EQ(l.Number, QStringLiteral("LP/1/2025"));
    EXPECT_EQ(l.Description, QStringLiteral("Marzec"));
    EXPECT_EQ(l.AccidentRate, Currency::fromParts(1, 6700));
    EXPECT_EQ(l.Status, prsDraft);
    EXPECT_EQ(l.Version, 0);
    EXPECT_EQ(l.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(l.ModifiedAt, Now);
    // A list without items must give a count and totals of zero, although an SQL sum over no rows
    // is NULL.
    EXPECT_EQ(l.ItemCount, 0);
    EXPECT_EQ(l.Gross, Currency());
    // Notes that were not filled in are stored as NULL.
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT uwagi FROM lista_plac")).isNull());

    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    const qint32 other = AddPersonRow(QStringLiteral("Lis"), QStringLiteral("90020312345"));
    const TEmploymentContract d = AddContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 5000, other);
    const qint32 third = AddPersonRow(QStringLiteral("Kot"), QStringLiteral("91030412345"));
    const TEmploymentContract e = AddContract(QStringLiteral("UP/3/2025"), QDate(2025, 1, 1), 5000, third);
    // Binary fractions of 0.1 and 0.2 add up to 0.30000000000000004 as REALs.
    AddItem(l, c, "1000.10", "700.10", "10.10", "0.10");
    AddItem(l, d, "2000.20", "1400.20", "20.20", "0.20");
    AddItem(l, e, "0.07", "0.05", "0.01", "0.01");
    // Reads the list again into the same record, because the items were added behind its back and
    // the totals in it are still zero.
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, l));
    EXPECT_EQ(l.ItemCount, 3);
    // 1000.10 + 2000.20 + 0.07 = 3000.37. The comparison is exact, so an error left over from
    // binary fractions would fail it.
    EXPECT_EQ(l.Gross, Currency::fromParts(3000, 3700));
    EXPECT_EQ(l.Net, Currency::fromParts(2100, 3500));
    EXPECT_EQ(l.Tax, Currency::fromParts(30, 3100));
    EXPECT_EQ(l.ZusTotal, Currency::fromParts(3, 1000));  // ten contributions of 0.31

    // Dates bound the payment day, both ends included; newest first.
    const TPayroll april = AddList(QStringLiteral("LP/2/2025"), 2025, 4, QDate(2025, 5, 10));
    const TPayroll may = AddList(QStringLiteral("LP/3/2025"), 2025, 5, QDate(2025, 6, 10));
    // Keeps the order in which the lists are returned, so the comparisons below check the sorting
    // as well as the selection.
    auto ids = [&](const QDate& from, const QDate& to) {
        QList<qint32> list;
        for (const TPayroll& p : Payroll->GetPayrolls(CompanyId, from, to))
            list << p.Id;
        return list;
    };
    EXPECT_EQ(ids(QDate(), QDate()), (QList<qint32>{may.Id, april.Id, l.Id}));
    EXPECT_EQ(ids(QDate(2025, 5, 10), QDate()), (QList<qint32>{may.Id, april.Id}));
    EXPECT_EQ(ids(QDate(), QDate(2025, 5, 10)), (QList<qint32>{april.Id, l.Id}));
    // The range lies between two pay days: 10 May is one day too early and 10 June one day too
    // late.
    EXPECT_EQ(ids(QDate(2025, 5, 11), QDate(2025, 6, 9)), QList<qint32>{});
}

// The days of a read bound the lists in the statement as well: each read of
// a range gives exactly the lists (with their totals) of the whole read whose
// payment day lies in it, also where the day is stored with a time of day.
TEST_F(PayrollLists, RangeReadMatchesTheWholeReadFiltered)
{
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    const TPayroll march = AddList(QStringLiteral("LP/1/2025"), 2025, 3, QDate(2025, 4, 10));
    const TPayroll april = AddList(QStringLiteral("LP/2/2025"), 2025, 4, QDate(2025, 5, 10));
    const TPayroll may = AddList(QStringLiteral("LP/3/2025"), 2025, 5, QDate(2025, 6, 10));
    AddItem(march, c, "1000.10", "700.10", "10.10", "0.10");
    AddItem(april, c, "2000.20", "1400.20", "20.20", "0.20");
    AddItem(may, c, "3000.30", "2100.30", "30.30", "0.30");
    // Written directly to give the day a time of 23:59:59. Compared as text, such a value is
    // greater than '2025-05-10', so an upper bound set to the bare date would lose the list on its
    // own pay day.
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac SET data_wyplaty = '2025-05-10 23:59:59' WHERE id = :id"),
                {{QStringLiteral("id"), april.Id}});
    // Read after the time of day was added, so the expected lists are built from the same stored
    // values as the ranges.
    const TPayrolls whole = Payroll->GetPayrolls(CompanyId, QDate(), QDate());
    ASSERT_EQ(whole.size(), 3);
    // The pay days are 10 April, 10 May and 10 June. The bounds fall on a pay day or one day
    // beside it: 10 May to 10 May must give one list, 11 April to 9 June also one, 10 April to 10
    // June all three and a range from 11 June none. An invalid date leaves that side open.
    const struct {
        QDate From, To;
    } ranges[] = {{QDate(2025, 5, 10), QDate()},          {QDate(2025, 5, 11), QDate()},
                  {QDate(), QDate(2025, 5, 10)},          {QDate(), QDate(2025, 5, 9)},
                  {QDate(2025, 5, 10), QDate(2025, 5, 10)}, {QDate(2025, 4, 11), QDate(2025, 6, 9)},
                  {QDate(2025, 4, 10), QDate(2025, 6, 10)}, {QDate(2025, 6, 11), QDate(2025, 12, 31)}};
    for (const auto& r : ranges) {
        TPayrolls expected;
        for (const TPayroll& l : whole)
            if ((!r.From.isValid() || l.PaymentDate >= r.From) && (!r.To.isValid() || l.PaymentDate <= r.To))
                expected.append(l);
        const TPayrolls read = Payroll->GetPayrolls(CompanyId, r.From, r.To);
        // Ends the test when the sizes differ, because the loop below uses the same index in both
        // lists. Comparing by position also checks the order.
        ASSERT_EQ(read.size(), expected.size()) << r.From.toString().toStdString() << " " << r.To.toString().toStdString();
        for (qsizetype n = 0; n < read.size(); ++n) {
            EXPECT_EQ(read[n].Id, expected[n].Id);
            EXPECT_EQ(read[n].ItemCount, expected[n].ItemCount);
            EXPECT_EQ(read[n].Gross, expected[n].Gross);
            EXPECT_EQ(read[n].Net, expected[n].Net);
            EXPECT_EQ(read[n].Tax, expected[n].Tax);
            EXPECT_EQ(read[n].ZusTotal, expected[n].ZusTotal);
        }
    }
}

TEST_F(PayrollLists, SaveRefusalsAndBothConflicts)
{
    const TPayroll first = AddList(QStringLiteral("LP/1/2025"), 2025, 1);
    // Another month does not help: the number alone makes the list a duplicate within the company.
    TPayroll twin = NewMonthPayroll(CompanyId, 2025, 2);
    twin.Number = QStringLiteral("LP/1/2025");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePayroll(twin, QStringLiteral("kadry")); },
                                      Q("Lista płac o numerze LP/1/2025 już jest - zmień numer."));
    TPayroll noMonth = NewMonthPayroll(CompanyId, 2025, 2);
    noMonth.Number = QStringLiteral("LP/2/2025");
    // The number LP/2/2025 is free, so the month is the only thing left to refuse.
    noMonth.Month = 13;
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePayroll(noMonth, QStringLiteral("kadry")); },
                                      Q("Wybierz miesiąc, za który jest lista płac."));

    // Both copies start from version 0. Saving theirs raises the stored version to 1, so mine is
    // out of date, and the message can name ewa because the stored row already shows who changed
    // it.
    TPayroll mine = first;
    TPayroll theirs = first;
    theirs.Description = QStringLiteral("Poprawiona");
    Payroll->SavePayroll(theirs, QStringLiteral("ewa"));
    EXPECT_EQ(theirs.Version, 1);
    mine.Description = QStringLiteral("Moja");
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SavePayroll(mine, QStringLiteral("kadry")); },
        Q("Listę płac LP/1/2025 zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz ją ponownie."));

    // Changed between the read and the update.
    auto other = Connect();
    // The record carries the current version, so the check at the read passes. The clock then
    // raises the stored version before the update, which no longer finds the row it expects. This
    // message names nobody, unlike the one above.
    Payroll->SetClock([&] {
        other->ExecSQL(QStringLiteral("UPDATE lista_plac SET wersja = wersja + 1"));
        return Now;
    });
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SavePayroll(theirs, QStringLiteral("kadry")); },
        Q("Listę płac LP/1/2025 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
    // Puts the ordinary clock back. Otherwise the saves below would run into the same conflict.
    Payroll->SetClock([this] { return Now; });

    // The company stays the stored one whatever the record says.
    TPayroll fresh;
    // The version was raised outside the repository, so the earlier copies are out of date and a
    // new read is needed before the next save.
    ASSERT_TRUE(Payroll->FindPayroll(first.Id, fresh));
    const qint32 beta = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    fresh.CompanyId = beta;
    Payroll->SavePayroll(fresh, QStringLiteral("kadry"));
    // The save also puts the stored company back into the record passed in, so the caller does not
    // go on with the wrong one.
    EXPECT_EQ(fresh.CompanyId, CompanyId);

    Db->ExecSQL(QStringLiteral("DELETE FROM lista_plac"));
    // The record has an id but its row is gone. It must be refused and not inserted as a new list.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePayroll(fresh, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono listy płac - mogła zostać usunięta."));
}

TEST_F(PayrollLists, ApprovalFreezesTheListUntilWithdrawn)
{
    TPayroll l = AddList(QStringLiteral("LP/1/2025"), 2025, 1);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->ApprovePayroll(l.Id, QStringLiteral("kadry")); },
                                      Q("Lista płac LP/1/2025 nie ma pozycji - dodaj pracowników."));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->ApprovePayroll(l.Id + 50, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono listy płac."));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->UnapprovePayroll(l.Id + 50, QStringLiteral("kadry")); },
                                      Q("Nie znaleziono listy płac."));
    AddItem(l, AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000), "5000", "3600", "200", "100");

    // The fixture's clock returns Now, so moving it by a day lets the time of approval be told
    // from the time of creation.
    Now = Now.addDays(1);
    Payroll->ApprovePayroll(l.Id, QStringLiteral(" ewa "));
    TPayroll approved;
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, approved));
    EXPECT_EQ(approved.Status, prsApproved);
    // Adding the item by SQL left the version alone, so the approval is the only change since the
    // list was saved.
    EXPECT_EQ(approved.Version, l.Version + 1);
    EXPECT_EQ(approved.ModifiedBy, QStringLiteral("ewa"));
    EXPECT_EQ(approved.ModifiedAt, Now);

    // Approving again changes nothing, not even the audit columns.
    Now = Now.addDays(1);
    // Another user a day later: had the second approval written anything, the version or the name
    // would show it.
    Payroll->ApprovePayroll(l.Id, QStringLiteral("kadry"));
    TPayroll again;
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, again));
    EXPECT_EQ(again.Version, approved.Version);
    EXPECT_EQ(again.ModifiedBy, QStringLiteral("ewa"));

    const QString frozen = Q("Lista płac LP/1/2025 jest zatwierdzona - najpierw cofnij zatwierdzenie.");
    // The record holds the current version, so it is refused because of the approval and not as a
    // conflict.
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePayroll(again, QStringLiteral("kadry")); }, frozen);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->DeletePayroll(l.Id); }, frozen);

    Payroll->UnapprovePayroll(l.Id, QStringLiteral("kadry"));
    TPayroll draft;
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, draft));
    EXPECT_EQ(draft.Status, prsDraft);
    // Withdrawing counts as a change too, so a copy read while the list was approved no longer
    // matches the stored version.
    EXPECT_EQ(draft.Version, approved.Version + 1);
    EXPECT_EQ(draft.ModifiedBy, QStringLiteral("kadry"));
    Payroll->UnapprovePayroll(l.Id, QStringLiteral("ewa"));  // a draft stays as it is
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, draft));
    EXPECT_EQ(draft.ModifiedBy, QStringLiteral("kadry"));
    draft.Description = QStringLiteral("Po korekcie");
    // The draft was read after the withdrawal and has the current version, so the list can be
    // edited again.
    Payroll->SavePayroll(draft, QStringLiteral("kadry"));
    EXPECT_EQ(draft.Description, QStringLiteral("Po korekcie"));
}

// A save racing an approval on another workstation: the update requires a
// draft, so the save is refused and the approved list keeps its data.
TEST_F(PayrollLists, SaveRacingAnApprovalIsRefused)
{
    TPayroll l = AddList(QStringLiteral("LP/1/2025"), 2025, 1);
    AddItem(l, AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000), "5000", "3600", "200", "100");
    auto other = Connect();
    // A repository on its own connection to the same database. It has its own clock, so approving
    // inside the replaced clock of Payroll does not call that clock again.
    TPayrollRepository theirs(other.get(), Rates, nullptr);
    // When the save reads the list it is still a draft, and the approval comes only after that
    // check. The condition in the update itself is therefore what stops the save, which is why the
    // error is a conflict and not the message about an approved list.
    Payroll->SetClock([&] {
        theirs.ApprovePayroll(l.Id, QStringLiteral("ewa"));
        return Now;
    });
    l.Description = QStringLiteral("Zmieniona");
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SavePayroll(l, QStringLiteral("kadry")); },
        Q("Listę płac LP/1/2025 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
    TPayroll stored;
    ASSERT_TRUE(Payroll->FindPayroll(l.Id, stored));
    EXPECT_EQ(stored.Status, prsApproved);
    // Checks the stored row as well as the error, because an error raised after writing would
    // still have changed an approved list.
    EXPECT_NE(stored.Description, QStringLiteral("Zmieniona"));
}

TEST_F(PayrollLists, DeleteTakesItemsComponentsAndDeductionsAlong)
{
    const TPayroll l = AddList(QStringLiteral("LP/1/2025"), 2025, 1);
    // The second list has an item under the same contract, which shows that the deletion goes by
    // list and not by contract or person.
    const TPayroll kept = AddList(QStringLiteral("LP/2/2025"), 2025, 2);
    const TEmploymentContract c = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    const qint32 item = AddItem(l, c, "5000", "3600", "200", "100");
    AddItem(kept, c, "5000", "3600", "200", "100");
    // Gives the item a component and, further down, a deduction, so that the rows two levels below
    // the list are there to be deleted.
    Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota) VALUES (:i, "
                               "1, 'Wynagrodzenie zasadnicze', 5000)"),
                {{QStringLiteral("i"), item}});
    Db->ExecSQL(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (:f, :p, 3, "
                               "'2025-01-01')"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), PersonId}});
    // Ties the deduction both to the item and to the title just inserted, which is found by its
    // highest id.
    Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) VALUES "
                               "(:i, (SELECT MAX(id) FROM potracenie), 300)"),
                {{QStringLiteral("i"), item}});

    Payroll->DeletePayroll(l.Id);
    // One list and one item remain, those of LP/2/2025. The components and deductions drop to zero
    // because only the deleted list had them.
    EXPECT_EQ(Count("lista_plac"), 1);
    EXPECT_EQ(Count("lista_plac_pozycja"), 1);
    EXPECT_EQ(Count("lista_plac_skladnik"), 0);
    EXPECT_EQ(Count("lista_plac_potracenie"), 0);
    EXPECT_EQ(Count("potracenie"), 1);  // the title outlives the deductions made under it
    Payroll->DeletePayroll(l.Id);       // gone already: nothing to do
}

}  // namespace
