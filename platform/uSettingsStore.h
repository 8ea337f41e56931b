#pragma once
// The settings store of the current user: what the program keeps per user
// (window scale, bounds, grid layouts, theme, remembered logins) lives here.
// Keys are written as registry-like paths below "Software\Qir Software",
// e.g. UserSettings()->value("Pelvo/WindowScale").

#include <QSettings>
#include <QString>
#include <memory>

namespace Platform {

inline constexpr char16_t OrganisationName[] = u"Qir Software";

// A settings object over the current user's settings file, which is
// readable by the user alone (0600, its folder made 0700). Every call gives a
// fresh object; writes are flushed when it is destroyed.
std::unique_ptr<QSettings> UserSettings();

// The file behind UserSettings(). Tests point it at a temporary folder.
QString UserSettingsFile();
void SetUserSettingsFile(const QString& path);

}  // namespace Platform
