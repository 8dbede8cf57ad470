#!/usr/bin/python3
"""Draw all of Pimlet's pictures.

Usage:

    /usr/bin/python3 tools/make_art.py            # writes into assets/
    /usr/bin/python3 tools/make_art.py OUT_DIR    # writes into OUT_DIR

(assets/ is the folder next to tools/, wherever you run it from.)

Needs only the Debian packages python3 and python3-pil (listed in
tools/art-packages.txt); no fonts, no network.
The output is deterministic: running it again gives the same bytes.

What it writes (see assets/README.md):
    pic1.gif .. pic14.gif   Pim running, one frame per correct keystroke
    picX.gif                Pim tripping over a pebble (a miss)
    picE.gif                Pim at the goal with a trophy (finished)
    about.gif               57 x 57 emblem for the about window
    icons/hicolor/NxN/apps/pimlet.png   program icon at 16 .. 256 px
The scalable icon icons/pimlet.svg is written by hand; the PNG icons
are drawn here from the same shapes.
"""

import math
import os
import sys

from PIL import Image, ImageDraw

SS = 4                   # supersampling factor: draw at 4x, then reduce
W = H = 100              # size of the game pictures
FRAMES = 14              # frames in the running cycle
GROUND = 90.0            # y of the ground line

# ---------------------------------------------------------------- colours
BG = (236, 245, 252)
GROUND_LINE = (192, 212, 228)
SHADOW = (212, 226, 238)
OUTLINE = (88, 50, 34)
BODY = (255, 165, 74)
BODY_FAR = (229, 132, 50)
BELLY = (255, 216, 162)
EYE = (52, 34, 30)
WHITE = (255, 255, 255)
BLUSH = (255, 136, 126)
MOUTH = (176, 58, 52)
TONGUE = (255, 128, 120)
LEAF = (112, 196, 88)
STEM = (74, 150, 64)
SHOE = (72, 124, 206)
SHOE_FAR = (54, 98, 170)
RED = (226, 52, 52)
GOLD = (250, 196, 48)
GOLD_DARK = (214, 150, 30)
PEBBLE = (160, 164, 176)
PEBBLE_LIGHT = (196, 200, 210)
DROP = (150, 204, 250)
POLE = (120, 96, 80)
BLACK = (48, 44, 56)
STAR = (255, 206, 60)
CONFETTI = [(226, 52, 52), (72, 124, 206), (112, 196, 88), (250, 196, 48),
            (190, 110, 220)]


# ---------------------------------------------------------------- geometry
def rot(p, a):
    """Rotate point p by angle a (radians, clockwise on screen)."""
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def add(p, q):
    return (p[0] + q[0], p[1] + q[1])


def ellipse_pts(cx, cy, rx, ry, a=0.0, n=120):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rot((rx * math.cos(t), ry * math.sin(t)), a)
        pts.append((cx + x, cy + y))
    return pts


def quad(p0, p1, p2, n=24):
    """Points of a quadratic Bezier curve (without the start point)."""
    out = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


def leaf_pts(base, tip, bulge):
    """A leaf: two quadratic curves from base to tip, bulging sideways."""
    mx, my = (base[0] + tip[0]) / 2, (base[1] + tip[1]) / 2
    dx, dy = tip[0] - base[0], tip[1] - base[1]
    nx, ny = -dy, dx
    c1 = (mx + nx * bulge, my + ny * bulge)
    c2 = (mx - nx * bulge, my - ny * bulge)
    return [base] + quad(base, c1, tip) + quad(tip, c2, base)[:-1]


class Canvas:
    """A picture drawn in unit coordinates, `scale` pixels per unit.

    The game pictures use one unit per final pixel and are drawn at SS
    times the size, then reduced: that gives smooth, anti-aliased edges.
    """

    def __init__(self, w, h, bg, scale=SS, mode="RGB"):
        self.ss = scale
        self.img = Image.new(mode, (round(w * scale), round(h * scale)), bg)
        self.d = ImageDraw.Draw(self.img)

    def px(self, p):
        return (p[0] * self.ss, p[1] * self.ss)

    def polygon(self, pts, fill):
        self.d.polygon([self.px(p) for p in pts], fill=fill)

    def disc(self, c, r, fill):
        x, y = self.px(c)
        r *= self.ss
        self.d.ellipse((x - r, y - r, x + r, y + r), fill=fill)

    def stroke(self, pts, width, fill):
        """A polyline with round joints and round ends."""
        q = [self.px(p) for p in pts]
        wpx = max(1, round(width * self.ss))
        if len(q) > 1:
            self.d.line(q, fill=fill, width=wpx, joint="curve")
        r = wpx / 2
        for x, y in (q[0], q[-1]):
            self.d.ellipse((x - r, y - r, x + r, y + r), fill=fill)

    def ellipse(self, cx, cy, rx, ry, fill, a=0.0, outline=None, ow=0.0):
        if outline is not None and ow > 0:
            self.polygon(ellipse_pts(cx, cy, rx + ow, ry + ow, a), outline)
        self.polygon(ellipse_pts(cx, cy, rx, ry, a), fill)

    def shape(self, pts, fill, outline=None, ow=0.0):
        """A filled polygon with an outline of width ow outside it."""
        if outline is not None and ow > 0:
            self.polygon(pts, outline)
            self.stroke(pts + [pts[0]], 2 * ow, outline)
        self.polygon(pts, fill)

    def limb(self, pts, width, fill, outline, ow):
        """A bent limb (polyline) with one outline around all of it."""
        self.stroke(pts, width + 2 * ow, outline)
        self.stroke(pts, width, fill)

    def result(self):
        return self.img.reduce(SS)


# ---------------------------------------------------------------- Pim
# Pim is a round orange fellow with a sprout on his head.  He is drawn
# facing right.  Body-local coordinates have the body centre at (0, 0).
BODY_RX, BODY_RY = 15.5, 16.5
THIGH, SHIN = 12.0, 12.0
UPPER_ARM, FOREARM = 9.0, 8.0
OW = 1.5                      # outline width (in 100 px units)
LEG_W, ARM_W = 5.4, 4.6
HAND_R = 3.0
NEAR_HIP, FAR_HIP = (-1.5, 11.0), (3.0, 10.5)
NEAR_SHOULDER, FAR_SHOULDER = (-1.5, 7.5), (3.0, 6.0)


def from_angle(p, length, a):
    """Point at `length` from p in direction a (0 = straight down,
    positive = forward, i.e. towards +x)."""
    return (p[0] + length * math.sin(a), p[1] + length * math.cos(a))


def leg_ik(hip, ankle):
    """Knee position for a leg from hip to ankle, knee pointing forward."""
    dx, dy = ankle[0] - hip[0], ankle[1] - hip[1]
    d = math.hypot(dx, dy)
    d = min(d, THIGH + SHIN - 1e-6)
    # angle at the hip between the hip-ankle line and the thigh
    cos_a = (THIGH * THIGH + d * d - SHIN * SHIN) / (2 * THIGH * d)
    a = math.acos(max(-1.0, min(1.0, cos_a)))
    base = math.atan2(dx, dy)          # 0 = down, positive = forward
    t = base + a                       # knee forward
    knee = from_angle(hip, THIGH, t)
    ankle = from_angle(knee, SHIN, math.atan2(ankle[0] - knee[0],
                                              ankle[1] - knee[1]))
    return knee, ankle


class Pose:
    """Everything that makes one picture of Pim."""

    def __init__(self):
        self.centre = (50.0, 55.0)     # body centre (world)
        self.tilt = 0.0                # body lean, radians, + = forward
        self.squash = 1.0              # >1 wider and lower
        self.near_leg = None           # (knee, ankle, foot angle) world
        self.far_leg = None
        self.near_arm = (0.3, 1.4)     # (upper, forearm) angles
        self.far_arm = (-0.3, 1.0)
        self.near_shoulder = NEAR_SHOULDER   # body-local
        self.far_shoulder = FAR_SHOULDER
        self.face = "run"              # run | ouch | happy
        self.sprout = 0.0              # extra sway of the sprout


def body_to_world(pose, p):
    sx = pose.squash
    sy = 1.0 / pose.squash
    q = rot((p[0] * sx, p[1] * sy), pose.tilt)
    return add(q, pose.centre)


def draw_leg(cv, hip, knee, ankle, foot_a, fill, shoe):
    cv.limb([hip, knee, ankle], LEG_W, fill, OUTLINE, OW)
    # the shoe: an oval a little ahead of the ankle
    c = add(ankle, rot((2.2, 0.8), foot_a))
    cv.ellipse(c[0], c[1], 4.6, 2.9, shoe, a=foot_a, outline=OUTLINE, ow=OW)


def draw_arm(cv, shoulder, angles, fill):
    elbow = from_angle(shoulder, UPPER_ARM, angles[0])
    hand = from_angle(elbow, FOREARM, angles[1])
    cv.limb([shoulder, elbow, hand], ARM_W, fill, OUTLINE, OW)
    cv.disc(hand, HAND_R + OW, OUTLINE)
    cv.disc(hand, HAND_R, fill)
    return hand


def draw_sprout(cv, pose):
    base = body_to_world(pose, (-2.0, -BODY_RY + 1.0))
    a = pose.tilt - 0.35 + pose.sprout     # leans back a little
    top = add(base, rot((0.0, -8.0), a))
    mid = add(base, rot((1.5, -4.5), a))
    cv.limb([base, mid, top], 1.8, STEM, OUTLINE, 1.2)
    l1 = leaf_pts(top, add(top, rot((-8.5, -3.5), a)), 0.28)
    l2 = leaf_pts(top, add(top, rot((6.5, -5.5), a)), 0.28)
    cv.shape(l1, LEAF, OUTLINE, 1.2)
    cv.shape(l2, LEAF, OUTLINE, 1.2)


# eyes: body-local centre and radii; the far eye is narrower
EYES = ((7.5, -6.0, 2.4, 3.4), (13.0, -6.5, 1.8, 3.1))


def draw_face(cv, pose):
    bw = lambda p: body_to_world(pose, p)
    t = pose.tilt
    # blush
    b = bw((3.5, 2.5))
    cv.ellipse(b[0], b[1], 2.8, 1.7, BLUSH, a=t)
    if pose.face == "run":
        for ex, ey, rx, ry in EYES:
            e = bw((ex, ey))
            cv.ellipse(e[0], e[1], rx, ry, EYE, a=t)
            h = bw((ex + 0.6, ey - 1.3))
            cv.disc(h, 0.85, WHITE)
        # open, happy mouth: a half-moon with a tongue
        pts = [bw((10.5 + 3.4 * math.cos(k * math.pi / 20),
                   1.5 + 3.0 * math.sin(k * math.pi / 20)))
               for k in range(0, 21)]
        cv.shape(pts, MOUTH, OUTLINE, 0.8)
        tg = bw((10.5, 3.5))
        cv.ellipse(tg[0], tg[1], 1.9, 0.9, TONGUE, a=t)
    elif pose.face == "ouch":
        # squeezed eyes: > <
        for (ex, ey, _, _), s in zip(EYES, (1, -1)):
            p1 = bw((ex - 1.8 * s, ey - 2.3))
            p2 = bw((ex + 1.4 * s, ey))
            p3 = bw((ex - 1.8 * s, ey + 2.3))
            cv.stroke([p1, p2, p3], 1.4, EYE)
        # a small round "oh!" mouth
        m = bw((10.5, 3.5))
        cv.ellipse(m[0], m[1], 2.0, 2.3, MOUTH, a=t, outline=OUTLINE, ow=0.8)
    elif pose.face == "happy":
        # closed happy eyes: ^ ^
        for ex, ey, rx, _ in EYES:
            r = rx * 0.95
            pts = [bw((ex + r * math.cos(math.pi + k * math.pi / 10),
                       ey + 0.5 + r * math.sin(math.pi + k * math.pi / 10)))
                   for k in range(11)]
            cv.stroke(pts, 1.4, EYE)
        pts = [bw((10.0 + 4.0 * math.cos(k * math.pi / 20),
                   1.0 + 3.8 * math.sin(k * math.pi / 20)))
               for k in range(0, 21)]
        cv.shape(pts, MOUTH, OUTLINE, 0.8)
        tg = bw((10.0, 3.4))
        cv.ellipse(tg[0], tg[1], 2.2, 1.2, TONGUE, a=t)


def draw_pim(cv, pose, front=None):
    """Draw Pim.  `front(cv, hand)` is called last, with the position of
    the near hand, to draw something he holds."""
    bw = lambda p: body_to_world(pose, p)
    near_hip, far_hip = bw(NEAR_HIP), bw(FAR_HIP)
    near_sh, far_sh = bw(pose.near_shoulder), bw(pose.far_shoulder)

    # far side (darker), then near leg, all behind the body
    draw_arm(cv, far_sh, pose.far_arm, BODY_FAR)
    k, a, fa = pose.far_leg
    draw_leg(cv, far_hip, k, a, fa, BODY_FAR, SHOE_FAR)
    k, a, fa = pose.near_leg
    draw_leg(cv, near_hip, k, a, fa, BODY, SHOE)

    draw_sprout(cv, pose)
    # body: outline, fill, belly
    c = pose.centre
    rx, ry = BODY_RX * pose.squash, BODY_RY / pose.squash
    cv.ellipse(c[0], c[1], rx, ry, BODY, a=pose.tilt, outline=OUTLINE, ow=OW)
    bl = bw((4.5, 7.5))
    cv.ellipse(bl[0], bl[1], 7.5 * pose.squash, 6.0 / pose.squash, BELLY,
               a=pose.tilt)
    draw_face(cv, pose)
    hand = draw_arm(cv, near_sh, pose.near_arm, BODY)
    if front:
        front(cv, hand)


# ---------------------------------------------------------------- running
STANCE = 0.36      # part of the cycle a foot is on the ground
STRIDE = 8.0       # half the foot travel relative to the hip
LIFT = 10.0        # how high the foot lifts during the swing
ANKLE_Y = GROUND - 3.0
SPEED = 2 * STRIDE / STANCE   # ground travel per cycle


def foot_path(u):
    """Ankle offset (dx, dy) from below the hip, and foot angle, at cycle
    position u in [0, 1).  u = 0 is the moment the foot lands in front."""
    u %= 1.0
    if u < STANCE:
        s = u / STANCE
        return (STRIDE * (1 - 2 * s), 0.0, 0.0)
    w = (u - STANCE) / (1 - STANCE)
    ease = w * w * (3 - 2 * w)
    dx = -STRIDE + 2 * STRIDE * ease - 6.0 * math.sin(math.pi * w) * (1 - w)
    # the foot kicks up quickly behind, then reaches forward to land
    lift = LIFT * math.sin(math.pi * w ** 0.6)
    # the toe points down as it leaves, levels out before landing
    fa = -0.9 * math.sin(math.pi * w) * (1 - w) ** 0.7
    return (dx, -lift, fa)


def run_pose(i):
    u = i / FRAMES
    p = Pose()
    # the body is lowest in mid-stance and highest in the flight phase
    bob = math.cos(4 * math.pi * (u - STANCE / 2))
    p.centre = (48.0, 54.0 + 1.3 * bob)
    p.tilt = 0.13 + 0.02 * bob
    p.squash = 1.0 + 0.025 * bob
    p.sprout = -0.22 * math.cos(4 * math.pi * (u - STANCE / 2) - 1.3)

    legs = []
    for hip_local, phase in ((NEAR_HIP, 0.0), (FAR_HIP, 0.5)):
        hip = body_to_world(p, hip_local)
        dx, dy, fa = foot_path(u + phase)
        ankle = (hip[0] + dx, ANKLE_Y + dy)
        knee, ankle = leg_ik(hip, ankle)
        legs.append((knee, ankle, fa))
    p.near_leg, p.far_leg = legs

    # arms swing against the legs; the elbows stay bent
    sw = math.cos(2 * math.pi * (u - 0.06))
    for side, s in (("near_arm", sw), ("far_arm", -sw)):
        upper = 0.1 - 1.25 * s
        setattr(p, side, (upper, upper + 0.6 - 0.1 * s))
    return p, u, bob


def ground(cv, u, dashes=True):
    cv.stroke([(4, GROUND + 1.2), (96, GROUND + 1.2)], 1.2, GROUND_LINE)
    if dashes:
        period = SPEED / 2     # so the dashes loop with the cycle
        off = -(u * SPEED) % period
        x = off - period
        while x < 100:
            a, b = x, x + 7.0
            if min(b, 94) - max(a, 6) > 2.5:
                cv.stroke([(max(a, 6), GROUND + 5.0), (min(b, 94), GROUND + 5.0)],
                          1.4, GROUND_LINE)
            x += period


def speed_lines(cv, u):
    k = (u * 3) % 1.0          # slides back three times per cycle
    for y, x0, ln in ((42.0, 16.0, 8.0), (52.0, 10.0, 10.0), (62.0, 14.0, 7.0)):
        sx = x0 - 6.0 * k
        cv.stroke([(sx, y), (sx + ln, y)], 1.3, GROUND_LINE)


def run_frame(i):
    p, u, bob = run_pose(i)
    cv = Canvas(W, H, BG)
    ground(cv, u)
    # shadow shrinks a little when Pim is up in the air
    cv.ellipse(p.centre[0] + 2, GROUND + 1.0, 17.0 + 1.5 * bob, 2.6, SHADOW)
    speed_lines(cv, u)
    draw_pim(cv, p)
    return cv.result()


# ---------------------------------------------------------------- miss
def miss_frame():
    cv = Canvas(W, H, BG)
    ground(cv, 0.0, dashes=False)
    cv.ellipse(56, GROUND + 1.0, 20.0, 2.6, SHADOW)
    # the pebble he tripped on
    cv.ellipse(53.5, GROUND - 2.2, 4.4, 3.2, PEBBLE, outline=OUTLINE, ow=1.2)
    cv.ellipse(52.5, GROUND - 3.4, 1.6, 0.9, PEBBLE_LIGHT)

    p = Pose()
    p.centre = (59.0, 62.0)
    p.tilt = 0.78                      # falling forward
    p.face = "ouch"
    p.sprout = 0.55                    # sprout whips forward
    # near leg caught behind on the pebble, far leg kicked up high
    near_hip = body_to_world(p, NEAR_HIP)
    knee, ankle = leg_ik(near_hip, (42.0, GROUND - 5.0))
    p.near_leg = (knee, ankle, -0.35)
    far_hip = body_to_world(p, FAR_HIP)
    knee, ankle = leg_ik(far_hip, (31.0, 58.0))
    p.far_leg = (knee, ankle, -1.6)
    # arms flung up and back: whoa!
    p.near_shoulder = (-4.0, 3.0)
    p.far_shoulder = (2.0, 1.0)
    p.near_arm = (-2.2, -2.7)
    p.far_arm = (-2.6, -3.0)
    draw_pim(cv, p)

    # little stars of surprise
    for cx, cy, r in ((82.0, 30.0, 4.2), (90.0, 44.0, 3.0), (72.0, 22.0, 2.6)):
        star(cv, cx, cy, r)
    # sweat drop
    drop = [(47.0, 24.0)] + quad((47.0, 24.0), (42.0, 32.0), (47.0, 33.0)) + \
        quad((47.0, 33.0), (52.0, 32.0), (47.0, 24.0))[:-1]
    cv.shape(drop, DROP, OUTLINE, 1.0)
    # the big red cross
    cv.stroke([(8.0, 8.0), (28.0, 28.0)], 6.5, OUTLINE)
    cv.stroke([(28.0, 8.0), (8.0, 28.0)], 6.5, OUTLINE)
    cv.stroke([(8.0, 8.0), (28.0, 28.0)], 4.0, RED)
    cv.stroke([(28.0, 8.0), (8.0, 28.0)], 4.0, RED)
    return cv.result()


def star(cv, cx, cy, r, fill=STAR, a=0.0):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.45
        t = a - math.pi / 2 + k * math.pi / 5
        pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
    cv.shape(pts, fill, OUTLINE, 0.9)


# ---------------------------------------------------------------- end
def checker_flag(cv, x, y, w, h, wave):
    """A checkered flag hanging from a pole top at (x, y)."""
    cols, rows = 4, 3

    def pt(fx, fy):
        return (x + fx * w, y + fy * h + wave * math.sin(fx * math.pi * 1.6))

    border = [pt(k / 20, 0) for k in range(21)] + \
             [pt(1, k / 6) for k in range(1, 7)] + \
             [pt(1 - k / 20, 1) for k in range(1, 21)]
    cv.shape(border, WHITE, OUTLINE, 1.1)
    for r in range(rows):
        for c in range(cols):
            if (r + c) % 2:
                continue
            q = [pt((c + k / 5) / cols, r / rows) for k in range(6)] + \
                [pt((c + 1 - k / 5) / cols, (r + 1) / rows) for k in range(6)]
            cv.polygon(q, BLACK)


def trophy(cv, cx, top):
    """A golden cup; `top` is the y of its rim."""
    cup = [(cx - 7.5, top)] + quad((cx - 7.5, top), (cx - 7.0, top + 10.0),
                                   (cx, top + 10.5)) + \
        quad((cx, top + 10.5), (cx + 7.0, top + 10.0), (cx + 7.5, top))
    # handles
    for s in (-1, 1):
        cv.limb([(cx + s * 6.5, top + 2.0), (cx + s * 10.0, top + 2.5),
                 (cx + s * 9.0, top + 6.5), (cx + s * 5.0, top + 7.5)],
                1.6, GOLD, OUTLINE, 1.0)
    stem = [(cx - 1.6, top + 10.0), (cx + 1.6, top + 10.0),
            (cx + 2.2, top + 14.0), (cx - 2.2, top + 14.0)]
    cv.shape(stem, GOLD_DARK, OUTLINE, 1.0)
    foot = [(cx - 5.5, top + 14.0), (cx + 5.5, top + 14.0),
            (cx + 5.5, top + 17.0), (cx - 5.5, top + 17.0)]
    cv.shape(foot, GOLD_DARK, OUTLINE, 1.0)
    cv.shape(cup, GOLD, OUTLINE, 1.0)
    cv.ellipse(cx, top, 7.5, 1.6, GOLD_DARK)
    cv.stroke([(cx - 4.0, top + 3.0), (cx - 3.0, top + 7.0)], 1.2, WHITE)
    star(cv, cx + 0.5, top + 5.5, 2.3, fill=GOLD_DARK)


def end_frame():
    cv = Canvas(W, H, BG)
    ground(cv, 0.0, dashes=False)
    # the goal flag, on the left
    cv.stroke([(14.0, GROUND), (14.0, 16.0)], 2.4, OUTLINE)
    cv.stroke([(14.0, GROUND), (14.0, 16.0)], 1.0, POLE)
    cv.disc((14.0, 15.0), 2.2 + 0.9, OUTLINE)
    cv.disc((14.0, 15.0), 2.2, GOLD)
    checker_flag(cv, 15.0, 17.0, 22.0, 14.0, 1.5)

    cx = 52.0
    cv.ellipse(cx + 1.0, GROUND + 1.0, 15.0, 2.4, SHADOW)
    p = Pose()
    p.centre = (cx, 58.0)
    p.tilt = -0.04
    p.face = "happy"
    p.sprout = 0.2
    # a little hop of joy: both feet off the ground, knees tucked
    nh = body_to_world(p, NEAR_HIP)
    k, a = leg_ik(nh, (nh[0] - 2.0, GROUND - 7.0))
    p.near_leg = (k, a, -0.25)
    fh = body_to_world(p, FAR_HIP)
    k, a = leg_ik(fh, (fh[0] + 2.0, GROUND - 7.5))
    p.far_leg = (k, a, -0.1)
    # both arms up: the near one holds the trophy high
    p.near_shoulder = (13.0, 5.0)
    p.far_shoulder = (-8.0, 2.0)
    p.near_arm = (2.2, 2.55)
    p.far_arm = (-2.3, -2.6)

    def hold(c, hand):
        trophy(c, hand[0] + 0.5, hand[1] - 19.0)
        c.disc((hand[0] - 1.2, hand[1] - 0.6), HAND_R + OW, OUTLINE)
        c.disc((hand[0] - 1.2, hand[1] - 0.6), HAND_R, BODY)

    draw_pim(cv, p, front=hold)

    confetti = ((30, 52, 0), (38, 40, 1), (94, 28, 2), (92, 52, 3),
                (80, 70, 4), (28, 68, 3), (44, 24, 4), (88, 14, 1),
                (6, 40, 2), (8, 62, 0))
    for n, (x, y, c) in enumerate(confetti):
        a = 0.7 * n
        q = [add((x, y), rot(v, a)) for v in
             ((-2.2, -1.1), (2.2, -1.1), (2.2, 1.1), (-2.2, 1.1))]
        cv.polygon(q, CONFETTI[c])
    return cv.result()


# ---------------------------------------------------------------- emblem
# The emblem is Pim's face seen from the front.  Its shapes are the same
# as in icons/pimlet.svg (a 64 x 64 view box).
def draw_face_icon(size, small=False):
    """Pim's face on a transparent background, `size` px square.

    `small` makes the outline, eyes and smile bolder and drops the eye
    highlights, so the face stays readable at 16 and 24 px."""
    ss = max(4, 512 // size)             # supersampling for this size
    cv = Canvas(64, 64, (0, 0, 0, 0), scale=ss * size / 64.0, mode="RGBA")
    a = lambda c: c + (255,)
    o = a(OUTLINE)
    # sprout
    cv.limb([(32, 15), (31.5, 11), (32, 8)], 2.6, a(STEM), o, 1.6)
    base = (32, 8.5)
    for c1, tip, c2 in (((26.7, 2.6), (19, 4.5), (24.3, 10.4)),
                        ((39.8, 9.1), (44, 2.5), (36.2, 1.9))):
        leaf = [base] + quad(base, c1, tip) + quad(tip, c2, base)[:-1]
        cv.shape(leaf, a(LEAF), o, 1.6)
    # face
    ow = 4.0 if small else 3.0
    cv.ellipse(32, 37, 25, 24, a(BODY), outline=o, ow=ow)
    cv.ellipse(18, 44, 4.5, 2.8, a(BLUSH))
    cv.ellipse(46, 44, 4.5, 2.8, a(BLUSH))
    for ex in (23.5, 40.5):
        if small:
            cv.ellipse(ex, 35, 3.8, 5.4, a(EYE))
        else:
            cv.ellipse(ex, 35, 3.3, 4.8, a(EYE))
            cv.disc((ex + 1.0, 33.0), 1.3, a(WHITE))
    cv.stroke([(26, 42)] + quad((26, 42), (32, 50), (38, 42)),
              3.2 if small else 2.4, a(EYE))
    return cv.img.resize((size, size), Image.BOX)


def about_picture():
    img = Image.new("RGB", (57, 57), BG)
    face = draw_face_icon(51)
    img.paste(face, (3, 4), face)
    return img


# ---------------------------------------------------------------- output
def shared_palette(images, colours):
    """One palette for a set of pictures, so colours match between them."""
    strip = Image.new("RGB", (sum(i.width for i in images),
                              max(i.height for i in images)), BG)
    x = 0
    for im in images:
        strip.paste(im, (x, 0))
        x += im.width
    return strip.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                          dither=Image.Dither.NONE)


def save_gif(img, pal, path):
    q = img.quantize(palette=pal, dither=Image.Dither.NONE)
    q.save(path, format="GIF", optimize=True)


def save_png(img, path):
    img.save(path, format="PNG", optimize=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    out = os.path.normpath(out)
    os.makedirs(out, exist_ok=True)

    pics = [run_frame(i) for i in range(FRAMES)]
    miss = miss_frame()
    end = end_frame()
    pal = shared_palette(pics + [miss, end], 64)
    for n, im in enumerate(pics, start=1):
        save_gif(im, pal, os.path.join(out, "pic%d.gif" % n))
    save_gif(miss, pal, os.path.join(out, "picX.gif"))
    save_gif(end, pal, os.path.join(out, "picE.gif"))

    about = about_picture()
    save_gif(about, shared_palette([about], 32), os.path.join(out, "about.gif"))

    for size in (16, 24, 32, 48, 64, 128, 256):
        d = os.path.join(out, "icons", "hicolor", "%dx%d" % (size, size),
                         "apps")
        os.makedirs(d, exist_ok=True)
        save_png(draw_face_icon(size, small=size <= 24),
                 os.path.join(d, "pimlet.png"))


if __name__ == "__main__":
    main()
