"""The README's worked example runs as printed, on the sample project."""

import contextlib
import io
import os
import re

from conftest import REPOSITORY, run_cli


def readme_example():
    text = (REPOSITORY / "README.md").read_text()
    section = text.split("\n## From Python\n", 1)[1].split("\n## ", 1)[0]
    block = section.split("The worked example", 1)[1].split("\n\n", 1)[1]
    lines = []
    for line in block.splitlines():
        if line and not line.startswith("    "):
            break
        lines.append(line[4:])
    return "\n".join(lines)


def test_the_worked_example_prints_what_it_says(tmp_path):
    run_cli("init", tmp_path / "site.db", "--sample")
    code = readme_example()
    printed = io.StringIO()
    cwd = os.getcwd()
    os.chdir(tmp_path)
    try:
        with contextlib.redirect_stdout(printed):
            exec(compile(code, "README.md", "exec"), {})
    finally:
        os.chdir(cwd)
    out = printed.getvalue().splitlines()
    # The results the example's comments give.
    promised = re.findall(r"print\(.*\)[ \t]+# (.+)|^[ \t]*# (\d{4}-\d\d-\d\d .+)$", code, re.M)
    expected = [a or b for a, b in promised]
    assert expected == ["[(1, 'Standard'), (2, 'Two shifts'), (3, 'Night')]", "180.0",
                        "2027-02-22 12:00:00"]
    for line in expected:
        assert line in out
    assert run_cli("show", tmp_path / "site.db", "Standard").count("08:00-12:00") >= 1
