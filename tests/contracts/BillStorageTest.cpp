// Bills on a real SQLite file: numbering, the worked figures as they come out
// of stored bills calculated with the year's context and the indicator rates,
// the month's other bills, lists and filters, and the refusals of a save.
#include "tests/contracts/ContractsTestDatabase.h"

namespace {

using BillStorage = TContractsDatabaseTest;

// The year is taken from the number's text, not from the payment day: the five bills below are
// paid on the same day of January 2025, yet R/3/2024 plays no part in the 2025 series.
TEST_F(BillStorage, NextNumberFollowsTheHighestOfTheYear)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2024"), "3000", TContractKind::ckMandate,
                                         QDate(2024, 1, 2));
    RatesAlsoFrom(QDate(2024, 1, 1));
    // R/x/2025 has no numeric part and r/9/2025 starts with a small letter, so both are passed
    // over. The highest match is R/7/2025, which gives 8; counting r/9/2025 would give 10.
    for (const char* number : {"R/1/2025", "R/7/2025", "R/x/2025", "r/9/2025", "R/3/2024"})
        AddBill(c, Q(number), QDate(2025, 1, 31), "100");
    EXPECT_EQ(Repo->NextBillNumber(CompanyId, 2025), QStringLiteral("R/8/2025"));
    // A year or a company without a matching number starts its series at 1.
    EXPECT_EQ(Repo->NextBillNumber(CompanyId, 2026), QStringLiteral("R/1/2026"));
    EXPECT_EQ(Repo->NextBillNumber(OtherCompanyId, 2025), QStringLiteral("R/1/2025"));
}

// The worked figures of the bill calculation, each from a bill stored with
// the persons, statements and earlier bills that make its context.
TEST_F(BillStorage, WorkedFiguresComeOutOfStoredBills)
{
    using Money = Currency TContractBill::*;
    // One expected amount. The pointer to member lets a table row name whichever Currency field it
    // checks, and name labels the failure message with that field.
    struct Expect {
        Money field;
        const char* name;
        const char* value;
    };
// Builds a row from the field's name alone: #field turns it into the text for the failure message,
// so label and pointer cannot drift apart.
#define F(field, value) Expect{&TContractBill::field, #field, value}
    int serial = 100;
    // Each case gets a person of its own with a new serial, so the bills of one case do not enter
    // the month, the annual pension base or the youth relief of another.
    auto person = [&](const QDate& birth) { return AddPerson("Jan", "Nowak", birth, ++serial); };
    // Runs on across the cases, because a bill number already taken in the company is refused even
    // when the bill belongs to another person.
    int number = 0;
    auto bill = [&](const TCivilContract& c, const QDate& day, const char* gross) {
        return AddBill(c, QStringLiteral("R/%1/2025").arg(++number), day, gross);
    };
    const QDate march(2025, 3, 31);
    // A bill of March of a contract with a share of authors' rights.
    auto copyrightBill = [&](const QDate& birth, const char* number, TContractKind kind, int percent,
                             const char* gross) {
        TCivilContract c = MakeContract(person(birth), Q(number), gross, kind);
        c.CopyrightPercent = percent;
        Repo->SaveContract(c, QStringLiteral("kadry"));
        return bill(c, march, gross);
    };
    // A case stores its data only when make is called in the loop below, so earlier bills reach
    // the database just before the bill they influence. Fields not listed in expected are not
    // checked.
    struct Case {
        const char* name;
        std::function<TContractBill()> make;
        const char* code;
        std::vector<Expect> expected;
    };
    const std::vector<Case> cases = {
        {"mandate 3000, only bill of the month",
         [&] {
             // 3000 less 9.76 % pension (292.80) and 1.5 % disability (45.00) gives the health
             // base 2662.20. Costs are 20 % of it, 532.44; the remaining 2129.76 is rounded to a
             // tax base of 2130, and 12 % of that, 255.60, to a tax of 256. Net: 3000 - 292.80 -
             // 45.00 - 239.60 - 256 = 2166.60.
             const TContractPerson p = person(QDate(1995, 5, 10));
             return bill(AddContract(p, QStringLiteral("UZ/1/2025")), march, "3000");
         },
         "041100",
         {F(PensionInsured, "292.80"), F(PensionPayer, "292.80"), F(DisabilityInsured, "45.00"),
          F(DisabilityPayer, "195.00"), F(Accident, "50.10"), F(Fgsp, "3.00"), F(LaborFund, "0"),
          F(HealthBase, "2662.20"), F(Health, "239.60"), F(Costs, "532.44"), F(TaxBase, "2130"), F(Tax, "256"),
          F(Net, "2166.60")}},
        {"mandate 5000 with PIT-2 1/12",
         [&] {
             // The tax base is 3550 and 12 % of it 426; the monthly 300 of PIT-2 brings the tax
             // down to 126. A month of 5000 also carries the Labour Fund, 2.45 % = 122.50, which a
             // month of 3000 does not.
             const TContractPerson p = person(QDate(1995, 5, 10));
             AddStatement(p.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
             return bill(AddContract(p, QStringLiteral("UZ/2/2025"), "5000"), march, "5000");
         },
         "041100",
         {F(LaborFund, "122.50"), F(Health, "399.33"), F(Pit2Reduction, "300"), F(Tax, "126"), F(Net, "3911.67")}},
        {"second bill of the month: PIT-2 already used",
         [&] {
             // The bill of 10 March is paid first and uses up the whole 300, so the one of 31
             // March keeps its full tax of 426 and its net is 300 lower than in the case above.
             const TContractPerson p = person(QDate(1995, 5, 10));
             AddStatement(p.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
             const TCivilContract c = AddContract(p, QStringLiteral("UZ/3/2025"), "5000");
             bill(c, QDate(2025, 3, 10), "5000");
             return bill(c, march, "5000");
         },
         "041100", {F(Pit2Reduction, "0"), F(Tax, "426"), F(Net, "3611.67")}},
        {"lump sum at the threshold",
         [&] {
             // At exactly 200 the tax is a lump sum: 12 % of the gross, with neither costs nor
             // contributions deducted from the base. Net: 200 - 19.52 - 3.00 - 15.97 - 24 =
             // 137.51.
             const TContractPerson p = person(QDate(1995, 5, 10));
             return bill(AddContract(p, QStringLiteral("UZ/4/2025"), "200"), march, "200");
         },
         "041100", {F(TaxBase, "200"), F(Tax, "24"), F(Costs, "0"), F(Net, "137.51")}},
        {"just above the lump-sum threshold",
         [&] {
             // One grosz more and the ordinary rules apply: the health base 177.49 less costs of
             // 35.50 rounds to a tax base of 142, with a tax of 17 instead of 24. The pair of
             // cases pins the threshold as inclusive.
             const TContractPerson p = person(QDate(1995, 5, 10));
             return bill(AddContract(p, QStringLiteral("UZ/5/2025"), "200.01"), march, "200.01");
         },
         "041100", {F(Costs, "35.50"), F(TaxBase, "142"), F(Tax, "17"), F(Net, "144.52")}},
        {"annual pension base limit reached by an earlier bill",
         [&] {
             // The January bill uses 259000 of the annual pension base, which leaves 1190 for
             // March: 9.76 % of it is 116.14 and 1.5 % is 17.85. The limit does not touch the
             // accident contribution, 1.67 % of the full 5000 = 83.50.
             const TContractPerson p = person(QDate(1995, 5, 10));
             const TCivilContract c = AddContract(p, QStringLiteral("UZ/6/2025"), "5000");
             bill(c, QDate(2025, 1, 31), "259000");
             return bill(c, march, "5000");
         },
         "041100",
         {F(PensionBase, "1190"), F(SocialBase, "5000"), F(PensionInsured, "116.14"), F(DisabilityInsured, "17.85"),
          F(Accident, "83.50")}},
        {"specific work with 80% copyright",
         [&] { return copyrightBill(QDate(1995, 5, 10), "UD/1/2025", TContractKind::ckSpecificWork, 80, "10000"); },
         "",
         {F(Health, "0"), F(CopyrightCosts, "4000"), F(Costs, "4400"), F(TaxBase, "5600"), F(Tax, "672"),
          F(Net, "9328")}},
        {"youth relief reaching its annual limit after an earlier bill, health only",
         [&] {
             const TContractPerson p = person(QDate(2003, 1, 1));
             // A contractor who earns the minimum wage elsewhere pays health alone, so the health
             // base is the whole 3000.
             AddStatement(p.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.EmployedMinWage = true; });
             const TCivilContract c = AddContract(p, QStringLiteral("UZ/7/2025"), "3000");
             const TContractBill first = bill(c, QDate(2025, 1, 31), "85000");
             // The January bill must be exempt in full, since the 528 expected in March is what it
             // leaves of the annual limit. The taxed part is 3000 - 528 = 2472; less 20 % costs it
             // gives a base of 1978 and a tax of 237.
             EXPECT_EQ(first.ExemptRevenue, M("85000"));
             return bill(c, march, "3000");
         },
         "041100",
         {F(PensionInsured, "0"), F(HealthBase, "3000"), F(Health, "270"), F(ExemptRevenue, "528"),
          F(TaxBase, "1978"), F(Tax, "237"), F(Net, "2493")}},
        // The health of an exempt young contractor on authors' rights is capped
        // by the 2021 advance as an older one's is: 17 % of 2219 zł.
        {"exempt young contractor on authors' rights: health capped",
         [&] { return copyrightBill(QDate(2003, 1, 1), "UZ/9/2025", TContractKind::ckMandate, 100, "5000"); },
         "041100",
         {F(HealthBase, "4437"), F(Health, "377.23"), F(ExemptRevenue, "5000"), F(Tax, "0"), F(Net, "4059.77")}},
        {"pupil under 26: no insurance, youth relief",
         [&] {
             const TContractPerson p = person(QDate(2005, 1, 10));
             // With the student statement the bill has no insurance title, hence the empty code,
             // and the youth relief takes the tax as well: the net equals the gross.
             AddStatement(p.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Student = true; });
             return bill(AddContract(p, QStringLiteral("UZ/8/2025")), march, "3000");
         },
         "", {F(Health, "0"), F(ExemptRevenue, "3000"), F(Tax, "0"), F(Net, "3000")}},
    };
#undef F
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TContractBill saved = k.make();
        const TContractBill b = StoredBill(saved.Id);  // as stored, not as calculated in memory
        EXPECT_EQ(b.InsuranceCode, Q(k.code));
        EXPECT_EQ(b.Status, TContractBillStatus::cbsDraft);
        // Still 0 for a bill saved once.
        EXPECT_EQ(b.Version, 0);
        for (const Expect& e : k.expected)
            EXPECT_EQ(b.*e.field, M(e.value)) << e.name;
    }
}

TEST_F(BillStorage, SaveReadsBackTheStoredBill)
{
    // SaveBill updates the caller's object in place: the expectations below look at b itself, not
    // at a bill read separately.
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    // Two things to be normalised by the save: blanks around the number, and a third decimal place
    // that rounds 2999.995 up to 3000.00.
    TContractBill b = MakeBill(c, QStringLiteral("  R/1/2025 "), QDate(2025, 3, 31), "2999.995");
    b.PersonId = 0;
    b.CompanyId = OtherCompanyId;  // taken from the contract
    b.Notes = QStringLiteral(" marzec ");
    Repo->SaveBill(b, QStringLiteral(" kadry "));
    EXPECT_NE(b.Id, 0);
    EXPECT_EQ(b.Number, QStringLiteral("R/1/2025"));
    EXPECT_EQ(b.Gross, M("3000"));
    EXPECT_EQ(b.CompanyId, CompanyId);
    EXPECT_EQ(b.PersonId, jan.Id);
    // The name and the contract's number and kind were not set here; the save fills them in from
    // the contract and its person.
    EXPECT_EQ(b.PersonName, QStringLiteral("Nowak Jan"));
    EXPECT_EQ(b.ContractNumber, QStringLiteral("UZ/1/2025"));
    EXPECT_EQ(b.ContractKind, TContractKind::ckMandate);
    EXPECT_EQ(b.Notes, QStringLiteral("marzec"));
    EXPECT_EQ(b.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(b.CreatedAt, Now);
    EXPECT_EQ(b.Net, M("2166.60"));

    // The clock moves on so that ModifiedAt can be told from the time of creation.
    Now = Now.addSecs(60);
    // The second save uses the id and version the first one left in b. The contributions follow
    // the new gross: 9.76 % of 2000 = 195.20.
    b.Gross = M("2000");
    Repo->SaveBill(b, QStringLiteral("płace"));
    EXPECT_EQ(b.Version, 1);
    EXPECT_EQ(b.ModifiedBy, Q("płace"));
    EXPECT_EQ(b.ModifiedAt, Now);
    EXPECT_EQ(b.PensionInsured, M("195.20"));
}

TEST_F(BillStorage, ListsFilterByTheMonthOfPaymentNewestFirst)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    // One bill below is paid in December 2024, so rates must reach back to that year for it to be
    // calculated.
    RatesAlsoFrom(QDate(2024, 1, 1));
    const TCivilContract a = AddContract(jan, QStringLiteral("UZ/1/2025"));
    const TCivilContract b = AddContract(ewa, QStringLiteral("UZ/2/2025"));
    // Work of December 2024 paid in January 2025: it has to appear under 2025 and stay out of the
    // December list, because the filter goes by the payment day and not by the period.
    TContractBill late = MakeBill(a, QStringLiteral("R/1/2025"), QDate(2025, 1, 10), "1000");
    late.PeriodFrom = QDate(2024, 12, 1);
    late.PeriodTo = QDate(2024, 12, 31);
    Repo->SaveBill(late, QStringLiteral("kadry"));
    const qint32 dec = AddBill(a, QStringLiteral("R/9/2024"), QDate(2024, 12, 31), "1000").Id;
    const qint32 mar = AddBill(b, QStringLiteral("R/2/2025"), QDate(2025, 3, 31), "1000").Id;
    const qint32 mar2 = AddBill(a, QStringLiteral("R/3/2025"), QDate(2025, 3, 31), "1000").Id;
    auto ids = [](const TContractBills& list) {
        QList<qint32> r;
        for (const TContractBill& x : list)
            r << x.Id;
        return r;
    };
    // Month 0 stands for the whole year. The two bills of 31 March share a payment day, and there
    // the higher id comes first.
    EXPECT_EQ(ids(Repo->GetBills(CompanyId, TContractBillFilterHelper::Make(2025, 0))),
              (QList<qint32>{mar2, mar, late.Id}));
    EXPECT_EQ(ids(Repo->GetBills(CompanyId, TContractBillFilterHelper::Make(2025, 3))), (QList<qint32>{mar2, mar}));
    // Year 0 likewise leaves the year open: December of whichever year.
    EXPECT_EQ(ids(Repo->GetBills(CompanyId, TContractBillFilterHelper::Make(0, 12))), (QList<qint32>{dec}));
    EXPECT_EQ(ids(Repo->GetBills(CompanyId, TContractBillFilterHelper::ForContract(a.Id))),
              (QList<qint32>{mar2, late.Id, dec}));
    TContractBillFilter byPerson;
    byPerson.PersonId = ewa.Id;
    EXPECT_EQ(ids(Repo->GetBills(CompanyId, byPerson)), (QList<qint32>{mar}));
    EXPECT_TRUE(Repo->GetBills(OtherCompanyId, {}).isEmpty());
    TContractBill none;
    EXPECT_FALSE(Repo->FindBill(mar2 + 100, none));
}

TEST_F(BillStorage, TheMonthsOtherBillsShareTheLabourFundAndThePit2)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    AddStatement(jan.Id, QDate(2025, 1, 1), [](TPersonStatement& s) { s.Pit2 = TPit2Fraction::p2Twelfth; });
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    const TContractBill first = AddBill(c, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    // Alone in the month, 3000 carries no Labour Fund; this is the value the second bill changes.
    EXPECT_EQ(first.LaborFund, Currency());
    // A second draft of 3000 in the month: both now carry the Labour Fund
    // (month gross 6000), and the first keeps its version.
    const TContractBill second = AddBill(c, QStringLiteral("R/2/2025"), QDate(2025, 3, 31));
    const TContractBill firstNow = StoredBill(first.Id);
    EXPECT_EQ(firstNow.LaborFund, M("73.50"));
    EXPECT_EQ(second.LaborFund, M("73.50"));
    EXPECT_EQ(firstNow.Version, first.Version);
    // Same payment day: the lower id comes first and takes the PIT-2
    // reduction (300 a month) as far as its advance goes, the next one the
    // rest; an unsaved bill of that day is calculated as the last.
    EXPECT_EQ(firstNow.Pit2Reduction, M("255.60"));
    // The first bill's advance before rounding is 12 % of 2130 = 255.60, which caps its reduction;
    // 300 - 255.60 = 44.40 is left for the second.
    EXPECT_EQ(second.Pit2Reduction, M("44.40"));
    TContractBill draft = MakeBill(c, QStringLiteral("R/3/2025"), QDate(2025, 3, 31), "1000");
    Repo->Calculate(draft);
    // Both stored bills together have used the 300, so nothing remains for the third. Its Labour
    // Fund is 2.45 % of its own 1000.
    EXPECT_EQ(draft.Pit2Reduction, Currency());
    EXPECT_EQ(draft.LaborFund, M("24.50"));
    EXPECT_EQ(draft.PersonName, QStringLiteral("Nowak Jan"));
    EXPECT_EQ(Repo->GetBills(CompanyId, {}).size(), 2);  // Calculate writes nothing

    // Deleting the second draft recalculates the first without the Labour Fund.
    Repo->DeleteBill(second.Id);
    EXPECT_EQ(StoredBill(first.Id).LaborFund, Currency());
    Repo->DeleteBill(second.Id);  // gone: nothing happens
}

TEST_F(BillStorage, MovingABillToAnEarlierMonthRecalculatesFromThere)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    const qint32 jan31 = AddBill(c, QStringLiteral("R/1/2025"), QDate(2025, 1, 31)).Id;
    const qint32 feb = AddBill(c, QStringLiteral("R/2/2025"), QDate(2025, 2, 28)).Id;
    TContractBill moved = AddBill(c, QStringLiteral("R/3/2025"), QDate(2025, 3, 31));
    const qint32 apr = AddBill(c, QStringLiteral("R/4/2025"), QDate(2025, 4, 30)).Id;
    // Collects the days handed to the hook's procedure, the earliest payment day a change affects.
    QList<QDate> told;
    Repo->SetBillsChanging([&](qint32 person) -> TContractBillsChangedProc {
        EXPECT_EQ(person, jan.Id);
        return [&](const QDate& day) { told << day; };
    });
    // Spoils the stored net pay of the four bills, so that a value of 1 after the save marks a
    // bill the recalculation did not reach.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_rachunek SET do_wyplaty = 1"));
    moved.PaymentDate = QDate(2025, 2, 20);
    Repo->SaveBill(moved, QStringLiteral("kadry"));
    // The bill moved from 31 March to 20 February, and the earlier of the two days is reported.
    EXPECT_EQ(told, QList<QDate>{QDate(2025, 2, 20)});
    // January lies before the change and keeps the spoilt value; April, further down, lies after
    // it and gets its figures back.
    EXPECT_EQ(StoredBill(jan31).Net, M("1"));
    // February now has two bills of 3000: the Labour Fund is due on both.
    EXPECT_EQ(StoredBill(feb).LaborFund, M("73.50"));
    EXPECT_EQ(moved.LaborFund, M("73.50"));
    EXPECT_EQ(StoredBill(apr).Net, M("2166.60"));

    // Moved back to March: the hook hears the earlier day, February.
    moved.PaymentDate = QDate(2025, 3, 31);
    Repo->SaveBill(moved, QStringLiteral("kadry"));
    // The new day is 31 March, but February loses a bill, so its old day is what counts. Reporting
    // the new day would leave February with a Labour Fund it no longer owes.
    EXPECT_EQ(told.last(), QDate(2025, 2, 20));
    EXPECT_EQ(StoredBill(feb).LaborFund, Currency());
}

TEST_F(BillStorage, RefusalsOfASaveWriteNothing)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    const TContractBill first = AddBill(c, QStringLiteral("R/1/2025"), QDate(2025, 3, 31));
    // An hourly contract has no fixed amount but a rate, and its bills must state the hours.
    TCivilContract hourly = MakeContract(jan, QStringLiteral("UZ/2/2025"), "0");
    hourly.PayKind = TContractPayKind::cpkHourly;
    hourly.HourlyRate = M("50");
    Repo->SaveContract(hourly, QStringLiteral("kadry"));
    // One way to spoil a valid bill, with the message the save must give for it.
    struct Case {
        const char* name;
        std::function<void(TContractBill&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"number taken", [](TContractBill& b) { b.Number = QStringLiteral("R/1/2025"); },
         "Rachunek o numerze R/1/2025 już jest - zmień numer."},
        {"period out of order",
         [](TContractBill& b) {
             b.PeriodFrom = QDate(2025, 3, 31);
             b.PeriodTo = QDate(2025, 3, 1);
         },
         "Okres rachunku: data końcowa jest wcześniejsza niż początkowa."},
        {"no gross", [](TContractBill& b) { b.Gross = Currency(); }, "Podaj kwotę rachunku (wynagrodzenie brutto)."},
        {"hours of an hourly contract",
         [&](TContractBill& b) {
             b.ContractId = hourly.Id;
             b.Hours = Currency();
         },
         "Umowa ze stawką godzinową - podaj liczbę godzin."},
        {"contract missing", [](TContractBill& b) { b.ContractId = 999; },
         "Nie znaleziono umowy rachunku - zapisz najpierw umowę."},
        {"stored bill gone", [](TContractBill& b) { b.Id = 999; }, "Nie znaleziono rachunku - mógł zostać usunięty."},
    };
    const QString before = Snapshot();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh valid bill for each case, so that the change made to it is the only reason for
        // refusal and one case does not carry over into the next.
        TContractBill b = MakeBill(c, QStringLiteral("R/2/2025"), QDate(2025, 3, 31), "1000");
        k.change(b);
        ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(b, QStringLiteral("kadry")); }, Q(k.message));
    }
    // A cancelled contract gets no bill.
    c.Status = TContractStatus::cstCancelled;
    // Cancelling is allowed although the contract already has a bill; that bill stays as it was,
    // as the last line of the test checks.
    Repo->SaveContract(c, QStringLiteral("kadry"));
    // Taken after the contract was saved, since that save itself changes the database.
    const QString cancelled = Snapshot();
    TContractBill b = MakeBill(c, QStringLiteral("R/2/2025"), QDate(2025, 3, 31), "1000");
    ExpectErrorMessage<ECivilContractError>([&] { Repo->SaveBill(b, QStringLiteral("kadry")); },
                                            Q("Umowa jest anulowana - nie można wystawić rachunku."));
    EXPECT_EQ(Snapshot(), cancelled);
    EXPECT_NE(before, cancelled);
    EXPECT_EQ(StoredBill(first.Id).Net, M("2166.60"));
}

TEST_F(BillStorage, CalculationNeedsRatesAndAContract)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    const TCivilContract c = AddContract(jan, QStringLiteral("UZ/1/2025"));
    TContractBill b = MakeBill(c, QStringLiteral("R/1/2025"), QDate(2025, 3, 31), "3000");
    TContractBill lost = b;
    lost.ContractId = 999;
    ExpectErrorMessage<ECivilContractError>([&] { Repo->Calculate(lost); }, Q("Nie znaleziono umowy rachunku."));
    // A day before every indicator value: the provider's message.
    TContractBill old = b;
    old.PaymentDate = QDate(2023, 5, 31);
    // The message is checked by its beginning, so the exception is caught by hand here; a
    // calculation that does not throw is reported as a failure.
    try {
        Repo->Calculate(old);
        ADD_FAILURE() << "calculated without rates";
    } catch (const ECivilContractError& e) {
        EXPECT_TRUE(e.message().startsWith(Q("Brak wartości wskaźnika „"))) << e.message().toStdString();
    }
    // What stops Calculate with an exception comes back from BillWarnings as a warning, so a bill
    // without rates can still be asked about.
    const QStringList warnings = Repo->BillWarnings(old);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(Q("Brak wartości wskaźnika „")));
    // 3000 for 100 hours is under the minimum hourly rate of 30.50.
    const QStringList low = Repo->BillWarnings(b);
    ASSERT_EQ(low.size(), 1);
    EXPECT_TRUE(low[0].startsWith(Q("Wynagrodzenie za godzinę (30,00"))) << low[0].toStdString();
    // A missing contract gives an empty list here, while Calculate refuses the same bill.
    EXPECT_TRUE(Repo->BillWarnings(lost).isEmpty());

    // Without a rate source there is nothing to compare with and no warning, but a calculation is
    // refused. This stands last because the repository has no rates from here on.
    Repo->SetRates(nullptr);
    EXPECT_TRUE(Repo->BillWarnings(b).isEmpty());
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->Calculate(b); },
        Q("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć rachunku."));
}

}  // namespace
