#!/usr/bin/env python3
"""Writes the designer files of the social screens (assets/published/ccbi/):
the leaderboard, the settings overlay, the newsletter page and the monster-truck
offer.

Layouts are code so the shared pieces (panel frame, title ribbon, close button)
stay alike on every screen. Run it after changing a layout; the outputs are
committed. Member, handler, tag and timeline names are the ones the game's
classes bind; everything else (positions, art, texts) is free to change.
"""
import os
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "menus"))
# The node-building pieces are the menu screens' own, so every designer file is
# written the same way.
from make_menu_ccbi import (RIBBON, FONTS, OUT, TEXT_FONT, H, W, full, image, keys, layer, menu, node,  # noqa: E402
                            overlay, sprite, write)

INK = (64, 40, 22)        # dark brown, readable on the cream panel faces
ERROR = (190, 24, 24)
TITLE = (255, 236, 190)


def atlases(*sheets):
    # Hidden sprites that load the sheets before any image of the file asks for a frame.
    first = {"menus.json": "btn_close", "panels.json": "panel_medium", "showroom.json": "select_truck7"}
    return [node("Sprite", properties={"atlas": s, "frame": first[s]}, visible=False) for s in sheets]


def button(handler, x, y, frame=None, file=None, name=None, ptype="points", **kw):
    # Menu buttons have one picture; the click animation is their feedback.
    picture = {"frame": frame} if frame else {"file": file}
    props = {"normal": picture, "selected": dict(picture), "handler": {"name": handler, "target": "root"}}
    return node("MenuItemImage", name=name, x=x, y=y, ptype=ptype, properties=props, **kw)


def label(name, words, x, y, size="medium", align="center", tag=None, **kw):
    if tag is not None:
        kw["tag"] = tag
    return node("LabelBMFont", name=name, x=x, y=y,
                properties={"font": FONTS[size], "text": words, "alignment": align}, **kw)


def text(words, x, y, size=12, width=0, height=0, halign="center", valign="center", color=INK, name=None,
         tag=None, **kw):
    props = {"font": TEXT_FONT, "fontSize": size, "text": words, "hAlign": halign, "vAlign": valign}
    if width:
        props["dimensions"] = [width, height]
    if tag is not None:
        kw["tag"] = tag
    return node("LabelTTF", name=name, x=x, y=y, properties=props, color=list(color), **kw)


def pop_in(duration):
    return {"scale": keys((0, 0), (duration, 1.0), easing="backOut")}


def pop_out(duration):
    return {"scale": keys((0, 1.0), (duration, 0), easing="backIn")}


def slide(from_y, to_y, duration, easing):
    return {"position": keys((0, [50, from_y]), (duration, [50, to_y]), easing=easing)}


def shown_only(visible_in, panels, states):
    """Each state's timeline shows its own panel and hides the others."""
    for panel_name, panel in panels.items():
        tl = panel.setdefault("timelines", {})
        for state in states:
            tl[state] = {"visible": [{"time": 0, "value": visible_in[state] == panel_name}]}
            if visible_in[state] == panel_name:
                tl[state]["scale"] = keys((0, 0.85), (0.2, 1.0), easing="backOut")


def page_frame(title):
    """The wooden board every full page sits on, its title ribbon and close button."""
    return [
        sprite("panel_large", 240, 150),
        sprite("panel_ribbon", 240, 288, color=RIBBON),
        text(title, 240, 290, size=18, color=TITLE),
    ]


# ---------------------------------------------------------------- leaderboard
def score_table(name, x, first_place):
    """Five places; name labels by tag 1-5, score labels by tag 11-15."""
    rows = [sprite("panel_dark", 92, 66, scale=[0.84, 0.78])]
    for i in range(5):
        place = first_place + i
        y = 114 - 24 * i
        rows += [
            text("%d." % place, 18, y, size=12, color=TITLE),
            text("-", 32, y, size=12, halign="left", color=(255, 255, 255), anchor=[0, 0.5],
                 name="place%dName" % place, tag=i + 1),
            label("place%dScore" % place, "", 172, y, size="small", align="right", anchor=[1, 0.5],
                  tag=i + 11),
        ]
    return layer(name, x, 70, 184, 132, rows)


def leaderboard_scene():
    login = layer("loginPanel", 0, 0, W, H, [
        text("Put your name on the Ridgehaul leaderboard", 240, 222, size=15),
        # A host without a social network names what it does instead (loginHint).
        text("Sign in with Facebook, choose the name other drivers see, and race them for the top ten.",
             240, 180, size=12, width=300, height=48, name="loginHint"),
        menu([button("clickedLogin", 240, 104, frame="btn_login", name="loginBtn")]),
    ], visible=False)
    username = layer("usernamePanel", 0, 0, W, H, [
        text("Choose the name other drivers will see", 240, 222, size=15),
        node("Node", name="usernameNode", x=140, y=142, size={"w": 200, "h": 50}),
        text("", 240, 126, size=11, width=320, height=28, color=ERROR, name="errorLabel"),
        menu([button("clickedUsername", 240, 84, frame="btn_ok", name="usernameBtn")]),
    ], visible=False)
    scores = layer("scoresPanel", 0, 0, W, H, [
        text("your rank", 150, 246, size=11),
        label("rankLabel", "-", 150, 226, size="medium", color=[120, 60, 20]),
        text("your experience score", 330, 246, size=11),
        label("scoreLabel", "", 330, 226, size="medium", color=[120, 60, 20]),
        score_table("scores1", 52, 1),
        score_table("scores2", 244, 6),
        menu([button("clickedUnlink", 240, 44, frame="btn_unlink", name="unlinkBtn")]),
    ], visible=False)
    states = ["Login", "Username", "Scores"]
    shown_only({"Login": "loginPanel", "Username": "usernamePanel", "Scores": "scoresPanel"},
               {"loginPanel": login, "usernamePanel": username, "scoresPanel": scores}, states)
    page = node("Layer", name="leaderboardPage", x=50, y=50, ptype="percent", size={"w": W, "h": H},
                anchor=[0.5, 0.5], children=page_frame("Leaderboard") + [
                    login, username, scores,
                    menu([button("clickedClose", 428, 266, frame="btn_close", name="closeBtn")]),
                ], timelines={"Exit": slide(50, -60, 0.3, "backIn")})
    root = full("LeaderboardLayer", atlases("menus.json", "panels.json") + [
        image("menu_back.png", 50, 50, ptype="percent"),
        page,
    ])
    write("LeaderboardLayer.ccbi", [{"name": s, "duration": 0.2} for s in states] +
          [{"name": "Exit", "duration": 0.3}], root)


# ---------------------------------------------------------------- settings
def settings_scene():
    rows = []
    checks = []
    for i, (title, member, handler) in enumerate([("Music", "musicBtn", "clickedMusic"),
                                                   ("Ghost truck", "ghostBtn", "clickedGhost"),
                                                   ("Notifications", "pushBtn", "clickedPush")]):
        y = 156 - 40 * i
        rows.append(text(title, 56, y, size=15, halign="left", anchor=[0, 0.5]))
        checks.append(button(handler, 236, y, file="check_on.png", name=member))
    panel = layer("settingsPanel", 50, 50, 300, 230, [
        sprite("panel_medium", 150, 110, scale=[1.0, 1.12]),
        text("Settings", 150, 196, size=18),
    ] + rows + [
        menu(checks + [
            button("clickedCredits", 150, 32, frame="btn_credits", name="creditsBtn"),
            button("clickedClose", 284, 212, frame="btn_close", name="closeBtn"),
        ]),
    ], ptype="percent", anchor=[0.5, 0.5], timelines={"SettingsEnter": pop_in(0.3), "SettingsExit": pop_out(0.25)})
    root = full("SettingsLayer", atlases("menus.json", "panels.json") + [overlay(), panel])
    write("SettingsLayer.ccbi", [{"name": "SettingsEnter", "duration": 0.3, "autoPlay": True},
                                 {"name": "SettingsExit", "duration": 0.25}], root)


# ---------------------------------------------------------------- newsletter
def newsletter_scene():
    page = node("Layer", name="newsletterPage", x=50, y=50, ptype="percent", size={"w": W, "h": H},
                anchor=[0.5, 0.5], children=page_frame("Newsletter") + [
                    sprite("loc5_on", 240, 224, scale=0.84),
                    text("Sign up for the Ridgehaul newsletter and the Moon Base opens for good.",
                         240, 170, size=13, width=320, height=36),
                    node("Node", name="emailNode", x=140, y=98, size={"w": 200, "h": 50}),
                    text("", 240, 88, size=11, width=320, height=20, color=ERROR, name="errorLabel"),
                    menu([button("clickedEmail", 240, 50, frame="btn_subscribe", name="subscribeBtn"),
                          button("clickedClose", 428, 266, frame="btn_close", name="closeBtn")]),
                ], timelines={"Enter": slide(-60, 50, 0.35, "backOut"),
                              "Exit": slide(50, -60, 0.3, "backIn"),
                              "ExitToPrePlay": slide(50, 160, 0.3, "backIn")})
    root = full("NewsletterLayer", atlases("menus.json", "panels.json", "showroom.json") + [
        image("map_back.png", 50, 50, ptype="percent"),
        page,
    ])
    write("NewsletterLayer.ccbi", [{"name": "Enter", "duration": 0.35},
                                   {"name": "Exit", "duration": 0.3},
                                   {"name": "ExitToPrePlay", "duration": 0.3}], root)


# ---------------------------------------------------------------- monster-truck offer
def monster_share_scene():
    panel = layer("sharePanel", 50, 50, 300, 230, [
        sprite("panel_medium", 150, 110, scale=[1.0, 1.12]),
        text("The monster truck", 150, 196, size=18),
        sprite("select_truck7", 150, 140, scale=0.76),
        text("Share Ridgehaul on Facebook and drive the monster truck for free.", 150, 92, size=12,
             width=250, height=34, name="shareHint"),
        text("", 150, 62, size=11, width=260, height=26, color=ERROR, name="messageLabel"),
        menu([button("clickedShare", 150, 30, frame="btn_share", name="shareFBBtn"),
              button("clickedClose", 284, 212, frame="btn_close", name="closeBtn")]),
    ], ptype="percent", anchor=[0.5, 0.5], timelines={"ShareEnter": pop_in(0.3), "ShareExit": pop_out(0.25)})
    root = full("MonsterShareFBLayer", atlases("menus.json", "panels.json", "showroom.json") + [overlay(), panel])
    write("MonsterShareFBLayer.ccbi", [{"name": "ShareEnter", "duration": 0.3, "autoPlay": True},
                                       {"name": "ShareExit", "duration": 0.25}], root)


def main():
    os.makedirs(OUT, exist_ok=True)
    leaderboard_scene()
    settings_scene()
    newsletter_scene()
    monster_share_scene()
    return 0


if __name__ == "__main__":
    sys.exit(main())
