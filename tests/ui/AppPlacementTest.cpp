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

// A list of text columns (numbers where asked) with one row, for the tests
// of how its columns share the width.
struct TOneRowList {
    TAppGrid grid;
    TAppGridView* view = grid.View();
    QTreeView* tree = grid.Tree();
    QHeaderView* h = tree->header();
    TOneRowList(const QStringList& captions, const QList<QVariant>& row, const QList<TAppValueType>& types = {})
    {
        PrepareGridView(view);
        for (int c = 0; c < captions.size(); ++c)
            AddGridColumn(view, captions[c], c < types.size() ? types[c] : TAppValueType::String, 80);
        SetRow(row);
    }
    void SetRow(const QList<QVariant>& row)
    {
        view->BeginUpdate();
        SetGridRowCount(view, row.isEmpty() ? 0 : 1);
        for (int c = 0; c < row.size(); ++c)
            SetGridValue(view, 0, c, row[c]);
        view->EndUpdate();
    }
    void Resize(int width)
    {
        grid.resize(width, 200);
        grid.show();
        QTest::qWait(30);
    }
    int SectionsWidth() const
    {
        int sum = 0;
        for (int c = 0; c < h->count(); ++c)
            sum += h->sectionSize(c);
        return sum;
    }
};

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
        QStringList captions{QStringLiteral("Pracownik"), QStringLiteral("Uwagi")};
        QList<QVariant> row{QStringLiteral("Nowak Anna"), QStringLiteral("zajęcie komornicze")};
        QList<TAppValueType> types{TAppValueType::String, TAppValueType::String};
        if (numberLast) {
            captions << QStringLiteral("Kolejność");
            row << 1;
            types << TAppValueType::Integer;
        }
        TOneRowList list(captions, row, types);
        for (const int width : {600, 1200}) {
            SCOPED_TRACE(width);
            list.Resize(width);
            EXPECT_EQ(list.SectionsWidth(), list.tree->viewport()->width());
            const int last = list.h->count() - 1;
            const int caption = QFontMetrics(list.h->font()).horizontalAdvance(QStringLiteral("Kolejność"));
            if (numberLast) {
                EXPECT_LT(list.h->sectionSize(last), caption + 40);
            }
            // The notes column has the room either way.
            EXPECT_GT(list.h->sectionSize(1), width / 2);
        }
    }
}

// Room for every text but not for every caption on one line: the texts
// show whole ("Zatwierdzony", not "Zatwierdz…") and the long caption wraps,
// rather than every column getting a share that cuts its text.
TEST_F(AppPlacementTest, TextsShowWholeWhenOnlyLongCaptionsWrap)
{
    const QString longCaption = QStringLiteral("Składki społeczne wykonawcy razem");
    const QStringList texts{QStringLiteral("Umowa zlecenia"), QString(), QStringLiteral("Zatwierdzony")};
    TOneRowList list({QStringLiteral("Rodzaj"), longCaption, QStringLiteral("Stan")},
                     {texts[0], QVariant::fromValue(Currency::fromRaw(11183000)), texts[2]},
                     {TAppValueType::String, TAppValueType::Currency, TAppValueType::String});
    SetCurrencyColumn(list.view->Column(1), QStringLiteral(",0.00"));
    const QFontMetrics cells = list.tree->fontMetrics();
    const QFontMetrics captions(list.h->font());
    // Wide enough for the texts and the caption's longest word, too narrow
    // for the caption on one line.
    const int textsWidth = cells.horizontalAdvance(texts[0]) + captions.horizontalAdvance(QStringLiteral("społeczne"))
                           + cells.horizontalAdvance(texts[2]) + 3 * 30;
    ASSERT_LT(textsWidth + 40, cells.horizontalAdvance(texts[0]) + cells.horizontalAdvance(texts[2])
                                   + captions.horizontalAdvance(longCaption));
    list.Resize(textsWidth + 2 * list.tree->frameWidth() + 20);
    EXPECT_GE(list.h->sectionSize(0), cells.horizontalAdvance(texts[0]) + 8);
    EXPECT_GE(list.h->sectionSize(2), cells.horizontalAdvance(texts[2]) + 8);
    EXPECT_EQ(list.SectionsWidth(), list.tree->viewport()->width());
    EXPECT_GT(list.h->height(), list.h->sizeHint().height());
}

// A window shows its list first and reads its rows afterwards (or a card
// saves a new row into it): the columns are fitted to the rows read, not
// left at the widths of the empty list. A search being typed keeps them.
TEST_F(AppPlacementTest, RowsReadAfterTheFirstShowAreFittedToo)
{
    TOneRowList list({QStringLiteral("Numer"), QStringLiteral("Wykonawca"), QStringLiteral("Przedmiot")}, {});
    list.Resize(900);
    const QStringList row{QStringLiteral("UZ/12/2026/KADRY"), QStringLiteral("Kowalski-Nowakowski Jan"),
                          QStringLiteral("Szkolenie")};
    list.SetRow({row[0], row[1], row[2]});
    QTest::qWait(30);
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(list.h->sectionSize(c), list.tree->fontMetrics().horizontalAdvance(row[c]) + 8) << c;
    EXPECT_EQ(list.SectionsWidth(), list.tree->viewport()->width());
    const int before = list.h->sectionSize(1);
    list.view->SetFindText(QStringLiteral("zzz"));
    QTest::qWait(30);
    EXPECT_EQ(list.h->sectionSize(1), before);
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
