// The letters to the bailiff built from the payroll repository on a real
// SQLite file: which sections each kind and scope gets, the figures of the
// reply, the contract claims, the end and change notices, and the refusals.
#include "tests/payroll_windows/DeductionTestSupport.h"

#include "domain/uPayrollError.h"

namespace {

// The account name handed to the repository with each write; no expected text below depends on it.
const QString User = QStringLiteral("kadry");
const QString Account = QStringLiteral("61109010140000071219812874");

// The section titles are held in full because the first test compares the whole list of them. The
// other tests find a section by the start of its title, such as "1. Wynagrodzenie" or "2. Kwota",
// so the opening words have to stay distinct within one letter.
const QString WagesSection =
    QStringLiteral("1. Wynagrodzenie za pracę za trzy miesiące poprzedzające zajęcie (art. 882 § 1 pkt 1 KPC)");
const QString OtherIncomeSection =
    QStringLiteral("Dochód dłużnika z innych tytułów u płatnika - umowy zlecenia i o dzieło (art. 882 § 1 pkt 1 KPC)");
const QString TransferSection =
    QStringLiteral("2. Kwota i terminy przekazywania zajętego wynagrodzenia (art. 882 § 1 pkt 2 KPC)");
// Kept without its number because the number depends on the scope: "3. " after the two numbered
// wage sections, "2. " when only contracts are attached.
const QString Obstacles = QStringLiteral("Przeszkody, inne osoby i egzekucje innych wierzycieli (art. 882 § 1 pkt 3, "
                                         "art. 896 § 2 KPC)");

// Gives one string per row, so a whole column can be compared at once and a missing or extra row
// shows up too. value() returns an empty string for a row with too few cells, which then fails the
// comparison instead of stopping the test.
QStringList Column(const TPrintSection& s, int column)
{
    QStringList cells;
    for (const TPrintRow& r : s.Rows)
        cells << r.Cells.value(column);
    return cells;
}

}  // namespace

class DeductionLetters : public TDeductionWindowTest {
protected:
    // The employee hired for 10,000 zł on January 2025's list, with alimony
    // of 1,500 zł a month from January ("KMP 7/24").
    struct TAlimonyCase {
        // Three records that belong together: the item on the January list comes from this
        // contract, and the alimony title is for the same employee. Tests use the list and the
        // contract to find the item again with ItemOf.
        TEmploymentContract Contract;
        TPayroll January;
        TDeductionTitle Alimony;
    };
    // Puts the contract on the list first and stores the title afterwards. Tests that read the
    // item's deductions rely on a saved title reaching an item that is already on a list.
    TAlimonyCase AlimonyOnJanuaryList()
    {
        TAlimonyCase a;
        a.Contract = Hire("10000");
        a.January = List(2025, 1);
        Payroll->AddItem(a.January.Id, a.Contract.Id, User);
        // The zero debt makes this a title for current payments. Its size comes from the monthly
        // amount, which is set on the returned title, so a second save is needed to store it.
        a.Alimony = Title(dkAlimony, dsWages, "0", QDate(2025, 1, 1), 0, QStringLiteral("KMP 7/24"));
        a.Alimony.MonthlyAmount = M("1500");
        Payroll->SaveDeduction(a.Alimony, User);
        return a;
    }
};

// Runs one table through every check. The title depends on the kind and partly on the scope: a
// reply for both scopes keeps the wage title and only widens the legal basis, while an end notice
// changes its title for contracts alone.
TEST_F(DeductionLetters, SectionsAndTitleFollowTheKindOfLetterAndTheScope)
{
    struct TCase {
        TDeductionLetterKind Kind;
        TDeductionScope Scope;
        const char* Title;
        const char* Basis;
        // The full list in printed order, so a section that is added, lost or moved fails the
        // case.
        QStringList Sections;
    };
    // The header section opens each kind of letter, so its title is shared by all the cases.
    const QString dane = QStringLiteral("Dane pisma");
    // With both scopes, the contract section stands without a number between sections 2 and 3, and
    // the obstacles keep "3. ". With contracts alone, the claims become "1. " and the obstacles
    // "2. ". The end notice has the same two sections for each scope.
    const TCase cases[] = {
        {dlkReply, dsWages, "Odpowiedź na zajęcie wynagrodzenia za pracę", "art. 882 § 1 Kodeksu postępowania cywilnego",
         {dane, WagesSection, OtherIncomeSection, TransferSection, QStringLiteral("3. ") + Obstacles}},
        {dlkReply, dsContracts, "Oświadczenie dłużnika zajętej wierzytelności",
         "art. 896 § 2 Kodeksu postępowania cywilnego",
         {dane, QStringLiteral("1. Wierzytelności dłużnika z umów zlecenia i o dzieło (art. 896 § 2 KPC)"),
          QStringLiteral("2. ") + Obstacles}},
        {dlkReply, dsBoth, "Odpowiedź na zajęcie wynagrodzenia za pracę",
         "art. 882 § 1 i art. 896 § 2 Kodeksu postępowania cywilnego",
         {dane, WagesSection, OtherIncomeSection, TransferSection,
          QStringLiteral("Wierzytelności z umów zlecenia i o dzieło (art. 896 § 2 KPC)"), QStringLiteral("3. ") + Obstacles}},
        {dlkEnd, dsWages, "Zawiadomienie o ustaniu zatrudnienia dłużnika", "art. 884 § 2 Kodeksu postępowania cywilnego",
         {dane, QStringLiteral("Kwoty potrącone z tytułu zajęcia")}},
        {dlkEnd, dsBoth, "Zawiadomienie o ustaniu zatrudnienia dłużnika", "art. 884 § 2 Kodeksu postępowania cywilnego",
         {dane, QStringLiteral("Kwoty potrącone z tytułu zajęcia")}},
        {dlkEnd, dsContracts, "Zawiadomienie o zakończeniu umowy z dłużnikiem",
         "art. 884 § 2 Kodeksu postępowania cywilnego", {dane, QStringLiteral("Kwoty potrącone z tytułu zajęcia")}},
        {dlkChange, dsContracts, "Zawiadomienie o zmianie okoliczności", "art. 882 § 2 Kodeksu postępowania cywilnego",
         {dane, QStringLiteral("Zajęcia wynagrodzenia i wierzytelności dłużnika u płatnika")}},
    };
    for (const TCase& c : cases) {
        // The title alone would not identify a failing case, since the replies for wages and for
        // both scopes share one; the scope caption tells them apart.
        SCOPED_TRACE(Q(c.Title).toStdString() + " / " + TDeductionScopeHelper::Caption(c.Scope).toStdString());
        // Each round stores one more title for the same employee, so later letters are built
        // beside the earlier ones. Only the section titles are compared here, not the rows those
        // other titles may add.
        const TDeductionTitle t = Title(dkEnforcement, c.Scope, "5000", QDate(2025, 5, 1));
        const TPrintDocument d = Letter(t, c.Kind);
        // An empty string is the result for a valid document; comparing with it prints the
        // complaint itself when there is one.
        EXPECT_EQ(d.Validate(), QString());
        EXPECT_EQ(d.Title, Q(c.Title));
        EXPECT_EQ(d.Subtitle, Q(c.Basis) + QStringLiteral(" - sygn. KM 12/25"));
        EXPECT_FALSE(d.Landscape);
        EXPECT_EQ(SectionTitles(d), c.Sections);
        // The signature closes the last section.
        EXPECT_TRUE(d.Sections.last().Notes.endsWith(QString(72, u' ') + QStringLiteral("podpis płatnika")));
    }
}

// Fills a title by hand, because the addressee's lines and the service day have to be known to
// check the header. The letter is built twice: once with all these values and once with the place
// and the service day removed.
TEST_F(DeductionLetters, HeaderNamesPayerAddresseeAndDebtor)
{
    TDeductionTitle t = NewDeductionTitle(CompanyId, Employee, QDate(2025, 5, 1));
    t.Kind = dkAlimony;
    t.Creditor = QStringLiteral("Komornik Jan Nowak");
    t.Address1 = QStringLiteral("ul. Sądowa 2");
    t.Address2 = QStringLiteral("00-001 Warszawa");
    t.Reference = QStringLiteral("KMP 3/25");
    t.ServedDate = QDate(2025, 5, 15);
    Payroll->SaveDeduction(t, User);
    // Place and signatory belong to the options of one letter and are not stored with the title,
    // so the same options can be changed and used again below.
    TDeductionLetterOptions o = TDeductionLetterOptions::New(dlkReply, QDate(2025, 6, 2));
    o.Place = QStringLiteral("Warszawa");
    o.Signatory = QStringLiteral("Ewa Kadrowa, kierownik kadr");
    const TPrintDocument d = BuildDeductionLetter(Payroll.get(), Company, t, o);
    const TPrintSection h = d.Sections.first();
    // Pair finds a header row by its label. It yields "<brak>" when there is no such row, which
    // tells a row left out from a row with an empty value.
    EXPECT_EQ(Pair(h, QStringLiteral("Miejscowość i data")), QStringLiteral("Warszawa, 02.06.2025"));
    EXPECT_EQ(Pair(h, QStringLiteral("Płatnik (pracodawca, zleceniodawca)")),
              QStringLiteral("Alfa, NIP ") + Company.FormattedNip());
    // The two address lines are joined by a single space. The addressee is built the same way from
    // the creditor and the title's own address lines.
    EXPECT_EQ(Pair(h, QStringLiteral("Adres płatnika")), QStringLiteral("ul. Prosta 1 00-950 Warszawa"));
    EXPECT_EQ(Pair(h, QStringLiteral("Adresat")), QStringLiteral("Komornik Jan Nowak ul. Sądowa 2 00-001 Warszawa"));
    EXPECT_EQ(Pair(h, QStringLiteral("Sygnatura sprawy")), QStringLiteral("KMP 3/25"));
    EXPECT_EQ(Pair(h, QStringLiteral("Dłużnik")), QStringLiteral("Anna Kowalska, PESEL 95051012351"));
    EXPECT_EQ(Pair(h, QStringLiteral("Adres dłużnika")), QStringLiteral("<brak>"));  // none entered
    EXPECT_EQ(Pair(h, QStringLiteral("Egzekucja")), QStringLiteral("Egzekucja świadczeń alimentacyjnych"));
    EXPECT_EQ(Pair(h, QStringLiteral("Zajęcie obejmuje")), TDeductionScopeHelper::Caption(dsWages));
    EXPECT_EQ(Pair(h, QStringLiteral("Zajęcie doręczono")), QStringLiteral("15.05.2025"));
    const QString crlf = QStringLiteral("\r\n");
    // The exact layout of the signature: an empty line, dots from column 67 to 118, the caption
    // starting at column 73, and the name back at column 67. The name is the last line, with no
    // line break after it.
    EXPECT_TRUE(d.Sections.last().Notes.endsWith(crlf + crlf + QString(66, u' ') + QString(52, u'.') + crlf +
                                                 QString(72, u' ') + QStringLiteral("podpis płatnika") + crlf +
                                                 QString(66, u' ') + QStringLiteral("Ewa Kadrowa, kierownik kadr")));

    // An empty place leaves the date alone; no served date, no line.
    o.Place.clear();
    t.ServedDate = QDate();
    // The cleared day is saved as well, so the passed title and the stored one agree.
    Payroll->SaveDeduction(t, User);
    const TPrintSection h2 = BuildDeductionLetter(Payroll.get(), Company, t, o).Sections.first();
    EXPECT_EQ(Pair(h2, QStringLiteral("Miejscowość i data")), QStringLiteral("02.06.2025"));
    EXPECT_EQ(Pair(h2, QStringLiteral("Zajęcie doręczono")), QStringLiteral("<brak>"));
}

// April has no list, March has two and May has one, so a single letter shows an empty month, a
// summed month and a month outside the table that still matters for the current pay.
TEST_F(DeductionLetters, ReplyListsTheThreeMonthsBeforeServiceWithEveryListOfAMonth)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll feb = List(2025, 2);
    const TPayroll mar = List(2025, 3);
    const TPayroll extra = List(2025, 3);
    const TPayroll may = List(2025, 5);
    for (const TPayroll& l : {feb, mar, extra, may})
        Payroll->AddItem(l.Id, c.Id, User);
    const TCivilContract mandate = Mandate(QDate(2025, 1, 2), QDate(2025, 12, 31), true, "1000");
    // The bill's day puts it in the March row of the other income, although the contract runs the
    // whole year.
    const TContractBill bill = Bill(mandate, QDate(2025, 3, 20));

    TDeductionTitle t = NewDeductionTitle(CompanyId, Employee, QDate(2025, 5, 15));
    t.Kind = dkEnforcement;
    t.Creditor = QStringLiteral("Komornik Jan Nowak");
    t.Reference = QStringLiteral("KM 12/25");
    // Service on 15 May makes May the reference month, and the table takes the three before it:
    // 02, 03 and 04.2025. The start day is the same here; the order of precedence between the two
    // is tested separately.
    t.ServedDate = QDate(2025, 5, 15);
    // A debt above zero is what makes the transfer note end with the clause about the amount being
    // enforced.
    t.Debt = M("5000");
    Payroll->SaveDeduction(t, User);
    const TPrintDocument d = Letter(t, dlkReply);

    const TPrintSection wages = Section(d, QStringLiteral("1. Wynagrodzenie"));
    EXPECT_EQ(Column(wages, 0), (QStringList{QStringLiteral("02.2025"), QStringLiteral("03.2025"), QStringLiteral("04.2025")}));
    // Both March lists share one row, with their numbers joined by a comma in the order they were
    // made. April keeps its row with no number, so the table has three rows even when a month had
    // no pay.
    EXPECT_EQ(Column(wages, 1), (QStringList{feb.Number, mar.Number + QStringLiteral(", ") + extra.Number, QString()}));
    // The items are read back after the title is saved, so the expected figures come from the same
    // stored state as the letter.
    const TPayrollItem f = ItemOf(feb, c), m1 = ItemOf(mar, c), m2 = ItemOf(extra, c);
    const Currency marNet = TPayrollItemHelper::NetBeforeDeductions(m1) + TPayrollItemHelper::NetBeforeDeductions(m2);
    EXPECT_EQ(Column(wages, 2), (QStringList{LetterAmountText(f.Gross), LetterAmountText(m1.Gross + m2.Gross),
                                             QStringLiteral("0,00 zł")}));
    // This column is gross less the net before deductions, so amounts taken under titles are not
    // part of it. March is worked out from the two sums, not list by list.
    EXPECT_EQ(Column(wages, 3), (QStringList{LetterAmountText(f.Gross - TPayrollItemHelper::NetBeforeDeductions(f)),
                                             LetterAmountText(m1.Gross + m2.Gross - marNet), QStringLiteral("0,00 zł")}));
    EXPECT_EQ(Column(wages, 4)[1], LetterAmountText(marNet));
    // One month with pay is enough to drop the sentence saying there was none.
    EXPECT_EQ(wages.Notes, QString());

    const TPrintSection other = Section(d, QStringLiteral("Dochód dłużnika"));
    // The other income has the same three month rows, so the bill stands in the second one and the
    // rows around it stay empty.
    EXPECT_EQ(Column(other, 1), (QStringList{QString(), bill.Number, QString()}));
    EXPECT_EQ(Column(other, 2)[1], LetterAmountText(bill.Gross));
    EXPECT_EQ(Column(other, 3)[1], LetterAmountText(TContractBillHelper::NetBeforeDeductions(bill)));
    EXPECT_EQ(other.Notes, QString());

    // The current pay is that of the latest list (May), whatever the months shown.
    const TPrintSection transfer = Section(d, QStringLiteral("2. Kwota"));
    EXPECT_TRUE(transfer.Notes.contains(QStringLiteral(", lista płac ") + may.Number + u')')) << transfer.Notes.toStdString();
    EXPECT_TRUE(transfer.Notes.endsWith(QStringLiteral(" Potrącenia - do wysokości egzekwowanej należności ") +
                                        LetterAmountText(M("5000")) + u'.'));
}

// The enforcement title comes on top of the alimony, so the amount quoted has to be what this
// title gets beside the other one, not the whole deduction of the item.
TEST_F(DeductionLetters, ReplyEstimatesWhatTheItemDeductsBesideOtherAttachments)
{
    const TAlimonyCase a = AlimonyOnJanuaryList();
    const TEmploymentContract& c = a.Contract;
    const TPayroll& jan = a.January;
    const TDeductionTitle t = Title(dkEnforcement, dsWages, "20000", QDate(2025, 1, 1));

    // Read only after both titles are stored; an item fetched earlier would not hold the share of
    // the enforcement title.
    const TPayrollItem item = ItemOf(jan, c);
    // Adds up the lines of this title alone. The alimony taken from the same item is left out, as
    // the letter speaks of this attachment only.
    const Currency taken = TItemDeductionArrayHelper::TotalOfTitle(item.Deductions, t.Id);
    // The expected sentence is built from these same figures, so two zeros could match and prove
    // nothing. The assertions stop the test unless something is taken and a free amount applies.
    ASSERT_GT(taken, Currency());
    ASSERT_GT(item.FreeAmount, Currency());
    const QString notes = Section(Letter(t, dlkReply), QStringLiteral("2. Kwota")).Notes;
    EXPECT_TRUE(notes.contains(QStringLiteral("Przy obecnym wynagrodzeniu (netto %1, lista płac %2) potrącenie z tytułu "
                                              "tego zajęcia wyniesie %3 miesięcznie - w granicach art. 87 Kodeksu pracy (%4), "
                                              "z uwzględnieniem kwoty wolnej %5 i innych zajęć.")
                                   .arg(LetterAmountText(TPayrollItemHelper::NetBeforeDeductions(item)), jan.Number,
                                        LetterAmountText(taken), TDeductionKindHelper::LimitText(dkEnforcement),
                                        LetterAmountText(item.FreeAmount))))
        << notes.toStdString();
}

// Nothing but the title exists for the employee: no contract, list, bill or second title. Each
// section must then say so in words while the wage table keeps its three zero rows.
TEST_F(DeductionLetters, ReplyWithoutPayOrOtherTitlesSaysSo)
{
    // With no service day, the start of 1 March counts, and the three months back cross the year:
    // 12.2024, 01.2025, 02.2025.
    TDeductionTitle t = NewDeductionTitle(CompanyId, Employee, QDate(2025, 3, 1));
    t.Kind = dkEnforcement;
    t.Creditor = QStringLiteral("Komornik Jan Nowak");
    t.Reference = QStringLiteral("KM 12/25");
    t.Account = Account;
    Payroll->SaveDeduction(t, User);
    const TPrintDocument d = Letter(t, dlkReply);

    const TPrintSection wages = Section(d, QStringLiteral("1. Wynagrodzenie"));
    EXPECT_EQ(Column(wages, 0), (QStringList{QStringLiteral("12.2024"), QStringLiteral("01.2025"), QStringLiteral("02.2025")}));
    EXPECT_EQ(Column(wages, 1), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(Column(wages, 4), (QStringList{QStringLiteral("0,00 zł"), QStringLiteral("0,00 zł"), QStringLiteral("0,00 zł")}));
    EXPECT_EQ(wages.Notes, QStringLiteral("W tych miesiącach płatnik nie wypłacał dłużnikowi wynagrodzenia za pracę."));
    EXPECT_EQ(Section(d, QStringLiteral("Dochód")).Notes,
              QStringLiteral("Dłużnik nie uzyskiwał u płatnika dochodu z innych tytułów."));
    // The pay day text is taken from the payer's settings, so the expected note does not depend on
    // what the default pay day is. The whole note is compared, which also shows that no estimate
    // is given without a pay list.
    const TContractPayerSettings settings = Payroll->Persons().GetPayerSettings(CompanyId);
    // A title for current payments (no debt) adds no clause about the debt.
    EXPECT_EQ(Section(d, QStringLiteral("2. Kwota")).Notes,
              QStringLiteral("Zajęte wynagrodzenie będzie przekazywane na rachunek %1 w dniu wypłaty wynagrodzenia (termin "
                             "wypłaty u płatnika: %2) w granicach art. 87 Kodeksu pracy (%3).")
                  .arg(Account, TContractPayerSettingsHelper::PayDayText(settings),
                       TDeductionKindHelper::LimitText(dkEnforcement)));
    const TPrintSection last = d.Sections.last();
    // With no other title there is no table at all, only the sentence followed by an empty line
    // and the signature.
    EXPECT_TRUE(last.Rows.isEmpty());
    EXPECT_TRUE(last.Notes.startsWith(QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i "
                                                     "wierzytelności, nie toczy się sprawa o nie i nie skierowano do nich "
                                                     "egzekucji innych wierzycieli.\r\n\r\n")));
}

TEST_F(DeductionLetters, ReferenceDayIsServiceThenStartThenTheLetterDay)
{
    // Supplies the creditor, reference and other fields for the cases below. Their changed days go
    // into copies that are never saved, so one record serves all three.
    const TDeductionTitle stored = Title(dkEnforcement, dsWages, "0", QDate(2025, 3, 1));
    struct TCase {
        QDate Served, From;
        // Three months before the reference month: service in May gives 02.2025 even though the
        // start is in March; the start alone gives 12.2024; with neither, the letter in June gives
        // 03.2025.
        const char* FirstMonth;
    } cases[] = {
        {QDate(2025, 5, 15), QDate(2025, 3, 1), "02.2025"},
        {QDate(), QDate(2025, 3, 1), "12.2024"},
        {QDate(), QDate(), "03.2025"},  // the letter of 2 June
    };
    for (const TCase& c : cases) {
        // A title not stored is used as it is passed.
        TDeductionTitle t = stored;
        t.Id = 0;
        t.ServedDate = c.Served;
        t.DateFrom = c.From;
        // Checking the first month is enough, since the other two follow from it. value(0) gives
        // an empty string if the table has no rows.
        EXPECT_EQ(Column(Section(Letter(t, dlkReply), QStringLiteral("1. Wynagrodzenie")), 0).value(0), Q(c.FirstMonth));
    }
}

// Five titles are stored but one row is expected. The letter's own title, one ended on 31 May
// before the letter of 2 June, a salary advance and a title of another employee must all stay out.
TEST_F(DeductionLetters, OtherEnforcementTitlesOfThePersonFormTheConcurrencyTable)
{
    const TDeductionTitle t = Title(dkEnforcement, dsWages, "5000", QDate(2025, 3, 1));
    const TDeductionTitle alimony = Title(dkAlimony, dsBoth, "0", QDate(2025, 4, 1), 0, QStringLiteral("KMP 7/24"));
    TDeductionTitle ended = Title(dkEnforcement, dsWages, "300", QDate(2025, 1, 1), 0, QStringLiteral("KM 1/24"));
    // The end day is set on the returned title, so it must be saved again before the letter is
    // built.
    ended.DateTo = QDate(2025, 5, 31);
    Payroll->SaveDeduction(ended, User);
    TDeductionTitle advance = Title(dkAdvance, dsWages, "500", QDate(2025, 3, 1));
    const qint32 other = AddEmployee(QStringLiteral("Zielińska"));
    Title(dkEnforcement, dsWages, "100", QDate(2025, 3, 1), other, QStringLiteral("KM 99/25"));

    const TPrintSection last = Letter(t, dlkReply).Sections.last();
    // Stops the test before the row is indexed when the table is empty or another title has
    // slipped in.
    ASSERT_EQ(last.Rows.size(), 1);
    // The zero debt prints as "bieżące" instead of an amount, while the sum in the last cell is
    // still written as "0,00 zł".
    EXPECT_EQ(last.Rows[0].Cells, (QStringList{TDeductionKindHelper::Caption(dkAlimony), QStringLiteral("Komornik Jan Nowak"),
                                               QStringLiteral("KMP 7/24"), QStringLiteral("-"), QStringLiteral("bieżące"),
                                               QStringLiteral("0,00 zł")}));
    EXPECT_TRUE(last.Notes.contains(QStringLiteral("(zbieg egzekucji) - potrącenia w kolejności: alimenty, inne należności")));

    // The change notice lists the title itself too; an empty description
    // with two titles speaks of concurrent enforcement.
    const TPrintSection change = Letter(t, dlkChange).Sections.last();
    // Alimony comes first although it was stored later and starts later, in April against March:
    // the kind outranks both. This is the order that the note under the table describes.
    EXPECT_EQ(Column(change, 2), (QStringList{QStringLiteral("KMP 7/24"), QStringLiteral("KM 12/25")}));
    EXPECT_EQ(Column(change, 4)[1], LetterAmountText(M("5000")));
    EXPECT_TRUE(change.Notes.startsWith(QStringLiteral(
        "Na podstawie art. 882 § 2 KPC zawiadamiam o zmianie okoliczności: Do wynagrodzenia dłużnika skierowano "
        "egzekucję także na rzecz innych wierzycieli (zbieg egzekucji) - zajęcia w tabeli.\r\nPotrącenia są dokonywane "
        "w kolejności: alimenty, inne należności (art. 87 § 2 Kodeksu pracy), a w rodzaju - według kolejności zajęć."
        "\r\n\r\nDo wiadomości: wierzyciel.\r\n\r\n")))
        << change.Notes.toStdString();

    // A single title: the general sentence; a description replaces it.
    Payroll->DeleteDeduction(alimony.Id);
    // The ended title and the advance are still stored at this point, so this also shows that
    // neither of them counts as concurrent enforcement.
    EXPECT_TRUE(Letter(t, dlkChange).Sections.last().Notes.contains(
        QStringLiteral("okoliczności: Zmiana okoliczności podanych w odpowiedzi na zajęcie.\r\n")));
    TDeductionLetterOptions o = TDeductionLetterOptions::New(dlkChange, QDate(2025, 6, 2));
    // The outer spaces are trimmed, and the full stop already typed is the only one: the expected
    // text goes straight from "etatu." to the line break.
    o.Change = QStringLiteral("  Dłużnik przeszedł na 1/2 etatu.  ");
    EXPECT_TRUE(BuildDeductionLetter(Payroll.get(), Company, t, o)
                    .Sections.last()
                    .Notes.contains(QStringLiteral("okoliczności: Dłużnik przeszedł na 1/2 etatu.\r\n")));
    (void)advance;
}

// The reply depends on which contracts are current on the letter day. An ended one is still listed
// but gives no claim by itself, a protected one brings in the limits, and an unprotected one is
// taken in full.
TEST_F(DeductionLetters, ContractClaimsDependOnTheCurrentContractsAndTheirProtection)
{
    struct TCase {
        const char* Name;
        // The third case has both a protected and an unprotected contract, so its clause has to
        // appear beside the one for the protected contract.
        bool Ended, CurrentProtected, CurrentUnprotected;
        const char* Clause;
    } cases[] = {
        {"tylko zakończona", true, false, false, "Zajęta wierzytelność nie przysługuje dłużnikowi"},
        {"chroniona", true, true, false, "w granicach art. 87 i 87¹ Kodeksu pracy (świadczenia powtarzające się"},
        {"bez ochrony", false, true, true, "w całości (umowa bez ochrony z art. 833 § 2¹ KPC)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new person for each case keeps its contracts apart from the others. The surname is the
        // case name without spaces, for example "bezochrony".
        const qint32 person = AddEmployee(Q(c.Name).remove(u' '));
        QStringList numbers;
        if (c.Ended)
            numbers << Mandate(QDate(2025, 1, 2), QDate(2025, 2, 28), true, "800", person).Number;
        // Stays at zero unless a bill is made. Only the protected contract gets one, so the unpaid
        // sum in the note is the net of that single bill.
        Currency unpaid;
        if (c.CurrentProtected) {
            const TCivilContract m = Mandate(QDate(2025, 3, 1), QDate(), true, "1200", person);
            numbers << m.Number;
            unpaid += TContractBillHelper::NetBeforeDeductions(Bill(m, QDate(2025, 3, 31)));
        }
        if (c.CurrentUnprotected)
            numbers << Mandate(QDate(2025, 3, 1), QDate(2025, 12, 31), false, "900", person).Number;
        // Runs from March with no end day, so only its status keeps it off the table. Its number
        // is not added to the expected ones, and in the first case it must not turn the answer
        // into a claim that exists.
        TCivilContract cancelled = Mandate(QDate(2025, 3, 1), QDate(), false, "700", person);
        cancelled.Status = TContractStatus::cstCancelled;
        Payroll->Persons().SaveContract(cancelled, User);

        TDeductionTitle t = NewDeductionTitle(CompanyId, person, QDate(2025, 4, 1));
        t.Kind = dkEnforcement;
        t.Scope = dsContracts;
        t.Creditor = QStringLiteral("Komornik Jan Nowak");
        t.Reference = QStringLiteral("KM 12/25");
        t.ServedDate = QDate(2025, 4, 10);
        t.Account = Account;
        Payroll->SaveDeduction(t, User);
        const TPrintSection s = Section(Letter(t, dlkReply), QStringLiteral("1. Wierzytelności"));
        QStringList listed = Column(s, 0);
        // Only the letter's side is sorted, so the comparison does not depend on the order of
        // rows. It does rely on Mandate giving numbers that rise in the order of the calls.
        listed.sort();
        EXPECT_EQ(listed, numbers);
        EXPECT_TRUE(s.Notes.contains(Q(c.Clause))) << s.Notes.toStdString();
        // Both cases with a current contract have a protected one, so this covers each letter that
        // accepts the claim. The opening must name the unpaid sum and the account before any
        // clause on limits.
        if (c.CurrentProtected) {
            EXPECT_TRUE(s.Notes.startsWith(
                QStringLiteral("Zajęta wierzytelność przysługuje dłużnikowi z umów wymienionych w tabeli (wynagrodzenie "
                               "według rachunków; rachunki niewypłacone: %1 do wypłaty). Wierzytelność uznaję i nie "
                               "odmawiam zapłaty: zajęte kwoty będą przekazywane na rachunek %2 w dniu wypłaty")
                    .arg(LetterAmountText(unpaid), Account)))
                << s.Notes.toStdString();
        }
    }
    // The row of a contract: kind, days, amount and protection.
    const qint32 person = AddEmployee(QStringLiteral("Wiśniewska"));
    // Built by hand because it needs an hourly rate and a day of conclusion earlier than the
    // start, so the row can show that the two days land in different cells: 30.12.2024 and
    // 02.01.2025.
    TCivilContract hourly = NewCivilContract(CompanyId, person, TContractKind::ckMandate, QDate(2025, 1, 2));
    hourly.Number = QStringLiteral("UZ/GODZ/2025");
    hourly.Subject = QStringLiteral("Sprzątanie");
    hourly.PayKind = TContractPayKind::cpkHourly;
    hourly.HourlyRate = M("31.50");
    hourly.ConclusionDate = QDate(2024, 12, 30);
    Payroll->Persons().SaveContract(hourly, User);
    const TDeductionTitle t = Title(dkEnforcement, dsContracts, "100", QDate(2025, 4, 1), person);
    const TPrintSection s = Section(Letter(t, dlkReply), QStringLiteral("1. Wierzytelności"));
    ASSERT_EQ(s.Rows.size(), 1);
    EXPECT_EQ(s.Rows[0].Cells,
              (QStringList{QStringLiteral("UZ/GODZ/2025"), TContractKindHelper::Caption(TContractKind::ckMandate),
                           QStringLiteral("30.12.2024"), QStringLiteral("02.01.2025 - bez terminu"),
                           QStringLiteral("31,50 zł / godz."), QStringLiteral("nie")}));
}

// Two letters for an employee with no end day, then one for a person with contracts only. Together
// they cover the missing, the entered and the derived end day, and both wordings about the new
// employer.
TEST_F(DeductionLetters, EndNoticeSumsTheDeductionsAndTakesTheLatestEndDay)
{
    const TEmploymentContract c = Hire("6000");
    const TPayroll jan = List(2025, 1);
    Payroll->AddItem(jan.Id, c.Id, User);
    const TDeductionTitle t = Title(dkEnforcement, dsWages, "20000", QDate(2025, 1, 1));
    // The amount expected everywhere below is read from the title's history, so the test does not
    // repeat the payroll calculation. One list means one line, and the assertion guards the index
    // that follows.
    const QList<TDeductionHistoryLine> history = Payroll->GetDeductionHistory(CompanyId, t.Id);
    ASSERT_EQ(history.size(), 1);
    const Currency sum = history[0].Amount;

    TDeductionLetterOptions o = TDeductionLetterOptions::New(dlkEnd, QDate(2025, 6, 2));
    // The outer spaces must not reach the sentence, which adds its own full stop after "Kraków".
    o.NewEmployer = QStringLiteral(" Beta sp. z o.o., ul. Polna 3, Kraków ");
    o.Signatory = QStringLiteral("Ewa Kadrowa");
    const TPrintSection s = BuildDeductionLetter(Payroll.get(), Company, t, o).Sections.last();
    EXPECT_EQ(s.Rows.size(), 1);
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{FormatPrintDate(jan.PaymentDate), jan.Number, LetterAmountText(sum)}));
    // The sum stands in the section's totals, not among its rows, so the table keeps one row per
    // payment. With a single list the two amounts are equal.
    ASSERT_EQ(s.Totals.size(), 1);
    EXPECT_EQ(s.Totals[0].Cells, (QStringList{QStringLiteral("Razem potrącono"), QString(), LetterAmountText(sum)}));
    // The employment has no end day: "-" unless one is entered.
    EXPECT_TRUE(s.Notes.startsWith(
        QStringLiteral("Uprzejmie informuję, że z dniem - ustało zatrudnienie dłużnika. Z tytułu zajęcia potrącono łącznie "
                       "%1, do potrącenia pozostało %2. W świadectwie pracy zamieszczono informację o zajęciu "
                       "wynagrodzenia (komornik, sygnatura, kwoty potrącone). Nowym pracodawcą dłużnika jest: Beta sp. z "
                       "o.o., ul. Polna 3, Kraków. Przesłano mu zawiadomienie o zajęciu wraz z dokumentami - zajęcie "
                       "obowiązuje u nowego pracodawcy od chwili dojścia zawiadomienia (art. 884 § 2 KPC).\r\n\r\nDo "
                       "wiadomości: dłużnik.\r\n\r\n")
            .arg(LetterAmountText(sum), LetterAmountText(M("20000") - sum))))
        << s.Notes.toStdString();
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("Ewa Kadrowa")));
    // An entered day replaces the dash, and an empty employer changes the sentence to one saying
    // that the payer does not know the new employer.
    o.EndDate = QDate(2025, 5, 31);
    o.NewEmployer.clear();
    const QString withDay = BuildDeductionLetter(Payroll.get(), Company, t, o).Sections.last().Notes;
    EXPECT_TRUE(withDay.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem 31.05.2025 ustało")));
    EXPECT_TRUE(withDay.contains(QStringLiteral(". Nowy pracodawca dłużnika nie jest płatnikowi znany.\r\n")));
    // The day entered for the letter above lives in its options only, so the day worked out from
    // the employee's contracts is still empty.
    EXPECT_EQ(PersonEndDate(Payroll.get(), t), QDate());

    // Contracts only: the later of two end days, no employment certificate.
    const qint32 person = AddEmployee(QStringLiteral("Wiśniewska"));
    // The contract that ends later is stored first, so taking the last one stored would give 30
    // April and fail.
    Mandate(QDate(2025, 1, 2), QDate(2025, 5, 31), false, "800", person);
    Mandate(QDate(2025, 1, 2), QDate(2025, 4, 30), false, "800", person);
    // With a zero debt there is nothing left to compare with, so the note goes from the sum
    // deducted straight to the new employer and names no remaining amount.
    const TDeductionTitle claims = Title(dkEnforcement, dsContracts, "0", QDate(2025, 1, 1), person);
    EXPECT_EQ(PersonEndDate(Payroll.get(), claims), QDate(2025, 5, 31));
    const QString notes = Letter(claims, dlkEnd).Sections.last().Notes;
    EXPECT_TRUE(notes.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem 31.05.2025 zakończyła się umowa z "
                                                "dłużnikiem (zlecenia / o dzieło). Z tytułu zajęcia potrącono łącznie "
                                                "0,00 zł. Nowy pracodawca")))
        << notes.toStdString();
}

TEST_F(DeductionLetters, RefusalsAndTheProposedPlace)
{
    const TDeductionTitle advance = Title(dkAdvance, dsWages, "500", QDate(2025, 3, 1));
    // Checks the type of the exception as well as its exact text, since the message is what the
    // user reads. The advance is properly stored; its kind alone causes the refusal.
    ExpectErrorMessage<EPayrollError>(
        [&] { Letter(advance, dlkReply); },
        QStringLiteral("Pisma do komornika dotyczą zajęć - tytułów egzekucji alimentów albo innych należności."));
    TDeductionTitle stranger = Title(dkEnforcement, dsWages, "500", QDate(2025, 3, 1));
    // With the Id at zero the title counts as not stored and is used as passed, so the letter
    // looks for person 9999, who does not exist.
    stranger.Id = 0;
    stranger.PersonId = 9999;
    ExpectErrorMessage<EPayrollError>([&] { Letter(stranger, dlkEnd); },
                                      QStringLiteral("Nie znaleziono osoby tytułu potrącenia."));
    // The cast makes a value outside the known kinds. It has to be reported with its number, not
    // given an empty caption.
    ExpectErrorMessage<EPayrollError>([&] { TDeductionLetterKindHelper::Caption(TDeductionLetterKind(3)); },
                                      QStringLiteral("Nieznany rodzaj pisma do komornika: 3."));

    // The place is what follows a postal code at the start of the line, without the spaces around
    // it. A line with no code is kept whole, even with a street in it, and an empty line gives an
    // empty place.
    const struct {
        const char* Line;
        const char* Place;
    } places[] = {
        {"00-950 Warszawa", "Warszawa"},
        {"  05-100   Nowy Dwór Mazowiecki ", "Nowy Dwór Mazowiecki"},
        {"Warszawa", "Warszawa"},
        {"ul. Prosta 1, Warszawa", "ul. Prosta 1, Warszawa"},
        {"", ""},
    };
    for (const auto& p : places) {
        // Each case changes its own copy, so the company shared by the fixture keeps its address.
        TCompany company = Company;
        company.AddressLine2 = Q(p.Line);
        EXPECT_EQ(CompanyPlace(company), Q(p.Place)) << p.Line;
    }
}

// The counterpart of the estimate for other debts: the sentence has the same frame, but goes from
// the limit straight to the other attachments.
TEST_F(DeductionLetters, ReplyOnAlimonyNamesNoFreeAmount)
{
    const TDeductionTitle alimony = AlimonyOnJanuaryList().Alimony;
    const QString notes = Section(Letter(alimony, dlkReply), QStringLiteral("2. Kwota")).Notes;
    EXPECT_TRUE(notes.contains(QStringLiteral(" miesięcznie - w granicach art. 87 Kodeksu pracy (%1), z uwzględnieniem "
                                              "innych zajęć.")
                                   .arg(TDeductionKindHelper::LimitText(dkAlimony))))
        << notes.toStdString();
    // The check above would still pass if the free amount were named elsewhere in the note, so its
    // absence is tested over the whole text.
    EXPECT_FALSE(notes.contains(QStringLiteral("z uwzględnieniem kwoty wolnej"))) << notes.toStdString();
}

TEST_F(DeductionLetters, ReplyForAnEmploymentThatEndsBeforeTheNextPaymentPromisesNoMonthlyWithholding)
{
    // The letter is dated 2 June and the next pay day is 30 June. An end on 15 May is past
    // ("ustało"), one on 20 June is ahead but before that pay day ("ustanie"), and one on 15 July
    // leaves a payment to withhold from, so the monthly estimate stays.
    struct Case { const char* name; QDate end; QDate letter; bool ended; const char* verb; };
    // Pay day: the last day of the month (the payer's default).
    const Case cases[] = {
        {"ended before the letter", QDate(2025, 5, 15), QDate(2025, 6, 2), true, "ustało"},
        {"ends before the next pay day", QDate(2025, 6, 20), QDate(2025, 6, 2), true, "ustanie"},
        {"ends after the next pay day", QDate(2025, 7, 15), QDate(2025, 6, 2), false, ""},
        {"no end", QDate(), QDate(2025, 6, 2), false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The second name is the first ten characters of the case name, which differ in all four
        // cases, for example "ended befo" and "ends befor".
        const qint32 person = AddEmployee(QStringLiteral("Nowak"), QString::fromUtf8(k.name).left(10));
        TEmploymentContract c = MakeContract(QStringLiteral("UP/%1").arg(person), QDate(2024, 1, 1), 0, person);
        c.MonthlySalary = M("8000");
        // The end day and the fixed-term kind are set together; the case without an end keeps the
        // kind that MakeContract gives.
        if (k.end.isValid()) {
            c.Kind = ekFixedTerm;
            c.EndDate = k.end;
        }
        Payroll->SaveContract(c, User);
        // Some pay must exist for the estimate to be made at all: without a list the note has no
        // monthly amount, and the two cases that expect one would fail. Each round makes its own
        // April list.
        const TPayroll list = List(2025, 4);
        Payroll->AddItem(list.Id, c.Id, User);
        const TDeductionTitle t = Title(dkEnforcement, dsWages, "20000", QDate(2025, 5, 20), person);
        const QString notes = Section(Letter(t, dlkReply, k.letter), QStringLiteral("2. Kwota")).Notes;
        // Works in both directions: the promise must be missing when the employment ends first and
        // present otherwise, so dropping the estimate altogether would fail too.
        EXPECT_EQ(notes.contains(QStringLiteral("miesięcznie")), !k.ended) << notes.toStdString();
        if (k.ended) {
            EXPECT_TRUE(notes.contains(QStringLiteral("z dniem %1 %2 zatrudnienie dłużnika")
                                           .arg(LetterDateText(k.end), QString::fromUtf8(k.verb))))
                << notes.toStdString();
        }
    }
}
