#pragma once
// The program-wide look: light, dark or system-following theme on the Fusion
// style, the text colours windows use for statuses, and the one set-up of the
// user interface (InitializeAppUi) that every window calls before it is built.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QComboBox;

enum class TAppThemeMode { tmSystem = 0, tmLight = 1, tmDark = 2 };

QString ThemeModeCaption(TAppThemeMode mode);
// Mode from a stored ordinal; anything outside 0..2 is tmSystem.
TAppThemeMode ThemeModeFromInt(int value);
QStringList ThemeItems();
void FillThemeItems(QComboBox* combo);

TAppThemeMode AppThemeMode();
// Changes the mode, applies it to every open window when the shown theme
// changes and stores "TrybWygladu" when asked.
void SetAppThemeMode(TAppThemeMode mode, bool save);
// True while the dark palette is shown.
bool AppThemeIsDark();
bool ThemeModeIsDark(TAppThemeMode mode);
// Whether the desktop uses a dark look (as far as Qt can tell).
bool SystemUsesDarkTheme();
// Tests and platform glue replace the desktop query; an empty function
// restores the built-in one.
void SetSystemDarkThemeQuery(std::function<bool()> query);
// Re-reads the desktop setting; in system mode a change re-applies the theme.
void SystemThemeChanged();
QString ThemePaletteName(bool dark);
void ApplyTheme(bool dark);

QColor ErrorTextColor();
QColor SuccessTextColor();
QColor WarningTextColor();
QColor NormalTextColor();
QColor HintTextColor();
QColor HintBackColor();

// A listener belongs to its owner: it is held once per owner and dropped
// automatically when the owner is destroyed. Called after every change of the
// shown theme and after a change of mode that keeps the shown theme.
void AddThemeListener(QObject* owner, std::function<void()> handler);
void RemoveThemeListener(QObject* owner);
int ThemeListenerCount();

TAppThemeMode ReadThemeSetting();
void WriteThemeSetting(TAppThemeMode mode);

// The family windows use: "Segoe UI" where installed, else the system sans.
QString AppFontFamily();

// The program-wide set-up of the user interface; safe to call any number of
// times (the theme is set up at the first call only).
void InitializeAppUi();
bool AppUiInitialized();
