#!/usr/bin/env python3
"""make-match-scene: writes Assets/Scenes/Match.scene.json, the match field.

The field is laid out here once, in numbers, so that its many repeated pieces (two teams of
figures wired to the same channels, the fence, the HUD) stay consistent. Run it again after a
change and commit both files:

    tools/make-match-scene.py [output]
"""
import math
import pathlib
import sys

from scenefile import asset, compact, obj, rect, stretch

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "Assets" / "Scenes" / "Match.scene.json"

# ---- the field ------------------------------------------------------------------------------
# Home at the origin, the diamond opening towards +z (27.4 m between bases).
BASES = {
    "Home": [0, 0, 0],
    "First": [19.4, 0, 19.4],
    "Second": [0, 0, 38.8],
    "Third": [-19.4, 0, 19.4],
}
# One spot per fielder, in roster order. No catcher: the pursuer is the fielder nearest the ball
# 0.2 s after the strike, and one standing behind the plate would chase every ball. Outfielders
# come first: the first defender left over after the pursuer and the three base covers backs up
# home, and an infielder sent there still stands near the plate at the next strike and chases
# that ball too, while an outfielder seldom gets that far before the next reset calls him back.
SPOTS = [
    ("LeftField", [-28, 0, 50]),
    ("CenterField", [0, 0, 60]),
    ("RightField", [28, 0, 50]),
    ("FirstBase", [17, 0, 24]),
    ("SecondBase", [8, 0, 34]),
    ("ShortStop", [-8, 0, 34]),
    ("ThirdBase", [-17, 0, 24]),
]
BENCH = [-22, 0, -6]
ANCHOR_HEIGHT = 0.6
TEAM_SIZE = len(SPOTS)

# The fence: tall enough that no batted ball leaves, so every ball stays within a fielder's reach.
FENCE_X = 50.0       # side walls at x = +-FENCE_X
FENCE_BACK = 78.0    # outfield wall at z = FENCE_BACK
FENCE_FRONT = -10.0  # backstop at z = FENCE_FRONT
FENCE_HEIGHT = 60.0
FENCE_THICK = 1.0

TOSS_SPOT = [0, 1, 0.6]
HAND_CAMERA = [0.5, 1.5, -2.5]
AIM_POINT = [0, 2.4, 0.6]
# A heavier ball than a real one: the strike is an impulse of up to twice the batting power, and
# at this mass the hardest hits reach the outfield while most stay within a fielder's run. The
# toss impulse grows with it, for a rise of about two metres, and the computer's swing, 0.2 to
# 0.5 s after the top, always comes before the ball is back in the toss trigger. Lively bounces
# with little ground friction carry a throw that lands short on to the base.
BALL_MASS = 0.75
TOSS_IMPULSE = 4.75
BOUNCE = 0.75
GROUND_FRICTION = 0.2

CHANNELS = {
    "characterSignal": "CharacterSignal",
    "ballStateSignal": "BallStateSignal",
    "touchSignal": "TouchSignal",
    "runnerArrivalSignal": "RunnerArrivalSignal",
    "playResultSignal": "PlayResultSignal",
    "basementSignal": "BasementSignal",
    "throwUIStateSignal": "ThrowUIStateSignal",
}


def label(name, anchor, pivot, size, pos, text, font=36, color=None, align=None):
    text_component = {"type": "Text", "text": text, "fontSize": font}
    if color:
        text_component["color"] = color
    if align:
        text_component["alignment"] = align
    return {"name": name, "components": [rect(anchor, pivot, size, pos), text_component]}


def button(name, anchor, pivot, size, pos, caption, active=True, sprite=None, caption_shift=0):
    # A panel stretched to the button: the wide one for long buttons, so the rounded ends stay round.
    sprite = sprite or ("UI/PanelWide.png" if size[0] >= 3 * size[1] else "UI/Panel.png")
    o = {"name": name, "components": [rect(anchor, pivot, size, pos),
                                      {"type": "Image", "sprite": sprite, "color": [1, 1, 1, 0.85]},
                                      {"type": "Button"},
                                      {"type": "ButtonClickSound", "clip": asset("UIClick"), "audioSource": obj("Canvas")}],
         "children": [label("Label", [0.5, 0.5], [0.5, 0.5], size, [caption_shift, 0], caption, 32, [0.1, 0.1, 0.1, 1],
                            "MiddleCenter")]}
    if not active:
        o["active"] = False
    return o


# ---- pieces ---------------------------------------------------------------------------------

def cameras():
    return [
        {"name": "Main Camera", "position": HAND_CAMERA,
         "components": [{"type": "Camera", "isMain": True, "fieldOfView": 60, "nearClipPlane": 0.1,
                         "farClipPlane": 500}]},
        # The crosshair sits at the screen's centre, where this point is seen: a little under the top
        # of the toss, where a computer batter's swing usually freezes the ball.
        {"name": "AimPoint", "position": AIM_POINT},
        {"name": "HandCamera", "position": HAND_CAMERA,
         "components": [{"type": "VirtualCamera", "priority": 1, "lookAt": obj("AimPoint"), "fieldOfView": 60}]},
        {"name": "BallCamera",
         "components": [{"type": "VirtualCamera", "priority": 0, "follow": obj("Ball"), "lookAt": obj("Ball"),
                         "followOffset": [0, 4, -10], "fieldOfView": 60}]},
    ]


def fence_inside():
    """The ground inside the fences: half width, back and front edges, depth and centre."""
    inner_back = FENCE_BACK - FENCE_THICK / 2
    inner_front = FENCE_FRONT + FENCE_THICK / 2
    return FENCE_X - FENCE_THICK / 2, inner_back, inner_front, inner_back - inner_front, (inner_back + inner_front) / 2


def field():
    inner_x, inner_back, inner_front, depth, centre_z = fence_inside()
    half_h = FENCE_HEIGHT / 2
    length_z = FENCE_BACK - FENCE_FRONT + FENCE_THICK
    walls = [
        ("Back", [0, half_h, FENCE_BACK], [2 * FENCE_X + FENCE_THICK, FENCE_HEIGHT, FENCE_THICK]),
        ("Backstop", [0, half_h, FENCE_FRONT], [2 * FENCE_X + FENCE_THICK, FENCE_HEIGHT, FENCE_THICK]),
        ("Right", [FENCE_X, half_h, (FENCE_BACK + FENCE_FRONT) / 2], [FENCE_THICK, FENCE_HEIGHT, length_z]),
        ("Left", [-FENCE_X, half_h, (FENCE_BACK + FENCE_FRONT) / 2], [FENCE_THICK, FENCE_HEIGHT, length_z]),
    ]
    bases = []
    for name, pos in BASES.items():
        # The base's point is its anchor, a little off the ground: throws are aimed at it and fly
        # nearly level instead of into the dirt, while a fielder standing on the base stays
        # within a metre of it.
        base = {"name": name, "position": pos,
                "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1, 0.2, 1]},
                               {"type": "BasementView", "baseIndex": name,
                                "throwAnchor": obj(f"Field/Bases/{name}/Anchor")}],
                "children": [{"name": "Anchor", "position": [0, ANCHOR_HEIGHT, 0]}]}
        if name != "Home":
            base["rotation"] = [0, 45, 0]
        bases.append(base)
    return [
        {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
        # The walkable field: everything inside the fence.
        {"name": "Grass", "position": [0, 0, centre_z], "walkable": {"quad": [2 * inner_x, depth]}},
        {"name": "Fence", "children": [{"name": n, "position": p, "components": [{"type": "BoxCollider", "size": s}]}
                                       for n, p, s in walls]},
        {"name": "Field",
         "components": [{"type": "FieldManager", "fieldLayout": asset("FieldLayout"),
                         "basements": [obj(f"Field/Bases/{n}") for n in BASES],
                         "benchPoint": obj("Field/Bench"),
                         "defensivePositions": [obj(f"Field/Defense/{n}") for n, _ in SPOTS]}],
         "children": [
             {"name": "Bases", "children": bases},
             {"name": "Bench", "position": BENCH},
             {"name": "Defense", "children": [{"name": n, "position": p} for n, p in SPOTS]},
         ]},
    ]


def ball():
    return [
        {"name": "TossSpot", "position": TOSS_SPOT,
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.5, 0.5]},
                        {"type": "TossView", "ballStateSignal": asset("BallStateSignal")}]},
        {"name": "BounceEffect", "components": [{"type": "ParticleEffect", "duration": 0.5, "texture": "Effects/Dust.png"}]},
        {"name": "Ball", "position": TOSS_SPOT,
         "components": [
             {"type": "Rigidbody", "mass": BALL_MASS, "isKinematic": True},
             {"type": "SphereCollider", "radius": 0.037},
             {"type": "TrailRenderer", "emitting": False, "time": 1, "width": 0.02},
             {"type": "AudioSource"},
             {"type": "BallView", "ballMass": BALL_MASS, "bounceMultiplier": BOUNCE, "groundFriction": GROUND_FRICTION, "ballTrail": obj("Ball"), "bounceEffect": obj("BounceEffect"),
              "audioSource": obj("Ball"), "bounceSound": asset("BallBounce"), "hitSound": asset("BallStrike")},
             {"type": "BallController", "ballStateSignal": asset("BallStateSignal"),
              "handCamera": obj("HandCamera"), "ballCamera": obj("BallCamera"),
              "modificationInc": [0, 0, 1], "tossUpwardForce": TOSS_IMPULSE, "constrainToVertical": True,
              "verticalConstraintForce": 50},
         ]},
        {"name": "BallShadow", "position": [TOSS_SPOT[0], 0.01, TOSS_SPOT[2]], "rotation": [90, 0, 0],
         "scale": [0.3, 0.3, 0.3],
         "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0.5], "enabled": False,
                         "sprite": {"file": "Field/BallShadow.png", "pixelsPerUnit": 64}},
                        {"type": "ShadowBallView", "ballView": obj("Ball"), "spriteRenderer": obj("BallShadow")}]},
    ]


def figure(team, index):
    name = f"{team}{index + 1}"
    path = f"Team{team}/{name}"
    entity = {"type": "CharacterEntity",
              "controllerType": "Human" if team == "A" else "CPU",
              "movementJoystick": obj("Canvas/Joystick"),
              "spriteRenderer": obj(path), "animator": obj(path), "pathAgent": obj(path),
              "tossView": obj("TossSpot"), "handAttach": obj(f"{path}/Hand"),
              "playerIndicator": obj(f"{path}/Indicator"), "swipeToTossIndicator": obj(f"{path}/SwipeHint")}
    entity.update({k: asset(v) for k, v in CHANNELS.items()})
    entity["liveGameStatus"] = asset("LiveGameStatus")
    entity["fieldLayout"] = asset("FieldLayout")
    # Team A waits by the bench, team B stands on its spots, as the opening will send them.
    if team == "A":
        position = [BENCH[0] + (index - TEAM_SIZE / 2) * 0.8, 0, BENCH[2]]
    else:
        position = SPOTS[index][1]
    return {
        "name": name, "position": position,
        "components": [
            {"type": "SpriteRenderer"},
            {"type": "Animator"},
            {"type": "PathAgent", "speed": 5, "acceleration": 12},
            {"type": "BillboardSprite"},
            entity,
        ],
        "children": [
            {"name": "Hand", "position": [0.3, 1.0, 0]},
            {"name": "Indicator", "position": [0, 2.3, 0], "active": False,
             "components": [{"type": "SpriteRenderer", "color": [1, 0.9, 0.1, 1],
                             "sprite": {"file": "UI/Indicator.png", "pivot": [0.5, 0], "pixelsPerUnit": 100}}]},
            {"name": "SwipeHint", "position": [0, 2.8, 0],
             "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0.8],
                             "sprite": {"file": "UI/SwipeHint.png", "pivot": [0.5, 0], "pixelsPerUnit": 100}}]},
        ],
    }


def teams():
    return [{"name": f"Team{t}", "children": [figure(t, i) for i in range(TEAM_SIZE)]} for t in ("A", "B")]


def canvas():
    top_left, top_right, top = [0, 1], [1, 1], [0.5, 1]
    hud = [
        label("TeamAName", top_left, [0, 1], [520, 50], [30, -20], "", 36),
        label("TeamAScore", top_left, [0, 1], [120, 60], [30, -70], "0", 48),
        {"name": "TeamAOuts", "components": [rect(top_left, [0, 1], [200, 40], [160, -80])],
         "children": [label("Caption", [0, 0.5], [0, 0.5], [90, 40], [0, 0], "Outs:", 28),
                      label("Count", [0, 0.5], [0, 0.5], [60, 40], [95, 0], "0", 28)]},
        label("TeamBName", top_right, [1, 1], [520, 50], [-30, -20], "", 36, align="UpperRight"),
        label("TeamBScore", top_right, [1, 1], [120, 60], [-30, -70], "0", 48, align="UpperRight"),
        {"name": "TeamBOuts", "active": False, "components": [rect(top_right, [1, 1], [200, 40], [-160, -80])],
         "children": [label("Caption", [0, 0.5], [0, 0.5], [90, 40], [0, 0], "Outs:", 28),
                      label("Count", [0, 0.5], [0, 0.5], [60, 40], [95, 0], "0", 28)]},
        label("Inning", top, [0.5, 1], [300, 50], [0, -20], "Inning #1", 36, align="UpperCenter"),
    ]
    pause = [
        button("PauseButton", top, [0.5, 1], [160, 60], [0, -80], "Pausa", sprite="UI/PauseButton.png", caption_shift=18),
        {"name": "PauseMenu", "active": False,
         "components": [stretch(), {"type": "Image", "color": [0, 0, 0, 0.6]}],
         "children": [button("ContinueButton", [0.5, 0.5], [0.5, 0.5], [360, 90], [0, 60], "Continuar"),
                      button("MainMenuButton", [0.5, 0.5], [0.5, 0.5], [360, 90], [0, -60], "Menú principal")]},
    ]
    game_over = [{
        "name": "GameOverPanel", "active": False,
        "components": [stretch(), {"type": "Image", "color": [0, 0, 0, 0.75]}],
        "children": [
            {"name": "ResultImage", "components": [rect([0.5, 0.5], [0.5, 0.5], [256, 256], [0, 150]),
                                                   # A tie keeps this picture: the director sets one only for a win or a loss.
                                                   {"type": "Image", "sprite": "UI/ResultTie.png"}]},
            label("WinnerText", [0.5, 0.5], [0.5, 0.5], [1400, 80], [0, -40], "", 56, align="MiddleCenter"),
            button("RestartButton", [0.5, 0.5], [0.5, 0.5], [360, 90], [0, -180], "Reiniciar"),
        ],
    }]
    throw_panel = [{
        "name": "DefenseUI",
        "components": [stretch(),
                       {"type": "DefenseUIManager", "throwUIStateSignal": asset("ThrowUIStateSignal"),
                        "basementSelectSignal": asset("BasementSignal"),
                        "throwButtonsPanel": obj("Canvas/DefenseUI/ThrowPanel"),
                        "throwToFirstButton": obj("Canvas/DefenseUI/ThrowPanel/ThrowFirst"),
                        "throwToSecondButton": obj("Canvas/DefenseUI/ThrowPanel/ThrowSecond"),
                        "throwToThirdButton": obj("Canvas/DefenseUI/ThrowPanel/ThrowThird"),
                        "throwToHomeButton": obj("Canvas/DefenseUI/ThrowPanel/ThrowHome")}],
        "children": [{
            "name": "ThrowPanel", "active": False,
            "components": [rect([1, 0], [1, 0], [420, 420], [-30, 30])],
            # A diamond of buttons, as the bases lie on the field.
            "children": [
                button("ThrowSecond", [0.5, 1], [0.5, 1], [180, 90], [0, 0], "2ª"),
                button("ThrowThird", [0, 0.5], [0, 0.5], [180, 90], [0, 0], "3ª"),
                button("ThrowFirst", [1, 0.5], [1, 0.5], [180, 90], [0, 0], "1ª"),
                button("ThrowHome", [0.5, 0], [0.5, 0], [180, 90], [0, 0], "Home"),
            ],
        }],
    }]
    joystick = [{
        "name": "Joystick", "active": False,
        "components": [rect([0, 0], [0, 0], [300, 300], [60, 60]), {"type": "Image", "sprite": "UI/JoystickBase.png", "color": [1, 1, 1, 0.9]},
                       {"type": "Joystick", "handle": obj("Canvas/Joystick/Handle")}],
        "children": [{"name": "Handle", "components": [rect([0.5, 0.5], [0.5, 0.5], [120, 120], [0, 0]),
                                                       {"type": "Image", "sprite": "UI/JoystickKnob.png", "color": [1, 1, 1, 0.9]}]}],
    }]
    aim = [
        {"name": "Aim", "components": [stretch(),
                                       {"type": "AimingController", "ballStateSignal": asset("BallStateSignal"),
                                        "canvas": obj("Canvas")},
                                       {"type": "SimpleCrosshairCreator"}]},
        {"name": "Readout", "components": [rect([0, 0.5], [0, 0.5], [360, 120], [30, 0]),
                                           {"type": "AimingUI", "accuracyText": obj("Canvas/Readout/Accuracy"),
                                            "forceMultiplierText": obj("Canvas/Readout/Force"),
                                            "accuracySlider": obj("Canvas/Readout/Slider")}],
         "children": [
             label("Accuracy", [0, 1], [0, 1], [360, 40], [0, 0], "Precisión: ", 28),
             label("Force", [0, 1], [0, 1], [360, 40], [0, -40], "Fuerza: ", 28),
             {"name": "Slider", "components": [rect([0, 1], [0, 1], [360, 20], [0, -90]),
                                               {"type": "Slider", "minValue": 0.3, "maxValue": 2.0, "value": 0.3}]},
         ]},
    ]
    return [{"name": "Canvas",
             # Laid out at 1920x1080 and scaled with the window from there.
             "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "scaleFactor": 1,
                             "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                            {"type": "AudioSource"}],
             "children": aim + hud + throw_panel + joystick + pause + game_over}]


def director():
    c = "Canvas/"
    return [{
        "name": "GameDirector",
        "components": [
            {"type": "GameDirector", "totalInnings": 3,
             "teamASettings": asset("TeamA"), "teamBSettings": asset("TeamB"),
             "teamManager": obj("GameDirector"), "turnManager": obj("GameDirector"),
             "teamANameText": obj(c + "TeamAName"), "teamBNameText": obj(c + "TeamBName"),
             "teamAScoreText": obj(c + "TeamAScore"), "teamBScoreText": obj(c + "TeamBScore"),
             "teamAOutsContainer": obj(c + "TeamAOuts"), "teamAOutsText": obj(c + "TeamAOuts/Count"),
             "teamBOutsContainer": obj(c + "TeamBOuts"), "teamBOutsText": obj(c + "TeamBOuts/Count"),
             "inningText": obj(c + "Inning"),
             "gameOverPanel": obj(c + "GameOverPanel"), "resultTeamImage": obj(c + "GameOverPanel/ResultImage"),
             "winningTeamSprite": "UI/ResultWin.png", "losingTeamSprite": "UI/ResultLose.png",
             "winnerText": obj(c + "GameOverPanel/WinnerText"),
             "restartButton": obj(c + "GameOverPanel/RestartButton"),
             "pauseMenuContainer": obj(c + "PauseMenu"), "pauseButton": obj(c + "PauseButton"),
             "continueMenuButton": obj(c + "PauseMenu/ContinueButton"),
             "goToMainMenuButton": obj(c + "PauseMenu/MainMenuButton"),
             "sceneToLoad": "MainMenu"},
            {"type": "TeamManager", "fieldLayout": asset("FieldLayout"), "injector": obj("GameDirector"),
             "teamAPlayers": [obj(f"TeamA/A{i + 1}") for i in range(TEAM_SIZE)],
             "teamBPlayers": [obj(f"TeamB/B{i + 1}") for i in range(TEAM_SIZE)]},
            {"type": "TurnManager",
             "ballStateSignal": asset("BallStateSignal"), "runnerArrivalSignal": asset("RunnerArrivalSignal"),
             "characterSignal": asset("CharacterSignal"), "playResultSignal": asset("PlayResultSignal"),
             "teamManager": obj("GameDirector"), "gameStatus": asset("LiveGameStatus"),
             "fieldLayout": asset("FieldLayout")},
            {"type": "CharactersInjector", "ballController": obj("Ball"), "aimingController": obj("Canvas/Aim"),
             "touchHandler": obj("TouchInput")},
        ],
    }]


def touch():
    return [{"name": "TouchInput",
             "components": [{"type": "TouchHandler", "touchSignal": asset("TouchSignal"),
                             "position": {"binding": "<Pointer>/position"},
                             "press": {"binding": "<Pointer>/press"}}]}]


# ---- what the field looks like ----------------------------------------------------------------
# Drawing only: no colliders, no hooks, placed after everything else so the play is untouched.
ART = ROOT / "Assets" / "Art"
GRASS = [0.33, 0.6, 0.24, 1]
GRASS_DARK = [0.29, 0.54, 0.21, 1]
DIRT = [0.69, 0.5, 0.33, 1]
CHALK = [0.96, 0.96, 0.93, 1]
WALL = [0.1, 0.3, 0.2, 1]
WALL_TOP = [0.95, 0.78, 0.15, 1]
STANDS_ROWS = [[0.2, 0.33, 0.6, 1], [0.56, 0.6, 0.66, 1], [0.22, 0.36, 0.64, 1], [0.62, 0.65, 0.7, 1]]
FLAGS = [[0.85, 0.2, 0.2, 1], [0.95, 0.8, 0.2, 1], [0.2, 0.5, 0.9, 1]]
VISUAL_WALL_HEIGHT = 4.0
SKY_RADIUS = 250.0


def mesh(name, shape, position, scale, color, rotation=None, order=0, texture=None, tiling=None, lit=True, segments=None,
         caps=True):
    m = {"type": "MeshRenderer", "shape": shape, "color": color}
    if texture and (ART / texture).exists():
        m["texture"] = texture
        m["color"] = [1, 1, 1, color[3]]
        if tiling:
            m["tiling"] = tiling
    if order:
        m["sortingOrder"] = order
    if not lit:
        m["lit"] = False
    if segments:
        m["segments"] = segments
    if not caps:
        m["caps"] = False
    o = {"name": name, "position": position, "scale": scale, "components": [m]}
    if rotation:
        o["rotation"] = rotation
    return o


def strip(name, a, b, width, y, color, order):
    """A flat chalk band on the ground from a to b (x, z)."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    return mesh(name, "Plane", [(a[0] + b[0]) / 2, y, (a[1] + b[1]) / 2], [width, 1, length], color,
                rotation=[0, round(yaw, 4), 0], order=order, lit=False, texture="Field/Chalk.png",
                tiling=[1, round(length / 0.5, 3)])


def field_visuals():
    inner_x, inner_back, inner_front, depth, centre_z = fence_inside()
    # The land round the stadium, in four pieces that leave the field's own ground to the field.
    far = 300.0
    land = [0.2, 0.36, 0.17, 1]
    ground = [
        mesh("OutsideBack", "Plane", [0, -0.05, (inner_back + far) / 2], [2 * far, 1, far - inner_back], land, lit=False),
        mesh("OutsideFront", "Plane", [0, -0.05, (inner_front - far) / 2], [2 * far, 1, far + inner_front], land, lit=False),
        mesh("OutsideLeft", "Plane", [-(inner_x + far) / 2, -0.05, centre_z], [far - inner_x, 1, depth], land, lit=False),
        mesh("OutsideRight", "Plane", [(inner_x + far) / 2, -0.05, centre_z], [far - inner_x, 1, depth], land, lit=False),
    ]
    # Mowing stripes across the field, 6 m wide, unless the grass picture carries them.
    if (ART / "Field/Grass.png").exists():
        ground.append(mesh("Grass", "Plane", [0, 0, centre_z], [2 * inner_x, 1, depth], GRASS, texture="Field/Grass.png",
                           tiling=[2 * inner_x / 12, depth / 12], lit=False))
    else:
        n = int(math.ceil(depth / 6))
        for i in range(n):
            z0 = inner_front + i * 6
            z1 = min(z0 + 6, inner_back)
            ground.append(mesh(f"Grass{i}", "Plane", [0, 0, (z0 + z1) / 2], [2 * inner_x, 1, z1 - z0],
                               GRASS if i % 2 == 0 else GRASS_DARK, lit=False))
    side = 27.4
    infield = [0, 0, BASES["Second"][2] / 2]
    dirt = dict(texture="Field/Dirt.png", lit=False)
    ground += [
        # The dirt of the diamond, the infield grass inside it, the circles round home and the bases.
        mesh("InfieldDirt", "Plane", [infield[0], 0.01, infield[2]], [side + 7, 1, side + 7], DIRT, rotation=[0, 45, 0],
             order=1, tiling=[(side + 7) / 4, (side + 7) / 4], **dirt),
        mesh("InfieldGrass", "Plane", [infield[0], 0.02, infield[2]], [side - 5, 1, side - 5], GRASS, rotation=[0, 45, 0],
             order=2, texture="Field/Grass.png", tiling=[(side - 5) / 12, (side - 5) / 12], lit=False),
        mesh("HomeDirt", "Cylinder", [0, 0.03, 0], [9, 0.01, 9], DIRT, order=3, segments=40, tiling=[9 / 4, 9 / 4], **dirt),
    ]
    for name in ("First", "Second", "Third"):
        p = BASES[name]
        ground.append(mesh(f"{name}Dirt", "Cylinder", [p[0], 0.03, p[2]], [5, 0.01, 5], DIRT, order=3, segments=32,
                           tiling=[5 / 4, 5 / 4], **dirt))
    # Chalk: the two foul lines to the side walls and the batter's boxes.
    chalk = [
        strip("FoulLineFirst", (0.4, 0.4), (inner_x, inner_x), 0.12, 0.045, CHALK, 4),
        strip("FoulLineThird", (-0.4, 0.4), (-inner_x, inner_x), 0.12, 0.045, CHALK, 4),
    ]
    for sign, box in ((1, "Right"), (-1, "Left")):
        x0, x1, z0, z1 = sign * 0.45, sign * 1.65, -0.9, 0.9
        chalk += [strip(f"Box{box}Front", (x0, z1), (x1, z1), 0.08, 0.045, CHALK, 4),
                  strip(f"Box{box}Back", (x0, z0), (x1, z0), 0.08, 0.045, CHALK, 4),
                  strip(f"Box{box}Inner", (x0, z0), (x0, z1), 0.08, 0.045, CHALK, 4),
                  strip(f"Box{box}Outer", (x1, z0), (x1, z1), 0.08, 0.045, CHALK, 4)]
    bags = [mesh(f"{n}Bag", "Box", [BASES[n][0], 0.05, BASES[n][2]], [0.45, 0.1, 0.45], CHALK, rotation=[0, 45, 0],
                 texture="Field/Base.png")
            for n in ("First", "Second", "Third")]
    # A pentagon with its point towards the backstop.
    if (ART / "Field/HomePlate.png").exists():
        bags.append(mesh("HomePlate", "Plane", [0, 0.05, 0], [0.6, 1, 0.6], CHALK, order=5, texture="Field/HomePlate.png",
                         lit=False))
    else:
        bags.append(mesh("HomePlate", "Cylinder", [0, 0.045, 0], [0.55, 0.02, 0.55], CHALK, rotation=[0, 18, 0],
                         segments=5))
    # The walls as a player sees them: low and padded, on the outer side of the tall invisible fence.
    h = VISUAL_WALL_HEIGHT
    out_x, out_back, out_front = FENCE_X + 0.4, FENCE_BACK + 0.4, FENCE_FRONT - 0.4
    span_z = out_back - out_front
    mid_z = (out_back + out_front) / 2
    wall = dict(texture="Field/Wall.png")
    walls = [
        mesh("WallBack", "Box", [0, h / 2, out_back], [2 * out_x, h, 0.2], WALL, tiling=[2 * out_x / 8, 1], **wall),
        mesh("WallLeft", "Box", [-out_x, h / 2, mid_z], [0.2, h, span_z], WALL, tiling=[span_z / 8, 1], **wall),
        mesh("WallRight", "Box", [out_x, h / 2, mid_z], [0.2, h, span_z], WALL, tiling=[span_z / 8, 1], **wall),
        mesh("Backstop", "Box", [0, 3, out_front], [2 * out_x, 6, 0.2], [0.16, 0.2, 0.24, 1]),
    ]
    if not (ART / "Field/Wall.png").exists():
        walls += [
            mesh("PadBack", "Box", [0, h + 0.1, out_back], [2 * out_x, 0.2, 0.3], WALL_TOP),
            mesh("PadLeft", "Box", [-out_x, h + 0.1, mid_z], [0.3, 0.2, span_z], WALL_TOP),
            mesh("PadRight", "Box", [out_x, h + 0.1, mid_z], [0.3, 0.2, span_z], WALL_TOP),
        ]
    # Stands beyond the walls: rising steps.
    stands = []
    for i in range(4):
        rise = h + 1.5 + i * 1.8
        shade = STANDS_ROWS[i % len(STANDS_ROWS)]
        stands.append(mesh(f"StandsBack{i}", "Box", [0, rise / 2, out_back + 3 + i * 3], [2 * out_x + 20, rise, 3], shade))
        for sgn, nm in ((-1, "Left"), (1, "Right")):
            stands.append(mesh(f"Stands{nm}{i}", "Box", [sgn * (out_x + 3 + i * 3), rise / 2, mid_z], [3, rise, span_z],
                               shade))
    # Flags along the back of the stands.
    for k in range(-4, 5):
        x = k * 22.0
        stands.append(mesh(f"Pole{k + 4}", "Cylinder", [x, h + 9, out_back + 13], [0.25, 12, 0.25], [0.85, 0.85, 0.85, 1],
                           segments=8))
        stands.append(mesh(f"Flag{k + 4}", "Box", [x + 1.3, h + 14, out_back + 13], [2.4, 1.5, 0.05],
                           FLAGS[(k + 4) % len(FLAGS)]))
    # Clouds on a band round the whole field, the gradient above it.
    sky = []
    if (ART / "Field/Sky.png").exists():
        height = SKY_RADIUS * 1.4
        sky.append(mesh("Sky", "Cylinder", [0, height / 2 - 5, 34], [2 * SKY_RADIUS, height, 2 * SKY_RADIUS],
                        [1, 1, 1, 1], texture="Field/Sky.png", tiling=[8, 1], lit=False, segments=48, caps=False))
    return [{"name": "Scenery",
             "components": [{"type": "SkyGradient", "zenithColor": [0.2, 0.42, 0.78, 1],
                             "horizonColor": [0.62, 0.78, 0.95, 1]}],
             "children": sky + ground + chalk + bags + walls + stands}]


def ball_visual():
    """The ball as seen: a white sphere a little larger than the collider, so it reads from afar."""
    sphere = {"type": "MeshRenderer", "shape": "Sphere", "color": [1, 1, 1, 1], "segments": 12}
    if (ART / "Field/Ball.png").exists():
        sphere["texture"] = "Field/Ball.png"
    return {"name": "Visual", "scale": [0.1, 0.1, 0.1], "components": [sphere]}


def scene():
    objects = cameras() + field() + ball() + teams() + touch() + canvas() + director() + field_visuals()
    for o in objects:
        if o["name"] == "Ball":
            o.setdefault("children", []).append(ball_visual())
    return {"objects": objects}


# ---- writing --------------------------------------------------------------------------------



def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUT
    out.write_text(compact(scene()) + "\n", encoding="utf-8")
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
