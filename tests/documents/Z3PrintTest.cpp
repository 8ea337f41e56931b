/*
 * Builds one Z-3 certificate by hand, turns it into a print document and compares titles, cells
 * and notes with the expected Polish texts. The first pass leaves months, bonuses and periods
 * empty to pin the placeholder texts; the second fills the same certificate and prints it again.
 * Both passes share one certificate, so the second still has the name, PESEL and reference date of
 * the first.
 */
#include "documents/uZ3Print.h"

#include "tests/common/TestMoney.h"

#include <gtest/gtest.h>

namespace {

// The content of the last line of that field (the person's lines follow the
// payer's of the same names).
QString Cell(const TPrintSection& s, const QString& field)
{
    // Searching from the end makes the last match win. value() gives an empty string past the end
    // of the list, so a row with fewer cells is passed over instead of failing.
    for (qsizetype i = s.Rows.size() - 1; i >= 0; --i)
        if (s.Rows.at(i).Cells.value(1) == field)
            return s.Rows.at(i).Cells.value(2);
    // A visible text rather than an empty one, so that a missing row cannot pass where an empty
    // cell is expected.
    return QStringLiteral("<brak wiersza>");
}

}  // namespace

TEST(Z3Print, TheFormPointByPoint)
{
    TZ3Certificate c;
    c.Person.FirstName = QStringLiteral("Anna");
    c.Person.LastName = QStringLiteral("Nowak");
    c.Person.CountryCode = QStringLiteral("pl");
    c.PayerNip = QStringLiteral("5260250274");
    c.PayerRegon = QStringLiteral("123456785");
    c.PayerPesel = QStringLiteral("70010112345");
    c.ReferenceDate = QDate(2025, 4, 10);
    TPrintDocument doc = TZ3Print::Document(c);
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Nowak Anna - zasiłek chorobowy"));
    const TPrintSection& s1 = doc.Sections[0];
    // The certificate holds a REGON and a PESEL, but with the NIP given both rows stay blank.
    EXPECT_EQ(Cell(s1, QStringLiteral("REGON (jeśli nie podano NIP)")), QString());
    EXPECT_EQ(Cell(s1, QStringLiteral("PESEL (jeśli brak NIP i REGON)")), QString());
    // Country code "pl" in small letters still counts as Poland.
    EXPECT_EQ(Cell(s1, QStringLiteral("Nazwa państwa (adres inny niż polski)")), QString());
    EXPECT_EQ(Cell(s1, QStringLiteral("zasiłek chorobowy - za okres (daty od-do, seria i numer zaświadczenia lekarskiego)")),
              QStringLiteral("X  za okres: "));
    EXPECT_EQ(doc.Sections[1].Rows.size(), 1);
    EXPECT_EQ(doc.Sections[1].Rows[0].Cells[4], QStringLiteral("brak pełnych miesięcy - zob. Uwagi"));
    EXPECT_EQ(doc.Sections[2].Rows.last().Cells, (QStringList{QString(), QStringLiteral("Uwagi"), QStringLiteral("brak")}));
    EXPECT_EQ(doc.Sections[3].Rows[0].Cells[0], QStringLiteral("brak"));

    // With neither NIP nor REGON left, the PESEL row is filled.
    c.PayerNip.clear();
    c.PayerRegon.clear();
    c.Person.CountryCode = QStringLiteral("DE");
    // A period that starts and ends on the same day prints as one date, not as a range.
    c.BenefitPeriods = {{QDate(2025, 4, 13), QDate(2025, 4, 13), QStringLiteral("ZY 123")}};
    TZ3Month m;
    m.Year = 2025;
    m.Month = 3;
    m.SocialRate = M("13.71");
    c.Months = {m};
    TZ3PeriodicBonus q;
    q.Year = 2025;
    q.Quarter = 1;
    q.Amount = M("1234.50");
    q.WorkedDays = 20;
    q.RequiredDays = 21;
    q.SocialRate = M("13.71");
    TZ3PeriodicBonus a = q;
    a.Period = bnpAnnual;
    a.Quarter = 0;
    c.PeriodicBonuses = {q, a};
    c.Remarks = {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
    c.Warnings = {QStringLiteral("w1"), QStringLiteral("w2")};
    doc = TZ3Print::Document(c);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Nowak Anna - zasiłek chorobowy za okres 13.04.2025 (ZY 123)"));
    EXPECT_EQ(Cell(doc.Sections[0], QStringLiteral("PESEL (jeśli brak NIP i REGON)")), QStringLiteral("70010112345"));
    EXPECT_EQ(Cell(doc.Sections[0], QStringLiteral("Nazwa państwa (adres inny niż polski)")), QStringLiteral("DE"));
    // The month is padded to "03" and the unset gross amount prints as "0,00".
    EXPECT_EQ(doc.Sections[1].Rows[0].Cells,
              (QStringList{QStringLiteral("2025"), QStringLiteral("03"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                           QStringLiteral("0,00"), QString(), QString(), QStringLiteral("13,71")}));
    EXPECT_EQ(doc.Sections[2].Rows[0].Cells[2], QStringLiteral("2025, kwartał 1: 1 234,50 zł, dni 20 / 21, składka 13,71%"));
    EXPECT_EQ(doc.Sections[2].Rows[1].Cells[2], QStringLiteral("2025: 1 234,50 zł, dni 20 / 21, składka 13,71%"));
    EXPECT_EQ(Cell(doc.Sections[2], QStringLiteral("Uwaga 3")), QStringLiteral("r3"));
    EXPECT_TRUE(doc.Sections[3].Notes.endsWith(QStringLiteral("Do sprawdzenia i uzupełnienia:\r\n- w1\r\n- w2")));
    EXPECT_TRUE(doc.Sections[3].Notes.contains(QStringLiteral("ze strony www.zus.pl.")));
}
