#pragma once
// A period filter for list windows: ready-made periods (this month, last
// quarter…) or two dates typed by the user; an open end is a null date.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class TAppDateEdit;
class TAppLayoutGroup;

enum class TAppDateRangePreset {
    drpAll, drpThisMonth, drpLastMonth, drpThisQuarter, drpLastQuarter, drpThisYear, drpLastYear, drpCustom
};

QString DateRangePresetCaption(TAppDateRangePreset preset);

struct TAppDateRange {
    QDate DateFrom;  // null: open
    QDate DateTo;    // null: open

    static TAppDateRange All() { return {}; }
    static TAppDateRange Make(const QDate& from, const QDate& to) { return {from, to}; }
    static TAppDateRange ForPreset(TAppDateRangePreset preset, const QDate& today);
    bool IsAll() const { return DateFrom.isNull() && DateTo.isNull(); }
    // Every date for an all-dates range; a null date only then.
    bool Contains(const QDate& date) const;
    QString Text() const;
    bool operator==(const TAppDateRange&) const = default;
};

class TAppDateRangeFilter : public QObject {
    Q_OBJECT
public:
    // Raises Exception when no layout group is given. A null today means the
    // current date; dateKinds with more than one text give a kind combo.
    TAppDateRangeFilter(QObject* owner, TAppLayoutGroup* parent, const QString& caption, TAppDateRangePreset preset,
                        const QStringList& dateKinds, const QDate& today = QDate());
    // A horizontal row without caption or frame for a filter (and search box).
    static TAppLayoutGroup* AddPanel(TAppLayoutGroup* parent, int index = -1);

    TAppDateRange Range() const;
    TAppDateRange GetRange() const { return Range(); }
    void SetRange(const TAppDateRange& range);
    TAppDateRangePreset Preset() const;
    void SetPreset(TAppDateRangePreset preset);
    int DateKind() const;
    void SetDateKind(int kind);
    QDate Today() const { return FToday; }
    void SetDateFrom(const QDate& date);
    void SetDateTo(const QDate& date);

    QComboBox* KindCombo() const { return FKind; }
    QComboBox* PresetCombo() const { return FPreset; }
    TAppDateEdit* FromEdit() const { return FFrom; }
    TAppDateEdit* ToEdit() const { return FTo; }

    std::function<void()> OnChange;

private:
    void Changed();
    void DatesEdited(bool fromEdited);
    QComboBox* FKind = nullptr;
    QComboBox* FPreset = nullptr;
    TAppDateEdit* FFrom = nullptr;
    TAppDateEdit* FTo = nullptr;
    QDate FToday;
    int FUpdating = 0;
};
