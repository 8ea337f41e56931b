#include "core/uDbConnectionConfig.h"

#include "base/uPrivateFiles.h"
#include "base/uSafeFile.h"
#include "core/uFileEncryption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString ConnectionPrefix = QStringLiteral("Connection:");
const QString OptionPrefix = QStringLiteral("Option.");
const QString Crlf = QStringLiteral("\r\n");

struct TIniSection {
    QString Name;
    QList<QPair<QString, QString>> Values;  // in file order

    // The first value of the key (without regard to case); `found` tells
    // whether the key is present at all.
    QString Value(const QString& key, bool* found = nullptr) const
    {
        for (const auto& kv : Values) {
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
                if (found)
                    *found = true;
                return kv.second;
            }
        }
        if (found)
            *found = false;
        return {};
    }
};

QList<TIniSection> ParseIni(const QString& text)
{
    QList<TIniSection> sections;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        if (sections.isEmpty())
            continue;  // keys before the first section belong nowhere
        // The value is kept exactly as written after "=": passwords may begin
        // or end with blanks.
        const qsizetype start = raw.indexOf(QChar(u'='));
        if (start < 0)
            continue;
        const QString key = raw.left(start).trimmed();
        if (key.isEmpty())
            continue;
        sections.last().Values.append({key, raw.mid(start + 1)});
    }
    return sections;
}

bool HasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// The text of the bytes, by the byte-order mark when there is one, else
// UTF-8. `valid` is false when the bytes are no text in that encoding, hold
// control characters that no INI text has (a damaged envelope whose
// signature was hit reads like that) or half of a character: the UTF-16
// decoder passes an unpaired surrogate through, and the reading of such a
// text would find no lines at all.
QString TextOfBytes(const QByteArray& bytes, bool& valid)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Default);
    QString text = decoder(bytes);
    valid = !decoder.hasError();
    for (qsizetype i = 0; valid && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            valid = false;
        else if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            valid = false;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The last envelope of a connections file that this process read or wrote,
// with the text inside. One start reads the file several times (whether it
// names a default connection, which one, whether its SQL Server database is
// missing) and may write it once; deciphering derives a key of 600,000
// rounds every time, which took two thirds of the start. The same bytes
// under the same file secret hold the same text, so a repeated reading takes
// it from here.
class TLastEnvelope {
public:
    ~TLastEnvelope() { Clear(); }
    bool Find(const QByteArray& envelope, const QByteArray& secretId, QByteArray& plain) const
    {
        QMutexLocker lock(&FLock);
        if (FEnvelope.isEmpty() || FEnvelope != envelope || FSecretId != secretId)
            return false;
        plain = FPlain;
        plain.detach();
        return true;
    }
    void Keep(const QByteArray& envelope, const QByteArray& secretId, const QByteArray& plain)
    {
        QMutexLocker lock(&FLock);
        TFileEncryption::SecureWipe(FPlain);
        FEnvelope = envelope;
        FSecretId = secretId;
        FPlain = plain;
        FPlain.detach();
    }
    void Clear()
    {
        QMutexLocker lock(&FLock);
        TFileEncryption::SecureWipe(FPlain);
        FPlain.clear();
        FEnvelope.clear();
        FSecretId.clear();
    }

private:
    mutable QMutex FLock;
    QByteArray FEnvelope;
    QByteArray FSecretId;
    QByteArray FPlain;
};

TLastEnvelope& LastEnvelope()
{
    static TLastEnvelope last;
    return last;
}

[[noreturn]] void RaiseDamaged(const QString& fileName)
{
    throw EDbConnectionConfig(
        QStringLiteral("Plik \"%1\" jest uszkodzony: nie jest zaszyfrowanym plikiem połączeń ani plikiem "
                       "tekstowym. Przywróć go z kopii albo usuń go i skonfiguruj połączenie ponownie.")
            .arg(QDir::toNativeSeparators(fileName)));
}

}  // namespace

QString TDbConnectionConfig::DefaultFileName(const QString& executableFileName)
{
    QString exe = executableFileName;
    if (exe.isEmpty())
        exe = QCoreApplication::applicationFilePath();
    const QFileInfo info(QFileInfo(exe).absoluteFilePath());
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("_Polaczenia.dat");
}

QString TDbConnectionConfig::ProgramFileName()
{
    return UserConfigFolder() + u'/' + QFileInfo(DefaultFileName()).fileName();
}

QString TDbConnectionConfig::InstalledFileName()
{
    return DefaultFileName();
}

QString TDbConnectionConfig::SourceFileName(const QString& fileName)
{
    if (QFileInfo::exists(fileName))
        return fileName;
    // A user without connections of his own starts from those the
    // installation gives everybody; his first save makes his own file.
    if (QFileInfo(fileName).absoluteFilePath() == QFileInfo(ProgramFileName()).absoluteFilePath() &&
        QFileInfo::exists(InstalledFileName()))
        return InstalledFileName();
    return fileName;
}

void TDbConnectionConfig::Clear()
{
    FConnections.clear();
    FDefaultName.clear();
}

int TDbConnectionConfig::IndexOf(const QString& name) const
{
    for (int i = 0; i < FConnections.size(); ++i)
        if (FConnections[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TDbConnectionConfig::Find(const QString& name, TDbConnectionParams& params) const
{
    const int i = IndexOf(name);
    if (i < 0) {
        params.Clear();
        return false;
    }
    params = FConnections[i];
    return true;
}

bool TDbConnectionConfig::GetDefault(TDbConnectionParams& params) const
{
    return Find(FDefaultName, params);
}

void TDbConnectionConfig::AddOrUpdate(const TDbConnectionParams& params)
{
    if (params.Name.trimmed().isEmpty() || params.Name.contains(u'[') || params.Name.contains(u']')
        || HasLineBreak(params.Name))
        throw EDbConnectionConfig(
            QStringLiteral("Nieprawidłowa nazwa połączenia \"%1\". Nazwa nie może być pusta ani zawierać znaków [ ].")
                .arg(params.Name));
    // The file holds one value per line; a line break would split a value
    // and corrupt the rest of the connection on the next reading.
    const struct { const QString* value; const char16_t* caption; } fields[] = {
        {&params.Provider, u"Typ bazy"}, {&params.Server, u"Serwer"}, {&params.Database, u"Baza danych"},
        {&params.UserName, u"Użytkownik"}, {&params.Password, u"Hasło"},
    };
    for (const auto& f : fields)
        if (HasLineBreak(*f.value))
            throw EDbConnectionConfig(
                QStringLiteral("Pole \"%1\" połączenia \"%2\" nie może zawierać znaku końca wiersza. Popraw ustawienia połączenia.")
                    .arg(QString::fromUtf16(f.caption), params.Name));
    const int i = IndexOf(params.Name);
    if (i >= 0)
        FConnections[i] = params;
    else
        FConnections.append(params);
    if (FDefaultName.isEmpty())
        FDefaultName = params.Name;
}

void TDbConnectionConfig::Delete(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return;
    const bool wasDefault = FConnections[i].Name.compare(FDefaultName, Qt::CaseInsensitive) == 0;
    FConnections.removeAt(i);
    if (wasDefault)
        FDefaultName = FConnections.isEmpty() ? QString() : FConnections.first().Name;
}

void TDbConnectionConfig::GetNames(QStringList& names) const
{
    names.clear();
    for (const auto& c : FConnections)
        names.append(c.Name);
}

TDbConnectionParams TDbConnectionConfig::GetItem(int index) const
{
    if (index < 0 || index >= FConnections.size())
        throw ERangeError(QStringLiteral("Indeks połączenia %1 jest poza zakresem listy (0..%2).")
                              .arg(index)
                              .arg(FConnections.size() - 1));
    return FConnections[index];
}

void TDbConnectionConfig::SetDefaultName(const QString& name)
{
    if (name.isEmpty()) {
        FDefaultName.clear();
        return;
    }
    const int i = IndexOf(name);
    if (i < 0)
        throw EDbConnectionConfig(QStringLiteral("Połączenie \"%1\" nie istnieje.").arg(name));
    FDefaultName = FConnections[i].Name;
}

QString TDbConnectionConfig::ToIniText() const
{
    QString out;
    out += QStringLiteral("[General]") + Crlf;
    out += QStringLiteral("Default=") + FDefaultName + Crlf;
    for (const auto& c : FConnections) {
        out += Crlf + u'[' + ConnectionPrefix + c.Name + u']' + Crlf;
        out += QStringLiteral("Provider=") + c.Provider + Crlf;
        out += QStringLiteral("Server=") + c.Server + Crlf;
        out += QStringLiteral("Port=") + QString::number(c.Port) + Crlf;
        out += QStringLiteral("Database=") + c.Database + Crlf;
        out += QStringLiteral("UserName=") + c.UserName + Crlf;
        out += QStringLiteral("Password=") + c.Password + Crlf;
        out += QStringLiteral("WindowsAuthentication=") + (c.WindowsAuthentication ? u'1' : u'0') + Crlf;
        const QStringList options = c.SpecificOptions.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (const QString& line : options) {
            const qsizetype eq = line.indexOf(u'=');
            const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
            if (name.isEmpty())
                continue;
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            out += OptionPrefix + name + u'=' + value + Crlf;
        }
    }
    return out;
}

void TDbConnectionConfig::LoadFromIniText(const QString& text)
{
    Clear();
    const QList<TIniSection> sections = ParseIni(text);
    QString defaultName;
    bool generalSeen = false;
    for (const TIniSection& section : sections) {
        if (section.Name.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
            if (!generalSeen)
                defaultName = section.Value(QStringLiteral("Default"));
            generalSeen = true;
            continue;
        }
        if (!section.Name.startsWith(ConnectionPrefix, Qt::CaseInsensitive))
            continue;
        TDbConnectionParams p;
        p.Name = section.Name.mid(ConnectionPrefix.size());
        if (p.Name.trimmed().isEmpty() || IndexOf(p.Name) >= 0)
            continue;  // the first section of a name wins
        p.Provider = section.Value(QStringLiteral("Provider"));
        p.Server = section.Value(QStringLiteral("Server"));
        p.Database = section.Value(QStringLiteral("Database"));
        p.UserName = section.Value(QStringLiteral("UserName"));
        p.Password = section.Value(QStringLiteral("Password"));
        bool ok = false;
        p.Port = section.Value(QStringLiteral("Port")).trimmed().toInt(&ok);
        if (!ok)
            p.Port = 0;
        const int windowsAuth = section.Value(QStringLiteral("WindowsAuthentication")).trimmed().toInt(&ok);
        p.WindowsAuthentication =
            ok ? windowsAuth != 0
               : (p.Provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0 && p.UserName.isEmpty());
        QStringList options;
        for (const auto& kv : section.Values)
            if (kv.first.startsWith(OptionPrefix, Qt::CaseInsensitive))
                options.append(kv.first.mid(OptionPrefix.size()) + u'=' + kv.second);
        p.SpecificOptions = options.join(u'\n');
        FConnections.append(p);
    }
    if (IndexOf(defaultName) < 0 && IndexOf(defaultName.trimmed()) >= 0)
        defaultName = defaultName.trimmed();  // "Default = name" written by hand
    if (IndexOf(defaultName) < 0)
        FDefaultName = FConnections.isEmpty() ? QString() : FConnections.first().Name;
    else
        SetDefaultName(defaultName);
}

void TDbConnectionConfig::LoadFromFile(const QString& fileName)
{
    Clear();
    QFile file(SourceFileName(fileName));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EDbConnectionConfig(
            QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();
    // A file whose text is damaged must not pass for an empty list: the
    // first start would then write a new file over it.
    bool valid = false;
    QString text;
    if (TFileEncryption::IsEncrypted(bytes)) {
        const QByteArray secretId = TFileEncryption::FileSecretFingerprint();
        QByteArray plain;
        if (!LastEnvelope().Find(bytes, secretId, plain)) {
            plain = TFileEncryption::Decrypt(bytes);
            LastEnvelope().Keep(bytes, secretId, plain);
        }
        text = TextOfBytes(plain, valid);
        TFileEncryption::SecureWipe(plain);
    } else {
        text = TextOfBytes(bytes, valid);
    }
    TFileEncryption::SecureWipe(bytes);
    if (!valid)
        RaiseDamaged(file.fileName());
    LoadFromIniText(text);
}

void TDbConnectionConfig::SaveToFile(const QString& fileName) const
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!MakePrivateFolder(folder))
        throw EDbConnectionConfig(QStringLiteral("Nie można utworzyć katalogu \"%1\".").arg(QDir::toNativeSeparators(folder)));
    QByteArray plain = ToIniText().toUtf8();
    const QByteArray envelope = TFileEncryption::Encrypt(plain);
    LastEnvelope().Keep(envelope, TFileEncryption::FileSecretFingerprint(), plain);
    TFileEncryption::SecureWipe(plain);

    // The file holds passwords: readable by its owner alone when it is new;
    // an existing one keeps the rights it was given. Written whole or not at
    // all: the old file stays as it was when anything fails.
    try {
        TSafeFile::WriteWhole(fileName, envelope, TSafeFileOptions::Private());
    } catch (const EFileWriteError& e) {
        QString text = QStringLiteral("Nie można zapisać pliku \"%1\": %2. %3")
                           .arg(QDir::toNativeSeparators(fileName), FileWriteCauseText(e.Cause(), e.SystemCode()),
                                FileWriteAdvice(e.Cause(), false));
        if (e.PreviousKept())
            text += QStringLiteral(" Poprzedni plik pozostał bez zmian.");
        throw EDbConnectionConfig(text);
    }
}
