// The grid of the e-ZLA import window: one row per certificate of the plan.

#include "ezla/windows/uEzlaImportForm.h"

#include "ui/uAppGrid.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridView.h"

namespace {

// The order must match the column list in BuildGrid, as cells are filled by these numbers. The
// other methods of the window use the literals 0 and 1 for cId and cSelect, so those two must stay
// first.
enum TColumn { cId, cSelect, cPerson, cPesel, cCertificate, cFrom, cTo, cKind, cAction, cStatus, cMessage, cSource, cCount };

}  // namespace

void TfrmEzlaImport::BuildGrid(TAppLayoutGroup* parent)
{
    AddGrid(parent, FView, 320);
    SetGridColumnSpecs(FView, {
                                  {QStringLiteral("Id"), TAppValueType::Integer, {.Hidden = true}},
                                  {QStringLiteral("Wczytać"), TAppValueType::Boolean, {.Width = 60}},
                                  {QStringLiteral("Pracownik"), TAppValueType::String, {.Width = 170}},
                                  {QStringLiteral("PESEL"), TAppValueType::String, {.Width = 95}},
                                  {QStringLiteral("Zaświadczenie"), TAppValueType::String, {.Width = 95}},
                                  {QStringLiteral("Od"), TAppValueType::Date, {.Width = 85}},
                                  {QStringLiteral("Do"), TAppValueType::Date, {.Width = 85}},
                                  {QStringLiteral("Rodzaj"), TAppValueType::String, {.Width = 190}},
                                  {QStringLiteral("Działanie"), TAppValueType::String, {.Width = 110}},
                                  {QStringLiteral("Status w ZUS"), TAppValueType::String, {.Width = 110}},
                                  {QStringLiteral("Uwagi i wynik"), TAppValueType::String, {.Width = 360}},
                                  {QStringLiteral("Plik"), TAppValueType::String, {.Width = 140}},
                              });
}

// Rebuilds all cells from FRows and returns the focus to the same Id. As the Id is only a
// position, after a new plan focus on Id 3 means its third row, not the same certificate.
void TfrmEzlaImport::FillGrid()
{
    const int focusedId = FocusedGridInteger(FView, cId);
    LoadGridCells(FView, cCount, int(FRows.size()), [this](int i, int column) -> QVariant {
        const TEzlaImportRow& r = FRows.at(i);
        switch (column) {
        case cId: return i + 1;
        // A row that cannot be applied gets an empty cell instead of an unticked box.
        case cSelect: return TEzlaImportRowHelper::CanApply(r) ? QVariant(r.Selected) : QVariant();
        case cPerson: return r.PersonName;
        // The passport stands in when the document has no PESEL.
        case cPesel: return r.Document.Pesel.isEmpty() ? r.Document.Passport : r.Document.Pesel;
        case cCertificate:
            return TEzlaDocumentHelper::DisplayNumber(r.Document) + (r.Document.IsEnd ? QStringLiteral(" (ZLA/K)") : QString());
        // An invalid date becomes an empty cell.
        case cFrom: return r.DateFrom.isValid() ? QVariant(r.DateFrom) : QVariant();
        case cTo: return r.DateTo.isValid() ? QVariant(r.DateTo) : QVariant();
        // An error row shows no absence kind.
        case cKind: return r.Action == eaError ? QString() : TAbsenceKindHelper::Caption(r.Kind);
        case cAction:
            // Once saved, the row names what was done instead of what was planned.
            if (r.Done)
                return r.Action == eaDelete ? QStringLiteral("Usunięto") : QStringLiteral("Zapisano");
            return TEzlaImportActionHelper::Caption(r.Action);
        case cStatus:
            // The status text found in the document takes precedence over the caption of the
            // recognised status.
            return r.Document.StatusText.isEmpty() ? TEzlaStatusHelper::Caption(r.Document.Status) : r.Document.StatusText;
        case cMessage:
            // A result on a row not done is a failed save; the planning remark is kept behind it
            // in brackets. Result "X" with message "Y" gives "BŁĄD ZAPISU: X (Y)".
            if (!r.Result.isEmpty() && !r.Done)
                return QStringLiteral("BŁĄD ZAPISU: ") + r.Result +
                       (r.Message.isEmpty() ? QString() : QStringLiteral(" (") + r.Message + QLatin1Char(')'));
            return r.Message;
        case cSource: return r.Document.Source;
        default: return {};
        }
    });
    // Ids start at 1, so 0 means there was no focused row to return to.
    if (focusedId > 0)
        LocateGridValue(FView, focusedId, cId);
    // Comes last, because the toggle button depends on the row focused after the reload.
    UpdateButtons();
}
