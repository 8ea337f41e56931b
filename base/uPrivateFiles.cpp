/*
 * Creates folders and files with owner-only rights through POSIX calls, since the mode has to be
 * given at the moment of creation. Making a file first makes its folder, which in turn makes the
 * missing parents from the top down. The two functions at the end only compose paths and create
 * nothing.
 */
#include "base/uPrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakePrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    // The recursion stops at the first parent that exists, or at the root, whose parent is itself.
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !MakePrivateFolder(parent))
        return false;
    // mkdir() applies the umask, which can only take rights away from 0700.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST is accepted because another process may have made the folder meanwhile, but a plain
    // file of that name gives it too, so the result is checked.
    return QFileInfo(path).isDir();
}

bool MakePrivateFile(const QString& fileName, bool* created)
{
    if (created)
        *created = false;
    if (!MakePrivateFolder(QFileInfo(fileName).absolutePath()))
        return false;
    // O_EXCL joins the test and the creation in one step, so `created` is set only by the call
    // that made the file.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    if (created)
        *created = true;
    return true;
}

bool MakeFilePrivate(const QString& fileName)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(fileName);
    if (::stat(path.constData(), &st) != 0)
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    // The mask keeps the owner's bits as they were: 0750 becomes 0700, 0440 becomes 0400.
    return ::chmod(path.constData(), st.st_mode & 0700) == 0;
}

QString UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Qir Software");
}

QString UserDataFolder(const QString& programName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Qir Software/") +
           programName;
}
