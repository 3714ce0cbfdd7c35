"""The screens that scripts/screenshots takes pictures of: one function per scene, in the
table SCENES, in the order they run.

A scene gets a Shot: the running program (shot.app, on shot.desktop) with the prepared
state (shot.state: paired and nearby peers, received files), already at the size, theme
and language of this round. It navigates to its screen through the accessibility tree as
a test would (find, press, click, key), calls shot.capture() for each picture, and leaves
the program where it found it (close what it opened), unless it is registered with
fresh=True, which restarts the program before it runs.

    @scene("devices")
    def devices(shot):
        shot.app.find("page tab", "Devices").press()
        shot.capture()                       # devices-900x680-dark-de.png
        shot.app.find("push button", "Add device").press()
        shot.capture("devices-nearby")       # devices-nearby-900x680-dark-de.png
        shot.app.key("Escape")
"""

SCENES = []


class Scene:
    def __init__(self, name, run, fresh):
        self.name = name
        self.run = run
        self.fresh = fresh


def scene(name, fresh=False):
    """Registers the decorated function as a scene."""
    def register(function):
        if any(s.name == name for s in SCENES):
            raise ValueError(f"two scenes are named {name!r}")
        SCENES.append(Scene(name, function, fresh))
        return function
    return register


@scene("window")
def window(shot):
    """Whatever the program shows after start-up."""
    # Once the home screen is there: before, the window may still be blank, which two
    # pictures in a row agree on as well. (Another program, shown with --program, has
    # no such tab.)
    if shot.runner.program is None:
        shot.app.find("page tab", text(shot.language, "upload.title"), timeout=30)
    shot.capture()


# -- texts ------------------------------------------------------------------------------

_catalogues = {}


def text(language, key):
    """A text of the program's catalogue in a language (English where it has none), by its
    dotted key ("inbox.title"): scenes find controls by the names a user reads."""
    from . import paths
    import json
    import os

    def load(tag):
        if tag not in _catalogues:
            path = os.path.join(paths.SOURCE_DIR, "assets", "i18n", f"{tag}.json")
            with open(path, encoding="utf-8") as f:
                _catalogues[tag] = json.load(f)
        return _catalogues[tag]

    for tag in (language, "en"):
        node = load(tag)
        for part in key.split("."):
            node = node.get(part) if isinstance(node, dict) else None
        if isinstance(node, str):
            return node
    raise KeyError(key)


def peer(name):
    """A peer's name as the program puts it into its own sentences: isolated (FIRST STRONG
    ISOLATE ... POP DIRECTIONAL ISOLATE), so that its direction cannot reorder them."""
    return "\u2068" + name + "\u2069"


def compact(shot):
    return shot.size[0] < 700


def scan_done(shot, scope, timeout=60):
    """Waits until no search for nearby devices runs in scope (a node): the spinner that
    stands in for the icon of its Refresh button is hidden. Before, a picture catches the
    spinner mid-turn and the list with or without a device the search has not found yet."""
    import time
    refresh = text(shot.language, "upload.refresh")
    deadline = time.monotonic() + timeout
    while True:
        spinning = [child for button in scope.find_all("push button", refresh)
                    for child in button.children() if "showing" in child.states]
        if not spinning:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"a search for nearby devices still runs after {timeout} s")
        time.sleep(0.2)


def press_tab(shot, key):
    # Navigation destinations are page tabs; their first action is SetFocus.
    shot.app.find("page tab", text(shot.language, key)).press("Press")


# -- the home screen ----------------------------------------------------------------------

TABS = ["inbox.title", "upload.title", "devices.title", "settings.title", "about.title"]


@scene("home-tabs")
def home_tabs(shot):
    """Each tab the layout offers; in the compact layout Settings and About as pages."""
    for key in TABS[:3] if compact(shot) else TABS:
        press_tab(shot, key)
        shot.capture(f"home-{key.split('.')[0]}")
    if compact(shot):
        shot.app.find("push button", text(shot.language, "settings.title")).press()
        shot.capture("home-settings-page")
        shot.app.key("Escape")
        shot.app.wait_gone("push button", text(shot.language, "common.close"))
    press_tab(shot, "upload.title")


@scene("home-drawer")
def home_drawer(shot):
    """The compact layout's drawer (the wide layout has none)."""
    if not compact(shot):
        return
    shot.app.find("push button", text(shot.language, "common.navigationBar")).press()
    shot.app.find("label", "Parcelo")
    shot.capture()
    shot.app.key("Escape")
    shot.app.wait_gone("label", "Parcelo")


@scene("home-floating-buttons")
def home_floating_buttons(shot):
    """What the floating buttons of Send and Devices open."""
    press_tab(shot, "upload.title")
    shot.app.find("push button", text(shot.language, "deviceMenu.quickOptions")).press()
    shot.capture("home-quick-options")
    shot.app.key("Escape")
    press_tab(shot, "devices.title")
    shot.app.find("push button", text(shot.language, "devices.addDevice")).press()
    nearby = shot.app.find("dialog", text(shot.language, "devices.addDevice"))
    scan_done(shot, nearby)
    shot.capture("home-nearby-devices")
    shot.app.key("Escape")
    shot.app.wait_gone("dialog", text(shot.language, "devices.addDevice"))
    press_tab(shot, "upload.title")


@scene("dialogs")
def dialogs(shot):
    """The shared dialogs, sheets and snackbars over the home screen, drawn by the gallery
    program on the same desktop in this size, theme and language."""
    import os
    from . import paths
    from .screenshots import PROGRAM_ENV
    w, h = shot.size
    gallery = os.path.join(paths.build_dir(), "parcelo-ui-gallery")
    app = shot.desktop.launch([gallery, "--out", shot.runner.out_dir, "--size", f"{w}x{h}",
                               "--theme", shot.theme, "--language", shot.language],
                              env=PROGRAM_ENV, name="parcelo-ui-gallery")
    app.wait_exit(timeout=120)
    for line in app.lines():
        if line.endswith(".png"):
            shot.runner.written.append(line)


# -- the Inbox ----------------------------------------------------------------------------

@scene("inbox")
def inbox(shot):
    """The Inbox in grid and list view, narrowed to one sender, and in selection mode."""
    press_tab(shot, "inbox.title")
    shot.app.find("list item", "Meeting notes.txt")
    shot.capture("inbox-grid")
    shot.app.find("push button", text(shot.language, "inbox.viewMode.list")).press()
    shot.app.find("push button", text(shot.language, "inbox.viewMode.grid"))
    shot.capture("inbox-list")
    sender = shot.state.peers[0].name
    shot.app.find("push button", sender).press()
    shot.capture("inbox-filter")
    shot.app.find("push button", text(shot.language, "upload.filterAll"), showing=None).press()
    shot.app.find("push button", text(shot.language, "historyItem.select")).press()
    shot.capture("inbox-selection-empty")
    shot.app.find("list item", "Meeting notes.txt").press("Press")
    shot.app.find("list item", "Quarterly report.pdf").press("Press")
    shot.capture("inbox-selection")
    shot.app.find("push button", text(shot.language, "common.cancel")).press()
    shot.app.find("push button", text(shot.language, "inbox.viewMode.grid")).press()
    shot.app.find("push button", text(shot.language, "inbox.viewMode.list"))
    press_tab(shot, "upload.title")


@scene("onboarding")
def onboarding(shot):
    """The first start: the onboarding over the home screen. The program starts again with
    the onboarding not done, and finishes it."""
    shot.state.home.update_prefs(welcome_completed=False)
    shot.app.terminate()
    shot.app = shot.runner.launch()
    shot.runner.fit(shot.app, shot.size)
    shot.app.find(None, "1 / 3")
    shot.capture()
    # The language list open, its highlight moved by a key.
    shot.app.find("combo box", text(shot.language, "settings.languageTitle")).focus()
    shot.app.key("space")
    shot.app.find("list", text(shot.language, "settings.languageTitle"))
    shot.app.key("Down")
    shot.capture("onboarding-language")
    shot.app.key("Escape")
    shot.app.wait_gone("list", text(shot.language, "settings.languageTitle"))
    for page in (2, 3):
        shot.app.find("push button", text(shot.language, "welcome.next")).press()
        shot.app.find(None, f"{page} / 3")
        shot.capture(f"onboarding-{page}")
    get_started = shot.app.find("push button", text(shot.language, "welcome.getStarted"))
    get_started.press()
    shot.app.wait_gone("push button", text(shot.language, "welcome.getStarted"))


# -- the Send tab ---------------------------------------------------------------------------

def _selection_summary(shot, count):
    import re
    one_or_other = "one" if count == 1 else "other"
    template = text(shot.language, f"upload.selectionSummary.{one_or_other}")
    head = template.split("{size}")[0].replace("{n}", str(count))
    return "^" + re.escape(head)


@scene("send")
def send(shot):
    """The Send tab empty, with a selection, during a transfer to a paired peer, and the
    result sheet."""
    import os
    press_tab(shot, "upload.title")
    add = shot.app.find("push button", text(shot.language, "common.add"))
    shot.capture("send-empty")
    shot.app.find("push button", text(shot.language, "devicesPage.filter")).press()
    shot.app.find_all("check box", count=4, timeout=10)
    shot.capture("send-filter")
    shot.app.key("Escape")
    shot.app.wait_gone("check box")
    received = shot.state.home.receive_dir
    files = [os.path.join(received, name) for name in sorted(os.listdir(received))]
    add.press()
    shot.app.answer_file_dialog(files, title=text(shot.language, "addFiles.title"))
    shot.app.find("label", name_re=_selection_summary(shot, len(files)))
    shot.capture("send-selection")
    # A large file keeps the transfer running long enough for a picture of the tile.
    big = os.path.join(os.path.dirname(shot.state.home.receive_dir), "Film night.mkv")
    if not os.path.exists(big):
        with open(big, "wb") as f:
            for _ in range(256):
                f.write(os.urandom(1 << 20))
    shot.app.find("push button", text(shot.language, "common.add")).press()
    shot.app.answer_file_dialog([big], title=text(shot.language, "addFiles.title"))
    shot.app.find("label", name_re=_selection_summary(shot, len(files) + 1))
    peer = next(p for p in shot.state.peers if p.paired)
    tile = "^" + peer.name.replace("'", ".") + ", "
    # The link carries ~30 MB/s while the picture is taken, so the transfer is still
    # running when its tile is read, however fast this machine moves bytes.
    host = shot.desktop.host
    shaped = getattr(host, "interface", None)
    if shaped:
        host.run(["tc", "qdisc", "replace", "dev", shaped, "root", "tbf", "rate", "240mbit",
                  "burst", "256kb", "latency", "50ms"])
    shot.app.find("push button", name_re=tile, timeout=30).press()
    shot.app.find("push button", name_re=tile + ".*%", timeout=30)
    path = os.path.join(shot.runner.out_dir, shot.file_name("send-transfer"))
    shot.app.screenshot(path)  # at once: the picture of a moving transfer never settles
    shot.runner.written.append(path)
    clear = shot.app.find("push button", text(shot.language, "upload.clearUploadedFiles"),
                          timeout=120)
    if shaped:
        host.run(["tc", "qdisc", "del", "dev", shaped, "root"])
    shot.capture("send-result")
    clear.press()
    shot.app.wait_gone("push button", text(shot.language, "upload.clearUploadedFiles"))
    shot.app.find("push button", text(shot.language, "common.add"))
    for name in os.listdir(peer.home.receive_dir):  # the peer keeps no copies
        os.remove(os.path.join(peer.home.receive_dir, name))

@scene("send-hidden")
def send_hidden(shot):
    """The Send tab's hidden part opened: its hint and "Need help?"."""
    press_tab(shot, "upload.title")
    shot.app.find("push button", text(shot.language, "upload.showMore")).press()
    shot.app.find("push button", text(shot.language, "devicesPage.needHelp"))
    shot.capture()
    shot.app.find("push button", text(shot.language, "upload.showLess")).press()
    shot.app.wait_gone("push button", text(shot.language, "devicesPage.needHelp"))

# -- settings -------------------------------------------------------------------------------

def open_settings(shot):
    """The Settings tab (wide) or page (compact), ready once its rows are there."""
    if compact(shot):
        shot.app.find("push button", text(shot.language, "settings.title")).press()
    else:
        press_tab(shot, "settings.title")
    shot.app.find(None, text(shot.language, "settings.portAndDiscovery"))


def close_settings(shot):
    if compact(shot):
        shot.app.key("Escape")
        shot.app.wait_gone(None, text(shot.language, "settings.portAndDiscovery"))
    press_tab(shot, "upload.title")


@scene("settings")
def settings(shot):
    """The Settings page, top and bottom, and each of its dialogs."""
    lang = shot.language
    open_settings(shot)
    shot.capture()
    # Focusing the last row scrolls the page to it.
    shot.app.find(None, text(lang, "settings.homepage"), showing=None).focus()
    shot.capture("settings-bottom")

    def dialog(row_key, marker_key, name, also=None):
        row = shot.app.find(None, text(lang, row_key), showing=None)
        row.focus()
        row.press("Press")
        marker = text(lang, marker_key)
        shot.app.find(None, marker)
        shot.capture(name)
        if also:
            also()
        shot.app.key("Escape")
        shot.app.wait_gone(None, marker)

    dialog("settings.password", "password.lockInbox", "settings-password")
    def port_help():
        shot.app.find("push button", text(lang, "network.portHelp")).press()
        shot.capture("settings-port-help")

    dialog("settings.portAndDiscovery", "network.mdns", "settings-port", port_help)
    dialog("settings.languageTitle", "settings.language.system", "settings-language")

    def custom_tab():
        shot.app.find("page tab", text(lang, "colorPicker.custom")).press("Press")
        shot.capture("settings-accent-custom")

    dialog("settings.accentColorTitle", "colorDialog.dynamicColor", "settings-accent", custom_tab)
    close_settings(shot)


# -- about, licences, network log -----------------------------------------------------------

@scene("about")
def about(shot):
    """The About tab (a page of its own from the drawer in the compact layout), the
    licences and one licence text."""
    if compact(shot):
        shot.app.find("push button", text(shot.language, "common.navigationBar")).press()
    press_tab(shot, "about.title")
    shot.app.find("push button", text(shot.language, "about.licenses"))
    shot.capture()
    shot.app.find("push button", text(shot.language, "about.licenses")).press()
    shot.app.find("list item", "OpenSSL").click()
    shot.app.find("text", text_re="Apache License")
    shot.capture("about-licence")
    shot.app.key("Escape")
    shot.app.wait_gone("text", text_re="Apache License")
    shot.capture("about-licences")
    shot.app.key("Escape")
    shot.app.wait_gone("list item", "OpenSSL")
    if compact(shot):
        shot.app.key("Escape")
        shot.app.wait_gone("push button", text(shot.language, "about.licenses"))
    press_tab(shot, "upload.title")


@scene("network-log")
def network_log(shot):
    """The Network Log & Info page from the Settings page: the log, then the information."""
    lang = shot.language
    open_settings(shot)
    row = shot.app.find(None, text(lang, "settings.networkLog"), showing=None)
    row.focus()
    row.press("Press")
    shot.app.find("page tab", text(lang, "networkLog.logTab"))
    # What the log holds depends on the order and timing of the run (its times are the
    # real clock's), so the picture shows it cleared: the same in every run.
    # The page's own button (the Send tab below has one of the same name), brought into
    # view first: in the compact layout the log fills the screen.
    node, clear = shot.app.find("page tab", text(lang, "networkLog.logTab")), []
    while node is not None and not clear:
        node = node.parent()
        clear = node.find_all("push button", text(lang, "networkLog.clear"),
                              showing=None) if node is not None else []
    clear[0].focus()
    clear[0].press()
    shot.app.find(None, text(lang, "networkLog.empty"))
    shot.capture()
    # The page's own tabs: in Japanese the About destination of the wide layout bears
    # the same name as the information tab, and comes first in the tree.
    tabs = shot.app.find("page tab", text(lang, "networkLog.logTab")).parent()
    tabs.find("page tab", text(lang, "networkLog.infoTab")).press("Press")
    shot.app.find("push button", text(lang, "networkLog.reset"), showing=None)
    shot.capture("network-log-info")
    shot.app.key("Escape")
    shot.app.wait_gone("page tab", text(lang, "networkLog.logTab"))
    close_settings(shot)


# -- the Devices tab ----------------------------------------------------------------------

@scene("devices")
def devices(shot):
    """The Devices tab with the paired peers, a paired device's dialog, the nearby devices
    dialog with the unpaired peer, and the address lookup after a failed attempt."""
    t = lambda key: text(shot.language, key)
    press_tab(shot, "devices.title")
    paired = [p for p in shot.state.peers if p.paired]
    nearby = [p for p in shot.state.peers if not p.paired]
    if paired:
        shot.app.find("list item", paired[0].name)
    shot.capture()
    if paired:
        shot.app.find("list item", paired[0].name).press("Press")
        shot.app.find("push button", t("deviceMenu.editName"))
        shot.capture("devices-paired-dialog")
        shot.app.key("Escape")
        shot.app.wait_gone("check box", t("deviceMenu.uploadFiles"))
    shot.app.find("push button", t("devices.addDevice")).press()
    if nearby:
        shot.app.find("list item", nearby[0].name, timeout=30)
    scan_done(shot, shot.app.find("dialog", t("devices.addDevice")))
    shot.capture("devices-nearby")
    shot.app.find("list item", t("devices.lookUpIpAddress")).press("Press")
    field = shot.app.find("text", t("deviceEdit.title"))
    shot.app.type_text("10.255.0.1:1", node=field)
    shot.app.key("Return")
    shot.app.find("label", t("errors.failedToConnect"), timeout=15)
    shot.capture("devices-lookup")
    shot.app.key("Escape")
    shot.app.wait_gone("label", t("errors.failedToConnect"))
    press_tab(shot, "upload.title")


@scene("devices-pairing-request")
def devices_pairing_request(shot):
    """The pairing request page, asked by the nearby peer; Escape declines it."""
    import os
    from . import paths
    from .app import start_headless
    nearby = [p for p in shot.state.peers if not p.paired]
    if not nearby:
        return
    peer = nearby[0]
    env = {**peer.home.env(), "XDG_RUNTIME_DIR": peer.home.data_home}
    if peer.app is not None:
        peer.app.terminate()
    asking = start_headless(peer.host, [paths.test_peer(), "--pair",
                                        f"{shot.desktop.host.ip}:41284", "--exit"],
                            env=env, name="pairing-peer")
    approve = text(shot.language, "deviceOptions.approve")
    shot.app.find("push button", approve, timeout=30)
    shot.capture()
    shot.app.key("Escape")
    shot.app.wait_gone("push button", approve)
    asking.wait_exit(30)
    peer.app = start_headless(
        peer.host, [paths.test_peer(), "--decline"], env=env, name=f"peer{peer.host.name}",
        log_path=os.path.join(os.path.dirname(peer.home.config_home), "peer.log"))
    peer.app.wait_for_line(r"^PEER ready ", timeout=30, from_start=True)
    # After the peer's restart the program listed it again in some runs (an answer over
    # the peer's paced link in time) and not in others: a search finds it in every run,
    # so the next pictures show the same list.
    import re
    press_tab(shot, "upload.title")
    shot.app.find("push button", text(shot.language, "upload.refresh")).press()
    shot.app.find("push button", name_re="^" + re.escape(peer.name) + ", ", showing=None,
                  timeout=30)
    scan_done(shot, shot.app)
