// The indicators window and the dialog of one manual value, headless over a
// real SQLite file.
#include "domain/indicators/windows/uIndicatorValueForm.h"
#include "domain/indicators/windows/uIndicatorsForm.h"

#include "tests/common/TestMoney.h"
#include "tests/indicators/IndicatorTestDatabase.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Adds to the database fixture a service with a fixed user and clock, so that what the windows
// show does not depend on the day of the run. The windows get the service as a raw pointer; each
// test creates them as locals, so they are gone before the service is.
class IndicatorWindows : public TIndicatorDatabaseTest {
protected:
    void SetUp() override
    {
        TIndicatorDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        InitializeAppUi();
        Service = std::make_unique<TIndicatorService>(Repo.get());
        Service->SetCurrentUser(QStringLiteral("kadry"));
        // The dialog of a new value offers this day as its start, and the window judges missing
        // values by it; tests about another period set their own clock.
        Service->SetClock([] { return QDateTime(QDate(2025, 6, 15), QTime(10, 0)); });
        Service->UpdateFromCatalog();
    }

    // Saves a manual value through the service, not through a window. The value returned carries
    // the Id it got on saving, by which a test finds its row again.
    TIndicatorValue Manual(const QString& code, QDate from, const char* amount)
    {
        TIndicatorValue v;
        v.Code = code;
        v.ValidFrom = from;
        v.Value = M(amount);
        Service->SaveManualValue(v);
        return v;
    }

    // The "Obowiązuje" column of the rows of one code.
    static QStringList InForce(TfrmIndicators& w, const QString& code)
    {
        // Grid row r is read as the row of Values()[r], so this holds only while the grid shows
        // the values in the order of that list.
        QStringList marks;
        for (int r = 0; r < w.Values().size(); ++r)
            if (w.Values()[r].Code == code)
                marks << w.View()->DisplayText(r, 3);
        return marks;
    }

    std::unique_ptr<TIndicatorService> Service;
};

TEST_F(IndicatorWindows, WithoutAServiceEverythingIsReadOnly)
{
    TfrmIndicators w;
    // The right to edit is granted here, so it is the missing service alone that must disable the
    // buttons.
    w.Initialize(nullptr, true);
    EXPECT_TRUE(w.SubtitleLabel()->text().isEmpty());
    EXPECT_TRUE(w.Values().isEmpty());
    for (QPushButton* b : {w.UpdateButton(), w.AddButton(), w.EditButton(), w.DeleteButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    TfrmIndicatorValue d;
    d.Initialize(nullptr, TIndicatorGroup::igZusRates, TIndicatorValue());
    EXPECT_FALSE(d.SaveButton()->isEnabled());
}

TEST_F(IndicatorWindows, WithoutTheRightTheUserBrowsesAndSeesTheCalculator)
{
    TfrmIndicators w;
    w.Initialize(Service.get(), false);
    EXPECT_EQ(w.StatusText(), QStringLiteral("Brak uprawnień do zmian wskaźników - tylko podgląd."));
    EXPECT_FALSE(w.StatusIsError());
    EXPECT_EQ(w.StatusLabel()->palette().color(QPalette::WindowText), SuccessTextColor());
    for (QPushButton* b : {w.UpdateButton(), w.AddButton(), w.EditButton(), w.DeleteButton()})
        EXPECT_FALSE(b->isEnabled());
    // The calculator text belongs to the group: two lines for this one, none for igZusRates, so
    // changing the group has to clear it.
    w.SelectGroup(TIndicatorGroup::igZusBases);
    EXPECT_FALSE(w.Values().isEmpty());
    const QStringList lines = w.CalculationText().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << w.CalculationText().toStdString();
    // The window is never shown, so isVisible() would be false whatever the label's state;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(w.CalculationLabel()->isHidden());
    w.SelectGroup(TIndicatorGroup::igZusRates);
    EXPECT_TRUE(w.CalculationText().isEmpty());
    EXPECT_TRUE(w.LegalText().startsWith(QStringLiteral("Podstawa prawna: ")));
    EXPECT_TRUE(w.LegalText().contains(QStringLiteral("\nDane wymagane przepisami: ")));
}

TEST_F(IndicatorWindows, TheDayMovesTheValuesInForceAndKeepsTheFocusedValue)
{
    // Saved before the window loads its values. On the clock's day, 15 June 2025, the row is
    // listed but not yet in force; on 1 September it takes over the single "tak" of its code.
    const TIndicatorValue later = Manual(IndicatorCodes::ZUS_WYPADKOWA, QDate(2025, 9, 1), "1.80");
    TfrmIndicators w;
    w.Initialize(Service.get(), true);
    w.SelectGroup(TIndicatorGroup::igZusRates);
    ASSERT_TRUE(w.SelectValue(later.Id));
    const QStringList june = InForce(w, IndicatorCodes::ZUS_WYPADKOWA);
    EXPECT_EQ(june.count(QStringLiteral("tak")), 1);
    // The row number is taken once and used again after SetDate, which relies on the day changing
    // the marks but not the order of the rows.
    const qsizetype laterRow = [&] {
        for (qsizetype i = 0; i < w.Values().size(); ++i)
            if (w.Values()[i].Id == later.Id)
                return i;
        return qsizetype(-1);
    }();
    EXPECT_TRUE(w.View()->DisplayText(int(laterRow), 3).isEmpty());
    w.SetDate(QDate(2025, 9, 1));
    EXPECT_EQ(w.View()->DisplayText(int(laterRow), 3), QStringLiteral("tak"));
    EXPECT_EQ(InForce(w, IndicatorCodes::ZUS_WYPADKOWA).count(QStringLiteral("tak")), 1);
    // The selection is compared by Id, so a reload that left the focus on another value would fail
    // here.
    EXPECT_EQ(w.SelectedValueId(), later.Id);
    EXPECT_TRUE(w.EditButton()->isEnabled());
}

TEST_F(IndicatorWindows, CatalogueValuesAreRefusedManualOnesEditedAndDeleted)
{
    TfrmIndicators w;
    w.Initialize(Service.get(), true);
    w.SelectGroup(TIndicatorGroup::igZusRates);
    ASSERT_FALSE(w.Values().isEmpty());
    w.View()->FocusRecord(0);
    ASSERT_EQ(w.Values()[0].Source, TIndicatorSource::isCatalog);
    EXPECT_FALSE(w.EditButton()->isEnabled());
    // Called directly although the button is disabled: the method refuses a catalogue value by
    // itself and says why in the status.
    EXPECT_FALSE(w.EditSelectedValue());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Wartości dostarczonej przez Qir nie można zmieniać - dodaj nową wartość z inną datą."));
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_FALSE(w.DeleteSelectedValue());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Wartości dostarczonej przez Qir nie można usunąć."));

    // Adding preselects the focused row's indicator and the chosen day.
    const QString code = w.Values()[0].Code;
    TIndicatorValue offered;
    // Stands in for the modal dialog, which would wait for a user. Like the dialog it saves the
    // value itself, and it returns true to report that; AddValue then selects the saved row.
    w.Editor = [&](TIndicatorService* service, TIndicatorGroup, TIndicatorValue& v) {
        // Copied before the changes below, so that it holds what the window proposed.
        offered = v;
        v.Value = M("2.5");
        v.LegalAct = QStringLiteral("test");
        service->SaveManualValue(v);
        return true;
    };
    w.SetDate(QDate(2025, 7, 1));
    ASSERT_TRUE(w.AddValue());
    EXPECT_EQ(offered.Code, code);
    EXPECT_EQ(offered.ValidFrom, QDate(2025, 7, 1));
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Zapisano: ")));
    EXPECT_NE(w.SelectedValueId(), 0);
    EXPECT_TRUE(w.DeleteButton()->isEnabled());

    QStringList asked;
    // Answers yes in place of a question on screen and keeps the text, which shows that the user
    // was asked exactly once.
    w.Confirm = [&](const QString& q) {
        asked << q;
        return true;
    };
    // Read before the deletion, after which the selection can no longer name this value.
    const qint32 id = w.SelectedValueId();
    ASSERT_TRUE(w.DeleteSelectedValue());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Usunąć wartość wskaźnika: ")));
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Usunięto: ")));
    for (const TIndicatorValue& v : w.Values())
        EXPECT_NE(v.Id, id);
}

TEST_F(IndicatorWindows, ValueTextsParseWithCommaPointAndSpaces)
{
    struct Case { QString text; bool ok; const char* value; };
    // A comma or a point is taken as the decimal sign, and ordinary or no-break spaces are
    // dropped. A point together with a comma, as in "4.806,00", is refused rather than read as a
    // thousands separator.
    const Case cases[] = {
        {QStringLiteral("4 806,00"), true, "4806"},
        {QStringLiteral("4\u00A0806,00"), true, "4806"},
        {QStringLiteral("4806.00"), true, "4806"},
        {QStringLiteral(" 4806,00 "), true, "4806"},
        {QStringLiteral("19,52"), true, "19.52"},
        {QStringLiteral("4.806,00"), false, "0"},
        {QString(), false, "0"},
        {QStringLiteral("abc"), false, "0"},
    };
    for (const Case& c : cases) {
        // Starts at 1 so that a refused text is seen to set the result to 0, not to leave it as it
        // was.
        Currency v = M("1");
        EXPECT_EQ(TfrmIndicatorValue::TryParseValue(c.text, v), c.ok) << c.text.toStdString();
        EXPECT_EQ(v, M(c.value)) << c.text.toStdString();
    }
}

TEST_F(IndicatorWindows, ValueDialogSavesAManualValueOrSaysWhatIsWrong)
{
    TfrmIndicatorValue d;
    TIndicatorValue v;
    v.Code = IndicatorCodes::ZUS_WYPADKOWA;
    // The value has a code but no Id, so the dialog opens for a new one; further down, the saved
    // value with its Id opens it as a change.
    d.Initialize(Service.get(), TIndicatorGroup::igZusRates, v);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Nowa wartość wskaźnika"));
    EXPECT_EQ(d.SelectedCode(), IndicatorCodes::ZUS_WYPADKOWA);
    EXPECT_EQ(d.ValidFromEdit()->Date(), QDate(2025, 6, 15));
    EXPECT_FALSE(d.UnitLabel()->text().isEmpty());
    EXPECT_TRUE(d.LegalBasisLabel()->text().startsWith(QStringLiteral("Podstawa prawna: ")));
    d.ValueEdit()->setText(QStringLiteral("4.806,00"));
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Podaj wartość jako liczbę, np. 4806,00 lub 19,52."));
    // The text in the value field is still wrong, yet the message is about the indicator: that
    // check comes first.
    d.IndicatorCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Wybierz wskaźnik."));
    d.SetData(IndicatorCodes::ZUS_WYPADKOWA, QDate(2025, 8, 1), QStringLiteral("1,93"), QStringLiteral("M.P. 2025 poz. 1"));
    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    EXPECT_NE(d.Value().Id, 0);
    EXPECT_EQ(d.Value().Source, TIndicatorSource::isManual);
    // Asked for the day after the start, to show that the value stays in force beyond its first
    // day.
    EXPECT_EQ(Service->GetValue(IndicatorCodes::ZUS_WYPADKOWA, QDate(2025, 8, 2)), M("1.93"));

    TfrmIndicatorValue change;
    change.Initialize(Service.get(), TIndicatorGroup::igZusRates, d.Value());
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Zmiana wartości wskaźnika"));
    EXPECT_EQ(change.ValueEdit()->text(), QStringLiteral("1,93"));
}

}  // namespace

namespace {

// On 20 January 2027 the window names the values of 2027 the program does not
// have, one row each; once the clerk enters one of them, its row goes.
TEST_F(IndicatorWindows, TheWindowNamesTheValuesOfTheCurrentPeriodThatAreMissing)
{
    Service->SetClock([] { return QDateTime(QDate(2027, 1, 20), QTime(10, 0)); });
    TfrmIndicators w;
    w.Initialize(Service.get(), true);
    // Searches anew at each call, because UpdateGaps() changes the list; -1 means that the limit
    // is not missing.
    auto limitRow = [&w] {
        for (int i = 0; i < w.Gaps().size(); ++i)
            if (w.Gaps()[i].Definition.Code == IndicatorCodes::ZUS_LIMIT_ROCZNY)
                return i;
        return -1;
    };
    ASSERT_GE(limitRow(), 0);
    EXPECT_EQ(w.GapRowText(limitRow()),
              QString::fromUtf8("„Roczny limit podstawy składek emerytalnej i rentowej (30-krotność)” od 01.01.2027 - "
                                "stosowana jest wartość 282\u00A0600,00 zł od 01.01.2026"));
    // isVisibleTo() tells whether the widget would be seen if the window were shown, which it is
    // not in this test.
    EXPECT_TRUE(w.GapsLabel()->isVisibleTo(&w));
    EXPECT_TRUE(w.GapsBox()->isVisibleTo(&w));

    // "Aktualizuj" has nothing to write and says what is still missing.
    ASSERT_TRUE(w.UpdateFromCatalog());
    EXPECT_NE(w.StatusText(), QStringLiteral("Wskaźniki są aktualne."));
    EXPECT_TRUE(w.StatusText().contains(QString::fromUtf8("„Roczny limit podstawy składek emerytalnej")));

    Manual(IndicatorCodes::ZUS_LIMIT_ROCZNY, QDate(2027, 1, 1), "290000");
    // The value was saved through the service, past the window, so the window has to be told to
    // look again.
    w.UpdateGaps();
    EXPECT_EQ(limitRow(), -1);

    // The middle of 2026, with the next half-year's interest known, lacks nothing: the rows are hidden.
    Service->SetClock([] { return QDateTime(QDate(2026, 5, 15), QTime(10, 0)); });
    w.UpdateGaps();
    // The streamed text is evaluated only when the check fails, so row 0 is asked for only when
    // there is one.
    EXPECT_TRUE(w.Gaps().isEmpty()) << w.GapRowText(0).toStdString();
    EXPECT_FALSE(w.GapsLabel()->isVisibleTo(&w));
    EXPECT_FALSE(w.GapsBox()->isVisibleTo(&w));
}

}  // namespace

namespace {

// Many missing values in a window of the screen's size: each row keeps the
// height of its text (whole, not squeezed onto its neighbours); the rows
// scroll within the window instead.
TEST_F(IndicatorWindows, ManyMissingValuesScrollAndEachRowShowsWhole)
{
    Service->SetClock([] { return QDateTime(QDate(2027, 1, 20), QTime(10, 0)); });
    TfrmIndicators w;
    w.Initialize(Service.get(), true);
    // Comparing neighbours needs several rows; with one or none the loop would prove little.
    ASSERT_GE(w.Gaps().size(), 3);
    w.show();
    for (const QSize size : {QSize(1366, 768), QSize(1000, 600)}) {
        SCOPED_TRACE(size.height());
        w.resize(size);
        // Lets the event loop deliver the resize and lay the rows out again before they are
        // measured.
        QTest::qWait(30);
        int previousBottom = -1;
        for (int i = 0; i < w.Gaps().size(); ++i) {
            const QLabel* label = w.GapLabel(i);
            ASSERT_TRUE(label);
            // Each label's place is mapped to the window so that all rows are measured from one
            // origin, also those scrolled out of sight.
            const QRect at(label->mapTo(&w, QPoint(0, 0)), label->size());
            // The height the wrapped text needs at the present width; a smaller label would cut
            // lines off.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << i;
            EXPECT_GE(at.top(), previousBottom) << i;
            // QRect::bottom() is top + height - 1: a row at 100 with height 20 ends at 119, so a
            // next row at 120 passes and one at 110 fails.
            previousBottom = at.bottom();
        }
    }
}

}  // namespace
