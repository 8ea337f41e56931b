#pragma once
// What the tests of the core windows share: a SQLite database in a temporary
// folder with the companies and program settings tables, companies to store,
// and a way to answer a modal window that the code under test opens.

#include "base/uLog.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uProgramParameters.h"
#include "tests/common/TestLog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class CoreWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetLogFileName(Dir.filePath(QStringLiteral("test.log")));
        File = Dir.filePath(QStringLiteral("Pelvo.db"));
        Db = Open();
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        RegisterProgramParametersSchemaSteps(migrator);
        QString error;
        ASSERT_TRUE(migrator.Migrate(Db.get(), error)) << error.toStdString();
        Companies = std::make_unique<TCompanyRepository>(Db.get());
    }
    void TearDown() override
    {
        Companies.reset();
        Db.reset();
        SetLogFileName(TestMainLogFile());
    }

    // Another connection to the same file: another workstation.
    std::unique_ptr<TdmDatabase> Open() const
    {
        auto db = std::make_unique<TdmDatabase>();
        if (!db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + File))
            ADD_FAILURE() << db->LastError().toStdString();
        return db;
    }

    TCompany StoreBusiness(const QString& shortName, const QString& nip)
    {
        TCompany c = NewCompany(ckBusiness);
        c.ShortName = shortName;
        c.Name = shortName + QStringLiteral(" sp. z o.o.");
        c.Nip = nip;
        Companies->Save(c);
        return c;
    }
    TCompany StoreRevenue(const QString& shortName, const QString& email)
    {
        TCompany c = NewCompany(ckRevenueRecords);
        c.ShortName = shortName;
        c.Name = shortName;
        c.Email = email;
        Companies->Save(c);
        return c;
    }

    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TCompanyRepository> Companies;
};

// Runs `answer` on the first modal window of type T that shows up while the
// caller runs its modal code; the window is closed if the answer leaves it
// open, so a failing test never hangs.
template <typename T>
void AnswerModal(std::function<void(T*)> answer)
{
    auto* timer = new QTimer(qApp);  // parented: freed at the latest with the application
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer] {
        if (auto* form = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(form);
            if (form->isVisible())
                form->reject();
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window showed up";
        }
    });
    timer->start();
}
