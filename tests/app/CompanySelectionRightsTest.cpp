// The company selection window as the program shows it to a signed-in user:
// what he may add or change follows his rights, a company he adds is his, and
// a refusal names no company hidden from him.
#include "SessionTestSupport.h"

#include "core/uCompanyRepository.h"
#include "core/windows/uCompanyForm.h"
#include "core/windows/uCompanySelectForm.h"
#include "tests/common/ExternalTool.h"
#include "tests/common/ModalScript.h"

#include <QLineEdit>
#include "users/uUserRepository.h"

#include <QPushButton>
#include <functional>

namespace {

// Drives the company selection against a real SQLite file holding two companies, of which the
// signed-in user is granted one. A test signs a user in with chosen rights, then works in the
// window through InTheWindow and reads the outcome from the window, from the stored records or
// from a text dump of the whole database. The session is the shared state: its user decides what
// the window offers and what the company register accepts, so the sign-in has to come before the
// window and before any dump used for comparison.
class CompanySelectionRightsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
        PrepareLocalDatabase(QStringLiteral("firmy.db"));
        // Both companies are stored before a test signs anyone in, because the register refuses a
        // save by a user who lacks the right.
        Alfa = Store(QStringLiteral("Alfa sp. z o.o."), QStringLiteral("1234563218"));
        Beta = Store(QStringLiteral("Beta"), QStringLiteral("5260250995"));
    }
    void TearDown() override
    {
        ClearAppFunctions();
        SessionTest::TearDown();
    }
    TCompany Store(const QString& name, const QString& nip)
    {
        // Save fills in the Id of this copy, so it is returned only afterwards: the grant in
        // SignInRestricted and the later lookups go by that Id.
        TCompany c = NewCompany(ckBusiness);
        c.ShortName = name;
        c.Name = name;
        c.Nip = nip;
        Session.Companies->Save(c);
        return c;
    }
    // A user granted company Alfa alone, with these rights on the company data.
    void SignInRestricted(const QString& login, TUserPermissions companyRights)
    {
        TUser u;
        NewUser(u);
        u.Login = login;
        u.SetPassword(QStringLiteral("Haslo-123456"));
        u.CompanyIds = {Alfa.Id};
        // With an empty set no entry is written for COMPANIES; such a user can still look at the
        // company's data, which the viewer test relies on.
        if (!companyRights.isEmpty())
            SetFunctionPermissions(u.Permissions, QStringLiteral("COMPANIES"), companyRights);
        Session.Users->Save(u);
        // The session gets the user as read back from the database, so the tests run on the rights
        // and grants that were really stored.
        ASSERT_TRUE(Session.Users->FindById(u.Id, Session.User));
    }
    // Runs the program's company selection with the real window; `drive`
    // works in it as the user would, and the window is then cancelled.
    void InTheWindow(const std::function<void(TfrmCompanySelect& form)>& drive)
    {
        // The program's own selection runs, with only its window step replaced. The filter it
        // passes is handed to the real window, so the list is narrowed by the program and not by
        // the test. Returning false reports a cancelled choice.
        StartupUi().SelectCompany = [&](TCompanyRepository& companies, TCompany& company,
                                        const TCompanyFilterFunc& filter) {
            TfrmCompanySelect form;
            form.Filter = filter;
            form.Initialize(&companies, company.Id);
            drive(form);
            return false;
        };
        TPelvoApp::SelectCompany(Session, true);
    }
    QString Dump()
    {
        // The sqlite3 tool reads the file in a process of its own, so it sees only committed data.
        // Equal dumps before and after mean that no table changed, not just the company's row.
        return TestTools::ToolOutput(QStringLiteral("sqlite3"), {Dir.filePath(QStringLiteral("firmy.db")), QStringLiteral(".dump")});
    }

    TCompany Alfa;
    TCompany Beta;
};

TEST_F(CompanySelectionRightsTest, AViewerNeitherChangesNorAddsACompany)
{
    SignInRestricted(QStringLiteral("podglad"), {});
    // Taken after the sign-in, which itself stores a user; an earlier dump would differ for that
    // reason alone.
    const QString before = Dump();
    InTheWindow([&](TfrmCompanySelect& form) {
        // The view right shows the company's data, read-only.
        EXPECT_FALSE(form.btnEdit->isHidden());
        // isHidden() is asked because the window is never shown here: isVisible() would be false
        // for every button, offered or not.
        EXPECT_TRUE(form.btnNew->isHidden());
        ASSERT_EQ(form.Companies().size(), 1);
        {
            TModalScript script;
            // The step is queued before EditSelected opens the modal dialog, and it must end with
            // reject(), or the call would not return.
            script.Then<TfrmCompany>([&](TfrmCompany* d) {
                EXPECT_TRUE(d->IsReadOnly());
                EXPECT_EQ(d->edShortName->text(), QStringLiteral("Alfa sp. z o.o."));
                EXPECT_TRUE(d->edShortName->isReadOnly());
                EXPECT_TRUE(d->btnSave->isHidden());
                EXPECT_EQ(d->btnCancel->text(), S(u"Zamknij"));
                EXPECT_TRUE(d->StatusText().startsWith(S(u"Tylko podgląd"))) << d->StatusText().toStdString();
                // A read-only QLineEdit still takes text set from code, so the dialog now holds a
                // changed name and Save itself has to refuse it.
                d->edShortName->setText(QStringLiteral("Zmieniona"));
                EXPECT_FALSE(d->Save());
                d->reject();
            });
            EXPECT_FALSE(form.EditSelected());
            EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
        }
        // Even reached past the hidden buttons, the register refuses.
        form.EditCompany = [&](TCompany& c) {
            c.ShortName = S(u"Zmieniona przez podgląd sp. z o.o.");
            c.Nip = QStringLiteral("5251000000");
            EXPECT_THROW(Session.Companies->Save(c), ECompanyError);
            return false;
        };
        EXPECT_FALSE(form.EditSelected());
        EXPECT_FALSE(form.AddCompany());
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_TRUE(form.StatusText().contains(S(u"Firmy - dodawanie firm i zmiana ich danych")));
    });
    EXPECT_EQ(Dump(), before);
    TCompany stored;
    ASSERT_TRUE(Session.Companies->FindById(Alfa.Id, stored));
    EXPECT_EQ(stored.ShortName, QStringLiteral("Alfa sp. z o.o."));
    EXPECT_EQ(stored.Nip, QStringLiteral("1234563218"));
}

TEST_F(CompanySelectionRightsTest, ACompanyAddedByARestrictedUserIsGrantedToHim)
{
    SignInRestricted(QStringLiteral("kadry"), TUserPermissions{upView, upAdd});
    InTheWindow([&](TfrmCompanySelect& form) {
        EXPECT_FALSE(form.btnNew->isHidden());
        EXPECT_FALSE(form.btnEdit->isHidden());  // to look at, read-only: adding is not changing
        form.EditCompany = [&](TCompany& c) {
            c.ShortName = QStringLiteral("Gamma");
            c.Name = QStringLiteral("Gamma");
            c.Nip = QStringLiteral("5251000000");
            Session.Companies->Save(c);
            return true;
        };
        ASSERT_TRUE(form.AddCompany());
        // Alfa and the new Gamma: the open window already counts the fresh grant, while Beta stays
        // out.
        EXPECT_EQ(form.Companies().size(), 2);
    });
    // The register's own list is not narrowed to the user's grants, so it holds Alfa, Beta and
    // Gamma.
    const TCompanies all = Session.Companies->GetCompanies();
    ASSERT_EQ(all.size(), 3);
    // Zero stands for not found, and the assertion after the loop stops the test before a grant is
    // checked for it.
    qint32 gamma = 0;
    for (const TCompany& c : all)
        if (c.ShortName == QStringLiteral("Gamma"))
            gamma = c.Id;
    ASSERT_GT(gamma, 0);
    // Granted in the stored user and in the session: he may choose it later.
    TUser stored;
    ASSERT_TRUE(Session.Users->FindById(Session.User.Id, stored));
    EXPECT_TRUE(stored.CanAccessCompany(gamma));
    EXPECT_FALSE(stored.CanAccessCompany(Beta.Id));
    EXPECT_TRUE(Session.User.CanAccessCompany(gamma));
}

TEST_F(CompanySelectionRightsTest, ADuplicateNipDoesNotNameAHiddenCompany)
{
    // All three rights are given, so the refusals below can come only from the duplicate NIP.
    SignInRestricted(QStringLiteral("kadry"), TUserPermissions{upView, upAdd, upEdit});
    const QString before = Dump();
    InTheWindow([&](TfrmCompanySelect&) {
        TCompany c = NewCompany(ckBusiness);
        c.ShortName = QStringLiteral("Kopia");
        c.Name = QStringLiteral("Kopia");
        c.Nip = QStringLiteral("5260250995");  // Beta's, which he was not granted
        try {
            Session.Companies->Save(c);
            // Reached only when Save does not throw.
            ADD_FAILURE() << "The duplicate NIP was stored.";
        } catch (const ECompanyError& e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("Beta"))) << e.message().toStdString();
            // The refusal may repeat the number the user typed, grouped 3-3-2-2: 5260250995
            // becomes 526-025-09-95.
            EXPECT_TRUE(e.message().contains(QStringLiteral("526-025-09-95")));
        }
        // A company he sees is named as before.
        c.Nip = QStringLiteral("1234563218");
        try {
            Session.Companies->Save(c);
            ADD_FAILURE() << "The duplicate NIP was stored.";
        } catch (const ECompanyError& e) {
            EXPECT_EQ(e.message(), S(u"Firma z NIP 123-456-32-18 już istnieje (Alfa sp. z o.o.)."));
        }
    });
    // Neither refused save left anything behind.
    EXPECT_EQ(Dump(), before);
}

TEST_F(CompanySelectionRightsTest, TheEditRightOrTheAdministratorChangesTheData)
{
    SignInRestricted(QStringLiteral("kadry"), TUserPermissions{upView, upEdit});
    InTheWindow([&](TfrmCompanySelect& form) {
        EXPECT_FALSE(form.btnEdit->isHidden());
        // Changing does not include adding, the reverse of the user with upAdd alone.
        EXPECT_TRUE(form.btnNew->isHidden());
        form.EditCompany = [&](TCompany& c) {
            c.Regon = QStringLiteral("123456785");
            Session.Companies->Save(c);
            return true;
        };
        EXPECT_TRUE(form.EditSelected());
    });
    TCompany stored;
    ASSERT_TRUE(Session.Companies->FindById(Alfa.Id, stored));
    EXPECT_EQ(stored.Regon, QStringLiteral("123456785"));

    // The administrator holds every right without a grant.
    ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), Session.User));
    // The selection is run anew for the changed session user; with no grant stored for him, Alfa
    // and Beta are both listed.
    InTheWindow([&](TfrmCompanySelect& form) {
        EXPECT_FALSE(form.btnEdit->isHidden());
        EXPECT_FALSE(form.btnNew->isHidden());
        EXPECT_EQ(form.Companies().size(), 2);
    });
}

}  // namespace
