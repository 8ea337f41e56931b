/*
 * Builds the employer's staff documents, such as contracts, amendments, terminations, medical
 * referrals and leave cards, and compares what they print. THr.Doc makes a request for contract 1
 * and passes itself to BuildEmploymentDocument as the source of data. The document comes back in
 * sections: the first holds the pairs, rows and notes, and a last one after it holds the warnings;
 * Pair and Warnings read these. Tests change the records between two builds to show which field a
 * line depends on.
 */
#include "documents/uEmploymentDocumentBuilder.h"

#include "domain/uPayrollCalendar.h"
#include "tests/documents/FakeDocumentSource.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Extends the common person and company with the data these documents print and adds an open-ended
// contract at 3/4 time as Contracts[0].
struct THr : TFakeSource {
    THr()
    {
        Person.Pesel = QStringLiteral("85010112345");
        Person.Street = QStringLiteral("Polna");
        Company.FirstName = QStringLiteral("Jan");
        Company.LastName = QStringLiteral("Kowalski");
        Company.Regon = QStringLiteral("123456785");
        TEmploymentContract& c = AddContract(1, ekIndefinite, D(2024, 1, 1), QDate());
        c.Number = QStringLiteral("UP/1/2024");
        c.WorkTimeNumerator = 3;
        c.WorkTimeDenominator = 4;
    }
    // The contract is always number 1. A changeId of 0 means that no change was chosen, which the
    // amendment refuses.
    TPrintDocument Doc(TEmploymentDocumentKind kind, const QDate& date, qint32 changeId = 0)
    {
        TEmploymentDocumentRequest r = NewEmploymentDocumentRequest(kind, 1, date);
        r.ChangeId = changeId;
        return BuildEmploymentDocument(this, r);
    }
};

// Returns a marker text when the caption is absent, so a missing pair can be told from one with an
// empty value.
QString Pair(const TPrintDocument& doc, const QString& caption)
{
    for (const TPrintPair& p : doc.Sections.first().Pairs)
        if (p.Caption == caption)
            return p.Value;
    return QStringLiteral("<brak pary>");
}

// The text of a warning is in the second cell. A document with a single section has no warnings,
// and the list is then empty.
QStringList Warnings(const TPrintDocument& doc)
{
    QStringList list;
    if (doc.Sections.size() > 1)
        for (const TPrintRow& row : doc.Sections.last().Rows)
            list << row.Cells.value(1);
    return list;
}

}  // namespace

TEST(HrDocuments, TheContractAndItsSharedLines)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    THr s;
    // The share of 80% must show up in the description of the pay.
    s.Contracts[0].CopyrightPercent = 80;
    TPrintDocument doc = s.Doc(edkContract, D(2024, 1, 2));
    EXPECT_EQ(doc.Validate(), QString());
    // 3/4 of 8 hours a day is 6, and 3/4 of 40 hours a week is 30.
    EXPECT_EQ(Pair(doc, QStringLiteral("Wymiar czasu pracy")),
              QStringLiteral("3/4 etatu (6 godz. na dobę, przeciętnie 30 godz. tygodniowo)"));
    // The company record holds the owner's first and last name, and these supply the
    // representative.
    EXPECT_EQ(Pair(doc, QStringLiteral("reprezentowany przez")), QStringLiteral("Jan Kowalski"));
    EXPECT_TRUE(Pair(doc, QStringLiteral("Pracodawca")).endsWith(QStringLiteral(", NIP 526-025-02-74, REGON 123456785")));
    // The contract names no place of work, so the company's address is printed and the first
    // warning says so.
    EXPECT_EQ(Pair(doc, QStringLiteral("Miejsce wykonywania pracy")),
              QStringLiteral("siedziba pracodawcy: ul. Długa 1, 00-950 Warszawa"));
    EXPECT_TRUE(Pair(doc, QStringLiteral("Wynagrodzenie (składniki)")).contains(QStringLiteral("w tym 80% wynagrodzenia")));
    // An open-ended contract has no duration to print, so the pair must be absent altogether.
    EXPECT_EQ(Pair(doc, QStringLiteral("Czas trwania umowy")), QStringLiteral("<brak pary>"));
    EXPECT_TRUE(Warnings(doc).value(0).startsWith(QStringLiteral("Miejsce wykonywania pracy: w umowie nie wpisano")));

    // Without the second address line and the owner's name: the date alone,
    // a dotted representative and the place warning first.
    s.Company.AddressLine2.clear();
    s.Company.FirstName.clear();
    // The same contract becomes one for a trial period, and its dates now print under their own
    // caption.
    s.Contracts[0].Kind = ekProbation;
    s.Contracts[0].EndDate = D(2024, 3, 31);
    doc = s.Doc(edkContract, D(2024, 1, 2));
    // The request is dated 2 January, but the contract prints 1 January, the day it starts.
    EXPECT_EQ(Pair(doc, QStringLiteral("Zawarta (miejscowość i data)")), QStringLiteral("01.01.2024"));
    // Clearing the first name is enough to bring the dotted line, though the last name is still on
    // record.
    EXPECT_EQ(Pair(doc, QStringLiteral("reprezentowany przez")), DottedLine);
    EXPECT_EQ(Pair(doc, QStringLiteral("Okres próbny")), QStringLiteral("od 01.01.2024 do 31.03.2024"));
    const QStringList w = Warnings(doc);
    EXPECT_EQ(w.value(0), QStringLiteral("Podaj miejscowość sporządzenia dokumentu (adres firmy bez miejscowości)."));
    EXPECT_TRUE(w.value(1).startsWith(QStringLiteral("Okres próbny: wpisz okres zamierzonej umowy")));
}

TEST(HrDocuments, InformationOnTermsAndTheAmendment)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    THr s;
    // Night work starts at 1380 minutes, which is 23:00, and lasts eight hours, to 07:00.
    s.NightStart = 1380;
    s.Contracts[0].SettlementMonths = 4;
    s.Leave.BaseDays = 26;
    s.PpkInstitution = QStringLiteral("PFR TFI");
    // By June 2028 the employment begun in January 2024 has passed three years, hence the notice
    // of 3 months expected below.
    TPrintDocument doc = s.Doc(edkConditions, D(2028, 6, 1));
    const QString text = doc.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("okres rozliczeniowy: 4 miesiące"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("pora nocna: 23:00 - 07:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("urlop wypoczynkowy 26 dni")));
    EXPECT_TRUE(text.contains(QStringLiteral("okres wypowiedzenia: 3 miesiące (art. 36 § 1 pkt 3 KP)")));
    EXPECT_TRUE(text.contains(QStringLiteral("; wpłaty do PPK - PFR TFI (jeśli pracownik uczestniczy)")));
    // Pins the number of rows, so a row added to or dropped from the information shows up here.
    EXPECT_EQ(doc.Sections.first().Rows.size(), 14);

    TEmploymentChange raise;
    // The amendment is picked by this id, the 5 passed to Doc below, while the map is keyed by
    // contract 1.
    raise.Id = 5;
    raise.ContractId = 1;
    raise.ValidFrom = D(2024, 7, 1);
    raise.Position = QStringLiteral("KSIĘGOWA");  // only the case of A-Z letters differs? no: Ę is not A-Z
    // The same 3/4 as in the contract, so the row for working time must say that nothing changes.
    raise.WorkTimeNumerator = 3;
    raise.WorkTimeDenominator = 4;
    raise.MonthlySalary = M("7000");
    // The spaces must go, and a blank line must part the remark from the rest of the notes.
    raise.Notes = QStringLiteral(" podwyżka ");
    s.Changes[1] = {raise};
    doc = s.Doc(edkChange, D(2024, 6, 20), 5);
    // Refers into doc, so doc must not be assigned again while rows is in use.
    const QList<TPrintRow>& rows = doc.Sections.first().Rows;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Cells[2], QStringLiteral("KSIĘGOWA"));  // Ę is not a letter A to Z
    EXPECT_EQ(rows[1].Cells[2], QStringLiteral("bez zmian"));
    EXPECT_EQ(rows[2].Cells[2], QStringLiteral("7 000,00 zł brutto miesięcznie (wynagrodzenie zasadnicze)"));
    EXPECT_TRUE(doc.Sections.first().Notes.startsWith(QStringLiteral("Uwagi: podwyżka\r\n\r\n")));
    // Now the two positions differ in the case of A to Z alone, and the amendment reports no
    // change. With Ę against ę above it did, because the comparison folds no letters beyond A to
    // Z.
    s.Changes[1][0].Position = QStringLiteral("KSIeGOWA");
    s.Contracts[0].Position = QStringLiteral("ksiegowa");
    EXPECT_EQ(s.Doc(edkChange, D(2024, 6, 20), 5).Sections.first().Rows[0].Cells[2], QStringLiteral("bez zmian"));
    try {
        s.Doc(edkChange, D(2024, 6, 20), 0);
        // Reached only when no exception came, which would mean that an amendment was built
        // without a change.
        ADD_FAILURE();
    } catch (const EEmploymentDocumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wybierz zmianę warunków umowy (aneks)."));
    }
}

TEST(HrDocuments, TerminationByItsMode)
{
    struct Row {
        QString Mode;
        QString Title;
        QString Notes;
    };
    // The mode picks the title and the closing text. The mode " 23r " shows that spaces and case
    // do not matter. Its notice is 1 month, as the employment has lasted over six months but under
    // three years by March 2025, and it runs to the end of April.
    const Row rows[] = {
        {QStringLiteral("22R"), QStringLiteral("Porozumienie stron o rozwiązaniu umowy o pracę"),
         QStringLiteral("na mocy porozumienia stron z dniem 07.03.2025")},
        {QStringLiteral(" 23r "), QStringLiteral("Wypowiedzenie umowy o pracę"),
         QStringLiteral("z zachowaniem okresu wypowiedzenia 1 miesiąc, który upływa 30.04.2025.")},
        {QStringLiteral("24R"), QStringLiteral("Wypowiedzenie umowy o pracę"), QStringLiteral("(data otrzymania i podpis pracodawcy)")},
        {QStringLiteral("25R"), QStringLiteral("Rozwiązanie umowy o pracę bez wypowiedzenia"), QStringLiteral("art. 264 § 2 KP")},
        {QStringLiteral("28R"), QStringLiteral("Rozwiązanie umowy o pracę"), QStringLiteral("z upływem czasu, na który została zawarta")},
        {QStringLiteral("30R"), QStringLiteral("Rozwiązanie umowy o pracę"), QStringLiteral("(data doręczenia i podpis)")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Mode.toStdString());
        THr s;
        s.Contracts[0].TerminationModeCode = r.Mode;
        // The employee is on leave on the very day of the document, so every row has an absence
        // that could be warned of.
        s.AddDays(akLeave, apPaidLeave, D(2025, 3, 7), D(2025, 3, 7));
        const TPrintDocument doc = s.Doc(edkTermination, D(2025, 3, 7));
        EXPECT_EQ(doc.Title, r.Title);
        EXPECT_TRUE(doc.Sections.first().Notes.contains(r.Notes)) << doc.Sections.first().Notes.toStdString();
        const bool absenceWarning =
            Warnings(doc).value(0).startsWith(QStringLiteral("W dniu 07.03.2025 pracownik jest nieobecny ("));
        // The warning is due for the modes 23R and 25R and must be absent for the other four.
        EXPECT_EQ(absenceWarning, r.Mode.trimmed().toUpper() == u"23R" || r.Mode == u"25R");
    }
    // With no mode in the contract there is no way to choose a document, and the builder throws.
    THr none;
    EXPECT_THROW(none.Doc(edkTermination, D(2025, 3, 7)), EEmploymentDocumentError);
}

TEST(HrDocuments, MedicalReferralAndLeaveCard)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    THr s;
    s.Contracts[0].Position = QStringLiteral("Księgowa");
    // Ends on 2 December 2023, 30 days before the contract of 1 January 2024 starts. The positions
    // differ only in the case of A to Z, so they count as the same one and the warning appears.
    TEmploymentContract& earlier = s.AddContract(2, ekFixedTerm, D(2023, 1, 1), D(2023, 12, 2));
    earlier.Number = QStringLiteral("UP/9/2023");
    earlier.Position = QStringLiteral("KSięgowa");
    TPrintDocument doc = s.Doc(edkMedical, D(2023, 12, 20));
    EXPECT_TRUE(Warnings(doc).value(0).startsWith(QStringLiteral("Poprzednia umowa (UP/9/2023) skończyła się 02.12.2023")));
    // One day earlier makes the break 31 days, and the warning about the previous contract goes
    // away.
    s.Contracts[1].EndDate = D(2023, 12, 1);  // 31 days before the start
    doc = s.Doc(edkMedical, D(2023, 12, 20));
    EXPECT_EQ(Warnings(doc), QStringList{QStringLiteral("Opis warunków pracy uzupełnij według oceny ryzyka zawodowego stanowiska.")});
    // Without the PESEL number the date of birth identifies the person.
    s.Person.Pesel.clear();
    EXPECT_EQ(Pair(s.Doc(edkMedical, D(2023, 12, 20)), QStringLiteral("Osoba kierowana (przyjmowana do pracy)")),
              QStringLiteral("Anna Maria Nowak, data urodzenia 01.01.1985"));

    THr card;
    TAbsence leave = NewAbsence(1, 7, akLeave, D(2024, 12, 28), D(2025, 1, 5));
    // The days below refer to their absence by this id, so both must agree.
    leave.Id = 11;
    TAbsence occasional = NewAbsence(1, 7, akOccasional, D(2025, 2, 3), D(2025, 2, 3));
    occasional.Id = 12;
    // The later absence comes first in the list, yet the card for 2025 must open with the leave.
    card.Absences = {occasional, leave};
    for (QDate d = D(2024, 12, 28); d <= D(2025, 1, 5); d = d.addDays(1)) {
        TAbsenceDay day;
        day.Date = d;
        day.AbsenceId = 11;
        day.Kind = akLeave;
        // Days off stay on record with no hours. In December 2024 the 28th and 29th are a weekend,
        // so the 30th and 31st give 2 days of 6 hours, the 12 hours expected for that year.
        day.Hours = IsWorkingDay(d) ? M("6") : Currency();
        card.Days.append(day);
    }
    TAbsenceDay occ;
    occ.Date = D(2025, 2, 3);
    occ.AbsenceId = 12;
    occ.Kind = akOccasional;
    occ.Hours = M("6");
    card.Days.append(occ);
    TEmploymentDocumentRequest r = NewEmploymentDocumentRequest(edkLeaveCard, 1, D(2025, 6, 1));
    // The leave runs into January, but the card for 2024 must cut its row at 31 December.
    r.Year = 2024;
    doc = BuildEmploymentDocument(&card, r);
    ASSERT_EQ(doc.Sections.first().Rows.size(), 1);
    EXPECT_EQ(doc.Sections.first().Rows[0].Cells, (QStringList{QStringLiteral("28.12.2024"), QStringLiteral("31.12.2024"),
                                                              TAbsenceKindHelper::Caption(akLeave), QStringLiteral("2"),
                                                              QStringLiteral("12")}));
    r.Year = 2025;
    doc = BuildEmploymentDocument(&card, r);
    // The rest of the leave, cut to start on 1 January, and the occasional day.
    ASSERT_EQ(doc.Sections.first().Rows.size(), 2);
    EXPECT_EQ(doc.Sections.first().Rows[0].Cells[0], QStringLiteral("01.01.2025"));
    EXPECT_EQ(doc.Sections.first().Totals[0].Cells[3], QStringLiteral("2"));  // 2 and 3 January; the occasional day is no annual leave
    // No absence reaches 2030, so the card prints one row saying that there was none, and a
    // warning says that there is no contract in that year.
    card.Leave.Employed = false;
    r.Year = 2030;
    doc = BuildEmploymentDocument(&card, r);
    EXPECT_EQ(doc.Sections.first().Rows[0].Cells[2], QStringLiteral("brak urlopów i zwolnień w roku"));
    EXPECT_EQ(Warnings(doc), QStringList{QStringLiteral("W 2030 r. pracownik nie ma umowy o pracę.")});
}
