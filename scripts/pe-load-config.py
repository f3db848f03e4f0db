#!/usr/bin/env python3
"""Points a linked PE image's load-configuration directory at its _load_config_used structure.

Debian 12's MinGW linker leaves that directory empty even when the structure is defined, so the build
sets it after the link: the structure's address comes from the linker's map, its size from its own
first field; the image's checksum is made again. The same input gives the same bytes.

    pe-load-config.py IMAGE.exe LINKER.map
"""
import re
import struct
import sys

LOAD_CONFIG = 10  # the data directory's entry


def symbol_address(map_path):
    # "                0x0000000140004520                _load_config_used" (i686's is listed the same)
    pattern = re.compile(r"^\s+0x([0-9a-f]+)\s+_?_load_config_used$")
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            found = pattern.match(line.rstrip("\n"))
            if found:
                return int(found.group(1), 16)
    sys.exit(f"pe-load-config: no _load_config_used in {map_path}")


def checksum(image, checksum_offset):
    total = 0
    data = image[:checksum_offset] + b"\0\0\0\0" + image[checksum_offset + 4:]
    if len(data) % 2:
        data += b"\0"
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main(image_path, map_path):
    with open(image_path, "rb") as f:
        image = bytearray(f.read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"pe-load-config: {image_path} is no PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    pe32_plus = magic == 0x20B
    image_base = struct.unpack_from("<Q" if pe32_plus else "<I", image, optional + (24 if pe32_plus else 28))[0]
    directories = optional + (112 if pe32_plus else 96)
    rva = symbol_address(map_path) - image_base

    # The structure's first field, its size, read where the section table puts it in the file.
    table = optional + optional_size
    size = None
    for i in range(sections):
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8xIIII", image, table + 40 * i)
        if address <= rva < address + max(virtual_size, raw_size):
            size = struct.unpack_from("<I", image, raw_offset + rva - address)[0]
    if not size:
        sys.exit(f"pe-load-config: _load_config_used (RVA {rva:#x}) is in no section of {image_path}")

    struct.pack_into("<II", image, directories + 8 * LOAD_CONFIG, rva, size)
    checksum_offset = optional + 64
    struct.pack_into("<I", image, checksum_offset, checksum(image, checksum_offset))
    with open(image_path, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
