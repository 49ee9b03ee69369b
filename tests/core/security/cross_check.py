#!/usr/bin/env python3
"""An independent reader and writer of Tarno's password data and segments.

Shares no code with Tarno: it follows the stored format alone, with the
cryptography package, so that a test can show both sides agree byte for byte.

  cross_check.py derive PASSWORD SALT_B64   -> key (Base64) and verifier, one a line
  cross_check.py decrypt KEY_B64 SEGMENT    -> the plain text
  cross_check.py encrypt KEY_B64 TEXT       -> a segment
"""
import base64
import hashlib
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC


def derive(password, salt_b64):
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32,
                     salt=base64.b64decode(salt_b64, validate=True), iterations=600000)
    key = kdf.derive(password.encode("utf-8"))
    verifier = base64.b64encode(hashlib.sha256(key).digest()).decode("ascii")
    return base64.b64encode(key).decode("ascii") + "\n" + verifier


def decrypt(key_b64, segment):
    nonce_b64, sealed_b64 = segment.split(":")
    nonce = base64.b64decode(nonce_b64, validate=True)
    assert len(nonce) == 12, "nonce must be 12 bytes"
    key = base64.b64decode(key_b64, validate=True)
    return AESGCM(key).decrypt(nonce, base64.b64decode(sealed_b64, validate=True), None).decode("utf-8")


def encrypt(key_b64, text):
    nonce = os.urandom(12)
    sealed = AESGCM(base64.b64decode(key_b64, validate=True)).encrypt(nonce, text.encode("utf-8"), None)
    return base64.b64encode(nonce).decode("ascii") + ":" + base64.b64encode(sealed).decode("ascii")


def main():
    command, first, second = sys.argv[1:4]
    result = {"derive": derive, "decrypt": decrypt, "encrypt": encrypt}[command](first, second)
    sys.stdout.buffer.write(result.encode("utf-8"))


if __name__ == "__main__":
    main()
