#include "ui/uPrintReport.h"

#include "base/uSafeFile.h"
#include "platform/uSettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

namespace {

const QString kAuthor = QStringLiteral("Qir Software");

EPrintReportError TooManyPagesError(const QString& title)
{
    return EPrintReportError(QStringLiteral("Wydruk \"%1\" przekracza %2 stron.").arg(title, QString::number(TPrintReport::MaxPages)));
}

// A file name made of the title, without the characters file systems refuse.
QString SuggestedFileName(const QString& title)
{
    QString name = title.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("wydruk");
    return name + QStringLiteral(".pdf");
}

// Where the clerk last saved a printout: the next one is offered there.
const QString kPdfFolderKey = QStringLiteral("Pelvo/Wydruki/FolderPdf");

} // namespace

TPrintReport::TPrintReport(QObject* AOwner) : QObject(AOwner) {}

TPrintReport::~TPrintReport() = default;

TPrintPages TPrintReport::LayOut(const QPageLayout& APageLayout, bool& ATooMany) const
{
    // Text is measured for the PDF writer the pages are saved with, never
    // for a screen, so the same pages come out with or without a display.
    QBuffer sink;
    QPdfWriter device(&sink);
    device.setResolution(Resolution);
    device.setPageLayout(APageLayout);
    TPrintPages pages = TPrintLayout::Build(FDocument, APageLayout, device, FPrintTime, MaxPages);
    ATooMany = pages.TooManyPages;
    return pages;
}

void TPrintReport::Prepare(const TPrintDocument& ADocument)
{
    // Whatever was prepared before is gone, so a refused document never
    // leaves the previous one to be printed in its place.
    FPrepared = false;
    FPages = TPrintPages();
    const QString problem = ADocument.Validate();
    if (!problem.isEmpty())
        throw EPrintDocumentError(problem);
    FDocument = ADocument;
    FPrintTime = QDateTime::currentDateTime();
    FTooManyPages = false;
    TPrintPages pages = LayOut(TPrintLayout::DefaultPageLayout(ADocument.Landscape), FTooManyPages);
    if (FTooManyPages)
        throw TooManyPagesError(ADocument.Title);
    if (pages.Pages.isEmpty())
        throw EPrintReportError(QStringLiteral("Nie udało się przygotować wydruku \"%1\".").arg(ADocument.Title));
    FPages = std::move(pages);
    FPrepared = true;
}

int TPrintReport::PageCount() const
{
    return FPrepared ? int(FPages.Pages.size()) : 0;
}

QString TPrintReport::PreparedText() const
{
    QString t;
    if (FPrepared)
        for (const TPrintPage& p : FPages.Pages)
            t += p.Text();
    return t;
}

bool TPrintReport::PaintOnPrinter(QPrinter& APrinter)
{
    if (!APrinter.pageLayout().isEquivalentTo(FPages.PageLayout)) {
        bool tooMany = false;
        TPrintPages pages = LayOut(APrinter.pageLayout(), tooMany);
        // A printout cut off at the limit would look complete on paper, so
        // nothing is painted; the pages prepared before stay as they were.
        FTooManyPages = tooMany;
        if (tooMany || pages.Pages.isEmpty())
            return false;
        FPages = std::move(pages);
    }
    FTooManyPages = false;
    int from = APrinter.fromPage();
    int to = APrinter.toPage();
    if (from > 0 && to == 0)
        to = PageCount();
    return TPrintLayout::Render(APrinter, FPages, from, to);
}

void TPrintReport::ShowPreview(QWidget* AParent)
{
    if (!FPrepared)
        throw EPrintReportError(QStringLiteral("Wydruku nie przygotowano, więc nie ma czego pokazać."));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FDocument.Title);
    printer.setCreator(kAuthor);
    printer.setPageLayout(FPages.PageLayout);
    QPrintPreviewDialog dialog(&printer, AParent);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku - %1").arg(FDocument.Title));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &dialog](QPrinter* p) {
        if (PaintOnPrinter(*p) || !FTooManyPages)
            return;
        // Shown once the preview has finished asking for its pages.
        const QString message = TooManyPagesError(FDocument.Title).message()
            + QStringLiteral(" Wybierz w podglądzie poprzedni rozmiar papieru lub poprzednie ułożenie strony.");
        QTimer::singleShot(0, &dialog,
            [&dialog, message] { QMessageBox::warning(&dialog, QStringLiteral("Podgląd wydruku"), message); });
    });
    // A page is read at the width of the window, and the window takes most
    // of the screen: at the preview's own small size a page is unreadable.
    const QScreen* screen = AParent ? AParent->screen() : QApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        dialog.resize(area.width() * 9 / 10, area.height() * 9 / 10);
        dialog.move(area.center() - dialog.rect().center());
    }
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // The page number and zoom boxes carry no label of their own.
    for (QLineEdit* page : dialog.findChildren<QLineEdit*>())
        if (page->accessibleName().isEmpty() && !qobject_cast<QComboBox*>(page->parentWidget()))
            page->setAccessibleName(QStringLiteral("Numer strony"));
    for (QGraphicsView* pages : dialog.findChildren<QGraphicsView*>())
        pages->setAccessibleName(QStringLiteral("Strony wydruku"));
    for (QComboBox* zoom : dialog.findChildren<QComboBox*>()) {
        zoom->setAccessibleName(QStringLiteral("Powiększenie"));
        if (zoom->lineEdit())
            zoom->lineEdit()->setAccessibleName(QStringLiteral("Powiększenie"));
    }
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Zapisz jako PDF"));
        pdf->setToolTip(QStringLiteral("Zapisuje wydruk do pliku PDF z osadzonymi czcionkami"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [this, &dialog] { SaveAsPdf(&dialog); });
    }
    dialog.exec();
}

QString TPrintReport::SuggestedPdfPath() const
{
    QString folder = Platform::UserSettings()->value(kPdfFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString name = FDocument.FileName.trimmed().isEmpty() ? FDocument.Title : FDocument.FileName;
    return QDir(folder).filePath(SuggestedFileName(name));
}

QString TPrintReport::SavePdf(const QString& AFileName)
{
    ExportToPdf(AFileName);
    const QFileInfo saved(AFileName);
    Platform::UserSettings()->setValue(kPdfFolderKey, saved.absolutePath());
    return QStringLiteral("Wydruk „%1” zapisano w pliku %2.").arg(FDocument.Title, QDir::toNativeSeparators(saved.absoluteFilePath()));
}

void TPrintReport::SaveAsPdf(QWidget* AParent)
{
    QString file = QFileDialog::getSaveFileName(AParent, QStringLiteral("Zapisz wydruk jako PDF"), SuggestedPdfPath(),
        QStringLiteral("Pliki PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    try {
        QMessageBox::information(AParent, QStringLiteral("Zapis wydruku"), SavePdf(file));
    } catch (const Exception& e) {
        QMessageBox::warning(AParent, QStringLiteral("Zapis wydruku"), e.message());
    }
}

bool TPrintReport::Print(bool AShowDialog)
{
    if (!FPrepared)
        throw EPrintReportError(QStringLiteral("Wydruku nie przygotowano, więc nie ma czego drukować."));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FDocument.Title);
    printer.setCreator(kAuthor);
    printer.setPageLayout(FPages.PageLayout);
    if (AShowDialog) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setMinMax(1, PageCount());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return false;
    }
    if (!printer.isValid())
        return false;
    if (PaintOnPrinter(printer))
        return true;
    if (FTooManyPages) // the paper chosen in the printer dialog takes too many pages
        throw TooManyPagesError(FDocument.Title);
    return false;
}

void TPrintReport::ExportToPdf(const QString& AFileName)
{
    if (!FPrepared)
        throw EPrintReportError(QStringLiteral("Wydruku nie przygotowano, więc nie ma czego zapisać."));
    // The PDF writer ignores the byte counts of its device, so the document
    // is made in memory and written whole by the careful writer: a disk that
    // fills up never leaves a cut PDF in place of the good one.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(Resolution);
        writer.setPageLayout(FPages.PageLayout);
        writer.setTitle(FDocument.Title);
        writer.setCreator(kAuthor);
        if (!TPrintLayout::Render(writer, FPages))
            throw EPrintReportError(QStringLiteral("Nie udało się przygotować pliku PDF wydruku \"%1\".").arg(FDocument.Title));
    }
    try {
        TSafeFile::WriteWhole(AFileName, pdf.data());
    } catch (const EFileWriteError& e) {
        throw EPrintReportError(e.MessageFor(QStringLiteral("wydruku \"%1\"").arg(FDocument.Title)));
    }
}

void TPrintReport::ShowDocument(const TPrintDocument& ADocument)
{
    TPrintReport report;
    report.Prepare(ADocument);
    report.ShowPreview(QApplication::activeWindow());
}
