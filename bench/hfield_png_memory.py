"""Peak resident memory of loading an MJCF height field from a PNG of N² samples (16384²
by default: 268 M samples, 1 GiB as float32), made here at run time as a small 8-bit grey
image, loaded in a child process that reports its own peak.

  PYTHONPATH=build/python /usr/bin/python3 bench/hfield_png_memory.py [--side N]
"""

import argparse
import pathlib
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CHILD = """
import resource, sys, time
import tarvensim
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
seconds = time.perf_counter() - start
field = model.get_hfield("terrain")
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(field.nrow, field.ncol, before * 1024, peak * 1024, seconds)
"""


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_grey_png(path, side):
    """An 8-bit grey image whose row r is (r mod 256) throughout, written row by row."""
    compressor = zlib.compressobj(9)
    data = bytearray()
    for r in range(side):
        data += compressor.compress(b"\0" + bytes([r % 256]) * side)
    data += compressor.flush()
    header = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", bytes(data)) + png_chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--side", type=int, default=16384)
    side = parser.parse_args().side
    with tempfile.TemporaryDirectory() as directory:
        folder = pathlib.Path(directory)
        png = folder / "terrain.png"
        write_grey_png(png, side)
        scene = folder / "scene.xml"
        scene.write_text(
            '<mujoco><asset><hfield name="terrain" file="terrain.png" size="10 10 1 0.1"/></asset>'
            '<worldbody><geom type="hfield" hfield="terrain"/></worldbody></mujoco>'
        )
        start = time.perf_counter()
        child = subprocess.run([sys.executable, "-c", CHILD, str(scene)], capture_output=True, text=True, check=True)
        nrow, ncol, before, peak, seconds = child.stdout.split()
        samples = int(nrow) * int(ncol)
        print(f"PNG of {png.stat().st_size / 1e3:.0f} kB, {nrow} x {ncol} samples ({samples * 4 / 2**30:.2f} GiB as float32)")
        print(f"load {float(seconds):.1f} s (child {time.perf_counter() - start:.1f} s); peak resident "
              f"{int(peak) / 2**30:.2f} GiB, {(int(peak) - int(before)) / (samples * 4):.2f} x the samples above the "
              f"{int(before) / 2**20:.0f} MiB before loading")


if __name__ == "__main__":
    main()
