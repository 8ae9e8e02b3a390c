#!/usr/bin/python3
"""Writes blue_noise.png: 64 x 64 RGBA, 8 bits a channel, four independent blue-noise
channels made by Ulichney's void-and-cluster method on a torus (so the image tiles).

Every pixel gets a rank 0 .. 4095 from the order in which it joins a spatially even
binary pattern; the rank scaled to 0 .. 255 is the channel value, so each channel is a
uniform distribution whose low values are spread evenly over the tile. The energy of a
pattern at a pixel is the sum of exp(-d^2 / (2 sigma^2)) over its set pixels, with d the
wrap-around distance; the tightest cluster is the set pixel of most energy, the largest
void the empty pixel of least.

    /usr/bin/python3 generate_blue_noise.py [output.png]

The output is deterministic (fixed seeds) and has no colour-space chunk: the shaders read
it as linear values.
"""

import struct
import sys
import zlib

import numpy as np

SIZE = 64
SIGMA = 1.5
INITIAL_FRACTION = 0.1
SEEDS = (0x5eed0, 0x5eed1, 0x5eed2, 0x5eed3)


def gaussian_kernel():
    """The energy a set pixel at (0, 0) gives every pixel of the torus."""
    d = np.minimum(np.arange(SIZE), SIZE - np.arange(SIZE)).astype(np.float64)
    return np.exp(-(d[:, None] ** 2 + d[None, :] ** 2) / (2.0 * SIGMA**2))


KERNEL = gaussian_kernel()
KERNEL_SPECTRUM = np.fft.rfft2(KERNEL)


def energy(pattern):
    """Each pixel's energy from the set pixels of `pattern` (a circular convolution)."""
    return np.fft.irfft2(np.fft.rfft2(pattern.astype(np.float64)) * KERNEL_SPECTRUM, s=pattern.shape)


def kernel_at(index):
    y, x = divmod(index, SIZE)
    return np.roll(np.roll(KERNEL, y, axis=0), x, axis=1)


def tightest_cluster(pattern, field):
    return int(np.argmax(np.where(pattern, field, -np.inf)))


def largest_void(pattern, field):
    return int(np.argmin(np.where(pattern, np.inf, field)))


def initial_pattern(rng):
    """A random pattern relaxed until moving its tightest cluster into its largest void
    changes nothing."""
    count = int(SIZE * SIZE * INITIAL_FRACTION)
    pattern = np.zeros(SIZE * SIZE, dtype=bool)
    pattern[rng.choice(SIZE * SIZE, count, replace=False)] = True
    pattern = pattern.reshape(SIZE, SIZE)
    field = energy(pattern)
    while True:
        cluster = tightest_cluster(pattern, field)
        pattern.flat[cluster] = False
        field -= kernel_at(cluster)
        void = largest_void(pattern, field)
        pattern.flat[void] = True
        field += kernel_at(void)
        if void == cluster:
            return pattern


def ranks(rng):
    """The void-and-cluster rank of every pixel."""
    prototype = initial_pattern(rng)
    count = int(prototype.sum())
    rank = np.zeros(SIZE * SIZE, dtype=np.int64)

    # Phase 1: remove the tightest clusters of the prototype, ranks count-1 down to 0.
    pattern = prototype.copy()
    field = energy(pattern)
    for r in range(count - 1, -1, -1):
        cluster = tightest_cluster(pattern, field)
        pattern.flat[cluster] = False
        field -= kernel_at(cluster)
        rank[cluster] = r

    # Phases 2 and 3: fill the largest voids of the prototype, ranks count upwards.
    pattern = prototype.copy()
    field = energy(pattern)
    for r in range(count, SIZE * SIZE):
        void = largest_void(pattern, field)
        pattern.flat[void] = True
        field += kernel_at(void)
        rank[void] = r
    return rank.reshape(SIZE, SIZE)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rgba):
    height, width, _ = rgba.shape
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    rows = b"".join(b"\x00" + rgba[y].astype(np.uint8).tobytes() for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(png_chunk(b"IEND", b""))


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "blue_noise.png"
    channels = [ranks(np.random.default_rng(seed)) * 256 // (SIZE * SIZE) for seed in SEEDS]
    write_png(output, np.stack(channels, axis=-1))


if __name__ == "__main__":
    main()
