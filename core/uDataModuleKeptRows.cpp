// The class function of the data module that runs a statement kept for many
// executions: on SQLite bound, executed and stepped straight from the
// library (the rows are then read by TDbRow), elsewhere by the driver.

#include "core/uDataModule.h"

#include <QSqlResult>
#include <QUuid>
#include <sqlite3.h>

#include <algorithm>

namespace {

// A value bound as the driver binds it (its null rule included).
int BindSqliteValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    bool null = value.isNull();
    if (!null)
        switch (value.typeId()) {
        case QMetaType::QString: null = static_cast<const QString*>(value.constData())->isNull(); break;
        case QMetaType::QByteArray: null = static_cast<const QByteArray*>(value.constData())->isNull(); break;
        case QMetaType::QDateTime: null = !static_cast<const QDateTime*>(value.constData())->isValid(); break;
        case QMetaType::QDate: null = static_cast<const QDate*>(value.constData())->isNull(); break;
        case QMetaType::QTime: null = !static_cast<const QTime*>(value.constData())->isValid(); break;
        case QMetaType::QUuid: null = static_cast<const QUuid*>(value.constData())->isNull(); break;
        default: break;
        }
    if (null)
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray ba = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, ba.constData(), int(ba.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    default: {
        QString text;
        if (value.typeId() == QMetaType::QDateTime)
            text = value.toDateTime().toString(Qt::ISODateWithMs);
        else if (value.typeId() == QMetaType::QTime)
            text = value.toTime().toString(u"hh:mm:ss.zzz");
        else
            text = value.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

}  // namespace

void TdmDatabase::ExecRow(TDbRow& row, const TSqlParams& params)
{
    ReopenIfDue();
    // Prepared on a connection closed since (opened again after a failed
    // read of its file): the statement went with it and is prepared anew.
    if (FKind == TDbKind::SQLite && !row.Query().driver()) [[unlikely]]
        row = TDbRow(NewQuery(row.Query().lastQuery()));
    QSqlQuery& query = row.Query();
    RunBeforeStatement(query);
    row.FOwn = TDbRow::TOwnStep::None;
    row.FDirect = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (FKind == TDbKind::SQLite && SqliteDirectReads() && query.isForwardOnly() && query.result()) {
        const QVariant v = query.result()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt* const*>(v.constData());
    }
    if (stmt && !row.FParamsKnown) {
        row.FParamsKnown = true;
        row.FParamsNamed = true;
        row.FParamNames.clear();
        for (int i = 1; row.FParamsNamed && i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            row.FParamsNamed = name != nullptr;
            if (name)
                row.FParamNames << QString::fromUtf8(name + 1);
        }
    }
    if (!stmt || !row.FParamsNamed) {
        // The driver of the connection closed gives no statement; it says so.
        for (const TSqlParam& p : params)
            BindValue(query, p.Name, p.Value);
        Exec(query);
        return;
    }
    // The driver's result must not stand on a row of its own: the query
    // may have been executed by the driver before.
    if (query.isActive())
        query.finish();
    // Set before anything can fail: its failures are told as a row's are.
    row.FDirect = stmt;
    row.FPrecision = query.numericalPrecisionPolicy();
    const QString file = FParams.Database.trimmed();
    int code = sqlite3_reset(stmt);
    if (code != SQLITE_OK)
        row.RaiseStepError(code, file);
    // The values usually come in the order of the statement's parameters.
    const auto bare = [](const QString& name) {
        return name.startsWith(u':') ? QStringView(name).sliced(1) : QStringView(name);
    };
    qsizetype next = 0;
    for (qsizetype i = 0; i < row.FParamNames.size(); ++i) {
        const QString& name = row.FParamNames[i];
        qsizetype at = next < params.size() && bare(params[next].Name) == name ? next : -1;
        for (qsizetype n = 0; at < 0 && n < params.size(); ++n)
            if (bare(params[n].Name) == name)
                at = n;
        if (at < 0)
            RaiseDatabaseError(EDatabaseError(
                QStringLiteral("Błąd bazy danych: polecenie nie dostało wartości parametru :%1.").arg(name),
                QString::fromUtf8(sqlite3_sql(stmt))));
        next = at + 1;
        code = BindSqliteValue(stmt, int(i + 1), ToDbValue(params[at].Value));
        if (code != SQLITE_OK)
            row.RaiseStepError(code, file);
    }
    code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
        row.FOwn = TDbRow::TOwnStep::First;
        return;
    }
    // As the driver: done lets go of the file, and an error is told by the
    // reset that follows it.
    const int reset = sqlite3_reset(stmt);
    row.FOwn = TDbRow::TOwnStep::End;
    if (code == SQLITE_DONE)
        return;
    row.RaiseStepError((code == SQLITE_ERROR || (code & 0xff) == SQLITE_CONSTRAINT) && reset != SQLITE_OK ? reset : code,
                       file);
}

