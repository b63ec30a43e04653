#!/usr/bin/env python3
# Prints the include layers of one folder of the repository (default events/) and the includes
# that run back up: python3 tools/include_layers.py [ROOT] [FOLDER].
# A file's layer is one above the highest layer among the folder's files it
# includes (headers and sources alike); an include "runs back up" when it closes a cycle of
# header/source pairs (a component includes, through others, back into itself).
import os, re, sys
root = sys.argv[1] if len(sys.argv) > 1 else '.'
folder = sys.argv[2] if len(sys.argv) > 2 else 'events'
d = os.path.join(root, folder)
files = sorted(f for f in os.listdir(d) if f.endswith(('.h', '.cpp')))
inc = {}
for f in files:
    inc[f] = [m for m in re.findall(r'#include "' + folder + '/([^"]+)"', open(os.path.join(d, f)).read()) if m != f]
layer = {}
def L(f, stack=()):
    if f in layer: return layer[f]
    if f in stack: raise SystemExit('file cycle at ' + f)
    layer[f] = 1 + max([L(g, stack + (f,)) for g in inc[f]] or [-1])
    return layer[f]
for f in files: L(f)
stem = lambda f: f.rsplit('.', 1)[0]
# component graph
comp = {}
for f in files:
    for g in inc[f]:
        if stem(g) != stem(f): comp.setdefault(stem(f), set()).add(stem(g))
back = []
def reach(a, b, seen):
    if a == b: return True
    if a in seen: return False
    seen.add(a)
    return any(reach(n, b, seen) for n in comp.get(a, ()))
for f in files:
    for g in inc[f]:
        if stem(g) != stem(f) and reach(stem(g), stem(f), set()): back.append(f'{f} -> {g}')
by = {}
for f in files: by.setdefault(layer[f], []).append(f)
for n in sorted(by): print(f'L{n}: ' + ' '.join(by[n]))
print(f'includes inside {folder}/: {sum(len(v) for v in inc.values())}; running back up (closing a cycle of header/source pairs): {len(back)}')
for b in back: print('  ' + b)
