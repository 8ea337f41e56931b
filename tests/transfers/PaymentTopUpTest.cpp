// A payment whose amount grew after its transfers were made (and perhaps
// sent to the bank) gets a top-up of the difference, once; transfers made
// from payments are added up by payment key.
#include "TransferTestDatabase.h"

namespace {

class PaymentTopUp : public TTransferDatabaseTest {
protected:
    TTransferPaymentRequest Payment(const QString& key, const char* amount, const QString& title, bool tax = false) const
    {
        TTransferPaymentRequest p;
        p.Key = key;
        p.Amount = Pln(amount);
        p.Title = title;
        p.DueDate = QDate(2026, 4, 20);
        if (tax) {
            p.IsTax = true;
            p.RecipientName = QStringLiteral("URZĄD SKARBOWY");
            p.TaxNip = QStringLiteral("526-025-02-74");
            p.TaxPeriod = QStringLiteral("26M03");
            p.TaxForm = QStringLiteral("PIT-4R");
        } else {
            p.RecipientName = QStringLiteral("Anna Żak");
            p.Account = RecipientAccountX;
        }
        return p;
    }

    // The transfer made of the payment, approved and written to a bank file.
    TTransfer Exported(const TTransferPaymentRequest& payment)
    {
        const TTransfer t = Service->CreateFromPayment(CompanyId, payment);
        Service->Approve(t.Id);
        const TTransferExportResult r =
            Service->ExportToFile(CompanyId, {t.Id}, ElixirId, Dir.filePath(QStringLiteral("%1.pli").arg(t.Id)), true);
        EXPECT_TRUE(r.Succeeded()) << r.Summary().toStdString();
        return Stored(t.Id);
    }
};

}  // namespace

// The top-up is the difference, to the same recipient, under the payment's
// key, with the payment's title marked as a top-up and kept within the
// bank's 140 characters (a tax transfer's fields count); a cancelled
// transfer covers nothing, so the payment is made whole again.
TEST_F(PaymentTopUp, TheDifferenceIsMadeUnderThePaymentsKey)
{
    const QString longTitle = QStringLiteral("Wpłaty PPK - wynagrodzenia wypłacone 03/2026 (pracownicy 1 234,56 zł, pracodawca "
                                             "987,65 zł) - instytucja finansowa z bardzo długą nazwą");
    struct TCase {
        const char* Name;
        TTransferPaymentRequest Payment;
        const char* Sent;
        bool CancelSent;
        const char* Made;
        QString FullTitle;
    };
    const TCase cases[] = {
        {"a salary exported before a bonus", Payment(QStringLiteral("Pelvo/LP/31"), "8305.30",
                                                     QStringLiteral("Wynagrodzenie za 03/2026 - LP/3/2026")),
         "3875.24", false, "4430.06", QStringLiteral("Wynagrodzenie za 03/2026 - LP/3/2026 - dopłata")},
        {"a tax advance", Payment(QStringLiteral("Pelvo/PIT-4R/2026-04"), "5250.00", QStringLiteral("Zaliczki PIT 04/2026"), true),
         "4576.00", false, "674.00", QStringLiteral("/TI/N5260250274/OKR/26M03/SFP/PIT-4R/TXT/Zaliczki PIT 04/2026 - dopłata")},
        {"a title that would pass 140 characters", Payment(QStringLiteral("Pelvo/PPK/2026-04"), "2300.00", longTitle),
         "2222.21", false, "77.79", longTitle.left(130).trimmed() + QStringLiteral(" - dopłata")},
        {"a sent transfer cancelled", Payment(QStringLiteral("Pelvo/LP/32"), "8305.30", QStringLiteral("Wynagrodzenie")),
         "3875.24", true, "8305.30", QStringLiteral("Wynagrodzenie")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTransferPaymentRequest first = c.Payment;
        first.Amount = Pln(c.Sent);
        const TTransfer sent = Exported(first);
        if (c.CancelSent)
            Service->Cancel(sent.Id);

        const TTransfer made = Stored(Service->CreateFromPayment(CompanyId, c.Payment).Id);
        EXPECT_NE(made.Id, sent.Id);
        EXPECT_EQ(made.Status, tsDraft);
        EXPECT_EQ(made.Amount, Pln(c.Made));
        EXPECT_EQ(made.FullTitle(), c.FullTitle);
        EXPECT_LE(made.FullTitle().size(), 140);
        EXPECT_EQ(made.Kind, sent.Kind);
        EXPECT_EQ(made.RecipientAccount, sent.RecipientAccount);
        EXPECT_EQ(made.Notes, c.Payment.Key);
        EXPECT_EQ(made.ExecutionDate, QDate(2026, 10, 14));  // the due day has passed: today
        EXPECT_EQ(Service->LivePaymentTotals(CompanyId).value(c.Payment.Key.toUpper()), c.Payment.Amount);
    }
}

// What the transfers made of payments hold: every live one by its key, and
// those on their way to the bank (approved or exported) for the keys asked,
// whatever the letter case; drafts, cancelled ones, another company's and
// transfers typed by hand do not count as sent.
TEST_F(PaymentTopUp, TransfersOfPaymentsAreAddedUpByKey)
{
    const TTransfer exported = Exported(Payment(QStringLiteral("Pelvo/LP/1"), "1000.10", QStringLiteral("Wynagrodzenie")));
    const TTransfer approved = Service->CreateFromPayment(CompanyId, Payment(QStringLiteral("Pelvo/ZUS/2026-04"), "2000.20",
                                                                             QStringLiteral("Składki ZUS za 04/2026")));
    Service->Approve(approved.Id);
    Service->CreateFromPayment(CompanyId, Payment(QStringLiteral("Pelvo/PIT-4R/2026-04"), "300.30",
                                                  QStringLiteral("Zaliczki PIT 04/2026"), true));
    const TTransfer cancelled = Service->CreateFromPayment(CompanyId, Payment(QStringLiteral("Pelvo/LP/2"), "400.40",
                                                                              QStringLiteral("Wynagrodzenie")));
    Service->Cancel(cancelled.Id);
    TTransfer other = Service->NewTransfer(OtherCompanyId);
    other.RecipientName = QStringLiteral("Anna Żak");
    other.RecipientAccount = RecipientAccountX;
    other.Amount = Pln("500.50");
    other.Title = QStringLiteral("Wynagrodzenie");
    other.Notes = QStringLiteral("Pelvo/LP/1");
    Service->Save(other);
    Service->Approve(other.Id);
    TTransfer byHand = Saved("600.60");
    byHand.Notes = QStringLiteral("zaliczka");
    Service->Save(byHand);

    const QHash<QString, Currency> live = Service->LivePaymentTotals(CompanyId);
    EXPECT_EQ(live, (QHash<QString, Currency>{{QStringLiteral("PELVO/LP/1"), Pln("1000.10")},
                                              {QStringLiteral("PELVO/ZUS/2026-04"), Pln("2000.20")},
                                              {QStringLiteral("PELVO/PIT-4R/2026-04"), Pln("300.30")}}));
    const TTransfersCount sent =
        Service->SentPaymentTransfers(CompanyId, {QStringLiteral("pelvo/lp/1"), QStringLiteral("Pelvo/ZUS/2026-04"),
                                                  QStringLiteral("Pelvo/PIT-4R/2026-04"), QStringLiteral("Pelvo/LP/2")});
    EXPECT_EQ(sent.Count, 2);
    EXPECT_EQ(sent.Total, Pln("3000.30"));
    EXPECT_EQ(Service->SentPaymentTransfers(CompanyId, {}).Count, 0);
    EXPECT_EQ(Service->SentPaymentTransfers(OtherCompanyId, {QStringLiteral("Pelvo/LP/1")}).Total, Pln("500.50"));
}
