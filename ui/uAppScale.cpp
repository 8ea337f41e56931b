#include "ui/uAppScale.h"

#include "platform/uSettingsStore.h"
#include "ui/uAppFileNotices.h"
#include "ui/uAppFormState.h"
#include "ui/uAppListeners.h"
#include "ui/uAppWarnings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <vector>

namespace {

const QString kScaleKey = QStringLiteral("SkalaOkien");
const char* const kPercentProp = "_appScalePercent";
const char* const kShownProp = "_appScaleShown";
const char* const kDesignFont = "_appDesignFont";
const char* const kDesignMin = "_appDesignMin";
const char* const kDesignMax = "_appDesignMax";
const char* const kDesignIcon = "_appDesignIcon";
const char* const kDesignMargins = "_appDesignMargins";
const char* const kDesignSpacing = "_appDesignSpacing";

class TScaleHook;

struct ScaleState {
    int current = 100;
    bool loaded = false;
    bool applying = false;
    TScaleHook* hook = nullptr;
    TAppListeners listeners;
    TScaleSaveProc saveProc;
    TFormProc showingProc;
    TFormProc scaledProc;
};

ScaleState& S()
{
    static ScaleState s;
    return s;
}

void FormShown(QWidget* form);

class TScaleHook : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (S().applying || !o->isWidgetType())
            return false;
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow())
                FormShown(w);
        } else if (e->type() == QEvent::Hide) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && HasScaleMarker(w))
                w->setProperty(kShownProp, false);
        }
        return false;
    }
};

void FormShown(QWidget* form)
{
    if (!IsScalableForm(form))
        return;
    if (HasScaleMarker(form) && form->property(kShownProp).toBool())
        return;
    S().applying = true;
    try {
        if (S().showingProc)
            S().showingProc(form);
        if (!HasScaleMarker(form))
            ScaleForm(form);
        if (S().scaledProc)
            S().scaledProc(form);
    } catch (...) {
        // The window is shown all the same.
        LogCaughtWarning(QStringLiteral("Okna: nie udało się w pełni przygotować okna %1 do pokazania (listy, "
                                        "skala, położenie); okno pokazano mimo to")
                             .arg(TAppFormState::FormClassName(form)));
    }
    S().applying = false;
    if (HasScaleMarker(form))
        form->setProperty(kShownProp, true);
}

// Converts one widget's own metrics from one scale to another. Design values
// (at 100 %) are remembered on the widget the first time it is scaled, so
// repeated changes never accumulate rounding.
void ScaleWidget(QWidget* w, int to, bool isForm)
{
    // Font: the window's own font, and any font a child set for itself.
    if (isForm || w->testAttribute(Qt::WA_SetFont)) {
        QVariant df = w->property(kDesignFont);
        QFont design;
        if (df.isValid())
            design = df.value<QFont>();
        else {
            design = w->font();
            if (isForm && !w->testAttribute(Qt::WA_SetFont))
                design = QApplication::font();
            w->setProperty(kDesignFont, design);
        }
        QFont f = design;
        if (design.pointSizeF() > 0)
            f.setPointSizeF(design.pointSizeF() * to / 100.0);
        else if (design.pixelSize() > 0)
            f.setPixelSize(MulDiv(design.pixelSize(), to, 100));
        w->setFont(f);
    }
    // Fixed and minimum/maximum sizes.
    {
        QVariant dm = w->property(kDesignMin);
        QSize design = dm.isValid() ? dm.toSize() : w->minimumSize();
        if (!dm.isValid())
            w->setProperty(kDesignMin, design);
        if (design.width() > 0 || design.height() > 0)
            w->setMinimumSize(MulDiv(design.width(), to, 100), MulDiv(design.height(), to, 100));
    }
    {
        QVariant dm = w->property(kDesignMax);
        QSize design = dm.isValid() ? dm.toSize() : w->maximumSize();
        if (!dm.isValid())
            w->setProperty(kDesignMax, design);
        auto sc = [to](int v) { return v >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : MulDiv(v, to, 100); };
        if (design.width() < QWIDGETSIZE_MAX || design.height() < QWIDGETSIZE_MAX)
            w->setMaximumSize(sc(design.width()), sc(design.height()));
    }
    // Icons of buttons and lists.
    auto scaleIcon = [&](QSize current, auto setter) {
        QVariant di = w->property(kDesignIcon);
        QSize design = di.isValid() ? di.toSize() : current;
        if (!di.isValid())
            w->setProperty(kDesignIcon, design);
        setter(QSize(MulDiv(design.width(), to, 100), MulDiv(design.height(), to, 100)));
    };
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        scaleIcon(b->iconSize(), [b](QSize s) { b->setIconSize(s); });
    // Layout margins and spacing.
    if (QLayout* l = w->layout()) {
        std::vector<QLayout*> layouts{l};
        for (size_t i = 0; i < layouts.size(); ++i) {
            QLayout* cur = layouts[i];
            QVariant m = cur->property(kDesignMargins);
            QMargins dm = m.isValid() ? m.value<QMargins>() : cur->contentsMargins();
            if (!m.isValid())
                cur->setProperty(kDesignMargins, QVariant::fromValue(dm));
            cur->setContentsMargins(MulDiv(dm.left(), to, 100), MulDiv(dm.top(), to, 100),
                                    MulDiv(dm.right(), to, 100), MulDiv(dm.bottom(), to, 100));
            QVariant sp = cur->property(kDesignSpacing);
            int ds = sp.isValid() ? sp.toInt() : cur->spacing();
            if (!sp.isValid())
                cur->setProperty(kDesignSpacing, ds);
            if (ds >= 0)
                cur->setSpacing(MulDiv(ds, to, 100));
            for (int k = 0; k < cur->count(); ++k)
                if (QLayout* child = cur->itemAt(k)->layout())
                    layouts.push_back(child);
        }
    }
}

void ScaleTree(QWidget* root, int from, int to)
{
    ScaleWidget(root, to, root->isWindow());
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* c : children) {
        if (c->isWindow())
            continue;  // owned pop-ups and dialogs are scaled on their own
        ScaleWidget(c, to, false);
        if (auto* h = qobject_cast<QHeaderView*>(c)) {
            if (h->orientation() == Qt::Horizontal) {
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i))
                        h->resizeSection(i, MulDiv(h->sectionSize(i), to, from));
            }
        }
    }
}

}  // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    // Rounded to nearest, as the Windows routine does.
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}

int ScaleIndex(int scale)
{
    for (int i = 0; i < 3; ++i)
        if (kWindowScales[i] == scale)
            return i;
    return -1;
}

bool IsWindowScale(int scale) { return ScaleIndex(scale) >= 0; }
int NormalizeWindowScale(int scale) { return IsWindowScale(scale) ? scale : 100; }
QString ScaleCaption(int scale) { return QString::number(scale) + u'%'; }

QStringList ScaleItems()
{
    QStringList l;
    for (int s : kWindowScales)
        l << ScaleCaption(s);
    return l;
}

void FillScaleItems(QComboBox* combo)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(ScaleItems());
}

int CurrentWindowScale() { return S().current; }

int ScaleForResolution(int width, int height)
{
    if (width > 2399 && height > 1349)
        return 150;
    if (width < 1800 || height < 1050)
        return 100;
    return 125;
}

int DefaultWindowScaleFor(int width, int height, int ppi)
{
    if (ppi < 1)
        ppi = 96;
    return ScaleForResolution(MulDiv(width, 96, ppi), MulDiv(height, 96, ppi));
}

int DefaultWindowScale()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 100;
    // Qt reports logical pixels already; bring them back to device pixels and
    // the device's pixels per inch.
    const qreal dpr = screen->devicePixelRatio();
    const QSize size = screen->geometry().size() * dpr;
    const int ppi = qRound(screen->logicalDotsPerInch() * dpr);
    return DefaultWindowScaleFor(size.width(), size.height(), ppi);
}

bool HasScaleSetting()
{
    auto st = Platform::UserSettings();
    return st->contains(kScaleKey);
}

int ReadScaleSetting()
{
    auto st = Platform::UserSettings();
    bool ok = false;
    const int v = st->value(kScaleKey).toInt(&ok);
    return ok ? NormalizeWindowScale(v) : 100;
}

void WriteScaleSetting(int scale)
{
    auto st = Platform::UserSettings();
    st->setValue(kScaleKey, scale);
    st->sync();
    CheckUserSettingsSaved(*st);
}

void InstallScaleHook()
{
    if (!S().loaded) {
        S().loaded = true;
        S().current = HasScaleSetting() ? ReadScaleSetting() : DefaultWindowScale();
    }
    if (S().hook || !qApp)
        return;
    S().hook = new TScaleHook(qApp);
    qApp->installEventFilter(S().hook);
}

bool ScaleHookInstalled() { return S().hook != nullptr; }

void ResetScaleForTests()
{
    S().loaded = false;
    S().current = 100;
}

bool IsScalableForm(const QWidget* form)
{
    if (!form || !form->isWindow())
        return false;
    const Qt::WindowType type = form->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)
        return false;
    if (form->property("_appNoScale").toBool())
        return false;
    return true;
}

bool HasScaleMarker(const QWidget* form)
{
    return form && form->property(kPercentProp).isValid();
}

int FormWindowScale(const QObject* component)
{
    const QObject* o = component;
    if (o && o->isWidgetType())
        o = static_cast<const QWidget*>(o)->window();
    if (!o)
        return 100;
    const QVariant v = o->property(kPercentProp);
    return v.isValid() ? v.toInt() : 100;
}

int ScaledValue(const QWidget* widget, int designValue)
{
    return MulDiv(designValue, FormWindowScale(widget), 100);
}

void ScaleForm(QWidget* form)
{
    if (!form)
        return;
    if (!HasScaleMarker(form))
        form->setProperty(kPercentProp, 100);
    const int old = form->property(kPercentProp).toInt();
    const int cur = S().current;
    if (old == cur)
        return;
    const bool visibleNormal = form->isVisible() && !form->isMaximized() && !form->isMinimized()
                               && !form->isFullScreen();
    const QPoint centre = form->frameGeometry().center();
    const bool maximized = form->isMaximized();
    ScaleTree(form, old, cur);
    if (!maximized) {
        const QSize s = form->size();
        form->resize(MulDiv(s.width(), cur, old), MulDiv(s.height(), cur, old));
    }
    form->setProperty(kPercentProp, cur);
    if (visibleNormal) {
        QScreen* screen = form->screen();
        if (screen) {
            const QRect wa = screen->availableGeometry();
            const QSize fs = form->frameGeometry().size();
            const int left = std::max(wa.left(), std::min(centre.x() - fs.width() / 2, wa.right() + 1 - fs.width()));
            const int top = std::max(wa.top(), std::min(centre.y() - fs.height() / 2, wa.bottom() + 1 - fs.height()));
            form->move(left, top);
        }
    }
}

void ScaleNewWidgets(QWidget* widget)
{
    if (!widget)
        return;
    const int to = FormWindowScale(widget);
    if (to == 100)
        return;
    ScaleWidget(widget, to, false);
    for (QWidget* c : widget->findChildren<QWidget*>())
        if (!c->isWindow())
            ScaleWidget(c, to, false);
}

void SetWindowScale(int scale, bool save)
{
    S().loaded = true;
    S().current = NormalizeWindowScale(scale);
    const auto forms = QApplication::topLevelWidgets();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        QWidget* f = *it;
        if (!HasScaleMarker(f))
            continue;
        ScaleForm(f);
        if (S().scaledProc && f->isVisible())
            S().scaledProc(f);
    }
    if (save) {
        WriteScaleSetting(S().current);
        if (S().saveProc)
            S().saveProc(S().current);
    }
    S().listeners.Notify();
}

void AddScaleListener(QObject* owner, std::function<void()> handler)
{
    S().listeners.Add(owner, std::move(handler));
}

void RemoveScaleListener(QObject* owner)
{
    S().listeners.Remove(owner);
}

TScaleSaveProc& ScaleSaveProc() { return S().saveProc; }
TFormProc& FormShowingProc() { return S().showingProc; }
TFormProc& FormScaledProc() { return S().scaledProc; }
