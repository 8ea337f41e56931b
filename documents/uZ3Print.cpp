/*
 * Turns a finished certificate into a print document of four sections: the form point by point,
 * the monthly pay table, the remaining pay points with remarks and statement, and program data to
 * check. The certificate is only read here, so its dates, months, remarks and warnings must be
 * filled beforehand. Each section is built with its pairs, columns, rows and notes and then
 * appended, and the order of the calls is the order on paper. Small helpers turn flags, bonuses
 * and periods into cell text, so that the same kind of value reads alike throughout.
 */
#include "documents/uZ3Print.h"

#include "platform/uSettingsStore.h"

namespace {

// False gives an empty cell, as for an unticked box on the form; questions that need an answer in
// words use YesNo instead.
QString Cross(bool on) { return on ? QStringLiteral("X") : QString(); }
QString YesNo(bool on) { return on ? QStringLiteral("TAK") : QStringLiteral("NIE"); }

// Lowers just the letters A to Z by adding 32 to their code, so 'U' (85) becomes 'u' (117). Polish
// capitals with diacritics stay as they are.
QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// Lists the bonuses of one period kind, separated by semicolons, or "brak" when there are none.
// The texts go into one arg call, which replaces all markers in a single pass, so a percent sign
// inside a reason cannot be taken for a marker. A second-quarter bonus of 2025 begins "2025,
// kwartał 2:", an annual one just "2025:".
QString BonusesText(const TZ3Certificate& c, TBonusPeriod period)
{
    QStringList parts;
    for (const TZ3PeriodicBonus& b : c.PeriodicBonuses)
        if (b.Period == period)
            parts << QStringLiteral("%1%2: %3 zł, dni %4 / %5%6, składka %7%")
                         .arg(QString::number(b.Year),
                              period == bnpQuarterly ? QStringLiteral(", kwartał %1").arg(b.Quarter) : QString(),
                              FormatPrintAmount(b.Amount), QString::number(b.WorkedDays), QString::number(b.RequiredDays),
                              b.Reason.isEmpty() ? QString() : QStringLiteral(", ") + b.Reason,
                              FormatPrintAmount(b.SocialRate));
    return parts.isEmpty() ? QStringLiteral("brak") : parts.join(QStringLiteral("; "));
}

// Shared by sections 1 and 3, so rows added to either need exactly three cells: point, field and
// content. The widths add up to 100, as they do in the other two tables, and a change to one
// column should be balanced in another.
void ThreeColumns(TPrintSection& s)
{
    s.AddColumn(QStringLiteral("Pkt"), 6, paCenter);
    s.AddColumn(QStringLiteral("Pole formularza"), 46, paLeft);
    s.AddColumn(QStringLiteral("Treść"), 48, paLeft);
}

}  // namespace

// A period of one day prints a single date instead of a range, and the code follows in brackets
// only if there is one. An empty list gives an empty string, so callers that want "brak" or "NIE"
// in that case test the list themselves.
QString Z3PeriodsText(const TZ3Periods& periods)
{
    QStringList parts;
    for (const TZ3Period& p : periods) {
        QString text = p.DateFrom == p.DateTo ? FormatPrintDate(p.DateFrom)
                                              : FormatPrintDate(p.DateFrom) + QStringLiteral(" - ") + FormatPrintDate(p.DateTo);
        if (!p.Code.isEmpty())
            text += QStringLiteral(" (") + p.Code + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QStringLiteral("; "));
}

// A setting that is missing or holds only spaces falls back to the built-in address, so the
// closing notes always name a site.
QString Z3PublicSite()
{
    const QString site = Platform::UserSettings()->value(QStringLiteral("Drukowanie/StronaZus")).toString().trimmed();
    return site.isEmpty() ? QStringLiteral("www.zus.pl") : site;
}

TPrintDocument TZ3Print::Document(const TZ3Certificate& c)
{
    // Trimming removes the stray space when the first or last name is missing.
    const QString name = (c.Person.LastName + QLatin1Char(' ') + c.Person.FirstName).trimmed();
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Zaświadczenie płatnika składek Z-3"),
        QStringLiteral("%1 - %2%3")
            .arg(name, Z3BenefitCaption(c.Benefit),
                 c.BenefitPeriods.isEmpty() ? QString() : QStringLiteral(" za okres ") + Z3PeriodsText(c.BenefitPeriods)),
        false);
    document.Footer = QStringLiteral("Treść zaświadczenia ZUS Z-3 - urzędowy jest formularz ZUS");
    // Built once because sections 1 and 4 both show it. Each tests AbsenceId first, so with an id
    // of 0 the text goes unused.
    const QString absenceText = QStringLiteral("%1, %2 - %3")
                                    .arg(TAbsenceKindHelper::Caption(c.AbsenceKind), FormatPrintDate(c.AbsenceFrom),
                                         FormatPrintDate(c.AbsenceTo));

    // Section 1: the form, point by point.
    TPrintSection s1 = TPrintSection::Make(QStringLiteral("Zaświadczenie płatnika składek (ZUS Z-3)"));
    s1.AddPair(QStringLiteral("Pracownik"), QStringLiteral("%1, PESEL %2").arg(name, c.Person.Pesel));
    if (c.AbsenceId != 0)
        s1.AddPair(QStringLiteral("Nieobecność"), absenceText);
    s1.AddPair(QStringLiteral("Wzór"), QStringLiteral("ZUS Z-3 (aktualizacja 2026-03-02) - urzędowy jest formularz ZUS, wydruk "
                                                      "zawiera treść do przepisania"));
    ThreeColumns(s1);
    // The trailing true is what sets a heading row apart from the ordinary rows added by line.
    // Both lambdas hold s1 by reference, so they must be called before the section is appended to
    // have an effect on the document.
    auto heading = [&s1](const QString& text) { s1.AddRow({QString(), text, QString()}, true); };
    auto line = [&s1](const QString& point, const QString& field, const QString& content) {
        s1.AddRow({point, field, content});
    };
    // Puts the cross and the periods in the row of the requested benefit and leaves the other rows
    // empty. At most one of the rows below can match, since the certificate holds a single
    // benefit.
    auto benefitCross = [&c](TZ3Benefit b) {
        return c.Benefit == b ? QStringLiteral("X  za okres: ") + Z3PeriodsText(c.BenefitPeriods) : QString();
    };
    heading(QStringLiteral("Zaświadczenie płatnika składek"));
    // Both boxes come from the same flag, so exactly one of them is crossed.
    line({}, QStringLiteral("Wniosek pierwszorazowy"), Cross(!c.Continuation));
    line({}, QStringLiteral("Wniosek o kontynuację świadczenia"), Cross(c.Continuation));
    heading(QStringLiteral("Dane płatnika składek"));
    line({}, QStringLiteral("NIP"), c.PayerNip);
    // The identifiers form a chain in which a later one prints only if those before it are empty.
    // A payer with both NIP and REGON shows just the NIP; the PESEL appears only when both are
    // missing.
    line({}, QStringLiteral("REGON (jeśli nie podano NIP)"), c.PayerNip.isEmpty() ? c.PayerRegon : QString());
    line({}, QStringLiteral("PESEL (jeśli brak NIP i REGON)"),
         c.PayerNip.isEmpty() && c.PayerRegon.isEmpty() ? c.PayerPesel : QString());
    line({}, QStringLiteral("Rodzaj, seria i numer dokumentu potwierdzającego tożsamość (jeśli brak NIP, REGON i PESEL)"), {});
    line({}, QStringLiteral("Nazwa albo imię i nazwisko"), c.PayerName);
    line({}, QStringLiteral("Ulica"), c.PayerStreet);
    line({}, QStringLiteral("Numer domu"), c.PayerHouse);
    line({}, QStringLiteral("Numer lokalu"), c.PayerFlat);
    line({}, QStringLiteral("Kod pocztowy"), c.PayerPostalCode);
    line({}, QStringLiteral("Miejscowość"), c.PayerCity);
    line({}, QStringLiteral("Nazwa państwa (adres inny niż polski)"), {});
    line({}, QStringLiteral("Numer telefonu (pole dobrowolne)"), c.PayerPhone);
    heading(QStringLiteral("Dane osoby ubezpieczonej"));
    line({}, QStringLiteral("PESEL"), c.Person.Pesel);
    // The birth date replaces a missing PESEL and stays blank when the number is known, as the
    // field's label demands.
    line({}, QStringLiteral("Data urodzenia (jeśli brak numeru PESEL)"),
         c.Person.Pesel.isEmpty() ? FormatPrintDate(c.Person.BirthDate) : QString());
    line({}, QStringLiteral("Rodzaj, seria i numer dokumentu potwierdzającego tożsamość (jeśli brak numeru PESEL)"), {});
    line({}, QStringLiteral("Imię"), c.Person.FirstName);
    line({}, QStringLiteral("Nazwisko"), c.Person.LastName);
    line({}, QStringLiteral("Ulica"), c.Person.Street);
    line({}, QStringLiteral("Numer domu"), c.Person.HouseNumber);
    line({}, QStringLiteral("Numer lokalu"), c.Person.FlatNumber);
    line({}, QStringLiteral("Kod pocztowy"), c.Person.PostalCode);
    line({}, QStringLiteral("Miejscowość"), c.Person.City);
    // The country is printed only for a foreign address: an empty code and PL in upper or lower
    // case both leave the cell blank.
    line({}, QStringLiteral("Nazwa państwa (adres inny niż polski)"),
         !c.Person.CountryCode.isEmpty() && c.Person.CountryCode.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0
             ? c.Person.CountryCode
             : QString());
    heading(QStringLiteral("Rachunek bankowy pracownika"));
    line({}, QStringLiteral("Numer rachunku (pole dobrowolne - bez rachunku ZUS wypłaca zasiłek przekazem pocztowym)"),
         c.Person.BankAccount);
    heading(QStringLiteral("Pracownik występuje o:"));
    line({}, QStringLiteral("zasiłek chorobowy - za okres (daty od-do, seria i numer zaświadczenia lekarskiego)"),
         benefitCross(zbSickness));
    line({}, QStringLiteral("zasiłek opiekuńczy - za okres (daty od-do, seria i numer zaświadczenia lekarskiego)"),
         benefitCross(zbCare));
    line({}, QStringLiteral("zasiłek macierzyński - za okres (daty od-do)"), benefitCross(zbMaternity));
    line({}, QStringLiteral("zasiłek w wysokości zasiłku macierzyńskiego - za okres"), {});
    line({}, QStringLiteral("zasiłek wyrównawczy - za okres"), {});
    line({}, QStringLiteral("świadczenie rehabilitacyjne - za okres"), benefitCross(zbRehabilitation));
    heading(QStringLiteral("Informacje o pracowniku"));
    QString employment;
    // Without a start date the whole cell stays empty, including the contract kind. With one, a
    // known end gives a range and an open contract gives "od" and the start.
    if (c.EmploymentFrom.isValid())
        employment = (c.EmploymentTo.isValid()
                          ? FormatPrintDate(c.EmploymentFrom) + QStringLiteral(" - ") + FormatPrintDate(c.EmploymentTo)
                          : QStringLiteral("od ") + FormatPrintDate(c.EmploymentFrom)) +
                     QStringLiteral(" (umowa o pracę ") + AsciiLower(TEmploymentKindHelper::Caption(c.ContractKind)) +
                     QLatin1Char(')');
    line(QStringLiteral("1."), QStringLiteral("Jest zatrudniony (data od kiedy albo okres zatrudnienia od-do)"), employment);
    // A denominator below 1 means that no fraction is known, so the cell stays blank rather than
    // showing something like 1/0.
    line(QStringLiteral("1."), QStringLiteral("w wymiarze czasu pracy"),
         c.WorkTimeDenominator < 1 ? QString()
                                   : FractionText(c.WorkTimeNumerator, c.WorkTimeDenominator) + QStringLiteral(" etatu"));
    line(QStringLiteral("1."), QStringLiteral("od kiedy jest zatrudniony w tym wymiarze"), FormatPrintDate(c.WorkTimeFrom));
    line(QStringLiteral("2."), QStringLiteral("Czy jest zatrudniony na podstawie umowy o pracę tymczasową"), YesNo(c.TemporaryWork));
    line(QStringLiteral("3."), QStringLiteral("Czy wykonuje pracę za granicą"), YesNo(c.WorkAbroad));
    // Three outcomes: a blank cell when the question does not apply to this certificate, "NIE"
    // when it applies but no cause is set, and otherwise "TAK" with the cause and a reminder to
    // add the document's details by hand.
    line(QStringLiteral("4."),
         QStringLiteral("Czy niezdolność do pracy powstała z powodu choroby zawodowej, wypadku przy pracy, wypadku w drodze "
                        "do pracy lub z pracy (rodzaj dokumentu, numer, data sporządzenia)"),
         !c.CauseApplies        ? QString()
         : c.Cause == zcNone    ? QStringLiteral("NIE")
                                : QStringLiteral("TAK - ") + Z3CauseCaption(c.Cause) +
                                   QStringLiteral("; dokument, numer i data - uzupełnij"));
    line(QStringLiteral("5."),
         QStringLiteral("Czy w okresie niezdolności do pracy (opieki, macierzyństwa) korzysta z urlopu bezpłatnego, urlopu "
                        "opiekuńczego (Kodeks pracy), urlopu wychowawczego, przebywa w areszcie tymczasowym, odbywa karę "
                        "pozbawienia wolności (okresy od-do)"),
         c.LeavePeriods.isEmpty() ? QStringLiteral("NIE") : QStringLiteral("TAK - ") + Z3PeriodsText(c.LeavePeriods));
    // Without maternity periods the answer is blank and not "NIE", because the point concerns
    // maternity benefit alone. With them, the kind of leave and the application date are still
    // left for the user to complete.
    line(QStringLiteral("6."),
         QStringLiteral("Pracownikowi udzielono (zasiłek macierzyński): rodzaj urlopu, okres od-do, data złożenia wniosku"),
         c.MaternityPeriods.isEmpty()
             ? QString()
             : Z3PeriodsText(c.MaternityPeriods) + QStringLiteral(" - zaznacz rodzaj urlopu i podaj datę złożenia wniosku"));
    line(QStringLiteral("7."),
         QStringLiteral("Czy pracownik w czasie urlopu rodzicielskiego wykonuje pracę u swojego pracodawcy (okres, wymiar)"),
         c.Benefit == zbMaternity ? QStringLiteral("uzupełnij") : QString());
    heading(QStringLiteral("Informacje o wypłaconych świadczeniach"));
    // The answer follows the helper's test rather than a check of the list here, so a change to
    // what counts as a sick-pay period belongs in that helper.
    line(QStringLiteral("1."),
         QStringLiteral("Czy wypłaciłeś wynagrodzenie za okresy orzeczonej niezdolności do pracy w danym roku kalendarzowym "
                        "(art. 92 Kodeksu pracy) - okresy od-do i kod literowy, także okresy z poprzedniego roku w jednym "
                        "okresie zasiłkowym"),
         TZ3CertificateHelper::HasSickPayPeriods(c) ? QStringLiteral("TAK - ") + Z3PeriodsText(c.SickPayPeriods)
                                                    : QStringLiteral("NIE"));
    line(QStringLiteral("2."), QStringLiteral("Czy wypłaciłeś zasiłek chorobowy / świadczenie rehabilitacyjne"),
         YesNo(c.PaidSicknessBenefit));
    line(QStringLiteral("3."), QStringLiteral("Czy wypłaciłeś zasiłek macierzyński"), YesNo(c.PaidMaternityBenefit));
    heading(QStringLiteral("Pozostałe informacje"));
    // Over20 drives both rows with opposite signs, so one of them is always crossed.
    line({}, QStringLiteral("Czy zgłosiłeś do ubezpieczenia chorobowego: do 20 ubezpieczonych"), Cross(!c.Over20));
    line({}, QStringLiteral("Czy zgłosiłeś do ubezpieczenia chorobowego: powyżej 20 ubezpieczonych"), Cross(c.Over20));
    AppendPrintSection(document, s1);

    // Section 2: the monthly pay table.
    TPrintSection s2 = TPrintSection::Make(
        QStringLiteral("Informacje o składnikach wynagrodzenia - 1. Składniki wynagrodzenia za okresy miesięczne"));
    // Names the month of the reference date, not of the incapacity, because FillMonths counts the
    // twelve months back from the former. The two differ when an earlier benefit period carries
    // the base over.
    s2.AddPair(QStringLiteral("Okres"),
               QStringLiteral("12 miesięcy kalendarzowych przed miesiącem %1 - pełne miesiące zatrudnienia, zatwierdzone "
                              "listy płac (miesiąc, za który przysługuje wynagrodzenie)")
                   .arg(FormatPrintMonth(c.ReferenceDate.year(), c.ReferenceDate.month())));
    s2.AddColumn(QStringLiteral("1. Rok"), 5, paCenter);
    s2.AddColumn(QStringLiteral("2. Miesiąc"), 7, paCenter);
    s2.AddColumn(QStringLiteral("3. Dni przepracowane"), 11, paRight);
    s2.AddColumn(QStringLiteral("4. Dni do przepracowania"), 12, paRight);
    s2.AddColumn(QStringLiteral("5. Przyczyna nieprzepracowania całego miesiąca"), 20, paLeft);
    s2.AddColumn(QStringLiteral("6. Stałe wynagrodzenie i składniki stałe w pełnej kwocie z umowy (brutto)"), 13, paRight);
    s2.AddColumn(QStringLiteral("7. Zmienne - pomniejszane proporcjonalnie"), 12, paRight);
    s2.AddColumn(QStringLiteral("8. Premie i inne w kwocie faktycznej"), 11, paRight);
    s2.AddColumn(QStringLiteral("9. Procent potrąconej składki"), 9, paRight);
    // Only the two variable columns go blank at zero; the fixed pay and the contribution rate
    // print their zeros.
    auto amountOrEmpty = [](const Currency& a) { return a.isZero() ? QString() : FormatPrintAmount(a); };
    // Rows keep the order of c.Months, oldest first as FillMonths adds them. The month is padded
    // to two digits, so March prints as 03. Each row needs nine cells to match the nine columns
    // above.
    for (const TZ3Month& m : c.Months)
        s2.AddRow({QString::number(m.Year), QStringLiteral("%1").arg(m.Month, 2, 10, QLatin1Char('0')),
                   QString::number(m.WorkedDays), QString::number(m.RequiredDays), m.Reason, FormatPrintAmount(m.Fixed),
                   amountOrEmpty(m.Proportional), amountOrEmpty(m.Actual), FormatPrintAmount(m.SocialRate)});
    // An empty table still gets one row, with its text in the fifth column, the widest one. It
    // sends the reader to the remarks, where FillMonths puts the pay under the contract when there
    // was no full month of employment.
    if (c.Months.isEmpty())
        s2.AddRow({{}, {}, {}, {}, QStringLiteral("brak pełnych miesięcy - zob. Uwagi"), {}, {}, {}, {}});
    // This text explains how FillMonths sorts the components: Fixed with deductions added back is
    // column 6, Proportional with hourly pay is column 7, and Actual with overtime and night work
    // is column 8. If that sorting changes, the note has to change with it.
    s2.Notes = QStringLiteral(
        "Kwoty brutto (niepomniejszone o składki), tylko składniki wliczane do podstawy wymiaru zasiłku. Kol. 6 - "
        "wynagrodzenie zasadnicze miesięczne i składniki stałe w pełnej kwocie z umowy (wypłacone i pomniejszenia za "
        "nieobecności); kol. 7 - premie, dodatki i inne składniki zmienne, wynagrodzenie godzinowe i za urlop (ZUS uzupełnia "
        "je za okres nieobecności); kol. 8 - nadgodziny i dodatek za pracę w nocy (kwota faktyczna). Dni przepracowane i do "
        "przepracowania - dni pracy z listy płac (urlop wypoczynkowy jak praca).");
    AppendPrintSection(document, s2);

    // Section 3: points 2 to 5, remarks and the statement.
    TPrintSection s3 = TPrintSection::Make(QStringLiteral("Informacje o składnikach wynagrodzenia (pkt 2-5), uwagi i oświadczenie"));
    ThreeColumns(s3);
    // Points 2 and 3 differ only in the bonus period they ask for. FillMonths leaves both kinds
    // out of the monthly columns, so a quarterly or annual bonus is not shown twice.
    s3.AddRow({QStringLiteral("2."),
               QStringLiteral("Składniki wynagrodzenia za okresy kwartalne (rok, kwartał, kwota, dni, przyczyna, procent "
                              "składki)"),
               BonusesText(c, bnpQuarterly)});
    s3.AddRow({QStringLiteral("3."),
               QStringLiteral("Składniki wynagrodzenia za okresy roczne (rok, kwota, dni, przyczyna, procent składki)"),
               BonusesText(c, bnpAnnual)});
    s3.AddRow({QStringLiteral("4."),
               QStringLiteral("Składniki wynagrodzenia za inne okresy (okres, kwota, dni, przyczyna, procent składki)"),
               QStringLiteral("brak")});
    QString other = QStringLiteral("NIE");
    // Having another contract is enough for "TAK". With no income entries the text says so
    // explicitly, so an empty list is not mistaken for a forgotten one.
    if (c.OtherContract) {
        QStringList incomes;
        for (const TZ3OtherIncome& o : c.OtherIncome)
            incomes << FormatPrintMonth(o.Year, o.Month) + QStringLiteral(" - ") + FormatPrintAmount(o.Amount) +
                           QStringLiteral(" zł");
        other = QStringLiteral("TAK - ") + c.OtherContractText +
                (incomes.isEmpty() ? QStringLiteral("; przychód w miesiącach tabeli: brak")
                                   : QStringLiteral("; przychód: ") + incomes.join(QStringLiteral("; ")));
    }
    s3.AddRow({QStringLiteral("5."),
               QStringLiteral("Czy z pracownikiem jest zawarta umowa zlecenia, agencyjna, inna umowa o świadczenie usług, "
                              "umowa o dzieło lub czy przysługuje mu składnik wynagrodzenia przyznany do określonego terminu "
                              "(data, do której zawarta jest umowa, kwoty za poszczególne miesiące)"),
               other});
    s3.AddRow({QString(), QStringLiteral("Uwagi"), QString()}, true);
    // Remarks are numbered from 1 in the order they were added, so one on the reference date comes
    // before those of the pay table when the fill methods run in their usual order.
    for (int i = 0; i < c.Remarks.size(); ++i)
        s3.AddRow({QString(), QStringLiteral("Uwaga %1").arg(i + 1), c.Remarks.at(i)});
    if (c.Remarks.isEmpty())
        s3.AddRow({QString(), QStringLiteral("Uwagi"), QStringLiteral("brak")});
    // The two runs of 52 dots with 10 spaces between them form the lines for the stamp and the
    // signature, and the captions below are spaced by hand to sit under them. Changing a length
    // shifts the captions out of place.
    s3.Notes = QStringLiteral("Oświadczam, że dane zawarte w zaświadczeniu podałem zgodnie z prawdą. Jeżeli ulegną one zmianie, "
                              "zobowiązuję się poinformować o tym ZUS.\r\n\r\nData: ") +
               FormatPrintDate(c.FillDate) + QStringLiteral("\r\n\r\n\r\n") + QString(52, u'.') + QString(10, u' ') +
               QString(52, u'.') +
               QStringLiteral("\r\n   Pieczątka płatnika składek (jeśli ją posiadasz)                   Podpis osoby "
                              "upoważnionej oraz pieczątka zawierająca imię, nazwisko i stanowisko\r\n\r\n") +
               QStringLiteral("Pouczenie: do zaświadczenia dołącz dokumenty otrzymane od pracownika, określone w "
                              "rozporządzeniu MRPiPS z 8 grudnia 2015 r. (np. protokół lub kartę wypadku, decyzję o chorobie "
                              "zawodowej). Zaświadczenie Z-3 złóż ponownie, jeśli zmieni się rodzaj zasiłku pobieranego przez "
                              "pracownika.");
    AppendPrintSection(document, s3);

    // Section 4: the program's data to check.
    TPrintSection s4 = TPrintSection::Make(QStringLiteral("Dane z programu do sprawdzenia (poza wzorem Z-3)"));
    // Repeats the absence from section 1, here with the medical certificate number added if there
    // is one.
    if (c.AbsenceId != 0)
        s4.AddPair(QStringLiteral("Nieobecność"),
                   absenceText + (c.Certificate.isEmpty() ? QString() : QStringLiteral(", zaświadczenie ") + c.Certificate));
    s4.AddPair(QStringLiteral("Niezdolność do pracy (opieka, macierzyństwo) od"), FormatPrintDate(c.IncapacityStart));
    s4.AddPair(QStringLiteral("Zasiłek wypłaca ZUS od"), FormatPrintDate(c.ZusFrom));
    // The note on art. 43 tells the reader why this month can lie before the one in which the
    // incapacity began.
    s4.AddPair(QStringLiteral("Wynagrodzenie z 12 miesięcy przed miesiącem"),
               FormatPrintMonth(c.ReferenceDate.year(), c.ReferenceDate.month()) +
                   (TZ3CertificateHelper::BaseCarriedOver(c) ? QStringLiteral(" (art. 43 - poprzedni okres świadczeń)") : QString()));
    // The first arg call fills %1 and %2 together and the second puts the numeric limit into %3.
    // Days at earlier employers appear only from one day up: 10 days here and 5 before print as
    // two separate counts, not as a sum of 15.
    s4.AddPair(QStringLiteral("Wynagrodzenie chorobowe w roku"),
               QStringLiteral("%1 u płatnika%2; limit %3 dni (art. 92 KP)")
                   .arg(DaysText(c.SickPayDays),
                        c.PreviousSickDays >= 1
                            ? QStringLiteral(" + %1 u poprzednich pracodawców").arg(DaysText(c.PreviousSickDays))
                            : QString())
                   .arg(c.SickPayLimit));
    // A day number of 0 or less means there is no benefit period to show, and the row is left out
    // altogether.
    if (c.BenefitDay > 0)
        s4.AddPair(QStringLiteral("Okres zasiłkowy"),
                   QStringLiteral("dzień %1 z %2 (w ostatnim dniu nieobecności)").arg(c.BenefitDay).arg(c.BenefitLimit));
    s4.AddPair(QStringLiteral("Kod tytułu ubezpieczenia (lista płac)"), c.InsuranceCode);
    s4.AddPair(QStringLiteral("Ubezpieczenie chorobowe bez przerwy od"), FormatPrintDate(c.SicknessInsuredFrom));
    // A base of zero leaves the cell blank together with its rule, so a calculation that gave no
    // result is not shown as an amount of 0.
    s4.AddPair(QStringLiteral("Podstawa wymiaru według programu (informacyjnie - zasiłek ustala ZUS)"),
               c.ProgramBase > Currency() ? FormatPrintAmount(c.ProgramBase) + QStringLiteral(" zł - ") + c.ProgramBaseRule
                                          : QString());
    s4.AddPair(QStringLiteral("Przerwy w ubezpieczeniu i nieobecności niepłatne (12 miesięcy)"),
               c.Breaks.isEmpty() ? QStringLiteral("brak") : Z3PeriodsText(c.Breaks));
    // These are the months FillMonths passed over with a reason, such as a partial month or one
    // before a change of work time. Months without a single day of employment are not among them.
    s4.AddPair(QStringLiteral("Miesiące okresu pominięte w tabeli"),
               c.SkippedMonths.isEmpty() ? QStringLiteral("brak") : c.SkippedMonths.join(QStringLiteral("; ")));
    s4.AddPair(QStringLiteral("Zgłoszeni do ubezpieczenia chorobowego (pracownicy, 30 listopada poprzedniego roku)"),
               QString::number(c.InsuredCount));
    s4.AddColumn(QStringLiteral("Miesiąc"), 14, paCenter);
    s4.AddColumn(QStringLiteral("Kol. 6-8 razem (brutto)"), 22, paRight);
    s4.AddColumn(QStringLiteral("Do podstawy po odliczeniu składek, z uzupełnieniem (program)"), 34, paRight);
    s4.AddColumn(QStringLiteral("Wliczany - przepracowano co najmniej połowę czasu pracy (art. 38)"), 30, paCenter);
    // The second column adds the three gross columns of section 2, so 5000 fixed, 400 proportional
    // and 100 actual give 5500. The third is the amount FillMonths worked out after contributions,
    // which is why the two differ. If no month reached half the working time, months with at least
    // one day worked show "tak" here too.
    for (const TZ3Month& m : c.Months)
        s4.AddRow({FormatPrintMonth(m.Year, m.Month), FormatPrintAmount(m.Fixed + m.Proportional + m.Actual),
                   FormatPrintAmount(m.BaseWage), m.Counted ? QStringLiteral("tak") : QStringLiteral("nie - pominięty przez ZUS")});
    if (c.Months.isEmpty())
        s4.AddRow({QStringLiteral("brak"), {}, {}, {}});
    s4.Notes = QStringLiteral("Wydruk zawiera treść zaświadczenia w kolejności wzoru ZUS Z-3 (aktualizacja 2026-03-02). "
                              "Urzędowy jest formularz ZUS Z-3 - przepisz dane do formularza w eZUS (PUE ZUS) albo na druk ze "
                              "strony ") +
               Z3PublicSite() +
               QStringLiteral(". Z-3 składa się w ciągu 7 dni od otrzymania zaświadczenia lekarskiego (e-ZLA).");
    // The first dash is part of the heading text and the separator supplies the rest, so two
    // warnings give two dashed lines. Without warnings the heading is dropped as well. The payroll
    // gaps reported by FillMonths end up here.
    if (!c.Warnings.isEmpty())
        s4.Notes += QStringLiteral("\r\n\r\nDo sprawdzenia i uzupełnienia:\r\n- ") + c.Warnings.join(QStringLiteral("\r\n- "));
    AppendPrintSection(document, s4);
    return document;
}
