/*
 * Checks that a user's changes to a list window's columns are stored in the user settings and come
 * back in the next window of the same design. Most tests open a small list window, let the event
 * loop run, change the view, and then look at another window or at the stored groups. The settings
 * outlive the windows, so tests that use them clear the stored lists first. The hash function and
 * the header menu are checked on their own.
 */
#include "platform/uSettingsStore.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormState.h"
#include "ui/uAppGridLayout.h"

#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A list window whose columns a test can vary between "program versions".
class TfrmLayoutList : public TAppCodeForm {
public:
    // Columns are numbered as added: 0 Id, 1 Nazwisko, 2 Dział, 3 Kwota, 4 Uwagi if asked for. An
    // extra column makes a different design, and Second stays null unless two lists are wanted.
    explicit TfrmLayoutList(bool extraColumn = false, bool twoLists = false)
        : TAppCodeForm(nullptr, QStringLiteral("Listy"), QStringLiteral("Test"))
    {
        AddGrid(FBody, View, 150);
        // The key column is hidden by design, with width 0. The tests expect that it is neither
        // offered to the user nor shown by a restored layout.
        AddGridColumn(View, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
        AddGridColumn(View, QStringLiteral("Nazwisko"), TAppValueType::String, 120);
        AddGridColumn(View, QStringLiteral("Dział"), TAppValueType::String, 100);
        AddGridColumn(View, QStringLiteral("Kwota & premia"), TAppValueType::Currency, 100);
        if (extraColumn)
            AddGridColumn(View, QStringLiteral("Uwagi"), TAppValueType::String, 100);
        if (twoLists) {
            AddGrid(FBody, Second, 100);
            AddGridColumn(Second, QStringLiteral("Pozycja"), TAppValueType::String, 100);
        }
        SetGridRowCount(View, 3);
        for (int i = 0; i < 3; ++i) {
            SetGridValue(View, i, 0, i + 1);
            SetGridValue(View, i, 1, QStringLiteral("Osoba %1").arg(i));
            // Record 1 gets a department of its own, so grouping by column 2 yields two groups.
            SetGridValue(View, i, 2, i == 1 ? QStringLiteral("Kadry") : QStringLiteral("Płace"));
            SetGridValue(View, i, 3, Currency::fromInt(100 * (i + 1)));
        }
    }
    TAppGridView* View = nullptr;
    TAppGridView* Second = nullptr;
};

// Removes both groups entirely, for all windows and not just this one, so that no layout left by
// an earlier test is restored.
void ClearLists()
{
    auto st = Platform::UserSettings();
    st->remove(QStringLiteral("Listy"));
    st->remove(QStringLiteral("Okna"));
}

// Each stored layout is a child group under the window's class name, so the number of names is the
// number of layouts kept.
QStringList StoredViewNames()
{
    auto st = Platform::UserSettings();
    st->beginGroup(QStringLiteral("Listy/") + TAppFormState::ProgramName() + QStringLiteral("/TfrmLayoutList/Listy1"));
    return st->childGroups();
}
}  // namespace

TEST(AppGridLayout, HashLittleMatchesTheReferenceValues)
{
    EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(HashLittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
    const char* text = "Four score and seven years ago";
    // 30 is the length of the text and the last argument is the seed. The same text with seeds 0
    // and 1 must give different, fixed values.
    EXPECT_EQ(HashLittle(text, 30, 0), 0x17770551u);
    EXPECT_EQ(HashLittle(text, 30, 1), 0xcd628161u);
    EXPECT_EQ(DesignSignature(QStringLiteral("1|A"), QStringLiteral("|0")).size(), 8);
}

TEST(AppGridLayout, UserLayoutComesBackInTheNextWindow)
{
    ClearLists();
    {
        // The window lives only in this block. Its layout has to be stored by the time it is gone,
        // as the next block reads it back.
        TfrmLayoutList form;
        form.show();
        QTest::qWait(10);
        ASSERT_NE(LayoutEntryOf(form.View), nullptr);
        EXPECT_TRUE(LayoutEntryOf(form.View)->Name.startsWith(QStringLiteral("Lista1_")));
        EXPECT_TRUE(SetColumnVisible(form.View, 2, false));
        // Column 3 goes to visual position 1. Column numbers do not change with it, so the calls
        // below still mean the designed columns.
        form.View->MoveColumn(3, 1);
        form.View->GroupBy(2);
        form.View->SetSort(1, Qt::DescendingOrder);
    }
    {
        TfrmLayoutList form;
        form.show();
        QTest::qWait(10);
        EXPECT_FALSE(form.View->IsColumnVisible(2));
        EXPECT_FALSE(form.View->IsColumnVisible(0));  // the key column stays hidden
        EXPECT_EQ(form.View->ColumnVisualIndex(3), 1);
        EXPECT_EQ(form.View->GroupColumns(), QList<int>{2});
        EXPECT_EQ(form.View->SortColumn(), 1);
        EXPECT_EQ(form.View->SortOrder(), Qt::DescendingOrder);
        // Sums follow the restored grouping.
        EXPECT_TRUE(form.View->ShowGroupFooters());
    }
    {
        // A new program version with one more column ignores the old layout
        // and leaves it stored.
        TfrmLayoutList form(true);
        form.show();
        QTest::qWait(10);
        EXPECT_TRUE(form.View->IsColumnVisible(2));
        EXPECT_TRUE(form.View->GroupColumns().isEmpty());
    }
    // The window with the extra column stored its layout under a name of its own beside the first
    // one, so neither overwrites the other.
    EXPECT_EQ(StoredViewNames().size(), 2);
}

TEST(AppGridLayout, UnnamedListsAreNumbered)
{
    ClearLists();
    TfrmLayoutList form(false, true);
    form.show();
    QTest::qWait(10);
    EXPECT_TRUE(LayoutEntryOf(form.View)->Name.startsWith(QStringLiteral("Lista1_")));
    // Numbers follow the order in which the grids were added to the window.
    EXPECT_TRUE(LayoutEntryOf(form.Second)->Name.startsWith(QStringLiteral("Lista2_")));
}

TEST(AppGridLayout, HeaderMenuNeverHidesTheLastColumn)
{
    ClearLists();
    TfrmLayoutList form;
    form.show();
    QTest::qWait(10);
    // Builds the menu as for a click on the header of column 3; the pointer owns it.
    std::unique_ptr<QMenu> menu(TAppGridHeaderMenu::Build(form.View, 3));
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 5);
    // The ampersand in the caption is doubled because Qt would take a single one as the mark of a
    // shortcut letter.
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Ukryj kolumnę „Kwota && premia”"));
    EXPECT_TRUE(actions[0]->isEnabled());
    QMenu* columns = actions[1]->menu();
    ASSERT_NE(columns, nullptr);
    // The hidden key column is not offered.
    EXPECT_EQ(columns->actions().size(), 3);
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Przywróć układ domyślny"));

    EXPECT_TRUE(SetColumnVisible(form.View, 1, false));
    EXPECT_TRUE(SetColumnVisible(form.View, 2, false));
    // Columns 1 and 2 are hidden by now and 0 always was, so 3 is the last one visible and the
    // call is refused.
    EXPECT_FALSE(SetColumnVisible(form.View, 3, false));
    EXPECT_FALSE(SetColumnVisible(form.View, 0, true));  // not offered
    EXPECT_EQ(VisibleColumnCount(form.View), 1);
    // Entries get their state when the menu is built, so a new one is needed. It replaces the old
    // menu, and its actions are fetched afresh.
    menu.reset(TAppGridHeaderMenu::Build(form.View, 3));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    // Hidden columns are unticked and can be chosen. The one visible column is ticked and
    // disabled, so it cannot be switched off here either.
    for (QAction* a : menu->actions()[1]->menu()->actions())
        EXPECT_EQ(a->isEnabled(), !a->isChecked()) << a->text().toStdString();
    // A designed column the user hid is offered unticked and shows again.
    QAction* name = menu->actions()[1]->menu()->actions()[0];
    // The first entry is column 1, not 0, because the key column is left out of the submenu.
    EXPECT_FALSE(name->isChecked());
    name->trigger();
    EXPECT_TRUE(form.View->IsColumnVisible(1));
}

TEST(AppGridLayout, ResetRestoresTheDesignAndForgetsTheStoredLayout)
{
    ClearLists();
    {
        TfrmLayoutList form;
        form.show();
        QTest::qWait(10);
        SetColumnVisible(form.View, 1, false);
    }
    ASSERT_EQ(StoredViewNames().size(), 1);
    TfrmLayoutList form;
    form.show();
    QTest::qWait(10);
    // Proves that the stored layout was restored, so Reset has something to undo.
    EXPECT_FALSE(form.View->IsColumnVisible(1));
    EXPECT_TRUE(TAppGridLayout::Reset(form.View));
    EXPECT_TRUE(form.View->IsColumnVisible(1));
    EXPECT_TRUE(StoredViewNames().isEmpty());
}

TEST(AppGridLayout, LayoutOfAnUnknownDpiIsDeleted)
{
    ClearLists();
    TfrmLayoutList probe;
    probe.show();
    QTest::qWait(10);
    // Key and name come from the probe but serve the later windows too, since these have the same
    // design.
    const QString key = LayoutEntryOf(probe.View)->Key;
    const QString name = LayoutEntryOf(probe.View)->Name;
    probe.View->SetColumnVisibleRaw(1, false);
    TAppFormState::SaveGrid(probe.View, key, name);
    // Overwrites only the DPI stored with the layout, leaving the rest as SaveGrid wrote it.
    auto setDpi = [&](int dpi) {
        auto st = Platform::UserSettings();
        st->setValue(key + QStringLiteral("/Listy1/") + name + u'/' + name + QStringLiteral("/SourceDPI"), dpi);
    };
    struct Case { int dpi; bool applied; };
    // 120 and 144 are 125% and 150% of 96 DPI and are accepted; 110 is no such step.
    for (const Case& c : {Case{120, true}, Case{144, true}, Case{110, false}}) {
        SCOPED_TRACE(c.dpi);
        // Saved again on each pass so that every case starts from a complete layout, with only the
        // DPI altered.
        TAppFormState::SaveGrid(probe.View, key, name);
        setDpi(c.dpi);
        TfrmLayoutList form;
        EXPECT_EQ(TAppFormState::RestoreGrid(form.View, key, name), c.applied);
        if (!c.applied) {
            // A refused layout is not just skipped but removed from the settings.
            EXPECT_TRUE(StoredViewNames().isEmpty());
        }
    }
}
