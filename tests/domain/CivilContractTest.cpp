/*
 * Pins the rules of the civil contract domain: codes stored for enums, clean-up of persons and
 * contracts, choice of the statement in force, bill totals and payment dates. The tests call
 * static helpers on plain records built in memory, so no database is involved. Normalized returns
 * a cleaned copy and leaves its argument as typed, which several tests rely on when they change
 * the same record and clean it again. Expected amounts are worked out by hand from the fields set
 * just above them.
 */
#include "domain/uCivilContract.h"
#include "domain/uCivilContractAccess.h"
#include "domain/uCivilContractHelpers.h"
#include "tests/common/TestMoney.h"

#include <functional>
#include <gtest/gtest.h>

namespace {


// Runs the callable and returns the message of the Exception it throws. Exceptions not derived
// from that class pass through and fail the test.
template <typename F>
QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    // An empty result means that nothing was thrown, so comparing it with an expected message
    // fails as it should.
    return QString();
}

TEST(CivilContractCodes, StoredCodesRoundTripAndUnknownCodesAreNamed)
{
    EXPECT_EQ(TContractKindHelper::FromCode(2), TContractKind::ckSpecificWork);
    EXPECT_EQ(TContractKindHelper::Code(TContractKind::ckMandate), 1);
    EXPECT_EQ(ErrorOf([] { TContractKindHelper::FromCode(0); }), QStringLiteral("Nieznany rodzaj umowy: 0."));
    EXPECT_EQ(TPersonBusinessHelper::FromCode(0), TPersonBusiness::pbNone);
    EXPECT_EQ(ErrorOf([] { TPersonBusinessHelper::FromCode(3); }),
              QStringLiteral("Nieznany rodzaj działalności wykonawcy: 3."));
    // Unlike the other codes here, an unknown benefits payer does not throw but falls back to
    // bpAuto.
    EXPECT_EQ(TBenefitsPayerHelper::FromCode(-1), TBenefitsPayer::bpAuto);
    EXPECT_EQ(TBenefitsPayerHelper::FromCode(7), TBenefitsPayer::bpAuto);
    EXPECT_EQ(TBenefitsPayerHelper::FromCode(2), TBenefitsPayer::bpZus);

    // std::function lets lambdas of different types share one array.
    struct Unknown { std::function<void()> f; const char* message; };
    const Unknown unknown[] = {
        {[] { TContractPayKindHelper::FromCode(3); }, "Nieznany sposób ustalenia wynagrodzenia: 3."},
        {[] { TContractStatusHelper::FromCode(4); }, "Nieznany stan umowy: 4."},
        {[] { TPensionRightHelper::FromCode(-1); }, "Nieznane prawo do emerytury / renty: -1."},
        {[] { TDisabilityDegreeHelper::FromCode(4); }, "Nieznany stopień niepełnosprawności: 4."},
        {[] { TTaxReliefHelper::FromCode(4); }, "Nieznana ulga w PIT: 4."},
        {[] { TPit2FractionHelper::FromCode(4); }, "Nieznane oświadczenie PIT-2: 4."},
        {[] { TContractBillStatusHelper::FromCode(0); }, "Nieznany stan rachunku: 0."},
        {[] { TContractInsuranceHelper::FromCode(4); }, "Nieznany tytuł ubezpieczeń: 4."},
        {[] { TContractTaxModeHelper::FromCode(0); }, "Nieznany sposób opodatkowania: 0."},
        {[] { TBillReliefHelper::FromCode(5); }, "Nieznana ulga rachunku: 5."},
    };
    for (const Unknown& u : unknown) {
        SCOPED_TRACE(u.message);
        EXPECT_EQ(ErrorOf(u.f).toStdString(), u.message);
    }
    // Every value survives a trip through its stored code.
    for (int i = 0; i < 3; ++i) {
        // The stored code is not the enum's own number: FromCode(0) throws above, yet value 0 must
        // survive the trip, so Code has to map it to something else.
        const auto s = static_cast<TContractTaxMode>(i);
        EXPECT_EQ(TContractTaxModeHelper::FromCode(TContractTaxModeHelper::Code(s)), s);
    }
    for (int i = 0; i < 5; ++i) {
        const auto r = static_cast<TBillRelief>(i);
        EXPECT_EQ(TBillReliefHelper::FromCode(TBillReliefHelper::Code(r)), r);
    }
    EXPECT_EQ(TContractInsuranceHelper::Code(TContractInsurance::ciVoluntary), 3);
    EXPECT_EQ(TContractStatusHelper::Code(TContractStatus::cstCancelled), 3);
}

TEST(CivilContractCodes, CaptionsAndFurtherOperations)
{
    EXPECT_EQ(TContractKindHelper::Caption(TContractKind::ckSpecificWork), QStringLiteral("Umowa o dzieło"));
    // Captions do not throw on a value outside the enum; they fall back to a known caption.
    EXPECT_EQ(TContractKindHelper::Caption(static_cast<TContractKind>(9)), QStringLiteral("Umowa o dzieło"));
    EXPECT_EQ(TBenefitsPayerHelper::Caption(static_cast<TBenefitsPayer>(9)),
              TBenefitsPayerHelper::Caption(TBenefitsPayer::bpAuto));
    EXPECT_EQ(TContractKindHelper::Symbol(TContractKind::ckMandate), QStringLiteral("UZ"));
    EXPECT_EQ(TContractKindHelper::Symbol(TContractKind::ckSpecificWork), QStringLiteral("UD"));
    EXPECT_EQ(TPit2FractionHelper::Divisor(TPit2Fraction::p2TwentyFourth), 24);
    // Zero stands for no PIT-2 reduction, so a caller has to test for it before dividing.
    EXPECT_EQ(TPit2FractionHelper::Divisor(TPit2Fraction::p2None), 0);
    // Social and health insurance are separate questions: ciHealthOnly has health without social,
    // and ciNone has no health.
    EXPECT_FALSE(TContractInsuranceHelper::HasSocial(TContractInsurance::ciHealthOnly));
    EXPECT_TRUE(TContractInsuranceHelper::HasHealth(TContractInsurance::ciHealthOnly));
    EXPECT_TRUE(TContractInsuranceHelper::HasSocial(TContractInsurance::ciVoluntary));
    EXPECT_FALSE(TContractInsuranceHelper::HasHealth(TContractInsurance::ciNone));
    EXPECT_EQ(TContractTaxModeHelper::ShortCaption(TContractTaxMode::ctmLumpSum), QStringLiteral("ryczałt"));
    EXPECT_EQ(BillReliefFor(TTaxRelief::trReturn), TBillRelief::brReturn);
    EXPECT_EQ(BillReliefFor(TTaxRelief::trSenior), TBillRelief::brSenior);
    EXPECT_EQ(BillReliefFor(TTaxRelief::trFamily), TBillRelief::brFamily);
    EXPECT_EQ(BillReliefFor(TTaxRelief::trNone), TBillRelief::brNone);
}

TEST(CivilContractHelpers, PersonCleanUpAndTexts)
{
    TContractPerson p = NewContractPerson(7);
    EXPECT_EQ(p.CompanyId, 7);
    EXPECT_EQ(p.CountryCode, QStringLiteral("PL"));
    EXPECT_TRUE(p.Active);

    p.FirstName = QStringLiteral("  Jan   Maria ");
    p.LastName = QStringLiteral(" Kowalski");
    p.Pesel = QStringLiteral("850 101 123 45");
    p.Nip = QStringLiteral("123-456-32-18");
    p.CountryCode = QStringLiteral(" pl ");
    p.NfzBranch = QStringLiteral(" 07r ");
    p.BankAccount = QStringLiteral(" 61 1090 1014 ");
    p.Street = QStringLiteral("Lipowa");
    p.HouseNumber = QStringLiteral("5");
    p.FlatNumber = QStringLiteral("2");
    p.PostalCode = QStringLiteral(" 00-001 ");
    p.City = QStringLiteral("Warszawa");
    p.Registered.City = QStringLiteral("  Radom  ");
    // Names lose outer and repeated spaces, while the PESEL, NIP and bank account lose their
    // separators altogether. The postal code keeps its dash and loses just the outer spaces.
    const TContractPerson n = TContractPersonHelper::Normalized(p);
    EXPECT_EQ(n.FirstName, QStringLiteral("Jan Maria"));
    EXPECT_EQ(n.Pesel, QStringLiteral("85010112345"));
    EXPECT_EQ(n.Nip, QStringLiteral("1234563218"));
    EXPECT_EQ(n.CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(n.NfzBranch, QStringLiteral("07R"));
    EXPECT_EQ(n.BankAccount, QStringLiteral("6110901014"));
    EXPECT_EQ(n.PostalCode, QStringLiteral("00-001"));
    EXPECT_EQ(n.Registered.City, QStringLiteral("Radom"));
    // No birth date was typed, so it is read from the PESEL: 85 01 01 gives 1 January 1985.
    EXPECT_EQ(n.BirthDate, QDate(1985, 1, 1));
    EXPECT_EQ(TContractPersonHelper::NameFirstLast(n), QStringLiteral("Jan Maria Kowalski"));
    EXPECT_EQ(TContractPersonHelper::NameLastFirst(n), QStringLiteral("Kowalski Jan Maria"));
    EXPECT_EQ(TContractPersonHelper::AddressLine(n), QStringLiteral("Lipowa 5/2, 00-001 Warszawa"));
    EXPECT_TRUE(TContractPersonHelper::IsFemale(n));  // tenth digit 4

    // A typed birth date is kept (validation compares it with the PESEL).
    p.BirthDate = QDate(1985, 1, 2);
    EXPECT_EQ(TContractPersonHelper::Normalized(p).BirthDate, QDate(1985, 1, 2));
    p.CountryCode = QString();
    // An empty country code becomes PL, the same default a new person gets.
    EXPECT_EQ(TContractPersonHelper::Normalized(p).CountryCode, QStringLiteral("PL"));

    TContractPerson town;
    town.PostalCode = QStringLiteral("10115");
    town.City = QStringLiteral("Berlin");
    town.CountryCode = QStringLiteral("DE");
    // A foreign address ends with its country code, which the Polish address above omits. With no
    // street set, the line starts at the postal code.
    EXPECT_EQ(TContractPersonHelper::AddressLine(town), QStringLiteral("10115 Berlin, DE"));
    EXPECT_FALSE(TContractPersonHelper::HasPolishAddress(town));
    town.CountryCode = QStringLiteral("pl");
    EXPECT_TRUE(TContractPersonHelper::HasPolishAddress(town));

    TPersonAddress a;
    a.Commune = QStringLiteral("Gmina");
    a.FlatNumber = QStringLiteral("3");
    // A commune and a flat number alone do not make an address; adding a street does.
    EXPECT_TRUE(TPersonAddressHelper::IsEmpty(a));
    a.Street = QStringLiteral(" x ");
    EXPECT_FALSE(TPersonAddressHelper::IsEmpty(a));
}

TEST(CivilContractHelpers, StatementInForceAndSummary)
{
    TPersonStatements list;
    TPersonStatement s5;
    s5.Id = 5;
    s5.ValidFrom = QDate(2025, 3, 1);
    // Copies the date as well, so these statements tie on ValidFrom and the Id has to decide.
    TPersonStatement s9 = s5;
    s9.Id = 9;
    s9.Student = true;
    TPersonStatement unsaved = s5;
    unsaved.Id = 0;
    TPersonStatement older;
    older.Id = 20;
    older.ValidFrom = QDate(2025, 1, 1);
    list << s5 << s9 << unsaved << older;
    // Among statements with the latest start on or before the day, the highest Id wins: 9 beats 5
    // and the unsaved 0. The Id of 20 does not help the older one, because the date is compared
    // first.
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(list, QDate(2025, 3, 1)), 1);
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(list, QDate(2026, 1, 1)), 1);
    // One day before 1 March just the January statement has begun, at index 3.
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(list, QDate(2025, 2, 28)), 3);
    EXPECT_EQ(TPersonStatementArrayHelper::IndexOn(list, QDate(2024, 12, 31)), -1);
    // When no statement applies the result is a default one with Id 0, so callers get neutral
    // values instead of an error.
    const TPersonStatement none = TPersonStatementArrayHelper::StatementOn(list, QDate(2024, 12, 31));
    EXPECT_EQ(none.Id, 0);
    EXPECT_FALSE(none.Student);
    EXPECT_EQ(none.Pit2, TPit2Fraction::p2None);

    EXPECT_EQ(TPersonStatementHelper::Summary(TPersonStatement()), QStringLiteral("bez innych tytułów i ulg"));
    TPersonStatement s;
    s.Student = true;
    s.Business = TPersonBusiness::pbStartRelief;
    s.PensionRight = TPensionRight::prDisability;
    s.Disability = TDisabilityDegree::ddModerate;
    s.Pit2 = TPit2Fraction::p2Twelfth;
    s.YouthReliefWaived = true;
    s.Relief = TTaxRelief::trFamily;
    // Parts appear in a fixed order joined by semicolons, whatever order the fields were set in.
    EXPECT_EQ(TPersonStatementHelper::Summary(s),
              QStringLiteral("uczeń / student; działalność - ulga na start; rencista; niepełnosprawność: "
                             "umiarkowany; PIT-2 (1/12); bez ulgi dla młodych; Ulga dla rodzin 4+ (art. 21 ust. 1 "
                             "pkt 153)"));

    // The list has four entries, so 4 is the first index out of range.
    EXPECT_EQ(ErrorOf([&] { TPersonStatementArrayHelper::Delete(list, 4); }),
              QStringLiteral("Indeks 4 poza zakresem tablicy (0..3)."));
    TPersonStatementArrayHelper::Delete(list, 0);
    EXPECT_EQ(list.size(), 3);
}

TEST(CivilContractHelpers, ContractsBillsAndPayDay)
{
    TCivilContract c = NewCivilContract(1, 2, TContractKind::ckSpecificWork, QDate(2025, 4, 15));
    EXPECT_EQ(c.StartDate, QDate(2025, 4, 15));
    EXPECT_EQ(c.ConclusionDate, QDate(2025, 4, 15));
    EXPECT_EQ(c.Status, TContractStatus::cstActive);
    c.Number = QStringLiteral(" UD/1/2025  a ");
    c.AtPayerPremises = true;
    c.OccupationCode = QStringLiteral("411 003");
    c.Amount = M("1000");
    c.HourlyRate = M("50");
    const TCivilContract n = TCivilContractHelper::Normalized(c);
    EXPECT_EQ(n.Number, QStringLiteral("UD/1/2025 a"));
    // A specific work contract keeps neither the premises flag nor an occupation code, and with
    // pay as an amount the hourly rate is dropped too.
    EXPECT_FALSE(n.AtPayerPremises);
    EXPECT_TRUE(n.OccupationCode.isEmpty());
    EXPECT_EQ(n.HourlyRate, Currency());
    c.Kind = TContractKind::ckMandate;
    c.PayKind = TContractPayKind::cpkHourly;
    const TCivilContract h = TCivilContractHelper::Normalized(c);
    EXPECT_EQ(h.OccupationCode, QStringLiteral("411003"));
    // Hourly pay is the mirror case: the amount is cleared in the copy, while c still holds 1000.
    EXPECT_EQ(h.Amount, Currency());
    // Zero although c.Amount is 1000, because the pay kind decides and not the field.
    EXPECT_EQ(TCivilContractHelper::FixedAmount(c), Currency());

    c.Id = 3;
    c.PersonName = QStringLiteral("Kowalski Jan");
    const TContractBill hourly = NewContractBill(c, QDate(2025, 4, 30));
    EXPECT_EQ(hourly.Gross, Currency());
    // The bill covers the whole calendar month of its date, even though the contract starts on 15
    // April.
    EXPECT_EQ(hourly.PeriodFrom, QDate(2025, 4, 1));
    EXPECT_EQ(hourly.PeriodTo, QDate(2025, 4, 30));
    EXPECT_EQ(hourly.ContractId, 3);
    EXPECT_EQ(hourly.PersonName, QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(TContractBillHelper::YearMonth(hourly), 202504);
    c.PayKind = TContractPayKind::cpkAmount;
    // Switching back to pay by amount brings the 1000 into the gross, since cleaning never touched
    // c itself.
    EXPECT_EQ(NewContractBill(c, QDate(2025, 4, 30)).Gross, M("1000"));

    TContractBill b;
    b.Gross = M("1000");
    b.PensionInsured = M("97.60");
    b.PensionPayer = M("97.60");
    b.DisabilityInsured = M("15");
    b.DisabilityPayer = M("65");
    b.Sickness = M("24.50");
    b.Accident = M("16.70");
    b.Health = M("78.13");
    b.LaborFund = M("24.50");
    b.Fgsp = M("1");
    b.PpkEmployer = M("15");
    b.PpkEmployerExtra = M("5");
    b.Net = M("700");
    b.DeductionTotal = M("50");
    // Pension 97.60, disability 15 and sickness 24.50 make 137.10.
    EXPECT_EQ(TContractBillHelper::SocialInsured(b), M("137.10"));
    // Pension 97.60, disability 65 and accident 16.70 make 179.30; sickness is not a payer's cost.
    EXPECT_EQ(TContractBillHelper::SocialPayer(b), M("179.30"));
    // Both social sums, 137.10 and 179.30, plus health 78.13, labour fund 24.50 and FGSP 1 make
    // 420.03. PPK stays out.
    EXPECT_EQ(TContractBillHelper::ZusTotal(b), M("420.03"));
    // Gross 1000 plus the payer's 179.30, 24.50 and 1, plus both PPK parts, 15 and 5. Health is
    // left out as it comes from the insured person's side.
    EXPECT_EQ(TContractBillHelper::PayerCost(b), M("1224.80"));
    // Net is stored after deductions, so the 50 is added back to 700.
    EXPECT_EQ(TContractBillHelper::NetBeforeDeductions(b), M("750"));
    TContractBills bills{b, b};
    bills[1].Id = 4;
    EXPECT_EQ(TContractBillArrayHelper::TotalGross(bills), M("2000"));
    EXPECT_EQ(TContractBillArrayHelper::TotalNet(bills), M("1400"));
    EXPECT_EQ(TContractBillArrayHelper::TotalZus(bills), M("840.06"));
    EXPECT_EQ(TContractBillArrayHelper::IndexOfId(bills, 4), 1);
    EXPECT_EQ(TContractBillArrayHelper::IndexOfId(bills, 5), -1);
    TBillDeductions deductions{{1, 1, M("10"), QString()}, {2, 1, M("5"), QString()}, {1, 1, M("2.5"), QString()}};
    EXPECT_EQ(TBillDeductionArrayHelper::Total(deductions), M("17.5"));
    // The title is the first field: 10 and 2.5 count, while the row of 5 has 1 in its second field
    // and is left out.
    EXPECT_EQ(TBillDeductionArrayHelper::TotalOfTitle(deductions, 1), M("12.5"));
    EXPECT_EQ(TBillDeductionArrayHelper::TotalOfTitle({}, 1), Currency());

    TContractPayerSettings s = NewContractPayerSettings(1);
    EXPECT_EQ(s.PayDay, 0);
    EXPECT_EQ(s.BenefitsPayer, TBenefitsPayer::bpAuto);
    s.PayDay = 31;
    // Day 31 is cut to the last day of a shorter month, here 28 February.
    EXPECT_EQ(TContractPayerSettingsHelper::PaymentDate(s, 2025, 2), QDate(2025, 2, 28));
    EXPECT_EQ(TContractPayerSettingsHelper::PayDayText(s), QStringLiteral("31. dzień miesiąca"));
    s.PayNextMonth = true;
    s.PayDay = 10;
    EXPECT_EQ(TContractPayerSettingsHelper::PaymentDate(s, 2025, 2), QDate(2025, 3, 10));
    // Paying in the following month carries December over into January of the next year.
    EXPECT_EQ(TContractPayerSettingsHelper::PaymentDate(s, 2025, 12), QDate(2026, 1, 10));
    EXPECT_EQ(TContractPayerSettingsHelper::PayDayText(s), QStringLiteral("10. dzień następnego miesiąca"));
    s.PayDay = 0;
    // Pay day 0 means the last day of the month, so February's pay falls on 31 March.
    EXPECT_EQ(TContractPayerSettingsHelper::PaymentDate(s, 2025, 2), QDate(2025, 3, 31));
    EXPECT_EQ(TContractPayerSettingsHelper::PayDayText(s), QStringLiteral("ostatni dzień następnego miesiąca"));
}

TEST(CivilContractHelpers, FixedListsOfThePersonWindow)
{
    const QStringList nfz = NfzBranchItems();
    // Stops the test on a wrong size, before the fixed indexes below could read past the end.
    ASSERT_EQ(nfz.size(), 16);
    EXPECT_EQ(nfz.first(), QStringLiteral("01R - Dolnośląski"));
    EXPECT_EQ(nfz.last(), QStringLiteral("16R - Zachodniopomorski"));
    // The code is cut from the front of the item; the list starts at 01R, so index 6 is 07R.
    EXPECT_EQ(NfzBranchCodeOf(nfz[6]), QStringLiteral("07R"));
    const QStringList v = VoivodeshipNames();
    ASSERT_EQ(v.size(), 16);
    EXPECT_EQ(v[4], QStringLiteral("ŁÓDZKIE"));
    EXPECT_EQ(v.last(), QStringLiteral("ZACHODNIOPOMORSKIE"));
}

}  // namespace
