#pragma once
// Storage of window bounds and grid layouts in the user's settings store:
// a window's bounds under "Okna/<program>/<window class>", a grid's layout
// under "<prefix>/Listy1/<view name>".

#include <QRect>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;
class QScreen;
class TAppGridView;

class TAppFormState {
public:
    // The window's class name as the program knows it (no namespaces).
    static QString FormClassName(const QWidget* form);
    static QString ProgramName();

    static void SaveBounds(QWidget* form, const QString& subKey);
    static bool LoadBounds(QWidget* form, const QString& subKey, QRect& rect, bool& maximized);
    // Pure part of LoadBounds: where a window opens for stored values, or
    // false when they are unusable. Tests use it with made-up screens.
    struct TStoredBounds {
        int centreX = 0, centreY = 0, width = 0, height = 0;
        int widthPx = 0, heightPx = 0, scale = 0;
        bool maximized = false;
    };
    static bool BoundsFor(const TStoredBounds& stored, int currentScale, const QRect& workArea, QRect& rect);

    static QString GridKey(const QString& name);
    static void SaveGrid(TAppGridView* view, const QString& prefix, const QString& name);
    static bool RestoreGrid(TAppGridView* view, const QString& prefix, const QString& name);
    static void DeleteGridState(const QString& path);
    static int GridViewDPI(TAppGridView* view);
    static bool IsKnownGridDPI(TAppGridView* view, int dpi);

    // The layout of a view (column order, widths, visibility, sorting,
    // grouping) as plain values; widths are at the view's DPI.
    static QVariantMap CaptureLayout(TAppGridView* view);
    static void ApplyLayout(TAppGridView* view, const QVariantMap& layout, int sourceDpi);
};

// Screen work area of the monitor containing a point, or an empty rectangle.
QRect WorkAreaAt(const QPoint& point);
QRect WorkAreaOf(const QWidget* widget);
