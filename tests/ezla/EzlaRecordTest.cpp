/*
 * Checks the value rules behind one certificate record: how loosely written text becomes a key, a
 * date, a status or a code, and how several records of one certificate become one. The tests call
 * free functions and static helpers directly and share no state, so their order does not matter.
 * The merging tests rest on the key rule of the first test, because records meet by their
 * normalised series and number and not by the text as written. Expected Polish messages are
 * compared in full, so a change of wording fails here too.
 */
#include "ezla/uEzla.h"

#include <gtest/gtest.h>

namespace {

// Fills in only the identity of a certificate; the other fields keep their defaults, so each test
// sets just the ones it is about.
TEzlaDocument Certificate(const QString& series, const QString& number)
{
    TEzlaDocument d;
    d.Series = series;
    d.Number = number;
    return d;
}

}  // namespace

TEST(EzlaRecord, CertificateKeysCompareSeriesAndNumberAlike)
{
    struct Row {
        QString Text;
        QString Key;
    };
    // The key is the letters in upper case, then the digits without leading zeros. "ZY 0001234"
    // gives ZY and 1234, a lone "0" keeps its zero, and Ż is folded to Z. Text with letters but no
    // digits gives an empty key, which means there is no certificate number to compare.
    const Row rows[] = {
        {QStringLiteral("ZY 0001234"), QStringLiteral("ZY1234")},
        {QStringLiteral("zy 1234"), QStringLiteral("ZY1234")},
        {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("ŻY 12"), QStringLiteral("ZY12")},
        {QStringLiteral("ZY "), QString()},
        {QStringLiteral(" 00123"), QStringLiteral("123")},
        {QStringLiteral("Z1Y2"), QStringLiteral("ZY12")},  // letters move before the digits
    };
    for (const Row& r : rows)
        EXPECT_EQ(EzlaCertificateKey(r.Text), r.Key) << r.Text.toStdString();
    // Separate fields must give the same key as the joined text above, or one certificate would be
    // taken for two depending on how its source wrote it.
    EXPECT_EQ(TEzlaDocumentHelper::Key(Certificate(QStringLiteral("zy"), QStringLiteral("0001234"))),
              QStringLiteral("ZY1234"));
}

TEST(EzlaRecord, DatesInBothFormsAndNothingElse)
{
    struct Row {
        QString Text;
        bool Valid;
        QDate Date;
    };
    const QDate march5(2024, 3, 5);
    // Empty text is valid and gives a null date, since a missing date is not an error. A time may
    // follow the ISO form but not the dotted one, and the year needs four digits. 30 February has
    // the right shape and still fails, because the day must exist.
    const Row rows[] = {
        {QStringLiteral("2024-3-5"), true, march5},
        {QStringLiteral("2024-03-05T10:15:00+01:00"), true, march5},
        {QStringLiteral(" 05.03.2024 "), true, march5},
        {QStringLiteral("5.3.2024"), true, march5},
        {QString(), true, QDate()},
        {QStringLiteral("2024-02-30"), false, QDate()},
        {QStringLiteral("05.03.24"), false, QDate()},
        {QStringLiteral("05/03/2024"), false, QDate()},
        {QStringLiteral("2024a-03-05"), false, QDate()},
        {QStringLiteral("05.03.2024 12:00"), false, QDate()},
        {QStringLiteral("٢٠٢٤-03-05"), false, QDate()},  // only ASCII digits count
    };
    for (const Row& r : rows) {
        // Starts from a real date so that a parser leaving its output untouched would be caught:
        // both empty and rejected text must reset it to null.
        QDate d(2000, 1, 1);
        EXPECT_EQ(TryParseEzlaDate(r.Text, d), r.Valid) << r.Text.toStdString();
        EXPECT_EQ(d, r.Date) << r.Text.toStdString();
    }
}

TEST(EzlaRecord, AnInvalidDateBecomesAProblemAndLeavesTheFieldEmpty)
{
    TEzlaDocument d;
    d.IssueDate = QDate(2024, 1, 1);
    // The field being read belongs to the same record that collects the problem. Its earlier valid
    // date is cleared, and the message quotes the text without its leading space.
    ReadEzlaDate(d, d.IssueDate, QStringLiteral(" 31.02.2024"), QStringLiteral("data wystawienia"));
    EXPECT_FALSE(d.IssueDate.isValid());
    EXPECT_EQ(d.Problem, QStringLiteral("nieprawidłowa data „31.02.2024” (data wystawienia)"));
    // A second problem is appended after a semicolon, so the first one is not lost.
    ReadEzlaDate(d, d.DateFrom, QStringLiteral("x"), QStringLiteral("początek niezdolności"));
    EXPECT_EQ(d.Problem, QStringLiteral("nieprawidłowa data „31.02.2024” (data wystawienia); nieprawidłowa data "
                                        "„x” (początek niezdolności)"));
}

TEST(EzlaRecord, StatusTextsAreRecognisedWhateverTheirCase)
{
    for (TEzlaStatus s : {esIssued, esCancelled, esCorrected, esBackdatedPending, esBackdatedJustified,
                          esBackdatedUnjustified, esOther}) {
        EXPECT_EQ(TEzlaStatusHelper::FromText(TEzlaStatusHelper::Caption(s)), s);
        // Upper case and an en dash in place of the hyphen must lead back to the same status, so
        // matching cannot compare captions literally.
        EXPECT_EQ(TEzlaStatusHelper::FromText(TEzlaStatusHelper::Caption(s).toUpper().replace(u'-', u'–')), s);
    }
    // Punctuation alone counts as no status at all, while an unknown wording gives esOther; the
    // two must stay distinguishable.
    EXPECT_EQ(TEzlaStatusHelper::FromText(QStringLiteral(" -- ;")), esNone);
    // Here "nie" is written apart. The text still contains the whole word for justified, so the
    // negation has to be noticed before that word decides.
    EXPECT_EQ(TEzlaStatusHelper::FromText(QStringLiteral("Wsteczne - nie uzasadnione")), esBackdatedUnjustified);
    EXPECT_EQ(TEzlaStatusHelper::FromText(QStringLiteral("W archiwum")), esIssued);
    EXPECT_EQ(TEzlaStatusHelper::FromText(QStringLiteral("Przekazane")), esOther);
}

TEST(EzlaRecord, SmallTextRules)
{
    EXPECT_EQ(NormalizeEzlaText(QStringLiteral("  Data początku – NIEZDOLNOŚCI! ")),
              QStringLiteral("data poczatku niezdolnosci"));
    // Polish letters are folded to their base letter, but a foreign accented letter is dropped, so
    // "café" loses its last character.
    EXPECT_EQ(NormalizeEzlaText(QStringLiteral("café")), QStringLiteral("caf"));
    // Codes come out in upper case, sorted and without repeats; a letter that is not a code
    // disappears.
    EXPECT_EQ(NormalizeEzlaCodes(QStringLiteral("e a c")), QStringLiteral("ACE"));
    EXPECT_EQ(NormalizeEzlaCodes(QStringLiteral("F")), QString());
    EXPECT_EQ(NormalizeEzlaCodes(QStringLiteral("BB")), QStringLiteral("B"));
    EXPECT_EQ(EzlaKinshipCode(QStringLiteral("1")), 1);
    // The code is a whole number found in the text. That is why 12 gives 0 and not 1, and a number
    // too long for an integer also gives 0 instead of a wrapped value.
    EXPECT_EQ(EzlaKinshipCode(QStringLiteral("kod 3 - inna")), 3);
    EXPECT_EQ(EzlaKinshipCode(QStringLiteral("4")), 0);
    EXPECT_EQ(EzlaKinshipCode(QStringLiteral("12")), 0);
    EXPECT_EQ(EzlaKinshipCode(QStringLiteral("99999999999999999999")), 0);
    EXPECT_EQ(EzlaKinshipCode(QString()), 0);
    // An empty answer counts as no, so an absent flag never switches anything on.
    EXPECT_TRUE(IsNoText(QString()));
    EXPECT_FALSE(IsYesText(QString()));
    EXPECT_TRUE(IsYesText(QStringLiteral("TAK ")));
    EXPECT_TRUE(IsNoText(QStringLiteral("Nie")));
    TEzlaDocument d = Certificate(QStringLiteral(" zy"), QStringLiteral("123 "));
    EXPECT_EQ(TEzlaDocumentHelper::DisplayNumber(d), QStringLiteral("ZY 123"));
    d.LastName = QStringLiteral(" Nowak ");
    EXPECT_EQ(TEzlaDocumentHelper::PersonName(d), QStringLiteral("Nowak"));
    d.Codes = QStringLiteral("BD");
    EXPECT_TRUE(TEzlaDocumentHelper::HasCode(d, u'd'));
    EXPECT_FALSE(TEzlaDocumentHelper::HasCode(d, u'A'));
    // Codes alone do not make it a care certificate; the birth date set below does.
    EXPECT_FALSE(TEzlaDocumentHelper::IsCare(d));
    d.CareBirthDate = QDate(2020, 1, 1);
    EXPECT_TRUE(TEzlaDocumentHelper::IsCare(d));
}

TEST(EzlaRecord, DocumentsOfOneCertificateAreJoined)
{
    TEzlaDocument withoutPesel = Certificate(QStringLiteral("ZY"), QStringLiteral("0001234"));
    withoutPesel.Status = esIssued;
    withoutPesel.StatusText = QStringLiteral("Wystawione");
    withoutPesel.Codes = QStringLiteral("B");
    TEzlaDocument cancelling = Certificate(QStringLiteral("zy"), QStringLiteral("1234"));
    cancelling.Pesel = QStringLiteral("85010112345");
    cancelling.Status = esCancelled;
    cancelling.StatusText = QStringLiteral("Anulowane (ZUS AZLA)");
    cancelling.Codes = QStringLiteral("A");
    // Placed between the two matching records to show that they need not be neighbours and that
    // results follow first appearance.
    TEzlaDocument other = Certificate(QStringLiteral("ZY"), QStringLiteral("999"));

    const TEzlaDocuments joined = MergeEzlaDocuments({withoutPesel, other, cancelling});
    ASSERT_EQ(joined.size(), 2);
    // The first record had no PESEL, so it is filled from the later one. Codes are united, B with
    // A giving AB, and the cancelled status replaces the issued one together with its text.
    EXPECT_EQ(joined[0].Pesel, QStringLiteral("85010112345"));
    EXPECT_EQ(joined[0].Status, esCancelled);
    EXPECT_EQ(joined[0].StatusText, QStringLiteral("Anulowane (ZUS AZLA)"));
    EXPECT_EQ(joined[0].Codes, QStringLiteral("AB"));
    EXPECT_EQ(joined[0].Number, QStringLiteral("0001234"));  // the first one's own fields stay
    EXPECT_EQ(joined[1].Number, QStringLiteral("999"));

    // A cancellation is never undone by a later issued copy.
    const TEzlaDocuments reversed = MergeEzlaDocuments({cancelling, withoutPesel});
    ASSERT_EQ(reversed.size(), 1);
    EXPECT_EQ(reversed[0].Status, esCancelled);
}

TEST(EzlaRecord, LossOfValidityDocumentsKeepTheEarliestEndAndNeverJoinCertificates)
{
    TEzlaDocument end10 = Certificate(QStringLiteral("ZY"), QStringLiteral("1"));
    end10.IsEnd = true;
    end10.DateTo = QDate(2024, 5, 10);
    TEzlaDocument end7 = end10;
    end7.DateTo = QDate(2024, 5, 7);
    // Both input orders must give 7 May, so the earliest end is chosen by comparing dates and not
    // by position.
    for (const TEzlaDocuments& input : {TEzlaDocuments{end10, end7}, TEzlaDocuments{end7, end10}}) {
        const TEzlaDocuments joined = MergeEzlaDocuments(input);
        ASSERT_EQ(joined.size(), 1);
        EXPECT_EQ(joined[0].DateTo, QDate(2024, 5, 7));
    }
    TEzlaDocument a = Certificate(QStringLiteral("ZY"), QStringLiteral("2"));
    a.DateTo = QDate(2024, 5, 10);
    TEzlaDocument b = a;
    b.DateTo = QDate(2024, 5, 7);
    // Ordinary certificates follow the other rule: the first record's own end date stays, although
    // the second one is earlier.
    EXPECT_EQ(MergeEzlaDocuments({a, b})[0].DateTo, QDate(2024, 5, 10));

    TEzlaDocument certificate = Certificate(QStringLiteral("ZY"), QStringLiteral("1"));
    // The key is the same, but one record is a certificate and the other ends one, so they stay
    // apart.
    EXPECT_EQ(MergeEzlaDocuments({certificate, end10}).size(), 2);
    TEzlaDocument damaged = certificate;
    damaged.Problem = QStringLiteral("brak okresu niezdolności");
    // A record with a problem is not merged, even with a good copy of the same certificate, so its
    // problem remains visible.
    EXPECT_EQ(MergeEzlaDocuments({damaged, certificate}).size(), 2);
    // Records without a series and number have an empty key, and two empty keys do not prove the
    // same certificate.
    EXPECT_EQ(MergeEzlaDocuments({Certificate({}, {}), Certificate({}, {})}).size(), 2);
}
