/*
 * Builds a complete list window in its constructor: a filter panel with a date range and a search
 * box, a grid filled with generated rows, a group of edit fields and two footer buttons. The
 * helpers of TAppCodeForm place the controls, and the public pointers let a test reach them
 * afterwards. The cell values depend on the row number alone, so the same row count gives the same
 * grid each time.
 */
#pragma once
// A list window of the kind the program's modules build, used by the tests
// of the window framework and by the screenshots.

#include "ui/uAppCodeForm.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppGridSearch.h"

#include <QComboBox>
#include <QLineEdit>

class TfrmAppSample : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmAppSample(QWidget* owner = nullptr, int rows = 6)
        : TAppCodeForm(owner, QStringLiteral("Rachunki do umów"), QStringLiteral("Lista płac - styczeń 2025"))
    {
        TAppLayoutGroup* filters = TAppDateRangeFilter::AddPanel(FBody);
        // A fixed date is passed along with the drpThisYear preset, not the day of the test run.
        Filter = new TAppDateRangeFilter(this, filters, QStringLiteral("Okres:"), TAppDateRangePreset::drpThisYear,
                                         {}, QDate(2025, 5, 15));
        // View is null until AddGrid sets it, so this call has to come before the search box and
        // the column and value calls.
        Grid = AddGrid(FBody, View, 200);
        Search = new TAppGridSearch(this, filters, {View}, 180);
        // The order of these calls gives the columns their indexes, from 0 for Id to 6 for the
        // document count. The fill loop below and GroupBy(2) in the screenshot test rely on them.
        AddGridColumn(View, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
        AddGridColumn(View, QStringLiteral("Nazwisko i imię"), TAppValueType::String, 180);
        AddGridColumn(View, QStringLiteral("Dział"), TAppValueType::String, 120);
        AddDateColumn(View, QStringLiteral("Data wypłaty"), 100);
        SetCurrencyColumn(AddGridColumn(View, QStringLiteral("Kwota brutto"), TAppValueType::Currency, 110),
                          QStringLiteral(",0.00"));
        AddGridColumn(View, QStringLiteral("Stawka VAT"), TAppValueType::Float, 80);
        AddGridColumn(View, QStringLiteral("Liczba dokumentów"), TAppValueType::Integer, 90);
        static const char16_t* names[] = {u"Kowalski Jan", u"Nowak Anna", u"Wiśniewska Ewa", u"Łukasik Piotr",
                                          u"Zając Maria", u"Żółkiewski Adam"};
        static const char16_t* depts[] = {u"Księgowość", u"Kadry", u"Księgowość", u"Magazyn", u"Kadry", u"Magazyn"};
        SetGridRowCount(View, rows);
        for (int i = 0; i < rows; ++i) {
            SetGridValue(View, i, 0, 100 + i);
            // Both tables have six entries, so row 6 starts again with the first name and
            // department.
            SetGridValue(View, i, 1, QString::fromUtf16(names[i % 6]));
            SetGridValue(View, i, 2, QString::fromUtf16(depts[i % 6]));
            // Months wrap after December, so row 12 is January again; day 10 exists in every
            // month, which keeps the date valid.
            SetGridDate(View, i, 3, QDate(2025, 1 + i % 12, 10));
            SetGridValue(View, i, 4, Currency::fromParts(1234 + i * 1000, 5600));
            SetGridValue(View, i, 5, 23.0);
            SetGridValue(View, i, 6, 1 + i);
        }
        TAppLayoutGroup* edits = AddGroup(FBody, QStringLiteral("Dane rachunku"), TAppLayoutDirection::ldVertical);
        Name = AddText(edits, QStringLiteral("Nazwa:"), 100, 0);
        Kind = AddCombo(edits, QStringLiteral("Rodzaj:"), {QStringLiteral("Umowa zlecenia"), QStringLiteral("Umowa o dzieło")}, 200);
        Amount = AddNumber(edits, QStringLiteral("Kwota:"), 2, 120);
        Paid = AddDate(edits, QStringLiteral("Data wypłaty:"));
        AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, nullptr, mrOk);
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        SetStatus(QStringLiteral("Wczytano 6 rachunków."), false);
    }
    TAppGrid* Grid = nullptr;
    TAppGridView* View = nullptr;
    TAppGridSearch* Search = nullptr;
    TAppDateRangeFilter* Filter = nullptr;
    QLineEdit* Name = nullptr;
    QComboBox* Kind = nullptr;
    TAppNumberEdit* Amount = nullptr;
    TAppDateEdit* Paid = nullptr;
};
