// The payer's kind kept with the payer settings: proposed from the company's
// names until the settings are saved, stored as the clerk confirms it, and
// filled in for the settings of a database made before it was kept.

#include "tests/contracts/ContractsTestDatabase.h"
#include "tests/common/TestLog.h"

#include "contracts/uCivilContractSchema.h"

namespace {

class PayerKindStorage : public TContractsDatabaseTest {};
using PayerKindSchema = TOldContractsDatabaseTest;

TEST_F(PayerKindStorage, ProposedUntilSavedThenStoredAsChosen)
{
    const qint32 school = AddCompany(QStringLiteral("Szkoła Podstawowa nr 5"), QStringLiteral("5250001233"));
    TContractPayerSettings s = Repo->GetPayerSettings(school);
    EXPECT_EQ(s.PayerKind, TZusPayerKind::zpkBudgetUnit);
    EXPECT_TRUE(s.PayerKindProposed);

    // A save that leaves the proposal as it was (the tax office entered in
    // the company window) keeps it a proposal.
    s.TaxOfficeCode = QStringLiteral("1471");
    Repo->SavePayerSettings(s, QStringLiteral("kadry"));
    EXPECT_TRUE(s.PayerKindProposed);
    EXPECT_EQ(s.PayerKind, TZusPayerKind::zpkBudgetUnit);
    EXPECT_TRUE(Db->GetValue(QStringLiteral("SELECT rodzaj_platnika FROM umowa_platnik WHERE id_firma = :f"),
                             {{QStringLiteral("f"), school}})
                    .isNull());

    // The clerk says otherwise; the choice is kept, whatever the name says.
    s.PayerKind = TZusPayerKind::zpkLegalPerson;
    Repo->SavePayerSettings(s, QStringLiteral("kadry"));
    EXPECT_EQ(s.PayerKind, TZusPayerKind::zpkLegalPerson);
    EXPECT_FALSE(s.PayerKindProposed);
    EXPECT_EQ(ReadInt(Db->GetValue(QStringLiteral("SELECT rodzaj_platnika FROM umowa_platnik WHERE id_firma = :f"),
                                   {{QStringLiteral("f"), school}})),
              2);
    s.PayerKind = TZusPayerKind::zpkOther;
    Repo->SavePayerSettings(s, QStringLiteral("kadry"));
    EXPECT_EQ(Repo->GetPayerSettings(school).PayerKind, TZusPayerKind::zpkOther);

    // A code no kind has is refused on reading with a sentence that says where to fix it.
    Db->ExecSQL(QStringLiteral("UPDATE umowa_platnik SET rodzaj_platnika = 9"));
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->GetPayerSettings(school); },
        Q("Nieznany rodzaj płatnika składek: 9. Wybierz rodzaj płatnika w ustawieniach płatnika."));
}

// A database at step 7 with stored settings: the new step keeps the kind the
// program assumed from the names, with the name-reading faults mended.
TEST_F(PayerKindSchema, StoredSettingsTakeTheProposalFromTheNames)
{
    ASSERT_NO_FATAL_FAILURE(MigrateOldSteps(PayerKindSchemaVersion - 1));
    struct TRow {
        const char* Name;
        const char* First;
        const char* Last;
        const char* Nip;
        int Code;
    };
    const TRow rows[] = {
        {"Szkoła Podstawowa nr 5", "", "", "5260250274", 1},
        {"Gmina Lipnica", "", "", "7740001454", 1},
        {"Biuro Podróży Nowy Urząd sp. z o.o.", "", "", "5250001233", 2},
        {"ABC s.c", "", "", "1234563218", 3},
        {"Usługi Jan Nowak", "Jan", "Nowak", "9876543210", 3},
    };
    int id = 0;
    for (const TRow& r : rows) {
        ++id;
        Db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip, imie, nazwisko) "
                                  "VALUES (1, :n, :n, :nip, :i, :s)"),
                   {{QStringLiteral("n"), QString::fromUtf8(r.Name)},
                    {QStringLiteral("nip"), QString::fromUtf8(r.Nip)},
                    {QStringLiteral("i"), QString::fromUtf8(r.First)},
                    {QStringLiteral("s"), QString::fromUtf8(r.Last)}});
        Db.ExecSQL(QStringLiteral("INSERT INTO umowa_platnik (id_firma, kod_urzedu) VALUES (:f, '1471')"),
                   {{QStringLiteral("f"), id}});
    }
    TDbMigrator all;
    RegisterCompanySchemaSteps(all);
    RegisterCivilContractSchemaSteps(all);
    QString error;
    ASSERT_TRUE(all.Migrate(&Db, error)) << error.toStdString();

    TCivilContractRepository repo(&Db, nullptr);
    id = 0;
    for (const TRow& r : rows) {
        ++id;
        EXPECT_EQ(ReadInt(Db.GetValue(QStringLiteral("SELECT rodzaj_platnika FROM umowa_platnik WHERE id_firma = :f"),
                                      {{QStringLiteral("f"), id}})),
                  r.Code)
            << r.Name;
        const TContractPayerSettings s = repo.GetPayerSettings(id);
        EXPECT_EQ(TZusPayerKindHelper::Code(s.PayerKind), r.Code) << r.Name;
        EXPECT_EQ(s.TaxOfficeCode, QStringLiteral("1471"));
    }
}

}  // namespace
