// A small command-line program for timing the ZIP reader as a whole process
// side by side with unzip and 7z on the same archive:
//
//   pelvo_zip_tool <archive> [password]   every entry, in order, to stdout
#include "formats/uZipReader.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: pelvo_zip_tool <archive> [password]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QString password = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        const TZipReader reader(file.readAll());
        for (int i = 0; i < reader.Count(); ++i) {
            const QByteArray data = reader.Extract(i, password);
            std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
