#include "ui/uAppGrid.h"

#include "base/uDateTexts.h"
#include "base/uPolishText.h"

#include <QApplication>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QChar kNbsp(0x00A0);

struct NumberFormat {
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
    QString prefix, suffix;
    bool valid = false;
};

NumberFormat ParseSection(const QString& section)
{
    NumberFormat f;
    int i = 0;
    const int n = int(section.size());
    while (i < n && !QStringLiteral(",0#.").contains(section[i]))
        f.prefix += section[i++];
    bool inDecimals = false;
    for (; i < n; ++i) {
        const QChar c = section[i];
        if (c == u',' && !inDecimals)
            f.grouping = true;
        else if (c == u'.')
            inDecimals = true;
        else if (c == u'0' || c == u'#') {
            f.valid = true;
            if (inDecimals) {
                ++f.maxDecimals;
                if (c == u'0')
                    f.minDecimals = f.maxDecimals;
            }
        } else
            break;
    }
    for (; i < n; ++i)
        f.suffix += section[i];
    return f;
}

QString GroupDigits(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kNbsp;
        out += digits[i];
    }
    return out;
}

// Formats a non-negative scaled integer (value / 10^scale) with the section.
QString FormatScaled(PelvoInt128 absValue, int scale, const NumberFormat& f)
{
    // Round to maxDecimals, halves away from zero.
    PelvoInt128 div = 1;
    for (int i = f.maxDecimals; i < scale; ++i)
        div *= 10;
    int decimals = std::min(f.maxDecimals, scale);
    PelvoInt128 v = absValue;
    if (div > 1)
        v = (absValue + div / 2) / div;
    PelvoInt128 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    PelvoInt128 whole = v / pow;
    PelvoInt128 frac = v % pow;
    QString wholeText;
    if (whole == 0)
        wholeText = QStringLiteral("0");
    while (whole > 0) {
        wholeText.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
    }
    QString fracText;
    for (int i = 0; i < decimals; ++i) {
        fracText.prepend(QChar(u'0' + int(frac % 10)));
        frac /= 10;
    }
    while (fracText.size() > f.minDecimals && fracText.endsWith(u'0'))
        fracText.chop(1);
    for (int i = decimals; i < f.minDecimals; ++i)
        fracText += u'0';
    QString text = f.grouping ? GroupDigits(wholeText) : wholeText;
    if (!fracText.isEmpty())
        text += u',' + fracText;
    return text;
}

QString FormatWith(PelvoInt128 value, int scale, const QString& format)
{
    QString fmt = format.isEmpty() ? QStringLiteral(",0.##") : format;
    const QStringList sections = fmt.split(u';');
    const bool negative = value < 0;
    const PelvoInt128 absValue = negative ? -value : value;
    if (negative && sections.size() > 1) {
        const NumberFormat f = ParseSection(sections[1]);
        return f.prefix + FormatScaled(absValue, scale, f) + f.suffix;
    }
    const NumberFormat f = ParseSection(sections[0]);
    QString body = FormatScaled(absValue, scale, f);
    // A value that rounds to zero shows without a sign.
    bool allZero = true;
    for (QChar c : body)
        if (c.isDigit() && c != u'0')
            allZero = false;
    return (negative && !allZero ? QStringLiteral("-") : QString()) + f.prefix + body + f.suffix;
}

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

int CompareValues(const QVariant& a, const QVariant& b, TAppValueType type, const QCollator& coll)
{
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case TAppValueType::Currency: {
        const qint64 x = a.value<Currency>().raw(), y = b.value<Currency>().raw();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Integer:
    case TAppValueType::Boolean: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::Date: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case TAppValueType::String: break;
    }
    return coll.compare(a.toString(), b.toString());
}

QString GroupKey(const QVariant& v, TAppValueType type)
{
    if (IsNull(v))
        return QStringLiteral("\x01");
    switch (type) {
    case TAppValueType::Currency: return QString::number(v.value<Currency>().raw());
    case TAppValueType::Integer:
    case TAppValueType::Boolean: return QString::number(v.toLongLong());
    case TAppValueType::Float: return QString::number(v.toDouble(), 'g', 17);
    case TAppValueType::Date: return QString::number(v.toDate().toJulianDay());
    case TAppValueType::DateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case TAppValueType::String: break;
    }
    return v.toString();
}

QCollator ListCollator() { return PolishCollator(Qt::CaseInsensitive, true); }

// Sum, minimum, maximum or average of the records' non-empty values, each read
// as T. Total turns the accumulated T into the shown value, Mean the
// accumulated T and the count of values. Without values only the sum has one
// (zero).
template <typename T, typename Read, typename Total, typename Mean>
QVariant Summarize(const QVector<QVariant>& data, const std::vector<int>& records, TAppSummaryKind kind,
                   Read read, Total total, Mean mean)
{
    T acc{};
    qint64 count = 0;
    for (int r : records) {
        const QVariant& v = data[r];
        if (IsNull(v))
            continue;
        const T x = read(v);
        if (count == 0)
            acc = x;
        else if (kind == TAppSummaryKind::skMin)
            acc = std::min(acc, x);
        else if (kind == TAppSummaryKind::skMax)
            acc = std::max(acc, x);
        else
            acc += x;
        ++count;
    }
    if (count == 0 && kind != TAppSummaryKind::skSum)
        return QVariant();
    return kind == TAppSummaryKind::skAverage ? mean(acc, count) : total(acc);
}

}  // namespace

QString FormatDisplayNumber(Currency value, const QString& format)
{
    return FormatWith(PelvoInt128(value.raw()), 4, format);
}

QString FormatDisplayNumber(qint64 value, const QString& format)
{
    return FormatWith(PelvoInt128(value), 0, format);
}

QString FormatDisplayNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        return QString();
    // Eight decimals are more than any display format of the program asks for.
    const double scaled = std::round(value * 1e8);
    if (std::fabs(scaled) > 9.0e18)
        return QString::number(value, 'g', 15);
    return FormatWith(PelvoInt128(static_cast<qint64>(scaled)), 8, format);
}

// ===========================================================================
// TAppGridView

TAppGridView::TAppGridView(TAppGrid* grid) : QObject(grid), FGrid(grid), FModel(std::make_unique<TAppGridDisplayModel>(this))
{
}

TAppGridView::~TAppGridView() = default;

QTreeView* TAppGridView::Tree() const { return FGrid ? FGrid->Tree() : nullptr; }

TAppGridColumn* TAppGridView::AddColumn(const QString& caption, TAppValueType type)
{
    auto col = std::make_unique<TAppGridColumn>();
    col->Id = int(FColumns.size());
    col->Caption = caption;
    col->ValueType = type;
    col->View = this;
    col->Weight = type == TAppValueType::String ? 150 : 90;
    if (col->IsNumeric())
        col->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (type == TAppValueType::Boolean)
        col->Kind = TAppColumnKind::Check;
    else if (type == TAppValueType::Date)
        col->Kind = TAppColumnKind::Date;
    else if (type == TAppValueType::DateTime)
        col->Kind = TAppColumnKind::DateTime;
    TAppGridColumn* raw = col.get();
    FModel->ColumnsReset([&] {
        FColumns.push_back(std::move(col));
        FData.emplace_back(FRecordCount);
        FFolded.emplace_back();
        FFoldedValid.push_back(false);
    });
    if (FGrid)
        FGrid->SyncHeader();
    emit ColumnsChanged();
    return raw;
}

void TAppGridView::ClearColumns()
{
    FModel->ColumnsReset([&] {
        FColumns.clear();
        FData.clear();
        FFolded.clear();
        FFoldedValid.clear();
        FGroupColumns.clear();
        FSortColumn = -1;
        FFooterItems.clear();
        FGroupItems.clear();
        FFiltered.clear();
        FGroups.clear();
        FTopGroups.clear();
    });
    // A header that lost all its sections starts afresh.
    if (FGrid) {
        QHeaderView* h = FGrid->Tree()->header();
        for (int i = 0; i < h->count(); ++i)
            h->setSectionHidden(i, false);
    }
    emit ColumnsChanged();
    RequestRebuild();
}

TAppGridColumn* TAppGridView::Column(int number) const
{
    if (number < 0 || number >= int(FColumns.size()))
        return nullptr;
    return FColumns[size_t(number)].get();
}

TAppGridColumn* TAppGridView::ColumnByCaption(const QString& caption) const
{
    for (const auto& c : FColumns)
        if (c->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

int TAppGridView::ColumnVisualIndex(int number) const
{
    if (!Column(number) || !FGrid)
        return -1;
    return FGrid->Tree()->header()->visualIndex(number);
}

int TAppGridView::ColumnAtVisual(int visualIndex) const
{
    if (!FGrid)
        return visualIndex;
    return FGrid->Tree()->header()->logicalIndex(visualIndex);
}

bool TAppGridView::IsColumnVisible(int number) const
{
    if (!Column(number) || !FGrid)
        return false;
    return !FGrid->Tree()->header()->isSectionHidden(number);
}

void TAppGridView::SetColumnVisibleRaw(int number, bool visible)
{
    if (!Column(number) || !FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    if (h->isSectionHidden(number) == !visible)
        return;
    h->setSectionHidden(number, !visible);
    if (visible && h->sectionSize(number) < 20)
        h->resizeSection(number, std::max(60, Column(number)->DesignWidth));
    FGrid->SyncHeader();
    FGrid->FitColumnsToWidth();
    if (!FFindText.isEmpty())
        RequestRebuild();
    emit LayoutChanged();
}

int TAppGridView::ColumnWidth(int number) const
{
    if (!Column(number) || !FGrid)
        return 0;
    return FGrid->Tree()->header()->sectionSize(number);
}

void TAppGridView::SetColumnWidth(int number, int width)
{
    if (!Column(number) || !FGrid || width <= 0)
        return;
    FGrid->Tree()->header()->resizeSection(number, width);
}

void TAppGridView::MoveColumn(int number, int visualIndex)
{
    if (!Column(number) || !FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    h->moveSection(h->visualIndex(number), std::clamp(visualIndex, 0, h->count() - 1));
    FGrid->SyncHeader();
}

void TAppGridView::ColumnChanged(int number)
{
    if (!Column(number))
        return;
    if (number < int(FFoldedValid.size()))
        FFoldedValid[size_t(number)] = false;
    if (FGrid)
        FGrid->SyncHeader();
    RequestRebuild();
}

void TAppGridView::BestFitColumns()
{
    if (!FGrid)
        return;
    QHeaderView* h = FGrid->Tree()->header();
    const QFontMetrics fm(FGrid->Tree()->font());
    const int rows = std::min<int>(int(FFiltered.size()), 2000);
    for (int c = 0; c < ColumnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        int w = QFontMetrics(h->font()).horizontalAdvance(FColumns[size_t(c)]->Caption) + 24;
        for (int i = 0; i < rows; ++i)
            w = std::max(w, fm.horizontalAdvance(DisplayText(FFiltered[size_t(i)], c)) + 16);
        h->resizeSection(c, std::min(w, 600));
    }
}

void TAppGridView::SetRecordCount(int count)
{
    count = std::max(0, count);
    if (count == FRecordCount)
        return;
    FModel->Reset([&] {
        FRecordCount = count;
        for (auto& col : FData)
            col.resize(count);
        for (size_t c = 0; c < FFolded.size(); ++c) {
            if (FFoldedValid[c])
                FFolded[c].resize(count);
        }
        std::fill(FFoldedValid.begin(), FFoldedValid.end(), false);
        // The rows shown are recomputed at once so the model never names a
        // record that no longer exists.
        FFiltered.clear();
        FGroups.clear();
        FTopGroups.clear();
        FRecordGroup.assign(size_t(count), -1);
        FRecordRow.assign(size_t(count), -1);
    });
    RequestRebuild();
}

static QVariant Coerce(const QVariant& value, TAppValueType type)
{
    if (IsNull(value))
        return QVariant();
    switch (type) {
    case TAppValueType::Currency: {
        if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
            return value;
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return QVariant::fromValue(Currency::fromInt(value.toLongLong()));
        case QMetaType::QString: {
            auto c = Currency::parse(value.toString());
            return c ? QVariant::fromValue(*c) : QVariant();
        }
        default: return QVariant();
        }
    }
    case TAppValueType::Integer: return QVariant(value.toLongLong());
    case TAppValueType::Float:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return QVariant(value.value<Currency>().toDouble());
        return QVariant(value.toDouble());
    case TAppValueType::Boolean: return QVariant(value.toBool());
    case TAppValueType::Date:
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        return value.toDate().isValid() ? QVariant(value.toDate()) : QVariant();
    case TAppValueType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate().startOfDay()) : QVariant();
        return value.toDateTime().isValid() ? QVariant(value.toDateTime()) : QVariant();
    case TAppValueType::String:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return QVariant(value.value<Currency>().toString(2));
        return QVariant(value.toString());
    }
    return value;
}

void TAppGridView::SetValue(int record, int column, const QVariant& value)
{
    TAppGridColumn* col = Column(column);
    if (!col || record < 0 || record >= FRecordCount)
        return;
    FData[size_t(column)][record] = Coerce(value, col->ValueType);
    if (FFoldedValid[size_t(column)])
        FFolded[size_t(column)][record] = FoldForSearch(DisplayText(record, column));
    RequestRebuild();
}

QVariant TAppGridView::Value(int record, int column) const
{
    if (!Column(column) || record < 0 || record >= FRecordCount)
        return QVariant();
    return FData[size_t(column)][record];
}

int TAppGridView::AppendRecord(const QVector<QVariant>& values)
{
    const int r = FRecordCount;
    FRecordCount++;
    for (size_t c = 0; c < FData.size(); ++c) {
        FData[c].append(c < size_t(values.size()) ? Coerce(values[int(c)], FColumns[c]->ValueType) : QVariant());
        FFoldedValid[c] = false;
    }
    FRecordGroup.push_back(-1);
    FRecordRow.push_back(-1);
    RequestRebuild();
    return r;
}

QString TAppGridView::FormatValue(const QVariant& v, const TAppGridColumn* column, const QString& format) const
{
    if (IsNull(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return FormatDisplayNumber(v.value<Currency>(), format.isEmpty() ? QStringLiteral(",0.00") : format);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return format.isEmpty() ? QString::number(v.toLongLong()) : FormatDisplayNumber(v.toLongLong(), format);
    case QMetaType::Double:
        return FormatDisplayNumber(v.toDouble(), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case QMetaType::QDate:
        if (column && column->Kind == TAppColumnKind::Month)
            return v.toDate().toString(AppMonthYearFormat());
        return FormatAppDate(v.toDate());
    case QMetaType::QDateTime:
        if (column && column->Kind == TAppColumnKind::Date)
            return FormatAppDate(v.toDateTime().date());
        return FormatAppDateTime(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    default: break;
    }
    return v.toString();
}

QString TAppGridView::DisplayText(int record, int column) const
{
    const TAppGridColumn* col = Column(column);
    if (!col || record < 0 || record >= FRecordCount)
        return QString();
    const QVariant& v = FData[size_t(column)][record];
    if (col->Kind == TAppColumnKind::Month && !IsNull(v))
        return v.toDate().toString(AppMonthYearFormat());
    return FormatValue(v, col, col->DisplayFormat);
}

QString TAppGridView::FoldedText(int record, int column) const
{
    const size_t c = size_t(column);
    if (!FFoldedValid[c]) {
        QVector<QString>& texts = FFolded[c];
        texts.resize(FRecordCount);
        for (int r = 0; r < FRecordCount; ++r)
            texts[r] = FoldForSearch(DisplayText(r, column));
        FFoldedValid[c] = true;
    }
    return FFolded[c][record];
}

void TAppGridView::BeginUpdate() { ++FUpdateCount; }

void TAppGridView::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FDirty)
        Rebuild();
}

void TAppGridView::RequestRebuild()
{
    if (FDirty)
        return;
    FDirty = true;
    if (FUpdateCount > 0)
        return;
    QTimer::singleShot(0, this, [this] {
        if (FDirty && FUpdateCount == 0)
            Rebuild();
    });
}

void TAppGridView::Refresh()
{
    FDirty = true;
    Rebuild();
}

void TAppGridView::SetShowGroupPanel(bool show)
{
    FShowGroupPanel = show;
    if (FGrid)
        FGrid->GroupPanel()->setVisible(show);
}

void TAppGridView::SetShowHeaders(bool show)
{
    if (FGrid)
        FGrid->Tree()->setHeaderHidden(!show);
}

void TAppGridView::SetFindText(const QString& text)
{
    if (text == FFindText)
        return;
    FFindText = text;
    Refresh();
}

void TAppGridView::ExcludeCheckColumns()
{
    for (const auto& c : FColumns)
        if (c->ValueType == TAppValueType::Boolean || c->Kind == TAppColumnKind::Check)
            FFindExcluded.insert(c->Id);
}

void TAppGridView::SetGroupColumns(const QList<int>& numbers)
{
    QList<int> valid;
    for (int n : numbers)
        if (Column(n) && !valid.contains(n))
            valid << n;
    if (valid == FGroupColumns)
        return;
    FGroupColumns = valid;
    FExpanded.clear();
    if (FGrid)
        FGrid->GroupPanel()->Sync();
    Refresh();
    emit LayoutChanged();
}

void TAppGridView::GroupBy(int number, int position)
{
    if (!Column(number) || FGroupColumns.contains(number))
        return;
    QList<int> cols = FGroupColumns;
    if (position < 0 || position > cols.size())
        cols.append(number);
    else
        cols.insert(position, number);
    SetGroupColumns(cols);
}

void TAppGridView::Ungroup(int number)
{
    QList<int> cols = FGroupColumns;
    cols.removeAll(number);
    SetGroupColumns(cols);
}

void TAppGridView::SetSort(int number, Qt::SortOrder order)
{
    if (!Column(number))
        number = -1;
    if (number == FSortColumn && order == FSortOrder)
        return;
    FSortColumn = number;
    FSortOrder = order;
    if (FGrid) {
        QHeaderView* h = FGrid->Tree()->header();
        h->setSortIndicatorShown(number >= 0);
        if (number >= 0)
            h->setSortIndicator(number, order);
    }
    Refresh();
    emit LayoutChanged();
}

bool TAppGridView::IsGroupExpanded(int group) const
{
    if (group < 0 || group >= int(FGroups.size()) || !FGrid)
        return false;
    return FGroups[size_t(group)].Key.isEmpty() ? false : FExpanded.contains(FGroups[size_t(group)].Key);
}

static QModelIndex GroupIndex(const TAppGridView* view, int g)
{
    const TAppGridGroup& G = view->Groups()[size_t(g)];
    return view->DisplayModel()->index(G.RowInParent, 0,
                                       G.Parent < 0 ? QModelIndex() : GroupIndex(view, G.Parent));
}

void TAppGridView::SetGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= int(FGroups.size()) || !FGrid)
        return;
    FGrid->Tree()->setExpanded(GroupIndex(this, group), expanded);
}

void TAppGridView::ExpandAllGroups()
{
    if (FGrid)
        FGrid->Tree()->expandAll();
}

void TAppGridView::SetShowFooter(bool show)
{
    FShowFooter = show;
    if (FGrid)
        FGrid->Footer()->setVisible(show);
}

void TAppGridView::SetShowGroupFooters(bool show)
{
    if (FShowGroupFooters == show)
        return;
    FShowGroupFooters = show;
    if (!FGroupColumns.isEmpty())
        Refresh();
}

bool TAppGridView::MatchesFind(int record, const QList<int>& searchColumns, const QString& folded) const
{
    for (int c : searchColumns)
        if (FoldedText(record, c).contains(folded))
            return true;
    return false;
}

void TAppGridView::Aggregate(const std::vector<int>& records, const QList<TAppSummaryItem>& items,
                             QVector<QVariant>& out) const
{
    out.resize(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const TAppSummaryItem& item = items[i];
        const TAppGridColumn* col = Column(item.ColumnId);
        if (!col) {
            out[i] = QVariant();
            continue;
        }
        const QVector<QVariant>& data = FData[size_t(item.ColumnId)];
        if (item.Kind == TAppSummaryKind::skCount) {
            qint64 n = 0;
            for (int r : records)
                if (!IsNull(data[r]))
                    ++n;
            out[i] = QVariant(n);
            continue;
        }
        const TAppSummaryKind kind = item.Kind;
        switch (col->ValueType) {
        case TAppValueType::Currency:
            // Money adds up exactly in ten-thousandths.
            out[i] = Summarize<qint64>(
                data, records, kind, [](const QVariant& v) { return v.value<Currency>().raw(); },
                [](qint64 acc) { return QVariant::fromValue(Currency::fromRaw(acc)); },
                [](qint64 acc, qint64 count) { return QVariant::fromValue(Currency::fromRaw(acc) / count); });
            break;
        case TAppValueType::Integer:
            out[i] = Summarize<qint64>(
                data, records, kind, [](const QVariant& v) { return v.toLongLong(); },
                [](qint64 acc) { return QVariant(acc); },
                [](qint64 acc, qint64 count) { return QVariant(double(acc) / double(count)); });
            break;
        case TAppValueType::Float:
            out[i] = Summarize<double>(
                data, records, kind, [](const QVariant& v) { return v.toDouble(); },
                [](double acc) { return QVariant(acc); },
                [](double acc, qint64 count) { return QVariant(acc / double(count)); });
            break;
        default:
            out[i] = QVariant();
            break;
        }
    }
}

void TAppGridView::SortRecords(std::vector<int>& records) const
{
    const TAppGridColumn* col = Column(FSortColumn);
    if (!col)
        return;
    const QVector<QVariant>& data = FData[size_t(FSortColumn)];
    const bool desc = FSortOrder == Qt::DescendingOrder;
    if (col->ValueType == TAppValueType::String) {
        const QCollator coll = ListCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(FRecordCount));
        std::vector<int> pos(size_t(FRecordCount), -1);
        for (int r : records) {
            pos[size_t(r)] = int(keys.size());
            keys.push_back(coll.sortKey(data[r].toString()));
        }
        std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
            const int c = keys[size_t(pos[size_t(a)])].compare(keys[size_t(pos[size_t(b)])]);
            return desc ? c > 0 : c < 0;
        });
        return;
    }
    const QCollator coll = ListCollator();
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        const int c = CompareValues(data[a], data[b], col->ValueType, coll);
        return desc ? c > 0 : c < 0;
    });
}

void TAppGridView::BuildGroups(int parent, int level, const std::vector<int>& records, const QString& keyPrefix)
{
    const int colId = FGroupColumns[level];
    const TAppGridColumn* col = Column(colId);
    const QVector<QVariant>& data = FData[size_t(colId)];
    QHash<QString, int> bucketOf;
    std::vector<std::vector<int>> buckets;
    std::vector<int> firstRecord;
    bucketOf.reserve(64);
    for (int r : records) {
        const QString key = GroupKey(data[r], col->ValueType);
        auto it = bucketOf.find(key);
        int b;
        if (it == bucketOf.end()) {
            b = int(buckets.size());
            bucketOf.insert(key, b);
            buckets.emplace_back();
            firstRecord.push_back(r);
        } else
            b = it.value();
        buckets[size_t(b)].push_back(r);
    }
    std::vector<int> order(buckets.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const QCollator coll = ListCollator();
    const bool desc = FSortColumn == colId && FSortOrder == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareValues(data[firstRecord[size_t(a)]], data[firstRecord[size_t(b)]], col->ValueType, coll);
        return desc ? c > 0 : c < 0;
    });
    std::vector<int>& siblings = parent < 0 ? FTopGroups : FGroups[size_t(parent)].Groups;
    for (int b : order) {
        const int r0 = firstRecord[size_t(b)];
        TAppGridGroup g;
        g.Parent = parent;
        g.Level = level;
        g.ColumnId = colId;
        g.Value = data[r0];
        QString valueText = DisplayText(r0, colId);
        if (valueText.isEmpty())
            valueText = QStringLiteral("(brak)");
        g.Text = col->Caption + QStringLiteral(": ") + valueText;
        g.Key = keyPrefix + QChar(0x1F) + GroupKey(data[r0], col->ValueType);
        g.RecordCount = int(buckets[size_t(b)].size());
        g.RowInParent = int(siblings.size());
        const int gi = int(FGroups.size());
        Aggregate(buckets[size_t(b)], FGroupItems, g.Sums);
        FGroups.push_back(std::move(g));
        // siblings may have been invalidated by the push_back when it is the
        // child list of a group; look it up again.
        (parent < 0 ? FTopGroups : FGroups[size_t(parent)].Groups).push_back(gi);
        if (level + 1 < FGroupColumns.size())
            BuildGroups(gi, level + 1, buckets[size_t(b)], FGroups[size_t(gi)].Key);
        else {
            FGroups[size_t(gi)].Records = std::move(buckets[size_t(b)]);
            const auto& recs = FGroups[size_t(gi)].Records;
            for (size_t i = 0; i < recs.size(); ++i) {
                FRecordGroup[size_t(recs[i])] = gi;
                FRecordRow[size_t(recs[i])] = int(i);
            }
        }
    }
}

void TAppGridView::Rebuild()
{
    FDirty = false;
    const int focused = FGrid ? RecordOfIndex(FGrid->Tree()->currentIndex()) : -1;
    // A refreshed list stays where the user scrolled it.
    const int scrollY = FGrid ? FGrid->Tree()->verticalScrollBar()->value() : 0;
    FModel->Reset([&] {
        FFiltered.clear();
        FGroups.clear();
        FTopGroups.clear();
        FRecordGroup.assign(size_t(FRecordCount), -1);
        FRecordRow.assign(size_t(FRecordCount), -1);
        const QString folded = FoldForSearch(FFindText.trimmed());
        FFiltered.reserve(size_t(FRecordCount));
        if (folded.isEmpty()) {
            for (int r = 0; r < FRecordCount; ++r)
                FFiltered.push_back(r);
        } else {
            QList<int> searchColumns;
            for (const auto& c : FColumns)
                if (IsColumnVisible(c->Id) && !FFindExcluded.contains(c->Id)
                    && c->ValueType != TAppValueType::Boolean && c->Kind != TAppColumnKind::Check)
                    searchColumns << c->Id;
            for (int r = 0; r < FRecordCount; ++r)
                if (MatchesFind(r, searchColumns, folded))
                    FFiltered.push_back(r);
        }
        SortRecords(FFiltered);
        if (!FGroupColumns.isEmpty()) {
            FGroups.reserve(64);
            BuildGroups(-1, 0, FFiltered, QString());
        } else {
            for (size_t i = 0; i < FFiltered.size(); ++i)
                FRecordRow[size_t(FFiltered[i])] = int(i);
        }
        Aggregate(FFiltered, FFooterItems, FFooterValues);
    });
    ReexpandGroups();
    if (FGrid) {
        if (focused >= 0) {
            const QModelIndex idx = RecordIndex(focused);
            if (idx.isValid())
                FGrid->Tree()->selectionModel()->setCurrentIndex(
                    idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        FGrid->Tree()->verticalScrollBar()->setValue(scrollY);
        FGrid->Footer()->update();
        FGrid->Tree()->viewport()->update();
    }
    emit DataRefreshed();
}

void TAppGridView::RecalculateSummaries()
{
    Aggregate(FFiltered, FFooterItems, FFooterValues);
    for (TAppGridGroup& g : FGroups) {
        std::vector<int> recs;
        std::vector<int> stack{int(&g - FGroups.data())};
        while (!stack.empty()) {
            const TAppGridGroup& cur = FGroups[size_t(stack.back())];
            stack.pop_back();
            recs.insert(recs.end(), cur.Records.begin(), cur.Records.end());
            stack.insert(stack.end(), cur.Groups.begin(), cur.Groups.end());
        }
        Aggregate(recs, FGroupItems, g.Sums);
    }
    if (FGrid) {
        FGrid->Footer()->update();
        FGrid->Tree()->viewport()->update();
    }
}

void TAppGridView::ReexpandGroups()
{
    if (!FGrid || FGroups.empty() || FExpanded.isEmpty())
        return;
    QTreeView* tree = FGrid->Tree();
    for (size_t g = 0; g < FGroups.size(); ++g)
        if (FExpanded.contains(FGroups[g].Key))
            tree->setExpanded(GroupIndex(this, int(g)), true);
}

QVariant TAppGridView::FooterValue(int item) const
{
    if (FDirty && FUpdateCount == 0)
        const_cast<TAppGridView*>(this)->Rebuild();
    return item >= 0 && item < FFooterValues.size() ? FFooterValues[item] : QVariant();
}

QString TAppGridView::FooterText(int item) const
{
    if (item < 0 || item >= FFooterItems.size())
        return QString();
    const QVariant v = FooterValue(item);
    return FormatValue(v, Column(FFooterItems[item].ColumnId), FFooterItems[item].Format);
}

QString TAppGridView::FooterTextForColumn(int number) const
{
    for (int i = 0; i < FFooterItems.size(); ++i)
        if (FFooterItems[i].ColumnId == number)
            return FooterText(i);
    return QString();
}

QString TAppGridView::GroupSummaryText(int group, int item) const
{
    if (group < 0 || group >= int(FGroups.size()) || item < 0 || item >= FGroupItems.size())
        return QString();
    const TAppGridGroup& g = FGroups[size_t(group)];
    if (item >= g.Sums.size())
        return QString();
    return FormatValue(g.Sums[item], Column(FGroupItems[item].ColumnId), FGroupItems[item].Format);
}

int TAppGridView::FocusedRecord() const
{
    if (!FGrid)
        return -1;
    return RecordOfIndex(FGrid->Tree()->currentIndex());
}

QList<int> TAppGridView::SelectedRecords() const
{
    QList<int> out;
    if (!FGrid)
        return out;
    const QModelIndexList rows = FGrid->Tree()->selectionModel()->selectedRows(0);
    for (const QModelIndex& i : rows) {
        const int r = RecordOfIndex(i);
        if (r >= 0)
            out << r;
    }
    return out;
}

QModelIndex TAppGridView::RecordIndex(int record) const
{
    if (FDirty && FUpdateCount == 0)
        const_cast<TAppGridView*>(this)->Rebuild();
    if (record < 0 || record >= FRecordCount || size_t(record) >= FRecordRow.size() || FRecordRow[size_t(record)] < 0)
        return QModelIndex();
    const int g = FRecordGroup[size_t(record)];
    if (g < 0)
        return FModel->index(FRecordRow[size_t(record)], 0);
    return FModel->index(FRecordRow[size_t(record)], 0, GroupIndex(this, g));
}

bool TAppGridView::FocusRecord(int record)
{
    const QModelIndex idx = RecordIndex(record);
    if (!idx.isValid() || !FGrid)
        return false;
    QTreeView* tree = FGrid->Tree();
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        tree->setExpanded(p, true);
    tree->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(idx);
    return true;
}

int TAppGridView::RecordOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != FModel.get())
        return -1;
    const QVariant v = FModel->data(index, TAppGridDisplayModel::RecordRole);
    return v.isValid() ? v.toInt() : -1;
}

int TAppGridView::GroupOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != FModel.get())
        return -1;
    const QVariant v = FModel->data(index, TAppGridDisplayModel::GroupRowRole);
    return v.isValid() ? v.toInt() : -1;
}

bool TAppGridView::IsGroupFooterIndex(const QModelIndex& index) const
{
    return index.isValid() && FModel->data(index, TAppGridDisplayModel::FooterRowRole).isValid();
}

// ===========================================================================
// TAppGridDisplayModel

namespace {
enum class NodeType { None, Record, Group, Footer };
struct Node {
    NodeType type = NodeType::None;
    int value = -1;  // record, group, or the group of a footer
};

Node NodeOf(const TAppGridView* v, quintptr parentId, int row)
{
    const auto& groups = v->Groups();
    if (parentId == 0) {
        if (!v->GroupColumns().isEmpty()) {
            if (row >= 0 && row < int(v->TopGroups().size()))
                return {NodeType::Group, v->TopGroups()[size_t(row)]};
            return {};
        }
        if (row >= 0 && row < int(v->FilteredRecords().size()))
            return {NodeType::Record, v->FilteredRecords()[size_t(row)]};
        return {};
    }
    const int g = int(parentId) - 1;
    if (g < 0 || g >= int(groups.size()))
        return {};
    const TAppGridGroup& G = groups[size_t(g)];
    if (!G.Groups.empty()) {
        if (row < int(G.Groups.size()))
            return {NodeType::Group, G.Groups[size_t(row)]};
        if (row == int(G.Groups.size()) && v->ShowGroupFooters())
            return {NodeType::Footer, g};
        return {};
    }
    if (row < int(G.Records.size()))
        return {NodeType::Record, G.Records[size_t(row)]};
    if (row == int(G.Records.size()) && v->ShowGroupFooters())
        return {NodeType::Footer, g};
    return {};
}

Node NodeOf(const TAppGridView* v, const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    return NodeOf(v, index.internalId(), index.row());
}
}  // namespace

void TAppGridDisplayModel::Reset(std::function<void()> change)
{
    beginResetModel();
    change();
    endResetModel();
}

void TAppGridDisplayModel::ColumnsReset(std::function<void()> change)
{
    beginResetModel();
    change();
    endResetModel();
}

QModelIndex TAppGridDisplayModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= FView->ColumnCount())
        return QModelIndex();
    quintptr parentId = 0;
    if (parent.isValid()) {
        const Node n = NodeOf(FView, parent);
        if (n.type != NodeType::Group)
            return QModelIndex();
        parentId = quintptr(n.value + 1);
    }
    if (NodeOf(FView, parentId, row).type == NodeType::None)
        return QModelIndex();
    return createIndex(row, column, parentId);
}

QModelIndex TAppGridDisplayModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    const int g = int(child.internalId()) - 1;
    if (g < 0 || g >= int(FView->Groups().size()))
        return QModelIndex();
    const TAppGridGroup& G = FView->Groups()[size_t(g)];
    return createIndex(G.RowInParent, 0, quintptr(G.Parent + 1));
}

int TAppGridDisplayModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (!FView->GroupColumns().isEmpty())
            return int(FView->TopGroups().size());
        return int(FView->FilteredRecords().size());
    }
    if (parent.column() != 0)
        return 0;
    const Node n = NodeOf(FView, parent);
    if (n.type != NodeType::Group)
        return 0;
    const TAppGridGroup& G = FView->Groups()[size_t(n.value)];
    const int footer = FView->ShowGroupFooters() ? 1 : 0;
    return (G.Groups.empty() ? int(G.Records.size()) : int(G.Groups.size())) + footer;
}

int TAppGridDisplayModel::columnCount(const QModelIndex&) const { return FView->ColumnCount(); }

bool TAppGridDisplayModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    return parent.column() == 0 && NodeOf(FView, parent).type == NodeType::Group;
}

QVariant TAppGridDisplayModel::data(const QModelIndex& index, int role) const
{
    const Node n = NodeOf(FView, index);
    const int col = index.column();
    const TAppGridColumn* c = FView->Column(col);
    if (!c)
        return QVariant();
    switch (n.type) {
    case NodeType::Record: {
        if (n.value >= FView->RecordCount())
            return QVariant();
        if (role == RecordRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            if (c->Kind == TAppColumnKind::Check)
                return QVariant();
            return FView->DisplayText(n.value, col);
        }
        if (role == Qt::CheckStateRole && c->Kind == TAppColumnKind::Check)
            return FView->Value(n.value, col).toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(c->Alignment);
        if (role == Qt::ToolTipRole && c->Kind == TAppColumnKind::Memo)
            return FView->DisplayText(n.value, col);
        return QVariant();
    }
    case NodeType::Group: {
        if (role == GroupRowRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            const TAppGridGroup& G = FView->Groups()[size_t(n.value)];
            return QStringLiteral("%1 (%2)").arg(G.Text).arg(G.RecordCount);
        }
        return QVariant();
    }
    case NodeType::Footer: {
        if (role == FooterRowRole)
            return n.value;
        if (role == Qt::DisplayRole) {
            const auto& items = FView->GroupItems();
            for (int i = 0; i < items.size(); ++i)
                if (items[i].ColumnId == col && items[i].InGroupFooter)
                    return FView->GroupSummaryText(n.value, i);
            return QVariant();
        }
        if (role == Qt::TextAlignmentRole)
            return int(c->Alignment);
        if (role == Qt::FontRole) {
            QFont f = FView->Tree() ? FView->Tree()->font() : QFont();
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QApplication::palette().alternateBase();
        return QVariant();
    }
    case NodeType::None: break;
    }
    return QVariant();
}

QVariant TAppGridDisplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const TAppGridColumn* c = FView->Column(section);
    if (!c)
        return QVariant();
    if (role == Qt::DisplayRole)
        return c->Caption;
    if (role == Qt::TextAlignmentRole)
        return int((c->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && !c->Hint.isEmpty())
        return c->Hint;
    return QVariant();
}

Qt::ItemFlags TAppGridDisplayModel::flags(const QModelIndex& index) const
{
    const Node n = NodeOf(FView, index);
    if (n.type == NodeType::Footer)
        return Qt::ItemIsEnabled;
    if (n.type == NodeType::None)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ===========================================================================
// TAppGridTree

namespace {
// Paints cells as usual and marks the fragment the list is searched for.
class TAppGridDelegate : public QStyledItemDelegate {
public:
    TAppGridDelegate(TAppGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString find = FGrid->View()->FindText().trimmed();
        const QString text = index.data(Qt::DisplayRole).toString();
        const int pos = find.isEmpty() ? -1 : text.indexOf(find, 0, Qt::CaseInsensitive);
        if (pos < 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString full = opt.text;
        opt.text.clear();
        QStyle* st = opt.widget ? opt.widget->style() : QApplication::style();
        st->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect r = st->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
        const QFontMetrics& fm = opt.fontMetrics;
        const QString shown = fm.elidedText(full, Qt::ElideRight, r.width());
        int x = r.left();
        if (opt.displayAlignment & Qt::AlignRight)
            x = r.right() + 1 - fm.horizontalAdvance(shown);
        else if (opt.displayAlignment & Qt::AlignHCenter)
            x = r.left() + (r.width() - fm.horizontalAdvance(shown)) / 2;
        if (pos < shown.size()) {
            const int from = x + fm.horizontalAdvance(shown.left(pos));
            const int len = fm.horizontalAdvance(shown.mid(pos, std::min<int>(int(find.size()), int(shown.size()) - pos)));
            p->fillRect(QRect(from, r.top() + 1, len, r.height() - 2), QColor(255, 177, 21, 150));
        }
        const bool selected = opt.state & QStyle::State_Selected;
        p->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(opt.font);
        p->drawText(QRect(x, r.top(), r.right() + 1 - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
private:
    TAppGrid* FGrid;
};
}  // namespace

TAppGridTree::TAppGridTree(TAppGrid* grid) : QTreeView(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("gridTree"));
    setItemDelegate(new TAppGridDelegate(grid));
}

void TAppGridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TAppGridView* view = FGrid->View();
    const int g = view->GroupOfIndex(index);
    if (g < 0) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const TAppGridGroup& G = view->Groups()[size_t(g)];
    const QRect r(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->save();
    const bool current = currentIndex().isValid() && currentIndex().row() == index.row()
                         && currentIndex().parent() == index.parent();
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    QColor back = palette().color(QPalette::Button);
    if (selected)
        back = palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid);
    painter->fillRect(r, back);
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    const int ind = indentation();
    const int treeCol = treePosition() >= 0 ? treePosition() : 0;
    const int x0 = columnViewportPosition(treeCol) + ind * G.Level;
    QStyleOption arrow;
    arrow.rect = QRect(x0 + 2, r.top(), ind - 4, r.height());
    arrow.palette = palette();
    arrow.state = QStyle::State_Enabled;
    style()->drawPrimitive(isExpanded(index) ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow,
                           painter, this);
    QFont f = font();
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(palette().color(selected && hasFocus() ? QPalette::HighlightedText : QPalette::ButtonText));
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(x0 + ind, r.top(), r.width() - x0 - ind - 4, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    if (current && hasFocus()) {
        QStyleOptionFocusRect fo;
        fo.rect = r.adjusted(0, 0, -1, -1);
        fo.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, this);
    }
    painter->restore();
}

void TAppGridTree::paintEvent(QPaintEvent* e)
{
    QTreeView::paintEvent(e);
    if (model() && model()->rowCount() == 0 && FGrid->View()->ColumnCount() > 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   FGrid->View()->EmptyText);
    }
}

void TAppGridTree::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (dx)
        FGrid->Footer()->update();
}

// ===========================================================================
// TAppGroupPanel

TAppGroupPanel::TAppGroupPanel(TAppGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("groupPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(6, 4, 6, 4);
    FLayout->setSpacing(4);
    FHint = new QLabel(QStringLiteral("Przeciągnij tutaj nagłówek kolumny, aby pogrupować według niej"), this);
    FHint->setObjectName(QStringLiteral("groupPanelHint"));
    FHint->setEnabled(false);
    FLayout->addWidget(FHint);
    FLayout->addStretch(1);
}

void TAppGroupPanel::Sync()
{
    // Drop old chips.
    for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        FLayout->removeWidget(b);
        b->deleteLater();
    }
    const QList<int> cols = FGrid->View()->GroupColumns();
    FHint->setVisible(cols.isEmpty());
    int pos = 0;
    for (int n : cols) {
        const TAppGridColumn* c = FGrid->View()->Column(n);
        if (!c)
            continue;
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("groupChip%1").arg(n));
        chip->setText(c->Caption + QStringLiteral("  ×"));
        chip->setToolTip(QStringLiteral("Kliknij, aby przestać grupować według tej kolumny"));
        chip->setAutoRaise(false);
        TAppGridView* view = FGrid->View();
        connect(chip, &QToolButton::clicked, view, [view, n] { view->Ungroup(n); });
        FLayout->insertWidget(1 + pos++, chip);
    }
}

// ===========================================================================
// TAppGridFooter

TAppGridFooter::TAppGridFooter(TAppGrid* grid) : QWidget(grid), FGrid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize TAppGridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void TAppGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    const TAppGridView* view = FGrid->View();
    QTreeView* tree = FGrid->Tree();
    QHeaderView* h = tree->header();
    const int offset = tree->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - x();
    for (int c = 0; c < view->ColumnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString text = view->FooterTextForColumn(c);
        if (text.isEmpty())
            continue;
        const QRect cell(offset + h->sectionViewportPosition(c) + 4, 0, h->sectionSize(c) - 8, height());
        p.drawText(cell, int(view->Column(c)->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(text, Qt::ElideLeft, cell.width()));
    }
}

// ===========================================================================
// TAppGrid

TAppGrid::TAppGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grid"));
    FView = new TAppGridView(this);
    FView->setObjectName(QString());
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FGroupPanel = new TAppGroupPanel(this);
    FTree = new TAppGridTree(this);
    FFooter = new TAppGridFooter(this);
    FFooter->hide();
    lay->addWidget(FGroupPanel);
    lay->addWidget(FTree, 1);
    lay->addWidget(FFooter);
    FTree->setModel(FView->DisplayModel());
    FTree->setUniformRowHeights(true);
    FTree->setRootIsDecorated(false);
    FTree->setItemsExpandable(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setAlternatingRowColors(false);
    FTree->setSortingEnabled(false);
    QHeaderView* h = FTree->header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setStretchLastSection(false);
    FTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTree->viewport()->installEventFilter(this);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (FView->ColumnCount() == 0)
            return;
        const Qt::SortOrder order = FView->SortColumn() == logical && FView->SortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        FView->SetSort(logical, order);
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // A width set by the program or the user becomes the column's share.
        if (!FFitting && newSize > 0)
            if (TAppGridColumn* c = FView->Column(logical))
                c->Weight = newSize;
        FFooter->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        SyncHeader();
        FFooter->update();
        emit FView->LayoutChanged();
    });
    connect(FTree, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        const int g = FView->GroupOfIndex(i);
        if (g >= 0)
            FView->FExpanded.insert(FView->Groups()[size_t(g)].Key);
    });
    connect(FTree, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        const int g = FView->GroupOfIndex(i);
        if (g >= 0)
            FView->FExpanded.remove(FView->Groups()[size_t(g)].Key);
    });
    FGroupPanel->Sync();
}

TAppGrid::~TAppGrid()
{
    if (BeforeDestroy)
        BeforeDestroy(this);
}

void TAppGrid::SyncHeader()
{
    if (FSyncing)
        return;
    FSyncing = true;
    QHeaderView* h = FTree->header();
    // The tree's expand marks go in the first column the user sees.
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) {
            if (FTree->treePosition() != l)
                FTree->setTreePosition(l);
            break;
        }
    }
    FTree->setRootIsDecorated(!FView->GroupColumns().isEmpty());
    FSyncing = false;
    FFooter->update();
}

int TAppGrid::ThreeRowsHeight() const
{
    const int row = FTree->model() && FTree->model()->rowCount() > 0 ? FTree->sizeHintForRow(0)
                                                                     : FTree->fontMetrics().height() + 6;
    const int header = FTree->isHeaderHidden() ? 0 : FTree->header()->sizeHint().height();
    return header + 3 * std::max(row, 1) + 2 * FTree->frameWidth()
           + (FGroupPanel->isVisibleTo(const_cast<TAppGrid*>(this)) ? FGroupPanel->sizeHint().height() : 0)
           + (FFooter->isVisibleTo(const_cast<TAppGrid*>(this)) ? FFooter->sizeHint().height() : 0);
}

void TAppGrid::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        FFooter->updateGeometry();
}

void TAppGrid::FitColumnsToWidth()
{
    if (FFitting || !FTree->viewport()->isVisible())
        return;
    QHeaderView* h = FTree->header();
    QList<int> visible;
    double total = 0;
    int fixed = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || !FView->Column(c))
            continue;
        if (h->sectionResizeMode(c) == QHeaderView::Fixed) {
            fixed += h->sectionSize(c);  // a fixed column (the tick) keeps its width
            continue;
        }
        visible << c;
        total += std::max(1.0, FView->Column(c)->Weight);
    }
    const int available = FTree->viewport()->width() - fixed;
    if (visible.isEmpty() || available <= 0 || total <= 0)
        return;
    FFitting = true;
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int c = visible[i];
        int w = i + 1 == visible.size() ? available - used
                                         : int(std::max(1.0, FView->Column(c)->Weight) * available / total);
        w = std::max(w, h->minimumSectionSize());
        if (h->sectionSize(c) != w)
            h->resizeSection(c, w);
        used += w;
    }
    FFitting = false;
    FFooter->update();
}

bool TAppGrid::eventFilter(QObject* o, QEvent* e)
{
    if (o == FTree->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { FitColumnsToWidth(); });
    QHeaderView* h = FTree->header();
    if (o == h->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            FPressedSection = me->button() == Qt::LeftButton ? h->logicalIndexAt(me->position().toPoint()) : -1;
        } else if (e->type() == QEvent::MouseButtonRelease && FPressedSection >= 0) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int section = FPressedSection;
            FPressedSection = -1;
            const QPoint inPanel = FGroupPanel->mapFromGlobal(me->globalPosition().toPoint());
            const TAppGridColumn* c = FView->Column(section);
            if (FView->GroupingAllowed && FGroupPanel->isVisible() && FGroupPanel->rect().contains(inPanel) && c
                && c->Offered) {
                // A header dropped on the grouping panel groups by it; the
                // header's own move is undone.
                QList<int> order;
                for (int v = 0; v < h->count(); ++v)
                    order << h->logicalIndex(v);
                QTimer::singleShot(0, this, [this, order, section] {
                    QHeaderView* hh = FTree->header();
                    for (int v = 0; v < order.size(); ++v)
                        if (hh->logicalIndex(v) != order[v])
                            hh->moveSection(hh->visualIndex(order[v]), v);
                    FView->GroupBy(section);
                });
            }
        }
    }
    return QWidget::eventFilter(o, e);
}
