"""The board's keyboard and pointing devices."""

import time

from board.qmp import Qmp

# The guest polls its devices, and a press that falls between two polls is lost.
PAUSE = 0.08
TABLET_RANGE = 0x7FFF
LARGEST_MOUSE_STEP = 127

KEY_NAMES = {"enter": "ret", "space": "spc", "pageup": "pgup", "pagedown": "pgdn"}
PLAIN_SYMBOLS = " \n\t-=[]\\;',./`"
SYMBOL_KEYS = """spc ret tab minus equal bracket_left bracket_right backslash semicolon apostrophe
                 comma dot slash grave_accent""".split()
SHIFTED = dict(zip('!@#$%^&*()_+{}|:"<>?~', "1234567890-=[]\\;',./`"))


def _send(qmp: Qmp, *events: tuple[str, dict]) -> None:
    qmp.execute("input-send-event", events=[{"type": kind, "data": data} for kind, data in events])
    time.sleep(PAUSE)


class Keyboard:
    def __init__(self, qmp: Qmp):
        self._qmp = qmp

    def press(self, *keys: str) -> None:
        """Presses the keys in turn: "enter", "esc", "f10", "down", "shift+tab", "a"."""
        for key in keys:
            codes = [KEY_NAMES.get(name, name) for name in key.split("+")]
            strokes = [(code, True) for code in codes] + [(code, False) for code in codes[::-1]]
            events = [
                ("key", {"down": down, "key": {"type": "qcode", "data": code}})
                for code, down in strokes
            ]
            _send(self._qmp, *events)

    def type(self, text: str) -> None:
        symbols = dict(zip(PLAIN_SYMBOLS, SYMBOL_KEYS))
        for character in text:
            plain = SHIFTED.get(character, character.lower())
            self.press(("shift+" if plain != character else "") + symbols.get(plain, plain))


class _Pointer:
    def __init__(self, qmp: Qmp, product: str):
        self._qmp = qmp
        self._product = product

    def down(self, button: str = "left") -> None:
        self._send(("btn", {"down": True, "button": button}))

    def up(self, button: str = "left") -> None:
        self._send(("btn", {"down": False, "button": button}))

    def click(self, button: str = "left") -> None:
        self.down(button)
        self.up(button)

    def _send(self, *events: tuple[str, dict]) -> None:
        # Events go to the emulator's current mouse.
        mice = self._qmp.execute("query-mice")
        index = next(mouse["index"] for mouse in mice if self._product in mouse["name"])
        self._qmp.execute("human-monitor-command", **{"command-line": f"mouse_set {index}"})
        _send(self._qmp, *events)


class Mouse(_Pointer):
    def __init__(self, qmp: Qmp):
        super().__init__(qmp, "HID Mouse")

    def move_by(self, x: int, y: int) -> None:
        while x or y:
            step_x, step_y = (max(-LARGEST_MOUSE_STEP, min(n, LARGEST_MOUSE_STEP)) for n in (x, y))
            self._send(
                ("rel", {"axis": "x", "value": step_x}), ("rel", {"axis": "y", "value": step_y})
            )
            x, y = x - step_x, y - step_y


class Tablet(_Pointer):
    def __init__(self, qmp: Qmp):
        super().__init__(qmp, "HID Tablet")
        self.screen_size = (1920, 1080)

    def move_to(self, x: int, y: int) -> None:
        """To the middle of that pixel."""
        width, height = self.screen_size
        self._send(
            ("abs", {"axis": "x", "value": int((x + 0.5) * TABLET_RANGE / width)}),
            ("abs", {"axis": "y", "value": int((y + 0.5) * TABLET_RANGE / height)}),
        )

    def tap(self, x: int, y: int) -> None:
        self.move_to(x, y)
        self.click()
