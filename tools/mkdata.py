#!/usr/bin/env python3
"""Writes the program-folder data of Kavoria (skin "Vivid", resources, icons).

Everything is drawn or synthesised here, with the standard library only, so
the output can be rebuilt byte for byte:  python3 tools/mkdata.py [outdir]
(default: the data/ folder beside tools/).  The generated files are committed,
so a build never needs python.
"""

import math
import os
import shutil
import struct
import sys
import wave
import zlib

# --------------------------------------------------------------------------
# Palette of the "Vivid" skin: dark blue and teal with bright accents.

def hexrgb(s, a=1.0):
    s = s.lstrip('#')
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0,
            int(s[4:6], 16) / 255.0, a)


NAVY0 = '#07131f'
NAVY1 = '#0b1d2e'
NAVY2 = '#102a43'
NAVY3 = '#173a5a'
NAVY4 = '#1f4e6b'
TEAL = '#14b8a6'
TEAL_D = '#0e8f7e'
TEAL_L = '#2ee6cf'
SKY = '#4cc9f0'
SKY_D = '#2a8fc0'
AMBER = '#ffb703'
AMBER_D = '#e07b00'
GOLD = '#ffd166'
CORAL = '#ff5d73'
CORAL_D = '#d63a52'
LIME = '#8be04e'
LIME_D = '#4fa82a'
SLATE = '#5b6f8c'
SLATE_D = '#3d4f69'
INK = '#dbeaf0'
WHITE = '#ffffff'


def mix(c1, c2, t):
    a = hexrgb(c1) if isinstance(c1, str) else c1
    b = hexrgb(c2) if isinstance(c2, str) else c2
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def col(c, a=None):
    v = hexrgb(c) if isinstance(c, str) else c
    if a is not None:
        v = (v[0], v[1], v[2], v[3] * a)
    return v


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


# --------------------------------------------------------------------------
# Signed-distance shapes in logical pixel units (x right, y down).
# d < 0 inside; coverage comes from the distance, so edges are antialiased.

class Shape:
    bounds = (0, 0, 0, 0)

    def d(self, x, y):
        raise NotImplementedError


class Circle(Shape):
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.bounds = (cx - r, cy - r, cx + r, cy + r)

    def d(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.m = min(rx, ry)
        self.bounds = (cx - rx, cy - ry, cx + rx, cy + ry)

    def d(self, x, y):
        dx = (x - self.cx) / self.rx
        dy = (y - self.cy) / self.ry
        k = math.hypot(dx, dy)
        if k == 0:
            return -self.m
        # First-order correction keeps the edge width even on flat ellipses.
        gx = dx / self.rx
        gy = dy / self.ry
        g = math.hypot(gx, gy) / k
        return (k - 1.0) / g if g > 0 else (k - 1.0) * self.m


class RRect(Shape):
    def __init__(self, x0, y0, x1, y1, r=0.0):
        self.cx, self.cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        self.hx, self.hy = (x1 - x0) / 2.0, (y1 - y0) / 2.0
        self.r = min(r, self.hx, self.hy)
        self.bounds = (x0, y0, x1, y1)

    def d(self, x, y):
        qx = abs(x - self.cx) - self.hx + self.r
        qy = abs(y - self.cy) - self.hy + self.r
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - self.r


def _segdist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    ll = vx * vx + vy * vy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / ll))
    return math.hypot(wx - vx * t, wy - vy * t)


class Lines(Shape):
    """Round-capped strokes along one or more polylines."""

    def __init__(self, polylines, w):
        self.segs = []
        xs, ys = [], []
        for pl in polylines:
            if len(pl) == 1:
                pl = [pl[0], pl[0]]
            for i in range(len(pl) - 1):
                self.segs.append((pl[i][0], pl[i][1], pl[i + 1][0], pl[i + 1][1]))
            xs += [p[0] for p in pl]
            ys += [p[1] for p in pl]
        self.hw = w / 2.0
        self.bounds = (min(xs) - self.hw, min(ys) - self.hw,
                       max(xs) + self.hw, max(ys) + self.hw)

    def d(self, x, y):
        best = 1e9
        for s in self.segs:
            v = _segdist(x, y, s[0], s[1], s[2], s[3])
            if v < best:
                best = v
        return best - self.hw


class Poly(Shape):
    def __init__(self, pts):
        self.pts = pts
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.bounds = (min(xs), min(ys), max(xs), max(ys))

    def d(self, x, y):
        pts = self.pts
        n = len(pts)
        best = 1e9
        inside = False
        j = n - 1
        for i in range(n):
            ax, ay = pts[j]
            bx, by = pts[i]
            v = _segdist(x, y, ax, ay, bx, by)
            if v < best:
                best = v
            if (by > y) != (ay > y):
                xi = (ax - bx) * (y - by) / (ay - by) + bx
                if x < xi:
                    inside = not inside
            j = i
        return -best if inside else best


class Union(Shape):
    def __init__(self, *shapes):
        self.shapes = shapes
        self.bounds = (min(s.bounds[0] for s in shapes), min(s.bounds[1] for s in shapes),
                       max(s.bounds[2] for s in shapes), max(s.bounds[3] for s in shapes))

    def d(self, x, y):
        return min(s.d(x, y) for s in self.shapes)


class Inter(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.bounds = (max(a.bounds[0], b.bounds[0]), max(a.bounds[1], b.bounds[1]),
                       min(a.bounds[2], b.bounds[2]), min(a.bounds[3], b.bounds[3]))

    def d(self, x, y):
        return max(self.a.d(x, y), self.b.d(x, y))


class Diff(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.bounds = a.bounds

    def d(self, x, y):
        return max(self.a.d(x, y), -self.b.d(x, y))


class Outline(Shape):
    """A band of width w centred on the edge of a shape."""

    def __init__(self, s, w):
        self.s, self.hw = s, w / 2.0
        b = s.bounds
        self.bounds = (b[0] - self.hw, b[1] - self.hw, b[2] + self.hw, b[3] + self.hw)

    def d(self, x, y):
        return abs(self.s.d(x, y)) - self.hw


class Grow(Shape):
    def __init__(self, s, r):
        self.s, self.r = s, r
        b = s.bounds
        self.bounds = (b[0] - r, b[1] - r, b[2] + r, b[3] + r)

    def d(self, x, y):
        return self.s.d(x, y) - self.r


class Xform(Shape):
    """The shape moved by dx,dy and turned by angle (degrees) about cx,cy."""

    def __init__(self, s, dx=0.0, dy=0.0, angle=0.0, cx=0.0, cy=0.0, scale=1.0):
        self.s, self.dx, self.dy = s, dx, dy
        self.cx, self.cy, self.k = cx, cy, scale
        a = math.radians(angle)
        self.ca, self.sa = math.cos(a), math.sin(a)
        b = s.bounds
        corners = [self._fwd(px, py) for px in (b[0], b[2]) for py in (b[1], b[3])]
        self.bounds = (min(c[0] for c in corners), min(c[1] for c in corners),
                       max(c[0] for c in corners), max(c[1] for c in corners))

    def _fwd(self, x, y):
        x, y = (x - self.cx) * self.k, (y - self.cy) * self.k
        return (x * self.ca - y * self.sa + self.cx + self.dx,
                x * self.sa + y * self.ca + self.cy + self.dy)

    def d(self, x, y):
        x, y = x - self.dx - self.cx, y - self.dy - self.cy
        ux = x * self.ca + y * self.sa
        uy = -x * self.sa + y * self.ca
        return self.s.d(ux / self.k + self.cx, uy / self.k + self.cy) * self.k


def arc_pts(cx, cy, rx, ry, a0, a1, n=None):
    """Points along an elliptic arc, angles in degrees (0 = right, 90 = down)."""
    if n is None:
        n = max(4, int(abs(a1 - a0) / 10))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)]


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# --------------------------------------------------------------------------
# Canvas: float RGBA, drawn at a supersampling factor and box-filtered down.

class Canvas:
    def __init__(self, w, h, ss=1, bg=None):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        n = self.W * self.H
        if bg is None:
            bg = (0.0, 0.0, 0.0, 0.0)
        elif isinstance(bg, str):
            bg = hexrgb(bg)
        # premultiplied colour
        self.r = [bg[0] * bg[3]] * n
        self.g = [bg[1] * bg[3]] * n
        self.b = [bg[2] * bg[3]] * n
        self.a = [bg[3]] * n

    def fill(self, shape, paint, soft=0.0, alpha=1.0):
        """paint: colour (hex or tuple) or function (x, y) -> rgba."""
        ss = self.ss
        b = shape.bounds
        pad = soft + 1.0
        x0 = max(0, int(math.floor((b[0] - pad) * ss)))
        y0 = max(0, int(math.floor((b[1] - pad) * ss)))
        x1 = min(self.W, int(math.ceil((b[2] + pad) * ss)))
        y1 = min(self.H, int(math.ceil((b[3] + pad) * ss)))
        fn = paint if callable(paint) else None
        c = None if fn else (hexrgb(paint) if isinstance(paint, str) else paint)
        edge = 1.0 / ss + soft
        R, G, B, A = self.r, self.g, self.b, self.a
        d_of = shape.d
        for py in range(y0, y1):
            ly = (py + 0.5) / ss
            row = py * self.W
            for px in range(x0, x1):
                lx = (px + 0.5) / ss
                dist = d_of(lx, ly)
                if dist >= edge * 0.5:
                    continue
                cov = clamp01(0.5 - dist / edge)
                if cov <= 0.0:
                    continue
                cc = fn(lx, ly) if fn else c
                sa = cc[3] * cov * alpha
                if sa <= 0.0:
                    continue
                i = row + px
                k = 1.0 - sa
                R[i] = cc[0] * sa + R[i] * k
                G[i] = cc[1] * sa + G[i] * k
                B[i] = cc[2] * sa + B[i] * k
                A[i] = sa + A[i] * k

    def paint_all(self, fn):
        """Covers the whole canvas with fn(x, y) -> rgba (opaque background)."""
        ss = self.ss
        for py in range(self.H):
            ly = (py + 0.5) / ss
            row = py * self.W
            for px in range(self.W):
                c = fn((px + 0.5) / ss, ly)
                i = row + px
                k = 1.0 - c[3]
                self.r[i] = c[0] * c[3] + self.r[i] * k
                self.g[i] = c[1] * c[3] + self.g[i] * k
                self.b[i] = c[2] * c[3] + self.b[i] * k
                self.a[i] = c[3] + self.a[i] * k

    def rows(self):
        """8-bit RGBA rows at the final size."""
        ss = self.ss
        n = float(ss * ss)
        out = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r = g = b = a = 0.0
                for sy in range(ss):
                    base = (y * ss + sy) * self.W + x * ss
                    for sx in range(ss):
                        i = base + sx
                        r += self.r[i]
                        g += self.g[i]
                        b += self.b[i]
                        a += self.a[i]
                a /= n
                if a > 0.0:
                    r, g, b = r / n / a, g / n / a, b / n / a
                row += bytes((int(round(clamp01(r) * 255)), int(round(clamp01(g) * 255)),
                              int(round(clamp01(b) * 255)), int(round(clamp01(a) * 255))))
            out.append(bytes(row))
        return out

    def save(self, path):
        write_png(path, self.w, self.h, self.rows())


def write_png(path, w, h, rows):
    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    raw = bytearray()
    prev = bytes(w * 4)
    for row in rows:
        # Up-filter where it helps: flat skins compress much better with it.
        up = bytes((row[i] - prev[i]) & 0xff for i in range(len(row)))
        if sum(1 for v in up if v) < sum(1 for v in row if v):
            raw += b'\x02' + up
        else:
            raw += b'\x00' + row
        prev = row
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(bytes(raw), 9)))
        f.write(chunk(b'IEND', b''))


# Paint helpers -------------------------------------------------------------

def vgrad(y0, y1, c0, c1):
    a, b = col(c0), col(c1)

    def f(x, y):
        t = clamp01((y - y0) / (y1 - y0)) if y1 != y0 else 0.0
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return f


def hgrad(x0, x1, c0, c1):
    a, b = col(c0), col(c1)

    def f(x, y):
        t = clamp01((x - x0) / (x1 - x0)) if x1 != x0 else 0.0
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return f


def rgrad(cx, cy, r, c0, c1):
    a, b = col(c0), col(c1)

    def f(x, y):
        t = clamp01(math.hypot(x - cx, y - cy) / r)
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return f


def shadow(cv, shape, dx=0.6, dy=0.9, soft=1.2, alpha=0.45):
    cv.fill(Xform(shape, dx, dy), (0.0, 0.0, 0.0, alpha), soft=soft)


# --------------------------------------------------------------------------
# A small stroke font on a 4 x 6 grid (capitals, digits, a few signs).

def _ell(cx, cy, rx, ry, a0=0, a1=360):
    return arc_pts(cx, cy, rx, ry, a0, a1, max(8, int(abs(a1 - a0) / 12)))


GLYPHS = {
    'A': [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    'B': [[(0, 0), (0, 6)],
          [(0, 0), (2.6, 0), (3.5, 0.8), (3.5, 2.1), (2.7, 2.9), (0, 2.9)],
          [(2.7, 2.9), (3.8, 3.7), (3.8, 5.2), (3, 6), (0, 6)]],
    'C': [_ell(2.1, 3, 2, 3, -40, -320)],
    'D': [[(0, 0), (0, 6)], [(0, 0), (1.9, 0), (3.5, 1.1), (4, 3), (3.5, 4.9), (1.9, 6), (0, 6)]],
    'E': [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    'F': [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    'G': [_ell(2.1, 3, 2, 3, -40, -350), [(4, 3.3), (2.4, 3.3)]],
    'H': [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    'I': [[(2, 0), (2, 6)], [(0.9, 0), (3.1, 0)], [(0.9, 6), (3.1, 6)]],
    'J': [[(4, 0), (4, 4.1)] + _ell(2, 4.1, 2, 1.9, 0, 180)[1:]],
    'K': [[(0, 0), (0, 6)], [(3.8, 0), (0, 3.9)], [(1.4, 2.6), (4, 6)]],
    'L': [[(0, 0), (0, 6), (3.8, 6)]],
    'M': [[(0, 6), (0, 0), (2, 3.6), (4, 0), (4, 6)]],
    'N': [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    'O': [_ell(2, 3, 2, 3)],
    'P': [[(0, 6), (0, 0), (2.7, 0), (3.8, 0.9), (3.8, 2.3), (2.7, 3.2), (0, 3.2)]],
    'Q': [_ell(2, 3, 2, 3), [(2.5, 4.4), (4.1, 6.3)]],
    'R': [[(0, 6), (0, 0), (2.7, 0), (3.8, 0.9), (3.8, 2.3), (2.7, 3.2), (0, 3.2)],
          [(2, 3.2), (4, 6)]],
    'S': [[(3.8, 0.9), (3, 0), (1, 0), (0.2, 0.8), (0.2, 2), (1, 2.7), (3, 3.2),
           (3.8, 4), (3.8, 5.2), (3, 6), (1, 6), (0.2, 5.1)]],
    'T': [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    'U': [[(0, 0), (0, 4)] + _ell(2, 4, 2, 2, 180, 0)[1:] + [(4, 0)]],
    'V': [[(0, 0), (2, 6), (4, 0)]],
    'W': [[(0, 0), (1, 6), (2, 2.4), (3, 6), (4, 0)]],
    'X': [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    'Y': [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    'Z': [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    '0': [_ell(2, 3, 2, 3)],
    '1': [[(0.8, 1.2), (2.2, 0), (2.2, 6)], [(0.8, 6), (3.6, 6)]],
    '2': [[(0.2, 1), (1, 0), (3, 0), (3.8, 0.9), (3.8, 2.2), (0, 6), (4, 6)]],
    '3': [[(0.2, 0.6), (1, 0), (3, 0), (3.8, 0.8), (3.8, 2), (3, 2.8), (1.6, 2.8)],
          [(3, 2.8), (3.9, 3.7), (3.9, 5.2), (3, 6), (1, 6), (0.2, 5.4)]],
    '4': [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    '5': [[(3.8, 0), (0.5, 0), (0.3, 2.8), (2.8, 2.6), (3.8, 3.5), (3.8, 5.1),
           (2.9, 6), (1, 6), (0.2, 5.3)]],
    '6': [[(3.5, 0.4), (2.5, 0), (1.4, 0), (0.4, 1), (0, 3), (0, 4.4)], _ell(2, 4.3, 2, 1.7)],
    '7': [[(0, 0), (4, 0), (1.5, 6)]],
    '8': [_ell(2, 1.5, 1.7, 1.5), _ell(2, 4.4, 2, 1.6)],
    '9': [_ell(2, 1.7, 2, 1.7), [(4, 1.6), (4, 3), (3.6, 5), (2.6, 6), (1.4, 6), (0.5, 5.6)]],
    '-': [[(0.8, 3.3), (3.2, 3.3)]],
    '.': [[(2, 6)]],
    '!': [[(2, 0), (2, 4.2)], [(2, 6)]],
    '?': [[(0.3, 1), (1.1, 0), (2.9, 0), (3.8, 0.9), (3.8, 2), (2, 3.3), (2, 4.3)], [(2, 6)]],
    '#': [[(1.3, 0.5), (0.9, 5.5)], [(3.1, 0.5), (2.7, 5.5)], [(0, 2), (4, 2)], [(0, 4), (4, 4)]],
    '%': [_ell(0.9, 1.1, 0.8, 1.0), _ell(3.1, 4.9, 0.8, 1.0), [(3.8, 0), (0.2, 6)]],
    '+': [[(2, 1), (2, 5)], [(0, 3), (4, 3)]],
    ' ': [],
}
NARROW = {'I': 2.6, '1': 3.4, '.': 1.5, '!': 1.5, ' ': 2.6}


def draw_text(cv, s, x, y, cap, paint, weight=None, track=1.4, slant=0.0, glow=None):
    """Draws s with its cap line at y; returns the x after the last glyph."""
    u = cap / 6.0
    w = weight if weight is not None else max(1.0, cap * 0.16)
    for ch in s:
        adv = NARROW.get(ch, 4.0)
        off = (adv - 4.0) / 2.0 if ch in NARROW and ch != ' ' else 0.0
        polys = GLYPHS[ch]
        if polys:
            pl = [[(x + (px + off) * u + (6 - py) * u * slant, y + py * u) for (px, py) in poly]
                  for poly in polys]
            shape = Lines(pl, w)
            if glow:
                cv.fill(Grow(shape, glow[1]), glow[0], soft=glow[1])
            cv.fill(shape, paint)
        x += (adv + track) * u
    return x


# --------------------------------------------------------------------------
# Output helpers

OUT = None


def out(*parts):
    return os.path.join(OUT, *parts)


def write_text(path, text, newline='\n'):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(text.replace('\n', newline).encode('latin-1'))


def write_wav(path, samples, rate=22050):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * 32000))
        frames += struct.pack('<h', v)
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# --------------------------------------------------------------------------
# Icons

def badge(cv, cx, cy, r, c_top, c_bot, ring=None):
    """A glossy round badge, the base of the presence and toolbar icons."""
    disc = Circle(cx, cy, r)
    shadow(cv, disc, 0.0, r * 0.08, soft=r * 0.12, alpha=0.35)
    cv.fill(disc, vgrad(cy - r, cy + r, c_top, c_bot))
    cv.fill(Outline(Circle(cx, cy, r - r * 0.04), r * 0.08), ring or (0, 0, 0, 0.35))
    gloss = Inter(Ellipse(cx, cy - r * 0.42, r * 0.72, r * 0.45), disc)
    cv.fill(gloss, vgrad(cy - r, cy, (1, 1, 1, 0.45), (1, 1, 1, 0.0)))


def tile(cv, x0, y0, x1, y1, r, c_top, c_bot):
    box = RRect(x0, y0, x1, y1, r)
    shadow(cv, box, 0.0, 0.6, soft=0.9, alpha=0.4)
    cv.fill(box, vgrad(y0, y1, c_top, c_bot))
    cv.fill(Outline(RRect(x0 + 0.3, y0 + 0.3, x1 - 0.3, y1 - 0.3, r), 0.6), (0, 0, 0, 0.35))
    cv.fill(Inter(RRect(x0 + 1, y0 + 1, x1 - 1, (y0 + y1) / 2, r * 0.8), box),
            vgrad(y0, (y0 + y1) / 2, (1, 1, 1, 0.35), (1, 1, 1, 0.02)))


def icon_presence(kind):
    cv = Canvas(16, 16, 4)
    if kind == 'online':
        badge(cv, 8, 8, 6.6, '#b6f27a', LIME_D)
        cv.fill(Lines([[(5.0, 8.3), (7.2, 10.4), (11.0, 5.8)]], 1.7), WHITE)
    elif kind == 'away':
        badge(cv, 8, 8, 6.6, GOLD, AMBER_D)
        cv.fill(Lines([[(8, 4.3), (8, 8.2), (10.7, 9.6)]], 1.5), WHITE)
    elif kind == 'donotdisturb':
        badge(cv, 8, 8, 6.6, '#ff8a9a', CORAL_D)
        cv.fill(RRect(4.2, 7.0, 11.8, 9.0, 0.9), WHITE)
    else:  # offline
        badge(cv, 8, 8, 6.6, '#8a9bb0', '#4a5b70')
        cv.fill(Circle(8, 8, 2.6), '#2c3a4a')
    return cv


def icon_expand(plus):
    cv = Canvas(16, 16, 4)
    tile(cv, 2.5, 2.5, 13.5, 13.5, 2.5, TEAL_L, TEAL_D)
    cv.fill(RRect(5, 7.2, 11, 8.8, 0.6), WHITE)
    if plus:
        cv.fill(RRect(7.2, 5, 8.8, 11, 0.6), WHITE)
    return cv


def icon_ping(lit, colour):
    cv = Canvas(16, 16, 4)
    for i in range(4):
        x0 = 1.5 + i * 3.5
        top = 11.5 - i * 3.0
        bar = RRect(x0, top, x0 + 2.6, 14.5, 0.7)
        if i < lit:
            shadow(cv, bar, 0.0, 0.5, 0.6, 0.4)
            cv.fill(bar, vgrad(top, 14.5, mix(colour, WHITE, 0.35), colour))
            cv.fill(Outline(bar, 0.5), (0, 0, 0, 0.35))
        else:
            cv.fill(bar, col('#5a6d80', 0.45))
    return cv


def shape_shield(cx, top, w, h):
    hw = w / 2.0
    pts = [(cx - hw, top + h * 0.12), (cx, top), (cx + hw, top + h * 0.12),
           (cx + hw, top + h * 0.45)]
    pts += arc_pts(cx + hw - hw, top + h * 0.45, hw, h * 0.55, 0, 90, 8)[1:]
    pts += arc_pts(cx - hw + hw, top + h * 0.45, hw, h * 0.55, 90, 180, 8)[1:]
    return Poly(pts)


def icon_lock(size):
    s = size / 16.0
    cv = Canvas(size, size, 4)
    shackle = Lines([[(5 * s, 7.5 * s)] + arc_pts(8 * s, 6.2 * s, 3.0 * s, 3.4 * s, 180, 360, 12)
                     + [(11 * s, 7.5 * s)]], 1.7 * s)
    cv.fill(shackle, '#c9d6e3')
    cv.fill(Outline(shackle, 0.4 * s), (0, 0, 0, 0.3))
    body = RRect(3.2 * s, 7.2 * s, 12.8 * s, 14.6 * s, 1.6 * s)
    shadow(cv, body, 0, 0.5 * s, 0.8 * s, 0.4)
    cv.fill(body, vgrad(7.2 * s, 14.6 * s, GOLD, AMBER_D))
    cv.fill(Outline(body, 0.6 * s), (0, 0, 0, 0.35))
    cv.fill(Circle(8 * s, 10.3 * s, 1.2 * s), '#5a3a00')
    cv.fill(RRect(7.45 * s, 10.5 * s, 8.55 * s, 12.8 * s, 0.4 * s), '#5a3a00')
    return cv


def icon_star(size):
    s = size / 16.0
    cv = Canvas(size, size, 4)
    st = Poly(star_pts(8 * s, 8.6 * s, 7.2 * s, 3.0 * s))
    shadow(cv, st, 0, 0.5 * s, 0.8 * s, 0.4)
    cv.fill(st, vgrad(1.4 * s, 15 * s, '#fff1a8', AMBER))
    cv.fill(Outline(st, 0.6 * s), (0.45, 0.25, 0.0, 0.6))
    return cv


def icon_clan(size):
    s = size / 16.0
    cv = Canvas(size, size, 4)
    sh = shape_shield(8 * s, 1.2 * s, 12 * s, 13.8 * s)
    shadow(cv, sh, 0, 0.5 * s, 0.8 * s, 0.4)
    cv.fill(sh, vgrad(1 * s, 15 * s, '#d4b8ff', '#7a4fd0'))
    cv.fill(Outline(sh, 0.6 * s), (0.15, 0.05, 0.3, 0.6))
    # the clan's banner
    cv.fill(Lines([[(6.0 * s, 4.0 * s), (6.0 * s, 12.4 * s)]], 1.2 * s), WHITE)
    cv.fill(Poly([(6.4 * s, 4.0 * s), (11.8 * s, 6.1 * s), (6.4 * s, 8.2 * s)]), WHITE)
    return cv


def icon_anticheat(size):
    s = size / 16.0
    cv = Canvas(size, size, 4)
    sh = shape_shield(8 * s, 1.2 * s, 12 * s, 13.8 * s)
    shadow(cv, sh, 0, 0.5 * s, 0.8 * s, 0.4)
    cv.fill(sh, vgrad(1 * s, 15 * s, TEAL_L, TEAL_D))
    cv.fill(Outline(sh, 0.6 * s), (0.0, 0.2, 0.2, 0.6))
    cv.fill(Lines([[(5.0 * s, 7.8 * s), (7.3 * s, 10.2 * s), (11.2 * s, 5.2 * s)]], 1.9 * s), WHITE)
    return cv


def person(cv, cx, top, h, c_top, c_bot):
    head = Circle(cx, top + h * 0.22, h * 0.2)
    body = Inter(Ellipse(cx, top + h * 0.95, h * 0.38, h * 0.48), RRect(cx - h, top, cx + h, top + h))
    for s_ in (head, body):
        shadow(cv, s_, 0, 0.5, 0.8, 0.35)
        cv.fill(s_, vgrad(top, top + h, c_top, c_bot))
        cv.fill(Outline(s_, 0.6), (0, 0, 0, 0.3))


def gear(cx, cy, r_out, r_in, hole, teeth=8):
    parts = [Circle(cx, cy, r_in)]
    for i in range(teeth):
        a = 360.0 * i / teeth
        tooth = RRect(cx - r_out * 0.2, cy - r_out, cx + r_out * 0.2, cy, r_out * 0.08)
        parts.append(Xform(tooth, angle=a, cx=cx, cy=cy))
    return Diff(Union(*parts), Circle(cx, cy, hole))


def icon_toolbar(kind):
    cv = Canvas(24, 24, 4)
    if kind == 'launcher':
        colours = [(TEAL_L, TEAL_D), (SKY, SKY_D), (GOLD, AMBER_D), ('#ff8a9a', CORAL_D)]
        for i, (a, b) in enumerate(colours):
            x0 = 2.5 + (i % 2) * 10
            y0 = 2.5 + (i // 2) * 10
            tile(cv, x0, y0, x0 + 8.5, y0 + 8.5, 2.2, a, b)
    elif kind == 'friends':
        person(cv, 15.5, 3.5, 17, '#9fe8ff', SKY_D)
        person(cv, 9, 5.5, 17, TEAL_L, TEAL_D)
    elif kind == 'settings':
        g = gear(12, 12, 10.5, 7.6, 3.2, 8)
        shadow(cv, g, 0, 0.8, 1.0, 0.4)
        cv.fill(g, vgrad(1, 23, '#d9e6f2', '#7b90a8'))
        cv.fill(Outline(g, 0.7), (0, 0, 0, 0.4))
        cv.fill(Outline(Circle(12, 12, 3.2), 1.2), TEAL)
    elif kind == 'quickhost':
        badge(cv, 12, 12, 10, '#b6f27a', LIME_D)
        cv.fill(RRect(6.5, 10.6, 17.5, 13.4, 1.0), WHITE)
        cv.fill(RRect(10.6, 6.5, 13.4, 17.5, 1.0), WHITE)
    elif kind == 'quickjoin':
        badge(cv, 12, 12, 10, '#9fe8ff', SKY_D)
        cv.fill(Poly([(6, 10.5), (12, 10.5), (12, 6.5), (18.5, 12), (12, 17.5), (12, 13.5), (6, 13.5)]), WHITE)
    elif kind == 'gotogame':
        badge(cv, 12, 12, 10, GOLD, AMBER_D)
        draw_text(cv, '#', 7.8, 7.0, 10, WHITE, weight=2.0, track=0)
    elif kind == 'list':
        tile(cv, 2, 3, 22, 21, 2.5, NAVY4, NAVY2)
        for i in range(3):
            y = 7.5 + i * 4.6
            cv.fill(Circle(6.2, y, 1.4), TEAL_L)
            cv.fill(RRect(9, y - 1.0, 19, y + 1.0, 0.8), INK)
    elif kind == 'table':
        tile(cv, 2, 3, 22, 21, 2.5, NAVY4, NAVY2)
        for i in range(4):
            x0 = 4.6 + (i % 2) * 7.8
            y0 = 5.6 + (i // 2) * 7.4
            cv.fill(RRect(x0, y0, x0 + 6.6, y0 + 5.8, 1.2), vgrad(y0, y0 + 5.8, TEAL_L, TEAL_D))
    elif kind == 'logout':
        door = RRect(3, 2.5, 14, 21.5, 1.5)
        shadow(cv, door, 0, 0.6, 0.9, 0.4)
        cv.fill(door, vgrad(2, 22, '#8fb3c9', '#3d5d75'))
        cv.fill(Outline(door, 0.7), (0, 0, 0, 0.4))
        cv.fill(Circle(11.3, 12, 1.0), GOLD)
        arrow = Poly([(10, 10.6), (15.5, 10.6), (15.5, 7), (21.5, 12), (15.5, 17), (15.5, 13.4), (10, 13.4)])
        shadow(cv, arrow, 0, 0.6, 0.8, 0.4)
        cv.fill(arrow, vgrad(7, 17, '#ff8a9a', CORAL_D))
    elif kind == 'exit':
        badge(cv, 12, 12, 10, '#ff8a9a', CORAL_D)
        cv.fill(Lines([[(8, 8), (16, 16)], [(16, 8), (8, 16)]], 2.6), WHITE)
    elif kind == 'about':
        badge(cv, 12, 12, 10, '#9fe8ff', SKY_D)
        cv.fill(Circle(12, 7.4, 1.6), WHITE)
        cv.fill(RRect(10.7, 10.2, 13.3, 17.6, 0.9), WHITE)
    elif kind == 'help':
        badge(cv, 12, 12, 10, TEAL_L, TEAL_D)
        draw_text(cv, '?', 8.4, 6.2, 11.5, WHITE, weight=2.3, track=0)
    return cv


def icon_rank(kind):
    """Small access-level badges for plug-ins and future lists."""
    cv = Canvas(16, 16, 4)
    table = {'admin': ('#ff8a9a', CORAL_D, '#'), 'moderator': (GOLD, AMBER_D, '%'),
             'plusmoderator': ('#9fe8ff', SKY_D, '+'), 'player': ('#b6f27a', LIME_D, None)}
    if kind == 'gold':
        return icon_star(16)
    a, b, glyph = table[kind]
    tile(cv, 1.5, 1.5, 14.5, 14.5, 3, a, b)
    if glyph:
        draw_text(cv, glyph, 4.6, 4.2, 7.6, WHITE, weight=1.5, track=0)
    else:
        cv.fill(Circle(8, 6, 2.0), WHITE)
        cv.fill(Inter(Ellipse(8, 12.8, 3.6, 3.6), RRect(0, 0, 16, 12.5)), WHITE)
    return cv


def icon_kavo(size, ss=4):
    cv = Canvas(size, size, ss)
    draw_emblem(cv, 0, 0, size)
    return cv


# --------------------------------------------------------------------------
# Smileys: round faces built from a few eye and mouth kinds.

def face(cv, cx, cy, r, tone=('#ffe27a', '#f5a300')):
    disc = Circle(cx, cy, r)
    shadow(cv, disc, 0, r * 0.07, r * 0.1, 0.35)
    cv.fill(disc, rgrad(cx - r * 0.3, cy - r * 0.35, r * 1.6, tone[0], tone[1]))
    cv.fill(Outline(Circle(cx, cy, r - r * 0.04), r * 0.08), (0.45, 0.25, 0.0, 0.75))
    cv.fill(Inter(Ellipse(cx, cy - r * 0.5, r * 0.6, r * 0.35), disc),
            vgrad(cy - r, cy - r * 0.2, (1, 1, 1, 0.5), (1, 1, 1, 0.0)))


INKF = '#3b2200'


def eyes(cv, kind, cx, cy, r):
    ex, ey = r * 0.36, cy - r * 0.2
    L, R = cx - ex, cx + ex
    w = r * 0.13
    if kind == 'dots':
        for x in (L, R):
            cv.fill(Ellipse(x, ey, r * 0.11, r * 0.17), INKF)
    elif kind == 'wink':
        cv.fill(Ellipse(L, ey, r * 0.11, r * 0.17), INKF)
        cv.fill(Lines([arc_pts(R, ey + r * 0.06, r * 0.17, r * 0.12, 200, 340, 8)], w), INKF)
    elif kind == 'happy':  # ^^
        for x in (L, R):
            cv.fill(Lines([[(x - r * 0.17, ey + r * 0.08), (x, ey - r * 0.1), (x + r * 0.17, ey + r * 0.08)]], w), INKF)
    elif kind == 'closed':  # crescents, laughing
        for x in (L, R):
            cv.fill(Lines([arc_pts(x, ey - r * 0.04, r * 0.17, r * 0.13, 200, 340, 8)], w), INKF)
    elif kind == 'laugh':  # > <
        cv.fill(Lines([[(L - r * 0.15, ey - r * 0.14), (L + r * 0.12, ey), (L - r * 0.15, ey + r * 0.14)]], w), INKF)
        cv.fill(Lines([[(R + r * 0.15, ey - r * 0.14), (R - r * 0.12, ey), (R + r * 0.15, ey + r * 0.14)]], w), INKF)
    elif kind == 'wide':
        for x in (L, R):
            cv.fill(Circle(x, ey, r * 0.2), WHITE)
            cv.fill(Outline(Circle(x, ey, r * 0.2), r * 0.06), INKF)
            cv.fill(Circle(x, ey + r * 0.02, r * 0.09), INKF)
    elif kind == 'half':  # unamused: lids
        for x in (L, R):
            cv.fill(Lines([[(x - r * 0.18, ey), (x + r * 0.18, ey)]], w), INKF)
            cv.fill(Inter(Ellipse(x, ey, r * 0.12, r * 0.13), RRect(x - r, ey, x + r, ey + r)), INKF)
    elif kind == 'shades':
        lens = Union(RRect(L - r * 0.28, ey - r * 0.16, L + r * 0.22, ey + r * 0.16, r * 0.1),
                     RRect(R - r * 0.22, ey - r * 0.16, R + r * 0.28, ey + r * 0.16, r * 0.1))
        cv.fill(Lines([[(cx - r * 0.8, ey - r * 0.08), (cx + r * 0.8, ey - r * 0.08)]], r * 0.08), '#10202e')
        cv.fill(lens, vgrad(ey - r * 0.16, ey + r * 0.16, '#2c4a66', '#0a1420'))
        cv.fill(Lines([[(L - r * 0.16, ey - r * 0.06), (L - r * 0.04, ey - r * 0.1)]], r * 0.05), (1, 1, 1, 0.7))
    elif kind == 'angry':
        for x, sgn in ((L, 1), (R, -1)):
            cv.fill(Ellipse(x, ey + r * 0.05, r * 0.1, r * 0.13), INKF)
            cv.fill(Lines([[(x - sgn * r * 0.2, ey - r * 0.28), (x + sgn * r * 0.14, ey - r * 0.1)]], w), INKF)
    elif kind == 'worried':
        for x, sgn in ((L, 1), (R, -1)):
            cv.fill(Ellipse(x, ey + r * 0.05, r * 0.1, r * 0.15), INKF)
            cv.fill(Lines([[(x - sgn * r * 0.18, ey - r * 0.14), (x + sgn * r * 0.12, ey - r * 0.3)]], w * 0.9), INKF)
    elif kind == 'odd':  # o.O
        cv.fill(Circle(L, ey, r * 0.1), INKF)
        cv.fill(Circle(R, ey - r * 0.02, r * 0.22), WHITE)
        cv.fill(Outline(Circle(R, ey - r * 0.02, r * 0.22), r * 0.06), INKF)
        cv.fill(Circle(R, ey, r * 0.09), INKF)
    elif kind == 'sleepy':
        for x in (L, R):
            cv.fill(Lines([arc_pts(x, ey - r * 0.08, r * 0.17, r * 0.12, 20, 160, 8)], w), INKF)
    elif kind == 'flat':  # -_-
        for x in (L, R):
            cv.fill(Lines([[(x - r * 0.18, ey), (x + r * 0.18, ey)]], w), INKF)


def mouth(cv, kind, cx, cy, r):
    my = cy + r * 0.3
    w = r * 0.13
    if kind == 'smile':
        cv.fill(Lines([arc_pts(cx, my - r * 0.22, r * 0.45, r * 0.32, 25, 155, 14)], w), INKF)
    elif kind == 'sad':
        cv.fill(Lines([arc_pts(cx, my + r * 0.28, r * 0.4, r * 0.26, 205, 335, 14)], w), INKF)
    elif kind == 'grin':
        m = Inter(Ellipse(cx, my - r * 0.12, r * 0.52, r * 0.42), RRect(cx - r, my - r * 0.12, cx + r, cy + r))
        cv.fill(m, '#5a1e12')
        cv.fill(Inter(m, RRect(cx - r, my - r * 0.12, cx + r, my + r * 0.06)), WHITE)
        cv.fill(Inter(m, Ellipse(cx, my + r * 0.36, r * 0.25, r * 0.14)), '#ff6f7f')
        cv.fill(Outline(m, w * 0.7), INKF)
    elif kind == 'tongue':
        cv.fill(Inter(Ellipse(cx + r * 0.08, my + r * 0.12, r * 0.2, r * 0.26), RRect(cx - r, my, cx + r, cy + r)), '#ff6f7f')
        cv.fill(Outline(Inter(Ellipse(cx + r * 0.08, my + r * 0.12, r * 0.2, r * 0.26),
                              RRect(cx - r, my, cx + r, cy + r)), w * 0.6), '#a0283a')
        cv.fill(Lines([[(cx - r * 0.42, my - r * 0.02), (cx + r * 0.42, my - r * 0.02)]], w), INKF)
    elif kind == 'o':
        cv.fill(Ellipse(cx, my + r * 0.04, r * 0.17, r * 0.22), '#5a1e12')
        cv.fill(Outline(Ellipse(cx, my + r * 0.04, r * 0.17, r * 0.22), w * 0.7), INKF)
    elif kind == 'flat':
        cv.fill(Lines([[(cx - r * 0.32, my + r * 0.02), (cx + r * 0.32, my + r * 0.02)]], w), INKF)
    elif kind == 'wavy':
        pts = [(cx - r * 0.4 + r * 0.8 * i / 12, my + r * 0.05 * math.sin(i * math.pi / 3) * 1.6)
               for i in range(13)]
        cv.fill(Lines([pts], w), INKF)
    elif kind == 'kiss':
        cv.fill(Lines([arc_pts(cx + r * 0.02, my - r * 0.06, r * 0.12, r * 0.09, -100, 90, 10),
                       arc_pts(cx + r * 0.02, my + r * 0.12, r * 0.12, r * 0.09, -90, 100, 10)], w), INKF)
    elif kind == 'zip':  # lips sealed with a cross
        cv.fill(Lines([[(cx - r * 0.3, my - r * 0.16), (cx + r * 0.3, my + r * 0.16)],
                       [(cx + r * 0.3, my - r * 0.16), (cx - r * 0.3, my + r * 0.16)]], w * 1.2), '#a0283a')
    elif kind == 'small':
        cv.fill(Lines([arc_pts(cx, my - r * 0.08, r * 0.2, r * 0.14, 30, 150, 8)], w), INKF)
    elif kind == 'angry':
        cv.fill(Lines([arc_pts(cx, my + r * 0.22, r * 0.34, r * 0.18, 210, 330, 12)], w * 1.1), INKF)
    elif kind == 'smirk':
        cv.fill(Lines([[(cx - r * 0.3, my + r * 0.04)] + arc_pts(cx + r * 0.1, my - r * 0.12, r * 0.3, r * 0.2, 90, 20, 8)], w), INKF)


SMILEYS = [
    # code, file, eyes, mouth, extras
    (':)', 'smile.png', 'dots', 'smile', ()),
    (':(', 'sad.png', 'worried', 'sad', ()),
    (';)', 'wink.png', 'wink', 'smile', ()),
    (':D', 'grin.png', 'dots', 'grin', ()),
    (':P', 'tongue.png', 'dots', 'tongue', ()),
    (':O', 'surprised.png', 'wide', 'o', ()),
    (':|', 'neutral.png', 'dots', 'flat', ()),
    (':S', 'confused.png', 'worried', 'wavy', ()),
    ('8-)', 'cool.png', 'shades', 'smirk', ()),
    (":'(", 'crying.png', 'worried', 'sad', ('tear',)),
    (':@', 'angry.png', 'angry', 'angry', ('red',)),
    (':*', 'kiss.png', 'closed', 'kiss', ('blush',)),
    (':$', 'blush.png', 'happy', 'small', ('blush',)),
    ('^^', 'happy.png', 'happy', 'grin', ()),
    ('XD', 'laugh.png', 'laugh', 'grin', ()),
    (':X', 'silent.png', 'dots', 'zip', ()),
    ('-_-', 'unamused.png', 'flat', 'flat', ()),
    ('o.O', 'puzzled.png', 'odd', 'small', ()),
    ('|-)', 'sleepy.png', 'sleepy', 'o', ('zz',)),
    ('(A)', 'angel.png', 'closed', 'smile', ('halo',)),
    ('(6)', 'devil.png', 'angry', 'smirk', ('devil',)),
    ('<3', 'heart.png', None, None, ('heart',)),
]


def smiley(eye, mouth_kind, extras, size=20):
    cv = Canvas(size, size, 4)
    cx, cy, r = size / 2.0, size / 2.0 + 0.2, size / 2.0 - 1.4
    if 'heart' in extras:
        lobe = r * 0.55
        h = Union(Circle(cx - lobe * 0.85, cy - r * 0.25, lobe), Circle(cx + lobe * 0.85, cy - r * 0.25, lobe),
                  Poly([(cx - r * 0.95, cy - r * 0.05), (cx + r * 0.95, cy - r * 0.05), (cx, cy + r * 0.95)]))
        shadow(cv, h, 0, 0.6, 0.8, 0.35)
        cv.fill(h, rgrad(cx - r * 0.3, cy - r * 0.5, r * 1.6, '#ff9aa8', '#d41e3c'))
        cv.fill(Outline(h, 0.7), (0.4, 0.0, 0.05, 0.6))
        cv.fill(Ellipse(cx - r * 0.5, cy - r * 0.45, r * 0.2, r * 0.12), (1, 1, 1, 0.6))
        return cv
    if 'halo' in extras:
        cy += 1.2
        r -= 0.8
    if 'devil' in extras:
        for sgn in (-1, 1):
            horn = Poly([(cx + sgn * r * 0.35, cy - r * 0.7), (cx + sgn * r * 0.95, cy - r * 1.12),
                         (cx + sgn * r * 0.8, cy - r * 0.45)])
            cv.fill(horn, '#8a0f1e')
        face(cv, cx, cy, r, ('#ff6f6f', '#b3172b'))
    elif 'red' in extras:
        face(cv, cx, cy, r, ('#ffb36b', '#e8532a'))
    else:
        face(cv, cx, cy, r)
    if 'blush' in extras:
        for sgn in (-1, 1):
            cv.fill(Ellipse(cx + sgn * r * 0.55, cy + r * 0.2, r * 0.17, r * 0.1), (1.0, 0.35, 0.45, 0.55), soft=0.4)
    eyes(cv, eye, cx, cy, r)
    mouth(cv, mouth_kind, cx, cy, r)
    if 'tear' in extras:
        drop = Union(Circle(cx - r * 0.38, cy + r * 0.25, r * 0.13),
                     Poly([(cx - r * 0.51, cy + r * 0.22), (cx - r * 0.38, cy - r * 0.05), (cx - r * 0.25, cy + r * 0.22)]))
        cv.fill(drop, '#4cc9f0')
        cv.fill(Outline(drop, 0.35), (0.0, 0.25, 0.45, 0.7))
    if 'halo' in extras:
        cv.fill(Outline(Ellipse(cx, cy - r * 1.02, r * 0.62, r * 0.2), r * 0.17), GOLD)
    if 'zz' in extras:
        draw_text(cv, 'Z', cx + r * 0.45, cy - r * 1.05, r * 0.55, SKY, weight=r * 0.11, track=0)
    return cv


# --------------------------------------------------------------------------
# Flags (named by the two-letter lower-case code the service sends)

def flag_canvas():
    return Canvas(24, 16, 3)


def stripes(cv, colours, vertical=False, weights=None):
    n = len(colours)
    weights = weights or [1] * n
    total = float(sum(weights))
    pos = 0.0
    for c, wgt in zip(colours, weights):
        a = pos / total
        pos += wgt
        b = pos / total
        if vertical:
            cv.fill(RRect(24 * a, 0, 24 * b + (0 if b == 1 else 0.02), 16), c)
        else:
            cv.fill(RRect(0, 16 * a, 24, 16 * b + (0 if b == 1 else 0.02)), c)


def nordic(cv, field, cross, border=None, arm=2.4):
    cv.fill(RRect(0, 0, 24, 16), field)
    cx, cy = 9.0, 8.0
    if border:
        cv.fill(RRect(cx - arm / 2 - 1.2, 0, cx + arm / 2 + 1.2, 16), border)
        cv.fill(RRect(0, cy - arm / 2 - 1.2, 24, cy + arm / 2 + 1.2), border)
    cv.fill(RRect(cx - arm / 2, 0, cx + arm / 2, 16), cross)
    cv.fill(RRect(0, cy - arm / 2, 24, cy + arm / 2), cross)


def union_jack(cv, x0, y0, w, h):
    clip = RRect(x0, y0, x0 + w, y0 + h)
    cv.fill(clip, '#012169')
    diag = Lines([[(x0, y0), (x0 + w, y0 + h)], [(x0 + w, y0), (x0, y0 + h)]], h * 0.2)
    cv.fill(Inter(diag, clip), WHITE)
    cv.fill(Inter(Lines([[(x0, y0), (x0 + w, y0 + h)], [(x0 + w, y0), (x0, y0 + h)]], h * 0.07), clip), '#c8102e')
    cv.fill(RRect(x0 + w / 2 - h * 0.17, y0, x0 + w / 2 + h * 0.17, y0 + h), WHITE)
    cv.fill(RRect(x0, y0 + h / 2 - h * 0.17, x0 + w, y0 + h / 2 + h * 0.17), WHITE)
    cv.fill(RRect(x0 + w / 2 - h * 0.1, y0, x0 + w / 2 + h * 0.1, y0 + h), '#c8102e')
    cv.fill(RRect(x0, y0 + h / 2 - h * 0.1, x0 + w, y0 + h / 2 + h * 0.1), '#c8102e')


def flag(code):
    cv = flag_canvas()
    V, H = True, False
    simple = {
        'fr': (['#0055a4', WHITE, '#ef4135'], V), 'it': (['#009246', WHITE, '#ce2b37'], V),
        'be': (['#1a1a1a', '#fdda24', '#ef3340'], V), 'ie': (['#169b62', WHITE, '#ff883e'], V),
        'ro': (['#002b7f', '#fcd116', '#ce1126'], V), 'ng': (['#008751', WHITE, '#008751'], V),
        'de': (['#1a1a1a', '#dd0000', '#ffce00'], H), 'nl': (['#ae1c28', WHITE, '#21468b'], H),
        'ru': ([WHITE, '#0039a6', '#d52b1e'], H), 'at': (['#c8102e', WHITE, '#c8102e'], H),
        'hu': (['#ce2939', WHITE, '#477050'], H), 'bg': ([WHITE, '#00966e', '#d62612'], H),
        'lt': (['#fdb913', '#006a44', '#c1272d'], H), 'ee': (['#0072ce', '#1a1a1a', WHITE], H),
        'ua': (['#0057b7', '#ffd700'], H), 'pl': ([WHITE, '#dc143c'], H), 'id': (['#ce1126', WHITE], H),
        'lv': (['#9e3039', WHITE, '#9e3039'], H), 'am': (['#d90012', '#0033a0', '#f2a800'], H),
    }
    if code in simple:
        cs, vert = simple[code]
        stripes(cv, cs, vert, [2, 1, 2] if code == 'lv' else None)
    elif code == 'es':
        stripes(cv, ['#aa151b', '#f1bf00', '#aa151b'], H, [1, 2, 1])
        cv.fill(RRect(5.2, 6.0, 8.4, 10.0, 0.8), '#aa151b')
    elif code == 'co':
        stripes(cv, ['#fcd116', '#003893', '#ce1126'], H, [2, 1, 1])
    elif code == 'ar':
        stripes(cv, ['#74acdf', WHITE, '#74acdf'], H)
        cv.fill(Circle(12, 8, 1.9), '#f6b40e')
    elif code == 'th':
        stripes(cv, ['#a51931', WHITE, '#2d2a4a', WHITE, '#a51931'], H, [1, 1, 2, 1, 1])
    elif code == 'mx':
        stripes(cv, ['#006847', WHITE, '#ce1126'], V)
        cv.fill(Circle(12, 8, 2.2), '#8c5a2b')
        cv.fill(Circle(12, 8, 1.2), '#5a8c2b')
    elif code == 'in':
        stripes(cv, ['#ff9933', WHITE, '#138808'], H)
        cv.fill(Outline(Circle(12, 8, 2.0), 0.6), '#000080')
        cv.fill(Circle(12, 8, 0.6), '#000080')
    elif code == 'ca':
        stripes(cv, ['#d52b1e', WHITE, '#d52b1e'], V, [1, 2, 1])
        leaf = Poly(star_pts(12, 8.2, 4.2, 1.9, 5, -90))
        cv.fill(leaf, '#d52b1e')
        cv.fill(RRect(11.6, 10, 12.4, 13, 0.2), '#d52b1e')
    elif code == 'se':
        nordic(cv, '#006aa7', '#fecc02')
    elif code == 'dk':
        nordic(cv, '#c8102e', WHITE)
    elif code == 'fi':
        nordic(cv, WHITE, '#002f6c', arm=3.2)
    elif code == 'no':
        nordic(cv, '#ba0c2f', '#00205b', border=WHITE, arm=1.8)
    elif code == 'is':
        nordic(cv, '#02529c', '#dc1e35', border=WHITE, arm=1.8)
    elif code == 'ch':
        cv.fill(RRect(0, 0, 24, 16), '#da291c')
        cv.fill(RRect(10.6, 3.4, 13.4, 12.6, 0.2), WHITE)
        cv.fill(RRect(7.4, 6.6, 16.6, 9.4, 0.2), WHITE)
    elif code == 'jp':
        cv.fill(RRect(0, 0, 24, 16), WHITE)
        cv.fill(Circle(12, 8, 4.6), '#bc002d')
    elif code == 'kr':
        cv.fill(RRect(0, 0, 24, 16), WHITE)
        cv.fill(Inter(Circle(12, 8, 4.2), RRect(0, 0, 24, 8)), '#cd2e3a')
        cv.fill(Inter(Circle(12, 8, 4.2), RRect(0, 8, 24, 16)), '#0047a0')
        for x, y in ((5, 3.5), (19, 3.5), (5, 12.5), (19, 12.5)):
            cv.fill(RRect(x - 1.5, y - 1.2, x + 1.5, y + 1.2, 0.2), '#1a1a1a')
    elif code == 'cn':
        cv.fill(RRect(0, 0, 24, 16), '#de2910')
        cv.fill(Poly(star_pts(5, 4.6, 2.8, 1.1)), '#ffde00')
        for x, y in ((9.2, 1.8), (10.8, 3.6), (10.8, 6.2), (9.2, 7.8)):
            cv.fill(Circle(x, y, 0.7), '#ffde00')
    elif code == 'tr':
        cv.fill(RRect(0, 0, 24, 16), '#e30a17')
        cv.fill(Diff(Circle(9.5, 8, 4.0), Circle(10.6, 8, 3.2)), WHITE)
        cv.fill(Poly(star_pts(15.2, 8, 2.0, 0.8, 5, 180)), WHITE)
    elif code == 'gb':
        union_jack(cv, 0, 0, 24, 16)
    elif code in ('au', 'nz'):
        cv.fill(RRect(0, 0, 24, 16), '#012169')
        union_jack(cv, 0, 0, 12, 8)
        dots = ((18, 4), (20.5, 7.5), (16, 8.5), (18, 12.5)) if code == 'nz' else \
               ((18, 3.5), (21, 7), (15.5, 7.5), (18, 13), (6, 12.5))
        for x, y in dots:
            cv.fill(Poly(star_pts(x, y, 1.4, 0.6)), '#c8102e' if code == 'nz' else WHITE)
    elif code == 'us':
        stripes(cv, ['#b22234' if i % 2 == 0 else WHITE for i in range(13)], H)
        cv.fill(RRect(0, 0, 10.4, 8.6), '#3c3b6e')
        for j in range(4):
            for i in range(5 if j % 2 == 0 else 4):
                x = 1.3 + i * 2.0 + (1.0 if j % 2 else 0)
                cv.fill(Circle(x, 1.3 + j * 2.0, 0.45), WHITE)
    elif code == 'br':
        cv.fill(RRect(0, 0, 24, 16), '#009c3b')
        cv.fill(Poly([(12, 1.6), (22, 8), (12, 14.4), (2, 8)]), '#ffdf00')
        cv.fill(Circle(12, 8, 3.6), '#002776')
        cv.fill(Inter(Outline(Circle(12, 10.5, 5.0), 0.7), Circle(12, 8, 3.6)), WHITE)
    elif code == 'cz':
        stripes(cv, [WHITE, '#d7141a'], H)
        cv.fill(Poly([(0, 0), (11, 8), (0, 16)]), '#11457e')
    elif code == 'gr':
        stripes(cv, ['#0d5eaf' if i % 2 == 0 else WHITE for i in range(9)], H)
        cv.fill(RRect(0, 0, 8.9, 8.9), '#0d5eaf')
        cv.fill(RRect(3.55, 0, 5.35, 8.9), WHITE)
        cv.fill(RRect(0, 3.55, 8.9, 5.35), WHITE)
    elif code == 'pt':
        stripes(cv, ['#046a38', '#da291c'], V, [2, 3])
        cv.fill(Circle(9.6, 8, 3.0), '#ffe900')
        cv.fill(RRect(8.2, 6.3, 11.0, 9.9, 0.8), '#da291c')
        cv.fill(RRect(8.9, 7.0, 10.3, 9.2, 0.5), WHITE)
    elif code == 'za':
        stripes(cv, ['#e03c31', WHITE, '#007749', WHITE, '#001489'], H, [5, 1, 3, 1, 5])
        cv.fill(Poly([(0, 0), (0.6, 0), (12, 8), (0.6, 16), (0, 16)]), WHITE)
        cv.fill(Poly([(0, 1.4), (9.6, 8), (0, 14.6)]), '#007749')
        cv.fill(Poly([(0, 3.6), (6.6, 8), (0, 12.4)]), '#ffb612')
        cv.fill(Poly([(0, 4.6), (5.2, 8), (0, 11.4)]), '#1a1a1a')
    else:
        raise ValueError(code)
    frame = Outline(RRect(0.25, 0.25, 23.75, 15.75, 0.6), 0.5)
    cv.fill(frame, (0.0, 0.05, 0.1, 0.45))
    cv.fill(RRect(0.5, 0.5, 23.5, 5.5, 0.5), vgrad(0, 6, (1, 1, 1, 0.18), (1, 1, 1, 0.0)))
    return cv


FLAGS = ['am', 'ar', 'at', 'au', 'be', 'bg', 'br', 'ca', 'ch', 'cn', 'co', 'cz', 'de', 'dk',
         'ee', 'es', 'fi', 'fr', 'gb', 'gr', 'hu', 'id', 'ie', 'in', 'is', 'it', 'jp', 'kr',
         'lt', 'lv', 'mx', 'ng', 'nl', 'no', 'nz', 'pl', 'pt', 'ro', 'ru', 'se', 'th', 'tr',
         'ua', 'us', 'za']


# --------------------------------------------------------------------------
# Cards for the euchre table: 75 x 107, names as the card table builds them.

RED_SUIT = '#d62839'
BLACK_SUIT = '#1d2733'


def suit_shape(suit, cx, cy, s):
    if suit == 'hearts':
        return Union(Circle(cx - 0.235 * s, cy - 0.2 * s, 0.26 * s), Circle(cx + 0.235 * s, cy - 0.2 * s, 0.26 * s),
                     Poly([(cx - 0.475 * s, cy - 0.12 * s), (cx + 0.475 * s, cy - 0.12 * s), (cx, cy + 0.48 * s)]))
    if suit == 'diamonds':
        return Poly([(cx, cy - 0.5 * s), (cx + 0.2 * s, cy - 0.22 * s), (cx + 0.37 * s, cy), (cx + 0.2 * s, cy + 0.22 * s),
                     (cx, cy + 0.5 * s), (cx - 0.2 * s, cy + 0.22 * s), (cx - 0.37 * s, cy), (cx - 0.2 * s, cy - 0.22 * s)])
    if suit == 'spades':
        return Union(Circle(cx - 0.225 * s, cy + 0.08 * s, 0.24 * s), Circle(cx + 0.225 * s, cy + 0.08 * s, 0.24 * s),
                     Poly([(cx - 0.455 * s, cy + 0.01 * s), (cx + 0.455 * s, cy + 0.01 * s), (cx, cy - 0.5 * s)]),
                     Poly([(cx, cy + 0.05 * s), (cx - 0.17 * s, cy + 0.5 * s), (cx + 0.17 * s, cy + 0.5 * s)]))
    # clubs
    return Union(Circle(cx, cy - 0.24 * s, 0.21 * s), Circle(cx - 0.245 * s, cy + 0.07 * s, 0.21 * s),
                 Circle(cx + 0.245 * s, cy + 0.07 * s, 0.21 * s), Circle(cx, cy, 0.12 * s),
                 Poly([(cx, cy - 0.05 * s), (cx - 0.17 * s, cy + 0.5 * s), (cx + 0.17 * s, cy + 0.5 * s)]))


def suit_colour(suit):
    return RED_SUIT if suit in ('hearts', 'diamonds') else BLACK_SUIT


def draw_suit(cv, suit, cx, cy, s, flip=False):
    shp = suit_shape(suit, cx, cy, s)
    if flip:
        shp = Xform(shp, angle=180, cx=cx, cy=cy)
    c = suit_colour(suit)
    cv.fill(shp, vgrad(cy - s / 2, cy + s / 2, mix(c, WHITE, 0.18), mix(c, '#000000', 0.15)))


CW, CH = 75, 107


def card_base(cv):
    body = RRect(0.5, 0.5, CW - 0.5, CH - 0.5, 5.5)
    cv.fill(body, vgrad(0, CH, '#ffffff', '#e9f0f4'))
    cv.fill(Outline(RRect(0.9, 0.9, CW - 0.9, CH - 0.9, 5.2), 0.9), '#8797a6')


def card_index(cv, rank, suit):
    c = suit_colour(suit)
    for flip in (False, True):
        sub = Canvas(CW, CH, cv.ss)
        if rank == '10':
            draw_text(sub, '10', 2.4, 5.0, 9.0, c, weight=1.6, track=0.5)
        else:
            x = 4.6 if rank != 'J' else 5.2
            draw_text(sub, rank, x, 5.0, 9.0, c, weight=1.7)
        draw_suit(sub, suit, 8.6, 21.5, 8.5)
        blend(cv, sub, rotate=flip)


def blend(dst, src, rotate=False):
    """Composites src over dst (same size), optionally turned half round."""
    n = dst.W * dst.H
    for i in range(n):
        j = (n - 1 - i) if rotate else i
        sa = src.a[j]
        if sa <= 0.0:
            continue
        k = 1.0 - sa
        dst.r[i] = src.r[j] + dst.r[i] * k
        dst.g[i] = src.g[j] + dst.g[i] * k
        dst.b[i] = src.b[j] + dst.b[i] * k
        dst.a[i] = sa + dst.a[i] * k


PIPS = {
    2: [(37.5, 24), (37.5, 83)],
    3: [(37.5, 24), (37.5, 53.5), (37.5, 83)],
    4: [(25, 24), (50, 24), (25, 83), (50, 83)],
    5: [(25, 24), (50, 24), (37.5, 53.5), (25, 83), (50, 83)],
    6: [(25, 24), (50, 24), (25, 53.5), (50, 53.5), (25, 83), (50, 83)],
    7: [(25, 24), (50, 24), (37.5, 38.5), (25, 53.5), (50, 53.5), (25, 83), (50, 83)],
    8: [(25, 24), (50, 24), (37.5, 38.5), (25, 53.5), (50, 53.5), (37.5, 68.5), (25, 83), (50, 83)],
    9: [(25, 24), (50, 24), (25, 43), (50, 43), (37.5, 53.5), (25, 64), (50, 64), (25, 83), (50, 83)],
    10: [(25, 24), (50, 24), (37.5, 33.5), (25, 43), (50, 43), (25, 64), (50, 64), (37.5, 73.5), (25, 83), (50, 83)],
}


def crown(cx, top, w, h, points=3):
    pts = [(cx - w / 2, top + h)]
    for i in range(points * 2 + 1):
        x = cx - w / 2 + w * i / (points * 2)
        y = top if i % 2 == 0 else top + h * 0.55
        pts.append((x, y))
    pts.append((cx + w / 2, top + h))
    return Poly(pts)


def card(rank, suit):
    cv = Canvas(CW, CH, 3)
    card_base(cv)
    c = suit_colour(suit)
    if rank.isdigit():
        for (x, y) in PIPS[int(rank)]:
            draw_suit(cv, suit, x, y, 13.5, flip=y > 53.5)
    elif rank == 'A':
        cv.fill(Outline(Circle(37.5, 53.5, 22), 0.8), mix(c, WHITE, 0.6))
        draw_suit(cv, suit, 37.5, 53.5, 32)
    else:
        panel = RRect(16.5, 12.5, 58.5, 94.5, 3)
        cv.fill(panel, vgrad(12, 95, mix(c, WHITE, 0.86), mix(c, WHITE, 0.74)))
        cv.fill(Outline(panel, 1.2), c)
        cv.fill(Outline(RRect(19, 15, 56, 92, 2), 0.5), mix(c, WHITE, 0.45))
        if rank == 'K':
            cr = crown(37.5, 22, 22, 11, 3)
            cv.fill(cr, vgrad(22, 33, GOLD, AMBER_D))
            cv.fill(Outline(cr, 0.6), '#7a4a00')
        elif rank == 'Q':
            cr = crown(37.5, 24, 18, 9, 2)
            cv.fill(cr, vgrad(24, 33, GOLD, AMBER_D))
            cv.fill(Outline(cr, 0.6), '#7a4a00')
            for x in (28.5, 37.5, 46.5):
                cv.fill(Circle(x, 23.5, 1.6), mix(c, WHITE, 0.2))
        else:
            cap = Poly([(28, 33), (37.5, 21), (47, 33)])
            cv.fill(cap, vgrad(21, 33, SKY, SKY_D))
            cv.fill(Outline(cap, 0.6), NAVY2)
            cv.fill(Circle(37.5, 20.5, 1.8), GOLD)
        draw_text(cv, rank, 29.5, 40, 24, c, weight=3.6)
        draw_suit(cv, suit, 37.5, 80, 12)
    card_index(cv, rank, suit)
    return cv


def build_cards():
    """The 52 faces and the back, under the names the card table asks for."""
    faces = [(str(n), str(n)) for n in range(2, 11)] + [('j', 'J'), ('q', 'Q'), ('k', 'K'), ('a', 'A')]
    for suit in ('hearts', 'diamonds', 'spades', 'clubs'):
        for word, rank in faces:
            cv = card(rank, suit)
            cv.save(out('Resources', 'Cards', '%s-%s-75.png' % (suit, word)))
            if rank == 'A':
                # a service that sends the ace high (face value 14) still finds it
                cv.save(out('Resources', 'Cards', '%s-14-75.png' % suit))
    card_back().save(out('Resources', 'Cards', 'back-red-75-1.png'))


def card_back():
    cv = Canvas(CW, CH, 3)
    card_base(cv)
    inner = RRect(4.5, 4.5, CW - 4.5, CH - 4.5, 3.5)
    base = vgrad(4, CH - 4, '#d0263a', '#8d0c17')
    p = 7.0

    def lattice(x, y):
        c = base(x, y)
        u = (x + y) / math.sqrt(2)
        v = (x - y) / math.sqrt(2)
        du = abs((u % p) - p / 2)
        dv = abs((v % p) - p / 2)
        a = clamp01(0.9 - min(du, dv)) * 0.28
        return (c[0] + (1 - c[0]) * a, c[1] + (1 - c[1]) * a, c[2] + (1 - c[2]) * a, 1.0)
    cv.fill(inner, lattice)
    cv.fill(Outline(RRect(7, 7, CW - 7, CH - 7, 2.5), 0.8), (1, 1, 1, 0.6))
    gem = Poly([(37.5, 35), (56, 53.5), (37.5, 72), (19, 53.5)])
    cv.fill(Grow(gem, 1.5), (0, 0, 0, 0.3), soft=1.5)
    cv.fill(gem, vgrad(35, 72, '#ffffff', '#dfeef2'))
    cv.fill(Outline(gem, 1.0), TEAL_D)
    draw_text(cv, 'K', 32.5, 46.5, 14, TEAL_D, weight=3.0)
    return cv


# --------------------------------------------------------------------------
# Skin pictures

def draw_emblem(cv, x, y, size):
    s = size / 64.0

    def P(px, py):
        return (x + px * s, y + py * s)
    box = RRect(x + 3 * s, y + 3 * s, x + 61 * s, y + 61 * s, 14 * s)
    shadow(cv, box, 0, 1.5 * s, 2.5 * s, 0.45)
    cv.fill(box, lambda px, py: mix(mix(TEAL_L, SKY_D, clamp01((py - y) / (64 * s))), NAVY3,
                                    clamp01((px - x + py - y) / (128 * s)) * 0.35))
    cv.fill(Outline(RRect(x + 4 * s, y + 4 * s, x + 60 * s, y + 60 * s, 13 * s), 1.4 * s), (0.02, 0.1, 0.16, 0.55))
    cv.fill(Inter(Ellipse(x + 32 * s, y + 12 * s, 34 * s, 16 * s), box),
            vgrad(y + 3 * s, y + 28 * s, (1, 1, 1, 0.35), (1, 1, 1, 0.0)))
    k = Lines([[P(22, 14), P(22, 50)], [P(44, 14), P(23, 35)], [P(30, 28), P(45, 50)]], 8.5 * s)
    cv.fill(Xform(k, 0, 2 * s), (0.02, 0.12, 0.2, 0.45), soft=2 * s)
    cv.fill(k, WHITE)
    cv.fill(Circle(x + 49 * s, y + 47 * s, 5 * s), vgrad(y + 42 * s, y + 52 * s, GOLD, AMBER_D))


def splash():
    w, h = 480, 300
    cv = Canvas(w, h, 2)
    base = rgrad(170, 150, 330, '#1a5c73', NAVY0)
    cv.paint_all(lambda x, y: mix(base(x, y), NAVY0, clamp01((y - 150) / 300.0)))
    for cx, cy, r, c, a in ((410, 70, 90, TEAL, 0.10), (70, 250, 60, SKY, 0.10), (360, 240, 40, AMBER, 0.08),
                            (450, 200, 24, CORAL, 0.10), (250, 60, 18, TEAL_L, 0.10)):
        cv.fill(Circle(cx, cy, r), col(c, a), soft=4)
    cv.fill(Inter(Outline(Circle(250, 520, 330), 2.2), RRect(0, 24, w, h)), col(TEAL_L, 0.45), soft=0.5)
    cv.fill(Inter(Outline(Circle(250, 540, 330), 1.2), RRect(0, 24, w, h)), col(SKY, 0.3))
    # light band on top: the splash writes its progress there in black
    cv.fill(RRect(0, 0, w, 24), vgrad(0, 24, '#f2fbfc', '#cdeff1'))
    cv.fill(RRect(0, 23, w, 26), hgrad(0, w, TEAL, SKY))
    draw_emblem(cv, 40, 86, 96)
    draw_text(cv, 'KAVORIA', 156, 104, 44, vgrad(104, 148, WHITE, '#bfefff'), weight=6.5, track=1.6,
              glow=(col(TEAL, 0.35), 3.0))
    draw_text(cv, 'GAME LOBBY', 158, 162, 13, TEAL_L, weight=2.0, track=3.0)
    # a fan of cards
    for i, (ang, suit) in enumerate(((-20, 'spades'), (0, 'diamonds'), (20, 'hearts'))):
        cx, cy = 395 + (i - 1) * 22, 232
        body = Xform(RRect(cx - 19, cy - 27, cx + 19, cy + 27, 4), angle=ang, cx=cx, cy=cy + 60)
        shadow(cv, body, 1.5, 2.5, 3, 0.5)
        cv.fill(body, vgrad(cy - 30, cy + 30, WHITE, '#e3ecf1'))
        cv.fill(Outline(body, 0.8), '#8797a6')
        pip = Xform(suit_shape(suit, cx, cy, 18), angle=ang, cx=cx, cy=cy + 60)
        cv.fill(pip, suit_colour(suit))
    draw_text(cv, 'VERSION 0.106', 14, 282, 7, col(INK, 0.65), weight=1.1, track=1.6)
    cv.fill(RRect(0, h - 4, w, h), hgrad(0, w, TEAL, AMBER))
    return cv


def logo():
    w, h = 300, 85
    cv = Canvas(w, h, 2)
    base = hgrad(0, w, NAVY3, NAVY1)
    glow = rgrad(40, 42, 120, col(TEAL, 0.45), col(TEAL, 0.0))

    def bg(x, y):
        a, g = base(x, y), glow(x, y)
        return mix(a, (g[0], g[1], g[2], 1.0), g[3])
    cv.paint_all(bg)
    cv.fill(Inter(Outline(Circle(170, 200, 160), 1.4), RRect(0, 0, w, h)), col(TEAL_L, 0.35))
    draw_emblem(cv, 10, 10, 64)
    draw_text(cv, 'KAVORIA', 88, 20, 30, vgrad(20, 50, WHITE, '#bfefff'), weight=4.6, track=1.6,
              glow=(col(TEAL, 0.3), 2.0))
    draw_text(cv, 'PLAY - CHAT - WIN', 90, 62, 8, TEAL_L, weight=1.4, track=2.2)
    cv.fill(RRect(0, h - 2.5, w, h), hgrad(0, w, TEAL, AMBER))
    return cv


def blueline():
    w, h = 1600, 2
    cv = Canvas(w, h, 1)
    cv.paint_all(lambda x, y: mix('#1f8a9a', NAVY3, clamp01(x / 320.0)) if x > 3 else col(TEAL_L))
    return cv


def tv_box():
    w, h = 157, TV_BOX_HEIGHT
    cv = Canvas(w, h, 3)
    body = RRect(1, 1, w - 1, h - 1, 6)
    cv.fill(body, vgrad(0, h, NAVY3, NAVY1))
    cv.fill(Inter(RRect(1, 1, w - 1, 38, 0), body), vgrad(0, 38, '#21557a', '#173f5f'))
    cv.fill(RRect(6, 37.6, w - 6, 38.6), hgrad(0, w, col(TEAL_L, 0.9), col(SKY, 0.2)))
    cv.fill(Outline(RRect(1.5, 1.5, w - 1.5, h - 1.5, 5.5), 1.0), col(TEAL, 0.75))
    cv.fill(Inter(RRect(2, 2, w - 2, 12, 4), body), vgrad(2, 12, (1, 1, 1, 0.12), (1, 1, 1, 0.0)))
    return cv


TV_BOX_HEIGHT = 70
TV_HOST_RECT = (8, 41, 86, 23)
TV_INFO_RECT = (99, 41, 50, 23)

BUTTONS = {
    'host': (TEAL_L, TEAL_D),
    'join': ('#7fdcff', SKY_D),
    'busy': (GOLD, AMBER_D),
    'info': ('#7f95b3', SLATE_D),
    'disabled': ('#3f5266', '#2a3846'),
}


def arrow(up):
    cv = Canvas(9, 6, 4)
    pts = [(0.8, 5.0), (4.5, 1.0), (8.2, 5.0)] if up else [(0.8, 1.0), (4.5, 5.0), (8.2, 1.0)]
    cv.fill(Poly(pts), TEAL_L)
    return cv


def check_mark(kind, colour):
    """The picture inside a check box indicator: a tick, or a dash for a partial state."""
    cv = Canvas(10, 10, 4)
    if kind == 'tick':
        cv.fill(Lines([[(1.6, 5.2), (4.0, 7.6), (8.4, 2.4)]], 1.9), colour)
    else:
        cv.fill(Lines([[(2.2, 5.0), (7.8, 5.0)]], 1.9), colour)
    return cv


def radio_dot(colour):
    """The dot inside a chosen radio button's ring."""
    cv = Canvas(10, 10, 4)
    cv.fill(Circle(5.0, 5.0, 2.8), colour)
    return cv


def tv_button(top, bot, state):
    cv = Canvas(40, 24, 4)
    if state == 'hover':
        top, bot = mix(top, WHITE, 0.25), mix(bot, WHITE, 0.15)
    elif state == 'pressed':
        top, bot = mix(bot, '#000000', 0.1), mix(top, '#000000', 0.05)
    b = RRect(0.5, 0.5, 39.5, 23.5, 5)
    cv.fill(b, vgrad(0, 24, top, bot))
    cv.fill(Inter(RRect(1.5, 1.5, 38.5, 11, 4), b), vgrad(1, 11, (1, 1, 1, 0.35 if state != 'pressed' else 0.1),
                                                          (1, 1, 1, 0.05)))
    cv.fill(Outline(RRect(0.8, 0.8, 39.2, 23.2, 4.7), 1.0), (0.0, 0.05, 0.1, 0.55))
    return cv


def preview_frame(cv, w, h, title_colour):
    cv.paint_all(lambda x, y: col(NAVY1))
    cv.fill(RRect(0, 0, w, 12), vgrad(0, 12, NAVY4, NAVY3))
    for i, c in enumerate((TEAL_L, SKY, GOLD, CORAL)):
        cv.fill(Circle(7 + i * 9, 6, 2.6), c)
    cv.fill(RRect(0, 12, w, 13), title_colour)
    # player list on the right
    cv.fill(RRect(w - 40, 16, w - 3, h - 3, 2), NAVY2)
    for i in range(9):
        y = 20 + i * 10
        if i in (0, 5):
            cv.fill(RRect(w - 39, y - 1.5, w - 4, y + 5.5), hgrad(w - 39, w, '#1f8a9a', NAVY3))
        else:
            cv.fill(Circle(w - 35, y + 2, 1.6), (LIME, LIME, GOLD, LIME, CORAL, SKY, LIME, GOLD, LIME)[i])
            cv.fill(RRect(w - 31, y + 0.8, w - 31 + 12 + (i * 7) % 13, y + 3.2, 1), col(INK, 0.8))


def preview_table():
    w, h = 161, 121
    cv = Canvas(w, h, 3)
    preview_frame(cv, w, h, TEAL)
    for i in range(9):
        x0 = 4 + (i % 3) * 38.5
        y0 = 17 + (i // 3) * 34
        box = RRect(x0, y0, x0 + 36, y0 + 31, 2.5)
        cv.fill(box, vgrad(y0, y0 + 31, NAVY3, NAVY1))
        cv.fill(Inter(RRect(x0, y0, x0 + 36, y0 + 16), box), vgrad(y0, y0 + 16, '#21557a', '#173f5f'))
        cv.fill(Outline(box, 0.6), col(TEAL, 0.8))
        cv.fill(RRect(x0 + 3, y0 + 3, x0 + 12, y0 + 5.5, 1), GOLD)
        cv.fill(RRect(x0 + 3, y0 + 9, x0 + 14 + (i * 5) % 14, y0 + 11.5, 1), col(WHITE, 0.85))
        state = ('host', 'join', 'busy', 'join', 'host', 'busy', 'join', 'host', 'host')[i]
        a, b = BUTTONS[state]
        cv.fill(RRect(x0 + 3, y0 + 19, x0 + 22, y0 + 28, 2), vgrad(y0 + 19, y0 + 28, a, b))
        cv.fill(RRect(x0 + 24, y0 + 19, x0 + 33, y0 + 28, 2), vgrad(y0 + 19, y0 + 28, *BUTTONS['info']))
    return cv


def preview_list():
    w, h = 161, 121
    cv = Canvas(w, h, 3)
    preview_frame(cv, w, h, SKY)
    x1 = w - 44
    cv.fill(RRect(3, 16, x1, 25), vgrad(16, 25, NAVY4, NAVY3))
    for x in (12, 60, 80, 100):
        cv.fill(RRect(x - 0.4, 17, x + 0.4, 24), col(INK, 0.3))
    for i in range(10):
        y = 26 + i * 9
        cv.fill(RRect(3, y, x1, y + 9), NAVY2 if i % 2 else '#0e2438')
        if i == 3:
            cv.fill(RRect(3, y, x1, y + 9), col(TEAL, 0.55))
        cv.fill(RRect(5, y + 3, 10, y + 5.6, 1), col(GOLD, 0.9))
        if i % 3 != 2:
            cv.fill(RRect(14, y + 3, 22 + (i * 11) % 30, y + 5.6, 1), col(WHITE, 0.85))
            cv.fill(RRect(63, y + 3, 74, y + 5.6, 1), col(TEAL_L, 0.9))
            a, b = BUTTONS[('join', 'busy', 'join', 'join', 'busy', 'join', 'join', 'busy', 'join', 'join')[i]]
            cv.fill(RRect(82, y + 1.5, 97, y + 7.5, 1.5), vgrad(y, y + 9, a, b))
            if i % 2 == 0:
                cv.fill(Circle(104, y + 4.5, 2.2), GOLD)
            if i % 4 == 1:
                cv.fill(Poly(star_pts(111, y + 4.7, 2.6, 1.1)), AMBER)
        else:
            cv.fill(RRect(82, y + 1.5, 97, y + 7.5, 1.5), vgrad(y, y + 9, *BUTTONS['host']))
    return cv


# --------------------------------------------------------------------------
# Sounds: short synthesised tones, 22050 Hz, 16-bit mono.

RATE = 22050


def bell(freq, t, decay=3.5):
    """A soft bell partial mix at time t after the strike."""
    if t < 0:
        return 0.0
    attack = min(1.0, t / 0.004)
    env = attack * math.exp(-decay * t)
    return env * (math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * freq * 2.0 * t) * math.exp(-4 * t)
                  + 0.12 * math.sin(2 * math.pi * freq * 3.01 * t) * math.exp(-7 * t))


def render(length, voices, gain=0.45):
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(fn(t) for fn in voices)
        # fade the very end so the sample never clicks
        tail = min(1.0, (length - t) / 0.02)
        out.append(v * gain * tail)
    return out


def sound_im():
    # two-note ding, down a major third
    return render(0.75, [lambda t: bell(1318.5, t, 6.0), lambda t: bell(1046.5, t - 0.13, 4.5)], 0.4)


def sound_game():
    # rising chime: C E G C
    notes = [523.25, 659.25, 783.99, 1046.5]
    return render(1.2, [(lambda f, d: (lambda t: bell(f, t - d, 3.2)))(f, i * 0.09) for i, f in enumerate(notes)], 0.3)


def sound_online():
    # rising blip with a small answer
    def blip(t):
        if t < 0 or t > 0.14:
            return 0.0
        f0, f1 = 620.0, 1240.0
        phase = 2 * math.pi * (f0 * t + (f1 - f0) * t * t / (2 * 0.14))
        env = min(1.0, t / 0.005) * (1.0 - t / 0.14) ** 0.6
        return env * math.sin(phase)
    return render(0.45, [blip, lambda t: bell(1567.98, t - 0.16, 9.0) * 0.7], 0.45)


def taunt(kind):
    if kind == 'fanfare':
        notes = [(392.0, 0.0), (523.25, 0.12), (659.25, 0.24), (783.99, 0.36), (1046.5, 0.52)]
        return render(1.1, [(lambda f, d: (lambda t: bell(f, t - d, 3.0)))(f, d) for f, d in notes], 0.28)
    if kind == 'sad':
        def wah(t):
            if t > 1.2:
                return 0.0
            step = min(3, int(t / 0.3))
            f = [392.0, 369.99, 349.23, 329.63][step] * (1 + 0.01 * math.sin(2 * math.pi * 6 * t) * (step == 3))
            local = t - step * 0.3
            env = min(1.0, local / 0.03) * (math.exp(-1.5 * local) if step < 3 else math.exp(-1.2 * local))
            return env * (0.7 * math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 2 * f * t))
        return render(1.3, [wah], 0.4)
    if kind == 'knock':
        import random
        rnd = random.Random(7)
        noise = [rnd.uniform(-1, 1) for _ in range(int(0.06 * RATE))]

        def hit(t, at):
            i = int((t - at) * RATE)
            if i < 0 or i >= len(noise):
                return 0.0
            return noise[i] * math.exp(-60 * (t - at)) + math.sin(2 * math.pi * 140 * (t - at)) * math.exp(-30 * (t - at))
        return render(0.7, [lambda t: hit(t, 0.0), lambda t: hit(t, 0.15), lambda t: bell(880, t - 0.3, 6.0)], 0.4)
    if kind == 'ding':
        return render(0.6, [lambda t: bell(1760, t, 7.0)], 0.35)
    raise ValueError(kind)


# --------------------------------------------------------------------------
# Style sheets.  The program reads selector/property values with its own
# parser: a declaration is found only after a blank or line break and its
# value may hold no blanks; so every looked-up value stands alone on its line.

STYLE = r"""/* Vivid: dark blue and teal, bright accents. Kavoria skin style sheet. */

/* ---- values the program looks up ---- */

QLabel {
    color: #cfe8ef;
}

QTreeWidget {
    background-color: #0e2233;
    alternate-background-color: #112a3e;
    color: #dbeaf0;
    border: 1px solid #1f4e6b;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
}

ChatMessages {
    normal-text-color: #dbeaf0;
    admin-text-color: #ff5d73;
    mod-text-color: #ffb703;
    goldmember-text-color: #ffd166;
    clan-text-color: #8be04e;
    sys-text-color: #4cc9f0;
    launch-text-color: #ff9f1c;
    link-color: #2ee6cf;
}

PlayerList {
    top-level-color: #ffffff;
    admin-color: #ff5d73;
    mod-color: #ffb703;
    looking-color: #8be04e;
    waiting-color: #4cc9f0;
    playing-color: #8a9bb0;
}

PlayerToolTip {
    name-color: #ffffff;
    status-color: #9fd8e0;
    clan-color: #8be04e;
    rating-color: #ffd166;
}

TableView2 {
    host-button-geometry: %(host)s;
    info-button-geometry: %(info)s;
    box-height: %(height)d;
}

/* ---- the application's look ---- */

QMainWindow, QDialog {
    background-color: #0b1d2e;
}

QWidget {
    color: #dbeaf0;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
}

QDialog#CardGame {
    background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.8, fx:0.5, fy:0.45, stop:0 #137a6e, stop:1 #073b3c);
}

QMenuBar {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #173a5a, stop:1 #102a43);
    color: #dbeaf0;
    border-bottom: 1px solid #14b8a6;
}

QMenuBar::item {
    background: transparent;
    padding: 3px 8px;
}

QMenuBar::item:selected {
    background-color: #14b8a6;
    color: #04121d;
}

QMenu {
    background-color: #102a43;
    color: #dbeaf0;
    border: 1px solid #14b8a6;
}

QMenu::item {
    padding: 4px 22px 4px 22px;
}

QMenu::item:selected {
    background-color: #14b8a6;
    color: #04121d;
}

QMenu::item:disabled {
    color: #5b6f8c;
}

QMenu::separator {
    height: 1px;
    background: #1f4e6b;
    margin: 3px 6px;
}

QToolBar {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #173a5a, stop:1 #0e2233);
    border: none;
    border-bottom: 1px solid #1f4e6b;
    spacing: 4px;
    padding: 2px;
}

QToolBar::separator {
    width: 1px;
    background: #1f4e6b;
    margin: 4px 3px;
}

QToolButton {
    color: #dbeaf0;
    background: transparent;
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 3px;
}

QToolButton:hover {
    background-color: #1f4e6b;
    border: 1px solid #14b8a6;
}

QToolButton:pressed {
    background-color: #0e8f7e;
}

QToolButton:focus {
    border: 1px solid #ffffff;
}

QStatusBar {
    background-color: #07131f;
    color: #8a9bb0;
}

QPushButton {
    color: #ffffff;
    font-weight: bold;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1fc8b4, stop:1 #0e8f7e);
    border: 1px solid #0a5f55;
    border-radius: 4px;
    padding: 2px 10px;
}

QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4eeedb, stop:1 #14b8a6);
}

QPushButton:pressed {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0e8f7e, stop:1 #0b6f62);
}

QPushButton:disabled {
    color: #7d8fa3;
    background-color: #24384c;
    border: 1px solid #1a2a3a;
}

QPushButton:default {
    border: 1px solid #ffd166;
}

/* Where the keys go shows plainly, in one sign for every kind of widget: a white ring
   (here in place of the default button's gold one, as the focused button is the one
   Return presses). */
QPushButton:focus {
    border: 2px solid #ffffff;
    padding: 1px 9px;
}

/* The launch status dialog's one button has a width of its own (91 pixels at the least).
   It has the focus most of its life: its ring is as wide in every state, so the focus
   takes nothing of its text's room. */
QPushButton#qpbResumeLobby {
    font-weight: normal;
    border-width: 2px;
    padding: 1px 0px;
}

/* The game room's buttons have fixed widths of their own: "Launch Again" in 90 pixels,
   "Send" and "Exit" in 40; a text that needs more widens its button. */
QDialog#GameRoom QPushButton {
    padding: 2px 1px;
}

QDialog#GameRoom QPushButton:focus {
    padding: 1px 0px;
}

QTableWidget QPushButton {
    padding: 0px 4px;
    min-height: 0px;
    border-radius: 3px;
}

QDialog#CardGame QPushButton {
    color: #3a2500;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffd166, stop:1 #e08a00);
    border: 1px solid #7a4a00;
}

QDialog#CardGame QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffe29a, stop:1 #ffb703);
}

QDialog#CardGame QPushButton#cardButton, QDialog#CardGame QPushButton#cardButton:hover, QDialog#CardGame QPushButton#cardButton:pressed {
    background: transparent;
    border-radius: 0px;
    padding: 0px;
}

QLineEdit, QSpinBox, QComboBox, QFontComboBox {
    background-color: #07131f;
    color: #ffffff;
    border: 1px solid #1f4e6b;
    border-radius: 3px;
    padding: 2px 4px;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
}

QLineEdit:focus, QSpinBox:focus, QComboBox:focus, QFontComboBox:focus {
    border: 1px solid #ffffff;
}

QSpinBox {
    padding-right: 18px;
}

QSpinBox::up-button, QSpinBox::down-button {
    subcontrol-origin: border;
    width: 16px;
    background-color: #173a5a;
    border-left: 1px solid #1f4e6b;
}

QSpinBox::up-button:hover, QSpinBox::down-button:hover {
    background-color: #1f4e6b;
}

QSpinBox::up-button {
    subcontrol-position: top right;
    border-top-right-radius: 3px;
}

QSpinBox::down-button {
    subcontrol-position: bottom right;
    border-bottom-right-radius: 3px;
}

QSpinBox::up-arrow {
    image: url($Template/arrow-up.png);
    width: 9px;
    height: 6px;
}

QSpinBox::down-arrow {
    image: url($Template/arrow-down.png);
    width: 9px;
    height: 6px;
}

QComboBox QAbstractItemView {
    background-color: #102a43;
    color: #dbeaf0;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
    border: 1px solid #14b8a6;
}

QTextBrowser, QTextEdit {
    background-color: #08182a;
    color: #dbeaf0;
    border: 1px solid #1f4e6b;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
}

QTableWidget, QTableView, QListWidget {
    background-color: #0e2233;
    alternate-background-color: #112a3e;
    color: #dbeaf0;
    gridline-color: #1f4e6b;
    border: 1px solid #1f4e6b;
    selection-background-color: #14b8a6;
    selection-color: #04121d;
}

QTreeView:focus, QListView:focus, QTableView:focus, QTextBrowser:focus, QTextEdit:focus {
    border: 1px solid #ffffff;
}

QHeaderView {
    background-color: #173a5a;
}

QTableCornerButton::section {
    background-color: #173a5a;
    border: none;
}

/* Headers read whole at the narrow column widths the windows give them ("Population" in 70 pixels). */
QHeaderView::section {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1f4e6b, stop:1 #173a5a);
    color: #ffffff;
    font-size: 8pt;
    border: none;
    border-right: 1px solid #0b1d2e;
    border-bottom: 1px solid #14b8a6;
    padding: 3px 3px;
}

QTabWidget::pane {
    border: 1px solid #1f4e6b;
    top: -1px;
}

QTabBar::tab {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #173a5a, stop:1 #102a43);
    color: #9fb4c6;
    border: 1px solid #1f4e6b;
    border-bottom: none;
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    padding: 4px 4px;
    margin-right: 1px;
}

QTabBar::tab:selected {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1fc8b4, stop:1 #0e8f7e);
    color: #ffffff;
    border: 1px solid #14b8a6;
}

QTabBar::tab:hover {
    color: #ffffff;
}

/* The tab bar's current tab while the bar has the keys. */
QTabBar::tab:focus {
    border: 1px solid #ffffff;
    border-bottom: none;
}

/* After :hover, so a disabled tab stays dim under the mouse: it can't be chosen and
   must not look as if it could. */
QTabBar::tab:disabled {
    background-color: #0a1826;
    color: #4a5d73;
    border: 1px solid #16324a;
    border-bottom: none;
}

/* The title sits in the margin over the frame; the contents begin under it at any font. */
QGroupBox {
    border: 1px solid #1f4e6b;
    border-radius: 5px;
    margin-top: 0.5em;
    padding-top: 0.5em;
    color: #2ee6cf;
    font-weight: bold;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
}

/* Room for the focus ring, so the text stays where it is when it shows. */
QCheckBox {
    color: #dbeaf0;
    spacing: 6px;
    border: 1px solid transparent;
}

QCheckBox:focus {
    border: 1px solid #ffffff;
}

/* Small enough for a row of the lobby list; every state reads at a glance. Off is
   hollow: a dark square on a light ground (the launcher's selected row) reads ticked. */
QCheckBox::indicator {
    width: 10px;
    height: 10px;
    border: 1px solid #c4d3e0;
    border-radius: 2px;
    background-color: transparent;
}

QCheckBox::indicator:hover {
    border-color: #2ee6cf;
}

QCheckBox::indicator:checked {
    background-color: #14b8a6;
    border-color: #2ee6cf;
    image: url($Template/check.png);
}

QCheckBox::indicator:indeterminate {
    background-color: #1f4e6b;
    border-color: #2ee6cf;
    image: url($Template/check-partial.png);
}

QCheckBox::indicator:disabled {
    border-color: #3d4f69;
}

QCheckBox::indicator:checked:disabled {
    background-color: #3d4f69;
    image: url($Template/check-disabled.png);
}

QCheckBox:disabled {
    color: #5b6f8c;
}

QRadioButton {
    color: #dbeaf0;
    spacing: 6px;
    border: 1px solid transparent;
}

QRadioButton:focus {
    border: 1px solid #ffffff;
}

/* A ring that fills with a dot when chosen, in the check boxes' colours. */
QRadioButton::indicator {
    width: 10px;
    height: 10px;
    border: 1px solid #5b8fb0;
    border-radius: 6px;
    background-color: #07131f;
}

QRadioButton::indicator:hover {
    border-color: #2ee6cf;
}

QRadioButton::indicator:checked {
    background-color: #14b8a6;
    border-color: #2ee6cf;
    image: url($Template/radio.png);
}

QRadioButton::indicator:disabled {
    border-color: #3d4f69;
    background-color: #102a43;
}

QRadioButton::indicator:checked:disabled {
    background-color: #3d4f69;
    image: url($Template/radio-disabled.png);
}

QRadioButton:disabled {
    color: #5b6f8c;
}

/* No rule for the groove: the platform draws it with the tick marks the sliders ask for
   (a skinned groove draws none). */
QSlider::sub-page:horizontal {
    background: #14b8a6;
    border-radius: 2px;
}

QSlider {
    border: 1px solid transparent;
}

QSlider:focus {
    border: 1px solid #ffffff;
}

QSlider::handle:horizontal {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #9fd8e0);
    border: 1px solid #0e8f7e;
    width: 12px;
    margin: -5px 0;
    border-radius: 6px;
}

QScrollBar:vertical {
    background: #07131f;
    width: 12px;
    margin: 0;
}

QScrollBar::handle:vertical {
    background: #1f4e6b;
    min-height: 24px;
    border-radius: 4px;
    margin: 2px;
}

QScrollBar::handle:vertical:hover {
    background: #14b8a6;
}

QScrollBar:horizontal {
    background: #07131f;
    height: 12px;
    margin: 0;
}

QScrollBar::handle:horizontal {
    background: #1f4e6b;
    min-width: 24px;
    border-radius: 4px;
    margin: 2px;
}

QScrollBar::handle:horizontal:hover {
    background: #14b8a6;
}

QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
}

QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}

QSplitter::handle {
    background-color: #1f4e6b;
}

QToolTip {
    background-color: #0d2235;
    color: #dbeaf0;
    border: 1px solid #14b8a6;
    padding: 2px;
}

QTipLabel2 {
    background-color: #0d2235;
    border: 1px solid #14b8a6;
}

/* Where the desktop shows no notices, Qt draws tray balloons itself, in the desktop's
   tool tip colours: the rules for the program's own labels and buttons stay out. (The
   program looks values up by a rule's last word: "*" is none of its own.) */
QBalloonTip * {
    color: palette(tooltip-text);
}

QBalloonTip QPushButton {
    background: transparent;
    border: none;
    padding: 0px;
}

/* ---- named widgets ---- */

QLabel#LOGO {
    background-color: #07131f;
    border: 1px solid #1f4e6b;
}

QLabel#PlayerContextMenuLabel {
    background-color: #173a5a;
    color: #2ee6cf;
    border: 2px solid #14b8a6;
    padding: 2px;
}

QLabel#GameInfoBorder {
    background-color: #0b1d2e;
    border: 2px solid #14b8a6;
    border-radius: 4px;
}

QLabel#GameInfoGameInfoDesc {
    color: #dbeaf0;
}

QLabel#lblTitle {
    color: #ffd166;
    font-weight: bold;
}

QScrollArea#TableView {
    background-color: #081624;
    border: 1px solid #1f4e6b;
}

QScrollArea#TableView:focus {
    border: 1px solid #ffffff;
}

QWidget#TestTableView {
    background-color: #081624;
}

QWidget#gameTable {
    border-image: url($Template/tvbox.png) 0 8 0 8 stretch stretch;
    border-width: 0px 8px 0px 8px;
}

QLabel#qlTVGameNum {
    color: #ffd166;
}

QLabel#qlTVPlayerNum {
    color: #2ee6cf;
}

QLabel#qlTVGameTitle {
    color: #ffffff;
}

QLabel#qlTVIcons {
    background: transparent;
}
"""


def button_sheet(kind):
    """The table view's host/join/playing sheet: applied to both buttons of a
    box, and parsed for the "text" group. A minimum height of nothing: a button
    would otherwise keep the height its text asks for, taller than the skin's
    rectangle for it (its 14 pixels and these borders)."""
    host = {'host': 'host', 'join': 'join', 'playing': 'busy'}[kind]
    rules = []
    for cls, img in (('XHost', host), ('XInfo', 'info')):
        rules.append("""%(cls)s {
    color: #ffffff;
    font-weight: bold;
    border-image: url($Template/tvbtn-%(img)s.png) 5 5 5 5 stretch stretch;
    border-width: 5px;
    padding: 0px;
    min-height: 0px;
}

%(cls)s:hover {
    border-image: url($Template/tvbtn-%(img)s-hover.png) 5 5 5 5 stretch stretch;
}

%(cls)s:pressed {
    border-image: url($Template/tvbtn-%(img)s-pressed.png) 5 5 5 5 stretch stretch;
}

%(cls)s:disabled {
    color: #7d8fa3;
    border-image: url($Template/tvbtn-disabled.png) 5 5 5 5 stretch stretch;
}
""" % {'cls': cls, 'img': img})
    head = "/* Vivid: table view buttons, %s state. */\n\n" % kind
    text = """text {
    hide-host-text: 0;
    hide-info-text: 0;
}
"""
    return head + "\n".join(rules) + "\n" + text


# --------------------------------------------------------------------------
# Text resources

WORDS = ['fuck', 'fucking', 'motherfucker', 'fck', 'fuk', 'shit', 'bullshit', 'sh1t', 'bitch', 'b1tch',
         'bastard', 'asshole', 'dumbass', 'jackass', 'bollocks', 'wanker', 'dickhead', 'douchebag',
         'piss', 'goddamn', 'damn', 'slut', 'whore', 'twat']

MACROS = {
    'Greeting.txt': "Hi %nick%, welcome to the lobby!\nHave fun and good luck.\n",
    'Good Game.txt': "Good game, %nick%!\n",
    'Rules.txt': ("%nick%, please keep the chat friendly:\n"
                  "1. No insults or spam.\n"
                  "2. No cheating or exploits.\n"
                  "3. Respect the hosts and the moderators.\n"),
    'Invites/Join my game.txt': "%nick%, come and join my game!\n",
    'Invites/Need one more.txt': "We need one more player, %nick%. Are you in?\n",
    'Help/Quick Help.txt': ("Need help, %nick%? Double-click a game to join it,\n"
                            "or use Quick Host to open your own.\n"),
}


# --------------------------------------------------------------------------

SKIN_ICONS = {}
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)


def build_icons():
    for kind in ('online', 'away', 'donotdisturb', 'offline'):
        SKIN_ICONS[kind + '.png'] = icon_presence(kind)
    SKIN_ICONS['imexpand.png'] = icon_expand(True)
    SKIN_ICONS['imhide.png'] = icon_expand(False)
    SKIN_ICONS['SmileyTest.png'] = smiley('dots', 'smile', (), 16)
    pings = [('gp', 4, '#5ee86a'), ('mgp', 4, '#39b54a'), ('dgp', 3, '#2f9e44'), ('yp', 3, '#ffd43b'),
             ('op', 2, '#ff922b'), ('rp', 1, '#ff4d4d'), ('drp', 1, '#a8162a')]
    for name, lit, c in pings:
        SKIN_ICONS[name + '.png'] = icon_ping(lit, c)
    for name, fn in (('lock', icon_lock), ('rated', icon_star), ('clanOnly', icon_clan), ('antiCheat', icon_anticheat)):
        SKIN_ICONS[name + '.png'] = fn(16)
        SKIN_ICONS[name + 'tv.png'] = fn(14)
    for kind in ('launcher', 'friends', 'settings', 'quickhost', 'quickjoin', 'gotogame', 'list', 'table',
                 'logout', 'exit', 'about', 'help'):
        SKIN_ICONS[kind + '.png'] = icon_toolbar(kind)


def main():
    global OUT
    here = os.path.dirname(os.path.abspath(__file__))
    OUT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), 'data')
    for sub in ('Template', 'Resources', 'Icons', 'hicolor'):
        shutil.rmtree(out(sub), ignore_errors=True)
    if os.path.exists(out('kavo.png')):
        os.remove(out('kavo.png'))

    skin = ('Template', 'Vivid')
    step = lambda msg: print(msg, flush=True)

    step('skin style sheets')
    write_text(out(*skin, '0xVexa.xsx'), STYLE % {
        'host': ','.join(str(v) for v in TV_HOST_RECT),
        'info': ','.join(str(v) for v in TV_INFO_RECT),
        'height': TV_BOX_HEIGHT})
    for kind in ('host', 'join', 'playing'):
        write_text(out(*skin, kind + '.xsx'), button_sheet(kind))

    step('skin pictures')
    splash().save(out(*skin, 'splash.png'))
    logo().save(out(*skin, 'LOGO.png'))
    blueline().save(out(*skin, 'blueline.png'))
    tv_box().save(out(*skin, 'tvbox.png'))
    arrow(True).save(out(*skin, 'arrow-up.png'))
    arrow(False).save(out(*skin, 'arrow-down.png'))
    check_mark('tick', NAVY0).save(out(*skin, 'check.png'))
    check_mark('dash', TEAL_L).save(out(*skin, 'check-partial.png'))
    check_mark('tick', '#9fb4c6').save(out(*skin, 'check-disabled.png'))
    radio_dot(NAVY0).save(out(*skin, 'radio.png'))
    radio_dot('#c4d3e0').save(out(*skin, 'radio-disabled.png'))
    for name, (a, b) in BUTTONS.items():
        if name == 'disabled':
            tv_button(a, b, 'normal').save(out(*skin, 'tvbtn-disabled.png'))
            continue
        for state in ('normal', 'hover', 'pressed'):
            suffix = '' if state == 'normal' else '-' + state
            tv_button(a, b, state).save(out(*skin, 'tvbtn-%s%s.png' % (name, suffix)))
    preview_table().save(out(*skin, 'tableview.png'))
    preview_list().save(out(*skin, 'listview.png'))

    step('sounds')
    write_wav(out(*skin, 'soundim.wav'), sound_im())
    write_wav(out(*skin, 'soundgame.wav'), sound_game())
    write_wav(out(*skin, 'soundonline.wav'), sound_online())

    step('icons')
    build_icons()
    for name, cv in sorted(SKIN_ICONS.items()):
        cv.save(out(*skin, 'Icons', name))
    kavo = icon_kavo(64)
    kavo.save(out('kavo.png'))
    # the program-level icon folder: the program icon, presence and rank badges
    kavo.save(out('Icons', 'kavo.png'))
    icon_kavo(32).save(out('Icons', 'kavo32.png'))
    for name in ('online.png', 'away.png', 'donotdisturb.png', 'offline.png', 'SmileyTest.png'):
        shutil.copyfile(out(*skin, 'Icons', name), out('Icons', name))
    for kind in ('admin', 'moderator', 'plusmoderator', 'player', 'gold'):
        icon_rank(kind).save(out('Icons', 'rank-%s.png' % kind))

    step('desktop icons')
    # The installed program's icon in the sizes desktops ask for; the large ones need
    # less oversampling to stay smooth, and take seconds instead of a minute.
    for size in HICOLOR_SIZES:
        px = '%dx%d' % (size, size)
        icon_kavo(size, 4 if size <= 64 else 2).save(out('hicolor', px, 'apps', 'kavoria.png'))

    step('smileys')
    codes = [c for c, *_ in SMILEYS]
    for a in codes:
        for b in codes:
            # A code inside another one would hide the longer code's picture.
            assert a == b or a not in b, (a, b)
    lines = []
    for code, fname, eye, mth, extras in SMILEYS:
        smiley(eye, mth, extras).save(out('Resources', 'smileys', fname))
        lines.append('%s~%s' % (code, fname))
    write_text(out('Resources', 'smileys', 'mapping.ini'), '\n'.join(lines) + '\n')

    step('word list and macros')
    write_text(out('Resources', 'WordList', 'wordlist.txt'), '\n'.join(WORDS) + '\n')
    for name, text in MACROS.items():
        write_text(out('Resources', 'Macros', *name.split('/')), text)

    step('flags')
    for code in FLAGS:
        flag(code).save(out('Resources', 'Flags', code + '.png'))

    step('cards')
    build_cards()

    step('taunts')
    for folder, kinds in (('euchre', ('fanfare', 'sad', 'knock', 'ding')), ('sg1', ('fanfare', 'sad')),
                          ('sg2', ('fanfare', 'knock'))):
        for i, kind in enumerate(kinds, 1):
            write_wav(out('Resources', 'Taunts', folder, '%d.wav' % i), taunt(kind))
    step('done')


if __name__ == '__main__':
    main()
