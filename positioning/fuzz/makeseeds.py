#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the seed corpus of fuzz_localizerbundle: small bundles packed in the target's
# input format (flags byte, then entries of selector byte + 3-byte length + content).
# Run from this folder: ./makeseeds.py  (rewrites corpus/)
import json
import os
import struct

NAMES = ["meta.json", "points.f32", "level.u8", "mu.i8", "T_indptr.u32", "T_indices.u32",
         "T_data.f32", "logdet.f32", "logmiss.f32", "lut_det.f32", "lut_miss.f32"]


def pack(files, prefer_lut):
    out = bytearray([1 if prefer_lut else 0])
    for name, content in files.items():
        out += bytes([NAMES.index(name)]) + struct.pack("<I", len(content))[:3] + content
    return bytes(out)


def bundle(n=4, b=2, levels=((0, "B1.L0"), (1, "B1.L1")), lut=True, full=True):
    meta = {"version": 3, "building": "B1", "origin": {"lon": 11.57, "lat": 48.15},
            "levels": [{"id": i, "index": x} for x, i in levels],
            "n_points": n, "n_beacons": b, "beacons": ["1:%d" % (j + 1) for j in range(b)]}
    if lut:
        meta["lut"] = {"files": ["lut_det.f32", "lut_miss.f32"], "size": 100}
    mu = [-(40 + (7 * i + 13 * j) % 50) for j in range(b) for i in range(n)]
    det = [-(k / 100.0) for k in range(100)]
    miss = [-1.0 + k / 200.0 for k in range(100)]
    indptr, indices, data = [0], [], []
    for i in range(n):
        for src in (i, (i + 1) % n):
            indices.append(src)
            data.append(0.5)
        indptr.append(len(indices))
    files = {
        "meta.json": json.dumps(meta).encode(),
        "points.f32": struct.pack("<%df" % (2 * n), *[float(v) for v in range(2 * n)]),
        "level.u8": bytes([i % 2 for i in range(n)]),
        "mu.i8": struct.pack("<%db" % (n * b), *mu),
        "T_indptr.u32": struct.pack("<%dI" % (n + 1), *indptr),
        "T_indices.u32": struct.pack("<%dI" % len(indices), *indices),
        "T_data.f32": struct.pack("<%df" % len(data), *data),
    }
    if full:
        files["logdet.f32"] = struct.pack("<%df" % (n * b), *[det[-m] for m in mu])
        files["logmiss.f32"] = struct.pack("<%df" % (n * b), *[miss[-m] for m in mu])
    if lut:
        files["lut_det.f32"] = struct.pack("<100f", *det)
        files["lut_miss.f32"] = struct.pack("<100f", *miss)
    return files


def main():
    seeds = {}
    seeds["both_prefer_lut"] = pack(bundle(), True)
    seeds["both_prefer_full"] = pack(bundle(), False)
    seeds["lut_only"] = pack(bundle(full=False), False)
    seeds["full_only"] = pack(bundle(lut=False), True)
    seeds["level_gap"] = pack(bundle(levels=((0, "B1.G"), (2, "B1.L2"))), True)
    broken = bundle()
    broken["points.f32"] = broken["points.f32"][:-1]
    seeds["short_points"] = pack(broken, True)
    broken = bundle()
    broken["T_indptr.u32"] = struct.pack("<5I", 0, 9, 2, 4, 8)
    seeds["indptr_decreasing"] = pack(broken, True)
    broken = bundle()
    broken["T_indices.u32"] = struct.pack("<8I", 0, 1, 1, 2, 2, 3, 3, 4)
    seeds["index_out_of_range"] = pack(broken, True)
    broken = bundle()
    broken["meta.json"] = b'{"origin": {"lon": 1, "lat": 2}, "levels": [], "n_points": 4'
    seeds["meta_cut"] = pack(broken, False)
    seeds["empty"] = b""
    os.makedirs("corpus", exist_ok=True)
    for name, content in seeds.items():
        with open(os.path.join("corpus", name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
