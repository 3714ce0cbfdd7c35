"""The screenshot runner: rounds of size, theme and language through the scene table,
with the prepared state (identities, paired and nearby peers, received files) in place,
shown by the fixture in place of the real program."""

import json
import os
import shutil

import uilab
from uilab import images, paths, scenes
from uilab.screenshots import Runner


class Screenshots(uilab.LabTestCase):
    def test_rounds_scenes_and_prepared_state(self):
        seen = []

        @scenes.scene("lab-check")
        def check(shot):
            prefs = shot.state.home.read_prefs()
            devices = [json.loads(d) for d in prefs["devices"]]
            entries = [json.loads(e) for e in prefs["files"]]
            peers = [{"fingerprint": p.fingerprint, "paired": p.paired,
                      "prefs": p.home.read_prefs(), "running": p.app.running}
                     for p in shot.state.peers]
            seen.append({
                "round": (shot.size, shot.theme, shot.language),
                "stored": (prefs["theme_mode"], prefs["locale"], prefs["welcome_completed"]),
                "devices": devices, "entries": entries, "peers": peers,
                "own": shot.state.fingerprint,
                "files_exist": all(os.path.isfile(os.path.join(shot.state.home.receive_dir,
                                                               e["fileName"]))
                                   for e in entries),
            })
            shot.capture("lab-check")

        out = os.path.join(paths.build_dir(), "uilab-artifacts", "screenshots-test")
        shutil.rmtree(out, ignore_errors=True)
        try:
            written = Runner(out, program=paths.fixture(), sizes=[(900, 680), (600, 800)],
                             themes=["light", "dark"], languages=["ar"],
                             scene_names=["window", "lab-check"], peers=3).run()
        finally:
            scenes.SCENES[:] = [s for s in scenes.SCENES if s.name != "lab-check"]

        names = sorted(os.path.basename(p) for p in written)
        self.assertEqual(names, sorted(f"{scene}-{w}x{h}-{theme}-ar.png"
                                       for scene in ("window", "lab-check")
                                       for w, h in ((900, 680), (600, 800))
                                       for theme in ("light", "dark")))
        for path in written:
            with self.subTest(picture=os.path.basename(path)):
                w, h = (int(v) for v in os.path.basename(path).split("-")[-3].split("x"))
                self.assertEqual(images.size(path), (w, h))

        self.assertEqual([s["stored"] for s in seen], [("light", "ar", True)] * 2
                         + [("dark", "ar", True)] * 2)
        state = seen[0]
        # Two peers paired both ways with crossed ids, the third only nearby.
        self.assertEqual([p["paired"] for p in state["peers"]], [True, True, False])
        self.assertTrue(all(p["running"] for p in state["peers"]))
        self.assertEqual([d["fingerprint"] for d in state["devices"]],
                         [p["fingerprint"] for p in state["peers"][:2]])
        for device, peer in zip(state["devices"], state["peers"]):
            theirs = json.loads(peer["prefs"]["devices"][0])
            self.assertEqual(theirs["fingerprint"], state["own"])
            self.assertEqual((theirs["id"], theirs["pairId"]),
                             (device["pairId"], device["id"]))
        self.assertNotIn("devices", state["peers"][2]["prefs"])
        self.assertTrue(state["entries"] and state["files_exist"])


if __name__ == "__main__":
    uilab.main()
