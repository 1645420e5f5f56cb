"""scripts/slurm-capture without a cluster: Slurm's answers read from output recorded on the
one-host test cluster (slurm_output/), and whole runs against a fake cluster that answers the
run's commands from a script of task states, with time moving only when the run sleeps. The
real cluster run is tests/e2e/slurm_capture_test.sh.

  python3 -m unittest discover -s tests/python -p '*_test.py'
"""
import concurrent.futures
import fcntl
import importlib.machinery
import importlib.util
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "slurm-capture")
RECORDED = os.path.join(HERE, "slurm_output")
BUILD = "0123456789abcdef"

sys.dont_write_bytecode = True  # the script's folder is the source tree's
_loader = importlib.machinery.SourceFileLoader("slurm_capture", SCRIPT)
_spec = importlib.util.spec_from_loader("slurm_capture", _loader)
farm = importlib.util.module_from_spec(_spec)
_loader.exec_module(farm)


def recorded(name):
    with open(os.path.join(RECORDED, name)) as file:
        return file.read()


class SlurmOutputTest(unittest.TestCase):
    def test_array_tasks_started_are_listed_one_by_one_and_the_pending_ones_as_a_range(self):
        records = farm.job_records(recorded("array-running.txt"))
        self.assertEqual([farm.task_index(r) for r in records], [None, 1, 0])
        self.assertEqual(records[0]["ArrayTaskId"], "2-3")
        self.assertEqual([(r["JobState"], r["NodeList"]) for r in records[1:]], [("RUNNING", "n2"), ("RUNNING", "n1")])
        pending = farm.job_records(recorded("array-pending.txt"))
        self.assertEqual([farm.task_index(r) for r in pending], [None])

    def test_the_array_job_record_itself_becomes_its_last_task(self):
        records = farm.job_records(recorded("array-done.txt"))
        self.assertEqual(sorted(farm.task_index(r) for r in records), [0, 1, 2, 3])
        self.assertEqual({r["JobState"] for r in records}, {"COMPLETED"})
        self.assertEqual([farm.seconds_of(r["RunTime"]) for r in records], [6, 6, 6, 6])

    def test_a_requeued_task_is_pending_with_a_restart_and_a_start_time(self):
        task = next(r for r in farm.job_records(recorded("requeue-pending.txt")) if farm.task_index(r) == 1)
        self.assertEqual((task["JobState"], task["Reason"], task["Restarts"]), ("PENDING", "BeginTime", "1"))
        self.assertEqual(farm.clock_time(task["StartTime"]), "13:46:54")
        self.assertEqual(task["NodeList"], "")

    def test_single_jobs_and_values_with_spaces(self):
        join = farm.job_fields(recorded("join.txt"))
        self.assertEqual((join["JobState"], join["NodeList"], join["JobName"]), ("COMPLETED", "n1", "join-show.mp4"))
        self.assertEqual(farm.seconds_of(join["TimeLimit"]), 365 * 86400)
        # A command in a folder with spaces must not shadow the fields before it.
        odd = farm.job_fields("JobId=7 JobState=RUNNING NodeList=n1 Command=/my work/JobState=FAILED x")
        self.assertEqual(odd["JobState"], "RUNNING")

    def test_times_and_durations(self):
        for text, seconds in [("00:00:06", 6), ("01:02:03", 3723), ("2-00:00:01", 172801), ("05:07", 307),
                              ("Unknown", None), ("", None), ("INVALID", None)]:
            self.assertEqual(farm.seconds_of(text), seconds, text)
        for seconds, text in [(0, "0m00s"), (65, "1m05s"), (3600, "60m00s")]:
            self.assertEqual(farm.duration(seconds), text)

    def test_queue_nodes_and_accounting(self):
        self.assertEqual(farm.listed_ids(recorded("squeue-running.txt")),
                         ["2_[2-3],PENDING,(Resources)", "3,PENDING,(Dependency)", "2_0,RUNNING,n1", "2_1,RUNNING,n2"])
        self.assertEqual(farm.listed_ids(""), [])
        self.assertEqual(farm.nodes_not_responding(recorded("sinfo-busy.txt")), {})
        self.assertEqual(farm.nodes_not_responding(recorded("sinfo-silent.txt")), {"n2": "allocated*"})
        self.assertEqual(farm.nodes_not_responding(recorded("sinfo-down.txt")), {"n2": "down*"})
        self.assertEqual(farm.sacct_state("12|CANCELLED by 0\n"), "CANCELLED")
        self.assertEqual(farm.sacct_state(""), None)

    def test_what_a_log_says(self):
        progress = "".join(f"frame {n}/10  1.2 fps  0:05 left\n" for n in range(1, 8))
        self.assertEqual(farm.frames_in_log(progress), 7)
        self.assertEqual(farm.frames_in_log("loading\n"), 0)
        cases = [
            (progress + "showtool: writing x.mp4: no space left on device\n",
             "showtool: writing x.mp4: no space left on device"),
            ("showtool: injected failure\nslurmstepd: error: *** JOB 5 ON n1 CANCELLED ***\n",
             "slurmstepd: error: *** JOB 5 ON n1 CANCELLED ***"),
            ("[mp4 @ 0x1] Error writing trailer: No space left on device\n" + progress,
             "[mp4 @ 0x1] Error writing trailer: No space left on device"),
            (progress, None),
        ]
        for log, line in cases:
            self.assertEqual(farm.last_error_line(log), line)


class SbatchOptionsTest(unittest.TestCase):
    def test_every_spelling_sbatch_reads_as_an_option_the_run_sets_is_refused(self):
        cases = [  # what follows --, the line said (None: it reaches sbatch)
            (["--array=0-3"], "--array=0-3: the run sets --array itself"),
            (["--arr=0-1"], "--arr=0-1: sbatch reads it as --array, which the run sets itself"),
            (["--ar", "0-1"], "--ar: sbatch reads it as --array, which the run sets itself"),
            (["--dep=afterany:1"], "--dep=afterany:1: sbatch reads it as --dependency, which the run sets itself"),
            (["--depend="], "--depend=: sbatch reads it as --dependency, which the run sets itself"),
            (["--outp=FILE"], "--outp=FILE: sbatch reads it as --output, which the run sets itself"),
            (["--ou=x"], "--ou=x: sbatch reads it as --output, which the run sets itself"),
            (["--err"], "--err: sbatch reads it as --error, which the run sets itself"),
            (["--error", "e.log"], "--error: the run sets --error itself"),
            (["--kill=no"], "--kill=no: sbatch reads it as --kill-on-invalid-dep, which the run sets itself"),
            (["--pars"], "--pars: sbatch reads it as --parsable, which the run sets itself"),
            (["--wr=true"], "--wr=true: sbatch reads it as --wrap, which the run sets itself"),
            (["--te"], "--te: sbatch reads it as --test-only, which the run sets itself"),
            (["-o", "x.log"], "-o: the run sets -o itself"),
            (["-ax"], "-ax: the run sets -a itself"),
            (["-Hvo", "x.log"], "-Hvo: sbatch reads -o (--output) in it, which the run sets itself"),
            (["--hold", "-Qe", "e.log"], "-Qe: sbatch reads -e (--error) in it, which the run sets itself"),
            (["-t", "5", "-d", "afterok:1"], "-d: the run sets -d itself"),
            # Words that are not options: sbatch's script, or more jobs.
            (["--time=5", "script.sh"], "script.sh: not an option; sbatch would read it as the job's script"),
            (["--time", "5", ":", "--array=1"],
             ":: not an option; sbatch would start a heterogeneous job's next part there"),
            (["--", "--array=1"], "--: sbatch would read the words after it as the job's script"),
            (["--time"], "--time: needs a value"),
            (["-Jx", "-t"], "-t: needs a value"),
            # Spellings of other options, and values that look like options.
            (["--time=5"], None),
            (["--job-name=x"], None),
            (["--time", "5", "--job-name", "--array=0-1"], None),
            (["-J", "-o"], None),
            (["-Jo"], None),  # -J's value, in its word
            (["-ka"], None),  # -k's optional value
            (["--exclusive", "--part=render", "--time-min=5", "--nice"], None),
        ]
        # Abbreviations of several options and unknown options: sbatch refuses them itself.
        cases += [([word], None) for word in ["--a=1", "--de=x", "--o=x", "--e=x", "--t=5", "--ti=5", "--nosuch"]]
        for words, line in cases:
            with self.subTest(words=words):
                if line is None:
                    self.assertEqual(farm.parse_arguments(["--", *words]).sbatch, words)
                    continue
                with self.assertRaises(farm.Exit) as refused:
                    farm.parse_arguments(["--out", "x.mp4", "--", *words])
                self.assertEqual((refused.exception.status, refused.exception.message),
                                 (2, f"-- {line} (see scripts/slurm-capture --help)"))

    @unittest.skipUnless(shutil.which("sbatch"), "needs sbatch")
    def test_the_table_of_options_is_the_installed_sbatchs(self):
        """sbatch names what an abbreviation may mean and says which options need a value; the
        configuration of a cluster that is not there is enough for it to read its command line."""
        with tempfile.TemporaryDirectory() as folder:
            conf = os.path.join(folder, "slurm.conf")
            with open(conf, "w") as file:
                file.write("ClusterName=none\nSlurmctldHost=localhost(127.0.0.1)\nSlurmctldPort=9\nMessageTimeout=1\n")
            environ = dict(os.environ, SLURM_CONF=conf)

            def run(words):
                return subprocess.run(["sbatch", *words], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      env=environ, timeout=30, check=False).stderr

            # Each call ends at once: its options cannot be read, or it has no script (a value for an
            # option that needs one, as --wrap's, could be one).
            lowercase = "abcdefghijklmnopqrstuvwxyz"
            probes = [[f"--{letter}"] for letter in lowercase] + [[f"-{letter}"] for letter in lowercase
                                                                   + lowercase.upper()]
            probes += [[f"--{name}"] for name in farm.SBATCH_OPTION_KINDS]
            probes += [[f"--{name}=1"] for name, kind in farm.SBATCH_OPTION_KINDS.items() if kind != "required"]
            # Every abbreviation of the options the run sets, spelt so that sbatch names what it read.
            abbreviations = {f"--{name[:length]}" + ("" if farm.SBATCH_OPTION_KINDS[name] == "required" else "=1"): name
                             for name in farm.SET_BY_THE_RUN for length in range(1, len(name))}
            probes += [[spelling] for spelling in abbreviations]
            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                answers = dict(zip(map(tuple, probes), pool.map(run, probes)))

            def sbatch(*words):
                return answers[words]

            names = set()
            for letter in lowercase:
                said = sbatch("--" + letter)
                if "is ambiguous; possibilities:" in said:
                    names |= set(re.findall(r"'--([a-z-]+)'", said.split("possibilities:", 1)[1]))
                elif "unrecognized option" not in said:
                    names.add(re.search(r"option '--([a-z-]+)'", said).group(1))  # the only one it abbreviates
            self.assertEqual(sorted(farm.SBATCH_OPTION_KINDS), sorted(names))
            for name, kind in farm.SBATCH_OPTION_KINDS.items():
                with self.subTest(name=name):
                    if kind == "required":
                        self.assertIn(f"option '--{name}' requires an argument", sbatch(f"--{name}"))
                    else:
                        self.assertNotIn("requires an argument", sbatch(f"--{name}"))
                        refused = f"option '--{name}' doesn't allow an argument"
                        self.assertEqual(refused in sbatch(f"--{name}=1"), kind == "none")
            for spelling, name in abbreviations.items():
                with self.subTest(spelling=spelling):
                    read = re.search(r"option '--([a-z-]+)' (requires|doesn't allow) an argument", sbatch(spelling))
                    given = spelling[2:].split("=")[0]
                    self.assertEqual(read.group(1) if read else None, farm.sbatch_long_option(given))
                    self.assertIn(farm.sbatch_long_option(given), (name, None))
            for letter in lowercase + lowercase.upper():
                with self.subTest(letter=letter):
                    kind = farm.sbatch_short_option(letter)
                    said = sbatch("-" + letter)
                    self.assertEqual("invalid option" in said, kind is None)
                    self.assertEqual("requires an argument" in said, kind == "required")


def plan_json(frames=(10, 10, 10, 10), costs=(1.0, 1.0, 1.0, 1.0), shard=True, audio=None, out_state=None):
    first = 20
    shards = []
    for k, (n, cost) in enumerate(zip(frames, costs)):
        shards.append({"index": k, "count": len(frames), "first": first, "last": first + n - 1, "frames": n,
                       "cost_share": cost / sum(costs), "estimated_cost": cost})
        first += n
    plan = {"span": {"first": 20, "last": first - 1, "frames": sum(frames), "fps": "30", "size": [32, 18]},
            "out": {"path": "x.mp4", "kind": "segment" if shard else "video"},
            "audio": audio or {"path": None, "source": "none", "note": None}}
    if shard:
        plan["shards"] = shards
    if out_state:
        plan["out"]["state"] = out_state
    return json.dumps(plan)


class FakeCluster:
    """Slurm and showtool behind the run's command seam. `steps` is the cluster at each poll
    (the last one stays): {"tasks": {k: (state, node[, restarts, run time, start time])},
    "textures": state, "join": state, "nodes": sinfo text, "logs": {k: shard log}}; tasks not
    listed are pending in the array's range line."""

    def __init__(self, test, steps, frames=(10, 10, 10, 10), costs=(1.0, 1.0, 1.0, 1.0)):
        self.test = test
        self.steps = steps
        self.frames, self.costs = frames, costs
        self.calls = []
        self.submitted = []
        self.ids = {}
        self.poll = 0
        self.clock = 1000.0
        self.cancelled = False
        self.scancel_answer = None
        self.sbatch_answer = None
        self.refuse_capture = None  # (argument it refuses, its line)
        self.default_audio = {"path": "Vantorel.mp3", "source": "default", "note": None}
        self.kept = set()
        self.workdir = None
        self.on_sleep = None
        self.queued_before = []  # jobs squeue lists for the previous run
        self.accounting = {}  # {job kind: what sacct says of its state}; without, sacct fails

    def step(self):
        return self.steps[min(self.poll, len(self.steps) - 1)]

    def now(self):
        return self.clock

    def sleep(self, seconds):
        self.clock += seconds
        if seconds == farm.POLL_SECONDS:
            self.poll += 1
            self.test.assertLess(self.poll, 1000, "the run follows its jobs for ever")
        if self.on_sleep:
            self.on_sleep(self)

    def command(self, argv, merge_err=False, pass_err=False, timeout=None):
        self.calls.append(list(argv))
        name = os.path.basename(argv[0])
        handler = getattr(self, "run_" + name, None)
        self.test.assertIsNotNone(handler, f"unexpected command {argv}")
        result = handler(argv[1:])
        if pass_err and result.err:
            self.test.err.write(result.err)
            result.err = ""
        return result

    def run_showtool(self, args):
        if args == ["--version"]:
            return farm.Result(0, f"showtool 1.0 (build {BUILD})\n")
        self.test.assertEqual(args[0], "capture")
        self.test.assertEqual(args[-2:], ["--dry-run", "--json"])
        if self.refuse_capture and self.refuse_capture[0] in args:
            return farm.Result(1, "", self.refuse_capture[1] + "\n")
        if "--shard" not in args:
            if "--audio" in args:
                audio = {"path": args[args.index("--audio") + 1], "source": "option", "note": None}
            elif "--no-audio" in args:
                audio = {"path": None, "source": "none", "note": None}
            else:
                audio = self.default_audio
            return farm.Result(0, plan_json(self.frames, self.costs, shard=False, audio=audio))
        out = args[args.index("--out") + 1]
        state = None
        if "--keep-existing" in args:
            state = "kept" if os.path.basename(out) in self.kept else "to render"
        return farm.Result(0, plan_json(self.frames, self.costs, out_state=state))

    def run_sbatch(self, args):
        self.submitted.append(args)
        if self.sbatch_answer:
            return self.sbatch_answer
        self.workdir = os.path.dirname(args[-1])
        kind = {"textures.sh": "textures", "shard.sh": "array", "join.sh": "join"}[os.path.basename(args[-1])]
        job = str(100 + len(self.ids))
        self.ids[kind] = job
        return farm.Result(0, f"{job}\n")

    def job_line(self, job, state, **fields):
        extra = " ".join(f"{key}={value}" for key, value in fields.items())
        return (f"JobId={job} JobName=x UserId=me(1) JobState={state} Reason=None Restarts=0 {extra}"
                f" Command=/a work dir/shard.sh WorkDir=/a work dir\n")

    def run_scontrol(self, args):
        self.test.assertEqual(args[:3], ["-o", "show", "job"])
        job = args[3]
        step = self.step()
        for name, value in step.get("logs", {}).items():
            with open(os.path.join(self.workdir, "logs", f"shard-{name}.log"), "w") as log:
                log.write(value)
        if job in (self.ids.get("textures"), self.ids.get("join")):
            kind = "textures" if job == self.ids.get("textures") else "join"
            state = "CANCELLED" if self.cancelled else step.get(kind, "COMPLETED" if kind == "textures" else "PENDING")
            if state == "COMPLETED" and kind == "join":
                open(self.out_path, "w").close()
            if state == "GONE":  # scontrol forgets a job MinJobAge after it ended
                return farm.Result(1, "", "slurm_load_jobs error: Invalid job id specified\n")
            return farm.Result(0, self.job_line(job, state, NodeList="n1"))
        self.test.assertEqual(job, self.ids.get("array"))
        lines, pending = [], []
        for k in range(len(self.frames)):
            task = step.get("tasks", {}).get(k)
            if task is None:
                pending.append(str(k))
                continue
            state, node, restarts, run_time, start = (tuple(task) + (None,) * 5)[:5]
            if self.cancelled and state not in ("COMPLETED", "FAILED"):
                state = "CANCELLED"
            if state == "COMPLETED":
                open(os.path.join(self.workdir, f"segment-{k:05d}.mp4"), "w").close()
            lines.append(f"JobId={200 + k} ArrayJobId={job} ArrayTaskId={k} JobName=capture JobState={state}"
                         f" Reason=None Restarts={restarts or 0} RunTime={run_time or '00:00:03'}"
                         f" StartTime={start or '2026-12-13T14:00:00'} NodeList={node or '(null)'}"
                         " Command=/a work dir/shard.sh\n")
        if pending and not self.cancelled:
            lines.insert(0, f"JobId={job} ArrayJobId={job} ArrayTaskId={'-'.join([pending[0], pending[-1]])}"
                            " JobState=PENDING Restarts=0 RunTime=00:00:00 StartTime=Unknown NodeList=(null)\n")
        return farm.Result(0, "".join(lines))

    def run_sinfo(self, args):
        return farm.Result(0, self.step().get("nodes", "n1 allocated\nn2 allocated\n"))

    def run_sacct(self, args):
        self.test.assertEqual(args[:4], ["-n", "-P", "-X", "-j"])
        kind = next((kind for kind, job in self.ids.items() if job == args[4]), None)
        if kind not in self.accounting:
            return farm.Result(1, "", "sacct: error: Slurm accounting storage is disabled\n")
        if kind == "join" and self.accounting[kind].startswith("COMPLETED"):
            open(self.out_path, "w").close()
        return farm.Result(0, self.accounting[kind])

    def run_scancel(self, args):
        if self.scancel_answer:
            return self.scancel_answer
        self.cancelled = True
        return farm.Result(0, "")

    def run_squeue(self, args):
        asked = args[args.index("-j") + 1].split(",")
        if self.queued_before and set(asked) & set(self.queued_before):
            return farm.Result(0, "".join(f"{job}\n" for job in self.queued_before))
        if self.cancelled or not self.ids:
            return farm.Result(0, "")
        return farm.Result(0, "".join(f"{job}\n" for job in asked))


class RunTest(unittest.TestCase):
    """Whole runs of the script against a FakeCluster, in a temporary working folder."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.cwd = os.getcwd()
        os.chdir(self.folder.name)
        self.addCleanup(os.chdir, self.cwd)
        handlers = {number: signal.getsignal(number) for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
        self.addCleanup(lambda: [signal.signal(number, handler) for number, handler in handlers.items()])
        with open("showtool", "w") as tool:
            tool.write("#!/bin/sh\n")
        os.chmod("showtool", 0o755)
        self.out = io.StringIO()
        self.err = io.StringIO()

    def run_script(self, cluster, *arguments, sbatch=(), wait=True, free_bytes=None, environ=None):
        cluster.out_path = os.path.abspath(arguments[arguments.index("--out") + 1]) if "--out" in arguments else None
        argv = ["--showtool", "showtool", "--from", "20", "--to", "21.4", "--size", "32x18", *arguments]
        if wait:
            argv.append("--wait")
        if sbatch:
            argv += ["--", *sbatch]
        run = farm.Run(SCRIPT, command=cluster.command, sleep=cluster.sleep, now=cluster.now, out=self.out,
                       err=self.err, which=lambda name: "/usr/bin/" + name, environ=environ or {})
        if free_bytes is not None:
            run.free_bytes = lambda folder: free_bytes
        try:
            return run.main(argv)
        except farm.Exit as done:
            if done.message:
                run.say(done.message)
            return done.status

    def said(self):
        return self.err.getvalue().splitlines()

    def assertSaid(self, line):
        self.assertIn(f"slurm-capture: {line}", self.said())

    def folder_contents(self):
        return sorted(os.path.relpath(os.path.join(root, name), ".")
                      for root, folders, files in os.walk(".") for name in folders + files)

    def finishing(self):
        return [{"tasks": {0: ("RUNNING", "n1"), 1: ("RUNNING", "n2")}},
                {"tasks": {0: ("COMPLETED", "n1", 0, "00:00:04"), 1: ("COMPLETED", "n2", 0, "00:00:06"),
                           2: ("RUNNING", "n1"), 3: ("RUNNING", "n2")}},
                {"tasks": {0: ("COMPLETED", "n1", 0, "00:00:04"), 1: ("COMPLETED", "n2", 0, "00:00:06"),
                           2: ("COMPLETED", "n1", 0, "00:00:05"), 3: ("COMPLETED", "n2", 0, "00:00:05")},
                 "join": "COMPLETED"}]

    def test_a_run_submits_three_jobs_with_the_users_sbatch_options_before_each_script(self):
        open("Vantorel.mp3", "w").close()
        cluster = FakeCluster(self, self.finishing())
        status = self.run_script(cluster, "--shards", "4", "--out", "show.mp4",
                                 sbatch=["--exclusive", "--time=5", "--job-name=mine"])
        self.assertEqual(status, 0, self.err.getvalue())
        self.assertEqual(len(cluster.submitted), 3)
        for args, script in zip(cluster.submitted, ["textures.sh", "shard.sh", "join.sh"]):
            self.assertTrue(args[-1].endswith("/" + script), args)
            # After the run's own options, so that a user's --job-name wins; before the script,
            # whose arguments they would otherwise become.
            self.assertEqual(args[-4:-1], ["--exclusive", "--time=5", "--job-name=mine"])
            self.assertEqual(args[0], "--parsable")
        self.assertIn("--array=0,1,2,3", cluster.submitted[1])
        self.assertIn("--dependency=afterok:100", cluster.submitted[1])
        self.assertIn("--dependency=afterok:101", cluster.submitted[2])
        self.assertEqual(self.out.getvalue().splitlines()[:3], [
            "textures: job 100, made once for the shards",
            f"shards: job 101 (4 of 4 tasks, 40 frames in all, showtool build {BUILD})",
            f"join: job 102, after every shard succeeded; writes {os.path.realpath('show.mp4')}"])
        self.assertSaid("shard 1/4: 10 frames, 6 s, node n2")
        self.assertSaid("balance: the slowest shard (1/4, 6 s) took 1.20 times the mean (5.0 s)")
        self.assertSaid(f"joined: {os.path.realpath('show.mp4')}")
        self.assertEqual(self.folder_contents(), ["Vantorel.mp3", "show.mp4", "showtool"])  # its work folder is gone

    def test_the_soundtrack_is_the_one_showtool_chose_for_the_whole_capture(self):
        cases = [  # arguments, what showtool says of the default, the join's audio, the line said
            (["--audio", "tone.mp3"], None, ["--audio", os.path.realpath("tone.mp3")], None),
            (["--audio", "../" + os.path.basename(os.getcwd()) + "/tone.mp3"], None,
             ["--audio", os.path.realpath("tone.mp3")], None),
            (["--no-audio"], None, ["--no-audio"], None),
            ([], {"path": "Vantorel.mp3", "source": "default", "note": None},
             ["--audio", os.path.realpath("Vantorel.mp3")], None),
            ([], {"path": None, "source": "default",
                  "note": "showtool: Vantorel.mp3 cannot be decoded (invalid data); writing the video in silence"},
             ["--no-audio"], "Vantorel.mp3 cannot be decoded (invalid data); writing the video in silence"),
        ]
        open("tone.mp3", "w").close()
        for arguments, default, audio, note in cases:
            with self.subTest(arguments=arguments, default=default):
                self.err = io.StringIO()
                cluster = FakeCluster(self, self.finishing())
                if default:
                    cluster.default_audio = default
                self.assertEqual(self.run_script(cluster, "--shards", "4", "--out", "show.mp4", *arguments,
                                                 "--workdir", "work", wait=False), 0, self.err.getvalue())
                with open("work/join.sh") as join:
                    self.assertIn(farm.quoted(["--out", os.path.realpath("show.mp4"), *audio, os.path.realpath(
                        "work/segment-00000.mp4")]), join.read())
                notes = [line for line in self.said() if "silence" in line]
                self.assertEqual(notes, [f"slurm-capture: {note}"] if note else [])
                os.system("rm -rf work")

    def test_a_requeued_shard_is_said_once_with_when_it_may_start(self):
        cluster = FakeCluster(self, [
            {"tasks": {0: ("RUNNING", "n1"), 1: ("RUNNING", "n2")}},
            {"tasks": {0: ("RUNNING", "n1"), 1: ("PENDING", "(null)", 1, "00:00:00", "2026-12-13T14:02:11")}},
            {"tasks": {0: ("COMPLETED", "n1"), 1: ("PENDING", "(null)", 1, "00:00:00", "2026-12-13T14:02:11")}},
            {"tasks": {0: ("COMPLETED", "n1"), 1: ("RUNNING", "n1", 1)}},
            {"tasks": {k: ("COMPLETED", "n1", 1 if k == 1 else 0) for k in range(4)}, "join": "COMPLETED"}])
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4"), 0,
                         self.err.getvalue())
        requeues = [line for line in self.said() if "requeued" in line]
        self.assertEqual(requeues, ["slurm-capture: shard 1/4 requeued: node n2 failed or was lost; it renders again"
                                    " (restart 1, not before 14:02:11)"])
        self.assertIn("no shard running", self.err.getvalue())  # held back: no estimate from a pause
        self.assertSaid("shard 1/4: 10 frames, 3 s, node n1")

    def test_a_silent_node_is_said_at_once_and_once(self):
        running = {"tasks": {0: ("RUNNING", "n1"), 1: ("RUNNING", "n2")}}
        cluster = FakeCluster(self, [
            running,
            dict(running, nodes="n1 allocated\nn2 allocated*\n"),
            dict(running, nodes="n1 allocated\nn2 allocated*\n"),
            dict(running, nodes="n1 idle\nn2 down*\n"),
            {"tasks": {k: ("COMPLETED", "n1") for k in range(4)}, "join": "COMPLETED"}])
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4"), 0)
        silent = [line for line in self.said() if "not responding" in line]
        self.assertEqual(silent, ["slurm-capture: node n2 is not responding (allocated*): shard 1/4 there is"
                                  " requeued once Slurm declares the node down"])

    def failing(self, log):
        return [{"tasks": {0: ("RUNNING", "n1"), 1: ("RUNNING", "n2")}},
                {"tasks": {0: ("COMPLETED", "n1"), 1: ("RUNNING", "n2"), 2: ("FAILED", "n1")}, "logs": {2: log}}]

    def test_a_failed_shard_cancels_the_run_and_relays_its_own_error(self):
        log = "".join(f"frame {n}/10\n" for n in range(1, 5)) + "showtool: writing segment: no space left on device\n"
        cluster = FakeCluster(self, self.failing(log))
        status = self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4", "--workdir", "work")
        self.assertEqual(status, 1)
        work = os.path.realpath("work")
        self.assertIn(["scancel", "100", "101", "102"], cluster.calls)
        self.assertEqual(self.said()[-10:], [
            "slurm-capture: shard 2/4 failed (FAILED on n1): showtool: writing segment: no space left on device",
            f"slurm-capture: the end of {work}/logs/shard-2.log:",
            "  frame 1/10", "  frame 2/10", "  frame 3/10", "  frame 4/10",
            "  showtool: writing segment: no space left on device",
            f"slurm-capture: 1 of 4 segments are done and kept in {work}: the same command renders the rest",
            f"slurm-capture: logs kept in {work}/logs",
            "slurm-capture: nothing was joined"])
        self.assertEqual(sorted(os.listdir("work")), [".slurm-capture", ".slurm-capture.lock", "logs",
                                                      "segment-00000.mp4"])

    def test_a_failed_shard_without_a_log_on_a_full_disk_says_the_disk_is_full(self):
        for free, reason in [(0, "the filesystem of {work} is full"),
                             (10 ** 9, "can n1 write in {work}? It must be on a filesystem every node shares")]:
            with self.subTest(free=free):
                self.err = io.StringIO()
                cluster = FakeCluster(self, self.failing(""))
                self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                                 free_bytes=free), 1)
                work = next(line for line in self.said() if "logs kept in" in line).split()[-1][:-len("/logs")]
                self.assertIn(f"slurm-capture: shard 2/4 failed (FAILED on n1), and wrote no log to {work}/logs/"
                              f"shard-2.log: {reason.format(work=work)}", self.said())
                # Without --workdir a failure keeps the logs only.
                self.assertEqual(sorted(os.listdir(work)), [".slurm-capture", ".slurm-capture.lock", "logs"])

    def test_a_failed_join_relays_its_error_and_a_missing_video_is_a_failure(self):
        cases = [("FAILED", "the join failed (FAILED): showtool: segment-00001.mp4: cut short", "no video was written"),
                 ("COMPLETED_WITHOUT_VIDEO", None, "the join job ended but {out} is missing"),
                 ("GONE", None, "Slurm no longer knows job 102")]
        for join, said, last in cases:
            with self.subTest(join=join):
                self.err = io.StringIO()
                done = {"tasks": {k: ("COMPLETED", "n1") for k in range(4)}, "join": join}
                if join == "COMPLETED_WITHOUT_VIDEO":
                    done["join"] = "COMPLETED"
                cluster = FakeCluster(self, [done])
                original = cluster.run_scontrol

                def scontrol(args, cluster=cluster, original=original, join=join):
                    result = original(args)
                    if join == "COMPLETED_WITHOUT_VIDEO" and os.path.exists(cluster.out_path):
                        os.unlink(cluster.out_path)
                    if join == "FAILED" and args[3] == cluster.ids.get("join"):
                        with open(os.path.join(cluster.workdir, "logs", "join.log"), "w") as log:
                            log.write("showtool: segment-00001.mp4: cut short\n")
                    return result
                cluster.run_scontrol = scontrol
                self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                                 "--workdir", "work"), 1)
                if said:
                    self.assertSaid(said)
                self.assertEqual(self.said()[-1], "slurm-capture: " + last.format(out=os.path.realpath("show.mp4")))
                os.system("rm -rf work")

    def test_an_interrupted_run_cancels_every_job_and_keeps_only_the_logs(self):
        cluster = FakeCluster(self, self.finishing())

        def interrupt(cluster):
            if cluster.poll == 1:
                raise farm.Interrupted(130)
        cluster.on_sleep = interrupt
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4"), 130)
        self.assertSaid("interrupted: cancelling jobs 100 101 102")
        self.assertIn(["scancel", "100", "101", "102"], cluster.calls)
        work = [name for name in os.listdir(".") if name.startswith("show.mp4.slurm-")]
        self.assertEqual(len(work), 1)
        self.assertEqual(sorted(os.listdir(work[0])), [".slurm-capture", ".slurm-capture.lock", "logs"])
        self.assertFalse(os.path.exists(".show.mp4.slurm-capture"))

    def test_a_scancel_that_fails_is_said_with_the_job_ids(self):
        cluster = FakeCluster(self, self.finishing())
        cluster.scancel_answer = farm.Result(1, "scancel: error: refused for this test\n")

        def interrupt(cluster):
            raise farm.Interrupted(143)
        cluster.on_sleep = interrupt
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4"), 143)
        self.assertSaid("could not cancel jobs 100 101 102: scancel: error: refused for this test")
        # Those jobs may still write the video: the next run to it waits for them.
        with open(".show.mp4.slurm-capture") as jobs:
            self.assertEqual(jobs.read(), "jobs: 100 101 102\n")

    def test_a_resumed_run_renders_only_the_shards_whose_segments_are_missing_or_differ(self):
        os.makedirs("work")
        for name in ["segment-00000.mp4", "segment-00002.mp4", "segment-00009.mp4", "segment-x.mp4"]:
            open(f"work/{name}", "w").close()
        with open("work/.slurm-capture", "w") as marker:
            marker.write("jobs: 7 8 9\n")
        cluster = FakeCluster(self, self.finishing())
        cluster.kept = {"segment-00000.mp4"}
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                         "--workdir", "work", wait=False), 0, self.err.getvalue())
        self.assertSaid("reusing 1 of 4 shards")
        self.assertIn("--array=1,2,3", cluster.submitted[1])
        self.assertIn("shards: job 101 (3 of 4 tasks, 40 frames in all", self.out.getvalue())
        # The one that differs, and those of no shard of this run, are gone before any renders.
        self.assertEqual(sorted(n for n in os.listdir("work") if n.endswith(".mp4")), ["segment-00000.mp4"])
        with open("work/.slurm-capture") as marker:
            self.assertEqual(marker.read(), "jobs: 100 101 102\n")

    def test_a_work_folder_in_use_is_refused(self):
        os.makedirs("work")
        with open("work/.slurm-capture", "w") as marker:
            marker.write("jobs: 7 8 9\n")
        # Its previous run's jobs still queued.
        cluster = FakeCluster(self, self.finishing())
        cluster.queued_before = ["7", "8"]
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                         "--workdir", "work"), 1)
        self.assertSaid(f"--workdir {os.path.realpath('work')}: its previous run (jobs 7,8,9) is still queued or running")
        self.assertEqual(cluster.submitted, [])
        # Another run of the script in it now, which holds the lock.
        self.err = io.StringIO()
        with open("work/.slurm-capture.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)  # the refused run above let it go
            cluster = FakeCluster(self, self.finishing())
            self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                             "--workdir", "work"), 1)
        self.assertEqual(self.said(), ["slurm-capture: --workdir work: another run of slurm-capture is using it"])
        self.assertEqual(cluster.submitted, [])
        with open("work/.slurm-capture") as marker:
            self.assertEqual(marker.read(), "jobs: 7 8 9\n")

    def test_two_runs_that_write_one_video_are_refused_whatever_their_work_folders(self):
        marker = ".show.mp4.slurm-capture"
        # A run without --wait leaves its jobs beside the video; its join removes them with the segments.
        cluster = FakeCluster(self, self.finishing())
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                         "--workdir", "first", wait=False), 0, self.err.getvalue())
        with open(marker) as jobs:
            self.assertEqual(jobs.read(), "jobs: 100 101 102\n")
        with open("first/join.sh") as join:
            self.assertTrue(join.read().rstrip().endswith(" " + os.path.realpath(marker)))
        cases = [  # jobs still queued, whether another run holds the lock, the line said
            (["100", "101"], False, "--out show.mp4: the jobs of an earlier run that write it (100,101,102) are still"
                                    " queued or running"),
            ([], True, "--out show.mp4: another run of slurm-capture is writing it"),
        ]
        for queued, held, line in cases:
            with self.subTest(queued=queued, held=held):
                self.err = io.StringIO()
                cluster = FakeCluster(self, self.finishing())
                cluster.queued_before = queued
                with open(marker) as lock:
                    if held:
                        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                                     "--workdir", "second"), 1)
                self.assertEqual(self.said(), [f"slurm-capture: {line}"])
                self.assertEqual(cluster.submitted, [])
                self.assertFalse(os.path.exists("second"))
                with open(marker) as jobs:
                    self.assertEqual(jobs.read(), "jobs: 100 101 102\n")
        # Once those jobs are gone, the next run writes the video and leaves nothing beside it.
        self.err = io.StringIO()
        cluster = FakeCluster(self, self.finishing())
        self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4",
                                         "--workdir", "second"), 0, self.err.getvalue())
        self.assertFalse(os.path.exists(marker))

    def test_a_job_scontrol_forgot_is_asked_of_accounting(self):
        done = {k: ("COMPLETED", "n1") for k in range(4)}
        cases = [  # what scontrol forgot, what sacct says of it, the run's status, its last line
            ({"textures": "GONE", "join": "COMPLETED"}, {"textures": "COMPLETED\n"}, 0, "joined: {out}"),
            ({"textures": "GONE"}, {"textures": "FAILED\n"}, 1, "nothing was rendered"),
            ({"join": "GONE"}, {"join": "COMPLETED\n"}, 0, "joined: {out}"),
            ({"join": "GONE"}, {"join": "CANCELLED by 0\n"}, 1, "no video was written"),
            ({"join": "GONE"}, {}, 1, "Slurm no longer knows job 102"),
        ]
        for forgotten, accounting, status, last in cases:
            with self.subTest(forgotten=forgotten, accounting=accounting):
                self.err = io.StringIO()
                cluster = FakeCluster(self, [dict(forgotten, tasks=done)])
                cluster.accounting = accounting
                self.assertEqual(self.run_script(cluster, "--shards", "4", "--no-audio", "--out", "show.mp4"), status,
                                 self.err.getvalue())
                self.assertEqual(self.said()[-1], "slurm-capture: " + last.format(out=os.path.realpath("show.mp4")))
                if accounting:
                    self.assertIn(["sacct", "-n", "-P", "-X", "-j", cluster.ids[next(iter(accounting))], "-o", "State"],
                                  cluster.calls)
                if "textures" in accounting and status:
                    self.assertIn("slurm-capture: the textures job failed (FAILED on no node), and wrote no log",
                                  self.err.getvalue())
                remove = [name for name in os.listdir(".") if name.startswith("show.mp4")]
                subprocess.run(["rm", "-rf", *remove], check=True)

    def test_a_slurm_environment_that_would_mislead_sbatch_is_refused_before_anything_runs(self):
        os.makedirs("folder")
        cases = [  # environment, the one line said
            ({"SLURM_CONF": "missing.conf"}, "SLURM_CONF=missing.conf: no such file"),
            ({"SLURM_CONF": ""}, "SLURM_CONF=: no such file"),
            ({"SLURM_CONF": "folder"}, "SLURM_CONF=folder: not a file"),
            ({"SBATCH_ARRAY_INX": "0-1"},
             "SBATCH_ARRAY_INX=0-1 in the environment: sbatch reads it as --array, which the run sets itself"),
            ({"SBATCH_ERROR": "e.log"},
             "SBATCH_ERROR=e.log in the environment: sbatch reads it as --error, which the run sets itself"),
        ]
        before = self.folder_contents()
        for environ, line in cases:
            with self.subTest(environ=environ):
                self.err = io.StringIO()
                cluster = FakeCluster(self, self.finishing())
                self.assertEqual(self.run_script(cluster, "--shards", "4", "--out", "show.mp4", environ=environ), 1)
                self.assertEqual(self.said(), [f"slurm-capture: {line}"])
                self.assertEqual(cluster.calls, [["showtool", "--version"]])
                self.assertEqual(self.folder_contents(), before)

    def test_refusals_come_before_anything_is_submitted_and_leave_nothing(self):
        open("tone.mp3", "w").close()
        os.makedirs("empty")
        cases = [  # arguments, sbatch options, status, the one line said
            (["--textures", "t"], [], 2,
             "--textures is not for a cluster run: the run makes the textures once itself, for every shard"
             " (see scripts/slurm-capture --help)"),
            ([], ["--array=0-3"], 2, "-- --array=0-3: the run sets --array itself (see scripts/slurm-capture --help)"),
            ([], ["-o", "x.log"], 2, "-- -o: the run sets -o itself (see scripts/slurm-capture --help)"),
            (["--audio", "tone.mp3"], [], 1, "showtool: --audio tone.mp3: cannot be decoded: invalid data"),
            (["--workdir", "empty"], ["--partition=nosuch"], 1,
             "sbatch refused the textures job: sbatch: error: Batch job submission failed: Invalid partition name"
             " specified"),
            ([], ["--partition=nosuch"], 1,
             "sbatch refused the textures job: sbatch: error: Batch job submission failed: Invalid partition name"
             " specified"),
        ]
        before = self.folder_contents()
        for arguments, sbatch, status, line in cases:
            with self.subTest(arguments=arguments, sbatch=sbatch):
                self.err = io.StringIO()
                cluster = FakeCluster(self, self.finishing())
                cluster.refuse_capture = ("--audio", "showtool: --audio tone.mp3: cannot be decoded: invalid data")
                if sbatch == ["--partition=nosuch"]:
                    cluster.sbatch_answer = farm.Result(1, "sbatch: error: invalid partition specified: nosuch\n"
                                                        "sbatch: error: Batch job submission failed: Invalid"
                                                        " partition name specified\n")
                got = self.run_script(cluster, "--shards", "4", "--out", "show.mp4", *arguments, sbatch=sbatch)
                said = line if line.startswith("showtool:") else f"slurm-capture: {line}"
                self.assertEqual((got, self.err.getvalue()), (status, said + "\n"))
                if not cluster.sbatch_answer:
                    self.assertEqual(cluster.submitted, [])
                self.assertEqual(self.folder_contents(), before)


class TimeEstimateTest(unittest.TestCase):
    def follow(self, frames, costs, reused=()):
        plan = json.loads(plan_json(frames, costs))
        return farm.Follow(len(frames), plan, {k for k in range(len(frames)) if k not in reused})

    def test_the_time_left_weighs_frames_by_their_estimated_cost(self):
        # shard 0 costs three times shard 1 for as many frames: half of it rendered in 20 s is
        # 15 of 40 units, so 25 units are left: 33 s, where counting frames would say 60 s.
        follow = self.follow((10, 10), (30.0, 10.0))
        tasks = [{"ArrayTaskId": "0", "JobState": "RUNNING", "NodeList": "n1"}]
        follow.take_tasks(tasks, 100, lambda k: "frame 5/10\n")
        follow.progress(100)
        self.assertEqual(follow.progress(120), "shards done: 0/2, frames: 5/20, about 0m33s left")

    def test_progress_lines(self):
        follow = self.follow((10, 10, 10), (1.0, 1.0, 2.0), reused=(2,))
        self.assertEqual(follow.progress(0), "shards done: 1/3, frames: 10/30")  # reused frames count as done
        self.assertIsNone(follow.progress(5))  # nothing new
        follow.take_tasks([{"ArrayTaskId": "0", "JobState": "RUNNING", "NodeList": "n1"}], 10,
                          lambda k: "frame 2/10\n")
        self.assertIsNone(follow.progress(10))  # changed, but the last line is only 10 s old
        self.assertEqual(follow.progress(15), "shards done: 1/3, frames: 12/30, about 0m45s left")
        follow.take_tasks([{"ArrayTaskId": "0", "JobState": "COMPLETED", "NodeList": "n1", "RunTime": "00:00:30"}],
                          32, lambda k: "")
        # A shard done is said at once; with none running there is no estimate from a pause.
        self.assertEqual(follow.progress(32), "shards done: 2/3, frames: 20/30, no shard running")
        self.assertEqual(follow.summary(), ["shard 0/3: 10 frames, 30 s, node n1", "shard 1/3: 10 frames, 0 s, node ?",
                                            "shard 2/3: 10 frames, reused",
                                            "balance: the slowest shard (0/3, 30 s) took 2.00 times the mean (15.0 s)"])

    def test_shards_under_a_second_have_no_balance(self):
        follow = self.follow((1, 1), (1.0, 1.0))
        follow.take_tasks([{"ArrayTaskId": str(k), "JobState": "COMPLETED", "NodeList": "n1", "RunTime": "00:00:00"}
                           for k in range(2)], 0, lambda k: "")
        self.assertEqual(follow.summary()[-1], "balance: every shard took under a second")

    def test_the_estimate_table(self):
        for elapsed, done, left, seconds in [(20, 15, 25, 33), (10, 0, 5, None), (10, 5, 0, None), (0, 1, 1, 0)]:
            self.assertEqual(farm.time_left(elapsed, done, left), seconds)


class ProcessTest(unittest.TestCase):
    """The script as a program: its help, and Ctrl+C while it waits, with fake Slurm commands
    and a fake showtool on PATH."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.bin = os.path.join(self.folder.name, "bin")
        os.makedirs(self.bin)
        plan = plan_json((2, 2), (1.0, 1.0))
        whole = plan_json((2, 2), (1.0, 1.0), shard=False)
        commands = {
            "showtool": f"""
                [ "$1" = --version ] && {{ echo "showtool 1.0 (build {BUILD})"; exit 0; }}
                case " $* " in *" --shard "*) echo '{plan}' ;; *) echo '{whole}' ;; esac""",
            "sbatch": """
                n=$(($(cat "$0.n" 2>/dev/null || echo 0) + 1)); echo $n >"$0.n"; echo $n""",
            "scontrol": """echo "JobId=$4 JobState=$(cat "${0%/*}/scancel.state" 2>/dev/null || echo RUNNING) NodeList=n1" """,
            "squeue": """[ -e "${0%/*}/cancelled" ] || echo 1""",
            "scancel": """echo "$@" >"${0%/*}/cancelled"; echo CANCELLED >"$0.state" """,
            "sinfo": "echo 'n1 allocated'",
        }
        for name, body in commands.items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as file:
                file.write("#!/bin/sh\n" + textwrap.dedent(body).strip() + "\n")
            os.chmod(path, 0o755)
        self.env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"])

    def test_help_is_the_manual_page(self):
        done = subprocess.run([SCRIPT, "--help"], capture_output=True, text=True, check=False)
        self.assertEqual(done.returncode, 0)
        self.assertTrue(done.stdout.startswith("Renders a capture of the show on a Slurm cluster"))
        self.assertIn("\nusage: scripts/slurm-capture [capture options] --shards N --out show.mp4\n", done.stdout)
        self.assertEqual(done.stderr, "")

    def test_ctrl_c_while_waiting_cancels_the_run(self):
        process = subprocess.Popen(
            [SCRIPT, "--showtool", os.path.join(self.bin, "showtool"), "--shards", "2", "--no-audio", "--out",
             "show.mp4", "--wait"], cwd=self.folder.name, env=self.env, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        try:
            lines = []
            for line in process.stdout:
                lines.append(line)
                if line.startswith("logs: "):
                    break
            time.sleep(0.3)
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.assertEqual(process.returncode, 130, err)
        self.assertIn("slurm-capture: interrupted: cancelling jobs 1 2 3\n", err)
        self.assertNotIn("Traceback", err)
        with open(os.path.join(self.bin, "cancelled")) as cancelled:
            self.assertEqual(cancelled.read(), "1 2 3\n")
        work = [name for name in os.listdir(self.folder.name) if name.startswith("show.mp4.slurm-")]
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder.name, work[0]))),
                         [".slurm-capture", ".slurm-capture.lock", "logs"])


if __name__ == "__main__":
    unittest.main()
