// The declarations window's files on a disk that gives out: the KEDU month
// file, a PIT form and an UPO are written whole or not at all, the old file
// stays byte for byte, nothing is left beside it and the clerk reads why.

#include "PayerDeclarationsTestSupport.h"

#include "declarations/uPayerSends.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"

#include "ui/uAppDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace TestFiles;

namespace {

// A filing of the size the clerks' files have, cut anywhere it shows.
QString LongXml(const QString& root)
{
    QString xml = QStringLiteral("<%1>").arg(root);
    for (int i = 0; xml.size() < 14000; ++i)
        xml += QStringLiteral("<Pozycja nr=\"%1\">Kowalska Żaneta</Pozycja>").arg(i);
    return xml + QStringLiteral("</%1>").arg(root);
}

class PayerDeclarationsFileSave : public PayerDeclarationsForm {
protected:
    void SetUp() override
    {
        PayerDeclarationsForm::SetUp();
        ASSERT_TRUE(Out.isValid());
        FForm = Make();
        // What the window's own save does once its dialog gave the path.
        FForm->SaveXml = [this](const QString& name, const QString& xml) {
            const QString path = Out.filePath(name);
            return TfrmPayerDeclarations::WriteXmlFile(path, xml) ? path : QString();
        };
    }

    // Runs the command under each fault: it never ends in a saved status,
    // the clerk reads the message, the old file stays alone in its folder.
    void ExpectRefusedUnderFaults(const QString& fileName, const std::function<bool()>& command,
                                  bool tellsSaved = true)
    {
        const QString path = Out.filePath(fileName);
        const QByteArray old = QByteArrayLiteral("\xEF\xBB\xBF<stary>plik złożony wcześniej</stary>");
        WriteBytes(path, old);
        const QString shown = QDir::toNativeSeparators(path);
        ExpectEachFault(
            {{"limit rozmiaru pliku", SizeLimit(4096),
              QStringLiteral("Nie zapisano pliku „%1”: plik jest za duży - przekracza rozmiar pliku dozwolony na tym "
                             "dysku. Zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
                  .arg(shown)},
             {"pełny dysk", FreeBytesIn(Out.path(), 8192),
              QStringLiteral("Nie zapisano pliku „%1”: na dysku zabrakło miejsca. Zwolnij miejsce na dysku albo "
                             "zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
                  .arg(shown)}},
            [&] {
                FForm->SetStatus(QString());
                try {
                    EXPECT_FALSE(command());
                } catch (const Exception& e) {
                    return e.message();
                }
                return QString();
            },
            [&] {
                EXPECT_FALSE(FForm->StatusText().startsWith(QStringLiteral("Zapisano")))
                    << FForm->StatusText().toStdString();
                EXPECT_EQ(ReadBytes(path), old);
                EXPECT_EQ(FilesIn(Out.path()), QStringList{fileName});
            });
        // With room again the same command writes the whole file.
        ASSERT_TRUE(command()) << FForm->StatusText().toStdString();
        if (tellsSaved)
            EXPECT_TRUE(FForm->StatusText().startsWith(QStringLiteral("Zapisano plik ") + fileName))
                << FForm->StatusText().toStdString();
        EXPECT_TRUE(ReadBytes(path).endsWith(">"));
        EXPECT_GT(ReadBytes(path).size(), 14000);
    }

    QTemporaryDir Out;
    std::unique_ptr<TfrmPayerDeclarations> FForm;
};

TEST_F(PayerDeclarationsFileSave, TheKeduMonthFile)
{
    // A month without insured persons still makes its file (the payer's DRA).
    FForm->ReadZusMonth = [](int year, int month) {
        TPayerZusMonth m;
        m.Year = year;
        m.Month = month;
        return m;
    };
    FForm->KeduMonthXml = [](const TPayerZusMonth&, const TPayerOwnerZus&) { return LongXml(QStringLiteral("KEDU")); };
    FForm->SetZusPeriod(2026, 3);
    ExpectRefusedUnderFaults(QStringLiteral("KEDU_DRA_2026-03.xml"), [this] { return FForm->SaveKedu(); });
}

TEST_F(PayerDeclarationsFileSave, ThePit4RForm)
{
    Company.Name = QStringLiteral("Firma sp. z o.o.");
    FForm = Make();
    FForm->SaveXml = [this](const QString& name, const QString& xml) {
        const QString path = Out.filePath(name);
        return TfrmPayerDeclarations::WriteXmlFile(path, xml + QStringLiteral("<!--") + LongXml(QStringLiteral("x"))
                                                                + QStringLiteral("-->"))
                   ? path
                   : QString();
    };
    FForm->PitPayerData = [this] { return NewContractPayer(Company, QStringLiteral("0202")); };
    FForm->ReadTaxTable = [](int year) {
        TContractYearTax tax;
        tax.Year = year;
        for (int m = 0; m < 12; ++m)
            tax.EmploymentAdvances[m] = M("125.50");
        return tax;
    };
    FForm->SetTaxYear(2026);
    ExpectRefusedUnderFaults(QStringLiteral("PIT-4R_2026.xml"), [this] { return FForm->SavePit4R(); });
}

TEST_F(PayerDeclarationsFileSave, TheUpoOfAnAcceptedForm)
{
    TPayerSend accepted;
    accepted.CompanyId = 1;
    accepted.Document = QStringLiteral("PIT-4R");
    accepted.Year = 2026;
    accepted.ReferenceId = QStringLiteral("abc123");
    accepted.Status = 200;
    accepted.Upo = LongXml(QStringLiteral("UPO"));
    accepted.Environment = QStringLiteral("TEST");
    accepted.SentAt = QDateTime(QDate(2027, 1, 10), QTime(10, 0));
    accepted.SentBy = QStringLiteral("anna");
    Sends->Add(accepted);
    FForm->SendRepository = Sends.get();
    FForm->LoadSends();
    ASSERT_TRUE(LocateGridValue(FForm->SendView(), accepted.Id, 0));
    // The receipt's save tells nothing on success: the file dialog was the answer.
    ExpectRefusedUnderFaults(QStringLiteral("UPO_PIT-4R_2026_abc123.xml"), [this] { return FForm->SaveSelectedUpo(); },
                             false);
}

}  // namespace

// The window's own save, through the real file dialog, to a place where no
// file can be made: the clerk reads the refusal in the window's status line
// and in a message box, and nothing tells "Zapisano".
TEST_F(PayerDeclarationsFileSave, AKeduFileChosenWhereNoFileCanBeMadeIsRefusedInTheWindow)
{
    const std::unique_ptr<TfrmPayerDeclarations> form = Make();
    form->ReadZusMonth = [](int year, int month) {
        TPayerZusMonth m;
        m.Year = year;
        m.Month = month;
        return m;
    };
    form->KeduMonthXml = [](const TPayerZusMonth&, const TPayerOwnerZus&) { return LongXml(QStringLiteral("KEDU")); };
    form->SetZusPeriod(2026, 3);
    form->show();
    const QString impossible = QStringLiteral("/proc/KEDU_DRA_2026-03.xml");
    QString proposed;
    bool chosen = false;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chosen || !dialog)
            return;
        chosen = true;
        // The clerk types the path into the dialog's own field and saves.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        proposed = name->text();
        name->setText(impossible);
        QTest::keyClick(name, Qt::Key_Return);
    });
    dialogWatch.start(20);
    QStringList boxes;
    SetAppDialogShownHook([&](TfrmAppDialog* d) {
        boxes << d->Options().Message;
        d->ButtonControl(EffectiveDefaultButton(d->Options()))->click();
    });
    EXPECT_FALSE(form->SaveKedu());
    SetAppDialogShownHook(nullptr);
    dialogWatch.stop();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(proposed, QStringLiteral("KEDU_DRA_2026-03.xml"));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Nie zapisano pliku „%1”").arg(impossible)))
        << form->StatusText().toStdString();
    EXPECT_EQ(boxes, QStringList{form->StatusText()});
    EXPECT_FALSE(QFileInfo::exists(impossible));
}
