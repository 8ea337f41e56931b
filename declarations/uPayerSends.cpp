#include "declarations/uPayerSends.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uDbRow.h"
#include "core/uDbTable.h"
#include "core/uSqlDialect.h"

namespace {

using enum TDbColumnKind;
const TDbTable Sends(QStringLiteral("platnik_wysylka"),
                     {{u"id", Int}, {u"id_firma", Int}, {u"dokument", Text}, {u"rok", Int}, {u"id_osoby", Int},
                      {u"osoba", Text}, {u"korekta", Int}, {u"srodowisko", Text}, {u"numer_referencyjny", Text},
                      {u"stan", Int}, {u"opis", Text}, {u"upo", Text}, {u"data_wysylki", DateTime},
                      {u"data_stanu", DateTime}, {u"wyslal", Text}});

TPayerSend ReadSend(const TDbRow& row)
{
    TPayerSend s;
    s.Id = row.Int(u"id");
    s.CompanyId = row.Int(u"id_firma");
    s.Document = row.Text(u"dokument");
    s.Year = row.Int(u"rok");
    s.PersonId = row.Int(u"id_osoby");
    s.PersonName = row.Text(u"osoba");
    s.Correction = row.Int(u"korekta") == 1;
    s.Environment = row.Text(u"srodowisko");
    s.ReferenceId = row.Text(u"numer_referencyjny");
    s.Status = row.Int(u"stan");
    s.Description = row.Text(u"opis");
    s.Upo = row.Text(u"upo");
    s.SentAt = row.DateTime(u"data_wysylki");
    s.CheckedAt = row.DateTime(u"data_stanu");
    s.SentBy = row.Text(u"wyslal");
    return s;
}

}  // namespace

QString TPayerSendHelper::StatusText(const TPayerSend& send)
{
    if (IsAccepted(send))
        return QStringLiteral("przyjęty (UPO)") +
               (send.Environment.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral(" - bramka testowa")
                    : QString());
    if (IsInProgress(send))
        return QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO") +
               (send.Description.isEmpty() ? QString() : QStringLiteral(" (") + send.Description + QLatin1Char(')'));
    return QStringLiteral("odrzucony: ") + send.Description;
}

void RegisterPayerSendSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(PayerSendsModule, 1,
                     QStringLiteral("Wysyłki deklaracji płatnika do e-Deklaracji (PIT-4R, PIT-8AR, PIT-11)"),
                     [](TdmDatabase& db) {
                         const QString notNull = QStringLiteral(" NOT NULL, ");
                         const QString zero = QStringLiteral(" DEFAULT 0 NOT NULL, ");
                         const QString plain = QStringLiteral(", ");
                         db.ExecSQL(QStringLiteral("CREATE TABLE platnik_wysylka (id ") + SqlIdentityColumn(db) + plain +
                                    QStringLiteral("id_firma ") + SqlIntType(db) + notNull +
                                    QStringLiteral("dokument ") + SqlStringType(db, 20) + notNull +
                                    QStringLiteral("rok ") + SqlIntType(db) + notNull +
                                    QStringLiteral("id_osoby ") + SqlIntType(db) + zero +
                                    QStringLiteral("osoba ") + SqlStringType(db, 200) + plain +
                                    QStringLiteral("korekta ") + SqlSmallIntType(db) + zero +
                                    QStringLiteral("srodowisko ") + SqlStringType(db, 10) + notNull +
                                    QStringLiteral("numer_referencyjny ") + SqlStringType(db, 100) + plain +
                                    QStringLiteral("stan ") + SqlIntType(db) + zero +
                                    QStringLiteral("opis ") + SqlStringType(db, 1000) + plain +
                                    QStringLiteral("upo ") + SqlTextType(db) + plain +
                                    QStringLiteral("data_wysylki ") + SqlDateTimeType(db) + notNull +
                                    QStringLiteral("data_stanu ") + SqlDateTimeType(db) + plain +
                                    QStringLiteral("wyslal ") + SqlStringType(db, 100) + plain +
                                    QStringLiteral("CONSTRAINT fk_platnik_wysylka_firma FOREIGN KEY (id_firma) "
                                                   "REFERENCES firma (id))"));
                         db.ExecSQL(QStringLiteral("CREATE INDEX ix_platnik_wysylka_firma ON platnik_wysylka (id_firma, rok)"));
                     });
}

TPayerSendRepository::TPayerSendRepository(TdmDatabase* connection) : FConnection(connection)
{
    if (!FConnection)
        throw EArgumentNullException(QStringLiteral("Historia wysyłek płatnika wymaga połączenia z bazą danych."));
}

void TPayerSendRepository::CreateSchema()
{
    TDbMigrator migrator;
    RegisterPayerSendSchemaSteps(migrator);
    QString error;
    if (!migrator.MigrateModule(FConnection, PayerSendsModule, error))
        throw EPayerSendError(error);
}

void TPayerSendRepository::Add(TPayerSend& send)
{
    const TSqlParams values{{QStringLiteral("id_firma"), send.CompanyId},
                            {QStringLiteral("dokument"), send.Document},
                            {QStringLiteral("rok"), send.Year},
                            {QStringLiteral("id_osoby"), send.PersonId},
                            {QStringLiteral("osoba"), send.PersonName.left(200)},
                            {QStringLiteral("korekta"), send.Correction ? 1 : 0},
                            {QStringLiteral("srodowisko"), send.Environment},
                            {QStringLiteral("numer_referencyjny"), send.ReferenceId},
                            {QStringLiteral("stan"), send.Status},
                            {QStringLiteral("opis"), send.Description.left(1000)},
                            {QStringLiteral("upo"), send.Upo},
                            {QStringLiteral("data_wysylki"), send.SentAt},
                            {QStringLiteral("data_stanu"), send.CheckedAt},
                            {QStringLiteral("wyslal"), send.SentBy.left(100)}};
    send.Id = qint32(Sends.InsertAndGetId(*FConnection, values));
}

void TPayerSendRepository::UpdateStatus(qint32 id, qint32 status, const QString& description, const QString& upo,
                                        const QDateTime& checkedAt)
{
    // The receipt is always written, also when it is empty. A number that
    // matches no row changes nothing.
    Sends.UpdateNeutral(*FConnection, id,
                        {{QStringLiteral("stan"), status},
                         {QStringLiteral("opis"), description.left(1000)},
                         {QStringLiteral("upo"), upo},
                         {QStringLiteral("data_stanu"), checkedAt}});
}

TPayerSends TPayerSendRepository::GetSends(qint32 companyId, qint32 year) const
{
    TSqlParams params{{QStringLiteral("id_firma"), companyId}};
    QString sql = Sends.SelectSql() + QStringLiteral(" WHERE id_firma = :id_firma");
    if (year != 0) {
        sql += QStringLiteral(" AND rok = :rok");
        params.append({QStringLiteral("rok"), year});
    }
    sql += QStringLiteral(" ORDER BY data_wysylki DESC, id DESC");
    TDbRow row(FConnection->OpenQuery(sql, params));
    TPayerSends list;
    while (row.Next())
        list.append(ReadSend(row));
    return list;
}

bool TPayerSendRepository::FindSend(qint32 id, TPayerSend& send) const
{
    send = {};
    TDbRow row(FConnection->OpenQuery(Sends.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}}));
    if (!row.Next())
        return false;
    send = ReadSend(row);
    return true;
}
