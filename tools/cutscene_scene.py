#!/usr/bin/env python3
"""Writes the cut-scene scene, assets/scenes/modeling_house 2.json: the front of the house at
night with the opening film (three shots) and the two ending films (by car, on foot).

The scene's timing lives in the clips of assets/animators/FilmDirector.json and the camera
controllers; the places the characters walk to are the anchors below. Run it after changing
either; the scene file is not edited by hand.

    python3 tools/cutscene_scene.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "scenes", "modeling_house 2.json")

_next = [1]
_ids = {}


def oid(name):
    """The scene id of the object called `name` (ids in the order objects are first named)."""
    if name not in _ids:
        _ids[name] = _next[0]
        _next[0] += 1
    return _ids[name]


def ref(name, component=None):
    r = {"object": oid(name)}
    if component:
        r["component"] = component
    return r


def obj(name, components=(), children=(), position=None, euler=None, scale=None, tag=None, layer=None,
        active=True, model=None):
    o = {"id": oid(name), "name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if model:
        o["model"] = model
    if position is not None:
        o["position"] = list(position)
    if euler is not None:
        o["euler"] = list(euler)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


# ---------------------------------------------------------------- world
def light(name, position, kind, color, intensity, rng=None, euler=None, shadows=None):
    f = {"type": kind, "color": color, "intensity": intensity}
    if rng is not None:
        f["range"] = rng
    if shadows is not None:
        f["shadows"] = shadows
    return obj(name, [comp("Light", **f)], position=position, euler=euler)


def world():
    return obj("FrontOfHouse", children=[
        obj("HouseFront", [comp("Animator", controller="FilmGate")], model="house_front"),
        light("MoonLight", (0, 30, 0), "Directional", "#8fa4d8", 0.6, euler=(38, 155, 0), shadows=True),
        light("StreetLamp", (2.6, 4.1, -6.65), "Point", "#ffc27a", 2.6, rng=13, shadows=True),
        light("PorchLamp", (1.0, 2.2, 8.6), "Point", "#ffb468", 1.6, rng=6),
        light("HallLamp", (0, 2.5, 12.5), "Point", "#d89050", 0.9, rng=6),
        light("WindowGlow", (4.2, 1.8, 9.9), "Point", "#ff9a48", 0.8, rng=4),
        obj("Moon", [comp("MeshRenderer", mesh="Sphere", castShadows=False,
                          material={"color": "#d8dde8", "emission": "#e8ecf6", "emissionIntensity": 3.0})],
            position=(-22, 26, 40), scale=(3.2, 3.2, 3.2)),
        obj("Ambience", [comp("AudioSource", clip="ambience", loop=True, playOnAwake=True, volume=0.6)]),
    ])


# ---------------------------------------------------------------- characters
def walker(name, position, yaw, controller, script, agent_speed=1.4, active=True, extra=()):
    """A young man on a navigation agent with a kinematic body, so way-point volumes see him."""
    return obj(name, [
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("CapsuleCollider", radius=0.25, height=1.7, center=[0, 0.85, 0]),
        comp("NavMeshAgent", speed=agent_speed, angularSpeed=360, acceleration=6, radius=0.25, height=1.7,
             stoppingDistance=0.05),
        comp("Animator", controller=controller),
        script, *extra], position=position, euler=(0, yaw, 0), active=active, model="young_man")


def volume(name, tag, position, size):
    return obj(name, [comp("BoxCollider", isTrigger=True, size=list(size))], position=position, tag=tag)


def anchor(name, position):
    return obj(name, position=position)


def camera(name, position, euler, depth, controller=None, extra=(), active=True, fov=50):
    # each camera hears the scene as it looks at it: the most recently shown listener wins
    cs = [comp("Camera", fieldOfView=fov, nearClipPlane=0.1, farClipPlane=120, depth=depth,
               backgroundColor="#060911"), comp("AudioListener")]
    if controller:
        cs.append(comp("Animator", controller=controller))
    cs.extend(extra)
    return obj(name, cs, position=position, euler=euler, active=active)


def opening():
    director = comp("AnimationScript",
                    Character=ref("Character"), SecondCharacter=ref("SecondCharacter"),
                    ThirdCharacter=ref("ThirdCharacter"), SecondCamera=ref("SecondCamera"),
                    ThirdCamera=ref("ThirdCamera"), FirstFadeEnd=ref("FirstFadeEnd"),
                    SecondFadePanel=ref("SecondFadePanel"), ThirdFadePanel=ref("ThirdFadePanel"),
                    FourthFadePanel=ref("FourthFadePanel"), FifthFadePanel=ref("FifthFadePanel"),
                    audioSound=ref("ClosingSound", "AudioSource"))
    # inactive in the file, like the endings' objects: the navigation mesh is built as the scene
    # loads, before the start check shows either, so no character's body and no shut door
    # is taken for a wall
    return obj("StartThings", active=False, children=[
        obj("Director", [comp("Animator", controller="FilmDirector"), director]),
        obj("ClosingSound", [comp("AudioSource", clip="scare_stinger", playOnAwake=False, volume=0.8)]),
        # shot 1: along the pavement and in at the gate, which shuts behind him
        camera("FirstCamera", (2.0, 1.6, 1.7), (4, 203, 0), 0, controller="FilmCameraOne"),
        walker("Character", (-4.6, 0.12, -5.4), 90, "FilmWalker",
               comp("CharacterAIScript", player=ref("CharacterGoal"), anim=ref("Character", "Animator"),
                    GateAnim=ref("HouseFront", "Animator"), OhNoText=ref("OhNoText"))),
        anchor("CharacterGoal", (0.1, 0, -2.0)),
        volume("GateWayPoint", "WayPoint1", (0, 1, -2.85), (2.2, 2, 0.5)),
        # shot 2: up the garden path
        camera("SecondCamera", (-1.0, 1.45, -3.9), (-2, 12, 0), 1, controller="FilmCameraTwo", active=False),
        walker("SecondCharacter", (0.1, 0, -2.0), 0, "FilmWalker",
               comp("SecondCharacterAIScript", Target=ref("SecondCharacterGoal"),
                    anim=ref("SecondCharacter", "Animator"), OhNoText=ref("OhNoText")), active=False),
        anchor("SecondCharacterGoal", (0, 0, 3.6)),
        volume("PathWayPoint", "WayPoint2", (0, 1, 3.1), (1.8, 2, 0.5)),
        # shot 3: to the door, in, and the door shuts
        camera("ThirdCamera", (1.3, 1.75, 1.6), (6, -8, 0), 2, controller="FilmCameraThree", active=False),
        walker("ThirdCharacter", (0, 0, 3.6), 0, "FilmWalker",
               comp("ThirdCharacterAIScript", Target=[ref("DoorStepGoal"), ref("HallGoal")],
                    anim=ref("ThirdCharacter", "Animator"), DoorAnim=ref("StartDoor", "Animator"),
                    audioSource=ref("Ambience", "AudioSource"), EndSceneFade=ref("EndSceneFade")),
               active=False),
        anchor("DoorStepGoal", (0, 0.14, 8.3)),
        anchor("HallGoal", (0, 0.02, 12.6)),
        volume("DoorWayPoint", "WayPoint2", (0, 1, 8.05), (1.6, 2, 0.4)),
        volume("HallWayPoint", "WayPoint3", (0, 1, 11.4), (3, 2, 0.5)),
    ])


def doors():
    # the leaf's origin is its hinge; closed it runs along +x and opens towards its +z face
    # (into the hall)
    return [
        obj("StartDoor", [comp("Animator", controller="FilmFrontDoor")], model="door_main",
            position=(-0.5, 0, 9.15), active=False),
        obj("EndDoor", model="door_main", position=(-0.5, 0, 9.15), euler=(0, -100, 0), active=False),
    ]


def endings():
    car = comp("EndGameCarScript", x=0, y=0, z=0.06, EndGameAnimation=ref("CarENDGame", "Animator"))
    return obj("EndThings", active=False, children=[
        camera("EndCamera", (-1.5, 3.3, -12.8), (10, 10, 0), 3, controller="FilmEndCamera",
               extra=[comp("EndCameraScript", EndPanel=ref("EndPanel"))], active=False),
        obj("CarENDGame", [comp("Rigidbody", isKinematic=True, useGravity=False),
                           comp("Animator", controller="FilmCar"), car,
                           comp("AudioSource", clip="car_engine", loop=True, playOnAwake=True, volume=0.7)],
            model="car", position=(6.5, 0, 4.2), euler=(0, 180, 0), active=False),
        volume("RoadEndGame", "EndGame", (6.5, 1, -9.6), (4, 2, 1.5)),
        walker("PlayerEndGame", (0, 0.02, 11.8), 180, "FilmRunner",
               comp("EndPlayerRunScript", Target=ref("RunGoal"), Anim=ref("PlayerEndGame", "Animator")),
               agent_speed=3.2, active=False),
        anchor("RunGoal", (0.4, 0.12, -5.6)),
        volume("PorchWayPoint", "WayPoint1", (0, 1, 7.6), (2.4, 2, 0.5)),
        volume("PavementWayPoint", "WayPoint2", (0, 1, -4.9), (2.4, 2, 0.5)),
    ])


# ---------------------------------------------------------------- UI
def rect(amin, amax, pos=(0, 0), size=(0, 0)):
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), anchoredPosition=list(pos),
                sizeDelta=list(size))


def ui(name, components, children=(), active=True):
    return obj(name, components, children=children, layer="UI", active=active)


def fade(name, controller):
    return ui(name, [rect((0, 0), (1, 1)), comp("Image", color=[0, 0, 0, 0], raycastTarget=False),
                     comp("Animator", controller=controller)], active=False)


def label(name, text, size, amin, amax, pos=(0, 0), box=(0, 0), color=(0.9, 0.86, 0.78, 1), align="MiddleCenter",
          active=True):
    return ui(name, [rect(amin, amax, pos, box), comp("Text", text=text, fontSize=size, color=list(color),
                                                      alignment=align)], active=active)


def button(name, text, pos, target, component, operation, arg, shortcut=None, anchor=(1, 0)):
    cs = [rect(anchor, anchor, pos, (300, 90)), comp("Image", color=[0.08, 0.08, 0.09, 0.72], raycastTarget=True),
          comp("Button", onClick=[{"target": ref(target), "component": component, "operation": operation,
                                   "arg": arg}],
               highlightedColor=[1, 0.9, 0.75, 1], pressedColor=[0.7, 0.65, 0.55, 1])]
    if shortcut:
        cs.append(comp("ButtonShortcut", button=shortcut))
    return ui(name, cs, [label(name + "Label", text, 38, (0, 0), (1, 1))])


def canvas():
    end_panel = ui("EndPanel", [rect((0, 0), (1, 1)), comp("Image", color=[0.0, 0.0, 0.0, 0.55], raycastTarget=True)], [
        label("EndTitle", "You got out.", 84, (0.5, 0.5), (0.5, 0.5), (0, 150), (1400, 130)),
        label("EndSubtitle", "Behind you the house stands dark and still, as if it were waiting for the next one.",
              34, (0.5, 0.5), (0.5, 0.5), (0, 40), (1500, 90), color=(0.75, 0.72, 0.66, 1)),
        # the car's component ends the run; the buttons reach it whether the car is shown or not
        button("MainMenuButton", "Main Menu", (0, -120), "CarENDGame", "EndGameCarScript", "NavigateTo", 1,
               shortcut="Submit", anchor=(0.5, 0.5)),
    ], active=False)
    return ui("FilmCanvas", [comp("Canvas", referenceResolution=[1920, 1080], sortingOrder=0), rect((0, 0), (1, 1))], [
        # the film's frame: black bars above and below
        ui("LetterboxTop", [rect((0, 1), (1, 1), (0, -60), (0, 120)), comp("Image", color=[0, 0, 0, 1],
                                                                          raycastTarget=False)]),
        ui("LetterboxBottom", [rect((0, 0), (1, 0), (0, 60), (0, 120)), comp("Image", color=[0, 0, 0, 1],
                                                                            raycastTarget=False)]),
        label("OhNoText", "Oh no... the gate!", 64, (0.5, 0), (0.5, 0), (0, 230), (1400, 100), active=False),
        fade("FirstFadeEnd", "FilmFadeOut"),
        fade("SecondFadePanel", "FilmFadeIn"),
        fade("ThirdFadePanel", "FilmFadeOut"),
        fade("FourthFadePanel", "FilmFadeIn"),
        fade("FifthFadePanel", "FilmDarken"),
        fade("EndSceneFade", "FilmFadeOut"),
        button("SkipButton", "Skip", (-200, 200), "StartCheck", "StartandEndCheck", "NagivateTo", 2,
               shortcut="Cancel"),
        end_panel,
    ])


def scene():
    check = comp("StartandEndCheck", StartThings=ref("StartThings"), EndThings=ref("EndThings"),
                 EndCamera=ref("EndCamera"), StartDoor=ref("StartDoor"), EndDoor=ref("EndDoor"),
                 CarENDGame=ref("CarENDGame"), PlayerEndGame=ref("PlayerEndGame"), SkipButton=ref("SkipButton"))
    objects = [obj("StartCheck", [check]), world(), opening(), *doors(), endings(), canvas()]
    return {
        "name": "modeling_house 2",
        "settings": {
            "render": {"ambientSky": "#1c2436", "ambientGround": "#0a0a0c", "ambientIntensity": 1.0,
                       "fogColor": "#0c111c", "fogDensity": 0.035, "exposure": 1.45, "vignette": 0.45,
                       "grain": 0.02},
            "navigation": {"agentRadius": 0.25, "agentHeight": 1.6, "agentClimb": 0.3, "agentSlope": 50,
                           "partition": "watershed"},
        },
        "objects": objects,
    }


if __name__ == "__main__":
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=2)
        f.write("\n")
    print("wrote", OUT)
