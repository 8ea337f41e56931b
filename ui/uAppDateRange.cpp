/*
 * Turns a named period or two edited dates into a date range, and keeps the preset combo and the
 * two date fields in step. The fields hold the actual range: Range reads them, while the preset
 * only says how they were filled. Setters and user edits change the controls while FUpdating is
 * raised, then call Changed once it has dropped, so OnChange runs once per change and sees a
 * finished state. Periods are counted from FToday, which is fixed at construction.
 */
#include "ui/uAppDateRange.h"

#include "ui/uAppKeyboard.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "ui/uAppEditors.h"
#include "ui/uAppLayout.h"

#include <QComboBox>

namespace {
// Raises the counter for the length of a scope, also when the scope is left by an exception. A
// counter rather than a flag lets scopes nest: SetPreset called from the constructor goes from 1
// to 2 and back to 1, so it stays silent.
struct Muted {
    int& counter;
    explicit Muted(int& c) : counter(c) { ++counter; }
    ~Muted() { --counter; }
};

// Integer division drops the month to the first of its quarter: August gives (7 / 3) * 3 + 1 = 7,
// so 1 July.
QDate QuarterStart(const QDate& d) { return QDate(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1); }
}  // namespace

QString DateRangePresetCaption(TAppDateRangePreset preset)
{
    switch (preset) {
    case TAppDateRangePreset::drpAll: return QStringLiteral("Wszystkie daty");
    case TAppDateRangePreset::drpThisMonth: return QStringLiteral("Bieżący miesiąc");
    case TAppDateRangePreset::drpLastMonth: return QStringLiteral("Poprzedni miesiąc");
    case TAppDateRangePreset::drpThisQuarter: return QStringLiteral("Bieżący kwartał");
    case TAppDateRangePreset::drpLastQuarter: return QStringLiteral("Poprzedni kwartał");
    case TAppDateRangePreset::drpThisYear: return QStringLiteral("Bieżący rok");
    case TAppDateRangePreset::drpLastYear: return QStringLiteral("Poprzedni rok");
    case TAppDateRangePreset::drpCustom: return QStringLiteral("Inny zakres");
    }
    // Reached only by a number outside the enum, since each named preset returns above.
    throw ERangeError(QStringLiteral("Nieznany okres filtru dat (%1).").arg(int(preset)));
}

// Both ends of a range are inclusive. Month and quarter ends are found as the day before the next
// period starts, so month lengths and leap years need no table.
TAppDateRange TAppDateRange::ForPreset(TAppDateRangePreset preset, const QDate& today)
{
    const QDate t = today;
    switch (preset) {
    case TAppDateRangePreset::drpThisMonth: {
        const QDate f(t.year(), t.month(), 1);
        return Make(f, f.addMonths(1).addDays(-1));
    }
    case TAppDateRangePreset::drpLastMonth: {
        // addMonths shortens the day when the target month is shorter: 31 March goes to the last
        // day of February, not back into March. Only the year and month are used afterwards.
        const QDate m = t.addMonths(-1);
        const QDate f(m.year(), m.month(), 1);
        return Make(f, f.addMonths(1).addDays(-1));
    }
    case TAppDateRangePreset::drpThisQuarter: {
        const QDate f = QuarterStart(t);
        return Make(f, f.addMonths(3).addDays(-1));
    }
    case TAppDateRangePreset::drpLastQuarter: {
        // Stepping from the start of the current quarter also crosses the year: 15 February 2024
        // gives 1 January 2024, hence 1 October to 31 December 2023.
        const QDate cur = QuarterStart(t);
        return Make(cur.addMonths(-3), cur.addDays(-1));
    }
    case TAppDateRangePreset::drpThisYear: return Make(QDate(t.year(), 1, 1), QDate(t.year(), 12, 31));
    case TAppDateRangePreset::drpLastYear: {
        const int y = t.addMonths(-12).year();
        return Make(QDate(y, 1, 1), QDate(y, 12, 31));
    }
    case TAppDateRangePreset::drpAll:
    case TAppDateRangePreset::drpCustom: break;
    }
    // Neither "all" nor "custom" has dates of its own, so both give the range open at both ends.
    return All();
}

bool TAppDateRange::Contains(const QDate& date) const
{
    if (IsAll())
        return true;
    // Once either end is set, a missing date cannot be placed in the range and is left out.
    if (!date.isValid())
        return false;
    if (DateFrom.isValid() && date < DateFrom)
        return false;
    if (DateTo.isValid() && date > DateTo)
        return false;
    return true;
}

QString TAppDateRange::Text() const
{
    if (IsAll())
        return QStringLiteral("wszystkie daty");
    if (DateTo.isNull())
        return QStringLiteral("od ") + FormatAppDate(DateFrom);
    if (DateFrom.isNull())
        return QStringLiteral("do ") + FormatAppDate(DateTo);
    return FormatAppDate(DateFrom) + QStringLiteral(" - ") + FormatAppDate(DateTo);
}

// ---------------------------------------------------------------------------

TAppDateRangeFilter::TAppDateRangeFilter(QObject* owner, TAppLayoutGroup* parent, const QString& caption,
                                         TAppDateRangePreset preset, const QStringList& dateKinds,
                                         const QDate& today)
    : QObject(owner)
{
    if (!parent)
        throw Exception(QStringLiteral("Filtr dat wymaga grupy układu okna."));
    setObjectName(QStringLiteral("AppDateRangeFilter"));
    FToday = today.isValid() ? today : QDate::currentDate();
    // Held until the constructor ends, so filling the controls and the closing SetPreset raise no
    // change.
    Muted m(FUpdating);
    auto place = [parent](QWidget* w, const QString& cap) {
        // A filter of a list: changing it loses no work of the clerk's.
        w->setProperty(kNotInputProperty, true);
        auto* item = new TAppLayoutItem(parent, w, cap, TAppAlignHorz::ahLeft, TAppAlignVert::avTop);
        parent->AddChild(item, TAppAlignHorz::ahLeft, TAppAlignVert::avTop);
    };
    // With one kind or none there is nothing to choose: FKind stays null and DateKind answers 0.
    if (dateKinds.size() > 1) {
        FKind = new QComboBox;
        FKind->setObjectName(QStringLiteral("cbDateKind"));
        FKind->addItems(dateKinds);
        FKind->setCurrentIndex(0);
        FKind->setFixedWidth(110);
        place(FKind, QStringLiteral("Data:"));
        connect(FKind, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    FPreset = new QComboBox;
    FPreset->setObjectName(QStringLiteral("cbPreset"));
    // The combo index is the enum value itself; Preset and SetPreset cast between them. The loop
    // needs drpCustom to stay the last enumerator.
    for (int p = 0; p <= int(TAppDateRangePreset::drpCustom); ++p)
        FPreset->addItem(DateRangePresetCaption(TAppDateRangePreset(p)));
    FPreset->setMaxVisibleItems(10);
    FPreset->setFixedWidth(140);
    place(FPreset, caption);
    FFrom = new TAppDateEdit;
    FFrom->setObjectName(QStringLiteral("edtDateFrom"));
    FFrom->setFixedWidth(110);
    place(FFrom, QStringLiteral("Od:"));
    FTo = new TAppDateEdit;
    FTo->setObjectName(QStringLiteral("edtDateTo"));
    FTo->setFixedWidth(110);
    place(FTo, QStringLiteral("Do:"));
    // activated comes only from a choice by the user, not from setCurrentIndex. Picking the custom
    // entry leaves the dates as they are, so it raises no change.
    connect(FPreset, &QComboBox::activated, this, [this](int index) {
        if (FUpdating)
            return;
        if (TAppDateRangePreset(index) != TAppDateRangePreset::drpCustom)
            SetPreset(TAppDateRangePreset(index));
    });
    connect(FFrom, &TAppDateEdit::DateEdited, this, [this] {
        if (!FUpdating)
            DatesEdited(true);
    });
    connect(FTo, &TAppDateEdit::DateEdited, this, [this] {
        if (!FUpdating)
            DatesEdited(false);
    });
    SetPreset(preset);
}

TAppLayoutGroup* TAppDateRangeFilter::AddPanel(TAppLayoutGroup* parent, int index)
{
    if (!parent)
        return nullptr;
    auto* g = new TAppLayoutGroup(parent, TAppLayoutDirection::ldHorizontal);
    g->SetFrameVisible(false);
    parent->AddChild(g, TAppAlignHorz::ahClient, TAppAlignVert::avTop, index);
    return g;
}

void TAppDateRangeFilter::Changed()
{
    if (FUpdating == 0 && OnChange)
        OnChange();
}

TAppDateRange TAppDateRangeFilter::Range() const { return TAppDateRange::Make(FFrom->Date(), FTo->Date()); }

void TAppDateRangeFilter::SetRange(const TAppDateRange& range)
{
    {
        Muted m(FUpdating);
        // A range with a set end is shown as custom even when its dates equal those of a preset;
        // no preset is searched for.
        FPreset->setCurrentIndex(int(range.IsAll() ? TAppDateRangePreset::drpAll : TAppDateRangePreset::drpCustom));
        FFrom->SetDate(range.DateFrom);
        FTo->SetDate(range.DateTo);
    }
    Changed();
}

TAppDateRangePreset TAppDateRangeFilter::Preset() const
{
    const int i = FPreset->currentIndex();
    return i < 0 ? TAppDateRangePreset::drpCustom : TAppDateRangePreset(i);
}

void TAppDateRangeFilter::SetPreset(TAppDateRangePreset preset)
{
    {
        Muted m(FUpdating);
        FPreset->setCurrentIndex(int(preset));
        // Custom keeps whatever dates the fields already hold; the other presets overwrite both.
        if (preset != TAppDateRangePreset::drpCustom) {
            const TAppDateRange r = TAppDateRange::ForPreset(preset, FToday);
            FFrom->SetDate(r.DateFrom);
            FTo->SetDate(r.DateTo);
        }
    }
    Changed();
}

int TAppDateRangeFilter::DateKind() const
{
    if (!FKind || FKind->currentIndex() < 0)
        return 0;
    return FKind->currentIndex();
}

void TAppDateRangeFilter::SetDateKind(int kind)
{
    // Setting the current kind again, or an index outside the list, is ignored without calling
    // OnChange.
    if (!FKind || kind == DateKind() || kind < 0 || kind >= FKind->count())
        return;
    {
        Muted m(FUpdating);
        FKind->setCurrentIndex(kind);
    }
    Changed();
}

void TAppDateRangeFilter::SetDateFrom(const QDate& date)
{
    {
        Muted m(FUpdating);
        FFrom->SetDate(date);
    }
    // Called after the muted block, so a date set by code is treated like a typed one: the preset
    // turns to custom and OnChange runs.
    DatesEdited(true);
}

void TAppDateRangeFilter::SetDateTo(const QDate& date)
{
    {
        Muted m(FUpdating);
        FTo->SetDate(date);
    }
    DatesEdited(false);
}

// Keeps the ends in order by moving the one not just edited. With 10 May typed as the start
// against an end of 3 May, the end becomes 10 May; with 3 May typed as the end, the start becomes
// 3 May. An open end is left open.
void TAppDateRangeFilter::DatesEdited(bool fromEdited)
{
    {
        Muted m(FUpdating);
        FPreset->setCurrentIndex(int(TAppDateRangePreset::drpCustom));
        const QDate f = FFrom->Date(), t = FTo->Date();
        if (f.isValid() && t.isValid() && f > t) {
            if (fromEdited)
                FTo->SetDate(f);
            else
                FFrom->SetDate(t);
        }
    }
    Changed();
}
