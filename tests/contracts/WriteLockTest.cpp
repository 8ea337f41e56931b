// Two workstations on one database file, the other one writing at every
// moment the first one's write runs a statement outside its transaction (the
// moments where no lock holds the other one off), and once after it. Whatever
// the moment, one of the two writes is refused with the program's own Polish
// sentence, the data stay whole, and a refused write leaves the file byte
// for byte as the other workstation left it.
#include "tests/contracts/ContractsTestDatabase.h"

#include <QFile>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// Calls a function when the connection starts its n-th statement outside a
// transaction (SQLite's statement trace), once.
class TStatementTap {
public:
    TStatementTap(TdmDatabase& db, int n, std::function<void()> at) : FNth(n), FAt(std::move(at))
    {
        const QVariant v = db.Connection().driver()->handle();
        FHandle = *static_cast<sqlite3* const*>(v.constData());
        sqlite3_trace_v2(FHandle, SQLITE_TRACE_STMT, &TStatementTap::Traced, this);
    }
    ~TStatementTap() { sqlite3_trace_v2(FHandle, 0, nullptr, nullptr); }
    bool Fired() const { return FFired; }

private:
    static int Traced(unsigned, void* self, void*, void*)
    {
        auto* tap = static_cast<TStatementTap*>(self);
        if (!tap->FFired && sqlite3_get_autocommit(tap->FHandle) && ++tap->FSeen == tap->FNth) {
            tap->FFired = true;
            tap->FAt();
        }
        return 0;
    }

    sqlite3* FHandle = nullptr;
    int FNth;
    int FSeen = 0;
    bool FFired = false;
    std::function<void()> FAt;
};

// The refusal of a write, empty when it succeeded; an error that is not the
// program's own refusal is returned with a mark, so that it never passes.
QString RefusalOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const ECivilContractError& e) {
        return e.message();
    } catch (const EDatabaseError& e) {
        return QStringLiteral("[not a refusal] ") + e.message() + QStringLiteral(" [") + e.Details() + u']';
    } catch (const Exception& e) {
        return QStringLiteral("[not a refusal] ") + e.message();
    }
    return QString();
}

class WriteLock : public TTwoWorkstationsTest {
protected:
    QByteArray FileBytes()
    {
        QFile f(DatabaseFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    struct TRace {
        std::function<void()> Prepare;  // the state both workstations read first
        std::function<void()> Mine;
        std::function<void()> Theirs;
        QStringList MineRefused;  // the sentences when the other one came first
        QString TheirsRefused;  // the sentence when this one came first
        std::function<void(bool mineStored)> ExpectStored;
    };

    // The other workstation's write put at the first, second, ... statement
    // this one's write runs outside a transaction, then after it.
    void Race(const TRace& race)
    {
        int othersFirst = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            race.Prepare();
            QString theirs;
            QByteArray afterTheirs;
            bool during = false;
            QString mine;
            {
                TStatementTap tap(*Db, n, [&] {
                    theirs = RefusalOf(race.Theirs);
                    afterTheirs = FileBytes();
                });
                mine = RefusalOf(race.Mine);
                during = tap.Fired();
            }
            if (!during)
                theirs = RefusalOf(race.Theirs);
            if (mine.isEmpty()) {
                EXPECT_EQ(theirs, race.TheirsRefused);
            } else {
                ++othersFirst;
                EXPECT_TRUE(during);
                EXPECT_TRUE(race.MineRefused.contains(mine)) << mine.toStdString();
                EXPECT_TRUE(theirs.isEmpty()) << theirs.toStdString();
                EXPECT_TRUE(FileBytes() == afterTheirs) << "the refused write changed the file";
            }
            race.ExpectStored(mine.isEmpty());
            if (!during || HasFailure())
                break;
        }
        // Some moment came before the lock, where the other write got in first.
        EXPECT_GT(othersFirst, 0);
    }

    int Count(const QString& sql, qint32 id)
    {
        return ReadInt(Db->GetValue(sql, {{QStringLiteral("id"), id}}));
    }
};

TEST_F(WriteLock, AContractorAddedTwiceAtOnceIsStoredOnce)
{
    const QString pesel = TestPesel(QDate(1990, 3, 4), 4321);
    TContractPerson mine, theirs;
    Race({[&] {
              Db->ExecSQL(QStringLiteral("DELETE FROM umowa_wykonawca WHERE pesel = :p"), {{QStringLiteral("p"), pesel}});
              mine = MakePerson("Anna", "Lis", QDate(1990, 3, 4), 4321);
              theirs = MakePerson("Anna", "Lisowska", QDate(1990, 3, 4), 4321);
          },
          [&] { Repo->SavePerson(mine, QStringLiteral("jan")); },
          [&] { Repo2->SavePerson(theirs, QStringLiteral("ewa")); },
          {Q("Wykonawca z PESEL-em %1 jest już w kartotece (Lisowska Anna).").arg(pesel)},
          Q("Wykonawca z PESEL-em %1 jest już w kartotece (Lis Anna).").arg(pesel),
          [&](bool mineStored) {
              TDbRow row = Db->Select(QStringLiteral("SELECT nazwisko FROM umowa_wykonawca WHERE pesel = :p"),
                                      {{QStringLiteral("p"), pesel}});
              QStringList names;
              while (row.Next())
                  names << row.Text(u"nazwisko");
              EXPECT_EQ(names, QStringList{mineStored ? QStringLiteral("Lis") : QStringLiteral("Lisowska")});
          }});
}

// Each pair of writes raced both ways: this workstation deleting while the
// other one adds what holds the row, and the other way round.
TEST_F(WriteLock, AContractorDeletedWhileAContractOfHisIsConcluded)
{
    const QString inUse = Q("Wykonawca Ewa Lis ma umowy - nie można go usunąć (można go wyłączyć).");
    const QString gone = Q("Wykonawca umowy nie należy do firmy.");
    TContractPerson ewa;
    TCivilContract contract;
    const auto prepare = [&] {
        Db->ExecSQL(QStringLiteral("DELETE FROM umowa"));
        Db->ExecSQL(QStringLiteral("DELETE FROM umowa_wykonawca"));
        ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
        contract = MakeContract(ewa, QStringLiteral("UZ/1/2025"), "3000");
    };
    const auto expectStored = [&](bool deleted) {
        TContractPerson stored;
        EXPECT_EQ(Repo->FindPerson(ewa.Id, stored), !deleted);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_umowa_wykonawca = :id"), ewa.Id),
                  deleted ? 0 : 1);
    };
    Race({prepare, [&] { Repo->DeletePerson(ewa.Id); },
          [&] { Repo2->SaveContract(contract, QStringLiteral("ewa")); }, {inUse}, gone, expectStored});
    Race({prepare, [&] { Repo->SaveContract(contract, QStringLiteral("jan")); },
          [&] { Repo2->DeletePerson(ewa.Id); }, {gone}, inUse, [&](bool saved) { expectStored(!saved); }});
}

TEST_F(WriteLock, AContractDeletedWhileABillOfItIsIssued)
{
    const QString hasBills = Q("Umowa UZ/1/2025 ma rachunki - najpierw usuń rachunki albo anuluj umowę.");
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    TCivilContract contract;
    TContractBill bill;
    const auto prepare = [&] {
        Db->ExecSQL(QStringLiteral("DELETE FROM umowa_rachunek"));
        Db->ExecSQL(QStringLiteral("DELETE FROM umowa"));
        contract = AddContract(jan, QStringLiteral("UZ/1/2025"));
        bill = MakeBill(contract, QStringLiteral("R/1/2025"), QDate(2025, 3, 31), "3000");
    };
    const auto expectStored = [&](bool deleted) {
        TCivilContract stored;
        EXPECT_EQ(Repo->FindContract(contract.Id, stored), !deleted);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek WHERE id_umowa = :id"), contract.Id),
                  deleted ? 0 : 1);
    };
    Race({prepare, [&] { Repo->DeleteContract(contract.Id); }, [&] { Repo2->SaveBill(bill, QStringLiteral("ewa")); },
          {hasBills}, Q("Nie znaleziono umowy rachunku - zapisz najpierw umowę."), expectStored});
    // The contract gone before the first look, or seen gone by the
    // calculation under the write lock.
    Race({prepare, [&] { Repo->SaveBill(bill, QStringLiteral("jan")); }, [&] { Repo2->DeleteContract(contract.Id); },
          {Q("Nie znaleziono umowy rachunku - zapisz najpierw umowę."), Q("Nie znaleziono umowy rachunku.")}, hasBills,
          [&](bool saved) { expectStored(!saved); }});
}

TEST_F(WriteLock, ContractsNumberedAlikeAtOnceAreStoredOnce)
{
    const TContractPerson jan = AddPerson("Jan", "Nowak");
    TCivilContract mine, theirs;
    Race({[&] {
              Db->ExecSQL(QStringLiteral("DELETE FROM umowa"));
              mine = MakeContract(jan, QStringLiteral("UZ/1/2025"), "3000");
              theirs = MakeContract(jan, QStringLiteral("UZ/1/2025"), "4000");
          },
          [&] { Repo->SaveContract(mine, QStringLiteral("jan")); },
          [&] { Repo2->SaveContract(theirs, QStringLiteral("ewa")); },
          {Q("Umowa o numerze UZ/1/2025 już jest - zmień numer.")},
          Q("Umowa o numerze UZ/1/2025 już jest - zmień numer."),
          [&](bool mineStored) {
              const TCivilContracts stored = Repo->GetContracts(CompanyId, jan.Id, 0);
              ASSERT_EQ(stored.size(), 1);
              EXPECT_EQ(stored[0].Amount, M(mineStored ? "3000" : "4000"));
          }});
}

TEST_F(WriteLock, FirstPayerSettingsSavedAtOnceAreStoredOnce)
{
    TContractPayerSettings mine, theirs;
    Race({[&] {
              Db->ExecSQL(QStringLiteral("DELETE FROM umowa_platnik"));
              mine = NewContractPayerSettings(CompanyId);
              mine.PayDay = 10;
              theirs = NewContractPayerSettings(CompanyId);
              theirs.PayDay = 20;
          },
          [&] { Repo->SavePayerSettings(mine, QStringLiteral("jan")); },
          [&] { Repo2->SavePayerSettings(theirs, QStringLiteral("ewa")); },
          {Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie.")},
          Q("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (jan) - zamknij okno i otwórz je ponownie."),
          [&](bool mineStored) {
              EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM umowa_platnik WHERE id_firma = :id"), CompanyId), 1);
              EXPECT_EQ(Repo->GetPayerSettings(CompanyId).PayDay, mineStored ? 10 : 20);
          }});
}

// A row of another part of the program that no check asks about still holds
// the person: the refusal is a sentence of the program, not the database's.
TEST_F(WriteLock, APersonHeldByARowNoCheckNamesIsRefusedInPolish)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE obcy_wpis (id INTEGER PRIMARY KEY, id_umowa_wykonawca INTEGER NOT NULL "
                               "REFERENCES umowa_wykonawca (id))"));
    const TContractPerson ewa = AddPerson("Ewa", "Lis", QDate(1990, 2, 3), 2222);
    Db->ExecSQL(QStringLiteral("INSERT INTO obcy_wpis (id_umowa_wykonawca) VALUES (:id)"), {{QStringLiteral("id"), ewa.Id}});
    AddStatement(ewa.Id, QDate(2025, 1, 1), [](TPersonStatement&) {});
    const QByteArray before = FileBytes();
    ExpectErrorMessage<ECivilContractError>(
        [&] { Repo->DeletePerson(ewa.Id); },
        Q("Osoba Ewa Lis ma zapisane dane w innych częściach programu - nie można jej usunąć (można ją wyłączyć)."));
    EXPECT_TRUE(FileBytes() == before);
    EXPECT_EQ(Repo->GetStatements(ewa.Id).size(), 1);
}

}  // namespace
