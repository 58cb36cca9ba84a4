"""Fixtures of the package's tests: sample projects made by the real workcal program, on SQLite
files in a temporary folder and, where the test run has one (WORKCAL_TEST_PG_URI, started by
ctest), in a schema of their own on the PostgreSQL test server."""

import os
import pathlib
import shutil
import subprocess
import uuid

import pytest

import workcal

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def cli_path():
    given = os.environ.get("WORKCAL_CLI")
    if given:
        return given
    found = shutil.which("workcal")
    if found:
        return found
    pytest.skip("no workcal program (WORKCAL_CLI)")


def run_cli(*args, check=True):
    """Runs the workcal program; its standard output."""
    done = subprocess.run([cli_path(), *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"workcal {' '.join(map(str, args))}: {done.stderr}")
    return done.stdout


ENGINES = ["sqlite"] + (["postgresql"] if os.environ.get("WORKCAL_TEST_PG_URI") else [])


def _psql(*args):
    # psql is not instrumented: a sanitizer run's preloaded runtime stays out of it.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    return subprocess.run(["psql", *args], capture_output=True, env=env, timeout=60)


def _new_postgres_database(request):
    admin = os.environ["WORKCAL_TEST_PG_URI"]
    schema = "py_" + uuid.uuid4().hex[:12]
    _psql(admin, "-qc", f"CREATE SCHEMA {schema}").check_returncode()
    request.addfinalizer(lambda: _psql(admin, "-qc", f"DROP SCHEMA {schema} CASCADE"))
    return f"{admin}&options=-csearch_path%3D{schema}"


@pytest.fixture(params=ENGINES)
def engine_db(request, tmp_path):
    """A new sample project (Standard, Two shifts, Night) on each engine the run has."""
    if request.param == "sqlite":
        db = str(tmp_path / "site.db")
    else:
        db = _new_postgres_database(request)
    run_cli("init", db, "--sample")
    return db


@pytest.fixture
def sample_db(tmp_path):
    """A new sample project on SQLite."""
    db = str(tmp_path / "site.db")
    run_cli("init", db, "--sample")
    return db


@pytest.fixture
def project(sample_db):
    with workcal.open(sample_db) as opened:
        yield opened
