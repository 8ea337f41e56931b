// The termination document, the referral for the initial medical
// examination and the leave card of a year.

#include "documents/uEmploymentDocumentBuilder.h"

#include "domain/uCivilContractHelpers.h"

namespace {

// Termination codes are reduced to these groups, and each group has one layout in
// TerminationDocument; employer and employee variants stay apart because the signatures,
// instructions and warnings differ. The medical referral and the leave card use no group, but the
// three documents are assembled alike: a section is filled with pairs, rows where needed and
// notes, warnings are collected in FWarnings, and only then is the section appended and
// AddWarnings called. A warning added after that call would come too late for the document.
enum TTerminationGroup { tgAgreement, tgNoticeEmployer, tgNoticeEmployee, tgSummaryEmployer, tgSummaryEmployee, tgOther };

// Expects a trimmed, upper-case code, as TerminationDocument prepares it, because the comparison
// is exact: "22r" would end up in tgOther. Codes not listed, 28R among them, also give tgOther, so
// an unknown code still produces a general document and not an error.
TTerminationGroup GroupOf(const QString& code)
{
    auto in = [&code](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (code == QLatin1String(c))
                return true;
        return false;
    };
    if (in({"22R", "43R", "46R"}))
        return tgAgreement;
    if (in({"23R", "44R", "45R"}))
        return tgNoticeEmployer;
    if (in({"24R"}))
        return tgNoticeEmployee;
    if (in({"25R", "26R", "27R", "32R", "33R", "34R"}))
        return tgSummaryEmployer;
    if (in({"35R", "36R"}))
        return tgSummaryEmployee;
    return tgOther;
}

}  // namespace

// Folds only A-Z, by adding 32 to the code (A is 65, a is 97). Polish letters are compared as they
// are, so "KIEROWNIK" equals "kierownik" but "KSIĘGOWA" differs from "księgowa". Blanks count too;
// callers that want them ignored trim first. It stands outside the unnamed namespace because the
// amendment agreement also calls it.
bool SameIgnoringAsciiCase(const QString& a, const QString& b)
{
    // Equal lengths are also what lets the loop use one index for both strings.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x >= u'A' && x <= u'Z')
            x = QChar(x.unicode() + 32);
        if (y >= u'A' && y <= u'Z')
            y = QChar(y.unicode() + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Chooses the layout from the termination code of the contract and fills one section in the
// matching branch. Throws when no code has been entered. Each branch must set both title and s,
// since the document is created from them after the switch.
TPrintDocument TEmploymentDocumentBuilder::TerminationDocument()
{
    // Normalised once, for GroupOf and for the 28R test further down: " 22r " becomes "22R".
    const QString code = FContract.TerminationModeCode.trimmed().toUpper();
    if (code.isEmpty())
        throw EEmploymentDocumentError(QStringLiteral(
            "W umowie nie wpisano trybu rozwiązania (zakładka „Rozwiązanie”) - wybierz tryb, np. 22R porozumienie stron, "
            "23R wypowiedzenie przez pracodawcę, 24R przez pracownika."));
    const TTerminationGroup group = GroupOf(code);
    // Checked only when the employer ends the contract on its own; an agreement or the employee's
    // own notice skips it. The day examined is the document date. It results in a warning and the
    // document is still produced, because the law has exceptions the user must judge.
    if (group == tgNoticeEmployer || group == tgSummaryEmployer) {
        TAbsenceDay day;
        // The order of the two conditions matters: day holds a found record only when Find has
        // returned true.
        if (TAbsenceDayArrayHelper::Find(FSource->AbsenceDays(FPerson.Id), FDate, day) &&
            IsJustifiedExceptUnpaidLeave(day.Kind))
            FWarnings << QStringLiteral("W dniu %1 pracownik jest nieobecny (%2) - pracodawca nie może wypowiedzieć umowy "
                                        "w czasie urlopu ani innej usprawiedliwionej nieobecności (art. 41 KP; wyjątki - "
                                        "art. 41¹ KP).")
                             .arg(FormatPrintDate(FDate), TAbsenceKindHelper::Caption(day.Kind).toLower());
    }
    const QString c = FormatPrintDate(ContractDate());
    const QString b = TerminationDescription(FContract);
    const QString contractText = QStringLiteral("%1 zawarta %2").arg(FContract.Number, c);
    QString title;
    TPrintSection s;
    // Kept apart because the calls that fill the pairs can add to FWarnings themselves. Appending
    // this list after the switch puts the branch's own remarks behind theirs.
    QStringList after;  // warnings that follow those of the pairs
    switch (group) {
    case tgAgreement: {
        title = QStringLiteral("Porozumienie stron o rozwiązaniu umowy o pracę");
        // The agreed day is the contract's end date, or the document date when none is entered.
        // The warning at the end of this branch tests the same condition, so the substitute date
        // is not used silently.
        const QDate t = FContract.EndDate.isValid() ? FContract.EndDate : FDate;
        s = TPrintSection::Make(title);
        s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
        s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
        s.AddPair(QStringLiteral("reprezentowany przez"), RepresentativeText());
        s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
        s.AddPair(QStringLiteral("Umowa o pracę"), contractText);
        s.AddPair(QStringLiteral("Rozwiązanie z dniem"), FormatPrintDate(t));
        s.AddPair(QStringLiteral("Tryb i podstawa prawna"), b);
        const QString side = TerminationSideText(FContract);
        // An unknown side leaves 20 dots to be filled in by hand.
        s.AddPair(QStringLiteral("Z inicjatywy"), side.isEmpty() ? QString(20, u'.') : side);
        s.Notes = QStringLiteral("Strony zgodnie postanawiają rozwiązać umowę o pracę na mocy porozumienia stron z dniem ") +
                  FormatPrintDate(t) + QStringLiteral(" (art. 30 § 1 pkt 1 KP).") +
                  SignatureLines(QStringLiteral("(podpis pracownika)"), QStringLiteral("(podpis pracodawcy)"));
        if (!FContract.EndDate.isValid())
            after << QStringLiteral("Dzień rozwiązania: w umowie brak daty zakończenia - przyjęto datę dokumentu; wpisz "
                                    "uzgodniony dzień rozwiązania w umowie.");
        break;
    }
    case tgNoticeEmployer:
    case tgNoticeEmployee: {
        // Both notices share this branch; the flag switches the headings, the reason row, the
        // instruction on appeal and the signatures.
        const bool byEmployer = group == tgNoticeEmployer;
        title = QStringLiteral("Wypowiedzenie umowy o pracę");
        // The document date is taken as the day notice is given, so changing it can move the end
        // date. By the rules in the header, two weeks from Wednesday 15 May 2024 run to Saturday
        // 18 May plus 14 days, 1 June, and one month from the same day ends on 30 June.
        const TEmploymentNotice n = NoticePeriod(FContract, FContracts, FDate);
        s = TPrintSection::Make(title + (byEmployer ? QStringLiteral(" (przez pracodawcę)") : QStringLiteral(" (przez pracownika)")));
        s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
        s.AddPair(byEmployer ? QStringLiteral("Pracodawca (wypowiadający)") : QStringLiteral("Pracodawca"), EmployerText());
        s.AddPair(byEmployer ? QStringLiteral("Pracownik") : QStringLiteral("Pracownik (wypowiadający)"), EmployeeText());
        s.AddPair(QStringLiteral("Umowa o pracę"),
                  QStringLiteral("%1 zawarta %2, %3").arg(FContract.Number, c, TEmploymentKindHelper::Caption(FContract.Kind).toLower()));
        s.AddPair(QStringLiteral("Okres wypowiedzenia"),
                  QStringLiteral("%1 (%2) - upływa %3").arg(n.Text, n.Basis, FormatPrintDate(n.EndDate)));
        s.AddPair(QStringLiteral("Okres zatrudnienia"), n.ServiceText);
        // Only the employer has to give a reason, and not for a probation contract. For the other
        // kinds a dotted line is printed, and the warning at the end of this branch, under the
        // same condition, asks for it to be filled in.
        if (byEmployer)
            s.AddPair(QStringLiteral("Przyczyna wypowiedzenia (art. 30 § 4 KP)"),
                      FContract.Kind == ekProbation ? QStringLiteral("nie dotyczy (umowa na okres próbny)") : DottedLine);
        const QString first = QStringLiteral("Wypowiadam umowę o pracę z zachowaniem okresu wypowiedzenia %1, który upływa %2.")
                                  .arg(n.Text, FormatPrintDate(n.EndDate));
        if (byEmployer)
            s.Notes = first +
                      QStringLiteral("\r\n\r\nPouczenie: pracownikowi przysługuje prawo wniesienia odwołania od wypowiedzenia do "
                                     "sądu pracy .................................................... w terminie 21 dni od "
                                     "dnia doręczenia pisma (art. 30 § 5 i art. 264 § 1 KP).") +
                      SignatureLines(QStringLiteral("(podpis pracodawcy)"), QStringLiteral("(data doręczenia i podpis pracownika)"));
        else
            s.Notes = first + SignatureLines(QStringLiteral("(podpis pracownika)"), QStringLiteral("(data otrzymania i podpis pracodawcy)"));
        // A fixed-term contract may run out before the notice does: with a contract end of 30 June
        // and a notice end of 31 July the warning appears, while the document keeps 31 July. Equal
        // dates give no warning.
        if (FContract.EndDate.isValid() && n.EndDate > FContract.EndDate)
            after << QStringLiteral("Umowa terminowa kończy się %1 - przed upływem okresu wypowiedzenia; rozwiąże się z "
                                    "upływem czasu, na który została zawarta.")
                         .arg(FormatPrintDate(FContract.EndDate));
        if (byEmployer && FContract.Kind != ekProbation)
            after << QStringLiteral("Przyczyna wypowiedzenia: wpisz konkretną i rzeczywistą przyczynę (umowa na czas "
                                    "określony i nieokreślony - art. 30 § 4 KP); przy reprezentacji przez związek zawodowy "
                                    "- konsultacja (art. 38 KP); sprawdź szczególną ochronę (m.in. art. 39 - 4 lata przed "
                                    "wiekiem emerytalnym, art. 177 - ciąża i urlopy rodzicielskie).");
        break;
    }
    case tgSummaryEmployer:
    case tgSummaryEmployee: {
        // Termination without notice takes effect on delivery, so this branch calculates no end
        // date and prints none. The reason stays a dotted line for both sides.
        const bool byEmployer = group == tgSummaryEmployer;
        title = QStringLiteral("Rozwiązanie umowy o pracę bez wypowiedzenia");
        s = TPrintSection::Make(title + (byEmployer ? QStringLiteral(" (przez pracodawcę)") : QStringLiteral(" (przez pracownika)")));
        s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
        s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
        s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
        s.AddPair(QStringLiteral("Umowa o pracę"), contractText);
        s.AddPair(QStringLiteral("Tryb i podstawa prawna"), b);
        s.AddPair(QStringLiteral("Przyczyna uzasadniająca rozwiązanie umowy (art. 30 § 4 KP)"), DottedLine);
        s.Notes = QStringLiteral("Rozwiązuję umowę o pracę bez zachowania okresu wypowiedzenia z dniem doręczenia "
                                 "oświadczenia.\r\n\r\n") +
                  (byEmployer
                       ? QStringLiteral("Pouczenie: pracownikowi przysługuje prawo wniesienia odwołania do sądu pracy "
                                        ".................................................... w terminie 21 dni od dnia "
                                        "doręczenia zawiadomienia o rozwiązaniu umowy (art. 30 § 5 i art. 264 § 2 KP).")
                       : QStringLiteral("Rozwiązanie umowy z przyczyn z art. 55 § 1¹ KP: pracownikowi przysługuje "
                                        "odszkodowanie w wysokości wynagrodzenia za okres wypowiedzenia (art. 55 § 1¹ KP).")) +
                  SignatureLines(byEmployer ? QStringLiteral("(podpis pracodawcy)") : QStringLiteral("(podpis pracownika)"),
                                 QStringLiteral("(data doręczenia i podpis)"));
        // The deadline and the union's opinion concern the employer's step alone, so the
        // employee's statement gets no extra warning here.
        if (byEmployer)
            after << QStringLiteral("Rozwiązanie bez wypowiedzenia z winy pracownika (art. 52 KP) - najpóźniej w ciągu 1 "
                                    "miesiąca od uzyskania wiadomości o okoliczności (art. 52 § 2 KP); związek zawodowy - "
                                    "opinia (art. 52 § 3 KP).");
        break;
    }
    case tgOther:
        title = QStringLiteral("Rozwiązanie umowy o pracę");
        s = TPrintSection::Make(title);
        s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
        s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
        s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
        s.AddPair(QStringLiteral("Umowa o pracę"), contractText);
        s.AddPair(QStringLiteral("Tryb i podstawa prawna"), b);
        // Same fallback as for an agreement: the contract's end date, else the document date.
        s.AddPair(QStringLiteral("Ostatni dzień zatrudnienia"),
                  FormatPrintDate(FContract.EndDate.isValid() ? FContract.EndDate : FDate));
        // Only 28R, the end of the agreed term, has ready wording. Any other code in this group
        // gets a prompt to write the statement, with neutral signature captions because the
        // signing side is not known here.
        s.Notes = code == u"28R"
                      ? QStringLiteral("Informuję, że umowa o pracę rozwiązuje się z upływem czasu, na który została "
                                       "zawarta (art. 30 § 1 pkt 4 KP).") +
                            SignatureLines(QStringLiteral("(podpis pracodawcy)"),
                                           QStringLiteral("(data otrzymania i podpis pracownika)"))
                      : QStringLiteral("Treść oświadczenia uzupełnij według trybu rozwiązania.") +
                            SignatureLines(QStringLiteral("(podpis)"), QStringLiteral("(data doręczenia i podpis)"));
        break;
    }
    // Adds the entries one by one behind the absence warning and those already collected, and has
    // to run before AddWarnings.
    FWarnings << after;
    TPrintDocument document = TPrintDocument::Make(title, Subtitle(), false);
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}

// Builds the referral from the terms in force on the first relevant day, with an empty table of
// work hazards to be completed by hand. Earlier contracts are searched only to warn that a new
// examination may be unnecessary; they do not stop the document.
TPrintDocument TEmploymentDocumentBuilder::MedicalDocument()
{
    // The start date when the referral is written before work begins, which is the usual case for
    // an initial examination; otherwise the document date. Position and working time are taken as
    // of that day.
    const QDate r = std::max(FContract.StartDate, FDate);
    const TEmploymentTerms terms = FSource->TermsOn(FContract, r);
    const QString title = QStringLiteral("Skierowanie na badania lekarskie");
    TPrintDocument document = TPrintDocument::Make(title, Subtitle(), false);
    TPrintSection s = TPrintSection::Make(title);
    s.AddPair(QStringLiteral("Miejscowość i data"), PlaceAndDate(FDate));
    s.AddPair(QStringLiteral("Pracodawca (kierujący)"), EmployerText());
    s.AddPair(QStringLiteral("Rodzaj badania"), QStringLiteral("wstępne (art. 229 § 1 KP)"));
    // The person is identified by PESEL, or by date of birth when PESEL is empty or blank.
    s.AddPair(QStringLiteral("Osoba kierowana (przyjmowana do pracy)"),
              PersonFullName(FPerson) + (FPerson.Pesel.trimmed().isEmpty()
                                             ? QStringLiteral(", data urodzenia ") + FormatPrintDate(FPerson.BirthDate)
                                             : QStringLiteral(", PESEL ") + FPerson.Pesel.trimmed()));
    s.AddPair(QStringLiteral("Adres zamieszkania"), TContractPersonHelper::AddressLine(FPerson));
    s.AddPair(QStringLiteral("Stanowisko"), terms.Position);
    s.AddPair(QStringLiteral("Wymiar czasu pracy"), WorkTimeFractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator));
    s.AddColumn(QStringLiteral("Czynniki niebezpieczne, szkodliwe dla zdrowia lub uciążliwe (opis warunków pracy)"), 70, paLeft);
    s.AddColumn(QStringLiteral("Wielkość narażenia"), 30, paLeft);
    // The names contain Polish letters, so they are decoded as UTF-8; reading "pyły" as Latin-1
    // would garble it. The second cell is left empty for the level of exposure.
    for (const char* factor : {"fizyczne", "pyły", "chemiczne", "biologiczne", "inne (w tym niebezpieczne)"})
        s.AddRow({QString::fromUtf8(factor) + QStringLiteral(": ") + DottedLine, QString()});
    s.Notes = QStringLiteral("Skierowanie wydaje pracodawca (art. 229 § 4a KP); zakres skierowania - rozporządzenie Ministra "
                             "Zdrowia i Opieki Społecznej z 30.05.1996 r. w sprawie przeprowadzania badań lekarskich "
                             "pracowników. Pracodawca nie może dopuścić do pracy pracownika bez aktualnego orzeczenia "
                             "lekarskiego o braku przeciwwskazań.") +
              SignatureLines(QStringLiteral("(podpis pracodawcy)"), QString());
    // Looks for another contract that ended 1 to 30 days before this one starts, in the same
    // position. An end on 31 May and a start on 30 June are 30 days apart and give the warning; a
    // start on 1 July makes it 31 and does not. Contracts without an end date are passed over. The
    // loop does not stop at a match, so two matching contracts give two warnings.
    for (const TEmploymentContract& other : FContracts)
        if (other.Id != FContract.Id && other.EndDate.isValid() && other.EndDate < FContract.StartDate &&
            other.EndDate.daysTo(FContract.StartDate) <= 30 &&
            SameIgnoringAsciiCase(other.Position.trimmed(), terms.Position.trimmed()))
            FWarnings << QStringLiteral("Poprzednia umowa (%1) skończyła się %2 - przy ponownym przyjęciu na to samo "
                                        "stanowisko w ciągu 30 dni badanie wstępne nie jest wymagane (art. 229 § 1¹ pkt 1 "
                                        "KP), jeśli pracownik ma aktualne orzeczenie.")
                             .arg(other.Number, FormatPrintDate(other.EndDate));
    FWarnings << QStringLiteral("Opis warunków pracy uzupełnij według oceny ryzyka zawodowego stanowiska.");
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}

// Combines two sources for one calendar year: the pairs show the balance held in the leave year
// record, and the table lists absences counted here from their single days. The table does not
// feed the balance, so the two are not reconciled by this method.
TPrintDocument TEmploymentDocumentBuilder::LeaveCardDocument()
{
    // A year of 0 in the request means the year of the document date.
    const int y = FRequest.Year != 0 ? FRequest.Year : FDate.year();
    const TLeaveYear l = FSource->LeaveYear(FPerson.Id, y);
    // Balances are kept in hours; the helper converts them with the data of this leave year and
    // hands both figures to LeaveDaysText. It holds l by reference, so it must not outlive this
    // method.
    auto daysText = [&l](const Currency& hours) { return LeaveDaysText(LeaveHoursToDays(l, hours), hours); };
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Karta urlopowa"), QStringLiteral("%1 - %2").arg(TContractPersonHelper::NameFirstLast(FPerson)).arg(y), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Karta urlopowa za %1 r.").arg(y));
    s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
    s.AddPair(QStringLiteral("Pracownik"), PersonFullName(FPerson));
    s.AddPair(QStringLiteral("Wymiar urlopu wypoczynkowego w roku"),
              daysText(l.EntitlementHours) + (l.Rule.isEmpty() ? QString() : QStringLiteral(" - ") + l.Rule));
    s.AddPair(QStringLiteral("Urlop zaległy z lat poprzednich"), daysText(l.CarryHours));
    s.AddPair(QStringLiteral("Korekty"), DecimalText(l.AdjustHours) + QStringLiteral(" godz."));
    s.AddPair(QStringLiteral("Do wykorzystania"), daysText(LeaveAvailableHours(l)));
    s.AddPair(QStringLiteral("Wykorzystano"), daysText(l.UsedHours));
    s.AddPair(QStringLiteral("Pozostało"), daysText(LeaveRemainingHours(l)));
    // The limits here and in the three pairs below (4 days, 16 hours, 16 hours, 5 days) are
    // printed literals. Usage is not compared with them, so a figure above the limit is shown as
    // it is.
    s.AddPair(QStringLiteral("Urlop na żądanie (art. 167² KP)"), QStringLiteral("%1 z %2 dni").arg(l.OnDemandDays).arg(4));
    s.AddPair(QStringLiteral("Zwolnienie na opiekę nad dzieckiem (art. 188 KP)"),
              QStringLiteral("%1 z %2 godz.").arg(DecimalText(l.ChildCareHours)).arg(16));
    s.AddPair(QStringLiteral("Zwolnienie - siła wyższa (art. 148¹ KP)"),
              QStringLiteral("%1 z %2 godz.").arg(DecimalText(l.ForceMajeureHours)).arg(16));
    s.AddPair(QStringLiteral("Urlop opiekuńczy (art. 173¹ KP)"), QStringLiteral("%1 z %2 dni").arg(l.CarerDays).arg(5));
    // A year without employment gives only a warning; the card is still printed with whatever the
    // record holds.
    if (!l.Employed)
        FWarnings << QStringLiteral("W %1 r. pracownik nie ma umowy o pracę.").arg(y);
    s.AddColumn(QStringLiteral("Od"), 14, paCenter);
    s.AddColumn(QStringLiteral("Do"), 14, paCenter);
    s.AddColumn(QStringLiteral("Rodzaj"), 44, paLeft);
    s.AddColumn(QStringLiteral("Dni pracy"), 12, paRight);
    s.AddColumn(QStringLiteral("Godziny"), 16, paRight);
    const QDate first(y, 1, 1), last(y, 12, 31);
    TAbsences absences = FSource->GetAbsences(FCompany.Id, FPerson.Id, first, last);
    // Sorted by first day; the stable sort keeps absences that start on the same day in the order
    // the source gave them.
    std::stable_sort(absences.begin(), absences.end(),
                     [](const TAbsence& a, const TAbsence& b) { return a.DateFrom < b.DateFrom; });
    // Fetched once for the person with no date range, so the loop below has to pick out the days
    // of each absence and of this year itself.
    const TAbsenceDays days = FSource->AbsenceDays(FPerson.Id);
    int totalDays = 0;
    Currency totalHours;
    for (const TAbsence& a : absences) {
        // Only paid leave and carer's leave belong on the card; other absences, such as sickness,
        // get no row.
        if (!IsPaidLeaveKind(a.Kind) && a.Kind != akCarerLeave)
            continue;
        int d = 0;
        Currency h;
        // Counts working days, not calendar days: a day with zero hours is left out. For an
        // absence from 30 December 2024 to 3 January 2025 on the 2025 card, with 0 hours on 1
        // January and 8 on each of the next two days, d is 2 and h is 16. The December days go on
        // the 2024 card.
        for (const TAbsenceDay& day : TAbsenceDayArrayHelper::OfAbsence(days, a.Id))
            if (day.Date >= first && day.Date <= last && day.Hours > Currency()) {
                ++d;
                h += day.Hours;
            }
        // The dates are cut to the year just as the days were, so the absence in the example above
        // shows 1 to 3 January beside its 2 days.
        s.AddRow({FormatPrintDate(std::max(a.DateFrom, first)), FormatPrintDate(std::min(a.DateTo, last)),
                  TAbsenceKindHelper::Caption(a.Kind), QString::number(d), DecimalText(h)});
        // The total covers annual leave alone, so it can be less than the sum of the rows: 5 days
        // of annual leave and 2 of carer's leave give two rows but a total of 5.
        if (IsAnnualLeaveKind(a.Kind)) {
            totalDays += d;
            totalHours += h;
        }
    }
    // Tests the rows and not the absences, because the filter above may have dropped all of them.
    // It comes before the total, which is printed even when it is zero.
    if (s.Rows.isEmpty())
        s.AddRow({QString(), QString(), QStringLiteral("brak urlopów i zwolnień w roku"), QString(), QString()});
    s.AddTotal({QString(), QString(), QStringLiteral("Urlop wypoczynkowy razem (z urlopem na żądanie)"),
                QString::number(totalDays), DecimalText(totalHours)});
    s.Notes = QStringLiteral("Urlopu udziela się w dni pracy według rozkładu czasu pracy, w godzinach z rozkładu (art. "
                             "154¹ KP); urlop niewykorzystany do końca roku - do 30 września następnego roku (art. 168 KP).");
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}
