#!/usr/bin/env python3
"""Writes the menu screens' designer files (assets/published/ccbi/*.ccbi).

The layouts are kept here as code so shared pieces (the player badge, buttons
with their pressed image) stay the same on every screen. Run it after changing a
layout; the outputs are committed.
"""
import json
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "published", "ccbi")
FONTS = {"small": "fonts/small.fnt", "medium": "fonts/medium.fnt", "large": "fonts/large.fnt"}
TEXT_FONT = "fonts/arial.ttf"    # Liberation Sans, shipped with the assets
W, H = 480, 320
INK = (74, 46, 24)          # text on the cream panels
# Every text reads at 4.5:1 or better against what is behind it (relative
# luminance): the headings' orange and the faint brown are dark enough for the
# cream, and the red ribbons are tinted down for their light titles.
TITLE = (150, 62, 8)        # headings on the cream panels
FAINT = (60, 42, 28)
RIBBON = [160, 160, 160]    # tint of the red ribbons under light text
WHITE = (255, 255, 255)


def pos(x, y, kind="points"):
    return {"x": x, "y": y, "type": kind}


def node(cls, base=None, name=None, x=None, y=None, ptype="points", children=None, **kw):
    n = {"class": cls}
    if base:
        n["base"] = base
    if name:
        n["member"] = {"name": name, "target": "root"}
    if x is not None:
        n["position"] = pos(x, y, ptype)
    for key in ("tag", "size", "anchor", "scale", "opacity", "color", "visible", "depth", "properties", "timelines"):
        if key in kw:
            n[key] = kw[key]
    if children:
        n["children"] = children
    return n


ATLAS_FRAMES = {"menus.json": "icon_star_on", "panels.json": "panel_small", "hud.json": "icon_coin",
                "showroom.json": "loc1_on"}


def atlases(*names):
    # Loads the sheets before any image of the file asks for a frame; a screen
    # names only the sheets it shows, so it decodes no other image.
    return [node("Sprite", properties={"atlas": a, "frame": ATLAS_FRAMES[a]}, visible=False)
            for a in (names or ATLAS_FRAMES)]


def sprite(frame, x, y, name=None, ptype="points", **kw):
    return node("Sprite", name=name, x=x, y=y, ptype=ptype, properties={"frame": frame}, **kw)


def image(path, x, y, ptype="points", **kw):
    return node("Sprite", x=x, y=y, ptype=ptype, properties={"file": path}, **kw)


def button(frame, handler, x, y, name=None, ptype="points", disabled=None, tint=None, **kw):
    # The pressed and disabled states reuse the normal art, darkened.
    normal = {"frame": frame, "color": tint} if tint else {"frame": frame}
    props = {"normal": normal, "selected": {"frame": frame, "color": [170, 170, 170]},
             "handler": {"name": handler, "target": "root"}}
    if disabled:
        props["disabled"] = {"frame": disabled}
    return node("MenuItemImage", name=name, x=x, y=y, ptype=ptype, properties=props, **kw)


def menu(items, name=None, **kw):
    return node("Menu", name=name, x=0, y=0, size={"w": 100, "h": 100, "type": "percent"}, children=items, **kw)


def label(name, text, x, y, ptype="points", align="center", shrink=None, **kw):
    # The old scale hints pick the bitmap font size (14, 20 or 30 points);
    # `shrink` scales the label node itself for long texts.
    s = kw.pop("scale", 1.0)
    if shrink:
        kw["scale"] = shrink
    font = FONTS["small"] if s < 0.6 else FONTS["medium"] if s < 0.9 else FONTS["large"]
    return node("LabelBMFont", name=name, x=x, y=y, ptype=ptype,
                properties={"font": font, "text": text, "alignment": align}, **kw)


def text(words, x, y, size=12, width=0, height=0, ptype="points", halign="center", color=INK, **kw):
    props = {"font": TEXT_FONT, "fontSize": size, "text": words, "hAlign": halign, "vAlign": "top"}
    if width:
        props["dimensions"] = [width, height]
    return node("LabelTTF", x=x, y=y, ptype=ptype, properties=props, color=list(color), **kw)


def layer(name, x, y, w, h, children, ptype="points", **kw):
    return node("Layer", name=name, x=x, y=y, ptype=ptype, size={"w": w, "h": h}, children=children, **kw)


def full(cls, children, base="Layer"):
    return node(cls, base=base, size={"w": 100, "h": 100, "type": "percent"}, children=children)


def overlay(opacity=170):
    # The dimmer that swallows every touch. The panel is its sibling, drawn above
    # it, because a node's opacity carries over to its children.
    return node("OverlayLayer", base="LayerColor", size={"w": 100, "h": 100, "type": "percent"},
                color=[0, 0, 0], opacity=opacity)


def keys(*pairs, easing=None):
    out = []
    for t, v in pairs:
        k = {"time": t, "value": v}
        if easing:
            k["easing"] = easing
        out.append(k)
    return out


def fade_in(duration):
    return {"opacity": keys((0, 0), (duration, 255))}


def fade_out(duration):
    return {"opacity": keys((0, 255), (duration, 0))}


def pop_in(duration, delay=0.0, to=1.0):
    return {"scale": keys((0, 0), (delay, 0), (delay + duration, to), easing="backOut")}


def pop_out(duration, frm=1.0):
    return {"scale": keys((0, frm), (duration, 0), easing="backIn")}


def write(name, timelines, root):
    doc = {"format": 1, "timelines": timelines, "root": root}
    with open(os.path.join(OUT, name), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- badge
def badge(x, y, ptype="fromTopLeft"):
    """The player badge: rank, experience bar, coins and dollars."""
    return node("UserInfoLayer", base="Layer", name="userInfoLayer", x=x, y=y, ptype=ptype,
                size={"w": 210, "h": 58}, children=[
                    sprite("panel_badge", 105, 29),
                    sprite("icon_rank", 20, 38),
                    label("rankLabel", "1", 20, 37, scale=0.7),
                    sprite("xpscale-sm_back", 92, 40, name="xpSprite"),
                    sprite("icon_coin", 48, 17),
                    label("coinsLabel", "0", 62, 17, align="left", anchor=[0, 0.5], scale=0.7, shrink=0.8),
                    sprite("icon_dollar", 146, 17, scale=0.9),
                    label("bucksLabel", "0", 160, 17, align="left", anchor=[0, 0.5], scale=0.7, shrink=0.8),
                ])


# ---------------------------------------------------------------- main menu
def main_scene():
    buttons = [
        button("btn_play", "clickedPlay", 50, 42, name="playBtn", ptype="percent"),
        button("btn_leaderboards", "clickedLeaderboards", 50, 26, name="leaderboardsBtn", ptype="percent"),
        button("btn_settings", "clickedSettings", 36, 36, name="settingsBtn", ptype="fromBottomRight"),
        button("btn_help", "clickedHelp", 92, 36, name="helpBtn", ptype="fromBottomRight"),
        button("btn_more_games", "clickedMoreGames", 80, 30, name="moreGamesBtn"),
        button("btn_social", "clickedFb", 36, 80, name="fbBtn"),
        button("btn_video", "clickedPlayVideo", 92, 80, name="videoBtn"),
    ]
    for b in buttons:
        b["timelines"] = {"Enter": pop_in(0.3, 0.2), "Exit": pop_out(0.25)}
    logo = sprite("title_logo", 50, 74, ptype="percent", name="titleLogo",
                  timelines={"Enter": {"position": keys((0, [50, 130]), (0.4, [50, 74]), easing="bounceOut")},
                             "Exit": {"position": keys((0, [50, 74]), (0.3, [50, 130]), easing="in")}})
    root = full("MainLayer", atlases("menus.json", "hud.json") + [
        image("menu_back.png", 50, 50, ptype="percent"),
        logo,
        menu(buttons),
    ])
    write("MainScene.ccbi", [{"name": "Enter", "duration": 0.5, "autoPlay": True},
                             {"name": "Exit", "duration": 0.3}], root)


# ---------------------------------------------------------------- help
HELP_PAGES = [
    ("Driving",
     # The game writes this page for the controls of the device in use; this is the phone's.
     "Hold the right pedal to drive forward and the left pedal to back up. Tilt the device to "
     "tip the truck forward or back. The pause button pauses the run. Land softly: a hard hit on "
     "the ground costs health, and a truck whose health reaches zero is wrecked and ends the run."),
    ("Cargo",
     "Your truck bed carries barrels and jugs. Anything that touches the ground is lost and pays "
     "nothing. Barrels waiting by the roadside are loaded by driving into them."),
    ("Checkpoints",
     "Crash through each checkpoint fence. Every piece of cargo still riding is delivered there: "
     "10 coins a barrel, 5 coins a jug. Each checkpoint also makes the police car faster."),
    ("The police",
     "A police car keeps its distance until your first checkpoint, then gives chase. If it "
     "catches the truck, the run is over. "
     "A wrecked truck needs 20 minutes of repairs, or an instant repair for 5 dollars on the map."),
    ("Power-ups",
     # The game also writes this page for the device in use; this is the phone's.
     "Buy power-ups before a run: nitrous (50 coins) shoots the truck forward for two seconds, "
     "the doubler (50 coins) doubles the coins of the next checkpoint, and the wrench "
     "(5 dollars) repairs the truck fully in the middle of a run. In a run, tap the nitrous "
     "button to fire nitrous, the doubler button for the doubler and the wrench button for the wrench."),
    ("Missions and ranks",
     "Every truck has three missions at a time; each one completed pays a dollar. Coins earned "
     "on the road give experience, and experience raises your rank. Ranks open new locations "
     "and trucks; dollars unlock the trucks, coins buy engine, shocks and tires upgrades."),
]


# Pages the game rewrites for the controls of the device in use.
HELP_TEXT_NAMES = {1: "controlsText", 5: "powerUpsText"}


def help_scene():
    pages = []
    for i, (title, body) in enumerate(HELP_PAGES, start=1):
        pages.append(layer("helpPage%d" % i, 0, 0, 360, 200, [
            text(title, 180, 186, size=20, color=TITLE),
            text("%d / 6" % i, 180, 4, size=10, color=FAINT),
            text(body, 180, 108, size=13, width=320, height=130, name=HELP_TEXT_NAMES.get(i)),
        ], visible=(i == 1)))
    page_timelines = {}
    for step in range(1, 7):
        name = "Step %d" % step
        for i, page in enumerate(pages, start=1):
            tl = page.setdefault("timelines", {})
            tl[name] = {"visible": [{"time": 0, "value": i == step}]}
            if i == step:
                tl[name]["opacity"] = keys((0, 0), (0.2, 255))
        page_timelines[name] = 0.2
    # The last page ends with Done in place of Next (both step on; past the last page the help closes).
    next_btn = button("btn_next", "clickedNext", 290, 22, name="nextBtn")
    done_btn = button("btn_done", "clickedNext", 290, 22, name="doneBtn", visible=False)
    for btn, shown_on_last in ((next_btn, False), (done_btn, True)):
        btn["timelines"] = {"Step %d" % step: {"visible": [{"time": 0, "value": (step == 6) == shown_on_last}]}
                            for step in range(1, 7)}
    panel = layer("helpPanel", 50, 50, 360, 260, [
        sprite("panel_large", 180, 120, scale=[0.9, 0.95]),
        layer("helpPages", 0, 30, 360, 200, pages),
        menu([
            button("btn_prev", "clickedPrev", 70, 22, name="prevBtn"),
            next_btn,
            done_btn,
            button("btn_close", "clickedClose", 350, 232, name="closeBtn"),
        ]),
    ], ptype="percent", anchor=[0.5, 0.5],
        timelines={"Enter": pop_in(0.3), "Exit": pop_out(0.25)})
    root = full("HelpLayer", atlases() + [overlay(), panel])
    timelines = [{"name": "Enter", "duration": 0.3, "autoPlay": True}]
    timelines += [{"name": n, "duration": d} for n, d in page_timelines.items()]
    timelines.append({"name": "Exit", "duration": 0.25})
    write("Help.ccbi", timelines, root)


# ---------------------------------------------------------------- credits
CREDITS = [
    ("Ridgehaul", "A truck game built on its own small engine."),
    ("Libraries", ""),
    ("Box2D", "rigid-body physics. MIT licence."),
    ("SQLite", "the progress database. Public domain."),
    ("RapidJSON", "designer, terrain and mission files. MIT licence."),
    ("SDL2", "window, input and timing. zlib licence."),
    ("SDL2_mixer", "music and sound effects. zlib licence."),
    ("libepoxy", "OpenGL function loading. MIT licence."),
    ("libpng", "images. PNG Reference Library licence."),
    ("FreeType", "text rendering. FreeType licence."),
    ("GoogleTest", "the test suites. BSD 3-clause licence."),
    ("Google Benchmark", "the benchmarks. Apache licence 2.0."),
    ("Fonts", ""),
    ("DejaVu Sans Bold", "bitmap-font labels. Bitstream Vera licence."),
    ("Liberation Sans", "texts. SIL Open Font License 1.1."),
    ("Tools", ""),
    ("Python", "the asset tools. PSF licence."),
    ("Pillow", "bitmap fonts and images. HPND licence."),
    ("NumPy", "sound synthesis. BSD 3-clause licence."),
    ("librsvg", "art rendering. LGPL 2.1 or later."),
    ("pngquant", "image compression. GPL 3 or later."),
    ("OptiPNG", "image compression. zlib licence."),
    ("SoX", "sound processing. GPL 2 or later."),
    ("LAME", "MP3 encoding. LGPL 2 or later."),
    ("Thanks", "to everyone who plays."),
]


def credits_scene():
    lines = []
    y = 0
    entries = []
    for title, body in CREDITS:
        heading = body == ""
        entries.append((title, body, heading))
    height = 40 + sum(34 if h else 40 for _, _, h in entries)
    y = height - 30
    for title, body, heading in entries:
        if heading:
            lines.append(text(title, 150, y, size=16, color=TITLE))
            y -= 34
        else:
            lines.append(text(title, 150, y, size=13))
            lines.append(text(body, 150, y - 16, size=10, color=FAINT))
            y -= 40
    view = node("ScrollView", name="scrollView", x=90, y=24, size={"w": 300, "h": 230},
                properties={"direction": "vertical", "bounce": False,
                            "containerSize": {"w": 300, "h": height}},
                children=lines)
    panel = layer("creditsPanel", 50, 50, 480, 320, [
        sprite("panel_large", 240, 150, scale=[0.85, 1.1]),
        text("Credits", 240, 270, size=20, color=TITLE),
        view,
        menu([button("btn_close", "clickedCloseCredits", 410, 280, name="closeCreditsBtn")]),
    ], ptype="percent", anchor=[0.5, 0.5], timelines={"Enter": fade_in(0.3), "Exit": fade_out(0.25)})
    root = full("CreditsLayer", atlases() + [overlay(), panel])
    write("Credits.ccbi", [{"name": "Enter", "duration": 0.3, "autoPlay": True},
                           {"name": "Exit", "duration": 0.25}], root)


# ---------------------------------------------------------------- map
LOCATIONS = [  # x, y in percent of the screen
    (1, 17, 40), (2, 38, 62), (3, 58, 36), (4, 80, 58), (5, 50, 14),
]
LOCK_RANK = {2: 5, 3: 12, 4: 25}


def map_scene():
    items = []
    messages = []
    for n, x, y in LOCATIONS:
        items.append(button("loc%d_on" % n, "clickedLocation", x, y, name="loc%dMenu" % n, ptype="percent",
                            disabled="loc%d_off" % n, tag=n,
                            timelines={"Enter": pop_in(0.25, 0.05 * n), "EnterFromPrePlay": pop_in(0.25, 0.05 * n),
                                       "Exit": pop_out(0.2), "ExitToPrePlay": pop_out(0.2)}))
        if n in LOCK_RANK:
            messages.append(node("Layer", name="loc%dMessage" % n, x=x, y=y - 7, ptype="percent",
                                 size={"w": 110, "h": 24}, anchor=[0.5, 0.5], depth=5, children=[
                                     sprite("panel_ribbon", 55, 12, scale=[0.55, 0.55], color=RIBBON),
                                     sprite("icon_lock", 14, 12, scale=0.6),
                                     text("Reach rank %d" % LOCK_RANK[n], 60, 12, size=10, color=WHITE),
                                 ]))
    items.append(button("btn_back", "clickedBack", 60, 24, name="backBtn", ptype="fromBottomLeft"))
    items.append(button("btn_leaderboard", "clickedLeaderboards", 34, 34, name="leaderboardsBtn",
                        ptype="fromBottomRight"))
    # Darkened so the white "fix" over it reads.
    items.append(button("btn_health", "clickedHealth", 34, 30, name="healthBtn", ptype="fromTopRight", tint=RIBBON))
    health = layer("healthHolder", 200, 4, 200, 50, [
        # Shrunk to the bar's width: at full size it runs under the repair button.
        label("healthTitleLabel", "damage remaining", 88, 38, scale=0.5, shrink=0.78),
        sprite("health_back", 92, 18, name="healthBack", depth=1),
        label("healthLabel", "100%", 92, 18, scale=0.55, depth=3),
        label("fixLabel", "fix", 176, 18, scale=0.5),
    ], ptype="fromTopRight", anchor=[0, 1], depth=1)  # "fix" reads on top of the repair button
    root = full("MapLayer", atlases() + [
        image("map_back.png", 50, 50, ptype="percent"),
        badge(4, 62),
        health,
        menu(items),
    ] + messages)
    write("MapLayer.ccbi", [{"name": "Enter", "duration": 0.5},
                            {"name": "EnterFromPrePlay", "duration": 0.5},
                            {"name": "Exit", "duration": 0.25},
                            {"name": "ExitToPrePlay", "duration": 0.25}], root)


# ---------------------------------------------------------------- repair overlay
def health_scene():
    repair = node("Layer", name="repairLayer", x=0, y=120, size={"w": 300, "h": 80}, children=[
        text("Your truck is being repaired", 150, 70, size=14),
        text("time left", 150, 46, size=10, color=FAINT),
        label("timerLabel", "20:00", 150, 22),
    ])
    # Placed by its middle: for a damaged (not wrecked) truck the screen moves it
    # to half the panel's height, which then centres it.
    buy = node("Layer", name="buyLayer", x=0, y=80, size={"w": 300, "h": 80}, anchor=[0, 0.5], children=[
        text("Repair it now", 150, 74, size=14),
        sprite("icon_dollar", 136, 44),
        text("5", 160, 44, size=16),
        menu([button("btn_repair", "clickedBuy", 150, 16, name="buyBtn")]),
    ])
    panel = layer("healthPanel", 50, 50, 300, 240, [
        sprite("panel_medium", 150, 120, scale=[1.0, 1.2]),
        repair,
        buy,
        menu([button("btn_close", "clickedClose", 286, 226, name="closeBtn")]),
    ], ptype="percent", anchor=[0.5, 0.5], timelines={"Enter": pop_in(0.3), "Exit": pop_out(0.25)})
    root = full("HealthLayer", atlases() + [overlay(), panel])
    write("HealthLayer.ccbi", [{"name": "Enter", "duration": 0.3, "autoPlay": True},
                               {"name": "Exit", "duration": 0.25}], root)


# ---------------------------------------------------------------- pre-play
PAGE_ORDER = [1, 7, 8, 2, 3, 4, 5, 6, 9, 10]
PAGE_SLOTS, PAGE_SIZE = 12, 60
UPGRADE_SCALE = 0.62


def upgrade_row(kind, y):
    return [
        # Clear of the panel's wooden frame, which is about 7 points wide.
        sprite("icon_" + kind, 20, y, scale=0.7),
        # A narrower meter leaves a three-digit price room between its coin and
        # the UPGRADE button.
        sprite("meter1", 66, y, name=kind + "Meter", scale=0.75),
        sprite("icon_coin", 105, y, name=kind + "Coins", scale=0.8),
        label(kind + "Label", "50", 131, y, scale=0.55, shrink=0.85),
    ]


def preplay_scene():
    pages = [sprite("select_truck%d" % truck, 100, PAGE_SLOTS * PAGE_SIZE - PAGE_SIZE * p - PAGE_SIZE / 2,
                    name="truckPage%d" % p, scale=0.55)
             for p, truck in enumerate(PAGE_ORDER)]
    scroll = node("CCPagingScrollView", base="ScrollView", name="truckScroll", x=20, y=130,
                  size={"w": 200, "h": PAGE_SIZE},
                  properties={"direction": "vertical", "bounce": True,
                              "containerSize": {"w": 200, "h": PAGE_SLOTS * PAGE_SIZE}},
                  children=pages)
    truck_column = node("Node", name="truckNode", x=0, y=0, children=[
        sprite("panel_sign", 120, 160, name="truckBack", scale=[1.4, 1.1]),
        scroll,
        sprite("icon_trophy", 40, 110, name="numbersLayer", scale=0.6),
        label("bestLabel", "", 120, 110, scale=0.5),
    ])
    sections = [
        layer("availableLayer", 0, 0, 230, 110, [
            sprite("icon_lock", 115, 72),
            # The small font: "Unlocks at rank 25" in the medium one runs past the panel.
            label("availableLabel", "Unlocks at rank 1", 115, 40, scale=0.5),
        ]),
        layer("unlockLayer", 0, 0, 230, 110, [
            # Bitmap-font lines rather than TrueType ones: each TrueType text is a
            # texture of its own, a draw call apiece on a screen that has none to spare.
            label(None, "Unlock this truck for", 115, 96, scale=0.5),
            sprite("icon_dollar", 96, 62),
            label("unlockLabel", "0", 128, 62, scale=0.7),
            menu([button("btn_unlock", "clickedUnlock", 115, 24, name="unlockBtn")]),
        ]),
        layer("fbLayer", 0, 0, 230, 110, [
            label(None, "Share Ridgehaul to get", 115, 86, scale=0.5),
            label(None, "the monster truck free", 115, 68, scale=0.5),
            menu([button("btn_share", "clickedShare", 115, 24, name="shareBtn")]),
        ]),
        layer("upgradeLayer", 0, 0, 230, 110, upgrade_row("engine", 88) + upgrade_row("shocks", 55) +
              upgrade_row("tires", 22) + [
                  # The menu is scaled rather than its buttons: a purchase pops the
                  # pressed button to 1.2 and back to 1.0 of its own size.
                  menu([button("btn_upgrade", "clickedEngine", 188 / UPGRADE_SCALE, 88 / UPGRADE_SCALE, name="engineMenu"),
                        button("btn_upgrade", "clickedShocks", 188 / UPGRADE_SCALE, 55 / UPGRADE_SCALE, name="shocksMenu"),
                        button("btn_upgrade", "clickedTires", 188 / UPGRADE_SCALE, 22 / UPGRADE_SCALE, name="tiresMenu")],
                       scale=UPGRADE_SCALE, anchor=[0, 0]),
              ]),
    ]
    for s in sections:
        s["anchor"] = [0.5, 0.5]
        s["position"] = pos(115, 55)
    upgrades = node("TruckUpgradeLayer", base="Node", name="truckUpgradeLayer", x=0, y=0,
                    size={"w": 230, "h": 110}, children=sections)
    # Clear of the screen's right edge at 4:3 and 3:2, where the showroom fills the width.
    holder = layer("truckUpgradeHolder", 244, 150, 230, 110, [
        sprite("panel_small", 115, 55, scale=[0.94, 0.8]),
        upgrades,
    ])
    missions = node("Layer", name="achievementsLayer", x=234, y=52, size={"w": 220, "h": 96},
                    anchor=[0.5, 0.5], children=[
                        sprite("panel_dark", 110, 48, scale=[1.0, 0.57]),
                        label("numachLabel", "0 of 0 missions complete", 110, 82, scale=0.45, shrink=0.85),
                        sprite("icon_star_on", 14, 60, name="star1", scale=0.6),
                        label("ach1Label", "", 26, 60, align="left", anchor=[0, 0.5], scale=0.45, shrink=0.72),
                        sprite("icon_star_on", 14, 39, name="star2", scale=0.6),
                        label("ach2Label", "", 26, 39, align="left", anchor=[0, 0.5], scale=0.45, shrink=0.72),
                        sprite("icon_star_on", 14, 18, name="star3", scale=0.6),
                        label("ach3Label", "", 26, 18, align="left", anchor=[0, 0.5], scale=0.45, shrink=0.72),
                    ])
    items = [
        button("btn_prev_truck", "clickedPrevTruck", 229, 190, name="prevTruck", scale=0.8),
        button("btn_next_truck", "clickedNextTruck", 229, 130, name="nextTruck", scale=0.8),
        button("btn_back", "clickedBack", 60, 24, name="backBtn", ptype="fromBottomLeft"),
        button("btn_play", "clickedPlay", 62, 28, name="playBtn", ptype="fromBottomRight", scale=0.85),
    ]
    for b in items:
        size = b.get("scale", 1.0)
        b["timelines"] = {"Enter": pop_in(0.25, 0.1, size), "Exit": pop_out(0.2, size), "ExitToMap": pop_out(0.2, size)}
    # The showroom keeps its 480-point layout, centred on wider screens; the
    # badge and the corner buttons follow the screen's edges.
    showroom = node("Node", x=50, y=0, ptype="percent", size={"w": W, "h": H}, anchor=[0.5, 0],
                    children=[truck_column, holder, missions, menu(items[:2])])
    root = full("PrePlayLayer", atlases() + [
        # The chosen location's own backdrop replaces it when the screen opens.
        image("menu_back.png", 50, 50, ptype="percent", name="backdrop"),
        badge(4, 62),
        showroom,
        menu(items[2:]),
    ])
    write("PrePlay.ccbi", [{"name": "Enter", "duration": 0.4, "autoPlay": True},
                           {"name": "Exit", "duration": 0.25},
                           {"name": "ExitToMap", "duration": 0.25}], root)


def loading_scene():
    # A wooden sign with a turning tyre while the next screen is built.
    tyre = sprite("icon_tires", 0, 18, name="loadingTyre",
                  timelines={"Spin": {"rotation": keys((0, 0), (1.0, 360))}})
    sign = node("Node", x=50, y=50, ptype="percent", children=[
        sprite("panel_sign", 0, 0, scale=[1.2, 1.3]),
        tyre,
        label(None, "LOADING...", 0, -14, scale=0.7),
    ])
    root = node("LayerColor", size={"w": 100, "h": 100, "type": "percent"}, color=[0, 0, 0], opacity=200,
                children=atlases() + [sign])
    write("Loading.ccbi", [{"name": "Spin", "duration": 1.0, "autoPlay": True, "next": "Spin"}], root)


def main():
    os.makedirs(OUT, exist_ok=True)
    main_scene()
    help_scene()
    credits_scene()
    map_scene()
    health_scene()
    preplay_scene()
    loading_scene()
    return 0


if __name__ == "__main__":
    sys.exit(main())
