/*
 * Stores and restores window bounds and grid layouts in the user's settings. Bounds are saved as a
 * centre, a size at scale 100 and the raw pixels with their scale; LoadBounds reads them and lets
 * BoundsFor place them on the screen that now holds the centre. A grid view is turned into strings
 * by CaptureLayout and back by ApplyLayout, with SaveGrid and RestoreGrid moving them to and from
 * the store along with the DPI of the widths. Methods that change the store sync it and then have
 * the result checked.
 */
#include "ui/uAppFormState.h"

#include "platform/uSettingsStore.h"
#include "ui/uAppFileNotices.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppScale.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QWidget>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

// The empty rectangle matters to LoadBounds: BoundsFor refuses it, so bounds stored on a monitor
// that is gone are not used.
QRect WorkAreaAt(const QPoint& point)
{
    QScreen* s = QGuiApplication::screenAt(point);
    return s ? s->availableGeometry() : QRect();
}

QRect WorkAreaOf(const QWidget* widget)
{
    QScreen* s = nullptr;
    if (widget)
        s = QGuiApplication::screenAt(widget->frameGeometry().center());
    if (!s && widget)
        s = widget->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QString TAppFormState::FormClassName(const QWidget* form)
{
    if (!form)
        return QString();
    // Dereferencing makes typeid give the dynamic class of the form, not QWidget. If demangling
    // fails, the mangled name is used.
    const char* mangled = typeid(*form).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(mangled);
    // __cxa_demangle allocates with malloc, so the caller frees the result; free accepts the null
    // of a failed call.
    std::free(demangled);
    const int colon = name.lastIndexOf(QStringLiteral("::"));
    if (colon >= 0)
        name = name.mid(colon + 2);
    return name;
}

QString TAppFormState::ProgramName()
{
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Pelvo") : base;
}

void TAppFormState::SaveBounds(QWidget* form, const QString& subKey)
{
    if (!form)
        return;
    // The client rectangle of the normal (not maximised) window: frames are
    // the window manager's and not known before a window is shown.
    QRect r = form->geometry();
    if (form->isMaximized() || form->isFullScreen()) {
        // A maximised window saves the bounds it returns to; the maximised state has its own value
        // below.
        const QRect n = form->normalGeometry();
        if (n.isValid())
            r = n;
    }
    const int scale = FormWindowScale(form);
    auto st = Platform::UserSettings();
    st->beginGroup(subKey);
    // Centre as left + width / 2, so that reading it back gives the same left.
    st->setValue(QStringLiteral("SrodekX"), r.x() + r.width() / 2);
    st->setValue(QStringLiteral("SrodekY"), r.y() + r.height() / 2);
    // The size at scale 100 serves a later start at another scale (1200 at 150 is stored as 800);
    // the pixel values avoid rounding when the scale is the same.
    st->setValue(QStringLiteral("Szerokosc"), MulDiv(r.width(), 100, scale));
    st->setValue(QStringLiteral("Wysokosc"), MulDiv(r.height(), 100, scale));
    st->setValue(QStringLiteral("SzerokoscPx"), r.width());
    st->setValue(QStringLiteral("WysokoscPx"), r.height());
    st->setValue(QStringLiteral("Skala"), scale);
    st->setValue(QStringLiteral("Zmaksymalizowane"), form->isMaximized() ? 1 : 0);
    st->endGroup();
    st->sync();
    CheckUserSettingsSaved(*st);
}

bool TAppFormState::BoundsFor(const TStoredBounds& s, int current, const QRect& wa, QRect& rect)
{
    rect = QRect();
    // Sizes under 100 are refused as unusable, which also covers values that were left at 0.
    if (wa.isEmpty() || s.width < 100 || s.height < 100)
        return false;
    int w, h;
    if (s.scale == current && s.widthPx >= 100 && s.heightPx >= 100) {
        w = std::min(s.widthPx, wa.width());
        h = std::min(s.heightPx, wa.height());
    } else {
        w = std::min(MulDiv(s.width, current, 100), wa.width());
        h = std::min(MulDiv(s.height, current, 100), wa.height());
    }
    // Keeps the window inside the area: centre 1900 and width 800 on an area from 0 to 1919 give
    // 1500, cut to 1920 - 800 = 1120. The width was already capped to the area, so both edges fit.
    const int left = std::max(wa.left(), std::min(s.centreX - w / 2, wa.right() + 1 - w));
    const int top = std::max(wa.top(), std::min(s.centreY - h / 2, wa.bottom() + 1 - h));
    rect = QRect(left, top, w, h);
    return true;
}

bool TAppFormState::LoadBounds(QWidget* form, const QString& subKey, QRect& rect, bool& maximized)
{
    rect = QRect();
    maximized = false;
    auto st = Platform::UserSettings();
    st->beginGroup(subKey);
    if (!st->contains(QStringLiteral("Szerokosc")))
        return false;
    TStoredBounds s;
    bool ok = true, k = false;
    // k is the result of the last conversion and ok that of all of them together, so one
    // unreadable number rejects the whole entry.
    auto readInt = [&](const QString& key) {
        const int v = st->value(key).toInt(&k);
        ok = ok && k;
        return v;
    };
    s.centreX = readInt(QStringLiteral("SrodekX"));
    s.centreY = readInt(QStringLiteral("SrodekY"));
    s.width = readInt(QStringLiteral("Szerokosc"));
    s.height = readInt(QStringLiteral("Wysokosc"));
    if (!ok)
        return false;
    s.maximized = st->value(QStringLiteral("Zmaksymalizowane")).toInt() != 0;
    // Optional values: without them scale and pixels stay 0 and BoundsFor takes the size at scale
    // 100.
    if (st->contains(QStringLiteral("Skala")) && st->contains(QStringLiteral("SzerokoscPx"))
        && st->contains(QStringLiteral("WysokoscPx"))) {
        s.scale = st->value(QStringLiteral("Skala")).toInt();
        s.widthPx = st->value(QStringLiteral("SzerokoscPx")).toInt();
        s.heightPx = st->value(QStringLiteral("WysokoscPx")).toInt();
    }
    const QRect wa = WorkAreaAt(QPoint(s.centreX, s.centreY));
    if (!BoundsFor(s, FormWindowScale(form), wa, rect))
        return false;
    maximized = s.maximized;
    return true;
}

QString TAppFormState::GridKey(const QString& name) { return QStringLiteral("Listy1/") + name; }

int TAppFormState::GridViewDPI(TAppGridView* view)
{
    if (!view || !view->Grid())
        return 0;
    // 96 stands for scale 100, so scale 150 gives 144.
    return MulDiv(96, FormWindowScale(view->Grid()), 100);
}

bool TAppFormState::IsKnownGridDPI(TAppGridView* view, int dpi)
{
    if (!view || !view->Grid() || GridViewDPI(view) < 1)
        return true;
    // Undoes the current scale (144 at 150 gives back 96), then tries each offered scale on it; 1
    // either way allows for rounding.
    const int base = MulDiv(GridViewDPI(view), 100, FormWindowScale(view->Grid()));
    for (int s : kWindowScales)
        if (std::abs(dpi - MulDiv(base, s, 100)) <= 1)
            return true;
    return false;
}

QVariantMap TAppFormState::CaptureLayout(TAppGridView* view)
{
    QVariantMap m;
    if (!view || !view->Tree())
        return m;
    QHeaderView* h = view->Tree()->header();
    QStringList cols;
    // One entry reads logical index, position on screen, width, visible, as in "0,2,120,1". A
    // hidden section has width 0, which ApplyLayout does not apply.
    for (int c = 0; c < view->ColumnCount(); ++c)
        cols << QStringLiteral("%1,%2,%3,%4")
                    .arg(c)
                    .arg(h->visualIndex(c))
                    .arg(h->sectionSize(c))
                    .arg(h->isSectionHidden(c) ? 0 : 1);
    m.insert(QStringLiteral("Kolumny"), cols.join(u';'));
    m.insert(QStringLiteral("Sortowanie"),
             QStringLiteral("%1,%2").arg(view->SortColumn()).arg(view->SortOrder() == Qt::DescendingOrder ? 1 : 0));
    QStringList groups;
    for (int g : view->GroupColumns())
        groups << QString::number(g);
    m.insert(QStringLiteral("Grupowanie"), groups.join(u','));
    return m;
}

void TAppFormState::ApplyLayout(TAppGridView* view, const QVariantMap& layout, int sourceDpi)
{
    if (!view || !view->Tree())
        return;
    QHeaderView* h = view->Tree()->header();
    const int currentDpi = GridViewDPI(view);
    struct Col { int id, visual, width; bool visible; };
    QList<Col> cols;
    for (const QString& part : layout.value(QStringLiteral("Kolumny")).toString().split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(u',');
        if (f.size() != 4)
            continue;
        Col c{f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt() != 0};
        // Entries for columns the view does not have are dropped, as they would address sections
        // that do not exist.
        if (c.id < 0 || c.id >= view->ColumnCount())
            continue;
        cols << c;
    }
    view->BeginUpdate();
    // Placing columns from left to right means a later move does not shift those already placed.
    std::sort(cols.begin(), cols.end(), [](const Col& a, const Col& b) { return a.visual < b.visual; });
    int visual = 0;
    bool anyVisible = false;
    // If the stored flags would hide every offered column, they are ignored and the columns keep
    // their present visibility.
    for (const Col& c : cols)
        anyVisible = anyVisible || (c.visible && view->Column(c.id)->Offered);
    for (const Col& c : cols) {
        h->moveSection(h->visualIndex(c.id), std::min(visual++, h->count() - 1));
        if (view->Column(c.id)->Offered && anyVisible)
            h->setSectionHidden(c.id, !c.visible);
        int w = c.width;
        // A width of 100 saved at 96 becomes 150 at 144; an unknown DPI (0) leaves widths as
        // stored.
        if (sourceDpi > 0 && currentDpi > 0 && sourceDpi != currentDpi)
            w = MulDiv(w, currentDpi, sourceDpi);
        if (w > 0)
            h->resizeSection(c.id, w);
    }
    const QStringList sort = layout.value(QStringLiteral("Sortowanie")).toString().split(u',');
    if (sort.size() == 2)
        view->SetSort(sort[0].toInt(), sort[1].toInt() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    QList<int> groups;
    for (const QString& g : layout.value(QStringLiteral("Grupowanie")).toString().split(u',', Qt::SkipEmptyParts))
        groups << g.toInt();
    view->SetGroupColumns(groups);
    view->EndUpdate();
    if (view->Grid())
        view->Refresh();
}

void TAppFormState::SaveGrid(TAppGridView* view, const QString& prefix, const QString& name)
{
    if (!view)
        return;
    const QVariantMap layout = CaptureLayout(view);
    auto st = Platform::UserSettings();
    const QString key = prefix + u'/' + GridKey(name) + u'/' + name;
    // Removing the whole branch first keeps values of an older layout from mixing with the new
    // one.
    st->remove(prefix + u'/' + GridKey(name));
    st->beginGroup(key);
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        st->setValue(it.key(), it.value());
    st->setValue(QStringLiteral("SourceDPI"), GridViewDPI(view));
    st->endGroup();
    st->sync();
    CheckUserSettingsSaved(*st);
}

bool TAppFormState::RestoreGrid(TAppGridView* view, const QString& prefix, const QString& name)
{
    if (!view)
        return false;
    const QString path = prefix + u'/' + GridKey(name);
    QVariantMap layout;
    int sourceDpi = 0;
    {
        auto st = Platform::UserSettings();
        st->beginGroup(path);
        if (st->childGroups().isEmpty() && st->childKeys().isEmpty())
            return false;
        st->beginGroup(name);
        bool ok = false;
        sourceDpi = st->value(QStringLiteral("SourceDPI")).toInt(&ok);
        if (!ok)
            sourceDpi = 0;
        for (const QString& k : st->childKeys())
            layout.insert(k, st->value(k));
    }
    // A DPI that no offered scale produces gives the widths no usable meaning, so the entry is
    // deleted and the view stays as it is.
    if (sourceDpi >= 1 && !IsKnownGridDPI(view, sourceDpi)) {
        DeleteGridState(path);
        return false;
    }
    try {
        ApplyLayout(view, layout, sourceDpi);
    } catch (...) {
        return false;
    }
    return true;
}

void TAppFormState::DeleteGridState(const QString& path)
{
    auto st = Platform::UserSettings();
    st->remove(path);
    st->sync();
    CheckUserSettingsSaved(*st);
}
