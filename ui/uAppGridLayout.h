#pragma once
// Every list keeps the user's layout (column order, widths, visibility,
// sorting, grouping) per window across runs; a list whose columns changed
// since the layout was stored no longer finds it. Column headers get a menu
// to hide and show columns (never the last one), fit widths and restore the
// designed layout.

#include "ui/uAppGrid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class QMenu;
class QWidget;

// Bob Jenkins' lookup3 hashlittle.
quint32 HashLittle(const void* key, size_t length, quint32 initval);
// The 8-digit design signature of a list: columns text + "#" + visible ids.
QString DesignSignature(const QString& columnsText, const QString& visibleText);

QString ColumnsText(TAppGridView* view);
QString VisibleColumnsText(TAppGridView* view);
int VisibleColumnCount(TAppGridView* view);

// The managed state of one list: where its layout is stored and how it was
// designed. Lives as a child of the grid control.
class TAppGridLayoutEntry : public QObject {
    Q_OBJECT
public:
    explicit TAppGridLayoutEntry(TAppGrid* grid);
    TAppGridView* View = nullptr;
    QString Key;       // "Listy/<program>/<window class>"
    QString Name;      // view name + "_" + signature
    QString Columns;   // ColumnsText at capture
    QList<int> Offered;
    QVariantMap Default;
    void Capture(const QString& baseName);
    bool SaveAllowed() const;
    void Save();
};

TAppGridLayoutEntry* LayoutEntryOf(TAppGridView* view);
// Brings every list of the window under management and restores stored
// layouts; part of the procedure run at every showing of a window.
void RestoreGridLayouts(QWidget* form);
// Stores the layouts of every managed list of the window.
void SaveGridLayouts(QWidget* form);

bool SetColumnVisible(TAppGridView* view, int number, bool visible);

class TAppGridHeaderMenu {
public:
    static void Attach(TAppGridView* view);
    static bool IsAttached(TAppGridView* view);
    // The menu for a column (caller owns it).
    static QMenu* Build(TAppGridView* view, int number, QWidget* parent = nullptr);
};

class TAppGridLayout {
public:
    // Restores the designed layout and deletes the stored one.
    static bool Reset(TAppGridView* view);
};
