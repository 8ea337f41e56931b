/*
 * Runs the indicator repository against a real SQLite database that the inherited fixture prepares
 * and migrates, so each fixture test begins with the eight limit rows written by a migration step.
 * The tests build values in memory, save them through the repository and read them back by code
 * and day, by id or with plain SQL. Row counts such as 8, 9, 10 and 176 all start from those eight
 * rows and have to change together when the built-in values change. Refusals are checked by their
 * full Polish message and then by a count showing that nothing was written.
 */
#include "domain/indicators/uIndicatorRepository.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "tests/common/ExpectError.h"
#include "tests/indicators/IndicatorTestDatabase.h"
#include "tests/common/TestMoney.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {


class IndicatorRepositoryTest : public TIndicatorDatabaseTest {
protected:
    // Builds the value in memory only. Callers keep it in a named variable because SaveManual
    // writes the new id, the cleaned texts and the time of entry back into the struct it is given.
    static TIndicatorValue Manual(const char* code, QDate from, const char* amount)
    {
        TIndicatorValue v;
        v.Code = QString::fromUtf8(code);
        v.ValidFrom = from;
        v.Value = M(amount);
        v.Source = TIndicatorSource::isManual;
        v.EnteredBy = QStringLiteral("kadry");
        return v;
    }

};

// Covers the state right after migration, before any test has saved a thing. The code is asked for
// in lower case to show that lookups ignore the case of the code.
TEST_F(IndicatorRepositoryTest, SchemaHoldsTheBuiltInTaxLimits)
{
    EXPECT_TRUE(Repo->SchemaExists());
    EXPECT_EQ(Repo->Dialect(), TIndicatorSqlDialect::idSQLite);
    const TIndicatorValues all = Repo->GetValues();
    ASSERT_EQ(all.size(), 8);
    TIndicatorValue v;
    ASSERT_TRUE(Repo->FindValue(QStringLiteral("vat_maly_podatnik"), QDate(2026, 1, 1), v));
    // 2 000 000 × 4.2586 gives 8 517 200, and the limit is held in full thousands: 8 517 000.
    EXPECT_EQ(v.Value, M("8517000"));
    EXPECT_EQ(v.Source, TIndicatorSource::isCatalog);
    // A built-in row records when it was written but names no person, since nobody typed it in.
    EXPECT_TRUE(v.EnteredBy.isEmpty());
    EXPECT_TRUE(v.EnteredAt.isValid());
    EXPECT_EQ(v.LegalAct, QStringLiteral("2 000 000 euro × 4,2586 (kurs NBP z 1.10.2025)"));
    // Every limit equals the built-in value of its code and year.
    for (const TLimitValue& limit : IndicatorLimitValues()) {
        TIndicatorValue builtIn;
        ASSERT_TRUE(TIndicatorValueArrayHelper::TryFindValidAt(IndicatorCatalogValues(), limit.Code,
                                                               QDate(limit.Year, 1, 1), builtIn));
        // The lookup returns the last value in force, so a year without its own entry would be
        // answered with an older one. Comparing the start day rules that out.
        EXPECT_EQ(builtIn.ValidFrom, QDate(limit.Year, 1, 1));
        EXPECT_EQ(builtIn.Value, limit.Amount);
        EXPECT_EQ(builtIn.LegalAct, limit.Act);
    }
}

// Running the limits step a second time must fill in the missing rows and leave a row entered by
// hand as it is.
TEST_F(IndicatorRepositoryTest, LimitStepKeepsAValueAlreadyStored)
{
    // Replace the 2025 limit by a manual value, then run the limits step again.
    Db->ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc"));
    // Same code and same start day as one of the limits the step writes, which makes the two
    // compete for one place.
    TIndicatorValue manual = Manual("VAT_MALY_PODATNIK", QDate(2025, 1, 1), "9000000");
    Repo->SaveManual(manual);
    // The migrator goes by the rows of this table. With the row of version 2 gone, Migrate takes
    // that step as not yet done and runs it again.
    Db->ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE wersja = 2"));
    QString error;
    ASSERT_TRUE(Migrator.Migrate(Db.get(), error)) << error.toStdString();
    // The manual row plus the seven limits the step could still add.
    EXPECT_EQ(Repo->ValueCount(), 8);
    TIndicatorValue v;
    ASSERT_TRUE(Repo->FindValue(QStringLiteral("VAT_MALY_PODATNIK"), QDate(2025, 1, 1), v));
    EXPECT_EQ(v.Value, M("9000000"));
    EXPECT_EQ(v.Source, TIndicatorSource::isManual);
}

TEST_F(IndicatorRepositoryTest, ManualValuesSavedChangedAndDeleted)
{
    // The blanks around the code, its lower case and the tab after the legal act are deliberate:
    // SaveManual has to trim both texts and upper-case the code.
    TIndicatorValue v = Manual("  zus_chorobowa ", QDate(2025, 1, 1), "2.45");
    v.LegalAct = QStringLiteral("  Ustawa o sus \t");
    Repo->SaveManual(v);
    EXPECT_GT(v.Id, 0);
    EXPECT_EQ(v.Code, QStringLiteral("ZUS_CHOROBOWA"));
    EXPECT_EQ(v.LegalAct, QStringLiteral("Ustawa o sus"));
    EXPECT_EQ(v.EnteredBy, QStringLiteral("kadry"));
    EXPECT_TRUE(v.EnteredAt.isValid());
    // Reads the column with plain SQL, so the cleaned code is proved to be in the table and not
    // just in the returned struct.
    EXPECT_EQ(ReadString(Db->GetValue(QStringLiteral("SELECT kod FROM wskaznik_wartosc WHERE id = :id"),
                                      {TSqlParam(QStringLiteral("id"), v.Id)})),
              QStringLiteral("ZUS_CHOROBOWA"));

    // Re-saving the same value with another amount updates the row.
    v.Value = M("2.4567");
    // The struct still carries the id from the first save, which turns this save into an update.
    // The count therefore stays at 9, the eight limits and this one, and all four decimals
    // survive.
    Repo->SaveManual(v);
    TIndicatorValue read;
    ASSERT_TRUE(Repo->FindById(v.Id, read));
    EXPECT_EQ(read.Value, M("2.4567"));
    EXPECT_EQ(Repo->ValueCount(), 9);

    Repo->Delete(v.Id);
    EXPECT_FALSE(Repo->FindById(v.Id, read));
    EXPECT_EQ(Repo->ValueCount(), 8);
}

// Each refused change leaves the table as it was; the closing count covers them together.
TEST_F(IndicatorRepositoryTest, RefusalsOfManualChanges)
{
    TIndicatorValue first = Manual("ZUS_CHOROBOWA", QDate(2025, 1, 1), "2.45");
    Repo->SaveManual(first);
    TIndicatorValue catalog;
    // Fetches a built-in row with its id, for the attempts below to change and delete it.
    ASSERT_TRUE(Repo->FindValue(QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE"), QDate(2025, 1, 1), catalog));

    ExpectErrorMessage<EIndicatorError>([&] { TIndicatorValue v = Manual("   ", QDate(2025, 1, 1), "1"); Repo->SaveManual(v); },
                                        QStringLiteral("Wybierz wskaźnik."));
    // This value has no id, so it counts as new. A new value never overwrites the one already on
    // its day; the user is sent to edit that one.
    ExpectErrorMessage<EIndicatorError>([&] { TIndicatorValue v = Manual("ZUS_CHOROBOWA", QDate(2025, 1, 1), "3"); Repo->SaveManual(v); },
                                        QStringLiteral("Wartość obowiązująca od 01.01.2025 jest już wpisana (Składka chorobowa: 2,45% od "
                                                       "01.01.2025) - zmień istniejącą wartość."));
    // The same clash with a built-in row gets another message, because editing the existing value
    // is no way out there.
    ExpectErrorMessage<EIndicatorError>([&] {
        TIndicatorValue v = Manual("VAT_ZWOLNIENIE_PODMIOTOWE", QDate(2025, 1, 1), "1000");
        Repo->SaveManual(v);
    },
                                        QStringLiteral("Wartość obowiązująca od 01.01.2025 jest już dostarczona przez Qir (Zwolnienie "
                                                       "podmiotowe - limit sprzedaży: 200\u00A0000,00 zł od 01.01.2025) - nie można jej "
                                                       "zastąpić wartością wpisaną ręcznie."));
    // Here the id points at the built-in row itself, whereas the case before only tried to add a
    // new value on its day.
    ExpectErrorMessage<EIndicatorError>([&] {
        TIndicatorValue v = catalog;
        v.Value = M("1");
        Repo->SaveManual(v);
    },
                                        QStringLiteral("Wartości dostarczonej przez Qir nie można zmieniać (Zwolnienie podmiotowe - limit "
                                                       "sprzedaży: 200\u00A0000,00 zł od 01.01.2025)."));
    ExpectErrorMessage<EIndicatorError>([&] { Repo->Delete(catalog.Id); },
                                        QStringLiteral("Wartości dostarczonej przez Qir nie można usunąć (Zwolnienie podmiotowe - limit "
                                                       "sprzedaży: 200\u00A0000,00 zł od 01.01.2025)."));
    ExpectErrorMessage<EIndicatorError>([&] { Repo->Delete(999); },
                                        QStringLiteral("Wartość wskaźnika o identyfikatorze 999 nie istnieje - mogła zostać usunięta."));
    // No row of this code exists on the day, so the refusal can only come from the id. An unknown
    // id is not quietly turned into an insert.
    ExpectErrorMessage<EIndicatorError>([&] { TIndicatorValue v = Manual("ZUS_FGSP", QDate(2025, 1, 1), "1"); v.Id = 999; Repo->SaveManual(v); },
                                        QStringLiteral("Wartość wskaźnika o identyfikatorze 999 nie istnieje - mogła zostać usunięta."));
    // Moving a value onto the day of another manual value is refused too.
    TIndicatorValue second = Manual("ZUS_CHOROBOWA", QDate(2026, 1, 1), "2.5");
    // Saved first so that it owns an id. Changing its day afterwards is a move of a stored row,
    // not a new entry.
    Repo->SaveManual(second);
    second.ValidFrom = QDate(2025, 1, 1);
    ExpectErrorMessage<EIndicatorError>([&] { Repo->SaveManual(second); },
                                        QStringLiteral("Wartość obowiązująca od 01.01.2025 jest już wpisana (Składka chorobowa: 2,45% od "
                                                       "01.01.2025) - zmień istniejącą wartość."));
    // Eight limits, first and second. The refused calls added none.
    EXPECT_EQ(Repo->ValueCount(), 10);
}

TEST_F(IndicatorRepositoryTest, ValueValidOnADayWithoutScanning)
{
    TIndicatorValue a = Manual("MINIMALNE_WYNAGRODZENIE", QDate(2025, 1, 1), "4666");
    TIndicatorValue b = Manual("MINIMALNE_WYNAGRODZENIE", QDate(2026, 1, 1), "4806");
    Repo->SaveManual(a);
    Repo->SaveManual(b);
    // Shared by all cases on purpose: after 4806 was found, the day before the first value must
    // give 0, so a failed lookup has to clear the result.
    TIndicatorValue v;
    struct Case { QDate on; bool found; const char* value; };
    // The days lie on both sides of a change: 31 December 2025 still has 4666, 1 January 2026
    // already 4806. An invalid date finds nothing.
    const Case cases[] = {
        {QDate(2025, 12, 31), true, "4666"},
        {QDate(2026, 1, 1), true, "4806"},
        {QDate(2024, 12, 31), false, "0"},
        {QDate(), false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Repo->FindValidAt(QStringLiteral("minimalne_wynagrodzenie"), c.on, v), c.found);
        EXPECT_EQ(v.Value, M(c.value));
    }
    const TIndicatorValues list = Repo->GetValues(QStringLiteral("MINIMALNE_WYNAGRODZENIE"));
    ASSERT_EQ(list.size(), 2);
    // The list of one code comes newest first.
    EXPECT_EQ(list[0].ValidFrom, QDate(2026, 1, 1));

    // The lookup is a seek on the unique key, not a walk through the table.
    QSqlQuery plan = Db->OpenQuery(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT id, kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, "
                       "data_wprowadzenia FROM wskaznik_wartosc WHERE kod = :kod AND data_od <= :data_od "
                       "ORDER BY data_od DESC LIMIT 1"),
        {TSqlParam(QStringLiteral("kod"), QStringLiteral("ZUS_FGSP")),
         TSqlParam(QStringLiteral("data_od"), QDate(2025, 1, 1))});
    // Column 3 of SQLite's query plan holds the readable description of a step. A temporary B-tree
    // there would mean a separate sort, which the index order makes needless.
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString() + u'\n';
    EXPECT_TRUE(detail.contains(QStringLiteral("USING INDEX"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("SCAN"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();
}

TEST_F(IndicatorRepositoryTest, CatalogueBatchWritesOnlyMissingValues)
{
    EXPECT_EQ(Repo->SaveCatalogValues({}), 0);
    TIndicatorValues values = IndicatorCatalogValues();
    values.append(values.first());  // listed twice: written once
    // The catalogue has 176 values and the migration already stored eight of them, so 168 are
    // written. The repeated first value does not raise the result.
    EXPECT_EQ(Repo->SaveCatalogValues(values), 176 - 8);
    EXPECT_EQ(Repo->ValueCount(), 176);
    // A second run finds each value in place and writes nothing, so the batch can be repeated at
    // will.
    EXPECT_EQ(Repo->SaveCatalogValues(values), 0);
    TIndicatorValue v;
    ASSERT_TRUE(Repo->FindValue(QStringLiteral("ZUS_PODSTAWA"), QDate(2025, 1, 1), v));
    EXPECT_EQ(v.Value, M("5203.80"));
    EXPECT_EQ(v.Source, TIndicatorSource::isCatalog);
    EXPECT_TRUE(v.EnteredAt.isValid());
}

TEST_F(IndicatorRepositoryTest, CatalogueBatchRefusalsLeaveNothingWritten)
{
    // The batch refuses to work inside a transaction opened by the caller. The rollback after it
    // closes this one, so that the next cases start without it.
    Db->StartTransaction();
    ExpectErrorMessage<EIndicatorError>([&] { Repo->SaveCatalogValues(IndicatorCatalogValues()); },
                                        QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    Db->Rollback();
    EXPECT_EQ(Repo->ValueCount(), 8);

    TIndicatorValues values = IndicatorCatalogValues();
    // Index 9 is the lodging allowance named in the expected message, so a new order of the
    // catalogue moves it. One zero amount stops the whole batch, including the valid values listed
    // before it.
    values[9].Value = Currency();
    ExpectErrorMessage<EIndicatorError>([&] { Repo->SaveCatalogValues(values); },
                                        QStringLiteral("Nieprawidłowa wartość wskaźnika DIETA_NOCLEG_RYCZALT od 01.01.2025: Wartość wskaźnika "
                                                       "\"Ryczałt za nocleg (150% diety)\" musi być większa od zera."));
    EXPECT_EQ(Repo->ValueCount(), 8);
    EXPECT_FALSE(Db->InTransaction());

    // A database that refuses every insert: two attempts, then the error.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER tr_refuse BEFORE INSERT ON wskaznik_wartosc "
                               "BEGIN SELECT RAISE(ABORT, 'zapis zablokowany'); END"));
    // Caught by hand because only the beginning of the message is fixed here.
    try {
        Repo->SaveCatalogValues(IndicatorCatalogValues());
        ADD_FAILURE() << "no error";
    } catch (const EIndicatorError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można zapisać wartości wskaźników: ")))
            << e.message().toStdString();
    }
    EXPECT_EQ(Repo->ValueCount(), 8);
    // After the failed attempts no transaction may stay open, or the next batch on this connection
    // would be refused.
    EXPECT_FALSE(Db->InTransaction());
}

// Needs no database: the constructor fails on the null connection, and the other calls are static
// or free functions.
TEST(IndicatorRepository, RequiresASupportedConnection)
{
    try {
        TIndicatorRepository repo(nullptr);
        ADD_FAILURE();
    } catch (const EArgumentNullException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Repozytorium wskaźników wymaga połączenia z bazą danych."));
    }
    EXPECT_TRUE(TIndicatorRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_TRUE(TIndicatorRepository::IsSupportedProvider(QStringLiteral("SQL Server")));
    EXPECT_FALSE(TIndicatorRepository::IsSupportedProvider(QStringLiteral("PostgreSQL")));
    // The key joins the upper-cased code and the day as a number, so different spellings of a code
    // give the same key.
    EXPECT_EQ(IndicatorValueKey(QStringLiteral("zus_fgsp"), QDate(2025, 1, 1)), QStringLiteral("ZUS_FGSP|45658"));
}

}  // namespace
