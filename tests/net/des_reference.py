#!/usr/bin/python3
# Standard DES from pycryptodome as the reference for our cipher. Reads the
# file named on the command line, lines "key block" (16 hex digits each, the
# key in VNC bit order: least significant bit of each byte first), and prints
# "enciphered deciphered" for each.
import sys

try:
    from Cryptodome.Cipher import DES
except ImportError:
    from Crypto.Cipher import DES


def standard_key(vnc_key):
    # The standard reads each key byte most significant bit first.
    return bytes(int(f"{b:08b}"[::-1], 2) for b in vnc_key)


for line in open(sys.argv[1]):
    if not line.strip():
        continue
    key_hex, block_hex = line.split()
    cipher = DES.new(standard_key(bytes.fromhex(key_hex)), DES.MODE_ECB)
    block = bytes.fromhex(block_hex)
    print(cipher.encrypt(block).hex(), cipher.decrypt(block).hex())
