#!/usr/bin/env python3
"""Reads screenshots of the Parvelle window for the end-to-end test.

    shot.py layout IMAGE                 the input box: "top bottom left right", right
                                         where its scroll bar (and the control's) starts
    shot.py count IMAGE X0 Y0 X1 Y1 R G B
                                         pixels of exactly that colour in the box
    shot.py link IMAGE TOP LEFT RIGHT    centre "x y" of the red link word of an error
                                         message (style 0) above row TOP
    shot.py bottom IMAGE TOP LEFT RIGHT  the last message, just above the input box
                                         at row TOP: "R G B" of its background
    shot.py lastline IMAGE TOP LEFT RIGHT R G B
                                         the lowest line of text of that colour above
                                         row TOP: "x0 x1 y" (its ends and middle)
    shot.py separator IMAGE TOP LEFT RIGHT
                                         row of the separator line above the last message
    shot.py same IMAGE1 IMAGE2 X0 Y0 X1 Y1
                                         exit 0 when the two boxes are equal
    shot.py badge IMAGE TOP LEFT RIGHT   the new-messages badge just above row TOP:
                                         "x0 y0 x1 y1" of its box (inclusive)

Coordinates are those of the image (the root window); X1 and Y1 are exclusive.
Exit status 1 means "not found"; a message on stderr says what.
"""
import subprocess
import sys

BLACK = (0, 0, 0)
# The error style: background, frame and link colour, and body text.
ERROR_BACK = (255, 195, 143)


class Image:
    def __init__(self, path):
        data = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], check=True,
                              stdout=subprocess.PIPE).stdout
        # P6 header: magic, width, height, maximum, each followed by white space.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        self.width = int(fields[1])
        self.height = int(fields[2])
        self.data = data[pos:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def is_red(p):
    return p[0] >= 230 and p[1] <= 40 and p[2] <= 40


def is_dark_red(p):
    return 100 <= p[0] <= 180 and p[1] <= 30 and p[2] <= 30


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def layout(img):
    """The input box is the tallest band of mostly black rows; its scroll bar,
    like the control's above it, is what follows the black on the right."""
    best = (0, -1, -1)
    run_start = None
    for y in range(img.height + 1):
        black = 0
        if y < img.height:
            black = sum(1 for x in range(img.width) if img.at(x, y) == BLACK)
        if y < img.height and black >= 150:
            if run_start is None:
                run_start = y
        elif run_start is not None:
            if y - run_start > best[0]:
                best = (y - run_start, run_start, y - 1)
            run_start = None
    height, top, bottom = best
    if height < 50:
        fail('no input box (black band) in the picture')
    middle = (top + bottom) // 2
    xs = [x for x in range(img.width) if img.at(x, middle) == BLACK]
    print(top, bottom, xs[0], xs[-1] + 1)


def count(img, x0, y0, x1, y1, colour):
    n = 0
    for y in range(max(0, y0), min(img.height, y1)):
        for x in range(max(0, x0), min(img.width, x1)):
            if img.at(x, y) == colour:
                n += 1
    print(n)


def components(points, dx_max, dy_max):
    """Groups points that lie within dx_max columns and dy_max rows of each other."""
    left = set(points)
    groups = []
    while left:
        seed = left.pop()
        group = [seed]
        todo = [seed]
        while todo:
            x, y = todo.pop()
            for dy in range(-dy_max, dy_max + 1):
                for dx in range(-dx_max, dx_max + 1):
                    q = (x + dx, y + dy)
                    if q in left:
                        left.remove(q)
                        group.append(q)
                        todo.append(q)
        groups.append(group)
    return groups


def link(img, top, left, right):
    """The link word of the error message is red on the error background, with the
    message's dark red text just left of it on the same line; titles, frames and
    the error icon have no such text beside them."""
    red = [(x, y) for y in range(min(top, img.height)) for x in range(left, right)
           if is_red(img.at(x, y))]
    found = []
    for group in components(red, 3, 1):
        xs = [p[0] for p in group]
        ys = [p[1] for p in group]
        x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
        if not (20 <= x1 - x0 <= 150 and 7 <= y1 - y0 <= 20):
            continue
        if not any(img.at(x, y) == ERROR_BACK for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)):
            continue
        beside = any(is_dark_red(img.at(x, y))
                     for y in range(y0, y1 + 1) for x in range(max(0, x0 - 80), x0))
        if beside:
            found.append((x0, x1, y0, y1))
    if len(found) != 1:
        fail('link word: %d candidates %s' % (len(found), found))
    x0, x1, y0, y1 = found[0]
    print((x0 + x1) // 2, (y0 + y1) // 2)


def bottom_colour(img, top, left, right):
    """The commonest colour of the last rows of the control, frames and text aside."""
    tally = {}
    for y in range(max(0, top - 12), top):
        for x in range(left + 8, right):
            p = img.at(x, y)
            tally[p] = tally.get(p, 0) + 1
    for frame in (BLACK, (255, 0, 0), (80, 80, 80)):
        tally.pop(frame, None)
    if not tally:
        fail('nothing above the input box')
    colour = max(tally, key=tally.get)
    print(*colour)


def last_line(img, top, left, right, colour):
    """Rows with text of the colour, from the input box up to the first gap."""
    rows = []
    y = top - 1
    while y >= 0:
        xs = [x for x in range(left, right) if img.at(x, y) == colour]
        # A separator or frame row is a full line of one colour, not text.
        if xs and len(xs) < (right - left) * 0.6:
            rows.append((y, xs[0], xs[-1]))
        elif rows:
            break
        y -= 1
        if top - y > 200:
            break
    if not rows:
        fail('no text of colour %s above the input box' % (colour,))
    x0 = min(r[1] for r in rows)
    x1 = max(r[2] for r in rows)
    ys = [r[0] for r in rows]
    print(x0, x1, (min(ys) + max(ys)) // 2)


def separator(img, top, left, right):
    """The first row above the input box that is black from edge to edge."""
    for y in range(top - 1, -1, -1):
        if all(img.at(x, y) == BLACK for x in range(left, right)):
            print(y)
            return
    fail('no separator line above the last message')


def badge(img, top, left, right):
    """The badge is drawn in the separator's colour (black in Parvelle) over
    the bottom of the list: rows holding a long black run that reaches
    neither side, as the separators do, nor is a piece of text."""
    rows = []
    for y in range(max(0, top - 60), top):
        x = left
        while x < right:
            if img.at(x, y) != BLACK:
                x += 1
                continue
            start = x
            while x < right and img.at(x, y) == BLACK:
                x += 1
            if x - start >= 60 and start > left + 2 and x < right - 2:
                rows.append((y, start, x - 1))
    if not rows:
        fail('no badge above the input box')
    ys = [r[0] for r in rows]
    print(min(r[1] for r in rows), min(ys), max(r[2] for r in rows), max(ys))


def same(a, b, x0, y0, x1, y1):
    for y in range(y0, y1):
        for x in range(x0, x1):
            if a.at(x, y) != b.at(x, y):
                fail('pictures differ at %d,%d' % (x, y))


def main(argv):
    if len(argv) < 3:
        fail(__doc__)
    command, path = argv[1], argv[2]
    args = [int(a) for a in argv[3:]] if command != 'same' else None
    if command == 'layout':
        layout(Image(path))
    elif command == 'count':
        count(Image(path), *args[:4], tuple(args[4:7]))
    elif command == 'link':
        link(Image(path), *args[:3])
    elif command == 'bottom':
        bottom_colour(Image(path), *args[:3])
    elif command == 'lastline':
        last_line(Image(path), *args[:3], tuple(args[3:6]))
    elif command == 'separator':
        separator(Image(path), *args[:3])
    elif command == 'badge':
        badge(Image(path), *args[:3])
    elif command == 'same':
        same(Image(path), Image(argv[3]), *[int(a) for a in argv[4:8]])
    else:
        fail('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)
