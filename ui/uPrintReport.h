#pragma once
// Renders a TPrintDocument: one set of pages, shown in a print preview from
// which the user prints or saves a PDF, printed directly, or written to a
// PDF file with its fonts embedded. Modules print with ShowDocument alone.

#include "base/uPrintDocument.h"
#include "ui/uPrintLayout.h"

#include <QDateTime>
#include <QObject>
#include <QPageLayout>

class QPrinter;
class QWidget;

class TPrintReport : public QObject {
public:
    static constexpr int MaxPages = TPrintLayout::MaxPages;
    // Resolution the pages are measured and PDF files are written at.
    static constexpr int Resolution = 1200;

    explicit TPrintReport(QObject* AOwner = nullptr);
    ~TPrintReport() override;

    // Validates and lays the document out on the default paper (A4 without
    // a printer). Raises EPrintDocumentError with the Validate text for an
    // invalid document, and EPrintReportError when the document would run
    // past MaxPages pages or cannot be laid out.
    void Prepare(const TPrintDocument& ADocument);
    int PageCount() const;
    // For every prepared page in order, the text of every text object on
    // it, trimmed, one per line (CR LF).
    QString PreparedText() const;
    // The prepared pages with the position of every text (headless checks).
    const TPrintPages& PreparedPages() const { return FPages; }

    // The preview window (modal), with printing and saving as PDF.
    void ShowPreview(QWidget* AParent = nullptr);
    // Prints on the default printer; with AShowDialog the user first picks
    // the printer and pages. False when nothing was printed (cancelled, no
    // printer). EPrintReportError when the paper chosen would take more than
    // MaxPages pages; nothing is printed then.
    bool Print(bool AShowDialog);
    // Writes the prepared pages to a PDF file with the fonts embedded. The
    // document is made in memory and written whole (base/uSafeFile.h): an
    // existing file is replaced only once the new one is complete and on the
    // disk. EPrintReportError names the file and the cause when it is not.
    void ExportToPdf(const QString& AFileName);

    // Where "Zapisz jako PDF" offers to save: the folder a printout was last
    // saved in (else the documents folder) and the document's file name.
    QString SuggestedPdfPath() const;
    // ExportToPdf, then the folder is remembered for the next printout; the
    // sentence that tells the clerk where the file went.
    QString SavePdf(const QString& AFileName);

    // Prepares the document with a temporary report and shows its preview.
    static void ShowDocument(const TPrintDocument& ADocument);

private:
    // Paints the pages on a printer, laid out again when the user changed
    // the paper or orientation.
    bool PaintOnPrinter(QPrinter& APrinter);
    TPrintPages LayOut(const QPageLayout& APageLayout, bool& ATooMany) const;
    void SaveAsPdf(QWidget* AParent);

    TPrintDocument FDocument;
    QDateTime FPrintTime;
    TPrintPages FPages;
    bool FPrepared = false;
    bool FTooManyPages = false;
};
