#!/usr/bin/env python3
"""make-menu-scenes: writes the two scenes before the match, Assets/Scenes/MainMenu.scene.json and
Assets/Scenes/CharacterSelection.scene.json.

The main menu shows the intro clip and offers "Jugar" from the clip's first loop point on. The
selection shows one card per character (portrait and name); hovering a card previews it, choosing
it flags it and offers "Empezar". Run it again after a change and commit the scene files:

    tools/make-menu-scenes.py [folder]
"""
import pathlib
import sys

from scenefile import asset, compact, obj, rect, stretch

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "Assets" / "Scenes"

# The two selectable characters: stats asset, portrait, name as the card shows it.
CHARACTERS = [
    ("CardOne", "Player1Stats", "Characters/Player1.png", "Nico", -300),
    ("CardTwo", "Player2Stats", "Characters/Player2.png", "Vera", 300),
]
GOLD = [1.0, 0.82, 0.25]
INK = [0.1, 0.1, 0.12]


def label(name, anchor, pivot, size, pos, text, font, color):
    return {"name": name, "components": [rect(anchor, pivot, size, pos),
                                         {"type": "Text", "text": text, "fontSize": font, "color": color,
                                          "alignment": "MiddleCenter"}]}


def listener(path, component, method):
    return {"object": path, "component": component, "method": method}


def effect(kind, target, duration, delay=0.0, **values):
    e = {"effect": kind, "target": obj(target), "delay": delay, "duration": duration}
    e.update(values)
    return e


def feedback(name, effects):
    return {"name": name, "components": [{"type": "FeedbackPlayer", "effects": effects}]}


def canvas(children):
    return {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay",
                                              "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
            "children": children}


def button(name, pos, caption, hidden):
    """A gold button at the bottom centre; hidden ones start transparent, for an appear effect."""
    alpha = 0 if hidden else 1
    return {"name": name,
            "components": [rect([0.5, 0], [0.5, 0], [420, 120], pos),
                           {"type": "Image", "sprite": "UI/PanelWide.png", "color": GOLD + [alpha]},
                           {"type": "Button"}],
            "children": [label("Label", [0.5, 0.5], [0.5, 0.5], [420, 120], [0, 0], caption, 48, INK + [alpha])]}


# ---- main menu ------------------------------------------------------------------------------

def main_menu():
    c = "Canvas/"
    appear = [effect("Fade", c + "PlayButton", 0.4, alpha=1), effect("Fade", c + "PlayButton/Label", 0.4, alpha=1),
              effect("ScalePunch", c + "PlayButton", 0.35, delay=0.1, punch=[0.15, 0.15, 0])]
    return {"objects": [
        canvas([
            {"name": "Intro", "components": [stretch(), {"type": "Image", "color": [1, 1, 1, 1]},
                                             {"type": "VideoPlayer", "clip": "Intro.mp4", "isLooping": True,
                                              "targetImage": obj(c + "Intro")}]},
            button("PlayButton", [0, 120], "Jugar", hidden=True),
            feedback("PlayButtonAppear", appear),
        ]),
        {"name": "MainMenu",
         "components": [{"type": "MainMenuUIManager", "sceneToLoad": "CharacterSelection",
                         "videoPlayer": obj(c + "Intro"), "playButton": obj(c + "PlayButton"),
                         "startButtonAppearFeedbacks": obj(c + "PlayButtonAppear")}]},
    ]}


# ---- character selection --------------------------------------------------------------------

def card(name, stats, portrait, shown_name, x):
    path = "Canvas/" + name
    selected = [effect("ScalePunch", path, 0.25, punch=[0.08, 0.08, 0]), effect("Fade", path, 0.2, alpha=1),
                effect("Fade", path + "/Highlight", 0.2, alpha=1),
                effect("ColorFlash", path + "/Portrait", 0.3, color=[1, 1, 0.6, 1])]
    unselected = [effect("Fade", path, 0.2, alpha=0.6), effect("Fade", path + "/Highlight", 0.2, alpha=0)]
    view = "CharacterSelectorUIView"
    return {"name": name,
            "components": [rect([0.5, 0.5], [0.5, 0.5], [420, 560], [x, 40]),
                           {"type": "Image", "color": [0.95, 0.95, 0.97, 0.6]},
                           {"type": view, "characterStats": asset(stats), "selectedFeedback": obj(path + "/Selected"),
                            "unSelectedFeedback": obj(path + "/UnSelected")},
                           {"type": "PointerEvents",
                            "onPointerClick": [listener(path, view, "SelectThisCharacter")],
                            "onPointerEnter": [listener(path, view, "PlaySelectedEffect")],
                            "onPointerExit": [listener(path, view, "PlayUnSelectedEffect")]}],
            "children": [
                {"name": "Highlight", "components": [rect([0.5, 0], [0.5, 0], [380, 16], [0, 24]),
                                                     {"type": "Image", "color": GOLD + [0]}]},
                {"name": "Portrait", "components": [rect([0.5, 0.5], [0.5, 0.5], [192, 288], [0, 50]),
                                                    {"type": "Image", "sprite": portrait, "color": [1, 1, 1, 1]}]},
                label("Name", [0.5, 0], [0.5, 0], [400, 70], [0, 60], shown_name, 52, INK + [1]),
                feedback("Selected", selected),
                feedback("UnSelected", unselected),
            ]}


def character_selection():
    c = "Canvas/"
    intro = [effect("Fade", c + "Title", 0.5, alpha=1)] + [
        effect("ScalePunch", c + name, 0.3, delay=0.15 * i, punch=[0.05, 0.05, 0]) for i, (name, *_) in enumerate(CHARACTERS)]
    return {"objects": [
        canvas([
            {"name": "Background", "components": [stretch(), {"type": "Image", "color": [0.12, 0.2, 0.35, 1]}]},
            label("Title", [0.5, 1], [0.5, 1], [1200, 110], [0, -50], "Elige tu personaje", 72, [1, 1, 1, 0]),
            *[card(*character) for character in CHARACTERS],
            button("StartButton", [0, 80], "Empezar", hidden=False),
            feedback("ScreenAppear", intro),
        ]),
        {"name": "CharacterSelection",
         "components": [{"type": "CharacterSelectionUIManager", "sceneToLoad": "Match",
                         "teamA": asset("TeamA"), "teamB": asset("TeamB"),
                         "characterOneView": obj(c + "CardOne"), "characterTwoView": obj(c + "CardTwo"),
                         "startButton": obj(c + "StartButton"),
                         "onInit": [listener(c + "ScreenAppear", "FeedbackPlayer", "Play")]}]},
    ]}


# ---- writing --------------------------------------------------------------------------------



def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUT
    for name, scene in (("MainMenu", main_menu()), ("CharacterSelection", character_selection())):
        path = out / f"{name}.scene.json"
        path.write_text(compact(scene) + "\n", encoding="utf-8")
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
