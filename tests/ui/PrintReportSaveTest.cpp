// A printout saved as PDF on a disk that fills up: the good PDF that was
// there stays, nothing is left beside it, and the clerk reads why in Polish,
// also through the preview's own "Zapisz jako PDF".

#include "tests/common/FileWriteFaults.h"
#include "tests/common/ModalScript.h"
#include "ui/uPrintReport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TestFiles;

namespace {

// A list of some pages, as a payroll list prints.
TPrintDocument ListDocument()
{
    TPrintSection s = TPrintSection::Make(QStringLiteral("Lista płac"));
    s.AddColumn(QStringLiteral("Pracownik"), 3, paLeft);
    s.AddColumn(QStringLiteral("Do wypłaty"), 1, paRight);
    for (int r = 0; r < 400; ++r)
        s.AddRow({QStringLiteral("Pracownik %1 Żółkiewski").arg(r), QStringLiteral("%1,00").arg(4000 + r)}, false);
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Lista płac nr 3/2025"), QStringLiteral("Firma Łąka"), false);
    d.Sections = {s};
    return d;
}

QString FullDiskMessage(const QString& file)
{
    return QStringLiteral("Nie zapisano wydruku \"Lista płac nr 3/2025\" do pliku „%1”: na dysku zabrakło miejsca. "
                          "Zwolnij miejsce na dysku albo zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
        .arg(QDir::toNativeSeparators(file));
}

// The list prepared, and a good PDF of it saved under the name.
class PrintReportSave : public ::testing::Test {
protected:
    void SaveGoodPdf(const QString& name)
    {
        ASSERT_TRUE(FDir.isValid());
        FPdf = FDir.filePath(name);
        FReport.Prepare(ListDocument());
        FReport.ExportToPdf(FPdf);
        FGood = ReadBytes(FPdf);
        ASSERT_TRUE(FGood.trimmed().endsWith("%%EOF"));
    }
    void ExpectGoodPdfAlone() const
    {
        EXPECT_EQ(ReadBytes(FPdf), FGood);
        EXPECT_EQ(FilesIn(FDir.path()), QStringList{QFileInfo(FPdf).fileName()});
    }

    QTemporaryDir FDir;
    TPrintReport FReport;
    QString FPdf;
    QByteArray FGood;
};

TEST_F(PrintReportSave, AFullDiskNeverLeavesACutPdfInPlaceOfTheGoodOne)
{
    SaveGoodPdf(QStringLiteral("lista.pdf"));
    ASSERT_GT(FGood.size(), 24576 + 4096);
    // Byte counts from the start, and one short of the end of the new file.
    for (const qint64 bytes : {qint64(0), qint64(1), qint64(4096), qint64(16384), qint64(24576), qint64(-1)}) {
        SCOPED_TRACE(bytes);
        const TWriteFault disk(TWriteFault::In(FDir.path()), bytes);
        try {
            FReport.ExportToPdf(FPdf);
            ADD_FAILURE() << "no error";
        } catch (const EPrintReportError& e) {
            EXPECT_EQ(e.message(), FullDiskMessage(FPdf));
        }
        ExpectGoodPdfAlone();
    }
}

TEST_F(PrintReportSave, ThePreviewsSaveAsPdfTellsTheClerkWhyAndKeepsTheOldFile)
{
    // The name the dialog proposes: made of the title.
    SaveGoodPdf(QStringLiteral("Lista płac nr 3_2025.pdf"));
    const TWriteFault disk(TWriteFault::In(FDir.path()), 8192);
    QString warning;
    TModalScript script;
    script
        .Then<QPrintPreviewDialog>([](QPrintPreviewDialog* preview) {
            for (QAction* a : preview->findChildren<QAction*>())
                if (a->text() == QStringLiteral("Zapisz jako PDF")) {
                    a->trigger();
                    break;
                }
            preview->reject();
        })
        .Then<QFileDialog>([&](QFileDialog* files) {
            files->selectFile(FPdf);
            static_cast<QDialog*>(files)->accept();  // public in QDialog, the file dialog's own check
        })
        .Then<QMessageBox>([](QMessageBox* replace) { replace->button(QMessageBox::Yes)->click(); },
                           QStringLiteral("pytanie o zastąpienie istniejącego pliku"))
        .Then<QMessageBox>([&](QMessageBox* box) {
            warning = box->windowTitle() + u'|' + box->text();
            box->accept();
        });
    FReport.ShowPreview();
    EXPECT_EQ(script.Pending(), 0) << script.FailureText().toStdString();
    EXPECT_TRUE(script.Failures.isEmpty()) << script.FailureText().toStdString();
    EXPECT_EQ(warning.toStdString(), (QStringLiteral("Zapis wydruku|") + FullDiskMessage(FPdf)).toStdString());
    ExpectGoodPdfAlone();
}

}  // namespace
