#!/bin/bash
# Regenerates the e-ZLA fixtures of tests/ezla with the real tools (zip,
# iconv, python3): ./make_ezla_fixtures.sh (run in this folder).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The list of certificates as the ZUS portal exports it: semicolons, a header
# with capitals and Polish letters, UTF-8 with its signature.
printf '\xef\xbb\xbf' > lista_utf8.csv
cat >> lista_utf8.csv <<'CSV'
Seria;Numer;PESEL;Imię ubezpieczonego;Nazwisko ubezpieczonego;Data początku niezdolności;Data końca niezdolności;Kody literowe choroby;Rodzaj identyfikatora płatnika;Identyfikator płatnika;Status zaświadczenia;Data wystawienia zaświadczenia
ZY;0001234;85010112345;Łucja;Żółć;2024-03-04;2024-03-15;b, d;1;526-000-12-46;Wystawione;04.03.2024
zy;555;85010112345;Łucja;Żółć;2024-03-20;2024-03-22;;2;5260001246;Anulowane;2024-03-20
CSV
sed -i 's/$/\r/' lista_utf8.csv
# The same list in Windows-1250, without the signature.
tail -c +4 lista_utf8.csv | iconv -f UTF-8 -t CP1250 > lista_cp1250.csv

cat > "$work/raport.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<raportEzla><daneRaportu><platnik><nip>5260001246</nip></platnik></daneRaportu>
<zaswiadczenie><daneUbezpieczonego><identyfikator><typ>PESEL</typ><wartosc>85010112345</wartosc></identyfikator>
<imie>Łucja</imie><nazwisko>Żółć</nazwisko></daneUbezpieczonego>
<daneDokumentu><seria>ZY</seria><numer>777</numer><status>Wystawione</status><dataWystawienia>2024-05-06</dataWystawienia>
<okresZwolnienia><dataOd>2024-05-06</dataOd><dataDo>2024-05-10</dataDo></okresZwolnienia></daneDokumentu></zaswiadczenie>
</raportEzla>
XML
printf '%%PDF-1.4\n%% not a certificate\n' > "$work/opis.pdf"
printf '<raportEzla><niedomkniety>' > "$work/zly.xml"
cp lista_utf8.csv "$work/lista.csv"

rm -f *.zip
( cd "$work" && mkdir -p zla && cp raport.xml zla/ && zip -q -X mixed.zip zla/raport.xml opis.pdf )
( cd "$work" && zip -q -X onlypdf.zip opis.pdf )
( cd "$work" && zip -q -X damaged.zip zly.xml lista.csv )
# Encrypted with a Polish-letter password, with an encrypted archive inside.
( cd "$work" && zip -q -X -P 'hasło' inner.zip lista.csv && zip -q -X -P 'hasło' secret.zip raport.xml inner.zip )
# An encrypted PDF beside a plain certificate: no password is needed.
( cd "$work" && zip -q -X pdfsecret.zip raport.xml && zip -q -X -P 'x' pdfsecret.zip opis.pdf )
python3 - "$work/empty.zip" <<'PY'
import sys, zipfile
zipfile.ZipFile(sys.argv[1], "w").close()
PY
cp "$work"/{mixed,onlypdf,damaged,secret,pdfsecret,empty}.zip .
