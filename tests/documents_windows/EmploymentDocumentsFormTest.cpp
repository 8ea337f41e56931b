/*
 * Exercises the employment documents window and the documents it offers, against a fake data
 * source instead of a database. The window tests choose a kind, year and date, then read back the
 * status text and the document handed to the ShowDocument callback. The last test goes round the
 * window: it builds each listed kind directly, exports it to PDF and looks for a known phrase in
 * the text that pdftotext extracts. Each test starts from its own source with one contract and
 * changes that contract where it needs another case.
 */
#include "tests/common/ExternalTool.h"
#include "documents/windows/uEmploymentDocumentsForm.h"

#include "documents/uZ3Print.h"
#include "documents/uEmploymentCertificatePrint.h"
#include "tests/documents/FakeDocumentSource.h"
#include "ui/uAppEditors.h"
#include "ui/uPrintReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TPayrollAccess PrintAccess()
{
    TPayrollAccess a;
    a.Payrolls = {upView, upPrint};
    return a;
}

struct TSource : TFakeSource {
    TSource()
    {
        Person.Pesel = QStringLiteral("85010112345");
        // The contract has no end date, so the years on offer run up to the reference date given
        // to the window.
        TEmploymentContract& c = AddContract(1, ekIndefinite, D(2022, 3, 1), QDate());
        c.Number = QStringLiteral("UP/1/2022");
        c.PersonName = QStringLiteral("Nowak Anna");
    }
};

// The final "-" makes pdftotext write to standard output, which is what the caller gets back. The
// name becomes the file name, so each document in one folder needs its own.
QString PdfText(const TPrintDocument& document, const QString& folder, const QString& name)
{
    TPrintReport report;
    report.Prepare(document);
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    report.ExportToPdf(pdf);
    return TestTools::ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

}  // namespace

TEST(EmploymentDocumentsForm, YearsKindsAndTheirControls)
{
    TSource s;
    TfrmEmploymentDocuments form(nullptr, &s, s.Company, s.Contracts[0], PrintAccess(), D(2025, 6, 10));
    // A start in March 2022 and a reference date in June 2025 give 2022 to 2025, four years with
    // the newest first, so index 3 is 2022.
    EXPECT_EQ(form.YearBox()->count(), 4);
    EXPECT_EQ(form.YearBox()->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(form.YearBox()->itemText(3), QStringLiteral("2022"));
    EXPECT_FALSE(form.YearBox()->isEnabled());
    form.SelectKind(edkLeaveCard);
    EXPECT_TRUE(form.YearBox()->isEnabled());
    EXPECT_FALSE(form.DateEdit()->isEnabled());
    form.SelectKind(edkChange);
    EXPECT_FALSE(form.ChangeBox()->isEnabled());
    EXPECT_TRUE(form.InfoLabel()->text().startsWith(QStringLiteral("Umowa nie ma zmian warunków")));
    // Without an annex to choose, Preview returns false and leaves the reason in the status.
    EXPECT_FALSE(form.Preview());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz zmianę warunków umowy (aneks)."));
    EXPECT_TRUE(form.StatusIsError());

    TPrintDocument shown;
    form.ShowDocument = [&shown](const TPrintDocument& d) { shown = d; };
    form.SelectKind(edkLeaveCard);
    form.YearBox()->setCurrentIndex(1);
    // The leave card goes by the year, so an empty date must not stop it. Index 1 chosen above is
    // 2024, as the subtitle shows.
    form.DateEdit()->Clear();
    EXPECT_TRUE(form.Preview());
    EXPECT_EQ(shown.Subtitle, QStringLiteral("Anna Nowak - 2024"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przygotowano: Karta urlopowa za rok."));
    EXPECT_FALSE(form.StatusIsError());

    // A contract that ended in 2023 offers its years only; one starting next
    // year offers that year.
    s.Contracts[0].EndDate = D(2023, 5, 31);
    TfrmEmploymentDocuments ended(nullptr, &s, s.Company, s.Contracts[0], PrintAccess(), D(2025, 6, 10));
    // The list stops at the end year, 2023, even though the reference date is in 2025.
    EXPECT_EQ(ended.YearBox()->count(), 2);
    s.Contracts[0].StartDate = D(2026, 1, 1);
    s.Contracts[0].EndDate = QDate();
    TfrmEmploymentDocuments future(nullptr, &s, s.Company, s.Contracts[0], PrintAccess(), D(2025, 6, 10));
    EXPECT_EQ(future.YearBox()->count(), 1);
    EXPECT_EQ(future.YearBox()->itemText(0), QStringLiteral("2026"));
}

TEST(EmploymentDocumentsForm, WithoutThePrintRightNothingIsPrepared)
{
    TSource s;
    TPayrollAccess viewOnly;
    viewOnly.Payrolls = {upView};
    TfrmEmploymentDocuments form(nullptr, &s, s.Company, s.Contracts[0], viewOnly, D(2025, 6, 10));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wydruk dokumentów kadrowych wymaga prawa wydruku w kadrach i płacach."));
    EXPECT_FALSE(form.PreviewButton()->isEnabled());
    bool shown = false;
    form.ShowDocument = [&shown](const TPrintDocument&) { shown = true; };
    // Calling Preview directly bypasses the disabled button, so this proves that the right is
    // checked there too.
    EXPECT_FALSE(form.Preview());
    EXPECT_FALSE(shown);
}

TEST(EmploymentDocumentsForm, EveryDocumentRendersToPdf)
{
    QTemporaryDir dir;
    TSource s;
    s.Contracts[0].TerminationModeCode = QStringLiteral("23R");
    s.AddDays(akSickness, apEmployer, D(2025, 3, 3), D(2025, 3, 5));
    s.AddDays(akSickness, apZus, D(2025, 3, 6), D(2025, 3, 14));
    // One absence of 12 days covers both pay sources: 3 days paid by the employer and 9 by ZUS.
    TAbsence sick = NewAbsence(1, 7, akSickness, D(2025, 3, 3), D(2025, 3, 14));
    sick.Id = 1;
    sick.Certificate = QStringLiteral("ZY 1234567");
    // Ties the days to the absence by its Id. This has to follow both AddDays calls, or later days
    // would stay unlinked.
    for (TAbsenceDay& d : s.Days)
        d.AbsenceId = 1;
    s.Absences = {sick};
    struct Row {
        TEmploymentDocumentKind Kind;
        QString Expected;
    };
    const Row rows[] = {
        {edkContract, QStringLiteral("Umowa o pracę")},
        {edkConditions, QStringLiteral("Informacja o warunkach zatrudnienia")},
        {edkTermination, QStringLiteral("Wypowiadam umowę o pracę")},
        {edkMedical, QStringLiteral("Skierowanie na badania lekarskie")},
        {edkLeaveCard, QStringLiteral("Karta urlopowa za 2025 r.")},
        {edkCertificate, QStringLiteral("Świadectwo pracy")},
    };
    for (const Row& r : rows) {
        const TPrintDocument doc = BuildEmploymentDocument(&s, NewEmploymentDocumentRequest(r.Kind, 1, D(2025, 6, 10)));
        const QString text = PdfText(doc, dir.path(), QString::number(int(r.Kind)));
        EXPECT_TRUE(text.contains(r.Expected)) << int(r.Kind) << text.left(400).toStdString();
    }
    const QString z3 = PdfText(TZ3Print::Document(BuildZ3ForAbsence(&s, 1, D(2025, 6, 10))), dir.path(), QStringLiteral("z3"));
    EXPECT_TRUE(z3.contains(QStringLiteral("Zaświadczenie płatnika składek"))) << z3.left(400).toStdString();
    EXPECT_TRUE(z3.contains(QStringLiteral("ZY 1234567")));
    // The copy must happen here, because the temporary folder is deleted when the test ends.
    if (qEnvironmentVariableIsSet("PELVO_KEEP_PDF")) {
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), dir.path(), qEnvironmentVariable("PELVO_KEEP_PDF")});
    }
}
