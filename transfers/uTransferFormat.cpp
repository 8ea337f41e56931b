// Whole bank files: the format record's helpers, rendering, file names, the
// checks of a format against sample data and the formats the program supplies.

#include "transfers/uTransferFormat.h"

#include "base/uPolishText.h"

#include <QRegularExpression>

namespace {

const QStringList& EncodingCaptions()
{
    static const QStringList list{QStringLiteral("UTF-8"), QStringLiteral("UTF-8 z BOM"),
                                  QStringLiteral("Windows-1250"), QStringLiteral("CP852 (DOS Latin 2)"),
                                  QStringLiteral("ASCII (bez polskich znaków)")};
    return list;
}

// Drops every trailing character up to U+0020 (spaces, tabs, line breaks).
QString TrimTrailing(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text[end - 1].unicode() <= 0x20)
        --end;
    return text.left(end);
}

QString FileScopePart(const QString& templ, const TTransferExportData& data, const QString& lineBreak)
{
    if (templ.trimmed().isEmpty())
        return {};
    return RenderTemplate(TrimTrailing(templ), false, data, -1, lineBreak) + lineBreak;
}

}  // namespace

// ---- enumerations ----------------------------------------------------------

TTransferEncoding TTransferEncodingHelper::FromCode(int code)
{
    if (code < 0 || code > int(teAscii))
        throw EArgumentOutOfRangeException(QStringLiteral("Nieznane kodowanie pliku przelewów: %1.").arg(code));
    return TTransferEncoding(code);
}

QString TTransferEncodingHelper::Caption(TTransferEncoding encoding)
{
    return int(encoding) < EncodingCaptions().size() ? EncodingCaptions()[int(encoding)] : EncodingCaptions().last();
}

TTransferLineBreak TTransferLineBreakHelper::FromCode(int code)
{
    if (code < 0 || code > int(tlbLf))
        throw EArgumentOutOfRangeException(QStringLiteral("Nieznany znak końca linii: %1.").arg(code));
    return TTransferLineBreak(code);
}

QString TTransferLineBreakHelper::Caption(TTransferLineBreak lineBreak)
{
    return lineBreak == tlbLf ? QStringLiteral("LF (Unix)") : QStringLiteral("CR LF (Windows)");
}

QString TTransferLineBreakHelper::Text(TTransferLineBreak lineBreak)
{
    return lineBreak == tlbLf ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

// ---- format record ---------------------------------------------------------

TTransferFileFormat NewTransferFileFormat()
{
    TTransferFileFormat f;
    f.FileExtension = QStringLiteral("txt");
    return f;
}

TTransferFileFormat TTransferFileFormatHelper::Normalized(const TTransferFileFormat& format)
{
    TTransferFileFormat f = format;
    f.Name = format.Name.trimmed();
    f.Description = format.Description.trimmed();
    QString ext = format.FileExtension.trimmed();
    for (QChar& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    f.FileExtension = ext;
    return f;
}

TTransferFileFormat TTransferFileFormatHelper::CopyAs(const TTransferFileFormat& format, const QString& name)
{
    TTransferFileFormat f = format;
    f.Id = 0;
    f.Name = name;
    f.BuiltIn = false;
    f.Active = true;
    return f;
}

int TTransferFileFormatHelper::IndexOfName(const TTransferFileFormats& formats, const QString& name)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < formats.size(); ++i)
        if (ComparePolish(formats[i].Name, wanted, true) == 0)
            return i;
    return -1;
}

int TTransferFileFormatHelper::IndexOfId(const TTransferFileFormats& formats, qint32 id)
{
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i].Id == id)
            return i;
    return -1;
}

bool TTransferFileFormatHelper::Validate(const TTransferFileFormat& format, QString& message)
{
    const TTransferFileFormat f = Normalized(format);
    message.clear();
    if (f.Name.isEmpty())
        message = QStringLiteral("Podaj nazwę formatu.");
    else if (f.Name.size() > 100)
        message = QStringLiteral("Nazwa formatu może mieć najwyżej %1 znaków.").arg(100);
    else if (f.FileExtension.isEmpty() || f.FileExtension.size() > 10)
        message = QStringLiteral("Podaj rozszerzenie pliku (do %1 znaków), np. pli lub csv.").arg(10);
    else if (f.LineTemplate.trimmed().isEmpty())
        message = QStringLiteral("Podaj szablon pozycji (przelewu).");
    else {
        QString inner;
        if (!CheckTemplate(f.HeaderTemplate, false, inner))
            message = QStringLiteral("Nagłówek - ") + inner;
        else if (!CheckTemplate(f.LineTemplate, true, inner))
            message = QStringLiteral("Pozycja - ") + inner;
        else if (!CheckTemplate(f.FooterTemplate, false, inner))
            message = QStringLiteral("Stopka - ") + inner;
        else {
            static const QRegularExpression allowed(QStringLiteral("^[0-9a-z_]+$"));
            if (!allowed.match(f.FileExtension).hasMatch())
                message = QStringLiteral("Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry.");
        }
    }
    return message.isEmpty();
}

// ---- files -----------------------------------------------------------------

QString RenderTransferFile(const TTransferFileFormat& format, const TTransferExportData& data)
{
    const QString lineBreak = TTransferLineBreakHelper::Text(format.LineBreak);
    QString out = FileScopePart(format.HeaderTemplate, data, lineBreak);
    const QString line = TrimTrailing(format.LineTemplate);
    for (int i = 0; i < data.Transfers.size(); ++i)
        out += RenderTemplate(line, true, data, i, lineBreak) + lineBreak;
    out += FileScopePart(format.FooterTemplate, data, lineBreak);
    return out;
}

QByteArray EncodeTransferFile(const TTransferFileFormat& format, const TTransferExportData& data)
{
    return TTransferEncodingHelper::Encode(format.Encoding, RenderTransferFile(format, data));
}

QString TransferFileName(const TTransferFileFormat& format, const QDate& date, int number)
{
    QString ext = TTransferFileFormatHelper::Normalized(format).FileExtension;
    if (ext.isEmpty())
        ext = QStringLiteral("txt");
    QString name = QStringLiteral("przelewy_") + date.toString(QStringLiteral("yyyyMMdd"));
    if (number >= 1)
        name += u'_' + QString::number(number);
    return name + u'.' + ext;
}

bool CheckTemplate(const QString& templ, bool lineScope, QString& message)
{
    message.clear();
    const TTransferExportData sample = SampleExportData();
    const QString lineBreak = QStringLiteral("\r\n");
    try {
        if (lineScope)
            for (int i = 0; i < sample.Transfers.size(); ++i)
                RenderTemplate(templ, true, sample, i, lineBreak);
        else
            RenderTemplate(templ, false, sample, -1, lineBreak);
    } catch (const ETransferFormatError& e) {
        message = e.message();
        return false;
    }
    return true;
}

QString SampleAccountNumber(const QString& bankNumber, const QString& rest)
{
    const QString digits = bankNumber + rest + QStringLiteral("252100");
    int remainder = 0;
    for (const QChar c : digits)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0')) + bankNumber + rest;
}

TTransferExportData SampleExportData()
{
    TTransferExportData data;
    data.Payer = {QStringLiteral("Przykładowa Firma Sp. z o.o."), QStringLiteral("ul. Kwiatowa 12"),
                  QStringLiteral("00-950 Warszawa"), QStringLiteral("5260250274")};
    data.FileDate = QDateTime(QDate(2026, 10, 14), QTime(9, 30, 0));
    data.ExportId = 15;
    const QString payerAccount = SampleAccountNumber(QStringLiteral("10201026"), QStringLiteral("0000150201234567"));

    TTransfer t1 = NewTransferDraft(1, QDate(2026, 10, 15));
    t1.Id = 101;
    t1.PayerAccount = payerAccount;
    t1.Amount = Currency::fromInt(1230);
    t1.RecipientName = QStringLiteral("Hurtownia \"Pod Lipą\" s.c.");
    t1.RecipientAddress1 = QStringLiteral("ul. Lipowa 5");
    t1.RecipientAddress2 = QStringLiteral("90-001 Łódź");
    t1.RecipientNip = QStringLiteral("6770001234");
    t1.RecipientAccount = SampleAccountNumber(QStringLiteral("11402004"), QStringLiteral("0000390212345678"));
    t1.Title = QStringLiteral("Zapłata za fakturę nr FV/2026/10/457 - materiały biurowe");

    TTransfer t2 = NewTransferDraft(1, QDate(2026, 10, 15));
    t2.Id = 102;
    t2.Kind = tkSplitPayment;
    t2.PayerAccount = payerAccount;
    t2.Amount = Currency::fromInt(18450);
    t2.VatAmount = Currency::fromInt(3450);
    t2.InvoiceNumber = QStringLiteral("FV/125/10/2026");
    t2.Title = QStringLiteral("Roboty budowlane");
    t2.RecipientName = QStringLiteral("Budmax Sp. z o.o.");
    t2.RecipientAddress1 = QStringLiteral("ul. Budowlana 7");
    t2.RecipientAddress2 = QStringLiteral("30-002 Kraków");
    t2.RecipientNip = QStringLiteral("9512345675");
    t2.RecipientAccount = SampleAccountNumber(QStringLiteral("10501445"), QStringLiteral("1000002212345678"));

    TTransfer t3 = NewTransferDraft(1, QDate(2026, 10, 20));
    t3.Id = 103;
    t3.Kind = tkTax;
    t3.PayerAccount = payerAccount;
    t3.Amount = Currency::fromInt(2765);
    t3.RecipientName = QStringLiteral("Urząd Skarbowy Warszawa-Śródmieście");
    t3.RecipientAccount = SampleAccountNumber(QStringLiteral("10100071"), QStringLiteral("2225260250274000"));
    t3.TaxIdentifierType = QStringLiteral("N");
    t3.TaxIdentifier = data.Payer.Nip;
    t3.TaxPeriod = QStringLiteral("26M09");
    t3.TaxForm = QStringLiteral("VAT-7");
    t3.Title = QStringLiteral("VAT za wrzesień");

    data.Transfers = {t1, t2, t3};
    return data;
}

TTransferFileFormats BuiltInTransferFormats()
{
    TTransferFileFormat elixir = NewTransferFileFormat();
    elixir.Name = QStringLiteral("Elixir-O (PLI)");
    elixir.Description = QStringLiteral(
        "Paczka przelewów krajowych w formacie Elixir-O (PLI) - import w bankowości internetowej większości banków. "
        "Przelewy zwykłe (51), podzielona płatność (53) i podatkowe (71).");
    elixir.Encoding = teWindows1250;
    elixir.LineBreak = tlbCrLf;
    elixir.FileExtension = QStringLiteral("pli");
    elixir.LineTemplate = QStringLiteral(
        "110,{DATA|FORMAT:RRRRMMDD},{KWOTA|FORMAT:GR},{BANK_ZLECENIODAWCY},0,\"{RACHUNEK_ZLECENIODAWCY}\","
        "\"{RACHUNEK_ODBIORCY}\",\"{DANE_FIRMY|USUN:\"|LINIE:35}\",\"{DANE_ODBIORCY|USUN:\"|LINIE:35}\",0,"
        "{BANK_ODBIORCY},\"{TYTUL|USUN:\"|PODZIEL:35}\",\"\",\"\",\"{KLASYFIKACJA}\"");
    elixir.BuiltIn = true;
    elixir.Active = true;

    TTransferFileFormat csv = NewTransferFileFormat();
    csv.Name = QStringLiteral("CSV (Excel, średnik)");
    csv.Description =
        QStringLiteral("Zestawienie przelewów do arkusza kalkulacyjnego (UTF-8, średnik, wiersz nagłówka).");
    csv.Encoding = teUtf8Bom;
    csv.LineBreak = tlbCrLf;
    csv.FileExtension = QStringLiteral("csv");
    csv.HeaderTemplate = QStringLiteral(
        "Lp;Data realizacji;Kwota;Waluta;Rachunek zleceniodawcy;Odbiorca;Adres odbiorcy;NIP odbiorcy;Rachunek "
        "odbiorcy;Tytuł;Rodzaj");
    csv.LineTemplate = QStringLiteral(
        "{LP};{DATA};{KWOTA|FORMAT:0,00};{WALUTA};{RACHUNEK_ZLECENIODAWCY};{NAZWA_ODBIORCY|CUDZYSLOW};"
        "{ADRES_ODBIORCY_1|CUDZYSLOW};{NIP_ODBIORCY};{RACHUNEK_ODBIORCY};{TYTUL|CUDZYSLOW};{RODZAJ_OPIS}");
    csv.BuiltIn = true;
    csv.Active = true;
    return {elixir, csv};
}
