/*
 * Exercises the transfer editor and the recipient picker, from text typed into fields to the
 * transfer stored in the database. The editor gets a transfer from the service, adapts its layout
 * to the kind and state, and on Save either shows the reason for refusal or writes the record,
 * which the tests read back with Stored. The recipient picker is passed in as a function, so a
 * lambda can answer for the dialog. Amount parsing and the picker's search need no database and
 * use plain TEST.
 */
#include "TransferWindowsTestSupport.h"

#include <QLabel>

using TransferEditor = TTransferDatabaseTest;

TEST(TransferEditorAmount, ParsingAndText)
{
    struct Row {
        const char* Text;
        bool Ok;
        const char* Amount;
    };
    // A comma or a dot may separate decimals, with at most two digits after it, so "6.500" and
    // "0,125" are refused and never read as thousands or rounded. Both signs in one number are
    // refused as well. The last two rows stand on either side of the upper limit,
    // 9999999999999.99.
    for (const Row& r : {Row{"1 234,56", true, "1234.56"}, Row{"1234.56", true, "1234.56"},
                         Row{"1.234,56", false, "0"}, Row{"", false, "0"}, Row{"abc", false, "0"},
                         Row{"0,125", false, "0"}, Row{"6.500", false, "0"}, Row{"6.50", true, "6.5"},
                         Row{",5", true, "0.5"},
                         Row{"10000000000000", false, "0"}, Row{"9999999999999.99", true, "9999999999999.99"}}) {
        // Starts at 5 so that a failed parse is seen to set the amount to zero; with a zero start,
        // an untouched value would look the same.
        Currency amount = Pln("5");
        EXPECT_EQ(TfrmTransfer::TryParseAmount(QString::fromUtf8(r.Text), amount), r.Ok) << r.Text;
        EXPECT_EQ(amount, Pln(r.Amount)) << r.Text;
    }
    Currency nbsp;
    // The escape ends after 00A0, so the text is 1, a no-break space and 000. Amounts pasted with
    // such grouping are read like those with an ordinary space.
    EXPECT_TRUE(TfrmTransfer::TryParseAmount(QStringLiteral("1\u00A0000"), nbsp));
    EXPECT_EQ(nbsp, Pln("1000"));
    EXPECT_EQ(TfrmTransfer::FormatAmountText(Pln("1234.5")), QStringLiteral("1234,50"));
    // Zero is shown as an empty field, and empty text does not parse, so a new transfer cannot be
    // saved until an amount is typed.
    EXPECT_EQ(TfrmTransfer::FormatAmountText(Currency()), QString());
}

TEST_F(TransferEditor, KindChangesTheLayoutAndTheBankTitle)
{
    TfrmTransfer w;
    w.Initialize(Service.get(), Service->NewTransfer(CompanyId), false, nullptr);
    EXPECT_EQ(w.AccountCombo()->currentIndex(), 0);
    // The window is never shown in this test, so isVisible would be false throughout; isVisibleTo
    // tells whether the control would appear with its window. The button is hidden because no
    // picker function was given.
    EXPECT_FALSE(w.SelectRecipientButton()->isVisibleTo(&w));
    EXPECT_TRUE(w.WhiteListGroup()->isVisibleTo(&w));
    EXPECT_FALSE(w.TaxGroup()->isVisibleTo(&w));
    // The enum value serves as the combo index, so the order of the entries has to follow the
    // order of the transfer kinds.
    w.KindCombo()->setCurrentIndex(tkTax);
    EXPECT_TRUE(w.TaxGroup()->isVisibleTo(&w));
    EXPECT_FALSE(w.WhiteListGroup()->isVisibleTo(&w));
    EXPECT_FALSE(w.SplitGroup()->isVisibleTo(&w));
    EXPECT_EQ(LayoutItemOf(w.TitleEdit())->Caption(), QStringLiteral("Opis (TXT):"));
    w.TaxIdEdit()->setText(QStringLiteral("5260250274"));
    w.TaxPeriodEdit()->setText(QStringLiteral("26M10"));
    w.TaxFormEdit()->setText(QStringLiteral("VAT-7"));
    // The counter covers the assembled title with its tags: 4 + 11 + 5 + 5 + 5 + 5 = 35
    // characters, where the N before the NIP makes the 11.
    EXPECT_EQ(S(w.FullTitleText()), "Tytuł dla banku (35/140): /TI/N5260250274/OKR/26M10/SFP/VAT-7");

    w.NameEdit()->setText(QStringLiteral("Urząd Skarbowy"));
    w.AccountEdit()->setText(RecipientAccountX);
    w.AmountEdit()->setText(QStringLiteral("100"));
    // The typed description fits its field, the structured title does not.
    w.TitleEdit()->setText(QString(110, u'a'));
    // 35 characters of tax fields, 110 of description and 5 for the /TXT/ tag make 150, over the
    // limit of 140. Save checks this assembled length, not just the typed field.
    EXPECT_TRUE(w.FullTitleText().startsWith(QStringLiteral("Tytuł dla banku (150/140)"))) << S(w.FullTitleText());
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(S(w.StatusText()),
              "Tytuł przelewu (razem z polami komunikatu) może mieć najwyżej 140 znaków - skróć opis.");
}

TEST_F(TransferEditor, SaveValidatesFocusesAndStores)
{
    TfrmTransfer w;
    w.show();
    w.Initialize(Service.get(), Service->NewTransfer(CompanyId), false, nullptr);
    w.AmountEdit()->setText(QStringLiteral("1.234,56"));
    // The recipient's name is empty too, but the amount is reported first; one message is shown at
    // a time, and the name's turn comes after the amount is corrected.
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(S(w.StatusText()), "Podaj kwotę przelewu, np. 1234,56.");
    // Exactly 15 000 is still below the duty to check the white list; one grosz more, tried next,
    // changes the hint.
    w.AmountEdit()->setText(QStringLiteral("15 000,00"));
    EXPECT_EQ(S(w.WhiteListText()), "Nie dotyczy - przelew do 15 000 zł lub podatkowy.");
    w.AmountEdit()->setText(QStringLiteral("15000,01"));
    EXPECT_EQ(S(w.WhiteListText()),
              "Kwota powyżej 15 000 zł - sprawdź rachunek odbiorcy na białej liście w dniu zlecenia.");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(S(w.StatusText()), "Podaj nazwę odbiorcy.");
    // Keyboard focus exists only in the active window, and a test run may not get its window
    // activated, so focus is required only when it is.
    EXPECT_TRUE(w.NameEdit()->hasFocus() || !w.isActiveWindow());
    w.NameEdit()->setText(QStringLiteral("Odbiorca"));
    w.AccountEdit()->setText(QStringLiteral("PL10 1050 0099 7603 1234 5678 9123"));
    w.TitleEdit()->setText(QStringLiteral("Zapłata"));
    ASSERT_TRUE(w.Save()) << S(w.StatusText());
    // The status groups thousands with a no-break space, which a literal with an ordinary space
    // would not match.
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Zapisano przelew: 15\u00A0000,01 PLN - Odbiorca")));
    const TTransfer s = Stored(w.Transfer().Id);
    EXPECT_EQ(s.RecipientAccount, RecipientAccountX);
    EXPECT_EQ(s.Amount, Pln("15000.01"));
}

TEST_F(TransferEditor, InactiveAccountShownButRefused)
{
    // Approved while its account is still active; the account is switched off afterwards, so the
    // transfer comes to refer to an inactive one.
    TTransfer t = Approved();
    const qint32 second = AddAccount(CompanyId, SampleAccountNumber(QStringLiteral("10500099"), QStringLiteral("7603123456789124")),
                                     QStringLiteral("PLN"), false, QStringLiteral("Drugi"));
    TCompanyBankAccount a;
    ASSERT_TRUE(Repo->FindAccount(AccountId, a));
    a.Active = false;
    Repo->SaveAccount(a);
    TfrmTransfer w;
    w.Initialize(Service.get(), Stored(t.Id), false, nullptr);
    ASSERT_EQ(w.AccountCombo()->count(), 2);
    // The inactive account stays in the list because this transfer uses it. Showing it marked
    // keeps the editor from silently moving the transfer to another account.
    EXPECT_TRUE(w.AccountCombo()->currentText().endsWith(QStringLiteral(" - nieaktywny")));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(S(w.StatusText()),
              "Nie zapisano przelewu: Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew.");
    // Picks whichever of the two entries is not current, without relying on their order.
    w.AccountCombo()->setCurrentIndex(w.AccountCombo()->currentIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(w.Save()) << S(w.StatusText());
    EXPECT_EQ(Stored(t.Id).CompanyAccountId, second);
    EXPECT_EQ(Stored(t.Id).Status, tsDraft);  // a saved change withdraws the approval
}

TEST_F(TransferEditor, ExportedTransferIsReadOnly)
{
    const TTransfer t = Approved();
    // Exporting changes the stored state, not the local t, which is why the editor below is opened
    // with the record read again.
    ASSERT_TRUE(Service->ExportToFile(CompanyId, {t.Id}, ElixirId, Dir.filePath(QStringLiteral("e.pli")), true).Succeeded());
    TfrmTransfer w;
    // A picker is supplied so that the disabled recipient button below is due to the read-only
    // state and not to a missing function.
    w.Initialize(Service.get(), Stored(t.Id), false, [](TTransferRecipient&) { return true; });
    EXPECT_TRUE(w.ReadOnly());
    EXPECT_FALSE(w.SaveButton()->isEnabled());
    EXPECT_FALSE(w.AmountEdit()->isEnabled());
    EXPECT_FALSE(w.SelectRecipientButton()->isEnabled());
    EXPECT_EQ(S(w.StatusText()), "Przelew w stanie \"wyeksportowany\" - tylko podgląd.");
    // Save refuses by itself, not only through its disabled button.
    EXPECT_FALSE(w.Save());
}

TEST_F(TransferEditor, RecipientFromThePicker)
{
    TTransferRecipient pick;
    pick.ContractorId = 9;
    pick.Name = QStringLiteral("Żółw Zenon");
    pick.Address1 = QStringLiteral("ul. Wolna 1");
    pick.AccountNumber = QStringLiteral("10 1050 0099 7603 1234 5678 9123");
    TfrmTransfer w;
    w.Initialize(Service.get(), Service->NewTransfer(CompanyId), false, [&](TTransferRecipient& r) {
        r = pick;
        return true;
    });
    EXPECT_TRUE(w.SelectRecipientButton()->isVisibleTo(&w));
    ASSERT_TRUE(w.SelectRecipient());
    EXPECT_EQ(w.NameEdit()->text(), pick.Name);
    EXPECT_EQ(w.AccountEdit()->text(), FormatAccountNumber(RecipientAccountX));
    EXPECT_EQ(S(w.StatusText()), "Wybrano odbiorcę: Żółw Zenon.");
    // The contractor's id has no field in this test's checks of the window, so it is read from the
    // assembled transfer: it must survive the trip from the picker.
    EXPECT_EQ(w.GetTransfer().ContractorId, 9);
}

TEST(RecipientPicker, SearchByNameNipAndAccount)
{
    TTransferRecipients list;
    TTransferRecipient a;
    a.Name = QStringLiteral("Żółw Zenon");
    a.Nip = QStringLiteral("5260250274");
    a.AccountNumber = QStringLiteral("10105000997603123456789123");
    a.Address2 = QStringLiteral("00-001 Warszawa");
    TTransferRecipient b;
    b.Name = QStringLiteral("Anna Nowak");
    b.AccountNumber = QStringLiteral("61109010140000071219812874");
    list << a << b;
    TfrmTransferRecipientSelect w;
    w.Initialize(list);
    EXPECT_EQ(w.Shown().size(), 2);
    EXPECT_EQ(S(w.StatusText()), "Kontrahentów z rachunkami: 2 z 2.");
    // Matches "Żółw" without case or Polish marks. The ł has no Unicode decomposition, so
    // stripping combining marks alone would not turn it into l.
    w.SearchEdit()->setText(QStringLiteral("zolw"));
    ASSERT_EQ(w.Shown().size(), 1);
    EXPECT_EQ(w.Shown().first().Name, a.Name);
    // Separators are ignored: the digits 52602502 begin the first NIP.
    w.SetFilter(QStringLiteral("526-025 02"));
    ASSERT_EQ(w.Shown().size(), 1);
    // Found inside the second account, across the border of its printed groups 0712 and 1981.
    w.SetFilter(QStringLiteral("0712198"));
    ASSERT_EQ(w.Shown().size(), 1);
    EXPECT_EQ(w.Shown().first().Name, b.Name);
    ASSERT_TRUE(w.SelectFocused());
    EXPECT_EQ(w.Selected().Name, b.Name);
    w.SetFilter(QStringLiteral("nikt"));
    EXPECT_FALSE(w.SelectFocused());
    EXPECT_EQ(S(w.StatusText()), "Zaznacz kontrahenta na liście.");
    // The filter left no rows, and reading a cell of a missing row gives an empty value.
    EXPECT_EQ(GetGridValue(w.View(), 0, 3).toString(), QString());
}
