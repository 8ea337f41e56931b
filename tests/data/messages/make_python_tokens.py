#!/usr/bin/env python3
"""Writes python_tokens.json: ES256 tokens signed by a second, independent
implementation (plain Python, standard library only: P-256 arithmetic,
deterministic nonces of RFC 6979), for the signed-token tests.

Regenerate with:
    python3 tests/data/messages/make_python_tokens.py > tests/data/messages/python_tokens.json

The output is deterministic: the keys come from fixed seeds and the nonces
from RFC 6979, so running it again gives the same file.
"""
import base64
import hashlib
import hmac
import json

P = 0xFFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF
A = P - 3
B = 0x5AC635D8AA3A93E7B3EBBD55769886BC651D06B0CC53B0F63BCE3C3E27D2604B
N = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551
G = (0x6B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296,
     0x4FE342E2FE1A7F9B8EE7EB4A7C0F9E162BCE33576B315ECECBB6406837BF51F5)


def add(p1, p2):
    if p1 is None:
        return p2
    if p2 is None:
        return p1
    (x1, y1), (x2, y2) = p1, p2
    if x1 == x2 and (y1 + y2) % P == 0:
        return None
    if p1 == p2:
        m = (3 * x1 * x1 + A) * pow(2 * y1, -1, P) % P
    else:
        m = (y2 - y1) * pow(x2 - x1, -1, P) % P
    x3 = (m * m - x1 - x2) % P
    return x3, (m * (x1 - x3) - y1) % P


def mul(k, point):
    result = None
    while k:
        if k & 1:
            result = add(result, point)
        point = add(point, point)
        k >>= 1
    return result


def nonce(x, digest):
    """RFC 6979 section 3.2 with HMAC-SHA-256 (qlen = hlen = 256)."""
    x_octets = x.to_bytes(32, "big")
    h_octets = (int.from_bytes(digest, "big") % N).to_bytes(32, "big")
    v, k = b"\x01" * 32, b"\x00" * 32
    k = hmac.new(k, v + b"\x00" + x_octets + h_octets, hashlib.sha256).digest()
    v = hmac.new(k, v, hashlib.sha256).digest()
    k = hmac.new(k, v + b"\x01" + x_octets + h_octets, hashlib.sha256).digest()
    v = hmac.new(k, v, hashlib.sha256).digest()
    while True:
        v = hmac.new(k, v, hashlib.sha256).digest()
        candidate = int.from_bytes(v, "big")
        if 1 <= candidate < N:
            return candidate
        k = hmac.new(k, v + b"\x00", hashlib.sha256).digest()
        v = hmac.new(k, v, hashlib.sha256).digest()


def sign(x, data):
    digest = hashlib.sha256(data).digest()
    e = int.from_bytes(digest, "big")
    k = nonce(x, digest)
    r = mul(k, G)[0] % N
    s = pow(k, -1, N) * (e + r * x) % N
    return r, s


def verify(q, data, r, s):
    e = int.from_bytes(hashlib.sha256(data).digest(), "big")
    w = pow(s, -1, N)
    point = add(mul(e * w % N, G), mul(r * w % N, q))
    return point is not None and point[0] % N == r


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def token(x, header, payload):
    signing_input = (b64url(header) + "." + b64url(payload)).encode("ascii")
    r, s = sign(x, signing_input)
    assert verify(mul(x, G), signing_input, r, s)
    return signing_input.decode("ascii") + "." + b64url(r.to_bytes(32, "big") + s.to_bytes(32, "big"))


def private_key(seed):
    return int.from_bytes(hashlib.sha256(seed).digest(), "big") % (N - 1) + 1


def main():
    # The signing of RFC 6979 appendix A.2.5 (P-256, SHA-256, "sample") proves
    # the arithmetic and the nonces before anything is written.
    x = 0xC9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721
    assert sign(x, b"sample") == (
        0xEFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716,
        0xF7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8)

    key = private_key(b"Pelvo: klucz testowy wiadomosci")
    other = private_key(b"Pelvo: inny klucz")
    qx, qy = mul(key, G)
    es256 = b'{"alg":"ES256"}'
    page = json.dumps({
        "product": "QIR_PELVO", "since": 0, "revision": 3, "more": False,
        "messages": [{"id": 1, "revision": 3, "title": "Zmiana stawek składek",
                      "category": "Komunikat", "important": True,
                      "publishedAt": "2024-01-02T08:00:00Z", "content": "# Nowe stawki\nOd **stycznia**."}],
    }, ensure_ascii=False).encode("utf-8")
    cases = [
        ("plain", token(key, es256, b'{"hello":"world"}'), True, b'{"hello":"world"}'),
        ("header with type and key id",
         token(key, b'{"alg":"ES256","typ":"JWT","kid":"qir-2024"}', b"abc"), True, b"abc"),
        ("empty payload", token(key, es256, b""), True, b""),
        ("page with Polish text", token(key, es256, page), True, page),
        ("signed with another key", token(other, es256, b'{"hello":"world"}'), False, b""),
    ]
    print(json.dumps({
        "publicKey": qx.to_bytes(32, "big").hex() + qy.to_bytes(32, "big").hex(),
        "tokens": [{"name": name, "token": t, "valid": valid, "payloadHex": payload.hex()}
                   for name, t, valid, payload in cases],
    }, indent=2))


if __name__ == "__main__":
    main()
