// Point 6 ust. 2 of the employment certificate as the printed PDF reads: the
// leave paid as an equivalent at the end counts as used and is named, so the
// point never says "nie wykorzystał" next to leave that was settled.
#include "tests/common/ExternalTool.h"

#include "documents/uEmploymentCertificatePrint.h"
#include "tests/documents/FakeDocumentSource.h"
#include "ui/uPrintReport.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The PDF's text in reading order, every run of white space one space, so
// that a cell's text wrapped over lines reads as one sentence.
QString PdfWords(const TPrintDocument& document, const QString& folder, const QString& name)
{
    TPrintReport report;
    report.Prepare(document);
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    report.ExportToPdf(pdf);
    return TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
        .simplified();
}

}  // namespace

TEST(EmploymentCertificateLeavePdf, LeavePaidAsAnEquivalentIsShownAsUsed)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char* name;
        const char* usedHours;
        const char* entitlementHours;
        const char* expected;
        const char* carriedHours = "0";
    };
    const Row rows[] = {
        {"nothing taken, 56 hours paid as an equivalent", "0", "56",
         "7 dni (56 godz.), w tym 7 dni (56 godz.) - ekwiwalent pieniężny (art. 171 KP)"},
        {"two days taken, five paid as an equivalent", "16", "56",
         "7 dni (56 godz.), w tym 5 dni (40 godz.) - ekwiwalent pieniężny (art. 171 KP)"},
        {"all taken: no equivalent", "56", "56", "7 dni (56 godz.)"},
        // Leaving on 28 February with 20 days of the year before overdue: the
        // year's leave is 2/12 of 20 days rounded up to 4; the 20 overdue days
        // paid off are not this year's leave.
        {"overdue leave of the year before paid off", "16", "32",
         "4 dni (32 godz.), w tym 2 dni (16 godz.) - ekwiwalent pieniężny (art. 171 KP)", "160"},
        {"overdue leave taken beyond the year's", "48", "32", "4 dni (32 godz.)", "160"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TFakeSource s;
        s.AddContract(1, ekFixedTerm, D(2026, 5, 1), D(2026, 9, 16));
        s.Leave.UsedHours = M(r.usedHours);
        s.Leave.EntitlementHours = M(r.entitlementHours);
        s.Leave.CarryHours = M(r.carriedHours);
        const TEmploymentCertificate c = s.Build(D(2026, 9, 16), true);
        const QString text = PdfWords(TEmploymentCertificatePrint::Document(c), dir.path(), QString::fromUtf8(r.name));
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.expected))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("nie wykorzystał; niewykorzystany"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("niewykorzystany: "))) << text.toStdString();
    }
}
