"""Builds of the app as a release makes them: numbered, made to trust one signing root, and signed under it."""

import plistlib
import shutil
import subprocess
from pathlib import Path

from lab import APP, LAB

ROOT = Path(__file__).resolve().parents[2]
BUNDLE = APP.parents[2]
RECEIVER = BUNDLE.parent / "Lumivar Receiver.app"


class Team:
    """A root certificate and one team under it, in a folder of the lab's."""

    def __init__(self, name, unit="LABTEAM"):
        self.folder = LAB / f"team-{name}"
        self.folder.mkdir()
        self.unit = unit
        self._certify("root", "-subj", "/CN=Root")
        self._certify("team", "-subj", f"/OU={unit}", "-addext", "basicConstraints=CA:FALSE",
                      "-CA", self.folder / "root.pem", "-CAkey", self.folder / "root.key")

    def _certify(self, name, *options):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc",
                        "-keyout", self.folder / f"{name}.key", "-out", self.folder / f"{name}.pem", *options],
                       check=True, capture_output=True)

    def anchor(self):
        return (self.folder / "root.pem").read_text()

    def sign(self, bundle):
        subprocess.run([ROOT / "scripts/sign", bundle, self.folder / "team.key", self.folder / "team.pem"], check=True)


def info(bundle):
    with open(Path(bundle) / "Contents/Info.plist", "rb") as file:
        return plistlib.load(file)


def make(target, build, trusts, signer=None, source=BUNDLE, resources=(), **texts):
    """A copy of a built app at `target`, with the build number and the signing root that it trusts, and these files
    among its resources; signed by `signer` (default: the team that it trusts), or left ad hoc when `signer` is
    False."""
    target = Path(target)
    if target.exists():
        shutil.rmtree(target)
    shutil.copytree(source, target, symlinks=True)
    for resource in resources:
        shutil.copy(resource, target / "Contents/Resources")
    values = info(target) | {"ZURBuild": str(build), "CFBundleVersion": str(build), "ZURReceiverBuild": str(build),
                             "ZURSigningAnchor": trusts.anchor(), "ZURSigningTeam": trusts.unit} | texts
    with open(target / "Contents/Info.plist", "wb") as file:
        plistlib.dump(values, file)
    if signer is False:
        subprocess.run([ROOT / "scripts/sign", target], check=True)
    else:
        (signer or trusts).sign(target)
    return target


def zip_bundle(bundle, zip):
    subprocess.run([ROOT / "scripts/zip-bundle", bundle, zip], check=True)
    return Path(zip)
