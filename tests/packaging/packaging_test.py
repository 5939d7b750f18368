"""The installed files and the Debian package.

    packaging_test.py BUILD-DIR SOURCE-DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

EXPECTED = sorted([
    "usr/bin/corvale",
    "usr/libexec/corvale/corvale-launcher",
    "usr/share/applications/corvale.desktop",
    "usr/share/doc/corvale/copyright",
    "usr/share/icons/hicolor/32x32/apps/corvale.png",
    "usr/share/icons/hicolor/64x64/apps/corvale.png",
    "usr/share/icons/hicolor/128x128/apps/corvale.png",
    "usr/share/icons/hicolor/256x256/apps/corvale.png",
    "usr/share/man/man6/corvale.6.gz",
    "usr/share/metainfo/io.github.corvale.corvale.metainfo.xml",
])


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
        self.assertTrue(os.access(self.staged("usr/bin/corvale"), os.X_OK))
        self.assertTrue(os.access(self.staged("usr/libexec/corvale/corvale-launcher"), os.X_OK))

    def test_the_desktop_entry_and_metainfo_validate(self):
        desktop = self.staged("usr/share/applications/corvale.desktop")
        result = run(["desktop-file-validate", desktop])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        text = open(desktop).read()
        self.assertIn("Categories=Game;CardGame;", text)
        self.assertIn("Exec=/usr/libexec/corvale/corvale-launcher", text)
        self.assertIn("Icon=corvale", text)
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                      self.staged("usr/share/metainfo/io.github.corvale.corvale.metainfo.xml")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_icons_are_the_built_in_picture_scaled_without_smoothing(self):
        with open(self.staged("usr/share/icons/hicolor/32x32/apps/corvale.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        # Scaling by whole factors without smoothing adds no colour.
        out = run(["convert", self.staged("usr/share/icons/hicolor/256x256/apps/corvale.png"),
                   "-format", "%k %w", "info:"])
        if out.returncode == 0:
            colours, width = out.stdout.split()
            self.assertEqual(width, "256")
            self.assertLessEqual(int(colours), 16)

    def test_the_manual_page_reads_cleanly(self):
        result = run(["groff", "-man", "-ww", "-z", os.path.join(SOURCE, "packaging", "corvale.6")])
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_the_launcher_gives_the_game_its_own_folder(self):
        home = os.path.join(self.tmp.name, "home")
        os.makedirs(home)
        stub = os.path.join(self.tmp.name, "game")
        with open(stub, "w") as f:
            f.write("#!/bin/sh\npwd\n")
        os.chmod(stub, 0o755)
        launcher = open(self.staged("usr/libexec/corvale/corvale-launcher")).read()
        self.assertIn('exec "/usr/bin/corvale"', launcher)
        test_launcher = os.path.join(self.tmp.name, "launcher")
        with open(test_launcher, "w") as f:
            f.write(launcher.replace("/usr/bin/corvale", stub))
        os.chmod(test_launcher, 0o755)
        cases = [({}, os.path.join(home, ".local/share/corvale")),
                 ({"XDG_DATA_HOME": os.path.join(self.tmp.name, "data")}, os.path.join(self.tmp.name, "data/corvale")),
                 ({"XDG_DATA_HOME": "relative/data"}, os.path.join(home, ".local/share/corvale"))]
        for extra, expected in cases:
            env = {"HOME": home, "PATH": "/usr/bin:/bin"}
            env.update(extra)
            result = run([test_launcher], env=env, cwd=self.tmp.name)
            self.assertEqual(result.stdout.strip(), expected, extra)
            self.assertTrue(os.path.isdir(expected))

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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
