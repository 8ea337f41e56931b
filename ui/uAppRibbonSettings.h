#pragma once
// The buttons with which the user switches the theme and the window scale
// for all windows at once: two groups "Wygląd" and "Wielkość okien" of
// check buttons placed on a tab of the main window's ribbon (ribbon groups on
// a TAppRibbonTab, framed boxes on any other widget).

#include "ui/uAppTheme.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>
#include <vector>

class QWidget;

class TAppRibbonSettings : public QObject {
    Q_OBJECT
public:
    // Owned by the manager; the groups go into the tab. Raises Exception when
    // either is missing.
    static TAppRibbonSettings* Attach(QObject* manager, QWidget* tab);
    ~TAppRibbonSettings() override;

    QWidget* ThemeBar() const { return FThemeBar; }
    QWidget* ScaleBar() const { return FScaleBar; }
    QToolButton* ThemeButton(TAppThemeMode mode) const;
    QToolButton* ScaleButton(int index) const;
    int ScaleButtonCount() const { return int(FScaleButtons.size()); }

    void SelectTheme(int index);
    // False for a value that is no window scale.
    bool SelectScale(int percent);
    // Puts the down state on the current theme mode and scale.
    void Sync();

    // Told what changed, e.g. "Wygląd: Ciemny".
    std::function<void(const QString&)> OnChanged;

private:
    TAppRibbonSettings(QObject* manager, QWidget* tab);
    QPointer<QWidget> FThemeBar;
    QPointer<QWidget> FScaleBar;
    QPointer<QToolButton> FThemeButtons[3];
    std::vector<QPointer<QToolButton>> FScaleButtons;
    bool FUpdating = false;
};
