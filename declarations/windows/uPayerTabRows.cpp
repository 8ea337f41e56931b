/*
 * Fills a tab's grid from a value holding its rows and words the related messages; the caller
 * keeps the rows last shown, which the next fill needs to find the focused record.
 */
#include "declarations/windows/uPayerTabRows.h"

#include "base/uPolishText.h"
#include "ui/uAppCodeForm.h"

#include <QLabel>

void TPayerTabRows::Add(const QString& key, QVariantList cells, const QString& hidden)
{
    Keys.append(key);
    Cells.append(std::move(cells));
    Hidden.append(hidden);
}

void ShowTabRows(TAppGridView* view, QLabel* summary, TPayerTabRows& shown, TPayerTabRows rows)
{
    // The key is looked up before the refill and before `shown` is replaced, while record numbers
    // still match the old keys.
    const int focused = view->FocusedRecord();
    const QString focusedKey = focused >= 0 && focused < shown.Keys.size() ? shown.Keys[focused] : QString();
    view->BeginUpdate();
    SetGridRowCount(view, int(rows.Cells.size()));
    for (int r = 0; r < rows.Cells.size(); ++r)
        for (int c = 0; c < rows.Cells[r].size(); ++c)
            SetGridValue(view, r, c, rows.Cells[r][c]);
    view->EndUpdate();
    // A key that is gone gives -1 and the focus is not moved; of duplicate keys the first wins.
    const int record = focusedKey.isEmpty() ? -1 : int(rows.Keys.indexOf(focusedKey));
    if (record >= 0 && record != view->FocusedRecord())
        view->FocusRecord(record);
    if (summary)
        summary->setText(rows.Summary);
    shown = std::move(rows);
}

QString ChangedSinceShownText(const QString& what, const QString& redo)
{
    return QStringLiteral("%1 zmieniono od czasu ich wyświetlenia w innym oknie lub na innym stanowisku - zakładka "
                          "pokazuje je już po zmianie; sprawdź je i %2 ponownie.")
        .arg(what, redo);
}

QString PersonsText(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(PolishCountWord(count, u"osoba", u"osoby", u"osób"));
}
