#pragma once
// A messages store in a SQLite file of a temporary folder, the settings that
// point the window and the notifier at it, and sample messages.

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "messages/uAppMessageRepository.h"
#include "messages/uAppMessageServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

inline TAppMessage SampleMessage(qint32 id, const QString& title, int day, bool important = false,
                                 const QString& content = QStringLiteral("Treść"))
{
    TAppMessage m;
    m.Id = id;
    m.Revision = id;
    m.Title = title;
    m.Category = QStringLiteral("Poradnik");
    m.Important = important;
    m.PublishedAt = QDateTime(QDate(2024, 3, day), QTime(9, 0));
    m.Content = content;
    return m;
}

class TMessagesStore {
public:
    TMessagesStore()
    {
        if (!TDbMigrator::Global().HasModule(QStringLiteral("Wiadomosci")))
            RegisterMessageSchemaSteps(TDbMigrator::Global());
        Db = std::make_unique<TdmDatabase>();
        if (!Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("P.db"))))
            ADD_FAILURE() << Db->LastError().toStdString();
        Repository = std::make_unique<TAppMessageRepository>(Db.get(), QStringLiteral("QIR_PELVO"));
        Repository->CreateSchema();
    }
    TAppMessageSettings Settings(qint32 userId = 1) const
    {
        TAppMessageSettings s;
        s.Product = QStringLiteral("QIR_PELVO");
        s.UserId = userId;
        TdmDatabase* db = Db.get();
        s.Connection = [db] { return db; };
        return s;
    }
    void Apply(const TAppMessages& messages, qint64 revision = 10) { Repository->Apply(messages, revision); }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TAppMessageRepository> Repository;
};

// Runs the event loop until `done` holds, with no clock of its own: a busy
// machine only makes the wait longer, and the suite's limit ends a wait for
// what never comes.
inline bool WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}
