#!/usr/bin/python3
"""Draws every picture under dat/image/. Usage: generate_pictures.py [OUTDIR] (default: repo root).

Output is deterministic: the only randomness (title starfield) uses a fixed seed."""

import math
import os
import random
import sys

import cairo
import numpy as np
from PIL import Image

from bullet_pictures import BULLET_TYPES, write_bullets
from picture_kit import (CYAN, MAGENTA, VIOLET, halo, hue_rgb, mix, neon_stroke, new_canvas,
                         orb, polygon_path, save, star_points, surface_from_rgba, whiten)
from player_pictures import FRAME_H, FRAME_W, player_frames, write_player

TITLE_W, TITLE_H = 1280, 960
HUB_X, HUB_Y = 640, 560  # centre of the title's rings
HP_RING_RADIUS = 135


def title_backdrop(ctx):
    sky = cairo.LinearGradient(0, 0, 0, TITLE_H)
    sky.add_color_stop_rgb(0.0, 0.015, 0.01, 0.04)
    sky.add_color_stop_rgb(0.5, 0.05, 0.02, 0.10)
    sky.add_color_stop_rgb(1.0, 0.01, 0.01, 0.03)
    ctx.set_source(sky)
    ctx.paint()
    for x, y, r, rgb, alpha in ((360, 330, 520, MAGENTA, 0.16), (950, 640, 540, CYAN, 0.10),
                                (HUB_X, HUB_Y, 380, VIOLET, 0.18)):
        halo(ctx, x, y, r, rgb, alpha)
    rng = random.Random(20240601)
    for _ in range(320):
        x, y = rng.uniform(0, TITLE_W), rng.uniform(0, 880)
        if x < 230 and y < 60:  # the frame-rate readout lives there
            continue
        r, alpha = rng.uniform(0.5, 1.5), rng.uniform(0.25, 0.9)
        halo(ctx, x, y, r * 3, whiten(rng.choice((CYAN, MAGENTA, VIOLET)), 0.6), alpha * 0.5)
        ctx.arc(x, y, r * 0.6, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.fill()


def bar_level(t):
    """A made-up but music-like spectrum: t in 0..1 across the band."""
    return 0.25 + 0.75 * abs(math.sin(t * 9.1) * math.cos(t * 3.7 + 0.4)) * (1.15 - 0.6 * t)


def title_rings(ctx):
    for r, rgb, alpha, width in ((150, CYAN, 0.9, 2.5), (248, MAGENTA, 0.45, 1.5),
                                 (262, VIOLET, 0.35, 1.0), (310, CYAN, 0.25, 1.0)):
        ctx.arc(HUB_X, HUB_Y, r, 0, 2 * math.pi)
        neon_stroke(ctx, rgb, width, 10, alpha=alpha)
    for start, span in ((0.15, 0.9), (1.6, 0.5), (3.3, 1.1), (5.0, 0.7)):  # broken outer arcs
        ctx.arc(HUB_X, HUB_Y, 285, start, start + span)
        neon_stroke(ctx, MAGENTA, 3, 8, alpha=0.55)
    bars = 96
    for i in range(bars):  # circular spectrum, mirrored left/right
        t = abs((i + 0.5) / bars * 2 - 1)
        a = -math.pi / 2 + 2 * math.pi * (i + 0.5) / bars
        length = 12 + 70 * bar_level(1 - t)
        ca, sa = math.cos(a), math.sin(a)
        ctx.move_to(HUB_X + ca * 162, HUB_Y + sa * 162)
        ctx.line_to(HUB_X + ca * (162 + length), HUB_Y + sa * (162 + length))
        neon_stroke(ctx, mix(CYAN, MAGENTA, t), 4.5, 6, alpha=0.8, core=0.45, layers=3)
    orb(ctx, HUB_X, HUB_Y, 140, VIOLET, core=0.05, rim=0.5, alpha=0.35)


def title_floor_bars(ctx):
    """Equaliser row along the bottom, kept above the prompt band."""
    base, bars = 868, 48
    pitch = TITLE_W / bars
    for i in range(bars):
        t = abs((i + 0.5) / bars * 2 - 1)
        height = 8 + 60 * bar_level(t) * (1 - 0.5 * t)
        x = i * pitch + pitch * 0.2
        g = cairo.LinearGradient(0, base - height, 0, base)
        g.add_color_stop_rgba(0, *hue_rgb(0.5 + 0.4 * t), 0.55)
        g.add_color_stop_rgba(1, *hue_rgb(0.5 + 0.4 * t), 0.08)
        ctx.set_source(g)
        ctx.rectangle(x, base - height, pitch * 0.6, height)
        ctx.fill()
    ctx.move_to(0, base + 2)
    ctx.line_to(TITLE_W, base + 2)
    neon_stroke(ctx, VIOLET, 1, 4, alpha=0.5, layers=3)


def title_name(ctx):
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(150)
    name, tracking = "KESTRAVA", 14
    widths = [ctx.text_extents(ch).x_advance for ch in name]
    x = (TITLE_W - sum(widths) - tracking * (len(name) - 1)) / 2
    baseline = 305
    ctx.new_path()
    for ch, w in zip(name, widths):
        ctx.move_to(x, baseline)
        ctx.text_path(ch)
        x += w + tracking
    letters = ctx.copy_path()
    neon_stroke(ctx, MAGENTA, 3, 34, alpha=0.9, core=0.0, layers=8)
    ctx.append_path(letters)
    face = cairo.LinearGradient(0, baseline - 110, 0, baseline)
    face.add_color_stop_rgb(0.0, 1.0, 1.0, 1.0)
    face.add_color_stop_rgb(0.55, *whiten(CYAN, 0.5))
    face.add_color_stop_rgb(1.0, *CYAN)
    ctx.set_source(face)
    ctx.fill()
    ctx.append_path(letters)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(1.2)
    ctx.stroke()


def title_vignette(ctx):
    """Darkens the edges, the prompt band at the bottom and the frame-rate corner."""
    edge = cairo.RadialGradient(TITLE_W / 2, TITLE_H * 0.45, 300, TITLE_W / 2, TITLE_H * 0.45, 900)
    edge.add_color_stop_rgba(0, 0, 0, 0, 0)
    edge.add_color_stop_rgba(1, 0, 0, 0, 0.65)
    ctx.set_source(edge)
    ctx.paint()
    bottom = cairo.LinearGradient(0, 872, 0, 905)
    bottom.add_color_stop_rgba(0, 0, 0, 0, 0)
    bottom.add_color_stop_rgba(1, 0, 0, 0, 0.75)
    ctx.set_source(bottom)
    ctx.rectangle(0, 872, TITLE_W, TITLE_H - 872)
    ctx.fill()
    halo(ctx, 0, 0, 320, (0, 0, 0), 0.9)


def title():
    surface, ctx = new_canvas(TITLE_W, TITLE_H, opaque=True)
    title_backdrop(ctx)
    title_rings(ctx)
    title_floor_bars(ctx)
    title_vignette(ctx)
    title_name(ctx)
    return surface


def boss():
    """176x176: the game takes min(w,h)/2 = 88 as the hit radius, and the body fills it."""
    surface, ctx = new_canvas(176, 176)
    c = 88
    body = cairo.RadialGradient(c, c, 10, c, c, 84)
    body.add_color_stop_rgb(0, 0.10, 0.04, 0.20)
    body.add_color_stop_rgb(1, 0.05, 0.02, 0.10)
    ctx.arc(c, c, 84, 0, 2 * math.pi)
    ctx.set_source(body)
    ctx.fill()
    plates = 8
    for i in range(plates):  # armour plates around the rim
        a0 = 2 * math.pi * i / plates + 0.07
        a1 = 2 * math.pi * (i + 1) / plates - 0.07
        ctx.new_path()
        ctx.arc(c, c, 78, a0, a1)
        ctx.arc_negative(c, c, 60, a1 - 0.04, a0 + 0.04)
        ctx.close_path()
        ctx.set_source_rgb(0.16, 0.06, 0.28)
        ctx.fill_preserve()
        neon_stroke(ctx, VIOLET, 1.2, 2.5, alpha=0.9, core=0.4, layers=3)
        mid = (a0 + a1) / 2
        orb(ctx, c + math.cos(mid) * 69, c + math.sin(mid) * 69, 5, MAGENTA, core=0.35, rim=0.6)
    for i in range(24):  # gear teeth inside the plates
        a = 2 * math.pi * i / 24
        ctx.move_to(c + math.cos(a) * 49, c + math.sin(a) * 49)
        ctx.line_to(c + math.cos(a) * 55, c + math.sin(a) * 55)
        ctx.set_source_rgba(*CYAN, 0.7)
        ctx.set_line_width(2)
        ctx.stroke()
    ctx.arc(c, c, 56.5, 0, 2 * math.pi)
    neon_stroke(ctx, CYAN, 1.5, 3, core=0.5, layers=3)
    ctx.arc(c, c, 84.5, 0, 2 * math.pi)
    neon_stroke(ctx, MAGENTA, 2.2, 4, core=0.6, layers=4)
    orb(ctx, c, c, 44, CYAN, core=0.1, rim=0.62, alpha=0.9)  # the eye
    ctx.arc(c, c, 27, 0, 2 * math.pi)
    neon_stroke(ctx, CYAN, 1.4, 3, core=0.7, layers=3)
    ctx.arc(c, c, 24, 0, 2 * math.pi)
    ctx.set_source_rgb(0.04, 0.02, 0.10)
    ctx.fill()
    crystal = star_points(2, 21, 8.5)  # a tall rhombus: the pupil
    halo(ctx, c, c, 22, MAGENTA, 0.7)
    polygon_path(ctx, c, c, crystal)
    ctx.set_source_rgb(*whiten(MAGENTA, 0.3))
    ctx.fill_preserve()
    neon_stroke(ctx, MAGENTA, 1.2, 3, core=0.8, layers=3)
    polygon_path(ctx, c, c, [(x * 0.45, y * 0.45) for x, y in crystal])
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    return surface


def hp_ring():
    """Drawn at alpha 32/255 by the game, so it is bright and wide here."""
    surface, ctx = new_canvas(300, 300)
    ctx.arc(150, 150, HP_RING_RADIUS, 0, 2 * math.pi)
    neon_stroke(ctx, CYAN, 6, 12, core=0.7, layers=6)
    return surface


# About a dozen dots overlap at any point of the gauge under additive blending; this peak keeps
# their sum short of white.
HP_DOT_PEAK_ALPHA = 0.13


def hp_dot():
    """12x24 gauge dot. Its top faces the boss, so the gauge is cyan inside, magenta outside."""
    h, w = 24, 12
    y, x = np.mgrid[0:h, 0:w] + 0.5
    u, v = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
    d2 = u * u + v * v
    falloff = (np.exp(-1.8 * d2) - math.exp(-1.8)) / (1 - math.exp(-1.8))  # 1 centre, 0 at the rim
    alpha = HP_DOT_PEAK_ALPHA * np.clip(falloff, 0, None)
    outward = np.clip((v + 1) / 2, 0, 1)[..., None]
    rgb = np.array(CYAN) * (1 - outward) + np.array(MAGENTA) * outward
    rgb = rgb + (1 - rgb) * np.exp(-4 * d2)[..., None] * 0.3  # whiter in the middle
    return surface_from_rgba(rgb, alpha)


def mask_block():
    """White blocks the HP ring on the mask screen; the edge is feathered over ~2.5 px."""
    n = 50
    y, x = np.mgrid[0:n, 0:n] + 0.5
    edge = np.minimum(np.minimum(x, n - x), np.minimum(y, n - y))
    return surface_from_rgba(np.ones((n, n, 3)), np.clip(edge / 2.5, 0, 1))


ICON_SIZE = 256


def icon():
    """The desktop icon: the boss in its HP ring on a dark rounded tile."""
    n = ICON_SIZE
    surface, ctx = new_canvas(n, n)
    radius, inset = 44, 8
    ctx.new_path()
    for cx, cy, a0 in ((n - inset - radius, inset + radius, -math.pi / 2), (n - inset - radius, n - inset - radius, 0),
                       (inset + radius, n - inset - radius, math.pi / 2), (inset + radius, inset + radius, math.pi)):
        ctx.arc(cx, cy, radius, a0, a0 + math.pi / 2)
    ctx.close_path()
    tile = cairo.LinearGradient(0, 0, 0, n)
    tile.add_color_stop_rgb(0, 0.09, 0.03, 0.17)
    tile.add_color_stop_rgb(1, 0.02, 0.01, 0.06)
    ctx.set_source(tile)
    ctx.fill()
    halo(ctx, n / 2, n / 2, n * 0.48, VIOLET, 0.5)
    ctx.arc(n / 2, n / 2, n * 0.40, 0, 2 * math.pi)
    neon_stroke(ctx, CYAN, 5, 10, core=0.7, layers=6)
    scale = n * 0.66 / 176
    ctx.save()
    ctx.translate(n / 2 - 88 * scale, n / 2 - 88 * scale)
    ctx.scale(scale, scale)
    ctx.set_source_surface(boss(), 0, 0)
    ctx.paint()
    ctx.restore()
    return surface


def expected_pictures():
    """Every picture the game loads: relative path -> (width, height, PIL mode)."""
    pictures = {
        "dat/image/board/title.png": (TITLE_W, TITLE_H, "RGB"),
        "dat/image/boss/00.png": (176, 176, "RGBA"),
        "dat/image/boss/hpRing.png": (300, 300, "RGBA"),
        "dat/image/boss/hp.png": (12, 24, "RGBA"),
        "dat/image/boss/MaskBlock50.png": (50, 50, "RGBA"),
        "dat/image/player/hitMark.png": (24, 24, "RGBA"),
        "desktop/kestrava.png": (ICON_SIZE, ICON_SIZE, "RGBA"),
    }
    for name, _ in player_frames():
        pictures["dat/image/player/body/" + name] = (FRAME_W, FRAME_H, "RGBA")
    for name, cell_w, cell_h, _ in BULLET_TYPES:
        pictures["dat/image/bullet/" + name] = (8 * cell_w, cell_h, "RGBA")
    return pictures


def check_written(outdir):
    """Reads every file back; a wrong size or mode would break the game's hit radii and cells."""
    problems = []
    for relpath, (w, h, mode) in expected_pictures().items():
        with Image.open(os.path.join(outdir, relpath)) as image:
            if image.size != (w, h) or image.mode != mode:
                problems.append(f"{relpath}: {image.size} {image.mode}, want {(w, h)} {mode}")
    return problems


def main():
    repo_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outdir = sys.argv[1] if len(sys.argv) > 1 else repo_root
    save(title(), outdir, "dat/image/board/title.png")
    save(boss(), outdir, "dat/image/boss/00.png")
    save(hp_ring(), outdir, "dat/image/boss/hpRing.png")
    save(hp_dot(), outdir, "dat/image/boss/hp.png")
    save(mask_block(), outdir, "dat/image/boss/MaskBlock50.png")
    save(icon(), outdir, "desktop/kestrava.png")
    write_player(outdir)
    write_bullets(outdir)
    problems = check_written(outdir)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"wrote {len(expected_pictures())} pictures under {os.path.join(outdir, 'dat/image')}")


if __name__ == "__main__":
    main()
