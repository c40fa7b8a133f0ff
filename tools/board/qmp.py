"""A client of QEMU's machine protocol."""

import json
import socket


class QmpError(Exception):
    pass


class Qmp:
    def __init__(self, connection: socket.socket):
        self._connection = connection
        self._replies = connection.makefile("rb")
        self._events: list[str] = []
        # Every event, as the emulator stamped it, for the report of a failed test.
        self.history: list[tuple[float, str, dict]] = []
        self._receive()  # The greeting.
        self.execute("qmp_capabilities")

    def execute(self, command: str, **arguments):
        request = json.dumps({"execute": command, "arguments": arguments})
        self._connection.sendall(request.encode() + b"\n")
        while "event" in (reply := self._receive()):
            self._events.append(reply["event"])
            stamp = reply["timestamp"]
            moment = stamp["seconds"] + stamp["microseconds"] / 1e6
            self.history.append((moment, reply["event"], reply.get("data", {})))
        if "error" in reply:
            raise QmpError(f"{command}: {reply['error']['desc']}")
        return reply["return"]

    def take_event(self, name: str) -> bool:
        """Whether the event has happened since it was last taken."""
        self.execute("query-status")
        if name not in self._events:
            return False
        self._events.remove(name)
        return True

    def close(self) -> None:
        self._replies.close()
        self._connection.close()

    def _receive(self) -> dict:
        line = self._replies.readline()
        if not line:
            raise ConnectionError("the emulator has ended")
        return json.loads(line)
