// The schedule-day and work-record-day dialogs and the parsers of the time
// they take.
#include "payroll/windows/uWorkSchedulesForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <memory>

// Reads a time of day into minutes since midnight: "7" gives 420, and both "7:30" and "7.30" give
// 450. The result is cleared first, so a failed call leaves 0, which is also midnight; callers
// have to look at the returned flag and not at the number.
bool TryParseClockTime(const QString& text, int& minute)
{
    minute = 0;
    // Minutes may be left out, but when given they need exactly two digits after a colon or point,
    // so "7:5", "7:" and "730" are refused and not guessed at.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})(?:[:.](\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const int hours = m.captured(1).toInt();
    const int minutes = m.capturedLength(2) > 0 ? m.captured(2).toInt() : 0;
    // The result stays within 0..1439. "24:00" is refused here, so a start at midnight has to be
    // typed as "0:00".
    if (hours > 23 || minutes > 59)
        return false;
    minute = hours * 60 + minutes;
    return true;
}

// Reads a length of time into minutes, 0..1440. A text shaped like "7:30" is read as hours and
// minutes; anything else has to be a decimal number of hours. As with the clock parser, the result
// is 0 after a failure.
bool TryParseHours(const QString& text, int& minutes)
{
    minutes = 0;
    const QString trimmed = text.trimmed();
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = clock.match(trimmed);
    if (m.hasMatch()) {
        const int total = m.captured(1).toInt() * 60 + m.captured(2).toInt();
        // A text with a colon is decided here and does not fall through to the decimal reading.
        // "24:00" gives 1440 and passes, "24:01" is over the day, and "7:75" fails on its minutes
        // although its total would fit.
        if (m.captured(2).toInt() > 59 || total > 1440)
            return false;
        minutes = total;
        return true;
    }
    // Either separator is taken as decimal, whatever the user's settings say;
    // so "7.30" is seven and three tenths of an hour, unlike a start of work.
    const QLocale locale;
    QString number = trimmed;
    // Points become commas first and then commas become the locale's own sign, so both spellings
    // end up the same: "7.5" and "7,5" each reach the conversion in the one form it reads as a
    // decimal.
    number.replace(u'.', u',');
    number.replace(u',', locale.decimalPoint());
    bool ok = false;
    const double hours = locale.toDouble(number, &ok);
    // The negated range also turns away a NaN, for which both comparisons are false. Zero passes;
    // whether it makes sense is left to the caller.
    if (!ok || !(hours >= 0 && hours <= 24))
        return false;
    // Rounding brings back minutes that two decimals cannot hold exactly: 440 minutes are shown as
    // 7.33, and 7.33 * 60 = 439.8 becomes 440 again, where a plain cast would lose a minute each
    // time a dialog is saved.
    minutes = int(std::nearbyint(hours * 60));
    return true;
}

// Counterpart of TryParseHours for filling an edit field: 720 gives "12", 450 gives "7.5" with the
// locale's sign, 440 gives "7.33". Two decimals are off by at most 0.3 of a minute, so parsing the
// text returns the same whole minute.
QString HoursEditText(int minutes)
{
    QString text = QString::number(minutes / 60.0, 'f', 2);
    // The text has two decimals at this point, so the stripping stops at the decimal point and
    // cannot eat zeros of the whole part: "10.00" becomes "10." and then "10".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

QString FullDayName(const QDate& date)
{
    static const char16_t* const names[] = {u"poniedziałek", u"wtorek", u"środa", u"czwartek",
                                            u"piątek", u"sobota", u"niedziela"};
    // Qt counts weekdays from Monday = 1 to Sunday = 7, hence the minus one. For an invalid date
    // it returns 0, which would index before the table, so validity is tested first.
    return date.isValid() ? QString::fromUtf16(names[date.dayOfWeek() - 1]) : QString();
}

namespace {

QString DaySubtitle(const QDate& date) { return QStringLiteral("%1, %2").arg(DateText(date), FullDayName(date)); }

}  // namespace

// --- Schedule day --------------------------------------------------------

TfrmScheduleDay::TfrmScheduleDay(QWidget* owner, const TScheduleDay& day)
    : TAppCodeForm(owner, QStringLiteral("Dzień harmonogramu"), DaySubtitle(day.Date))
{
    setObjectName(QStringLiteral("frmScheduleDay"));
    FDay = day;
    resize(560, 300);
    QStringList kinds;
    // The order has to follow the enum values: the constructor selects the item by the number of
    // the kind, ReadDay casts the index back, and KindChanged takes index 0 for work.
    for (TScheduleDayKind kind : {sdkWork, sdkFree, sdkSundayHoliday, sdkCompensation})
        kinds << TScheduleDayKindHelper::Symbol(kind) + QStringLiteral(" - ") + TScheduleDayKindHelper::Caption(kind);
    FKind = AddCombo(FBody, QStringLiteral("Rodzaj dnia:"), kinds, 0);
    TAppLayoutGroup* times = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FStart = AddText(times, QStringLiteral("Początek pracy (gg:mm):"), 5, 80);
    FDuration = AddText(times, QStringLiteral("Czas pracy (godz., np. 12 albo 7:30):"), 5, 80);
    FNotes = AddText(FBody, QStringLiteral("Uwagi:"), 200);
    AddLabel(FBody,
             QStringLiteral("Zmiana nocna należy do dnia, w którym się zaczyna (np. 19:00 przez 12 godz. - do 7:00 "
                            "następnego dnia). Dzień wolny: W5 - z tytułu przeciętnie pięciodniowego tygodnia pracy, "
                            "WN - niedziela lub święto, WS - w zamian za pracę w niedzielę lub święto."),
             true);
    // No result code is given here: SaveDay closes the dialog itself once the fields have parsed,
    // so wrong input keeps it open.
    QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveDay(); });
    save->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FKind->setCurrentIndex(int(day.Kind));
    // Other kinds leave both time fields unfilled, so a free day does not show a start at midnight
    // and zero hours as if they had been planned.
    if (day.Kind == sdkWork) {
        FStart->setText(TimeOfDayText(day.StartMinute));
        FDuration->setText(HoursEditText(day.Minutes));
    }
    FNotes->setText(day.Notes);
    // Called by hand because the signal is connected only afterwards, and selecting the index that
    // is already current would not emit it anyway.
    KindChanged();
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
}

// Switches the time fields off for days without work but keeps their text, so going back to work
// brings the typed times back. ReadDay ignores that text for the other kinds.
void TfrmScheduleDay::KindChanged()
{
    const bool work = FKind->currentIndex() == 0;
    SetControlEnabled(FStart, work);
    SetControlEnabled(FDuration, work);
}

// Starts from the day the dialog was opened with, so that fields it does not edit, such as the
// date, are carried over. The argument is already partly overwritten when false is returned; use
// it only after true.
bool TfrmScheduleDay::ReadDay(TScheduleDay& day)
{
    day = FDay;
    const int index = FKind->currentIndex();
    day.Kind = index >= 0 ? TScheduleDayKind(index) : sdkFree;
    day.Notes = FNotes->text().trimmed();
    // Cleared before the kind is looked at, so a day changed from work to free does not keep its
    // old shift.
    day.StartMinute = 0;
    day.Minutes = 0;
    if (day.Kind != sdkWork)
        return true;
    int start = 0, minutes = 0;
    if (!TryParseClockTime(FStart->text(), start)) {
        SetStatus(QStringLiteral("Podaj początek pracy jako gg:mm (np. 7:00)."), true);
        return false;
    }
    // Zero hours parse correctly but are refused for a work day; a day without work has to be
    // entered as one of the free kinds.
    if (!TryParseHours(FDuration->text(), minutes) || minutes <= 0) {
        SetStatus(QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30), najwyżej 24."), true);
        return false;
    }
    day.StartMinute = start;
    day.Minutes = minutes;
    return true;
}

bool TfrmScheduleDay::SaveDay()
{
    TScheduleDay day;
    if (!ReadDay(day))
        return false;
    FDay = day;
    done(mrOk);
    return true;
}

// Changes the caller's day only when the dialog was saved; after a cancel it is as it was. The
// dialog has no parent and belongs to the pointer here, so the result is copied out before it
// goes.
bool TfrmScheduleDay::Execute(TScheduleDay& day)
{
    auto dialog = std::make_unique<TfrmScheduleDay>(nullptr, day);
    if (dialog->exec() != mrOk)
        return false;
    day = dialog->Day();
    return true;
}

// --- Work record day -----------------------------------------------------

TfrmWorkRecordDay::TfrmWorkRecordDay(QWidget* owner, const TWorkRecordDay& record, const TScheduleDay& scheduled,
                                     bool hasRecord)
    : TAppCodeForm(owner, QStringLiteral("Czas pracy w dniu"), DaySubtitle(record.Date))
{
    setObjectName(QStringLiteral("frmWorkRecordDay"));
    FRecord = record;
    resize(560, 300);
    AddLabel(FBody, QStringLiteral("Harmonogram: ") + ScheduleDayText(scheduled), true);
    TAppLayoutGroup* times = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FStart = AddText(times, QStringLiteral("Początek pracy (gg:mm):"), 5, 80);
    FDuration = AddText(times, QStringLiteral("Przepracowano (godz.; 0 - bez pracy):"), 5, 80);
    FNotes = AddText(FBody, QStringLiteral("Uwagi (np. polecenie pracy w godzinach nadliczbowych):"), 200);
    AddLabel(FBody,
             QStringLiteral("Wpisz rzeczywisty czas pracy, gdy różni się od harmonogramu (praca dłużej, krócej, w dniu "
                            "wolnym). Nadgodziny i godziny nocne wylicza karta ewidencji; nieobecności - w oknie "
                            "„Nieobecności”."),
             true);
    QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveRecord(); });
    save->setDefault(true);
    if (hasRecord)
        FFollowSchedule =
            AddFooterButton(QStringLiteral("Według harmonogramu"), TAppIcon::aiDelete, [this] { FollowSchedule(); });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // A stored record wins over the plan; without one the fields start from the planned shift, so
    // a day that differs by an hour needs one correction and not a full entry.
    const int start = hasRecord ? record.StartMinute : scheduled.StartMinute;
    const int minutes = hasRecord ? record.Minutes : scheduled.Minutes;
    // Work on a free day most often starts in the morning.
    FStart->setText(start == 0 && scheduled.Kind != sdkWork && !hasRecord ? QStringLiteral("7:00")
                                                                           : TimeOfDayText(start));
    FDuration->setText(HoursEditText(minutes));
    FNotes->setText(record.Notes);
}

// Unlike ReadDay this accepts zero hours, which record that no work was done. The start must be a
// valid time even then. Nothing typed reaches the record until both times have parsed.
bool TfrmWorkRecordDay::ReadRecord(TWorkRecordDay& record)
{
    record = FRecord;
    int start = 0, minutes = 0;
    if (!TryParseClockTime(FStart->text(), start)) {
        SetStatus(QStringLiteral("Podaj początek pracy jako gg:mm (np. 7:00)."), true);
        return false;
    }
    if (!TryParseHours(FDuration->text(), minutes)) {
        SetStatus(QStringLiteral("Podaj czas pracy w godzinach (np. 12 albo 7:30; 0 - bez pracy), najwyżej 24."), true);
        return false;
    }
    record.StartMinute = start;
    record.Minutes = minutes;
    record.Notes = FNotes->text().trimmed();
    return true;
}

bool TfrmWorkRecordDay::SaveRecord()
{
    TWorkRecordDay record;
    if (!ReadRecord(record))
        return false;
    FRecord = record;
    done(mrOk);
    return true;
}

// Closes with the same result as a save but without reading the fields, so unreadable text in them
// does not stop the record from being dropped. Execute tells the two cases apart by FDelete.
void TfrmWorkRecordDay::FollowSchedule()
{
    FDelete = true;
    done(mrOk);
}

// True means the dialog was confirmed, either by a save or by a return to the schedule. Callers
// have to look at remove first: when it is set, the record carries no edits from the fields.
bool TfrmWorkRecordDay::Execute(TWorkRecordDay& record, const TScheduleDay& scheduled, bool hasRecord, bool& remove)
{
    remove = false;
    auto dialog = std::make_unique<TfrmWorkRecordDay>(nullptr, record, scheduled, hasRecord);
    if (dialog->exec() != mrOk)
        return false;
    record = dialog->WorkRecord();
    remove = dialog->DeleteRequested();
    return true;
}
