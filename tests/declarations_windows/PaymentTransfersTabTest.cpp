// The payments tab compares each payment with what its transfers hold: what
// they lack is still to pay and is made as a top-up, what they hold beyond
// it is shown.
#include "PayerDeclarationsTestSupport.h"

#include "ui/uAppGridView.h"

#include <QLabel>
#include <QPushButton>

// The fake host shares one map, stored, between PaymentTotals and CreatePayment, so the states
// seen after creation come from the totals that the creation itself changed. Each row carries its
// expected state before and after.
TEST_F(PayerDeclarationsForm, PaymentsAreComparedWithWhatTheirTransfersHold)
{
    auto form = Make();
    const QString noAccount = QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa.");
    struct TRow {
        const char* Key;
        const char* Due;
        const char* Sent;  // empty: no transfer
        QString Problem;
        QString State;
        QString StateAfter;  // after "Utwórz przelewy robocze"
    };
    // LP/3 lacks 300 - 120.50 = 179.50, and LP/4 holds 1450 - 400 = 1050 too much. LP/5 lacks 400,
    // but its problem text takes the place of the top-up state and keeps it from being made.
    const TRow rows[] = {
        {"Pelvo/LP/1", "100", "", {}, QStringLiteral("do utworzenia"), QStringLiteral("przelew utworzony")},
        {"Pelvo/LP/2", "200", "200", {}, QStringLiteral("przelew utworzony"), QStringLiteral("przelew utworzony")},
        {"Pelvo/LP/3", "300", "120.50", {}, QStringLiteral("do dopłaty 179,50 zł (przelewy: 120,50 zł)"),
         QStringLiteral("przelew utworzony")},
        {"Pelvo/LP/4", "400", "1450", {},
         QStringLiteral("przelewy przekraczają należność o 1\u00A0050,00 zł (razem 1\u00A0450,00 zł)"),
         QStringLiteral("przelewy przekraczają należność o 1\u00A0050,00 zł (razem 1\u00A0450,00 zł)")},
        {"Pelvo/LP/5", "500", "100", noAccount, noAccount, noAccount},
    };
    TPayerPaymentArray payments;
    TPayerPaymentTotals stored;
    // Totals are keyed in upper case while the payments keep their mixed-case keys. An empty Sent
    // leaves the key out of the map instead of storing a zero.
    for (const TRow& r : rows) {
        payments << Payment(r.Key, r.Due, r.Problem);
        if (*r.Sent)
            stored.insert(QString::fromLatin1(r.Key).toUpper(), M(r.Sent));
    }
    form->ReadPayments = [&](int, int, const TPayerOwnerZus&) { return payments; };
    form->PaymentKeys = [] { return QStringList(); };  // the amounts decide, not the keys
    form->PaymentTotals = [&] { return stored; };
    QStringList made;
    // Amount must be the whole sum due, not the top-up: LP/3 goes from 120.50 to 300, which is
    // what turns its state into "przelew utworzony".
    form->CreatePayment = [&](const TPayerPayment& p) {
        made << p.Key;
        stored[p.Key.toUpper()] = p.Amount;  // the host makes what the transfers lack
    };
    form->LoadPayments();
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(GetGridValue(form->PaymentView(), i, 7).toString(), rows[i].State) << rows[i].Key;
    // The total counts all five rows, 100 + 200 + 300 + 400 + 500 = 1500, while only LP/1 and LP/3
    // are to be made.
    EXPECT_EQ(form->PaymentSummary()->text(),
              QStringLiteral("Płatności: 5 na 1\u00A0500,00 zł; do utworzenia przelewów roboczych: 2. Przelewy eksportuje się do "
                             "banku w oknie „Przelewy”."));
    EXPECT_TRUE(form->PaymentButton()->isEnabled());

    EXPECT_EQ(form->CreatePayments(), 2);
    EXPECT_EQ(made, (QStringList{QStringLiteral("Pelvo/LP/1"), QStringLiteral("Pelvo/LP/3")}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono przelewy robocze: 2, w tym dopłaty: 1."));
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(GetGridValue(form->PaymentView(), i, 7).toString(), rows[i].StateAfter) << rows[i].Key;
    // The totals now cover both payments made, and the overpaid row and the one without an account
    // never count, so a second run must not make a duplicate.
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
    EXPECT_EQ(form->CreatePayments(), 0);
    EXPECT_EQ(made.size(), 2);
}
