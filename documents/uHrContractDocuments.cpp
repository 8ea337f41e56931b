// The information on terms of employment (art. 29 § 3 KP) and the amendment
// agreement of one change of terms.

#include "documents/uEmploymentDocumentBuilder.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uWorkSchedule.h"

// Builds the information sheet as a single print section: header pairs first, then three-column
// rows numbered 1 a) to 1 m) and 2. Few cells depend on the contract; the rest are fixed statutory
// wording. The terms, leave year and notice period are read as of one reference day, while the
// printed place and date use FDate. Gaps left for the user are marked "uzupełnij" in the rows and
// gathered into one warning, which is queued in FWarnings before AddWarnings is called.
TPrintDocument TEmploymentDocumentBuilder::ConditionsDocument()
{
    // The later of contract start and document date, so that a sheet prepared early describes the
    // first day of work. With a start on 1 March and a document dated 20 February, r is 1 March;
    // with a document dated 10 April, r is 10 April.
    const QDate r = std::max(FContract.StartDate, FDate);
    const TEmploymentTerms terms = FSource->TermsOn(FContract, r);
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Informacja o warunkach zatrudnienia"), Subtitle(), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Informacja o warunkach zatrudnienia (art. 29 § 3 Kodeksu pracy)"));
    s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
    s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
    s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
    s.AddPair(QStringLiteral("Umowa o pracę"),
              QStringLiteral("%1 z %2, %3")
                  .arg(FContract.Number, FormatPrintDate(ContractDate()), TEmploymentKindHelper::Caption(FContract.Kind).toLower()));
    // Widths 7 + 30 + 63 add up to 100. Each AddRow below passes three cells in this order: point,
    // subject, content.
    s.AddColumn(QStringLiteral("Pkt"), 7, paCenter);
    s.AddColumn(QStringLiteral("Informacja"), 30, paLeft);
    s.AddColumn(QStringLiteral("Treść"), 63, paLeft);

    // A settlement period below one month is printed as 1, so a contract holding 0 gives "1
    // miesiąc" and not "0 miesiące".
    const int months = FContract.SettlementMonths < 1 ? 1 : FContract.SettlementMonths;
    const TLeaveYear leave = FSource->LeaveYear(FPerson.Id, r.year());
    // A leave year with no usable base falls back to 20 days, the lower of the two entitlements
    // quoted in row 1 i).
    const int baseDays = leave.BaseDays < 1 ? 20 : leave.BaseDays;
    // Worked out as if notice were given on r, so row 1 j) is a snapshot: the same contract can
    // show a longer period on a sheet made for a later day. FContracts is passed whole because
    // length of employment counts across the contracts with this employer.
    const TEmploymentNotice notice = NoticePeriod(FContract, FContracts, r);
    const int night = FSource->NightStartMinute(FCompany.Id);
    // Night time lasts 480 minutes, which is 8 hours, and may run past midnight. From 1320 (22:00)
    // the sum is 1800, and 1800 / 60 = 30, which the % 24 below turns into 06:00. The start hour
    // has no such wrap and is expected to lie within one day.
    const int nightEnd = night + 480;
    const QString nightText = QStringLiteral("%1:%2 - %3:%4")
                                  .arg(night / 60, 2, 10, QLatin1Char('0'))
                                  .arg(night % 60, 2, 10, QLatin1Char('0'))
                                  .arg((nightEnd / 60) % 24, 2, 10, QLatin1Char('0'))
                                  .arg(nightEnd % 60, 2, 10, QLatin1Char('0'));
    // Trimmed so that a name made of blanks counts as no institution and row 2 leaves out its PPK
    // clause.
    const QString institution = FSource->PpkInstitutionOn(FCompany.Id, FDate).trimmed();

    s.AddRow({QStringLiteral("1 a)"), QStringLiteral("Norma dobowa i tygodniowa czasu pracy"),
              QStringLiteral("8 godzin na dobę i przeciętnie 40 godzin w przeciętnie 5-dniowym tygodniu pracy w przyjętym "
                             "okresie rozliczeniowym (art. 129 § 1 KP); system czasu pracy: %1, okres rozliczeniowy: %2 %3")
                  .arg(TWorkTimeSystemHelper::Caption(FContract.WorkTimeSystem).toLower())
                  .arg(months)
                  .arg(months == 1 ? QStringLiteral("miesiąc") : QStringLiteral("miesiące"))});
    s.AddRow({QStringLiteral("1 b)"), QStringLiteral("Wymiar dobowy i tygodniowy czasu pracy"), WorkTimeDescription(terms)});
    // Fixed text, the same for every contract. A change in the law has to be made in these
    // literals, since nothing here is read from the source.
    s.AddRow({QStringLiteral("1 c)"), QStringLiteral("Przerwy w pracy"),
              QStringLiteral("przerwa 15 minut wliczana do czasu pracy, gdy dobowy wymiar wynosi co najmniej 6 godzin; "
                             "druga przerwa 15 minut, gdy przekracza 9 godzin, i trzecia - gdy przekracza 16 godzin (art. "
                             "134 KP)")});
    s.AddRow({QStringLiteral("1 d)"), QStringLiteral("Odpoczynek dobowy i tygodniowy"),
              QStringLiteral("co najmniej 11 godzin nieprzerwanego odpoczynku w każdej dobie (art. 132 KP) i co najmniej "
                             "35 godzin w każdym tygodniu (art. 133 KP)")});
    s.AddRow({QStringLiteral("1 e)"), QStringLiteral("Praca w godzinach nadliczbowych i rekompensata"),
              QStringLiteral("praca ponad normy lub przedłużony wymiar - tylko w razie konieczności (art. 151 § 1 KP); "
                             "dodatek 100% albo 50% wynagrodzenia (art. 151¹ KP) albo czas wolny (art. 151² KP)")});
    s.AddRow({QStringLiteral("1 f)"), QStringLiteral("Praca zmianowa"),
              QStringLiteral("zgodnie z harmonogramem czasu pracy przekazanym co najmniej 1 tydzień przed rozpoczęciem "
                             "pracy w okresie (art. 129 § 3-4 KP) - jeśli praca jest zmianowa")});
    s.AddRow({QStringLiteral("1 g)"), QStringLiteral("Kilka miejsc pracy"), QStringLiteral("nie dotyczy")});
    s.AddRow({QStringLiteral("1 h)"), QStringLiteral("Składniki wynagrodzenia i świadczenia inne niż w umowie"),
              QStringLiteral("zgodnie z regulaminem wynagradzania (jeśli obowiązuje) - uzupełnij")});
    // The figure is the full-year base and is not scaled for part-time work: a half-time employee
    // with a base of 26 still sees 26, and the sentence itself explains the proportional
    // reduction.
    s.AddRow({QStringLiteral("1 i)"), QStringLiteral("Wymiar płatnego urlopu"),
              QStringLiteral("urlop wypoczynkowy %1 dni w roku kalendarzowym (art. 154 § 1 KP: 20 dni przy stażu krótszym "
                             "niż 10 lat, 26 dni przy co najmniej 10 latach), proporcjonalnie do wymiaru czasu pracy (art. "
                             "154 § 2 KP) i - w roku podjęcia pierwszej pracy - z upływem każdego miesiąca (art. 153 § 1 KP)")
                  .arg(baseDays)});
    // Only the period and its legal basis come from NoticePeriod. The thresholds listed after them
    // are literal text, so they must be kept in step with the calculation by hand.
    s.AddRow({QStringLiteral("1 j)"), QStringLiteral("Rozwiązanie stosunku pracy"),
              QStringLiteral("oświadczenie każdej ze stron na piśmie (art. 30 § 3 KP); okres wypowiedzenia: %1 (%2) - "
                             "umowa na okres próbny według art. 34 KP, pozostałe według okresu zatrudnienia u pracodawcy: 2 "
                             "tygodnie (krócej niż 6 miesięcy), 1 miesiąc (co najmniej 6 miesięcy), 3 miesiące (co najmniej "
                             "3 lata) - art. 36 § 1 KP; odwołanie do sądu pracy - 21 dni od doręczenia (art. 264 KP)")
                  .arg(notice.Text, notice.Basis)});
    s.AddRow({QStringLiteral("1 k)"), QStringLiteral("Prawo do szkoleń"),
              QStringLiteral("szkolenie w zakresie bezpieczeństwa i higieny pracy przed dopuszczeniem do pracy (art. 237³ "
                             "§ 2 KP); inne szkolenia - jeśli pracodawca je zapewnia (uzupełnij)")});
    s.AddRow({QStringLiteral("1 l)"), QStringLiteral("Układ zbiorowy pracy lub inne porozumienie zbiorowe"),
              QStringLiteral("pracownik nie jest objęty układem zbiorowym pracy (uzupełnij, jeśli jest)")});
    // Both values go into one arg() call, which fills %1 and %2 in a single pass. Text inserted
    // for the pay day is therefore not searched again for place markers.
    s.AddRow({QStringLiteral("1 m)"),
              QStringLiteral("Gdy nie ustalono regulaminu pracy: termin, miejsce, czas i częstotliwość wypłaty "
                             "wynagrodzenia, pora nocna, potwierdzanie obecności i usprawiedliwianie nieobecności"),
              QStringLiteral("wynagrodzenie raz w miesiącu, %1, przelewem na rachunek pracownika (w kasie - na wniosek); "
                             "pora nocna: %2; obecność - lista obecności (uzupełnij sposób); nieobecność - zawiadomienie "
                             "pracodawcy niezwłocznie, najpóźniej w drugim dniu, i dowód usprawiedliwienia (rozporządzenie "
                             "MPiPS z 15.05.1996 r.)")
                  .arg(TContractPayerSettingsHelper::PayDayText(FSource->GetPayerSettings(FCompany.Id)).toLower(), nightText)});
    // The PPK clause is added only when an institution was found. The parentheses round the
    // conditional keep the last part, on social protection, in both cases.
    s.AddRow({QStringLiteral("2"),
              QStringLiteral("Instytucje zabezpieczenia społecznego i ochrona socjalna (30 dni od dopuszczenia do pracy)"),
              QStringLiteral("składki na ubezpieczenia społeczne i zdrowotne - Zakład Ubezpieczeń Społecznych (ZUS)") +
                  (institution.isEmpty() ? QString()
                                         : QStringLiteral("; wpłaty do PPK - ") + institution +
                                               QStringLiteral(" (jeśli pracownik uczestniczy)")) +
                  QStringLiteral("; ochrona socjalna zapewniana przez pracodawcę - uzupełnij (np. zakładowy fundusz "
                                 "świadczeń socjalnych)")});
    // The point letters quoted here and in the warning below refer to the row labels above; when a
    // row is added or relettered, both texts have to follow.
    s.Notes = QStringLiteral("Informacje z pkt 1 lit. a-f, h-k i pkt 2 przekazano przez wskazanie przepisów (art. 29 § 3¹ "
                             "KP). O zmianie warunków pracodawca informuje najpóźniej w dniu, w którym zmiana zaczyna "
                             "obowiązywać (art. 29 § 3³ KP).") +
              SignatureLines(QStringLiteral("(podpis pracodawcy)"), QStringLiteral("(data otrzymania i podpis pracownika)"));
    FWarnings << QStringLiteral("Uzupełnij: składniki wynagrodzenia z regulaminu (1 h), szkolenia (1 k), układ zbiorowy (1 "
                                "l), potwierdzanie obecności (1 m) i ochronę socjalną (2); przy regulaminie pracy pkt 1 m "
                                "pomija się.");
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}

// Puts the terms before and after one chosen change side by side, followed by the agreement text.
// Both columns are resolved terms for a day, not fields of the change record, from which only the
// effective date and the notes are used. Throws EEmploymentDocumentError when the request names no
// change of this contract.
TPrintDocument TEmploymentDocumentBuilder::ChangeDocument()
{
    TEmploymentChange change;
    bool found = false;
    // A ChangeId of 0 means nothing was chosen and matches no record, so it ends in the exception
    // below, as does an id that belongs to another contract.
    for (const TEmploymentChange& c : FSource->GetChanges(FContract.Id))
        if (FRequest.ChangeId != 0 && c.Id == FRequest.ChangeId) {
            change = c;
            found = true;
        }
    if (!found)
        throw EEmploymentDocumentError(QStringLiteral("Wybierz zmianę warunków umowy (aneks)."));
    const QDate v = change.ValidFrom;
    // The old terms are those of the day before the change: for a change from 1 April, those of 31
    // March. When the change takes effect on the first day of the contract, the day before lies
    // outside it, so the initial terms of the contract are used.
    const TEmploymentTerms before = FContract.StartDate < v ? FSource->TermsOn(FContract, v.addDays(-1))
                                                            : TEmploymentContractHelper::InitialTerms(FContract);
    const TEmploymentTerms after = FSource->TermsOn(FContract, v);
    const QString title = QStringLiteral("Porozumienie zmieniające warunki umowy o pracę");
    TPrintDocument document = TPrintDocument::Make(title, Subtitle(), false);
    TPrintSection s = TPrintSection::Make(title);
    s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
    s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
    s.AddPair(QStringLiteral("reprezentowany przez"), RepresentativeText());
    s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
    s.AddPair(QStringLiteral("Umowa o pracę"), QStringLiteral("%1 zawarta %2").arg(FContract.Number, FormatPrintDate(ContractDate())));
    s.AddPair(QStringLiteral("Zmiana obowiązuje od dnia"), FormatPrintDate(v));
    s.AddColumn(QStringLiteral("Warunek"), 24, paLeft);
    s.AddColumn(QStringLiteral("Dotychczas"), 38, paLeft);
    // The effective date is part of the column heading, so this column is built after the change
    // has been found.
    s.AddColumn(QStringLiteral("Od %1").arg(FormatPrintDate(v)), 38, paLeft);
    // Case differences in A-Z do not count as a change: "Kierownik" and "kierownik" give "bez
    // zmian". The old wording is still printed in the middle column.
    const bool samePosition = SameIgnoringAsciiCase(before.Position, after.Position);
    const QString unchanged = QStringLiteral("bez zmian");
    s.AddRow({QStringLiteral("Rodzaj pracy (stanowisko)"), before.Position, samePosition ? unchanged : after.Position});
    // Working time and pay are compared as printed text, not as numbers, so a difference the
    // description does not show is reported as "bez zmian".
    const QString timeBefore = WorkTimeDescription(before), timeAfter = WorkTimeDescription(after);
    s.AddRow({QStringLiteral("Wymiar czasu pracy"), timeBefore, timeBefore == timeAfter ? unchanged : timeAfter});
    const QString payBefore = PayDescription(before), payAfter = PayDescription(after);
    s.AddRow({QStringLiteral("Wynagrodzenie"), payBefore, payBefore == payAfter ? unchanged : payAfter});
    // The user's notes come first, set off by a blank line. Notes of blanks only are dropped
    // together with their "Uwagi: " label.
    s.Notes = (change.Notes.trimmed().isEmpty() ? QString()
                                                : QStringLiteral("Uwagi: ") + change.Notes.trimmed() + QStringLiteral("\r\n\r\n")) +
              QStringLiteral("Strony zgodnie postanawiają zmienić warunki umowy o pracę jak wyżej (porozumienie stron). "
                             "Pozostałe warunki umowy nie ulegają zmianie. Zmiana warunków umowy wymaga formy pisemnej (art. "
                             "29 § 4 KP); bez zgody pracownika - wypowiedzenie warunków pracy lub płacy (art. 42 KP).") +
              SignatureLines(QStringLiteral("(podpis pracownika)"), QStringLiteral("(podpis pracodawcy)"));
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}
