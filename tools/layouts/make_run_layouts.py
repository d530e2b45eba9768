#!/usr/bin/env python3
"""Writes the designer files of the driving screen, its overlays, its effects and
the five location backgrounds into assets/published/ccbi/.

Frame names are those of the art atlases (hud.json, menus.json, panels.json,
trucks.json, showroom.json, locationN.json); fonts are the bitmap fonts under fonts/. Sizes
given next to images keep buttons touchable where an image is missing."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "published", "ccbi")
FULL = {"w": 100, "h": 100, "type": "percent"}
SMALL = "fonts/small.fnt"
MEDIUM = "fonts/medium.fnt"
LARGE = "fonts/large.fnt"


def frame(name, atlas):
    return {"frame": name, "atlas": atlas}


def sprite(member, name, atlas, x, y, ptype="fromBottomLeft", size=None, **extra):
    node = {"base": "Sprite", "properties": frame(name, atlas), "position": {"x": x, "y": y, "type": ptype}}
    if member:
        node["member"] = {"name": member, "target": "root"}
    if size:
        node["size"] = {"w": size[0], "h": size[1]}
    node.update(extra)
    return node


def label(member, text, font, x, y, ptype="fromBottomLeft", align="center", anchor=None, **extra):
    node = {"base": "LabelBMFont", "properties": {"font": font, "text": text, "alignment": align},
            "position": {"x": x, "y": y, "type": ptype}}
    if member:
        node["member"] = {"name": member, "target": "root"}
    if anchor:
        node["anchor"] = anchor
    node.update(extra)
    return node


def button(handler, normal, atlas, x, y, size, ptype="fromBottomLeft", member=None):
    node = {"base": "MenuItemImage", "size": {"w": size[0], "h": size[1]},
            "position": {"x": x, "y": y, "type": ptype},
            "properties": {"normal": frame(normal, atlas), "selected": frame(normal, atlas),
                           "handler": {"name": handler, "target": "root"}}}
    if member:
        node["member"] = {"name": member, "target": "root"}
    return node


def particles(**props):
    base = {"duration": -1, "emissionRate": 30, "totalParticles": 60, "life": 0.8, "lifeVar": 0.2,
            "speed": 20, "speedVar": 8, "angle": 160, "angleVar": 15, "gravity": [0, 20],
            "posVar": [2, 2], "startSize": 10, "startSizeVar": 3, "endSize": 26, "endSizeVar": 4,
            "startColor": [110, 110, 110, 200], "startColorVar": [10, 10, 10, 0],
            "endColor": [70, 70, 70, 0], "endColorVar": [0, 0, 0, 0], "positionType": "free",
            "texture": "particle.png"}
    base.update(props)
    return base


def write(name, doc):
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def play_layer():
    power_ups = [("doublerBtn", "btn_doubler", "doublerLabel", 38), ("wrenchBtn", "btn_wrench", "wrenchLabel", 50),
                 ("nitrousBtn", "btn_nitrous", "nitrousLabel", 62)]
    controls = [sprite("decelBtn", "btn_decel", "hud.json", 52, 46, size=(80, 80)),
                sprite("accelBtn", "btn_accel", "hud.json", 52, 46, "fromBottomRight", size=(80, 80))]
    for member, image, count, x in power_ups:
        controls.append(sprite(member, image, "hud.json", x, 12, "percent", size=(44, 44)))
        controls.append(label(count, "0", SMALL, x + 4, 19, "percent"))
    hud = [
        sprite(None, "hud_plate", "hud.json", 175, 20, "fromTopLeft"),
        sprite(None, "icon_coin", "hud.json", 22, 20, "fromTopLeft"),
        label("moneyLabel", "0", MEDIUM, 40, 20, "fromTopLeft", "left", [0, 0.5]),
        sprite(None, "icon_distance", "hud.json", 138, 20, "fromTopLeft"),
        label("distanceLabel", "  0.0", MEDIUM, 150, 20, "fromTopLeft", "left", [0, 0.5]),
        sprite(None, "icon_heart", "hud.json", 160, 20, "fromTopRight"),
        sprite("healthBack", "health_back", "hud.json", 96, 20, "fromTopRight", size=(100, 14)),
        label("healthLabel", "100%", SMALL, 96, 20, "fromTopRight", depth=3),
        sprite("sirenSprite", "siren1", "trucks.json", 30, 62, "fromTopLeft", depth=2),
        {"base": "Menu", "size": FULL, "children": [
            button("clickedPause", "btn_pause", "hud.json", 26, 26, (40, 40), "fromTopRight", "pauseBtn")]},
    ]
    root = {
        "class": "PlayLayer", "base": "Layer", "size": FULL,
        "children": [
            {"base": "Layer", "member": {"name": "backgroundLayer", "target": "root"}, "size": FULL, "depth": -10},
            {"base": "Layer", "member": {"name": "playLayer", "target": "root"}, "size": FULL, "depth": 0,
             "children": [
                 sprite("recordFlag", "recordFlag", "trucks.json", 0, 150, depth=4),
                 sprite("ghostTruck", "ghost_truck1", "trucks.json", 0, 113.5, opacity=130, depth=4)]},
            {"base": "Layer", "member": {"name": "controlLayer", "target": "root"}, "size": FULL, "depth": 10,
             "children": controls,
             "timelines": {"Enter": {"position": [{"time": 0, "value": [0, -90]},
                                                  {"time": 0.4, "value": [0, 0]}]}}},
            {"base": "Layer", "member": {"name": "hudLayer", "target": "root"}, "size": FULL, "depth": 20,
             "children": hud,
             "timelines": {"Enter": {"position": [{"time": 0, "value": [0, 60]},
                                                  {"time": 0.4, "value": [0, 0]}]}}},
            {"base": "ParticleSystem", "member": {"name": "coinParticles", "target": "root"}, "depth": 30,
             "position": {"x": 40, "y": 20, "type": "fromTopLeft"},
             "properties": particles(duration=0.4, emissionRate=120, totalParticles=40, life=0.7, speed=110,
                                     speedVar=40, angle=270, angleVar=60, gravity=[0, -260], startSize=8,
                                     endSize=6, startColor=[255, 215, 40, 255], endColor=[255, 180, 0, 0])},
        ],
    }
    write("PlayLayer.ccbi", {"format": 1, "timelines": [{"name": "Enter", "duration": 0.4, "autoPlay": True}],
                             "root": root})


# The shop and the pause panels sit a little below the middle at nine tenths of
# their size, clear of the HUD's coins, distance and pause button along the top
# edge at 3:2 and 16:9.
OVERLAY_CENTRE = {"x": 50, "y": 48, "type": "percent"}
OVERLAY_SCALE = 0.9


def overlay_backdrop():
    return {"class": "OverlayLayer", "base": "LayerColor", "size": FULL, "color": [0, 0, 0], "opacity": 150}


def pop(enter, exit_, enter_time, exit_time, size=OVERLAY_SCALE):
    return {enter: {"scale": [{"time": 0, "value": 0}, {"time": enter_time, "value": size, "easing": "backOut"}]},
            exit_: {"scale": [{"time": 0, "value": size}, {"time": exit_time, "value": 0, "easing": "backIn"}]}}


def pause_layer():
    rows = []
    for i, y in enumerate((-8, -30, -52), start=1):
        rows.append(sprite(f"star{i}", "icon_star_on", "menus.json", -166, y, visible=False))
        rows.append(label(f"ach{i}Label", "", SMALL, -148, y, align="left", anchor=[0, 0.5], visible=False))
    content = [
        sprite(None, "panel_large", "panels.json", 0, 0),
        label(None, "PAUSED", LARGE, 0, 104),
        sprite("locSprite", "loc1_on", "showroom.json", -122, 46),
        sprite(None, "icon_coin", "hud.json", -36, 64),
        label("coinsLabel", "0", MEDIUM, -20, 64, align="left", anchor=[0, 0.5]),
        sprite(None, "icon_distance", "hud.json", 76, 64),
        label("distanceLabel", "0", MEDIUM, 92, 64, align="left", anchor=[0, 0.5]),
        label("numachLabel", "0 of 0 missions complete", SMALL, 58, 28),
        *rows,
        {"base": "Menu", "children": [
            button("clickedResume", "btn_resume", "menus.json", -64, -96, (110, 40), member="resumeBtn"),
            button("clickedQuit", "btn_quit", "menus.json", 64, -96, (110, 40), member="quitBtn")]},
    ]
    root = {"class": "PauseLayer", "base": "Layer", "size": FULL, "children": [
        overlay_backdrop(),
        {"base": "Node", "position": OVERLAY_CENTRE, "children": content,
         "timelines": pop("PauseEnter", "PauseExit", 0.3, 0.25)}]}
    write("Pause.ccbi", {"format": 1, "timelines": [{"name": "PauseEnter", "duration": 0.3, "autoPlay": True},
                                                    {"name": "PauseExit", "duration": 0.25}], "root": root})


def pre_play_buy_layer():
    goods = [("wrench", "icon_wrench", "5", "icon_dollar", "clickedBuyWrench", 48),
             ("doubler", "icon_doubler", "50", "icon_coin", "clickedBuyDoubler", 0),
             ("nitrous", "icon_nitrous", "50", "icon_coin", "clickedBuyNitrous", -48)]
    content = [sprite(None, "panel_large", "panels.json", 0, 0), label(None, "POWER-UPS", LARGE, 0, 104),
               # What the player has to spend, under the title.
               sprite(None, "icon_coin", "hud.json", -110, 78),
               label("coinsBalance", "0", MEDIUM, -94, 78, align="left", anchor=[0, 0.5]),
               sprite(None, "icon_dollar", "hud.json", 40, 78),
               label("dollarsBalance", "0", MEDIUM, 56, 78, align="left", anchor=[0, 0.5])]
    items = []
    for name, icon, price, currency, handler, y in goods:
        content += [sprite(None, icon, "menus.json", -140, y),
                    label(f"{name}Label", "0", MEDIUM, -104, y, align="left", anchor=[0, 0.5]),
                    label(f"{name}Price", price, MEDIUM, 40, y, align="right", anchor=[1, 0.5]),
                    sprite(f"{name}Coins", currency, "hud.json", 58, y)]
        items.append(button(handler, "btn_buy", "menus.json", 126, y, (80, 36), member=f"{name}Buy"))
    items.append(button("clickedPlay", "btn_play", "menus.json", 0, -100, (120, 44), member="playBtn"))
    content.append({"base": "Menu", "children": items})
    root = {"class": "PrePlayBuyLayer", "base": "Layer", "size": FULL, "children": [
        overlay_backdrop(),
        {"base": "Node", "position": OVERLAY_CENTRE, "children": content,
         "timelines": pop("PreBuyEnter", "PreBuyExit", 0.35, 0.25)}]}
    write("PrePlayBuyLayer.ccbi", {"format": 1,
                                   "timelines": [{"name": "PreBuyEnter", "duration": 0.35, "autoPlay": True},
                                                 {"name": "PreBuyExit", "duration": 0.25}], "root": root})


def backgrounds():
    bands = [("back", "far", 0), ("mid", "mid", 1), ("front", "near", 2)]
    for n in range(1, 6):
        atlas = f"location{n}.json"
        # The 32-point sky gradient stretched across the widest design width
        # (568 points), behind the three bands.
        children = [{"base": "Sprite", "anchor": [0, 0], "position": {"x": 0, "y": 0}, "depth": -1,
                     "scale": [18, 1], "properties": {"file": f"location{n}_sky.png"}}]
        for member, art, depth in bands:
            for i, suffix in enumerate(("", "2", "3")):
                children.append({"base": "Sprite", "member": {"name": f"{member}{suffix}Layer", "target": "root"},
                                 "anchor": [0, 0], "position": {"x": 0, "y": 0}, "depth": depth,
                                 "properties": frame(f"location{n}_{art}{i + 1}", atlas)})
        write(f"Location{n}Background.ccbi",
              {"format": 1, "root": {"class": "InfiniteParallaxLayer", "base": "Layer", "size": FULL,
                                     "children": children}})


def effects():
    write("TruckSmoke.ccbi", {"format": 1, "root": {"base": "ParticleSystem", "properties": particles()}})
    write("BoostSmoke.ccbi", {"format": 1, "root": {"base": "ParticleSystem", "properties": particles(
        emissionRate=60, totalParticles=90, speed=60, startSize=14, endSize=34,
        startColor=[240, 200, 120, 220], endColor=[120, 120, 120, 0])}})
    write("NitrousSmoke.ccbi", {"format": 1, "root": {"base": "ParticleSystem", "properties": particles(
        emissionRate=90, totalParticles=120, life=0.4, speed=160, speedVar=30, angle=180, angleVar=6,
        gravity=[0, 0], startSize=16, endSize=4, startColor=[80, 160, 255, 255],
        endColor=[255, 255, 255, 0], blendAdditive=True)}})
    write("CheckpointExplosion.ccbi", {"format": 1, "root": {"base": "ParticleSystem", "properties": particles(
        duration=0.3, emissionRate=300, totalParticles=90, life=0.9, lifeVar=0.3, speed=150, speedVar=60,
        angle=90, angleVar=80, gravity=[0, -300], posVar=[10, 20], startSize=9, endSize=7,
        startColor=[170, 110, 50, 255], endColor=[120, 80, 40, 0])}})
    write("GhostSmoke.ccbi", {"format": 1, "root": {"base": "ParticleSystem", "properties": particles(
        emissionRate=15, totalParticles=30, startColor=[200, 220, 255, 90], endColor=[200, 220, 255, 0])}})


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    play_layer()
    pause_layer()
    pre_play_buy_layer()
    backgrounds()
    effects()
