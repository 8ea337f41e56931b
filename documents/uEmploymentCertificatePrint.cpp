/*
 * Lays out a finished certificate record as a printable document of two sections. The first
 * follows the numbered points of the official form, with the parties above a three-column table
 * and the signature line and legal notice below it. The second, headed as lying outside the
 * certificate, lists what the employer must still complete or check. Texts and figures come from
 * the record as they were built; the code here mostly chooses where they go and what stands in for
 * an empty list.
 */
#include "documents/uEmploymentCertificatePrint.h"

TPrintDocument TEmploymentCertificatePrint::Document(const TEmploymentCertificate& c)
{
    // The subtitle shows the last unbroken spell of employment, while the rows under point 1 list
    // every period, including those before a gap.
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Świadectwo pracy"),
        QStringLiteral("%1 - %2").arg(c.PersonNames, PeriodText(c.EmploymentFrom, c.EmploymentTo)), false);
    document.Footer = QStringLiteral("Świadectwo pracy - wzór pomocniczy (Dz.U. 2024 poz. 1016)");

    TPrintSection s = TPrintSection::Make(QStringLiteral("Świadectwo pracy"));
    // The separator belongs to the optional part, here and for REGON below, so a missing address
    // or number leaves no dangling comma.
    s.AddPair(QStringLiteral("Pracodawca oraz jego siedziba"),
              c.EmployerName + (c.EmployerAddress.isEmpty() ? QString() : QStringLiteral(", ") + c.EmployerAddress));
    s.AddPair(QStringLiteral("Numer NIP lub REGON"),
              QStringLiteral("NIP ") + c.EmployerNip +
                  (c.EmployerRegon.isEmpty() ? QString() : QStringLiteral(", REGON ") + c.EmployerRegon));
    // Trimming drops the leading space when no place is known, and the date then stands alone.
    s.AddPair(QStringLiteral("Miejscowość i data"), (c.Place + QLatin1Char(' ') + FormatPrintDate(c.IssueDate)).trimmed());
    // Widths are percentages that add up to 100, and every row added through the lambda below
    // supplies exactly these three cells. Bold rows serve as headings and have no content.
    s.AddColumn(QStringLiteral("Pkt"), 7, paCenter);
    s.AddColumn(QStringLiteral("Pozycja wzoru"), 43, paLeft);
    s.AddColumn(QStringLiteral("Treść"), 50, paLeft);
    auto row = [&s](const QString& point, const QString& item, const QString& content, bool bold = false) {
        s.AddRow({point, item, content}, bold);
    };
    // The side that gave notice is added in brackets only when known. The combined text is used
    // once, in either row a) or row b) of point 4.
    const QString end = c.TerminationText +
                        (c.TerminationSide.isEmpty() ? QString()
                                                     : QStringLiteral(" (oświadczenie złożył: %1)").arg(c.TerminationSide));
    QStringList seizures;
    for (const TCertificateSeizure& z : c.Seizures) {
        QString line = QStringLiteral("%1, sygn. %2 - potrącono %3 zł").arg(z.Creditor, z.Reference, FormatPrintAmount(z.Deducted));
        // A remainder makes sense only against a known total, so a title without a debt shows just
        // the amount deducted so far.
        if (z.Debt > Currency())
            line += QStringLiteral(", pozostało %1 zł").arg(FormatPrintAmount(z.Remaining));
        seizures << line;
    }

    row(QStringLiteral("1."), QStringLiteral("Stwierdza się, że"), QString(), true);
    row(QString(), QStringLiteral("imię (imiona) i nazwisko pracownika"), c.PersonNames);
    row(QString(), QStringLiteral("data urodzenia"), FormatPrintDate(c.Person.BirthDate));
    row(QString(), QStringLiteral("był zatrudniony w (pracodawca)"), c.EmployerName);
    // One row for each period of constant work time: a move from full time to half time gives two
    // rows, the second ending "w wymiarze 1/2 etatu".
    for (const TZ3Period& p : c.Periods)
        row(QString(), QStringLiteral("w okresie od - do, w wymiarze"),
            QStringLiteral("%1, w wymiarze %2 etatu").arg(PeriodText(p.DateFrom, p.DateTo), p.Code));
    row(QStringLiteral("2."),
        QStringLiteral("W okresie zatrudnienia pracownik wykonywał pracę tymczasową na rzecz (pracodawca użytkownik, okres)"),
        QStringLiteral("nie dotyczy"));
    row(QStringLiteral("3."),
        QStringLiteral("W okresie zatrudnienia pracownik wykonywał pracę (rodzaj wykonywanej pracy lub zajmowane "
                       "stanowiska, lub pełnione funkcje)"),
        c.Positions.join(QStringLiteral("; ")));
    row(QStringLiteral("4."), QStringLiteral("Stosunek pracy ustał w wyniku:"), QString(), true);
    // Exactly one of the two rows is filled, as Expiry decides; the other is still printed, blank,
    // to keep the layout of the form.
    row(QStringLiteral("a)"), QStringLiteral("rozwiązania (tryb i podstawa prawna rozwiązania stosunku pracy)"),
        c.Expiry ? QString() : end);
    row(QStringLiteral("b)"), QStringLiteral("wygaśnięcia (podstawa prawna wygaśnięcia stosunku pracy)"),
        c.Expiry ? end : QString());
    row(QStringLiteral("5."),
        QStringLiteral("Został zastosowany skrócony okres wypowiedzenia umowy o pracę na podstawie art. 36¹ § 1 Kodeksu "
                       "pracy (okres, o który został skrócony okres wypowiedzenia, uprawniający do odszkodowania)"),
        c.ShortenedNotice);
    // The year named here is the one FillTermination chose. Leave and sick pay days below refer to
    // it, while the rows that list periods carry their own dates.
    row(QStringLiteral("6."),
        QStringLiteral("W okresie zatrudnienia pracownik (dane roku ustania stosunku pracy - %1 r., chyba że opisano "
                       "inaczej):")
            .arg(c.Year),
        QString(), true);
    row(QStringLiteral("1)"),
        QStringLiteral("wykorzystał zwolnienie od pracy przewidziane w art. 148¹ § 1 Kodeksu pracy (liczba dni lub godzin)"),
        c.ForceMajeureText);
    // The equivalent is already part of LeaveText, hence "w tym": with 120 hours taken and 40 paid
    // out, the cell shows 160 hours, of which 40 as the equivalent. The two must not be added
    // together.
    row(QStringLiteral("2)"),
        QStringLiteral("wykorzystał urlop wypoczynkowy w wymiarze (w roku kalendarzowym, w którym ustał stosunek pracy)"),
        c.LeaveText + (c.LeaveEquivalentText.isEmpty() ? QString() : QStringLiteral(", w tym ") + c.LeaveEquivalentText));
    row(QString(), QStringLiteral("w tym urlop wykorzystany na podstawie art. 167² Kodeksu pracy (na żądanie)"),
        c.LeaveOnDemandText);
    row(QStringLiteral("3)"), QStringLiteral("wykorzystał urlop opiekuńczy w wymiarze (liczba dni)"), c.CarerLeaveText);
    // The codes are printed with the periods because they hold the legal basis that this row asks
    // for.
    row(QStringLiteral("4)"), QStringLiteral("korzystał z urlopu bezpłatnego (okres trwania i podstawa prawna)"),
        c.UnpaidLeave.isEmpty() ? QStringLiteral("nie korzystał") : PeriodsText(c.UnpaidLeave, true));
    row(QStringLiteral("5)"), QStringLiteral("wykorzystał urlop ojcowski w wymiarze ... w ... częściach"), c.PaternityText);
    row(QStringLiteral("6)"), QStringLiteral("wykorzystał urlop rodzicielski w wymiarze ... w ... częściach"), c.ParentalText);
    row(QStringLiteral("7)"), QStringLiteral("wykorzystał urlop wychowawczy (podstawa prawna, wymiar, okresy, części)"),
        c.ParentalLeaveText);
    row(QStringLiteral("8)"),
        QStringLiteral("korzystał z ochrony stosunku pracy, o której mowa w art. 186⁸ § 1 pkt 2 Kodeksu pracy, w okresie "
                       "(okresach)"),
        c.ProtectionText);
    row(QStringLiteral("9)"),
        QStringLiteral("wykorzystał zwolnienie od pracy przewidziane w art. 188 Kodeksu pracy (liczba dni lub godzin)"),
        c.ChildCareText);
    row(QStringLiteral("10)"), QStringLiteral("wykonywał pracę zdalną przewidzianą w art. 67³³ § 1 Kodeksu pracy (liczba dni)"),
        c.RemoteWorkText);
    // A plain count, so no sick pay appears as "0 dni" rather than as a phrase.
    row(QStringLiteral("11)"),
        QStringLiteral("był niezdolny do pracy przez okres (liczba dni, za które otrzymał wynagrodzenie zgodnie z art. 92 "
                       "Kodeksu pracy)"),
        QStringLiteral("%1 dni").arg(c.SickPayDays));
    row(QStringLiteral("12)"),
        QStringLiteral("dni, za które nie zachował prawa do wynagrodzenia w okresie od 1 stycznia do 31 grudnia 2003 r. "
                       "(art. 92 § 1¹ Kodeksu pracy w ówczesnym brzmieniu)"),
        c.Year2003Text);
    row(QStringLiteral("13)"),
        QStringLiteral("odbył służbę wojskową w okresie (czynna służba wojskowa lub jej formy zastępcze)"), c.MilitaryText);
    row(QStringLiteral("14)"),
        QStringLiteral("wykonywał pracę w szczególnych warunkach lub w szczególnym charakterze (okresy, rodzaj pracy, "
                       "stanowiska)"),
        c.SpecialWorkText);
    row(QStringLiteral("15)"),
        QStringLiteral("wykorzystał dodatkowy urlop albo inne uprawnienia lub świadczenia przewidziane przepisami prawa pracy"),
        c.AdditionalText);
    // Here the code of each period names the benefit or sick pay behind it, which is why the codes
    // are printed.
    row(QStringLiteral("16)"),
        QStringLiteral("okresy nieskładkowe przypadające w okresie zatrudnienia, uwzględniane przy ustalaniu prawa do "
                       "emerytury lub renty"),
        c.NonContributory.isEmpty() ? QStringLiteral("brak") : PeriodsText(c.NonContributory, true));
    row(QStringLiteral("7."),
        QStringLiteral("Informacja o zajęciu wynagrodzenia (oznaczenie komornika i numer sprawy egzekucyjnej, wysokość "
                       "potrąconych kwot)"),
        seizures.isEmpty() ? QStringLiteral("nie dotyczy") : seizures.join(QStringLiteral("; ")));
    // Supplementary is filled only when pay was asked for, so otherwise this cell stays blank for
    // the employer to write in.
    row(QStringLiteral("8."), QStringLiteral("Informacje uzupełniające"), c.Supplementary.join(QStringLiteral("; ")));
    // The notes are one string with CRLF between its lines: a dotted line for the signature, its
    // caption, a blank line, then the instruction on how to have the certificate corrected.
    s.Notes = QStringList{
        QString(52, u'.'),
        QStringLiteral("(podpis pracodawcy lub osoby reprezentującej pracodawcę albo osoby upoważnionej do składania "
                       "oświadczeń w imieniu pracodawcy)"),
        QString(),
        QStringLiteral("POUCZENIE"),
        QStringLiteral("Pracownik może w ciągu 14 dni od otrzymania świadectwa pracy wystąpić z wnioskiem do pracodawcy o "
                       "sprostowanie świadectwa pracy. W razie nieuwzględnienia wniosku pracownikowi przysługuje, w ciągu "
                       "14 dni od zawiadomienia o odmowie sprostowania świadectwa pracy, prawo wystąpienia z żądaniem jego "
                       "sprostowania do sądu pracy. W przypadku niezawiadomienia przez pracodawcę o odmowie sprostowania "
                       "świadectwa pracy, żądanie sprostowania świadectwa pracy wnosi się do sądu pracy (art. 97 § 2¹ "
                       "Kodeksu pracy).")}
                  .join(QStringLiteral("\r\n"));
    // The section is appended once its rows and notes are complete, and before the list of
    // remarks, so that the certificate comes first.
    AppendPrintSection(document, s);

    TPrintSection w = TPrintSection::Make(QStringLiteral("Do uzupełnienia i sprawdzenia (poza świadectwem)"));
    w.AddPair(QStringLiteral("Ostatni okres zatrudnienia"), PeriodText(c.EmploymentFrom, c.EmploymentTo));
    // A certificate can be printed while the employment still runs; this pair then says so, next
    // to the warning that gives the reason.
    w.AddPair(QStringLiteral("Stosunek pracy ustał"),
              c.Ended ? QStringLiteral("tak") : QStringLiteral("nie - świadectwo wydaje się w dniu ustania"));
    w.AddColumn(QStringLiteral("Lp."), 6, paRight);
    w.AddColumn(QStringLiteral("Uwaga"), 94, paLeft);
    for (int i = 0; i < c.Warnings.size(); ++i)
        w.AddRow({QString::number(i + 1), c.Warnings.at(i)});
    // A record made by the builder brings at least the reminders that FillOtherPoints and
    // FillSupplementary add unconditionally, so this row appears only for a record filled in some
    // other way.
    if (c.Warnings.isEmpty())
        w.AddRow({QString(), QStringLiteral("brak")});
    w.Notes = QStringLiteral("Świadectwo pracy wydaje się w dniu ustania stosunku pracy (art. 97 § 1¹ KP), a gdy nie "
                             "jest to możliwe - w ciągu 7 dni (przesyłka pocztowa albo doręczenie w inny sposób). Dane "
                             "program pobrał z umów o pracę, nieobecności, urlopów i tytułów potrąceń; pozostałe pola "
                             "uzupełnij przed podpisaniem.");
    AppendPrintSection(document, w);
    return document;
}
