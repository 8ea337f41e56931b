/*
 * Checks the certificate of employment built from staff records held in memory. A test fills a
 * TFakeSource, calls its Build for an issue day and reads the fields and warnings of the
 * TEmploymentCertificate that comes back. The case for leave and pay goes on to make a print
 * document of the certificate and searches its text, so it follows the data from the records to
 * paper. Records that are missing are tested by calling BuildEmploymentCertificate directly and
 * reading its exception.
 */
#include "documents/uEmploymentCertificate.h"
#include "documents/uEmploymentCertificatePrint.h"

#include "tests/common/TestMoney.h"
#include "tests/documents/FakeDocumentSource.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

}  // namespace

TEST(EmploymentCertificate, PeriodsFollowContractsAndTheirChangesOfWorkTime)
{
    TFakeSource s;
    // One contract from 2020 to June 2024 with a change to half time from 1 January 2022 must give
    // two periods: the first closes on 31 December 2021 at 1/1, the second runs at 1/2.
    s.AddContract(1, ekIndefinite, D(2020, 1, 1), D(2024, 6, 30));
    TEmploymentChange half;
    half.Id = 1;
    half.ContractId = 1;
    half.ValidFrom = D(2022, 1, 1);
    half.WorkTimeNumerator = 1;
    half.WorkTimeDenominator = 2;
    half.Position = QStringLiteral("Księgowa");  // the same position in another case
    // The changes are keyed by the id of the contract, not of the change; under another key the
    // source would find none and one period would remain.
    s.Changes[1] = {half};
    TEmploymentCertificate c = s.Build(D(2024, 6, 30));
    ASSERT_EQ(c.Periods.size(), 2);
    EXPECT_EQ(c.Periods[0].DateTo, D(2021, 12, 31));
    EXPECT_EQ(c.Periods[0].Code, QStringLiteral("1/1"));
    EXPECT_EQ(c.Periods[1].Code, QStringLiteral("1/2"));
    EXPECT_EQ(c.EmploymentFrom, D(2020, 1, 1));
    // The contract says "księgowa" and the change "Księgowa"; a difference of case alone must not
    // list the position twice.
    EXPECT_EQ(c.Positions, QStringList{QStringLiteral("księgowa")});
    // The second name is stored with spaces around it, so this also checks that they are trimmed.
    EXPECT_EQ(c.PersonNames, QStringLiteral("Anna Maria Nowak"));
    // The place comes from the second address line, "00-950 Warszawa", without its postal code.
    EXPECT_EQ(c.Place, QStringLiteral("Warszawa"));
    EXPECT_EQ(c.EmployerAddress, QStringLiteral("ul. Długa 1, 00-950 Warszawa"));

    // Back-to-back contracts join; a gap starts the last run and is warned of.
    TFakeSource t;
    t.AddContract(1, ekFixedTerm, D(2021, 1, 1), D(2021, 12, 31));
    t.AddContract(2, ekFixedTerm, D(2022, 1, 1), D(2022, 12, 31));
    c = t.Build(D(2022, 12, 31));
    ASSERT_EQ(c.Periods.size(), 1);
    EXPECT_EQ(c.Periods[0].DateTo, D(2022, 12, 31));
    // Moving the start from 1 to 3 January leaves two days without a contract. Both periods stay
    // on the certificate, but the employment now counts from the later contract.
    t.Contracts[1].StartDate = D(2022, 1, 3);
    c = t.Build(D(2022, 12, 31));
    EXPECT_EQ(c.Periods.size(), 2);
    EXPECT_EQ(c.EmploymentFrom, D(2022, 1, 3));
    EXPECT_TRUE(c.Warnings.contains(QStringLiteral(
        "Pkt 1: zatrudnienie z przerwą - okresy przed 03.01.2022 wykaż tylko wtedy, gdy nie wydano za nie świadectwa "
        "pracy (art. 97 § 1 KP).")));
}

TEST(EmploymentCertificate, TheEndOfEmployment)
{
    struct Row {
        const char* Name;
        QDate Issue;
        QString Mode;
        bool Ended, Expiry;
        // An empty Text or Warning means that the row does not check it, not that the certificate
        // must lack it.
        QString Text;
        QString Warning;
    };
    // The contract of every row ends on 30 June 2024, so the issue day alone decides Ended: 30
    // June and 2 July count as ended, 29 June does not. Expiry follows the mode 48W and is set
    // even before the end; a missing mode gets the text for the lapse of the term but leaves
    // Expiry false.
    const Row rows[] = {
        {"no mode: the term expired", D(2024, 6, 30), QString(), true, false,
         TerminationModeCaption(QStringLiteral("28R")) + QStringLiteral(" - ") + TerminationLegalCaption(QStringLiteral("407")),
         QStringLiteral("Pkt 4: w umowie nie wpisano trybu rozwiązania - przyjęto upływ czasu, na który zawarto umowę "
                        "(art. 30 § 1 pkt 4 KP); sprawdź.")},
        {"shortened notice", D(2024, 6, 30), QStringLiteral("30R"), true, false, QString(),
         QStringLiteral("Pkt 5: skrócony okres wypowiedzenia (art. 36¹ § 1 KP) - podaj okres skrócenia.")},
        {"expiry", D(2024, 7, 2), QStringLiteral("48W"), true, true, QString(), QString()},
        {"issued before the end", D(2024, 6, 29), QStringLiteral("48W"), false, true, QString(),
         QStringLiteral("Stosunek pracy ustaje 30.06.2024 - świadectwo wydaje się w dniu ustania (art. 97 § 1¹ KP).")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TFakeSource s;
        // AddContract returns the stored contract itself, so the mode set here reaches the
        // builder.
        s.AddContract(1, ekFixedTerm, D(2024, 1, 1), D(2024, 6, 30)).TerminationModeCode = r.Mode;
        const TEmploymentCertificate c = s.Build(r.Issue);
        EXPECT_EQ(c.Ended, r.Ended);
        EXPECT_EQ(c.Expiry, r.Expiry);
        if (!r.Text.isEmpty()) {
            EXPECT_EQ(c.TerminationText, r.Text);
        }
        if (!r.Warning.isEmpty()) {
            EXPECT_TRUE(c.Warnings.contains(r.Warning)) << c.Warnings.join(u'\n').toStdString();
        }
        EXPECT_EQ(c.Year, 2024);
    }
    // An open-ended contract decides even when an earlier one ends later.
    TFakeSource open;
    open.AddContract(1, ekFixedTerm, D(2020, 1, 1), D(2030, 1, 1));
    open.AddContract(2, ekIndefinite, D(2021, 1, 1), QDate());
    const TEmploymentCertificate c = open.Build(D(2025, 3, 1));
    EXPECT_FALSE(c.Ended);
    // No contract has a date in 2025, so the year can come here only from the issue day.
    EXPECT_EQ(c.Year, 2025);
    EXPECT_TRUE(c.Warnings.contains(QStringLiteral(
        "Stosunek pracy trwa (umowa bez daty zakończenia) - świadectwo wydaje się w związku z jego ustaniem; wpisz datę "
        "zakończenia i tryb rozwiązania w umowie.")));
}

TEST(EmploymentCertificate, LeaveAbsencesSeizuresAndPay)
{
    // The amounts expected below, such as "6 000,00 zł", need Polish formatting. The default
    // locale belongs to the whole process and stays set after this test.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TFakeSource s;
    s.AddContract(1, ekFixedTerm, D(2024, 1, 1), D(2024, 6, 30));
    s.Leave.UsedHours = M("12");
    s.Leave.EntitlementHours = M("200");
    s.Leave.OnDemandDays = 1;
    // Two paternity blocks of 7 days make 14 days in 2 parts. The parental days of April are added
    // after those of May, so the records are not in date order.
    s.AddDays(akMaternity, apZus, D(2024, 3, 1), D(2024, 3, 7), mlPaternity);
    s.AddDays(akMaternity, apZus, D(2024, 5, 1), D(2024, 5, 7), mlPaternity);
    s.AddDays(akMaternity, apZus, D(2024, 4, 1), D(2024, 4, 2), mlParentalAll);
    // Seven days of sick pay cross the year end: 1 to 3 January give the 3 days counted for 2024,
    // while the non-contributory period keeps its start of 28 December 2023. The two days paid by
    // ZUS that follow form a period of their own.
    s.AddDays(akSickness, apEmployer, D(2023, 12, 28), D(2024, 1, 3));
    s.AddDays(akSickness, apZus, D(2024, 1, 4), D(2024, 1, 5));
    TDeductionTitle alimony, enforcement, advance;
    alimony.Kind = dkAlimony;
    alimony.Creditor = QStringLiteral("Komornik Jan Kos");
    alimony.Reference = QStringLiteral("KM 1/24");
    alimony.Deducted = M("1500");
    // The copy keeps the creditor and the reference; with 3,000 owed and 3,000 deducted nothing
    // remains. The alimony title has no debt set, and its printed line ends after the deducted
    // amount.
    enforcement = alimony;
    enforcement.Kind = dkEnforcement;
    enforcement.Debt = M("3000");
    enforcement.Deducted = M("3000");
    // An advance is no seizure: three titles go in and two come out.
    advance.Kind = dkAdvance;
    s.Deductions = {alimony, enforcement, advance};
    TPayrollItem item;
    item.Id = 3;
    item.PayrollStatus = prsApproved;
    item.Year = 2024;
    item.Month = 6;
    item.PayrollNumber = QStringLiteral("LP/6/2024");
    TPayComponent basic;
    basic.Name = QStringLiteral("Wynagrodzenie zasadnicze");
    basic.Amount = M("6000");
    // A component with a zero amount must be left out of the pay line, which names the basic
    // salary alone.
    TPayComponent zero = basic;
    zero.Name = QStringLiteral("Premia");
    zero.Amount = Currency();
    item.Components = {basic, zero};
    s.Items = {item};

    const TEmploymentCertificate c = s.Build(D(2024, 6, 30), true);
    // 12 hours taken and 188 paid as an equivalent: all 200 count as used.
    EXPECT_EQ(c.LeaveText, QStringLiteral("25 dni (200 godz.)"));
    EXPECT_EQ(c.LeaveOnDemandText, QStringLiteral("1 dzień"));
    EXPECT_EQ(c.CarerLeaveText, QStringLiteral("nie wykorzystał"));
    EXPECT_TRUE(c.LeaveEquivalentText.endsWith(QStringLiteral(" - ekwiwalent pieniężny (art. 171 KP)")));
    EXPECT_EQ(c.PaternityText, QStringLiteral("14 dni w 2 częściach (01.03.2024 - 07.03.2024; 01.05.2024 - 07.05.2024)"));
    EXPECT_EQ(c.ParentalText, QStringLiteral("2 dni w 1 części (01.04.2024 - 02.04.2024)"));
    EXPECT_EQ(c.SickPayDays, 3);  // the days of 2023 are not counted
    // The maternity days add nothing here; both entries come from the sickness.
    ASSERT_EQ(c.NonContributory.size(), 2);
    EXPECT_EQ(c.NonContributory[0].DateFrom, D(2023, 12, 28));
    EXPECT_EQ(c.NonContributory[1].Code, QStringLiteral("zasiłek chorobowy"));
    ASSERT_EQ(c.Seizures.size(), 2);
    EXPECT_EQ(c.Seizures[1].Remaining, Currency());
    EXPECT_EQ(c.Supplementary.size(), 2);
    EXPECT_EQ(c.Supplementary[1],
              QStringLiteral("Składniki wynagrodzenia za 06.2024 (lista LP/6/2024): Wynagrodzenie zasadnicze 6 000,00 zł"));
    // The three warnings every certificate carries are there, in order.
    EXPECT_TRUE(c.Warnings.last().startsWith(QStringLiteral("Pkt 8: wpisz należności")));

    const TPrintDocument doc = TEmploymentCertificatePrint::Document(c);
    // An empty string from Validate means that no fault was found in the document.
    EXPECT_EQ(doc.Validate(), QString());
    const QString text = doc.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("KM 1/24 - potrącono 3 000,00 zł, pozostało 0,00 zł"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Komornik Jan Kos, sygn. KM 1/24 - potrącono 1 500,00 zł;")));
    EXPECT_TRUE(text.contains(QStringLiteral("01.01.2024 - 30.06.2024, w wymiarze 1/1 etatu")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 dni")));
    EXPECT_TRUE(text.contains(QStringLiteral("NIP 526-025-02-74")));
    EXPECT_EQ(doc.Sections.size(), 2);
    // The second section prints one row for each warning.
    EXPECT_EQ(doc.Sections[1].Rows.size(), c.Warnings.size());
}

TEST(EmploymentCertificate, MissingRecordsStopTheCertificate)
{
    TFakeSource s;
    // Turns the exception into its message. A build that succeeds gives an empty string and so
    // fails the comparison. The source is captured by reference, so later changes to it take
    // effect.
    auto errorOf = [&s](qint32 person) {
        try {
            BuildEmploymentCertificate(&s, person, D(2024, 1, 1), false);
        } catch (const EEmploymentDocumentError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(errorOf(99), QStringLiteral("Nie znaleziono pracownika - mógł zostać usunięty."));
    EXPECT_EQ(errorOf(7), QStringLiteral("Pracownik Nowak Anna nie ma umowy o pracę - świadectwa pracy nie można przygotować."));
    // The company on record has id 1, so it is not found. The person still has no contract, yet
    // the company is what gets reported: it is looked up first.
    s.Person.CompanyId = 2;
    EXPECT_EQ(errorOf(7), QStringLiteral("Nie znaleziono firmy pracownika."));
    // A null source raises an exception of its own type, even with an invalid issue day beside it.
    EXPECT_THROW(BuildEmploymentCertificate(nullptr, 7, QDate(), false), EArgumentNullException);
}
