#pragma once
// The PPK files in the XML exchange format "GRUPA_PPK 2.00" (saved as .PPK):
// one element a line, two spaces of indent a level, CR LF after every line,
// no empty elements, amounts with a decimal point.

#include "ppk/uPpkFile.h"

#include <QDateTime>
#include <QString>

// yyyy-mm-dd; empty for a null date.
QString PpkDateText(const QDate& date);
// Two decimals, no thousands separator: "2.00" (or "2,00" with a comma).
QString PpkAmountText(Currency value, QChar decimalSeparator = QLatin1Char('.'));

// Writes one PPK XML document: the header on creation, then the participants,
// then Finish for the whole text.
class TPpkXmlWriter {
public:
    TPpkXmlWriter(const QString& nip, const QString& regon, const QString& contractNumber, const QDateTime& generated);
    void Open(const QString& name);
    void Close(const QString& name);
    // Nothing for an empty value.
    void Element(const QString& name, const QString& value);
    // Opens UCZESTNIK and writes the identity.
    void OpenParticipant(const TPpkIdentity& identity);
    // DANE_DEKLARACJI; nothing for an empty list.
    void WriteDeclarations(const TPpkDeclarations& declarations);
    // Closes DANE_UCZESTNIKA and the root; the whole text.
    QString Finish();

private:
    void Line(const QString& text);

    QString FText;
    int FDepth = 0;
};

QString PpkContributionsXml(const TPpkFile& file, const QDateTime& generated);
QString PpkRegistrationXml(const TPpkRegistrationFile& file, const QDateTime& generated);
QString PpkDeclarationsXml(const TPpkDeclarationFile& file, const QDateTime& generated);
