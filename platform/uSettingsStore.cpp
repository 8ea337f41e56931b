#include "platform/uSettingsStore.h"

#include "base/uPrivateFiles.h"

#include <QMutex>

namespace Platform {

namespace {
QMutex gMutex;
QString gOverride;
}  // namespace

QString UserSettingsFile()
{
    QMutexLocker lock(&gMutex);
    if (!gOverride.isEmpty())
        return gOverride;
    return UserConfigFolder() + QStringLiteral("/Pelvo.ini");
}

void SetUserSettingsFile(const QString& path)
{
    QMutexLocker lock(&gMutex);
    gOverride = path;
}

std::unique_ptr<QSettings> UserSettings()
{
    // The file may hold the file secret of the connections file: it is the
    // user's alone, also when an earlier version made it readable by all.
    // QSettings keeps the rights of the file it rewrites.
    const QString file = UserSettingsFile();
    bool created = false;
    if (MakePrivateFile(file, &created) && !created)
        MakeFilePrivate(file);
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace Platform
