"""A client of QEMU's machine protocol."""

import json
import select
import socket

RECEIVE_SIZE = 1 << 16


class QmpError(Exception):
    pass


class Qmp:
    def __init__(self, connection: socket.socket):
        self._connection = connection
        self._received = bytearray()
        self._events: list[str] = []
        # Every event, as the emulator stamped it, for the report of a failed test.
        self.history: list[tuple[float, str, dict]] = []
        self._receive()  # The greeting.
        self.execute("qmp_capabilities")

    def execute(self, command: str, **arguments):
        request = json.dumps({"execute": command, "arguments": arguments})
        self._connection.sendall(request.encode() + b"\n")
        while "event" in (reply := self._receive()):
            self._note(reply)
        if "error" in reply:
            raise QmpError(f"{command}: {reply['error']['desc']}")
        return reply["return"]

    def poll(self) -> None:
        """Takes in the events that the emulator has sent, without a question: all that comes
        between replies is an event."""
        while select.select([self._connection], [], [], 0)[0]:
            chunk = self._connection.recv(RECEIVE_SIZE)
            if not chunk:
                break
            self._received += chunk
        while b"\n" in self._received:
            self._note(self._receive())

    def take_event(self, name: str) -> bool:
        """Whether the event has happened since it was last taken."""
        self.poll()
        if name not in self._events:
            return False
        self._events.remove(name)
        return True

    def close(self) -> None:
        self._connection.close()

    def _note(self, event: dict) -> None:
        self._events.append(event["event"])
        stamp = event["timestamp"]
        moment = stamp["seconds"] + stamp["microseconds"] / 1e6
        self.history.append((moment, event["event"], event.get("data", {})))

    def _receive(self) -> dict:
        while (end := self._received.find(b"\n")) < 0:
            chunk = self._connection.recv(RECEIVE_SIZE)
            if not chunk:
                raise ConnectionError("the emulator has ended")
            self._received += chunk
        line = bytes(self._received[:end])
        del self._received[: end + 1]
        return json.loads(line)
