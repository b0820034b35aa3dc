#!/usr/bin/env python3
"""Writes the font modules that ship with ansimal into fonts/ (or the folder given).

blocks.chr and shade.chr are drawn from one small pixel font, six pixels high: blocks.chr puts
two pixel rows into one cell with the half blocks, shade.chr gives every pixel a cell of its own
in the shade characters, with a shadow. lines.chr is drawn directly in box characters. The files are code page 437 text
with CR LF line ends, one glyph after another: ">" and the character, the width, the height, and
the rows. Lower-case letters are left out, the generator looks up capitals; ä, ö and ü are drawn
like their capitals.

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
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
