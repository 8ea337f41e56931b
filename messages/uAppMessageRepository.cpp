#include "messages/uAppMessageRepository.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uSqlDialect.h"

#include <QLocale>

namespace {

const QString ModuleName = QStringLiteral("Wiadomosci");

bool IsSupported(TDbKind kind) { return kind == TDbKind::SqlServer || kind == TDbKind::SQLite; }

QString UnsupportedMessage(const QString& provider)
{
    return QStringLiteral("Wiadomości są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(provider);
}

// The text columns of the messages are NOT NULL: an empty category or body
// is stored as an empty text, never as NULL (a null QString would bind as NULL).
QString NotNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

TAppMessage ReadMessage(const TDbRow& row, bool withBody)
{
    TAppMessage m;
    m.Id = row.Int(u"id_wiadomosci");
    m.Revision = row.Int64(u"rewizja");
    m.Title = row.Text(u"tytul");
    m.Category = row.Text(u"kategoria");
    m.Important = row.Int(u"wazna") == 1;
    m.PublishedAt = row.DateTime(u"opublikowano");
    m.Read = row.Int(u"przeczytana") > 0;
    if (withBody)
        m.Content = row.Text(u"tresc");
    return m;
}

}  // namespace

void RegisterMessageSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(ModuleName, 1, QStringLiteral("Wiadomości z serwera Qir (poradniki, komunikaty)"), [](TdmDatabase& db) {
        if (!IsSupported(db.Kind()))
            throw EAppMessageError(UnsupportedMessage(db.ProviderName()));
        const QString product = SqlStringType(db, 50), time = SqlDateTimeType(db), text = SqlTextType(db);
        const QString integer = SqlIntType(db);
        db.ExecSQL(QStringLiteral("CREATE TABLE wiadomosc (id ") + SqlIdentityColumn(db, false)
                   + QStringLiteral(", produkt ") + product + QStringLiteral(" NOT NULL, id_wiadomosci ") + integer
                   + QStringLiteral(" NOT NULL, rewizja BIGINT NOT NULL, tytul ") + SqlStringType(db, 200)
                   + QStringLiteral(" NOT NULL, kategoria ") + SqlStringType(db, 50)
                   + QStringLiteral(" NOT NULL, wazna ") + SqlSmallIntType(db)
                   + QStringLiteral(" NOT NULL, opublikowano ") + time + QStringLiteral(" NOT NULL, tresc ") + text
                   + QStringLiteral(" NOT NULL, szukaj ") + text + QStringLiteral(" NOT NULL, pobrano ") + time
                   + QStringLiteral(" NOT NULL, CONSTRAINT uq_wiadomosc_produkt UNIQUE (produkt, id_wiadomosci), "
                                    "CONSTRAINT ck_wiadomosc_wazna CHECK (wazna BETWEEN 0 AND 1))"));
        db.ExecSQL(QStringLiteral("CREATE INDEX ix_wiadomosc_opublikowano ON wiadomosc (produkt, opublikowano)"));
        db.ExecSQL(QStringLiteral("CREATE TABLE wiadomosc_przeczytana (id ") + SqlIdentityColumn(db, false)
                   + QStringLiteral(", id_wiadomosci ") + integer + QStringLiteral(" NOT NULL, id_uzytkownik ")
                   + integer + QStringLiteral(" NOT NULL, przeczytano ") + time
                   + QStringLiteral(" NOT NULL, CONSTRAINT uq_wiadomosc_przeczytana UNIQUE (id_wiadomosci, id_uzytkownik))"));
        db.ExecSQL(QStringLiteral("CREATE TABLE wiadomosc_stan (produkt ") + product
                   + QStringLiteral(" NOT NULL PRIMARY KEY, rewizja BIGINT NOT NULL, sprawdzono ") + time
                   + QStringLiteral(" NULL)"));
    });
}

TAppMessageRepository::TAppMessageRepository(TdmDatabase* connection, const QString& product)
    : FConnection(connection)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Wiadomości wymagają połączenia z bazą danych."));
    // Decided by the provider, so that a connection that is not open yet is
    // judged the same; SQL Server Compact reaches the data module as "SQL
    // Server" with an option and is named by its own name.
    if (!IsSupported(connection->Dialect().Kind))
        throw EAppMessageError(UnsupportedMessage(DatabaseTypeName(connection->Dialect())));
    FProduct = QLocale().toUpper(product.trimmed());
    if (FProduct.isEmpty())
        throw EArgumentException(QStringLiteral("Wiadomości wymagają kodu programu."));
}

bool TAppMessageRepository::IsSupportedProvider(const QString& provider)
{
    return IsSupported(DbKindOfProvider(provider));
}

QDateTime TAppMessageRepository::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

void TAppMessageRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EAppMessageError(error);
}

qint64 TAppMessageRepository::Revision()
{
    return ReadInt64(FConnection->GetValue(QStringLiteral("SELECT rewizja FROM wiadomosc_stan WHERE produkt = :produkt"),
                                           {{QStringLiteral("produkt"), FProduct}}));
}

QDateTime TAppMessageRepository::LastCheck()
{
    return ReadDateTime(FConnection->GetValue(
        QStringLiteral("SELECT sprawdzono FROM wiadomosc_stan WHERE produkt = :produkt"),
        {{QStringLiteral("produkt"), FProduct}}));
}

void TAppMessageRepository::MarkChecked() { SaveState(Revision()); }

void TAppMessageRepository::SaveState(qint64 revision)
{
    const TSqlParams params{{QStringLiteral("produkt"), FProduct},
                            {QStringLiteral("rewizja"), revision},
                            {QStringLiteral("sprawdzono"), Now()}};
    const int rows = ReadInt(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM wiadomosc_stan WHERE produkt = :produkt"), {params[0]}));
    if (rows == 0)
        FConnection->ExecSQL(QStringLiteral("INSERT INTO wiadomosc_stan (produkt, rewizja, sprawdzono) "
                                            "VALUES (:produkt, :rewizja, :sprawdzono)"),
                             params);
    else
        FConnection->ExecSQL(QStringLiteral("UPDATE wiadomosc_stan SET rewizja = :rewizja, sprawdzono = :sprawdzono "
                                            "WHERE produkt = :produkt"),
                             params);
}

bool TAppMessageRepository::MessageExists(qint32 id)
{
    return ReadInt(FConnection->GetValue(
               QStringLiteral("SELECT COUNT(*) FROM wiadomosc WHERE produkt = :produkt AND id_wiadomosci = :id"),
               {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("id"), id}}))
           > 0;
}

void TAppMessageRepository::SaveMessage(const TAppMessage& message, bool exists)
{
    // Title, category and body are stored as the server sent them.
    const TSqlParams params{
        {QStringLiteral("produkt"), FProduct},
        {QStringLiteral("id"), message.Id},
        {QStringLiteral("rewizja"), message.Revision},
        {QStringLiteral("tytul"), NotNull(message.Title)},
        {QStringLiteral("kategoria"), NotNull(message.Category)},
        {QStringLiteral("wazna"), message.Important ? 1 : 0},
        {QStringLiteral("opublikowano"), message.PublishedAt},
        {QStringLiteral("tresc"), NotNull(message.Content)},
        {QStringLiteral("szukaj"), NotNull(TAppMessageText::SearchText(message))},
        {QStringLiteral("pobrano"), Now()},
    };
    if (exists)
        FConnection->ExecSQL(
            QStringLiteral("UPDATE wiadomosc SET rewizja = :rewizja, tytul = :tytul, kategoria = :kategoria, "
                           "wazna = :wazna, opublikowano = :opublikowano, tresc = :tresc, szukaj = :szukaj, "
                           "pobrano = :pobrano WHERE produkt = :produkt AND id_wiadomosci = :id"),
            params);
    else
        FConnection->ExecSQL(
            QStringLiteral("INSERT INTO wiadomosc (produkt, id_wiadomosci, rewizja, tytul, kategoria, wazna, "
                           "opublikowano, tresc, szukaj, pobrano) VALUES (:produkt, :id, :rewizja, :tytul, "
                           ":kategoria, :wazna, :opublikowano, :tresc, :szukaj, :pobrano)"),
            params);
}

void TAppMessageRepository::DeleteMessage(qint32 id)
{
    FConnection->ExecSQL(QStringLiteral("DELETE FROM wiadomosc WHERE produkt = :produkt AND id_wiadomosci = :id"),
                         {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("id"), id}});
    // Read records belong to the message number: they go only when no
    // product still holds a message with that number.
    FConnection->ExecSQL(QStringLiteral("DELETE FROM wiadomosc_przeczytana WHERE id_wiadomosci = :id AND NOT EXISTS "
                                        "(SELECT 1 FROM wiadomosc WHERE id_wiadomosci = :id2)"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("id2"), id}});
}

TAppMessageApplyResult TAppMessageRepository::Apply(const TAppMessages& messages, qint64 revision)
{
    TAppMessageApplyResult result;
    FConnection->RunInTransaction([&] {
        for (const TAppMessage& message : messages) {
            const bool exists = MessageExists(message.Id);
            if (!message.Withdrawn) {
                if (message.Title.trimmed().isEmpty())
                    throw EAppMessageError(QStringLiteral("Wiadomość %1 z serwera nie ma tytułu.").arg(message.Id));
                SaveMessage(message, exists);
                ++(exists ? result.Updated : result.Added);
            } else if (exists) {
                DeleteMessage(message.Id);
                ++result.Removed;
            }
        }
        SaveState(revision);
    });
    return result;
}

TAppMessages TAppMessageRepository::QueryMessages(const QString& condition, qint32 userId, bool withBody,
                                                  const TSqlParams& extra)
{
    QString sql = QStringLiteral("SELECT w.id_wiadomosci, w.rewizja, w.tytul, w.kategoria, w.wazna, w.opublikowano");
    if (withBody)
        sql += QStringLiteral(", w.tresc");
    sql += QStringLiteral(", (SELECT COUNT(*) FROM wiadomosc_przeczytana p WHERE p.id_wiadomosci = w.id_wiadomosci "
                          "AND p.id_uzytkownik = :uzytkownik) AS przeczytana FROM wiadomosc w WHERE w.produkt = :produkt");
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    TSqlParams params{{QStringLiteral("produkt"), FProduct}, {QStringLiteral("uzytkownik"), userId}};
    params.append(extra);
    TAppMessages list;
    TDbRow row = FConnection->Select(sql, params);
    while (row.Next())
        list.append(ReadMessage(row, withBody));
    return list;
}

TAppMessages TAppMessageRepository::List(const TAppMessageFilter& filter, qint32 userId)
{
    QString condition = QStringLiteral("1 = 1");
    TSqlParams params;
    // Stored search texts and the words are both lower case without accents,
    // and the words carry no LIKE wildcard, so each is matched literally.
    const QStringList words = TAppMessageText::SearchWords(filter.Query);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        condition += QStringLiteral(" AND w.szukaj LIKE :") + name;
        params.append({name, u'%' + words[i] + u'%'});
    }
    if (filter.DateFrom.isValid()) {
        condition += QStringLiteral(" AND w.opublikowano >= :od");
        params.append({QStringLiteral("od"), filter.DateFrom.startOfDay()});
    }
    if (filter.DateTo.isValid()) {
        // Before the next day's midnight, so the whole end day counts.
        condition += QStringLiteral(" AND w.opublikowano < :do");
        params.append({QStringLiteral("do"), filter.DateTo.addDays(1).startOfDay()});
    }
    if (filter.UnreadOnly) {
        condition += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM wiadomosc_przeczytana r WHERE "
                                    "r.id_wiadomosci = w.id_wiadomosci AND r.id_uzytkownik = :czytelnik)");
        params.append({QStringLiteral("czytelnik"), userId});
    }
    condition += QStringLiteral(" ORDER BY w.opublikowano DESC, w.id_wiadomosci DESC");
    return QueryMessages(condition, userId, false, params);
}

bool TAppMessageRepository::Find(qint32 id, qint32 userId, TAppMessage& message)
{
    message = TAppMessage{};
    const TAppMessages found =
        QueryMessages(QStringLiteral("w.id_wiadomosci = :id"), userId, true, {{QStringLiteral("id"), id}});
    if (found.isEmpty())
        return false;
    message = found.first();
    return true;
}

TAppMessages TAppMessageRepository::UnreadImportant(qint32 userId)
{
    TAppMessageFilter filter;
    filter.UnreadOnly = true;
    const TAppMessages unread = List(filter, userId);
    TAppMessages important;
    for (auto it = unread.crbegin(); it != unread.crend(); ++it)
        if (it->Important)
            important.append(*it);
    return important;
}

int TAppMessageRepository::UnreadCount(qint32 userId)
{
    return ReadInt(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM wiadomosc w WHERE w.produkt = :produkt AND NOT EXISTS "
                       "(SELECT 1 FROM wiadomosc_przeczytana r WHERE r.id_wiadomosci = w.id_wiadomosci "
                       "AND r.id_uzytkownik = :uzytkownik)"),
        {{QStringLiteral("produkt"), FProduct}, {QStringLiteral("uzytkownik"), userId}}));
}

int TAppMessageRepository::Count()
{
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM wiadomosc WHERE produkt = :produkt"),
                                         {{QStringLiteral("produkt"), FProduct}}));
}

void TAppMessageRepository::SetRead(qint32 id, qint32 userId, bool read)
{
    const TSqlParams params{{QStringLiteral("id"), id}, {QStringLiteral("uzytkownik"), userId}};
    FConnection->ExecSQL(
        QStringLiteral("DELETE FROM wiadomosc_przeczytana WHERE id_wiadomosci = :id AND id_uzytkownik = :uzytkownik"),
        params);
    if (read)
        FConnection->ExecSQL(QStringLiteral("INSERT INTO wiadomosc_przeczytana (id_wiadomosci, id_uzytkownik, "
                                            "przeczytano) VALUES (:id, :uzytkownik, :przeczytano)"),
                             params + TSqlParams{{QStringLiteral("przeczytano"), Now()}});
}
