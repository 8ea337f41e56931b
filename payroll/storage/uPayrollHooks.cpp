// The hooks the payroll repository installs in the civil-contract repository
// it owns: one clock for the audit columns of both, the question asked before
// a person is deleted, and the recalculation of the person's draft payroll
// items when a statement or a bill of the person changes. A payroll refusal
// raised there reaches the contract side as its own error with the same text.
#include "payroll/storage/uPayrollRepository.h"

#include "payroll/storage/uPayrollBillHooks.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uPayrollError.h"

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Runs payroll work on behalf of the contract side.
template <class Work>
void AsContractError(Work&& work)
{
    try {
        work();
    } catch (const EPayrollError& e) {
        throw ECivilContractError(e.message());
    }
}

}  // namespace

QString TPayrollRepository::PersonUsage(qint32 personId)
{
    const TSqlParams person{{P(u"id_osoby"), personId}};
    if (ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace u WHERE u.id_umowa_wykonawca = :id_osoby"), person)) > 0)
        return QStringLiteral("umowy o pracę");
    if (ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM ppk_uczestnik c WHERE c.id_umowa_wykonawca = :id_osoby"), person)) > 0)
        return QStringLiteral("wpisy PPK");
    if (ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM potracenie t WHERE t.id_umowa_wykonawca = :id_osoby"), person)) > 0)
        return QStringLiteral("tytuły potrąceń");
    return QString();
}

void TPayrollRepository::InstallContractHooks()
{
    // Both repositories stamp with one clock: the contract side asks this
    // repository's clock at the moment it stamps.
    FPersons->SetClock([this] { return FClock(); });
    FPersons->SetPersonUsage([this](qint32 personId) { return PersonUsage(personId); });
    // A bill counts the person's employment and pays the enforcement titles.
    FPersons->SetOtherIncome(std::make_shared<TPayrollContractIncome>(*this));
    FPersons->SetBillDeductions(std::make_shared<TPayrollBillDeductions>(*this));
    // A statement decides the insurance title and the PIT-2 reduction of the
    // items paid from its day; approved lists are not compared here.
    FPersons->SetStatementChanged([this](qint32 personId, const QDate& firstDay) {
        AsContractError([&] { RecalculatePerson(personId, firstDay); });
    });
    // A bill enters the items of its month (contribution base, costs, PIT-2):
    // the approved results are taken inside the bill's transaction, under
    // the write lock and before its write, and compared after the write.
    FPersons->SetBillsChanging([this](qint32 personId) -> TContractBillsChangedProc {
        TApprovedResults snapshot;
        AsContractError([&] { snapshot = ApprovedResultsOf(personId, false); });
        return [this, personId, snapshot](const QDate& firstDay) {
            AsContractError([&] {
                RecalculatePerson(personId, firstDay);
                RequireApprovedUnchanged(personId, snapshot);
            });
        };
    });
}
