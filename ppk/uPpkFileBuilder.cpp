/*
 * Turns PPK member entries into the registration and declaration files of a month, one file per
 * institution. Both builders index persons and entries by person id, walk the members person by
 * person, choose the file through FileFor by the settings valid on a key day and add the
 * participant to it. Errors gather in one list during the walk and are raised together at the end,
 * so files are returned only when there were none, while warnings travel with a file. Declarations
 * are derived by comparing a person's entries in date order, so that order matters.
 */
#include "ppk/uPpkFileBuilder.h"

#include "base/uPolishText.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uRecordLists.h"
#include "ppk/uPpkXml.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Longer address parts are cut to this many characters without a warning.
constexpr int MaxAddressLength = 50;

// The file of a participant, chosen by the settings in force on the key day;
// nullptr (with the error noted) when those settings name no institution.
template <typename File>
File* FileFor(QList<File>& files, const TPpkSettingsList& settings, const QDate& keyDay, const TContractPerson& person,
              int year, int month, const QString& nip, const QString& regon, QStringList& errors)
{
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, keyDay);
    // The error is noted here, so callers only skip the person when they get nullptr and go on
    // collecting the problems of the others.
    if (s.Institution.isEmpty()) {
        errors << TContractPersonHelper::NameFirstLast(person)
                      + QStringLiteral(" - brak ustawień PPK (instytucja finansowa) w dniu ") + PpkDateText(keyDay)
                      + QLatin1Char('.');
        return nullptr;
    }
    qsizetype i = 0;
    while (i < files.size() && !PpkSameInstitution(files[i].Institution, s.Institution))
        ++i;
    if (i == files.size()) {
        File f;
        f.Year = year;
        f.Month = month;
        f.Institution = s.Institution;
        f.Nip = nip;
        f.Regon = regon;
        files.append(f);
    }
    File& f = files[i];
    f.Format = s.FileFormat;
    f.ContractNumber = s.ContractNumber;
    // The pointer leads into the list and may dangle once another file is appended, so callers use
    // it only until their next FileFor call.
    return &f;
}

bool IdentityBefore(const TPpkIdentity& a, const TPpkIdentity& b)
{
    // Surname and first name are compared as one text by Polish rules. Namesakes fall back to the
    // person id, which keeps their order the same from one run to the next.
    const int c = ComparePolish(QString(a.LastName + QLatin1Char(' ') + a.FirstName),
                                QString(b.LastName + QLatin1Char(' ') + b.FirstName), true);
    return c != 0 ? c < 0 : a.PersonId < b.PersonId;
}

// An invalid date, such as the resignation date of an entry without one, belongs to no month.
bool InMonth(const QDate& d, int year, int month) { return d.isValid() && d.year() == year && d.month() == month; }

// A Polish code is rebuilt from its digits: "00 950" and "00950" both give "00-950". Any other
// number of digits gives an empty text, which Registrations reports as an incomplete address.
// Foreign codes are only trimmed.
QString PolishPostalCode(const QString& country, const QString& postalCode)
{
    const QString code = TrimBlanks(postalCode);
    if (country != QStringLiteral("PL"))
        return code;
    const QString digits = KeepDigits(code);
    if (digits.size() != 5)
        return QString();
    return digits.left(2) + QLatin1Char('-') + digits.mid(2);
}

}  // namespace

// Each person comes out once, at the place of his first entry, however many entries he has.
QList<qint32> PpkMemberPersonIds(const TPpkMembers& members)
{
    QList<qint32> ids;
    QSet<qint32> seen;
    for (const TPpkMember& m : members)
        if (!seen.contains(m.PersonId)) {
            seen.insert(m.PersonId);
            ids.append(m.PersonId);
        }
    return ids;
}

// The key by which RecordsGroupedBy sorts entries and contracts into lists per person.
qint32 PersonOfRecord(const auto& record) { return record.PersonId; }

// Keeps at most one declaration of a kind in the list. A repeat with the same date and rate is
// ignored silently; a differing one sets duplicate, and the later date wins. A basic change to 1
// on 5 March followed by one to 2 on 20 March leaves the second alone. The flag is only ever set
// here, so the caller must start it at false for each person.
void AddPpkDeclaration(TPpkDeclarations& list, int year, int month, const QDate& date, const QString& kind,
                       Currency percent, bool& duplicate)
{
    if (!InMonth(date, year, month))
        return;
    for (TPpkDeclaration& held : list) {
        if (held.Kind != kind)
            continue;
        if (held.Date == date && held.Percent == percent)
            return;
        duplicate = true;
        // On equal dates the declaration added last replaces the held one, so the order of calls
        // decides.
        if (date >= held.Date) {
            held.Date = date;
            held.Percent = percent;
        }
        return;
    }
    list.append(TPpkDeclaration{date, kind, percent});
}

TPpkDeclarants SortPpkDeclarants(const TPpkDeclarants& declarants)
{
    TPpkDeclarants sorted = declarants;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPpkDeclarant& a, const TPpkDeclarant& b) { return IdentityBefore(a.Identity, b.Identity); });
    return sorted;
}

// "+48 600 100 200" has 11 digits and "0048600100200" has 13; both give "600100200". The length is
// tested together with the prefix, so a nine-digit number that itself begins with 48 is kept
// whole. Anything that does not end up with nine digits gives an empty text.
QString PpkPhoneNumber(const QString& phone)
{
    QString digits = KeepDigits(phone);
    if (digits.size() == 13 && digits.startsWith(QStringLiteral("0048")))
        digits = digits.right(9);
    else if (digits.size() == 11 && digits.startsWith(QStringLiteral("48")))
        digits = digits.right(9);
    return digits.size() == 9 ? digits : QString();
}

// Registers the persons whose first entry with contributions starts in the given month. That start
// date is the key day for the institution, the obligation date and the date of the rate
// declarations.
TPpkRegistrationFiles TPpkFileBuilder::Registrations(int year, int month, const TPpkMembers& members,
                                                     const TContractPersons& persons, const TPpkSettingsList& settings,
                                                     const TEmploymentContracts& contracts, const TCompany& company)
{
    const QString nip = KeepDigits(company.Nip);
    const QString regon = KeepDigits(company.Regon);
    // A wrong employer does not stop the walk; the persons are still checked, so one message can
    // show all the problems.
    QStringList errors = CheckPpkEmployer(nip, regon);
    TPpkRegistrationFiles files;
    // By person, once: a company's members times its persons, entries and
    // contracts would grow with the square of the company.
    const QHash<qint32, qsizetype> personAt = RecordIndexById(persons);
    const QHash<qint32, TPpkMembers> entriesOf = RecordsGroupedBy(members, PersonOfRecord<TPpkMember>);
    const QHash<qint32, TEmploymentContracts> contractsOf =
        RecordsGroupedBy(contracts, PersonOfRecord<TEmploymentContract>);
    for (qint32 personId : PpkMemberPersonIds(members)) {
        const qsizetype pi = personAt.value(personId, -1);
        if (pi < 0) {
            errors << QStringLiteral("Nie znaleziono osoby (id %1) w kartotece.").arg(personId);
            continue;
        }
        const TContractPerson& person = persons[pi];
        // The first entry that yields contributions (a resignation before
        // enrolment yields none).
        const TPpkMembers entries = entriesOf.value(personId);
        // Points into entries, the copy held for this pass of the loop, and must not outlive it.
        const TPpkMember* first = nullptr;
        for (const TPpkMember& m : entries)
            if (!TPpkMemberHelper::ResignedBeforeStart(m)
                && (!first || m.DateFrom < first->DateFrom))
                first = &m;
        // Someone with contributing entries from May 2024 and March 2025 is registered for May
        // 2024 only; the March entry is a matter for Declarations.
        if (!first || !InMonth(first->DateFrom, year, month))
            continue;
        TPpkRegistrationFile* file =
            FileFor(files, settings, first->DateFrom, person, year, month, nip, regon, errors);
        if (!file)
            continue;
        // The same day as in FileFor gives the same settings; they are needed again for the
        // employer's default extra rate.
        const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(settings, first->DateFrom);

        TPpkRegistrant r;
        r.Identity = TPpkIdentity::FromPerson(person);
        CheckPpkIdentity(r.Identity, person.Citizenship, errors, file->Warnings);
        r.ObligationDate = first->DateFrom;
        // Called for the employment start placed in its last argument; the returned date is
        // dropped because the obligation date is already taken from the entry.
        PpkObligationDate(contractsOf.value(personId), personId, first->DateFrom, r.EmploymentDate);
        r.Email = TrimBlanks(person.Email);
        r.Phone = PpkPhoneNumber(person.Phone);
        // A blank phone passes silently; the warning is for a number that was entered but could
        // not be used.
        if (r.Phone.isEmpty() && !TrimBlanks(person.Phone).isEmpty())
            file->Warnings << TContractPersonHelper::NameFirstLast(person)
                                  + QStringLiteral(" - numer telefonu nie jest polskim numerem komórkowym (9 cyfr) - "
                                                   "w pliku bez telefonu.");
        // The default must be set before the postal code is handled, because PolishPostalCode
        // applies the Polish format only when the country is exactly "PL".
        r.Country = TrimBlanks(person.CountryCode).toUpper();
        if (r.Country.isEmpty())
            r.Country = QStringLiteral("PL");
        r.PostalCode = PolishPostalCode(r.Country, person.PostalCode);
        r.Post = TrimBlanks(person.Post).left(MaxAddressLength);
        r.City = TrimBlanks(person.City).left(MaxAddressLength);
        r.Street = TrimBlanks(person.Street).left(MaxAddressLength);
        r.HouseNumber = TrimBlanks(person.HouseNumber).left(MaxAddressLength);
        r.FlatNumber = TrimBlanks(person.FlatNumber).left(MaxAddressLength);
        // Street, post and flat number may stay empty; these three parts may not.
        if (r.City.isEmpty() || r.HouseNumber.isEmpty() || r.PostalCode.isEmpty())
            errors << TContractPersonHelper::NameFirstLast(person)
                          + QStringLiteral(" - adres zamieszkania niepełny (miejscowość, numer domu i kod pocztowy - "
                                           "w Polsce 99-999) - uzupełnij dane osoby.");
        // The entry's own employer rate counts only when it is flagged as own, even if it is zero;
        // otherwise the settings of the start day supply it.
        r.EmployerExtra = first->EmployerExtraOwn ? first->EmployerExtra : s.EmployerExtra;
        // A basic rate of 2 needs no declaration, while 0.5 is sent as a change to 0.5 dated on
        // the first day.
        if (first->EmployeeBasic < Currency::fromInt(2))
            r.Declarations << TPpkDeclaration{first->DateFrom, PpkDeclarationBasicChange(), first->EmployeeBasic};
        if (first->EmployeeExtra > Currency())
            r.Declarations << TPpkDeclaration{first->DateFrom, PpkDeclarationExtraChange(), first->EmployeeExtra};
        file->Registrants.append(r);
    }
    // The message about nobody to register appears only when nothing else went wrong; otherwise
    // the earlier errors already explain the missing files.
    if (files.isEmpty() && errors.isEmpty())
        errors << QStringLiteral("Brak uczestników z umową o prowadzenie PPK od dnia w miesiącu %1 (pierwszy wpis z "
                                 "wpłatami) - nie ma kogo zgłosić.").arg(PpkPeriodText(year, month));
    // RaisePpkFileError does not return, so one faulty person holds back the files of all
    // institutions.
    if (!errors.isEmpty())
        RaisePpkFileError(errors);
    for (TPpkRegistrationFile& f : files)
        std::stable_sort(f.Registrants.begin(), f.Registrants.end(),
                         [](const TPpkRegistrant& a, const TPpkRegistrant& b) {
                             return IdentityBefore(a.Identity, b.Identity);
                         });
    return files;
}

// Replays each person's entries in date order, collects the declarations that fall in the month
// and files them under the institution valid on the day of the last one. Entries outside the month
// are still walked, because they are the base for comparison and for deciding whether
// contributions were active.
TPpkDeclarationFiles TPpkFileBuilder::Declarations(int year, int month, const TPpkMembers& members,
                                                   const TContractPersons& persons, const TPpkSettingsList& settings,
                                                   const TCompany& company)
{
    const QString nip = KeepDigits(company.Nip);
    const QString regon = KeepDigits(company.Regon);
    QStringList errors = CheckPpkEmployer(nip, regon);
    QStringList notes;
    TPpkDeclarationFiles files;
    const QHash<qint32, qsizetype> personAt = RecordIndexById(persons);
    const QHash<qint32, TPpkMembers> entriesOf = RecordsGroupedBy(members, PersonOfRecord<TPpkMember>);
    for (qint32 personId : PpkMemberPersonIds(members)) {
        const qsizetype pi = personAt.value(personId, -1);
        if (pi < 0) {
            errors << QStringLiteral("Nie znaleziono osoby (id %1) w kartotece.").arg(personId);
            continue;
        }
        const TContractPerson& person = persons[pi];
        // The steps below treat the entries in front of an entry as its past, so they are ordered
        // by start date, with the id settling equal dates.
        const TPpkMembers entries = [&] {
            TPpkMembers list = entriesOf.value(personId);
            std::stable_sort(list.begin(), list.end(), [](const TPpkMember& a, const TPpkMember& b) {
                return a.DateFrom != b.DateFrom ? a.DateFrom < b.DateFrom : a.Id < b.Id;
            });
            return list;
        }();

        TPpkDeclarations found;
        bool duplicate = false;
        // Every candidate goes through here whatever its date; AddPpkDeclaration drops those
        // outside the month.
        auto add = [&](const QDate& date, const QString& kind, Currency percent = {}) {
            AddPpkDeclaration(found, year, month, date, kind, percent, duplicate);
        };
        // The latest entry that yields contributions. Resignations before the start are skipped by
        // the continue below and do not become the base for comparing rates.
        const TPpkMember* previous = nullptr;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const TPpkMember& e = entries[i];
            // The past without the current entry: asking for the rates on e.DateFrom from this
            // list tells whether contributions were active before the entry took effect.
            const TPpkMembers before = entries.mid(0, i);
            if (TPpkMemberHelper::ResignedBeforeStart(e)) {
                // A resignation recorded as an entry of its own ends
                // contributions that were due until then.
                if (previous && PpkRatesForPerson(before, settings, person, e.DateFrom).Active)
                    add(e.ResignDate, PpkDeclarationResign());
                continue;
            }
            // A first contributing entry declares no resumption or change, since it has nothing to
            // be compared with; its rates are sent by Registrations.
            if (previous) {
                if (!PpkRatesForPerson(before, settings, person, e.DateFrom).Active)
                    add(e.DateFrom, PpkDeclarationResume());
                // The two rates are compared separately, so one entry can give a resumption and
                // both changes on the same day. Going from 2 to 1 basic with the extra rate
                // unchanged gives just the basic change.
                if (e.EmployeeBasic != previous->EmployeeBasic)
                    add(e.DateFrom, PpkDeclarationBasicChange(), e.EmployeeBasic);
                if (e.EmployeeExtra != previous->EmployeeExtra)
                    add(e.DateFrom, PpkDeclarationExtraChange(), e.EmployeeExtra);
            }
            previous = &e;
            if (e.ResignDate.isValid())
                add(e.ResignDate, PpkDeclarationResign());
        }
        // The automatic re-enrolment every four years after a resignation.
        for (const TPpkMember& e : entries) {
            if (!e.ResignDate.isValid())
                continue;
            // A resignation from years ago can matter now, so the re-enrolment day is tested
            // against the month, not the resignation day.
            const QDate reenrolment = PpkReenrolmentDate(e.ResignDate);
            if (!InMonth(reenrolment, year, month))
                continue;
            // Here the full list of entries decides, including those after the resignation.
            // Nothing is declared unless contributions are active on that day and the rates are
            // marked as coming from re-enrolment.
            const TPpkRates rates = PpkRatesForPerson(entries, settings, person, reenrolment);
            if (!rates.Active || !rates.Reenrolled)
                continue;
            // A resumption can be declared only for a participant with a contributing entry before
            // that day. One who had only resigned before the start gets a note instead.
            const bool registered = std::any_of(entries.begin(), entries.end(), [&](const TPpkMember& x) {
                return !TPpkMemberHelper::ResignedBeforeStart(x) && x.DateFrom < reenrolment;
            });
            if (registered)
                add(reenrolment, PpkDeclarationResume4());
            else
                notes << TContractPersonHelper::NameFirstLast(person)
                             + QStringLiteral(" - ponowne wpłaty z mocy ustawy od ") + PpkDateText(reenrolment)
                             + QStringLiteral(" po deklaracji rezygnacji przed zapisem: uczestnik niezgłoszony - "
                                              "zgłoś go w serwisie instytucji.");
        }
        // Leaving before FileFor avoids creating a file with no declarants, and found.last() below
        // needs a list that is not empty.
        if (found.isEmpty())
            continue;
        // The sort must come before FileFor, which takes the last date as its key day. Kinds on
        // the same day are ordered by their text.
        std::stable_sort(found.begin(), found.end(), [](const TPpkDeclaration& a, const TPpkDeclaration& b) {
            return a.Date != b.Date ? a.Date < b.Date : a.Kind.compare(b.Kind) < 0;
        });
        TPpkDeclarationFile* file =
            FileFor(files, settings, found.last().Date, person, year, month, nip, regon, errors);
        if (!file)
            continue;
        TPpkDeclarant d{TPpkIdentity::FromPerson(person), found};
        CheckPpkIdentity(d.Identity, person.Citizenship, errors, file->Warnings);
        file->Declarants.append(d);
        if (duplicate)
            file->Warnings << TContractPersonHelper::NameFirstLast(person)
                                  + QStringLiteral(" - kilka deklaracji tego samego rodzaju w miesiącu: w pliku ostatnia "
                                                   "(standard - jeden rodzaj raz na uczestnika w pliku).");
    }
    // With no file to carry them as warnings, the notes join the error message, so the persons to
    // be reported by hand are still named.
    if (files.isEmpty() && errors.isEmpty())
        errors << QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu %1 (rezygnacja, wznowienie, zmiana "
                                 "wysokości wpłat) - nie ma czego zgłaszać.").arg(PpkPeriodText(year, month))
               << notes;
    if (!errors.isEmpty())
        RaisePpkFileError(errors);
    for (TPpkDeclarationFile& f : files)
        f.Declarants = SortPpkDeclarants(f.Declarants);
    // A noted person may have no declaration and so no file of his own; the notes of all persons
    // therefore go to the first file.
    if (!files.isEmpty())
        files.first().Warnings << notes;
    return files;
}
