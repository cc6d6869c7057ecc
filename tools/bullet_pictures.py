"""Bullet sheets: one row of 8 cells per type, colour 0 leftmost. Every cell is drawn pointing
up, since the game turns the cell's top edge toward the direction of flight."""

import math

import cairo

from picture_kit import (PALETTE, halo, hue_rgb, neon_stroke, new_canvas, orb, polygon_path,
                         rounded_rect_path, save, star_points, whiten)


def small(ctx, w, h, rgb, _):
    orb(ctx, w / 2, h / 2, 7.5, rgb, core=0.38, rim=0.66)


def barrier(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2
    hexagon = star_points(3, 11.5, 11.5)  # 6 equal vertices, pointy top
    halo(ctx, cx, cy, 13.5, rgb, 0.35)
    polygon_path(ctx, cx, cy, hexagon)
    ctx.set_source_rgba(*rgb, 0.45)
    ctx.fill_preserve()
    neon_stroke(ctx, rgb, 2.0, 2.5, core=0.5, layers=3)
    polygon_path(ctx, cx, cy, [(x * 0.5, y * 0.5) for x, y in hexagon])
    ctx.set_source_rgba(*whiten(rgb, 0.85), 1)
    ctx.fill()


def sparkle(ctx, cx, cy, size, rgb):
    """Four long rays and four short diagonal ones around a hot centre."""
    halo(ctx, cx, cy, size * 0.5, rgb, 0.5)
    for points, alpha in ((star_points(4, size * 0.5, size * 0.07), 1.0),
                          (star_points(4, size * 0.3, size * 0.05, turn=math.pi / 4), 0.8)):
        polygon_path(ctx, cx, cy, points)
        g = cairo.RadialGradient(cx, cy, 0, cx, cy, size * 0.5)
        g.add_color_stop_rgba(0.0, 1, 1, 1, alpha)
        g.add_color_stop_rgba(0.25, *whiten(rgb, 0.6), alpha)
        g.add_color_stop_rgba(0.6, *rgb, alpha)
        g.add_color_stop_rgba(1.0, *rgb, 0.1)
        ctx.set_source(g)
        ctx.fill()
    orb(ctx, cx, cy, size * 0.16, rgb, core=0.5, rim=0.8)


def spark_small(ctx, w, h, rgb, _):
    sparkle(ctx, w / 2, h / 2, 34, rgb)


def spark_big(ctx, w, h, rgb, _):
    sparkle(ctx, w / 2, h / 2, 70, rgb)


def ellipse_path(ctx, cx, cy, rx, ry):
    ctx.new_path()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def kome(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2
    for k, alpha in ((2.5, 0.12), (1.7, 0.2), (0.9, 0.3)):
        ellipse_path(ctx, cx, cy, 5.0 + k, 11.5 + k)
        ctx.set_source_rgba(*rgb, alpha)
        ctx.fill()
    ellipse_path(ctx, cx, cy, 5.0, 11.5)
    ctx.set_source_rgba(*rgb, 1)
    ctx.fill()
    ellipse_path(ctx, cx, cy, 2.6, 8.0)
    ctx.set_source_rgba(*whiten(rgb, 0.9), 1)
    ctx.fill()


def umaibo(ctx, w, h, rgb, _):
    cx = w / 2
    ctx.move_to(cx, 11)
    ctx.line_to(cx, h - 11)
    neon_stroke(ctx, rgb, 8, 9, core=0.0)
    for y in range(15, h - 14, 6):  # ridges along the stick
        ctx.move_to(cx - 3.5, y)
        ctx.line_to(cx + 3.5, y)
        ctx.set_source_rgba(*whiten(rgb, 0.5), 0.9)
        ctx.set_line_width(1.2)
        ctx.stroke()
    ctx.move_to(cx, 12)
    ctx.line_to(cx, h - 12)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(2.4)
    ctx.stroke()


def kodama(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2
    orb(ctx, cx, cy, 14.5, rgb, core=0.45, rim=0.72)
    ctx.arc(cx, cy, 10.2, 0, 2 * math.pi)
    neon_stroke(ctx, rgb, 1.6, 1.5, core=0.3, layers=2)


def yosei(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2
    for side in (-1, 1):
        for (ox, oy, rx, ry, tilt) in ((11, -6, 11, 6, -0.5), (9, 7, 8, 4.5, 0.45)):
            ctx.save()
            ctx.translate(cx + side * ox, cy + oy)
            ctx.rotate(side * tilt)
            ellipse_path(ctx, 0, 0, rx, ry)
            ctx.restore()
            ctx.set_source_rgba(*rgb, 0.35)
            ctx.fill_preserve()
            neon_stroke(ctx, rgb, 1.3, 2.5, core=0.6, layers=3)
    orb(ctx, cx, cy, 14, rgb, core=0.42, rim=0.68)


def ring(ctx, w, h, rgb, _):
    ctx.arc(w / 2, h / 2, 11.5, 0, 2 * math.pi)
    neon_stroke(ctx, rgb, 3.6, 7, core=0.85)


def ame(ctx, w, h, rgb, _):
    cx = w / 2

    def drop(tip_y, centre_y, r):
        """Teardrop: a round bottom of radius r swelling out of a point at the top."""
        reach = centre_y - tip_y
        ctx.new_path()
        ctx.move_to(cx, tip_y)
        ctx.curve_to(cx + r * 0.2, tip_y + reach * 0.3, cx + r, centre_y - r * 1.2, cx + r, centre_y)
        ctx.arc(cx, centre_y, r, 0, math.pi)
        ctx.curve_to(cx - r, centre_y - r * 1.2, cx - r * 0.2, tip_y + reach * 0.3, cx, tip_y)
        ctx.close_path()

    halo(ctx, cx, h - 20, 14, rgb, 0.45)
    drop(6, h - 18, 10.5)
    ctx.set_source_rgba(*rgb, 1)
    ctx.fill_preserve()
    neon_stroke(ctx, rgb, 1.2, 3, core=0.4, layers=3)
    drop(17, h - 17, 5.5)
    ctx.set_source_rgba(*whiten(rgb, 0.9), 1)
    ctx.fill()


def tama(ctx, w, h, rgb, _):
    orb(ctx, w / 2, h / 2, 29, rgb, core=0.42, rim=0.74)


def odama(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2
    halo(ctx, cx, cy, 52, rgb, 0.5)
    orb(ctx, cx, cy, 46, rgb, core=0.48, rim=0.82)


def laser(ctx, w, h, rgb, _):
    across = cairo.LinearGradient(0, 0, w, 0)
    for x, colour, alpha in ((0.08, rgb, 0), (0.2, rgb, 0.25), (0.32, rgb, 0.9),
                             (0.42, whiten(rgb, 0.8), 1), (0.5, (1, 1, 1), 1)):
        across.add_color_stop_rgba(x, *colour, alpha)
        across.add_color_stop_rgba(1 - x, *colour, alpha)
    along = cairo.LinearGradient(0, 0, 0, h)  # soft ends so a stretched beam has no hard cut
    for y, alpha in ((0.0, 0), (0.04, 1), (0.96, 1), (1.0, 0)):
        along.add_color_stop_rgba(y, 0, 0, 0, alpha)
    ctx.set_source(across)
    ctx.mask(along)


def ofuda(ctx, w, h, rgb, _):
    x, y, pw, ph = 7, 4, w - 14, h - 8
    halo(ctx, w / 2, h / 2, 13.5, rgb, 0.5)
    rounded_rect_path(ctx, x, y, pw, ph, 1.5)
    ctx.set_source_rgba(*whiten(rgb, 0.88), 1)
    ctx.fill_preserve()
    neon_stroke(ctx, rgb, 1.6, 2.5, core=0.0, layers=3)
    ctx.set_source_rgba(*rgb, 1)  # the seal: a ring over a vertical stroke
    ctx.set_line_width(1.4)
    ctx.move_to(w / 2, y + 4)
    ctx.line_to(w / 2, y + ph - 4)
    ctx.stroke()
    ctx.arc(w / 2, h / 2 - 2, 3.2, 0, 2 * math.pi)
    ctx.stroke()


def star(ctx, w, h, rgb, _):
    cx, cy = w / 2, h / 2 + 1
    points = star_points(5, 13, 5.6)
    halo(ctx, cx, cy, 15, rgb, 0.35)
    polygon_path(ctx, cx, cy, points)
    ctx.set_source_rgba(*rgb, 1)
    ctx.fill_preserve()
    neon_stroke(ctx, rgb, 1.2, 2.5, core=0.3, layers=3)
    polygon_path(ctx, cx, cy, [(x * 0.5, y * 0.5) for x, y in points])
    ctx.set_source_rgba(*whiten(rgb, 0.9), 1)
    ctx.fill()


def rain(ctx, w, h, rgb, _):
    cx = w / 2
    tail = cairo.LinearGradient(0, 4, 0, h - 3)  # bright head at the top, tail fades behind
    tail.add_color_stop_rgba(0.0, 1, 1, 1, 1)
    tail.add_color_stop_rgba(0.25, *whiten(rgb, 0.5), 1)
    tail.add_color_stop_rgba(1.0, *rgb, 0)
    halo(ctx, cx, 8, 7, rgb, 0.6)
    for width, alpha in ((10, 0.22), (6, 0.5), (3.2, 1.0)):
        ctx.new_path()
        ctx.move_to(cx - width / 2, 6)
        ctx.curve_to(cx - width / 2, 3, cx + width / 2, 3, cx + width / 2, 6)
        ctx.line_to(cx, h - 3)
        ctx.close_path()
        ctx.push_group()
        ctx.set_source(tail)
        ctx.fill()
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(alpha)


def rainbow(ctx, w, h, rgb, index):
    cx, cy = w / 2, h / 2
    halo(ctx, cx, cy, 9.5, rgb, 0.45)
    steps = 36
    for i in range(steps):  # the rim runs once round the hues, starting from the cell colour
        a0 = 2 * math.pi * i / steps
        ctx.arc(cx, cy, 6.0, a0, a0 + 2 * math.pi / steps + 0.05)
        ctx.set_source_rgba(*hue_rgb(index / 8 + i / steps), 1)
        ctx.set_line_width(2.6)
        ctx.stroke()
    orb(ctx, cx, cy, 5.2, rgb, core=0.55, rim=0.95)


# (file, cell width, cell height, drawer)
BULLET_TYPES = [
    ("00.small.png", 16, 16, small),
    ("01.barrier.png", 28, 30, barrier),
    ("02.sparkSmall.png", 38, 38, spark_small),
    ("03.kome.png", 18, 31, kome),
    ("04.umaibo.png", 64, 64, umaibo),
    ("05.sparkBig.png", 76, 76, spark_big),
    ("06.kodama.png", 32, 32, kodama),
    ("07.yosei.png", 54, 54, yosei),
    ("08.ring.png", 36, 36, ring),
    ("09.ame.png", 30, 57, ame),
    ("10.tama.png", 62, 62, tama),
    ("11.odama.png", 108, 108, odama),
    ("12.laser.png", 12, 240, laser),
    ("13.ofuda.png", 28, 32, ofuda),
    ("14.star.png", 34, 34, star),
    ("15.rain.png", 20, 34, rain),
    ("16.rainbow.png", 20, 20, rainbow),
]


def bullet_sheet(cell_w, cell_h, draw):
    surface, ctx = new_canvas(cell_w * len(PALETTE), cell_h)
    for index, rgb in enumerate(PALETTE):
        ctx.save()
        ctx.rectangle(index * cell_w, 0, cell_w, cell_h)  # nothing may bleed into a neighbour
        ctx.clip()
        ctx.translate(index * cell_w, 0)
        draw(ctx, cell_w, cell_h, rgb, index)
        ctx.restore()
    return surface


def write_bullets(outdir):
    for name, cell_w, cell_h, draw in BULLET_TYPES:
        save(bullet_sheet(cell_w, cell_h, draw), outdir, "dat/image/bullet/" + name)
