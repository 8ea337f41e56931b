#pragma once
// The item model the grid's tree shows, built from the view's display state:
// top-level records, or groups with their records (or subgroups) and, when
// group footers are on, one footer row per group.

#include <QAbstractItemModel>
#include <functional>

class TAppGridView;

class TAppGridDisplayModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TAppGridDisplayModel(TAppGridView* view) : FView(view) {}
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    void Reset(std::function<void()> change);
    void ColumnsReset(std::function<void()> change);

    static constexpr int GroupRowRole = Qt::UserRole + 1;
    static constexpr int FooterRowRole = Qt::UserRole + 2;
    static constexpr int RecordRole = Qt::UserRole + 3;

private:
    TAppGridView* FView;
};
