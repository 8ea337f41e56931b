// The days the absences window shows, priced from only the months of items
// they can reach, equal each person's own pricing from every item, on a
// company with two and a half years of approved lists: leave begun in the
// month before the period, sickness chained across the year's edge and
// across a short break, bonuses paid for periods of the year before, paid
// ahead in a month not read, and for a period reaching back before it.
#include "tests/payroll_storage/AbsenceDaysExpect.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include "core/uDatabaseErrors.h"

#include <QSet>

#include <functional>

class PayrollAbsencesReach : public TPayrollItemsTest {
protected:
    void Contract(qint32 person, const QDate& start)
    {
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1/2022").arg(++NextContract), start, 0, person);
        c.MonthlySalary = M("6000");
        Payroll->SaveContract(c, QStringLiteral("kadry"));
    }
    void Absent(qint32 person, TAbsenceKind kind, const QDate& from, const QDate& to)
    {
        TAbsence a = NewAbsence(CompanyId, person, kind, from, to);
        Payroll->SaveAbsence(a, QStringLiteral("kadry"));
    }
    // A bonus of `period` for [forFrom, forTo] on the person's item of the
    // approved list of that month, counted in the sickness base.
    void Bonus(qint32 person, int year, int month, TBonusPeriod period, const QDate& forFrom, const QDate& forTo,
               const char* amount)
    {
        const qint32 item = ItemOf(Lists.value(year * 100 + month).Id, person).Id;
        ASSERT_NE(item, 0);
        Db->ExecSQL(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, "
                                   "staly, zus, pit, chorobowe, z_umowy, kolejnosc, okres_premii, za_okres_od, "
                                   "za_okres_do) VALUES (:p, :r, 'Premia', %1, 0, 1, 1, 1, 0, 50, :o, :od, :do)")
                        .arg(QLatin1StringView(amount)),
                    {{QStringLiteral("p"), item},
                     {QStringLiteral("r"), TPayComponentKindHelper::Code(pckBonusGrant)},
                     {QStringLiteral("o"), TBonusPeriodHelper::Code(period)},
                     {QStringLiteral("od"), forFrom.isValid() ? QVariant(forFrom) : QVariant()},
                     {QStringLiteral("do"), forTo}});
    }
    // The lists from January 2023 to June 2025, each month's overtime of its
    // own, so that every month read or not read shows in the rates and
    // bases; a draft list of July after them.
    void Lists2023To2025()
    {
        for (int year = 2023; year <= 2025; ++year)
            for (int month = 1; month <= 12 && (year < 2025 || month <= 6); ++month) {
                const TPayroll l = List(year, month);
                Payroll->AddEmployees(l.Id);
                for (TPayrollItem item : Payroll->GetItems(l.Id)) {
                    item.Overtime50 = Currency::fromInt((month * 7 + year + item.PersonId * 3) % 13 + 1);
                    Payroll->SaveItem(item);
                }
                Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
                Lists.insert(year * 100 + month, l);
            }
        Payroll->AddEmployees(List(2025, 7).Id);
    }

    // The window's days of the persons from `from` on, and each person's own
    // days of the absences ending on or after it, from every item.
    void ExpectOwnDaysFrom(const QList<qint32>& persons, const QDate& from, qsizetype days)
    {
        qsizetype compared = 0;
        const QList<TPayrollRepository::TPersonAbsenceDays> shown = Payroll->AbsenceDaysFrom(CompanyId, persons, from);
        ASSERT_EQ(shown.size(), persons.size());
        for (qsizetype i = 0; i < persons.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].PersonId, persons[i]);
            EXPECT_TRUE(shown[i].Error.isEmpty()) << shown[i].Error.toStdString();
            QSet<qint32> asked;
            for (const TAbsence& a : Payroll->GetAbsences(CompanyId, persons[i], QDate(), QDate()))
                if (a.DateTo >= from)
                    asked.insert(a.Id);
            TAbsenceDays own = Payroll->AbsenceDays(persons[i]);
            own.removeIf([&](const TAbsenceDay& d) { return !asked.contains(d.AbsenceId); });
            compared += own.size();
            ExpectSameDays(shown[i].Days, own);
        }
        EXPECT_EQ(compared, days);
    }

    QHash<int, TPayroll> Lists;
};

TEST_F(PayrollAbsencesReach, ShownDaysEqualEachPersonsOwnFromEveryItem)
{
    // Leave begun in December, its rate from the months before it.
    Contract(Employee, QDate(2022, 1, 1));
    Absent(Employee, akLeave, QDate(2024, 12, 30), QDate(2025, 1, 3));
    Absent(Employee, akLeave, QDate(2025, 5, 12), QDate(2025, 5, 14));
    // Sickness of November, whose base the sickness from December on into
    // January keeps after a break of less than a full month, and so again
    // in February.
    const qint32 chained = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    Contract(chained, QDate(2022, 1, 1));
    Absent(chained, akSickness, QDate(2024, 11, 4), QDate(2024, 11, 8));
    Absent(chained, akSickness, QDate(2024, 12, 23), QDate(2024, 12, 31));
    Absent(chained, akSickness, QDate(2025, 1, 1), QDate(2025, 1, 9));
    Absent(chained, akSickness, QDate(2025, 2, 10), QDate(2025, 2, 14));
    // Sickness of April with bonuses of the year before, and sickness of
    // 2023 that is not shown.
    const qint32 bonuses = AddEmployee(QStringLiteral("Wiśniewska"), QStringLiteral("Ewa"));
    Contract(bonuses, QDate(2022, 1, 1));
    Absent(bonuses, akSickness, QDate(2023, 3, 6), QDate(2023, 3, 10));
    Absent(bonuses, akSickness, QDate(2025, 4, 7), QDate(2025, 4, 11));
    Absent(bonuses, akLeave, QDate(2025, 6, 2), QDate(2025, 6, 6));
    // A quarterly bonus for the first quarter of 2024 paid ahead, on the list
    // of November 2023, which the window's months do not take.
    const qint32 ahead = AddEmployee(QStringLiteral("Zając"), QStringLiteral("Piotr"));
    Contract(ahead, QDate(2022, 1, 1));
    Absent(ahead, akSickness, QDate(2025, 2, 3), QDate(2025, 2, 7));
    // A bonus for a period reaching back into 2023, paid in 2024; the days of
    // that period's months are topped up for the days excused.
    const qint32 back = AddEmployee(QStringLiteral("Król"), QStringLiteral("Adam"));
    Contract(back, QDate(2022, 1, 1));
    Absent(back, akSickness, QDate(2023, 9, 4), QDate(2023, 9, 8));
    Absent(back, akSickness, QDate(2025, 3, 3), QDate(2025, 3, 7));
    // Hired in the middle of 2024: no item before the months read.
    const qint32 hired = AddEmployee(QStringLiteral("Lis"), QStringLiteral("Ola"));
    Contract(hired, QDate(2024, 6, 1));
    Absent(hired, akSickness, QDate(2025, 5, 5), QDate(2025, 5, 9));
    Absent(hired, akLeave, QDate(2025, 6, 16), QDate(2025, 6, 17));

    ASSERT_NO_FATAL_FAILURE(Lists2023To2025());
    // A bonus among the twelve months before the leave of December makes
    // each of those months count in its rate.
    ASSERT_NO_FATAL_FAILURE(Bonus(Employee, 2024, 1, bnpQuarterly, QDate(2023, 10, 1), QDate(2023, 12, 31), "1200"));
    ASSERT_NO_FATAL_FAILURE(Bonus(bonuses, 2024, 10, bnpQuarterly, QDate(2024, 7, 1), QDate(2024, 9, 30), "900"));
    ASSERT_NO_FATAL_FAILURE(Bonus(bonuses, 2025, 1, bnpAnnual, QDate(2024, 1, 1), QDate(2024, 12, 31), "4800"));
    ASSERT_NO_FATAL_FAILURE(Bonus(ahead, 2023, 11, bnpQuarterly, QDate(2024, 1, 1), QDate(2024, 3, 31), "1500"));
    ASSERT_NO_FATAL_FAILURE(Bonus(back, 2024, 2, bnpQuarterly, QDate(2023, 9, 1), QDate(2024, 1, 31), "2100"));

    const QList<qint32> persons{Employee, chained, bonuses, ahead, back, hired};
    ExpectOwnDaysFrom(persons, QDate(2025, 1, 1), 49);
    // A period from an earlier day reaches more months, one from a later day
    // fewer.
    ExpectOwnDaysFrom(persons, QDate(2024, 1, 1), 63);
    ExpectOwnDaysFrom(persons, QDate(2025, 6, 1), 7);
    // Without a first day every absence is priced, as AbsenceDaysOf does.
    const QList<TPayrollRepository::TPersonAbsenceDays> all = Payroll->AbsenceDaysFrom(CompanyId, persons, QDate());
    ASSERT_EQ(all.size(), persons.size());
    for (qsizetype i = 0; i < persons.size(); ++i)
        ExpectSameDays(all[i].Days, Payroll->AbsenceDays(persons[i]));
}

// Another workstation withdraws the approval of November and recalculates
// its items while the absences of December are priced, between the read of
// the approved lists and the read of their items: the days are priced from
// the state before that commit or from the state after it, never from
// November's new figures taken as approved.
TEST_F(PayrollAbsencesReach, ACommitBetweenTheStatementsOfThePricingLandsBeforeOrAfterAllOfThem)
{
    Contract(Employee, QDate(2022, 1, 1));
    const qint32 second = AddEmployee(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    Contract(second, QDate(2022, 1, 1));
    const QList<qint32> persons{Employee, second};
    for (qint32 person : persons)
        Absent(person, akSickness, QDate(2024, 12, 2), QDate(2024, 12, 6));
    qint32 november = 0;
    for (int month = 9; month <= 11; ++month) {
        const TPayroll l = List(2024, month);
        Payroll->AddEmployees(l.Id);
        Payroll->ApprovePayroll(l.Id, QStringLiteral("ewa"));
        november = l.Id;
    }
    const auto baseOf = [](const TPayrollRepository::TPersonAbsenceDays& d) {
        for (const TAbsenceDay& day : d.Days)
            if (day.Pay == apEmployer || day.Pay == apZus)
                return day.Base;
        return Currency();
    };
    const std::function<QList<TPayrollRepository::TPersonAbsenceDays>()> readers[] = {
        [&] { return Payroll->AbsenceDaysOf(CompanyId, persons); },
        [&] { return Payroll->AbsenceDaysFrom(CompanyId, persons, QDate(2024, 12, 1)); },
    };
    // stan: the list's state; change: what is added to its items' base and components.
    const auto withdraw = [&](TdmDatabase& db, const char* stan, const char* change) {
        db.ExecSQL(QStringLiteral("UPDATE lista_plac SET stan = %1 WHERE id = :l").arg(QLatin1StringView(stan)),
                   {{QStringLiteral("l"), november}});
        db.ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET podstawa_spoleczna = podstawa_spoleczna %1 "
                                  "WHERE id_lista_plac = :l")
                       .arg(QLatin1StringView(change)),
                   {{QStringLiteral("l"), november}});
        db.ExecSQL(QStringLiteral("UPDATE lista_plac_skladnik SET kwota = kwota %1 WHERE id_lista_plac_pozycja IN "
                                  "(SELECT id FROM lista_plac_pozycja WHERE id_lista_plac = :l)")
                       .arg(QLatin1StringView(change)),
                   {{QStringLiteral("l"), november}});
    };
    // November's pay stands apart from the months before, so that the base
    // with it, without it and with its new figures are three amounts.
    withdraw(*Db, "2", "+ 1000");
    for (std::size_t r = 0; r < std::size(readers); ++r) {
        SCOPED_TRACE(r);
        const QList<TPayrollRepository::TPersonAbsenceDays> before = readers[r]();
        ASSERT_EQ(before.size(), persons.size());

        TdmDatabase other;
        ASSERT_TRUE(other.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + DatabaseFile()))
            << other.LastError().toStdString();
        other.SetBusyTimeout(0);
        bool listsRead = false, written = false, committed = false;
        Db->BeforeStatement = [&](const QString& sql) {
            if (sql.contains(QStringLiteral("FROM lista_plac WHERE stan")))
                listsRead = true;
            // Once the approved lists are read, before their items.
            if (written || !listsRead || !sql.contains(QStringLiteral("lista_plac_pozycja")))
                return;
            written = true;
            other.StartTransaction();
            withdraw(other, "1", "+ 3000");
            try {
                other.Commit();
                committed = true;
            } catch (const EDatabaseError& e) {
                // The pricing holds its state: the commit waits for its end.
                EXPECT_TRUE(IsDatabaseBusy(e.NativeCode())) << e.Details().toStdString();
            }
        };
        const QList<TPayrollRepository::TPersonAbsenceDays> during = readers[r]();
        Db->BeforeStatement = nullptr;
        ASSERT_TRUE(written);
        if (!committed)
            other.Commit();
        const QList<TPayrollRepository::TPersonAbsenceDays> after = readers[r]();
        ASSERT_EQ(during.size(), persons.size());
        ASSERT_EQ(after.size(), persons.size());
        for (qsizetype i = 0; i < persons.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(baseOf(before[i]), baseOf(after[i]));
            EXPECT_TRUE(baseOf(during[i]) == baseOf(before[i]) || baseOf(during[i]) == baseOf(after[i]))
                << "during " << baseOf(during[i]).toString(2).toStdString() << ", before "
                << baseOf(before[i]).toString(2).toStdString() << ", after "
                << baseOf(after[i]).toString(2).toStdString() << ", committed " << committed;
        }
        // November approved with its figures again for the next read.
        withdraw(*Db, "2", "- 3000");
    }
}
