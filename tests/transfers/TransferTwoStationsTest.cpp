// Two workstations on one database file, each with its own connection,
// repository and service: a save over a transfer the other changed since it
// was read, and a payment turned into a transfer by both. Every refused write
// leaves the file byte for byte as it was.

#include "TransferTestDatabase.h"

#include "tests/common/ExternalTool.h"

#include <QFile>

namespace {

class TransferTwoStations : public TTransferDatabaseTest {
protected:
    void SetUp() override
    {
        TTransferDatabaseTest::SetUp();
        OtherDb = Connect();
        ASSERT_TRUE(OtherDb);
        OtherRepo = std::make_unique<TTransferRepository>(OtherDb.get());
        OtherService = std::make_unique<TTransferService>(OtherRepo.get());
        OtherService->SetClock([this] { return Now; });
        OtherService->SetCurrentUser(QStringLiteral("ola"));
    }
    void TearDown() override
    {
        OtherService.reset();
        OtherRepo.reset();
        OtherDb.reset();
        TTransferDatabaseTest::TearDown();
    }

    QByteArray FileBytes() const
    {
        QFile f(DatabaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string Dump() const
    {
        return TestTools::ToolOutput(QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral(".dump")}).toStdString();
    }

    // Runs a write that must be refused with the message and checks that it
    // left the file as it was.
    template <class Error>
    void ExpectRefusedUnchanged(const std::function<void()>& write, const QString& message)
    {
        const QByteArray bytes = FileBytes();
        const std::string dump = Dump();
        ExpectErrorMessage<Error>(write, message);
        EXPECT_EQ(Dump(), dump);
        EXPECT_TRUE(FileBytes() == bytes) << "the refused write changed the database file";
    }

    TTransferPaymentRequest SalaryPayment(const char* key) const
    {
        TTransferPaymentRequest p;
        p.Key = QString::fromLatin1(key);
        p.RecipientName = QStringLiteral("Anna Nowak");
        p.Account = RecipientAccountX;
        p.Amount = Pln("3100.55");
        p.Title = QStringLiteral("Wynagrodzenie za 09/2026 - LP/9/2026");
        p.DueDate = QDate(2026, 10, 20);
        return p;
    }

    std::unique_ptr<TdmDatabase> OtherDb;
    std::unique_ptr<TTransferRepository> OtherRepo;
    std::unique_ptr<TTransferService> OtherService;
};

}  // namespace

// Both stations read the transfer; what one of them wrote first makes the
// other's save a conflict, whatever the write was.
TEST_F(TransferTwoStations, SaveOverATransferChangedSinceItWasReadIsRefused)
{
    struct TCase {
        const char* Name;
        std::function<void(TTransferService&, qint32 id)> TheirWrite;
    };
    const TCase cases[] = {
        {"its title changed",
         [](TTransferService& s, qint32 id) {
             TTransfer t;
             ASSERT_TRUE(s.Repository()->FindTransfer(id, t));
             t.Title = QStringLiteral("Zapłata za fakturę FV/2");
             s.Save(t);
         }},
        {"it was approved", [](TTransferService& s, qint32 id) { s.Approve(id); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTransfer read = Saved("1200.00");
        c.TheirWrite(*OtherService, read.Id);
        const TTransfer theirs = Stored(read.Id);

        TTransfer mine = read;
        mine.Amount = Pln("1300.00");
        ExpectRefusedUnchanged<ETransferConflictError>(
            [&] { Service->Save(mine); },
            QStringLiteral("Przelew 1\u00A0200,00 PLN - Jan Kowalski zmienił w międzyczasie inny użytkownik - zamknij okno "
                           "i otwórz przelew ponownie."));
        EXPECT_EQ(Stored(read.Id).Amount, Pln("1200.00"));
        EXPECT_EQ(Stored(read.Id).Status, theirs.Status);

        // Read afresh, the change goes through and keeps the other's title.
        TTransfer fresh = Stored(read.Id);
        fresh.Amount = Pln("1300.00");
        Service->Save(fresh);
        EXPECT_EQ(Stored(read.Id).Amount, Pln("1300.00"));
        EXPECT_EQ(Stored(read.Id).Title, theirs.Title);
    }
}

// The repository itself compares the version, so a service that read the row
// before the other's write cannot slip past it.
TEST_F(TransferTwoStations, TheStoredRowIsWrittenOnlyAtTheVersionItWasReadIn)
{
    const TTransfer read = Saved("500.00");
    EXPECT_EQ(read.Version, 1);
    TTransfer theirs = read;
    theirs.Title = QStringLiteral("Inny tytuł");
    OtherRepo->SaveTransfer(theirs);
    EXPECT_EQ(theirs.Version, 2);
    TTransfer mine = read;
    ExpectRefusedUnchanged<ETransferConflictError>(
        [&] { Repo->SaveTransfer(mine); },
        QStringLiteral("Przelew 500,00 PLN - Jan Kowalski zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz "
                       "przelew ponownie."));
    // A change of state counts as a change of the row.
    Service->Approve(read.Id);
    EXPECT_EQ(Stored(read.Id).Version, 3);
}

// A payment becomes at most one live transfer, whichever station asks and in
// whatever letter case its key comes; once that transfer is cancelled the
// payment may be made again.
TEST_F(TransferTwoStations, APaymentHasAtMostOneLiveTransfer)
{
    const TTransfer first = Service->CreateFromPayment(CompanyId, SalaryPayment("Pelvo/LP/12"));
    const QString refusal = QStringLiteral("Przelew z tej płatności już istnieje (3\u00A0100,55 PLN - Anna Nowak, w stanie "
                                           "\"roboczy\") - utworzono go w innym oknie lub na innym stanowisku.");
    ExpectRefusedUnchanged<ETransferError>([&] { OtherService->CreateFromPayment(CompanyId, SalaryPayment("Pelvo/LP/12")); },
                                           refusal);
    ExpectRefusedUnchanged<ETransferError>([&] { OtherService->CreateFromPayment(CompanyId, SalaryPayment("pelvo/lp/12")); },
                                           refusal);
    // Approved and exported transfers are live too.
    Service->Approve(first.Id);
    ExpectRefusedUnchanged<ETransferError>([&] { Service->CreateFromPayment(CompanyId, SalaryPayment("Pelvo/LP/12")); },
                                           QString(refusal).replace(QStringLiteral("roboczy"), QStringLiteral("do wysłania")));
    // Another company's transfer with the same key does not count.
    EXPECT_GT(Service->CreateFromPayment(OtherCompanyId, SalaryPayment("Pelvo/LP/12")).Id, 0);

    OtherService->Cancel(first.Id);
    const TTransfer again = Service->CreateFromPayment(CompanyId, SalaryPayment("Pelvo/LP/12"));
    EXPECT_NE(again.Id, first.Id);
    EXPECT_EQ(Service->PaymentKeys(CompanyId), QStringList{QStringLiteral("Pelvo/LP/12")});
}

// The amount due grew after the transfer was approved: both stations see
// the difference, the first to write makes it, and the second finds the
// payment covered and writes nothing.
TEST_F(TransferTwoStations, TheDifferenceOfAPaymentIsMadeOnce)
{
    const TTransfer first = Service->CreateFromPayment(CompanyId, SalaryPayment("Pelvo/LP/12"));
    Service->Approve(first.Id);
    TTransferPaymentRequest more = SalaryPayment("Pelvo/LP/12");
    more.Amount = Pln("3600.55");

    const TTransfer topUp = OtherService->CreateFromPayment(CompanyId, more);
    EXPECT_EQ(Stored(topUp.Id).Amount, Pln("500.00"));
    EXPECT_EQ(Stored(topUp.Id).Title, QStringLiteral("Wynagrodzenie za 09/2026 - LP/9/2026 - dopłata"));
    ExpectRefusedUnchanged<ETransferError>(
        [&] { Service->CreateFromPayment(CompanyId, more); },
        QStringLiteral("Przelewy z tej płatności już istnieją (2 na kwotę 3\u00A0600,55 PLN) - utworzono je w innym oknie "
                       "lub na innym stanowisku."));
    EXPECT_EQ(Service->LivePaymentTotals(CompanyId).value(QStringLiteral("PELVO/LP/12")), Pln("3600.55"));
}

// A checker of the white list that lets the other station change the
// transfer while the export is under way, after the export read it.
class TChangingChecker : public ITransferWhiteListChecker {
public:
    explicit TChangingChecker(std::function<void()> change) : FChange(std::move(change)) {}
    bool HasData(const QDate&) override { return true; }
    TWhiteListCheck Check(const QString& nip, const QString& account, const QDate& day, const QString&) override
    {
        if (FChange)
            std::exchange(FChange, nullptr)();
        TWhiteListCheck c;
        c.Nip = nip;
        c.AccountNumber = account;
        c.FileDate = day;
        c.Outcome = wlrActive;
        c.CheckedAt = QDateTime(day, QTime(8, 0));
        return c;
    }

private:
    std::function<void()> FChange;
};

// The export writes the transfers it read: one changed and approved again by
// the other station in between is not exported with the old amount, and the
// export leaves no file, no record and no state change.
TEST_F(TransferTwoStations, ExportOfATransferChangedMeanwhileWritesNothing)
{
    const TTransfer a = Approved("16000");
    TChangingChecker checker([&] {
        TTransfer theirs = Stored(a.Id);
        theirs.Amount = Pln("16500");
        OtherService->Save(theirs);
        OtherService->Approve(a.Id);
    });
    Service->SetWhiteList(&checker);
    const QString file = Dir.filePath(QStringLiteral("a.pli"));
    const TTransferExportResult r = Service->ExportToFile(CompanyId, {a.Id}, ElixirId, file, true);
    Service->SetWhiteList(nullptr);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.Error, QStringLiteral("16\u00A0500,00 PLN - Jan Kowalski: przelew zmieniono w międzyczasie na innym "
                                      "stanowisku. Odśwież listę przelewów i sprawdź go."));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(Repo->GetExports(CompanyId).isEmpty());
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
    EXPECT_EQ(Stored(a.Id).Amount, Pln("16500"));
}

namespace {

// The refusal of a write from payments whose lock the server did not grant
// tells what happened by the lock's code: only a wait that ran out is
// another user's unfinished work.
TEST(PaymentTransfersLock, RefusalFollowsTheCodeOfTheLock)
{
    const struct {
        int Code;
        const char* Refusal;
    } cases[] = {
        {0, ""},
        {1, ""},
        {-1, "Przelewy z płatności tworzy teraz inny użytkownik i nie skończył w ciągu minuty. Utwórz przelewy "
             "ponownie za chwilę."},
        {-3, "Serwer bazy danych przerwał zapis, bo zderzył się on z zapisem innego użytkownika w tej samej chwili "
             "(zakleszczenie). Nic nie zostało zapisane - utwórz przelewy ponownie."},
        {-999, "Serwer bazy danych odmówił blokady zapisu przelewów z płatności (kod -999). Nic nie zostało zapisane - "
               "utwórz przelewy ponownie, a jeśli błąd się powtórzy, powiadom administratora bazy danych."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(PaymentTransfersLockRefusal(c.Code), QString::fromUtf8(c.Refusal));
    }
}

}  // namespace
