/*
 * Checks the indicator catalogue against figures written out by hand: first the definitions with
 * their lookup, display and validation, then the dated values that belong to them. A value holds
 * from its ValidFrom until a later value of the same code takes over, so the tests of dated values
 * ask TryFindValidAt for a code on a day instead of reading the list directly. Interest rates are
 * also built from their base rates in a list of the test's own and compared row by row. The tests
 * share no state, and each one fetches or builds the lists it needs.
 */
#include "domain/indicators/uIndicatorCatalog.h"
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "tests/common/TestMoney.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {


// Gives UTF-8 text, which compares by content with the plain literals in the tables and is printed
// readably when a check fails.
std::string S(const QString& s)
{
    return s.toStdString();
}

TEST(IndicatorCatalog, NinetyFourUniqueCodesInTwelveGroups)
{
    const TIndicatorDefinitions catalog = IndicatorCatalog();
    ASSERT_EQ(catalog.size(), 94);
    QSet<QString> codes;
    int perGroup[IndicatorGroupCount] = {};
    for (const TIndicatorDefinition& d : catalog) {
        SCOPED_TRACE(S(d.Code));
        // Lookups accept a code in loose form and compare it in normalized form, so a code stored
        // in any other form could not be relied on to be found.
        EXPECT_EQ(d.Code, NormalizeIndicatorCode(d.Code));
        EXPECT_FALSE(d.Name.isEmpty());
        EXPECT_FALSE(d.LegalBasis.isEmpty());
        codes.insert(d.Code);
        // The group serves as an array index, so the enumerators must run from 0 to
        // IndicatorGroupCount - 1 without gaps.
        ++perGroup[static_cast<int>(d.Group)];
    }
    EXPECT_EQ(codes.size(), 94);
    // The twelve counts add up to the 94 definitions. An indicator added to the catalogue changes
    // both totals above and one number here; a removed group makes the list too long for the array
    // and stops the build.
    const int expected[IndicatorGroupCount] = {4, 3, 7, 13, 13, 6, 4, 26, 7, 5, 2, 4};
    for (int g = 0; g < IndicatorGroupCount; ++g) {
        EXPECT_EQ(perGroup[g], expected[g]) << g;
        EXPECT_EQ(IndicatorDefinitionsOfGroup(static_cast<TIndicatorGroup>(g)).size(), expected[g]);
        EXPECT_FALSE(TIndicatorGroupHelper::LegalBasis(static_cast<TIndicatorGroup>(g)).isEmpty());
        EXPECT_FALSE(TIndicatorGroupHelper::Description(static_cast<TIndicatorGroup>(g)).isEmpty());
    }
    // The first and last codes pin the order of the catalogue, as does the position 23 checked in
    // the lookup test.
    EXPECT_EQ(catalog.first().Code, QStringLiteral("KM_SAMOCHOD_DO_900"));
    EXPECT_EQ(catalog.last().Code, QStringLiteral("PRZECIETNE_ROCZNE"));
    EXPECT_EQ(TIndicatorGroupHelper::Caption(TIndicatorGroup::igZusRates), QStringLiteral("Stawki składek ZUS"));
}

TEST(IndicatorCatalog, LookupByCodeInAnyForm)
{
    // Normalizing drops white space at the ends and inside, tabs and line breaks included, and
    // turns letters to upper case: "Kup _Praca" becomes KUP_PRACA.
    const char* forms[] = {"KUP_PRACA", " kup_praca ", "KUP_ PRACA", "\tkup_praca\n", "Kup _Praca"};
    for (const char* f : forms) {
        SCOPED_TRACE(f);
        TIndicatorDefinition d;
        ASSERT_TRUE(FindIndicatorDefinition(QString::fromUtf8(f), d));
        EXPECT_EQ(d.Code, QStringLiteral("KUP_PRACA"));
        EXPECT_EQ(d.Name, QStringLiteral("Stosunek pracy - koszty miesięczne"));
        EXPECT_EQ(d.LegalBasis, QStringLiteral("Art. 22 ust. 2 pkt 1 ustawy o PIT"));
        EXPECT_EQ(d.UnitKind, TIndicatorUnit::iuAmount);
        EXPECT_EQ(d.Group, TIndicatorGroup::igDeductibleCosts);
    }
    TIndicatorDefinition d;
    // The code is filled in beforehand to show that a failed lookup clears the output instead of
    // leaving the old definition in it.
    d.Code = QStringLiteral("x");
    EXPECT_FALSE(FindIndicatorDefinition(QStringLiteral("KUP_PRACY"), d));
    // Spaces are removed, not turned into underscores.
    EXPECT_FALSE(FindIndicatorDefinition(QStringLiteral("KUP PRACA"), d));
    EXPECT_TRUE(d.Code.isEmpty());
    EXPECT_EQ(TIndicatorDefinitionArrayHelper::IndexOf(IndicatorCatalog(), QStringLiteral("zus_fgsp")), 23);
    EXPECT_EQ(TIndicatorDefinitionArrayHelper::IndexOf(IndicatorCatalog(), QStringLiteral("NIE_MA")), -1);
}

TEST(IndicatorCatalog, DisplayOfValues)
{
    struct Case { TIndicatorUnit unit; const char* value; const char* text; };
    const Case cases[] = {
        {TIndicatorUnit::iuAmount, "5203.8", "5\u00A0203,80 zł"},
        {TIndicatorUnit::iuAmount, "100000000", "100\u00A0000\u00A0000,00 zł"},
        {TIndicatorUnit::iuAmount, "8549.1834", "8\u00A0549,1834 zł"},
        {TIndicatorUnit::iuPercent, "19.52", "19,52%"},
        {TIndicatorUnit::iuPercent, "1.5", "1,50%"},
        {TIndicatorUnit::iuPercent, "12.125", "12,125%"},
        {TIndicatorUnit::iuPercent, "1000", "1000,00%"},
        {TIndicatorUnit::iuRatePerKm, "0.89", "0,89 zł/km"},
        {TIndicatorUnit::iuKilometers, "300", "300 km"},
        {TIndicatorUnit::iuKilometers, "100000", "100\u00A0000 km"},
        {TIndicatorUnit::iuKilometers, "12.5", "12,5 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(TIndicatorUnitHelper::FormatValue(c.unit, M(c.value))), c.text);
    }
    // With two decimals 5.755 is rounded to 5,76, not cut to 5,75. The minus sign stands before
    // the grouped digits.
    EXPECT_EQ(FormatIndicatorNumber(M("5.755"), false, 2, 2), QStringLiteral("5,76"));
    EXPECT_EQ(FormatIndicatorNumber(M("-1234.5"), true, 2, 2), QStringLiteral("-1\u00A0234,50"));

    TIndicatorValue v;
    // The lower-case code still finds its definition and so its name and unit. The foreign code
    // below has none, so the text falls back to the code itself and a grouped number without a
    // unit.
    v.Code = QStringLiteral("zus_emerytalna");
    v.ValidFrom = QDate(2025, 1, 1);
    v.Value = M("19.52");
    EXPECT_EQ(TIndicatorValueHelper::Describe(v), QStringLiteral("Składka emerytalna: 19,52% od 01.01.2025"));
    v.Code = QStringLiteral("OBCY_KOD");
    v.Value = M("1234.5");
    EXPECT_EQ(TIndicatorValueHelper::Describe(v), QStringLiteral("OBCY_KOD: 1\u00A0234,50 od 01.01.2025"));
}

TEST(IndicatorCatalog, SourceCodes)
{
    EXPECT_EQ(TIndicatorSourceHelper::Code(TIndicatorSource::isCatalog), 1);
    EXPECT_EQ(TIndicatorSourceHelper::Code(TIndicatorSource::isManual), 2);
    EXPECT_EQ(TIndicatorSourceHelper::FromCode(2), TIndicatorSource::isManual);
    EXPECT_EQ(TIndicatorSourceHelper::Caption(TIndicatorSource::isCatalog), QStringLiteral("Qir"));
    EXPECT_EQ(TIndicatorSourceHelper::Caption(TIndicatorSource::isManual), QStringLiteral("Ręczny"));
    // FAIL() records the failure and returns from the test, so it does not end up in the catch
    // block. An exception of another type would leave the test and be reported by the framework.
    try {
        TIndicatorSourceHelper::FromCode(3);
        FAIL();
    } catch (const EIndicatorError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nieznane źródło wartości wskaźnika (kod 3)."));
    }
}

TEST(IndicatorCatalog, ValidationRulesInOrder)
{
    auto value = [](const char* code, QDate from, const char* amount) {
        TIndicatorValue v;
        v.Code = QString::fromUtf8(code);
        v.ValidFrom = from;
        v.Value = M(amount);
        return v;
    };
    const QDate ok(2025, 1, 1);
    // An empty message means that the value is valid. The limits are inclusive, so the table has a
    // date or amount on the limit that passes next to one just outside that does not: 100 percent
    // is accepted, 100.0001 is refused.
    struct Case { TIndicatorValue v; const char* message; };
    TIndicatorValue longAct = value("ZUS_FGSP", ok, "0.1");
    longAct.LegalAct = QString(201, u'a');
    TIndicatorValue act200 = value("ZUS_FGSP", ok, "0.1");
    act200.LegalAct = QString(200, u'a');
    TIndicatorValue longUser = value("ZUS_FGSP", ok, "0.1");
    longUser.EnteredBy = QString(101, u'u');
    // The upper limit depends on the unit of the indicator: 100% for percentages, 100 000 000 zł
    // for amounts, 100 zł/km for rates and 100 000 km for distances. An empty code has a message
    // of its own, and an unknown code is quoted as it was typed. QDate() is an invalid date and
    // gets the same message as one out of range.
    const Case cases[] = {
        {value("", ok, "1"), "Wybierz wskaźnik."},
        {value("zus_nic", ok, "1"), "Nieznany wskaźnik \"zus_nic\"."},
        {value("ZUS_FGSP", QDate(1989, 12, 31), "0.1"), "Podaj datę, od której obowiązuje wartość (01.01.1990 - 31.12.2099)."},
        {value("ZUS_FGSP", QDate(2100, 1, 1), "0.1"), "Podaj datę, od której obowiązuje wartość (01.01.1990 - 31.12.2099)."},
        {value("ZUS_FGSP", QDate(), "0.1"), "Podaj datę, od której obowiązuje wartość (01.01.1990 - 31.12.2099)."},
        {value("ZUS_FGSP", QDate(1990, 1, 1), "0.1"), ""},
        {value("ZUS_FGSP", QDate(2099, 12, 31), "0.1"), ""},
        {value("ZUS_FGSP", ok, "0"), "Wartość wskaźnika \"Fundusz Gwarantowanych Świadczeń Pracowniczych\" musi być większa od zera."},
        {value("ZUS_FGSP", ok, "-1"), "Wartość wskaźnika \"Fundusz Gwarantowanych Świadczeń Pracowniczych\" musi być większa od zera."},
        {value("ZUS_FGSP", ok, "100"), ""},
        {value("ZUS_FGSP", ok, "100.0001"), "Wartość wskaźnika \"Fundusz Gwarantowanych Świadczeń Pracowniczych\" nie może przekraczać 100,00%."},
        {value("MINIMALNE_WYNAGRODZENIE", ok, "100000000.0001"), "Wartość wskaźnika \"Minimalne wynagrodzenie miesięczne\" nie może przekraczać 100\u00A0000\u00A0000,00 zł."},
        {value("KM_MOTOCYKL", ok, "101"), "Wartość wskaźnika \"Motocykl\" nie może przekraczać 100,00 zł/km."},
        {value("LIMIT_KM_DO_100K", ok, "100001"), "Wartość wskaźnika \"Gmina lub miasto do 100 000 mieszkańców\" nie może przekraczać 100\u00A0000 km."},
        {longAct, "Akt prawny może mieć najwyżej 200 znaków."},
        {act200, ""},
        {longUser, "Nazwa użytkownika może mieć najwyżej 100 znaków."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The old text must be gone after the call, also for a valid value, where the expected
        // message is empty.
        QString message = QStringLiteral("stale");
        // The first character of an empty literal is its terminating zero, so this expects true
        // exactly for the rows without a message.
        EXPECT_EQ(ValidateIndicatorValue(c.v, message), *c.message == 0);
        EXPECT_EQ(S(message), c.message);
    }
}

TEST(IndicatorCatalog, ValueValidOnADayAmongValuesInMemory)
{
    TIndicatorValues list;
    auto add = [&](const char* code, QDate from, const char* amount) {
        TIndicatorValue v;
        v.Code = QString::fromUtf8(code);
        v.ValidFrom = from;
        v.Value = M(amount);
        list.append(v);
    };
    // The list is deliberately not in date order. For 31.12.2025 the search must pass over 4806,
    // which is not yet valid, and the hourly rate, which has a later date but another code, and
    // return 4666.
    add("MINIMALNE_WYNAGRODZENIE", QDate(2026, 1, 1), "4806");
    add("MINIMALNE_WYNAGRODZENIE", QDate(2025, 1, 1), "4666");
    add("MINIMALNA_STAWKA_GODZINOWA", QDate(2025, 6, 1), "31");
    add("MINIMALNE_WYNAGRODZENIE", QDate(2025, 1, 1), "9999");  // same day later in the list: loses
    // One variable serves all cases. The last case finds nothing and expects 0, although the case
    // before left 4806 in it, so a failed search must reset the output.
    TIndicatorValue v;
    struct Case { QDate on; bool found; const char* value; };
    const Case cases[] = {
        {QDate(2025, 12, 31), true, "4666"},
        {QDate(2026, 1, 1), true, "4806"},
        {QDate(2030, 1, 1), true, "4806"},
        {QDate(2024, 12, 31), false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.on.toString(Qt::ISODate)));
        EXPECT_EQ(TIndicatorValueArrayHelper::TryFindValidAt(list, QStringLiteral(" minimalne_wynagrodzenie"), c.on, v),
                  c.found);
        EXPECT_EQ(v.Value, M(c.value));
    }
}

TEST(IndicatorCatalogValues, ListCoversTheCatalogueOncePerDay)
{
    const TIndicatorValues values = IndicatorCatalogValues();
    ASSERT_EQ(values.size(), 176);
    QSet<QString> keys;
    QSet<QString> codes;
    for (const TIndicatorValue& v : values) {
        SCOPED_TRACE(S(v.Code + u' ' + v.ValidFrom.toString(Qt::ISODate)));
        // Two values of one code on the same day would make the result depend on list order, as
        // the earlier one in the list wins.
        const QString key = v.Code + u'|' + v.ValidFrom.toString(Qt::ISODate);
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        codes.insert(v.Code);
        // Values from the catalogue carry no id, user or time of entry, and their source is the
        // catalogue.
        EXPECT_EQ(v.Id, 0);
        EXPECT_EQ(v.Source, TIndicatorSource::isCatalog);
        EXPECT_TRUE(v.EnteredBy.isEmpty());
        EXPECT_FALSE(v.EnteredAt.isValid());
        QString message;
        EXPECT_TRUE(ValidateIndicatorValue(TIndicatorValueHelper::Normalized(v), message)) << S(message);
    }
    // Validation above refuses unknown codes, so 94 different codes here mean that every
    // definition has at least one value.
    EXPECT_EQ(codes.size(), 94);

    // From the start date on every code has a value on every day, except the
    // quarterly average wage before its first quarter.
    const TIndicatorDefinitions catalog = IndicatorCatalog();
    // The days are the two ends of 2025, the turn of the year and a day years later. The last one
    // shows that the newest value of a code stays in force with no end date.
    for (const QDate& day : {QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2031, 7, 1)}) {
        for (const TIndicatorDefinition& d : catalog) {
            TIndicatorValue v;
            const bool expected = !(d.Code == u"PRZECIETNE_KWARTALNE" && day < QDate(2026, 1, 1));
            EXPECT_EQ(TIndicatorValueArrayHelper::TryFindValidAt(values, d.Code, day, v), expected)
                << S(d.Code) << " " << S(day.toString(Qt::ISODate));
        }
    }
}

TEST(IndicatorCatalogValues, DatedValuesChangeOnTheirDays)
{
    // The day before and the day of each change of a code with several values:
    // a value listed under a wrong day shifts every calculation of that period.
    struct Row { const char* code; QDate on; const char* value; };
    // Several figures can be checked against each other: for 2026 the ZUS base 5652 is 60% of the
    // forecast wage 9420 and the yearly limit 282600 is 30 times that wage, while the preferential
    // base 1441.80 is 30% of the minimum wage 4806. Commercial interest does not move with the
    // statutory rate: the latter falls on 8 May 2025, the former only on 1 July.
    const Row rows[] = {
        {"ZUS_PODSTAWA", QDate(2025, 12, 31), "5203.80"},
        {"ZUS_PODSTAWA", QDate(2026, 1, 1), "5652"},
        {"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2025, 12, 31), "1399.80"},
        {"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2026, 12, 31), "1441.80"},
        {"ZUS_PODSTAWA_PREFERENCYJNA", QDate(2027, 1, 1), "1485"},
        {"ZUS_LIMIT_ROCZNY", QDate(2025, 12, 31), "260190"},
        {"ZUS_LIMIT_ROCZNY", QDate(2026, 1, 1), "282600"},
        {"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2025, 1, 31), "4242"},
        {"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2025, 2, 1), "3499.50"},
        {"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", QDate(2026, 7, 1), "620"},
        {"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2026, 1, 31), "3499.50"},
        {"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2026, 2, 1), "4806"},
        {"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", QDate(2026, 1, 1), "5537.18"},
        {"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2", QDate(2025, 12, 31), "8549.18"},
        {"ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", QDate(2026, 1, 1), "16611.55"},
        {"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2025, 2, 28), "764.62"},
        {"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2025, 3, 1), "806.67"},
        {"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2026, 3, 1), "849.42"},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2025, 3, 1), "1331.03"},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2026, 2, 28), "1331.03"},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2026, 3, 1), "1401.57"},
        {"PIT_LINIOWY_LIMIT_ZDROWOTNEJ", QDate(2026, 1, 1), "14100"},
        {"RYCZALT_LIMIT_PRZYCHODU", QDate(2026, 1, 1), "8517200"},
        {"RYCZALT_KWARTALNY_LIMIT", QDate(2025, 12, 31), "856920"},
        {"PIT_KASOWY_LIMIT", QDate(2026, 1, 1), "2000000"},
        {"VAT_ZWOLNIENIE_PODMIOTOWE", QDate(2026, 1, 1), "240000"},
        {"VAT_MALY_PODATNIK", QDate(2026, 1, 1), "8517000"},
        {"MINIMALNE_WYNAGRODZENIE", QDate(2025, 12, 31), "4666"},
        {"MINIMALNE_WYNAGRODZENIE", QDate(2026, 12, 31), "4806"},
        {"MINIMALNE_WYNAGRODZENIE", QDate(2027, 1, 1), "4950"},
        {"MINIMALNA_STAWKA_GODZINOWA", QDate(2026, 1, 1), "31.40"},
        {"MINIMALNA_STAWKA_GODZINOWA", QDate(2027, 1, 1), "32.30"},
        {"PRZECIETNE_PROGNOZOWANE", QDate(2026, 1, 1), "9420"},
        {"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2025, 9, 30), "8549.18"},
        {"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2025, 10, 1), "9228.64"},
        {"PRZECIETNE_KWARTALNE", QDate(2026, 3, 31), "9562.88"},
        {"PRZECIETNE_KWARTALNE", QDate(2026, 4, 1), "9233.13"},
        {"PRZECIETNE_ROCZNE", QDate(2024, 12, 31), "8181.72"},
        {"PRZECIETNE_ROCZNE", QDate(2025, 1, 1), "8903.56"},
        {"ODSETKI_USTAWOWE", QDate(2025, 5, 7), "9.25"},
        {"ODSETKI_USTAWOWE", QDate(2025, 5, 8), "8.75"},
        {"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", QDate(2026, 3, 4), "19"},
        {"ODSETKI_USTAWOWE", QDate(2026, 3, 5), "7.25"},
        {"ODSETKI_HANDLOWE", QDate(2025, 6, 30), "15.75"},
        {"ODSETKI_HANDLOWE", QDate(2025, 7, 1), "15.25"},
        {"ODSETKI_HANDLOWE_LECZNICZE", QDate(2026, 7, 1), "11.75"},
        {"ODSETKI_PODATKOWE", QDate(2025, 5, 8), "13.5"},
        {"ODSETKI_PODATKOWE_OBNIZONE", QDate(2025, 12, 4), "5.5"},
        {"ODSETKI_PODATKOWE_PODWYZSZONE", QDate(2026, 3, 5), "15.75"},
    };
    const TIndicatorValues values = IndicatorCatalogValues();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + S(r.on.toString(Qt::ISODate)));
        TIndicatorValue v;
        // A row without a value ends the test here, because comparing the reset output would only
        // add a misleading second failure.
        ASSERT_TRUE(TIndicatorValueArrayHelper::TryFindValidAt(values, QString::fromUtf8(r.code), r.on, v));
        EXPECT_EQ(v.Value, M(r.value));
    }
}

TEST(IndicatorCatalogValues, DerivedInterestRates)
{
    TIndicatorValues list;
    // The reference rate plus 3.5 points gives 9.25, plus 5.5 points 11.25 for late payment. The
    // two maximum rates are double these: 18.5 and 22.5.
    AddStatutoryInterest(list, QDate(2025, 1, 1), M("5.75"));
    // Tax interest is twice the lombard rate plus 2, here 2 * 6.25 + 2 = 14.5, with a reduced rate
    // of half and a raised one of one and a half times that. The next call shows the floor: 2 *
    // 2.5 + 2 is 7, but the rate is 8, and 4 and 12 follow from the 8.
    AddTaxArrearsInterest(list, QDate(2025, 1, 1), M("6.25"));
    AddTaxArrearsInterest(list, QDate(2030, 1, 1), M("2.5"), QStringLiteral("M.P. 2030 poz. 1"));
    // The reference rate plus 10 points gives 15.75; the second commercial rate adds 8 and gives
    // 13.75.
    AddCommercialInterest(list, QDate(2025, 1, 1), M("5.75"));
    struct Row { const char* code; const char* value; const char* act; };
    // The rows stand in the order in which the four calls append their values, since the
    // comparison goes by position. An announcement passed to a call comes before the base rate in
    // the legal act.
    const Row rows[] = {
        {"ODSETKI_USTAWOWE", "9.25", "Stopa referencyjna NBP 5,75%"},
        {"ODSETKI_ZA_OPOZNIENIE", "11.25", "Stopa referencyjna NBP 5,75%"},
        {"ODSETKI_MAKSYMALNE", "18.5", "Stopa referencyjna NBP 5,75%"},
        {"ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE", "22.5", "Stopa referencyjna NBP 5,75%"},
        {"ODSETKI_PODATKOWE", "14.5", "Stopa lombardowa NBP 6,25%"},
        {"ODSETKI_PODATKOWE_OBNIZONE", "7.25", "Stopa lombardowa NBP 6,25%"},
        {"ODSETKI_PODATKOWE_PODWYZSZONE", "21.75", "Stopa lombardowa NBP 6,25%"},
        {"ODSETKI_PODATKOWE", "8", "M.P. 2030 poz. 1; Stopa lombardowa NBP 2,50%"},
        {"ODSETKI_PODATKOWE_OBNIZONE", "4", "M.P. 2030 poz. 1; Stopa lombardowa NBP 2,50%"},
        {"ODSETKI_PODATKOWE_PODWYZSZONE", "12", "M.P. 2030 poz. 1; Stopa lombardowa NBP 2,50%"},
        {"ODSETKI_HANDLOWE", "15.75", "Stopa referencyjna NBP 5,75%"},
        {"ODSETKI_HANDLOWE_LECZNICZE", "13.75", "Stopa referencyjna NBP 5,75%"},
    };
    // This must stop the test on a mismatch, as the loop uses the index of list to read rows and
    // could run past its end.
    ASSERT_EQ(list.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(S(list[i].Code), rows[i].code);
        EXPECT_EQ(list[i].Value, M(rows[i].value));
        EXPECT_EQ(S(list[i].LegalAct), rows[i].act);
    }

    // Only the last statutory rate carries the announcement.
    int withAnnouncement = 0;
    for (const TIndicatorValue& v : IndicatorCatalogValues()) {
        if (v.Code == u"ODSETKI_USTAWOWE") {
            if (v.ValidFrom == QDate(2026, 3, 5)) {
                EXPECT_EQ(v.LegalAct, QStringLiteral("M.P. 2026 poz. 367; Stopa referencyjna NBP 3,75%"));
                // The rate agrees with the text: 3.75 plus 3.5 points is 7.25.
                EXPECT_EQ(v.Value, M("7.25"));
                ++withAnnouncement;
            } else {
                EXPECT_TRUE(v.LegalAct.startsWith(QStringLiteral("Stopa referencyjna NBP ")));
            }
        }
    }
    // Without this count the loop would pass even if the value of 5 March 2026 were gone from the
    // catalogue.
    EXPECT_EQ(withAnnouncement, 1);
}

}  // namespace
