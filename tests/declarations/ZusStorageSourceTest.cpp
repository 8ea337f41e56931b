// The ZUS month read from a real SQLite file: payroll items with their list's
// data and components, absences and filed registrations come from the payroll
// tables, and the month's file written from them validates.

#include "tests/payroll_storage/PayrollTestDatabase.h"

#include "declarations/uKeduMonth.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uTaxMicroAccount.h"
#include "declarations/uZusRegistrations.h"
#include "declarations/uZusStorageSource.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"

#include "ZusFixture.h"
#include "declarations/uPayerDeclarations.h"

namespace {

// Puts one company, one person and one employment contract into the database, then lets each test
// write further rows with plain SQL. The tests read them back through TZusStorageSource, so the
// column names and stored codes used here have to agree with what payroll storage reads.
class ZusStorageSource : public TPayrollContractsTest {
protected:
    void SetUp() override
    {
        TPayrollContractsTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // statements below would run on a database that may not be there.
        if (HasFatalFailure())
            return;
        // The company gets a person's first and last name here; tests that build the month's file
        // add the NIP and birth date to their own copy of the company.
        Db->ExecSQL(QStringLiteral("UPDATE firma SET imie = 'Jan', nazwisko = 'Nowak' WHERE id = :id"),
                    {{QStringLiteral("id"), CompanyId}});
        // The last name is checked later, in the month's reports and in the re-read register, so
        // those tests depend on this spelling.
        Db->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET pesel = '77030345676', imie = 'Piotr', "
                                   "nazwisko = 'Zieliński' WHERE id = :id"),
                    {{QStringLiteral("id"), PersonId}});
        // Starts on 1 January 2025 and has no end date. The filing tests rely on the start and the
        // re-read test on the missing end.
        Contract = AddContract(QStringLiteral("UP/1/2025"), QDate(2025, 1, 1), 5000);
    }

    // An approved list of the month paid on the day, with one item of the contract.
    qint32 AddApprovedItem(int year, int month, const QDate& paid, const char* base, const char* maternity = "0")
    {
        // Counting the stored lists gives each call its own number: the first is LP/1/2025, the
        // next LP/2/2025. The year in the text is fixed, so a list for December 2024 carries 2025
        // too.
        const int lists = ReadInt(Db->GetValue(QStringLiteral("SELECT COUNT(*) FROM lista_plac")));
        // State 2 reads back as prsApproved, and the accident rate of 1.67 is what
        // PayerAccidentRate is expected to return for the month of payment.
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan, "
                                   "stopa_wypadkowa) VALUES (:f, :n, :r, :m, :d, 2, 1.67)"),
                    {{QStringLiteral("f"), CompanyId},
                     {QStringLiteral("n"), QStringLiteral("LP/%1/2025").arg(lists + 1)},
                     {QStringLiteral("r"), year},
                     {QStringLiteral("m"), month},
                     {QStringLiteral("d"), paid}});
        // The item joins the list with the highest id, the one inserted just above, so nothing may
        // add a list between the two statements. The contributions are fixed amounts, not worked
        // out from the base: a call with 4000 stores the same 488 and the same FEP of 75 as one
        // with 5000. Tests can therefore tell items apart by their bases, not by their
        // contributions.
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, "
                                   "kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
                                   "emerytalna_ubezpieczony, emerytalna_platnik, zdrowotna, fep, macierzynski, "
                                   "macierzynski_podstawa) VALUES ((SELECT MAX(id) FROM lista_plac), :u, :p, '011000', "
                                   ":b, :b, :b, 488, 488, 406.17, 75, :mat, :mat)"),
                    {{QStringLiteral("u"), Contract.Id},
                     {QStringLiteral("p"), PersonId},
                     {QStringLiteral("b"), QString::fromUtf8(base)},
                     {QStringLiteral("mat"), QString::fromUtf8(maternity)}});
        // The id is needed for the component below, and the caller can use it to change this very
        // row later.
        const qint32 item = qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac_pozycja"))));
        // Kind 12 reads back as pckMaternity and id_zrodla as SourceId. The component is written
        // even when the maternity amount is 0.
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, "
                                   "id_zrodla) VALUES (:i, 12, 'Zasiłek macierzyński', :mat, 9)"),
                    {{QStringLiteral("i"), item}, {QStringLiteral("mat"), QString::fromUtf8(maternity)}});
        return item;
    }

    // The contract to which AddApprovedItem ties its items; set in SetUp, after the company and
    // person rows are ready.
    TEmploymentContract Contract;
};

// Follows rows from each table through the source's readers, then through the January month built
// from them. The two lists are chosen so that the month a list is for and the month it is paid in
// differ: March paid in April, December paid in January.
TEST_F(ZusStorageSource, ItemsAbsencesAndFilingsComeFromThePayrollTables)
{
    AddApprovedItem(2025, 3, QDate(2025, 4, 10), "5000", "1200");
    AddApprovedItem(2024, 12, QDate(2025, 1, 10), "4000");
    // Kind 18 is expected back as akParentalLeave. The ten days lie wholly in April, and the range
    // checks below probe both of their ends.
    Db->ExecSQL(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) "
                               "VALUES (:f, :p, 18, '2025-04-01', '2025-04-10')"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), PersonId}});
    // Kind 1 is expected back as crkZua.
    Db->ExecSQL(QStringLiteral("INSERT INTO pelvo_zgloszenie_zus (id_firma, id_umowa_wykonawca, rodzaj, data_zdarzenia, "
                               "kod_tytulu, data_zlozenia) VALUES (:f, :p, 1, '2025-01-01', '011000', '2025-01-03')"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), PersonId}});

    // The second argument supplies the indicator service. Only the childcare health base is shown
    // to need it, so most tests here pass none.
    TZusStorageSource source(Payroll.get(), nullptr);
    const TPayrollItems items = source.YearItems(CompanyId, 2025);
    ASSERT_EQ(items.size(), 2);  // the December list paid in January counts for 2025 too
    // The item of the March 2025 list comes last because the December one belongs to the earlier
    // year 2024, although it was stored second.
    const TPayrollItem& march = items.last();
    EXPECT_EQ(march.Year, 2025);
    EXPECT_EQ(march.Month, 3);
    EXPECT_EQ(march.PaymentDate, QDate(2025, 4, 10));
    EXPECT_EQ(march.PayrollStatus, prsApproved);
    EXPECT_EQ(march.SocialBase, ZusTest::M("5000"));
    EXPECT_EQ(march.Maternity, ZusTest::M("1200"));
    ASSERT_EQ(march.Components.size(), 1);
    EXPECT_EQ(march.Components.first().Kind, pckMaternity);
    EXPECT_EQ(march.Components.first().SourceId, 9);

    // Person 0 asks for the absences of the whole company.
    const TAbsences april = source.Absences(CompanyId, 0, QDate(2025, 4, 1), QDate(2025, 4, 30));
    ASSERT_EQ(april.size(), 1);
    EXPECT_EQ(april.first().Kind, akParentalLeave);
    // A null end leaves the range open: everything from 1 May on is asked for, and an absence that
    // ended on 10 April is not in it.
    EXPECT_TRUE(source.Absences(CompanyId, PersonId, QDate(2025, 5, 1), QDate()).isEmpty());
    // The range's ends belong to it: an absence ending on its first day overlaps.
    EXPECT_EQ(source.Absences(CompanyId, PersonId, QDate(2025, 4, 10), QDate(2025, 4, 30)).size(), 1);
    // The other end: the range closes on 1 April, the day the absence begins, and that one shared
    // day is enough.
    EXPECT_EQ(source.Absences(CompanyId, PersonId, QDate(2025, 3, 1), QDate(2025, 4, 1)).size(), 1);

    const TZusFilings filings = source.Filings(CompanyId);
    ASSERT_EQ(filings.size(), 1);
    EXPECT_EQ(filings.first().Kind, TZusRegistrationKind::crkZua);
    EXPECT_EQ(filings.first().FiledOn, QDate(2025, 1, 3));

    // The December list paid on 10 January is January's.
    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 1);
    // Only the December item may be here. The March one, paid in April, would show as a second
    // report or as a base of 5000.
    ASSERT_EQ(m.Reports.size(), 1);
    EXPECT_EQ(m.Reports.first().Report.Person.LastName, Q("Zieliński"));
    EXPECT_EQ(m.Reports.first().Report.PensionBase, ZusTest::M("4000"));
    EXPECT_EQ(m.Fep, ZusTest::M("75"));
    EXPECT_EQ(TPayerDeclarations::PayerAccidentRate(source, CompanyId, 2025, 1), ZusTest::M("1.67"));
}

// A year's items come by list (year, month, payment day, list) and by id
// within a list, whatever the order of their contracts, each with its own
// list's data: as one statement ordering them all gives them.
TEST_F(ZusStorageSource, YearItemsComeByListAndIdWithTheirListsData)
{
    // A second contract is needed so that the order of contracts and the order of item ids can be
    // made to disagree.
    const TEmploymentContract second = AddContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 4000);
    // Inserts an approved list and returns its id. Unlike AddApprovedItem it takes the number from
    // the caller, since each item is later compared with its own list's number.
    const auto list = [&](const char* number, int year, int month, const QDate& paid) {
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stan, "
                                   "stopa_wypadkowa) VALUES (:f, :n, :r, :m, :d, 2, 1.67)"),
                    {{QStringLiteral("f"), CompanyId}, {QStringLiteral("n"), QString::fromUtf8(number)},
                     {QStringLiteral("r"), year}, {QStringLiteral("m"), month}, {QStringLiteral("d"), paid}});
        return qint32(ReadInt64(Db->GetValue(QStringLiteral("SELECT MAX(id) FROM lista_plac"))));
    };
    // The social base is the contract's id times 100, so an item of contract 2 has a base of 200.
    // The check further down can then tell from the amount whether an item was paired with the
    // right contract.
    const auto item = [&](qint32 listId, const TEmploymentContract& c) {
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, "
                                   "id_umowa_wykonawca, kod_tytulu, podstawa_spoleczna) VALUES (:l, :u, :p, "
                                   "'011000', :b)"),
                    {{QStringLiteral("l"), listId}, {QStringLiteral("u"), c.Id}, {QStringLiteral("p"), PersonId},
                     {QStringLiteral("b"), c.Id * 100}});
    };
    // Paid later in the same month than the list after it.
    const qint32 late = list("LP/1/2025", 2025, 3, QDate(2025, 4, 10));
    // Has a higher id than the list above but is paid earlier, so sorting by list id alone would
    // put the two in the wrong order.
    const qint32 early = list("LP/2/2025", 2025, 3, QDate(2025, 3, 28));
    const qint32 january = list("LP/3/2025", 2025, 1, QDate(2025, 1, 31));
    // Stored last and paid in January 2025, yet it has to come first because its own year is 2024.
    // The expected order of the four lists is thus the exact reverse of the order they were stored
    // in.
    const qint32 lastYear = list("LP/12/2024", 2024, 12, QDate(2025, 1, 10));
    // Within each list the later contract's item first.
    for (const qint32 l : {late, early, january, lastYear}) {
        // The second contract's item gets the lower id in every list, so results grouped by
        // contract would not match the order by item id.
        item(l, second);
        item(l, Contract);
    }

    QList<qint32> expected;
    // This reference query needs no condition on the year, because every list of the company in
    // this test is paid in 2025.
    TDbRow ordered = Db->Select(QStringLiteral(
        "SELECT p.id FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE l.id_firma = :f "
        "ORDER BY l.rok, l.miesiac, l.data_wyplaty, l.id, p.id"), {{QStringLiteral("f"), CompanyId}});
    while (ordered.Next())
        expected.append(ordered.IntAt(0));
    TZusStorageSource source(Payroll.get(), nullptr);
    const TPayrollItems items = source.YearItems(CompanyId, 2025);
    QList<qint32> got;
    for (const TPayrollItem& i : items) {
        got.append(i.Id);
        // The list is looked up again by the item's PayrollId, so a number, month or payment date
        // taken from a neighbouring list shows up as a difference.
        TPayroll own;
        ASSERT_TRUE(Payroll->FindPayroll(i.PayrollId, own));
        EXPECT_EQ(i.PayrollNumber, own.Number);
        EXPECT_EQ(i.Month, own.Month);
        EXPECT_EQ(i.PaymentDate, own.PaymentDate);
        EXPECT_EQ(i.SocialBase, Currency::fromInt(i.ContractId * 100));
    }
    EXPECT_EQ(got, expected);
    // Four lists with two items each. It also keeps first() and last() below from being called on
    // an empty result.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.first().PayrollId, lastYear);
    EXPECT_EQ(items.last().PayrollId, late);
}

// Takes a month from stored rows to finished XML. The list is for April and paid in April, so the
// month asked for is the same by either reading.
TEST_F(ZusStorageSource, MonthFileFromStoredDataValidates)
{
    AddApprovedItem(2025, 4, QDate(2025, 4, 30), "5000");
    TZusStorageSource source(Payroll.get(), nullptr);
    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 4);
    TCompany company = source.Company(CompanyId);
    // Changed only in this copy; the database row stays as it was. The birth date agrees with the
    // PESEL passed below, whose first six digits 850505 stand for 5 May 1985.
    company.Nip = QStringLiteral("5250001233");
    company.BirthDate = QDate(1985, 5, 5);
    const QString xml = KeduMonthDocuments(NewKeduPayer(company, QStringLiteral("85050523457"), source.PayerKind(CompanyId)), m, TPayerOwnerZus(),
                                           ZusTest::M("1.67"), QDate(2025, 5, 5), PelvoKeduProgram());
    // SaveAndValidate returns the validation message, so an empty string is the successful outcome
    // and a failure prints the reason.
    EXPECT_EQ(ZusTest::SaveAndValidate(xml, Dir.filePath(KeduMonthFileName(2025, 4))), QString());
}

// Checks that a filing in the database finds its way to the registration derived from a contract.
// The stored row has to name the same person, kind, date and code as the event: a ZUA of 1 January
// with 011000, the day Contract starts.
TEST_F(ZusStorageSource, EmployeeRegistrationsCarryTheStoredFiling)
{
    Db->ExecSQL(QStringLiteral("INSERT INTO pelvo_zgloszenie_zus (id_firma, id_umowa_wykonawca, rodzaj, data_zdarzenia, "
                               "kod_tytulu, data_zlozenia) VALUES (:f, :p, 1, '2025-01-01', '011000', '2025-01-03')"),
                {{QStringLiteral("f"), CompanyId}, {QStringLiteral("p"), PersonId}});
    TZusStorageSource source(Payroll.get(), nullptr);
    // This call takes the lists themselves instead of the source and asks for each person's
    // statements through the callback. The callback holds source by reference, so source has to
    // live until the call returns.
    const TPayerRegistrations list = TPayerDeclarations::EmploymentRegistrations(
        source.EmploymentContracts(CompanyId), source.Persons(CompanyId),
        [&](qint32 id) { return source.Statements(id); }, source.Filings(CompanyId), QDate(2025, 6, 1));
    // The contract has no end date, so by 1 June there is a registration and no deregistration.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().FiledOn, QDate(2025, 1, 3));
    EXPECT_EQ(list.first().ContractNumber, QStringLiteral("UP/1/2025"));
}

// The base is looked up by date in the indicator service: first the catalogue's value, then a
// manual one that starts later.
TEST_F(ZusStorageSource, ChildcareHealthBaseIsTheDatedIndicator)
{
    // The indicators have schema steps of their own, which must have run before the repository is
    // used on this database.
    TDbMigrator migrator;
    RegisterIndicatorSchemaSteps(migrator);
    QString error;
    ASSERT_TRUE(migrator.Migrate(Db.get(), error)) << error.toStdString();
    TIndicatorRepository repo(Db.get());
    TIndicatorService service(&repo);
    // Brings in the catalogue's values; the 620.00 expected below comes from here.
    service.UpdateFromCatalog();
    // The service is handed over as a function returning a pointer, so the source does not own it.
    // The service is declared earlier and therefore outlives the source.
    TZusStorageSource source(Payroll.get(), [&] { return &service; });
    EXPECT_EQ(source.ChildcareHealthBase(QDate(2025, 4, 1)), ZusTest::M("620.00"));
    TIndicatorValue changed;
    changed.Code = QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY");
    changed.ValidFrom = QDate(2026, 1, 1);
    changed.Value = ZusTest::M("700.00");
    changed.Source = TIndicatorSource::isManual;
    changed.LegalAct = QStringLiteral("zmiana przepisów");
    service.SaveManualValue(changed);
    // The last day before the manual value begins still gives the old amount: a later value must
    // not reach back over earlier dates.
    EXPECT_EQ(source.ChildcareHealthBase(QDate(2025, 12, 31)), ZusTest::M("620.00"));
    EXPECT_EQ(source.ChildcareHealthBase(QDate(2026, 1, 1)), ZusTest::M("700.00"));
    // Without a service there is no fallback amount; the call throws EPayrollError.
    EXPECT_THROW(TZusStorageSource(Payroll.get(), nullptr).ChildcareHealthBase(QDate(2025, 4, 1)), EPayrollError);
}

// With one employee and the setting left alone the payer does not pay benefits; choosing bpPayer
// reverses the answer although the number of employees is unchanged.
TEST_F(ZusStorageSource, BenefitsPayerFollowsThePayerSetting)
{
    TZusStorageSource source(Payroll.get(), nullptr);
    EXPECT_FALSE(source.PayerPaysBenefits(CompanyId, 2025));  // one employee
    TContractPayerSettings settings = Payroll->Persons().GetPayerSettings(CompanyId);
    settings.BenefitsPayer = TBenefitsPayer::bpPayer;
    Payroll->Persons().SavePayerSettings(settings, QStringLiteral("kadry"));
    // The same source object is asked again, so the answer must come from the saved setting and
    // not from the first reading.
    EXPECT_TRUE(source.PayerPaysBenefits(CompanyId, 2025));
}

}  // namespace

// A stored absence has to pass through payroll storage's pricing before it becomes an RSA line.
// The test checks both stages: the days first, then the block in the month's file data.
TEST_F(ZusStorageSource, StoredSickLeaveReachesTheMonthsRsa)
{
    AddApprovedItem(2025, 3, QDate(2025, 3, 31), "5000");
    // The kind is written through the helper's code, so the row follows the enum instead of
    // repeating its number.
    Db->ExecSQL(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) "
                               "VALUES (:f, :p, :k, '2025-03-03', '2025-03-12')"),
                {{QStringLiteral("f"), CompanyId},
                 {QStringLiteral("p"), PersonId},
                 {QStringLiteral("k"), TAbsenceKindHelper::Code(akSickness)}});

    TZusStorageSource source(Payroll.get(), nullptr);
    // The priced days are payroll storage's own, not an empty stand-in.
    const TAbsenceDays days = source.AbsenceDays(PersonId);
    // 3 to 12 March with both ends counted is 10 days. The month below joins them into one block
    // with the same two dates.
    ASSERT_EQ(days.size(), 10);
    const TPayerZusMonth m = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 3);
    ASSERT_FALSE(m.Rsa.isEmpty());
    EXPECT_EQ(m.Rsa.first().DateFrom, QDate(2025, 3, 3));
    EXPECT_EQ(m.Rsa.first().DateTo, QDate(2025, 3, 12));
    EXPECT_EQ(m.Rsa.first().Code, QStringLiteral("331"));
}

namespace {

// What a day of absence is, for comparing two reads of it.
QStringList DaysText(const TAbsenceDays& days)
{
    QStringList lines;
    // Each arg call fills the lowest marker still left, so the calls must stay in the order of the
    // text; the last one fills %7 to %9 together. Enums go in as their numbers.
    for (const TAbsenceDay& d : days)
        lines << QStringLiteral("%1 absence %2 kind %3 pay %4 employer day %5 benefit day %6 base %7 daily %8 hours %9")
                     .arg(d.Date.toString(Qt::ISODate))
                     .arg(d.AbsenceId)
                     .arg(int(d.Kind))
                     .arg(int(d.Pay))
                     .arg(d.EmployerDay)
                     .arg(d.BenefitDay)
                     .arg(d.Base.toString(2), d.DailyPay.toString(2), d.Hours.toString(2));
    return lines;
}

}  // namespace

// The month's absence days of every person come from one read: each person
// with an absence in the month gets the days AbsenceDays gives, classified
// with the absences before the month (March's sick pay counts on from the
// days of January's sickness); the others are left out.
TEST_F(ZusStorageSource, TheMonthsAbsenceDaysOfEveryPersonAreEachPersonsWholeDays)
{
    AddApprovedItem(2025, 1, QDate(2025, 1, 31), "5000");
    AddApprovedItem(2025, 2, QDate(2025, 2, 28), "5000");
    AddApprovedItem(2025, 3, QDate(2025, 3, 31), "5000");
    // Employed since January but ill only in May, so this person must be missing from the March
    // read and present in the one that runs to the end of May.
    const qint32 mayOnly = AddPersonRow(QStringLiteral("Majewska"), QStringLiteral("90010112345"));
    AddContract(QStringLiteral("UP/2/2025"), QDate(2025, 1, 1), 6000, mayOnly);
    // Employed but without any absence, so no read may return this person, though the id is passed
    // in.
    const qint32 none = AddPersonRow(QStringLiteral("Bez"), QStringLiteral("91010112345"));
    AddContract(QStringLiteral("UP/3/2025"), QDate(2025, 1, 1), 6000, none);
    const auto addSickness = [this](qint32 person, const char* from, const char* to) {
        Db->ExecSQL(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do) "
                                   "VALUES (:f, :p, :k, :od, :do)"),
                    {{QStringLiteral("f"), CompanyId},
                     {QStringLiteral("p"), person},
                     {QStringLiteral("k"), TAbsenceKindHelper::Code(akSickness)},
                     {QStringLiteral("od"), QString::fromUtf8(from)},
                     {QStringLiteral("do"), QString::fromUtf8(to)}});
    };
    // 35 days: 30 in January and 5 in February. The employment began on 1 January, so a waiting
    // period of 30 days covers the 29 days of illness up to 30 January. That leaves 31 January to
    // 5 February, six days, paid by the employer; the ten days of March bring the count to 16.
    addSickness(PersonId, "2025-01-02", "2025-02-05");
    addSickness(PersonId, "2025-03-03", "2025-03-12");
    addSickness(mayOnly, "2025-05-05", "2025-05-09");

    TZusStorageSource source(Payroll.get(), nullptr);
    const QHash<qint32, TAbsenceDays> month =
        source.AbsenceDaysIn(CompanyId, {PersonId, mayOnly, none}, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // A person without days in the range has no entry at all, rather than an entry with an empty
    // list.
    EXPECT_EQ(month.keys(), QList<qint32>{PersonId});
    const TAbsenceDays whole = source.AbsenceDays(PersonId);
    ASSERT_EQ(whole.size(), 35 + 10);
    // The range only selects who is returned: the answer for March also holds the days of January
    // and February, all 45 of them.
    EXPECT_EQ(DaysText(month.value(PersonId)), DaysText(whole));
    EXPECT_EQ(whole.last().EmployerDay, 16);  // six days paid after the waiting period of January
    // A person not asked about is not read.
    EXPECT_TRUE(source.AbsenceDaysIn(CompanyId, {mayOnly}, QDate(2025, 3, 1), QDate(2025, 3, 31)).isEmpty());
    // Two persons of one read: each is priced from his own items only.
    const QHash<qint32, TAbsenceDays> spring =
        source.AbsenceDaysIn(CompanyId, {PersonId, mayOnly, none}, QDate(2025, 3, 1), QDate(2025, 5, 31));
    // Checked before the comparisons because value() gives an empty list for a missing person
    // instead of failing.
    ASSERT_EQ(spring.size(), 2);
    EXPECT_EQ(DaysText(spring.value(PersonId)), DaysText(whole));
    EXPECT_EQ(DaysText(spring.value(mayOnly)), DaysText(source.AbsenceDays(mayOnly)));
}

namespace {

// Contributions belong to the month they are paid in: a February list paid
// on 10 March is in March's DRA and RCA and in March's ZUS payment, due by
// the day of the payer's kind stored in the payer settings.
TEST_F(ZusStorageSource, FebruaryListPaidInMarchIsInMarchsFileAndPayment)
{
    // The list is for February but paid on 10 March; everything below turns on the payment date
    // winning.
    AddApprovedItem(2025, 2, QDate(2025, 3, 10), "5000");
    TContractPayerSettings settings = Payroll->Persons().GetPayerSettings(CompanyId);
    // The payer's kind decides the day of the due date: for a budget unit the contributions of
    // March are due on 5 April.
    settings.PayerKind = TZusPayerKind::zpkBudgetUnit;
    settings.ZusAccount = QStringLiteral("78101010230000261395200000");
    Payroll->Persons().SavePayerSettings(settings, QStringLiteral("kadry"));
    TZusStorageSource source(Payroll.get(), nullptr);
    // The kind must come back from the stored settings, since both the file and the due date are
    // built from it.
    EXPECT_EQ(source.PayerKind(CompanyId), TZusPayerKind::zpkBudgetUnit);

    const TPayerZusMonth february = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 2);
    EXPECT_TRUE(TPayerZusMonthHelper::IsEmpty(february));
    const TPayerZusMonth march = TPayerDeclarations::ZusMonth(source, CompanyId, 2025, 3);
    ASSERT_EQ(march.Reports.size(), 1);
    EXPECT_EQ(march.Reports.first().Report.PensionBase, ZusTest::M("5000"));
    EXPECT_EQ(march.Fep, ZusTest::M("75"));
    EXPECT_EQ(TPayerZusMonthHelper::DueDate(march), QDate(2025, 4, 5));

    TCompany company = source.Company(CompanyId);
    company.Nip = QStringLiteral("5250001233");
    company.BirthDate = QDate(1985, 5, 5);
    const QString xml = KeduMonthDocuments(NewKeduPayer(company, QStringLiteral("85050523457"), source.PayerKind(CompanyId)),
                                           march, TPayerOwnerZus(), ZusTest::M("1.67"), QDate(2025, 4, 2),
                                           PelvoKeduProgram());
    // DRA of March with the budget unit's deadline code, and the RCA line.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSDRA id_dokumentu=\"1\"><I><p1>1</p1><p2><p1>01</p1><p2>2025-03</p2></p2></I>")))
        << xml.left(400).toStdString();
    // The RCA is the second document of the file, after the DRA, hence the id 2.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRCA id_dokumentu=\"2\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p2>2025-03</p2>")));
    EXPECT_EQ(ZusTest::SaveAndValidate(xml, Dir.filePath(KeduMonthFileName(2025, 3))), QString());

    // March's payments carry the list's contributions with March's due date;
    // February's have none.
    const auto zusOf = [&](int month) {
        // Returns a copy of the month's first ZUS payment, or an empty payment when there is none.
        // An empty one has a zero amount, so the February check below accepts either no ZUS
        // payment or one of zero.
        for (const TPayerPayment& p : TPayerPayments::ForMonth(*Payroll, source, company, 2025, month, TPayerOwnerZus()))
            if (p.Kind == TPayerPaymentKind::ppkZus)
                return p;
        return TPayerPayment();
    };
    EXPECT_EQ(zusOf(2).Amount, Currency());
    const TPayerPayment payment = zusOf(3);
    // The report's total does not include FEP, so it is added separately to reach the sum to be
    // paid.
    EXPECT_EQ(payment.Amount, TContractZusReportHelper::Total(march.Totals) + march.Fep);
    EXPECT_EQ(payment.DueDate, QDate(2025, 4, 5));
    EXPECT_EQ(payment.Title, QStringLiteral("Składki ZUS za ") + PaymentPeriodText(2025, 3));
}

}  // namespace

namespace {

// A window's source keeps the year's items and its last month while nothing
// is written; a write on the same connection or on another workstation's
// connection to the file is read at the next build.
TEST_F(ZusStorageSource, KeptYearAndMonthAreReadAgainAfterAnyWrite)
{
    // The id is kept so that the same row can be changed later from either connection.
    const qint32 item = AddApprovedItem(2025, 4, QDate(2025, 4, 30), "5000");
    TZusStorageSource source(Payroll.get(), nullptr);
    // Switches on the keeping of reads. From here each answer below has to be fresh in spite of
    // it.
    source.KeepReads();
    TKeptZusMonth months;
    // Gives zero when the month does not hold exactly one report, so a lost or doubled item fails
    // the comparison instead of reading past the end.
    const auto pensionBase = [&] {
        const TPayerZusMonth m = months.Get(source, CompanyId, 2025, 4);
        return m.Reports.size() == 1 ? m.Reports.first().Report.PensionBase : Currency();
    };
    // These first two reads fill what is kept for the month and for the year; without them the
    // later checks would only see a first read.
    ASSERT_EQ(pensionBase(), ZusTest::M("5000"));
    EXPECT_EQ(source.YearItems(CompanyId, 2025).first().PensionBase, ZusTest::M("5000"));

    // Writes straight to the table on the given connection. The source is not told, so it has to
    // notice the change by itself.
    const auto setBase = [item](TdmDatabase& db, const char* base) {
        db.ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET podstawa_emerytalna = :b WHERE id = :i"),
                   {{QStringLiteral("b"), QString::fromUtf8(base)}, {QStringLiteral("i"), item}});
    };
    setBase(*Db, "5100");
    EXPECT_EQ(pensionBase(), ZusTest::M("5100"));
    EXPECT_EQ(source.YearItems(CompanyId, 2025).first().PensionBase, ZusTest::M("5100"));

    // A separate connection to the same file stands for the other workstation.
    const std::unique_ptr<TdmDatabase> other = Connect();
    ASSERT_TRUE(other);
    setBase(*other, "5200");
    // After this write the year is asked first, and after the next one the month. Each has to
    // notice a foreign write without the other having been read before it.
    EXPECT_EQ(source.YearItems(CompanyId, 2025).first().PensionBase, ZusTest::M("5200"));
    setBase(*other, "5300");
    EXPECT_EQ(pensionBase(), ZusTest::M("5300"));

    // Another month or year is its own read.
    EXPECT_TRUE(months.Get(source, CompanyId, 2025, 5).Reports.isEmpty());
    EXPECT_TRUE(source.YearItems(CompanyId, 2024).isEmpty());
    // Asking for May and for 2024 in between must not leave their empty results behind as the
    // answer for April.
    EXPECT_EQ(pensionBase(), ZusTest::M("5300"));

    // The register and the employment contracts kept beside them follow a
    // write of another workstation as well.
    const auto lastName = [&] { return source.Persons(CompanyId).value(0).LastName; };
    // value(0) gives an empty contract when the list is empty, so a missing row shows as a wrong
    // value rather than a crash.
    const auto contractEnd = [&] { return source.EmploymentContracts(CompanyId).value(0).EndDate; };
    ASSERT_EQ(lastName(), QStringLiteral("Zieliński"));
    // Both lists have now been read once, with the old name and no end date, so the new values
    // below can only come from a second read.
    ASSERT_FALSE(contractEnd().isValid());
    other->ExecSQL(QStringLiteral("UPDATE umowa_wykonawca SET nazwisko = 'Zielińska' WHERE id = :id"),
                   {{QStringLiteral("id"), PersonId}});
    EXPECT_EQ(lastName(), QStringLiteral("Zielińska"));
    other->ExecSQL(QStringLiteral("UPDATE umowa_o_prace SET data_zakonczenia = :d WHERE id = :id"),
                   {{QStringLiteral("d"), QDate(2025, 6, 30)}, {QStringLiteral("id"), Contract.Id}});
    EXPECT_EQ(contractEnd(), QDate(2025, 6, 30));
    // The name is asked again after the contract was written: a re-read caused by one table must
    // not bring back the older state of the other.
    EXPECT_EQ(lastName(), QStringLiteral("Zielińska"));
}

}  // namespace
