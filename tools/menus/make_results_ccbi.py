#!/usr/bin/env python3
"""Writes the designer files of the results screen and its notices
(assets/published/ccbi/GameOver.ccbi, NewLocation.ccbi, NewTruck.ccbi).

Built from the same pieces as the menu screens (make_menu_ccbi.py) so fonts,
panels and buttons match. Run it after changing a layout; the outputs are
committed.
"""
import os
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(__file__))
from make_menu_ccbi import (RIBBON, atlases, button, full, image, keys, label, layer, menu, overlay,  # noqa: E402
                            pop_in, pop_out, sprite, write)


def slide(timeline_from, timeline_to, duration, easing):
    return {"position": keys((0, timeline_from), (duration, timeline_to), easing=easing)}


# ---------------------------------------------------------------- results
def stat_row(icon, caption, member, y, icon_scale=1.0):
    return [
        sprite(icon, 18, y, scale=icon_scale),
        label(None, caption, 36, y, align="left", anchor=[0, 0.5], scale=0.5),
        label(member, "0", 206, y, scale=0.7),
    ]


def mission_rows(ys):
    # The rows' panels come first and their stars and labels after them, so the
    # three rows draw as one batch of panels and one of icons and text instead of
    # switching atlas six times. Labels keep scale 1: the screen's pulse and label
    # change scale them back to 1.
    panels = [sprite("panel_row", 225, y, scale=[1.5, 0.85]) for y in ys]
    lines = []
    for n, y in enumerate(ys, 1):
        lines += [sprite("icon_star_on", 20, y, name="star%d" % n),
                  label("ach%dLabel" % n, "", 38, y, align="left", anchor=[0, 0.5], scale=0.5)]
    return panels + lines


def game_over_scene():
    # The run's last frame (300 x 200 points) shown at 0.55 in a wooden frame,
    # the location's picture pinned to its corner.
    snapshot = layer("snapshotLayer", 12, 176, 190, 134, [
        sprite("panel_small", 95, 67, scale=[0.78, 0.94]),
        sprite("panel_dark", 95, 67, name="screenshotSprite", scale=0.55),
        sprite("loc1_on", 34, 108, name="locationSprite", scale=0.5, depth=2),
    ], timelines={"Enter": slide([-220, 176], [12, 176], 0.4, "out"),
                  "Exit": slide([12, 176], [-220, 176], 0.3, "in")})
    # Stats keep to the right edge, the rows stay centred, when the width stretches.
    stats = layer("statsLayer", 268, 176, 256, 134, [
        sprite("panel_small", 128, 67, scale=[1.06, 0.94]),
        label(None, "GAME OVER", 128, 112, scale=0.7),
    ] + stat_row("icon_coin", "coins", "coinsLabel", 84)
      + stat_row("icon_distance", "miles", "distanceLabel", 60)
      + stat_row("icon_trophy", "best miles", "recordLabel", 36, icon_scale=0.7),
        ptype="fromBottomRight",
        timelines={"Enter": slide([-10, 176], [268, 176], 0.4, "out"),
                   "Exit": slide([268, 176], [-10, 176], 0.3, "in")})
    rank = layer("rankLayer", 50, 41.25, 456, 40, [
        sprite("icon_rank", 20, 20),
        label("xpLabel", "1", 20, 19, scale=0.7),
        sprite("xpscale_back", 130, 20, name="xpSprite"),
        label("numachLabel", "0 of 0 missions complete", 336, 20, scale=0.5),
    ], ptype="percent", anchor=[0.5, 0], timelines={"Enter": {"opacity": keys((0, 0), (0.4, 255))}})
    missions = layer("missionsLayer", 50, 13.125, 450, 92, [
        *mission_rows((78, 48, 18)),
    ], ptype="percent", anchor=[0.5, 0],
        timelines={"Enter": slide([50, -34.375], [50, 13.125], 0.45, "out"),
                   "Exit": slide([50, 13.125], [50, -34.375], 0.3, "in")})
    # The dollars a run earns sit under the missions that earn them.
    dollars = layer("dollarsLayer", 50, 1.25, 130, 36, [
        sprite("hud_plate", 65, 18, scale=[1.3, 1.1]),
        sprite("icon_dollar", 20, 18),
        label("earnedDollarsLabel", "0", 46, 18, scale=0.7),
        label(None, "earned", 62, 17, align="left", anchor=[0, 0.5], scale=0.5),
    ], ptype="percent", anchor=[0.5, 0], timelines={"Enter": {"opacity": keys((0, 0), (0.4, 255))}})
    buttons = [
        button("btn_quit", "clickedQuit", 66, 22, name="quitBtn", ptype="fromBottomLeft"),
        button("btn_play_again", "clickedPlayAgain", 84, 22, name="playAgainBtn", ptype="fromBottomRight"),
    ]
    for b in buttons:
        b["timelines"] = {"Enter": pop_in(0.3, 0.2), "Exit": pop_out(0.25)}
    root = full("GameOverLayer", atlases() + [
        image("menu_back.png", 50, 50, ptype="percent"),
        snapshot,
        stats,
        rank,
        missions,
        dollars,
        menu(buttons),
    ])
    write("GameOver.ccbi", [{"name": "Enter", "duration": 0.5, "autoPlay": True},
                            {"name": "Exit", "duration": 0.3}], root)


# ---------------------------------------------------------------- notices
def notice_scene(file_name, title, picture, scale, line):
    """A notice over the results: pops in, stays three seconds, leaves by itself
    or by its close button. The screen finds the picture as the child with tag 1
    of the root's child with tag 1."""
    panel = layer("noticePanel", 50, 50, 300, 200, [
        sprite("panel_medium", 150, 100),
        sprite("panel_ribbon", 150, 196, scale=[0.9, 0.9], color=RIBBON),
        label(None, title, 150, 198, scale=0.7),
        sprite(picture, 150, 104, name="noticePicture", tag=1, scale=scale,
               timelines={"Show": {"scale": keys((0, scale), (1.5, scale * 1.08), (3.0, scale), easing="inOut")}}),
        # Tag 2: the line, which the results screen may replace with what is still to do.
        label(None, line, 150, 36, scale=0.5, tag=2),
        menu([button("btn_close", "clickedClose", 284, 184, name="closeBtn")]),
    ], ptype="percent", anchor=[0.5, 0.5], tag=1,
        timelines={"Enter": pop_in(0.4), "Exit": pop_out(0.3)})
    backdrop = overlay(opacity=150)
    backdrop["timelines"] = {"Enter": {"opacity": keys((0, 0), (0.3, 150))},
                             "Exit": {"opacity": keys((0, 150), (0.3, 0))}}
    root = full("NoticeLayer", atlases() + [backdrop, panel])
    write(file_name, [{"name": "Enter", "duration": 0.4, "autoPlay": True, "next": "Show"},
                      {"name": "Show", "duration": 3.0, "next": "Exit"},
                      {"name": "Exit", "duration": 0.3}], root)


def main():
    game_over_scene()
    notice_scene("NewLocation.ccbi", "NEW LOCATION!", "loc1_on", 1.3, "Open now on the map")
    notice_scene("NewTruck.ccbi", "NEW TRUCK!", "select_truck1", 1.0, "Rank reached: ready to drive")
    return 0


if __name__ == "__main__":
    sys.exit(main())
