#!/usr/bin/env python3
"""check_json_schema.py SCHEMADIR SCHEMA DOCUMENT...: each DOCUMENT (a file of tessel-cli's
JSON) must validate against SCHEMADIR/SCHEMA, whose references resolve among SCHEMADIR's
schemas. Exit 77 (skipped) without python3-jsonschema."""
import json
import pathlib
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed: skipped")
    sys.exit(77)


def validator(folder, name):
    schemas = [json.loads(p.read_text(encoding="utf-8")) for p in folder.glob("*.schema.json")]
    schema = json.loads((folder / name).read_text(encoding="utf-8"))
    cls = jsonschema.validators.validator_for(schema)
    cls.check_schema(schema)
    try:
        from referencing import Registry, Resource
        registry = Registry().with_resources(
            (s["$id"], Resource.from_contents(s)) for s in schemas)
        return cls(schema, registry=registry)
    except ImportError:  # jsonschema before 4.18 (Debian 12's 4.10)
        resolver = jsonschema.RefResolver.from_schema(
            schema, store={s["$id"]: s for s in schemas})
        return cls(schema, resolver=resolver)


def main():
    folder, name, documents = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
    check = validator(folder, name)
    failed = False
    for path in documents:
        document = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
        for error in check.iter_errors(document):
            failed = True
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{path}: {name}: at /{where}: {error.message}")
    sys.exit(1 if failed else 0)


main()
