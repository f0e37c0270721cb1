#!/usr/bin/env python3
"""What the stored rides prove, per built-in level, and what is still unproven.

    tools/autorider/goal_status.py [--all] [stem ...]

A level counts as proven when a stored ride finishes it (in any checkpoint mode), its "beat
a time" goal is won in each of the modes 0, 1 and 2, and each of its other goals (coins,
pumpkins, flips, no crash) is won in at least one mode. Reads the goal table
(game/state/LevelGoals.cpp) and the "# check:" lines of assets/levels/rides/*.keys, which name
exactly what the ride tests replay. Prints one line per level still short of that (or per
level with --all), then the totals; exits 1 when some level is short.
"""
import collections
import os
import re
import sys

from trim_checks import read_rides

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
TABS = [('easy', 'Easy', 48), ('medium', 'Medium', 45), ('hard', 'Hard', 36), ('extreme', 'Extreme', 10)]
NAMES = {1: 'time', 2: 'coins', 3: 'back flips', 4: 'front flips', 5: 'no crash', 6: 'finish', 8: 'pumpkins'}
MODES = range(3)


def goal_table():
    src = open(os.path.join(ROOT, 'game', 'state', 'LevelGoals.cpp')).read()

    def table(name):
        body = re.search(r'%s\[\d+\] = \{(.*?)\};' % name, src, re.S).group(1)
        return [int(x) for x in re.sub(r'//[^\n]*', '', body).split(',') if x.strip()]

    goals = {}
    for stem, cap, count in TABS:
        types, values = table('k%sGoalTypes' % cap), table('k%sGoalValues' % cap)
        for n in range(1, count + 1):
            goals['%s_%02d' % (stem, n)] = [(types[3 * (n - 1) + g], values[3 * (n - 1) + g]) for g in range(3)]
    return goals


def proven_pairs():
    """stem -> {(mode, goal)} and {('finish', mode)}, from the check lines the ride tests replay."""
    proven = collections.defaultdict(set)
    for stem, files in read_rides(None).items():
        for _, won in files.values():
            for mode, goals in won.items():
                proven[stem] |= {('finish', mode)} | {(mode, g) for g in goals}
    return proven


def missing(goals, proven):
    out = []
    if not any(('finish', m) in proven for m in MODES):
        out.append('finish')
    for g, (kind, value) in enumerate(goals):
        if kind == 1:
            out += ['time %d ms in mode %d' % (value * 1.2 if m == 1 else value, m) for m in MODES
                    if (m, g) not in proven]
        elif kind in NAMES and kind != 6 and not any((m, g) in proven for m in MODES):
            out.append(NAMES[kind] + (' %d' % value if kind in (3, 4) else ''))
    return out


def main(args):
    show_all = '--all' in args
    stems = [a for a in args if not a.startswith('--')]
    goals, proven = goal_table(), proven_pairs()
    short = 0
    for stem in goals:
        if stems and stem not in stems:
            continue
        miss = missing(goals[stem], proven[stem])
        short += bool(miss)
        if miss or show_all:
            modes = ''.join(str(m) for m in MODES if ('finish', m) in proven[stem]) or '-'
            print('%-11s finishes in modes %-3s %s' % (stem, modes, ('missing: ' + ', '.join(miss)) if miss else 'proven'))
    total = len(stems) if stems else len(goals)
    print('%d of %d levels proven' % (total - short, total))
    return 1 if short else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
