// Planning an e-ZLA import: every certificate is matched to an employee, the
// employee's employment contracts and the absences already stored, and gives
// one proposal row. Nothing is written here.

#include "ezla/uEzlaImport.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"

#include <algorithm>

namespace {

QString Day(const QDate& d) { return FormatAppDate(d); }
QString Iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Letters a-z compare as A-Z; every other character by its code.
int CompareNames(const QString& a, const QString& b)
{
    auto up = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Plain character codes make the order the same in every locale; Polish letters such as Ł
        // come after Z.
        const char16_t x = up(a.at(i)).unicode(), y = up(b.at(i)).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter one goes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Orders the proposals by employee, then by start of the period, then by certificate key, so the
// result does not depend on the order of the documents.
bool RowBefore(const TEzlaImportRow& a, const TEzlaImportRow& b)
{
    const int names = CompareNames(a.PersonName, b.PersonName);
    if (names != 0)
        return names < 0;
    if (a.DateFrom != b.DateFrom)
        return a.DateFrom < b.DateFrom;
    return TEzlaDocumentHelper::Key(a.Document) < TEzlaDocumentHelper::Key(b.Document);
}

// Ends the planning of a row that will not be written, for skipped rows as well as errors. It
// leaves the other fields as filled so far and does not touch Selected, so it has to be called
// before a row is ticked.
TEzlaImportRow& Fail(TEzlaImportRow& row, TEzlaImportAction action, const QString& message)
{
    row.Action = action;
    row.Message = message;
    return row;
}

}  // namespace

QString TEzlaImportActionHelper::Caption(TEzlaImportAction action)
{
    switch (action) {
    case eaAdd: return QStringLiteral("Dodanie");
    case eaInterruptLeave: return QStringLiteral("Przerwanie urlopu");
    case eaUpdate: return QStringLiteral("Zmiana");
    case eaDelete: return QStringLiteral("Usunięcie");
    case eaSkip: return QStringLiteral("Pominięte");
    default: return QStringLiteral("Do wpisania ręcznie");
    }
}

// Skipped and failed rows can never be applied, and Done keeps a written row from being applied
// twice. Whether the user ticked the row is not looked at here.
bool TEzlaImportRowHelper::CanApply(const TEzlaImportRow& row)
{
    return (row.Action == eaAdd || row.Action == eaInterruptLeave || row.Action == eaUpdate || row.Action == eaDelete) &&
           !row.Done;
}

// The company is copied but the store is kept as a bare pointer, so it must outlive this object.
// The null check here lets the other methods use it without asking again.
TEzlaImport::TEzlaImport(IEzlaImportStore* store, const TCompany& company) : FStore(store), FCompany(company)
{
    if (!FStore)
        throw EArgumentNullException(QStringLiteral("Import e-ZLA wymaga repozytorium kadr i płac."));
}

// Care is tested first, so a care certificate stays care even if it carries code B.
TAbsenceKind TEzlaImport::KindOf(const TEzlaDocument& document)
{
    if (TEzlaDocumentHelper::IsCare(document))
        return akCare;
    if (TEzlaDocumentHelper::HasCode(document, u'B'))
        return akPregnancy;
    return akSickness;
}

// The stored PESEL is reduced to digits but the argument is compared as given, so it must already
// be digits only. The first match wins, and id and name stay untouched when there is none.
bool TEzlaImport::FindPerson(const QString& pesel, qint32& id, QString& name) const
{
    // Without this, a document with no PESEL would match the first person whose own number is
    // blank.
    if (pesel.isEmpty())
        return false;
    for (const TContractPerson& p : FPersons)
        if (EzlaDigitsOnly(p.Pesel) == pesel) {
            id = p.Id;
            name = TContractPersonHelper::NameLastFirst(p);
            return true;
        }
    return false;
}

// Searches the absences of all employees, so callers must check whose they are. The result is
// ordered by start date because callers take first() and last() as the two ends of the stored
// certificate.
TAbsences TEzlaImport::AbsencesWithKey(const QString& key) const
{
    TAbsences list;
    if (key.isEmpty())
        return list;
    for (const TAbsence& a : FAbsences)
        if (EzlaCertificateKey(a.Certificate) == key)
            list.append(a);
    std::stable_sort(list.begin(), list.end(), [](const TAbsence& a, const TAbsence& b) { return a.DateFrom < b.DateFrom; });
    return list;
}

TAbsences TEzlaImport::PersonAbsences(qint32 personId) const
{
    TAbsences list;
    for (const TAbsence& a : FAbsences)
        if (a.PersonId == personId)
            list.append(a);
    return list;
}

// Loads persons, contracts and absences anew on each call, and the planning methods read only
// these lists. They are not changed while rows are made, so each certificate is compared with what
// is stored, not with the proposals of other rows.
TEzlaImportRows TEzlaImport::Plan(const TEzlaDocuments& input)
{
    const TEzlaDocuments documents = MergeEzlaDocuments(input);
    FPersons = FStore->GetEmployees(FCompany.Id);
    FContracts = FStore->GetContracts(FCompany.Id);
    FAbsences = FStore->GetAbsences(FCompany.Id);
    // Collected before any certificate is planned, so a ZLA/K is found wherever it stands in the
    // input.
    TEzlaDocuments losses;
    for (const TEzlaDocument& d : documents)
        if (d.IsEnd && d.Problem.isEmpty())
            losses.append(d);
    TEzlaImportRows rows;
    QStringList usedKeys;
    for (const TEzlaDocument& d : documents) {
        // A document with a reading problem still gets a row, with the name and dates that could
        // be read, so that the user sees it was not imported.
        if (!d.Problem.isEmpty()) {
            TEzlaImportRow row;
            row.Document = d;
            row.Action = eaError;
            row.PersonName = TEzlaDocumentHelper::PersonName(d);
            row.DateFrom = d.DateFrom;
            row.DateTo = d.DateTo;
            row.Message = QStringLiteral("błąd odczytu: ") + d.Problem;
            rows.append(row);
        } else if (!d.IsEnd) {
            rows.append(PlanCertificate(d, losses, usedKeys));
        }
    }
    // Keys are marked as used only when a certificate gets as far as its ZLA/K documents. One
    // whose certificate is absent from the input, or was turned away earlier, gets a row of its
    // own here.
    for (const TEzlaDocument& d : losses)
        if (!usedKeys.contains(TEzlaDocumentHelper::Key(d)))
            rows.append(PlanLossOfValidity(d));
    std::stable_sort(rows.begin(), rows.end(), RowBefore);
    return rows;
}

// The steps narrow one row: payer, cancellation, employee, ZLA/K, contracts, care during leave,
// and then either new absences or a comparison with the stored ones. The row starts as an error
// and gets another action only when a step settles it. The order matters, because each later step
// works on the period the earlier ones left in the row.
TEzlaImportRow TEzlaImport::PlanCertificate(const TEzlaDocument& d, const TEzlaDocuments& losses, QStringList& usedKeys)
{
    TEzlaImportRow row;
    row.Document = d;
    row.Action = eaError;
    row.Kind = KindOf(d);
    row.DateFrom = d.DateFrom;
    row.DateTo = d.DateTo;
    row.PersonName = TEzlaDocumentHelper::PersonName(d);
    // Two separate texts: notes make up the message shown with the row, tags go into the notes
    // stored with the absence.
    QStringList notes, tags;
    const QString key = TEzlaDocumentHelper::Key(d);

    // 1. The payer.
    const QString companyNip = EzlaDigitsOnly(FCompany.Nip);
    // The payer is compared only when both numbers are known; a blank one on either side lets the
    // document through.
    if (!d.PayerNip.isEmpty() && !companyNip.isEmpty() && d.PayerNip != companyNip)
        return Fail(row, eaError, QStringLiteral("zaświadczenie dla innego płatnika (NIP %1)").arg(d.PayerNip));

    // A cancellation is looked up by its number first: a stand-alone one
    // often carries no PESEL, and only the absences it cancels tell whose
    // they are. It deletes only the absences of one employee.
    const TAbsences stored = AbsencesWithKey(key);
    qint32 personId = 0;
    QString personName;
    const bool found = FindPerson(d.Pesel, personId, personName);
    if (d.Status == esCancelled) {
        if (stored.isEmpty())
            return Fail(row, eaSkip, QStringLiteral("zaświadczenie anulowane - pominięte"));
        // With no PESEL match the owner of the first stored absence is taken, and the loop below
        // then makes sure that the others belong to the same person.
        row.PersonId = found ? personId : stored.first().PersonId;
        row.PersonName = found ? personName : stored.first().PersonName;
        for (const TAbsence& a : stored)
            if (a.PersonId != row.PersonId)
                return Fail(row, eaError,
                            QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (%1)").arg(a.PersonName));
        row.Action = eaDelete;
        // The row is left unticked, unlike additions and changes, so a deletion needs the user's
        // own choice. Its period becomes that of the stored absences.
        row.Absences = stored;
        row.DateFrom = stored.first().DateFrom;
        row.DateTo = stored.last().DateTo;
        row.Message = QStringLiteral("zaświadczenie anulowane - zaznacz, aby usunąć nieobecność wczytaną wcześniej");
        return row;
    }

    // 2. The employee.
    if (!found)
        return Fail(row, eaError,
                    d.Pesel.isEmpty()
                        ? QStringLiteral("zaświadczenie bez numeru PESEL (paszport %1) - wpisz nieobecność ręcznie").arg(d.Passport)
                        : QStringLiteral("brak pracownika z numerem PESEL %1 w firmie").arg(d.Pesel));
    row.PersonId = personId;
    row.PersonName = personName;

    // 5. Loss-of-validity documents of the same certificate.
    for (const TEzlaDocument& loss : losses) {
        if (TEzlaDocumentHelper::Key(loss) != key)
            continue;
        // Marked before the date checks, so a ZLA/K that makes this row fail does not produce a
        // second row.
        usedKeys << key;
        if (loss.DateTo < d.DateFrom)
            return Fail(row, eaError,
                        QStringLiteral("ZLA/K: niezdolność ustalona do %1 - przed początkiem zwolnienia, sprawdź w eZUS")
                            .arg(Day(loss.DateTo)));
        // The end only ever moves back, so with several ZLA/K documents the earliest date wins
        // whatever their order: a certificate to the 20th with 15 and 12 ends on the 12th.
        if (loss.DateTo < row.DateTo) {
            row.DateTo = loss.DateTo;
            notes << QStringLiteral("skrócone przez ZLA/K (kontrola lekarza orzecznika ZUS) do %1").arg(Day(loss.DateTo));
            tags << QStringLiteral("ZLA/K: do ") + Iso(loss.DateTo);
        }
    }

    // 6. Employment.
    QString note, error;
    // Runs after the ZLA/K step, so days already cut off are not reported as lying outside the
    // contracts.
    if (!ClipEzlaPeriodToContracts(FContracts, row.PersonId, row.DateFrom, row.DateTo, note, error))
        return Fail(row, eaError, error);
    if (!note.isEmpty())
        notes << note;

    // 7. Care during annual leave.
    const bool care = row.Kind == akCare;
    TDayRanges free;
    int leaveDays = 0;
    if (care) {
        free = EzlaFreeDayRanges(PersonAbsences(row.PersonId), row.DateFrom, row.DateTo);
        int freeDays = 0;
        for (const TDayRange& r : free)
            freeDays += int(r.DateFrom.daysTo(r.DateTo)) + 1;
        // Both ends count, hence the + 1: a period of 1-10 with leave on 4-6 has 3 + 4 = 7 free
        // days, which leaves 3 days of leave.
        leaveDays = int(row.DateFrom.daysTo(row.DateTo)) + 1 - freeDays;
    }
    const QString careText =
        QStringLiteral("opieka w czasie urlopu wypoczynkowego (%1 dni) - urlop trwa (art. 166 KP nie obejmuje opieki), zasiłek "
                       "opiekuńczy za dni urlopu nie przysługuje; przerwanie urlopu tylko za zgodą pracodawcy - wtedy skróć "
                       "urlop i wczytaj zaświadczenie ponownie")
            .arg(leaveDays);

    if (stored.isEmpty()) {
        // Every day falls on annual leave, so there is no day left to store as care.
        if (care && free.isEmpty())
            return Fail(row, eaSkip, careText);
        PlanNew(row, d, free, leaveDays, careText, notes, tags);
        return row;
    }

    // 13. The owner of the stored absences.
    for (const TAbsence& a : stored)
        if (a.PersonId != row.PersonId)
            return Fail(row, eaError,
                        QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (%1)").arg(a.PersonName));
    // 14. The same period.
    const QDate oldFirst = stored.first().DateFrom, oldLast = stored.last().DateTo;
    // A code C certificate may be stored as an unpaid part followed by a sick part, so the last
    // absence is the one that tells the kind.
    row.Kind = stored.last().Kind;
    QDate newFirst = row.DateFrom, newLast = row.DateTo;
    // Care is stored only for the days outside annual leave, so the comparison has to use the
    // outer ends of those days. For 1-10 with leave on 1-3, the stored 4-10 then counts as the
    // same period.
    if (care && !free.isEmpty()) {
        newFirst = free.first().DateFrom;
        newLast = free.last().DateTo;
    }
    // This makes reading the same file again harmless: equal outer ends give a skipped row. Days
    // missing between the parts are not compared.
    if (oldFirst == newFirst && oldLast == newLast) {
        row.Absences = stored;
        return Fail(row, eaSkip, QStringLiteral("wczytane wcześniej"));
    }
    // 15. A changed period.
    TAbsence changed;
    // An earlier end with the same start can be handled even for several stored parts, as long as
    // none starts after the new end. Any other change of dates needs a single stored absence,
    // because it would not be clear which part to move.
    if (oldFirst == row.DateFrom && oldLast > row.DateTo) {
        QString shortenError;
        if (!ShortenEzlaAbsences(stored, row.DateTo, changed, shortenError))
            return Fail(row, eaError, shortenError);
    } else if (stored.size() == 1) {
        changed = stored.first();
        changed.DateFrom = row.DateFrom;
        changed.DateTo = row.DateTo;
    } else {
        return Fail(row, eaError, QStringLiteral("zwolnienie zapisane w kilku nieobecnościach (kod C) - zmień okres ręcznie"));
    }
    // 16.
    for (const QString& tag : std::as_const(tags))
        changed.Notes = AppendEzlaNote(changed.Notes, tag);
    changed = AbsenceWithHospital(changed, d.HospitalFrom, d.HospitalTo);
    row.Action = eaUpdate;
    // Only the changed absence goes into the row; other stored parts of the certificate stay as
    // they are.
    row.Absences = {changed};
    row.Selected = true;
    row.Message = (QStringList{QStringLiteral("zmiana okresu wczytanego wcześniej: %1 - %2").arg(Day(oldFirst), Day(oldLast))} +
                   notes)
                      .join(QStringLiteral("; "));
    return row;
}

// Plans a certificate that has no stored absence under its number. The row must already hold the
// employee, the kind and the clipped period; for care, free must not be empty. It ends in one of
// three ways: completing an absence entered by hand, an error for an overlap, or new absences with
// any changes to annual leave.
void TEzlaImport::PlanNew(TEzlaImportRow& row, const TEzlaDocument& d, const TDayRanges& free, int leaveDays,
                          const QString& careText, QStringList& notes, QStringList& tags)
{
    const bool care = row.Kind == akCare;
    // 10. Other absences of the person over the period.
    TAbsences leaves, others;
    bool continues = false;
    for (const TAbsence& a : PersonAbsences(row.PersonId)) {
        // Annual leave can give way to sickness or be worked around for care; an overlap with any
        // other kind stops the import of new absences.
        if (AbsenceOverlaps(a, row.DateFrom, row.DateTo))
            (IsAnnualLeaveKind(a.Kind) ? leaves : others).append(a);
        // Looks at the certificate's own start, not the clipped one: for a certificate from the
        // 10th, a sickness stored up to the 9th makes it a continuation.
        if (IsSicknessKind(a.Kind) && a.DateTo == d.DateFrom.addDays(-1))
            continues = true;
    }
    // 11. An absence entered by hand that the certificate completes.
    if (!others.isEmpty()) {
        const TAbsence& first = others.first();
        // Only a single entry with exactly the same days and no number of its own is taken for
        // this certificate. Code C is left out because it may need two absences, which changing
        // one record cannot give.
        if (others.size() == 1 && first.Certificate.trimmed().isEmpty() && first.DateFrom == row.DateFrom &&
            first.DateTo == row.DateTo && IsBenefitKind(first.Kind) && !TEzlaDocumentHelper::HasCode(d, u'C')) {
            TAbsence changed = first;
            changed.Certificate = TEzlaDocumentHelper::DisplayNumber(d);
            // A plain sickness takes the more exact kind of the certificate; any other kind chosen
            // by hand is kept, and the row follows it.
            if (changed.Kind == akSickness && row.Kind != akSickness)
                changed.Kind = row.Kind;
            else
                row.Kind = changed.Kind;
            for (const QString& tag : std::as_const(tags))
                changed.Notes = AppendEzlaNote(changed.Notes, tag);
            changed = AbsenceWithHospital(changed, d.HospitalFrom, d.HospitalTo);
            row.Action = eaUpdate;
            row.Absences = {changed};
            row.Selected = true;
            row.Message = (QStringList{QStringLiteral("uzupełnienie numeru zaświadczenia w nieobecności wpisanej ręcznie")} + notes)
                              .join(QStringLiteral("; "));
            return;
        }
        Fail(row, eaError,
             QStringLiteral("nakłada się na nieobecność %1 (%2 - %3) - popraw ręcznie")
                 .arg(TAbsenceKindHelper::Caption(first.Kind), Day(first.DateFrom), Day(first.DateTo)));
        return;
    }
    // 12. New absences.
    if (!care) {
        // Each overlapping leave is handled separately and adds to the same lists of the row, so
        // one certificate can interrupt several leaves.
        for (const TAbsence& leave : std::as_const(leaves)) {
            QStringList leaveNotes;
            InterruptEzlaLeave(leave, row.DateFrom, row.DateTo, FStore->AbsenceDays(row.PersonId), row.LeaveChanges,
                               row.LeaveDeletes, row.LeavesBefore, leaveNotes);
            notes << leaveNotes;
        }
    } else if (leaveDays > 0) {
        notes << careText;
    }
    if (d.HospitalFrom.isValid() && d.HospitalTo.isValid())
        notes << QStringLiteral("pobyt w szpitalu %1 - %2 (zasiłek chorobowy 70%)").arg(Day(d.HospitalFrom), Day(d.HospitalTo));
    if (care) {
        notes << QStringLiteral("opieka: ") + EzlaKinshipCaption(d.Kinship) + QStringLiteral(" - zasiłek opiekuńczy wypłaca ZUS");
    } else if (TEzlaDocumentHelper::HasCode(d, u'D')) {
        notes << QStringLiteral("kod D (gruźlica): okres zasiłkowy 270 dni - program przyjmuje 182");
        tags << QStringLiteral("kod D - okres zasiłkowy 270 dni");
    }
    // These statuses do not block the import, they are only shown in the message.
    if (d.Status == esBackdatedPending || d.Status == esBackdatedUnjustified)
        notes << QStringLiteral("status w ZUS: ") + TEzlaStatusHelper::Caption(d.Status);
    // A template for all parts made below. Each copy carries the certificate number, which is how
    // AbsencesWithKey finds them all at the next import.
    TAbsence base = NewAbsence(FCompany.Id, row.PersonId, row.Kind, row.DateFrom, row.DateTo);
    base.Certificate = TEzlaDocumentHelper::DisplayNumber(d);
    base.PersonName = row.PersonName;
    // The fifth day of the certificate, counted from its own start even if the contract begins
    // later: from the 1st it is the 5th.
    const QDate codeCEnd = d.DateFrom.addDays(4);
    const bool codeC = TEzlaDocumentHelper::HasCode(d, u'C');
    // A certificate of 1-14 gives an unpaid part 1-5 and a sick part 6-14; one of 1-3 gives only
    // the unpaid part. With a contract from the 4th the unpaid part is 4-5, and with one from the
    // 6th none is left, so the other branch is taken.
    if (codeC && IsEmployerSickPayKind(row.Kind) && !continues && codeCEnd >= row.DateFrom) {
        TAbsence unpaid = base;
        unpaid.Kind = akExcusedUnpaid;
        unpaid.DateTo = std::min(row.DateTo, codeCEnd);
        unpaid.Notes = (QStringList{QStringLiteral("e-ZLA kod C (nadużycie alkoholu) - bez wynagrodzenia za pierwsze 5 dni "
                                                   "(art. 16 ustawy zasiłkowej)")} +
                        tags)
                           .join(QStringLiteral("; "));
        row.Absences.append(unpaid);
        if (codeCEnd < row.DateTo) {
            TAbsence rest = base;
            rest.DateFrom = codeCEnd.addDays(1);
            rest.Notes = (QStringList{QStringLiteral("e-ZLA kod C")} + tags).join(QStringLiteral("; "));
            row.Absences.append(rest);
        }
        notes << QStringLiteral("kod C (nadużycie alkoholu): pierwsze 5 dni bez wynagrodzenia chorobowego - nieobecność "
                                "usprawiedliwiona niepłatna");
    } else {
        base.Notes = tags.join(QStringLiteral("; "));
        row.Absences.append(base);
        if (codeC && continues)
            notes << QStringLiteral("kod C - przedłużenie niezdolności, bez 5 dni bez wynagrodzenia");
    }
    if (care && leaveDays > 0) {
        // Must be a copy, because the list it comes from is cleared on the next line. Each run of
        // free days then becomes an absence of its own.
        const TAbsence single = row.Absences.first();
        row.Absences.clear();
        for (const TDayRange& r : free) {
            TAbsence part = single;
            part.DateFrom = r.DateFrom;
            part.DateTo = r.DateTo;
            row.Absences.append(part);
        }
    }
    // Done after all splitting, so that every part is handled with its own dates. The notes were
    // joined directly here, not through AppendEzlaNote, so the 500 character limit has to be
    // applied.
    for (TAbsence& a : row.Absences) {
        a.Notes = a.Notes.left(500);
        a = AbsenceWithHospital(a, d.HospitalFrom, d.HospitalTo);
    }
    // Both actions carry new absences; the second one tells that stored leaves change with them.
    row.Action = row.LeaveChanges.isEmpty() && row.LeaveDeletes.isEmpty() ? eaAdd : eaInterruptLeave;
    // An approved list adds a warning but does not make the row an error.
    const QString approved = ApprovedEzlaPayrolls(FStore->GetPersonItems(row.PersonId), row.DateFrom, row.DateTo);
    if (!approved.isEmpty())
        notes << QStringLiteral("lista płac %1 jest zatwierdzona - przed zapisem cofnij jej zatwierdzenie").arg(approved);
    row.Selected = true;
    row.Message = notes.join(QStringLiteral("; "));
}

// Handles a ZLA/K that no certificate of the input has taken up, so it can only shorten what is
// already stored.
TEzlaImportRow TEzlaImport::PlanLossOfValidity(const TEzlaDocument& d)
{
    TEzlaImportRow row;
    row.Document = d;
    row.Action = eaError;
    row.DateTo = d.DateTo;
    row.Kind = akSickness;
    row.PersonName = TEzlaDocumentHelper::PersonName(d);
    qint32 id = 0;
    QString name;
    // Gives the row an employee for the case where nothing is stored under the number. Otherwise
    // the owner of the stored absences replaces this one below.
    if (FindPerson(d.Pesel, id, name)) {
        row.PersonId = id;
        row.PersonName = name;
    }
    const TAbsences stored = AbsencesWithKey(TEzlaDocumentHelper::Key(d));
    if (stored.isEmpty())
        return Fail(row, eaError,
                    QStringLiteral("ZLA/K do zaświadczenia %1, którego nie ma w programie ani w pliku - wczytaj najpierw e-ZLA")
                        .arg(TEzlaDocumentHelper::DisplayNumber(d)));
    row.PersonId = stored.first().PersonId;
    row.PersonName = stored.first().PersonName;
    row.Kind = stored.last().Kind;
    row.DateFrom = stored.first().DateFrom;
    const QDate oldLast = stored.last().DateTo;
    // The stored absences already end on or before that day, so there is nothing to cut. The row
    // then shows the stored end, not the later date of the document.
    if (d.DateTo >= oldLast) {
        row.DateTo = oldLast;
        row.Absences = stored;
        return Fail(row, eaSkip, QStringLiteral("ZLA/K uwzględnione wcześniej (zwolnienie do %1)").arg(Day(oldLast)));
    }
    if (d.DateTo < stored.first().DateFrom)
        return Fail(row, eaError,
                    QStringLiteral("ZLA/K: niezdolność ustalona do %1 - przed początkiem zwolnienia, sprawdź w eZUS")
                        .arg(Day(d.DateTo)));
    TAbsence shortened;
    QString error;
    // For parts 1-5 and 6-14, a ZLA/K to the 10th cuts the second to 6-10, while one to the 4th is
    // refused because the second part would have to go.
    if (!ShortenEzlaAbsences(stored, d.DateTo, shortened, error))
        return Fail(row, eaError, error);
    shortened.Notes = AppendEzlaNote(shortened.Notes, QStringLiteral("ZLA/K: do ") + Iso(d.DateTo));
    row.Action = eaUpdate;
    row.Absences = {shortened};
    row.Selected = true;
    row.Message = QStringLiteral("skrócenie zwolnienia (ZLA/K - kontrola lekarza orzecznika ZUS): było do %1").arg(Day(oldLast));
    return row;
}
