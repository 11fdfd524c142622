#!/usr/bin/python3
"""The outputs of voran-check and voran-study as an analyst loads them.

For every model file of the repository (and the extreme models beside this
file): each JSON document validates against its schema in doc/schema/, each
stored number is the shortest decimal that reads back to the very single, the
discounted cash flows and differences are exact, the tables CSV loads with
pandas into typed columns, and the figures of the plan's cash-flow tables
follow the rule their legend states.

Run by ctest with the programs and the source tree in the environment:
VORAN_CHECK, VORAN_STUDY, VORAN_SOURCE_DIR.
"""

import decimal
import glob
import io
import json
import math
import os
import re
import struct
import subprocess
import tempfile
import unittest
from fractions import Fraction

import jsonschema
import pandas

CHECK = os.environ.get("VORAN_CHECK", "")
STUDY = os.environ.get("VORAN_STUDY", "")
SOURCE = os.environ.get("VORAN_SOURCE_DIR", "")

# Members whose numbers are stored singles; every other non-integer number is
# named in EXACT or DOUBLE.
SINGLES = {
    "stored", "partialStateCount", "horizon", "stateCount", "reportMode", "interestRate",
    "revenuePerUnit", "entryCostPerUnit", "volume", "entryCost", "viaCost", "optimum",
    "revenue", "profit", "discount", "runningPresentValue", "optimumWithout", "presentValue",
    "value", "values", "epv",
}
EXACT = {"adds", "shortOfOptimum"}
DOUBLE = {"discountedCashFlow", "from", "to"}


def repository_models():
    """(name, path) of every model file, sorted by name."""
    found = []
    # The same folders as the C++ tests' repositoryModels().
    for pattern in ("examples/*/VRIN.txt", "tests/golden/*/VRIN.txt", "tests/check/*/VRIN.txt",
                    "tests/cluster/*/VRIN.txt", "tests/data/models/*/VRIN.txt"):
        for path in glob.glob(os.path.join(SOURCE, pattern)):
            found.append((os.path.relpath(os.path.dirname(path), SOURCE), path))
    return sorted(found)


def run(program, *arguments):
    result = subprocess.run([program, *arguments], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False, timeout=60)
    return result.returncode, result.stdout


def single_of(value):
    """The single a reader gets from a double: rounded to nearest."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def single_fraction(value):
    """The exact value of the single a text or a JSON number reads back to."""
    if isinstance(value, Number):
        value = value.value
    return Fraction(single_of(float(value)))


def single_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


class Number:
    """A JSON number with the text it was written in."""

    def __init__(self, text):
        self.text = text
        self.value = float(text)


def parse_keeping_texts(text):
    return json.loads(text, parse_float=Number, parse_int=Number)


def parse(text):
    return json.loads(text)


def members(document, name=None):
    """(member name, value) of every number in the document, with the name of
    the member it sits in (array items take their array's name)."""
    if isinstance(document, dict):
        for key, value in document.items():
            yield from members(value, key)
    elif isinstance(document, list):
        for value in document:
            yield from members(value, name)
    elif isinstance(document, Number):
        yield name, document


def shortest_problem(number):
    """What is wrong with a single's text, or None: it must be no longer than
    a single needs (nine significant digits) and no shorter text may read back
    to the same single."""
    value = number.value
    single = single_of(value)
    mantissa = number.text.split("e")[0].lstrip("-")
    digits = mantissa.replace(".", "").strip("0")
    if len(digits) > 9:
        return f"{number.text} has more digits than a single needs"
    if len(digits) > 1:
        fewer = "%.*g" % (len(digits) - 1, value)
        # A shorter text counts when it reads back both ways: through a
        # double and straight to the nearest single.
        if (len(fewer) < len(number.text) and single_of(float(fewer)) == single
                and to_single(Fraction(decimal.Decimal(fewer))) == Fraction(single)):
            return f"{number.text} is longer than {fewer}"
    return None


def schema_validator(name):
    folder = os.path.join(SOURCE, "doc", "schema")
    store = {}
    for path in glob.glob(os.path.join(folder, "*.schema.json")):
        with open(path, encoding="utf-8") as file:
            schema = json.load(file)
        store[schema["$id"]] = schema
    with open(os.path.join(folder, name), encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft202012Validator.check_schema(schema)
    resolver = jsonschema.RefResolver.from_schema(schema, store=store)
    return jsonschema.Draft202012Validator(schema, resolver=resolver)


class NumbersTest(unittest.TestCase):
    def assert_numbers(self, text, where, singles=SINGLES, doubles=DOUBLE):
        """Every single shortest and exact, every exact decimal and double in
        its form; returns the document with the texts kept."""
        document = parse_keeping_texts(text)
        for name, number in members(document):
            if name in singles:
                self.assertIsNone(shortest_problem(number), f"{where}: {name}")
            elif name in EXACT:
                self.assertNotIn("e", number.text, f"{where}: {name} {number.text}")
            elif name in doubles:
                def plain(text):
                    return text.replace("e+", "e").replace(".0e", "e").removesuffix(".0")
                self.assertEqual(plain(repr(number.value)), plain(number.text),
                                 f"{where}: {name} is not the double's shortest text")
            else:
                self.assertRegex(number.text, r"^-?[0-9]+$", f"{where}: {name} is no integer")
        return document


class CheckJsonTest(NumbersTest):
    def test_every_model_validates_and_its_numbers_are_singles(self):
        validator = schema_validator("check.schema.json")
        models = repository_models()
        self.assertGreaterEqual(len(models), 20)
        for name, path in models:
            with self.subTest(model=name):
                status, out = run(CHECK, "--json", path)
                self.assertIn(status, (0, 1, 2))
                document = parse(out)
                errors = [e.message for e in validator.iter_errors(document)]
                self.assertEqual(errors, [])
                self.assertEqual(document["exitStatus"], status)
                kept = self.assert_numbers(out, name)
                # The text rendering shows the same singles: "raw" -> stored.
                shown = re.findall(r"^ *[0-9]+ +[0-9]+:[0-9]+ +number .* -> (\S+)$",
                                   run(CHECK, path)[1].decode(errors="replace"), re.M)
                numbers = [f for f in kept["fields"] if f["kind"] == "number"]
                self.assertEqual(len(shown), len(numbers))
                for field, text in zip(numbers, shown):
                    self.assertEqual(field["stored"] is None, field["overflow"])
                    if field["stored"] is not None:
                        self.assertEqual(single_bits(field["stored"].value),
                                         single_bits(float(text)), text)

    def test_value_beyond_single_precision_is_null_with_overflow(self):
        path = os.path.join(SOURCE, "tests/check/beyond-single-precision/VRIN.txt")
        document = parse(run(CHECK, "--json", path)[1])
        overflowing = [f for f in document["fields"] if f.get("overflow")]
        self.assertEqual([f["raw"] for f in overflowing], ["5E39"])
        self.assertIsNone(overflowing[0]["stored"])

    def test_unreadable_file_validates(self):
        validator = schema_validator("check.schema.json")
        document = parse(run(CHECK, "--json", os.path.join(SOURCE, "no-such-folder", "VRIN.txt"))[1])
        self.assertEqual([e.message for e in validator.iter_errors(document)], [])
        self.assertFalse(document["readable"])


def loading_models():
    for name, path in repository_models():
        status, out = run(STUDY, "tables", "--format", "json", path)
        if status == 0:
            yield name, path, out


class StudyJsonTest(NumbersTest):
    def test_tables_and_plan_validate_and_their_numbers_read_back(self):
        tables = schema_validator("tables.schema.json")
        plan = schema_validator("plan.schema.json")
        count = 0
        for name, path, out in loading_models():
            count += 1
            with self.subTest(model=name):
                document = parse(out)
                self.assertEqual([e.message for e in tables.iter_errors(document)], [])
                self.assertEqual(run(STUDY, "plan", "--format", "json", path)[1], out)
                kept = self.assert_numbers(out, name)
                self.assert_exact(kept)
                # The optimal plan pasted back as a schedule is the optimum.
                status, with_schedule = run(STUDY, "plan", "--format", "json", "--schedule",
                                            document["planSchedule"], path)
                self.assertEqual(status, 0)
                evaluated = parse(with_schedule)
                self.assertEqual([e.message for e in plan.iter_errors(evaluated)], [])
                # A document with a schedule is plan's, not tables'.
                self.assertFalse(tables.is_valid(evaluated))
                self.assertEqual(evaluated["schedule"]["text"], document["planSchedule"])
                self.assertEqual(evaluated["schedule"]["shortOfOptimum"], 0)
                self.assertEqual(evaluated["schedule"]["departsInPeriod"], 0)
                self.assert_exact(self.assert_numbers(with_schedule, name + " --schedule"))
        self.assertGreaterEqual(count, 10)

    def test_a_wide_model_gives_the_same_document(self):
        """Beyond the tables of a run, --wide gives plan's and tables' document
        in the same schema, its numbers as exact."""
        tables = schema_validator("tables.schema.json")
        plan = schema_validator("plan.schema.json")
        # T = 26, one period beyond the tables.
        path = os.path.join(SOURCE, "tests", "golden", "horizon-beyond-table", "VRIN.txt")
        status, out = run(STUDY, "tables", "--wide", "--format", "json", path)
        self.assertEqual(status, 0)
        document = parse(out)
        self.assertEqual([e.message for e in tables.iter_errors(document)], [])
        self.assertEqual(len(document["tables"]), 4 * 26)
        self.assertEqual(run(STUDY, "plan", "--wide", "--format", "json", path)[1], out)
        self.assert_exact(self.assert_numbers(out, "horizon-beyond-table"))
        status, with_schedule = run(STUDY, "plan", "--wide", "--format", "json", "--schedule",
                                    "26:1,2:2", path)
        self.assertEqual(status, 0)
        evaluated = parse(with_schedule)
        self.assertEqual([e.message for e in plan.iter_errors(evaluated)], [])
        self.assertEqual(evaluated["schedule"]["text"], "2:2,26:1")
        self.assert_exact(self.assert_numbers(with_schedule, "horizon-beyond-table --schedule"))
        # 4096 states and 30 periods: the tables are every row, the first the
        # optimum.
        path = os.path.join(SOURCE, "examples", "twelve-partial-states", "VRIN.txt")
        status, out = run(STUDY, "plan", "--wide", "--format", "json", path)
        self.assertEqual(status, 0)
        document = json.loads(out)
        self.assertEqual(len(document["tables"]), 4096 * 30)
        self.assertEqual(document["tables"][0]["presentValue"], document["optimum"])
        self.assertEqual(len(document["worth"]), 12)

    def assert_exact(self, kept):
        """Discounted cash flows are the exact products, differences the exact
        differences."""
        optimum = single_fraction(kept["optimum"])
        flows = list(kept["cashFlows"] or [])
        if "schedule" in kept:
            flows += kept["schedule"]["cashFlows"]
            shown = Fraction(decimal.Decimal(kept["schedule"]["shortOfOptimum"].text))
            self.assertEqual(shown, optimum - single_fraction(kept["schedule"]["presentValue"]))
        for flow in flows:
            product = single_fraction(flow["profit"]) * single_fraction(flow["discount"])
            self.assertEqual(Fraction(flow["discountedCashFlow"].value), product)
        for worth in kept["worth"]:
            if worth["errorNumber"].value == 0:
                shown = Fraction(decimal.Decimal(worth["adds"].text))
                self.assertEqual(shown, optimum - single_fraction(worth["optimumWithout"]))


class TablesCsvTest(unittest.TestCase):
    INTEGERS = {"period", "state", "next_state", "dec", "cvia"}

    def test_every_model_loads_into_typed_columns(self):
        count = 0
        for name, path, out in loading_models():
            count += 1
            with self.subTest(model=name):
                status, csv = run(STUDY, "tables", path)
                self.assertEqual(status, 0)
                # RFC 4180: every record ends with CR LF.
                self.assertTrue(csv.endswith(b"\r\n"))
                self.assertNotRegex(csv.decode(), r"[^\r]\n")
                frame = pandas.read_csv(io.BytesIO(csv))
                document = parse(out)
                partials = len(document["model"]["volume"])
                expected = ["period", "state"] + [f"entered_{i}" for i in range(1, partials + 1)]
                expected += ["epv", "next_state", "dec", "cvia", "on_path"]
                self.assertEqual(list(frame.columns), expected)
                if frame.empty:
                    continue  # no record gives pandas no type to find
                for column in frame.columns:
                    self.assertRegex(column, r"^[a-z][a-z0-9_]*$")
                    self.assertTrue(column.isidentifier())
                    dtype = frame[column].dtype
                    self.assertNotEqual(dtype, object, column)
                    self.assertFalse(frame[column].isna().any(), column)
                    if column in self.INTEGERS:
                        self.assertEqual(dtype, "int64", column)
                    elif column.startswith("entered_") or column == "on_path":
                        self.assertEqual(dtype, bool, column)
                    else:
                        # E(PV) alone is a real number: int64 where every
                        # value of the model is whole and small, else float64.
                        self.assertEqual(column, "epv")
                        self.assertIn(dtype, ("int64", "float64"), column)
                rows = document["tables"]
                self.assertEqual(len(frame), len(rows))
                for k, row in enumerate(rows):
                    self.assertEqual(single_bits(float(frame["epv"][k])),
                                     single_bits(row["presentValue"]), f"row {k}")
                    entered = [i for i in range(1, partials + 1) if frame[f"entered_{i}"][k]]
                    self.assertEqual(entered, row["entered"])
                    for column, member in (("next_state", "nextState"), ("dec", "dec"),
                                           ("cvia", "cvia"), ("on_path", "onPath")):
                        self.assertEqual(frame[column][k], row[member], f"row {k} {column}")
        self.assertGreaterEqual(count, 10)


class SweepAndMapTest(NumbersTest):
    """A sweep and a map of every model that loads: the JSON validates, its
    numbers are the singles, and the CSV loads into typed columns that hold
    the same singles."""

    SWEEP = ["sweep", "--vary", "interestRate", "--from", "0", "--to", "0.4", "--steps", "6",
             "--refine", "2"]
    MAP = ["map", "--vary", "interestRate", "0", "0.4", "3", "--vary", "volume(1)", "-10", "1e4",
           "2"]
    SWEEP_INTEGERS = {"index", "error", "next_error", "changes"}
    SWEEP_NUMBERS = {"value", "epv", "next_value", "next_epv"}
    SWEEP_TEXTS = {"kind", "schedule", "error_text", "next_schedule", "plans"}
    MAP_INTEGERS = {"index", "i", "j", "error"}
    MAP_NUMBERS = {"interest_rate", "volume_1", "epv"}
    MAP_TEXTS = {"schedule", "error_text"}

    def assert_columns(self, frame, integers, numbers, texts, booleans):
        for column in frame.columns:
            self.assertRegex(column, r"^[a-z][a-z0-9_]*$")
            dtype = frame[column].dtype
            if column in integers:
                self.assertEqual(dtype, "int64", column)
            elif column in booleans:
                self.assertEqual(dtype, bool, column)
            elif column in numbers:
                self.assertIn(dtype, ("int64", "float64"), column)
            else:
                self.assertIn(column, texts)
                # Text, or no text at all (pandas reads an empty column as
                # NaN); never numbers in an object column.
                if dtype != object:
                    self.assertTrue(frame[column].isna().all(), column)
                for item in frame[column].dropna():
                    self.assertIsInstance(item, str, column)
                    self.assertIsNone(re.fullmatch(r"-?[0-9.e+-]+", item), column)

    def test_every_model_validates_and_loads_typed(self):
        sweep_schema = schema_validator("sweep.schema.json")
        map_schema = schema_validator("map.schema.json")
        count = 0
        for name, path, _ in loading_models():
            with self.subTest(model=name):
                status, sweep_json = run(STUDY, *self.SWEEP, "--format", "json", path)
                if status == 2:
                    continue  # the model has no interest rate to vary
                count += 1
                self.assertEqual(status, 0)
                document = parse(sweep_json)
                self.assertEqual([e.message for e in sweep_schema.iter_errors(document)], [])
                self.assert_numbers(sweep_json, name)
                status, csv = run(STUDY, *self.SWEEP, path)
                self.assertEqual(status, 0)
                self.assertTrue(csv.endswith(b"\r\n"))
                self.assertNotRegex(csv.decode(), r"[^\r]\n")
                frame = pandas.read_csv(io.BytesIO(csv))
                self.assert_columns(frame, self.SWEEP_INTEGERS, self.SWEEP_NUMBERS,
                                    self.SWEEP_TEXTS, {"changed", "interval_searched"})
                points = frame[frame["kind"] == "point"].reset_index(drop=True)
                self.assertEqual(len(points), len(document["points"]))
                for k, point in enumerate(document["points"]):
                    self.assertEqual(single_bits(float(points["value"][k])),
                                     single_bits(point["value"]))
                    if point["epv"] is None:
                        self.assertTrue(math.isnan(points["epv"][k]))
                    else:
                        self.assertEqual(single_bits(float(points["epv"][k])),
                                         single_bits(point["epv"]))
                    self.assertEqual(points["error"][k], point["error"])
                    self.assertEqual(bool(points["changed"][k]), point["changed"])
                    self.assertEqual(bool(points["interval_searched"][k]),
                                     point["intervalSearched"])
                    # The schedule pastes back into plan --schedule.
                    if point["error"] == 0 and point["schedule"] and k == 0:
                        pasted = run(STUDY, "plan", "--schedule", point["schedule"], path)
                        self.assertEqual(pasted[0], 0, point["schedule"])
                switches = frame[frame["kind"] != "point"]
                self.assertEqual(len(switches), len(document["switches"]))

                status, map_json = run(STUDY, *self.MAP, "--format", "json", path)
                if status == 2:
                    continue  # no partial state 1
                self.assertEqual(status, 0)
                document = parse(map_json)
                self.assertEqual([e.message for e in map_schema.iter_errors(document)], [])
                self.assert_numbers(map_json, name)
                status, csv = run(STUDY, *self.MAP, path)
                self.assertEqual(status, 0)
                frame = pandas.read_csv(io.BytesIO(csv))
                self.assertEqual(list(frame.columns)[3:5], ["interest_rate", "volume_1"])
                self.assert_columns(frame, self.MAP_INTEGERS, self.MAP_NUMBERS, self.MAP_TEXTS,
                                    set())
                self.assertEqual(len(frame), len(document["cells"]))
                for k, cell in enumerate(document["cells"]):
                    self.assertEqual(single_bits(float(frame["volume_1"][k])),
                                     single_bits(cell["values"][1]))
                    self.assertEqual(frame["error"][k], cell["error"])
        self.assertGreaterEqual(count, 10)


    def test_a_near_tie_is_one_record_that_validates(self):
        model = os.path.join(SOURCE, "examples/four-partial-states/VRIN.txt")
        arguments = ["sweep", "--vary", "interestRate", "--from", "0.0235994", "--to",
                     "0.0235998", "--steps", "1", "--refine", "100", model]
        status, out = run(STUDY, *arguments, "--format", "json")
        self.assertEqual(status, 0)
        document = parse(out)
        self.assertEqual([e.message for e in schema_validator("sweep.schema.json")
                          .iter_errors(document)], [])
        self.assertEqual([s["kind"] for s in document["switches"]], ["nearTie"])
        tie = document["switches"][0]
        self.assertGreaterEqual(tie["changes"], 2)
        self.assertEqual(len(tie["plans"]), 2)
        # The flips lie inside the range, which lies inside the interval.
        self.assertLess(single_fraction(tie["below"]["value"]),
                        single_fraction(tie["above"]["value"]))
        frame = pandas.read_csv(io.BytesIO(run(STUDY, *arguments)[1]))
        ties = frame[frame["kind"] == "near_tie"]
        self.assertEqual(len(ties), 1)
        self.assertEqual(ties["plans"].iloc[0].split(";"), tie["plans"])


class UncertaintyJsonTest(NumbersTest):
    """tornado and risk: their documents validate, a stored single is the
    shortest JSON number that reads back to it, and a figure formed in double
    (a swing, a mean, a share) the double's shortest."""
    MODEL = os.path.join(SOURCE, "examples/four-partial-states/VRIN.txt")

    def test_tornado(self):
        status, out = run(STUDY, "tornado", self.MODEL, "--range", "30", "--format", "json")
        self.assertEqual(status, 0)
        document = parse(out)
        self.assertEqual([e.message for e in schema_validator("tornado.schema.json")
                          .iter_errors(document)], [])
        self.assertTrue(any(row["planChanges"] for row in document["numbers"]))
        self.assert_numbers(out, "tornado",
                            singles={"epv", "low", "base", "high", "below", "above"},
                            doubles={"swing", "range"})
        # The swing is the difference of the two ends' stored E(PV), formed in
        # double, and the rows come by decreasing swing.
        swings = []
        for row in document["numbers"]:
            self.assertEqual(row["swing"] is None,
                             "epv" not in row["atHigh"] or "epv" not in row["atLow"])
            if row["swing"] is not None:
                self.assertEqual(row["swing"], abs(single_of(row["atHigh"]["epv"])
                                                   - single_of(row["atLow"]["epv"])))
                swings.append(row["swing"])
        self.assertEqual(swings, sorted(swings, reverse=True))

    def test_risk(self):
        with tempfile.TemporaryDirectory() as scratch:
            uncertain = os.path.join(scratch, "uncertain.txt")
            with open(uncertain, "w", encoding="ascii") as file:
                file.write("interestRate uniform 0.02 0.3\n"
                           "revenuePerUnit triangular 8 10 13\n"
                           "correlation interestRate revenuePerUnit -0.5\n")
            status, out = run(STUDY, "risk", self.MODEL, "--uncertain", uncertain,
                              "--samples", "200", "--format", "json")
        self.assertEqual(status, 0)
        document = parse(out)
        self.assertEqual([e.message for e in schema_validator("risk.schema.json")
                          .iter_errors(document)], [])
        percentiles = {"1", "5", "10", "50", "90", "95", "99"}
        self.assert_numbers(out, "risk", singles={"minimum", "maximum"} | percentiles,
                            doubles={"mean", "standardError", "standardDeviation", "share",
                                     "low95", "high95", "rho", "targetSe"})
        optimum = document["optimum"]
        self.assertLessEqual(optimum["minimum"], optimum["percentiles"]["50"])
        self.assertLessEqual(optimum["percentiles"]["50"], optimum["maximum"])
        self.assertAlmostEqual(sum(p["share"] for p in document["optimalPlans"]), 1.0)


# The rule of the cash-flow legend, held to the figures the text shows.
def round_to_bits(x, bits, smallest_exponent=None):
    """x rounded to `bits` significant bits, to nearest with ties to even; with
    `smallest_exponent`, no bit below 2^smallest_exponent (subnormals)."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    exponent = x.numerator.bit_length() - x.denominator.bit_length()
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    low = exponent - bits + 1
    if smallest_exponent is not None:
        low = max(low, smallest_exponent)
    scaled = x / Fraction(2) ** low
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * Fraction(2) ** low


def to_single(x):
    return round_to_bits(x, 24, -149)


def cash_flow_tables(text):
    """The rows of every cash-flow table of a plan text, each a list of rows
    of cells, the last period last."""
    tables = []
    lines = text.split("\n")
    for k, line in enumerate(lines):
        if re.match(r"^  period  state  entered  enters", line):
            rows = []
            for row in lines[k + 1:]:
                if not re.match(r"^ +[0-9]+  ", row):
                    break
                rows.append(re.split(r" {2,}", row.strip()))
            tables.append(rows)
    return tables


class CashFlowLegendTest(unittest.TestCase):
    def test_shown_figures_follow_the_legends_rule_on_every_model(self):
        rounded_twice_differs = []
        count = 0
        for name, path, _ in loading_models():
            schedule_file = os.path.join(os.path.dirname(path), "schedule")
            arguments = ["plan"]
            if os.path.exists(schedule_file):
                with open(schedule_file, encoding="utf-8") as file:
                    arguments += ["--schedule", file.read().strip()]
            status, out = run(STUDY, *arguments, path)
            self.assertEqual(status, 0)
            text = out.decode()
            if "rounded to a 64-bit significand and then stored as a single" not in text:
                self.assertIn("The model has no period", text, name)
            for table in cash_flow_tables(text):
                count += 1
                following = Fraction(0)
                for cells in reversed(table):
                    with self.subTest(model=name, period=cells[0]):
                        # Singles as shown, the cash flow a double.
                        revenue, cost, discount = (single_fraction(c) for c in cells[4:7])
                        flow = Fraction(float(cells[7]))
                        running = cells[8]
                        marked = running.endswith(" *")
                        running = single_fraction(running.removesuffix(" *"))
                        # discount stored; cash flow = (revenue - cost, stored) x discount
                        self.assertEqual(flow, to_single(revenue - cost) * discount)
                        exact = flow + following
                        rule = to_single(round_to_bits(exact, 64))
                        if marked:
                            self.assertLessEqual(rule, -999999)
                            self.assertEqual(running, -999999)
                        else:
                            self.assertEqual(rule, running)
                            if to_single(exact) != rule:
                                rounded_twice_differs.append(name)
                        following = running
        self.assertGreaterEqual(count, 10)
        # The rule is needed: on this model one rounding of the exact sum gives
        # another single than the one shown.
        self.assertIn("tests/data/models/double-rounding", rounded_twice_differs)

    def test_adds_and_shortfall_in_the_text_are_the_exact_differences(self):
        for name, path, out in loading_models():
            document = parse_keeping_texts(out)
            optimum = single_fraction(document["optimum"])
            text = run(STUDY, "plan", path)[1].decode()
            section = text.split("What each partial state is worth\n")[1]
            for worth in document["worth"]:
                if worth["errorNumber"].value != 0:
                    continue
                with self.subTest(model=name, partial=worth["partialState"].value):
                    row = re.search(r"^ +%d +(\S+) +(\S+)" % worth["partialState"].value,
                                    section, re.M)
                    self.assertEqual(Fraction(decimal.Decimal(row.group(2))),
                                     optimum - single_fraction(worth["optimumWithout"]))


class GoldenOutputsTest(unittest.TestCase):
    """The outputs of the examples and the extreme models, byte for byte, in
    tests/data/golden/<model>/. With VORAN_UPDATE_GOLDEN=1 in the environment
    the files are written instead; a change of format raises its version."""

    def outputs(self, folder):
        model = os.path.join(folder, "VRIN.txt")
        if os.path.exists(os.path.join(SOURCE, folder, "plan.txt")):
            # A model beyond the tables of a run, which voran-study --wide
            # studies: its plan is the example's own plan.txt, held byte for
            # byte by the C++ tests, and its tables are too long for a golden.
            return {}
        commands = {
            "tables.csv": ["tables", model],
            "tables.json": ["tables", "--format", "json", model],
            "plan.txt": ["plan", model],
            # A whole run names no path: the same bytes from any folder.
            "sweep.csv": [*SweepAndMapTest.SWEEP, model],
            "sweep.json": [*SweepAndMapTest.SWEEP, "--format", "json", model],
            "map.csv": [*SweepAndMapTest.MAP, model],
            "map.json": [*SweepAndMapTest.MAP, "--format", "json", model],
        }
        if os.path.basename(folder) == "four-partial-states":
            # Near a tie the plan flips back and forth among neighbouring
            # singles: one near_tie record, in both forms.
            near_tie = ["sweep", "--vary", "interestRate", "--from", "0.0235994", "--to",
                        "0.0235998", "--steps", "1", "--refine", "100", model]
            commands["near-tie.csv"] = near_tie
            commands["near-tie.json"] = [*near_tie, "--format", "json"]
        schedule_file = os.path.join(SOURCE, folder, "schedule")
        if os.path.exists(schedule_file):
            with open(schedule_file, encoding="utf-8") as file:
                schedule = file.read().strip()
            commands["plan-schedule.txt"] = ["plan", "--schedule", schedule, model]
            commands["plan-schedule.json"] = ["plan", "--format", "json", "--schedule", schedule,
                                              model]
        return commands

    def test_outputs_are_the_golden_files(self):
        # The folders that hold a model (examples/ also holds other examples).
        folders = sorted(os.path.dirname(model) for pattern in
                         ("examples/*/VRIN.txt", "tests/data/models/*/VRIN.txt")
                         for model in glob.glob(pattern, root_dir=SOURCE))
        self.assertGreaterEqual(len(folders), 6)
        update = os.environ.get("VORAN_UPDATE_GOLDEN") == "1"
        for folder in folders:
            golden = os.path.join(SOURCE, "tests/data/golden", os.path.basename(folder))
            for file_name, arguments in self.outputs(folder).items():
                with self.subTest(model=folder, output=file_name):
                    result = subprocess.run([STUDY, *arguments], cwd=SOURCE, check=False,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                            timeout=60)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    path = os.path.join(golden, file_name)
                    if update:
                        os.makedirs(golden, exist_ok=True)
                        with open(path, "wb") as file:
                            file.write(result.stdout)
                        continue
                    with open(path, "rb") as file:
                        self.assertEqual(result.stdout.decode(), file.read().decode())


if __name__ == "__main__":
    unittest.main(verbosity=2)
