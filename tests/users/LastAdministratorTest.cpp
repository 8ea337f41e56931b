// "At least one active administrator" holds between workstations: each write
// that could take the last one away checks the rule inside its write unit,
// after it has taken the database's write lock, so that of two workstations
// each removing a different one of the last two administrators the second
// waits for the first and is then refused.
#include "UserTestSupport.h"

#include "users/uPasswordHash.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using namespace UserTests;

namespace {

class LastAdministratorTest : public ::testing::Test {
protected:
    void SetUp() override { SetPasswordHashIterations(MinPasswordHashIterations); }
    void TearDown() override { SetPasswordHashIterations(DefaultPasswordHashIterations); }

    TUser StoredAdmin(TUserRepository& repo, const QString& login)
    {
        TUser u;
        u.Login = login;
        u.IsAdmin = true;
        u.SetPassword(QStringLiteral("x"));
        repo.Save(u);
        return u;
    }
};

using TAdminChange = std::function<void(TUserRepository& repo, TUser user)>;

TEST_F(LastAdministratorTest, TwoWorkstationsCannotEachRemoveADifferentLastAdministrator)
{
    const TAdminChange remove = [](TUserRepository& repo, TUser user) { repo.Delete(user.Id); };
    const TAdminChange switchOff = [](TUserRepository& repo, TUser user) {
        user.IsActive = false;
        repo.Save(user);
    };
    const TAdminChange demote = [](TUserRepository& repo, TUser user) {
        user.IsAdmin = false;
        repo.Save(user);
    };
    const QString lastDeleted = QStringLiteral("Nie można usunąć jedynego aktywnego administratora.");
    const QString lastChanged =
        QStringLiteral("To jedyny aktywny administrator - nie można go wyłączyć ani odebrać mu uprawnień administratora.");
    struct Case {
        const char* Name;
        TAdminChange First;
        TAdminChange Second;
        QString Refusal;
    };
    const Case cases[] = {
        {"both delete", remove, remove, lastDeleted},
        {"delete, then switch off", remove, switchOff, lastChanged},
        {"switch off, then delete", switchOff, remove, lastDeleted},
        {"demote, then demote", demote, demote, lastChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestDatabase data;
        TUserRepository repo(data.Db.get());
        const TUser a = StoredAdmin(repo, QStringLiteral("a"));
        const TUser b = StoredAdmin(repo, QStringLiteral("b"));

        // The first workstation's change waits uncommitted in its write unit.
        data.Db->StartTransaction();
        c.First(repo, a);

        std::atomic<bool> started{false};
        QString outcome;
        std::thread other([&] {
            auto db = Connect(data.FileName);
            TUserRepository otherRepo(db.get());
            started = true;
            try {
                c.Second(otherRepo, b);
                outcome = QStringLiteral("zapisano");
            } catch (const Exception& e) {
                outcome = e.message();
            }
        });
        while (!started)
            QThread::msleep(5);
        QThread::msleep(300);
        data.Db->Commit();
        other.join();

        EXPECT_EQ(outcome, c.Refusal);
        EXPECT_EQ(ReadInt(data.Db->GetValue(
                      QStringLiteral("SELECT COUNT(*) FROM uzytkownik WHERE administrator = 1 AND aktywny = 1"))),
                  1);
    }
}

}  // namespace
