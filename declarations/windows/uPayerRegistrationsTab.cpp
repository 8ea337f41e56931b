// The "Zgłoszenia do ZUS" tab of the payer's window.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uKeduRegistration.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uPayrollError.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

// Lays out the tab: a command bar, the grid, and a wrapped note on deadlines. The columns are
// added in the order in which RegistrationRows lists the cells of a row, so a column added, moved
// or dropped here needs the same change there, or values land under the wrong caption.
void TfrmPayerDeclarations::BuildRegistrationsTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("Zgłoszenia do ZUS"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    FRegistrationKeduButton = AddButton(bar, QStringLiteral("Zapisz plik KEDU..."), TAppIcon::aiSave, [this] { SaveRegistrationKedu(); });
    FRegistrationKeduButton->setToolTip(
        QStringLiteral("Plik KEDU zaznaczonego zgłoszenia (ZUA / ZZA / ZWUA) do importu w eZUS / Płatniku"));
    FPendingKeduButton = AddButton(bar, QStringLiteral("Zapisz plik KEDU (niezłożone z listy)..."), TAppIcon::aiSave,
                                   [this] { SavePendingKedu(); });
    FFiledButton = AddButton(bar, QStringLiteral("Oznacz jako złożone"), TAppIcon::aiOk, [this] { MarkFiled(); });
    FPendingOnly = AddCheck(bar, QStringLiteral("Tylko niezłożone"));
    // Checked before the signal is connected below, so building the tab does not start a read of
    // the registrations.
    FPendingOnly->setChecked(true);
    connect(FPendingOnly, &QCheckBox::toggled, this, [this] { ReadTab(ptRegistrations, false); });
    AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { ReloadAll(); });
    AddGrid(tab, FRegistrationView, 320);
    BindListKeys(FRegistrationView, {});
    FRegistrationSearch = new TAppGridSearch(this, bar, {FRegistrationView}, 200);
    // Lp. has to stay column 0: FocusedRegistration and SavePendingKedu read this cell back to
    // find the registration behind a row.
    AddGridColumn(FRegistrationView, QStringLiteral("Lp."), TAppValueType::Integer, 0, true);
    AddGridColumn(FRegistrationView, QStringLiteral("Dokument"), TAppValueType::String, 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Osoba"), TAppValueType::String, 180);
    AddGridColumn(FRegistrationView, QStringLiteral("Tytuł"), TAppValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Umowa"), TAppValueType::String, 120);
    AddGridColumn(FRegistrationView, QStringLiteral("Kod tytułu"), TAppValueType::String, 80);
    AddDateColumn(FRegistrationView, QStringLiteral("Od dnia"), 90);
    AddDateColumn(FRegistrationView, QStringLiteral("Termin"), 90);
    AddDateColumn(FRegistrationView, QStringLiteral("Złożono"), 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Stan"), TAppValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Uwagi"), TAppValueType::String, 260);
    QLabel* info = AddLabel(
        tab,
        QStringLiteral("Zgłoszenie do ZUS (ZUA - społeczne i zdrowotne, ZZA - tylko zdrowotne) i wyrejestrowanie (ZWUA) - w ciągu "
                       "7 dni (eZUS albo program Płatnik): pracownik - od dnia zatrudnienia (umowy bez przerwy - jedno "
                       "zgłoszenie), zmiana kodu tytułu (oświadczenie: emerytura, renta, niepełnosprawność) - ZWUA i ZUA od dnia "
                       "zmiany, wyrejestrowanie od dnia po ustaniu zatrudnienia; umowa o dzieło - formularz RUD w PUE ZUS w ciągu "
                       "7 dni od zawarcia."),
        true);
    info->setWordWrap(true);
}

// Sets the filter from code and reads the list again once, even when the value is the one already
// set.
void TfrmPayerDeclarations::SetPendingOnly(bool value)
{
    // Holds back toggled, which would otherwise start a second read through ReadTab. The block
    // lasts until the method returns.
    const QSignalBlocker block(FPendingOnly);
    FPendingOnly->setChecked(value);
    LoadRegistrations();
}

namespace {

// An invalid date becomes an empty QVariant, so a registration not yet filed gets an empty
// "Złożono" cell instead of an invalid date value.
QVariant DateCell(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

// The change of the list since it was shown: the clerk looks first.
QString RegistrationsChangedMessage(const QString& redo)
{
    // The argument must be a Polish imperative that fits before "ponownie": "zapisz plik KEDU"
    // gives "sprawdź ją i zapisz plik KEDU ponownie".
    return QStringLiteral("Lista zgłoszeń do ZUS zmieniła się od czasu jej wyświetlenia (w innym oknie lub na innym "
                          "stanowisku) - zakładka pokazuje ją już po zmianie; sprawdź ją i %1 ponownie.")
        .arg(redo);
}

}  // namespace

// One filter serves both the list on screen and a list read afresh by a command, so the two can be
// compared row by row and share positions. It follows the check box as it stands at the moment of
// the call.
TPayerRegistrations TfrmPayerDeclarations::VisibleOf(const TPayerRegistrations& all) const
{
    return FPendingOnly->isChecked() ? TPayerRegistrationArrayHelper::Unfiled(all) : all;
}

// Returns false when the read is refused with ECivilContractError, whose message then stands in
// the status line; other exceptions pass to the caller. With no reader set the result is true and
// the list empty.
bool TfrmPayerDeclarations::ReadRegistrationsNow(TPayerRegistrations& all)
{
    // Emptied first so that a refused read leaves no old rows behind; LoadRegistrations shows the
    // list whatever the result.
    all.clear();
    if (!ReadRegistrations)
        return true;
    try {
        all = ReadRegistrations(FToday);
        return true;
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
}

// The result of the read is not checked: after a refusal the grid is emptied and the status line
// says why.
void TfrmPayerDeclarations::LoadRegistrations()
{
    TPayerRegistrations all;
    ReadRegistrationsNow(all);
    ShowRegistrations(all);
}

// Turns registrations into the value that is both shown in the grid and compared by the commands.
// A field that affects a command but has no cell here is not noticed by comparing rows;
// SaveRegistrationsKedu therefore compares the built files as well.
TPayerTabRows TfrmPayerDeclarations::RegistrationRows(const TPayerRegistrations& visible) const
{
    TPayerTabRows rows;
    for (int i = 0; i < visible.size(); ++i) {
        const TPayerRegistration& r = visible[i];
        // Filed is tested before overdue, so a registration filed after its deadline reads
        // "złożono", not "po terminie".
        const QString state = TPayerRegistrationHelper::IsFiled(r)               ? QStringLiteral("złożono")
                              : TPayerRegistrationHelper::IsOverdue(r, FToday) ? QStringLiteral("po terminie")
                                                                               : QStringLiteral("do złożenia");
        // The key leaves out the row's position, so ShowTabRows finds the same registration after
        // rows above it come or go. For kind 1, source 0, person 7, contract 12 and 1 March 2026
        // it is "1/0/7/12/2026-03-01".
        rows.Add(QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(int(r.Kind))
                     .arg(int(r.Source))
                     .arg(r.Person.Id)
                     .arg(r.Civil.Contract.Id)
                     .arg(r.EventDate.toString(Qt::ISODate)),
                 {i + 1, TZusRegistrationKindHelper::Caption(r.Kind), TContractPersonHelper::NameLastFirst(r.Person),
                  TPayerRegistrationHelper::TitleCaption(r), r.ContractNumber, r.InsuranceCode, DateCell(r.EventDate),
                  DateCell(r.DueDate), DateCell(r.FiledOn), state, TPayerRegistrationHelper::ReasonCaption(r)});
    }
    return rows;
}

// Replaces the full list, the visible list and the grid's rows from one read. They must change
// together: commands index FVisibleRegistrations by the Lp. of a row and compare fresh data with
// FRegistrationRows.
void TfrmPayerDeclarations::ShowRegistrations(const TPayerRegistrations& all)
{
    FStale[ptRegistrations] = false;
    FRegistrations = all;
    FVisibleRegistrations = VisibleOf(all);
    ShowTabRows(FRegistrationView, nullptr, FRegistrationRows, RegistrationRows(FVisibleRegistrations));
}

// Turns the 1-based Lp. of the focused row into an index of FVisibleRegistrations, or -1 when it
// is out of range. With five rows, Lp. 3 gives 2, while 0 and 6 give -1.
int TfrmPayerDeclarations::FocusedRegistration() const
{
    const int lp = FocusedGridInteger(FRegistrationView, 0);
    return lp >= 1 && lp <= FVisibleRegistrations.size() ? lp - 1 : -1;
}

// Records the focused registration as filed on FToday. The list is read again and compared before
// anything is written, and true is returned only after the write, the reload and the notice to
// other windows.
bool TfrmPayerDeclarations::MarkFiled()
{
    const int index = FocusedRegistration();
    if (!FCanEdit || index < 0 || !RegistrationFiled)
        return false;
    if (const TPayerRegistration& shown = FVisibleRegistrations[index]; TPayerRegistrationHelper::IsFiled(shown)) {
        SetStatus(QStringLiteral("%1 - %2 jest już oznaczone jako złożone (%3). Zaznacz zgłoszenie do złożenia.")
                      .arg(TZusRegistrationKindHelper::Caption(shown.Kind),
                           TContractPersonHelper::NameLastFirst(shown.Person), FormatAppDate(shown.FiledOn)),
                  true);
        return false;
    }
    // The filing is recorded on the registration as stored now (the
    // contract's other dates go with it), and only when the list is still
    // what the clerk sees.
    TPayerRegistrations all;
    if (!ReadRegistrationsNow(all))
        return false;
    // Equal rows also mean equal count and order, which is what makes the index taken from the
    // screen valid in the fresh list below.
    if (RegistrationRows(VisibleOf(all)) != FRegistrationRows) {
        ShowRegistrations(all);
        SetStatus(RegistrationsChangedMessage(QStringLiteral("oznacz zgłoszenie jako złożone")), true);
        return false;
    }
    // A copy, because it is still needed for the message and the notice after LoadRegistrations
    // has replaced the lists.
    const TPayerRegistration r = VisibleOf(all)[index];
    try {
        RegistrationFiled(r, FToday);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Reloaded before the message is set, so that the confirmation is the last text written to the
    // status line.
    LoadRegistrations();
    SetStatus(QStringLiteral("Zapisano złożenie %1 - %2 (%3).")
                  .arg(TZusRegistrationKindHelper::Caption(r.Kind), TContractPersonHelper::NameLastFirst(r.Person),
                       FormatAppDate(FToday)));
    // A contract person's filing is kept in the contract's dates.
    TellOtherWindows(r.Source == TPayerZusSource::pzsPayroll
                         ? TAppDataKinds(TAppDataKind::adkRegistrations)
                         : TAppDataKinds{TAppDataKind::adkRegistrations, TAppDataKind::adkContracts});
    return true;
}

bool TfrmPayerDeclarations::SaveRegistrationKedu()
{
    const int index = FocusedRegistration();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz zgłoszenie na liście."), true);
        return false;
    }
    // Refused here with its own explanation; SavePendingKedu leaves out such rows through
    // IsKeduRegistration.
    if (FVisibleRegistrations[index].Kind == TZusRegistrationKind::crkRud) {
        SetStatus(QStringLiteral("Zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU."), true);
        return false;
    }
    return SaveRegistrationsKedu({index});
}

// Collects the unfiled KEDU documents among the records the grid's filter lets through, so a
// search typed by the clerk narrows the file too.
bool TfrmPayerDeclarations::SavePendingKedu()
{
    QList<int> positions;
    for (int record : FRegistrationView->FilteredRecords()) {
        // The registration is found by the Lp. in the cell, not by the record number. An empty
        // cell converts to 0 and is skipped by the range check.
        const int lp = GetGridValue(FRegistrationView, record, 0).toInt();
        if (lp < 1 || lp > FVisibleRegistrations.size())
            continue;
        const TPayerRegistration& r = FVisibleRegistrations[lp - 1];
        // The filed test is needed here as well, because with the check box off the list also
        // holds filed registrations.
        if (!TPayerRegistrationHelper::IsFiled(r) && IsKeduRegistration(r.Kind))
            positions.append(lp - 1);
    }
    if (positions.isEmpty()) {
        SetStatus(QStringLiteral("Na liście nie ma niezłożonych zgłoszeń ZUA / ZZA / ZWUA."), true);
        return false;
    }
    return SaveRegistrationsKedu(positions);
}

// Common path of both save commands. The positions are 0-based indexes of FVisibleRegistrations,
// already checked by the callers.
bool TfrmPayerDeclarations::SaveRegistrationsKedu(const QList<int>& positions)
{
    if (!FCanEdit || !KeduPayer)
        return false;
    // The file holds the registrations as stored now: the list must still be
    // what the clerk sees, and so must what the file takes of each one
    // beyond its row (addresses, NFZ branch, occupation).
    TPayerRegistrations all;
    if (!ReadRegistrationsNow(all))
        return false;
    const TPayerRegistrations visible = VisibleOf(all);
    // Taken once and used in both builds, so a difference between the two files can come only from
    // the registrations.
    const TPayerKeduPayer payer = KeduPayer();
    // Applies the screen's positions to either list without a range check, so the fresh list may
    // be passed only once its rows are known to equal those shown.
    const auto pick = [&positions](const TPayerRegistrations& from) {
        TPayerRegistrations list;
        for (int p : positions)
            list.append(from[p]);
        return list;
    };
    // A refusal becomes part of the value, so it is compared like a text: when shown and fresh
    // data are refused with the same message, the clerk gets that message and not the one about a
    // changed list.
    const auto build = [&](const TPayerRegistrations& list) {
        return BuildOrRefusal<EPayerKeduError>([&] { return BuildRegistrationKedu(payer, list, KeduProgram, FToday); });
    };
    const bool sameRows = RegistrationRows(visible) == FRegistrationRows;
    const TPayerRegistrations list = sameRows ? pick(visible) : TPayerRegistrations();
    const TPayerBuilt file = sameRows ? build(list) : TPayerBuilt();
    // With differing rows the test stops at its first half and no file is built. With equal rows a
    // changed address, for instance, still shows up as a different text.
    if (!sameRows || file != build(pick(FVisibleRegistrations))) {
        ShowRegistrations(all);
        SetStatus(RegistrationsChangedMessage(QStringLiteral("zapisz plik KEDU")), true);
        return false;
    }
    if (file.Refused()) {
        SetStatus(file.Refusal, true);
        return false;
    }
    // An empty name means no file was written, and the method ends without a message of its own.
    const QString written = SaveXml(RegistrationKeduFileName(payer, list, FToday), file.Text);
    if (written.isEmpty())
        return false;
    SetStatus(QStringLiteral("Zapisano plik %1 (dokumentów: %2). Import: eZUS / Płatnik - podpis i wysyłka w ZUS; po złożeniu "
                             "użyj „Oznacz jako złożone”.")
                  .arg(QFileInfo(written).fileName())
                  .arg(list.size()) +
              KeduShortNameNotice(FCompany.ShortName));
    return true;
}
