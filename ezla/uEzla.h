#pragma once
// One sick-leave certificate (e-ZLA) or loss-of-validity document (ZLA/K) as
// the readers deliver it, whatever the source: a file exported from the ZUS
// portal or a report of the ZUS report service. Also the helpers the readers
// and the import share: the status and its recognition from free text, the
// comparison key of a certificate, the folding of texts, the dates of the
// files and the joining of several documents of one certificate.
//
// Everything here is a pure function of its inputs.

#include "base/uException.h"

#include <QDate>
#include <QList>
#include <QString>

// A source that cannot be read or is not an e-ZLA source; the message names
// the file.
class EEzlaError : public Exception { using Exception::Exception; };
// An archive needs a password that is missing or wrong: the caller may ask
// for it and read the whole source again.
class EEzlaPasswordError : public EEzlaError { using EEzlaError::EEzlaError; };
// The report service refused or failed.
class EEzlaServiceError : public EEzlaError { using EEzlaError::EEzlaError; };

enum TEzlaStatus {
    esNone,
    esIssued,
    esCancelled,
    esCorrected,
    esBackdatedPending,
    esBackdatedJustified,
    esBackdatedUnjustified,
    esOther
};

struct TEzlaStatusHelper {
    static QString Caption(TEzlaStatus status);
    // The status a free status text names; the text is folded first.
    static TEzlaStatus FromText(const QString& text);
};

struct TEzlaDocument {
    bool IsEnd = false;  // a loss-of-validity document (ZLA/K)
    QString Series;      // upper case
    QString Number;
    QString Pesel;       // digits only
    QString Passport;
    QString FirstName;
    QString LastName;
    QDate DateFrom;
    QDate DateTo;  // for IsEnd: the day to which incapacity was established
    QDate HospitalFrom;
    QDate HospitalTo;
    QString Codes;  // a subset of ABCDE, in that order
    int Indication = 0;
    int Kinship = 0;  // 1, 2 or 3; 0 none
    QDate CareBirthDate;
    QString PayerNip;  // exactly 10 digits or empty
    QDate IssueDate;
    TEzlaStatus Status = esNone;
    QString StatusText;
    QString Source;   // file name; "archive/entry" for archive entries
    QString Problem;  // problems met while reading, joined by "; "
};

using TEzlaDocuments = QList<TEzlaDocument>;

struct TEzlaDocumentHelper {
    static void AddProblem(TEzlaDocument& document, const QString& text);
    static QString Key(const TEzlaDocument& document);
    static QString DisplayNumber(const TEzlaDocument& document);
    static QString PersonName(const TEzlaDocument& document);
    static bool HasCode(const TEzlaDocument& document, QChar letter);
    static bool IsCare(const TEzlaDocument& document);
};

// The comparison key of a text holding a series and a number: the letters
// A-Z of the folded text followed by its digits without leading zeros
// ("ZY 0001234" and "zy 1234" both give "ZY1234"); empty without a digit.
QString EzlaCertificateKey(const QString& text);
QString EzlaKinshipCaption(int code);
// Documents of one certificate joined into one record, in the order in which
// each certificate first appeared. Documents with a problem or without a key
// are never joined; certificates never join loss-of-validity documents.
TEzlaDocuments MergeEzlaDocuments(const TEzlaDocuments& documents);

// ---- Reading helpers -------------------------------------------------------

QString EzlaDigitsOnly(const QString& text);
// Polish letters without their marks, lower case, only a-z and 0-9 kept, each
// run of other characters between two kept ones one space.
QString NormalizeEzlaText(const QString& text);
// The letters of ABCDE that occur in the text, in that order, once each.
QString NormalizeEzlaCodes(const QString& text);
// The digits of the text as a number when it is 1, 2 or 3; else 0.
int EzlaKinshipCode(const QString& text);
bool IsYesText(const QString& text);
bool IsNoText(const QString& text);
// "yyyy-m-d" (anything may follow) or the whole text "d.m.yyyy"; an empty text
// is valid and gives a null date. False for anything else, and for a day that
// does not exist.
bool TryParseEzlaDate(const QString& text, QDate& date);
// Sets the date field from the text; an invalid text leaves it null and adds
// the problem "nieprawidłowa data „%s” (%s)".
void ReadEzlaDate(TEzlaDocument& document, QDate& field, const QString& text, const QString& label);
// The file name part of a source name: the text after the last backslash or
// colon ("/" joins an archive and its entry and is not a separator here).
QString EzlaFileNamePart(const QString& sourceName);
