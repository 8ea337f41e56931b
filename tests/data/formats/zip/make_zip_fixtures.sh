#!/usr/bin/env bash
# Regenerates the ZIP archives the reader's tests read, each made by a real
# tool: Info-ZIP zip, 7-Zip (7z) and bsdtar from libarchive-tools. Only the
# archive with code page 852 names is written with Python's zipfile, since no
# tool here writes such names. The files packed are made here too (src/), the
# same on every run; the tests compare every extracted entry with them.
#
# Salts and encryption headers are random, so the encrypted archives differ
# from run to run; the tests depend only on their contents and structure.
#
# Usage: tests/data/formats/zip/make_zip_fixtures.sh   (needs zip, 7z, bsdtar, python3)
set -euo pipefail
cd "$(dirname "$0")"
for tool in zip 7z bsdtar python3; do
  command -v "$tool" >/dev/null || { echo "Brak programu $tool." >&2; exit 1; }
done
export LC_ALL=C.UTF-8 TZ=UTC

# Passwords of the fixtures (the tests use the same ones).
PASS_ASCII='Haslo123'
PASS_PL='Zażółć-gęślą'

rm -rf src && mkdir -p src/katalog
python3 - <<'PY'
import random
rnd = random.Random(20240506)
with open("src/zaswiadczenie.xml", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<zaswiadczenie seria="ZA" numer="1234567">\n'
            '  <ubezpieczony>Żaneta Łęcka-Ćwik</ubezpieczony>\n'
            '  <okres od="2024-05-06" do="2024-05-17"/>\n'
            '  <uwagi>Zwolnienie lekarskie: leżeć, nie chodzić.</uwagi>\n'
            '</zaswiadczenie>\n')
with open("src/lista.csv", "w", encoding="utf-8") as f:
    f.write("seria;numer;pesel;od;do\n")
    for i in range(120):
        f.write("ZA;%07d;%011d;2024-%02d-%02d;2024-%02d-%02d\n"
                % (1000000 + i * 37, 80010112345 + i * 1013, 1 + i % 12, 1 + i % 28, 1 + i % 12, 1 + (i + 9) % 28))
with open("src/losowe.bin", "wb") as f:
    f.write(bytes(rnd.getrandbits(8) for _ in range(3000)))
with open("src/duzy.bin", "wb") as f:
    f.write(bytes(rnd.getrandbits(8) for _ in range(70000)))
open("src/pusty.txt", "wb").close()
with open("src/katalog/zażółć gęślą jaźń.txt", "w", encoding="utf-8") as f:
    f.write("krótki")
with open("src/zera.bin", "wb") as f:
    f.write(bytes(4 * 1024 * 1024))
PY
find src -exec touch -d '2024-05-06 07:08:10' {} +

rm -f ./*.zip
FILES=(zaswiadczenie.xml lista.csv losowe.bin pusty.txt katalog)
(
  cd src
  # Info-ZIP: Unix names without flag bit 11; with a password, traditional
  # encryption with a data descriptor (bit 3).
  zip -q -r -X ../zip.zip "${FILES[@]}"
  zip -q -r -X -P "$PASS_PL" ../zip-haslo.zip "${FILES[@]}"
  # Written to a pipe: ZIP64 sizes in the local header only.
  zip -q - - < zaswiadczenie.xml | cat > ../zip-potok.zip
  # Forced ZIP64: sizes in the ZIP64 extra field, ZIP64 end record.
  zip -q -X -fz ../zip64.zip zaswiadczenie.xml
  # 4 MiB of zeros in 4 KiB: the size limits and the total budget.
  zip -q -X ../zera.zip zera.bin

  # 7-Zip: flag bit 11, traditional encryption without a data descriptor,
  # WinZip AES only of the AE-2 kind. 7-Zip takes ASCII passwords for ZIP only.
  7z a -bd -bso0 -tzip ../7z.zip "${FILES[@]}"
  7z a -bd -bso0 -tzip -mem=ZipCrypto -p"$PASS_ASCII" ../7z-zipcrypto.zip "${FILES[@]}"
  7z a -bd -bso0 -tzip -mem=AES128 -p"$PASS_ASCII" ../7z-aes128.zip "${FILES[@]}"
  7z a -bd -bso0 -tzip -mem=AES192 -p"$PASS_ASCII" ../7z-aes192.zip "${FILES[@]}"
  # duzy.bin stores more than 64 KiB of encrypted data.
  7z a -bd -bso0 -tzip -mem=AES256 -p"$PASS_ASCII" ../7z-aes256.zip "${FILES[@]}" duzy.bin
  7z a -bd -bso0 -tzip -mm=BZip2 ../7z-bzip2.zip zaswiadczenie.xml
  7z a -bd -bso0 -tzip -mm=LZMA ../7z-lzma.zip zaswiadczenie.xml

  # libarchive: data descriptors; WinZip AES of the AE-1 kind for entries of
  # 20 bytes and more, AE-2 below; Polish passwords as UTF-8.
  bsdtar --format zip -cf ../bsdtar.zip "${FILES[@]}"
  bsdtar --format zip --options zip:encryption=aes256 --passphrase "$PASS_PL" -cf ../bsdtar-aes256.zip "${FILES[@]}"
  bsdtar --format zip --options zip:encryption=aes128 --passphrase "$PASS_PL" -cf ../bsdtar-aes128.zip "${FILES[@]}"
  bsdtar --format zip --options zip:encryption=zipcrypt --passphrase "$PASS_PL" -cf ../bsdtar-zipcrypto.zip "${FILES[@]}"

  # An archive inside an archive.
  zip -q -X -j ../zagniezdzone.zip ../zip.zip zaswiadczenie.xml
)

# Names in code page 852 (flag bit 11 clear, made on MS-DOS) and a folder
# written with a backslash, as old Windows tools do.
python3 - <<'PY'
import zipfile

class Cp852Info(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode("cp852"), self.flag_bits

with zipfile.ZipFile("cp852.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in (("Zaświadczenie Łódź.xml", open("src/zaswiadczenie.xml", "rb").read()),
                       ("folder\\", b"")):
        info = Cp852Info(name, date_time=(2024, 5, 6, 7, 8, 10))
        info.create_system = 0
        info.compress_type = zipfile.ZIP_DEFLATED if data else zipfile.ZIP_STORED
        z.writestr(info, data)
PY

rm -f src/zera.bin  # 4 MiB; the tests know it is all zeros
ls -l ./*.zip
