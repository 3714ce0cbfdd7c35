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
    shot.capture()
