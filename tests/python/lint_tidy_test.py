"""scripts/lint-tidy's memory of passing sources, on a small checkout of its own (git, a header,
two sources and their compile database, preprocessed by the real g++) with a stand-in clang-tidy
that notes each source it is asked about and finds something wherever a line says FINDING.

  python3 -m unittest discover -s tests/python -p '*_test.py'
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "lint-tidy")

FAKE_TIDY = """#!/bin/sh
[ "$1" = --version ] && { echo "clang-tidy version 0 ($FAKE_TIDY_VERSION)"; exit 0; }
for arg; do source=$arg; done
echo "$source" >>"$FAKE_TIDY_LOG"
if grep -n FINDING "$source"; then echo "$source:1:1: error: a finding [bugprone-fake]"; exit 1; fi
exit 0
"""


class LintTidyCacheTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.work.name, "checkout")
        self.cache = os.path.join(self.work.name, "cache")
        tools = os.path.join(self.work.name, "bin")
        build = os.path.join(self.root, "build")
        for folder in (os.path.join(self.root, "player"), build, tools):
            os.makedirs(folder)
        self.write("player/values.h", "// the shared values\ninline int value() { return 1; }\n")
        self.write("player/a.cpp", '#include "player/values.h"\nint a() { return value(); }\n')
        self.write("player/b.cpp", "int b() { return 2; }\n")
        self.write(".clang-tidy", "Checks: '-*,bugprone-*'\n")
        subprocess.run(["git", "init", "-q", self.root], check=True)
        subprocess.run(["git", "-C", self.root, "add", "."], check=True)
        # The form CMake writes, a precompiled header included.
        database = [{"directory": build, "file": os.path.join(self.root, "player", name),
                     "command": f"g++ -I{self.root} -std=c++20 -Winvalid-pch -include {build}/cmake_pch.hxx "
                                f"-o {name}.o -c {self.root}/player/{name}"} for name in ("a.cpp", "b.cpp")]
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(database, f)
        with open(os.path.join(tools, "clang-tidy"), "w") as f:
            f.write(FAKE_TIDY)
        os.chmod(os.path.join(tools, "clang-tidy"), 0o755)
        self.log = os.path.join(self.work.name, "tidy.log")
        self.env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], FAKE_TIDY_LOG=self.log,
                        FAKE_TIDY_VERSION="1", SHOW_TIDY_CACHE=self.cache)

    def tearDown(self):
        self.work.cleanup()

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w") as f:
            f.write(text)

    def gate(self):
        """Runs the gate; returns its status and the sources the stand-in was asked about."""
        if os.path.exists(self.log):
            os.remove(self.log)
        run = subprocess.run([sys.executable, SCRIPT, "build"], cwd=self.root, env=self.env,
                             capture_output=True, text=True)
        asked = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                asked = sorted(os.path.relpath(line.strip(), self.root) for line in f)
        return run.returncode, asked, run.stderr

    def test_a_source_is_analysed_again_only_when_what_decides_its_verdict_changed(self):
        self.assertEqual(self.gate()[:2], (0, ["player/a.cpp", "player/b.cpp"]))
        self.assertEqual(self.gate()[:2], (0, []))
        # A line moved, a comment (NOLINT marks live there) in an included header, the checks,
        # the tool: each brings back exactly the sources it concerns.
        changes = [
            (lambda: self.write("player/b.cpp", "\nint b() { return 2; }\n"), ["player/b.cpp"]),
            (lambda: self.write("player/values.h", "// NOLINT\ninline int value() { return 1; }\n"),
             ["player/a.cpp"]),
            (lambda: self.write(".clang-tidy", "Checks: '-*,performance-*'\n"), ["player/a.cpp", "player/b.cpp"]),
            (lambda: self.env.update(FAKE_TIDY_VERSION="2"), ["player/a.cpp", "player/b.cpp"]),
        ]
        for change, again in changes:
            change()
            self.assertEqual(self.gate()[:2], (0, again))

    def test_findings_fail_the_gate_every_time_and_are_never_remembered(self):
        self.write("player/b.cpp", "int b() { return 2; }  // FINDING\n")
        for _ in range(2):
            status, asked, said = self.gate()
            self.assertEqual(status, 1)
            self.assertEqual(asked, ["player/a.cpp", "player/b.cpp"] if _ == 0 else ["player/b.cpp"])
            self.assertIn("findings in player/b.cpp", said)
            self.assertIn("a finding [bugprone-fake]", said)

    def test_the_precompiled_header_is_left_to_the_compiler(self):
        # The header does not exist: were it kept, preprocessing would fail and nothing be kept.
        self.gate()
        self.assertEqual(self.gate()[:2], (0, []))

    def test_without_a_cache_every_source_is_analysed(self):
        del self.env["SHOW_TIDY_CACHE"]
        for _ in range(2):
            self.assertEqual(self.gate()[:2], (0, ["player/a.cpp", "player/b.cpp"]))
        self.assertFalse(os.path.exists(self.cache))


if __name__ == "__main__":
    unittest.main()
