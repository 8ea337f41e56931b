// The bank-file formats and the export records of the transfer repository.

#include "transfers/uTransferRepository.h"

#include "base/uPolishText.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"

namespace {

// Keeps the bank-file formats and the log of exports in the database. Rows become records through
// ReadFormat, and a full write takes its values from FormatValues. A user's format goes through
// SaveFormat, which checks it and refuses built-in ones; EnsureBuiltInFormats bypasses those
// checks and writes the program's own formats by InsertFormat or its own UPDATE. Export records
// point at formats, so DeleteFormat counts them before it removes anything.
TSqlParams FormatValues(const TTransferFileFormat& f, const QDateTime& now)
{
    // The parameter names are the column names: InsertFormat passes no other column list, and the
    // UPDATE in SaveFormat binds the same names. A new column therefore has to be added here, in
    // that UPDATE, in ReadFormat and, if built-in formats fill it, in EnsureBuiltInFormats.
    return {{QStringLiteral("nazwa"), f.Name},
            {QStringLiteral("opis"), SqlTextOrNull(f.Description)},
            {QStringLiteral("kodowanie"), TTransferEncodingHelper::Code(f.Encoding)},
            {QStringLiteral("koniec_linii"), TTransferLineBreakHelper::Code(f.LineBreak)},
            {QStringLiteral("rozszerzenie"), f.FileExtension},
            {QStringLiteral("naglowek"), SqlTextOrNull(f.HeaderTemplate)},
            {QStringLiteral("pozycja"), f.LineTemplate},
            {QStringLiteral("stopka"), SqlTextOrNull(f.FooterTemplate)},
            {QStringLiteral("wbudowany"), f.BuiltIn ? 1 : 0},
            {QStringLiteral("aktywny"), f.Active ? 1 : 0},
            {QStringLiteral("data_modyfikacji"), now}};
}

QString BuiltInRefusal()
{
    return QStringLiteral("Formatu wbudowanego nie można zmieniać - utwórz kopię i zmień kopię.");
}

}  // namespace

// Reads columns by name, so the SELECT * of its callers does not depend on column order. The
// encoding and line break are stored as codes; FromCode here is the counterpart of Code in
// FormatValues.
TTransferFileFormat TTransferRepository::ReadFormat(const TDbRow& row)
{
    TTransferFileFormat f;
    f.Id = row.Int(u"id");
    f.Name = row.Text(u"nazwa");
    f.Description = row.Text(u"opis");
    f.Encoding = TTransferEncodingHelper::FromCode(row.Int(u"kodowanie"));
    f.LineBreak = TTransferLineBreakHelper::FromCode(row.Int(u"koniec_linii"));
    f.FileExtension = row.Text(u"rozszerzenie");
    f.HeaderTemplate = row.Text(u"naglowek");
    f.LineTemplate = row.Text(u"pozycja");
    f.FooterTemplate = row.Text(u"stopka");
    f.BuiltIn = row.Bool(u"wbudowany");
    f.Active = row.Bool(u"aktywny");
    return f;
}

// Sorting the flag downwards puts built-in formats (1) before the users' own (0), each group by
// name.
TTransferFileFormats TTransferRepository::GetFormats(bool onlyActive)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM przelew_format%1 ORDER BY wbudowany DESC, nazwa")
                                         .arg(onlyActive ? QStringLiteral(" WHERE aktywny = 1") : QString()));
    TTransferFileFormats list;
    while (row.Next())
        list.append(ReadFormat(row));
    return list;
}

// When the row is missing the caller's record is left untouched, so only the returned flag tells
// whether it was filled.
bool TTransferRepository::FindFormat(qint32 id, TTransferFileFormat& format)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM przelew_format WHERE id = :id"),
                                     {{QStringLiteral("id"), id}});
    if (!row.Next())
        return false;
    format = ReadFormat(row);
    return true;
}

// Names are compared in memory by the helper, not by the database's collation. Inactive formats
// are searched too, because they still occupy their name.
bool TTransferRepository::FindFormatByName(const QString& name, TTransferFileFormat& format)
{
    const TTransferFileFormats all = GetFormats(false);
    const int i = TTransferFileFormatHelper::IndexOfName(all, name);
    if (i < 0)
        return false;
    format = all[i];
    return true;
}

// Inserts without any check and stores the built-in flag as given; the checks are SaveFormat's
// job. The new id goes back into the record.
void TTransferRepository::InsertFormat(TTransferFileFormat& format)
{
    format.Id = qint32(FConnection->InsertAndGetId(QStringLiteral("przelew_format"),
                                                   FormatValues(format, QDateTime::currentDateTime())));
}

// Works on a normalized copy and hands it back only at the end, so a refused save leaves the
// caller's record as it was. Id 0 means insert, any other id means update.
void TTransferRepository::SaveFormat(TTransferFileFormat& format)
{
    TTransferFileFormat f = TTransferFileFormatHelper::Normalized(format);
    // Refuses a record that calls itself built-in. The stored row is asked again further down,
    // because a record with the flag cleared could still carry the id of a built-in format.
    if (f.BuiltIn)
        throw ETransferError(BuiltInRefusal());
    QString message;
    if (!TTransferFileFormatHelper::Validate(f, message))
        throw ETransferError(message);
    TTransferFileFormat same;
    // The id comparison lets a format be saved under its own name. A new format has id 0, so a
    // stored format of that name stops it.
    if (FindFormatByName(f.Name, same) && same.Id != f.Id)
        throw ETransferError(QStringLiteral("Format o nazwie \"%1\" już istnieje.").arg(f.Name));
    if (f.Id != 0) {
        TTransferFileFormat stored;
        if (!FindFormat(f.Id, stored))
            throw ETransferError(QStringLiteral("Nie znaleziono formatu do zmiany."));
        if (stored.BuiltIn)
            throw ETransferError(BuiltInRefusal());
        TSqlParams params = FormatValues(f, QDateTime::currentDateTime());
        // FormatValues leaves out the id, which is used only by the WHERE clause.
        params.append({QStringLiteral("id"), f.Id});
        // The built-in flag is part of the condition: a format does not turn
        // built-in between the read and the write.
        if (FConnection->ExecSQL(
                QStringLiteral("UPDATE przelew_format SET nazwa = :nazwa, opis = :opis, kodowanie = :kodowanie, "
                               "koniec_linii = :koniec_linii, rozszerzenie = :rozszerzenie, naglowek = :naglowek, "
                               "pozycja = :pozycja, stopka = :stopka, wbudowany = :wbudowany, aktywny = :aktywny, "
                               "data_modyfikacji = :data_modyfikacji WHERE id = :id AND wbudowany = 0"),
                params) == 0)
            throw ETransferError(QStringLiteral("Nie znaleziono formatu do zmiany."));
    } else {
        InsertFormat(f);
    }
    format = f;
}

// A format that no longer exists counts as deleted, without an error.
void TTransferRepository::DeleteFormat(qint32 id)
{
    TTransferFileFormat f;
    if (!FindFormat(id, f))
        return;
    if (f.BuiltIn)
        throw ETransferError(QStringLiteral("Formatu wbudowanego nie można usunąć."));
    // Exports of every company count, as the query has no company condition. The foreign key of
    // przelew_eksport refers to this row; counting first gives the user a readable reason and the
    // advice to deactivate the format.
    const int used = FConnection
                         ->GetValue(QStringLiteral("SELECT COUNT(*) FROM przelew_eksport WHERE id_przelew_format = :id"),
                                    {{QStringLiteral("id"), id}})
                         .toInt();
    if (used > 0)
        throw ETransferError(QStringLiteral("Formatu \"%1\" nie można usunąć - użyto go w eksportach przelewów. "
                                            "Oznacz go jako nieaktywny.")
                                 .arg(f.Name));
    // The flag is repeated in the condition, so the row goes only if it is still a user's format
    // at the moment of the delete.
    FConnection->ExecSQL(QStringLiteral("DELETE FROM przelew_format WHERE id = :id AND wbudowany = 0"),
                         {{QStringLiteral("id"), id}});
}

// Matches the program's formats to stored rows by name, then inserts, refreshes or skips each one.
// Run again with nothing changed, it writes nothing and returns 0.
int TTransferRepository::EnsureBuiltInFormats()
{
    // Read once before the loop, inactive rows included, so a switched-off built-in format is
    // found and not inserted a second time.
    const TTransferFileFormats stored = GetFormats(false);
    int written = 0;
    for (TTransferFileFormat builtIn : BuiltInTransferFormats()) {
        int found = -1;
        for (int i = 0; i < stored.size() && found < 0; ++i)
            if (ComparePolish(stored[i].Name.trimmed(), builtIn.Name.trimmed(), true) == 0)
                found = i;
        if (found < 0) {
            InsertFormat(builtIn);
            ++written;
            continue;
        }
        const TTransferFileFormat& s = stored[found];
        if (!s.BuiltIn)
            continue;  // a user's format of that name stays as it is
        // Compares just the fields the UPDATE below would change. The active flag is in neither
        // place: a row with aktywny = 0 keeps it when its templates are refreshed.
        if (s.Description == builtIn.Description && s.Encoding == builtIn.Encoding &&
            s.LineBreak == builtIn.LineBreak && s.FileExtension == builtIn.FileExtension &&
            s.HeaderTemplate == builtIn.HeaderTemplate && s.LineTemplate == builtIn.LineTemplate &&
            s.FooterTemplate == builtIn.FooterTemplate)
            continue;
        FConnection->ExecSQL(
            QStringLiteral("UPDATE przelew_format SET opis = :opis, kodowanie = :kodowanie, koniec_linii = "
                           ":koniec_linii, rozszerzenie = :rozszerzenie, naglowek = :naglowek, pozycja = :pozycja, "
                           "stopka = :stopka, wbudowany = 1, data_modyfikacji = :teraz WHERE id = :id"),
            {{QStringLiteral("opis"), SqlTextOrNull(builtIn.Description)},
             {QStringLiteral("kodowanie"), TTransferEncodingHelper::Code(builtIn.Encoding)},
             {QStringLiteral("koniec_linii"), TTransferLineBreakHelper::Code(builtIn.LineBreak)},
             {QStringLiteral("rozszerzenie"), builtIn.FileExtension},
             {QStringLiteral("naglowek"), SqlTextOrNull(builtIn.HeaderTemplate)},
             {QStringLiteral("pozycja"), builtIn.LineTemplate},
             {QStringLiteral("stopka"), SqlTextOrNull(builtIn.FooterTemplate)},
             {QStringLiteral("teraz"), QDateTime::currentDateTime()},
             {QStringLiteral("id"), s.Id}});
        ++written;
    }
    return written;
}

// ---- exports ---------------------------------------------------------------

void TTransferRepository::AddExport(TTransferExport& record)
{
    // Comes before any change, so that if it raises, the record keeps the id and time it came
    // with.
    Companies().RequireEditable(record.CompanyId);
    // The column is NOT NULL, and the time used is also left in the record for the caller.
    if (!record.ExportedAt.isValid())
        record.ExportedAt = QDateTime::currentDateTime();
    // The cuts at 100 and 260 characters match the column widths; the record in memory keeps its
    // full texts. The format's name is stored beside its id, so the entry still shows the name
    // used at export after the format is renamed.
    record.Id = qint32(FConnection->InsertAndGetId(
        QStringLiteral("przelew_eksport"),
        {{QStringLiteral("id_firma"), record.CompanyId},
         {QStringLiteral("id_przelew_format"), SqlIdOrNull(record.FormatId)},
         {QStringLiteral("nazwa_formatu"), SqlTextOrNull(record.FormatName.left(100))},
         {QStringLiteral("nazwa_pliku"), SqlTextOrNull(record.FileName.left(260))},
         {QStringLiteral("liczba"), record.Count},
         {QStringLiteral("suma"), record.Total},
         {QStringLiteral("data_eksportu"), record.ExportedAt},
         {QStringLiteral("uzytkownik"), SqlTextOrNull(record.ExportedBy.left(100))}}));
}

// Newest first; the id settles the order of exports that carry the same time.
TTransferExports TTransferRepository::GetExports(qint32 companyId)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM przelew_eksport WHERE id_firma = :id_firma "
                                                    "ORDER BY data_eksportu DESC, id DESC"),
                                     {{QStringLiteral("id_firma"), companyId}});
    TTransferExports list;
    while (row.Next()) {
        TTransferExport e;
        e.Id = row.Int(u"id");
        e.CompanyId = row.Int(u"id_firma");
        e.FormatId = row.Int(u"id_przelew_format");
        e.FormatName = row.Text(u"nazwa_formatu");
        e.FileName = row.Text(u"nazwa_pliku");
        e.Count = row.Int(u"liczba");
        e.Total = row.Money(u"suma");
        e.ExportedAt = row.DateTime(u"data_eksportu");
        e.ExportedBy = row.Text(u"uzytkownik");
        list.append(e);
    }
    return list;
}
