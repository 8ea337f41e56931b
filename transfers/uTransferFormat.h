#pragma once
// Bank files made from templates: the format record, the data a template is
// filled from, the catalogue of mnemonics, the template language with its
// modifiers, the rendering and encoding of whole files, the checks of a
// format and the two formats the program supplies. Plain functions over
// plain records: no state, no storage, no threads.
//
// Template language: text with placeholders {NAME|MODIFIER|MODIFIER:arg}.
// "{{" and "}}" stand for literal braces; a placeholder cannot span lines.
// Every error is an ETransferFormatError; errors inside a placeholder carry
// "Znak %d: " with the position of its opening brace (from 1, counted in the
// template with its line breaks reduced to LF).

#include "base/uCurrency.h"
#include "base/uException.h"
#include "transfers/uTransfer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class ETransferFormatError : public Exception { using Exception::Exception; };

enum TTransferEncoding : quint8 { teUtf8, teUtf8Bom, teWindows1250, teCp852, teAscii };
enum TTransferLineBreak : quint8 { tlbCrLf, tlbLf };

struct TTransferEncodingHelper {
    static int Code(TTransferEncoding encoding) { return int(encoding); }
    static TTransferEncoding FromCode(int code);
    static QString Caption(TTransferEncoding encoding);
    static QByteArray Encode(TTransferEncoding encoding, const QString& text);
};

struct TTransferLineBreakHelper {
    static int Code(TTransferLineBreak lineBreak) { return int(lineBreak); }
    static TTransferLineBreak FromCode(int code);
    static QString Caption(TTransferLineBreak lineBreak);
    static QString Text(TTransferLineBreak lineBreak);
};

struct TTransferFileFormat {
    qint32 Id = 0;
    QString Name;
    QString Description;
    TTransferEncoding Encoding = teWindows1250;
    TTransferLineBreak LineBreak = tlbCrLf;
    QString FileExtension;
    QString HeaderTemplate;
    QString LineTemplate;
    QString FooterTemplate;
    bool BuiltIn = false;
    bool Active = true;
};
using TTransferFileFormats = QList<TTransferFileFormat>;

TTransferFileFormat NewTransferFileFormat();

struct TTransferFileFormatHelper {
    // Name and description trimmed; the extension trimmed, lower-cased and
    // without one leading ".".
    static TTransferFileFormat Normalized(const TTransferFileFormat& format);
    static TTransferFileFormat CopyAs(const TTransferFileFormat& format, const QString& name);
    // True when the format may be stored; otherwise the first problem.
    static bool Validate(const TTransferFileFormat& format, QString& message);
    static int IndexOfName(const TTransferFileFormats& formats, const QString& name);
    static int IndexOfId(const TTransferFileFormats& formats, qint32 id);
};

struct TTransferExportData {
    TTransferPayer Payer;
    TTransfers Transfers;
    QDateTime FileDate;
    qint32 ExportId = 0;
};

enum TTransferMnemonicScope : int { msFile, msLine };
enum TTransferValueKind : int { vkText, vkAmount, vkDate, vkInteger };

struct TTransferMnemonic {
    QString Name;
    TTransferMnemonicScope Scope = msFile;
    TTransferValueKind Kind = vkText;
    QString Description;
};
using TTransferMnemonics = QList<TTransferMnemonic>;

struct TTransferMnemonicHelper {
    static QString ScopeCaption(TTransferMnemonicScope scope);
    static QString KindCaption(TTransferValueKind kind);
    static QString Placeholder(const TTransferMnemonic& mnemonic) { return u'{' + mnemonic.Name + u'}'; }
};

struct TMnemonicValue {
    TTransferValueKind Kind = vkText;
    QString Text;
    Currency Amount;
    QDateTime Date;
    qint64 Number = 0;
};

struct TTransferModifierInfo {
    QString Syntax;
    QString Description;
};
using TTransferModifierInfos = QList<TTransferModifierInfo>;

// ---- mnemonics and templates ----
TTransferMnemonics TransferMnemonics();
bool FindTransferMnemonic(const QString& name, TTransferMnemonic& mnemonic);
TMnemonicValue ResolveMnemonic(const QString& name, const TTransferExportData& data, int lineIndex);
QString ApplyFormat(const TMnemonicValue& value, const QString& pattern, bool hasPattern);
QString FormatDatePattern(const QDateTime& date, const QString& pattern);
QString EvaluatePlaceholder(const QString& content, bool lineScope, const TTransferExportData& data, int lineIndex);
QString RenderTemplate(const QString& templ, bool lineScope, const TTransferExportData& data, int lineIndex,
                       const QString& lineBreak);
QString JoinNonEmptyLines(const QStringList& texts);
QString BankCodeFromAccount(const QString& account);

// ---- modifiers ----
QString ApplyModifier(const QString& text, const QString& modifier);
TTransferModifierInfos TransferModifiers();
QString RemovePolishLetters(const QString& text);
QString XmlEscape(const QString& text);

// ---- files ----
QString RenderTransferFile(const TTransferFileFormat& format, const TTransferExportData& data);
QByteArray EncodeTransferFile(const TTransferFileFormat& format, const TTransferExportData& data);
// "przelewy_yyyymmdd[_n].ext"
QString TransferFileName(const TTransferFileFormat& format, const QDate& date, int number);
bool CheckTemplate(const QString& templ, bool lineScope, QString& message);
TTransferExportData SampleExportData();
// A valid NRB of an 8-digit bank number and 16 further digits.
QString SampleAccountNumber(const QString& bankNumber, const QString& rest);
TTransferFileFormats BuiltInTransferFormats();
