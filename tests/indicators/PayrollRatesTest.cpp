/*
 * Checks that the payroll rates of a day come from the dated indicator values stored in SQLite,
 * and that the payroll calculation gives a known net pay on them. The fixture puts a service and a
 * rates provider on top of the repository of the shared database fixture and loads the catalogue,
 * so a test starts from the built-in values. Tests then change the stored values, through the
 * service or by plain SQL, and read again through the same provider, which has to show the change
 * at once. Missing values, a missing service and an empty service function are covered last.
 */
#include "domain/indicators/uPayrollRates.h"

#include "core/uDataModule.h"
#include "base/uDateTexts.h"
#include "core/uDbMigrator.h"
#include "base/uLog.h"
#include "domain/indicators/uIndicatorRepository.h"
#include "domain/indicators/uIndicatorService.h"
#include "tests/common/ExpectError.h"
#include "tests/indicators/IndicatorTestDatabase.h"
#include "tests/common/TestMoney.h"

#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {


class PayrollRatesTest : public TIndicatorDatabaseTest {
protected:
    void SetUp() override
    {
        TIndicatorDatabaseTest::SetUp();
        // An ASSERT in the base set-up leaves only that function. Repo is created on its last
        // line, so after a failure it is still null and must not reach the service.
        if (HasFatalFailure())
            return;
        Service = std::make_unique<TIndicatorService>(Repo.get());
        Service->UpdateFromCatalog();
        // The lambda captures this and hands out a raw pointer: the fixture keeps ownership, and
        // the provider must not be used once the fixture is gone.
        Provider = std::make_shared<TIndicatorPayrollRates>([this] { return Service.get(); });
    }

    // Members are destroyed in reverse order of declaration: the provider, then the service, then
    // the repository and database of the base class. Keep Service above Provider.
    std::unique_ptr<TIndicatorService> Service;
    IPayrollRatesProviderPtr Provider;
};

TEST_F(PayrollRatesTest, BuiltInValuesGiveTheRatesOfTheWorkedItem)
{
    const TPayrollRates r = Provider->RatesOn(QDate(2025, 3, 31));
    EXPECT_EQ(r.Date, QDate(2025, 3, 31));
    // A pointer to member lets one loop compare every rate; the name only labels a failure.
    struct Row { const char* name; Currency TPayrollRates::*field; const char* value; };
    const Row rows[] = {
        {"pension payer", &TPayrollRates::PensionPayer, "9.76"},
        {"pension insured", &TPayrollRates::PensionInsured, "9.76"},
        {"disability payer", &TPayrollRates::DisabilityPayer, "6.5"},
        {"disability insured", &TPayrollRates::DisabilityInsured, "1.5"},
        {"sickness", &TPayrollRates::Sickness, "2.45"},
        {"accident", &TPayrollRates::Accident, "1.67"},
        {"labour fund", &TPayrollRates::LaborFund, "2.45"},
        {"fgsp", &TPayrollRates::Fgsp, "0.1"},
        {"health", &TPayrollRates::Health, "9"},
        {"minimum wage", &TPayrollRates::MinimumWage, "4666"},
        {"pension limit", &TPayrollRates::AnnualPensionLimit, "260190"},
        {"tax rate", &TPayrollRates::TaxRate, "12"},
        {"tax rate 2", &TPayrollRates::TaxRate2, "32"},
        {"threshold", &TPayrollRates::TaxThreshold, "120000"},
        {"reducing amount", &TPayrollRates::AnnualReducingAmount, "3600"},
        {"standard costs", &TPayrollRates::StandardCosts, "250"},
        {"increased costs", &TPayrollRates::IncreasedCosts, "300"},
        {"copyright percent", &TPayrollRates::CopyrightCostPercent, "50"},
        {"copyright limit", &TPayrollRates::CopyrightCostLimit, "120000"},
        {"relief limit", &TPayrollRates::ReliefLimit, "85528"},
        {"fep", &TPayrollRates::Fep, "1.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(r.*row.field, M(row.value));
    }
    EXPECT_TRUE(r.HealthLimit2021);

    // The worked item of 6,000.00 with PIT-2 for 1/12 comes out the same on these rates.
    TEmploymentContract contract = NewEmploymentContract(1, 5, QDate(2020, 1, 1));
    contract.Id = 1;
    TContractPerson person;
    person.BirthDate = QDate(1995, 5, 10);
    TPersonStatement statement;
    statement.Pit2 = TPit2Fraction::p2Twelfth;
    TPayroll list = NewMonthPayroll(1, 2025, 3);
    TPayrollItem item = NewPayrollItem(list, contract);
    item.Components[0].Amount = M("6000");
    // The expected net can be followed by hand. Contributions are 585.60 + 90.00 + 147.00 =
    // 822.60, which leaves 5177.40; health at 9% of that is 465.97. Less costs of 250 the tax base
    // is 4927, 12% of it is 591.24, and less 300 (a twelfth of 3600) the advance is 291. So 6000 -
    // 822.60 - 465.97 - 291 = 4420.43.
    CalculatePayrollItem(item, contract, person, statement, {}, Provider->RatesOn(QDate(2025, 3, 1)), r);
    EXPECT_EQ(item.Net, M("4420.43"));

    const QStringList codes = TIndicatorPayrollRates::Codes();
    // This has to be an ASSERT: first() and last() below need a list that is not empty.
    ASSERT_EQ(codes.size(), 21);
    EXPECT_EQ(codes.first(), QStringLiteral("ZUS_EMERYTALNA_PLATNIK"));
    EXPECT_EQ(codes.last(), QStringLiteral("PIT_ULGI_LIMIT"));
    EXPECT_FALSE(codes.contains(QStringLiteral("ZUS_FEP")));
}

// The rates read every value of a date in one query: on each first day of a
// stored value, the day before it and before the first of all, that query
// gives for every code (or for the codes asked for) what the lookup of the
// one code gives, and a value entered by hand between two reads is seen by
// the second.
TEST_F(PayrollRatesTest, AllValuesOfADateMatchTheLookupOfEachCode)
{
    // The ASSERTs inside leave only the lambda, so a day that fails does not stop the checks of
    // the other days.
    const auto expectSameAsLookup = [&](const QDate& date) {
        const QHash<QString, Currency> all = Repo->ValuesValidAt(date);
        for (const TIndicatorDefinition& def : IndicatorCatalog()) {
            TIndicatorValue one;
            const bool found = Repo->FindValidAt(def.Code, date, one);
            // Presence is compared in both directions: a code with no value yet on that day must
            // be absent from the hash, not there with 0.
            ASSERT_EQ(all.contains(def.Code), found) << def.Code.toStdString() << " " << date.toString(Qt::ISODate).toStdString();
            if (found) {
                EXPECT_EQ(all.value(def.Code), one.Value) << def.Code.toStdString() << " " << date.toString(Qt::ISODate).toStdString();
            }
        }
        // Only the codes asked for, each as among all of them.
        const QStringList codes = TIndicatorPayrollRates::Codes() + QStringList{QStringLiteral("ZUS_FEP")};
        const QHash<QString, Currency> some = Repo->ValuesValidAt(date, codes);
        for (auto at = some.begin(); at != some.end(); ++at)
            EXPECT_TRUE(codes.contains(at.key())) << at.key().toStdString();
        for (const QString& code : codes) {
            // Checked before the values, because value() gives a default Currency for an absent
            // key and two absent codes would compare equal.
            ASSERT_EQ(some.contains(code), all.contains(code)) << code.toStdString() << " " << date.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(some.value(code), all.value(code)) << code.toStdString();
        }
    };
    // A set, since several indicators can start on the same day. A value from 1 March 2025 adds
    // that day and 28 February, the last day before the change.
    QSet<QDate> days;
    for (const TIndicatorValue& v : Repo->GetValues())
        days << v.ValidFrom << v.ValidFrom.addDays(-1);
    // Without this an empty table would let the loop below pass with nothing checked.
    ASSERT_GT(days.size(), 10);
    for (const QDate& day : days)
        expectSameAsLookup(day);

    const QDate march(2025, 3, 31);
    const Currency before = Provider->RatesOn(march).MinimumWage;
    TIndicatorValue manual;
    manual.Code = IndicatorCodes::MINIMALNE_WYNAGRODZENIE;
    // The new value starts in the middle of the month: 31 March must read 4667 while 14 March
    // still reads 4666.
    manual.ValidFrom = QDate(2025, 3, 15);
    manual.Value = before + Currency::fromInt(1);
    manual.Source = TIndicatorSource::isManual;
    Service->SaveManualValue(manual);
    EXPECT_EQ(Provider->RatesOn(march).MinimumWage, before + Currency::fromInt(1));
    EXPECT_EQ(Provider->RatesOn(QDate(2025, 3, 14)).MinimumWage, before);
    expectSameAsLookup(march);
}

TEST_F(PayrollRatesTest, MissingValues)
{
    // An optional value missing reads as 0.
    Db->ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc WHERE kod = 'ZUS_FEP'"));
    EXPECT_EQ(Provider->RatesOn(QDate(2025, 3, 31)).Fep, Currency());

    // The first missing required value in reading order is named by its catalogue name.
    Db->ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc WHERE kod IN ('PIT_SKALA_PROG', 'KUP_PRACA', 'PIT_ULGI_LIMIT')"));
    // Deleting by code removed the values of all dates, so no earlier one can stand in. Three
    // codes are gone, yet the message names just the threshold.
    ExpectErrorMessage<EPayrollError>([&] { Provider->RatesOn(QDate(2025, 3, 31)); },
                                      QStringLiteral("Brak wartości wskaźnika „Skala podatkowa - próg dochodu” na dzień %1 - uzupełnij "
                                                     "ją w oknie „Wskaźniki” (wartość ręczna albo aktualizacja).")
                                          .arg(FormatAppDate(QDate(2025, 3, 31))));

    // A function that returns null is accepted by the constructor; the error comes when rates are
    // asked for.
    TIndicatorPayrollRates noService([] { return static_cast<TIndicatorService*>(nullptr); });
    ExpectErrorMessage<EPayrollError>([&] { noService.RatesOn(QDate(2025, 3, 31)); },
                                      QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i zaliczki na liście płac."));
    try {
        // An empty function, in contrast, is refused at construction. The braces matter: with
        // round brackets the line would declare a function and construct nothing.
        TIndicatorPayrollRates p{TIndicatorServiceFunc()};
        ADD_FAILURE() << "no error";
    } catch (const EArgumentNullException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stawki list płac wymagają modułu Wskaźniki."));
    }
}

}  // namespace
