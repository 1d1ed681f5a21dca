"""Validates JSON objects against a JSON Schema (draft 2020-12).

    validate_json.py SCHEMA OBJECT_FILE...

Each OBJECT_FILE holds exactly one JSON object, as regrid2x-check --json
prints it.  Exits 1, naming the file and what the schema says, at the first
object that the schema does not describe.
"""
import json
import sys

import jsonschema


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for name in argv[2:]:
        with open(name, encoding="utf-8") as f:
            text = f.read()
        obj = json.loads(text)
        if text.count("\n") != 1 or not text.endswith("\n"):
            print(f"{name}: not one line", file=sys.stderr)
            return 1
        errors = sorted(validator.iter_errors(obj), key=lambda e: list(e.path))
        if errors:
            for e in errors:
                print(f"{name}: {list(e.path)}: {e.message}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
