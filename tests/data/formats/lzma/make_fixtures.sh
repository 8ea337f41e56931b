#!/usr/bin/env bash
# Regenerates the LZMA, LZMA2 and 7z fixtures of tests/formats with the real
# tools: 7z (p7zip-full), xz (xz-utils) and Python's lzma module. The input
# data are made here from fixed seeds; manifest.txt records, for every raw
# stream, its unpacked size, the CRC-32 of the unpacked bytes and the coder
# properties (hex) the decoder needs.
#
#   tests/data/formats/lzma/make_fixtures.sh
#
# 7z stores file times, so the archives differ byte for byte from run to run;
# their contents do not.
set -euo pipefail
cd "$(dirname "$0")"
rm -f ./*.lzma ./*.lzma2 ./*.7z manifest.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys, os
out = sys.argv[1]
r = random.Random(20240115)
words = ['podatnik', 'czynny', 'zwolniony', 'rachunek', 'NIP', 'maska', 'skrót', 'wykaz', 'bank', 'przelew']
def text(n):
    return ' '.join(r.choice(words) + str(r.randint(0, 999)) for _ in range(n)).encode('utf-8')
def noise(n):
    return bytes(r.getrandbits(8) for _ in range(n))
def write(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
write('text.bin', text(3000))
write('noise.bin', noise(6000))
write('mt.bin', text(4000) + noise(3000) + text(4000))
PY

# --- raw streams for the decoder --------------------------------------------
python3 - "$work" <<'PY'
import lzma, sys, os, zlib
w = sys.argv[1]
def data(name):
    return open(os.path.join(w, name), 'rb').read()
manifest = []
def record(name, plain, props):
    manifest.append('%s %d %08x %s' % (name, len(plain), zlib.crc32(plain), props.hex()))
def lzma2_props(dict_size):
    for v in range(40):
        if (2 | (v & 1)) << (v // 2 + 11) >= dict_size:
            return bytes([v])
def alone(name, plain, **opts):
    # The .lzma ("alone") header: 5 property bytes and the size, here -1
    # (unknown), so the stream ends with its end-of-data symbol.
    packed = lzma.compress(plain, format=lzma.FORMAT_ALONE, filters=[dict(id=lzma.FILTER_LZMA1, **opts)])
    open(name, 'wb').write(packed)
    record(name, plain, packed[:5])
def raw2(name, plain, dict_size, preset=6):
    packed = lzma.compress(plain, format=lzma.FORMAT_RAW,
                           filters=[dict(id=lzma.FILTER_LZMA2, preset=preset, dict_size=dict_size)])
    open(name, 'wb').write(packed)
    record(name, plain, lzma2_props(dict_size))
    return packed
text, noise = data('text.bin'), data('noise.bin')
alone('py_lc4_lp0_pb4.lzma', text, lc=4, lp=0, pb=4, dict_size=1 << 16)
alone('py_lc0_lp4_pb0.lzma', text, lc=0, lp=4, pb=0, dict_size=1 << 16)
alone('py_dict4k.lzma', text + text, dict_size=4096)
alone('py_empty.lzma', b'')
raw2('py_dict4k.lzma2', text + text, 4096)
raw2('py_stored.lzma2', noise, 1 << 16)
raw2('py_dict64m.lzma2', text, 1 << 26, preset=9)
# Two streams joined: the second starts with a dictionary reset in the middle
# of the data, as multithreaded encoders write it.
first = lzma.compress(text, format=lzma.FORMAT_RAW, filters=[dict(id=lzma.FILTER_LZMA2, dict_size=1 << 16)])
second = lzma.compress(noise[:2000] + text[:20000], format=lzma.FORMAT_RAW, filters=[dict(id=lzma.FILTER_LZMA2, dict_size=1 << 16)])
assert first[-1] == 0
open('py_joined.lzma2', 'wb').write(first[:-1] + second)
record('py_joined.lzma2', text + noise[:2000] + text[:20000], lzma2_props(1 << 16))
open('manifest.txt', 'w').write('\n'.join(manifest) + '\n')
PY
xz --format=lzma -6 -c "$work/text.bin" > xz_default.lzma
xz --format=lzma --lzma1=preset=1,lc=1,lp=3,pb=1 -c "$work/text.bin" > xz_lc1_lp3_pb1.lzma
python3 - "$work" <<'PY'
import sys, os, zlib
w = sys.argv[1]
with open('manifest.txt', 'a') as m:
    for name, source in [('xz_default.lzma', 'text.bin'), ('xz_lc1_lp3_pb1.lzma', 'text.bin')]:
        plain = open(os.path.join(w, source), 'rb').read()
        m.write('%s %d %08x %s\n' % (name, len(plain), zlib.crc32(plain), open(name, 'rb').read(5).hex()))
PY

# --- 7z archives ----------------------------------------------------------
tree="$work/tree"
mkdir -p "$tree/katalog/pusty" "$tree/dane"
printf 'Ala ma kota.\n' > "$tree/dane/ala.txt"
cp "$work/text.bin" "$tree/dane/tekst.txt"
cp "$work/noise.bin" "$tree/dane/szum.bin"
: > "$tree/katalog/pusty.txt"
printf '{"naglowek":{"dataGenerowaniaDanych":"20240115","liczbaTransformacji":"5000","schemat":"RRRRMMDDNNNNNNNNNNBBBBBBBBBBBBBBBBBBBBBBBBBB"},"skrotyPodatnikowCzynnych":[],"skrotyPodatnikowZwolnionych":[],"maski":[]}\n' > "$work/20240115.json"
(cd "$work" && sha512sum 20240115.json > 20240115.json.sha512sum)

seven() { 7z a -bd -bso0 -bsp0 "$@"; }
(cd "$tree" && seven "$OLDPWD/7z_solid.7z" -m0=LZMA2 -mx=5 dane katalog)
(cd "$tree" && seven "$OLDPWD/7z_plain_header.7z" -m0=LZMA2 -mhc=off dane katalog)
(cd "$tree" && seven "$OLDPWD/7z_folders.7z" -m0=LZMA2 -ms=off dane)
(cd "$tree" && seven "$OLDPWD/7z_copy.7z" -m0=Copy -mhc=off dane katalog)
(cd "$tree/dane" && seven "$OLDPWD/7z_lzma_lc8_lp4.7z" -m0=LZMA:lc=8:lp=4:d=64k tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_lzma_eos.7z" -m0=LZMA:eos tekst.txt)
(cd "$work" && seven "$OLDPWD/7z_mt_resets.7z" -m0=LZMA2:d=64k:c=64k -mmt=4 -mhc=off mt.bin)
(cd "$work" && seven "$OLDPWD/7z_whitelist.7z" 20240115.json 20240115.json.sha512sum)
(cd "$tree/dane" && seven "$OLDPWD/7z_bcj.7z" -mf=BCJ tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_bcj2.7z" -mf=BCJ2 tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_aes.7z" -pSekret tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_ppmd.7z" -m0=PPMd tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_bzip2.7z" -m0=BZip2 tekst.txt ala.txt)
(cd "$tree/dane" && seven "$OLDPWD/7z_deflate.7z" -m0=Deflate tekst.txt ala.txt)
ls -l ./*.lzma ./*.lzma2 ./*.7z manifest.txt
