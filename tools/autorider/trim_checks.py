#!/usr/bin/env python3
"""Keeps the ride tests lean: per level, the fewest (ride, mode) replays that still prove
every (checkpoint mode, goal) pair some stored ride of the level proves, and its finish.

    tools/autorider/trim_checks.py [stem ...]

Reads the "# check:" lines of assets/levels/rides/*.keys (all levels, or the stems named),
picks replays greedily (most pairs first, the level's own <stem>.keys before the others),
rewrites each kept ride's check line to the modes kept and removes the rides no longer
needed; when <stem>.keys is not among the kept ones, the kept ride with most modes takes its
name. Run it after storing new rides with the autorider (which judges every mode), then run
the ride tests.
"""
import collections
import glob
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
RIDES = os.path.join(ROOT, 'assets', 'levels', 'rides')


def read_rides(stems):
    rides = collections.defaultdict(dict)
    for path in sorted(glob.glob(os.path.join(RIDES, '*.keys'))):
        name = os.path.basename(path)[:-len('.keys')]
        stem = name.split('.')[0]
        if stems and stem not in stems:
            continue
        lines = open(path).read().split('\n')
        checks = [l for l in lines if l.startswith('# check:')]
        if not checks:
            continue
        won = {}
        for mode, goals in re.findall(r'--expect-goals (\d):([\d,-]+)', checks[0]):
            won[int(mode)] = set() if goals == '-' else {int(g) for g in goals.split(',')}
        if won:  # rides checked by stars alone are left as they are
            rides[stem][name] = (lines, won)
    return rides


def choose(files):
    """(ride, mode) replays covering every proven pair and the finish."""
    need = {('finish',)}
    for _, won in files.values():
        for mode, goals in won.items():
            need |= {(mode, g) for g in goals}
    pairs = [(name, mode) for name, (_, won) in files.items() for mode in won]
    stem = min(files, key=len)
    chosen = collections.defaultdict(list)

    def covers(pair):
        name, mode = pair
        return {('finish',)} | {(mode, g) for g in files[name][1][mode]}

    while need:
        best = max(pairs, key=lambda p: (len(need & covers(p)), p[0] == stem, -p[1]))
        need -= covers(best)
        chosen[best[0]].append(best[1])
        pairs.remove(best)
    return chosen


def main():
    rides = read_rides(set(sys.argv[1:]))
    replays = 0
    for stem, files in sorted(rides.items()):
        chosen = choose(files)
        primary = stem if stem in chosen else max(chosen, key=lambda n: len(chosen[n]))
        out = {}
        for name, modes in chosen.items():
            lines, won = files[name]
            modes.sort()
            replays += len(modes)
            text = []
            for line in lines:
                if line.startswith('# check:'):
                    head = re.match(r'# check: (--luid \d+ --seed \d+)', line).group(1)
                    line = '# check: %s --checkpoint-mode %s --expect-finish%s' % (
                        head, ','.join(map(str, modes)),
                        ''.join(' --expect-goals %d:%s' % (m, ','.join(map(str, sorted(won[m]))) or '-')
                                for m in modes))
                text.append(line)
            out[stem if name == primary else name] = '\n'.join(text)
        for name in files:
            os.remove(os.path.join(RIDES, name + '.keys'))
        for name, text in out.items():
            open(os.path.join(RIDES, name + '.keys'), 'w').write(text)
    print('replays kept:', replays)


if __name__ == '__main__':
    main()
