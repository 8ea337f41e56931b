#pragma once
// File rights in tests: the mode bits of a path, and the process umask set
// for the lifetime of an object, so that a test of the rights the program
// gives its files does not pass merely because the machine's umask is strict.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace TestFiles {

// The permission bits (e.g. 0600), or -1 when the path does not exist.
inline int Mode(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class TUmask {
public:
    explicit TUmask(mode_t mask) : FSaved(::umask(mask)) {}
    ~TUmask() { ::umask(FSaved); }
    TUmask(const TUmask&) = delete;
    TUmask& operator=(const TUmask&) = delete;

private:
    mode_t FSaved;
};

}  // namespace TestFiles
