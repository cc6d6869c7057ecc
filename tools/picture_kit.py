"""Shared drawing helpers for the picture generator: palette, neon strokes, orbs, saving."""

import math
import os

import cairo
import numpy as np

# Bullet colour index -> neon rim colour. Index order is fixed by the game's colour numbers.
PALETTE = [
    (1.00, 0.19, 0.25),  # 0 red
    (1.00, 0.55, 0.12),  # 1 orange
    (1.00, 0.90, 0.16),  # 2 yellow
    (0.25, 1.00, 0.38),  # 3 green
    (0.12, 0.90, 1.00),  # 4 cyan
    (0.22, 0.40, 1.00),  # 5 blue
    (0.70, 0.28, 1.00),  # 6 purple
    (1.00, 0.45, 0.82),  # 7 pink
]

CYAN = (0.20, 0.92, 1.00)
MAGENTA = (1.00, 0.22, 0.80)
VIOLET = (0.55, 0.30, 1.00)
WHITE = (1.0, 1.0, 1.0)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def whiten(rgb, t):
    return mix(rgb, WHITE, t)


def hue_rgb(h):
    """Fully saturated colour for hue h in turns (0..1)."""
    h = (h % 1.0) * 6.0
    x = 1.0 - abs(h % 2.0 - 1.0)
    return [(1, x, 0), (x, 1, 0), (0, 1, x), (0, x, 1), (x, 0, 1), (1, 0, x)][int(h) % 6]


def new_canvas(w, h, opaque=False):
    fmt = cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32
    surface = cairo.ImageSurface(fmt, w, h)
    return surface, cairo.Context(surface)


def neon_stroke(ctx, rgb, width, glow, alpha=1.0, core=0.55, layers=6):
    """Strokes the current path as a soft halo `glow` px wider than a bright `width` px line
    with a whitened core. Consumes the path."""
    path = ctx.copy_path()
    ctx.new_path()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for k in range(layers, 0, -1):
        ctx.append_path(path)
        ctx.set_line_width(width + glow * k / layers)
        ctx.set_source_rgba(*rgb, alpha * 0.16)
        ctx.stroke()
    ctx.append_path(path)
    ctx.set_line_width(width)
    ctx.set_source_rgba(*rgb, alpha)
    ctx.stroke()
    if core > 0:
        ctx.append_path(path)
        ctx.set_line_width(max(width * 0.4, 0.6))
        ctx.set_source_rgba(*whiten(rgb, core), alpha)
        ctx.stroke()


def orb(ctx, cx, cy, radius, rgb, core=0.4, rim=0.72, alpha=1.0):
    """Glowing orb of total radius `radius`: white-hot centre out to `core`, coloured rim
    peaking at `rim`, then a soft halo fading to nothing at the edge (fractions of radius)."""
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, radius)
    g.add_color_stop_rgba(0.0, 1, 1, 1, alpha)
    g.add_color_stop_rgba(core, *whiten(rgb, 0.85), alpha)
    g.add_color_stop_rgba((core + rim) / 2, *whiten(rgb, 0.35), alpha)
    g.add_color_stop_rgba(rim, *rgb, alpha)
    g.add_color_stop_rgba(rim + (1 - rim) * 0.35, *rgb, alpha * 0.45)
    g.add_color_stop_rgba(rim + (1 - rim) * 0.7, *rgb, alpha * 0.12)
    g.add_color_stop_rgba(1.0, *rgb, 0)
    ctx.set_source(g)
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    ctx.fill()


def halo(ctx, cx, cy, radius, rgb, alpha):
    """Soft round glow, brightest at the centre."""
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, radius)
    g.add_color_stop_rgba(0.0, *rgb, alpha)
    g.add_color_stop_rgba(0.4, *rgb, alpha * 0.45)
    g.add_color_stop_rgba(1.0, *rgb, 0)
    ctx.set_source(g)
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    ctx.fill()


def polygon_path(ctx, cx, cy, points):
    ctx.new_path()
    for x, y in points:
        ctx.line_to(cx + x, cy + y)
    ctx.close_path()


def star_points(tips, outer, inner, turn=0.0, sx=1.0, sy=1.0):
    """Vertices of a star with `tips` points, the first one straight up (before `turn`)."""
    pts = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + turn + math.pi * i / tips
        pts.append((math.cos(a) * r * sx, math.sin(a) * r * sy))
    return pts


def rounded_rect_path(ctx, x, y, w, h, r):
    ctx.new_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def surface_from_rgba(rgb, alpha):
    """Cairo surface from float arrays rgb (h,w,3) and alpha (h,w) in 0..1 (straight alpha)."""
    h, w = alpha.shape
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    pixels = np.ndarray((h, surface.get_stride() // 4, 4), np.uint8, surface.get_data())
    premultiplied = np.clip(rgb * alpha[..., None], 0, 1)
    pixels[:, :w, 0:3] = np.rint(premultiplied[..., ::-1] * 255).astype(np.uint8)  # BGRA in memory
    pixels[:, :w, 3] = np.rint(np.clip(alpha, 0, 1) * 255).astype(np.uint8)
    surface.mark_dirty()
    return surface


def save(surface, outdir, relpath):
    path = os.path.join(outdir, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surface.flush()
    surface.write_to_png(path)
