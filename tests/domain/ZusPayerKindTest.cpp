// The payer's kind for ZUS: the proposal from the payer's names (used only
// until the clerk confirms the kind in the payer settings), and the due date
// and DRA deadline code of each kind.

#include "domain/uZusPayerKind.h"

#include "base/uException.h"

#include <gtest/gtest.h>

namespace {

TEST(ZusPayerKind, ProposalFromTheNames)
{
    struct TRow {
        const char* First;
        const char* Last;
        const char* Name;
        TZusPayerKind Kind;
    };
    const TRow rows[] = {
        // A natural person pays by the 20th whatever the firm is called.
        {"Jan", "Nowak", "Usługi Remontowe Sp. z o.o.", TZusPayerKind::zpkOther},
        {"Jan", "", "Jan", TZusPayerKind::zpkLegalPerson},
        // Companies, foundations, associations, cooperatives: the 15th.
        {"", "", "Alfa Sp. z o.o.", TZusPayerKind::zpkLegalPerson},
        {"", "", "Beta Spółka Akcyjna", TZusPayerKind::zpkLegalPerson},
        {"", "", "Gamma S.A.", TZusPayerKind::zpkLegalPerson},
        {"", "", "Fundacja Omega", TZusPayerKind::zpkLegalPerson},
        {"", "", "Spółdzielnia Mieszkaniowa Zorza", TZusPayerKind::zpkLegalPerson},
        {"", "", "Biuro Podróży Nowy Urząd sp. z o.o.", TZusPayerKind::zpkLegalPerson},
        {"", "", "Biuro Podróży Nowy Urząd Spółka z ograniczoną odpowiedzialnością", TZusPayerKind::zpkLegalPerson},
        // Partnerships have no legal personality: the 20th, however dotted.
        {"", "", "Kowalski i Wspólnicy Sp.j.", TZusPayerKind::zpkOther},
        {"", "", "Gamma s.c. Jan Nowak, Ewa Lis", TZusPayerKind::zpkOther},
        {"", "", "ABC s.c", TZusPayerKind::zpkOther},
        {"", "", "ABC S.C.", TZusPayerKind::zpkOther},
        {"", "", "ABC spółka cywilna", TZusPayerKind::zpkOther},
        {"", "", "Delta spółka komandytowo-akcyjna", TZusPayerKind::zpkOther},
        {"", "", "Epsilon Sp. k.", TZusPayerKind::zpkOther},
        {"", "", "Kancelaria Radców Prawnych sp.p.", TZusPayerKind::zpkOther},
        // Public budget units: the 5th.
        {"", "", "Urząd Gminy Lipnica", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Szkoła Podstawowa nr 5", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Gmina Lipnica", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Sąd Rejonowy w Radomiu", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Gminny Ośrodek Pomocy Społecznej", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Starostwo Powiatowe w Wieliczce", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Przedszkole Samorządowe nr 3", TZusPayerKind::zpkBudgetUnit},
        {"", "", "Zespół Szkół Technicznych", TZusPayerKind::zpkBudgetUnit},
        // Words that only contain a marker are not the marker.
        {"", "", "Sadownictwo Jabłoń", TZusPayerKind::zpkLegalPerson},
        {"", "", "Urzędnik Consulting", TZusPayerKind::zpkLegalPerson},
        {"", "", "Przedsiębiorstwo Handlowe", TZusPayerKind::zpkLegalPerson},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(TZusPayerKindHelper::Propose(QString::fromUtf8(r.Name), QString(), QString::fromUtf8(r.First),
                                               QString::fromUtf8(r.Last)),
                  r.Kind)
            << r.Name;
    // The short name counts as well.
    EXPECT_EQ(TZusPayerKindHelper::Propose(QStringLiteral("Zakład"), QStringLiteral("SP 5 Szkoła"), QString(), QString()),
              TZusPayerKind::zpkBudgetUnit);
}

TEST(ZusPayerKind, DueDateCodeAndCaptionOfEachKind)
{
    struct TRow {
        TZusPayerKind Kind;
        int Code;
        const char* Deadline;
        QDate March;     // contributions of March 2025
        QDate December;  // of December 2025: the next year's January
        const char* CaptionStart;
    };
    const TRow rows[] = {
        {TZusPayerKind::zpkBudgetUnit, 1, "1", QDate(2025, 4, 5), QDate(2026, 1, 5), "jednostka budżetowa"},
        {TZusPayerKind::zpkLegalPerson, 2, "3", QDate(2025, 4, 15), QDate(2026, 1, 15), "płatnik z osobowością"},
        {TZusPayerKind::zpkOther, 3, "6", QDate(2025, 4, 20), QDate(2026, 1, 20), "pozostali płatnicy"},
    };
    for (const TRow& r : rows) {
        EXPECT_EQ(ZusDueDate(r.Kind, 2025, 3), r.March) << r.Code;
        EXPECT_EQ(ZusDueDate(r.Kind, 2025, 12), r.December) << r.Code;
        // A February list paid on 10 March follows March.
        EXPECT_EQ(ZusDueDateOfPayment(r.Kind, QDate(2025, 3, 10)), r.March) << r.Code;
        EXPECT_EQ(TZusPayerKindHelper::DeadlineCode(r.Kind), QString::fromUtf8(r.Deadline));
        EXPECT_EQ(TZusPayerKindHelper::Code(r.Kind), r.Code);
        EXPECT_EQ(TZusPayerKindHelper::FromCode(r.Code), r.Kind);
        EXPECT_TRUE(TZusPayerKindHelper::Caption(r.Kind).startsWith(QString::fromUtf8(r.CaptionStart)));
    }
    EXPECT_TRUE(ZusDueDate(TZusPayerKind::zpkOther, 2025, 13).isNull());
    EXPECT_TRUE(ZusDueDateOfPayment(TZusPayerKind::zpkOther, QDate()).isNull());
    EXPECT_THROW(TZusPayerKindHelper::FromCode(4), EArgumentOutOfRangeException);
    EXPECT_THROW(TZusPayerKindHelper::Caption(static_cast<TZusPayerKind>(7)), EArgumentOutOfRangeException);
    EXPECT_EQ(TZusPayerKindHelper::Caption(TZusPayerKind::zpkOther),
              QStringLiteral("pozostali płatnicy (osoba fizyczna, spółka cywilna, jawna, partnerska, komandytowa) — do "
                             "20. dnia"));
}

}  // namespace
