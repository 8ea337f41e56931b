// Where things land on the screen and what a reader hears: a window opens
// centred on the window it came from, a long caption wraps instead of
// pushing every field aside, a list's columns take what their texts need,
// a box of tax offices finds an office by its town, and every control is
// named from what the clerk sees next to it.
#include "platform/uSettingsStore.h"
#include "ui/uAppAccessibleNames.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppComboSearch.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void ForgetWindows()
{
    auto st = Platform::UserSettings();
    st->remove(QStringLiteral("Okna"));
}

class AppPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeAppUi();
        SetWindowScale(100, false);
        ForgetWindows();
    }
};

}  // namespace

TEST_F(AppPlacementTest, AWindowOpensCentredOnItsParentTheFirstOnTheScreen)
{
    TAppCodeForm first(nullptr, QStringLiteral("Logowanie"));
    first.AddText(first.Body(), QStringLiteral("Użytkownik:"), 30, 200);
    first.show();
    QTest::qWait(20);
    const QPoint screenCentre = WorkArea().center();
    EXPECT_LE(std::abs(first.frameGeometry().center().x() - screenCentre.x()), 2);
    EXPECT_LE(std::abs(first.frameGeometry().center().y() - screenCentre.y()), 2);

    QWidget parent;
    parent.setGeometry(WorkArea().left() + 40, WorkArea().top() + 40, 700, 500);
    parent.show();
    QTest::qWait(20);
    TAppCodeForm card(&parent, QStringLiteral("Nowa firma"));
    card.setWindowFlag(Qt::Dialog);
    card.AddText(card.Body(), QStringLiteral("Nazwa:"), 30, 200);
    card.show();
    QTest::qWait(20);
    EXPECT_LE(std::abs(card.frameGeometry().center().x() - parent.frameGeometry().center().x()), 2);
    EXPECT_LE(std::abs(card.frameGeometry().center().y() - parent.frameGeometry().center().y()), 2);
}

TEST_F(AppPlacementTest, ALongCaptionWrapsAndTheFieldsStartAfterTheShortOnes)
{
    TAppCodeForm form(nullptr, QStringLiteral("Nieobecność"));
    TAppLayoutGroup* group = form.AddGroup(form.Body(), QStringLiteral("Nieobecność"), TAppLayoutDirection::ldVertical);
    QComboBox* kind = form.AddCombo(group, QStringLiteral("Rodzaj:"), {QStringLiteral("Choroba")}, 200);
    QLineEdit* number = form.AddText(group, QStringLiteral("Zaświadczenie (seria i numer):"), 30, 140);
    TAppNumberEdit* base = form.AddNumber(
        group,
        QStringLiteral("Podstawa wymiaru wpisana ręcznie (0 - wyliczana z list płac; np. dane z poprzedniego "
                       "programu):"),
        2, 120);
    group->AlignCaptions();
    form.resize(900, 400);
    form.show();
    QTest::qWait(20);
    const int kindX = kind->mapTo(&form, QPoint()).x();
    EXPECT_EQ(number->mapTo(&form, QPoint()).x(), kindX);
    EXPECT_EQ(base->mapTo(&form, QPoint()).x(), kindX);
    // The column ends where the longest short caption does, not at the sentence's end.
    const QFontMetrics fm(form.font());
    EXPECT_LT(kindX, fm.horizontalAdvance(QStringLiteral("Zaświadczenie (seria i numer):")) + 80);
    QLabel* sentence = LayoutItemOf(base)->CaptionLabel();
    EXPECT_TRUE(sentence->wordWrap());
    EXPECT_FALSE(LayoutItemOf(kind)->CaptionLabel()->wordWrap());
}

// Columns show their texts whole while the list has room, and the last one
// takes the rest of the width; an empty notes column no longer takes the
// room of the names.
TEST_F(AppPlacementTest, ColumnsFitTheirTextsAndTheLastTakesTheRest)
{
    TAppGrid grid;
    TAppGridView* view = grid.View();
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Pracownik"), TAppValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Umowa"), TAppValueType::String, 60);
    AddGridColumn(view, QStringLiteral("Uwagi"), TAppValueType::String, 400);
    SetGridRowCount(view, 2);
    SetGridValue(view, 0, 0, QStringLiteral("Nowakowska-Wiśniewska Anna Maria"));
    SetGridValue(view, 0, 1, QStringLiteral("UP/12/2026/KADRY/001"));
    SetGridValue(view, 1, 0, QStringLiteral("Nowak Jan"));
    grid.resize(800, 300);
    grid.show();
    QTest::qWait(30);
    QTreeView* tree = grid.Tree();
    QHeaderView* h = tree->header();
    for (int c = 0; c < 2; ++c) {
        const QString text = view->DisplayText(0, c);
        EXPECT_GE(h->sectionSize(c), tree->fontMetrics().horizontalAdvance(text) + 8) << text.toStdString();
    }
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), tree->viewport()->width());
    EXPECT_GT(h->sectionSize(2), h->sectionSize(1));

    // Too narrow for all: the short texts stay whole, the long one is cut
    // (whole in its hint) and the list fills its width.
    grid.resize(330, 300);
    QTest::qWait(30);
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), tree->viewport()->width());
    EXPECT_LE(h->sectionSize(2), QFontMetrics(h->font()).horizontalAdvance(QStringLiteral("Uwagi")) + 24)
        << h->sectionSize(0) << " " << h->sectionSize(1) << " " << h->sectionSize(2);
}

// With room to spare, a last column of text takes the rest of the width;
// where the list ends in numbers, the last column of text takes it and the
// numbers keep the width of what they show, side by side under their
// captions, not one number alone at the far edge. Both hold on first show
// and after the window grows (a desktop gives a window its final size after
// it is shown).
TEST_F(AppPlacementTest, TheRestOfTheWidthGoesToALastColumnOfTextNotOfNumbers)
{
    for (const bool numberLast : {false, true}) {
        SCOPED_TRACE(numberLast ? "numbers last" : "text last");
        TAppGrid grid;
        TAppGridView* view = grid.View();
        PrepareGridView(view);
        AddGridColumn(view, QStringLiteral("Pracownik"), TAppValueType::String, 80);
        AddGridColumn(view, QStringLiteral("Uwagi"), TAppValueType::String, 80);
        if (numberLast)
            AddGridColumn(view, QStringLiteral("Kolejność"), TAppValueType::Integer, 60);
        SetGridRowCount(view, 1);
        SetGridValue(view, 0, 0, QStringLiteral("Nowak Anna"));
        SetGridValue(view, 0, 1, QStringLiteral("zajęcie komornicze"));
        if (numberLast)
            SetGridValue(view, 0, 2, 1);
        grid.resize(600, 200);
        grid.show();
        QTest::qWait(30);
        QTreeView* tree = grid.Tree();
        QHeaderView* h = tree->header();
        for (const int width : {600, 1200}) {
            grid.resize(width, 200);
            QTest::qWait(30);
            SCOPED_TRACE(width);
            const int last = h->count() - 1;
            EXPECT_EQ(h->sectionViewportPosition(last) + h->sectionSize(last), tree->viewport()->width());
            const int caption = QFontMetrics(h->font()).horizontalAdvance(QStringLiteral("Kolejność"));
            if (numberLast)
                EXPECT_LT(h->sectionSize(last), caption + 40);
            // The notes column has the room either way.
            EXPECT_GT(h->sectionSize(1), width / 2);
        }
    }
}

TEST_F(AppPlacementTest, ATaxOfficeIsFoundByItsTownAsWellAsByItsCode)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("1471 Urząd Skarbowy Łódź-Bałuty"), QStringLiteral("1472 Urząd Skarbowy Łódź-Górna"),
                    QStringLiteral("1435 Urząd Skarbowy Warszawa-Mokotów")});
    MakeComboSearchable(&combo);
    combo.show();
    QCompleter* completer = combo.completer();
    ASSERT_TRUE(completer);
    auto found = [&](const QString& typed) {
        completer->setCompletionPrefix(typed);
        QStringList list;
        for (int i = 0; completer->setCurrentRow(i); ++i)
            list << completer->currentCompletion();
        return list;
    };
    EXPECT_EQ(found(QStringLiteral("łódź")).size(), 2);
    EXPECT_EQ(found(QStringLiteral("Mokotów")), QStringList{QStringLiteral("1435 Urząd Skarbowy Warszawa-Mokotów")});
    EXPECT_EQ(found(QStringLiteral("1471")), QStringList{QStringLiteral("1471 Urząd Skarbowy Łódź-Bałuty")});
}

// A field named by a label elsewhere in the window, an icon button by its
// hint, a list by the window, the line of a box by the box.
TEST_F(AppPlacementTest, ControlsAreNamedFromWhatTheClerkSees)
{
    TAppCodeForm form(nullptr, QStringLiteral("Osoby"));
    auto* label = new QLabel(QStringLiteral("&Szukaj:"), form.Body());
    auto* search = new QLineEdit(&form);
    label->setBuddy(search);
    auto* undock = new QToolButton(&form);
    undock->setFocusPolicy(Qt::StrongFocus);
    undock->setToolTip(QStringLiteral("Odepnij okno - pokaż je poza oknem głównym"));
    TAppGridView* view = nullptr;
    form.AddGrid(form.Body(), view, 120);
    QComboBox* box = form.AddSearchCombo(form.Body(), QStringLiteral("Pracownik/Wykonawca:"), {QStringLiteral("Nowak Anna")});
    form.show();
    QTest::qWait(20);
    EXPECT_EQ(AppAccessibleName(search), QStringLiteral("Szukaj"));
    EXPECT_EQ(AppAccessibleName(undock), QStringLiteral("Odepnij okno"));
    EXPECT_EQ(AppAccessibleName(view->Tree()), QStringLiteral("Osoby"));
    ASSERT_TRUE(box->lineEdit());
    EXPECT_EQ(AppAccessibleName(box->lineEdit()), QStringLiteral("Pracownik/Wykonawca:"));
    QStringList unnamed;
    for (QWidget* w : UnnamedAppControls(&form))
        unnamed << QString::fromLatin1(w->metaObject()->className());
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u',').toStdString();
}

// The same in a window's list, filled before the window first shows.
TEST_F(AppPlacementTest, AWindowsListFillsItsWidthOnFirstShow)
{
    TAppCodeForm form(nullptr, QStringLiteral("Osoby"));
    TAppGridView* view = nullptr;
    form.AddGrid(form.Body(), view, 200);
    PrepareGridView(view);
    AddGridColumn(view, QStringLiteral("Nazwisko i imię"), TAppValueType::String, 220);
    AddGridColumn(view, QStringLiteral("PESEL"), TAppValueType::String, 110);
    AddGridColumn(view, QStringLiteral("Aktywny"), TAppValueType::String, 60);
    SetGridRowCount(view, 1);
    SetGridValue(view, 0, 0, QStringLiteral("Żak Anna"));
    SetGridValue(view, 0, 1, QStringLiteral("95051012340"));
    SetGridValue(view, 0, 2, QStringLiteral("tak"));
    form.resize(std::min(1000, WorkArea().width()), 500);
    form.show();
    QTest::qWait(50);
    QTreeView* tree = view->Tree();
    QHeaderView* h = tree->header();
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), tree->viewport()->width())
        << h->sectionSize(0) << " " << h->sectionSize(1) << " " << h->sectionSize(2) << " of " << tree->viewport()->width();
    EXPECT_GT(h->sectionSize(2), h->sectionSize(1));
}
