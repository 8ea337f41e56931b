// The payer settings dialog over a real SQLite file.
#include "ContractsWindowsTestSupport.h"

namespace {

// Drives the payer settings dialog and checks what it shows, what it refuses and what reaches the
// database. Each test builds its dialog through one helper, changes the controls as a clerk would
// and calls Save, then reads the result from the status line, the focus, the stored settings or a
// snapshot. A dialog opened later over the same repository shows what an earlier one saved.
class PayerSettingsWindow : public TContractsWindowTest {
protected:
    // The list of tax offices has a single entry, so index 0 picks it. The date sets the month
    // used in the pay day example, here March 2025.
    std::unique_ptr<TfrmContractPayerSettings> Dialog(const TCivilContractAccess& access)
    {
        return std::make_unique<TfrmContractPayerSettings>(
            nullptr, Repo.get(), Company, access, QStringList{QStringLiteral("1435 - Urząd Skarbowy Warszawa-Mokotów")},
            QDate(2025, 3, 15));
    }
};

TEST_F(PayerSettingsWindow, ShowsTheCompanyAndTheExampleOfThePayDay)
{
    auto d = Dialog(Access);
    EXPECT_EQ(d->PayDayCombo()->currentText(), QStringLiteral("ostatni dzień miesiąca"));
    EXPECT_TRUE(d->CompanyLabel()->text().endsWith(
        QStringLiteral("REGON brak\nPłatnik inny niż osoba fizyczna (nazwa firmy w dokumentach)")));
    EXPECT_EQ(d->ExampleLabel()->text(), QStringLiteral("Termin: ostatni dzień miesiąca. Lista płac za marzec 2025 - "
                                                        "wypłata %1.")
                                             .arg(DateText(QDate(2025, 3, 31))));
    // The index equals the day of the month. Day 10 with the next month ticked moves the pay day
    // of the March payroll to 10 April.
    d->PayDayCombo()->setCurrentIndex(10);
    d->NextMonthCheck()->setChecked(true);
    EXPECT_EQ(d->ExampleLabel()->text(), QStringLiteral("Termin: 10. dzień następnego miesiąca. Lista płac za marzec 2025 "
                                                        "- wypłata %1.")
                                             .arg(DateText(QDate(2025, 4, 10))));
}

TEST_F(PayerSettingsWindow, SavesWhatIsValidAndRefusesTheRestWithTheFieldFocused)
{
    auto d = Dialog(Access);
    ShowActive(d.get());
    const QString before = Snapshot();
    // The 15th of the next month is past the latest day allowed, the 10th, so Save refuses and
    // returns the focus to the pay day.
    d->PayDayCombo()->setCurrentIndex(15);
    d->NextMonthCheck()->setChecked(true);
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->StatusText(), QStringLiteral("Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego "
                                              "miesiąca (Kodeks pracy, art. 85 § 2)."));
    EXPECT_EQ(QApplication::focusWidget(), d->PayDayCombo());
    // The pay day is put right along with this, so the second refusal can come only from the
    // PESEL.
    d->PeselEdit()->setText(QStringLiteral("12345678901"));
    d->PayDayCombo()->setCurrentIndex(10);
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->StatusText(), QStringLiteral("PESEL właściciela jest niepoprawny."));
    EXPECT_EQ(QApplication::focusWidget(), d->PeselEdit());
    // Neither refused Save may write anything, not even the fields that were valid.
    EXPECT_EQ(Snapshot(), before);

    d->PeselEdit()->clear();
    d->TaxOfficeCombo()->setCurrentIndex(0);
    // The account is typed with a leading space and in groups; it must be stored as 26 digits
    // without spaces.
    d->ZusAccountEdit()->setText(QStringLiteral(" ") + QStringLiteral("78 1010 1023 0000 2613 9520 0000"));
    d->BenefitsCombo()->setCurrentIndex(2);
    ASSERT_TRUE(d->Save()) << d->StatusText().toStdString();
    const TContractPayerSettings stored = Repo->GetPayerSettings(CompanyId);
    // Only the code before the dash is stored, not the name of the office.
    EXPECT_EQ(stored.TaxOfficeCode, QStringLiteral("1435"));
    EXPECT_EQ(stored.ZusAccount, QStringLiteral("78101010230000261395200000"));
    EXPECT_EQ(stored.PayDay, 10);
    EXPECT_TRUE(stored.PayNextMonth);
    EXPECT_EQ(stored.BenefitsPayer, TBenefitsPayer::bpZus);
}

TEST_F(PayerSettingsWindow, DefaultsFillOnlyBlankFields)
{
    const QString pesel = TestPesel(QDate(1970, 1, 1), 1230);
    auto d = Dialog(Access);
    // The values are the PESEL, the tax office code and the name of their source. The code is
    // empty here, so the status line mentions only the PESEL.
    d->ApplyDefaults({pesel, QString(), QStringLiteral("Merolt")});
    EXPECT_EQ(d->PeselEdit()->text(), pesel);
    EXPECT_EQ(d->StatusText(), QStringLiteral("Podpowiedź z danych Merolt: PESEL - sprawdź i zapisz."));
    auto filled = Dialog(Access);
    // A single digit is no valid PESEL, but the field is not blank, so the default must leave it
    // alone. With nothing filled in, the status line stays empty as well.
    filled->PeselEdit()->setText(QStringLiteral("1"));
    filled->ApplyDefaults({pesel, QString(), QStringLiteral("Merolt")});
    EXPECT_EQ(filled->PeselEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(filled->StatusText().isEmpty());

    auto readOnly = Dialog(ReadOnly);
    EXPECT_EQ(readOnly->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów albo deklaracji płatnika."));
    // The field is blank and a value is offered, yet without the right to change settings nothing
    // is filled in.
    readOnly->ApplyDefaults({pesel, QStringLiteral("1435"), QStringLiteral("Merolt")});
    EXPECT_TRUE(readOnly->PeselEdit()->text().isEmpty());
    EXPECT_FALSE(readOnly->Save());
}

}  // namespace

namespace {

// The payer's kind: the proposal from the company's names is shown with a
// hint until the clerk saves; what the clerk chooses is stored and shown
// again without the hint.
TEST_F(PayerSettingsWindow, PayerKindIsProposedFromTheNamesThenConfirmedByTheClerk)
{
    // The name is changed both in the table and in the record handed to the dialog, so the
    // proposal does not depend on which of them is read.
    Db->ExecSQL(QStringLiteral("UPDATE firma SET nazwa = 'Szkoła Podstawowa nr 5' WHERE id = :id"),
                {{QStringLiteral("id"), CompanyId}});
    Company.Name = QStringLiteral("Szkoła Podstawowa nr 5");
    auto d = Dialog(Access);
    ASSERT_EQ(d->PayerKindCombo()->count(), 3);
    EXPECT_EQ(d->PayerKindCombo()->itemText(0),
              QStringLiteral("jednostka budżetowa lub samorządowy zakład budżetowy — do 5. dnia"));
    EXPECT_EQ(d->PayerKindCombo()->itemText(1), QStringLiteral("płatnik z osobowością prawną — do 15. dnia"));
    EXPECT_EQ(d->PayerKindCombo()->itemText(2),
              QStringLiteral("pozostali płatnicy (osoba fizyczna, spółka cywilna, jawna, partnerska, komandytowa) — do "
                             "20. dnia"));
    EXPECT_EQ(d->PayerKindCombo()->currentIndex(), 0);
    // The dialog is not shown in this test, so isVisible would be false in any case; isHidden
    // tells whether the hint itself was hidden.
    EXPECT_FALSE(d->PayerKindHint()->isHidden());
    EXPECT_TRUE(d->PayerKindCombo()->isEnabled());

    // Chooses another kind than the proposed one, so the stored value cannot be mistaken for the
    // proposal.
    d->PayerKindCombo()->setCurrentIndex(1);
    ASSERT_TRUE(d->Save()) << d->StatusText().toStdString();
    EXPECT_TRUE(d->PayerKindHint()->isHidden());
    EXPECT_EQ(Repo->GetPayerSettings(CompanyId).PayerKind, TZusPayerKind::zpkLegalPerson);

    // The school's name would still suggest entry 0; a new dialog showing entry 1 proves that the
    // saved choice takes precedence over the proposal.
    auto again = Dialog(Access);
    EXPECT_EQ(again->PayerKindCombo()->currentIndex(), 1);
    EXPECT_TRUE(again->PayerKindHint()->isHidden());
}

}  // namespace
