// The payer's tax office in the company dialog: offered from the bound
// dictionary, read for a stored company, checked and stored after the
// company; no choice without a dictionary.
#include "CoreWindowsTestSupport.h"
#include "core/windows/uCompanyForm.h"
#include "ui/uAppLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <map>

namespace {

class CompanyTaxOfficeTest : public CoreWindowsTest {
protected:
    void TearDown() override
    {
        CompanyTaxOfficeBinding() = {};
        CoreWindowsTest::TearDown();
    }

    // A dictionary of three offices over a map of stored codes.
    TCompanyTaxOfficeBinding Binding()
    {
        return {.Offices =
                    [] {
                        return QStringList{S(u"0202 - Urząd Skarbowy w Bolesławcu"), S(u"1435 - Urząd Skarbowy Warszawa-Wola"),
                                           S(u"1471 - Mazowiecki Urząd Skarbowy w Warszawie")};
                    },
                .Read = [this](qint32 id) { return Stored.count(id) ? Stored[id] : QString(); },
                .Save =
                    [this](qint32 id, const QString& code) {
                        if (code == QStringLiteral("9999"))
                            throw ECompanyError(S(u"Nie zapisano urzędu skarbowego płatnika."));
                        Stored[id] = code;
                    }};
    }

    static bool Shown(QWidget* control) { return !LayoutItemOf(control)->isHidden(); }

    std::map<qint32, QString> Stored;
};

}  // namespace

TEST_F(CompanyTaxOfficeTest, WithoutADictionaryThereIsNoChoice)
{
    TfrmCompany form;
    form.Initialize(NewCompany(ckBusiness), Companies.get());
    EXPECT_FALSE(Shown(form.cbTaxOffice));
    form.edShortName->setText(QStringLiteral("Alfa"));
    form.edName->setText(QStringLiteral("Alfa sp. z o.o."));
    form.edNip->setText(QStringLiteral("5260250274"));
    EXPECT_TRUE(form.Save());
    EXPECT_TRUE(Stored.empty());
}

TEST_F(CompanyTaxOfficeTest, StoredOfficeIsShownChosenAndStoredAfterTheCompany)
{
    CompanyTaxOfficeBinding() = Binding();
    const TCompany alfa = StoreBusiness(QStringLiteral("Alfa"), QStringLiteral("5260250274"));
    Stored[alfa.Id] = QStringLiteral("1435");
    TfrmCompany form;
    form.Initialize(alfa, Companies.get());
    ASSERT_TRUE(Shown(form.cbTaxOffice));
    EXPECT_EQ(LayoutItemOf(form.cbTaxOffice)->Caption(), S(u"Urząd skarbowy:"));
    EXPECT_EQ(form.cbTaxOffice->count(), 3);
    EXPECT_EQ(form.cbTaxOffice->currentText(), S(u"1435 - Urząd Skarbowy Warszawa-Wola"));
    EXPECT_EQ(form.TaxOfficeCode(), QStringLiteral("1435"));

    form.cbTaxOffice->setCurrentIndex(0);
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(Stored[alfa.Id], QStringLiteral("0202"));
    EXPECT_EQ(form.StatusText(), S(u"Zapisano firmę."));

    // A typed code that is not four digits stops the save before anything is stored.
    form.cbTaxOffice->setEditText(QStringLiteral("14"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Kod urzędu skarbowego płatnika ma 4 cyfry - wybierz urząd z listy."));
    EXPECT_EQ(Stored[alfa.Id], QStringLiteral("0202"));

    // A refusal of the store keeps the dialog open with its message.
    form.cbTaxOffice->setEditText(QStringLiteral("9999"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), S(u"Nie zapisano urzędu skarbowego płatnika."));

    // A new company has no office until one is chosen; an empty choice is stored as empty.
    TfrmCompany fresh;
    fresh.Initialize(NewCompany(ckBusiness), Companies.get());
    EXPECT_EQ(fresh.TaxOfficeCode(), QString());
    fresh.edShortName->setText(QStringLiteral("Beta"));
    fresh.edName->setText(QStringLiteral("Beta sp. z o.o."));
    fresh.edNip->setText(QStringLiteral("7740001454"));
    EXPECT_TRUE(fresh.Save());
    EXPECT_EQ(Stored[fresh.Company().Id], QString());
}
