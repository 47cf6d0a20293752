#!/usr/bin/env python3
"""Writes the front end's scenes (assets/scenes/SplashScreen.json, MainMenu.json,
LevelSelection.json, PlayerSelection.json) from one description, so the four screens share
one look: the garden at night behind them, the title in blood red, buttons in dark oxblood
that brighten under the pointer and darken when pressed, panels that dim what lies behind.

    python3 tools/menu_scenes.py

Edit this file, run it, and commit the scenes with it; do not hand-edit the scenes.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------- the look

INK = "#E6DCCBFF"          # label text: old paper
DIM_INK = "#A89D8CFF"
BLOOD = "#B3161BFF"
BUTTON = "#8C2420FF"       # the button's picture; the states below tint it
PANEL = "#0B0A0EB4"
BACKDROP_TINT = "#FFFFFFFF"
MODAL = "#000000D8"
# A button's tint by state: dim at rest, full under the pointer, darker while pressed.
STATES = {"normalColor": "#B0B0B0FF", "highlightedColor": "#FFFFFFFF",
          "pressedColor": "#707070FF", "disabledColor": "#50505080"}


class Scene:
    def __init__(self, name):
        self.name = name
        self.next_id = 1
        self.roots = []
        self.by_name = {}

    def obj(self, name, parent=None, components=(), active=True, tag=None, layer=None):
        o = {"id": self.next_id, "name": name}
        self.next_id += 1
        if tag:
            o["tag"] = tag
        if layer:
            o["layer"] = layer
        if not active:
            o["active"] = False
        o["components"] = list(components)
        assert name not in self.by_name, name
        self.by_name[name] = o
        if parent is None:
            self.roots.append(o)
        else:
            parent.setdefault("children", []).append(o)
        return o

    def ref(self, name, component=None):
        r = {"object": self.by_name[name]["id"]}
        if component:
            r["component"] = component
        return r

    def write(self, settings=None):
        data = {"name": self.name, "settings": settings or {}, "objects": self.roots}
        path = os.path.join(ROOT, "assets", "scenes", self.name + ".json")
        with open(path, "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=None):
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
              "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


FULL = dict(anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0))


def image(color, raycast=True, sprite=None, **more):
    fields = {"color": color, "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    fields.update(more)
    return {"type": "Image", "fields": fields}


def text(value, size=36, color=INK, align="center"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": color, "alignment": align}}


def call(scene, target, component, operation, arg=None):
    b = {"target": scene.ref(target), "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def show(scene, target, shown):
    return call(scene, target, "GameObject", "SetActive", 1 if shown else 0)


def button(scene, name, parent, label, clicks, r, size=40, shortcut=None, active=True):
    comps = [r, image(BUTTON), {"type": "Button", "fields": dict(STATES, onClick=clicks)}]
    if shortcut:
        comps.append({"type": "ButtonShortcut", "fields": {"button": shortcut}})
    b = scene.obj(name, parent, comps, active=active, layer="UI")
    scene.obj(name + "Label", b, [rect(**FULL), text(label, size)], layer="UI")
    return b


def canvas(scene, name, order):
    return scene.obj(name, None, [{"type": "Canvas", "fields": {"referenceResolution": [1920, 1080],
                                                                 "sortingOrder": order}},
                                  rect(**FULL)], layer="UI")


def backdrop(scene, parent):
    scene.obj("Backdrop", parent, [rect(**FULL), image(BACKDROP_TINT, False, "MenuBackdrop")], layer="UI")
    # Darker towards the left, where the menu stands.
    scene.obj("Shade", parent, [rect((0, 0), (0, 1), (0, 0), (820, 0), pivot=(0, 0.5)), image(PANEL, False)],
              layer="UI")


def title(scene, parent, y=-250, x=410, size=110):
    scene.obj("Title", parent, [rect((0, 1), (0, 1), (x, y), (800, 150)), text("WRONG HOUSE", size, BLOOD)],
              layer="UI")


def modal(scene, parent, name, heading, body, active=False):
    """A full-screen dimmer that takes every press, with a framed panel on it."""
    m = scene.obj(name, parent, [rect(**FULL), image(MODAL)], active=active, layer="UI")
    p = scene.obj(name + "Frame", m, [rect(pos=(0, 0), size=(1100, 640)), image("#15121AF2", True)], layer="UI")
    scene.obj(name + "Heading", p, [rect((0.5, 1), pos=(0, -80), size=(1000, 100)), text(heading, 60, BLOOD)],
              layer="UI")
    scene.obj(name + "Text", p, [rect(pos=(0, 40), size=(960, 300)), text(body, 34, INK)], layer="UI")
    return m, p


def loading_screen(scene, parent):
    ls = scene.obj("LoadingScreen", parent, [rect(**FULL), image("#000000FF")], active=False, layer="UI")
    scene.obj("LoadingBackdrop", ls, [rect(**FULL), image("#3C3E4CFF", False, "MenuBackdrop")], layer="UI")
    scene.obj("LoadingText", ls, [rect(pos=(0, 80), size=(1200, 100)), text("Entering the house...", 56, INK)],
              layer="UI")
    bar = scene.obj("FillBar", ls, [rect(pos=(0, -40), size=(1000, 28)), image("#2A2226FF", False),
                                    {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 0,
                                                                   "interactable": False}}], layer="UI")
    area = scene.obj("FillArea", bar, [rect(**FULL)], layer="UI")
    scene.obj("Fill", area, [rect((0, 0), (0, 1), size=(0, 0)), image(BLOOD, False)], layer="UI")
    bar["components"][2]["fields"]["fillRect"] = scene.ref("Fill", "RectTransform")
    return ls


def key_focus(scene, owner, buttons, columns=1):
    """Arrow keys over these buttons, Enter presses the highlighted one."""
    owner["components"].append({"type": "KeyFocus", "fields": {
        "Buttons": [scene.ref(b, "Button") for b in buttons], "Columns": columns}})


def ad_manager(scene):
    scene.obj("AdManager", None, [{"type": "AdManager", "fields": {
        "android_AppID": "wronghouse-app", "Android_arrayOfBannerID": ["banner-1"],
        "Android_arrayOfInterstitialID": ["inter-1", "inter-2"], "Android_arrayOfRewardedVideoID": ["rv-1"]}}])


def sound(scene, name, clip, loop, volume):
    scene.obj(name, None, [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnAwake": True,
                                                               "volume": volume, "spatialBlend": 0}}])


# ---------------------------------------------------------------- splash

def splash():
    s = Scene("SplashScreen")
    s.obj("Splash", None, [{"type": "SplashScreen", "fields": {"NextScene": "MainMenu", "WaitTime": 3}}])
    ad_manager(s)
    sound(s, "Stinger", "scare_stinger", False, 0.8)
    c = canvas(s, "Canvas", 0)
    s.obj("Black", c, [rect(**FULL), image("#000000FF", False)], layer="UI")
    s.obj("Backdrop", c, [rect(**FULL), image("#5A5E70FF", False, "MenuBackdrop")], layer="UI")
    s.obj("Studio", c, [rect(pos=(0, 230), size=(1400, 60)), text("KORVANE GAMES PRESENTS", 32, DIM_INK)],
          layer="UI")
    s.obj("Title", c, [rect(pos=(0, 60), size=(1600, 220)), text("WRONG HOUSE", 150, BLOOD)], layer="UI")
    s.obj("Tagline", c, [rect(pos=(0, -110), size=(1400, 120)),
                         text("You have entered in a wrong house.\nEscape to survive.", 40, INK)], layer="UI")
    s.obj("Hint", c, [rect((0.5, 0), pos=(0, 80), size=(800, 50)), text("Loading...", 28, DIM_INK)], layer="UI")
    s.write()


# ---------------------------------------------------------------- main menu

def main_menu():
    s = Scene("MainMenu")
    ctrl = s.obj("MenuController", None, [])
    s.obj("InformationProvider", None, [{"type": "InformationProvider"}])
    s.obj("Counnter", None, [{"type": "Counnter"}])
    ad_manager(s)
    sound(s, "MenuAmbience", "ambience", True, 0.6)

    c = canvas(s, "Canvas", 0)
    backdrop(s, c)
    title(s, c)
    s.obj("Tagline", c, [rect((0, 1), pos=(410, -350), size=(720, 80)),
                         text("You have entered in a wrong house. Escape to survive.", 28, DIM_INK)], layer="UI")

    menu = s.obj("MenuButtons", c, [rect((0, 0.5), pos=(410, -150), size=(560, 480))], layer="UI")
    # Resume heads the column: while no run is in progress it is hidden and the column
    # simply starts lower.
    rows = [("ResumeButton", "Resume", [call(s, "MenuController", "MainMenu", "ResumeGame")], None),
            ("PlayButton", "Play", [call(s, "MenuController", "MainMenu", "PlayBtn")], None),
            ("HelpButton", "How to Play", None, None),
            ("ExitButton", "Quit", None, "Cancel")]
    for i, (name, label, clicks, key) in enumerate(rows):
        button(s, name, menu, label, clicks or [], rect((0.5, 1), pos=(0, -50 - i * 115), size=(480, 92)),
               44, key)

    # The mode chooser on the right.
    modes = s.obj("ModePanel", c, [rect((1, 0.5), pos=(-460, -40), size=(760, 560)), image(PANEL, False)],
                  layer="UI")
    s.obj("ModeHeading", modes, [rect((0.5, 1), pos=(0, -60), size=(700, 70)), text("Difficulty", 48, BLOOD)],
          layer="UI")
    dd = s.obj("ModeDropdown", modes, [rect((0.5, 1), pos=(0, -150), size=(520, 80)), image(BUTTON)],
               layer="UI")
    s.obj("ModeDropdownLabel", dd, [rect(**FULL), text("", 40)], layer="UI")
    dd["components"].append({"type": "Dropdown", "fields": {
        "value": 2, "captionText": s.ref("ModeDropdownLabel", "Text"),
        "onValueChanged": [call(s, "MenuController", "MainMenu", "Dropdown_IndexChanged")]}})
    s.obj("SelectName", modes, [rect((0.5, 1), pos=(0, -235), size=(700, 50)), text("", 30, DIM_INK)],
          layer="UI")
    s.obj("ModeDetailText", modes, [rect((0.5, 0), pos=(0, 150), size=(660, 230)), text("", 32, INK)],
          layer="UI")

    # Sound switch, top right under the banner; exactly one of the pair shows.
    button(s, "SoundMuteButton", c, "Sound: On", [call(s, "MenuController", "MainMenu", "SoundMuteFunction")],
           rect((1, 1), pos=(-200, -190), size=(280, 80)), 32)
    button(s, "SoundPlayButton", c, "Sound: Off", [call(s, "MenuController", "MainMenu", "SoundPlayFunction")],
           rect((1, 1), pos=(-200, -190), size=(280, 80)), 32, active=False)

    # The links, along the bottom.
    links = [("RateUsButton", "Rate Us", "ShowRateUs"), ("MoreGamesButton", "More Games", "MoreFunBtn"),
             ("PrivacyButton", "Privacy Policy", "PrivicyPolicy"), ("FacebookButton", "Facebook", "FaceBookFunction")]
    for i, (name, label, op) in enumerate(links):
        button(s, name, c, label, [call(s, "MenuController", "MainMenu", op)],
               rect((0, 0), pos=(190 + i * 300, 70), size=(270, 70)), 28)

    d = canvas(s, "DialogCanvas", 10)
    help_screen, hp = modal(s, d, "HelpScreen", "How to Play",
                            "Look around by dragging; walk with the pad or W A S D. Pick things up, open the "
                            "three locks of the main door or get the car going, and get out.\n"
                            "Hagwen hears what falls. Do not let her see you.")
    button(s, "HelpCloseButton", hp, "Back", [show(s, "HelpScreen", False)],
           rect((0.5, 0), pos=(-200, 90), size=(340, 90)), 40, "Cancel")
    button(s, "ResetSaveButton", hp, "Erase Progress",
           [call(s, "MenuController", "MainMenu", "ResetSaveData"), show(s, "HelpScreen", False)],
           rect((0.5, 0), pos=(200, 90), size=(340, 90)), 34)
    s.by_name["HelpButton"]["components"][2]["fields"]["onClick"] = [show(s, "HelpScreen", True)]

    exit_dialog, ep = modal(s, d, "ExitDialogue", "Leave already?", "She will still be waiting when you come back.")
    button(s, "ExitYesButton", ep, "Quit", [call(s, "MenuController", "MainMenu", "Exit")],
           rect((0.5, 0), pos=(-200, 90), size=(340, 90)), 40)
    button(s, "ExitNoButton", ep, "Stay", [show(s, "ExitDialogue", False)],
           rect((0.5, 0), pos=(200, 90), size=(340, 90)), 40, "Cancel")
    s.by_name["ExitButton"]["components"][2]["fields"]["onClick"] = [show(s, "ExitDialogue", True)]

    new_game, np_ = modal(s, d, "NewGamePanel", "Start a new run?",
                          "A run is in progress. A new one begins from the gate: the locks, the car and "
                          "what you carried are lost.")
    button(s, "NewGameYesButton", np_, "New Run", [call(s, "MenuController", "MainMenu", "ResetValue")],
           rect((0.5, 0), pos=(-200, 90), size=(340, 90)), 40, "Submit")
    button(s, "NewGameNoButton", np_, "Cancel", [show(s, "NewGamePanel", False)],
           rect((0.5, 0), pos=(200, 90), size=(340, 90)), 40, "Cancel")

    key_focus(s, menu, [r[0] for r in rows])
    # In the panels Left and Right choose, Enter takes the first answer.
    key_focus(s, hp, ["HelpCloseButton", "ResetSaveButton"], 2)
    key_focus(s, ep, ["ExitYesButton", "ExitNoButton"], 2)
    key_focus(s, np_, ["NewGameYesButton", "NewGameNoButton"], 2)
    ctrl["components"].append({"type": "MainMenu", "fields": {
        "SoundPlayButton": s.ref("SoundPlayButton"), "SoundMuteButton": s.ref("SoundMuteButton"),
        "NextScene": "LevelSelection", "HelpScreen": s.ref("HelpScreen"), "ExitDialogue": s.ref("ExitDialogue"),
        "NewGamePanel": s.ref("NewGamePanel"), "ResumeButton": s.ref("ResumeButton"),
        "dropDown": s.ref("ModeDropdown", "Dropdown"), "SelectName": s.ref("SelectName", "Text"),
        "ModeDetailText": s.ref("ModeDetailText", "Text")}})
    s.write()


# ---------------------------------------------------------------- level selection

def level_selection():
    s = Scene("LevelSelection")
    ctrl = s.obj("LevelController", None, [])
    sound(s, "MenuAmbience", "ambience", True, 0.6)
    c = canvas(s, "Canvas", 0)
    backdrop(s, c)
    title(s, c)
    s.obj("Heading", c, [rect((0, 1), pos=(410, -360), size=(720, 80)), text("Choose the night", 44, INK)],
          layer="UI")
    grid = s.obj("LevelGrid", c, [rect((0, 0.5), pos=(410, -150), size=(700, 560))], layer="UI")
    names = []
    for i in range(6):
        col, row = i % 2, i // 2
        name = "LevelButton%d" % (i + 1)
        names.append(name)
        button(s, name, grid, "Night %d" % (i + 1),
               [call(s, "LevelController", "LevelSelection", "PlayLevel", i + 1)],
               rect((0.5, 1), pos=(-170 + col * 340, -80 - row * 150), size=(300, 120)), 40)
    button(s, "BackButton", c, "Back", [call(s, "LevelController", "LevelSelection", "BackBtn")],
           rect((0, 0), pos=(190, 70), size=(270, 80)), 34, "Cancel")
    d = canvas(s, "DialogCanvas", 10)
    loading_screen(s, d)
    key_focus(s, grid, names, 2)
    ctrl["components"].append({"type": "LevelSelection", "fields": {
        "PreviousScene": "MainMenu", "NextScene": "PlayerSelection", "Locked": True, "PlayableLevels": 6,
        "LoadingScreen": s.ref("LoadingScreen"), "FillBar": s.ref("FillBar", "Slider"),
        "LevelButtons": [s.ref(n, "Button") for n in names]}})
    s.write()


# ---------------------------------------------------------------- character selection

CHARACTERS = [
    {"Name": "Daniel", "Info": "", "Speed": 60, "Handling": 75, "Acceleration": 55, "LevelRequired": 1,
     "about": "A courier who took the wrong turn at the gate."},
    {"Name": "Mara", "Info": "Escape on Night 3 to play as Mara.", "Speed": 85, "Handling": 55,
     "Acceleration": 80, "LevelRequired": 3, "about": "Quick on her feet, and she has been here before."},
]


def player_selection():
    s = Scene("PlayerSelection")
    ctrl = s.obj("PlayerController", None, [])
    sound(s, "MenuAmbience", "ambience", True, 0.6)
    c = canvas(s, "Canvas", 0)
    backdrop(s, c)
    title(s, c)
    s.obj("Heading", c, [rect((0, 1), pos=(410, -360), size=(720, 80)), text("Who goes in?", 44, INK)],
          layer="UI")
    stage = s.obj("Stage", c, [rect((0, 0.5), pos=(410, -80), size=(660, 440)), image(PANEL, False)], layer="UI")
    for ch in CHARACTERS:
        card = s.obj("Card_" + ch["Name"], stage, [rect(**FULL)], layer="UI")
        s.obj(ch["Name"] + "Name", card, [rect((0.5, 1), pos=(0, -90), size=(600, 120)),
                                         text(ch["Name"], 84, BLOOD)], layer="UI")
        s.obj(ch["Name"] + "About", card, [rect(pos=(0, -20), size=(420, 160)), text(ch["about"], 32, INK)],
              layer="UI")
    s.obj("InfoText", stage, [rect((0.5, 0), pos=(0, 60), size=(600, 80)), text("", 30, "#E0A040FF")],
          layer="UI")
    button(s, "PrevButton", c, "<", [call(s, "PlayerController", "PlayerSelection", "Previous")],
           rect((0, 0.5), pos=(135, -80), size=(90, 160)), 60)
    button(s, "NextButton", c, ">", [call(s, "PlayerController", "PlayerSelection", "Next")],
           rect((0, 0.5), pos=(685, -80), size=(90, 160)), 60)

    stats = s.obj("Stats", c, [rect((1, 0.5), pos=(-460, -40), size=(760, 560)), image(PANEL, False)],
                  layer="UI")
    bars = {}
    for i, label in enumerate(["Speed", "Handling", "Acceleration"]):
        y = -80 - i * 110
        s.obj(label + "Label", stats, [rect((0.5, 1), pos=(-200, y), size=(260, 60)), text(label, 36, INK, "left")],
              layer="UI")
        track = s.obj(label + "Track", stats, [rect((0.5, 1), pos=(120, y), size=(400, 30)),
                                               image("#2A2226FF", False)], layer="UI")
        s.obj(label + "_Bar", track, [rect(**FULL), image(BLOOD, False, fillMethod="Horizontal", fillAmount=0)],
              layer="UI")
        bars[label] = label + "_Bar"
    button(s, "PlayButton", stats, "Play", [call(s, "PlayerController", "PlayerSelection", "PlayLevel")],
           rect((0.5, 0), pos=(0, 70), size=(420, 100)), 44)
    button(s, "BackButton", c, "Back", [call(s, "PlayerController", "PlayerSelection", "BackBtn")],
           rect((0, 0), pos=(190, 70), size=(270, 80)), 34, "Cancel")
    d = canvas(s, "DialogCanvas", 10)
    loading_screen(s, d)
    key_focus(s, stats, ["PrevButton", "PlayButton", "NextButton"], 3)
    players = []
    for ch in CHARACTERS:
        p = {k: ch[k] for k in ("Name", "Info", "Speed", "Handling", "Acceleration", "LevelRequired")}
        p["PlayerObject"] = s.ref("Card_" + ch["Name"])
        players.append(p)
    ctrl["components"].append({"type": "PlayerSelection", "fields": {
        "PreviousScene": "LevelSelection", "NextScene": "GamePlay",
        "Selection_UI": {"LoadingScreen": s.ref("LoadingScreen"), "FillBar": s.ref("FillBar", "Slider"),
                         "Speed_Bar": s.ref("Speed_Bar", "Image"), "Handling_Bar": s.ref("Handling_Bar", "Image"),
                         "Acceleration_Bar": s.ref("Acceleration_Bar", "Image"),
                         "InfoText": s.ref("InfoText", "Text"), "PlayBtn": s.ref("PlayButton", "Button"),
                         "NextBtn": s.ref("NextButton"), "PrevBtn": s.ref("PrevButton")},
        "Players": players}})
    s.write()


if __name__ == "__main__":
    splash()
    main_menu()
    level_selection()
    player_selection()
