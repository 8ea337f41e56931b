/*
 * Saves a month's PPK files one after another and turns the outcome into the text and colour of
 * the status line. An action clears FSaved, takes built files from FSource, renders them to bytes
 * and passes them to Save, which records the names that Failure later lists. EPpkFileWriteError
 * descends from EPpkFileError, so a refused build and a failed write both end in Failure. A save
 * function that answers false ends the action at once with a default result, which leaves the
 * status as it was.
 */
#include "ppk/uPpkFileActions.h"

#include "base/uDateTexts.h"
#include "base/uSafeFile.h"
#include "domain/uMoney.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString InstitutionText(const QString& institution)
{
    return institution.isEmpty() ? QStringLiteral("brak instytucji w ustawieniach") : institution;
}

QString NoContributionsText(const TPpkMonth& month)
{
    return QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w %1.").arg(MonthYearText(month.Year, month.Month));
}

}  // namespace

void WritePpkFile(const QString& path, const QByteArray& content)
{
    // The cause is rethrown as a descendant of EPpkFileError because the save actions catch only
    // that family; a plain EFileWriteError would pass through them instead of reaching the status
    // line.
    try {
        TSafeFile::WriteWhole(path, content);
    } catch (const EFileWriteError& e) {
        throw EPpkFileWriteError(e.message());
    }
}

TPpkFileActions::TPpkFileActions(std::shared_ptr<IPpkFileSource> source, qint32 companyId, TPpkFileSaveFunc save,
                                 TPpkClockFunc clock)
    : FSource(std::move(source)), FCompanyId(companyId), FSave(std::move(save)), FClock(std::move(clock))
{
    // The source and the save function are required; only the clock has a default.
    if (!FSource || !FSave)
        throw EArgumentNullException(QStringLiteral("Zapis plików PPK wymaga źródła plików i funkcji zapisu."));
    // Calling an empty std::function throws, so a missing clock is replaced here once and FClock
    // can be called without a check afterwards.
    if (!FClock)
        FClock = [] { return QDateTime::currentDateTime(); };
}

QString TPpkFileActions::MonthSummaryText(const TPpkMonth& month)
{
    if (month.Lines.isEmpty())
        return NoContributionsText(month);
    QStringList parts;
    for (const TPpkMonthGroup& g : month.Groups) {
        // A group without draft amounts gets an empty fifth argument, so its text simply ends
        // after the bracket.
        const QString drafts = g.Draft > Currency()
                                   ? QStringLiteral("; listy robocze %1").arg(FormatMoney(g.Draft))
                                   : QString();
        // The five texts go into a single arg call, which substitutes them in one pass; a percent
        // sign inside an institution's name is therefore not taken for a placeholder.
        parts << QStringLiteral("%1: %2 (pracownicy %3, pracodawca %4)%5")
                     .arg(InstitutionText(g.Institution), FormatMoney(PpkMonthGroupTotal(g)), FormatMoney(g.Employee),
                          FormatMoney(g.Employer), drafts);
    }
    return QStringLiteral("Wpłaty z wynagrodzeń wypłaconych w %1 (listy zatwierdzone) - %2. Termin wpłaty do "
                          "instytucji: %3 (art. 28 ust. 4 ustawy o PPK); przelew - „ZUS i PIT płatnika”, zakładka "
                          "Przelewy.")
        .arg(MonthYearText(month.Year, month.Month), parts.join(QStringLiteral("; ")), FormatAppDate(month.DueDate));
}

bool TPpkFileActions::Save(const QString& name, const QByteArray& content)
{
    if (!FSave(name, content))
        return false;
    // Reached only after a successful write: a file the user gave up on, or one whose write
    // raised, is not listed by Failure as saved.
    FSaved << name;
    return true;
}

TPpkActionResult TPpkFileActions::Failure(const QString& message) const
{
    QString text = message;
    // With "a.xml" and "b.xml" already saved, the message gains a sentence naming "a.xml, b.xml";
    // with nothing saved it stays as it came.
    if (!FSaved.isEmpty())
        text += QStringLiteral(" Zapisane wcześniej pliki pozostają na dysku: %1.").arg(FSaved.join(QStringLiteral(", ")));
    return TPpkActionResult{false, true, true, text};
}

// Warnings do not undo the success: Done stays true, but Error is set too, so the text appears in
// the error colour with the warnings after it.
TPpkActionResult TPpkFileActions::Success(const QString& text, const QStringList& warnings)
{
    if (warnings.isEmpty())
        return TPpkActionResult{true, true, false, text};
    return TPpkActionResult{true, true, true, text + QLatin1Char(' ') + warnings.join(QLatin1Char(' '))};
}

TPpkActionResult TPpkFileActions::SaveMonthFile(const TPpkMonth& month)
{
    FSaved.clear();
    if (month.Groups.isEmpty())
        return TPpkActionResult{false, true, true, NoContributionsText(month)};
    QStringList notes, warnings;
    for (int i = 0; i < int(month.Groups.size()); ++i) {
        TPpkFile file;
        try {
            // Files are built and saved group by group, so a refusal of the second group leaves
            // the first one on the disk. The source receives only the index, so its groups must
            // stand in the same order as month.Groups.
            file = FSource->PpkFile(FCompanyId, month.Year, month.Month, i);
            if (!Save(TPpkFileHelper::FileName(file), TPpkFileHelper::Content(file, FClock())))
                return {};
        } catch (const EPpkFileError& e) {
            // The institution tells the groups of a month apart.
            const QString prefix = month.Groups.size() > 1 ? month.Groups[i].Institution + QStringLiteral(": ") : QString();
            return Failure(prefix + e.message());
        }
        notes << QStringLiteral("%1 - uczestników %2, razem %3")
                     .arg(InstitutionText(file.Institution))
                     .arg(file.Participants.size())
                     .arg(FormatMoney(TPpkFileHelper::Total(file)));
        warnings << file.Warnings;
    }
    return Success(QStringLiteral("Zapisano plik wpłat PPK (wypłaty w %1): %2.")
                       .arg(MonthYearText(month.Year, month.Month), notes.join(QStringLiteral("; "))),
                   warnings);
}

TPpkActionResult TPpkFileActions::SaveRegistrationFile(int year, int month)
{
    FSaved.clear();
    QStringList notes, warnings;
    try {
        // The whole list is built before the first save, so a refusal by the source leaves nothing
        // written; a failure after this point can leave earlier files behind.
        const TPpkRegistrationFiles files = FSource->PpkRegistrationFiles(FCompanyId, year, month);
        for (const TPpkRegistrationFile& file : files) {
            if (!Save(TPpkRegistrationFileHelper::FileName(file), TPpkRegistrationFileHelper::Content(file, FClock())))
                return {};
            // The accompanying file is saved as a second file with its own question to the save
            // function. Giving up on it ends the action although the registration itself is
            // already written.
            const QByteArray declarations = TPpkRegistrationFileHelper::DeclarationsContent(file);
            if (!declarations.isEmpty()
                && !Save(TPpkRegistrationFileHelper::DeclarationsFileName(file), declarations))
                return {};
            const int count = TPpkRegistrationFileHelper::DeclarationCount(file);
            notes << QStringLiteral("%1 - uczestników %2%3")
                         .arg(file.Institution)
                         .arg(file.Registrants.size())
                         .arg(count > 0 ? QStringLiteral(", deklaracje wpłat %1").arg(count) : QString());
            warnings << file.Warnings;
        }
    } catch (const EPpkFileError& e) {
        return Failure(e.message());
    }
    return Success(QStringLiteral("Zapisano plik zgłoszenia PPK (umowy o prowadzenie PPK od dnia w %1): %2.")
                       .arg(MonthYearText(year, month), notes.join(QStringLiteral("; "))),
                   warnings);
}

TPpkActionResult TPpkFileActions::SaveDeclarationsFile(int year, int month)
{
    FSaved.clear();
    QStringList notes, warnings;
    try {
        // As with registrations, the source delivers the complete list before any file is saved.
        const TPpkDeclarationFiles files = FSource->PpkDeclarationFiles(FCompanyId, year, month);
        for (const TPpkDeclarationFile& file : files) {
            if (!Save(TPpkDeclarationFileHelper::FileName(file), TPpkDeclarationFileHelper::Content(file, FClock())))
                return {};
            notes << QStringLiteral("%1 - uczestników %2, deklaracji %3")
                         .arg(file.Institution)
                         .arg(file.Declarants.size())
                         .arg(TPpkDeclarationFileHelper::DeclarationCount(file));
            warnings << file.Warnings;
        }
    } catch (const EPpkFileError& e) {
        return Failure(e.message());
    }
    return Success(QStringLiteral("Zapisano plik deklaracji PPK (%1): %2.")
                       .arg(MonthYearText(year, month), notes.join(QStringLiteral("; "))),
                   warnings);
}
