// Damaged variants of every e-ZLA fixture (archives, both CSV encodings and
// the XML families) go through the whole dispatch. Whatever the damage, the
// read ends in documents or in the readers' own errors: never a crash, a
// hang or another exception. Bounded to a few seconds under the sanitizers.

#include "ezla/uEzlaFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray Mutated(const QByteArray& source, std::mt19937& random)
{
    QByteArray v = source;
    std::uniform_int_distribution<int> kind(0, 4);
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !v.isEmpty(); ++e) {
        const qsizetype pos = qsizetype(random() % quint32(v.size()));
        switch (kind(random)) {
        case 0: v[pos] = char(random()); break;                          // a flipped byte
        case 1: v.truncate(pos); break;                                  // cut off
        case 2: v.remove(pos, 1 + qsizetype(random() % 16)); break;      // bytes lost
        case 3: v.insert(pos, QByteArray(1 + int(random() % 8), char(random()))); break;
        default: v.insert(pos, v.mid(pos, 1 + qsizetype(random() % 64))); break;  // repeated
        }
    }
    return v;
}

}  // namespace

TEST(EzlaFuzz, DamagedSourcesGiveDocumentsOrTheReadersErrors)
{
    const QDir dir(QStringLiteral(PELVO_SOURCE_DIR "/tests/data/ezla"));
    QList<QByteArray> sources;
    for (const QString& name : dir.entryList({QStringLiteral("*.zip"), QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sources.append(f.readAll());
    }
    sources.append(QByteArrayLiteral(
        "<KEDU><ZUSZLA><I><p1><p1>ZY</p1><p2>5</p2></p1></I><IV><p1><p1>2024-04-01</p1><p2>2024-04-10</p2></p1>"
        "</IV></ZUSZLA><ZUSAZLA><II><p1><p1>ZY</p1><p2>5</p2></p1></II></ZUSAZLA></KEDU>"));
    sources.append(QByteArrayLiteral(
        "<Dokument><TrescDokumentu><Seria>ZX</Seria><Numer>9</Numer><DaneONiezdolnosciDoPracy>"
        "<DataUstaleniaNiezdolnosciDoPracy>2024-01-05</DataUstaleniaNiezdolnosciDoPracy>"
        "</DaneONiezdolnosciDoPracy></TrescDokumentu></Dokument>"));
    ASSERT_GE(sources.size(), 8);

    std::mt19937 random(20241218);
    int read = 0, refused = 0;
    for (const QByteArray& source : sources)
        for (int n = 0; n < 1500; ++n) {
            const QByteArray variant = Mutated(source, random);
            try {
                ReadEzlaData(variant, QStringLiteral("zrodlo.zip"), QStringLiteral("hasło"));
                ++read;
            } catch (const EEzlaError&) {
                ++refused;
            }
        }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
