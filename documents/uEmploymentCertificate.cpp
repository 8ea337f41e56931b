/*
 * Gathers the content of a certificate of employment for one person from contracts, contract
 * changes, absence days, leave figures, deduction titles and payroll items, read through one
 * source. The builder's constructor loads and sorts what several steps share and throws when the
 * person, the company or a contract cannot be found, so the steps may rely on at least one
 * contract. Build then passes a single result through the Fill steps, some of which read fields
 * set by earlier ones. Leave, deductions and payroll are fetched only in their own steps, so the
 * source must outlive the builder.
 */
#include "documents/uEmploymentCertificate.h"

#include "base/uPrintDocument.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"

#include <algorithm>

namespace {

QString DaysWord(int count) { return count == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"); }
// The form that follows "w" in PeriodsSummary: 1 gives "w 1 części", 3 gives "w 3 częściach".
QString PartsWord(int count) { return count == 1 ? QStringLiteral("części") : QStringLiteral("częściach"); }

// Hours are the recorded unit and the days in brackets are derived through the leave year. Zero
// and negative hours both read as not used.
QString HoursAndDaysText(const TLeaveYear& ly, const Currency& hours)
{
    if (hours <= Currency())
        return QStringLiteral("nie wykorzystał");
    return QStringLiteral("%1 godz. (%2 dni)").arg(DecimalText(hours), DecimalText(LeaveHoursToDays(ly, hours)));
}

QString CountText(int count)
{
    if (count <= 0)
        return QStringLiteral("nie wykorzystał");
    return QStringLiteral("%1 %2").arg(count).arg(DaysWord(count));
}

// Two periods of 14 days in total give "14 dni w 2 częściach (...)", with the dates in the
// brackets and no period codes. Callers handle an empty list themselves, since it would print as 0
// days in 0 parts.
QString PeriodsSummary(const TZ3Periods& periods)
{
    return QStringLiteral("%1 dni w %2 %3 (%4)")
        .arg(TZ3PeriodArrayHelper::TotalDays(periods))
        .arg(periods.size())
        .arg(PartsWord(int(periods.size())), PeriodsText(periods, false));
}

}  // namespace

TEmploymentCertificateBuilder::TEmploymentCertificateBuilder(IEmploymentDocumentSource* source, qint32 personId,
                                                             const QDate& issueDate)
    : FSource(source), FPersonId(personId), FIssueDate(issueDate.isValid() ? issueDate : QDate::currentDate())
{
    // The checks run in order of dependence: the person gives the company id, and the company and
    // person together select the contracts. Each failure throws, so a constructed builder has all
    // three.
    if (!FSource)
        throw EArgumentNullException(QStringLiteral("Świadectwo pracy wymaga repozytorium kadr i płac."));
    if (!FSource->FindPerson(personId, FPerson))
        throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono pracownika - mógł zostać usunięty."));
    if (!FSource->FindCompany(FPerson.CompanyId, FCompany))
        throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono firmy pracownika."));
    FContracts = FSource->GetContracts(FCompany.Id, personId);
    if (FContracts.isEmpty())
        throw EEmploymentDocumentError(
            QStringLiteral("Pracownik %1 nie ma umowy o pracę - świadectwa pracy nie można przygotować.")
                .arg(TContractPersonHelper::NameLastFirst(FPerson)));
    // Start order is what FillPeriods needs to join neighbouring periods and what makes the first
    // period the earliest. The id settles equal start dates, so the result does not depend on the
    // order the source returns.
    std::stable_sort(FContracts.begin(), FContracts.end(), [](const TEmploymentContract& a, const TEmploymentContract& b) {
        return a.StartDate != b.StartDate ? a.StartDate < b.StartDate : a.Id < b.Id;
    });
    // FChanges runs parallel to FContracts: entry i holds the changes of contract i. It must
    // therefore be filled after the sort, and neither list may be reordered later on its own.
    for (const TEmploymentContract& contract : std::as_const(FContracts))
        FChanges.append(FSource->GetChanges(contract.Id));
    FDays = FSource->AbsenceDays(personId);
    std::stable_sort(FDays.begin(), FDays.end(),
                     [](const TAbsenceDay& a, const TAbsenceDay& b) { return a.Date < b.Date; });
}

// An open-ended contract, once chosen, is not displaced by a dated one. Among dated contracts the
// later end wins, and >= gives a tie to the later start. With A from January to December and B
// from March to June, the choice starts as B, passes to A because December is later, and stays
// there when B is compared again.
TEmploymentContract TEmploymentCertificateBuilder::LastContract() const
{
    TEmploymentContract choice = FContracts.last();
    for (const TEmploymentContract& c : FContracts) {
        if (!c.EndDate.isValid())
            choice = c;
        else if (choice.EndDate.isValid() && c.EndDate >= choice.EndDate)
            choice = c;
    }
    return choice;
}

// The order of the steps matters. FillTermination sets Year and Ended, which FillLeave and
// FillAbsences read; before it Year is 0. FillOtherPoints looks at the Periods made by
// FillPeriods. Warnings are printed in the order the steps add them.
TEmploymentCertificate TEmploymentCertificateBuilder::Build(bool includePay)
{
    TEmploymentCertificate c;
    c.IssueDate = FIssueDate;
    FillHeader(c);
    FillPeriods(c);
    FillPositions(c);
    FillTermination(c);
    FillLeave(c);
    FillAbsences(c);
    FillOtherPoints(c);
    FillSeizures(c);
    FillSupplementary(c, includePay);
    return c;
}

void TEmploymentCertificateBuilder::FillHeader(TEmploymentCertificate& c) const
{
    c.EmployerName = FCompany.Name.trimmed();
    if (c.EmployerName.isEmpty())
        c.EmployerName = FCompany.ShortName.trimmed();
    const QString first = FCompany.FirstName.trimmed(), last = FCompany.LastName.trimmed();
    // Puts the owner's first and last name before the business name, unless that name already
    // contains the last name, which would otherwise appear twice.
    if (!first.isEmpty() && !last.isEmpty() && !c.EmployerName.contains(last))
        c.EmployerName = first + QLatin1Char(' ') + last + QStringLiteral(" - ") + c.EmployerName;
    // Either address line may be empty, which leaves a stray comma at one end: ", B" becomes "B"
    // and "A," becomes "A". With both empty only "," is left, the first test reduces it to
    // nothing, and the warning below is raised.
    QString address = (FCompany.AddressLine1.trimmed() + QStringLiteral(", ") + FCompany.AddressLine2.trimmed()).trimmed();
    if (address.startsWith(u','))
        address = address.mid(1).trimmed();
    if (address.endsWith(u','))
        address = address.chopped(1).trimmed();
    c.EmployerAddress = address;
    c.EmployerNip = FCompany.FormattedNip();
    c.EmployerRegon = FCompany.Regon.trimmed();
    c.Place = AddressPlace(FCompany.AddressLine2);
    c.Person = FPerson;
    c.PersonNames = PersonFullName(FPerson);
    if (c.EmployerAddress.isEmpty())
        c.Warnings << QStringLiteral("Pracodawca: brak adresu siedziby (dane firmy).");
    if (c.Place.isEmpty())
        c.Warnings << QStringLiteral("Nagłówek: podaj miejscowość wystawienia świadectwa.");
    if (!FPerson.BirthDate.isValid())
        c.Warnings << QStringLiteral("Pkt 1: brak daty urodzenia pracownika (kartoteka osób).");
}

// Splits each contract into segments of constant terms, then joins neighbouring segments with the
// same work-time fraction, across contracts too. A pay rise alone therefore makes no new period,
// while a move from full time to half time does.
void TEmploymentCertificateBuilder::FillPeriods(TEmploymentCertificate& c) const
{
    for (int i = 0; i < FContracts.size(); ++i) {
        const TEmploymentContract& contract = FContracts.at(i);
        const QDate end = contract.EndDate;
        QList<QDate> starts{contract.StartDate};
        // Only changes that take effect inside the contract open a segment. One dated on the start
        // day needs no extra segment, because the terms are read on that day anyway, and two
        // changes on one day count once.
        for (const TEmploymentChange& change : FChanges.at(i))
            if (change.ValidFrom > contract.StartDate && (!end.isValid() || change.ValidFrom <= end) &&
                !starts.contains(change.ValidFrom))
                starts << change.ValidFrom;
        std::sort(starts.begin(), starts.end());
        for (int s = 0; s < starts.size(); ++s) {
            const QDate start = starts.at(s);
            // A segment ends the day before the next one starts; the last takes the contract's
            // end, which is null when the contract is open. A contract from 1 January to 31 March
            // with a change on 1 February gives 1 to 31 January and 1 February to 31 March.
            const QDate segmentEnd = s + 1 < starts.size() ? starts.at(s + 1).addDays(-1) : end;
            const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(FChanges.at(i), contract, start);
            const QString code = FractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator);
            if (!c.Periods.isEmpty()) {
                TZ3Period& last = c.Periods.last();
                // Adding one day lets adjacent periods join as well as overlapping ones: an end on
                // 31 March meets a start on 1 April. The end only moves forward, so a shorter
                // segment lying inside the previous one does not cut it short.
                if (last.Code == code && last.DateTo.isValid() && last.DateTo.addDays(1) >= start) {
                    if (!segmentEnd.isValid() || segmentEnd > last.DateTo)
                        last.DateTo = segmentEnd;
                    continue;
                }
            }
            c.Periods.append({start, segmentEnd, code});
        }
    }
    // EmploymentFrom and EmploymentTo describe the last unbroken spell, not the whole list. The
    // loop walks back from the last period and moves the start while each earlier period reaches
    // at least the day before it. The first gap gives one warning and stops the walk; the earlier
    // periods remain in Periods.
    c.EmploymentTo = c.Periods.last().DateTo;
    c.EmploymentFrom = c.Periods.last().DateFrom;
    for (qsizetype i = c.Periods.size() - 2; i >= 0; --i) {
        const TZ3Period& p = c.Periods.at(i);
        if (p.DateTo.isValid() && p.DateTo.addDays(1) >= c.EmploymentFrom) {
            c.EmploymentFrom = p.DateFrom;
            continue;
        }
        c.Warnings << QStringLiteral("Pkt 1: zatrudnienie z przerwą - okresy przed %1 wykaż tylko wtedy, gdy nie wydano "
                                     "za nie świadectwa pracy (art. 97 § 1 KP).")
                          .arg(FormatPrintDate(c.EmploymentFrom));
        break;
    }
}

void TEmploymentCertificateBuilder::FillPositions(TEmploymentCertificate& c) const
{
    // Blank texts are skipped, so a change that leaves the position empty adds nothing. Repeats
    // are matched without regard to case, and the spelling met first is the one kept.
    auto add = [&c](const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        for (const QString& known : std::as_const(c.Positions))
            if (known.compare(t, Qt::CaseInsensitive) == 0)
                return;
        c.Positions << t;
    };
    for (int i = 0; i < FContracts.size(); ++i) {
        add(FContracts.at(i).Position);
        for (const TEmploymentChange& change : FChanges.at(i))
            add(change.Position);
    }
    if (c.Positions.isEmpty())
        c.Warnings << QStringLiteral("Pkt 3: brak stanowiska w umowach - wpisz rodzaj wykonywanej pracy.");
}

void TEmploymentCertificateBuilder::FillTermination(TEmploymentCertificate& c) const
{
    const TEmploymentContract last = LastContract();
    // The day of ending itself counts as ended: with an end on 30 June, a certificate issued on 30
    // June is final and one issued on 29 June gets the warning. Year follows the contract's end
    // and falls back to the issue date for an open contract.
    c.Ended = last.EndDate.isValid() && FIssueDate >= last.EndDate;
    c.Year = last.EndDate.isValid() ? last.EndDate.year() : FIssueDate.year();
    if (!c.Ended)
        c.Warnings << (last.EndDate.isValid()
                           ? QStringLiteral("Stosunek pracy ustaje %1 - świadectwo wydaje się w dniu ustania (art. 97 "
                                            "§ 1¹ KP).")
                                 .arg(FormatPrintDate(last.EndDate))
                           : QStringLiteral("Stosunek pracy trwa (umowa bez daty zakończenia) - świadectwo wydaje się w "
                                            "związku z jego ustaniem; wpisz datę zakończenia i tryb rozwiązania w umowie."));
    c.TerminationText = TerminationDescription(last);
    const QString mode = last.TerminationModeCode.trimmed().toUpper();
    // Expiry is taken from the contract's own mode code, before the assumed one below comes into
    // play. It decides whether the print puts the termination text under 4 a) or 4 b).
    c.Expiry = mode.endsWith(u'W');
    if (c.TerminationText.isEmpty()) {
        // With no description to be had, a dated contract of a kind that needs an end date is
        // described as having run its term. The codes are set on a copy used for this text alone;
        // the side and the shortened notice still come from the real contract.
        if (last.EndDate.isValid() && TEmploymentKindHelper::NeedsEndDate(last.Kind)) {
            TEmploymentContract assumed = last;
            assumed.TerminationModeCode = QStringLiteral("28R");
            assumed.TerminationLegalCode = QStringLiteral("407");
            c.TerminationText = TerminationDescription(assumed);
            c.Warnings << QStringLiteral("Pkt 4: w umowie nie wpisano trybu rozwiązania - przyjęto upływ czasu, na który "
                                         "zawarto umowę (art. 30 § 1 pkt 4 KP); sprawdź.");
        } else {
            c.Warnings << QStringLiteral("Pkt 4: wpisz tryb i podstawę prawną rozwiązania (umowa - zakładka „Rozwiązanie”).");
        }
    }
    c.TerminationSide = TerminationSideText(last);
    if (mode == u"30R") {
        c.ShortenedNotice = QStringLiteral("tak - podaj okres, o który skrócono okres wypowiedzenia (odszkodowanie)");
        c.Warnings << QStringLiteral("Pkt 5: skrócony okres wypowiedzenia (art. 36¹ § 1 KP) - podaj okres skrócenia.");
    } else {
        c.ShortenedNotice = QStringLiteral("nie dotyczy");
    }
}

void TEmploymentCertificateBuilder::FillLeave(TEmploymentCertificate& c) const
{
    const TLeaveYear ly = FSource->LeaveYear(FPersonId, c.Year);
    c.ForceMajeureText = HoursAndDaysText(ly, ly.ForceMajeureHours);
    c.LeaveOnDemandText = CountText(ly.OnDemandDays);
    c.CarerLeaveText = CountText(ly.CarerDays);
    c.ChildCareText = HoursAndDaysText(ly, ly.ChildCareHours);
    // Remaining hours may include overdue leave, so they are capped below before they count as the
    // year's equivalent.
    const Currency remaining = LeaveRemainingHours(ly);
    // The point tells the next employer how much of the leave of the year of
    // leaving was used (art. 154¹ KP): overdue leave of earlier years, taken
    // or paid off, is none of it. The leave taken counts against the year's
    // own leave first, as far as it reaches.
    Currency used = ly.UsedHours;
    Currency yearEquivalent;
    if (c.Ended) {
        // For example, with 160 hours for the year, 120 used and 56 remaining, the equivalent is
        // the smaller of 56 and 160 - 120, so 40, and the leave shown is 160. The other 16 hours
        // lie outside the year's own leave. The outer MaxAmount calls keep negative adjustments or
        // balances from giving negative leave.
        const Currency yearHours = MaxAmount(Currency(), ly.EntitlementHours + ly.AdjustHours);
        used = MinAmount(used, yearHours);
        // Leave paid as an equivalent at the end of the employment counts as
        // used (art. 171 KP), so the leave used names those days too.
        yearEquivalent = MaxAmount(Currency(), MinAmount(remaining, yearHours - used));
        used += yearEquivalent;
    }
    c.LeaveText = used <= Currency() ? QStringLiteral("nie wykorzystał")
                                     : LeaveDaysText(LeaveHoursToDays(ly, used), used);
    if (c.Ended && remaining > Currency()) {
        if (yearEquivalent > Currency())
            c.LeaveEquivalentText = LeaveDaysText(LeaveHoursToDays(ly, yearEquivalent), yearEquivalent) +
                                    QStringLiteral(" - ekwiwalent pieniężny (art. 171 KP)");
        c.Warnings << QStringLiteral("Pkt 6 ust. 2: urlop niewykorzystany, za który wypłacono ekwiwalent, wykazuje się "
                                     "jak wykorzystany - sprawdź wypłatę ekwiwalentu na ostatniej liście płac.");
    }
    if (!ly.Employed)
        c.Warnings << QStringLiteral("Pkt 6: brak zatrudnienia w %1 r. w danych urlopu - sprawdź urlopy.").arg(c.Year);
}

void TEmploymentCertificateBuilder::FillAbsences(TEmploymentCertificate& c) const
{
    c.UnpaidLeave = CollectDayPeriods(
        FDays, 0, [](const TAbsenceDay& d) { return d.Kind == akUnpaidLeave; },
        [](const TAbsenceDay&) { return QStringLiteral("art. 174 § 1 KP"); });
    // Days marked mlParentalAll are counted as parental leave as well. The text for no leave must
    // stay identical to the literal compared below, or the warning about children would appear for
    // everyone.
    auto maternity = [this](TMaternityLeave leave) {
        const TZ3Periods periods = CollectDayPeriods(
            FDays, 0,
            [leave](const TAbsenceDay& d) {
                return d.Kind == akMaternity &&
                       (d.MaternityLeave == leave || (leave == mlParental && d.MaternityLeave == mlParentalAll));
            },
            [](const TAbsenceDay&) { return QString(); });
        return periods.isEmpty() ? QStringLiteral("nie wykorzystał") : PeriodsSummary(periods);
    };
    c.PaternityText = maternity(mlPaternity);
    c.ParentalText = maternity(mlParental);
    if (c.PaternityText != u"nie wykorzystał" || c.ParentalText != u"nie wykorzystał")
        c.Warnings << QStringLiteral("Pkt 6 ust. 5-6: urlop ojcowski i rodzicielski wykazuje się tylko, gdy pracownik ze "
                                     "względu na wiek dziecka mógłby z niego korzystać w kolejnym zatrudnieniu - osobno "
                                     "na każde dziecko (imię i nazwisko dziecka).");
    c.ParentalLeave = CollectDayPeriods(
        FDays, 0, [](const TAbsenceDay& d) { return d.Kind == akParentalLeave; },
        [](const TAbsenceDay&) { return QString(); });
    if (c.ParentalLeave.isEmpty()) {
        c.ParentalLeaveText = QStringLiteral("nie wykorzystał");
    } else {
        c.ParentalLeaveText = PeriodsSummary(c.ParentalLeave) + QStringLiteral(", podstawa prawna: art. 186 § 1 KP");
        c.Warnings << QStringLiteral("Pkt 6 ust. 7: urlop wychowawczy - wskaż osobno urlop na każde dziecko (imię i "
                                     "nazwisko dziecka).");
    }
    // Counts only days paid by the employer in the year of leaving, unlike the period lists around
    // it, which are not narrowed to c.Year.
    c.SickPayDays = int(std::count_if(FDays.begin(), FDays.end(), [&c](const TAbsenceDay& d) {
        return d.Pay == apEmployer && d.Date.year() == c.Year;
    }));
    c.NonContributory = CollectDayPeriods(
        FDays, 0,
        [](const TAbsenceDay& d) {
            return (d.Pay == apEmployer || d.Pay == apZus) &&
                   (IsSicknessKind(d.Kind) || d.Kind == akCare || d.Kind == akRehabilitation);
        },
        [](const TAbsenceDay& d) {
            if (d.Pay == apEmployer)
                return QStringLiteral("wynagrodzenie za czas niezdolności do pracy");
            if (d.Kind == akCare)
                return QStringLiteral("zasiłek opiekuńczy");
            if (d.Kind == akRehabilitation)
                return QStringLiteral("świadczenie rehabilitacyjne");
            return QStringLiteral("zasiłek chorobowy");
        });
}

void TEmploymentCertificateBuilder::FillOtherPoints(TEmploymentCertificate& c) const
{
    c.ProtectionText = QStringLiteral("nie dotyczy");
    c.RemoteWorkText = QStringLiteral("uzupełnij (program nie ewidencjonuje pracy zdalnej okazjonalnej)");
    c.Warnings << QStringLiteral("Pkt 6 ust. 10: podaj liczbę dni pracy zdalnej okazjonalnej (art. 67³³ § 1 KP) w roku "
                                 "ustania stosunku pracy albo „nie korzystał”.");
    // The first period has the earliest start of all, because the contracts are sorted by start,
    // so testing it alone is enough.
    if (!c.Periods.isEmpty() && c.Periods.first().DateFrom <= QDate(2003, 12, 31)) {
        c.Year2003Text = QStringLiteral(
            "uzupełnij (dni bez prawa do wynagrodzenia w 2003 r., art. 92 § 1¹ KP w ówczesnym brzmieniu)");
        c.Warnings << QStringLiteral("Pkt 6 ust. 12: zatrudnienie w 2003 r. - podaj dni bez prawa do wynagrodzenia.");
    } else {
        c.Year2003Text = QStringLiteral("nie dotyczy");
    }
    c.MilitaryText = QStringLiteral("nie dotyczy");
    c.AdditionalText = QStringLiteral("nie dotyczy");
    TZ3Periods special;
    // Takes the whole span of each marked contract with the contract's own position as the code;
    // positions from later changes are not used here.
    for (const TEmploymentContract& contract : FContracts)
        if (contract.SpecialConditions)
            special.append({contract.StartDate, contract.EndDate, contract.Position.trimmed()});
    if (special.isEmpty()) {
        c.SpecialWorkText = QStringLiteral("nie dotyczy");
    } else {
        c.SpecialWorkText = PeriodsText(special, true) + QStringLiteral(" - rodzaj pracy według wykazu (uzupełnij)");
        c.Warnings << QStringLiteral("Pkt 6 ust. 14: podaj rodzaj pracy w szczególnych warunkach lub o szczególnym "
                                     "charakterze (wykaz z ustawy o emeryturach pomostowych albo rozporządzenia RM z "
                                     "7.02.1983 r.) i stanowisko.");
    }
    c.Warnings << QStringLiteral("Pkt 6 ust. 8, 13 i 15: sprawdź ochronę z art. 186⁸ § 1 pkt 2 KP (obniżony wymiar "
                                 "zamiast urlopu wychowawczego), służbę wojskową oraz dodatkowy urlop i inne uprawnienia "
                                 "(np. urlop dodatkowy osoby niepełnosprawnej) - program wpisał „nie dotyczy”.");
}

void TEmploymentCertificateBuilder::FillSeizures(TEmploymentCertificate& c) const
{
    // Other kinds of deduction are left out of point 7. The values must follow the field order of
    // TCertificateSeizure, and Debt is kept because the print shows the remainder only when a debt
    // is set.
    for (const TDeductionTitle& title : FSource->GetDeductions(FCompany.Id, FPersonId))
        if (title.Kind == dkAlimony || title.Kind == dkEnforcement)
            c.Seizures.append({title.Creditor, title.Reference, title.Debt, title.Deducted,
                               DeductionTitleRemainingDebt(title)});
}

void TEmploymentCertificateBuilder::FillSupplementary(TEmploymentCertificate& c, bool includePay) const
{
    c.Warnings << QStringLiteral("Pkt 8: wpisz należności ze stosunku pracy uznane i niewypłacone z braku środków (jeśli "
                                 "są) oraz - na żądanie pracownika - uzyskane kwalifikacje.");
    if (!includePay)
        return;
    const TEmploymentContract last = LastContract();
    // A certificate issued after the end states the pay terms of the last day of work; otherwise
    // those of the issue date.
    const QDate day = last.EndDate.isValid() && FIssueDate > last.EndDate ? last.EndDate : FIssueDate;
    const TEmploymentTerms terms = FSource->TermsOn(last, day);
    c.Supplementary << QStringLiteral("Wynagrodzenie (na żądanie pracownika): %1 - %2, wymiar %3")
                           .arg(last.PayKind == epkHourly ? QStringLiteral("godzinowe") : QStringLiteral("miesięczne"),
                                TEmploymentTermsHelper::SalaryText(terms),
                                WorkTimeFractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator));
    // Finds the newest approved item by month, the higher id winning within a month. An item with
    // company id 0 is accepted, one of another company is not. The pointer refers into items, so
    // that list must live, unchanged, until the components have been read.
    const TPayrollItem* best = nullptr;
    const TPayrollItems items = FSource->GetPersonItems(FPersonId);
    for (const TPayrollItem& item : items) {
        if (item.PayrollStatus != prsApproved || (item.CompanyId != 0 && item.CompanyId != FCompany.Id))
            continue;
        if (!best || TPayrollItemHelper::YearMonth(item) > TPayrollItemHelper::YearMonth(*best) ||
            (TPayrollItemHelper::YearMonth(item) == TPayrollItemHelper::YearMonth(*best) && item.Id > best->Id))
            best = &item;
    }
    if (!best)
        return;
    QStringList lines;
    for (const TPayComponent& component : best->Components)
        if (component.Amount != Currency())
            lines << QStringLiteral("%1 %2 zł").arg(component.Name, FormatPrintAmount(component.Amount));
    if (!lines.isEmpty())
        c.Supplementary << QStringLiteral("Składniki wynagrodzenia za %1 (lista %2): %3")
                               .arg(FormatPrintMonth(best->Year, best->Month), best->PayrollNumber,
                                    lines.join(QStringLiteral("; ")));
}

TEmploymentCertificate BuildEmploymentCertificate(IEmploymentDocumentSource* source, qint32 personId,
                                                  const QDate& issueDate, bool includePay)
{
    if (!source)
        throw EArgumentNullException(QStringLiteral("Świadectwo pracy wymaga repozytorium kadr i płac."));
    TEmploymentCertificateBuilder builder(source, personId, issueDate);
    return builder.Build(includePay);
}
