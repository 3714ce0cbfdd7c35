"""A prepared state for the program under test: its own identity and preferences, headless
test peers with theirs, paired both ways, received files with their history entries.

Every program keeps its data under XDG_CONFIG_HOME/Parcelo (preferences.json, the private
key) and XDG_DATA_HOME/Parcelo (received files). An identity is made by starting the
headless test peer once on those folders (it opens the store as the real program does)."""

import datetime
import json
import os
import shutil
import uuid

from . import paths

APP_FOLDER = "Parcelo"


class Home:
    """A program's private configuration and data folders."""

    def __init__(self, config_home, data_home):
        self.config_home = config_home
        self.data_home = data_home

    @property
    def prefs_path(self):
        return os.path.join(self.config_home, APP_FOLDER, "preferences.json")

    @property
    def receive_dir(self):
        return os.path.join(self.data_home, APP_FOLDER)

    def env(self):
        return {"XDG_CONFIG_HOME": self.config_home, "XDG_DATA_HOME": self.data_home}

    def read_prefs(self):
        try:
            with open(self.prefs_path, encoding="utf-8") as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def write_prefs(self, prefs):
        """Replaces the preferences file atomically, private to the user."""
        os.makedirs(os.path.dirname(self.prefs_path), mode=0o700, exist_ok=True)
        tmp = self.prefs_path + ".tmp"
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(prefs, f, ensure_ascii=False, indent=2)
        os.replace(tmp, self.prefs_path)

    def update_prefs(self, **values):
        prefs = self.read_prefs()
        prefs.update(values)
        self.write_prefs(prefs)
        return prefs


def _compact(record):
    return json.dumps(record, ensure_ascii=False, separators=(",", ":"))


def make_identities(homes_and_hosts, timeout=60, keep_in=None):
    """Gives each (home, host) an identity by starting the headless peer once there;
    returns the certificate fingerprints in the same order. Runs them side by side.

    keep_in: a folder where the identities are kept after the first run and taken from
    in every later one, so that fingerprints are the same from run to run."""
    from .app import start_headless
    kept = [os.path.join(keep_in, str(n)) for n in range(len(homes_and_hosts))] \
        if keep_in else [None] * len(homes_and_hosts)
    running = []
    for (home, host), keep in zip(homes_and_hosts, kept):
        os.makedirs(home.data_home, mode=0o700, exist_ok=True)
        if keep and os.path.isdir(keep):
            shutil.copytree(keep, os.path.join(home.config_home, APP_FOLDER),
                            dirs_exist_ok=True)
        running.append(start_headless(host, [paths.test_peer(), "--exit"],
                                      env={**home.env(), "XDG_RUNTIME_DIR": home.data_home}))
    fingerprints = []
    for peer in running:
        m = peer.wait_for_line(r"^PEER ready (\S+) (\d+)$", timeout=timeout)
        peer.wait_exit(timeout)
        fingerprints.append(m.group(1))
    for (home, _), keep in zip(homes_and_hosts, kept):
        if keep and not os.path.isdir(keep):
            shutil.copytree(os.path.join(home.config_home, APP_FOLDER), keep,
                            ignore=shutil.ignore_patterns("*.lock", "*.tmp"))
    return fingerprints


def favorite(fingerprint, ip, alias, own_id, their_id, port=41284, device_type="linux"):
    """One paired device as stored under "devices"."""
    return {
        "id": own_id, "fingerprint": fingerprint, "ip": ip, "port": port, "alias": alias,
        "deviceType": device_type, "deviceModel": None, "pairId": their_id,
        "allowUpload": True, "allowOverwrite": True, "hideDevice": False,
        "editedAlias": None,
    }


def history_entry(file_name, file_type, size, when, fingerprint=None, alias=None,
                  unread=True, entry_id=None):
    """One received file as stored under "files"."""
    stamp = when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.") + \
        f"{when.microsecond // 1000:03d}Z"
    return {
        "id": entry_id or str(uuid.uuid4()), "fileName": file_name, "fileType": file_type,
        "fileSize": size, "timestamp": stamp, "fingerprint": fingerprint, "alias": alias,
        "unread": unread,
    }


class Peer:
    def __init__(self, name, host, home, paired):
        self.name = name
        self.host = host
        self.home = home
        self.paired = paired
        self.fingerprint = None
        self.app = None

    @property
    def ip(self):
        return self.host.ip


# What the program has received, in the prepared state: (name, type, content).
RECEIVED_FILES = [
    ("Holiday photo.png", "image", None),
    ("Meeting notes.txt", "text", "Agenda\n- budget\n- dates\n"),
    ("Quarterly report.pdf", "pdf", "%PDF-1.4\n% stand-in\n"),
    ("Song demo.mp3", "audio", "ID3 stand-in"),
]

PEER_NAMES = ["Anna's Laptop", "Kitchen PC", "Ben's Workstation", "Studio Mac"]


class PreparedState:
    """The program's home (the desktop's folders) plus peers on hosts[1:], each paired
    with the program unless marked as only nearby (the last one when there are three or
    more)."""

    def __init__(self, desktop, peer_hosts, alias="Parcelo Desktop", now=None,
                 keep_identities_in=None):
        """now: the moment the received files are dated from (default: the real time);
        keep_identities_in: see make_identities. Both make pictures repeatable."""
        self.desktop = desktop
        self.now = now
        self.keep_identities_in = keep_identities_in
        self.home = Home(desktop.config_home, desktop.data_home)
        self.alias = alias
        run_dir = os.path.dirname(desktop.root)
        self.peers = []
        for i, host in enumerate(peer_hosts):
            home = Home(os.path.join(run_dir, f"peer{i}", "config"),
                        os.path.join(run_dir, f"peer{i}", "data"))
            paired = not (len(peer_hosts) >= 3 and i == len(peer_hosts) - 1)
            self.peers.append(Peer(PEER_NAMES[i % len(PEER_NAMES)], host, home, paired))
        self.fingerprint = None

    def prepare(self):
        homes = [(self.home, self.desktop.host)] + [(p.home, p.host) for p in self.peers]
        fingerprints = make_identities(homes, keep_in=self.keep_identities_in)
        self.fingerprint = fingerprints[0]
        for peer, fp in zip(self.peers, fingerprints[1:]):
            peer.fingerprint = fp

        own_devices = []
        for i, peer in enumerate(self.peers):
            peer_prefs = {"alias": peer.name, "welcome_completed": True}
            if peer.paired:
                ours, theirs = f"pair-{i}-a", f"pair-{i}-b"
                own_devices.append(_compact(favorite(peer.fingerprint, peer.ip, peer.name,
                                                     ours, theirs)))
                peer_prefs["devices"] = [_compact(favorite(
                    self.fingerprint, self.desktop.host.ip, self.alias, theirs, ours))]
            peer.home.update_prefs(**peer_prefs)

        now = self.now or datetime.datetime.now(datetime.timezone.utc)
        entries = []
        os.makedirs(self.home.receive_dir, mode=0o700, exist_ok=True)
        for n, (name, kind, content) in enumerate(RECEIVED_FILES):
            path = os.path.join(self.home.receive_dir, name)
            if content is None:
                self.desktop.tool(["convert", "-size", "640x420", "gradient:#1e88e5-#ffb74d",
                                   path])
            else:
                with open(path, "w") as f:
                    f.write(content)
            sender = self.peers[n % len(self.peers)] if self.peers else None
            entries.append(_compact(history_entry(
                name, kind, os.path.getsize(path), now - datetime.timedelta(hours=5 * n),
                sender.fingerprint if sender else None, sender.name if sender else None,
                unread=n < 2,
                entry_id=str(uuid.uuid5(uuid.NAMESPACE_URL, name)) if self.now else None)))
        self.home.update_prefs(alias=self.alias, welcome_completed=True,
                               devices=own_devices, files=entries)
        return self

    def start_peers(self, timeout=60):
        """Starts every peer (headless, declining pairing requests) and waits until each
        serves."""
        from .app import start_headless
        for peer in self.peers:
            env = {**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}
            peer.app = start_headless(
                peer.host, [paths.test_peer(), "--decline"], env=env, name=f"peer{peer.host.name}",
                log_path=os.path.join(os.path.dirname(peer.home.config_home), "peer.log"))
        for peer in self.peers:
            peer.app.wait_for_line(r"^PEER ready ", timeout=timeout, from_start=True)

    def stop_peers(self):
        for peer in self.peers:
            if peer.app is not None:
                peer.app.terminate()
                peer.app = None
