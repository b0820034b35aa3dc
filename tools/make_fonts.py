#!/usr/bin/env python3
"""Writes the font modules that ship with ansimal into fonts/ (or the folder given).

blocks.chr and shade.chr are drawn from one small pixel font, six pixels high: blocks.chr puts
two pixel rows into one cell with the half blocks, shade.chr gives every pixel a cell of its own
in the shade characters, with a shadow. lines.chr is drawn directly in box characters. The files are code page 437 text
with CR LF line ends, one glyph after another: ">" and the character, the width, the height, and
the rows. Lower-case letters are left out, the generator looks up capitals; ä, ö and ü are drawn
like their capitals.

ansimal.tdf is a TheDraw font file of three fonts drawn from the same pixel font, for the letters
it has from "!" to "~": BREIT, a block font of two full blocks a pixel, two pixel rows a line;
UMRISS, an outline font that follows the edges between set and clear pixels, drawn in whatever
outline style the text generator is set to; FEUER, a colour font of a cell a pixel, yellow at the
top through brown to red, with a blue shadow.

    python3 tools/make_fonts.py            # writes fonts/*.chr
    python3 tools/make_fonts.py --show     # prints every glyph of every font instead
"""
import os
import sys

# --- The pixel font: "#" a set pixel, "." a clear one; every glyph six rows high ---

PIXELS = {
    "A": ".##. #..# #..# #### #..# #..#",
    "B": "###. #..# ###. #..# #..# ###.",
    "C": ".### #... #... #... #... .###",
    "D": "###. #..# #..# #..# #..# ###.",
    "E": "#### #... ###. #... #... ####",
    "F": "#### #... ###. #... #... #...",
    "G": ".### #... #.## #..# #..# .###",
    "H": "#..# #..# #### #..# #..# #..#",
    "I": "### .#. .#. .#. .#. ###",
    "J": "...# ...# ...# ...# #..# .##.",
    "K": "#..# #.#. ##.. #.#. #..# #..#",
    "L": "#... #... #... #... #... ####",
    "M": "#...# ##.## #.#.# #...# #...# #...#",
    "N": "#...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# .###.",
    "P": "###. #..# #..# ###. #... #...",
    "Q": ".###. #...# #...# #.#.# #..#. .##.#",
    "R": "###. #..# #..# ###. #.#. #..#",
    "S": ".### #... .##. ...# ...# ###.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#..# #..# #..# #..# #..# .##.",
    "V": "#...# #...# #...# .#.#. .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# ##.## #...#",
    "X": "#..# #..# .##. .##. #..# #..#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#..",
    "Z": "#### ...# ..#. .#.. #... ####",
    "Ä": "#..# .... .##. #..# #### #..#",
    "Ö": ".#.#. ..... .###. #...# #...# .###.",
    "Ü": "#..# .... #..# #..# #..# .##.",
    "ß": ".##. #..# #.#. #..# #..# #.#.",
    "0": ".##. #..# #.## ##.# #..# .##.",
    "1": ".#. ##. .#. .#. .#. ###",
    "2": ".##. #..# ..#. .#.. #... ####",
    "3": "###. ...# .##. ...# ...# ###.",
    "4": "#..# #..# #### ...# ...# ...#",
    "5": "#### #... ###. ...# ...# ###.",
    "6": ".##. #... ###. #..# #..# .##.",
    "7": "#### ...# ..#. .#.. .#.. .#..",
    "8": ".##. #..# .##. #..# #..# .##.",
    "9": ".##. #..# #..# .### ...# .##.",
    ".": ". . . . . #",
    ",": ".. .. .. .. .# #.",
    "!": "# # # # . #",
    "?": ".##. #..# ..#. .#.. .... .#..",
    "-": "... ... ### ... ... ...",
    "+": "... .#. ### .#. ... ...",
    "=": "... ### ... ### ... ...",
    ":": ". . # . . #",
    ";": ".. .. .# .. .# #.",
    "'": "# # . . . .",
    '"': "#.# #.# ... ... ... ...",
    "(": ".# #. #. #. #. .#",
    ")": "#. .# .# .# .# #.",
    "[": "## #. #. #. #. ##",
    "]": "## .# .# .# .# ##",
    "/": "...# ..#. ..#. .#.. .#.. #...",
    "\\": "#... .#.. .#.. ..#. ..#. ...#",
    "|": "# # # # # #",
    "&": ".##.. #..#. .##.. #.#.# #..#. .##.#",
    "#": ".#.#. ##### .#.#. ##### .#.#. .....",
    "*": "#.# .#. #.# ... ... ...",
    "%": "#..# ...# ..#. .#.. #... #..#",
    "$": "..#.. .#### #.#.. .###. ..#.# ####.",
    "@": ".##. #..# #.## #.## #... .###",
    "_": ".... .... .... .... .... ####",
    "<": "..# .#. #.. .#. ..# ...",
    ">": "#.. .#. ..# .#. #.. ...",
    "^": ".#. #.# ... ... ... ...",
}

# Thin strokes look better in the half blocks that split a cell down the middle.
BLOCK_OVERRIDES = {
    "'": ["▐"],
    '"': ["▐ ▐"],
    "|": ["▐", "▐", "▐"],
    "[": ["▐▀", "▐ ", "▐▄"],
    "]": ["▀▌", " ▌", "▄▌"],
}


def pixel_rows(name):
    return PIXELS[name].split()


def half_blocks(rows):
    """Two pixel rows to a cell: upper, lower, both or neither."""
    cells = {(False, False): " ", (True, False): "▀", (False, True): "▄", (True, True): "█"}
    out = []
    for top, bottom in zip(rows[0::2], rows[1::2]):
        out.append("".join(cells[(t == "#", b == "#")] for t, b in zip(top, bottom)))
    return out


SHADOW_X, SHADOW_Y = 1, 1  # cells the shadow lies right of and below the letter
LIT_ROWS = 3                # upper rows of a letter in the dark shade, the rest in the medium


def shaded(rows):
    """A cell per pixel: the letter dark above and medium below, as if lit from above, with a
    light shadow one cell right and down."""
    height, width = len(rows), len(rows[0])

    def on(x, y):
        return 0 <= y < height and 0 <= x < width and rows[y][x] == "#"

    out = []
    for y in range(height + SHADOW_Y):
        line = ""
        for x in range(width + SHADOW_X):
            if on(x, y):
                line += "▓" if y < LIT_ROWS else "▒"
            elif on(x - SHADOW_X, y - SHADOW_Y):
                line += "░"
            else:
                line += " "
        out.append(line)
    return out


# --- The line font: double lines outside, single lines for the middle strokes ---

LINES = {
    "A": ["╔══╗", "║  ║", "╟──╢", "║  ║"],
    "B": ["╔═╗ ", "╟─╨╖", "║  ║", "╚══╝"],
    "C": ["╔═══", "║   ", "║   ", "╚═══"],
    "D": ["╔═╗ ", "║ ╚╗", "║ ╔╝", "╚═╝ "],
    "E": ["╔═══", "╟── ", "║   ", "╚═══"],
    "F": ["╔═══", "╟── ", "║   ", "║   "],
    "G": ["╔═══", "║   ", "║ ─╖", "╚══╝"],
    "H": ["║  ║", "╟──╢", "║  ║", "║  ║"],
    "I": ["═╦═", " ║ ", " ║ ", "═╩═"],
    "J": ["   ║", "   ║", "╓  ║", "╚══╝"],
    "K": ["║ ╔╝", "╟─╢ ", "║ ╚╗", "║  ║"],
    "L": ["║   ", "║   ", "║   ", "╚═══"],
    "M": ["╔═╦═╗", "║ ║ ║", "║   ║", "║   ║"],
    "N": ["╔╗  ║", "║╚╗ ║", "║ ╚╗║", "║  ╚╝"],
    "O": ["╔══╗", "║  ║", "║  ║", "╚══╝"],
    "P": ["╔══╗", "║  ║", "╟──╜", "║   "],
    "Q": ["╔══╗ ", "║  ║ ", "║  ║ ", "╚══╬═"],
    "R": ["╔══╗", "║  ║", "╟─╥╜", "║ ╚╗"],
    "S": ["╔═══", "╚══╗", "   ║", "═══╝"],
    "T": ["══╦══", "  ║  ", "  ║  ", "  ║  "],
    "U": ["║  ║", "║  ║", "║  ║", "╚══╝"],
    "V": ["║  ║", "║  ║", "╚╗╔╝", " ╚╝ "],
    "W": ["║   ║", "║   ║", "║ ║ ║", "╚═╩═╝"],
    "X": ["║  ║", "╚╗╔╝", "╔╝╚╗", "║  ║"],
    "Y": ["║   ║", "╚╗ ╔╝", " ╚╦╝ ", "  ║  "],
    "Z": ["═══╗", " ╔═╝", "╔╝  ", "╚═══"],
    "Ä": ["■  ■", "╔══╗", "╟──╢", "║  ║"],
    "Ö": ["■  ■", "╔══╗", "║  ║", "╚══╝"],
    "Ü": ["■  ■", "║  ║", "║  ║", "╚══╝"],
    "ß": ["╔══╗", "║ ╔╝", "║ ╚╗", "║ ═╝"],
    "0": ["╔═╗", "║ ║", "║ ║", "╚═╝"],
    "1": ["═╗ ", " ║ ", " ║ ", "═╩═"],
    "2": ["═══╗", "╔══╝", "║   ", "╚═══"],
    "3": ["═══╗", " ──╢", "   ║", "═══╝"],
    "4": ["║  ║", "╚══╣", "   ║", "   ║"],
    "5": ["╔═══", "╙──╖", "   ║", "═══╝"],
    "6": ["╔═══", "╟──╖", "║  ║", "╚══╝"],
    "7": ["═══╗", "  ╔╝", "  ║ ", "  ║ "],
    "8": ["╔══╗", "╚╗╔╝", "╔╝╚╗", "╚══╝"],
    "9": ["╔══╗", "║  ║", "╙──╢", "═══╝"],
    ".": ["", "", "", "■"],
    ",": ["", "", "", "╜"],
    "!": ["║", "║", "", "■"],
    "?": ["═══╗", " ╔═╝", " ║  ", " ■  "],
    "-": ["", "───"],
    "+": [" │ ", "─┼─", " │ "],
    "=": ["", "═══"],
    ":": ["", "■", "", "■"],
    ";": ["", "■", "", "╜"],
    "'": ["║"],
    '"': ["║ ║"],
    "(": ["┌─", "│ ", "│ ", "└─"],
    ")": ["─┐", " │", " │", "─┘"],
    "[": ["╔═", "║ ", "║ ", "╚═"],
    "]": ["═╗", " ║", " ║", "═╝"],
    "/": ["  ┌┘", " ┌┘ ", "┌┘  ", "┘   "],
    "\\": ["└┐  ", " └┐ ", "  └┐", "   └"],
    "|": ["│", "│", "│", "│"],
    "&": ["╔═╗ ", "╚╦╝ ", "╔╩╗╥", "╚═╩╝"],
    "#": [" ║ ║ ", "═╬═╬═", "═╬═╬═", " ║ ║ "],
    "*": ["└┼┘", "┌┼┐"],
    "%": ["■  ╔", "  ╔╝", " ╔╝ ", "╔╝ ■"],
    "$": ["╔╪═", "╚╪╗", "═╪╝"],
    "@": ["╔══╗", "║╔╗║", "║╚╩╝", "╚═══"],
    "_": ["", "", "", "════"],
    "<": ["  ╔", "╔═╝", "╚═╗", "  ╚"],
    ">": ["╗  ", "╚═╗", "╔═╝", "╝  "],
    "^": ["╔╗", "╝╚"],
}

LOWER_TWINS = {"ä": "Ä", "ö": "Ö", "ü": "Ü"}


def with_twins(glyphs):
    full = dict(glyphs)
    for lower, upper in LOWER_TWINS.items():
        full[lower] = glyphs[upper]
    return full


def blocks_font():
    glyphs = {name: half_blocks(pixel_rows(name)) for name in PIXELS}
    glyphs.update(BLOCK_OVERRIDES)
    return with_twins(glyphs)


def shade_font():
    return with_twins({name: shaded(pixel_rows(name)) for name in PIXELS})


def lines_font():
    return with_twins(LINES)


FONTS = {
    "blocks.chr": ("Half and full blocks, three rows high.", blocks_font),
    "lines.chr": ("Double box lines with single middle strokes, four rows high.", lines_font),
    "shade.chr": ("Shaded letters lit from above with a shadow, seven rows high.", shade_font),
}


# --- TheDraw fonts ---

TDF_FIRST, TDF_LAST = 33, 126  # the letters a TheDraw font can hold, "!" to "~"


def tdf_letters():
    return [name for name in PIXELS if TDF_FIRST <= ord(name) <= TDF_LAST]


def breit_glyph(rows):
    """Half blocks, each pixel two cells wide."""
    return ["".join(ch * 2 for ch in line) for line in half_blocks(rows)]


def squared(rows):
    """The pixels with every diagonal step filled (the clear pixel of the upper row), so that
    each corner point of the grid has a letter of its own."""
    grid = [list(row) for row in rows]
    changed = True
    while changed:
        changed = False
        for y in range(len(grid) - 1):
            for x in range(len(grid[0]) - 1):
                tl, tr = grid[y][x] == "#", grid[y][x + 1] == "#"
                bl, br = grid[y + 1][x] == "#", grid[y + 1][x + 1] == "#"
                if (tl, tr, bl, br) in ((True, False, False, True), (False, True, True, False)):
                    grid[y][x if not tl else x + 1] = "#"
                    changed = True
    return ["".join(row) for row in grid]


def umriss_glyph(rows):
    """A cell at each corner point of the pixel grid: the edges between set and clear pixels
    that meet there, named by the outline letters (A top, B bottom, C left and D right edges,
    E F K L outer corners, G H I J inner ones); O inside the letter, @ outside it."""
    rows = squared(rows)
    height, width = len(rows), len(rows[0])

    def on(x, y):
        return 0 <= y < height and 0 <= x < width and rows[y][x] == "#"

    out = []
    for y in range(height + 1):
        line = ""
        for x in range(width + 1):
            tl, tr, bl, br = on(x - 1, y - 1), on(x, y - 1), on(x - 1, y), on(x, y)
            line += OUTLINE_POINTS[(tl, tr, bl, br)]
        out.append(line.rstrip("@"))
    return out


# (top-left, top-right, bottom-left, bottom-right pixel set) -> the outline letter there.
OUTLINE_POINTS = {
    (False, False, False, False): "@", (True, True, True, True): "O",
    (False, False, True, True): "A", (True, True, False, False): "B",
    (False, True, False, True): "C", (True, False, True, False): "D",
    (False, False, False, True): "E", (False, False, True, False): "F",
    (True, True, True, False): "G", (True, True, False, True): "H",
    (True, False, True, True): "I", (False, True, True, True): "J",
    (False, True, False, False): "K", (True, False, False, False): "L",
}

FEUER_ROWS = [0x0E, 0x0E, 0x06, 0x06, 0x04, 0x04]  # PC attributes from the top: yellow, brown, red
FEUER_SHADOW = ("▒", 0x01)                           # blue on black


def feuer_glyph(rows):
    """A full block a pixel in the colour of its row, the shadow one cell right and down;
    a list of lines of (character, attribute)."""
    height, width = len(rows), len(rows[0])

    def on(x, y):
        return 0 <= y < height and 0 <= x < width and rows[y][x] == "#"

    out = []
    for y in range(height + 1):
        line = []
        for x in range(width + 1):
            if on(x, y):
                line.append(("█", FEUER_ROWS[y]))
            elif on(x - 1, y - 1):
                line.append(FEUER_SHADOW)
            else:
                line.append((" ", 0x07))
        while line and line[-1][0] == " ":
            line.pop()
        out.append(line)
    return out


def tdf_glyph(lines, colour):
    width = max(len(line) for line in lines)
    data = bytes([width, len(lines)])
    for k, line in enumerate(lines):
        for cell in line:
            data += cell[0].encode("cp437") + bytes([cell[1]]) if colour else cell.encode("cp437")
        if k < len(lines) - 1:
            data += b"\r"
    return data + b"\0"


def tdf_font(name, kind, spacing, glyphs):
    """One font: the sentinel, the name, the kind (0 outline, 1 block, 2 colour), the spacing
    stored plus one, the size of the character data, the 94 glyph offsets, the data."""
    offsets, block = [0xFFFF] * (TDF_LAST - TDF_FIRST + 1), b""
    for letter in sorted(glyphs):
        offsets[ord(letter) - TDF_FIRST] = len(block)
        block += tdf_glyph(glyphs[letter], kind == 2)
    header = b"\x55\xAA\x00\xFF" + bytes([len(name)]) + name.encode("ascii").ljust(12, b"\0")
    header += bytes(4) + bytes([kind, spacing + 1]) + len(block).to_bytes(2, "little")
    return header + b"".join(o.to_bytes(2, "little") for o in offsets), block


def tdf_text(fonts):
    """The file: its signature, then the fonts back to back, every one but the last closed by a
    00h inside its character data, as the font editor writes them."""
    out = b"\x13TheDraw FONTS file\x1a"
    for k, font in enumerate(fonts):
        header, block = tdf_font(*font)
        if k < len(fonts) - 1:
            block += b"\0"
            header = header[:23] + len(block).to_bytes(2, "little") + header[25:]
        out += header + block
    return out


def tdf_fonts():
    letters = tdf_letters()
    return [
        ("BREIT", 1, 3, {ch: breit_glyph(pixel_rows(ch)) for ch in letters}),
        ("UMRISS", 0, 3, {ch: umriss_glyph(pixel_rows(ch)) for ch in letters}),
        ("FEUER", 2, 4, {ch: feuer_glyph(pixel_rows(ch)) for ch in letters}),
    ]


TDF_FILES = {"ansimal.tdf": tdf_fonts}


def module_text(title, glyphs):
    lines = ["ansimal font module: " + title, "Each glyph: >letter, width, height, rows."]
    for name in sorted(glyphs, key=lambda ch: ch.encode("cp437")):
        rows = [row.rstrip() for row in glyphs[name]]
        width = max(len(row) for row in glyphs[name])
        lines += [">" + name, str(width), str(len(rows))] + rows
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def show(glyphs):
    for name in sorted(glyphs, key=lambda ch: ch.encode("cp437")):
        print(">" + name)
        for row in glyphs[name]:
            print("  |" + row + "|")


def main(argv):
    if "--show" in argv:
        for file_name, (title, build) in FONTS.items():
            print("=== " + file_name)
            show(build())
        return 0
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fonts")
    os.makedirs(folder, exist_ok=True)
    for file_name, (title, build) in FONTS.items():
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(module_text(title, build()))
    for file_name, build in TDF_FILES.items():
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(tdf_text(build()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
