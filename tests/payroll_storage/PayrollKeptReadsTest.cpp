// The reads an operation keeps for a person's items (the items themselves,
// statements, absences, PPK entries, contracts for bonuses, prepared
// statements), and the approved items a write leaves out of its check as out
// of its reach, must give what reading them again for every item and checking
// every approved item gives: the same company is approved and recalculated
// twice, once with the kept reads and once without, and the two database
// files are compared as sqlite3 dumps them.

#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollCalcCache.h"
#include "tests/payroll_storage/PayrollItemsFixture.h"

#include <QSet>

#include <functional>
#include <map>

namespace {

class PayrollKeptReads : public TPayrollItemsTest {
protected:
    // An enforcement of wages and bills of 900 zł a month from the day.
    void AddEnforcement(qint32 person, const QDate& from, const QString& reference, const char* debt)
    {
        TDeductionTitle t = NewDeductionTitle(CompanyId, person, from);
        t.Kind = dkEnforcement;
        t.Scope = dsBoth;
        t.Creditor = QStringLiteral("Komornik Jan Nowak");
        t.Reference = reference;
        t.Debt = M(debt);
        t.MonthlyAmount = M("900");
        Payroll->SaveDeduction(t, QStringLiteral("kadry"));
    }

    // Every case below among them and in their combinations (the first
    // person has them all), three persons past the pension-base limit, and
    // more persons than one batch of the company's recalculation holds.
    static constexpr int Persons = 60;

    // Persons with contracts from 2020 (every tenth from the fifth on from
    // mid-September 2024, every eighth from the third on without PIT-2 from
    // October 2024, every twelfth from the fourth on with a second contract
    // from March 2023), every fifth sick in October, every
    // seventh on leave in November, every fourth with a bonus paid in
    // November, every third in PPK, every sixth with an enforcement, every
    // twenty-fifth earning past the yearly pension-base limit; draft lists
    // from September 2024 to February 2025, December's paid in January.
    // `fromEarlierProgram`: besides, every ninth from the third on with the
    // year's figures from an earlier program (moved over on 1 September
    // 2024) and every eleventh from the seventh on with a work schedule of
    // six-hour days in October.
    void BuildCompany(bool fromEarlierProgram = false)
    {
        const QString user = QStringLiteral("kadry");
        TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2024, 1, 1));
        settings.Institution = QStringLiteral("Alfa TFI S.A.");
        Payroll->SavePpkSettings(settings, user);
        TPayrollBonusRepository bonuses(Payroll.get());
        TBonusType bonus = NewBonusType(CompanyId);
        bonus.Name = QStringLiteral("Premia uznaniowa");
        bonus.Period = bnpMonthly;
        bonus.Method = bmAmount;
        bonus.Value = M("800");
        bonus.ReducedForSickness = true;
        bonus.Zus = true;
        bonus.Pit = true;
        bonus.Active = true;
        bonuses.SaveBonusType(bonus, user);

        for (int i = 0; i < Persons; ++i) {
            const qint32 person = i == 0 ? Employee : AddEmployee(QStringLiteral("Nowak%1").arg(i, 3, 10, QChar(u'0')));
            const char* salary = i % 25 == 0 ? "100000" : (i % 2 == 0 ? "6150.50" : "4666");
            if (i % 10 == 5) {
                // Hired in mid-September: the sickness in October falls in the
                // waiting period, which only this person's own contract tells.
                TEmploymentContract c =
                    MakeContract(QStringLiteral("UP/%1/2024").arg(i), QDate(2024, 9, 16), 0, person);
                c.MonthlySalary = M(salary);
                Payroll->SaveContract(c, user);
            } else {
                Hire(salary, person);
            }
            if (i % 12 == 4) {
                // A second contract on every list: the bonus goes with one of
                // the two, which only this person's items on the list tell.
                TEmploymentContract c =
                    MakeContract(QStringLiteral("UP/%1/2023").arg(i), QDate(2023, 3, 1), 0, person);
                c.MonthlySalary = M("2100");
                c.WorkTimeNumerator = 1;
                c.WorkTimeDenominator = 4;
                Payroll->SaveContract(c, user);
            }
            if (fromEarlierProgram && i % 9 == 2) {
                // The sick days before the move count towards the year's 33.
                TPayrollOpening o = NewPayrollOpening(CompanyId, person, 2024, QDate(2024, 9, 1));
                o.Revenue = M("41000");
                o.Costs = M("2000");
                o.TaxBase = M("33000");
                o.Advance = M("2700");
                o.SickPayDays = 30;
                Payroll->SaveOpening(o, user);
            }
            if (fromEarlierProgram && i % 11 == 6) {
                TScheduleDays october;
                for (QDate d(2024, 10, 1); d.month() == 10; d = d.addDays(1))
                    if (d.dayOfWeek() <= 5)
                        october.append(NewWorkScheduleDay(person, d, 420, 360));
                Payroll->SaveSchedule(CompanyId, person, QDate(2024, 10, 1), QDate(2024, 10, 31), october, user);
            }
            if (i % 8 == 3) {
                // From October without PIT-2: the tax of this person's own statements.
                TPersonStatement s;
                s.PersonId = person;
                s.ValidFrom = QDate(2024, 10, 1);
                s.Pit2 = TPit2Fraction::p2None;
                Payroll->Persons().SaveStatement(s, user);
            }
            if (i % 5 == 0) {
                TAbsence sick = NewAbsence(CompanyId, person, akSickness, QDate(2024, 10, 7), QDate(2024, 10, 11));
                Payroll->SaveAbsence(sick, user);
            }
            if (i % 7 == 0) {
                TAbsence leave = NewAbsence(CompanyId, person, akLeave, QDate(2024, 11, 4), QDate(2024, 11, 6));
                Payroll->SaveAbsence(leave, user);
            }
            if (i % 4 == 0) {
                TBonusGrant g = NewBonusGrant(CompanyId, bonus.Id, person);
                g.ForFrom = QDate(2024, 11, 1);
                g.ForTo = QDate(2024, 11, 30);
                g.PayYear = 2024;
                g.PayMonth = 11;
                g.Amount = M("750");
                bonuses.SaveBonusGrant(g, user);
            }
            if (i % 3 == 0) {
                TPpkMember m = NewPpkMember(CompanyId, person, QDate(2024, 1, 1));
                Payroll->SavePpkMember(m, user);
            }
            if (i % 6 == 0)
                AddEnforcement(person, QDate(2024, 9, 1), QStringLiteral("KM %1/24").arg(i), "3000");
        }
        for (const auto& [year, month] : {std::pair{2024, 9}, {2024, 10}, {2024, 11}, {2024, 12}, {2025, 1}, {2025, 2}})
            Lists << List(year, month, year == 2024 && month == 12 ? QDate(2025, 1, 10) : QDate()).Id;
        for (qint32 list : Lists)
            Payroll->AddEmployees(list);
        SecondFebruary = List(2025, 2, QDate(2025, 2, 28)).Id;
    }

    // The autumn's lists approved one by one, the company recalculated, new
    // PPK settings from February, January's list recalculated, and a second
    // list of February paid on its last day filled.
    void Operate(TPayrollRepository& payroll)
    {
        const QString user = QStringLiteral("kadry");
        for (int n = 0; n < 4; ++n)
            payroll.ApprovePayroll(Lists[n], user);
        payroll.RecalculateCompany(CompanyId, {});
        TPpkSettings february = NewPpkSettings(CompanyId, QDate(2025, 2, 1));
        february.Institution = QStringLiteral("Alfa TFI S.A.");
        february.EmployerExtra = M("1.5");
        payroll.SavePpkSettings(february, user);
        payroll.RecalculatePayroll(Lists[4]);
        TPayroll second;
        ASSERT_TRUE(payroll.FindPayroll(SecondFebruary, second));
        payroll.AddEmployees(second.Id);
    }

    QString Dump(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    qint64 Count(const QString& sql) { return ReadInt64(Db->GetValue(sql)); }

    // The company operated on with the kept reads and, on a copy, without
    // them: the two files must be the same.
    void CompareWithPlainPath(int approvedLists = 4,
                              const std::function<void(TPayrollRepository&)>& operate = {})
    {
        const auto run = [&](TPayrollRepository& payroll) {
            if (operate)
                operate(payroll);
            else
                Operate(payroll);
        };
        const QString plainFile = Dir.filePath(QStringLiteral("Plain.db"));
        Db->ExecSQL(QStringLiteral("VACUUM INTO :f"), {{QStringLiteral("f"), plainFile}});

        ASSERT_NO_THROW(run(*Payroll));
        {
            TdmDatabase plainDb;
            ASSERT_TRUE(plainDb.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + plainFile));
            TPayrollRepository plain(&plainDb, Rates, nullptr);
            plain.SetClock([this] { return Now; });
            plain.SetCalcReadsKept(false);
            ASSERT_NO_THROW(run(plain));
        }

        // The company has what the comparison is about.
        const auto kind = [](TPayComponentKind k) { return QString::number(TPayComponentKindHelper::Code(k)); };
        const QString components = QStringLiteral("SELECT COUNT(*) FROM lista_plac_skladnik WHERE rodzaj = ");
        EXPECT_GT(Count(components + kind(pckSickPay)), 0);
        EXPECT_GT(Count(components + kind(pckBonusGrant)), 0);
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac_potracenie WHERE kwota > 0")), 0);
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE ppk_pracodawca > 0")), 0);
        EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE podstawa_emerytalna > 0 AND "
                                       "podstawa_emerytalna < brutto")),
                  0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac WHERE stan = 2")), approvedLists);

        const QString kept = Dump(DatabaseFile());
        const QString plain = Dump(plainFile);
        ASSERT_TRUE(kept.contains(QStringLiteral("INSERT INTO lista_plac_pozycja")));
        if (kept != plain) {
            const QStringList a = kept.split(u'\n'), b = plain.split(u'\n');
            for (qsizetype n = 0; n < std::min(a.size(), b.size()); ++n)
                if (a[n] != b[n]) {
                    ADD_FAILURE() << "first difference, line " << n + 1 << "\nkept:  " << a[n].toStdString()
                                  << "\nplain: " << b[n].toStdString();
                    break;
                }
            FAIL() << "the dumps differ (" << a.size() << " and " << b.size() << " lines)";
        }
    }

    // Two years of lists approved as they were paid, from January 2023 to
    // November 2024, before a draft list of December 2024 and one of
    // January 2025, each paid on its month's last day, for persons with
    // contracts from 2020 (`YearsPersons`): every fourth from the second on
    // sick from 18 to 29 November and again from 2 to 6 December 2024 (one
    // base for both, from the twelve months before November), every fourth
    // from the third on on leave from 25 November to 6 December, every
    // fourth from the fourth on on leave from 16 to 20 December; these with
    // a monthly bonus in November 2023 and a quarterly one for the third
    // quarter of 2023 paid in December 2023. The fifth has an enforcement
    // since June 2023 that the December list pays off, the ninth leaves on
    // 31 December 2024 with leave not taken and had the quarterly bonus too,
    // the fourth was sick in March 2023, every sixth earns past the yearly
    // pension-base limit and every third is in PPK.
    static constexpr int YearsPersons = 12;
    void BuildYears()
    {
        const QString user = QStringLiteral("kadry");
        TPpkSettings settings = NewPpkSettings(CompanyId, QDate(2023, 1, 1));
        settings.Institution = QStringLiteral("Alfa TFI S.A.");
        Payroll->SavePpkSettings(settings, user);
        TPayrollBonusRepository bonuses(Payroll.get());
        const auto bonusType = [&](const QString& name, TBonusPeriod period) {
            TBonusType t = NewBonusType(CompanyId);
            t.Name = name;
            t.Period = period;
            t.Method = bmAmount;
            t.Value = M("1000");
            t.ReducedForSickness = true;
            t.Zus = true;
            t.Pit = true;
            t.Active = true;
            bonuses.SaveBonusType(t, user);
            return t.Id;
        };
        const qint32 monthly = bonusType(QStringLiteral("Premia miesięczna"), bnpMonthly);
        const qint32 quarterly = bonusType(QStringLiteral("Premia kwartalna"), bnpQuarterly);
        const auto grant = [&](qint32 type, qint32 person, const QDate& from, const QDate& to, int payMonth,
                               const char* amount) {
            TBonusGrant g = NewBonusGrant(CompanyId, type, person);
            g.ForFrom = from;
            g.ForTo = to;
            g.PayYear = 2023;
            g.PayMonth = payMonth;
            g.Amount = M(amount);
            bonuses.SaveBonusGrant(g, user);
        };
        const auto absence = [&](qint32 person, TAbsenceKind kind, const QDate& from, const QDate& to) {
            TAbsence a = NewAbsence(CompanyId, person, kind, from, to);
            Payroll->SaveAbsence(a, user);
        };
        for (int i = 0; i < YearsPersons; ++i) {
            const qint32 person = i == 0 ? Employee : AddEmployee(QStringLiteral("Lis%1").arg(i, 2, 10, QChar(u'0')));
            YearsPersonIds << person;
            const char* salary = i % 6 == 0 ? "100000" : (i % 2 == 0 ? "6150.50" : "4666");
            if (i == 8) {
                TEmploymentContract c = MakeContract(QStringLiteral("UP/L8/2020"), QDate(2020, 1, 1), 0, person);
                c.MonthlySalary = M(salary);
                c.EndDate = QDate(2024, 12, 31);
                Payroll->SaveContract(c, user);
            } else {
                Hire(salary, person);
            }
            if (i % 4 == 1) {
                absence(person, akSickness, QDate(2024, 11, 18), QDate(2024, 11, 29));
                absence(person, akSickness, QDate(2024, 12, 2), QDate(2024, 12, 6));
            } else if (i % 4 == 2) {
                absence(person, akLeave, QDate(2024, 11, 25), QDate(2024, 12, 6));
            } else if (i % 4 == 3) {
                absence(person, akLeave, QDate(2024, 12, 16), QDate(2024, 12, 20));
            }
            if (i % 4 != 0 || i == 8) {
                grant(monthly, person, QDate(2023, 11, 1), QDate(2023, 11, 30), 11, "1200");
                grant(quarterly, person, QDate(2023, 7, 1), QDate(2023, 9, 30), 12, "3000");
            }
            if (i == 4)
                AddEnforcement(person, QDate(2023, 6, 1), QStringLiteral("KM 4/23"), "17500");
            if (i == 3)
                absence(person, akSickness, QDate(2023, 3, 6), QDate(2023, 3, 10));
            if (i % 3 == 0) {
                TPpkMember m = NewPpkMember(CompanyId, person, QDate(2023, 1, 1));
                Payroll->SavePpkMember(m, user);
            }
        }
        for (int year = 2023; year <= 2024; ++year)
            for (int month = 1; month <= (year == 2024 ? 11 : 12); ++month) {
                const qint32 list = List(year, month).Id;
                Payroll->AddEmployees(list);
                Payroll->ApprovePayroll(list, user);
            }
        December = List(2024, 12).Id;
        Payroll->AddEmployees(December);
        const qint32 january = List(2025, 1).Id;
        Payroll->AddEmployees(january);
    }

    QList<qint32> Lists;
    qint32 SecondFebruary = 0;
    QList<qint32> YearsPersonIds;
    qint32 December = 0;
};

TEST_F(PayrollKeptReads, ApprovalAndRecalculationStoreWhatReadingEveryInputPerItemStores)
{
    BuildCompany();
    CompareWithPlainPath();
}

// The approval of a list reads of most persons only the items its drafts
// can count, and stores what reading every item stores: the approval of
// December 2024, after two years of approved lists, compared with the plain
// path (which also recalculates January's draft list afterwards).
TEST_F(PayrollKeptReads, AnApprovalAfterYearsOfListsStoresWhatReadingEveryItemStores)
{
    BuildYears();
    CompareWithPlainPath(24, [this](TPayrollRepository& payroll) {
        payroll.ApprovePayroll(December, QStringLiteral("kadry"));
    });
}

// Opening data and work schedules are read for a group of persons in turn.
TEST_F(PayrollKeptReads, OpeningDataAndWorkSchedulesReadForAGroupStoreWhatReadingThemPerItemStores)
{
    BuildCompany(true);
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM pracownik_dane_poczatkowe")), 0);
    EXPECT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM harmonogram_dzien")), 0);
    CompareWithPlainPath();
}

// The items of the months an indicator lacks carry the note of it. The
// approval reads the persons' items without those notes, which only its
// calculation makes: every item it stores has its notes as calculated, and
// no other item loses its own.
TEST_F(PayrollKeptReads, ItemsKeepTheNotesOfMissingIndicatorsTheirCalculationMade)
{
    Rates->NotedBefore = QDate(2024, 11, 1);
    BuildCompany();
    const QString noted = QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = "
                                         "p.id_lista_plac WHERE p.braki_wskaznikow LIKE 'Brak wartości wskaźnika%' "
                                         "AND l.rok = 2024 AND l.miesiac < 11");
    const qint64 before = Count(noted);
    EXPECT_GT(before, Persons);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE braki_wskaznikow IS NOT NULL")),
              before);
    CompareWithPlainPath();
    EXPECT_EQ(Count(noted), before);
}

// An item as every read of it must give it: its own columns, its list's,
// contract's and person's, its components and deductions.
QString ItemText(const TPayrollItem& i)
{
    QStringList parts{QString::number(i.Id),
                      QString::number(i.PayrollId),
                      QString::number(i.ContractId),
                      QString::number(i.PersonId),
                      i.PersonName,
                      i.ContractNumber,
                      i.PayrollNumber,
                      QStringLiteral("%1-%2").arg(i.Year).arg(i.Month),
                      i.PaymentDate.toString(Qt::ISODate),
                      QString::number(TPayrollStatusHelper::Code(i.PayrollStatus)),
                      i.AccidentRate.toString(),
                      QString::number(i.CompanyId),
                      i.PeriodFrom.toString(Qt::ISODate),
                      i.PeriodTo.toString(Qt::ISODate),
                      QStringLiteral("%1/%2").arg(i.WorkTimeNumerator).arg(i.WorkTimeDenominator),
                      i.InsuranceCode,
                      i.Notes,
                      i.IndicatorNotes,
                      QString::number(i.Version),
                      QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(i.RequiredDays)
                          .arg(i.WorkedDays)
                          .arg(i.JustifiedDays)
                          .arg(i.SickPayDays)
                          .arg(i.BenefitDays)};
    for (const Currency& figure : ItemMoneyFigures(i))
        parts << figure.toString();
    for (const TPayComponent& c : i.Components)
        parts << QStringLiteral("c%1:%2:%3:%4:%5").arg(c.Id).arg(c.Name).arg(c.Amount.toString()).arg(c.Order).arg(c.SourceId);
    for (const TItemDeduction& d : i.Deductions)
        parts << QStringLiteral("d%1:%2:%3:%4").arg(d.Id).arg(d.TitleId).arg(d.Amount.toString(), d.Description);
    return parts.join(u'|');
}

// During an approval the items of the persons in turn are read a group of
// persons at a time, their lists, contracts and persons apart from the
// items: each person's items, taken from there between two persons of the
// approval, must be the items a read of that person alone gives at that
// moment, the person's name and the contract's and list's numbers included.
TEST_F(PayrollKeptReads, ItemsReadForAGroupOfPersonsAreEachPersonsOwn)
{
    BuildCompany();
    QList<qint32> persons;
    {
        TDbRow row = Db->Select(QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM lista_plac_pozycja ORDER BY 1"));
        while (row.Next())
            persons.append(row.Int(u"id_umowa_wykonawca"));
    }
    ASSERT_EQ(persons.size(), Persons);
    TPayrollRepository alone(Db.get(), Rates, nullptr);
    alone.SetCalcReadsKept(false);
    qint64 compared = 0;
    int withTwoContracts = 0;
    // After the first person of the approval and after one of the second
    // group (the persons in turn go fifty at a time).
    Payroll->SetProgress([&](int done, int) {
        if (done != 1 && done != 55)
            return;
        for (qint32 person : persons) {
            const TPayrollItems kept = Payroll->GetPersonItems(person);
            const TPayrollItems read = alone.GetPersonItems(person);
            ASSERT_EQ(kept.size(), read.size()) << "person " << person;
            QSet<qint32> contracts;
            for (qsizetype n = 0; n < kept.size(); ++n) {
                ASSERT_EQ(ItemText(kept[n]).toStdString(), ItemText(read[n]).toStdString());
                contracts.insert(kept[n].ContractId);
            }
            compared += kept.size();
            withTwoContracts += contracts.size() > 1 ? 1 : 0;
        }
    });
    ASSERT_NO_THROW(Payroll->ApprovePayroll(Lists[0], QStringLiteral("kadry")));
    EXPECT_EQ(compared, 2 * Count(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")));
    EXPECT_GT(withTwoContracts, 0);
}

// Which persons an approval reads whole: those whose drafts may count items
// of any month (sickness whose base chains back, the leave equivalent of a
// contract that ends) are read whole; leave begun in November is read from the twelve months
// before November; the others from the list months their drafts count. The
// items read of each are the person's items from the first one read on.
TEST_F(PayrollKeptReads, AnApprovalReadsOfEachPersonTheItemsItsDraftsCanCount)
{
    BuildYears();
    TPayrollRepository alone(Db.get(), Rates, nullptr);
    alone.SetCalcReadsKept(false);
    std::map<qint32, std::pair<qsizetype, qsizetype>> counts;
    Payroll->SetProgress([&](int done, int) {
        if (done != 1)
            return;
        for (qint32 person : std::as_const(YearsPersonIds)) {
            const TPayrollItems kept = Payroll->GetPersonItems(person);
            const TPayrollItems all = alone.GetPersonItems(person);
            ASSERT_FALSE(kept.isEmpty());
            const auto first = std::find_if(all.begin(), all.end(),
                                            [&](const TPayrollItem& i) { return i.Id == kept.first().Id; });
            ASSERT_NE(first, all.end()) << "person " << person;
            ASSERT_EQ(all.end() - first, kept.size()) << "person " << person;
            for (qsizetype n = 0; n < kept.size(); ++n)
                ASSERT_EQ(ItemText(kept[n]).toStdString(), ItemText(first[n]).toStdString());
            counts[person] = {kept.size(), all.size()};
        }
    });
    ASSERT_NO_THROW(Payroll->ApprovePayroll(December, QStringLiteral("kadry")));
    ASSERT_EQ(counts.size(), size_t(YearsPersons));
    const auto read = [&](int i) { return counts[YearsPersonIds[i]].first; };
    const auto all = [&](int i) { return counts[YearsPersonIds[i]].second; };
    // Two years of lists and two drafts.
    EXPECT_EQ(all(0), 25);
    // The list months of 2024 and the drafts; the enforcement's earlier
    // deductions are read as sums.
    EXPECT_EQ(read(0), 13);
    EXPECT_EQ(read(4), 13);
    for (int i : {1, 5, 9, 8})
        EXPECT_EQ(read(i), all(i)) << "person " << i;
    // Leave from December: from December 2023 on; from November: from
    // November 2023 on.
    EXPECT_EQ(read(3), 14);
    EXPECT_EQ(read(2), 15);
}

// Rates read from the database, counted.
class TStoredHealthRates : public IPayrollRatesProvider {
public:
    explicit TStoredHealthRates(TdmDatabase* db) : FDb(db) {}
    TPayrollRates RatesOn(const QDate& date) override
    {
        ++Calls;
        TPayrollRates rates = ExamplePayrollRates();
        rates.Date = date;
        rates.Health = ReadCurrency(FDb->GetValue(QStringLiteral("SELECT stawka FROM stawka_zdrowotna")));
        return rates;
    }
    int Calls = 0;

private:
    TdmDatabase* FDb;
};

// The item dialog calculates its item again and again: the rates of one
// calculation serve the next only while nothing at all is written to the
// file, by this workstation or another.
TEST_F(PayrollKeptReads, RatesServeTheNextCalculationOnlyUntilAnythingIsWritten)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE stawka_zdrowotna (stawka DECIMAL(9,4))"));
    Db->ExecSQL(QStringLiteral("INSERT INTO stawka_zdrowotna VALUES (9)"));
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    const TPayrollItem stored = Payroll->AddItem(jan.Id, c.Id, QStringLiteral("kadry"));
    auto rates = std::make_shared<TStoredHealthRates>(Db.get());
    TPayrollRepository payroll(Db.get(), rates, nullptr);
    payroll.SetClock([this] { return Now; });
    const auto health = [&] {
        TPayrollItem item = stored;
        payroll.Calculate(item);
        return item.Health;
    };

    EXPECT_EQ(health(), M("465.97"));
    const int calls = rates->Calls;
    EXPECT_EQ(health(), M("465.97"));
    EXPECT_EQ(rates->Calls, calls);

    // Another workstation changes the rate.
    {
        std::unique_ptr<TdmDatabase> other = Connect();
        ASSERT_TRUE(other);
        other->ExecSQL(QStringLiteral("UPDATE stawka_zdrowotna SET stawka = 7"));
    }
    EXPECT_EQ(health(), M("362.42"));
    // This one writes anything at all.
    Db->ExecSQL(QStringLiteral("UPDATE stawka_zdrowotna SET stawka = 8"));
    EXPECT_EQ(health(), M("414.19"));
}

}  // namespace
