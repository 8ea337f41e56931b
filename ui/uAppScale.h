#pragma once
// One window scale for the whole program (100, 125 or 150 per cent) on top of
// the desktop's DPI. Windows are built at 100 %; each top-level window is
// brought to the program scale the first time it is shown, and every open
// window follows a change of scale at once. The scale is remembered per user
// under "SkalaOkien".

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;
class QComboBox;

inline constexpr int kWindowScales[] = {100, 125, 150};

int ScaleIndex(int scale);
bool IsWindowScale(int scale);
int NormalizeWindowScale(int scale);
QString ScaleCaption(int scale);
QStringList ScaleItems();
void FillScaleItems(QComboBox* combo);
int CurrentWindowScale();

// The default for a machine without a stored scale, from the logical size of
// the primary screen (pixels × 96 / pixels per inch).
int ScaleForResolution(int width, int height);
int DefaultWindowScaleFor(int width, int height, int ppi);
int DefaultWindowScale();
bool HasScaleSetting();
int ReadScaleSetting();
void WriteScaleSetting(int scale);

// Watches top-level windows being shown; loads the stored scale at the first
// call. Idempotent.
void InstallScaleHook();
bool ScaleHookInstalled();
// Forgets the loaded scale so that the next InstallScaleHook reads it again
// (used by tests that change the stored value).
void ResetScaleForTests();

// A top-level window (not embedded, not a pop-up) that is not being destroyed.
bool IsScalableForm(const QWidget* form);
// Brings one window to the current scale, keeping its centre on its screen.
void ScaleForm(QWidget* form);
// The scale the window is laid out at; 100 when it was never scaled.
int FormWindowScale(const QObject* component);
// Whether the window has been brought under the program scale.
bool HasScaleMarker(const QWidget* form);
// Scales a widget tree that was added to an already scaled window from the
// design scale to the window's scale.
void ScaleNewWidgets(QWidget* widget);
// Scales a design-size length (96 dpi) to the given window's scale.
int ScaledValue(const QWidget* widget, int designValue);
// a × b / c through a 64-bit product, rounded to the nearest integer (halves
// away from zero); -1 when c is 0. Every scaled or unscaled length uses it.
int MulDiv(int a, int b, int c);

void SetWindowScale(int scale, bool save);

void AddScaleListener(QObject* owner, std::function<void()> handler);
void RemoveScaleListener(QObject* owner);

using TScaleSaveProc = std::function<void(int)>;
using TFormProc = std::function<void(QWidget*)>;
// Stores a chosen scale for the signed-in user (bound by the session start).
TScaleSaveProc& ScaleSaveProc();
// Runs before a window is scaled and shown (grids, layouts, search combos).
TFormProc& FormShowingProc();
// Runs after a window's scale is current (header, fit, remembered bounds).
TFormProc& FormScaledProc();
