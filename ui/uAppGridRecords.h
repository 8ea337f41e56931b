#pragma once
// Columns declared once for a record type, and records loaded in one go. A
// list window says, for each column, its caption, its value type and how the
// value is read from a record (plus, when it needs them, a field name, a
// width, a summary rule); the grid makes the columns and fills its data store
// from a QList of records. Record number r of the grid is records[r], so the
// focused row leads straight back to its record.
//
//     TAppGridColumns<TCivilContract> columns;
//     columns.Add(QStringLiteral("Id"), TAppValueType::Integer, &TCivilContract::Id,
//                 {.FieldName = QStringLiteral("id"), .Hidden = true})
//         .Add(QStringLiteral("Numer"), TAppValueType::String, &TCivilContract::Number, {.Width = 120})
//         .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TCivilContract::Amount);
//     SetGridColumns(View, columns);              // once, when the window is built
//     LoadGridRecords(View, columns, contracts);  // at every reload

#include "ui/uAppGridView.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

// Which sums a declared column gets in the footer and the group footers.
enum class TAppColumnSummary {
    Auto,  // by caption and value type, as every list (uAppGridGrouping)
    None,  // never summed
    Sum,   // always summed, whatever the caption says
};

// Every member has its default, so a declaration names only what it needs:
// {.FieldName = QStringLiteral("id"), .Hidden = true}.
struct TAppGridColumnOptions {
    QString FieldName = {};                   // the name the window finds the column by
    int Width = 0;                            // design width; 0: the type's share of the list
    bool Hidden = false;                      // a key column: hidden and never offered to the user
    TAppColumnSummary Summary = TAppColumnSummary::Auto;
    QString Format = {};                      // display format of numbers (",0.00"); empty: the type's own
    std::optional<TAppColumnKind> Kind = {};  // e.g. Month or Memo; empty: by the value type
};

// The part of a declared column that does not depend on the record type.
struct TAppGridColumnSpec {
    QString Caption;
    TAppValueType Type = TAppValueType::String;
    TAppGridColumnOptions Options;
};

template <typename TRecord>
struct TAppGridField {
    QString Caption = {};
    TAppValueType Type = TAppValueType::String;
    std::function<QVariant(const TRecord&)> Get = {};  // an empty getter gives empty cells
    TAppGridColumnOptions Options = {};
};

// The value a getter returned, as a grid cell takes it (Currency, QDate,
// QString, numbers and Booleans as themselves).
template <typename T>
QVariant ToGridValue(T&& value)
{
    if constexpr (std::is_same_v<std::decay_t<T>, QVariant>)
        return std::forward<T>(value);
    else
        return QVariant::fromValue(std::forward<T>(value));
}

template <typename TRecord>
class TAppGridColumns {
public:
    using TField = TAppGridField<TRecord>;

    TAppGridColumns() = default;
    TAppGridColumns(std::initializer_list<TField> fields) : FFields(fields) {}

    // `get` is anything callable with a record: a lambda, a function, or a
    // pointer to a data member; what it returns goes through ToGridValue.
    template <typename TGet>
    TAppGridColumns& Add(const QString& caption, TAppValueType type, TGet get, TAppGridColumnOptions options = {})
    {
        FFields.append(TField{caption, type,
                              [get = std::move(get)](const TRecord& record) {
                                  return ToGridValue(std::invoke(get, record));
                              },
                              std::move(options)});
        return *this;
    }

    int Count() const { return int(FFields.size()); }
    const TField& operator[](int number) const { return FFields[number]; }
    auto begin() const { return FFields.cbegin(); }
    auto end() const { return FFields.cend(); }

    // The column number of a field name (ignoring case), -1 when none.
    int NumberOf(const QString& fieldName) const
    {
        for (int i = 0; i < FFields.size(); ++i)
            if (!fieldName.isEmpty() && FFields[i].Options.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QList<TAppGridColumnSpec> Specs() const
    {
        QList<TAppGridColumnSpec> specs;
        for (const TField& f : FFields)
            specs.append({f.Caption, f.Type, f.Options});
        return specs;
    }

private:
    QList<TField> FFields;
};

// Replaces the view's columns by the declared ones, numbered in declaration
// order, and sets up their sums.
void SetGridColumnSpecs(TAppGridView* view, const QList<TAppGridColumnSpec>& specs);

// Replaces the view's records by `count` new ones, each cell from `cell`, and
// rebuilds the display once (sorting, search, grouping and sums kept).
// Raises EInvalidOperation when the view has not `columnCount` columns.
void LoadGridCells(TAppGridView* view, int columnCount, int count, const TAppGridCellFunc& cell);

template <typename TRecord>
void SetGridColumns(TAppGridView* view, const TAppGridColumns<TRecord>& columns)
{
    SetGridColumnSpecs(view, columns.Specs());
}

template <typename TRecord>
void LoadGridRecords(TAppGridView* view, const TAppGridColumns<TRecord>& columns, const QList<TRecord>& records)
{
    LoadGridCells(view, columns.Count(), int(records.size()), [&](int record, int column) {
        const auto& get = columns[column].Get;
        return get ? get(records[record]) : QVariant();
    });
}

// The record of the focused row; null when no record row is focused or the
// list no longer holds that record.
template <typename TRecord>
const TRecord* FocusedGridItem(const TAppGridView* view, const QList<TRecord>& records)
{
    const int r = view ? view->FocusedRecord() : -1;
    return r >= 0 && r < records.size() ? &records[r] : nullptr;
}
