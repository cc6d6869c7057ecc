"""Player ship frames (seen from above, nose up) and the hit mark shown while moving slowly."""

import math

from picture_kit import CYAN, MAGENTA, halo, neon_stroke, new_canvas, orb, polygon_path, save

FRAME_W, FRAME_H = 40, 56
SHIP_X, SHIP_Y = 20, 22
NOZZLE_Y = 15  # below the ship centre

# Right half of the hull, nose to tail; the left half mirrors it.
HULL_RIGHT = [(0, -19), (3.5, -10), (5.5, -2), (7, 2), (17, 10), (16, 13), (6, 11), (4, 15)]

HULL_FILL = (0.06, 0.10, 0.22)
HULL_LIT = (0.14, 0.24, 0.44)


def hull_half(ctx, side, roll):
    """One half of the hull. The dorsal spine slides toward the lowered wing when banking."""
    spine = roll * 2.5
    points = [(spine if x == 0 else x * side, y) for x, y in HULL_RIGHT]
    points.append((spine, NOZZLE_Y))
    polygon_path(ctx, 0, 0, points)


def plume(ctx, x, y, length, width, brightness, direction=1):
    """Exhaust plume from (x, y), hot white at the root; direction 1 points down, -1 up."""
    if length <= 0:
        return
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(1, direction)
    halo(ctx, 0, length * 0.4, length * 0.55 + width * 0.7, CYAN, 0.35 * brightness)
    for w, colour, alpha in ((width, CYAN, 0.8), (width * 0.52, (0.85, 1, 1), 1.0)):
        ctx.new_path()
        ctx.move_to(-w, 0)
        ctx.curve_to(-w, length * 0.5, -0.5, length * 0.8, 0, length)
        ctx.curve_to(0.5, length * 0.8, w, length * 0.5, w, 0)
        ctx.close_path()
        ctx.set_source_rgba(*colour, alpha * brightness)
        ctx.fill()
    ctx.restore()


def ship_frame(roll, flame_len, flame_glow=1.0, retro=0.0, blink=0):
    """roll: -1 banked fully left .. 1 fully right."""
    surface, ctx = new_canvas(FRAME_W, FRAME_H)
    ctx.translate(SHIP_X, SHIP_Y)
    ctx.rotate(math.radians(7) * roll)  # nose turns into the move
    plume(ctx, 0, NOZZLE_Y - 1, flame_len, 4.2, flame_glow)
    ctx.save()
    ctx.scale(1 - 0.3 * abs(roll), 1)
    for side in (-1, 1):
        raised = side * roll < 0
        lit = 0.5 + 0.5 * abs(roll) if raised else 0.5 - 0.4 * abs(roll)
        hull_half(ctx, side, roll)
        ctx.set_source_rgb(*[a + (b - a) * lit for a, b in zip(HULL_FILL, HULL_LIT)])
        ctx.fill()
    points = [(x, y) for x, y in HULL_RIGHT] + [(-x, y) for x, y in reversed(HULL_RIGHT)]
    polygon_path(ctx, 0, 0, points)
    neon_stroke(ctx, CYAN, 1.1, 2.2, core=0.5, layers=3)
    for side in (-1, 1):  # wingtip lights blink in turn
        orb(ctx, side * 16, 11, 2.6, MAGENTA if side == (1 if blink else -1) else CYAN,
            core=0.3, rim=0.6, alpha=0.95)
    spine = roll * 2.5
    orb(ctx, spine, -5, 4.2, MAGENTA, core=0.3, rim=0.6)  # cockpit
    ctx.restore()
    for side in (-1, 1):  # forward jets beside the nose: braking into a downward move
        plume(ctx, side * 6.5, -5, 7 * retro, 1.7, retro, direction=-1)
    return surface


PULSE = (1.0, 0.86, 0.94)  # flame length factor across a 3-frame loop


def player_frames():
    """(file name, surface) for every player frame."""
    frames = []
    for i in range(3):
        n, p = i + 1, PULSE[i]
        frames += [
            (f"seishi{n}.png", ship_frame(0, 9 * p, 0.8, blink=i % 2)),
            (f"hidari2-{n}.png", ship_frame(-1, 10.5 * p, 0.9, blink=i % 2)),
            (f"migi2-{n}.png", ship_frame(1, 10.5 * p, 0.9, blink=i % 2)),
            (f"shita2-{n}.png", ship_frame(0, 4 * p, 0.55, retro=0.7 + 0.3 * p, blink=i % 2)),
            (f"ue2-{n}.png", ship_frame(0, 17 * p, 1.0, blink=i % 2)),
            (f"hidari1-{n}.png", ship_frame(-(n / 4), 9.5, 0.85)),
            (f"migi1-{n}.png", ship_frame(n / 4, 9.5, 0.85)),
        ]
    frames += [("shita1.png", ship_frame(0, 6, 0.7, retro=0.45)),
               ("ue1.png", ship_frame(0, 13, 0.9))]
    return frames


def hit_mark():
    surface, ctx = new_canvas(24, 24)
    red = (1.0, 0.25, 0.35)
    ctx.arc(12, 12, 7.5, 0, 2 * math.pi)
    neon_stroke(ctx, red, 1.4, 3.0, core=0.35, layers=3)
    ctx.arc(12, 12, 3.9, 0, 2 * math.pi)  # dark edge keeps the dot visible over a bright hull
    ctx.set_source_rgba(0.25, 0.0, 0.05, 0.7)
    ctx.fill()
    ctx.arc(12, 12, 3.0, 0, 2 * math.pi)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    return surface


def write_player(outdir):
    for name, surface in player_frames():
        save(surface, outdir, "dat/image/player/body/" + name)
    save(hit_mark(), outdir, "dat/image/player/hitMark.png")
