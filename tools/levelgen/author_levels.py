#!/usr/bin/env python3
"""Lays out the first draft of the built-in level sources (assets/levels/*.lvl).

The .lvl files are the sources of record: review and tune them by hand. This script is the
drafting aid they were laid out with, from a few parameters per level (its tab, its place in
the menu order, its goals and the words of its title); run it again only to redraw levels
from scratch, with the names of the levels to redraw:

    tools/levelgen/author_levels.py easy_05 medium_12

With no names it redraws every level that is not marked "# hand-tuned" on its first line.

Units are metres: x along the track, y up, the ground at y = 0. The bike rides at about
13.5 m/s on the flat with the throttle held, so a level's length follows from its time goal.
"""
import math
import os
import random
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'assets', 'levels')
TABS = ['easy', 'medium', 'hard', 'extreme']
COUNTS = [48, 45, 36, 10]
GOLDEN = {6, 28, 123, 135, 218, 303, 305}
ALWAYS_CHECKPOINTED = {132, 303, 305}
TUTORIAL = {1, 2, 3, 29}
CRUISE = 13.5  # m/s, flat ground, throttle held


def read_catalogue():
    # The titles live in the game's own table; the kinds stay with the tool's catalogue.
    names = open(os.path.join(ROOT, 'game/state/LevelNames.cpp')).read()
    body = names[names.index('kLevelNames['):]
    body = body[body.index('{') + 1:body.index('};')]
    body = re.sub(r'//[^\n]*', '', body)
    titles = [t.replace('\\"', '"') for t in re.findall(r'"((?:[^"\\]|\\.)*)"', body)]
    src = open(os.path.join(ROOT, 'tools/levels/LevelCatalogue.cpp')).read()
    kinds = {}
    for d, a, b, k in re.findall(r'\{(\d), (\d+), (\d+), (\d)\}', src):
        for n in range(int(a), int(b) + 1):
            kinds[(int(d), n)] = int(k)
    stars = open(os.path.join(ROOT, 'game/state/Stars.cpp')).read()
    orders = []
    for name in ['kEasyOrder', 'kMediumOrder', 'kHardOrder', 'kExtremeOrder']:
        block = stars[stars.index(name):]
        block = block[block.index('{') + 1:block.index('}')]
        orders.append([int(v) for v in re.findall(r'\d+', block)])
    goals_src = open(os.path.join(ROOT, 'game/state/LevelGoals.cpp')).read()
    goals = []
    for prefix in ['kEasy', 'kMedium', 'kHard', 'kExtreme']:
        def table(kind):
            block = goals_src[goals_src.index(prefix + 'Goal' + kind):]
            block = block[block.index('{') + 1:block.index('};')]
            block = re.sub(r'//[^\n]*', '', block)
            return [int(v) for v in re.findall(r'-?\d+', block)]
        types, values = table('Types'), table('Values')
        goals.append([list(zip(types[3 * i:3 * i + 3], values[3 * i:3 * i + 3])) for i in range(len(types) // 3)])
    return titles, kinds, orders, goals


def theme_of(title, d, n):
    t = title.upper()
    words = lambda *ws: any(w in t for w in ws)
    if words('ICE', 'SNOW', 'WINTER', 'FROZEN', 'COLD', 'SLIP', 'ICY', 'THIN'):
        return 'cold-mountains'
    if words('SPACE', 'SKY', 'UP, UP', 'MOON', 'SPACED', 'ODYSSEY', 'HIGH IN'):
        return 'moon'
    if words('PUMPKIN', 'HALLOWEEN', 'NIGHT', 'DEMON', 'DARK', 'BLACK', 'HELL', 'BOMBKIN', 'PUMPSHROOMS', 'TRICK'):
        return 'blue-night'
    if words('TEMPLE', 'SUN', 'DINO', 'DESERT', 'DRAGON', 'CAMEL', 'GRAVEL', 'FISHY'):
        return 'desert'
    if words('CONCRETE', 'CASTLE', 'CITY', 'STONE', 'ROCK', 'DUNGEON', 'SOLID', 'IRON', 'MACHINE', 'TRAIN',
             'PRINTER', 'AUTOMATA', 'LAVA', 'KING'):
        return 'hard-rocks'
    return ['green-hills', 'green-hills', 'desert', 'hard-rocks', 'green-hills', 'blue-night'][(7 * d + n) % 6]


LIGHTS = {
    'green-hills': (0.35, -0.6, -0.75), 'cold-mountains': (-0.3, -0.8, -0.6), 'desert': (0.5, -0.9, -0.4),
    'blue-night': (-0.45, -0.7, -0.7), 'hard-rocks': (0.25, -0.95, -0.5), 'moon': (-0.6, -0.6, -0.9),
}


class Level:
    def __init__(self, seed):
        self.lines = []
        self.rng = random.Random(seed)
        self.coins = 0
        self.pumpkins = 0
        self.x = 0.0
        self.spans = []  # the stretch of track each section covers, [from, to]

    def note(self, text):
        self.lines.append('')
        self.lines.append('# ' + text)
        self.spans.append([math.inf, -math.inf])

    def cover(self, word, x0, x1):
        half = HALF_WIDTH.get(word)
        if half is None or not self.spans:
            return
        span = self.spans[-1]
        span[0] = min(span[0], min(x0, x1) - half)
        span[1] = max(span[1], max(x0, x1) + half)

    def open_ground(self, x, finish):
        """The nearest place to x that lies outside every section: a checkpoint in a jump's pit
        or under a raised road would restart the bike where it cannot ride on."""
        for lo, hi in sorted(s for s in self.spans if s[0] < s[1]):
            if lo < x < hi:
                after, before = hi + 1.5, lo - 1.5
                return after if (after - x <= x - before or before < 5) and after < finish - 3 else before
        return x

    def put(self, word, x, y, *opts):
        self.lines.append(' '.join([word, fmt(x), fmt(y)] + [o for o in opts if o]))
        self.cover(word, x, x)
        if word == 'coin':
            self.coins += 1
        if word == 'pumpkin':
            self.pumpkins += 1

    def row(self, word, x, y, n, dx, dy=0.0, *opts):
        if n <= 0:
            return
        if n == 1:
            return self.put(word, x, y, *opts)
        parts = ['row', word, fmt(x), fmt(y), str(n), fmt(dx)] + ([fmt(dy)] if dy else []) + [o for o in opts if o]
        self.lines.append(' '.join(parts))
        self.cover(word, x, x + dx * (n - 1))
        if word == 'coin':
            self.coins += n
        if word == 'pumpkin':
            self.pumpkins += n


# Half the length of the solid element kinds along the track, metres.
HALF_WIDTH = {'ramp': 2, 'steep_ramp': 1, 'mild_ramp': 2, 'wide_ramp': 3, 'plank': 2, 'long_plank': 4, 'box': 0.5,
              'wide_box': 1, 'tall_box': 0.5, 'small_box': 0.25, 'triangle': 1, 'corner': 1, 'quarter_pipe': 2,
              'tube': 1, 'pillar': 0.5, 'barrel': 0.5, 'bomb': 0.36, 'pumpkin': 0.3, 'giant_pumpkin': 1,
              'bombkin': 0.3, 'sheep': 0.6, 'moose': 1.2, 'stool': 0.4}


def fmt(v):
    s = ('%.2f' % v).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


# Sections. Each starts at lv.x on the ground and leaves lv.x where the ground is free again.
def sec_flat(lv, length, coins=0):
    if coins:
        lv.row('coin', lv.x + length * 0.25, 0.8, coins, min(2.0, length * 0.5 / max(1, coins)))
    lv.x += length


def sec_rolling(lv, angles, tex='', coins=0):
    """Rolling ground laid from long planks, each tilted by one of `angles` (degrees): the
    gentle slopes a bike can take with the throttle held."""
    x, y = lv.x, 0.0
    lv.note('rolling ground: planks tilted ' + ', '.join(fmt(a) for a in angles) + ' degrees')
    for a in angles:
        r = math.radians(a)
        # The plank's top face is the road; its centre lies half its thickness below.
        cx = x + 4 * math.cos(r) + 0.125 * math.sin(r)
        cy = y + 4 * math.sin(r) - 0.125 * math.cos(r)
        lv.put('long_plank', cx, cy, 'a=' + fmt(a), tex)
        if coins:
            lv.put('coin', x + 4 * math.cos(r), y + 4 * math.sin(r) + 0.9)
            coins -= 1
        x += 8 * math.cos(r) - 0.05
        y += 8 * math.sin(r)
    lv.x = x + 4


def sec_bump(lv, big=False, coins=0):
    x = lv.x
    if big:
        lv.note('a wide bump')
        lv.put('wide_ramp', x + 3, 0.5)
        if coins:
            lv.row('coin', x + 2.2, 1.8, coins, 0.8)
        lv.x += 6 + 6
    else:
        lv.note('a mild bump')
        lv.put('mild_ramp', x + 2, 0.6)
        if coins:
            lv.row('coin', x + 3.2, 2.0, coins, 1.0)
        lv.x += 4 + 8


def sec_hill(lv, top=8.0, tex='', coins=0):
    """Ramp up to 1.66 m, a plank road on top, a ramp down."""
    x = lv.x
    lv.note('a hill: up a ramp, along the top, down again')
    lv.put('ramp', x + 2, 0.83, tex)
    planks = max(1, int(round(top / 4)))
    lv.row('plank', x + 4 + 2, 1.53, planks, 4, 0, tex)
    end = x + 4 + 4 * planks
    lv.put('ramp', end + 2, 0.83, tex, 'mirror')
    if coins:
        lv.row('coin', x + 5, 2.5, coins, (4 * planks - 2) / max(1, coins - 1) if coins > 1 else 1)
    lv.x = end + 4 + 6


def sec_table(lv, gap, coins=0, pit='', tex=''):
    """A jump: ramp up, a gap, a landing ramp down."""
    x = lv.x
    lv.note('a jump over a %s m gap%s' % (fmt(gap), ', ' + pit + ' in the pit' if pit else ''))
    lv.put('ramp', x + 2, 0.83, tex)
    land = x + 4 + gap
    lv.put('ramp', land + 2, 0.83, tex, 'mirror')
    if pit == 'barrels':
        n = max(1, int(gap // 2.5))
        lv.row('barrel', x + 4 + gap / (n + 1), 0.5, n, gap / (n + 1))
    elif pit == 'bombs':
        lv.row('bomb', x + 4 + gap / 3, 0.36, 2, gap / 3)
    if coins:
        lv.row('coin', x + 4.5, 2.6, coins, max(0.6, (gap - 1) / max(1, coins - 1)), 0)
    lv.x = land + 4 + 6


def sec_kicker(lv, steep=True, coins=0, land_gap=9.0):
    """A kicker for air and flips, with a landing ramp."""
    x = lv.x
    if steep:
        lv.note('a steep kicker: big air, time for a flip')
        lv.put('steep_ramp', x + 1, 1)
        lip = x + 2
    else:
        lv.note('a kicker')
        lv.put('ramp', x + 2, 0.83)
        lip = x + 4
    land = lip + land_gap
    lv.put('ramp', land + 2, 0.83, 'mirror')
    if coins:
        lv.row('coin', lip + 1.5, 4.0, coins, max(0.8, (land_gap - 2) / max(1, coins)))
    lv.x = land + 4 + 8


def sec_pipe(lv, coins=0):
    """A quarter pipe with a wall behind: up, turn in the air, come down."""
    x = lv.x
    lv.note('a quarter pipe and a ramp over it: ride up, flip back, or jump on')
    lv.put('ramp', x + 2, 0.83)
    lv.put('ramp', x + 14, 0.83, 'mirror')
    if coins:
        lv.row('coin', x + 6, 3.5, coins, 1.2)
    lv.x = x + 16 + 6


def sec_high_road(lv, height, length, gaps, tex='', coins=0, pumpkins=0):
    """A road of planks up in the air, on pillars, reached by stacked ramps; gaps in it."""
    x = lv.x
    lv.note('the high road: %s m up, %s m long, %d gap%s' % (fmt(height), fmt(length), gaps, '' if gaps == 1 else 's'))
    # Up: a mild ramp onto a first step, then ramps on boxes to the height.
    steps = max(1, int(math.ceil(height / 1.66)))
    y = 0.0
    cx = x
    for s in range(steps):
        lv.put('ramp', cx + 2, y + 0.83, tex)
        if s:
            lv.row('box', cx + 0.5, y - 0.5, 4, 1, 0, tex)
        y += 1.66
        cx += 4
        lv.row('plank', cx + 2, y - 0.125, 1, 4, 0, tex)
        cx += 4
    top = y
    planks = max(2, int(length // 4))
    per = max(1, planks // (gaps + 1))
    gap = 1.5  # the climb leaves the bike slow: a longer gap drops its front wheel against the next plank
    laid = 0
    while laid < planks:
        n = min(per, planks - laid)
        lv.row('plank', cx + 2, top - 0.125, n, 4, 0, tex)
        lv.row('pillar', cx + 0.5, top - 0.25 - 1.94, 1, 4)
        if coins:
            k = min(coins, 2 * n)
            lv.row('coin', cx + 1, top + 0.8, k, (4 * n - 2) / max(1, k - 1) if k > 1 else 1)
            coins -= k
        if pumpkins:
            k = min(pumpkins, n)
            lv.row('pumpkin', cx + 2.5, top + 0.26, k, 4)
            lv.pumpkins += 0
            pumpkins -= k
        cx += 4 * n
        laid += n
        if laid < planks and gaps:
            cx += gap
    lv.put('ramp', cx + 2, top - 1.66 + 0.83, tex, 'mirror')
    lv.row('box', cx + 0.5, top - 1.66 - 0.5, 4, 1, 0, tex) if top > 1.7 else None
    lv.x = cx + 4 + 10


def sec_pumpkins(lv, n, spacing=3.0):
    lv.note('a patch of %d pumpkins to smash' % n)
    lv.row('pumpkin', lv.x + 2, 0.26, n, spacing)
    lv.x += 2 + n * spacing + 4


def sec_barrels(lv, n=1):
    """Barrels to hop: a ramp before each and a landing after."""
    x = lv.x
    lv.note('explosive barrels to jump')
    lv.put('ramp', x + 2, 0.83)
    lv.row('barrel', x + 7, 0.5, n, 1.0)
    lv.put('ramp', x + 9 + n + 2, 0.83, 'mirror')
    lv.x = x + 13 + n + 6


def sec_drop(lv, height, tex=''):
    """Steps down from a plank shelf."""
    x = lv.x
    lv.note('a climb and a drop of %s m' % fmt(height))
    steps = max(1, int(round(height / 1.66)))
    cx = x
    y = 0.0
    for s in range(steps):
        lv.put('ramp', cx + 2, y + 0.83, tex)
        if s:
            lv.row('box', cx + 0.5, y - 0.5, 4, 1, 0, tex)
        cx += 4
        y += 1.66
        lv.row('plank', cx + 2, y - 0.125, 2, 4, 0, tex)
        cx += 8
    lv.note('... and off the edge')
    lv.x = cx + 12


def sec_tubes(lv, n):
    lv.note('big tubes to roll away')
    lv.row('tube', lv.x + 3, 1.0, n, 5)
    lv.x += 3 + 5 * n + 6


def sec_bombs(lv, n):
    """Bombs in a pit between a kicker and a landing. The bike cannot hop, so bombs on the
    open road could only be nudged along at a crawl: they always get a ramp to clear them."""
    x = lv.x
    lv.note('bombs in a pit: jump them')
    lv.put('ramp', x + 2, 0.83)
    lv.row('bomb', x + 7, 0.36, n, 1.0)
    lv.put('ramp', x + 11 + n, 0.83, 'mirror')
    lv.x = x + 13 + n + 6


def sec_animals(lv, word, n):
    lv.note('%s in the way' % word)
    lv.row(word, lv.x + 3, 0.7 if word != 'moose' else 1.2, n, 3 if word != 'moose' else 5)
    lv.x += 4 + 4 * n + 6


def sec_seesaw(lv):
    x = lv.x
    lv.note('a seesaw: a loose plank on a triangle')
    lv.put('ramp', x + 2, 0.83)
    lv.put('triangle', x + 8, 0.5)
    lv.put('long_plank', x + 8, 1.2, 't=loose')
    lv.x = x + 14 + 8


SECTIONS_BY_TAB = [
    ['rolling', 'rolling', 'rolling', 'hill', 'table', 'flat', 'bigbump'],
    ['hill', 'table', 'kicker', 'drop', 'barrels', 'highroad', 'seesaw', 'bigbump'],
    ['table', 'kicker', 'drop', 'barrels', 'highroad', 'highroad', 'bombs', 'seesaw', 'tubes'],
    ['table', 'kicker', 'drop', 'barrels', 'highroad', 'highroad', 'bombs', 'tubes', 'pipe'],
]


def draft(d, n, title, kind, menu, goals):
    luid = 100 * d + n
    rank = menu / max(1, COUNTS[d] - 1)  # 0 first offered .. 1 last
    lv = Level(luid * 7919)
    rng = lv.rng
    theme = theme_of(title, d, n)
    icy = theme == 'cold-mountains'
    pumpkin_goal = any(t == 8 for t, _ in goals)
    coin_goal = any(t == 2 for t, _ in goals)
    flips = sum(v for t, v in goals if t in (3, 4))
    times = [v for t, v in goals if t == 1]
    best = min(times) / 1000.0 if times else 40.0
    # The track's length: a clean ride should beat the time with room to spare on the easy
    # tab and little on the extreme one; obstacles cost time the longer tabs make up.
    spare = [0.7, 0.78, 0.85, 0.9][d]
    slow = [0.8, 0.7, 0.6, 0.55][d] - 0.1 * rank
    length = max(90.0, min(1900.0, (best * spare - 4.5) * CRUISE * slow + 50))
    tex = 't=ice' if icy else ('t=rock' if theme == 'hard-rocks' else ('t=stone' if theme == 'desert' else ''))
    ride_tex = tex if not icy else ''

    head = []
    head.append('# %s — %s %d, menu place %d' % (title, TABS[d], n, menu))
    head.append('title "%s"' % title)
    head.append('level %s %d' % (TABS[d], n))
    head.append('kind %d' % kind)
    head.append('menu %d' % menu)
    head.append('theme %s' % theme)
    head.append('weather 0')
    head.append('light %s %s %s' % tuple(fmt(v) for v in LIGHTS[theme]))
    lv.x = 8.0

    if luid in GOLDEN:
        lv.note('the golden figure hides behind the start, up on a crate')
        lv.put('tall_box', -9, 1)
        lv.put('golden_figure', -9, 2.5)

    pool = SECTIONS_BY_TAB[d][:]
    if d == 0 and rank < 0.3:
        pool = ['rolling', 'rolling', 'flat']
    if icy:
        pool += ['icebridge', 'icebridge']
    if pumpkin_goal:
        pool += ['pumpkins', 'pumpkins', 'pumpkins']
    if flips:
        pool += ['kicker', 'kicker', 'kicker']
    want_coins = coin_goal or rng.random() < 0.5
    gap = 3.0 + 6.0 * (d / 3.0) + 4.0 * rank
    n_pumpkins = 0
    sections = 0
    checkpoints_every = max(45.0, length / 8)
    next_cp = checkpoints_every
    cps = []
    hazard_due = 0.0
    while lv.x < length - 15:
        kind_s = rng.choice(pool)
        # Later in the menu, fewer breathers between the obstacles.
        if kind_s == 'flat' and rng.random() < rank:
            kind_s = rng.choice(pool)
        if sections == 0:
            kind_s = 'flat'
        elif sections == 1 and icy:
            kind_s = 'icebridge'
        c = rng.randint(3, 6) if want_coins else 0
        if kind_s == 'flat':
            lv.note('a straight')
            sec_flat(lv, 12 + 10 * rng.random(), coins=c)
        elif kind_s == 'rolling':
            k = rng.randint(1, 3)
            steep = 5 + 10 * rank + 4 * d
            up = [round(steep * (0.6 + 0.4 * rng.random())) for _ in range(k)]
            sec_rolling(lv, up + [0] * rng.randint(0, 2) + [-v for v in reversed(up)], tex=ride_tex,
                        coins=c)
        elif kind_s == 'bump':
            sec_bump(lv, coins=c)
        elif kind_s == 'bigbump':
            sec_bump(lv, big=True, coins=c)
        elif kind_s == 'hill':
            sec_hill(lv, top=rng.choice([4, 8, 12]), tex=ride_tex, coins=c)
        elif kind_s == 'table':
            sec_table(lv, round(gap + rng.random() * 2, 1), coins=c,
                      pit=('barrels' if d >= 1 and rng.random() < 0.5 else ('bombs' if d >= 2 and rng.random() < 0.3 else '')),
                      tex=ride_tex)
        elif kind_s == 'kicker':
            sec_kicker(lv, steep=d >= 1 or flips > 0, coins=c, land_gap=round(8 + 3 * rng.random(), 1))
        elif kind_s == 'drop':
            sec_drop(lv, 1.66 * rng.randint(1, 2 + d), tex=ride_tex)
        elif kind_s == 'barrels':
            sec_barrels(lv, rng.randint(1, 1 + d))
        elif kind_s == 'highroad':
            sec_high_road(lv, 1.66 * rng.randint(2, 2 + d), 16 + 8 * rng.randint(0, 2 + d), rng.randint(0, d),
                          tex=ride_tex, coins=c, pumpkins=(rng.randint(1, 3) if pumpkin_goal else 0))
        elif kind_s == 'icebridge':
            sec_high_road(lv, 1.66 * rng.randint(1, 2), 16 + 8 * rng.randint(0, 2), rng.randint(0, 1 + d // 2),
                          tex='t=ice', coins=c)
        elif kind_s == 'pumpkins':
            sec_pumpkins(lv, rng.randint(3, 6 + 2 * d), spacing=round(2.5 + rng.random() * 2, 1))
        elif kind_s == 'bombs':
            sec_bombs(lv, rng.randint(1, 3))
        elif kind_s == 'tubes':
            sec_tubes(lv, rng.randint(1, 3))
        elif kind_s == 'seesaw':
            sec_seesaw(lv)
        elif kind_s == 'pipe':
            sec_pipe(lv, coins=c)
        sections += 1
        # Later in the menu, hazards between the obstacles too.
        hazard_due += (0.9 * rank) if (d >= 1 or rank > 0.5) and sections > 1 else 0.0
        while hazard_due >= 1.0:
            hazard_due -= 1.0
            sec_barrels(lv, rng.randint(1, 1 + d)) if rng.random() < 0.5 else sec_bombs(lv, rng.randint(1, 2 + d))
        if lv.x > next_cp and lv.x < length - 20:
            cps.append(lv.x - 3)
            next_cp = lv.x + checkpoints_every
        if pumpkin_goal and rng.random() < 0.5:
            sec_pumpkins(lv, rng.randint(2, 4), spacing=3.0)
    if pumpkin_goal and lv.pumpkins < 12:
        sec_pumpkins(lv, 12 - lv.pumpkins, spacing=2.8)
    finish = max(lv.x + 10, length)
    if lv.x < finish - 10:
        lv.note('the run-in to the finish')
        sec_flat(lv, finish - lv.x, coins=rng.randint(5, 8) if want_coins else 0)
    # Checkpoints: the plain ones stand in every mode that has checkpoints; the extra ones,
    # halfway between, only with extra checkpoints.
    if not cps and finish > 60:
        cps = [round(finish / 2)]
    lv.note('checkpoints')
    marks = [0.0] + cps + [finish]
    for x in cps:
        lv.put('checkpoint', x, 0)
    lv.note('extra checkpoints')
    for a, b in zip(marks, marks[1:]):
        lv.put('extra_checkpoint', lv.open_ground((a + b) / 2, finish), 0)
    head.append('start 0 1.0')
    head.append('finish %s' % fmt(finish))
    return '\n'.join(head + lv.lines) + '\n'


def main(argv):
    titles, kinds, orders, goals = read_catalogue()
    first = [0, 48, 93, 129]
    for d in range(4):
        for n in range(1, COUNTS[d] + 1):
            stem = '%s_%02d' % (TABS[d], n)
            path = os.path.join(OUT, stem + '.lvl')
            if argv and stem not in argv:
                continue
            if not argv and os.path.exists(path) and open(path).readline().startswith('# hand-tuned'):
                continue
            text = draft(d, n, titles[first[d] + n - 1], kinds.get((d, n), 0), orders[d].index(n), goals[d][n - 1])
            open(path, 'w').write(text)


if __name__ == '__main__':
    main(sys.argv[1:])
