// The dialog of one function's rights: "Podgląd" goes with every right, only
// offered rights can be ticked, and cancelling changes nothing.
#include "WindowTestSupport.h"

#include "users/windows/uUserPermissionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Drives TfrmUserPermission first as a plain object, then through its modal Execute.
// LoadPermissions takes the function, the rights held, a name and a flag that switches between
// user and role wording; the tests then click boxes or buttons and compare labels, status text and
// the resulting set. Rights are read both from Permissions() and from the boxes, so that the two
// cannot drift apart unnoticed. Execute needs its TModalScript steps queued beforehand, as the
// call returns only after the dialog closes.
class UserPermissionFormTest : public TWindowTest {
protected:
    // Builds the set from the boxes alone, independently of Permissions(). The cast from a loop
    // index relies on the rights being numbered from 0 up to UserPermissionCount without gaps.
    static TUserPermissions Ticked(const TfrmUserPermission& form)
    {
        TUserPermissions set;
        for (int i = 0; i < UserPermissionCount; ++i)
            if (form.CheckBox(TUserPermission(i))->isChecked())
                set.insert(TUserPermission(i));
        return set;
    }
    const TAppFunction Payrolls{QStringLiteral("PAYROLLS"), S(u"Listy płac"), S(u"Pelvo i płace"),
                                DefaultAppFunctionPermissions};
};

TEST_F(UserPermissionFormTest, EveryRightNeedsViewAndOnlyOfferedRightsCount)
{
    TfrmUserPermission form;
    // Rights without "Podgląd" show with it; rights not offered are dropped.
    form.LoadPermissions(Payrolls, {upEdit, upSend}, QStringLiteral("anna"), false);
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upEdit}));
    EXPECT_EQ(Ticked(form), form.Permissions());
    // Accepts either way of hiding: the box itself or the layout item around it.
    // isVisibleTo(&form) is used because the form is not shown here, and isVisible() would be
    // false for each widget.
    EXPECT_TRUE(form.CheckBox(upSend)->isHidden() || !LayoutItemOf(form.CheckBox(upSend))->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), S(u"Uprawnienia - Listy płac"));
    EXPECT_EQ(form.TitleLabel()->text(), S(u"Listy płac"));
    EXPECT_EQ(form.SubtitleLabel()->text(), S(u"Grupa: Pelvo i płace · Użytkownik: anna"));
    EXPECT_TRUE(form.HintLabel()->text().endsWith(S(u"Zmiany zostaną zapisane razem z użytkownikiem.")));
    EXPECT_EQ(form.StatusText(), S(u"Uprawnienia: podgląd, edycja"));

    struct Click {
        TUserPermission Right;
        bool Checked;
        TUserPermissions After;
    };
    // The rows depend on their order, since each click starts from the set left by the one before.
    // From {upView, upEdit}, adding upAdd gives three rights and removing upEdit leaves two;
    // unticking upView clears the rest, and upDelete then brings upView back by itself.
    const Click clicks[] = {
        {upAdd, true, {upView, upAdd, upEdit}},
        {upEdit, false, {upView, upAdd}},  // another right goes alone
        {upView, false, {}},               // without "Podgląd" nothing stays
        {upDelete, true, {upView, upDelete}},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(int(c.Right));
        QTest::mouseClick(form.CheckBox(c.Right), Qt::LeftButton);
        EXPECT_EQ(form.CheckBox(c.Right)->isChecked(), c.Checked);
        EXPECT_EQ(form.Permissions(), c.After);
        EXPECT_EQ(Ticked(form), c.After);
    }
    QTest::mouseClick(form.NoneButton(), Qt::LeftButton);
    EXPECT_TRUE(form.Permissions().isEmpty());
    // Each of the two buttons is disabled once its own result is reached: this one for an empty
    // set, AllButton when the held rights equal the offered ones.
    EXPECT_FALSE(form.NoneButton()->isEnabled());
    EXPECT_EQ(form.StatusText(), S(u"Uprawnienia: brak"));
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), WarningTextColor());
    QTest::mouseClick(form.AllButton(), Qt::LeftButton);
    EXPECT_EQ(form.Permissions(), DefaultAppFunctionPermissions);
    EXPECT_FALSE(form.AllButton()->isEnabled());
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), NormalTextColor());
}

TEST_F(UserPermissionFormTest, AFunctionOfferingOnlyViewAndAFunctionWithoutCaption)
{
    TfrmUserPermission form;
    // With no caption the title falls back to the code, and with no group the subtitle starts at
    // the name. The final true selects the role wording.
    form.LoadPermissions({QStringLiteral("INDICATORS"), QString(), QString(), {upView}}, {}, S(u"Księgowa"), true);
    for (TUserPermission r : {upAdd, upEdit, upDelete, upPrint}) {
        EXPECT_FALSE(form.CheckBox(r)->isEnabled());
        EXPECT_EQ(form.CheckBox(r)->toolTip(), S(u"Uprawnienie niedostępne dla tej funkcji."));
    }
    EXPECT_TRUE(form.CheckBox(upView)->isEnabled());
    EXPECT_TRUE(form.CheckBox(upView)->toolTip().isEmpty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Uprawnienia - INDICATORS"));
    EXPECT_EQ(form.SubtitleLabel()->text(), S(u"Rola: Księgowa"));
    EXPECT_TRUE(form.HintLabel()->text().endsWith(S(u"Zmiany zostaną zapisane razem z rolą.")));
    EXPECT_TRUE(form.AllButton()->isEnabled());
    // Calling the setter goes round the disabled box, so the form itself has to filter. An
    // accepted upEdit would also have brought in upView; the empty set rules out both.
    form.SetPermission(upEdit, true);  // not offered: nothing
    EXPECT_TRUE(form.Permissions().isEmpty());
    QTest::mouseClick(form.CheckBox(upView), Qt::LeftButton);
    EXPECT_FALSE(form.AllButton()->isEnabled());

    // A function offering sending shows that right.
    form.LoadPermissions({QStringLiteral("PIT"), QStringLiteral("PIT-11"), QString(),
                          TUserPermissions{upView, upSend}},
                         {upSend}, QString(), false);
    EXPECT_TRUE(LayoutItemOf(form.CheckBox(upSend))->isVisibleTo(&form));
    EXPECT_FALSE(LayoutItemOf(form.CheckBox(upReceive))->isVisibleTo(&form));
    // The second load replaces the first function completely, and upSend gains upView because this
    // function offers both.
    EXPECT_EQ(form.Permissions(), (TUserPermissions{upView, upSend}));
}

TEST_F(UserPermissionFormTest, ExecuteWritesBackOnlyWhenConfirmed)
{
    TModalScript script;
    script.Then<TfrmUserPermission>([](TfrmUserPermission* w) {
        QTest::mouseClick(w->CheckBox(upPrint), Qt::LeftButton);
        // Relies on the cancel button being the last push button that findChildren returns; a
        // button placed after it would be clicked instead.
        QTest::mouseClick(w->findChildren<QPushButton*>().last(), Qt::LeftButton);  // "Anuluj"
    });
    TUserPermissions rights{upEdit};
    EXPECT_FALSE(TfrmUserPermission::Execute(Payrolls, rights, QStringLiteral("anna"), false));
    // Neither the ticked upPrint nor the upView added on loading may reach the caller's set.
    EXPECT_EQ(rights, TUserPermissions{upEdit});

    script.Then<TfrmUserPermission>([](TfrmUserPermission* w) {
        QTest::mouseClick(w->CheckBox(upPrint), Qt::LeftButton);
        QTest::mouseClick(w->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(TfrmUserPermission::Execute(Payrolls, rights, QStringLiteral("anna"), false));
    EXPECT_EQ(rights, (TUserPermissions{upView, upEdit, upPrint}));
    EXPECT_TRUE(script.Failures.isEmpty()) << script.Failures.join(u'\n').toStdString();
}

}  // namespace
