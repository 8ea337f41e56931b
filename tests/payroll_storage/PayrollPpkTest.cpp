// PPK settings and participation entries kept by the payroll repository: the
// contributions they give the items, their refusals and conflicts, the month
// and the notice of employer contributions that became income without pay.
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "domain/uMoney.h"

namespace {

// Runs the repository against the fixture's database: a test saves settings and entries, fills
// lists with employees, then reads back items, the monthly report, or notices. The two helpers
// write to storage at once, so where a test calls them matters: saved after a list has been
// filled, settings must recalculate it, while saved before, they are already in force when its
// items are made. The returned objects carry the id and version that later saves and deletes rely
// on.
const QString User = QStringLiteral("kadry");

}  // namespace

class PayrollPpk : public TPayrollItemsTest {
protected:
    // The name is padded with spaces on purpose: the save trims it and writes the result back into
    // the object, as the first test checks on the returned copy.
    TPpkSettings Settings(const QDate& from, TPpkIncomeMoment moment = pimNextMonth)
    {
        TPpkSettings s = NewPpkSettings(CompanyId, from);
        s.Institution = QStringLiteral("  Alfa TFI S.A. ");
        s.IncomeMoment = moment;
        Payroll->SavePpkSettings(s, User);
        return s;
    }
    TPpkMember Member(qint32 personId, const QDate& from)
    {
        TPpkMember m = NewPpkMember(CompanyId, personId, from);
        Payroll->SavePpkMember(m, User);
        return m;
    }
};

TEST_F(PayrollPpk, SettingsChangeRecalculatesTheCompanyInOneTransactionWithProgress)
{
    const TEmploymentContract a = Hire("6000");
    const qint32 other = AddEmployee(QStringLiteral("Nowak"));
    const TEmploymentContract b = Hire("5000", other);
    const TPayroll mar = List(2025, 3);
    Payroll->AddEmployees(mar.Id);
    Member(Employee, QDate(2025, 1, 1));
    // Taken after the entry and before the settings. Both nets must come back exactly, so saving
    // the settings may replace the spoiled 1 but not move the amount payable.
    const Currency netA = ItemOf(mar, a).Net, netB = ItemOf(mar, b).Net;
    // Stale figures behind the repository's back: the settings change
    // recalculates everybody paid by the company, members or not.
    Db->ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET do_wyplaty = 1"));

    QList<std::pair<int, int>> told;
    // The callback stays installed and holds the list by reference, so the approval further down
    // would append to it too. The comparison therefore has to come before any further write.
    Payroll->SetProgress([&](int done, int total) { told.append({done, total}); });
    TPpkSettings s = Settings(QDate(2025, 1, 1));
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(s.Institution, Q("Alfa TFI S.A."));
    // A first save stores version 0, and each later successful save adds one.
    EXPECT_EQ(s.Version, 0);
    // 2 % and 1.5 % of 6000; the person without an entry pays nothing.
    EXPECT_EQ(ItemOf(mar, a).PpkEmployee, M("120"));
    EXPECT_EQ(ItemOf(mar, a).PpkEmployer, M("90"));
    EXPECT_EQ(ItemOf(mar, b).PpkEmployee, Currency());
    EXPECT_EQ(ItemOf(mar, a).Net, netA);
    EXPECT_EQ(ItemOf(mar, b).Net, netB);
    EXPECT_EQ(Payroll->PpkRatesOn(Employee, QDate(2025, 3, 1)).EmployeeBasic, M("2"));
    EXPECT_TRUE(Payroll->PpkRatesOn(Employee, QDate(2025, 3, 1)).Active);
    // An id without an entry yields inactive rates, not an exception.
    EXPECT_FALSE(Payroll->PpkRatesOn(Employee + 100, QDate(2025, 3, 1)).Active);

    const TPpkMonth month = Payroll->PpkMonth(CompanyId, 2025, 3);
    // Two persons are paid in March, but the one without an entry gets no line.
    ASSERT_EQ(month.Lines.size(), 1);
    EXPECT_EQ(month.Lines[0].PersonId, Employee);

    // An approved March refuses a settings change that would alter it, and
    // the whole company stays as it was.
    Payroll->ApprovePayroll(mar.Id, User);
    s.EmployerExtra = M("1");
    EXPECT_THROW(Payroll->SavePpkSettings(s, User), EPayrollError);
    ASSERT_EQ(Payroll->GetPpkSettings(CompanyId).size(), 1);
    EXPECT_EQ(Payroll->GetPpkSettings(CompanyId)[0].Version, 0);
    // With the extra back at zero just the note differs, which alters no approved figure. The
    // object from the refused save is reused, so that failure must not have advanced its version.
    s.EmployerExtra = Currency();
    s.Notes = QStringLiteral("umowa z lutego");
    Payroll->SavePpkSettings(s, User);
    EXPECT_EQ(s.Version, 1);
}

TEST_F(PayrollPpk, RefusalsAndConflictsOfSettingsAndEntries)
{
    TPpkSettings s = Settings(QDate(2025, 1, 1));
    TPpkSettings same = NewPpkSettings(CompanyId, QDate(2025, 1, 1));
    same.Institution = QStringLiteral("Beta");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePpkSettings(same, User); },
                                      Q("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe."));
    // The copy keeps the id and version 0 while the save by ewa moves the stored row to 1. Copying
    // after that save would give no conflict.
    TPpkSettings stale = s;
    s.Notes = QStringLiteral("x");
    Payroll->SavePpkSettings(s, QStringLiteral("ewa"));
    stale.Notes = QStringLiteral("y");
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SavePpkSettings(stale, User); },
        Q("Ustawienia PPK zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));

    TPpkMember m = Member(Employee, QDate(2025, 2, 1));
    // The helper passes just a person id; the name is filled in for it, and the conflict message
    // below quotes it.
    EXPECT_EQ(m.PersonName, Q("Kowalska Anna"));
    TPpkMember twice = NewPpkMember(CompanyId, Employee, QDate(2025, 2, 1));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePpkMember(twice, User); },
                                      Q("Wpis PPK pracownika od tego dnia już jest - popraw go zamiast dodawać nowy."));
    TPpkMember staleMember = m;
    m.Notes = QStringLiteral("deklaracja");
    Payroll->SavePpkMember(m, QStringLiteral("ewa"));
    ExpectErrorMessage<EPayrollConflictError>(
        [&] { Payroll->SavePpkMember(staleMember, User); },
        Q("Wpis PPK pracownika Kowalska Anna zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je "
          "ponownie."));
    const qint32 beta = AddCompany(QStringLiteral("Beta"), QStringLiteral("1111111111"));
    TPpkMember foreign = NewPpkMember(CompanyId, AddPersonRow(Q("Obca"), QStringLiteral("80010112345"), beta), QDate(2025, 2, 1));
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SavePpkMember(foreign, User); },
                                      Q("Pracownik uczestnika PPK nie należy do firmy."));

    const qint32 adamska = AddEmployee(QStringLiteral("Adamska"));
    Member(adamska, QDate(2025, 3, 1));
    // Person id 0 asks for the whole company. Adamska comes first although saved last and with the
    // later start, which fits an order by name.
    const TPpkMembers all = Payroll->GetPpkMembers(CompanyId, 0);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].PersonId, adamska);
    EXPECT_EQ(Payroll->GetPpkMembers(CompanyId, Employee).size(), 1);

    Payroll->DeletePpkMember(m.Id);
    // Deleting an entry that is already gone is silently accepted.
    Payroll->DeletePpkMember(m.Id);
    Payroll->DeletePpkSettings(s.Id);
    EXPECT_TRUE(Payroll->GetPpkSettings(CompanyId).isEmpty());
    // Adamska's entry outlives the settings: deleting those does not cascade to entries.
    EXPECT_EQ(Payroll->GetPpkMembers(CompanyId, 0).size(), 1);
}

// March pay with employer contributions, nothing paid in April: the income
// of April has no advance to take the tax from.
TEST_F(PayrollPpk, EmployerContributionsWithoutPayInTheIncomeMonthAreNoticedOnce)
{
    const TEmploymentContract c = Hire("6000");
    Settings(QDate(2025, 1, 1));
    Member(Employee, QDate(2025, 1, 1));
    const TPayroll first = List(2025, 3, QDate(2025, 3, 10));
    const TPayroll second = List(2025, 3, QDate(2025, 3, 31));
    Payroll->AddEmployees(first.Id);
    Payroll->AddEmployees(second.Id);
    // Both March lists are summed because the notice is expected once per person and month, with
    // one amount, not once per list.
    const Currency employer = TPayrollItemHelper::PpkEmployerTotal(ItemOf(first, c)) +
                              TPayrollItemHelper::PpkEmployerTotal(ItemOf(second, c));
    // A zero total would leave nothing to give notice of, so the checks below would be
    // meaningless.
    ASSERT_GT(employer, Currency());

    auto incomeNotices = [&](const QDate& today) {
        TPpkNotices found;
        // Notices of other kinds may fall on the same day, so they are filtered out before
        // counting.
        for (const TPpkNotice& n : Payroll->PpkNotices(CompanyId, today))
            if (n.Kind == pnkIncome)
                found.append(n);
        return found;
    };
    // On the last day of April a payment could still be made, so the notice starts on 1 May, yet
    // it is dated 30 April, the end of the income month.
    EXPECT_TRUE(incomeNotices(QDate(2025, 4, 30)).isEmpty());
    const TPpkNotices notices = incomeNotices(QDate(2025, 5, 1));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].Date, QDate(2025, 4, 30));
    EXPECT_EQ(notices[0].PersonId, Employee);
    EXPECT_EQ(notices[0].Text,
              Q("Wpłaty PPK pracodawcy z wynagrodzeń wypłaconych w marzec 2025 (%1) - brak wypłaty w kwiecień 2025: "
                "przychód pracownika bez pobranej zaliczki (nie trafia do listy płac ani PIT-11 z programu) - "
                "uwzględnij go ręcznie.")
                  .arg(FormatMoney(employer)));
    // The notice lasts a year: shown from 1 May 2025 through 30 April 2026, gone on 1 May 2026.
    EXPECT_EQ(incomeNotices(QDate(2026, 4, 30)).size(), 1);
    EXPECT_TRUE(incomeNotices(QDate(2026, 5, 1)).isEmpty());

    // Paid in April, the income has its advance.
    const TPayroll april = List(2025, 4, QDate(2025, 4, 30));
    Payroll->AddEmployees(april.Id);
    // The same day gave one notice before, so the April item alone makes it disappear.
    EXPECT_TRUE(incomeNotices(QDate(2025, 5, 1)).isEmpty());
}
