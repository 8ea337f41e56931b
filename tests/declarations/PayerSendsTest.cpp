/*
 * Tests the stored history of sent declarations and the meaning of their status codes. The fixture
 * opens a temporary company database and creates the table; the first test then adds rows, lists
 * them, updates one and reads it back. The other tests work on records in memory and check the
 * texts shown and the sorting of codes into accepted, rejected, in progress and unknown. The
 * stored record and the gateway's direct result must sort a code alike.
 */
#include "declarations/uPayerSends.h"
#include "declarations/uEDeclarationGateway.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/CompanyTestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PayerSendsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenCompanyTestDatabase(Db, Dir, QStringLiteral("p.db"), QStringLiteral("A"), QStringLiteral("5260250274"));
        if (HasFatalFailure())
            return;
        // Created only after the database is open. As the last member it is destroyed first,
        // before the Db it points to.
        Repo = std::make_unique<TPayerSendRepository>(&Db);
        Repo->CreateSchema();
    }
    // The name, description and sender are longer than their columns (250, 1500 and 120
    // characters), so each row added also tests the cutting to 200, 1000 and 100.
    TPayerSend Send(int year, const QDateTime& at)
    {
        TPayerSend s;
        s.CompanyId = 1;
        s.Document = QStringLiteral("PIT-11");
        s.Year = year;
        s.PersonId = 7;
        s.PersonName = QString(250, u'Ż');
        s.Environment = QStringLiteral("TEST");
        s.ReferenceId = QStringLiteral("REF");
        s.Status = 301;
        s.Description = QString(1500, u'x');
        s.SentAt = at;
        s.CheckedAt = at;
        s.SentBy = QString(120, u'k');
        return s;
    }
    QTemporaryDir Dir;
    TdmDatabase Db;
    std::unique_ptr<TPayerSendRepository> Repo;
};

}  // namespace

TEST_F(PayerSendsTest, RowsAreAddedCutToTheirColumnsAndListedNewestFirst)
{
    const QDateTime at(QDate(2026, 2, 27), QTime(8, 5, 9));
    // a and b share the time and can be ordered only by Id; c is a day older and belongs to
    // another year.
    TPayerSend a = Send(2025, at), b = Send(2025, at), c = Send(2024, at.addDays(-1));
    Repo->Add(a);
    Repo->Add(b);
    Repo->Add(c);
    EXPECT_GT(b.Id, a.Id);
    // Year 0 means no filter by year, while 2024 below finds c alone.
    const TPayerSends all = Repo->GetSends(1, 0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].Id, b.Id);  // the same time: the higher number first
    EXPECT_EQ(all[1].Id, a.Id);
    EXPECT_EQ(Repo->GetSends(1, 2024).size(), 1);
    EXPECT_EQ(all[0].PersonName.size(), 200);
    EXPECT_EQ(all[0].Description.size(), 1000);
    EXPECT_EQ(all[0].SentBy.size(), 100);
    EXPECT_EQ(all[0].SentAt, at);

    Repo->UpdateStatus(a.Id, 200, QStringLiteral("Przyjęty"), QStringLiteral("<UPO/>"), at.addSecs(60));
    TPayerSend found;
    ASSERT_TRUE(Repo->FindSend(a.Id, found));
    EXPECT_EQ(found.Upo, QStringLiteral("<UPO/>"));
    EXPECT_EQ(TPayerSendHelper::StatusText(found), QStringLiteral("przyjęty (UPO) - bramka testowa"));
    EXPECT_FALSE(Repo->FindSend(999, found));
    // found still held row a from the search before, so a failed search has to reset the record.
    EXPECT_EQ(found.Id, 0);

    // Writes a value the program's flag does not have; 2 must be read as no correction.
    Db.ExecSQL(QStringLiteral("UPDATE platnik_wysylka SET korekta = 2"));
    ASSERT_TRUE(Repo->FindSend(a.Id, found));
    EXPECT_FALSE(found.Correction);
}

TEST_F(PayerSendsTest, StatusTexts)
{
    TPayerSend s;
    s.Status = 301;
    s.Description = QStringLiteral("Dokument zapisany, czeka na weryfikację formalną (kod 301)");
    EXPECT_EQ(TPayerSendHelper::StatusText(s),
              QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO (Dokument zapisany, czeka na weryfikację "
                             "formalną (kod 301))"));
    // Code 0 with no description is not a refusal: the text asks for a check before sending again,
    // since the document may have arrived.
    s.Status = 0;
    s.Description.clear();
    EXPECT_EQ(TPayerSendHelper::StatusText(s), QStringLiteral("stan nieznany – sprawdź stan przed ponowną wysyłką"));
    s.Status = 401;
    s.Description = QStringLiteral("Dokument niezgodny ze schematem XSD (kod 401)");
    EXPECT_EQ(TPayerSendHelper::StatusText(s), QStringLiteral("odrzucony: Dokument niezgodny ze schematem XSD (kod 401)"));
    EXPECT_THROW(TPayerSendRepository(nullptr), EArgumentNullException);
}

// The gateway's group 300-399 is a document still being processed: 300
// ("Brak dokumentu") is asked again later, never shown as refused.
TEST_F(PayerSendsTest, OnlyFinalCodesEndASending)
{
    // A code the program does not know (999, a 5xx) leaves the state unknown:
    // the document may be at the gateway.
    enum TEnd { Accepted, Rejected, InProgress, Unknown };
    // Each code has exactly one end. The edges of the groups are included: 399 is in progress and
    // 400 rejected, 499 rejected and 500 unknown, and 201 is not accepted although 200 is.
    const std::pair<int, TEnd> rows[] = {{0, Unknown},      {100, Rejected},   {101, Rejected},  {102, InProgress},
                                         {200, Accepted},   {300, InProgress}, {301, InProgress}, {302, InProgress},
                                         {303, InProgress}, {399, InProgress}, {400, Rejected},  {411, Rejected},
                                         {499, Rejected},   {500, Unknown},    {999, Unknown},   {201, Unknown},
                                         {EDeclarationStatusUnknown, Unknown}, {EDeclarationStatusBadReceipt, Unknown},
                                         {EDeclarationStatusNoReceiptYet, InProgress}};
    for (const auto& [status, end] : rows) {
        TPayerSend s;
        s.Status = status;
        TEDeclarationResult r;
        r.Status = status;
        EXPECT_EQ(TPayerSendHelper::IsAccepted(s), end == Accepted) << status;
        EXPECT_EQ(TPayerSendHelper::IsRejected(s), end == Rejected) << status;
        EXPECT_EQ(TPayerSendHelper::IsInProgress(s), end == InProgress) << status;
        EXPECT_EQ(r.IsAccepted(), end == Accepted) << status;
        EXPECT_EQ(r.IsRejected(), end == Rejected) << status;
        EXPECT_EQ(r.IsInProgress(), end == InProgress) << status;
        EXPECT_EQ(TPayerSendHelper::IsUnknown(s), end == Unknown) << status;
        // Everything but a rejection counts as open, an accepted sending and an unknown state
        // included.
        EXPECT_EQ(TPayerSendHelper::IsOpen(s), end != Rejected) << status;
    }
    TPayerSend notYet;
    // Code 300 gets a text of its own and its description "Brak dokumentu" is not shown, as it
    // would read like a refusal.
    notYet.Status = 300;
    notYet.Description = QStringLiteral("Brak dokumentu");
    EXPECT_EQ(TPayerSendHelper::StatusText(notYet), QStringLiteral("przyjmowany przez bramkę - dokument jeszcze nie zarejestrowany (kod 300), pobierz stan i UPO za kilka minut"));
}
