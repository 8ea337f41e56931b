#pragma once
// What the white-list tests share: valid NIPs and account numbers, a flat
// file's JSON, 7z archives packed by the real 7z program, a fake downloader
// and a white-list database in a temporary SQLite file.

#include "tests/common/ExternalTool.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "transfers/uWhiteList.h"
#include "transfers/uWhiteListClient.h"
#include "transfers/uWhiteListRepository.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The nine digits followed by their check digit (the first nine must give one).
inline QString MakeNip(const QString& nine)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (nine.at(i).unicode() - u'0') * weights[i];
    return nine + QString::number(sum % 11);
}

// "cc" + 8 digits of the bank + 16 digits, with the check digits that make it valid.
inline QString MakeNrb(const QString& bank, const QString& rest)
{
    for (int cc = 0; cc < 100; ++cc) {
        const QString account = QStringLiteral("%1").arg(cc, 2, 10, QLatin1Char('0')) + bank + rest;
        if (IsValidNrb(account))
            return account;
    }
    return {};
}

struct TFlatFileContent {
    QString Day = QStringLiteral("20240115");
    QString Transformations = QStringLiteral("\"3\"");  // as written in the JSON
    QStringList Active;
    QStringList Exempt;
    QStringList Masks;
    QByteArray Extra;  // more members of the outer object, with a leading comma

    QByteArray Json() const
    {
        auto list = [](const QStringList& items) {
            QByteArray out = "[";
            for (qsizetype i = 0; i < items.size(); ++i)
                out += (i ? ",\n  \"" : "\n  \"") + items[i].toUtf8() + '"';
            return out + "\n]";
        };
        return "{\n \"naglowek\": {\"dataGenerowaniaDanych\": \"" + Day.toUtf8()
               + "\", \"liczbaTransformacji\": " + Transformations.toUtf8() + ", \"schemat\": \"RRRRMMDDNNNNNNNNNNBBBBBBBBBBBBBBBBBBBBBBBBBB\"},\n"
               + " \"skrotyPodatnikowCzynnych\": " + list(Active) + ",\n \"skrotyPodatnikowZwolnionych\": "
               + list(Exempt) + ",\n \"maski\": " + list(Masks) + Extra + "\n}\n";
    }
};

inline QString Sha512Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Packs the files (name -> bytes) with the 7z program into `archive`.
inline bool Pack7z(const QString& archive, const QMap<QString, QByteArray>& files,
                   const QStringList& switches = {QStringLiteral("-m0=LZMA2")})
{
    QTemporaryDir source;
    QStringList names;
    for (auto it = files.begin(); it != files.end(); ++it) {
        WriteFile(source.filePath(it.key()), it.value());
        names << it.key();
    }
    QFile::remove(archive);
    QProcess p;
    p.setWorkingDirectory(source.path());
    TestTools::RequireTool(QStringLiteral("7z"));
    p.start(QStringLiteral("7z"), QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-bd"),
                                              QStringLiteral("-y")}
                                      + switches + QStringList{archive} + names);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The usual checksum file: "<hash>  <name>\n", as sha512sum writes it.
inline QByteArray ChecksumLine(const QByteArray& json, const QString& name)
{
    return Sha512Hex(json).toUtf8() + "  " + name.toUtf8() + "\n";
}

// A flat-file archive of the content, with its checksum file.
inline bool PackFlatFile(const QString& archive, const TFlatFileContent& content)
{
    const QByteArray json = content.Json();
    const QString name = content.Day + QStringLiteral(".json");
    return Pack7z(archive, {{name, json}, {name + QStringLiteral(".sha512sum"), ChecksumLine(json, name)}});
}

// A white-list database in a SQLite file of a temporary folder; the schema
// steps sit in the program's registry, as the module registry puts them.
class TWhiteListDatabase {
public:
    TWhiteListDatabase()
    {
        if (!TDbMigrator::Global().HasModule(QStringLiteral("BialaLista")))
            RegisterWhiteListSchemaSteps(TDbMigrator::Global());
        Db = std::make_unique<TdmDatabase>();
        if (!Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("Pelvo.db"))))
            ADD_FAILURE() << Db->LastError().toStdString();
        Repository = std::make_unique<TWhiteListRepository>(Db.get());
        Repository->CreateSchema();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
    std::unique_ptr<TWhiteListRepository> Repository;
};

// A downloader that hands out prepared archives by day, or runs a script.
class TFakeDownloader : public IWhiteListDownloader {
public:
    QMap<QDate, QString> Archives;  // day -> archive to copy; missing: not published
    std::function<void(const QDate&, const QString&, const TWhiteListProgressProc&)> Before;
    int Calls = 0;
    QString LastTarget;

    bool Download(const QDate& day, const QString& targetFile, const TWhiteListProgressProc& progress) override
    {
        ++Calls;
        LastTarget = targetFile;
        if (Before)
            Before(day, targetFile, progress);
        if (!Archives.contains(day))
            return false;
        if (!QFile::copy(Archives.value(day), targetFile))
            throw EWhiteListError(QStringLiteral("Nie można skopiować archiwum."));
        return true;
    }
};
