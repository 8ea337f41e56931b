/*
 * Tests the indicator service on a migrated database: filling it from the built-in catalogue,
 * looking values up by day, computing a business owner's contributions and supplying the rates for
 * contract bills. The fixture puts the service on top of the inherited repository, and the tests
 * look at its results, the stored rows and the log file. Most lookups need UpdateFromCatalog
 * first, because a fresh database holds only eight limits. The clock decides which values count as
 * missing, so tests that check gaps set it, while lookups go by the day they are given.
 */
#include "domain/indicators/uIndicatorService.h"

#include "core/uDataModule.h"
#include "base/uDateTexts.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/indicators/uContractRates.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "tests/common/ExpectError.h"
#include "tests/indicators/IndicatorTestDatabase.h"
#include "tests/common/TestMoney.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {


class IndicatorServiceTest : public TIndicatorDatabaseTest {
protected:
    // The base class must go first, as the service is built on the repository it creates. A failed
    // ASSERT there only leaves the base method, hence the check before Repo is used.
    void SetUp() override
    {
        TIndicatorDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        Service = std::make_unique<TIndicatorService>(Repo.get());
        // The name the service puts on values saved by hand; a test below expects it in EnteredBy.
        Service->SetCurrentUser(QStringLiteral("kadry"));
    }

    // Reads the whole log anew at each call. A file that can't be opened gives an empty text, so
    // checks for a message fail instead of passing unnoticed.
    QString LogText() const
    {
        QFile f(Dir.filePath(QStringLiteral("test.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Saves at once through the service, without setting the source or the user, which the service
    // has to supply. The returned copy is taken after the save and shows what was filled in.
    TIndicatorValue Manual(const char* code, QDate from, const char* amount)
    {
        TIndicatorValue v;
        v.Code = QString::fromUtf8(code);
        v.ValidFrom = from;
        v.Value = M(amount);
        Service->SaveManualValue(v);
        return v;
    }

    // Declared in the derived class, so it is destroyed before the inherited members, among them
    // the repository it holds by plain pointer.
    std::unique_ptr<TIndicatorService> Service;
};

TEST_F(IndicatorServiceTest, CatalogueUpdateAddsMissingValuesOnce)
{
    // A day whose periodic values are all built in: the summary then tells
    // only what was written (the days that lack one are tested apart).
    Service->SetClock([] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); });
    // 176 built-in values less the eight limits the migration has stored.
    EXPECT_EQ(Service->MissingCatalogValues().size(), 176 - 8);
    const TIndicatorUpdateResult first = Service->UpdateFromCatalog();
    EXPECT_TRUE(TIndicatorUpdateResultHelper::Succeeded(first));
    EXPECT_EQ(first.Missing, 168);
    EXPECT_EQ(first.Added, 168);
    EXPECT_EQ(TIndicatorUpdateResultHelper::Summary(first), QStringLiteral("Wskaźniki: zapisano 168 nowych wartości."));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wskaźniki: zapisano 168 nowych wartości.")));

    // Remembers the log's length to show that an update with nothing to write adds no line to it.
    const qsizetype logSize = LogText().size();
    const TIndicatorUpdateResult second = Service->UpdateFromCatalog();
    EXPECT_TRUE(second.Executed);
    EXPECT_EQ(second.Missing, 0);
    EXPECT_EQ(second.Added, 0);
    EXPECT_EQ(TIndicatorUpdateResultHelper::Summary(second), QStringLiteral("Wskaźniki są aktualne."));
    EXPECT_EQ(LogText().size(), logSize);

    EXPECT_EQ(Service->GetValue(QStringLiteral("zus_emerytalna"), QDate(2025, 3, 15)), M("19.52"));
    EXPECT_EQ(Service->GetValue(QStringLiteral("ODSETKI_USTAWOWE"), QDate(2025, 6, 1)), M("8.75"));
    // The clock stands in 2026, yet a day in 2027 gets the amount of 2027: the day asked for
    // decides, not today.
    EXPECT_EQ(Service->GetValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), QDate(2027, 6, 1)), M("4950"));
}

// Whether the code is among the gaps.
bool GapOf(const TIndicatorGaps& gaps, const QString& code)
{
    // A plain comparison is enough, since the callers pass the catalogue's own code constants.
    for (const TIndicatorGap& g : gaps)
        if (g.Definition.Code == code)
            return true;
    return false;
}

// Follows the gaps through an update, a repeated update, a manual entry and a change of the clock.
TEST_F(IndicatorServiceTest, TheUpdateNamesWhatItCannotSupplyAndNeverCallsItCurrent)
{
    // On this day the values of the new year are already due. Those due on 1 February, the minimum
    // health base and the fourth-quarter average, are named ahead, but those due on 1 March are
    // not yet.
    Service->SetClock([] { return QDateTime(QDate(2027, 1, 20), QTime(10, 0)); });
    const TIndicatorUpdateResult first = Service->UpdateFromCatalog();
    ASSERT_TRUE(TIndicatorUpdateResultHelper::Succeeded(first)) << first.Error.toStdString();
    // The 13 of January, and from its last month the two due on 1 February.
    EXPECT_EQ(first.Gaps.size(), 15);
    // Only the beginning is compared, because the list of missing values follows it.
    const QString written = TIndicatorUpdateResultHelper::Summary(first);
    EXPECT_TRUE(written.startsWith(QString::fromUtf8("Wskaźniki: zapisano 168 nowych wartości. Program nie zna "
                                                     "wartości wskaźników na bieżący lub najbliższy okres - wpisz je "
                                                     "w oknie „Wskaźniki” (przycisk „Dodaj” w wierszu brakującej "
                                                     "wartości): ")))
        << written.toStdString();

    // Nothing left to write: still not "current" while a value is missing.
    const TIndicatorUpdateResult second = Service->UpdateFromCatalog();
    // Nothing was added and nothing failed, which would otherwise give the "up to date" summary;
    // the gaps alone must prevent it.
    EXPECT_EQ(second.Added, 0);
    const QString again = TIndicatorUpdateResultHelper::Summary(second);
    EXPECT_NE(again, QStringLiteral("Wskaźniki są aktualne."));
    EXPECT_TRUE(again.contains(QString::fromUtf8(
        "„Prognozowane przeciętne wynagrodzenie (ustawa budżetowa)” od 01.01.2027 (stosowana jest wartość 9\u00A0420,00 zł "
        "od 01.01.2026)")))
        << again.toStdString();
    EXPECT_TRUE(again.contains(QString::fromUtf8(
        "„Najniższa podstawa składek przedsiębiorcy (60% prognozowanego przeciętnego wynagrodzenia)” od 01.01.2027")));

    // A value entered by hand fills its gap at once.
    TIndicatorValue forecast;
    forecast.Code = IndicatorCodes::PRZECIETNE_PROGNOZOWANE;
    forecast.ValidFrom = QDate(2027, 1, 1);
    forecast.Value = M("10000");
    Service->SaveManualValue(forecast);
    // No update runs in between, so the gaps are worked out from the stored values at each call.
    EXPECT_FALSE(GapOf(Service->CurrentGaps(), IndicatorCodes::PRZECIETNE_PROGNOZOWANE));
    // One less than 15. The lowest contribution base stays missing although it is 60% of the
    // forecast just entered: it is not derived from it and has to be entered too.
    EXPECT_EQ(Service->CurrentGaps().size(), 14);
    // The lookup still gives the last value in force for the others.
    EXPECT_EQ(Service->GetValue(IndicatorCodes::ZUS_LIMIT_ROCZNY, QDate(2027, 1, 20)), M("282600"));

    // In the middle of 2026 nothing is missing.
    Service->SetClock([] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); });
    // With the clock back in 2026 the values due in 2027 no longer count, so the same database is
    // up to date again.
    const TIndicatorUpdateResult mid = Service->UpdateFromCatalog();
    EXPECT_TRUE(mid.Gaps.isEmpty());
    EXPECT_EQ(TIndicatorUpdateResultHelper::Summary(mid), QStringLiteral("Wskaźniki są aktualne."));
}

TEST_F(IndicatorServiceTest, LookupMessages)
{
    Service->UpdateFromCatalog();
    // Even after a full update this day lies before the first known quarterly average. The message
    // gives the indicator's name from the catalogue, not its code.
    ExpectErrorMessage<EIndicatorError>(
        [&] { Service->GetValue(QStringLiteral("PRZECIETNE_KWARTALNE"), QDate(2025, 12, 31)); },
        QStringLiteral("Brak wartości wskaźnika \"Przeciętne wynagrodzenie w gospodarce narodowej w kwartale\" "
                       "obowiązującej w dniu 31.12.2025 - zaktualizuj wskaźniki lub wpisz wartość ręcznie."));
    // A row of a code the catalogue does not know is never used.
    Db->ExecSQL(QStringLiteral("INSERT INTO wskaznik_wartosc (kod, data_od, wartosc, zrodlo, data_wprowadzenia) "
                               "VALUES ('OBCY_KOD', '2025-01-01', 5, 2, '2025-01-01 10:00:00.000')"));
    // An unknown code has no catalogue name, so the message repeats it just as the caller typed
    // it.
    ExpectErrorMessage<EIndicatorError>([&] { Service->GetValue(QStringLiteral("obcy_kod"), QDate(2025, 6, 1)); },
                                        QStringLiteral("Nieznany wskaźnik \"obcy_kod\"."));
    TIndicatorValue v;
    // Both variables serve two calls: the refused one must leave no row in v, and the successful
    // one must leave the message empty.
    QString message;
    EXPECT_FALSE(Service->TryGetValue(QStringLiteral("OBCY_KOD"), QDate(2025, 6, 1), v, message));
    EXPECT_EQ(v.Id, 0);
    EXPECT_TRUE(Service->TryGetValue(QStringLiteral("ZUS_FGSP"), QDate(2025, 6, 1), v, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(v.Value, M("0.1"));
}

// Manual and built-in values share one time line for each code: the latest start day not after the
// day asked for wins, whatever its source.
TEST_F(IndicatorServiceTest, ManualAndBuiltInValuesTakeTurnsByDay)
{
    // A manual value typed in before the program knew the built-in one blocks it.
    const TIndicatorValue early = Manual("MINIMALNE_WYNAGRODZENIE", QDate(2027, 1, 1), "5000");
    EXPECT_EQ(early.EnteredBy, QStringLiteral("kadry"));
    EXPECT_EQ(early.Source, TIndicatorSource::isManual);
    EXPECT_TRUE(LogText().contains(QStringLiteral(
        "Wskaźniki: zapisano wartość ręczną - Minimalne wynagrodzenie miesięczne: 5\u00A0000,00 zł od 01.01.2027")));
    // One less than the usual 168, because the manual value already holds the place of the
    // built-in one for 1 January 2027.
    const TIndicatorUpdateResult r = Service->UpdateFromCatalog();
    EXPECT_EQ(r.Missing, 167);
    EXPECT_EQ(Service->GetValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), QDate(2027, 6, 1)), M("5000"));

    // A manual value from the middle of a year holds until the next built-in one.
    Manual("zus_podstawa", QDate(2025, 6, 1), "6000");
    // Checks the days around each change. The day before the manual value still has the January
    // base, and the manual 6000 lasts to the end of the year, when the built-in value of 2026
    // takes over.
    EXPECT_EQ(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 5, 31)), M("5203.80"));
    EXPECT_EQ(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 6, 1)), M("6000"));
    EXPECT_EQ(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 12, 31)), M("6000"));
    EXPECT_EQ(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2026, 1, 1)), M("5652"));

    // Group lists: catalogue order, newest first within a code; valid values one per code.
    const TIndicatorValues group = Service->GetGroupValues(TIndicatorGroup::igZusBases);
    // ASSERT rather than EXPECT, since reading the first four entries of a shorter list would go
    // out of range.
    ASSERT_GE(group.size(), 4);
    EXPECT_EQ(group[0].Code, QStringLiteral("ZUS_PODSTAWA"));
    EXPECT_EQ(group[0].ValidFrom, QDate(2026, 1, 1));
    EXPECT_EQ(group[1].ValidFrom, QDate(2025, 6, 1));
    // The three rows of this code start on 1 January 2026, 1 June 2025 and 1 January 2025, and
    // only then does the next code follow.
    EXPECT_EQ(group[2].ValidFrom, QDate(2025, 1, 1));
    EXPECT_EQ(group[3].Code, QStringLiteral("ZUS_PODSTAWA_PREFERENCYJNA"));
    // Asked for one day, the group gives a single value for a code, so the base appears once, with
    // the manual amount in force since June.
    const TIndicatorValues valid = Service->GetValidValues(TIndicatorGroup::igZusBases, QDate(2025, 7, 1));
    ASSERT_EQ(valid.size(), 13);
    EXPECT_EQ(valid[0].Value, M("6000"));
    EXPECT_EQ(valid[11].Code, QStringLiteral("ZASILEK_KWOTA_WOLNA_EGZEKUCJA"));
    EXPECT_EQ(valid[11].Value, M("1331.03"));
    EXPECT_EQ(Service->GetValidValues(TIndicatorGroup::igAverageWage, QDate(2025, 7, 1)).size(), 3);

    // Deleting the manual value brings the built-in one back.
    TIndicatorValue stored;
    // Reads the row back for its id, because the result of the earlier save was not kept.
    ASSERT_TRUE(Repo->FindValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 6, 1), stored));
    Service->DeleteManualValue(stored.Id);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Wskaźniki: usunięto wartość ręczną - ")));
    // With the June row gone, the same day falls back to the value from 1 January.
    EXPECT_EQ(Service->GetValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 6, 1)), M("5203.80"));
    // The second deletion finds no row and raises an error instead of passing silently.
    ExpectErrorMessage<EIndicatorError>([&] { Service->DeleteManualValue(stored.Id); },
                                        QStringLiteral("Wartość wskaźnika o identyfikatorze %1 nie istnieje - mogła zostać "
                                                       "usunięta.").arg(stored.Id));
}

// The second argument chooses the preferential base, the third adds the voluntary sickness
// contribution.
TEST_F(IndicatorServiceTest, BusinessOwnerContributions)
{
    Service->UpdateFromCatalog();
    const TZusContributions full = Service->ComputeZusContributions(QDate(2025, 1, 1), false, true);
    EXPECT_EQ(full.Base, M("5203.80"));
    // 5203.80 × 19.52% = 1015.78176, rounded to 1015.78. In the same way 8% gives 416.30, 2.45%
    // gives 127.49 and 1.67% gives 86.90.
    EXPECT_EQ(full.Pension, M("1015.78"));
    EXPECT_EQ(full.Disability, M("416.30"));
    EXPECT_EQ(full.Sickness, M("127.49"));
    EXPECT_EQ(full.Accident, M("86.90"));
    EXPECT_EQ(full.LaborFund, M("127.49"));
    // The total adds amounts already rounded: 1015.78 + 416.30 + 127.49 + 86.90 = 1646.47.
    // Rounding only at the end would give 1646.48 and no longer match the listed parts.
    EXPECT_EQ(TZusContributionsHelper::SocialTotal(full), M("1646.47"));
    EXPECT_EQ(TZusContributionsHelper::TotalWithLaborFund(full), M("1773.96"));
    EXPECT_EQ(TZusContributionsHelper::Summary(full).toStdString(),
              "Składki pełne od 01.01.2025 (5\u00A0203,80 zł): emerytalna 1\u00A0015,78 zł, rentowe 416,30 zł, chorobowa "
              "127,49 zł, wypadkowa 86,90 zł, Fundusz Pracy 127,49 zł; społeczne razem 1\u00A0646,47 zł, razem z FP "
              "1\u00A0773,96 zł.");

    // On the preferential base 1399.80 × 1.67% = 23.37666, rounded to 23.38. Sickness is declined
    // and no Labour Fund is due, so both stay zero and the two totals are equal.
    const TZusContributions pref = Service->ComputeZusContributions(QDate(2025, 1, 1), true, false);
    EXPECT_EQ(pref.Base, M("1399.80"));
    EXPECT_EQ(pref.Pension, M("273.24"));
    EXPECT_EQ(pref.Disability, M("111.98"));
    EXPECT_EQ(pref.Sickness, Currency());
    EXPECT_EQ(pref.Accident, M("23.38"));
    EXPECT_EQ(pref.LaborFund, Currency());
    EXPECT_EQ(TZusContributionsHelper::TotalWithLaborFund(pref), TZusContributionsHelper::SocialTotal(pref));
    EXPECT_TRUE(TZusContributionsHelper::Summary(pref).contains(QStringLiteral("chorobowa nie opłaca")));
    EXPECT_TRUE(TZusContributionsHelper::Summary(pref).contains(QStringLiteral("Fundusz Pracy 0,00 zł")));
    // With sickness the preferential base gives 34.30.
    EXPECT_EQ(Service->ComputeZusContributions(QDate(2025, 1, 1), true, true).Sickness, M("34.30"));

    // On the day before the first known base the computation stops with the lookup's error and
    // gives no contributions of zero.
    ExpectErrorMessage<EIndicatorError>([&] { Service->ComputeZusContributions(QDate(2024, 12, 31), false, false); },
                                        QStringLiteral("Brak wartości wskaźnika \"Najniższa podstawa składek przedsiębiorcy "
                                                       "(60% prognozowanego przeciętnego wynagrodzenia)\" obowiązującej w "
                                                       "dniu 31.12.2024 - zaktualizuj wskaźniki lub wpisz wartość ręcznie."));
}

TEST_F(IndicatorServiceTest, RoundingToGroszeAndClock)
{
    struct Case { const char* in; const char* out; };
    // Halves go away from zero on both sides: 0.0050 becomes 0.01 and -0.0050 becomes -0.01, while
    // 0.0049 and -0.0049 become zero.
    const Case cases[] = {{"127.4931", "127.49"}, {"1015.7818", "1015.78"}, {"-0.0050", "-0.01"},
                          {"0.0050", "0.01"}, {"0.0049", "0"}, {"-0.0049", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(TIndicatorService::RoundToGrosz(M(c.in)), M(c.out)) << c.in;

    // One minute before midnight, so a shift of the time on its way to Today would show as the
    // wrong day.
    Service->SetClock([] { return QDateTime(QDate(2026, 2, 3), QTime(23, 59)); });
    EXPECT_EQ(Service->Today(), QDate(2026, 2, 3));
    ExpectErrorMessage<EArgumentNullException>([] { TIndicatorService s(nullptr); },
                                               QStringLiteral("Usługa wskaźników wymaga repozytorium."));
}

// A database error during the update must come back in the result and in the log, not as an
// exception.
TEST_F(IndicatorServiceTest, FailedUpdateIsReportedNotRaised)
{
    // With the table gone, the very first reading or writing of values fails.
    Db->ExecSQL(QStringLiteral("DROP TABLE wskaznik_wartosc"));
    TIndicatorUpdateResult r;
    r.Added = 3;
    r = Service->UpdateFromCatalog();
    // Executed tells that the update was tried, not that it worked; Succeeded also looks at the
    // error.
    EXPECT_TRUE(r.Executed);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_FALSE(TIndicatorUpdateResultHelper::Succeeded(r));
    EXPECT_EQ(TIndicatorUpdateResultHelper::Summary(r), QStringLiteral("Wskaźniki: ") + r.Error);
    // Even with a count of added values in the result, the summary tells the error and nothing
    // else.
    r.Added = 5;
    EXPECT_EQ(TIndicatorUpdateResultHelper::Summary(r), QStringLiteral("Wskaźniki: ") + r.Error);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Aktualizacja wskaźników: ")));
}

// Follows the rates from the stored indicators to a finished bill.
TEST_F(IndicatorServiceTest, ContractRatesFromIndicators)
{
    Service->UpdateFromCatalog();
    // The provider gets a function that returns the service, not the service itself. The lambda
    // holds the fixture's this, so the provider must not outlive the test.
    TIndicatorContractRates provider([this] { return Service.get(); });
    const TContractRates rates = provider.RatesOn(QDate(2025, 3, 31));
    EXPECT_EQ(rates.Date, QDate(2025, 3, 31));
    // Every field from its own indicator: a field fed from a neighbouring code
    // (payer and insured parts swapped, the full rate instead of a part) would
    // put a wrong rate into every bill.
    struct Field { const char* name; Currency TContractRates::*field; const char* y2025; const char* y2026;
                   const char* y2027; };
    // Pointers to members let one loop compare each field for all three years. The annual limit
    // for 2027 is not built in, so 282600 of 2026 stays in force and the rates are still given.
    const Field fields[] = {
        {"PensionPayer", &TContractRates::PensionPayer, "9.76", "9.76", "9.76"},
        {"PensionInsured", &TContractRates::PensionInsured, "9.76", "9.76", "9.76"},
        {"DisabilityPayer", &TContractRates::DisabilityPayer, "6.5", "6.5", "6.5"},
        {"DisabilityInsured", &TContractRates::DisabilityInsured, "1.5", "1.5", "1.5"},
        {"Sickness", &TContractRates::Sickness, "2.45", "2.45", "2.45"},
        {"Accident", &TContractRates::Accident, "1.67", "1.67", "1.67"},
        {"LaborFund", &TContractRates::LaborFund, "2.45", "2.45", "2.45"},
        {"Fgsp", &TContractRates::Fgsp, "0.1", "0.1", "0.1"},
        {"Health", &TContractRates::Health, "9", "9", "9"},
        {"MinimumWage", &TContractRates::MinimumWage, "4666", "4806", "4950"},
        {"MinimumHourlyRate", &TContractRates::MinimumHourlyRate, "30.50", "31.40", "32.30"},
        {"AnnualPensionLimit", &TContractRates::AnnualPensionLimit, "260190", "282600", "282600"},
        {"TaxRate", &TContractRates::TaxRate, "12", "12", "12"},
        {"AnnualReducingAmount", &TContractRates::AnnualReducingAmount, "3600", "3600", "3600"},
        {"StandardCostPercent", &TContractRates::StandardCostPercent, "20", "20", "20"},
        {"CopyrightCostPercent", &TContractRates::CopyrightCostPercent, "50", "50", "50"},
        {"CopyrightCostLimit", &TContractRates::CopyrightCostLimit, "120000", "120000", "120000"},
        {"ReliefLimit", &TContractRates::ReliefLimit, "85528", "85528", "85528"},
        {"LumpSumRate", &TContractRates::LumpSumRate, "12", "12", "12"},
        {"LumpSumThreshold", &TContractRates::LumpSumThreshold, "200", "200", "200"},
    };
    // Ties the table to the provider's list of codes: an indicator added there without a row here
    // fails the test.
    ASSERT_EQ(std::size(fields), std::size_t(TIndicatorContractRates::Codes().size()));
    // The last day of 2025 and the first of 2026, so a rate that changes a day early or late is
    // noticed.
    const TContractRates on2025Last = provider.RatesOn(QDate(2025, 12, 31));
    const TContractRates on2026 = provider.RatesOn(QDate(2026, 1, 1));
    const TContractRates on2027 = provider.RatesOn(QDate(2027, 6, 30));
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(rates.*f.field, M(f.y2025));
        EXPECT_EQ(on2025Last.*f.field, M(f.y2025));
        EXPECT_EQ(on2026.*f.field, M(f.y2026));
        EXPECT_EQ(on2027.*f.field, M(f.y2027));
    }

    // The rates of the built-in values reproduce the worked bill.
    TCivilContract contract;
    contract.Kind = TContractKind::ckMandate;
    contract.Amount = M("3000");
    TContractBill bill = NewContractBill(contract, QDate(2025, 3, 31));
    TContractPerson person;
    // The person is 29 on the bill's day, past the age up to which Polish law frees young people's
    // income from tax.
    person.BirthDate = QDate(1995, 5, 10);
    TContractCalcContext context;
    // The month's gross comes from the new bill, so the bill has to be created before the context
    // is filled.
    context.MonthGross = bill.Gross;
    CalculateContractBill(bill, contract, person, TPersonStatement(), context, rates);
    // From 3000, pension takes 292.80 and disability 45.00, leaving 2662.20. Health is 9% of that,
    // 239.60. Less 20% costs the tax base is 2130, and 12% gives 256 in whole zloty. 3000 - 337.80
    // - 239.60 - 256 = 2166.60.
    EXPECT_EQ(bill.Net, M("2166.60"));

    const QStringList codes = TIndicatorContractRates::Codes();
    // Has to stop the test on a wrong size, as first and last may not be called on an empty list.
    ASSERT_EQ(codes.size(), 20);
    EXPECT_EQ(codes.first(), QStringLiteral("ZUS_EMERYTALNA_PLATNIK"));
    EXPECT_EQ(codes.last(), QStringLiteral("PIT_RYCZALT_UMOWY_PROG"));
}

TEST_F(IndicatorServiceTest, ContractRatesNameTheFirstMissingIndicator)
{
    Service->UpdateFromCatalog();
    // Removes two indicators at once, to show that the message names just one of them, the health
    // contribution.
    Db->ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc WHERE kod IN ('ZUS_ZDROWOTNA', 'MINIMALNE_WYNAGRODZENIE')"));
    TIndicatorContractRates provider([this] { return Service.get(); });
    // The caller gets the contract module's own error type, with a message that tells where to
    // enter the value, in place of the service's lookup error.
    ExpectErrorMessage<ECivilContractError>(
        [&] { provider.RatesOn(QDate(2025, 3, 31)); },
        QStringLiteral("Brak wartości wskaźnika „Składka zdrowotna” na dzień %1 - uzupełnij ją w oknie „Wskaźniki” "
                       "(wartość ręczna albo aktualizacja).")
            .arg(FormatAppDate(QDate(2025, 3, 31))));

    // A function that returns no service is accepted at construction and fails only when rates are
    // asked for, while the empty function below is refused by the constructor.
    TIndicatorContractRates noService([] { return static_cast<TIndicatorService*>(nullptr); });
    ExpectErrorMessage<ECivilContractError>(
        [&] { noService.RatesOn(QDate(2025, 3, 31)); },
        QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i podatku rachunku."));
    // The braces matter: with round brackets the line would declare a function named p and
    // construct nothing.
    ExpectErrorMessage<EArgumentNullException>([] { TIndicatorContractRates p{TIndicatorServiceFunc()}; },
                                               QStringLiteral("Stawki umów wymagają modułu Wskaźniki."));
}

}  // namespace
