#include "ui/uAppRibbonSettings.h"

#include "base/uException.h"
#include "ui/uAppRibbon.h"
#include "ui/uAppScale.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

TAppRibbonSettings* TAppRibbonSettings::Attach(QObject* manager, QWidget* tab)
{
    if (!manager || !tab)
        throw Exception(QStringLiteral("Ustawienia wyglądu wymagają menedżera pasków i zakładki wstążki."));
    return new TAppRibbonSettings(manager, tab);
}

TAppRibbonSettings::TAppRibbonSettings(QObject* manager, QWidget* tab) : QObject(manager)
{
    setObjectName(QStringLiteral("AppRibbonSettings"));
    auto* ribbonTab = qobject_cast<TAppRibbonTab*>(tab);
    auto* tabLayout = qobject_cast<QBoxLayout*>(tab->layout());
    if (!ribbonTab && !tab->layout()) {
        tabLayout = new QHBoxLayout(tab);
        tabLayout->setContentsMargins(4, 2, 4, 2);
    }
    auto addBar = [&](const QString& caption) -> QWidget* {
        if (ribbonTab)
            return ribbonTab->AddGroup(caption);
        auto* bar = new QGroupBox(caption, tab);
        auto* lay = new QHBoxLayout(bar);
        lay->setContentsMargins(4, 2, 4, 2);
        lay->setSpacing(2);
        if (tabLayout)
            tabLayout->addWidget(bar);
        else if (tab->layout())
            tab->layout()->addWidget(bar);
        return bar;
    };
    auto addButton = [this](QWidget* bar, const QString& caption, const QString& hint, int tag) -> QToolButton* {
        QToolButton* b = nullptr;
        if (auto* group = qobject_cast<TAppRibbonGroup*>(bar)) {
            b = group->AddTextButton(caption, hint, nullptr);
        } else {
            b = new QToolButton(bar);
            b->setText(caption);
            b->setToolTip(hint);
            b->setAutoRaise(true);
            bar->layout()->addWidget(b);
        }
        b->setCheckable(true);
        b->setProperty("tag", tag);
        return b;
    };
    FThemeBar = addBar(QStringLiteral("Wygląd"));
    FThemeBar->setObjectName(QStringLiteral("barTheme"));
    const QString themeHint = QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - od razu we wszystkich oknach");
    for (int m = 0; m < 3; ++m) {
        QToolButton* b = addButton(FThemeBar, ThemeModeCaption(TAppThemeMode(m)), themeHint, m);
        connect(b, &QToolButton::clicked, this, [this, m] {
            if (!FUpdating)
                SelectTheme(m);
        });
        FThemeButtons[m] = b;
    }
    FScaleBar = addBar(QStringLiteral("Wielkość okien"));
    FScaleBar->setObjectName(QStringLiteral("barScale"));
    const QString scaleHint = QStringLiteral("Wielkość wszystkich okien programu: 100%, 125% lub 150% - od razu we wszystkich oknach");
    for (int s : kWindowScales) {
        QToolButton* b = addButton(FScaleBar, ScaleCaption(s), scaleHint, s);
        connect(b, &QToolButton::clicked, this, [this, s] {
            if (!FUpdating)
                SelectScale(s);
        });
        FScaleButtons.emplace_back(b);
    }
    Sync();
    AddThemeListener(this, [this] { Sync(); });
    AddScaleListener(this, [this] { Sync(); });
}

TAppRibbonSettings::~TAppRibbonSettings()
{
    RemoveThemeListener(this);
    RemoveScaleListener(this);
}

QToolButton* TAppRibbonSettings::ThemeButton(TAppThemeMode mode) const
{
    const int i = int(mode);
    return i >= 0 && i < 3 ? FThemeButtons[i].data() : nullptr;
}

QToolButton* TAppRibbonSettings::ScaleButton(int index) const
{
    return index >= 0 && index < ScaleButtonCount() ? FScaleButtons[size_t(index)].data() : nullptr;
}

void TAppRibbonSettings::Sync()
{
    FUpdating = true;
    for (int m = 0; m < 3; ++m)
        if (FThemeButtons[m])
            FThemeButtons[m]->setChecked(TAppThemeMode(m) == AppThemeMode());
    for (const auto& b : FScaleButtons)
        if (b)
            b->setChecked(b->property("tag").toInt() == CurrentWindowScale());
    FUpdating = false;
}

void TAppRibbonSettings::SelectTheme(int index)
{
    if (index >= 0 && index <= 2 && TAppThemeMode(index) != AppThemeMode()) {
        SetAppThemeMode(TAppThemeMode(index), true);
        if (OnChanged)
            OnChanged(QStringLiteral("Wygląd: ") + ThemeModeCaption(TAppThemeMode(index)));
    }
    Sync();
}

bool TAppRibbonSettings::SelectScale(int percent)
{
    const bool valid = IsWindowScale(percent);
    if (valid && percent != CurrentWindowScale()) {
        SetWindowScale(percent, true);
        if (OnChanged)
            OnChanged(QStringLiteral("Wielkość okien: ") + ScaleCaption(percent));
    }
    Sync();
    return valid;
}
