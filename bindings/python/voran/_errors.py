"""The exception a stopped run raises."""

from __future__ import annotations


class RunError(Exception):
    """A run of a model file stopped with a numbered run-time error.

    ``number`` is the error's number (what ``voran`` exits with),
    ``location`` the program location it names (0 for internal failures),
    and ``text`` the message ``voran`` prints on its console, for instance
    ``"Error 62 at pgm-ctr: 1200"``.
    """

    number: int
    location: int
    text: str

    def __init__(self, number: int, location: int, text: str) -> None:
        super().__init__(text)
        self.number = number
        self.location = location
        self.text = text

    def __reduce__(self) -> tuple[type[RunError], tuple[int, int, str]]:
        # Raised on a worker of an executor, it travels back pickled.
        return (RunError, (self.number, self.location, self.text))

    def __repr__(self) -> str:
        return f"RunError({self.number!r}, {self.location!r}, {self.text!r})"
