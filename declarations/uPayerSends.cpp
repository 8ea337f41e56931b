/*
 * Keeps the history of declarations sent to the gateway in one table and judges the state of its
 * rows. Reserve adds a row in the sending state, UpdateAnswer fills in the gateway's answer and
 * UpdateStatus takes a state fetched later. TPayerSendHelper tells a sending under way from one
 * broken off by the row's age, workstation and process. Reserve relies on that reading to hold
 * back a second sending of the same document.
 */
#include "declarations/uPayerSends.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uDbRow.h"
#include "core/uDbTable.h"
#include "core/uSqlDialect.h"
#include "base/uDateTexts.h"
#include "core/uDbApplicationLock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

using enum TDbColumnKind;
// These names must agree with the CREATE TABLE in RegisterPayerSendSchemaSteps and with those used
// by ReadSend and the writing methods. A further column needs its place in each of them and a
// migration step for existing databases.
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
    // Add stores 1 or 0; any other number reads as no correction.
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

namespace {

// Reads back the sentence that SendingDescription writes: the first group is the workstation, the
// second the process number. The two texts must change together, or IsSending would no longer find
// the process and would go by age alone.
const QRegularExpression& SendingMarker()
{
    static const QRegularExpression marker(QStringLiteral("^Wysyłanie ze stanowiska (.*) \\(proces (\\d+)\\)\\.$"));
    return marker;
}

// On Unix a number of 0 or below would address a group of processes, so it is refused before kill
// is called. That also covers a number too long to convert, which arrives as 0.
bool ProcessRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 only asks whether the process exists; EPERM: it does, as
    // another user's.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    // Without a way to ask, the process counts as running, and only the age limit in IsSending
    // ends the sending state.
    Q_UNUSED(pid);
    return true;
#endif
}

const QString UnknownText = QStringLiteral("stan nieznany – sprawdź stan przed ponowną wysyłką");

}  // namespace

// For workstation BIURO and process 4321 this gives "Wysyłanie ze stanowiska BIURO (proces
// 4321).", the form SendingMarker expects.
QString TPayerSendHelper::SendingDescription()
{
    return QStringLiteral("Wysyłanie ze stanowiska %1 (proces %2).")
        .arg(QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid());
}

// Asks in turn for the status, the age and, where it can, the process. The answer depends on the
// clock and on the workstation that asks, so the same stored row may read differently elsewhere or
// later.
bool TPayerSendHelper::IsSending(const TPayerSend& send)
{
    if (!EDeclarationStatusIsSending(send.Status))
        return false;
    // Past the limit a row no longer counts as being sent, even if its process number is in use,
    // perhaps by another program by then. A row without a valid sending time skips this test.
    if (send.SentAt.isValid() && send.SentAt.addSecs(60 * PayerSendLongestMinutes) < QDateTime::currentDateTime())
        return false;
    const QRegularExpressionMatch m = SendingMarker().match(send.Description);
    // On this workstation the process itself says whether it still sends.
    if (m.hasMatch() && m.captured(1) == QSysInfo::machineHostName())
        return ProcessRuns(m.captured(2).toLongLong());
    // A process on another workstation cannot be asked, and a description without the marker names
    // none; such a row counts as being sent until the age limit.
    return true;
}

// A row with the sending status is either being sent or unknown, never both: once IsSending gives
// it up, it turns unknown without any change in the database.
bool TPayerSendHelper::IsUnknown(const TPayerSend& send)
{
    if (EDeclarationStatusIsSending(send.Status))
        return !IsSending(send);
    return EDeclarationStatusUnknownState(send.Status);
}

// Reserve sets this text into a sentence of its own, so it ends without a full stop. A missing
// reference number shows as "brak".
QString TPayerSendHelper::RowText(const TPayerSend& send)
{
    QString text = QStringLiteral("%1 za %2 r.").arg(send.Document).arg(send.Year);
    if (send.Correction)
        text += QStringLiteral(" (korekta)");
    if (!send.PersonName.isEmpty())
        text += QStringLiteral(" - ") + send.PersonName;
    text += QStringLiteral(" wysłany %1").arg(FormatAppDateTime(send.SentAt));
    if (!send.SentBy.isEmpty())
        text += QStringLiteral(" przez %1").arg(send.SentBy);
    text += QStringLiteral(" (numer referencyjny: %1; stan: %2)")
                .arg(send.ReferenceId.isEmpty() ? QStringLiteral("brak") : send.ReferenceId, StatusText(send));
    return text;
}

// The order of the tests counts. The two states judged by IsSending come first, and whatever no
// test claims ends as rejected, so a further status needs its own branch above the last line.
QString TPayerSendHelper::StatusText(const TPayerSend& send)
{
    if (IsSending(send))
        return QStringLiteral("wysyłanie - rozpoczęte %1%2")
            .arg(FormatAppDateTime(send.SentAt),
                 send.SentBy.isEmpty() ? QString() : QStringLiteral(" przez ") + send.SentBy);
    if (IsUnknown(send)) {
        QString detail = send.Description;
        // Such a row still has the description written by Reserve, which says that it is being
        // sent; a text about the interruption replaces it.
        if (EDeclarationStatusIsSending(send.Status))
            detail = QStringLiteral("wysyłka przerwana przed odpowiedzią bramki");
        return UnknownText + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
    }
    if (IsAccepted(send))
        return QStringLiteral("przyjęty (UPO)") +
               (send.Environment.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral(" - bramka testowa")
                    : QString());
    // 300 right after a send: the gateway holds the document but has not
    // filed it yet; its own words ("Brak dokumentu") would read as a loss.
    if (send.Status == 300)
        return QStringLiteral("przyjmowany przez bramkę - dokument jeszcze nie zarejestrowany (kod 300), pobierz stan "
                              "i UPO za kilka minut");
    if (IsInProgress(send))
        return QStringLiteral("w trakcie weryfikacji - pobierz stan i UPO") +
               (send.Description.isEmpty() ? QString() : QStringLiteral(" (") + send.Description + QLatin1Char(')'));
    return QStringLiteral("odrzucony: ") + send.Description;
}

// Step 1 creates the table and its index. The widths of osoba (200), opis (1000) and wyslal (100)
// are the lengths to which the writing methods cut their texts, so these numbers belong together.
void RegisterPayerSendSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(PayerSendsModule, 1,
                     QStringLiteral("Wysyłki deklaracji płatnika do e-Deklaracji (PIT-4R, PIT-8AR, PIT-11)"),
                     [](TdmDatabase& db) {
                         // Each of these endings brings its own comma, which the constraint at the
                         // end of the statement relies on; a column added before it must close
                         // with one of them.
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
                         // Company and year are the conditions GetSends filters by, and
                         // LastOpenSend uses both as well.
                         db.ExecSQL(QStringLiteral("CREATE INDEX ix_platnik_wysylka_firma ON platnik_wysylka (id_firma, rok)"));
                     });
}

// The connection is tested once here, because the other methods dereference it without a test.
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
    // The migrator reports failure by its result and a text; this turns it into the exception type
    // used for sendings.
    if (!migrator.MigrateModule(FConnection, PayerSendsModule, error))
        throw EPayerSendError(error);
}

// Writes the new row's id back into send. StoreAcceptedSend later goes by that id to update the
// row instead of adding another. Texts are cut only in what is stored; send keeps them whole.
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

// Leaves the reference number alone, unlike UpdateAnswer, so a later check of the state cannot
// lose it.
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

// Year 0 leaves out the condition and gives the sendings of all years.
TPayerSends TPayerSendRepository::GetSends(qint32 companyId, qint32 year) const
{
    TSqlParams params{{QStringLiteral("id_firma"), companyId}};
    QString sql = Sends.SelectSql() + QStringLiteral(" WHERE id_firma = :id_firma");
    if (year != 0) {
        sql += QStringLiteral(" AND rok = :rok");
        params.append({QStringLiteral("rok"), year});
    }
    // Newest first; the id settles the order of rows with the same sending time.
    sql += QStringLiteral(" ORDER BY data_wysylki DESC, id DESC");
    TDbRow row(FConnection->OpenQuery(sql, params));
    TPayerSends list;
    while (row.Next())
        list.append(ReadSend(row));
    return list;
}

bool TPayerSendRepository::FindSend(qint32 id, TPayerSend& send) const
{
    // Cleared before the search, so that a result of false leaves no data of an earlier row.
    send = {};
    TDbRow row(FConnection->OpenQuery(Sends.SelectSql() + QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}}));
    if (!row.Next())
        return false;
    send = ReadSend(row);
    return true;
}

// Completes a row that is already stored. What was sent, when and by whom stays as it was added.
void TPayerSendRepository::UpdateAnswer(const TPayerSend& send)
{
    Sends.UpdateNeutral(*FConnection, send.Id,
                        {{QStringLiteral("numer_referencyjny"), send.ReferenceId},
                         {QStringLiteral("stan"), send.Status},
                         {QStringLiteral("opis"), send.Description.left(1000)},
                         {QStringLiteral("upo"), send.Upo},
                         {QStringLiteral("data_stanu"), send.CheckedAt}});
}

// Works whatever the row's state; once the row is gone, it no longer holds back Reserve.
void TPayerSendRepository::Remove(qint32 id) { Sends.Delete(*FConnection, id); }

// Compares company, document, year, person and environment, so a sending to one environment does
// not count for another. The correction flag is not compared: an original and its correction find
// each other.
bool TPayerSendRepository::LastOpenSend(const TPayerSend& like, TPayerSend& open) const
{
    open = {};
    TDbRow row(FConnection->OpenQuery(
        Sends.SelectSql() + QStringLiteral(" WHERE id_firma = :id_firma AND dokument = :dokument AND rok = :rok AND "
                                           "id_osoby = :id_osoby AND srodowisko = :srodowisko "
                                           "ORDER BY data_wysylki DESC, id DESC"),
        {{QStringLiteral("id_firma"), like.CompanyId},
         {QStringLiteral("dokument"), like.Document},
         {QStringLiteral("rok"), like.Year},
         {QStringLiteral("id_osoby"), like.PersonId},
         {QStringLiteral("srodowisko"), like.Environment}}));
    // Goes on past rows that are not open: if row 9 is closed and the older row 7 is open, the
    // result is row 7.
    while (row.Next()) {
        const TPayerSend s = ReadSend(row);
        if (TPayerSendHelper::IsOpen(s)) {
            open = s;
            return true;
        }
    }
    return false;
}

// The search and the insert run under one lock. Without it two workstations could both find no
// open row and both add one. It has to run before the request leaves, and an exception here means
// that nothing was reserved.
void TPayerSendRepository::Reserve(TPayerSend& send, qint32 acknowledgedId)
{
    RunUnderCompanyDataLock<EPayerSendError>(*FConnection, [&] {
        TPayerSend open;
        if (LastOpenSend(send, open)) {
            // A sending under way stops the new one in any case, even a correction or a row the
            // caller has acknowledged.
            if (TPayerSendHelper::IsSending(open))
                throw EPayerSendError(
                    QStringLiteral("%1 za %2 r. jest właśnie wysyłany%3 (od %4) - poczekaj na koniec tej wysyłki i "
                                   "sprawdź jej stan w zakładce „e-Deklaracje”.")
                        .arg(open.Document)
                        .arg(open.Year)
                        .arg(open.SentBy.isEmpty() ? QString() : QStringLiteral(" przez użytkownika ") + open.SentBy,
                             FormatAppDateTime(open.SentAt)));
            // An open row that is no longer being sent stops only an original whose caller has not
            // acknowledged that very row. With acknowledgedId 7 the open row 7 lets it through,
            // but a row 9 added meanwhile does not.
            if (!send.Correction && open.Id != acknowledgedId)
                throw EPayerSendError(QStringLiteral("Nie wysłano: w historii jest już %1. Sprawdź jego stan "
                                                     "(„Pobierz stan i UPO”) albo wyślij korektę.")
                                          .arg(TPayerSendHelper::RowText(open)));
        }
        // Changed only after both checks, so a refused send keeps its values. The number and
        // receipt are cleared because those of an earlier attempt do not belong to the new row.
        send.Status = EDeclarationStatusSending;
        send.Description = TPayerSendHelper::SendingDescription();
        send.ReferenceId.clear();
        send.Upo.clear();
        // SentAt is not set here, so the caller must have filled it: the column does not take
        // null, and IsSending counts the age from it.
        Add(send);
    });
}
