// Sign-in on a database of 1,000 users and 100 companies. The PBKDF2 cost of
// the password check is what the hash prescribes (600,000 rounds); the rest
// of a sign-in (finding the user, reading his rights and roles, recording the
// time) is measured alone with the smallest accepted iteration count.

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "users/uPasswordHash.h"
#include "users/uUserRepository.h"
#include "users/uUserSessionLock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times sign-in, the session lock and the user and company lists against one SQLite database in a
// temporary folder. The first call of Data() creates the schema, fills in companies, roles and
// users and keeps the result for all later benchmarks. They also share the process-wide hash
// iteration count and the stored hash of user0500, so each sign-in benchmark sets both through
// SetHash before its loop.
struct UsersBenchData {
    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TUserRepository> Users;
    std::unique_ptr<TCompanyRepository> Companies;
};

UsersBenchData& Data()
{
    // The static initializer runs the filling once. Every benchmark calls Data() ahead of its
    // loop, so this work is not timed.
    static UsersBenchData* data = [] {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "pelvo_bench";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        auto* d = new UsersBenchData;
        d->Db = std::make_unique<TdmDatabase>();
        d->Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + d->Dir.filePath(QStringLiteral("Pelvo.db")));
        TDbMigrator m;
        // Both modules' steps must be registered before Migrate, since the repositories below save
        // into their tables.
        RegisterUserSchemaSteps(m);
        RegisterCompanySchemaSteps(m);
        QString error;
        m.Migrate(d->Db.get(), error);
        d->Users = std::make_unique<TUserRepository>(d->Db.get());
        d->Companies = std::make_unique<TCompanyRepository>(d->Db.get());

        // Filling hashes a password for each of 1,000 users, so the cheapest accepted count is
        // used here and the default is put back at the end.
        SetPasswordHashIterations(MinPasswordHashIterations);
        d->Db->RunInTransaction([&] {
            // Weights of the nine NIP digits; the check digit is the weighted sum modulo 11. For
            // 510000000 the sum is 6*5 + 5*1 = 35, the remainder 2 and the NIP 5100000002.
            const int w[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
            for (int i = 0; i < 100; ++i) {
                // Valid NIPs: nine digits and their check digit.
                for (int base = 510000000 + i * 1000;; ++base) {
                    const QString digits = QString::number(base);
                    int sum = 0;
                    for (int k = 0; k < 9; ++k)
                        sum += (digits[k].unicode() - u'0') * w[k];
                    // A remainder of 10 is no single digit, so the next base is tried. Company 2
                    // starts at 510002000 with the sum 43, which leaves 10, and gets 510002001
                    // with check digit 6.
                    if (sum % 11 == 10 || (digits[1] == u'0' && digits[2] == u'0'))
                        continue;
                    TCompany c = NewCompany(ckBusiness);
                    c.ShortName = QStringLiteral("Firma %1").arg(i);
                    c.Name = c.ShortName + QStringLiteral(" sp. z o.o.");
                    c.Nip = digits + QString::number(sum % 11);
                    d->Companies->Save(c);
                    break;
                }
            }
            QList<TUserRole> roles;
            for (int r = 0; r < 10; ++r) {
                TUserRole role;
                role.Name = QStringLiteral("Rola %1").arg(r);
                SetFunctionPermissions(role.Permissions, QStringLiteral("PAYROLLS"), {upEdit});
                SetFunctionPermissions(role.Permissions, QStringLiteral("CIVIL_CONTRACTS"), {upPrint});
                d->Users->SaveRole(role);
                // Appended after SaveRole because the users below refer to the roles by Id.
                roles.append(role);
            }
            for (int i = 1; i <= 1000; ++i) {
                TUser u;
                // Padded to four digits, which gives user0500 the exact login that SetHash updates
                // and SignInLoop uses.
                u.Login = QStringLiteral("user%1").arg(i, 4, 10, QChar(u'0'));
                u.FullName = QStringLiteral("Użytkownik %1").arg(i);
                u.IsAdmin = i == 1;
                u.SetPassword(QStringLiteral("haslo"));
                SetFunctionPermissions(u.Permissions, QStringLiteral("INDICATORS"), {upView});
                u.RoleIds = {roles[i % 10].Id};
                // Relies on the companies saved above having ids 1 to 100. User 1 gets companies 2
                // and 9, and in company 2 also the role at index 4.
                u.CompanyIds = {1 + i % 100, 1 + (i + 7) % 100};
                u.CompanyRoles = {{1 + i % 100, roles[(i + 3) % 10].Id}};
                d->Users->Save(u);
            }
        });
        SetPasswordHashIterations(DefaultPasswordHashIterations);
        return d;
    }();
    return *data;
}

// Sets the count first, because HashPassword takes no count of its own, then writes the new hash
// straight into the user's row. The count stays in force after the return.
void SetHash(UsersBenchData& d, int iterations)
{
    SetPasswordHashIterations(iterations);
    d.Db->ExecSQL(QStringLiteral("UPDATE uzytkownik SET skrot_hasla = :h WHERE login = 'user0500'"),
                  {{QStringLiteral("h"), HashPassword(QStringLiteral("haslo"))}});
}

// Signs user0500 in and opens company 42 once per iteration.
void SignInLoop(benchmark::State& state, UsersBenchData& d)
{
    for (auto _ : state) {
        TUser user;
        // The login differs in case from the stored user0500, so success depends on a lookup that
        // ignores case.
        if (d.Users->Authenticate(QStringLiteral("User0500"), QStringLiteral("haslo"), user) != lrSuccess)
            state.SkipWithError("sign-in failed");
        d.Users->ApplyCompany(user, 42);
        benchmark::DoNotOptimize(user);
    }
}

// The whole sign-in with the prescribed hash (PBKDF2 600,000 rounds).
void BM_SignInWithPrescribedHash(benchmark::State& state)
{
    auto& d = Data();
    SetHash(d, DefaultPasswordHashIterations);
    SignInLoop(state, d);
}
// The iteration number is fixed because key derivation makes each sign-in slow.
BENCHMARK(BM_SignInWithPrescribedHash)->Unit(benchmark::kMillisecond)->Iterations(5);

// Everything of the sign-in but the key derivation (1,000 rounds).
void BM_SignInApartFromPbkdf2(benchmark::State& state)
{
    auto& d = Data();
    // Must follow Data(), whose first call ends by setting the default count again.
    SetHash(d, MinPasswordHashIterations);
    SignInLoop(state, d);
    SetPasswordHashIterations(DefaultPasswordHashIterations);
}
BENCHMARK(BM_SignInApartFromPbkdf2)->Unit(benchmark::kMillisecond);

// The session lock taken and given up for the signed-in user.
void BM_SessionLockAcquireRelease(benchmark::State& state)
{
    auto& d = Data();
    // The library may call this function several times, so the static limits registration to once;
    // the HasModule test covers a module registered elsewhere in the global migrator.
    static const bool registered = [] {
        if (!TDbMigrator::Global().HasModule(QStringLiteral("UzytkownicySesje")))
            RegisterUserSessionSchemaSteps(TDbMigrator::Global());
        return true;
    }();
    (void)registered;
    TUserSessionLock lock(d.Db.get(), QStringLiteral("QIR_PELVO"), QStringLiteral("BENCH"));
    for (auto _ : state) {
        TUserSessionInfo info;
        lock.Acquire(500, info);
        // Given up in every iteration, so that the next Acquire starts from a free lock.
        lock.Release();
    }
}
BENCHMARK(BM_SessionLockAcquireRelease)->Unit(benchmark::kMillisecond);

void BM_ListThousandUsers(benchmark::State& state)
{
    auto& d = Data();
    for (auto _ : state) {
        const auto users = d.Users->GetUsers(false);
        benchmark::DoNotOptimize(users.size());
    }
}
BENCHMARK(BM_ListThousandUsers)->Unit(benchmark::kMillisecond);

void BM_ListHundredCompanies(benchmark::State& state)
{
    auto& d = Data();
    for (auto _ : state) {
        const auto companies = d.Companies->GetCompanies();
        benchmark::DoNotOptimize(companies.size());
    }
}
BENCHMARK(BM_ListHundredCompanies)->Unit(benchmark::kMillisecond);

}  // namespace
