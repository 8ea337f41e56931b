// The month tab of the PPK window: the contributions of the lists and bills
// paid in a month, their summary and the three files for the institution.

#include "ppk/windows/uPpkForm.h"

#include "domain/uMoney.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the month tab, fills its grid from the store and saves the three files. A change in
// either combo calls LoadMonth, which replaces FMonthData and then redraws the grid and the
// summary from it, so both show the same reading. BuildMonthTab has to run before a month is
// loaded or selected, because the other methods use the combos, grid and label it creates. The
// enum values are column positions: they must keep the order of the column specs in BuildMonthTab,
// with lcCount last as the number of columns.
enum { lcId, lcPerson, lcList, lcPaid, lcState, lcBase, lcEb, lcEe, lcRb, lcRe, lcTotal, lcInstitution, lcCount };

TAppGridColumnSpec MonthCol(const QString& caption, TAppValueType type, int width, bool hidden = false)
{
    TAppGridColumnSpec spec{caption, type, {}};
    spec.Options.Width = width;
    spec.Options.Hidden = hidden;
    // Only amounts get an explicit format; columns of other types keep the default one.
    if (type == TAppValueType::Currency)
        spec.Options.Format = QStringLiteral(",0.00");
    return spec;
}

}  // namespace

void TfrmPpk::BuildMonthTab(TAppLayoutGroup* tab)
{
    TAppLayoutGroup* row = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    QStringList years;
    // Newest first: with today in 2025 the list runs from 2026 down to 2019. Index 0 is therefore
    // next year, not the current one.
    for (int y = FToday.year() + 1; y >= 2019; --y)
        years << QString::number(y);
    QStringList months;
    // The year 2000 is arbitrary, since only the first word of the text, the month's name, is
    // kept. The order matters: SelectedMonth and SetMonth rely on index 0 being January.
    for (int m = 1; m <= 12; ++m)
        months << MonthYearText(2000, m).section(u' ', 0, 0);
    FYear = AddCombo(row, QStringLiteral("Wypłaty w miesiącu:"), years, 80);
    FMonth = AddCombo(row, QString(), months, 120);
    FSaveFileButton = AddButton(row, QStringLiteral("Zapisz plik wpłat..."), TAppIcon::aiSave, [this] { SaveMonthFile(); });
    FSaveRegistrationButton =
        AddButton(row, QStringLiteral("Zapisz plik zgłoszenia..."), TAppIcon::aiSave, [this] { SaveRegistrationFile(); });
    FSaveDeclarationsButton =
        AddButton(row, QStringLiteral("Zapisz plik deklaracji..."), TAppIcon::aiSave, [this] { SaveDeclarationsFile(); });
    FSaveFileButton->setToolTip(QStringLiteral(
        "Plik „Składka PPK” dla instytucji finansowej (standard GRUPA_PPK 2.00; format - ustawienia PPK): listy płac i "
        "rachunki zatwierdzone z wypłatą w miesiącu"));
    FSaveRegistrationButton->setToolTip(QStringLiteral(
        "Plik „Rejestracja uczestnika PPK” dla instytucji finansowej: uczestnicy z umową o prowadzenie PPK od dnia w "
        "wybranym miesiącu (pierwszy wpis z wpłatami), z deklaracją wpłaty dodatkowej i obniżonej; zgłoszenie przed "
        "pierwszą wpłatą"));
    FSaveDeclarationsButton->setToolTip(QStringLiteral(
        "Plik „Deklaracje uczestnika PPK” dla instytucji finansowej: rezygnacje, wznowienia (na wniosek i co 4 lata) i "
        "zmiany wysokości wpłat z dniem w wybranym miesiącu - z wpisów uczestników"));
    AddGrid(tab, FMonthView, 300);
    // FMonthView is null until AddGrid has set it, so the search is created after the grid.
    FMonthSearch = new TAppGridSearch(this, row, {FMonthView}, 200);
    SetGridColumnSpecs(FMonthView, {MonthCol(QStringLiteral("Id"), TAppValueType::Integer, 0, true),
                                    MonthCol(QStringLiteral("Pracownik"), TAppValueType::String, 170),
                                    MonthCol(QStringLiteral("Lista płac"), TAppValueType::String, 90),
                                    MonthCol(QStringLiteral("Dzień wypłaty"), TAppValueType::Date, 90),
                                    MonthCol(QStringLiteral("Stan listy"), TAppValueType::String, 90),
                                    MonthCol(QStringLiteral("Podstawa"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Pracownik podstawowa"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Pracownik dodatkowa"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Pracodawca podstawowa"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Pracodawca dodatkowa"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Razem"), TAppValueType::Currency, 100),
                                    MonthCol(QStringLiteral("Instytucja"), TAppValueType::String, 180)});
    FMonthSummary = AddLabel(tab, QString(), true);
    FMonthSummary->setObjectName(QStringLiteral("lblMonthSummary"));
    FMonthSummary->setWordWrap(true);
}

// Old connections are dropped first even when attaching, so repeated calls with true never leave
// two handlers that would load the month twice for one change. With false the combos can be
// changed without loading anything.
void TfrmPpk::AttachMonthHandlers(bool attach)
{
    for (const QMetaObject::Connection& c : FMonthHandlers)
        disconnect(c);
    FMonthHandlers.clear();
    if (!attach)
        return;
    FMonthHandlers << connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadMonth(); })
                   << connect(FMonth, &QComboBox::currentIndexChanged, this, [this] { LoadMonth(); });
}

// Reads the text and not the index, because SetMonth can append a year out of the descending
// order. Text that is not a number, such as that of an empty selection, gives today's year.
int TfrmPpk::SelectedYear() const
{
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    return ok ? year : FToday.year();
}

// Index 0 gives 1 for January; with nothing selected (index -1) today's month is used.
int TfrmPpk::SelectedMonth() const
{
    return FMonth->currentIndex() >= 0 ? FMonth->currentIndex() + 1 : FToday.month();
}

// The handlers are detached while both combos change. Otherwise going from December 2024 to
// January 2025 would first load December 2025, a month nobody asked for. The single LoadMonth at
// the end replaces the silenced handlers.
void TfrmPpk::SetMonth(int year, int month)
{
    AttachMonthHandlers(false);
    const QString text = QString::number(year);
    // A year outside the list, for example 2018, is appended at its end; without that findText
    // would return -1 and clear the selection.
    if (FYear->findText(text) < 0)
        FYear->addItem(text);
    FYear->setCurrentIndex(FYear->findText(text));
    // The month counts from 1; passing 0 would clear the selection, and SelectedMonth would then
    // answer with today's month.
    FMonth->setCurrentIndex(month - 1);
    AttachMonthHandlers(true);
    LoadMonth();
}

void TfrmPpk::LoadMonth()
{
    // Must come before the grid is filled, as the cell callback reads its rows from FMonthData.
    FMonthData = FStore->PpkMonth(FCompany.Id, SelectedYear(), SelectedMonth());
    LoadGridCells(FMonthView, lcCount, int(FMonthData.Lines.size()), [&](int r, int c) -> QVariant {
        const TPpkMonthLine& l = FMonthData.Lines[r];
        switch (c) {
        case lcId: return l.ItemId;
        case lcPerson: return l.PersonName;
        case lcList: return l.PayrollNumber;
        // An invalid date becomes an empty value, so that the cell has no date to show.
        case lcPaid: return l.PaymentDate.isValid() ? QVariant(l.PaymentDate) : QVariant();
        case lcState: return l.Approved ? QStringLiteral("zatwierdzona") : QStringLiteral("robocza");
        case lcBase: return QVariant::fromValue(l.Base);
        case lcEb: return QVariant::fromValue(l.EmployeeBasic);
        case lcEe: return QVariant::fromValue(l.EmployeeExtra);
        case lcRb: return QVariant::fromValue(l.EmployerBasic);
        case lcRe: return QVariant::fromValue(l.EmployerExtra);
        case lcTotal: return QVariant::fromValue(TPpkMonthLineHelper::Total(l));
        case lcInstitution: return l.Institution;
        }
        return QVariant();
    });
    FMonthSummary->setText(TPpkFileActions::MonthSummaryText(FMonthData));
}

// Made anew for each save, so a SaveFile or Clock replaced after the window was built is used by
// the next one.
TPpkFileActions TfrmPpk::Actions() { return TPpkFileActions(FStore, FCompany.Id, SaveFile, Clock); }

// A result without ShowStatus leaves the previous status text in place.
void TfrmPpk::ShowResult(const TPpkActionResult& result)
{
    if (result.ShowStatus)
        SetStatus(result.Text, result.Error);
}

// Compares the tab's texts from before and after the reload and adds a note to the status when
// they differ. The return value tells only whether the file was saved, not whether the month had
// changed.
bool TfrmPpk::SaveMonthFile()
{
    // The file is of the month as stored now: lists approved or withdrawn
    // since the month was shown are read again, and the tab shows them too.
    const QStringList shown = MonthTexts();
    // The texts are captured before this call, since it overwrites the grid and the summary they
    // come from.
    LoadMonth();
    TPpkActionResult r = Actions().SaveMonthFile(FMonthData);
    if (MonthTexts() != shown) {
        // Only a finished save may say that the file was made from the current state; after a
        // cancelled or failed one the note speaks of the table alone.
        const QString changed = r.Done ? QStringLiteral("Wpłaty miesiąca zmieniły się od wyświetlenia - tabela pokazuje "
                                                        "ich stan bieżący, według którego powstał plik.")
                                       : QStringLiteral("Wpłaty miesiąca zmieniły się od wyświetlenia - tabela pokazuje "
                                                        "ich stan bieżący.");
        // The note follows the action's own message, or stands alone when there was none;
        // ShowStatus is then forced on so that the change is reported either way.
        r.Text = r.ShowStatus ? r.Text + u' ' + changed : changed;
        r.ShowStatus = true;
    }
    ShowResult(r);
    return r.Done;
}

// The summary comes first, then the cells row by row, so an added, removed or moved row makes the
// lists differ just as a changed amount does.
QStringList TfrmPpk::MonthTexts() const
{
    QStringList texts{FMonthSummary->text()};
    for (int r = 0; r < FMonthView->RecordCount(); ++r)
        for (int c = 0; c < FMonthView->ColumnCount(); ++c)
            texts << FMonthView->DisplayText(r, c);
    return texts;
}

// Passes the selected year and month instead of FMonthData, so the month's table is neither read
// again nor compared here.
bool TfrmPpk::SaveRegistrationFile()
{
    const TPpkActionResult r = Actions().SaveRegistrationFile(SelectedYear(), SelectedMonth());
    ShowResult(r);
    return r.Done;
}

bool TfrmPpk::SaveDeclarationsFile()
{
    const TPpkActionResult r = Actions().SaveDeclarationsFile(SelectedYear(), SelectedMonth());
    ShowResult(r);
    return r.Done;
}
