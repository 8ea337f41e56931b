// Values the law sets anew for each period: which period's value is due on a
// day and which of them the built-in values lack.
#include "domain/indicators/uIndicatorCatalogValues.h"
#include "domain/indicators/uIndicatorPeriods.h"
#include "tests/common/TestMoney.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QSet<QString> Codes(std::initializer_list<const char*> codes)
{
    QSet<QString> set;
    for (const char* code : codes)
        set.insert(QString::fromUtf8(code));
    return set;
}

QSet<QString> CodesOf(const TIndicatorGaps& gaps)
{
    QSet<QString> codes;
    for (const TIndicatorGap& g : gaps)
        codes.insert(g.Definition.Code);
    return codes;
}

TEST(IndicatorPeriods, TheDuePeriodStartsOnTheLawsDay)
{
    struct Row {
        const char* code;
        QDate day;
        QDate due;
    };
    const Row rows[] = {
        {"ZUS_LIMIT_ROCZNY", QDate(2026, 12, 31), QDate(2026, 1, 1)},
        {"ZUS_LIMIT_ROCZNY", QDate(2027, 1, 1), QDate(2027, 1, 1)},
        {"zus_zdrowotna_podstawa_min", QDate(2027, 1, 31), QDate(2026, 2, 1)},
        {"ZUS_ZDROWOTNA_PODSTAWA_MIN", QDate(2027, 2, 1), QDate(2027, 2, 1)},
        {"ZASILEK_KWOTA_WOLNA_ALIMENTY", QDate(2027, 2, 28), QDate(2026, 3, 1)},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", QDate(2027, 3, 1), QDate(2027, 3, 1)},
        {"ODSETKI_HANDLOWE", QDate(2026, 12, 31), QDate(2026, 7, 1)},
        {"ODSETKI_HANDLOWE", QDate(2027, 1, 1), QDate(2027, 1, 1)},
        // A quarter's average is due five months after the quarter starts.
        {"PRZECIETNE_KWARTALNE", QDate(2026, 11, 30), QDate(2026, 4, 1)},
        {"PRZECIETNE_KWARTALNE", QDate(2026, 12, 1), QDate(2026, 7, 1)},
        {"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2027, 1, 31), QDate(2025, 10, 1)},
        {"PRZECIETNE_IV_KW_Z_ZYSKIEM", QDate(2027, 2, 1), QDate(2026, 10, 1)},
        {"PRZECIETNE_ROCZNE", QDate(2027, 2, 28), QDate(2025, 1, 1)},
        {"PRZECIETNE_ROCZNE", QDate(2027, 3, 1), QDate(2026, 1, 1)},
        // Rates an act sets until it changes them have no period.
        {"ZUS_EMERYTALNA", QDate(2027, 1, 1), QDate()},
        {"PIT_KWOTA_WOLNA", QDate(2027, 1, 1), QDate()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + r.day.toString(Qt::ISODate).toStdString());
        TIndicatorDefinition def;
        ASSERT_TRUE(FindIndicatorDefinition(QString::fromUtf8(r.code), def));
        EXPECT_EQ(IsPeriodicIndicator(def), r.due.isValid());
        EXPECT_EQ(IndicatorDuePeriodStart(def.Period, r.day), r.due);
    }
    // Every code of the table of periods is a catalogue code.
    EXPECT_EQ(PeriodicIndicatorCodes().size(), 21);
}

TEST(IndicatorPeriods, TheBuiltInValuesLackTheValuesOf2027ThatAreNotKnown)
{
    const TIndicatorValues builtIn = IndicatorCatalogValues();
    // The middle of 2026: every periodic value of its period is built in.
    EXPECT_TRUE(FindIndicatorGaps(builtIn, QDate(2026, 6, 15)).isEmpty());

    const TIndicatorGaps january = FindIndicatorGaps(builtIn, QDate(2027, 1, 20));
    EXPECT_EQ(CodesOf(january),
              Codes({"PRZECIETNE_PROGNOZOWANE", "ZUS_PODSTAWA", "ZUS_LIMIT_ROCZNY",
                             "ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_1", "ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_2",
                             "ZUS_ZDROWOTNA_RYCZALT_PODSTAWA_3", "PIT_LINIOWY_LIMIT_ZDROWOTNEJ", "ODSETKI_HANDLOWE",
                             "ODSETKI_HANDLOWE_LECZNICZE", "RYCZALT_LIMIT_PRZYCHODU", "RYCZALT_KWARTALNY_LIMIT",
                             "VAT_MALY_PODATNIK", "PRZECIETNE_KWARTALNE"}));
    // The minimum wage and hourly rate of 2027 are known.
    for (const TIndicatorGap& g : january) {
        EXPECT_NE(g.Definition.Code, IndicatorCodes::MINIMALNE_WYNAGRODZENIE);
        EXPECT_NE(g.Definition.Code, IndicatorCodes::MINIMALNA_STAWKA_GODZINOWA);
    }
    // February and March add what is due from them.
    const QSet<QString> march = CodesOf(FindIndicatorGaps(builtIn, QDate(2027, 3, 1)));
    for (const char* code : {"ZUS_ZDROWOTNA_PODSTAWA_MIN", "ZASILEK_KWOTA_WOLNA_ALIMENTY",
                             "ZASILEK_KWOTA_WOLNA_EGZEKUCJA", "PRZECIETNE_IV_KW_Z_ZYSKIEM", "PRZECIETNE_ROCZNE"})
        EXPECT_TRUE(march.contains(QString::fromUtf8(code))) << code;

    // Asked for some codes only, only those are judged, each once.
    const TIndicatorGaps asked = FindIndicatorGaps(
        builtIn, QDate(2027, 1, 20),
        {IndicatorCodes::ZUS_EMERYTALNA, IndicatorCodes::ZUS_LIMIT_ROCZNY, QStringLiteral("zus_limit_roczny")});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].DueFrom, QDate(2027, 1, 1));
    EXPECT_EQ(asked[0].Used.ValidFrom, QDate(2026, 1, 1));
    EXPECT_EQ(asked[0].Used.Value, M("282600"));
    EXPECT_EQ(TIndicatorGapHelper::Note(asked[0]),
              QString::fromUtf8("Brak wartości wskaźnika „Roczny limit podstawy składek emerytalnej i rentowej "
                                "(30-krotność)” od 01.01.2027 - przyjęto ostatnią wartość 282\u00A0600,00 zł (od "
                                "01.01.2026); wpisz nową wartość w oknie „Wskaźniki”."));
    // A code with no value at all on the day is a gap with nothing used.
    const TIndicatorGaps none = FindIndicatorGaps({}, QDate(2027, 1, 20), {IndicatorCodes::ZUS_LIMIT_ROCZNY});
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].Used.ValidFrom.isValid());
    EXPECT_EQ(TIndicatorGapHelper::Note(none[0]),
              QString::fromUtf8("Brak wartości wskaźnika „Roczny limit podstawy składek emerytalnej i rentowej "
                                "(30-krotność)” od 01.01.2027 - wpisz ją w oknie „Wskaźniki”."));
}

}  // namespace
