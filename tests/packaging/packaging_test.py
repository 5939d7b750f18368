"""The installed files and the Debian package.

    packaging_test.py BUILD-DIR SOURCE-DIR
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
EXPECTED = sorted([
    "usr/games/corvale",
    "usr/libexec/corvale/corvale",
    "usr/share/applications/corvale.desktop",
    "usr/share/doc/corvale/changelog.gz",
    "usr/share/doc/corvale/copyright",
    "usr/share/icons/hicolor/scalable/apps/corvale.svg",
    "usr/share/man/man6/corvale.6.gz",
    "usr/share/metainfo/io.github.corvale.corvale.metainfo.xml",
] + ["usr/share/icons/hicolor/%dx%d/apps/corvale.png" % (n, n) for n in ICON_SIZES])
NOBODY = 65534


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


class Packaging(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="corvale-packaging-")
        cls.stage = os.path.join(cls.tmp.name, "stage")
        result = run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=cls.stage))
        assert result.returncode == 0, result.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def staged(self, path):
        return os.path.join(self.stage, path)

    def test_an_install_holds_every_file(self):
        self.assertEqual(files_under(self.stage), EXPECTED)
        self.assertTrue(os.access(self.staged("usr/games/corvale"), os.X_OK))
        self.assertTrue(os.access(self.staged("usr/libexec/corvale/corvale"), os.X_OK))

    def test_the_desktop_entry_and_metainfo_validate(self):
        desktop = self.staged("usr/share/applications/corvale.desktop")
        result = run(["desktop-file-validate", desktop])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        text = open(desktop).read()
        self.assertIn("Categories=Game;CardGame;", text)
        # The menu runs the very command a terminal finds on the PATH.
        self.assertIn("Exec=/usr/games/corvale\n", text)
        self.assertIn("Icon=corvale", text)
        self.assertIn("StartupNotify=true", text)
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                      self.staged("usr/share/metainfo/io.github.corvale.corvale.metainfo.xml")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("W:", result.stdout + result.stderr)
        self.assertNotIn("example.org", open(self.staged("usr/share/metainfo/io.github.corvale.corvale.metainfo.xml")).read())

    def test_every_icon_size_is_there_unsmoothed_and_the_svg_parses(self):
        for size in ICON_SIZES:
            path = self.staged("usr/share/icons/hicolor/%dx%d/apps/corvale.png" % (size, size))
            with open(path, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", size)
            self.assertEqual(struct.unpack(">II", head[16:24]), (size, size))
            # Pixel art scaled by whole factors without smoothing adds no colour.
            out = run(["convert", path, "-format", "%k", "info:"])
            if out.returncode == 0:
                self.assertLessEqual(int(out.stdout), 6, size)
        svg = ElementTree.parse(self.staged("usr/share/icons/hicolor/scalable/apps/corvale.svg")).getroot()
        self.assertEqual(svg.get("viewBox"), "0 0 32 32")
        self.assertEqual(svg.get("shape-rendering"), "crispEdges")
        rects = svg.findall("{http://www.w3.org/2000/svg}rect")
        self.assertGreater(len(rects), 32)
        self.assertTrue(all(r.get("height") == "1" for r in rects))

    def test_the_manual_page_reads_cleanly(self):
        result = run(["groff", "-man", "-ww", "-z", os.path.join(SOURCE, "packaging", "corvale.6")])
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def launcher_in(self, folder):
        """The installed command, starting a stand-in for the game that
        prints the folder it was started in."""
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o755)
        stub = os.path.join(folder, "game")
        with open(stub, "w") as f:
            f.write("#!/bin/sh\npwd\n")
        os.chmod(stub, 0o755)
        launcher = open(self.staged("usr/games/corvale")).read()
        self.assertIn('exec "/usr/libexec/corvale/corvale"', launcher)
        path = os.path.join(folder, "corvale")
        with open(path, "w") as f:
            f.write(launcher.replace("/usr/libexec/corvale/corvale", stub))
        os.chmod(path, 0o755)
        return path

    def test_the_launcher_gives_every_launch_one_data_folder(self):
        root = os.path.join(self.tmp.name, "launch")
        launcher = self.launcher_in(os.path.join(root, "bin"))
        home = os.path.join(root, "a home with spaces")
        os.makedirs(home)
        # HOME unset: the home folder comes from the password database.
        fake = os.path.join(root, "fake-bin")
        os.makedirs(fake)
        with open(os.path.join(fake, "getent"), "w") as f:
            f.write("#!/bin/sh\necho \"player:x:$(id -u):$(id -g)::%s:/bin/sh\"\n" % home)
        os.chmod(os.path.join(fake, "getent"), 0o755)
        cases = [({"HOME": home}, os.path.join(home, ".local/share/corvale")),
                 ({"HOME": home, "XDG_DATA_HOME": os.path.join(root, "data dir")},
                  os.path.join(root, "data dir/corvale")),
                 ({"HOME": home, "XDG_DATA_HOME": "relative/data"}, os.path.join(home, ".local/share/corvale")),
                 ({"PATH": fake + ":/usr/bin:/bin"}, os.path.join(home, ".local/share/corvale"))]
        for extra, expected in cases:
            env = {"PATH": "/usr/bin:/bin"}
            env.update(extra)
            result = run([launcher], env=env, cwd=root)
            self.assertEqual((result.returncode, result.stdout.strip(), result.stderr), (0, expected, ""), extra)
            self.assertTrue(os.path.isdir(expected))

    def check_private_folder(self, result, runtime):
        """The game was started all the same, in a private folder made under
        `runtime`, and standard error said why and where."""
        self.assertEqual(result.returncode, 0, result.stderr)
        folder = result.stdout.strip()
        self.assertEqual(os.path.dirname(folder), runtime)
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertIn("cannot use", result.stderr)
        self.assertIn(folder, result.stderr)

    def test_the_launcher_starts_the_game_when_the_data_folder_cannot_be_made(self):
        root = os.path.join(self.tmp.name, "fallback")
        launcher = self.launcher_in(os.path.join(root, "bin"))
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        home = os.path.join(root, "home")
        os.makedirs(home)
        afile = os.path.join(root, "a file")
        open(afile, "w").close()
        # XDG_DATA_HOME naming a file.
        result = run([launcher], env={"PATH": "/usr/bin:/bin", "HOME": home, "XDG_DATA_HOME": afile,
                                      "XDG_RUNTIME_DIR": runtime}, cwd=root)
        self.check_private_folder(result, runtime)
        # A home folder that is the root of the file system: nothing is made there.
        before = os.path.exists("/.local/share/corvale")
        result = run([launcher], env={"PATH": "/usr/bin:/bin", "HOME": "/", "XDG_RUNTIME_DIR": runtime}, cwd=root)
        self.check_private_folder(result, runtime)
        self.assertEqual(os.path.exists("/.local/share/corvale"), before)

    def test_the_launcher_starts_the_game_with_a_read_only_home(self):
        # Root writes anywhere: the launcher runs as an unprivileged user.
        if os.geteuid() != 0:
            self.skipTest("needs root to run the launcher as another user")
        root = os.path.join(self.tmp.name, "readonly")
        launcher = self.launcher_in(os.path.join(root, "bin"))
        home = os.path.join(root, "home")
        os.makedirs(home)
        os.chmod(home, 0o555)
        os.chmod(root, 0o755)
        os.chmod(self.tmp.name, 0o755)
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.chown(runtime, NOBODY, NOBODY)
        result = run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", launcher],
                     env={"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime}, cwd=root)
        self.check_private_folder(result, runtime)
        self.assertEqual(os.listdir(home), [])

    def test_the_launcher_passes_over_a_runtime_folder_it_cannot_write(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the launcher as another user")
        root = os.path.join(self.tmp.name, "foreign-runtime")
        launcher = self.launcher_in(os.path.join(root, "bin"))
        os.chmod(root, 0o755)
        os.chmod(self.tmp.name, 0o755)
        runtime = os.path.join(root, "runtime")  # root's own, closed to the player
        os.makedirs(runtime, mode=0o700)
        temporary = os.path.join(root, "tmp")
        os.makedirs(temporary)
        os.chown(temporary, NOBODY, NOBODY)
        afile = os.path.join(root, "a file")
        open(afile, "w").close()
        result = run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", launcher],
                     env={"PATH": "/usr/bin:/bin", "HOME": "/nonexistent", "XDG_DATA_HOME": afile,
                          "XDG_RUNTIME_DIR": runtime, "TMPDIR": temporary}, cwd=root)
        self.check_private_folder(result, temporary)
        self.assertEqual(os.listdir(runtime), [])

    def test_the_debian_package_holds_the_same_files_and_its_dependencies(self):
        out = os.path.join(self.tmp.name, "package")
        result = run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1)
        deb = os.path.join(out, debs[0])
        listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
        files = sorted(line.split()[-1][2:] for line in listing if not line.startswith("d"))
        self.assertEqual(files, EXPECTED)
        depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "fonts-dejavu-core"):
            self.assertIn(package, depends)
        self.assertEqual(run(["dpkg-deb", "-f", deb, "Section"]).stdout.strip(), "games")
        self.assertEqual(run(["dpkg-deb", "-f", deb, "Recommends"]).stdout.strip(), "qt6-wayland")
        # lintian, pedantic: no error and no warning. (As root it says that
        # running as root is not recommended: that notice is no tag.)
        result = run(["lintian", "--pedantic", "--info", deb])
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
