// Menu permissions: what each kind of user sees on the main window's ribbon
// (a table of users), and the rules of bindings and containers on their own.
#include "MainWindowTestSupport.h"

#include "app/uMenuPermissions.h"
#include "tests/common/ExpectError.h"

#include <QAction>
#include <QMenu>

namespace {

// The main window over a session of one user (no database needed): what the
// ribbon shows depends on the user and the catalogue of program functions only.
class MenuPermissionsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        InitializeAppUi();
        // The catalogue of functions is shared by the whole process, so it is emptied first;
        // entries left by another test would otherwise mix with the ones registered next.
        ClearAppFunctions();
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
    }
    void TearDown() override
    {
        // The window goes first, while the catalogue and the Modules it was given by pointer are
        // still in place.
        Main.reset();
        ClearAppFunctions();
        SessionTest::TearDown();
    }
    // The session holds a user and nothing else. Each call replaces the window, so the returned
    // reference is good until the next call or TearDown.
    TfrmPelvoMain& ShowFor(const TUser& user)
    {
        TPelvoSession session;
        session.User = user;
        Main = std::make_unique<TfrmPelvoMain>(&Modules);
        Main->Initialize(session);
        return *Main;
    }
    // NewUser fills in the defaults first, and the fields that matter here are then overwritten.
    // Without the last argument the user has no rights of his own.
    static TUser User(bool admin, bool active, const TFunctionPermissions& rights = {})
    {
        TUser u;
        NewUser(u);
        u.Id = 7;
        u.Login = QStringLiteral("jan");
        u.IsAdmin = admin;
        u.IsActive = active;
        u.Permissions = rights;
        return u;
    }
    // The captions of the visible buttons of a group; "-" for a hidden group.
    QString Seen(const QString& group) const
    {
        TAppRibbonGroup* g = Main->Group(group);
        // A hidden group is told apart from a shown one without buttons: the first gives a dash,
        // the second an empty text, so a group left standing empty would fail the comparison.
        if (g->isHidden())
            return QStringLiteral("-");
        QStringList captions;
        for (TAppRibbonButton* b : g->VisibleButtons())
            captions << b->Caption();
        return captions.join(QStringLiteral(", "));
    }
    std::unique_ptr<TfrmPelvoMain> Main;
};

// Each row gives a user and the exact captions, in order, that each group may show. An extra
// button fails the test just as a missing one does.
TEST_F(MenuPermissionsTest, EachKindOfUserSeesWhatHisRightsAllow)
{
    const QString all = S(u"Osoby, Umowy o pracę, Nieobecności, Czas pracy, Listy płac, PPK, Potrącenia, Premie, "
                          u"Nagrody jubileuszowe");
    // The session group is the same in all four rows: a user without rights must still be able to
    // change his password, sign out and leave.
    const QString session = S(u"Firma, Zmień hasło, Wyloguj, Zakończ");
    struct Row {
        const char* Name;
        TUser User;
        QString Pelvo, Payer, Contracts, Registers, Session, Admin;
        bool AdminTab;
    };
    // The inactive administrator sees the same as the user without rights, so the administrator
    // flag counts for nothing without the active one. The view right on PAYROLLS opens five of the
    // nine buttons in the first group and one of the three for the payer.
    const Row rows[] = {
        {"aktywny administrator", User(true, true), all, S(u"ZUS i PIT płatnika, Przelewy, Ustawienia płatnika"),
         S(u"Umowy, Rachunki"), S(u"Wskaźniki"), session,
         S(u"Użytkownicy, Połączenia z bazą, Kopia bazy, Ustawienia"), true},
        {"nieaktywny administrator", User(true, false), S(u"-"), S(u"-"), S(u"-"), S(u"-"), session, S(u"-"), false},
        {"podgląd list płac", User(false, true, {{QStringLiteral("PAYROLLS"), {upView, upAdd}}}),
         S(u"Listy płac, PPK, Potrącenia, Premie, Nagrody jubileuszowe"), S(u"Ustawienia płatnika"), S(u"-"),
         S(u"-"), session, S(u"-"), false},
        {"bez uprawnień", User(false, true), S(u"-"), S(u"-"), S(u"-"), S(u"-"), session, S(u"-"), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        ShowFor(r.User);
        EXPECT_EQ(Seen(QStringLiteral("Pelvo")), r.Pelvo);
        EXPECT_EQ(Seen(S(u"Płatnik")), r.Payer);
        EXPECT_EQ(Seen(QStringLiteral("Umowy cywilnoprawne")), r.Contracts);
        EXPECT_EQ(Seen(QStringLiteral("Kartoteki")), r.Registers);
        EXPECT_EQ(Seen(QStringLiteral("Sesja")), r.Session);
        EXPECT_EQ(Seen(QStringLiteral("Administracja")), r.Admin);
        EXPECT_EQ(Main->Ribbon()->IsTabVisible(Main->AdminTab()), r.AdminTab);
        // The home and help tabs are checked for every row, because they must stay even when the
        // administration tab goes.
        EXPECT_TRUE(Main->Ribbon()->IsTabVisible(Main->HomeTab()));
        EXPECT_TRUE(Main->Ribbon()->IsTabVisible(Main->HelpTab()));
        EXPECT_EQ(Seen(QStringLiteral("Pomoc")), S(u"O programie"));
    }
}

// One window is kept throughout, to show that hiding can be undone. The window has its own copy of
// the user, so a change to the local one shows after Apply.
TEST_F(MenuPermissionsTest, ARightGivenBackShowsTheButtonAndItsGroupAgain)
{
    TUser user = User(false, true, {{QStringLiteral("INDICATORS"), {upView}}});
    TfrmPelvoMain& main = ShowFor(user);
    EXPECT_EQ(Seen(QStringLiteral("Kartoteki")), S(u"Wskaźniki"));
    user.Permissions.clear();
    main.MenuPermissions()->Apply(user);
    EXPECT_EQ(Seen(QStringLiteral("Kartoteki")), QStringLiteral("-"));
    user.Permissions = {{QStringLiteral("INDICATORS"), {upView}}};
    main.MenuPermissions()->Apply(user);
    EXPECT_EQ(Seen(QStringLiteral("Kartoteki")), S(u"Wskaźniki"));
}

// The rules on their own, on plain actions, menus and ribbon groups.
class MenuRulesTest : public ::testing::Test {
protected:
    // The catalogue gets one function, LISTY, and the ribbon one tab with one group of two
    // buttons, the least that lets a group be partly or wholly hidden.
    void SetUp() override
    {
        ClearAppFunctions();
        RegisterAppFunction(QStringLiteral("LISTY"), QStringLiteral("Listy"), QStringLiteral("Grupa"),
                            DefaultAppFunctionPermissions);
        Ribbon = new TAppRibbon(&Window);
        Tab = Ribbon->AddTab(QStringLiteral("Start"));
        Group = Tab->AddGroup(QStringLiteral("Kadry"));
        A = Group->AddButton(QStringLiteral("A"), QString(), TAppIcon::aiAdd, {});
        B = Group->AddButton(QStringLiteral("B"), QString(), TAppIcon::aiAdd, {});
        Perms = new TMenuPermissions(&Window);
        // This user may view LISTY and nothing more: he is active, no administrator, and has no
        // edit right.
        Active.IsActive = true;
        Active.Permissions = {{QStringLiteral("LISTY"), {upView}}};
    }
    void TearDown() override { ClearAppFunctions(); }

    // The ribbon and the rules are created with this window as their parent, so Qt frees them with
    // it and the pointers below own nothing.
    QWidget Window;
    TAppRibbon* Ribbon = nullptr;
    TAppRibbonTab* Tab = nullptr;
    TAppRibbonGroup* Group = nullptr;
    TAppRibbonButton* A = nullptr;
    TAppRibbonButton* B = nullptr;
    TMenuPermissions* Perms = nullptr;
    TUser Active;
};

// Each refusal is an exception whose whole message is compared, since it has to lead the
// programmer to the wrong item by name and class.
TEST_F(MenuRulesTest, WrongBindingsAreRefusedWithTheirNames)
{
    // A code of blanks alone counts as no code.
    ExpectErrorMessage<EArgumentException>([&] { Perms->Bind(A, QStringLiteral("  "), upView); },
                                           S(u"Nie podano kodu funkcji programu dla pozycji menu."));
    ExpectErrorMessage<EArgumentNullException>([&] { Perms->Bind(nullptr, QStringLiteral("LISTY"), upView); },
                                               S(u"Nie podano pozycji menu do powiązania z uprawnieniem."));
    ExpectErrorMessage<EArgumentNullException>([&] { Perms->BindCondition(A, {}); },
                                               S(u"Nie podano warunku widoczności pozycji menu."));
    // A bare QObject is neither an action nor a widget, so there is nothing on it to show or hide.
    QObject plain;
    plain.setObjectName(QStringLiteral("zwykly"));
    ExpectErrorMessage<EArgumentException>(
        [&] { Perms->BindAdminOnly(&plain); },
        S(u"Pozycja \"zwykly\" (QObject) nie może być powiązana z uprawnieniem - obsługiwane są akcje, pozycje menu, "
          u"przyciski wstążki i kontrolki."));
    ExpectErrorMessage<EArgumentNullException>([&] { Perms->AddContainer(nullptr); }, S(u"Nie podano kontenera menu."));
    A->setObjectName(QStringLiteral("btnA"));
    // A ribbon button can be bound but holds no items, so it is refused as a container.
    ExpectErrorMessage<EArgumentException>(
        [&] { Perms->AddContainer(A); },
        S(u"Komponent \"btnA\" (TAppRibbonButton) nie jest obsługiwanym kontenerem menu - obsługiwane są podmenu, "
          u"grupy i karty wstążki."));
    // A refused call must leave nothing behind, not even a half-made binding.
    EXPECT_TRUE(Perms->Bindings().isEmpty());
}

// The steps share one set of rules, and each builds on the bindings left by the one before, so
// their order cannot be changed freely.
TEST_F(MenuRulesTest, BindingsDecideAndContainersFollowTheirItems)
{
    // The code is stored trimmed and in capitals: " listy " becomes LISTY, which is how it matches
    // the catalogue and the user's rights.
    Perms->Bind(A, QStringLiteral(" listy "), upEdit);
    Perms->Bind(A, QStringLiteral("LISTY"), upView);  // bound again: the later binding, in place
    ASSERT_EQ(Perms->Bindings().size(), 1);
    EXPECT_EQ(Perms->Bindings().first().FunctionCode, QStringLiteral("LISTY"));
    EXPECT_EQ(Perms->Bindings().first().Permission, upView);
    Perms->BindAdminOnly(B);
    Perms->AddContainer(Group);
    Perms->AddContainer(Group);
    Perms->AddContainer(Tab);
    // Three calls give two containers, because the group added twice is kept once.
    EXPECT_EQ(Perms->Containers().size(), 2);

    // A shows because the later binding asks for the view right; the edit right asked for first
    // would have hidden it. B is for administrators, and the group stays for the sake of A.
    Perms->Apply(Active);
    EXPECT_FALSE(A->isHidden());
    EXPECT_TRUE(B->isHidden());
    EXPECT_FALSE(Group->isHidden());

    // Nothing visible in the group: the group and the tab go, though neither is bound.
    TUser none;
    none.IsActive = true;
    Perms->Apply(none);
    EXPECT_TRUE(Group->isHidden());
    EXPECT_FALSE(Ribbon->IsTabVisible(Tab));
    Perms->Apply(Active);
    EXPECT_FALSE(Group->isHidden());
    EXPECT_TRUE(Ribbon->IsTabVisible(Tab));

    // A binding can hide a container that has visible items.
    Perms->BindCondition(Group, [] { return false; });
    Perms->Apply(Active);
    EXPECT_TRUE(Group->isHidden());
    // Without its own binding the group follows its items again.
    Perms->Unbind(Group);

    // An inactive administrator sees no administrator item; a condition is
    // not asked for an inactive user.
    int asked = 0;
    // The condition takes the place of A's binding to LISTY, as an item has one binding at a time.
    Perms->BindCondition(A, [&] {
        ++asked;
        return true;
    });
    TUser inactiveAdmin;
    inactiveAdmin.IsAdmin = true;
    inactiveAdmin.IsActive = false;
    Perms->Apply(inactiveAdmin);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(A->isHidden() && B->isHidden());
    Perms->Apply(Active);
    // One Apply asks the condition exactly once, and now its answer shows A.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(A->isHidden());

    // A destroyed button leaves its binding behind.
    delete B;
    // A and B were both bound before the delete, so a count of 1 means that B's binding is no
    // longer listed. The Apply that follows has to get by without the destroyed button.
    EXPECT_EQ(Perms->Bindings().size(), 1);
    Perms->Apply(Active);
}

// A menu is hidden through its menuAction, the entry that stands for it in the menu above, so that
// is what the checks read.
TEST_F(MenuRulesTest, MenusHideWithTheirItemsAndNeverShowThemselves)
{
    QMenu menu;
    QAction* list = menu.addAction(QStringLiteral("Listy"));
    menu.addSeparator();
    QMenu* sub = menu.addMenu(QStringLiteral("Więcej"));
    QAction* inner = sub->addAction(QStringLiteral("Premie"));
    // A submenu that holds itself counts as empty while it is worked out.
    sub->addAction(sub->menuAction());
    Perms->Bind(list, QStringLiteral("LISTY"), upView);
    Perms->BindAdminOnly(inner);
    Perms->AddContainer(&menu);
    Perms->AddContainer(sub);
    Perms->Apply(Active);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(inner->isVisible());
    // The one real item of the submenu is for administrators, and its entry for itself does not
    // count as visible, so the submenu goes. The outer menu stays because of its first item.
    EXPECT_FALSE(sub->menuAction()->isVisible());
    EXPECT_TRUE(menu.menuAction()->isVisible());
    TUser none;
    Perms->Apply(none);
    // The separator is still in the menu, but it does not keep a menu shown when no real item is
    // left.
    EXPECT_FALSE(menu.menuAction()->isVisible());
}

}  // namespace
