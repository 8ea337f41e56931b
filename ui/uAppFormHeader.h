#pragma once
// The header of a window as one compact line: the logo hidden, title and
// subtitle side by side on a common baseline, the title capped in size, and
// a subtitle that only repeats the company, the program or the maker hidden.

#include <QString>

class QWidget;

// How the open company is named in window subtitles (set by the main window:
// short name and " (NIP …)"); empty when no company is open.
QString& HeaderCompanyText();

QString CleanSubtitle(const QString& text);
bool IsRedundantSubtitle(const QString& text);
// True when anything was changed.
bool ApplyFormHeader(QWidget* form);
