// Storing an accepted sending: the reference number survives a failed insert.

#include "declarations/uPayerSending.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/CompanyTestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opens a company database in a temporary folder and prepares one accepted sending. The history
// table is left out on purpose: one test creates it and stores the row, the other relies on its
// absence.
class PayerSending : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenCompanyTestDatabase(Db, Dir, QStringLiteral("s.db"), QStringLiteral("A"), QStringLiteral("5260250274"));
        // A failed ASSERT in the helper returns only from the helper, so SetUp has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        Send.CompanyId = 1;
        Send.Document = QStringLiteral("PIT-4R");
        Send.Year = 2026;
        Send.Environment = QStringLiteral("TEST");
        Send.ReferenceId = QStringLiteral("8f3a9c0d1e2b4a5f");
        Send.Status = 301;
        Send.SentAt = QDateTime(QDate(2027, 1, 10), QTime(10, 0));
    }
    // Declared before Db and so destroyed after it: the database is gone before its folder is
    // removed.
    QTemporaryDir Dir;
    TdmDatabase Db;
    TPayerSend Send;
};

TEST_F(PayerSending, StoredRowKeepsTheReferenceNumber)
{
    TPayerSendRepository repository(&Db);
    repository.CreateSchema();
    StoreAcceptedSend(repository, Send);
    // StoreAcceptedSend writes the new row's number back into Send, and FindSend needs it.
    ASSERT_GT(Send.Id, 0);
    TPayerSend read;
    ASSERT_TRUE(repository.FindSend(Send.Id, read));
    EXPECT_EQ(read.ReferenceId, Send.ReferenceId);
}

TEST_F(PayerSending, FailedInsertNamesTheReferenceNumber)
{
    TPayerSendRepository repository(&Db);  // no history table: every insert fails
    try {
        StoreAcceptedSend(repository, Send);
        FAIL() << "expected EPayerSendError";
    } catch (const EPayerSendError& e) {
        // No row was stored, so the message is the only place left that carries the reference
        // number.
        EXPECT_TRUE(e.message().contains(QStringLiteral("numer referencyjny 8f3a9c0d1e2b4a5f"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Dokument PIT-4R za 2026 został przyjęty")));
    }
}

}  // namespace
