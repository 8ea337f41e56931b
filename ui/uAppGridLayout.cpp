/*
 * Remembers the user's column layout of each list and lets the user hide, show, fit and reset
 * columns from the header menu. When a window is shown, each grid with columns gets an entry that
 * captures the present layout as the default before the stored one is applied; later saves go
 * through the same entry. The entry's name carries a hash of the captions and the visible order,
 * so a changed design looks for its layout under another name. A view whose columns no longer
 * match the capture is neither saved nor reset.
 */
#include "ui/uAppGridLayout.h"

#include "ui/uAppFormState.h"
#include "ui/uAppGridGrouping.h"
#include "ui/uAppWarnings.h"

#include <QHeaderView>
#include <QMenu>
#include <QWidget>

namespace {
// k has to stay between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers
// use 4 to 25.
inline quint32 Rot(quint32 x, int k) { return (x << k) | (x >> (32 - k)); }

// Unsigned arithmetic wraps at 32 bits, and each step uses the results of the one before. Neither
// the order nor the rotation counts may change, because stored layouts are found by this hash.
inline void Mix(quint32& a, quint32& b, quint32& c)
{
    a -= c; a ^= Rot(c, 4);  c += b;
    b -= a; b ^= Rot(a, 6);  a += c;
    c -= b; c ^= Rot(b, 8);  b += a;
    a -= c; a ^= Rot(c, 16); c += b;
    b -= a; b ^= Rot(a, 19); a += c;
    c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(quint32& a, quint32& b, quint32& c)
{
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
}
}  // namespace

// Hashes blocks of 12 bytes and then the rest, reading byte by byte so that the result does not
// depend on the machine's byte order. Empty input returns the start value without the final
// mixing.
quint32 HashLittle(const void* key, size_t length, quint32 initval)
{
    quint32 a, b, c;
    a = b = c = 0xdeadbeefu + quint32(length) + initval;
    const auto* k = static_cast<const quint8*>(key);
    // Strictly greater, so a last full block is left for the switch and Final: 24 bytes take one
    // pass here and leave 12, and 12 bytes take none.
    while (length > 12) {
        a += k[0] + (quint32(k[1]) << 8) + (quint32(k[2]) << 16) + (quint32(k[3]) << 24);
        b += k[4] + (quint32(k[5]) << 8) + (quint32(k[6]) << 16) + (quint32(k[7]) << 24);
        c += k[8] + (quint32(k[9]) << 8) + (quint32(k[10]) << 16) + (quint32(k[11]) << 24);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // The cases fall through to the lower ones: with 5 bytes left, k[4] goes into b and k[3] to
    // k[0] go into a.
    switch (length) {
    case 12: c += quint32(k[11]) << 24; [[fallthrough]];
    case 11: c += quint32(k[10]) << 16; [[fallthrough]];
    case 10: c += quint32(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += quint32(k[7]) << 24; [[fallthrough]];
    case 7: b += quint32(k[6]) << 16; [[fallthrough]];
    case 6: b += quint32(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += quint32(k[3]) << 24; [[fallthrough]];
    case 3: a += quint32(k[2]) << 16; [[fallthrough]];
    case 2: a += quint32(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    case 0: return c;
    }
    Final(a, b, c);
    return c;
}

QString DesignSignature(const QString& columnsText, const QString& visibleText)
{
    const QString text = columnsText + u'#' + visibleText;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Low byte first on every platform: ł (U+0142) gives the bytes 42 01.
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    const quint32 h = HashLittle(bytes.constData(), size_t(bytes.size()), 0);
    return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0')).toUpper();
}

// Gives, for two columns, "2|Nazwa|Cena". The order is that of the column numbers, so moving or
// hiding columns leaves the text alone, while a new caption or another column changes it.
QString ColumnsText(TAppGridView* view)
{
    if (!view)
        return QString();
    QString s = QString::number(view->ColumnCount());
    for (int c = 0; c < view->ColumnCount(); ++c)
        s += u'|' + view->Column(c)->Caption;
    return s;
}

// Lists column numbers in display order: with three columns, the second hidden and the third moved
// to the front, the text is "|2|0".
QString VisibleColumnsText(TAppGridView* view)
{
    QString s;
    if (!view || !view->Tree())
        return s;
    QHeaderView* h = view->Tree()->header();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l))
            s += u'|' + QString::number(l);
    }
    return s;
}

int VisibleColumnCount(TAppGridView* view)
{
    if (!view)
        return 0;
    int n = 0;
    for (int c = 0; c < view->ColumnCount(); ++c)
        if (view->IsColumnVisible(c) && view->Column(c)->Offered)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------

TAppGridLayoutEntry::TAppGridLayoutEntry(TAppGrid* grid) : QObject(grid), View(grid->View())
{
    // LayoutEntryOf finds the entry by this name among the grid's direct children; the grid owns
    // it.
    setObjectName(QStringLiteral("AppGridLayoutEntry"));
}

// Must run before a stored layout is applied, because it takes what the view shows at that moment
// as Default and builds the name from it.
void TAppGridLayoutEntry::Capture(const QString& baseName)
{
    Columns = ColumnsText(View);
    Offered.clear();
    QHeaderView* h = View->Tree()->header();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l))
            Offered << l;
    }
    Name = baseName + u'_' + DesignSignature(Columns, VisibleColumnsText(View));
    Default = TAppFormState::CaptureLayout(View);
    // Kept with the layout so that Reset can hand ApplyLayout the DPI it was captured at.
    Default.insert(QStringLiteral("SourceDPI"), TAppFormState::GridViewDPI(View));
}

bool TAppGridLayoutEntry::SaveAllowed() const { return View && ColumnsText(View) == Columns; }

void TAppGridLayoutEntry::Save()
{
    if (SaveAllowed() && !Key.isEmpty())
        TAppFormState::SaveGrid(View, Key, Name);
}

namespace {
// A list whose layout cannot be stored still closes; the next showing brings
// the last stored layout (or the designed one) back.
void SaveEntryLogged(TAppGridLayoutEntry* entry)
{
    if (!entry)
        return;
    try {
        entry->Save();
    } catch (...) {
        LogCaughtWarning(QStringLiteral("Listy: nie zapisano układu listy %1 (%2)").arg(entry->Name, entry->Key));
    }
}
}  // namespace

TAppGridLayoutEntry* LayoutEntryOf(TAppGridView* view)
{
    if (!view || !view->Grid())
        return nullptr;
    return view->Grid()->findChild<TAppGridLayoutEntry*>(QStringLiteral("AppGridLayoutEntry"),
                                                        Qt::FindDirectChildrenOnly);
}

void RestoreGridLayouts(QWidget* form)
{
    if (!form)
        return;
    const QList<TAppGrid*> grids = form->findChildren<TAppGrid*>();
    int position = 0;
    for (TAppGrid* grid : grids) {
        TAppGridView* view = grid->View();
        // Counted before any grid is skipped, so an unnamed third grid is "Lista3" even when the
        // first two have no columns.
        const int i = position++;
        TAppGridHeaderMenu::Attach(view);
        if (view->ColumnCount() == 0)
            continue;
        TAppGridLayoutEntry* entry = LayoutEntryOf(view);
        if (entry && ColumnsText(view) != entry->Columns)
            continue;  // its columns were rebuilt since
        if (!entry) {
            entry = new TAppGridLayoutEntry(grid);
            grid->BeforeDestroy = [](TAppGrid* g) { SaveEntryLogged(LayoutEntryOf(g->View())); };
        }
        entry->Key = QStringLiteral("Listy/") + TAppFormState::ProgramName() + u'/'
                     + TAppFormState::FormClassName(form);
        const QString base = view->objectName().isEmpty() ? QStringLiteral("Lista%1").arg(i + 1) : view->objectName();
        entry->Capture(base);
        TAppFormState::RestoreGrid(view, entry->Key, entry->Name);
        RebuildGridSummaries(view);
    }
}

// Grids without an entry are passed over, and a failed save does not keep the others from being
// stored.
void SaveGridLayouts(QWidget* form)
{
    if (!form)
        return;
    for (TAppGrid* grid : form->findChildren<TAppGrid*>())
        SaveEntryLogged(LayoutEntryOf(grid->View()));
}

// Both ways of hiding a column from the menu end here, so the rule that one offered column stays
// visible holds even if the menu's enabled states are out of date.
bool SetColumnVisible(TAppGridView* view, int number, bool visible)
{
    if (!view)
        return false;
    TAppGridColumn* c = view->Column(number);
    if (!c || !c->Offered || view->IsColumnVisible(number) == visible)
        return false;
    if (!visible && VisibleColumnCount(view) <= 1)
        return false;
    view->SetColumnVisibleRaw(number, visible);
    return true;
}

// ---------------------------------------------------------------------------

namespace {
const char* const kHeaderMenuProp = "_appHeaderMenu";
// A single ampersand in menu text marks a shortcut letter; doubled, "A&B" shows as written.
QString MenuText(QString s) { return s.replace(u'&', QStringLiteral("&&")); }
}  // namespace

bool TAppGridHeaderMenu::IsAttached(TAppGridView* view)
{
    return view && view->property(kHeaderMenuProp).toBool();
}

void TAppGridHeaderMenu::Attach(TAppGridView* view)
{
    if (!view || !view->Tree() || IsAttached(view))
        return;
    view->setProperty(kHeaderMenuProp, true);
    QHeaderView* h = view->Tree()->header();
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(h, &QHeaderView::customContextMenuRequested, view, [view, h](const QPoint& pos) {
        const int section = h->logicalIndexAt(pos);
        if (section < 0)
            return;
        QMenu* menu = Build(view, section, h);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(h->viewport()->mapToGlobal(pos));
    });
}

QMenu* TAppGridHeaderMenu::Build(TAppGridView* view, int number, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("gridHeaderMenu"));
    TAppGridColumn* col = view ? view->Column(number) : nullptr;
    if (!col)
        return menu;
    QAction* hide = menu->addAction(MenuText(QStringLiteral("Ukryj kolumnę „%1”").arg(col->Caption)));
    hide->setObjectName(QStringLiteral("actHideColumn"));
    hide->setEnabled(view->IsColumnVisible(number) && col->Offered && VisibleColumnCount(view) > 1);
    QObject::connect(hide, &QAction::triggered, view, [view, number] { SetColumnVisible(view, number, false); });

    QMenu* columns = menu->addMenu(QStringLiteral("Kolumny"));
    columns->setObjectName(QStringLiteral("menuColumns"));
    TAppGridLayoutEntry* entry = LayoutEntryOf(view);
    const int visibleCount = VisibleColumnCount(view);
    for (int c = 0; c < view->ColumnCount(); ++c) {
        TAppGridColumn* other = view->Column(c);
        if (!other->Offered)
            continue;
        const bool visible = view->IsColumnVisible(c);
        // A hidden column is listed only if it was visible when the entry was captured; one
        // already hidden then stays out. Without an entry, every offered column is listed.
        if (!(visible || !entry || entry->Offered.contains(c)))
            continue;
        QAction* a = columns->addAction(MenuText(other->Caption));
        a->setCheckable(true);
        a->setChecked(visible);
        a->setEnabled(!visible || visibleCount > 1);
        a->setData(c);
        QObject::connect(a, &QAction::triggered, view, [view, c](bool checked) { SetColumnVisible(view, c, checked); });
    }
    columns->setEnabled(!columns->actions().isEmpty());
    menu->addSeparator();
    QAction* fit = menu->addAction(QStringLiteral("Dopasuj szerokość kolumn"));
    fit->setObjectName(QStringLiteral("actBestFit"));
    QObject::connect(fit, &QAction::triggered, view, [view] { view->BestFitColumns(); });
    QAction* reset = menu->addAction(QStringLiteral("Przywróć układ domyślny"));
    reset->setObjectName(QStringLiteral("actResetLayout"));
    reset->setEnabled(entry != nullptr);
    QObject::connect(reset, &QAction::triggered, view, [view] { TAppGridLayout::Reset(view); });
    return menu;
}

bool TAppGridLayout::Reset(TAppGridView* view)
{
    TAppGridLayoutEntry* entry = LayoutEntryOf(view);
    if (!entry || entry->Columns != ColumnsText(view))
        return false;
    TAppFormState::ApplyLayout(view, entry->Default, entry->Default.value(QStringLiteral("SourceDPI")).toInt());
    RebuildGridSummaries(view);
    // The entry itself stays, so the next save stores whatever layout the view has by then.
    TAppFormState::DeleteGridState(entry->Key + u'/' + TAppFormState::GridKey(entry->Name));
    return true;
}
