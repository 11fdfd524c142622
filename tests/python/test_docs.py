"""Every public name of the package, and every public method and property of
its classes, has a docstring of its own."""

from __future__ import annotations

import inspect

import voran


def test_every_public_name_is_documented() -> None:
    undocumented = []
    for name in voran.__all__:
        item = getattr(voran, name)
        doc = inspect.getdoc(item) or ""
        # A dataclass without a docstring gets its signature as one.
        if not doc or doc.startswith(f"{name}("):
            undocumented.append(name)
        if inspect.isclass(item):
            for member, value in vars(item).items():
                if member.startswith("_") and member != "__getitem__":
                    continue
                if callable(value) or isinstance(value, (property, classmethod)):
                    if not inspect.getdoc(getattr(item, member)):
                        undocumented.append(f"{name}.{member}")
    assert undocumented == []
