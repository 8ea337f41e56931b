#include "platform/uSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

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
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                        + u'/' + QString::fromUtf16(OrganisationName);
    return dir + QStringLiteral("/Pelvo.ini");
}

void SetUserSettingsFile(const QString& path)
{
    QMutexLocker lock(&gMutex);
    gOverride = path;
}

std::unique_ptr<QSettings> UserSettings()
{
    const QString file = UserSettingsFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace Platform
