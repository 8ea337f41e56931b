#include "ui/uAppTheme.h"

#include "ui/uAppAccessibleNames.h"
#include "ui/uAppFocusStyle.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/uSettingsStore.h"
#include "ui/uAppListeners.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppLabelCopy.h"
#include "ui/uAppMouseWheel.h"
#include "ui/uAppScale.h"
#include "ui/uAppWindowState.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>
#include <memory>

namespace {

const QString kThemeKey = QStringLiteral("TrybWygladu");

struct ThemeState {
    TAppThemeMode mode = TAppThemeMode::tmSystem;
    bool dark = false;
    bool styled = false;  // the style and palette were set up (first InitializeAppUi)
    bool systemPaletteKnown = false;
    bool systemPaletteDark = false;
    std::function<bool()> systemQuery;
    TAppListeners listeners;
    QObject* watcher = nullptr;
};

ThemeState& S()
{
    static ThemeState s;
    return s;
}

bool PaletteLooksDark(const QPalette& p)
{
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

QPalette LightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = fusion ? fusion->standardPalette() : QPalette();
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    // Only the active and inactive texts darken: a disabled control keeps
    // Fusion's grey, so that it does not look as if it took input.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            p.setColor(group, role, QColor(32, 32, 32));
    return p;
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    const QColor disabled(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 43));
    p.setColor(QPalette::ToolTipBase, QColor(56, 56, 56));
    p.setColor(QPalette::ToolTipText, QColor(242, 242, 242));
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 107, 107));
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(62, 62, 65));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(17, 119, 215));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(86, 156, 214));
    p.setColor(QPalette::LinkVisited, QColor(160, 120, 214));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

void NotifyListeners()
{
    S().listeners.Notify();
}

// Follows the desktop's theme changes while the mode is "like the system".
class TThemeListener : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ThemeChange && o == qApp)
            SystemThemeChanged();
        return false;
    }
};

void StartThemeListener()
{
    if (S().watcher || !qApp)
        return;
    S().watcher = new TThemeListener(qApp);
    qApp->installEventFilter(S().watcher);
}

}  // namespace

QString ThemeModeCaption(TAppThemeMode mode)
{
    switch (mode) {
    case TAppThemeMode::tmSystem: return QStringLiteral("Jak Windows");
    case TAppThemeMode::tmLight: return QStringLiteral("Jasny");
    case TAppThemeMode::tmDark: return QStringLiteral("Ciemny");
    }
    return QString();
}

TAppThemeMode ThemeModeFromInt(int value)
{
    if (value < 0 || value > 2)
        return TAppThemeMode::tmSystem;
    return static_cast<TAppThemeMode>(value);
}

QStringList ThemeItems()
{
    return {ThemeModeCaption(TAppThemeMode::tmSystem), ThemeModeCaption(TAppThemeMode::tmLight),
            ThemeModeCaption(TAppThemeMode::tmDark)};
}

void FillThemeItems(QComboBox* combo)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(ThemeItems());
}

TAppThemeMode AppThemeMode() { return S().mode; }
bool AppThemeIsDark() { return S().dark; }

bool SystemUsesDarkTheme()
{
    if (S().systemQuery)
        return S().systemQuery();
    const QByteArray gtk = qgetenv("GTK_THEME");
    if (gtk.toLower().contains(":dark"))
        return true;
    if (S().systemPaletteKnown)
        return S().systemPaletteDark;
    return qApp ? PaletteLooksDark(QGuiApplication::palette()) : false;
}

void SetSystemDarkThemeQuery(std::function<bool()> query) { S().systemQuery = std::move(query); }

bool ThemeModeIsDark(TAppThemeMode mode)
{
    switch (mode) {
    case TAppThemeMode::tmLight: return false;
    case TAppThemeMode::tmDark: return true;
    case TAppThemeMode::tmSystem: break;
    }
    return SystemUsesDarkTheme();
}

QString ThemePaletteName(bool dark)
{
    return dark ? QStringLiteral("Darkness") : QStringLiteral("Default");
}

void ApplyTheme(bool dark)
{
    S().dark = dark;
    if (S().styled && qApp) {
        const QPalette p = dark ? DarkPalette() : LightPalette();
        QApplication::setPalette(p);
        QToolTip::setPalette(p);
    }
    NotifyListeners();
}

void SystemThemeChanged()
{
    if (S().mode != TAppThemeMode::tmSystem)
        return;
    const bool dark = SystemUsesDarkTheme();
    if (dark != S().dark)
        ApplyTheme(dark);
}

void SetAppThemeMode(TAppThemeMode mode, bool save)
{
    const TAppThemeMode old = S().mode;
    S().mode = mode;
    const bool dark = ThemeModeIsDark(mode);
    if (dark != S().dark)
        ApplyTheme(dark);
    else if (old != mode)
        NotifyListeners();
    if (save)
        WriteThemeSetting(mode);
}

QColor ErrorTextColor() { return S().dark ? QColor(255, 107, 107) : QColor(209, 28, 28); }
QColor SuccessTextColor() { return S().dark ? QColor(108, 203, 95) : QColor(3, 156, 35); }
QColor WarningTextColor() { return S().dark ? QColor(252, 225, 0) : QColor(138, 83, 0); }
QColor NormalTextColor() { return S().dark ? QColor(230, 230, 230) : QColor(32, 32, 32); }
QColor HintTextColor() { return S().dark ? QColor(242, 242, 242) : QColor(0, 0, 0); }
QColor HintBackColor() { return S().dark ? QColor(56, 56, 56) : QColor(255, 255, 220); }

void AddThemeListener(QObject* owner, std::function<void()> handler)
{
    S().listeners.Add(owner, std::move(handler));
}

void RemoveThemeListener(QObject* owner)
{
    S().listeners.Remove(owner);
}

int ThemeListenerCount()
{
    return S().listeners.Count();
}

TAppThemeMode ReadThemeSetting()
{
    auto st = Platform::UserSettings();
    if (!st->contains(kThemeKey))
        return TAppThemeMode::tmSystem;
    bool ok = false;
    const int v = st->value(kThemeKey).toInt(&ok);
    return ok ? ThemeModeFromInt(v) : TAppThemeMode::tmSystem;
}

void WriteThemeSetting(TAppThemeMode mode)
{
    auto st = Platform::UserSettings();
    st->setValue(kThemeKey, static_cast<int>(mode));
}

QString AppFontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        if (families.contains(QStringLiteral("Segoe UI")))
            return QStringLiteral("Segoe UI");
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

bool AppUiInitialized() { return S().styled; }

namespace {

// Qt's own windows (print preview and print dialogs, standard buttons, the
// calendar) speak Polish like the rest of the program.
void InstallQtTranslations()
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    auto* translator = new QTranslator(qApp);
    if (translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void InitializeAppUi()
{
    InstallScaleHook();
    InstallLabelCopy();
    InstallAppAccessibleNames();
    TAppGridGrouping::Initialize();
    InstallMouseWheelEvents();
    TAppFormFit::Initialize();
    TAppWindowState::Initialize();
    InstallPageTabKeys();
    if (S().styled || !qApp)
        return;
    // The desktop's own palette, read before ours replaces it.
    S().systemPaletteDark = PaletteLooksDark(QGuiApplication::palette());
    S().systemPaletteKnown = true;
    S().styled = true;
    InstallQtTranslations();
    QApplication::setStyle(new TAppFocusStyle());
    QFont font(AppFontFamily());
    font.setPointSizeF(9);
    QApplication::setFont(font);
    S().mode = ReadThemeSetting();
    ApplyTheme(ThemeModeIsDark(S().mode));
    StartThemeListener();
}
