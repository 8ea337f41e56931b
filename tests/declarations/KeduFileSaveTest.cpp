// The KEDU file is written whole or not at all: a disk that gives out in the
// middle of an element never leaves a cut file that looks like a filing.

#include "declarations/uKeduMonth.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TestFiles;

namespace {

// Saves a KEDU file over an older one while the disk fails in three ways, and expects an error
// with the right message and the old file untouched each time. ExpectEachFault is given the rows,
// a save that turns the exception into its message, and a check of the directory. A last save
// without a fault shows that the same path can still be written.
TEST(KeduFileSave, ADiskThatGivesOutKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(KeduMonthFileName(2026, 3));
    SaveKeduFile(file, QStringLiteral("<KEDU>stary</KEDU>"));
    const QByteArray old = ReadBytes(file);
    QString xml = QStringLiteral("<KEDU>");
    // Runs to at least 98389 characters, which take no fewer bytes in UTF-8 and pass the 98304
    // free in the second row by 85, so that row overflows too.
    while (xml.size() < 98389)
        xml += QStringLiteral("<ZUSRCA><II><p1>Kowalska</p1><p2>Żaneta</p2></II></ZUSRCA>");
    xml += QStringLiteral("</KEDU>");
    const QString shown = QDir::toNativeSeparators(file);
    const QString full = QStringLiteral("Nie zapisano pliku „%1”: na dysku zabrakło miejsca. Zwolnij miejsce na dysku "
                                        "albo zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
                             .arg(shown);
    ExpectEachFault(
        {{"8 KB wolnego miejsca", FreeBytesIn(dir.path(), 8192), full},
         {"96 KB wolnego miejsca", FreeBytesIn(dir.path(), 98304), full},
         {"limit rozmiaru pliku", SizeLimit(8192),
          QStringLiteral("Nie zapisano pliku „%1”: plik jest za duży - przekracza rozmiar pliku dozwolony na tym dysku. "
                         "Zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
              .arg(shown)}},
        [&] {
            try {
                SaveKeduFile(file, xml);
            } catch (const EPayerKeduError& e) {
                return e.message();
            }
            // An empty text means the save went through, which matches no row.
            return QString();
        },
        [&] {
            EXPECT_EQ(ReadBytes(file), old);
            EXPECT_EQ(FilesIn(dir.path()), QStringList{QFileInfo(file).fileName()});
        });
    SaveKeduFile(file, xml);
    EXPECT_EQ(ReadBytes(file), KeduFileBytes(xml));
}

}  // namespace
